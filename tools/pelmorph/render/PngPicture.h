// PngPicture: an SVG picture drawn into a PNG image by librsvg and cairo,
// for `render` and `export` to files named .png.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

class PngPicture {
 public:
  /// The largest side a picture may be asked for, in pixels.
  static constexpr int kMaxSize = 16384;

  /// Draws `svg` and writes it to `out` as PNG, with a transparent
  /// background. `size` is the picture's larger side in pixels, the other
  /// in proportion; 0 keeps the SVG's own size in CSS pixels (at least one
  /// pixel, at most kMaxSize). Throws DocumentError naming `outputName`
  /// when librsvg cannot read the picture or cairo cannot draw or write
  /// it; what was written to `out` is then incomplete.
  static void Write(std::string_view svg, int size, std::ostream& out,
                    const std::string& outputName);

  /// Which picture format an output's name asks for: "svg" for a name
  /// ending in .svg, "-" (standard output), or one without an extension
  /// (a device, a pipe); "png" for .png; "" for any other extension.
  static std::string FormatOfPath(const std::string& path);
  /// Why a size in pixels was given for an output that is no PNG, `what`
  /// saying what it is ("an SVG drawing").
  static std::string SizeWithoutPng(const std::string& what);
};
