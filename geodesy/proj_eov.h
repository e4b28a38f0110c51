#pragma once
// Hungarian EOV (type 2): Gauss sphere, then oblique Mercator, with the
// built-in constants of the IUGG 1967 ellipsoid of the Hungarian datum.
#include "geodesy/proj.h"

namespace quarn {

// No parameters. The first output is the EOV Y axis (east), the second the X
// axis (north).
class HungarianObliqueMercator : public Projection {
 public:
  HungarianObliqueMercator(const EllipsoidConstants* ellipsoid, const double* offset);

  // lat, lon in decimal degrees (east positive) -> x, y in metres.
  bool Forward(double latDeg, double lonDeg, double& x, double& y) const override;
  // x, y in metres -> lat, lon in decimal degrees (third-order latitude series).
  bool Inverse(double x, double y, double& latDeg, double& lonDeg) const override;

  static constexpr double kGaussK = 1.0031100083;
  static constexpr double kGaussN = 1.0007197049;
  static constexpr double kSphereRadius = 6379743.001;
  static constexpr double kScale = 0.99993;
  static constexpr double kPhi0 = 0.8232136305239921;        // 47°10′, ellipsoidal
  static constexpr double kPhi0Sphere = 0.8224382088565245;  // 47°07′20.0578″
  static constexpr double kPhiAxis = 0.8220500776893293;     // 47°06′, oblique axis
  static constexpr double kLambda0 = 0.3324602992032013;     // 19°02′54.8592″
  static constexpr double kRhoSec = 206264.80624709636;      // arc-seconds per radian
  static constexpr double kInvK0R = 1.567570989526672e-7;
  static constexpr double kFalseEasting = 650000.0;
  static constexpr double kFalseNorthing = 200000.0;

 protected:
  void Init() override;

 private:
  double e_ = 0;
  double v0_ = 0, c2_ = 0, c3_ = 0;
  double sinPhiAxis_ = 0, cosPhiAxis_ = 0;
};

}  // namespace quarn
