#include "engine/pipeline.h"

#include <cmath>
#include <cstdio>

#include "geodesy/proj_factory.h"

namespace quarn {

TransformationRun::TransformationRun(TransformationSettings& settings) : settings_(settings) {}

TransformationRun::~TransformationRun() {
  if (!restoreEllipsoids_) return;
  // Target first: when both sides select one entry the source copy is the original.
  settings_.ellipsoids[static_cast<size_t>(settings_.target.ellipsoidIndex)] = savedTargetEllipsoid_;
  settings_.ellipsoids[static_cast<size_t>(settings_.source.ellipsoidIndex)] = savedSourceEllipsoid_;
}

namespace {

bool SideComplete(const TransformationSettings& s, const SystemSide& side) {
  if (side.type < kCartesian || side.type > kTransverseMercator) return false;
  if (!s.SelectedEllipsoid(side)) return false;
  if (side.type >= kKrovak) {
    const PARASET* set = side.SelectedProjectionSet();
    if (!set || set->Count() != ProjectionParameterCount(side.type)) return false;
  }
  return side.offsetScaling.EntryCount() > 0 && side.offsetScaling.Entry(0).Count() >= 4;
}

// Grid-mode entry (a, b) as the run reads it: (a, 1/f).
ELLIPSOIDPARA FromGridAxes(const ELLIPSOIDPARA& e) {
  return ELLIPSOIDPARA(-1, "", "", e.SemiMajorAxis(),
                       InverseFlatteningFromAxes(e.SemiMajorAxis(), e.InverseFlattening()));
}

}  // namespace

std::unique_ptr<TransformationRun> TransformationRun::Create(TransformationSettings& settings,
                                                             std::string& error) {
  const DATUMPARA* datum = settings.SelectedDatum();
  if (!datum || !SideComplete(settings, settings.source) ||
      !SideComplete(settings, settings.target)) {
    error = "The transformation settings are not complete.";
    return nullptr;
  }
  std::unique_ptr<TransformationRun> run(new TransformationRun(settings));
  const SystemSide& src = settings.source;
  const SystemSide& tgt = settings.target;

  // 1. Grid mode: load the grid, then take the grid-header axes as (a, 1/f).
  if (datum->IsGrid()) {
    switch (OpenNtv2Grid(datum->name, datum->positionVector, false, run->grid_)) {
      case Ntv2OpenResult::kCannotOpen:
        error = "Unable to open NTV grid file!";
        return nullptr;
      case Ntv2OpenResult::kInvalid:
        error = "Invalid NTV grid file!";
        return nullptr;
      case Ntv2OpenResult::kLoaded:
        break;
    }
    run->gridInverse_ = Ntv2IsInverse(*run->grid_, datum->sourceDatum);
    run->gridFactor_ = datum->sx;
    auto& list = settings.ellipsoids;
    ELLIPSOIDPARA& se = list[static_cast<size_t>(src.ellipsoidIndex)];
    ELLIPSOIDPARA& te = list[static_cast<size_t>(tgt.ellipsoidIndex)];
    run->savedSourceEllipsoid_ = se;
    run->savedTargetEllipsoid_ = te;
    run->restoreEllipsoids_ = true;
    se = FromGridAxes(run->savedSourceEllipsoid_);
    if (&te != &se) te = FromGridAxes(run->savedTargetEllipsoid_);
  } else {
    // 2. Seven parameters.
    const HelmertInputValues v = settings.HelmertInputs();
    run->helmert_ = std::make_unique<QUARN_HELMERT>(v.dx, v.dy, v.dz, v.rx, v.ry, v.rz, v.mx, v.my,
                                                    v.mz, v.positionVector, v.smallAngles);
  }

  // 3. Ellipsoids and geocentric converters (a cartesian side needs one only
  // to meet a grid).
  const ELLIPSOIDPARA& se = *settings.SelectedEllipsoid(src);
  const ELLIPSOIDPARA& te = *settings.SelectedEllipsoid(tgt);
  run->sourceEllipsoid_ = std::make_unique<QUARN_ELLIPSOID>(se.SemiMajorAxis(), se.InverseFlattening());
  run->targetEllipsoid_ = std::make_unique<QUARN_ELLIPSOID>(te.SemiMajorAxis(), te.InverseFlattening());
  run->sourceCartesian_ = src.type == kCartesian;
  run->targetCartesian_ = tgt.type == kCartesian;
  if (!run->sourceCartesian_ || run->grid_) {
    run->sourceGeocentric_ = std::make_unique<QUARN_GEOCENTRIC>(run->sourceEllipsoid_.get());
  }
  if (!run->targetCartesian_ || run->grid_) {
    run->targetGeocentric_ = std::make_unique<QUARN_GEOCENTRIC>(run->targetEllipsoid_.get());
  }

  // 4. Projections: the source side inverts with the configured limits, the
  // target side forwards with the fixed ones.
  const auto sourceLimits = [&settings](int type, double& tol, unsigned& it) {
    tol = 1e-9;
    it = 25;
    if (type == kLCC1SP || type == kLCC2SP) {
      tol = settings.lccTolerance;
      it = static_cast<unsigned>(settings.lccMaxIterations);
    } else if (type == kObliqueStereo) {
      tol = settings.osTolerance;
      it = static_cast<unsigned>(settings.osMaxIterations);
    } else if (type == kSwiss) {
      tol = settings.swissTolerance;
      it = static_cast<unsigned>(settings.swissMaxIterations);
    }
  };
  const std::array<double, 4> srcOffset = src.OffsetScalingValues();
  const std::array<double, 4> tgtOffset = tgt.OffsetScalingValues();
  if (IsProjected(src.type)) {
    double tol;
    unsigned it;
    sourceLimits(src.type, tol, it);
    run->sourceProjection_ = CreateProjection(src.type, run->sourceEllipsoid_.get(), srcOffset.data(),
                                              src.ProjectionValues(), tol, it);
  }
  if (IsProjected(tgt.type)) {
    const bool swiss = tgt.type == kSwiss;
    run->targetProjection_ = CreateProjection(tgt.type, run->targetEllipsoid_.get(), tgtOffset.data(),
                                              tgt.ProjectionValues(), swiss ? 1e-15 : 1e-9,
                                              swiss ? 20u : 25u);
  }
  if ((IsProjected(src.type) && !run->sourceProjection_) ||
      (IsProjected(tgt.type) && !run->targetProjection_)) {
    error = "The transformation settings are not complete.";
    return nullptr;
  }

  run->heights_ = settings.transformHeights;
  run->sourceGeographic_ = src.type == kGeographic;
  run->targetGeographic_ = tgt.type == kGeographic;
  run->applyPre_ = settings.allowPre && (src.type == kCartesian || src.type == kGeographic);
  run->pre_ = srcOffset;
  // The mirror of the pre step: an unprojected target applies its own set.
  run->applyPost_ = settings.allowPost && (tgt.type == kCartesian || tgt.type == kGeographic);
  run->post_ = tgtOffset;
  return run;
}

std::string FormatSinglePointValue(double value, int precision) {
  if (precision < 0) precision = 0;
  const double magnitude = std::fabs(value);
  int digits = 1;
  if (std::isfinite(magnitude) && magnitude >= 1.0) digits = static_cast<int>(std::log10(magnitude)) + 1;
  const int width = digits + precision + 1;
  char format[32];
  std::snprintf(format, sizeof format, "%%%d.%dlf", width, precision);
  const int n = std::snprintf(nullptr, 0, format, value);
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) std::snprintf(&text[0], static_cast<size_t>(n) + 1, format, value);
  return text;
}

}  // namespace quarn
