// Binding a command's values to its row, from words or from JSON.
#include "CommandCall.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ClosestNames.h"
#include "JsonText.h"

namespace {

using json = nlohmann::json;

// For messages only: nothing inside is escaped. Text that must read back goes through Written
// instead.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "argument 2 of "width"", counted from the word after the command's own.
std::string ArgumentOf(const CommandRow& row, std::size_t place) {
  return "argument " + std::to_string(place) + " of " + Quoted(row.Words());
}

std::string UsageOf(const CommandRow& row) { return " (usage: " + row.Usage() + ")"; }

// "; did you mean "input"?" for a word near some of a choice's words.
std::string NearestChoices(const std::string& word, const char* choices) {
  std::vector<std::string> words;
  // Splits at each bar. The loop ends at the terminator, so a trailing bar adds no empty word.
  for (const char* at = choices; *at;) {
    const char* bar = std::strchr(at, '|');
    words.emplace_back(at, bar ? bar : at + std::strlen(at));
    at = bar ? bar + 1 : at + std::strlen(at);
  }
  const std::vector<std::string> near = ClosestNames::Of(word, words);
  std::string text;
  // Three near words a, b and c give: did you mean "a", "b" or "c".
  for (std::size_t i = 0; i < near.size(); ++i)
    text += (i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ") + Quoted(near[i]);
  return text.empty() ? text : text + "?";
}

// A letter must follow the dashes, so "-5" and "--5" stay ordinary words, as does anything quoted.
bool IsOption(const CommandCall::Token& word) {
  return !word.quoted && word.text.size() > 2 && word.text.compare(0, 2, "--") == 0 &&
         std::isalpha(static_cast<unsigned char>(word.text[2]));
}

// A word as a script line writes it: quoted when a blank, a quote, '#'
// or a leading "--" would read otherwise, or when it is empty.
std::string Written(const std::string& text) {
  bool plain = !text.empty() && text.compare(0, 2, "--") != 0;
  for (char c : text)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '#' || c == '"' ||
        c == '\'')
      plain = false;
  if (plain) return text;
  std::string written = "\"";
  for (char c : text) {
    // Inside quotes a quote or backslash gets a backslash before it. A word returned plain above
    // keeps its backslashes as they are.
    if (c == '"' || c == '\\') written += '\\';
    written += c;
  }
  return written + "\"";
}

std::string NumberText(double value) {
  std::string text;
  AppendJsonNumber(text, value);
  return text;
}

}  // namespace

// Slot p of _values belongs to parameter p of the row. The call keeps a pointer to the row, so the
// row must outlive it.
CommandCall::CommandCall(const CommandRow& row) : _row(&row), _values(row.parameters.size()) {}

// Nothing is given in this call, so its text is the command's words alone. Required parameters are
// not checked here.
CommandCall CommandCall::Of(const CommandRow& row) {
  CommandCall call(row);
  call.Finish();
  return call;
}

// Adds one word to parameter p, or returns false when the word is not of its kind. FromWords and
// FromJson both read values through here, so the two forms share these rules; on false they throw,
// and the half-filled call is dropped.
bool CommandCall::Read(std::size_t p, const Token& word) {
  const ParameterRow& parameter = _row->parameters[p];
  Values& values = _values[p];
  values.given = true;
  switch (parameter.kind) {
    case ParameterKind::Feature:
      // An empty id is refused, while an empty Text value below is accepted.
      if (word.text.empty()) return false;
      values.words.push_back(word.text);
      return true;
    case ParameterKind::Text:
      values.words.push_back(word.text);
      return true;
    case ParameterKind::Choice: {
      // Bars at both ends make the search match whole choices: in "|in|out|", "in" is found but
      // "ou" is not. A word with a bar of its own is refused first, since "in|out" would otherwise
      // match across two choices.
      const std::string choices = std::string("|") + parameter.choices + "|";
      if (word.quoted || word.text.find('|') != std::string::npos ||
          choices.find("|" + word.text + "|") == std::string::npos)
        return false;
      values.words.push_back(word.text);
      return true;
    }
    case ParameterKind::Number:
    case ParameterKind::Length: {
      if (word.quoted || word.text.empty()) return false;
      char* end = nullptr;
      // strtod sets errno on a range error but does not clear it on success, so an old value must
      // not be left here.
      errno = 0;
      const double value = std::strtod(word.text.c_str(), &end);
      // The whole word must be the number: "12mm" leaves text at end, and a leading blank, which
      // strtod would skip, is refused. "inf", "nan" and an overflow such as 1e400 are not finite.
      // An underflow such as 1e-400 also sets ERANGE, but its value is tiny and it is accepted.
      if (*end != '\0' || std::isspace(static_cast<unsigned char>(word.text[0])) ||
          !std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1.0))
        return false;
      values.numbers.push_back(value);
      return true;
    }
    case ParameterKind::Angle: {
      if (word.quoted) return false;
      std::optional<Angle> angle = Angle::Parse(word.text);
      if (!angle) return false;
      values.angles.push_back(*angle);
      return true;
    }
    // A flag has no value to store; being given is all it says.
    case ParameterKind::Flag:
      return true;
  }
  return false;
}

