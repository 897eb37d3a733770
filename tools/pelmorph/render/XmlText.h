// XmlText: text put into the SVG the tool writes, with XML's special
// characters as references.
#pragma once

#include <string>
#include <string_view>

/// `text` with <, >, & and " written as character references, so that it
/// stands as it is in an element or an attribute value. Tabs and line
/// ends become references too, so that an attribute keeps them (a parser
/// makes blanks of them as they are); XML has no way to carry the other
/// control characters, nor U+FFFE and U+FFFF: they are drawn as U+FFFD.
inline std::string XmlEscaped(std::string_view text) {
  static const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += kReplacement;
        } else if (c == '\xEF' && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
          out += kReplacement;
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}
