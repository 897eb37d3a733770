// libFuzzer target: any input either loads as a symbol document and saves
// back to a document that loads again, or is refused with a DocumentError.
// Anything else (a crash, another exception, a leak) is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "VORLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VORLogCapture capture;  // host reports must not abort the run
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto document = DocumentLoader::LoadText(text, "fuzz-input");
    std::ostringstream saved, savedAgain;
    DocumentWriter::Write(*document, saved, "fuzz-output");
    auto again = DocumentLoader::LoadText(saved.str(), "fuzz-resaved");
    DocumentWriter::Write(*again, savedAgain, "fuzz-output");
    if (savedAgain.str() != saved.str()) __builtin_trap();
  } catch (const DocumentError&) {
  }
  return 0;
}
