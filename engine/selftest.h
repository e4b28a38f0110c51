#pragma once
// The batch self-test ("Command:test_all", `quarn-cli selftest`): reference
// points from "test_points.csv" run one by one through the single point path
// under their own settings files; the results go to "test_results.csv",
// printed in the shape of the expected values so both line up.
#include <string>
#include <utility>

#include "common/progress.h"
#include "engine/driver.h"
#include "engine/settings.h"
#include "engine/start_transformation.h"

namespace quarn {

inline constexpr const char* kSelfTestPointsFile = "test_points.csv";
inline constexpr const char* kSelfTestResultsFile = "test_results.csv";
inline constexpr const char* kSelfTestWebFile = "tmpwww.txt";

// The folder of the self-test files, ending with "/": $QUARN_TESTDIR when set
// and not empty, otherwise the system temporary folder.
std::string SelfTestFolder();

// What the window does differently from a headless run. The defaults are the
// headless behaviour.
class SelfTestHost {
 public:
  explicit SelfTestHost(std::string databaseFolder) : databaseFolder_(std::move(databaseFolder)) {}
  virtual ~SelfTestHost() = default;

  // The window picks "Single Point" as source file type and applies the change.
  virtual void SelectSinglePointSource() {}
  // Loads one settings file; a failure may show its own message box.
  virtual bool LoadSettings(TransformationSettings& settings, const std::string& path,
                            RunReporter& reporter);
  // Runs the point exactly as the start button does. The window shows the
  // inputs in its fields first and copies its output fields back.
  virtual RunResult RunPoint(TransformationSettings& settings, SinglePointFields& fields,
                             RunReporter& reporter);

 private:
  std::string databaseFolder_;
};

struct SelfTestSummary {
  bool written = false;  // the result file is complete
  int tests = 0;         // lines after the header
  int failedLines = 0;   // ";;;" lines and points whose run did not complete
};

// One width/decimals pair per expected text: width = its length, decimals =
// the characters after its first "." (0 without one).
std::string FormatLikeExpected(double value, const std::string& expected);

// "Command:test_all" on `folder` (ending with a separator). Changes the
// settings as a user would (source side and offset lists, then each settings
// file); only outputPrecision is put back. Message boxes carry the caption "QUARN".
SelfTestSummary RunSelfTest(TransformationSettings& settings, const std::string& folder,
                            SelfTestHost& host, RunReporter& reporter);

// "Command:testweb": writes "...." to "tmpwww.txt" when "test_points.csv" can
// be read and the marker can be written; otherwise writes nothing.
bool RunWebTest(const std::string& folder);

}  // namespace quarn
