// Export control for the host layer's shared library.
#pragma once

#if defined(VORHOST_BUILDING)
#define ExportedByVORHost __attribute__((visibility("default")))
#else
#define ExportedByVORHost __attribute__((visibility("default")))
#endif
