#pragma once
// `quarn-cli estimate`: the estimation of quarn-7 on two dBase files.
#include <cstdio>
#include <string>
#include <vector>

namespace quarn {

// args excludes the command name. Data on `out`, diagnostics on `err`.
// Returns 0 on success, 2 on bad usage, unreadable files or a failed estimation.
int RunEstimateCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace quarn
