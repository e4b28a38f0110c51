#include "app/last_settings.h"

#include <filesystem>

namespace quarn {

void KeepLastSettings(const TransformationSettings& settings, const std::string& path) {
  if (path.empty()) return;
  std::string refusal;
  if (SaveSettingsFile(settings, path, nullptr, refusal)) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

bool RestoreLastSettings(TransformationSettings& settings, const std::string& path,
                         const std::string& databaseFolder, const MessageSink& log) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  std::string reason;
  if (LoadSettingsFile(settings, path, databaseFolder, log, reason)) return true;
  // A file that could not be opened was logged already; one that could not
  // be read gets its reason (a message box at the menu command) in one line.
  for (char& c : reason) {
    if (c == '\n') c = ' ';
  }
  if (log && !reason.empty()) {
    log("Warning: Last transformation settings <" + path + "> ignored: " + reason);
  }
  return false;
}

}  // namespace quarn
