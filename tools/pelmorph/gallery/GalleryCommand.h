// GalleryCommand: `pelmorph gallery LIB... -o DIR`, a catalogue of the
// symbols of libraries as a static web page: no server, no script from
// elsewhere.
//
// Each library (anything import reads) is imported; each of its symbol
// containers gets a card: the picture `render` draws of its main
// representation, its name, its library, its units and body styles (with
// their names), and the command line that opens it in the editor. A search
// box filters the cards by name, library, description and keywords.
//
// DIR/index.html is the page, DIR/pictures/ the pictures (one SVG for each
// drawing; symbols that draw alike, a derived one and its parent, share
// it). The pictures are written into a folder of their own beside the old
// one and put in its place once whole, then the page is written
// atomically; on a failure DIR is as it was.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

class GalleryCommand {
 public:
  struct Arguments {
    std::vector<std::string> libraries;
    std::string output;
  };
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  /// Adds the command to `app`; what the command line gives goes to
  /// `arguments`, which must outlive the parse.
  static CLI::App* Define(CLI::App& app, Arguments* arguments);
  /// Makes the catalogue; the exit code (0). `progress` is told the
  /// libraries done and their number. Throws DocumentError naming the
  /// library, or DIR, on the first fault; DIR is then as it was.
  /// What was made is said on standard error, or given to `summary`.
  static int Run(const Arguments& arguments, bool force, const Progress& progress = nullptr,
                 std::string* summary = nullptr);
};
