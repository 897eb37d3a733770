// EmbeddedSample: the sample symbol document compiled into the tool
// (samples/sample-symbol.pelmorph.json), which `pelmorph` inspects when it
// is given no document.
#pragma once

struct EmbeddedSample {
  /// The name messages use for it.
  static const char* Name();
  static const char* Text();
};
