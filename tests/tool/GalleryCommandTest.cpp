// `pelmorph gallery`: the catalogue's page lists every symbol with its
// picture, units and the command that edits it; pictures drawn alike are
// shared; a catalogue made again replaces the pictures; a library that
// cannot be read leaves the folder as it was.
#include <dirent.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"

namespace {

// Runs the tool's gallery command on small libraries and checks the page, the pictures and the
// messages it leaves. The tests write their libraries through a ToolRunner, run the command and
// read index.html back; Listed turns the list embedded in the page into JSON, and Entries gives a
// folder's names so that two runs can be compared. The steps of the first test build on one
// another: its second run must replace the first catalogue, and its failing third run must leave
// the second one untouched.
const char* kLibrary = R"((kicad_symbol_lib (version 20211014)
  (symbol "Amp"
    (property "ki_description" "An amplifier </script>" (at 0 0 0))
    (symbol "Amp_0_1" (polyline (pts (xy -5 5) (xy 5 0) (xy -5 -5) (xy -5 5))))
    (symbol "Amp_1_1" (pin input line (at -7.62 2.54 0) (length 2.54)))
    (symbol "Amp_2_1" (unit_name "Power") (pin power_in line (at 0 7.62 270) (length 2.62)))
  )
  (symbol "Buf" (extends "Amp") (property "ki_keywords" "buffer" (at 0 0 0)))
  (symbol "R 1'k" (symbol "R 1'k_1_1" (rectangle (start -1 2) (end 1 -2))))
)
)";

// The symbols the page lists.
nlohmann::json Listed(const std::string& page) {
  // The tag has to match to the letter. Without it the result is a null value, and a list that
  // does not parse gives a discarded one, since parse is told not to throw; neither is an array,
  // so the caller's is_array check stops on both.
  const std::string open = "<script id=\"symbols\" type=\"application/json\">";
  const std::size_t at = page.find(open);
  if (at == std::string::npos) return nlohmann::json();
  const std::size_t start = at + open.size();
  std::string list = page.substr(start, page.find("</script>", start) - start);
  // k stays at the place just replaced, which now reads "</" and cannot match again, so the search
  // goes on from there.
  for (std::string::size_type k = 0; (k = list.find("<\\/", k)) != std::string::npos;)
    list.replace(k, 3, "</");
  return nlohmann::json::parse(list, nullptr, false);
}

