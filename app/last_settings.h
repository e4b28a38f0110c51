#pragma once
// The transformation settings in use when the window closed, kept as a
// settings file in the configuration folder so that the next start offers
// them again. No wx.
#include <string>

#include "engine/settings.h"

namespace quarn {

// The file's name in the configuration folder.
constexpr const char* kLastSettingsFileName = "last_settings.par";

// At exit: complete settings are written to `path`; incomplete ones remove
// the file of an earlier session, so that what comes back is what was in use.
void KeepLastSettings(const TransformationSettings& settings, const std::string& path);

// At start: loads a kept file (logging where from). A missing file changes
// nothing silently; a broken one changes nothing and is named in a log line
// with the reason. True when the settings were restored.
bool RestoreLastSettings(TransformationSettings& settings, const std::string& path,
                         const std::string& databaseFolder, const MessageSink& log);

}  // namespace quarn
