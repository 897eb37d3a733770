// Console reporter that also keeps the time per iteration of every
// benchmark, so that the ratios against the peers can be printed after
// the run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class PeerSummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  /// Nanoseconds per iteration of benchmark `name` ("Family/Case" or
  /// "Family/Case/arg"): the median when repetitions were asked for, the
  /// single run otherwise; NaN when it did not run or was skipped.
  double NanosecondsPerIteration(const std::string& name) const;

 private:
  std::map<std::string, double> _single;
  std::map<std::string, double> _median;
};
