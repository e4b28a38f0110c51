// quarn-cli estimate: Helmert parameters from two dBase point files.
#include <string>
#include <vector>

#include "cli/command.h"
#include "estimator/estimate_command.h"

namespace {

int RunEstimate(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quarn::RunEstimateCommand(args, stdout, stderr);
}

[[maybe_unused]] const bool kRegistered = quarn::cli::RegisterCommand(
    {"estimate", "Helmert parameters from identical points in two dBase files", RunEstimate});

}  // namespace
