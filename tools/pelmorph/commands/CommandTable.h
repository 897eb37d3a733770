// CommandTable: every command of the tool, one row each: its words, its
// parameters (names, kinds, how many values), whether it changes what
// lists what, its help, and its handler. The script parser (EditScript),
// the editor's structured requests (CommandCall::FromJson), the executor
// (ScriptRunner), the editor's API (Describe) and `run --help` all read
// the rows; adding a command is one row here and one handler.
//
// The rows carry what a binding in another language needs to make a
// method of each command: parameter names (lower case, words joined by
// '-', which read as "_" in Python), kinds, counts, and which are options.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CommandResult.h"

class CommandCall;
class SymbolDocument;

/// What a parameter's values are.
enum class ParameterKind {
  Feature,  ///< the id of a feature of the document
  Number,   ///< a plain number
  Length,   ///< a length, in model units
  Angle,    ///< an angle: degrees, unless written with a unit ("1.2rad", "90deg")
  Choice,   ///< one of the words `choices` lists
  Text,     ///< any text
  Flag      ///< an option that is given or not, without a value
};

struct ParameterRow {
  /// Lower case, words joined by '-' ("corner-radius"); an option is
  /// written "--" and its name.
  const char* name;
  ParameterKind kind;
  /// How many values: at least `least` (0: it may be left out), at most
  /// `most` (-1: any number), in multiples of `step` (2: x and y pairs).
  int least = 1;
  int most = 1;
  int step = 1;
  /// Given as "--name VALUE..." in any place after the command's words,
  /// rather than by its place.
  bool option = false;
  const char* help = "";
  /// For a Choice: the words, '|' between them ("x|y").
  const char* choices = nullptr;
  /// What usage shows for the values ("X1 Y1 X2 Y2 ..."); null: the name
  /// in capitals, or for a Choice its words.
  const char* display = nullptr;
};

/// What a command does to the document.
enum class CommandEffect {
  Query,      ///< reads only
  Edit,       ///< changes values of features
  Structure,  ///< changes what lists what: features listed or taken out
  Make,       ///< makes features (and lists them)
  History     ///< steps through the undo history (never inside a step)
};

/// Runs a command on a document; `call` holds its values, checked against
/// the row (every feature id names a feature of the document).
using CommandHandler = CommandResult (*)(SymbolDocument& document, const CommandCall& call);

struct CommandRow {
  /// The command's word ("position", "add").
  const char* name;
  /// The second word, for a command with variants ("rectangle" for
  /// add), else null; `alias` another word for it (the catalog's type,
  /// "DifRectangle"), or null.
  const char* variant;
  const char* alias;
  std::vector<ParameterRow> parameters;
  CommandEffect effect;
  const char* summary;
  CommandHandler handler;
  /// The value of a shape, as inspection names it, that the command sets
  /// from its last parameter ("width"; the editor's fields), or null.
  const char* field = nullptr;

  /// "position SHAPE X Y", "add rectangle REPRESENTATION X Y ... [--id ID]".
  std::string Usage() const;
  /// "add rectangle", or the name alone.
  std::string Words() const;
  bool Structural() const {
    return effect == CommandEffect::Structure || effect == CommandEffect::Make;
  }
};

class CommandTable {
 public:
  /// Every command, in the order help lists them.
  static const std::vector<CommandRow>& Rows();
  /// The row of command `name` (with `variant`, which may be its alias,
  /// for a command with variants), or null.
  static const CommandRow* Find(const std::string& name, const std::string& variant = "");
  /// Whether some row has the word `name`, and whether its rows have
  /// variants.
  static bool Known(const std::string& name);
  static bool HasVariants(const std::string& name);
  /// The variants of `name`, '|' between them ("rectangle|line|...").
  static std::string Variants(const std::string& name);
  /// What a message says of a command word no row has: "unknown command
  /// "wdth": did you mean "width"? (commands: position, width, ...)".
  static std::string UnknownCommand(const std::string& name);
  /// ... and of a variant command `name` has not (nor as an alias):
  /// ""add" has no variant "rectangl": did you mean "rectangle"?
  /// (variants: rectangle, line, ...)".
  static std::string UnknownVariant(const std::string& name, const std::string& variant);
  /// The rows as JSON, for the editor and for bindings: [{"command",
  /// "variant", "alias", "usage", "summary", "effect", "field",
  /// "parameters": [{"name", "kind", "least", "most", "step", "option",
  /// "help", "choices"}]}].
  static nlohmann::json Describe();
  /// The words of each kind, as Describe gives them ("feature", ...).
  static const char* KindName(ParameterKind kind);
};
