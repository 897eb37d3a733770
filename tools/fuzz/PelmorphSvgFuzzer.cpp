// libFuzzer target: any input either reads as an SVG drawing, every shape
// of it finite, or is refused with a DocumentError. Anything else (a
// crash, another exception, a hang, a leak) is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "DocumentError.h"
#include "SvgReader.h"

namespace {

bool Finite(const SvgPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the options, the rest is the file.
  SvgReadOptions options;
  options.skipUnknown = (data[0] & 1) != 0;
  options.tolerance = (data[0] & 2) != 0 ? 0.5 : 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    SvgDrawing drawing = SvgReader::Read(text, "fuzz-input", options);
    for (const SvgShape& shape : drawing.shapes) {
      bool finite = Finite(shape.centre) && std::isfinite(shape.width) &&
                    std::isfinite(shape.height) && std::isfinite(shape.radiusX) &&
                    std::isfinite(shape.radiusY) && std::isfinite(shape.startAngle) &&
                    std::isfinite(shape.endAngle) && std::isfinite(shape.style.strokeWidth);
      for (const SvgPoint& v : shape.vertices) finite = finite && Finite(v);
      if (!finite) __builtin_trap();
    }
  } catch (const DocumentError&) {
  }
  return 0;
}
