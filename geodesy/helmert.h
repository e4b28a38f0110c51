#pragma once
// Datum-shift entries and the seven-parameter (or nine-parameter, one scale per
// axis) similarity transformation of geocentric cartesian coordinates.
#include <cstdint>
#include <string>

namespace quarn {

// What a datum-shift entry is and, for seven parameters, the unit of its
// rotations.
enum class RotationUnit : std::int32_t {
  kArcSeconds = 0,      // seven parameters, rotations in arc-seconds
  kDecimalDegrees = 1,  // seven parameters, rotations in decimal degrees
  kNtv2Grid = 2,        // NTv2 grid shift; see the grid reader
};

// One datum-shift entry, as the database, the dialog and the settings file keep
// it. A default-made entry has every number 0, both ellipsoid ids -1,
// smallAngles, positionVector and scaleInPpm true, rotations in arc-seconds, one scale.
struct DatumShift {
  std::int32_t sourceEllipsoidId = -1;
  std::int32_t targetEllipsoidId = -1;
  std::string sourceDatum;
  std::string targetDatum;
  std::string name;         // region; for a grid entry the grid file path
  std::string description;  // where the values come from
  double dx = 0, dy = 0, dz = 0;  // metres
  double rx = 0, ry = 0, rz = 0;  // arc-seconds or decimal degrees (rotationUnit)
  double sx = 0, sy = 0, sz = 0;  // ppm or factors (scaleInPpm); grid: unit factor in sx
  bool smallAngles = true;     // small-angle rotation matrix instead of the exact one
  bool positionVector = true;  // position vector (PVT) or coordinate frame (CFR); grid: binary file
  bool scaleInPpm = true;
  RotationUnit rotationUnit = RotationUnit::kArcSeconds;
  bool singleScale = true;  // sx = sy = sz, written as one value

  bool IsGrid() const { return rotationUnit == RotationUnit::kNtv2Grid; }

  // The entry of the opposite direction (first-order inverse): swaps the datum
  // names and ellipsoid ids and negates the nine numbers. Twice gives the entry
  // back exactly. A negated scale factor (scaleInPpm false) is read by
  // ScaleFactorOf as the reverse of its magnitude, never as a mirror.
  void Reverse();

  // The dialog-made entry that ends the datum list.
  static DatumShift User();

  bool operator==(const DatumShift& o) const;
  bool operator!=(const DatumShift& o) const { return !(*this == o); }
};

// Scale factor of one scale value of an entry: 1 + value/1e6 for ppm, the
// value itself for a factor. A negative factor is what Reverse makes of a
// factor entry: it stands for 2 - |value|, the same first-order inverse that
// a reversed ppm value gives, instead of turning every point through the
// Earth's centre.
double ScaleFactorOf(double value, bool scaleInPpm);
// Rotation of one rotation value of an entry in radians: decimal degrees for
// kDecimalDegrees, arc-seconds otherwise.
double RotationRadOf(double value, RotationUnit rotationUnit);

// The run's transformation object. Everything that depends only on the
// parameters (the rotation matrix with each row's scale folded in) is made
// once by the constructor; Apply is nine multiplications and nine additions.
class HelmertTransform {
 public:
  // Translations in metres, rotations in radians, scales as factors (near 1).
  HelmertTransform(double tX, double tY, double tZ, double rX, double rY, double rZ, double mX,
                double mY, double mZ, bool positionVector, bool smallAngles);

  // X, Y, Z in metres -> X', Y', Z' in metres; all three outputs come from the
  // unchanged inputs, so the outputs may alias the inputs.
  void Apply(double x, double y, double z, double& xo, double& yo, double& zo) const {
    xo = tX_ + m_[0] * x + m_[1] * y + m_[2] * z;
    yo = tY_ + m_[3] * x + m_[4] * y + m_[5] * z;
    zo = tZ_ + m_[6] * x + m_[7] * y + m_[8] * z;
  }
  void Apply(double& x, double& y, double& z) const { Apply(x, y, z, x, y, z); }

  bool PositionVector() const { return positionVector_; }
  bool SmallAngles() const { return smallAngles_; }
  double RotationXRad() const { return rX_; }
  double RotationYRad() const { return rY_; }
  double RotationZRad() const { return rZ_; }
  double ScaleX() const { return mX_; }
  double ScaleY() const { return mY_; }
  double ScaleZ() const { return mZ_; }
  // Row-major rotation matrix with each row multiplied by its axis's scale.
  const double* ScaledMatrix() const { return m_; }

 private:
  double tX_, tY_, tZ_;
  double rX_, rY_, rZ_;
  double mX_, mY_, mZ_;
  bool positionVector_;
  bool smallAngles_;
  double m_[9];
};

// The run's object for a seven-parameter entry (not a grid): scales
// to factors, rotations to radians, flags as they are.
HelmertTransform MakeHelmert(const DatumShift& entry);

}  // namespace quarn
