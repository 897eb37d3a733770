// SVG pictures drawn into PNG images.
#include "PngPicture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "DocumentError.h"

namespace {

// Turns SVG text into PNG bytes on a stream, and decides from an output's name which of the two
// formats it gets. Write parses the text with librsvg, works out the pixel size, renders onto a
// cairo image surface and lets cairo encode that through WriteTo, which passes each chunk to the
// stream. Freed releases the C objects on every way out, including the throws, so each needs an
// owner as soon as it is made.
struct Freed {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(GError* error) const { g_error_free(error); }
};

cairo_status_t WriteTo(void* closure, const unsigned char* data, unsigned int length) {
  // The closure must be a std::ostream* exactly, as Write passes it; a pointer to a derived stream
  // could be misread after the trip through void*.
  auto* out = static_cast<std::ostream*>(closure);
  out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
  return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// The folder is cut off first, so a dot in it does not count: "a.b/c" gives "svg". A leading dot
// starts no extension either, so ".png" gives "svg" while "x.PNG" gives "png".
std::string PngPicture::FormatOfPath(const std::string& path) {
  if (path == "-") return "svg";
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "svg";
  const std::string extension = Lowered(name.substr(dot));
  if (extension == ".svg") return "svg";
  if (extension == ".png") return "png";
  return "";
}

std::string PngPicture::SizeWithoutPng(const std::string& what) {
  return "--size draws a PNG picture, and this output is " + what +
         " (name it .png, or leave out --size)";
}

void PngPicture::Write(std::string_view svg, int size, std::ostream& out,
                       const std::string& outputName) {
  GError* failure = nullptr;
  // Only the text given is read: no file or network is reached for what
  // it refers to (the tool's pictures refer to nothing).
  std::unique_ptr<RsvgHandle, Freed> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure));
  std::unique_ptr<GError, Freed> error(failure);
  if (!handle)
    throw DocumentError(outputName, "",
                        std::string("librsvg cannot read the picture: ") +
                            (error ? error->message : "no reason given"));
  double width = 0, height = 0;
  // Written as !(width > 0) so that a NaN also falls back to the 100 by 100 square.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width > 0) ||
      !(height > 0)) {
    width = height = 100;
  }
  // A 400 x 200 picture with size 1000 gets scale 2.5, hence 1000 x 500 pixels.
  double scale = size > 0 ? size / std::max(width, height) : 1;
  // The lower bound keeps a very thin picture drawable: 1000 x 1 at size 100 would round to a
  // height of 0.
  const int pixelsWide = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kMaxSize);
  const int pixelsHigh = std::clamp(static_cast<int>(std::lround(height * scale)), 1, kMaxSize);
  std::unique_ptr<cairo_surface_t, Freed> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh));
  // cairo reports failure through the surface's status, not by a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw DocumentError(outputName, "",
                        "cairo cannot make a picture of " + std::to_string(pixelsWide) + " x " +
                            std::to_string(pixelsHigh) + " pixels: " +
                            cairo_status_to_string(cairo_surface_status(surface.get())));
  std::unique_ptr<cairo_t, Freed> cr(cairo_create(surface.get()));
  RsvgRectangle viewport{0, 0, static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)};
  failure = nullptr;
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &failure)) {
    error.reset(failure);
    throw DocumentError(outputName, "",
                        std::string("librsvg cannot draw the picture: ") +
                            (error ? error->message : "no reason given"));
  }
  cairo_surface_flush(surface.get());
  const cairo_status_t written = cairo_surface_write_to_png_stream(surface.get(), &WriteTo, &out);
  // When the stream itself failed nothing is thrown; the caller finds that in the state of `out`.
  if (written != CAIRO_STATUS_SUCCESS && out)
    throw DocumentError(
        outputName, "",
        std::string("cairo cannot write the PNG: ") + cairo_status_to_string(written));
}
