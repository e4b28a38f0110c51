#include "cli/transform_handlers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "formats/arcgrid_settings.h"
#include "formats/dbf_settings.h"
#include "formats/myfile_arcgrid.h"
#include "formats/myfile_ascii.h"
#include "formats/myfile_dbf.h"
#include "formats/myfile_shp.h"
#include "formats/myfile_spring.h"

namespace quarn::cli {
namespace {

bool Fail(const char* format, const std::string& detail = std::string()) {
  std::fprintf(stderr, "quarn-cli transform: ");
  std::fprintf(stderr, format, detail.c_str());
  std::fputc('\n', stderr);
  return false;
}

std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t comma = text.find(',');
    parts.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

bool Names(std::string_view text, std::vector<std::string>& names) {
  names = SplitCommas(text);
  if (names.size() < 2 || names.size() > 3) return false;
  for (const std::string& n : names) {
    if (n.empty()) return false;
  }
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The field of `fields` named `name` (case ignored, as dBase does); -1 when none.
int FindField(const std::vector<DbfFieldInfo>& fields, const std::string& name) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (Upper(fields[k].name) == Upper(name)) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace

int ParseHandlerOption(int argc, char** argv, int& i, HandlerOptions& o) {
  const std::string_view a = argv[i];
  if (a == "--no-copy-dbf") {
    o.copyDbf = false;
    return 1;
  }
  if (a == "--no-companions") {
    o.copyCompanions = false;
    return 1;
  }
  if (a != "--source-type" && a != "--source-fields" && a != "--export" && a != "--clip") return 0;
  if (i + 1 >= argc) {
    Fail("%s needs a value", argv[i]);
    return -1;
  }
  const std::string value = argv[++i];
  if (a == "--source-type") {
    static const struct {
      const char* name;
      int type;
    } kTypes[] = {{"ascii", kFileAsciiTable}, {"grid", kFileAsciiGrid}, {"dbf", kFileDbase},
                  {"shp", kFileShape},        {"spring", kFileSpring}};
    for (const auto& t : kTypes) {
      if (value == t.name) {
        o.sourceType = t.type;
        return 1;
      }
    }
    Fail("--source-type takes ascii, grid, dbf, shp or spring, got '%s'", value);
    return -1;
  }
  if (a == "--source-fields") {
    if (!Names(value, o.sourceFields)) {
      Fail("--source-fields takes X,Y[,Z] (dBase field names), got '%s'", value);
      return -1;
    }
    return 1;
  }
  if (a == "--export") {
    const std::size_t colon = value.find(':');
    const std::string mode = value.substr(0, colon);
    o.exportMode = mode == "new" ? kDbfExportNew
                   : mode == "append" ? kDbfExportAppend
                   : mode == "replace" ? kDbfExportReplace
                                       : -1;
    if (o.exportMode < 0 || colon == std::string::npos ||
        !Names(std::string_view(value).substr(colon + 1), o.exportFields)) {
      Fail("--export takes new:X,Y[,Z], append:X,Y[,Z] or replace:X,Y[,Z], got '%s'", value);
      return -1;
    }
    return 1;
  }
  // --clip
  const std::vector<std::string> parts = SplitCommas(value);
  bool ok = parts.size() == 4;
  for (std::size_t k = 0; ok && k < 4; ++k) {
    char* end = nullptr;
    errno = 0;
    o.clipLimits[k] = std::strtod(parts[k].c_str(), &end);
    ok = !parts[k].empty() && end == parts[k].c_str() + parts[k].size() && errno != ERANGE &&
         std::isfinite(o.clipLimits[k]);
  }
  if (!ok) {
    Fail("--clip takes LEFT,BOTTOM,RIGHT,TOP (four numbers), got '%s'", value);
    return -1;
  }
  o.clip = true;
  return 1;
}

int ResolveSourceType(const std::string& source, const HandlerOptions& o) {
  if (o.sourceType >= 0) return o.sourceType;
  if (HasExtension(source, ".txt") || HasExtension(source, ".prn")) return kFileAsciiTable;
  if (HasExtension(source, ".asc")) return kFileAsciiGrid;
  if (HasExtension(source, ".dbf")) return kFileDbase;
  if (HasExtension(source, ".shp")) return kFileShape;
  if (HasExtension(source, ".net") || HasExtension(source, ".str")) return kFileSpring;
  return -1;
}

bool MakeHandlers(const HandlerOptions& o, const std::string& source, const std::string& target,
                  const PrnSettings& sourceLayout, bool sourceLayoutGiven,
                  const PrnSettings& targetLayout, bool targetLayoutGiven, int decimals,
                  Handlers& out) {
  const int type = ResolveSourceType(source, o);
  if (type < 0) {
    return Fail("cannot tell the type of '%s' from its extension; give --source-type", source);
  }
  out.sourceType = type;
  out.targetType = TargetTypeFor(type);
  if (out.targetType == kFileAsciiTable && !targetLayoutGiven) {
    return Fail("an ASCII table target needs --target-columns");
  }
  if (type != kFileDbase && (!o.sourceFields.empty() || o.exportMode >= 0)) {
    return Fail("--source-fields and --export are for dBase sources");
  }
  if (type != kFileAsciiGrid && o.clip) return Fail("--clip is for ASCII grid sources");

  switch (type) {
    case kFileAsciiTable: {
      if (!sourceLayoutGiven) return Fail("an ASCII table source needs --source-columns");
      out.source = std::make_unique<MyFileASCII>(false, source, &sourceLayout, decimals);
      break;
    }
    case kFileAsciiGrid: {
      auto grid = std::make_unique<MyFileArcGrid>(false, source);
      ArcGridSettings s;
      if (!ReadArcGridHeader(source, s)) return Fail("'%s' is not a readable ASCII grid", source);
      if (o.clip) {
        s.clip = true;
        s.clipLeft = o.clipLimits[0];
        s.clipBottom = o.clipLimits[1];
        s.clipRight = o.clipLimits[2];
        s.clipTop = o.clipLimits[3];
      }
      grid->SetSettings(s);
      out.source = std::move(grid);
      break;
    }
    case kFileDbase: {
      if (o.sourceFields.empty()) return Fail("a dBase source needs --source-fields X,Y[,Z]");
      if (o.exportMode < 0) return Fail("a dBase source needs --export");
      std::vector<DbfFieldInfo> fields;
      if (!ReadDbfFields(source, fields)) return Fail("cannot open the dBase table '%s'", source);
      const std::vector<DbfFieldInfo> numeric = NumericFields(fields);
      int choice[3] = {-1, -1, -1};
      for (std::size_t k = 0; k < o.sourceFields.size(); ++k) {
        choice[k] = FindField(numeric, o.sourceFields[k]);
        if (choice[k] < 0) {
          return Fail("the table has no integer or double field '%s'", o.sourceFields[k]);
        }
      }
      const bool heights = o.sourceFields.size() == 3;
      DbfSettings in;
      if (!MakeImportSettings(numeric, choice[0], choice[1], choice[2], heights, in)) {
        return Fail("--source-fields do not name usable fields");
      }
      const bool targetHeights = o.exportFields.size() == 3;
      if (targetHeights != heights) {
        return Fail("--source-fields and --export must both name a height field, or neither");
      }
      DbfSettings outSettings;
      if (o.exportMode == kDbfExportReplace) {
        int pick[3] = {-1, -1, -1};
        for (std::size_t k = 0; k < o.exportFields.size(); ++k) {
          pick[k] = FindField(numeric, o.exportFields[k]);
          if (pick[k] < 0) {
            return Fail("the table has no integer or double field '%s'", o.exportFields[k]);
          }
        }
        if (!MakeReplaceSettings(numeric, pick[0], pick[1], pick[2], heights, outSettings)) {
          return Fail("replace: the coordinate fields must be different fields");
        }
      } else if (!MakeNewFieldSettings(o.exportMode, o.exportFields[0], o.exportFields[1],
                                       heights ? o.exportFields[2] : std::string(), heights,
                                       fields, outSettings)) {
        return Fail(o.exportMode == kDbfExportAppend
                        ? "append: the new field names must differ from each other and from "
                          "the source's fields (dBase ignores case)"
                        : "new: the field names must differ (dBase ignores case)");
      }
      for (const std::string& n : o.exportFields) {
        if (n.size() > kDbfFieldNameMax) {
          return Fail("dBase field names have at most 10 characters: '%s'", n);
        }
      }
      auto src = std::make_unique<MyFileDBF>(false, source);
      src->SetSettings(in);
      auto dst = std::make_unique<MyFileDBF>(true, target);
      dst->SetSettings(outSettings);
      out.twoStepDbase = dst->IsTwoStepTarget();
      out.source = std::move(src);
      out.target = std::move(dst);
      return true;
    }
    case kFileShape:
      out.source = std::make_unique<MyFileSHP>(false, source);
      out.target = std::make_unique<MyFileSHP>(true, target);
      return true;
    case kFileSpring: {
      auto src = std::make_unique<MyFileSPRING>(false, source);
      const bool valid = src->IsValid();  // sets the structure variant
      out.target = std::make_unique<MyFileSPRING>(true, target, src->StrVariant());
      out.source = std::move(src);
      (void)valid;
      return true;
    }
    default:
      return Fail("this source type cannot be transformed from the command line");
  }
  // ASCII table targets (from tables and grids).
  out.target = std::make_unique<MyFileASCII>(true, target, &targetLayout, decimals);
  return true;
}

const char* HandlerOptionsHelp() {
  return "Other source files (the type comes from the extension: .txt/.prn ASCII table,\n"
         ".asc ARC/INFO ASCII grid, .dbf dBase table, .shp shape file, .net/.str SPRING):\n"
         "  --source-type TYPE       ascii, grid, dbf, shp or spring, whatever the extension\n"
         "  --source-fields X,Y[,Z]  dBase: the numeric fields holding the coordinates\n"
         "  --export MODE:X,Y[,Z]    dBase target layout: new:E,N[,H] a table of new fields,\n"
         "                           append:E,N[,H] the source's fields then new ones,\n"
         "                           replace:X,Y[,Z] the source's fields, coordinates in place\n"
         "  --clip L,B,R,T           grid: only cells inside these limits\n"
         "  --no-copy-dbf            shape: do not copy the attribute table to the target\n"
         "  --no-companions          SPRING: do not copy the .3d and .dim files\n"
         "A grid is written to an ASCII table (--target-columns; the cell value is the\n"
         "third column). A shape file keeps its parts and M values; only X, Y and Z change.\n"
         "\n"
         "Examples:\n"
         "  quarn-cli transform gk_to_utm.par --source wells.dbf --target wells_utm.dbf \\\n"
         "      --source-fields RW,HW --export append:E_UTM,N_UTM\n"
         "  quarn-cli transform gk_to_utm.par --source roads.shp --target roads_utm.shp\n"
         "  quarn-cli transform gk_to_utm.par --source dem.asc --target dem.txt \\\n"
         "      --clip 3500000,5400000,3510000,5410000 --target-columns 1:14,16:14,32:10 --heights\n";
}

}  // namespace quarn::cli
