// PngImage: a PNG file's pixels, for tests that look at the pictures the
// tool draws.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

struct PngImage {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;

  /// Pixel (x, y) from the top left, as RGB; transparent (outside every
  /// panel) reads as white, outside the picture as {-1, -1, -1}.
  std::array<int, 3> At(double x, double y) const {
    unsigned px = static_cast<unsigned>(std::lround(x)), py = static_cast<unsigned>(std::lround(y));
    if (px >= width || py >= height) return {-1, -1, -1};
    const unsigned char* p = &rgba[4 * (static_cast<std::size_t>(py) * width + px)];
    if (p[3] == 0) return {255, 255, 255};
    return {p[0], p[1], p[2]};
  }
  unsigned char Alpha(unsigned x, unsigned y) const {
    return rgba[4 * (static_cast<std::size_t>(y) * width + x) + 3];
  }
};

/// The pixels of `path` as RGBA; a failure is the test's, with an empty
/// image.
inline PngImage ReadPng(const std::string& path) {
  PngImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << png.message;
    return image;
  }
  png.format = PNG_FORMAT_RGBA;
  image.width = png.width;
  image.height = png.height;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path << ": " << png.message;
    image = PngImage();
  }
  return image;
}