// Names that start with a dot are left out, "." and ".." among them. readdir promises no order, so
// the names are sorted: the caller compares whole lists and picks a name by its position. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* folder = opendir(dir.c_str())) {
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(folder);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GalleryCommandTest, ThePageListsEverySymbolWithItsPictureUnitsAndCommand) {
  ToolRunner tool;
  tool.Write("lib.kicad_sym", kLibrary);
  ToolResult made = tool.Run("gallery lib.kicad_sym -o cat");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // Three symbols give two pictures because Buf draws what Amp draws; "R 1'k" has the other one.
  EXPECT_EQ(made.err, "pelmorph gallery: 3 symbols from 1 library, 2 pictures: cat/index.html\n");
  const std::string page = tool.Read("cat/index.html");
  // Amp's description ends in </script>. Written raw, it would be followed by the quote and comma
  // that end its entry, and a browser would end the script there.
  EXPECT_EQ(page.find("</script>\", "), std::string::npos) << "a text cannot end the script";
  nlohmann::json symbols = Listed(page);
  ASSERT_TRUE(symbols.is_array()) << page;
  ASSERT_EQ(symbols.size(), 3u);
  // name, library, units, description, picture, command, search
  EXPECT_EQ(symbols[0][0], "Amp");
  EXPECT_EQ(symbols[0][1], "lib");
  // Amp_0_1 holds what the units have in common and is not counted as a unit, so Amp_1_1 and
  // Amp_2_1 make 2; of these just the second has a name.
  EXPECT_EQ(symbols[0][2], "2 units (Power), 1 body style");
  EXPECT_EQ(symbols[0][3], "An amplifier </script>");
  EXPECT_EQ(symbols[0][5], "pelmorph edit lib.kicad_sym --symbol Amp -o Amp.pelmorph.json");
  EXPECT_EQ(symbols[1][0], "Buf");
  EXPECT_EQ(symbols[1][4], symbols[0][4]) << "a derived symbol draws its parent's picture";
  EXPECT_NE(symbols[1][6].get<std::string>().find("buffer"), std::string::npos);
  // Inside single quotes a shell takes no escape, so the quote in the name is written by closing
  // the string, adding \' and opening it again. In the file name the space and the quote each
  // become an underscore.
  EXPECT_EQ(symbols[2][5],
            "pelmorph edit lib.kicad_sym --symbol 'R 1'\\''k' -o R_1_k.pelmorph.json");
  EXPECT_NE(symbols[2][4], symbols[0][4]);
  for (const nlohmann::json& symbol : symbols) {
    const std::string picture = tool.Read("cat/" + symbol[4].get<std::string>());
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u) << symbol[4];
    EXPECT_EQ(picture.find("class=\"note\""), std::string::npos) << "a bare picture";
  }
  // The command a card gives opens the symbol.
  ToolResult edit = tool.Run("edit lib.kicad_sym --symbol 'R 1'\\''k' --port 1");
  EXPECT_EQ(edit.exitCode, 2);
  EXPECT_NE(edit.err.find("give -o OUT"), std::string::npos) << edit.err;

  // Made again, the pictures of the first catalogue go.
  const std::vector<std::string> before = Entries(tool.Path("cat"));
  // The two entries are index.html and the one that the picture paths start with, as the check on
  // after[1] below shows.
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(tool.Run("gallery lib.kicad_sym -o cat").exitCode, 0);
  const std::vector<std::string> after = Entries(tool.Path("cat"));
  ASSERT_EQ(after.size(), 2u);
  // The library is the same and index.html keeps its name, so the difference lies in the pictures'
  // entry: a new run gives it a new name, and the count of 2 shows that the old one is gone.
  EXPECT_NE(after, before);
  EXPECT_EQ(Listed(tool.Read("cat/index.html"))[0][4].get<std::string>().rfind(after[1], 0), 0u);

  // A library that cannot be imported leaves the catalogue as it was.
  tool.Write("bad.kicad_sym", "(kicad_symbol_lib (version 20211014) (symbol \"A\"");
  const std::string page2 = tool.Read("cat/index.html");
  // The good library comes first, so having read one library must not be enough to start changing
  // the folder.
  ToolResult bad = tool.Run("gallery lib.kicad_sym bad.kicad_sym -o cat");
  EXPECT_EQ(bad.exitCode, 2);
  // The text is 48 characters long, so column 49 is the place just past its end.
  EXPECT_EQ(bad.err.rfind("pelmorph: error: bad.kicad_sym:1:49: the file ends inside", 0), 0u)
      << bad.err;
  EXPECT_EQ(tool.Read("cat/index.html"), page2);
  EXPECT_EQ(Entries(tool.Path("cat")), after);
}

// Both files are called L.kicad_sym, so pictures named after the library alone could collide. One
// library draws a rectangle and the other a line, which lets the <rect element tell whose picture
// a path leads to.
TEST(GalleryCommandTest, LibrariesOfOneNameKeepTheirOwnPictures) {
  ToolRunner tool;
  ASSERT_EQ(tool.Shell("mkdir a b"), 0);
  tool.Write("a/L.kicad_sym",
             "(kicad_symbol_lib (version 20211014) (symbol \"Square\" (symbol \"Square_1_1\" "
             "(rectangle (start 0 0) (end 5 5)))))");
  tool.Write("b/L.kicad_sym",
             "(kicad_symbol_lib (version 20211014) (symbol \"Stroke\" (symbol \"Stroke_1_1\" "
             "(polyline (pts (xy 0 0) (xy 9 1))))))");
  ToolResult made = tool.Run("gallery a/L.kicad_sym b/L.kicad_sym -o cat");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(made.err, "pelmorph gallery: 2 symbols from 2 libraries, 2 pictures: cat/index.html\n");
  nlohmann::json symbols = Listed(tool.Read("cat/index.html"));
  ASSERT_EQ(symbols.size(), 2u);
  ASSERT_NE(symbols[0][4], symbols[1][4]);
  EXPECT_NE(tool.Read("cat/" + symbols[0][4].get<std::string>()).find("<rect"), std::string::npos);
  EXPECT_EQ(tool.Read("cat/" + symbols[1][4].get<std::string>()).find("<rect"), std::string::npos);

  // One of each, said in the singular.
  ToolResult one = tool.Run("gallery a/L.kicad_sym -o one");
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.err, "pelmorph gallery: 1 symbol from 1 library, 1 picture: one/index.html\n");
  EXPECT_NE(tool.Read("one/index.html").find("<h1>1 symbol</h1>"), std::string::npos);

  // A refused catalogue leaves no folder it made.
  tool.Write("bad.kicad_sym", "(kicad_symbol_lib (version 20211014) (symbol \"A\"");
  EXPECT_EQ(tool.Run("gallery a/L.kicad_sym bad.kicad_sym -o new").exitCode, 2);
  EXPECT_FALSE(tool.Exists("new"));
}

}  // namespace
