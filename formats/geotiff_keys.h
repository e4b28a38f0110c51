#pragma once
// The coordinate system and placement of an image as GeoTIFF tags hold them
// (ModelPixelScale, ModelTiepoint and the GeoKey directory with its double
// and ASCII parameters). Written with libtiff alone: the tags are
// registered here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tiffio.h>

namespace quarn {

struct ImagePlacement;

constexpr uint32_t kTagPixelScale = 33550;       // ModelPixelScaleTag
constexpr uint32_t kTagTiepoint = 33922;         // ModelTiepointTag
constexpr uint32_t kTagGeoKeyDirectory = 34735;  // GeoKeyDirectoryTag
constexpr uint32_t kTagGeoDoubleParams = 34736;  // GeoDoubleParamsTag
constexpr uint32_t kTagGeoAsciiParams = 34737;   // GeoAsciiParamsTag
constexpr uint16_t kKeyRasterType = 1025;        // GTRasterTypeGeoKey
constexpr uint16_t kRasterPixelIsArea = 1;
constexpr uint16_t kRasterPixelIsPoint = 2;

// A coordinate system for GeoTIFF keys: by its EPSG code, or by its parts.
struct GeoKeySystem {
  int type = -1;     // a CoordType: kGeographic or a projection; -1 for none
  int code = 0;      // EPSG code of the whole system; 0 when given by its parts
  std::string name;  // the system's name, for the citation
  // By parts: the base geographic system by its code, else its ellipsoid.
  int geographicCode = 0;
  std::string geographicName;
  double semiMajorM = 0.0;
  double inverseFlattening = 0.0;  // 0 for a sphere
  // The projection's parameters in the order of its type (metres, decimal degrees).
  std::vector<double> parameters;
};

// Whether keys can describe `system`: a code, or a geographic system or a
// Transverse Mercator, Lambert conic (one or two parallels), Lambert
// azimuthal or oblique stereographic projection with all its parameters
// and an ellipsoid.
bool KeysDescribe(const GeoKeySystem& system);

// The three tags the keys take. The raster is PixelIsArea always; the
// system's keys only where KeysDescribe(system).
struct GeoKeyTags {
  std::vector<uint16_t> directory;
  std::vector<double> doubles;
  std::string ascii;  // '|' ends each entry
};
GeoKeyTags GeoKeyTagsOf(const GeoKeySystem& system);

// Sets the tags AddGeoTiffTags adds on a TIFF being written, before its
// directory is: false when libtiff refuses one.
bool SetGeoTiffTags(TIFF* t, const ImagePlacement& placement, const GeoKeySystem& system,
                    const std::optional<double>& noData);

// Adds the placement (a tiepoint at the outer corner of the first pixel and
// the pixel size), the keys of `system` and, when given, GDAL's no-data tag
// to the TIFF at `path`, which has one image and none of these tags yet; one
// rewrite of its directory. False, errno saying why, when the file cannot be
// rewritten.
bool AddGeoTiffTags(const std::string& path, const ImagePlacement& placement,
                    const GeoKeySystem& system, const std::optional<double>& noData);

}  // namespace quarn
