// XmlText: text written into XML and HTML (pictures, pages), with the
// characters that would end or change markup escaped.
#pragma once

#include <string>

/// `text` with <, >, & and " as entities: fit for element content and for
/// attribute values in double quotes.
inline std::string XmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
