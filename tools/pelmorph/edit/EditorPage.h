// EditorPage: the editor's page, its script modules and its style sheet,
// compiled into the tool from edit/page/ (so that the editor reads no file
// of its own at run time).
#pragma once

#include <string_view>

struct EditorPage {
  struct File {
    std::string_view name;  ///< as the page names it: "main.js", "editor.css"
    std::string_view type;  ///< its Content-Type
    std::string_view content;
  };
  /// The page; "@TOKEN@" stands where the server puts its token.
  static std::string_view Html();
  /// The module or style sheet `name`, or null when the page has none of
  /// that name.
  static const File* Find(std::string_view name);
};