namespace {

// Why a word did not read as parameter `parameter`'s kind.
std::string NotRead(const CommandRow& row, const ParameterRow& parameter, std::size_t place,
                    const CommandCall::Token& word) {
  const std::string what = ArgumentOf(row, place);
  switch (parameter.kind) {
    case ParameterKind::Feature:
      return what + " is an empty feature id" + UsageOf(row);
    case ParameterKind::Choice:
      return what + " is " + Quoted(word.text) + ", not one of " + parameter.choices +
             NearestChoices(word.text, parameter.choices) + UsageOf(row);
    case ParameterKind::Angle:
      return what + " is not an angle (degrees, or a number with \"deg\" or \"rad\"): " +
             Quoted(word.text) + UsageOf(row);
    // Parses again to tell the two failures apart: "inf" is a number but not finite, while "12mm"
    // or a quoted "12" is not a number at all. Only the second gets the usage.
    default: {
      char* end = nullptr;
      std::strtod(word.text.c_str(), &end);
      const bool number = !word.quoted && !word.text.empty() && *end == '\0';
      return what + (number ? " is not a finite number: " : " is not a number: ") +
             Quoted(word.text) + (number ? "" : UsageOf(row));
    }
  }
}

// "takes 3 arguments", "takes at least 5 arguments".
std::string Takes(int least, bool more) {
  return std::string("takes ") + (more ? "at least " : "") + std::to_string(least) + " argument" +
         (least == 1 ? "" : "s");
}

}  // namespace

