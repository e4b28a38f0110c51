#include "cli/run_settings.h"

#include <cstdio>
#include <cstdlib>

#include "params/database.h"
#include "params/settings_file.h"

namespace quarn::cli {

bool LoadRunSettings(const std::string& dataDir, const std::string& settingsPath, bool verbose,
                     TransformationSettings& settings) {
  const MessageSink log = [verbose](const std::string& line) {
    if (verbose) std::fprintf(stderr, "%s\n", line.c_str());
  };
  const std::string folder = ResolveDatabaseFolder(dataDir, std::getenv("QUARNdata"));
  LoadParameterDatabases(settings, folder, log);
  SettingsFileRecord record;
  const SettingsReadResult read = ReadSettingsFile(settingsPath, record);
  if (read.status != SettingsReadStatus::kOk) {
    std::fprintf(stderr, "%s\n", read.message.c_str());
    return false;
  }
  ApplySettingsFileRecord(settings, record, folder, log);
  log("Info: Transformation settings loaded from <" + settingsPath + ">.");
  return true;
}

}  // namespace quarn::cli
