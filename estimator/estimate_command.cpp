// `quarn-cli estimate`: reads both point files completely, pairs records by
// position and prints the seven parameters (and the residuals) the way the
// quarn-7 window shows them.
#include "estimator/estimate_command.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/handles.h"
#include "estimator/helmert_estimate.h"
#include "estimator/point_tables.h"

namespace quarn {
namespace {

const char kUsage[] =
    "Usage: quarn-cli estimate SOURCE.dbf TARGET.dbf --fields X,Y,Z [options]\n"
    "\n"
    "Estimates the seven Helmert parameters from identical points. Record i of\n"
    "SOURCE and record i of TARGET are the same point.\n"
    "\n"
    "Options:\n"
    "  --fields X,Y,Z         coordinate fields of SOURCE (and of TARGET by default)\n"
    "  --target-fields X,Y,Z  coordinate fields of TARGET\n"
    "  --id FIELD             field of SOURCE naming the points in --residuals\n"
    "                         (default P-1, P-2, ...)\n"
    "  --iterations N         Gauss-Newton iterations (default 5)\n"
    "  --degrees              rotations in decimal degrees (default arc-seconds)\n"
    "  --coordinate-frame     rotations with the coordinate frame sign\n"
    "                         (default position vector)\n"
    "  --factor               scale as a factor (default difference in ppm)\n"
    "  --residuals            one line \"ID rX rY rZ\" per pair after the parameters\n"
    "\n"
    "Examples:\n"
    "  quarn-cli estimate etrs.dbf local.dbf --fields X,Y,Z\n"
    "  quarn-cli estimate a.dbf b.dbf --fields XA,YA,ZA --target-fields XB,YB,ZB \\\n"
    "      --id NAME --iterations 10 --coordinate-frame --residuals\n";

struct Options {
  std::string source, target;
  std::string fields[3], targetFields[3];
  bool haveFields = false, haveTargetFields = false;
  std::string id;
  int iterations = 5;
  HelmertPresentation shown;
  bool residuals = false;
};

bool SplitFields(const std::string& text, std::string (&out)[3]) {
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t comma = text.find(',', start);
    const bool last = k == 2;
    if (last != (comma == std::string::npos)) return false;
    out[k] = text.substr(start, last ? std::string::npos : comma - start);
    if (out[k].empty()) return false;
    start = comma + 1;
  }
  return true;
}

// Returns -1 on success, otherwise the exit status.
int Parse(const std::vector<std::string>& args, Options& o, std::FILE* out, std::FILE* err) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        std::fprintf(err, "quarn-cli estimate: %s needs a value\n", a.c_str());
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, out);
      return 0;
    } else if (a == "--fields" || a == "--target-fields") {
      if (!value(v)) return 2;
      const bool target = a == "--target-fields";
      if (!SplitFields(v, target ? o.targetFields : o.fields)) {
        std::fprintf(err, "quarn-cli estimate: %s needs three field names X,Y,Z\n", a.c_str());
        return 2;
      }
      (target ? o.haveTargetFields : o.haveFields) = true;
    } else if (a == "--id") {
      if (!value(o.id)) return 2;
    } else if (a == "--iterations") {
      if (!value(v)) return 2;
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1000) {
        std::fprintf(err, "quarn-cli estimate: --iterations needs a whole number from 1 to 1000\n");
        return 2;
      }
      o.iterations = static_cast<int>(n);
    } else if (a == "--degrees") {
      o.shown.rotationUnit = RotationUnit::Degrees;
    } else if (a == "--coordinate-frame") {
      o.shown.sign = -1;
    } else if (a == "--factor") {
      o.shown.scaleAsFactor = true;
    } else if (a == "--residuals") {
      o.residuals = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(err, "quarn-cli estimate: unknown option %s\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2 || !o.haveFields) {
    std::fputs(kUsage, err);
    return 2;
  }
  o.source = files[0];
  o.target = files[1];
  if (!o.haveTargetFields)
    for (int k = 0; k < 3; ++k) o.targetFields[k] = o.fields[k];
  return -1;
}

