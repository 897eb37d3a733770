// Basic types of the object-model runtime: result codes, identifiers.
#pragma once

#include <cstdint>
#include <cstring>

#include "VORHostExport.h"

/// 32-bit result code. Negative values are failures.
typedef int32_t HRESULT;
typedef uint32_t ULONG;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

/// 128-bit identifier of an interface or a class.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;

inline bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

/// Type-of-class codes the runtime knows. Interface and class metas carry one.
enum VORTypeOfClass : int {
  VORTypeLateType = 1,           ///< a feature type, known by its name
  VORTypeComponent = 2,          ///< a plain component class of the host
  VORTypeTieImplementation = 3,  ///< an implementation class reached through a tie
  VORTypeDataExtension = 4,      ///< an implementation class that is its own interface object
  VORTypeTie = 7,                ///< a tie class
  VORTypeInterface = 8           ///< an interface
};
