#pragma once
// Ellipsoid entries, their derived constants, and the conversion between
// geographic and geocentric cartesian coordinates on one ellipsoid.
#include <cstdint>
#include <string>
#include <utility>

namespace quarn {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;

// One ellipsoid as the database and the parameter dialog keep it.
// For an entry whose source is "By grid", inverseFlattening holds the
// semi-minor axis b in metres (an NTv2 run converts it).
class ELLIPSOIDPARA {
 public:
  ELLIPSOIDPARA() = default;
  ELLIPSOIDPARA(std::int32_t id, std::string name, std::string source, double semiMajorAxisM,
                double inverseFlattening)
      : id_(id), name_(std::move(name)), source_(std::move(source)),
        semiMajorAxis_(semiMajorAxisM), inverseFlattening_(inverseFlattening) {}

  // Replaces all five fields at once.
  void Set(std::int32_t id, std::string name, std::string source, double semiMajorAxisM,
           double inverseFlattening) {
    *this = ELLIPSOIDPARA(id, std::move(name), std::move(source), semiMajorAxisM,
                          inverseFlattening);
  }

  std::int32_t Id() const { return id_; }
  const std::string& Name() const { return name_; }
  const std::string& Source() const { return source_; }
  double SemiMajorAxis() const { return semiMajorAxis_; }         // metres
  double InverseFlattening() const { return inverseFlattening_; }  // 0 = sphere
  // a when 1/f is exactly 0 (sphere), otherwise a - a/(1/f); metres.
  double SemiMinorAxis() const;

  // The two dialog-made entries that end every ellipsoid list.
  static ELLIPSOIDPARA User() { return ELLIPSOIDPARA(-1, "User", "User", 0.0, 0.0); }

  bool operator==(const ELLIPSOIDPARA& o) const {
    return id_ == o.id_ && name_ == o.name_ && source_ == o.source_ &&
           semiMajorAxis_ == o.semiMajorAxis_ && inverseFlattening_ == o.inverseFlattening_;
  }

 private:
  std::int32_t id_ = -1;
  std::string name_;
  std::string source_;
  double semiMajorAxis_ = 0.0;
  double inverseFlattening_ = 0.0;
};

// Derived constants of one ellipsoid, built once per run.
// An inverse flattening of 0 is taken as a sphere (b = a, e = 0).
struct QUARN_ELLIPSOID {
  QUARN_ELLIPSOID(double semiMajorAxisM, double inverseFlattening);

  double a;     // semi-major axis [m]
  double b;     // semi-minor axis [m]
  double invF;  // 1/f
  double e;     // first eccentricity
  double a2;    // a^2
  double b2;    // b^2
  double e2;    // (a^2 - b^2)/a^2
  double e2b;   // e*e, the copy the projections read
  double e4;    // e2b^2
  double e6;    // e2b^3
  double ep2;   // e2b/(1 - e2b), second eccentricity squared
};

// Inverse flattening of an ellipsoid given by its two axes (the NTv2 "By grid"
// entries); a sphere (b == a) gives 0.
double InverseFlatteningFromAxes(double semiMajorAxisM, double semiMinorAxisM);

// Geographic <-> geocentric cartesian on one ellipsoid. Holds a non-owning
// pointer: the ellipsoid must outlive it.
class QUARN_GEOCENTRIC {
 public:
  explicit QUARN_GEOCENTRIC(const QUARN_ELLIPSOID* ellipsoid) : ell_(ellipsoid) {}

  // lat, lon in radians; h, X, Y, Z in metres.
  bool GeographicToCartesian(double latRad, double lonRad, double h, double& x, double& y,
                             double& z) const;
  // X, Y, Z in metres; lat, lon out in decimal degrees, h in metres (optional).
  bool CartesianToGeographic(double x, double y, double z, double& latDeg, double& lonDeg,
                             double* h = nullptr) const;
  bool CartesianToGeographic(double x, double y, double z, double& latDeg, double& lonDeg,
                             double& h) const {
    return CartesianToGeographic(x, y, z, latDeg, lonDeg, &h);
  }

  const QUARN_ELLIPSOID* Ellipsoid() const { return ell_; }

 private:
  const QUARN_ELLIPSOID* ell_;
};

}  // namespace quarn