// Works in three steps: options are taken out with their values, the count of the remaining words
// is checked, and then those words are dealt out in the row's order. A CommandError is thrown at
// the first thing that does not fit.
CommandCall CommandCall::FromWords(const CommandRow& row, const std::vector<Token>& words) {
  CommandCall call(row);
  const std::vector<ParameterRow>& parameters = row.parameters;
  // Options first, wherever they stand.
  std::vector<std::pair<std::size_t, const Token*>> placed;  // the other words, with their place
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!IsOption(words[i])) {
      // The place counts all words, options included, so a message points at the word as typed: in
      // "--x 1 foo", foo is argument 3.
      placed.emplace_back(i + 1, &words[i]);
      continue;
    }
    const std::string name = words[i].text.substr(2);
    std::size_t p = 0;
    while (p < parameters.size() && !(parameters[p].option && name == parameters[p].name)) ++p;
    if (p == parameters.size()) {
      std::vector<std::string> options;
      for (const ParameterRow& parameter : parameters)
        if (parameter.option) options.push_back("--" + std::string(parameter.name));
      throw CommandError(Quoted(row.Words()) + " has no option " + Quoted(words[i].text) +
                         (options.empty() ? " (it takes none; usage: " + row.Usage() + ")"
                                          : ClosestNames::Hint(words[i].text, options, "options")));
    }
    // Relies on given being set below for an option without values too, so a repeated flag is
    // caught as well.
    if (call._values[p].given)
      throw CommandError(Quoted(row.Words()) + " is given " + words[i].text + " twice");
    // An option takes exactly its least number of words. They are the next words whatever they
    // look like, so one starting with "--" is read as a value here, not as another option.
    const int count = parameters[p].kind == ParameterKind::Flag ? 0 : parameters[p].least;
    // i is below words.size(), so the unsigned subtraction cannot wrap. An option at index 2 of 4
    // words has 1 word left for its values.
    if (words.size() - (i + 1) < static_cast<std::size_t>(count))
      throw CommandError(Quoted(words[i].text) + " of " + Quoted(row.Words()) + " takes " +
                         std::to_string(count) + " value" + (count == 1 ? "" : "s") + UsageOf(row));
    call._values[p].given = true;
    for (int k = 1; k <= count; ++k)
      if (!call.Read(p, words[i + k]))
        throw CommandError(NotRead(row, parameters[p], i + k + 1, words[i + k]));
    // Steps over the values; the loop's own increment then steps over the option.
    i += static_cast<std::size_t>(count);
  }
  // The other parameters by their place: each takes its number of words,
  // and the one whose number may vary takes what the others leave.
  std::size_t fixed = 0, variable = parameters.size();
  // The split works for at most one parameter whose least and most differ, since a single one gets
  // the rest. When variable stays at parameters.size(), there is none.
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    if (parameters[p].option) continue;
    if (parameters[p].least == parameters[p].most)
      fixed += static_cast<std::size_t>(parameters[p].least);
    else
      variable = p;
  }
  // With 5 words and 2 of them fixed, the rest is 3. Too few words give 0 instead of wrapping
  // around.
  const std::size_t rest = placed.size() >= fixed ? placed.size() - fixed : 0;
  const ParameterRow* varying = variable < parameters.size() ? &parameters[variable] : nullptr;
  // Without a varying parameter, any word left over makes this false, so it covers too many words
  // as well as too few.
  const bool enough = placed.size() >= fixed &&
                      (varying ? rest >= static_cast<std::size_t>(varying->least) : rest == 0);
  // A negative most means no upper limit.
  const bool notTooMany =
      !varying || varying->most < 0 || rest <= static_cast<std::size_t>(varying->most);
  if (!enough || !notTooMany) {
    const std::size_t least = fixed + (varying ? static_cast<std::size_t>(varying->least) : 0);
    throw CommandError(Quoted(row.Words()) + " " +
                       Takes(static_cast<int>(least), varying && varying->most < 0) + ", found " +
                       std::to_string(placed.size()) + UsageOf(row));
  }
  // The whole rest must be a multiple of step, not just the part beyond least: with a step of 2, 4
  // words pass and 5 do not. The step must not be zero.
  if (varying && rest % static_cast<std::size_t>(varying->step) != 0)
    throw CommandError(
        Quoted(row.Words()) + " takes its " + varying->name + " in " +
        (varying->step == 2 ? "pairs" : "groups of " + std::to_string(varying->step)) + ", found " +
        std::to_string(rest) + UsageOf(row));
  // Runs on across the parameters. The checks above make the counts add up to placed.size(), so
  // placed[next] stays in range. For words a b c d with one fixed parameter on each side, the
  // varying one gets b and c.
  std::size_t next = 0;
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    if (parameters[p].option) continue;
    const std::size_t count = p == variable ? rest : static_cast<std::size_t>(parameters[p].least);
    for (std::size_t k = 0; k < count; ++k, ++next)
      if (!call.Read(p, *placed[next].second))
        throw CommandError(NotRead(row, parameters[p], placed[next].first, *placed[next].second));
  }
  call.Finish();
  return call;
}

