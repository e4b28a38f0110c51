// The estimate command in-process: messages, exit status and option handling.
#include "estimator/estimate_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace quarn {
namespace {

std::string Data(const char* name) {
  if (const char* root = std::getenv("QUARN_TEST_SOURCE_DIR"))
    return std::string(root) + "/estimator/tests/data/" + name;
  return std::filesystem::path(__FILE__).parent_path().string() + "/data/" + name;
}

struct CommandRun {
  int status;
  std::string out, err;
};

std::string Slurp(std::FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, got);
  std::fclose(f);
  return s;
}

CommandRun Estimate(std::vector<std::string> args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  CommandRun r;
  r.status = RunEstimateCommand(args, out, err);
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

TEST(EstimateCommand, FailuresGoToStandardErrorWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{Data("target2.dbf"), Data("target2.dbf"), "--fields", "XT,YT,ZT"},
       "Transformation algorithm needs more than 2 data sets.\n"},
      {{Data("target3.dbf"), Data("target3.dbf"), "--fields", "XT,XT,XT"},
       "Transformation failed (matrix inversion)!\n"},
      {{Data("source5.dbf"), Data("target3.dbf"), "--fields", "XS,YS,ZS", "--target-fields", "XT,YT,ZT"},
       "pairs need equal counts"},
      {{Data("source5.dbf"), Data("missing.dbf"), "--fields", "XS,YS,ZS"}, "cannot open"},
      {{Data("source5.dbf"), Data("target5.dbf"), "--fields", "XS,YS,ZS"}, "no numeric field XS"},
      {{Data("source5.dbf"), Data("target5.dbf"), "--fields", "XS,YS,ZS,", "--target-fields", "XT,YT,ZT"},
       "three field names"},
      {{Data("source5.dbf"), Data("target5.dbf"), "--fields", "XS,YS,ZS", "--iterations", "0"},
       "--iterations"},
      {{Data("source5.dbf"), Data("target5.dbf"), "--fields", "XS,YS,ZS", "--bogus"}, "unknown option"},
      {{Data("source5.dbf"), "--fields", "XS,YS,ZS"}, "Usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandRun r = Estimate(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(EstimateCommand, PrintsSevenLinesAndResiduals) {
  const CommandRun r = Estimate({Data("source5.dbf"), Data("target5.dbf"), "--fields", "XS,YS,ZS",
                          "--target-fields", "XT,YT,ZT", "--residuals"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("dx -577.32", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nrz 5.2970"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ns 2.422"), std::string::npos) << r.out;
  // Without --id the points are numbered without padding, one word each.
  EXPECT_NE(r.out.find("\nP-1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nP-5 "), std::string::npos) << r.out;
}

TEST(EstimateCommand, HelpGoesToStandardOutput) {
  const CommandRun r = Estimate({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Examples:"), std::string::npos);
}

}  // namespace
}  // namespace quarn
