#include "geodesy/proj_factory.h"

#include "geodesy/proj_eov.h"
#include "geodesy/proj_kocc.h"
#include "geodesy/proj_laea.h"
#include "geodesy/proj_lcc.h"
#include "geodesy/proj_soe.h"
#include "geodesy/proj_swiss.h"
#include "geodesy/proj_tm.h"

namespace quarn {

std::unique_ptr<QUARN_PROJ> CreateProjection(int typeCode, const QUARN_ELLIPSOID* ellipsoid,
                                             const double* offset, const double* params,
                                             double tolerance, unsigned maxIterations) {
  switch (typeCode) {
    case kEOV:
      return std::make_unique<QUARN_PROJ_EOV>(ellipsoid, offset);
    case kKrovak:
      return std::make_unique<QUARN_PROJ_KOCC>(ellipsoid, offset, params);
    case kLAEA:
      return std::make_unique<QUARN_PROJ_LAEA>(ellipsoid, offset, params);
    case kLAEASphere:
      return std::make_unique<QUARN_PROJ_LAEA_SPHERE>(ellipsoid, offset, params);
    case kLCC1SP:
      return std::make_unique<QUARN_PROJ_LCC1SP>(ellipsoid, offset, params, tolerance,
                                                 maxIterations);
    case kLCC2SP:
      return std::make_unique<QUARN_PROJ_LCC2SP>(ellipsoid, offset, params, tolerance,
                                                 maxIterations);
    case kObliqueStereo:
      return std::make_unique<QUARN_PROJ_SOE>(ellipsoid, offset, params, tolerance,
                                              maxIterations);
    case kSwiss:
      return std::make_unique<QUARN_PROJ_SWISS>(ellipsoid, offset, params, tolerance,
                                                maxIterations);
    case kTransverseMercator:
      return std::make_unique<QUARN_PROJ_TM>(ellipsoid, offset, params);
    default:
      return nullptr;
  }
}

}  // namespace quarn
