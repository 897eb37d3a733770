// VORIPLMNavInstance: marks a PLM navigation instance on a view path; the
// positioning services subtract its location from what they compute.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"

extern ExportedByVORHost IID IID_VORIPLMNavInstance;

class ExportedByVORHost VORIPLMNavInstance : public VORBaseUnknown {
  VORDeclareInterface(VORIPLMNavInstance);

 public:
  /// The instance's name, for display.
  virtual const char* GetInstanceName() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIPLMNavInstance);