// Resolves field names against one file; reports what is wrong.
bool ResolveFields(const std::string& path, const std::string (&names)[3], const std::string& id,
                   FieldChoice& choice, std::FILE* err) {
  DbfHandle h(DBFOpen(path.c_str(), "rb"));
  if (!h) {
    std::fprintf(err, "quarn-cli estimate: cannot open %s as a dBase table\n", path.c_str());
    return false;
  }
  int* slots[3] = {&choice.x, &choice.y, &choice.z};
  for (int k = 0; k < 3; ++k) {
    *slots[k] = DBFGetFieldIndex(h.get(), names[k].c_str());
    const int type = *slots[k] < 0 ? -1 : DBFGetFieldInfo(h.get(), *slots[k], nullptr, nullptr, nullptr);
    if (type != kFieldInteger && type != kFieldDouble) {
      std::fprintf(err, "quarn-cli estimate: %s has no numeric field %s\n", path.c_str(),
                   names[k].c_str());
      return false;
    }
  }
  choice.id = -1;
  if (!id.empty()) {
    choice.id = DBFGetFieldIndex(h.get(), id.c_str());
    if (choice.id < 0) {
      std::fprintf(err, "quarn-cli estimate: %s has no field %s\n", path.c_str(), id.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int RunEstimateCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Options o;
  const int parsed = Parse(args, o, out, err);
  if (parsed >= 0) return parsed;

  FieldChoice sf, tf;
  if (!ResolveFields(o.source, o.fields, o.id, sf, err) ||
      !ResolveFields(o.target, o.targetFields, std::string(), tf, err))
    return 2;
  std::vector<Point3> source, target;
  std::vector<std::string> ids;
  if (!ReadDbfPoints(o.source, sf, source, &ids) || !ReadDbfPoints(o.target, tf, target)) {
    std::fprintf(err, "quarn-cli estimate: cannot read the point files\n");
    return 2;
  }
  if (source.size() != target.size()) {
    std::fprintf(err, "quarn-cli estimate: %s has %zu records, %s has %zu; pairs need equal counts\n",
                 o.source.c_str(), source.size(), o.target.c_str(), target.size());
    return 2;
  }
  if (source.size() < 3) {
    std::fprintf(err, "Transformation algorithm needs more than 2 data sets.\n");
    return 2;
  }
  if (source.size() > static_cast<size_t>(INT_MAX)) {
    std::fprintf(err, "quarn-cli estimate: too many records\n");
    return 2;
  }
  const int n = static_cast<int>(source.size());
  const auto estimate = EstimateHelmert(source.data(), target.data(), n, o.iterations);
  if (!estimate) {
    std::fprintf(err, "Transformation failed (matrix inversion)!\n");
    return 2;
  }
  const ShownHelmert s = PresentHelmert(*estimate, o.shown);
  const std::pair<const char*, double> lines[] = {{"dx", s.dx}, {"dy", s.dy}, {"dz", s.dz},
                                                  {"rx", s.rx}, {"ry", s.ry}, {"rz", s.rz},
                                                  {"s", s.scale}};
  for (const auto& [name, v] : lines) std::fprintf(out, "%s %lf\n", name, v);
  if (o.residuals) {
    const std::vector<Point3> r = HelmertResiduals(*estimate, source.data(), target.data(), n);
    for (int j = 0; j < n; ++j) {
      const std::string& name = o.id.empty() ? "P-" + std::to_string(j + 1) : ids[static_cast<size_t>(j)];
      std::fprintf(out, "%s %lf %lf %lf\n", name.c_str(), r[static_cast<size_t>(j)].x,
                   r[static_cast<size_t>(j)].y, r[static_cast<size_t>(j)].z);
    }
  }
  return std::ferror(out) ? 2 : 0;
}

}  // namespace quarn
