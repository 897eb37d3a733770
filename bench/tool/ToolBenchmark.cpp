// The pelmorph tool on large and deep documents, next to Python's
// json.load of the same file, measured in the same run.
//
// Each benchmark runs one command as a child process and takes its wall
// time and its peak resident memory (wait4). The documents are made once,
// in a scratch folder, and written by the tool itself so that they are in
// its own format:
// - a document of PELMORPH_BENCH_SHAPES mixed shapes (default 1,000,000:
//   rectangles, polylines, lines, points, arcs of circles and ellipses) in
//   one representation of a set shown in a view;
// - views and aggregation chains PELMORPH_BENCH_DEPTH deep (default
//   100,000), and a quarter and a half as deep, to see the time per level;
// - scripts that draw PELMORPH_BENCH_ADDS shapes (default 20,000), and half
//   as many, with `add`, to see the time per shape, without and with the
//   undo history.
// Every command is repeated (5 times unless --benchmark_repetitions says
// otherwise), the repetitions of all commands interleaved in random order,
// so that the ratios to Python compare runs made under the same load of
// the machine. After the run a summary gives the medians, each ratio
// against its target, the peak memory (render's too), the CPU and the load
// average before and after.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PeerSummaryReporter.h"

namespace {

std::string g_dir;

struct ChildRun {
  double seconds = 0;
  double peakMegabytes = 0;
  int status = -1;
};

// Runs `argv` with standard output and error into files of the scratch
// folder.
ChildRun RunChild(const std::vector<std::string>& argv) {
  ChildRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    std::string out = g_dir + "/child.out", err = g_dir + "/child.err";
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = status;
  return run;
}

bool Succeeded(const ChildRun& run) {
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// Making a document must work, or nothing is measured.
void MustSucceed(const ChildRun& run, const std::string& what) {
  if (Succeeded(run)) return;
  std::fprintf(stderr, "cannot make %s (see %s/child.err)\n", what.c_str(), g_dir.c_str());
  std::exit(2);
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state) {
    ChildRun run = RunChild(argv);
    if (!Succeeded(run)) {
      state.SkipWithError(("the command failed: " + argv[0] + " " + argv[1]).c_str());
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = run.peakMegabytes;
  }
}

// "0.25", "0.6": a target as written.
std::string Format(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::size_t EnvironmentSize(const char* name, std::size_t otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : otherwise;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Writes the document of `count` mixed shapes, then has the tool save it
// in its own format as `name`.
void MakeShapes(std::size_t count, const std::string& name) {
  static const char* const kinds[] = {"DifRectangle", "DifPolyline",  "DifLine",
                                      "DifPoint",     "DifArcCircle", "DifArcEllipse"};
  std::ofstream out(g_dir + "/made.json", std::ios::binary);
  out << "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"big\", "
         "\"features\": [{\"id\": \"set\", \"type\": \"DifCompBaseRepresentation\", "
         "\"attributes\": {\"compRepresentation\": {\"ref\": \"main\"}}}, {\"id\": \"main\", "
         "\"type\": \"DifRepresentation\", \"attributes\": {\"geometries\": [";
  for (std::size_t i = 0; i < count; ++i) out << (i ? ", " : "") << "{\"ref\": \"s" << i << "\"}";
  out << "]}}";
  char number[64];
  for (std::size_t i = 0; i < count; ++i) {
    const std::string kind = kinds[i % 6];
    std::snprintf(number, sizeof number, "[%g, %g]", 0.5 * static_cast<double>(i),
                  -0.25 * static_cast<double>(i));
    out << ",\n{\"id\": \"s" << i << "\", \"type\": \"" << kind << "\", \"attributes\": "
        << "{\"position\": " << number;
    if (kind != "DifPoint")
      out << ", \"width\": " << 4 + i % 7 << ", \"height\": " << 3 + i % 5
          << ", \"angle\": " << i % 90 << ", \"fill\": " << (i % 2 ? "false" : "true");
    if (kind == "DifArcCircle" || kind == "DifArcEllipse")
      out << ", \"startAngle\": 0.25, \"endAngle\": 2.5";
    out << "}";
    if (kind == "DifRectangle") out << ", \"parameters\": {\"cornerRadius\": 1}";
    if (kind == "DifPolyline") out << ", \"vertices\": [[-1.5, -1], [0, 1], [1.5, -1]]";
    if (kind == "DifLine") out << ", \"vertices\": [[-1, 0], [1, 0]]";
    out << "}";
  }
  out << "]}], \"view\": {\"scale\": 2, \"top\": {\"name\": \"sheet\", \"children\": [{\"name\": "
         "\"frame\", \"placement\": [1, 0, 0, 1, 100, 50], \"shows\": [{\"feature\": {\"ref\": "
         "\"set\"}, \"placement\": [1, 0, 0, 1, 20, 0]}]}]}}}\n";
  out.close();
  MustSucceed(RunChild({PELMORPH_TOOL_PATH, "run", g_dir + "/made.json", g_dir + "/empty.txt", "-o",
                        g_dir + "/" + name}),
              name);
}

void MakeDeepView(int depth, const std::string& name) {
  std::string view = "{\"name\": \"n0\"";
  for (int i = 1; i < depth; ++i)
    view += ", \"children\": [{\"name\": \"n" + std::to_string(i) +
            "\", \"placement\": [1, 0, 0, 1, 1, 0]";
  view += ", \"shows\": [{\"feature\": {\"ref\": \"set\"}}]}";
  for (int i = 1; i < depth; ++i) view += "]}";
  WriteText(g_dir + "/made.json",
            "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
            "\"features\": [{\"id\": \"set\", \"type\": \"DifCompBaseRepresentation\", "
            "\"attributes\": {\"compRepresentation\": {\"ref\": \"rep\"}}}, {\"id\": \"rep\", "
            "\"type\": \"DifRepresentation\", \"attributes\": {\"geometries\": [{\"ref\": "
            "\"r\"}]}}, {\"id\": \"r\", \"type\": \"DifRectangle\"}]}], \"view\": {\"top\": " +
                view + "}}");
  MustSucceed(RunChild({PELMORPH_TOOL_PATH, "run", g_dir + "/made.json", g_dir + "/empty.txt", "-o",
                        g_dir + "/" + name}),
              name);
}

void MakeDeepChain(int depth, const std::string& name) {
  std::string features =
      "{\"id\": \"c\", \"type\": \"DifSymbolContainer\", \"attributes\": {\"components\": "
      "[{\"ref\": \"g0\"}]}}";
  for (int i = 0; i < depth; ++i)
    features += ",\n{\"id\": \"g" + std::to_string(i) +
                "\", \"type\": \"DifGroup\", \"attributes\": {\"members\": [{\"ref\": \"" +
                (i + 1 < depth ? "g" + std::to_string(i + 1) : std::string("leaf")) + "\"}]}}";
  features += ",\n{\"id\": \"leaf\", \"type\": \"DifRectangle\"}";
  WriteText(g_dir + "/made.json",
            "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
            "\"features\": [" +
                features +
                "]}], \"view\": {\"top\": {\"name\": \"top\", \"shows\": [{\"feature\": {\"ref\": "
                "\"c\"}}]}}}");
  MustSucceed(RunChild({PELMORPH_TOOL_PATH, "run", g_dir + "/made.json", g_dir + "/empty.txt", "-o",
                        g_dir + "/" + name}),
              name);
}

// A small symbol to draw in: a set and its representation.
void MakeDrawing(const std::string& name) {
  WriteText(g_dir + "/" + name,
            "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
            "\"features\": [{\"id\": \"set\", \"type\": \"DifCompBaseRepresentation\", "
            "\"attributes\": {\"compRepresentation\": {\"ref\": \"rep\"}}}, {\"id\": \"rep\", "
            "\"type\": \"DifRepresentation\"}]}]}");
}

// A script of `count` add commands of every kind into "rep"; with `undo`,
// a last line takes the last one back, so that the run keeps a history.
void MakeAddScript(std::size_t count, bool undo, const std::string& name) {
  std::ofstream out(g_dir + "/" + name, std::ios::binary);
  static const char* const kinds[] = {"rectangle rep %g %g 4 2 --angle 15 --corner-radius 0.5",
                                      "line rep %g %g 3 4",
                                      "polyline rep %g %g 4 0 4 4",
                                      "arc-circle rep %g %g 2 30 300",
                                      "arc-ellipse rep %g %g 3 1 0 180 --angle 45",
                                      "point rep %g %g",
                                      "text rep label %g %g"};
  char line[128];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, kinds[i % 7], static_cast<double>(i % 100),
                  static_cast<double>(i / 100));
    out << "add " << line << "\n";
  }
  if (undo) out << "undo\n";
}

// The tool's three ways through a document: read and check, read and
// inspect, read and save; and, with `render`, read and draw as SVG.
void RegisterTool(const std::string& prefix, const std::string& document, bool render = false) {
  const std::string path = g_dir + "/" + document;
  std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"validate", {PELMORPH_TOOL_PATH, "validate", path}},
      {"inspect_json",
       {PELMORPH_TOOL_PATH, "inspect", "--json", path, "-o", g_dir + "/inspection.json"}},
      {"save",
       {PELMORPH_TOOL_PATH, "run", path, g_dir + "/empty.txt", "-o", g_dir + "/saved.json"}},
  };
  if (render)
    commands.push_back(
        {"render", {PELMORPH_TOOL_PATH, "render", path, "-o", g_dir + "/picture.svg"}});
  for (const auto& command : commands)
    benchmark::RegisterBenchmark((prefix + "/" + command.first).c_str(), Measure, command.second)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

void PrintSummary(const PeerSummaryReporter& reporter, std::size_t shapes,
                  const std::vector<int>& depths, std::size_t adds, const std::string& loadBefore) {
  auto seconds = [&](const std::string& name) {
    return reporter.NanosecondsPerIteration(name) / 1e9;
  };
  auto peak = [&](const std::string& name) { return reporter.Counter(name, "peak_MB"); };
  const double python = seconds("shapes/python_json_load");
  std::printf(
      "\nSummary (medians of the interleaved repetitions), %zu shapes, on %s (CPU family %s);\n"
      "load average before: %s; at the end: %s\n",
      shapes, LineOf("/proc/cpuinfo", "model name").c_str(),
      LineOf("/proc/cpuinfo", "cpu family").c_str(), loadBefore.c_str(),
      LineOf("/proc/loadavg").c_str());
  std::printf("  %-34s %9s %9s %9s  %s\n", "command", "seconds", "peak MB", "x python", "target");
  struct Row {
    const char* name;
    const char* line;    // the summary's line for the row
    double ratioTarget;  // 0: none
  } rows[] = {
      {"shapes/python_json_load", nullptr, 0},
      {"shapes/validate", "validate / json.load", 0.25},
      {"shapes/save", "save / json.load", 0.5},
      {"shapes/inspect_json", "inspect --json / json.load", 0.6},
      {"shapes/render", nullptr, 0},
  };
  for (const Row& row : rows) {
    const double ratio = seconds(row.name) / python;
    std::string target = row.ratioTarget == 0 ? "" : "<= " + Format(row.ratioTarget) + "x python, ";
    if (std::string(row.name) == "shapes/python_json_load")
      target = "(the reference)";
    else
      target += "<= 1024 MB: " + std::string((row.ratioTarget == 0 || ratio <= row.ratioTarget) &&
                                                     peak(row.name) <= 1024
                                                 ? "met"
                                                 : "NOT MET");
    std::printf("  %-34s %9.2f %9.0f %9.2f  %s\n", row.name, seconds(row.name), peak(row.name),
                ratio, target.c_str());
  }
  // One line each, as the notes quote them.
  std::printf("\n");
  for (const Row& row : rows)
    if (row.line) std::printf("  %s %.2fx\n", row.line, seconds(row.name) / python);
  std::printf("  render peak %.0f MB\n", peak("shapes/render"));
  // The same for each further shape a script adds, without a history and
  // with one (a script that undoes keeps it).
  std::printf("\nDrawing: microseconds per further shape added, %zu to %zu shapes\n", adds / 2,
              adds);
  for (const char* script : {"script", "script_undo"}) {
    const double half = seconds("draw" + std::to_string(adds / 2) + "/" + script);
    const double whole = seconds("draw" + std::to_string(adds) + "/" + script);
    std::printf("  %-19s %8.2f   peak MB %.0f\n", script, (whole - half) / (adds - adds / 2) * 1e6,
                peak("draw" + std::to_string(adds) + "/" + script));
  }

  // The time each further level costs, between the shallow documents and
  // between the deep ones (the start of the process drops out): the same
  // in both when the work is linear in the depth, twice as much in the
  // deep ones when it is quadratic.
  std::printf("\nDepth: microseconds per further level, %d to %d and %d to %d levels\n", depths[0],
              depths[1], depths[1], depths[2]);
  for (const char* kind : {"view", "chain"})
    for (const char* command : {"validate", "inspect_json", "save"}) {
      double t[3];
      for (int i = 0; i < 3; ++i)
        t[i] = seconds(std::string(kind) + std::to_string(depths[i]) + "/" + command);
      const double shallow = (t[1] - t[0]) / (depths[1] - depths[0]) * 1e6;
      const double deep = (t[2] - t[1]) / (depths[2] - depths[1]) * 1e6;
      std::printf("  %-5s %-13s %8.2f %8.2f   deep/shallow %.2f (1 linear, 2 quadratic)\n", kind,
                  command, shallow, deep, deep / shallow);
    }
}

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(argc, argv);
  const std::string loadBefore = LineOf("/proc/loadavg");
  char pattern[] = "/tmp/pelmorph-tool-benchmark-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  g_dir = pattern;
  WriteText(g_dir + "/empty.txt", "");
  const std::size_t shapes = EnvironmentSize("PELMORPH_BENCH_SHAPES", 1000000);
  const int depth = static_cast<int>(EnvironmentSize("PELMORPH_BENCH_DEPTH", 100000));
  const std::vector<int> depths = {depth / 4, depth / 2, depth};
  const std::size_t adds = EnvironmentSize("PELMORPH_BENCH_ADDS", 20000);
  std::fprintf(stderr, "making the documents in %s ...\n", g_dir.c_str());
  MakeShapes(shapes, "shapes.json");
  for (int d : depths) {
    MakeDeepView(d, "view" + std::to_string(d) + ".json");
    MakeDeepChain(d, "chain" + std::to_string(d) + ".json");
  }

  benchmark::RegisterBenchmark(
      "shapes/python_json_load", Measure,
      std::vector<std::string>{"python3", "-c", "import json, sys; json.load(open(sys.argv[1]))",
                               g_dir + "/shapes.json"})
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterTool("shapes", "shapes.json", true);
  for (int d : depths) {
    RegisterTool("view" + std::to_string(d), "view" + std::to_string(d) + ".json");
    RegisterTool("chain" + std::to_string(d), "chain" + std::to_string(d) + ".json");
  }
  MakeDrawing("drawing.json");
  for (std::size_t n : {adds / 2, adds})
    for (bool undo : {false, true}) {
      const std::string script = "adds" + std::to_string(n) + (undo ? "-undo" : "") + ".txt";
      MakeAddScript(n, undo, script);
      benchmark::RegisterBenchmark(
          ("draw" + std::to_string(n) + "/" + (undo ? "script_undo" : "script")).c_str(), Measure,
          std::vector<std::string>{PELMORPH_TOOL_PATH, "run", g_dir + "/drawing.json",
                                   g_dir + "/" + script, "-o", g_dir + "/drawn.json"})
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }

  PeerSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, shapes, depths, adds, loadBefore);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
  return 0;
}