// Finds the row from the command and its variant, turns each value into a Token for Read, and
// checks the number of values last, once all are in.
CommandCall CommandCall::FromJson(const json& object) {
  if (!object.is_object())
    throw CommandError("a command must be an object: {\"command\": ..., \"arguments\": {...}}");
  if (!object.contains("command") || !object["command"].is_string())
    throw CommandError("a command needs \"command\", its name");
  // Other members are refused, so a misspelt "arguments" is an error and not a call without
  // values.
  for (auto member = object.begin(); member != object.end(); ++member)
    if (member.key() != "command" && member.key() != "variant" && member.key() != "arguments")
      throw CommandError("a command has no member " + Quoted(member.key()) +
                         " (it has \"command\", \"variant\" and \"arguments\")");
  const std::string name = object["command"].get<std::string>();
  // Asked before the variants, so an unknown name gets its own message and not one about a
  // variant.
  if (!CommandTable::Known(name)) throw CommandError(CommandTable::UnknownCommand(name));
  std::string variant;
  if (CommandTable::HasVariants(name)) {
    if (!object.contains("variant") || !object["variant"].is_string())
      throw CommandError(Quoted(name) + " needs \"variant\", one of " +
                         CommandTable::Variants(name));
    variant = object["variant"].get<std::string>();
  } else if (object.contains("variant")) {
    throw CommandError(Quoted(name) + " has no variants");
  }
  const CommandRow* row = CommandTable::Find(name, variant);
  if (!row) throw CommandError(CommandTable::UnknownVariant(name, variant));
  CommandCall call(*row);
  // A named object, so the reference below has something to bind to when "arguments" is left out.
  const json empty = json::object();
  const json& arguments = object.contains("arguments") ? object["arguments"] : empty;
  if (!arguments.is_object())
    throw CommandError("\"arguments\" must be an object of the parameters' values");
  const std::vector<ParameterRow>& parameters = row->parameters;
  for (auto member = arguments.begin(); member != arguments.end(); ++member) {
    // Options and placed parameters are both found by their bare name here, without dashes.
    std::size_t p = 0;
    while (p < parameters.size() && member.key() != parameters[p].name) ++p;
    if (p == parameters.size()) {
      std::vector<std::string> names;
      for (const ParameterRow& parameter : parameters) names.push_back(parameter.name);
      throw CommandError(Quoted(row->Words()) + " has no parameter " + Quoted(member.key()) +
                         (names.empty() ? " (it takes none)"
                                        : ClosestNames::Hint(member.key(), names, "parameters")));
    }
    const ParameterRow& parameter = parameters[p];
    const std::string what = Quoted(member.key()) + " of " + Quoted(row->Words());
    if (parameter.kind == ParameterKind::Flag) {
      if (!member->is_boolean()) throw CommandError(what + " must be true or false");
      // False counts the same as leaving the flag out.
      call._values[p].given = member->get<bool>();
      continue;
    }
    // Just a parameter that takes at most one value is written bare; the others need a list, even
    // for a single value.
    const bool many = parameter.most != 1;
    if (many && !member->is_array()) throw CommandError(what + " must be a list");
    // A bare value is wrapped in a list of one, so a single loop serves both forms.
    const json list = many ? *member : json::array({*member});
    for (const json& value : list) {
      Token word;
      // A number in a string, such as "12", is refused for these kinds. An angle may be either: 45
      // becomes the text "45", which Angle::Parse reads as degrees, and "1.5rad" carries its unit.
      const bool numeric =
          parameter.kind == ParameterKind::Number || parameter.kind == ParameterKind::Length;
      if (value.is_number() && (numeric || parameter.kind == ParameterKind::Angle)) {
        const double number = value.get<double>();
        // Checked before the number becomes text, because JSON has no way to write infinity or
        // NaN.
        if (!std::isfinite(number)) throw CommandError(what + " must be a finite number");
        word.text = NumberText(number);
      } else if (value.is_string() && !numeric) {
        word.text = value.get<std::string>();
        // Read refuses a quoted word as a choice or an angle, so the mark is set just for the two
        // kinds that take free text.
        word.quoted =
            parameter.kind == ParameterKind::Feature || parameter.kind == ParameterKind::Text;
      } else {
        const char* wanted = numeric                                  ? "a number"
                             : parameter.kind == ParameterKind::Angle ? "a number of degrees or "
                                                                        "a string with its unit"
                                                                      : "a string";
        throw CommandError(what + " must be " + wanted + (many ? " in a list" : ""));
      }
      if (!call.Read(p, word))
        throw CommandError(what + (parameter.kind == ParameterKind::Feature ? " is an empty id"
                                   : parameter.kind == ParameterKind::Choice
                                       ? " must be one of " + std::string(parameter.choices) +
                                             NearestChoices(word.text, parameter.choices)
                                       : " is not an angle: " + Quoted(word.text)));
    }
  }
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    const ParameterRow& parameter = parameters[p];
    if (parameter.kind == ParameterKind::Flag) continue;
    const Values& values = call._values[p];
    // Each kind fills just one of the three vectors, so the sum is the length of that one.
    const std::size_t count = values.words.size() + values.numbers.size() + values.angles.size();
    const std::string what = Quoted(parameter.name) + " of " + Quoted(row->Words());
    // Read marks a parameter as given, so an empty list leaves it unmarked. It then counts as left
    // out, which is an error for a required parameter and fine for an option.
    if (!values.given && parameter.least > 0 && !parameter.option)
      throw CommandError(Quoted(row->Words()) + " needs " + Quoted(parameter.name) +
                         " (usage: " + row->Usage() + ")");
    if (!values.given) continue;
    const std::size_t least = static_cast<std::size_t>(parameter.least);
    // With least 2, no upper limit and a step of 2, four values pass while three or five do not.
    if (count < least ||
        (parameter.most >= 0 && count > static_cast<std::size_t>(parameter.most)) ||
        count % parameter.step != 0)
      throw CommandError(what + " takes " +
                         (parameter.most < 0 ? "at least " + std::to_string(least)
                          : parameter.most == parameter.least
                              ? std::to_string(least)
                              : std::to_string(least) + " to " + std::to_string(parameter.most)) +
                         (parameter.step > 1 ? " values, in pairs" : " values") + ", found " +
                         std::to_string(count));
  }
  call.Finish();
  return call;
}

