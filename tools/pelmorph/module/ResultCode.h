// ResultCode: the names of result codes, as the tool prints them.
#pragma once

#include <cstdio>
#include <string>

#include "VORTypes.h"

struct ResultCode {
  /// "S_OK", "S_FALSE", "E_FAIL", "E_UNEXPECTED", ... or the code in hex.
  static std::string Name(HRESULT hr) {
    switch (hr) {
      case S_OK:
        return "S_OK";
      case S_FALSE:
        return "S_FALSE";
      case E_FAIL:
        return "E_FAIL";
      case E_UNEXPECTED:
        return "E_UNEXPECTED";
      case E_NOTIMPL:
        return "E_NOTIMPL";
      case E_NOINTERFACE:
        return "E_NOINTERFACE";
      case E_POINTER:
        return "E_POINTER";
      case E_INVALIDARG:
        return "E_INVALIDARG";
      case E_ACCESSDENIED:
        return "E_ACCESSDENIED";
      case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
      default:
        break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
  }
};
