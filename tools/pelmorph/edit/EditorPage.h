// EditorPage: the editor's page, its script and its style sheet, compiled
// into the tool from edit/page/ (so that the editor reads no file of its
// own at run time).
#pragma once

#include <string_view>

struct EditorPage {
  /// The page; "@TOKEN@" stands where the server puts its token.
  static std::string_view Html();
  static std::string_view Script();
  static std::string_view Style();
};
