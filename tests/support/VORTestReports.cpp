// Assertion reports as the tests read them.
#include "VORTestReports.h"

#include <regex>

// Splits a report into its fields with one regular expression, compiled on the first call and
// reused. ParseReports and IsReport both rely on it, so a change of the report format is made here
// alone; ExpectReports then applies IsReport to everything a capture holds.
bool ParseReport(const std::string& message, VORTestReport& report) {
  // The kind is the text before the first ": " (a kind holds none), the
  // path the text before the last ":" of the file field.
  static const std::regex format(
      R"(>> ASSERTION FAILED (.*?): (.*) \[File: (.*):( *([0-9]+))\]\.<<\n)");
  std::smatch m;
  // The whole message must match, final newline included. On a mismatch the report is left
  // untouched.
  if (!std::regex_match(message, m, format)) return false;
  report.kind = m[1];
  report.detail = m[2];
  report.path = m[3];
  // Without a slash the search gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  report.file = report.path.substr(report.path.find_last_of('/') + 1);
  // Keeps the padding that the number below drops: "  42" here, 42 there.
  report.lineField = m[4];
  report.line = std::stoi(m[5]);
  return true;
}

std::vector<VORTestReport> ParseReports(const std::vector<std::string>& messages) {
  std::vector<VORTestReport> reports;
  for (const std::string& message : messages) {
    VORTestReport report;
    if (ParseReport(message, report))
      reports.push_back(report);
    else
      ADD_FAILURE() << "not a report: " << message;
  }
  return reports;
}

::testing::AssertionResult IsReport(const std::string& message, const std::string& kind,
                                    const std::string& detail, const std::string& file) {
  VORTestReport report;
  // The width test checks the alignment: "  42" passes, a bare "42" does not.
  if (ParseReport(message, report) && report.kind == kind && report.detail == detail &&
      report.file == file && report.lineField.size() >= 4)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "not a \"" << kind << "\" / \"" << detail << "\" report of " << file << ": " << message;
}

std::string Joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& m : messages) all += m;
  return all.empty() ? "(no report)" : all;
}

std::vector<std::string> Reports(const VORLogCapture& capture) {
  // Errors come first and abends after them, so the order is by log, not by time.
  std::vector<std::string> all = capture.Errors();
  all.insert(all.end(), capture.Abends().begin(), capture.Abends().end());
  return all;
}

void ExpectReports(const VORLogCapture& capture, std::size_t count, const std::string& kind,
                   const std::string& detail, const std::string& file) {
  const std::vector<std::string> all = Reports(capture);
  // A wrong count ends this function, but not the calling test, before any message is checked.
  ASSERT_EQ(all.size(), count) << Joined(all);
  for (const std::string& message : all) EXPECT_TRUE(IsReport(message, kind, detail, file));
}
