// The command table and the calls bound to its rows: from a script's words
// and from the editor's structured requests, and written back as lines
// that read as the same call.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "CommandCall.h"
#include "CommandTable.h"
#include "EditScript.h"

namespace {

using json = nlohmann::json;

// Holds the command table to the rules that binding depends on, then tests how calls are bound to
// its rows. Script lines enter through EditScript::ParseLine and structured requests through
// CommandCall::FromJson; both give a CommandCall whose values are read by parameter name. Text()
// closes the circle: the line it writes is parsed again and must give the same values. The refusal
// tests send tables of bad input through the same two entries and compare the messages, carried by
// ScriptError from a line and by CommandError from a request.
TEST(CommandTableTest, EveryRowIsOneThatTheParserAndBindingsCanRead) {
  std::set<std::string> words;
  for (const CommandRow& row : CommandTable::Rows()) {
    SCOPED_TRACE(row.Words());
    EXPECT_TRUE(words.insert(row.Words()).second) << "two rows of the same words";
    EXPECT_NE(row.handler, nullptr);
    // Compares addresses, so Find must hand out the row that Rows() holds and not a copy. A row
    // without a variant is found under the empty string, and an alias leads to the same row as the
    // variant.
    EXPECT_EQ(CommandTable::Find(row.name, row.variant ? row.variant : ""), &row);
    if (row.alias) {
      EXPECT_EQ(CommandTable::Find(row.name, row.alias), &row);
    }
    // Every row of a name has variants, or none has.
    EXPECT_EQ(CommandTable::HasVariants(row.name), row.variant != nullptr);
    int variable = 0;
    std::set<std::string> names;
    for (const ParameterRow& p : row.parameters) {
      SCOPED_TRACE(p.name);
      // Values are fetched by name, as in Word("shape"), so a name may stand for only one
      // parameter within its row.
      EXPECT_TRUE(names.insert(p.name).second) << "two parameters of one name";
      // Names a binding makes identifiers of: lower case, '-' between words.
      const std::string name = p.name;
      EXPECT_TRUE(!name.empty() && std::islower(static_cast<unsigned char>(name[0])));
      for (char c : name)
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)) || c == '-');
      EXPECT_GE(p.step, 1);
      // A negative `most` passes whatever `least` is; any other must leave a range that is not
      // empty.
      EXPECT_TRUE(p.most < 0 || p.most >= p.least);
      EXPECT_EQ(p.kind == ParameterKind::Choice, p.choices != nullptr);
      if (p.option) {
        // With a fixed number of values the end of an option is known by counting, without
        // guessing which of the following words still belong to it.
        EXPECT_TRUE(p.kind == ParameterKind::Flag || p.least == p.most)
            << "an option takes a fixed number of values";
      } else {
        EXPECT_NE(p.kind, ParameterKind::Flag);
        // Counts only parameters given by place. In "box-list a 'b c' d" the single varying one
        // takes all three words; with two of them the split would be ambiguous.
        if (p.least != p.most) ++variable;
      }
    }
    // Values are given to parameters by their place: one of them at most
    // may take a varying number.
    EXPECT_LE(variable, 1);
    // Holds one way only: a row that names a field must be an edit, but an edit need not name a
    // field.
    if (row.field) {
      EXPECT_EQ(row.effect, CommandEffect::Edit);
    }
  }
  EXPECT_EQ(CommandTable::Describe().size(), CommandTable::Rows().size());
}

TEST(CommandTableTest, UsageAndDescriptionComeFromTheRows) {
  EXPECT_EQ(CommandTable::Find("position")->Usage(), "position SHAPE X Y");
  EXPECT_EQ(CommandTable::Find("box-list")->Usage(), "box-list SHAPES...");
  EXPECT_EQ(CommandTable::Find("shape-data")->Usage(), "shape-data SHAPE V1 V2 ...");
  EXPECT_EQ(CommandTable::Find("undo")->Usage(), "undo");
  json described;
  // If no row matches, `described` stays null and the assertion after the loop ends the test
  // before its members are read.
  for (const json& row : CommandTable::Describe())
    if (row["command"] == "angle") described = row;
  ASSERT_TRUE(described.is_object());
  EXPECT_EQ(described["effect"], "edit");
  EXPECT_EQ(described["field"], "angle");
  ASSERT_EQ(described["parameters"].size(), 2u);
  EXPECT_EQ(described["parameters"][1]["name"], "angle");
  EXPECT_EQ(described["parameters"][1]["kind"], "angle");
}

