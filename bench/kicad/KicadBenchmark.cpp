// Importing KiCad libraries, in process, next to the bare tokenisation of
// the same file in the same run.
//
// - tokenise: the s-expression reader alone over the largest file of the
//   installed library (every token read, nothing kept): the floor of any
//   import;
// - read: the file read into its KiCad model (no feature made);
// - import: the file made into a new document, every symbol and shape
//   through the shape maker and the module, as `pelmorph import` does
//   before it writes (the document's end is not timed);
// - library: every file of the library imported in turn, each into a
//   document of its own, in a child process whose peak resident memory is
//   taken (wait4): symbols a second and the peak.
// Repetitions are interleaved (5 unless --benchmark_repetitions says
// otherwise) and the summary gives the medians, the ratio of import to
// tokenise against its target (3x) and the CPU.
//
// PELMORPH_KICAD_SYMBOLS names another folder of libraries.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ImportCommand.h"
#include "JsonReader.h"
#include "KicadImport.h"
#include "KicadLibraryReader.h"
#include "PeerSummaryReporter.h"
#include "PelmorphModule.h"
#include "SExpressionReader.h"
#include "VORFeatureContainer.h"
#include "VOROMModule.h"

namespace {

std::vector<std::string> g_files;  // every library, sorted
std::string g_largest;

std::string Folder() {
  const char* folder = std::getenv("PELMORPH_KICAD_SYMBOLS");
  return folder && *folder ? folder : "/usr/share/kicad/symbols";
}

std::size_t SizeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

// `path` imported into a new document, as the command does.
std::unique_ptr<SymbolDocument> Import(const std::string& path) {
  ImportReport report;
  return ImportCommand::Import(path, ImportOptions(), &report);
}

void Tokenise(benchmark::State& state) {
  std::size_t tokens = 0;
  for (auto _ : state) {
    std::unique_ptr<JsonSource> source = JsonSource::File(g_largest);
    SExpressionReader reader(*source);
    tokens = 0;
    while (reader.Next() != SExpressionReader::Token::End) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(g_largest)));
}

void Read(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<JsonSource> source = JsonSource::File(g_largest);
    SExpressionReader reader(*source);
    std::vector<KicadLibraryReader::Skipped> skipped;
    kicad::Library library = KicadLibraryReader::Read(reader, {}, &skipped);
    benchmark::DoNotOptimize(library.symbols.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(g_largest)));
}

// The import until the document is whole: its end is not timed.
void ImportLargest(benchmark::State& state) {
  std::size_t symbols = 0;
  for (auto _ : state) {
    std::unique_ptr<SymbolDocument> document = Import(g_largest);
    symbols = document->Symbols().size();
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["symbols"] = static_cast<double>(symbols);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(g_largest)));
}

// The whole library in a child process: its time and peak memory.
void Library(benchmark::State& state) {
  for (auto _ : state) {
    int pipes[2];
    if (pipe(pipes) != 0) return state.SkipWithError("no pipe");
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      close(pipes[0]);
      std::size_t symbols = 0;
      for (const std::string& file : g_files) symbols += Import(file)->Symbols().size();
      if (write(pipes[1], &symbols, sizeof symbols) != sizeof symbols) _exit(1);
      _exit(0);
    }
    close(pipes[1]);
    std::size_t symbols = 0;
    const bool told = read(pipes[0], &symbols, sizeof symbols) == sizeof symbols;
    close(pipes[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("the import of the library failed");
    state.SetIterationTime(seconds);
    state.counters["symbols"] = static_cast<double>(symbols);
    state.counters["symbols_per_s"] = static_cast<double>(symbols) / seconds;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(argc, argv);
  std::string error;
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error) ||
      !PelmorphModule::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  g_files = KicadImport::LibraryFiles(Folder());
  for (const std::string& file : g_files)
    if (g_largest.empty() || SizeOf(file) > SizeOf(g_largest)) g_largest = file;
  if (g_files.empty()) {
    std::fprintf(stderr, "no .kicad_sym file in %s (Debian's kicad-symbols)\n", Folder().c_str());
    return 2;
  }
  benchmark::RegisterBenchmark("largest/tokenise", Tokenise)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("largest/read", Read)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("largest/import", ImportLargest)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("library/import", Library)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);

  PeerSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ms = [&](const char* name) { return reporter.NanosecondsPerIteration(name) / 1e6; };
  const double ratio = ms("largest/import") / ms("largest/tokenise");
  std::printf(
      "\nSummary (medians), %s (%.1f MB), on %s; load average at the end: %s\n"
      "  tokenise %.1f ms, read %.1f ms (%.2fx), import %.1f ms: %.2fx the tokenisation, target "
      "<= 3x: %s\n"
      "  the library (%zu files): %.0f symbols in %.2f s, %.0f symbols a second, peak %.0f MB\n",
      g_largest.c_str(), static_cast<double>(SizeOf(g_largest)) / 1e6,
      LineOf("/proc/cpuinfo", "model name").c_str(), LineOf("/proc/loadavg").c_str(),
      ms("largest/tokenise"), ms("largest/read"), ms("largest/read") / ms("largest/tokenise"),
      ms("largest/import"), ratio, ratio <= 3 ? "met" : "NOT MET", g_files.size(),
      reporter.Counter("library/import", "symbols"), ms("library/import") / 1e3,
      reporter.Counter("library/import", "symbols_per_s"),
      reporter.Counter("library/import", "peak_MB"));
  benchmark::Shutdown();
  return 0;
}
