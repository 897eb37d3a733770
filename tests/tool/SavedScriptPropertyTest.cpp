// Every save loads: random scripts on the samples, saved, load again, and
// saving what was loaded changes nothing. A save may only be refused for a
// value the format cannot hold, and then nothing is written.
#include <gtest/gtest.h>

#include <random>

#include "ToolRunner.h"

namespace {

// The features of a document: id, then type.
std::vector<std::pair<std::string, std::string>> Features(const nlohmann::json& document) {
  std::vector<std::pair<std::string, std::string>> features;
  for (const nlohmann::json& symbol : document["symbols"])
    for (const nlohmann::json& feature : symbol["features"])
      features.emplace_back(feature["id"], feature["type"]);
  return features;
}

class ScriptMaker {
 public:
  ScriptMaker(unsigned seed, std::vector<std::pair<std::string, std::string>> features)
      : _random(seed), _features(std::move(features)) {}

  std::string Script(int lines) {
    // Each command with the count of ids and numbers it takes (-1: some).
    static const std::vector<std::tuple<const char*, int, int>> commands = {
        {"position", 1, 2},
        {"width", 1, 1},
        {"height", 1, 1},
        {"angle", 1, 1},
        {"fill", 1, 0},
        {"unfill", 1, 0},
        {"radius", 1, 1},
        {"x-radius", 1, 1},
        {"y-radius", 1, 1},
        {"start-angle", 1, 1},
        {"end-angle", 1, 1},
        {"corner-radius", 1, 1},
        {"shape-data", 1, -1},
        {"add-geometry", 2, 0},
        {"add-text", 2, 0},
        {"add-picture", 2, 0},
        {"set-main", 2, 0},
        {"add-complementary", 2, 0},
        {"set-current", 2, 0},
        {"clear-current", 1, 0},
        {"clone-representations", 2, 0},
        {"box", 1, 0},
        {"box-list", -1, 0},
        {"box-representation", 1, 0},
        {"matrix-in-view", 1, 0},
        {"delete", -1, 0},
        {"remove", 2, 0},
        {"move-to", 2, 0},
        {"duplicate", -1, 0},
        {"turn", -1, 1},
        {"undo", 0, 0},
        {"redo", 0, 0},
    };
    std::string script;
    for (int line = 0; line < lines; ++line) {
      const auto& command = commands[Pick(commands.size())];
      script += std::get<0>(command);
      int ids = std::get<1>(command) < 0 ? 1 + static_cast<int>(Pick(3)) : std::get<1>(command);
      for (int i = 0; i < ids; ++i) script += " '" + Id(std::get<0>(command), i) + "'";
      int numbers =
          std::get<2>(command) < 0 ? 1 + 2 * static_cast<int>(Pick(3)) : std::get<2>(command);
      for (int i = 0; i < numbers; ++i) script += " " + Number();
      script += "\n";
    }
    return script;
  }

 private:
  // Mostly a feature of a kind the command takes, so that most commands
  // reach the module; now and then any feature.
  std::string Id(const std::string& command, int position) {
    std::string wanted = "Dif";  // any 2D shape
    if (command == "radius") wanted = "DifArcCircle";
    if (command == "x-radius" || command == "y-radius") wanted = "DifArcEllipse";
    if (command == "start-angle" || command == "end-angle" || command == "shape-data")
      wanted = "DifArc";
    if (command == "corner-radius") wanted = "DifRectangle";
    if (command.rfind("add-", 0) == 0 || command == "box-representation")
      wanted = position == 0 ? "DifRepresentation" : "Dif";
    if (command == "remove" || command == "move-to") wanted = position == 1 ? "DifRep" : "Dif";
    if (command.find("current") != std::string::npos || command == "set-main" ||
        command == "add-complementary" || command == "clone-representations")
      wanted = position == 0 || command == "clone-representations" ? "DifCompBase" : "DifRep";
    std::vector<std::string> suitable;
    for (const auto& feature : _features)
      if (feature.second.rfind(wanted, 0) == 0) suitable.push_back(feature.first);
    if (suitable.empty() || Pick(5) == 0) return _features[Pick(_features.size())].first;
    return suitable[Pick(suitable.size())];
  }
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(_random);
  }
  std::string Number() {
    // Plain sizes most of the time; now and then an edge: zero, negative,
    // tiny, or large enough that the module's arithmetic overflows.
    static const char* const edges[] = {"0", "-1", "1e-300", "1e308", "-1.7e308", "3.5", "0.5"};
    if (Pick(4) == 0) return edges[Pick(sizeof edges / sizeof edges[0])];
    char text[32];
    std::snprintf(text, sizeof text, "%.17g",
                  std::uniform_real_distribution<double>(-50, 50)(_random));
    return text;
  }
  std::mt19937 _random;
  std::vector<std::pair<std::string, std::string>> _features;
};

TEST(SavedScriptPropertyTest, EverySavedDocumentLoadsAndSavesTheSameAgain) {
  int saved = 0, refused = 0;
  for (const char* sample : {"sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"}) {
    nlohmann::json document = nlohmann::json::parse(ToolRunner::Sample(sample));
    // A spare set, so that cloning has a target.
    document["symbols"][0]["features"].push_back(
        {{"id", "spare"}, {"type", "DifCompBaseRepresentation"}});
    ToolRunner tool;
    tool.Write("doc.json", document.dump(2));
    tool.Write("empty.txt", "");
    for (unsigned seed = 1; seed <= 25; ++seed) {
      std::string script = ScriptMaker(seed, Features(document)).Script(12);
      SCOPED_TRACE(std::string(sample) + ", seed " + std::to_string(seed) + ":\n" + script);
      tool.Write("script.txt", script);
      tool.Write("out.json", "KEPT");
      ToolResult run = tool.Run("run doc.json script.txt -o out.json");
      ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2) << run.err;
      if (run.exitCode == 2) {
        // Only a value a document cannot hold stops a save, and then the
        // target is untouched.
        EXPECT_NE(run.err.find("is not finite"), std::string::npos) << run.err;
        EXPECT_EQ(tool.Read("out.json"), "KEPT");
        ++refused;
        continue;
      }
      ++saved;
      ToolResult again = tool.Run("run out.json empty.txt -o again.json");
      ASSERT_EQ(again.exitCode, 0) << again.err;
      EXPECT_EQ(tool.Read("again.json"), tool.Read("out.json"));
    }
  }
  // The scripts reach both outcomes; most save.
  EXPECT_GT(saved, 30);
  EXPECT_GT(refused, 0);
}

}  // namespace
