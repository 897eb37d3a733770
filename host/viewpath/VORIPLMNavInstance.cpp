// Identifier and meta class of the PLM navigation instance interface.
#include "VORIPLMNavInstance.h"

IID IID_VORIPLMNavInstance = {
    0x7a0b0401, 0x5e1f, 0x4c2a, {0x9b, 0x14, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01}};

VORImplementInterface(VORIPLMNavInstance, "PLMNavigation");
