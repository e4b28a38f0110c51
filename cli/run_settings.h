#pragma once
// The settings of a transform call: the parameter databases of the data
// folder (--datadir, else $QUARNdata, else the shipped one), then the
// settings file on top, as the window loads them.
#include <string>

#include "engine/settings.h"

namespace quarn::cli {

// False, with the reader's message on stderr, when the settings file cannot
// be read. Database lines go to stderr with `verbose`.
bool LoadRunSettings(const std::string& dataDir, const std::string& settingsPath, bool verbose,
                     TransformationSettings& settings);

}  // namespace quarn::cli
