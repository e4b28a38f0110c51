#include "geodesy/proj.h"

#include <algorithm>

namespace quarn {

QUARN_PROJ::QUARN_PROJ(const QUARN_ELLIPSOID* ellipsoid, const double* offset,
                       const double* params, int paramCount, double tolerance,
                       unsigned maxIterations)
    : ellipsoid_(ellipsoid),
      offset_(kNeutralOffset),
      paramCount_(std::clamp(paramCount, 0, kMaxProjectionParams)),
      tolerance_(tolerance),
      maxIterations_(maxIterations) {
  if (offset) std::copy(offset, offset + 4, offset_.begin());
  if (params) std::copy(params, params + paramCount_, params_.begin());
}

bool QUARN_PROJ::Forward(double, double, double&, double&) const { return false; }

bool QUARN_PROJ::ForwardInPlace(double& latX, double& lonY) const {
  return Forward(latX, lonY, latX, lonY);
}

bool QUARN_PROJ::Inverse(double, double, double&, double&) const { return false; }

bool QUARN_PROJ::InverseInPlace(double& xLat, double& yLon) const {
  return Inverse(xLat, yLon, xLat, yLon);
}

void QUARN_PROJ::ParamsToRadians(int first, int last) {
  for (int i = first; i <= last && i < paramCount_; ++i) params_[i] *= kDegToRad;
}

}  // namespace quarn
