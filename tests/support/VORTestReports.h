// Assertion reports as the tests read them: the one parser of the report
// a failed check of the module makes, and the checks built on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VORLogs.h"

/// One report: ">> ASSERTION FAILED <kind>: <detail> [File: <path>:<line>].<<\n",
/// the line right-aligned in a field of its own.
struct VORTestReport {
  std::string kind;
  std::string detail;
  std::string path;       ///< as the report names it
  std::string file;       ///< the path without its folders
  std::string lineField;  ///< the line as written, with its leading spaces
  int line = 0;
};

/// Reads `message` into `report`; false when it is no report.
bool ParseReport(const std::string& message, VORTestReport& report);

/// The reports of `messages`, in order; a message that is no report is a
/// test failure and is left out.
std::vector<VORTestReport> ParseReports(const std::vector<std::string>& messages);

/// Whether `message` is the report of a failed check of `kind` with
/// `detail`, made in source file `file` (its name, without the folders),
/// its line right-aligned in four positions or more.
::testing::AssertionResult IsReport(const std::string& message, const std::string& kind,
                                    const std::string& detail, const std::string& file);

/// The reports a capture saw, for messages on failure.
std::string Joined(const std::vector<std::string>& messages);

/// What the capture saw in either log (the development stage decides
/// which one a report goes to).
std::vector<std::string> Reports(const VORLogCapture& capture);

/// The capture saw `count` reports, each of `kind` / `detail` from `file`.
void ExpectReports(const VORLogCapture& capture, std::size_t count, const std::string& kind,
                   const std::string& detail, const std::string& file);
