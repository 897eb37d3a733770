// Export control of the VORPelmorph module: what other modules link
// against is marked ExportedByVORPelmorph; everything else is hidden.
#pragma once

#define ExportedByVORPelmorph __attribute__((visibility("default")))
