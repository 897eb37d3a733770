// Console reporter that also keeps the time per iteration (and the
// counters) of every benchmark, so that ratios against peers can be
// printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/// The first line of file `path` that starts with `key`, without the key
/// and its colon ("model name : AMD EPYC" gives "AMD EPYC"); with no key,
/// the first line; "unknown" when there is none. For the machine a run
/// names (/proc/cpuinfo, /proc/loadavg).
std::string LineOf(const char* path, const std::string& key = "");

/// benchmark::Initialize with 5 repetitions interleaved in random order
/// unless the command line says otherwise (its flags come after these).
void InitializeInterleaved(int argc, char** argv);

class PeerSummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  /// Nanoseconds per iteration of benchmark `name` ("Family/Case" or
  /// "Family/Case/arg"): the median when repetitions were asked for, the
  /// single run otherwise; NaN when it did not run or was skipped.
  double NanosecondsPerIteration(const std::string& name) const;
  /// Counter `counter` of benchmark `name`, median or single as above; NaN
  /// when it has none.
  double Counter(const std::string& name, const std::string& counter) const;

 private:
  std::map<std::string, double> _single;
  std::map<std::string, double> _median;
  std::map<std::string, double> _singleCounters;  // "name counter"
  std::map<std::string, double> _medianCounters;
};
