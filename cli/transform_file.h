#pragma once
// quarn-cli transform, file mode: a fixed-column ASCII table transformed into
// another through the same driver the window runs.

namespace quarn::cli {

// Whether the arguments ask for file mode (they name a --source).
bool IsFileModeCall(int argc, char** argv);

// argv[0] is the command name. Returns the exit status: 0 complete, 1
// complete with failed points, 2 when the run did not complete (usage
// error, invalid file, error or a cancel by Ctrl-C, SIGTERM or SIGHUP).
int RunTransformFileMode(int argc, char** argv);

}  // namespace quarn::cli
