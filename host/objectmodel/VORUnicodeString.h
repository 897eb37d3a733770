// VORUnicodeString: text of the runtime, built from and converted back to
// 8-bit (UTF-8) text unchanged.
#pragma once

#include <string>

#include "VORHostExport.h"

class ExportedByVORHost VORUnicodeString {
 public:
  VORUnicodeString() = default;
  VORUnicodeString(const char* text) : _text(text ? text : "") {}
  VORUnicodeString(const std::string& text) : _text(text) {}
  ~VORUnicodeString();

  /// The text as 8-bit characters, valid while this string lives unchanged.
  const char* ConvertToChar() const { return _text.c_str(); }
  std::string CastToString() const { return _text; }
  int GetLengthInChar() const { return static_cast<int>(_text.size()); }
  bool operator==(const VORUnicodeString& o) const { return _text == o._text; }

 private:
  std::string _text;
};
