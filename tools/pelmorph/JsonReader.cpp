// Reading JSON text with the places of its errors.
#include "JsonReader.h"

#include <cmath>
#include <vector>

#include "DocumentError.h"

namespace {

using json = nlohmann::json;

std::string EscapePointerToken(const std::string& token) {
  std::string out;
  for (char c : token) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Builds the value from the parser's events. The stack holds the open
// arrays and objects; `keys` the key each open object waits to fill.
class ValueBuilder : public nlohmann::json_sax<json> {
 public:
  explicit ValueBuilder(std::string file) : _file(std::move(file)) {}

  json& Result() { return _root; }

  bool null() override { return Put(json(nullptr)); }
  bool boolean(bool value) override { return Put(json(value)); }
  bool number_integer(number_integer_t value) override { return Put(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Put(json(value)); }
  bool string(string_t& value) override { return Put(json(value)); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (!Put(json::object())) return false;
    _stack.push_back(_pending);
    _keys.emplace_back();
    return true;
  }
  bool key(string_t& name) override {
    json& object = *_stack.back();
    if (object.contains(name)) {
      throw DocumentError(_file, Pointer() + "/" + EscapePointerToken(name),
                          "the key \"" + name + "\" is given twice in one object");
    }
    _keys.back() = name;
    return true;
  }
  bool end_object() override {
    _stack.pop_back();
    _keys.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (!Put(json::array())) return false;
    _stack.push_back(_pending);
    _keys.emplace_back();
    return true;
  }
  bool end_array() override {
    _stack.pop_back();
    _keys.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& error) override {
    // A number out of range is reported after it was read whole: point at
    // its first character rather than past it.
    const bool wholeToken = dynamic_cast<const nlohmann::detail::out_of_range*>(&error) != nullptr;
    _errorPosition =
        wholeToken && position >= lastToken.size() ? position - lastToken.size() + 1 : position;
    _errorText = error.what();
    return false;
  }
  std::size_t ErrorPosition() const { return _errorPosition; }
  const std::string& ErrorText() const { return _errorText; }

 private:
  // Places `value` in the innermost open container (or as the root) and
  // remembers where it went, for a container that opens with it.
  bool Put(json value) {
    if (_stack.empty()) {
      _root = std::move(value);
      _pending = &_root;
      return true;
    }
    json& parent = *_stack.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      _pending = &parent.back();
    } else {
      json& slot = parent[_keys.back()];
      slot = std::move(value);
      _pending = &slot;
    }
    return true;
  }

  // Pointer of the innermost open container.
  std::string Pointer() const {
    std::string pointer;
    for (std::size_t i = 1; i < _stack.size(); ++i) {
      const json& parent = *_stack[i - 1];
      if (parent.is_array())
        pointer += "/" + std::to_string(parent.size() - 1);
      else
        pointer += "/" + EscapePointerToken(_keys[i - 1]);
    }
    return pointer;
  }

  std::string _file;
  json _root;
  json* _pending = nullptr;
  std::vector<json*> _stack;
  std::vector<std::string> _keys;
  std::size_t _errorPosition = 0;
  std::string _errorText;
};

// The parser's messages read "[json.exception.parse_error.101] parse error
// at line 3, column 7: syntax error while parsing value - ..."; the place
// is given apart, so only the part after the place is kept.
std::string Describe(const std::string& text) {
  std::string::size_type bracket = text.find("] ");
  std::string rest = bracket == std::string::npos ? text : text.substr(bracket + 2);
  std::string::size_type colon = rest.find(": ");
  if (rest.compare(0, 11, "parse error") == 0 && colon != std::string::npos)
    rest = rest.substr(colon + 2);
  // The message "number overflow parsing '1e999'" becomes "the number '1e999' is not finite as a
  // double".
  if (rest.compare(0, 15, "number overflow") == 0)
    rest = "the number " + rest.substr(rest.find('\'')) + " is not finite as a double";
  return rest;
}

}  // namespace

nlohmann::json JsonReader::Read(const std::string& text, const std::string& file) {
  ValueBuilder builder(file);
  if (json::sax_parse(text, &builder, json::input_format_t::json, true, false))
    return std::move(builder.Result());

  // The parser stops on the character that made it fail (one past the end
  // of the text when it ended too early); count lines and columns up to it.
  std::size_t offset = builder.ErrorPosition();
  if (offset > 0) --offset;
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  throw DocumentError(file, std::to_string(line) + ":" + std::to_string(column),
                      Describe(builder.ErrorText()));
}