TEST(CommandCallTest, AScriptLineBindsItsWordsByKind) {
  // The quotes make "my body" one word, and -2.5e1 is read as the number -25, not as an option,
  // despite its leading dash.
  std::optional<CommandCall> call = EditScript::ParseLine("position \"my body\" 10 -2.5e1", 4);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Row().name, std::string("position"));
  EXPECT_EQ(call->Line(), 4);
  EXPECT_EQ(call->Word("shape"), "my body");
  EXPECT_EQ(call->Number("x"), 10);
  EXPECT_EQ(call->Number("y"), -25);
  // Only arguments that are feature ids are gathered: the two numbers stay out.
  EXPECT_EQ(call->FeatureIds(), std::vector<std::string>{"my body"});

  call = EditScript::ParseLine("angle body 1.5rad", 1);
  ASSERT_TRUE(call);
  // The comparison is exact, so an angle written in radians must come back without rounding on the
  // way.
  EXPECT_EQ(call->AngleOf("angle").InRadians(), 1.5);
  // Arc angles too are degrees unless written with their unit.
  call = EditScript::ParseLine("start-angle wheel 30", 1);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->AngleOf("angle").InDegrees(), 30);
  EXPECT_EQ(call->Text(), "start-angle wheel 30");
  call = EditScript::ParseLine("box-list a 'b c' d", 1);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Words("shapes"), (std::vector<std::string>{"a", "b c", "d"}));
  // A line with nothing but a comment is no error: it gives an empty optional, which callers must
  // test before use.
  EXPECT_FALSE(EditScript::ParseLine("   # only a comment", 1));
  // `call` is still the box-list call here. Asking for a name its row lacks raises
  // std::logic_error, apart from the errors that bad input raises.
  EXPECT_THROW(call->Number("nothing"), std::logic_error) << "a handler's fault";
}

TEST(CommandCallTest, WordsThatDoNotFitTheirRowAreNamed) {
  struct Case {
    const char* line;
    const char* problem;
    /// The list of every command follows: `problem` is how it begins.
    bool listFollows = false;
  } cases[] = {
      {"stretch body 2", "unknown command \"stretch\" (commands: position, width, height, ", true},
      {"\"width\" body 2", "unknown command \"width\": did you mean \"width\"? (commands: ", true},
      {"wdth body 2", "unknown command \"wdth\": did you mean \"width\"? (commands: ", true},
      {"Position body 1 2",
       "unknown command \"Position\": did you mean \"position\"? (commands: ", true},
      {"add rectangl m 0 0 1 1",
       "\"add\" has no variant \"rectangl\": did you mean \"rectangle\"? (variants: rectangle, "
       "line, polyline, arc-circle, arc-ellipse, point, text, pin)"},
      {"add DifArcCircl m 0 0 1 0 90",
       "\"add\" has no variant \"DifArcCircl\": did you mean \"DifArcCircle\"? (variants: "
       "rectangle, line, polyline, arc-circle, arc-ellipse, point, text, pin)"},
      {"add square m 0 0 1 1",
       "\"add\" has no variant \"square\" (variants: rectangle, line, polyline, arc-circle, "
       "arc-ellipse, point, text, pin)"},
      {"add rectangle m 0 0 1 1 --ids r",
       "\"add rectangle\" has no option \"--ids\": did you mean \"--id\"? (options: --angle, "
       "--corner-radius, --filled, --id)"},
      {"position body 5", "\"position\" takes 3 arguments, found 2 (usage: position SHAPE X Y)"},
      {"fill a b", "\"fill\" takes 1 argument, found 2 (usage: fill SHAPE)"},
      {"box-list", "\"box-list\" takes at least 1 argument, found 0 (usage: box-list SHAPES...)"},
      {"width body '5'",
       "argument 2 of \"width\" is not a number: \"5\" (usage: width SHAPE WIDTH)"},
      {"width body 1e999", "argument 2 of \"width\" is not a finite number: \"1e999\""},
      {"width '' 5", "argument 1 of \"width\" is an empty feature id (usage: width SHAPE WIDTH)"},
      {"angle body 3grad",
       "argument 2 of \"angle\" is not an angle (degrees, or a number with \"deg\" or \"rad\"): "
       "\"3grad\" (usage: angle SHAPE ANGLE)"},
      {"width body --wide 5",
       "\"width\" has no option \"--wide\" (it takes none; usage: width SHAPE WIDTH)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      EditScript::ParseLine(c.line, 7);
      // Reached only when the line was accepted. The failure is recorded and the loop goes on, so
      // one run shows every such case.
      ADD_FAILURE() << "parsed";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.Line(), 7);
      if (c.listFollows) {
        // rfind with position 0 looks only at the start, so it returns 0 for a matching prefix and
        // npos otherwise. The closing bracket then shows that the list was finished.
        EXPECT_EQ(error.Problem().rfind(c.problem, 0), 0u) << error.Problem();
        EXPECT_EQ(error.Problem().back(), ')') << error.Problem();
      } else {
        // The whole message counts here, including the variants of "add" in their order: a new
        // variant changes these expected texts.
        EXPECT_EQ(error.Problem(), c.problem);
      }
    }
  }
}

