#pragma once
// Builds the projection object of a coordinate type (codes 2..10).
#include <memory>

#include "geodesy/proj.h"

namespace quarn {

// `offset`: the side's four offset-and-scaling values or null; `params`: the
// type's parameter values in their table order (lengths in metres, angles in
// decimal degrees; ignored for EOV). `tolerance` [rad] and `maxIterations`
// reach only the classes whose inverse reads them (LCC 1SP/2SP, oblique
// stereographic, Swiss); the others fix their own. Returns null for codes 0
// (cartesian), 1 (geographic) and unknown codes. The ellipsoid must outlive
// the projection.
std::unique_ptr<Projection> CreateProjection(int typeCode, const EllipsoidConstants* ellipsoid,
                                             const double* offset, const double* params,
                                             double tolerance, unsigned maxIterations);

}  // namespace quarn
