// CommandCall: one command with its values, checked against its row of the
// command table: each parameter's values of its kind and in its number.
// A call comes from the words of a script line (EditScript) or from a
// structured request of the editor (FromJson), never from text re-parsed;
// either way it can be written back as a script line (Text).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Angle.h"
#include "CommandTable.h"

/// A call that does not fit its row: the problem, in plain words.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommandCall {
 public:
  /// A word of a script line; a quoted word is never an option or a number.
  struct Token {
    std::string text;
    bool quoted = false;
  };

  /// `row` with the values of `words` (what follows the command's own
  /// words): options ("--name" and their values) anywhere, the other
  /// parameters by their place. Throws CommandError saying which word
  /// does not fit, and the usage.
  static CommandCall FromWords(const CommandRow& row, const std::vector<Token>& words);
  /// A structured call: {"command": NAME, "variant": VARIANT (for a
  /// command with variants), "arguments": {PARAMETER: VALUE, ...}}. A
  /// feature, choice or text is a string, a number or length a number,
  /// an angle a number of degrees or a string with its unit ("1.2rad"), a
  /// flag true or false; a parameter of several values takes a list.
  /// Throws CommandError naming what does not fit.
  static CommandCall FromJson(const nlohmann::json& object);
  /// A call of a row that takes no values (undo, redo).
  static CommandCall Of(const CommandRow& row);

  const CommandRow& Row() const { return *_row; }
  /// The script line of the call: as written, or made from its values so
  /// that running it gives the same call.
  const std::string& Text() const { return _text; }
  /// The call's line in its script (1-based), or 0.
  int Line() const { return _line; }
  void SetLine(int line, std::string text) {
    _line = line;
    _text = std::move(text);
  }

  // Values by parameter name. A name the row does not have is a fault of
  // the handler: std::logic_error.
  /// Whether the parameter was given (an option, or a parameter that may
  /// be left out).
  bool Given(const char* name) const;
  /// The feature id, or the word (choice, text), at `index`.
  const std::string& Word(const char* name, std::size_t index = 0) const;
  const std::vector<std::string>& Words(const char* name) const;
  /// The number (plain, length) at `index`.
  double Number(const char* name, std::size_t index = 0) const;
  const std::vector<double>& Numbers(const char* name) const;
  /// The angle at `index`.
  Angle AngleOf(const char* name, std::size_t index = 0) const;
  /// Every feature id the call names, parameter by parameter.
  std::vector<std::string> FeatureIds() const;

 private:
  struct Values {
    bool given = false;
    std::vector<std::string> words;  ///< features, choices, texts
    std::vector<double> numbers;     ///< numbers, lengths
    std::vector<Angle> angles;
  };

  explicit CommandCall(const CommandRow& row);
  const Values& ValuesOf(const char* name) const;
  /// Adds `text` to parameter `p` as its kind reads it; false when it
  /// does not read.
  bool Read(std::size_t p, const Token& word);
  /// Checks the counts and writes the call back as a line.
  void Finish();

  const CommandRow* _row;
  std::vector<Values> _values;  // by parameter
  int _line = 0;
  std::string _text;
};
