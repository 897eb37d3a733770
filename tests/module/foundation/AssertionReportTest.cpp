// The failure report of the module's checks: its exact text, its limits,
// and where it goes with and without the development stage.
#include <gtest/gtest.h>

#include <string>

#include "VORLogs.h"
#include "VORPelmorphAssertion.h"

namespace {

// `expected` is the complete message with its closing line feed, since the test compares whole
// strings.
struct ReportCase {
  const char* label;
  std::string kind;
  std::string detail;
  std::string file;
  int line;
  std::string expected;
};

// Sets the stage for one test and puts it back to 0 at the end of the scope, even if a fatal
// assertion leaves the test early. It does not remember the former stage, so guards should not be
// nested.
class StageGuard {
 public:
  explicit StageGuard(int stage) { VORSetDevelopmentStage(stage); }
  ~StageGuard() { VORSetDevelopmentStage(0); }
};

}  // namespace

TEST(AssertionReport, FormatsEachFormAndItsLimits) {
  // Each text is longer than its limit: 40 characters against 32 for the kind, 50 against 40 for
  // the detail and 200 against 128 for the path.
  const std::string longKind(40, 'K');
  const std::string longDetail(50, 'D');
  const std::string longFile(200, 'f');
  // The line number is padded with blanks to four places, so 42 is expected as two blanks and 42,
  // while 12345 is neither padded nor cut.
  const ReportCase cases[] = {
      {"pointer check", "ON POINTER ", "NULL handler", "src/A.cpp", 42,
       ">> ASSERTION FAILED ON POINTER : NULL handler [File: src/A.cpp:  42].<<\n"},
      {"boolean check has two blanks before the file", "BOOL IS FALSE", "", "src/A.cpp", 7,
       ">> ASSERTION FAILED BOOL IS FALSE:  [File: src/A.cpp:   7].<<\n"},
      {"message check has nothing before the colon", "", "DifPoint doesn't have width", "p.cpp",
       1234, ">> ASSERTION FAILED : DifPoint doesn't have width [File: p.cpp:1234].<<\n"},
      {"five-digit line printed whole", "BOOL IS FALSE", "", "f.cpp", 12345,
       ">> ASSERTION FAILED BOOL IS FALSE:  [File: f.cpp:12345].<<\n"},
      {"kind cut to 32", longKind, "d", "f", 1,
       ">> ASSERTION FAILED " + std::string(32, 'K') + ": d [File: f:   1].<<\n"},
      {"detail cut to 40", "k", longDetail, "f", 1,
       ">> ASSERTION FAILED k: " + std::string(40, 'D') + " [File: f:   1].<<\n"},
      {"path cut to 128", "k", "d", longFile, 99,
       ">> ASSERTION FAILED k: d [File: " + std::string(128, 'f') + ":  99].<<\n"},
      {"longest message fits whole", longKind, longDetail, longFile, -2147483647 - 1,
       ">> ASSERTION FAILED " + std::string(32, 'K') + ": " + std::string(40, 'D') +
           " [File: " + std::string(128, 'f') + ":-2147483648].<<\n"},
  };
  StageGuard stage(0);
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.label);
    VORLogCapture capture;
    ReportAssertionFailure(c.kind.c_str(), c.detail.c_str(), c.file.c_str(), c.line);
    // Fatal on purpose, because the next line reads the first element.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Errors()[0], c.expected);
    EXPECT_TRUE(capture.Abends().empty());
  }
  // The index picks the row with the longest message and must follow if rows are added before it.
  // The length is 20 for the opening, 32 + 2 + 40 for kind and detail, 8 + 128 for the path, and 1
  // + 11 + 5 for the colon, the smallest int and the ending: 247.
  EXPECT_EQ(cases[7].expected.size(), 247u);
}

TEST(AssertionReport, OutsideTheDevelopmentStageOnlyTheErrorLogReceivesIt) {
  StageGuard stage(0);
  VORLogCapture capture;
  testing::internal::CaptureStdout();
  ReportAssertionFailure("BOOL IS FALSE", "", "x.cpp", 10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_TRUE(capture.Abends().empty());
}

TEST(AssertionReport, InTheDevelopmentStageItIsPrintedThenAbended) {
  StageGuard stage(1);
  // In this mode control comes back after the abend, so the test can go on and inspect what was
  // recorded.
  VORLogCapture capture(VORLogCapture::kAbendsReturn);
  testing::internal::CaptureStdout();
  ReportAssertionFailure("ON POINTER ", "NULL handler", "x.cpp", 10);
  // Ends the capture of standard output, so it comes before the checks.
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string expected =
      ">> ASSERTION FAILED ON POINTER : NULL handler [File: x.cpp:  10].<<\n";
  EXPECT_EQ(printed, expected);
  ASSERT_EQ(capture.Abends().size(), 1u);
  EXPECT_EQ(capture.Abends()[0], expected);
  // The two routes exclude each other: a report that is printed and abended does not reach the
  // error log as well.
  EXPECT_TRUE(capture.Errors().empty());
}

TEST(AssertionReport, DevelopmentStageComesFromTheEnvironmentAndIsOffByDefault) {
  unsetenv("VOR_DEVELOPMENT_STAGE");
  // Setting -1 drops the fixed stage, so the next query takes it from the environment. It is
  // repeated after setenv because the changed variable has to be read afresh.
  VORSetDevelopmentStage(-1);
  EXPECT_EQ(VORDevelopmentStage(0), 0);
  setenv("VOR_DEVELOPMENT_STAGE", "1", 1);
  VORSetDevelopmentStage(-1);
  EXPECT_EQ(VORDevelopmentStage(0), 1);
  unsetenv("VOR_DEVELOPMENT_STAGE");
  // Leaves a fixed stage of 0 behind, so that later tests in the same process do not depend on the
  // environment.
  VORSetDevelopmentStage(0);
}
