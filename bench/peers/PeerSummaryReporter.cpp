// Keeps the per-iteration times the console reporter prints.
#include "PeerSummaryReporter.h"

#include <cmath>
#include <fstream>

namespace {
// The benchmark's name without the decorations the library appends
// (iterations, repetitions, time kind): what the summary looks it up by.
std::string BaseName(const benchmark::BenchmarkReporter::Run& run) {
  // "ListBox/InOrder" with the arguments "1000/0" gives "ListBox/InOrder/1000/0", the key that
  // PrintPerShape builds.
  std::string name = run.run_name.function_name;
  if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
  return name;
}
}  // namespace

void PeerSummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Failed runs are not stored, so their lookup gives NaN and the summary prints "not run".
    if (run.error_occurred || run.iterations <= 0) continue;
    const std::string name = BaseName(run);
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") {
        // The adjusted time is in the run's own unit; dividing by the multiplier gives seconds.
        // 2.5 microseconds / 1e6 * 1e9 = 2500 ns.
        _median[name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        for (const auto& counter : run.counters)
          _medianCounters[name + " " + counter.first] = counter.second;
      }
      continue;
    }
    // The accumulated time is in seconds for all iterations: 0.5 s over 1000000 gives 500 ns. A
    // later repetition overwrites an earlier one.
    _single[name] = run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9;
    for (const auto& counter : run.counters)
      _singleCounters[name + " " + counter.first] = counter.second;
  }
  // Passes on every run, the skipped ones included, so the console still shows errors.
  ConsoleReporter::ReportRuns(runs);
}

double PeerSummaryReporter::NanosecondsPerIteration(const std::string& name) const {
  auto median = _median.find(name);
  if (median != _median.end()) return median->second;
  auto single = _single.find(name);
  return single != _single.end() ? single->second : std::nan("");
}

double PeerSummaryReporter::Counter(const std::string& name, const std::string& counter) const {
  const std::string key = name + " " + counter;
  auto median = _medianCounters.find(key);
  if (median != _medianCounters.end()) return median->second;
  auto single = _singleCounters.find(key);
  return single != _singleCounters.end() ? single->second : std::nan("");
}

std::string LineOf(const char* path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (key.empty()) return line;
    // Tests the start of the line only. The key "model\t" thus passes over "model name".
    if (line.rfind(key, 0) != 0) continue;
    std::string::size_type value = line.find_first_not_of(" \t:", key.size());
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return "unknown";
}

void InitializeInterleaved(int argc, char** argv) {
  std::vector<char*> arguments{argv[0]};
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  arguments.push_back(repetitions);
  arguments.push_back(interleaving);
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  // Taken before the null terminator is added, which argc does not count.
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
}
