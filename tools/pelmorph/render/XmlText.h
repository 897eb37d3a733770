// XmlText: text put into the SVG the tool writes, with XML's special
// characters as references.
#pragma once

#include <string>
#include <string_view>

/// `text` with <, >, & and " written as character references, so that it
/// stands as it is in an element or an attribute value.
inline std::string XmlEscaped(std::string_view text) {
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
