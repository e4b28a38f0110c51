#include "formats/file_types.h"

#include <algorithm>
#include <array>

#include "formats/myfile_arcgrid.h"
#include "formats/myfile_ascii.h"
#include "formats/myfile_bingrid.h"
#include "formats/myfile_dbf.h"
#include "formats/myfile_geotiff_grid.h"
#include "formats/myfile_image_source.h"
#include "formats/myfile_image_target.h"
#include "formats/myfile_shp.h"
#include "formats/myfile_spring.h"

namespace quarn {

namespace {

// --- Factories, one pair per type --------------------------------------------------

std::unique_ptr<MyFile> AsciiTable(bool isTarget, const std::string& path,
                                   const HandlerSetup& setup) {
  const auto* s = std::get_if<TableSetup>(&setup);
  if (!s) return nullptr;
  return std::make_unique<MyFileASCII>(isTarget, path, &s->layout, s->decimals);
}

std::unique_ptr<MyFile> AsciiTableSource(const std::string& path, const HandlerSetup& setup) {
  return AsciiTable(false, path, setup);
}

std::unique_ptr<MyFile> AsciiTableTarget(const std::string& path, const HandlerSetup& setup,
                                         MyFile&) {
  return AsciiTable(true, path, setup);
}

std::unique_ptr<MyFile> ArcGridSource(const std::string& path, const HandlerSetup& setup) {
  const auto* s = std::get_if<ArcGridSettings>(&setup);
  if (!s) return nullptr;
  auto grid = std::make_unique<MyFileArcGrid>(false, path);
  grid->SetSettings(*s);
  return grid;
}

std::unique_ptr<MyFile> ImageSource(const std::string& path, const HandlerSetup& setup) {
  const auto* s = std::get_if<ImageSetup>(&setup);
  if (!s) return nullptr;
  return std::make_unique<MyFileImageSource>(path, s->format);
}

std::unique_ptr<MyFile> ImageTarget(const std::string& path, const HandlerSetup& setup,
                                    MyFile& source) {
  const auto* s = std::get_if<ImageSetup>(&setup);
  if (!s) return nullptr;
  auto* image = dynamic_cast<MyFileImageSource*>(&source);
  const ImageColour background =
      !s->fixedBackground && image ? ImageTargetBackground(s->background, *image) : s->background;
  auto target = std::make_unique<MyFileImageTarget>(path, background);
  target->SetFormat(s->format);
  return target;
}

std::unique_ptr<MyFile> DbaseHandler(bool isTarget, const std::string& path,
                                     const HandlerSetup& setup) {
  const auto* s = std::get_if<DbfSettings>(&setup);
  if (!s) return nullptr;
  auto dbf = std::make_unique<MyFileDBF>(isTarget, path);
  dbf->SetSettings(*s);
  return dbf;
}

std::unique_ptr<MyFile> DbaseSource(const std::string& path, const HandlerSetup& setup) {
  return DbaseHandler(false, path, setup);
}

std::unique_ptr<MyFile> DbaseTarget(const std::string& path, const HandlerSetup& setup, MyFile&) {
  return DbaseHandler(true, path, setup);
}

std::unique_ptr<MyFile> ShapeSource(const std::string& path, const HandlerSetup&) {
  return std::make_unique<MyFileSHP>(false, path);
}

std::unique_ptr<MyFile> ShapeTarget(const std::string& path, const HandlerSetup&, MyFile&) {
  return std::make_unique<MyFileSHP>(true, path);
}

std::unique_ptr<MyFile> BinaryGridSource(const std::string& path, const HandlerSetup& setup) {
  const auto* s = std::get_if<BinGridSettings>(&setup);
  if (!s) return nullptr;
  if (s->IsRaw()) {
    auto grid = std::make_unique<MyFileBinGrid>(false, path);
    grid->SetSettings(*s);
    return grid;
  }
  return std::make_unique<MyFileGeoTiffGrid>(path, *s);
}

std::unique_ptr<MyFile> SpringSource(const std::string& path, const HandlerSetup&) {
  return std::make_unique<MyFileSPRING>(false, path);
}

std::unique_ptr<MyFile> SpringTarget(const std::string& path, const HandlerSetup&,
                                     MyFile& source) {
  return std::make_unique<MyFileSPRING>(true, path, SpringTargetVariant(source));
}

// --- The table --------------------------------------------------------------------

constexpr std::array<FileTypeTraits, kFileTypeCount> kFileTypes = {{
    {"ASCII Table file", "ascii", kFileAsciiTable, AsciiTableSource, AsciiTableTarget},
    {"ASCII Grid file", "grid", kFileAsciiTable, ArcGridSource, nullptr},
    {"Bitmap/Image", "image", kFileImage, ImageSource, ImageTarget},
    {"dBase file", "dbf", kFileDbase, DbaseSource, DbaseTarget},
    {"ESRI Shape file", "shp", kFileShape, ShapeSource, ShapeTarget},
    {"GeoTIFF/Special binary grids", "bingrid", kFileAsciiTable, BinaryGridSource, nullptr},
    {"SPRING files", "spring", kFileSpring, SpringSource, SpringTarget},
    {"Single Point", "", -1, nullptr, nullptr},
}};

}  // namespace

const FileTypeTraits* TraitsOf(FileType type) {
  return type >= 0 && type < kFileTypeCount ? &kFileTypes[static_cast<std::size_t>(type)]
                                            : nullptr;
}

std::string_view FileTypeName(FileType type) {
  const FileTypeTraits* t = TraitsOf(type);
  return t ? t->name : std::string_view{};
}

FileType FileTypeFromName(std::string_view name) {
  for (int i = 0; i < kFileTypeCount; ++i) {
    if (kFileTypes[static_cast<std::size_t>(i)].name == name) return i;
  }
  return kFileAsciiTable;
}

FileType FileTypeFromOptionName(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kFileTypeCount; ++i) {
    if (kFileTypes[static_cast<std::size_t>(i)].optionName == name) return i;
  }
  return -1;
}

FileType TargetTypeFor(FileType source) {
  const FileTypeTraits* t = TraitsOf(source);
  return t ? t->target : -1;
}

bool CanWrite(FileType type) {
  const FileTypeTraits* t = TraitsOf(type);
  return t && t->makeTarget;
}

std::unique_ptr<MyFile> MakeSourceHandler(FileType type, const std::string& path,
                                          const HandlerSetup& setup) {
  const FileTypeTraits* t = TraitsOf(type);
  return t && t->makeSource ? t->makeSource(path, setup) : nullptr;
}

std::unique_ptr<MyFile> MakeTargetHandler(FileType type, const std::string& path,
                                          const HandlerSetup& setup, MyFile& source) {
  const FileTypeTraits* t = TraitsOf(type);
  return t && t->makeTarget ? t->makeTarget(path, setup, source) : nullptr;
}

}  // namespace quarn