// Builds the text from the values as they are now, so it must run after the last one is read.
// Placed values come first and options after them, both in the row's order, so the order in which
// options were typed does not show in the text.
void CommandCall::Finish() {
  // The call as a line that reads back as the same call.
  std::string text = _row->Words();
  std::string options;
  for (std::size_t p = 0; p < _row->parameters.size(); ++p) {
    const ParameterRow& parameter = _row->parameters[p];
    const Values& values = _values[p];
    if (!values.given) continue;
    std::string written;
    for (const std::string& word : values.words) written += " " + Written(word);
    for (double number : values.numbers) written += " " + NumberText(number);
    // Keeps each angle's own unit, so radians are not turned into degrees on the way.
    for (const Angle& angle : values.angles) written += " " + angle.Written();
    if (parameter.option)
      options += " --" + std::string(parameter.name) + written;
    else
      text += written;
  }
  _text = text + options;
}

// Finds the slot by comparing text, not pointers. A name the row lacks throws logic_error and not
// CommandError, because it is the calling code that is wrong and not what the user wrote.
const CommandCall::Values& CommandCall::ValuesOf(const char* name) const {
  for (std::size_t p = 0; p < _row->parameters.size(); ++p)
    if (std::string(_row->parameters[p].name) == name) return _values[p];
  throw std::logic_error(std::string("command \"") + _row->Words() + "\" has no parameter " + name);
}

// An unknown name throws here too; false means the parameter exists but was not given.
bool CommandCall::Given(const char* name) const { return ValuesOf(name).given; }

// Throws std::out_of_range when the parameter was not given or has too few words. The reference is
// into this call, so it must not be used after the call is gone.
const std::string& CommandCall::Word(const char* name, std::size_t index) const {
  return ValuesOf(name).words.at(index);
}

// Empty when the parameter was not given, and also for a number, length, angle or flag, whose
// values are not kept as words.
const std::vector<std::string>& CommandCall::Words(const char* name) const {
  return ValuesOf(name).words;
}

// Holds for Number and Length alike. Like Word, it throws when there is no value at index, so ask
// Given first for an optional one.
double CommandCall::Number(const char* name, std::size_t index) const {
  return ValuesOf(name).numbers.at(index);
}

const std::vector<double>& CommandCall::Numbers(const char* name) const {
  return ValuesOf(name).numbers;
}

Angle CommandCall::AngleOf(const char* name, std::size_t index) const {
  return ValuesOf(name).angles.at(index);
}

// Collects ids in the row's order, options included, which may differ from the order typed. An id
// given twice appears twice.
std::vector<std::string> CommandCall::FeatureIds() const {
  std::vector<std::string> ids;
  for (std::size_t p = 0; p < _row->parameters.size(); ++p)
    if (_row->parameters[p].kind == ParameterKind::Feature)
      ids.insert(ids.end(), _values[p].words.begin(), _values[p].words.end());
  return ids;
}
