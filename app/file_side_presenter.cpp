#include "app/file_side_presenter.h"

#include <filesystem>

#include "formats/myfile_arcgrid.h"
#include "formats/myfile_ascii.h"
#include "formats/myfile_bingrid.h"
#include "formats/myfile_dbf.h"
#include "formats/myfile_image_source.h"
#include "formats/myfile_image_target.h"
#include "formats/myfile_shp.h"
#include "formats/myfile_spring.h"
#include "formats/tiff_rows.h"

namespace quarn {

bool ChooseSideFile(FileSideView& view, FileType type, bool open, const MyFile* source,
                    std::string& folder, int* filterIndex, std::string& path) {
  bool structure = false;
  if (!open && type == kFileSpring && source) {
    if (auto* spring = dynamic_cast<const MyFileSPRING*>(source)) structure = spring->IsStructure();
  }
  const std::string wildcard =
      type == kFileBinaryGrid ? kBinGridFilter : FileDialogWildcard(type, open, structure);
  int filter = filterIndex ? *filterIndex : -1;
  std::string chosen, chosenFolder;
  if (!view.ChooseFile(folder, wildcard, open, filter, chosen, chosenFolder)) return false;
  if (!open && source && (chosen == source->Path() || IsSameFile(chosen, source->Path()))) {
    view.Refuse("Overwriting of source file is forbidden.");
    return false;
  }
  // The refusal comes first: asking to replace the source would be a trap.
  std::error_code ec;
  if (!open && std::filesystem::exists(chosen, ec) && !view.ConfirmReplace(chosen)) return false;
  if (filterIndex) *filterIndex = filter;
  folder = chosenFolder;
  path = chosen;
  return true;
}

std::unique_ptr<MyFile> ChooseAsciiLayout(FileSideView& view, bool isTarget,
                                          const std::string& path,
                                          std::optional<PrnSettings>& savedLayout,
                                          int decimals) {
  const PrnSettings* defaults = savedLayout ? &*savedLayout : nullptr;
  auto ascii = std::make_unique<MyFileASCII>(isTarget, path, defaults, decimals);
  const std::optional<PrnSettings> layout =
      view.AskAsciiLayout(path, ascii->Settings(), isTarget, decimals);
  if (!layout) return nullptr;
  ascii->SetSettings(*layout);
  if (layout->saveAsDefault) savedLayout = *layout;
  return ascii;
}

std::unique_ptr<MyFile> ChooseDbfFields(FileSideView& view, bool isTarget,
                                        const std::string& path, bool heights,
                                        const MyFile* source) {
  auto dbf = std::make_unique<MyFileDBF>(isTarget, path);
  // An export starts from the source table and its coordinate fields.
  const auto* sourceTable = isTarget ? dynamic_cast<const MyFileDBF*>(source) : nullptr;
  const std::optional<DbfSettings> fields = view.AskDbfFields(path, isTarget, heights, sourceTable);
  if (!fields) return nullptr;
  dbf->SetSettings(*fields);
  return dbf;
}

// --- Source ------------------------------------------------------------------------

void SourceFilePresenter::SetType(FileType type) {
  type_ = type;
  Clear();
}

void SourceFilePresenter::Clear() {
  file_.reset();
  path_.clear();
}

bool SourceFilePresenter::FixesGeographicSource() const {
  auto* grid = dynamic_cast<const MyFileBinGrid*>(file_.get());
  return grid && grid->Settings() && grid->Settings()->IsDegreeUnit();
}

std::unique_ptr<MyFile> SourceFilePresenter::MakeHandler(FileSideView& view,
                                                         const std::string& path, bool& refused) {
  refused = false;
  switch (type_) {
    case kFileAsciiTable:
      return ChooseAsciiLayout(view, false, path, config_.sourceLayout,
                               settings_.runOptions.outputPrecision);
    case kFileAsciiGrid: {
      auto grid = std::make_unique<MyFileArcGrid>(false, path);
      const std::optional<ArcGridSettings> s = view.AskArcGrid(path, clip_, clipLimits_);
      if (!s) return nullptr;
      grid->SetSettings(*s);
      if (s->clip) {
        clip_ = true;
        clipLimits_[0] = s->clipLeft;
        clipLimits_[1] = s->clipBottom;
        clipLimits_[2] = s->clipRight;
        clipLimits_[3] = s->clipTop;
      }
      return grid;
    }
    case kFileDbase:
      return ChooseDbfFields(view, false, path, settings_.transformHeights, nullptr);
    case kFileShape:
      return std::make_unique<MyFileSHP>(false, path);
    case kFileSpring:
      return std::make_unique<MyFileSPRING>(false, path);
    case kFileImage: {
      const int format = ImageFormatForSelection(filterIndex_[kFileImage], path);
      if (format < 0) {
        view.Log(kInvalidImageExtension);
        refused = true;
        return nullptr;
      }
      // Signed and floating-point samples would come out as colours.
      const std::string sampleRefusal = ImageSampleRefusal(path);
      if (!sampleRefusal.empty()) {
        view.Log(sampleRefusal);
        view.Refuse(sampleRefusal);
        refused = true;
        return nullptr;
      }
      return std::make_unique<MyFileImageSource>(path, format);
    }
    case kFileBinaryGrid: {
      const int preset = filterIndex_[kFileBinaryGrid];
      const std::optional<BinGridSettings> s = view.AskBinGrid(preset, path);
      if (!s) return nullptr;
      // Raw or GeoTIFF, the table picks the handler of the record.
      return MakeSourceHandler(kFileBinaryGrid, path, *s);
    }
    default:
      return nullptr;
  }
}

SourceFilePresenter::Outcome SourceFilePresenter::Select(FileSideView& view) {
  if (type_ < 0 || type_ >= kFileTypeCount || type_ == kFileSinglePoint) return Outcome::kDeclined;
  std::string path;
  if (!ChooseSideFile(view, type_, true, nullptr, config_.sourceDir, &filterIndex_[type_], path)) {
    return Outcome::kDeclined;
  }
  if (!config_.rememberTarget) config_.targetDir = config_.sourceDir;
  bool refused = false;
  std::unique_ptr<MyFile> file = MakeHandler(view, path, refused);
  if (!file) {
    // The cleared field must not leave the previous source (and its
    // target) behind it: the preview tools would work on a file no longer shown.
    if (!refused) return Outcome::kDeclined;
    Clear();
    return Outcome::kRefused;
  }
  if (!view.Scan(*file)) {
    Clear();
    view.Log("Warning: File is invalid!");
    return Outcome::kRefused;
  }
  file_ = std::move(file);
  path_ = path;
  view.Log("Info: File is valid.");
  return Outcome::kValid;
}

// --- Target ------------------------------------------------------------------------

void TargetFilePresenter::Clear() {
  file_.reset();
  path_.clear();
}

bool TargetFilePresenter::TwoStepDbase() const {
  auto* dbf = dynamic_cast<const MyFileDBF*>(file_.get());
  return dbf && dbf->Settings() && dbf->Settings()->CopiesSourceFields();
}

bool TargetFilePresenter::Select(FileSideView& view) {
  const MyFile* source = source_.File();
  if (!source) return false;
  const FileType type = Type();
  if (type < 0) return false;
  const std::string& folder = config_.rememberTarget ? config_.targetDir : config_.sourceDir;
  std::string start = folder.empty() ? config_.sourceDir : folder;
  std::string path;
  // The save dialog offers the source image's format first.
  int imageFilter = -1;
  if (auto* image = dynamic_cast<const MyFileImageSource*>(source)) {
    imageFilter = image->Format() - 1;
  }
  if (!ChooseSideFile(view, type, false, source, start, type == kFileImage ? &imageFilter : nullptr,
                      path)) {
    return false;
  }
  if (config_.rememberTarget) config_.targetDir = start;
  std::unique_ptr<MyFile> file;
  switch (type) {
    case kFileAsciiTable:
      file = ChooseAsciiLayout(view, true, path, config_.targetLayout,
                               settings_.runOptions.outputPrecision);
      break;
    case kFileDbase:
      file = ChooseDbfFields(view, true, path, settings_.transformHeights, source);
      break;
    case kFileShape:
      file = std::make_unique<MyFileSHP>(true, path);
      break;
    case kFileSpring: {
      int variant = kStrPlain;
      if (auto* spring = dynamic_cast<const MyFileSPRING*>(source)) variant = spring->StrVariant();
      file = std::make_unique<MyFileSPRING>(true, path, variant);
      break;
    }
    case kFileImage: {
      const ImageColour configured{config_.bitmapBackground[0], config_.bitmapBackground[1],
                                   config_.bitmapBackground[2]};
      // Reading the source's no-data value may open it.
      auto* sourceImage = dynamic_cast<MyFileImageSource*>(source_.File());
      const ImageColour background =
          sourceImage ? ImageTargetBackground(configured, *sourceImage) : configured;
      auto image = std::make_unique<MyFileImageTarget>(path, background);
      const int format = ImageFormatFromPath(path);
      image->SetFormat(format > 0 ? format : (imageFilter >= 0 ? imageFilter + 1 : kImageTiff));
      file = std::move(image);
      break;
    }
    default:
      break;
  }
  if (!file) return false;
  file_ = std::move(file);
  path_ = path;
  return true;
}

}  // namespace quarn