TEST(CommandCallTest, AStructuredCallIsCheckedAgainstItsRowAndReadsBackAsALine) {
  CommandCall call = CommandCall::FromJson(json{
      {"command", "position"}, {"arguments", {{"shape", "my body #1"}, {"x", 0.1}, {"y", -3}}}});
  EXPECT_EQ(call.Word("shape"), "my body #1");
  EXPECT_EQ(call.Number("x"), 0.1);
  // The id needs its quotes: bare, the space would split it and the # would start a comment. 0.1
  // must be written so that it reads back as the same double.
  EXPECT_EQ(call.Text(), "position \"my body #1\" 0.1 -3");
  // The line reads back as the same call.
  std::optional<CommandCall> again = EditScript::ParseLine(call.Text(), 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Word("shape"), "my body #1");
  EXPECT_EQ(again->Number("x"), 0.1);

  call = CommandCall::FromJson(
      json{{"command", "angle"}, {"arguments", {{"shape", "--odd\"id"}, {"angle", "0.25rad"}}}});
  EXPECT_EQ(call.AngleOf("angle").InRadians(), 0.25);
  // The text itself is not fixed, only what it reads back as: an id that begins like an option and
  // contains a quote must survive as one plain word.
  again = EditScript::ParseLine(call.Text(), 1);
  ASSERT_TRUE(again) << call.Text();
  EXPECT_EQ(again->Word("shape"), "--odd\"id");
  EXPECT_EQ(again->AngleOf("angle").InRadians(), 0.25);

  // The inner {"a", "b"} becomes a JSON array because its elements are strings; nlohmann makes an
  // object only of a list of pairs that start with a string.
  call =
      CommandCall::FromJson(json{{"command", "box-list"}, {"arguments", {{"shapes", {"a", "b"}}}}});
  EXPECT_EQ(call.Words("shapes"), (std::vector<std::string>{"a", "b"}));
  // "arguments" may be left out when the command needs none.
  call = CommandCall::FromJson(json{{"command", "undo"}});
  EXPECT_EQ(call.Text(), "undo");

  struct Case {
    const char* label;
    json request;
    // How the message must begin, in every case of this table, so a long list or a usage may
    // follow unchecked.
    const char* problem;
  } cases[] = {
      {"not an object", json::array(), "a command must be an object"},
      {"no name", json{{"arguments", json::object()}}, "a command needs \"command\", its name"},
      {"unknown", json{{"command", "stretch"}}, "unknown command \"stretch\" (commands: "},
      {"misspelt", json{{"command", "turm"}}, "unknown command \"turm\": did you mean \"turn\"?"},
      {"a variant misspelt",
       json{{"command", "add"}, {"variant", "pont"}, {"arguments", json::object()}},
       "\"add\" has no variant \"pont\": did you mean \"point\"? (variants: rectangle, "},
      {"a member of no meaning", json{{"command", "undo"}, {"ids", json::array()}},
       "a command has no member \"ids\""},
      {"a missing value", json{{"command", "width"}, {"arguments", {{"shape", "body"}}}},
       "\"width\" needs \"width\" (usage: width SHAPE WIDTH)"},
      {"a parameter it has not",
       json{{"command", "fill"}, {"arguments", {{"shape", "body"}, {"colour", "red"}}}},
       "\"fill\" has no parameter \"colour\" (parameters: shape)"},
      {"a parameter misspelt",
       json{{"command", "width"}, {"arguments", {{"shape", "body"}, {"widht", 5}}}},
       "\"width\" has no parameter \"widht\": did you mean \"width\"? (parameters: shape, "
       "width)"},
      {"a number as text",
       json{{"command", "width"}, {"arguments", {{"shape", "body"}, {"width", "5"}}}},
       "\"width\" of \"width\" must be a number"},
      {"an id as a number", json{{"command", "width"}, {"arguments", {{"shape", 3}, {"width", 5}}}},
       "\"shape\" of \"width\" must be a string"},
      {"an empty id", json{{"command", "fill"}, {"arguments", {{"shape", ""}}}},
       "\"shape\" of \"fill\" is an empty id"},
      {"one value for many", json{{"command", "box-list"}, {"arguments", {{"shapes", "a"}}}},
       "\"shapes\" of \"box-list\" must be a list"},
      {"an angle of no unit",
       json{{"command", "angle"}, {"arguments", {{"shape", "a"}, {"angle", "3grad"}}}},
       "\"angle\" of \"angle\" is not an angle: \"3grad\""},
  };
  // Kinds are strict in a request: "5" is refused for a width and 3 for an id, and one string is
  // not taken as a list of one. An angle may be a string, since its unit is part of it, but
  // "3grad" has no known unit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      CommandCall::FromJson(c.request);
      ADD_FAILURE() << "bound";
    } catch (const CommandError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.problem, 0), 0u) << error.what();
    }
  }
}

}  // namespace
