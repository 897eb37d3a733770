// TakeReference: turns a raw pointer that a host or module operation handed
// out with one reference for the caller into a handle, releasing that
// reference once the handle holds its own.
#pragma once

template <class Handle, class Raw>
Handle TakeReference(Raw* raw) {
  Handle handle(raw);
  if (raw) raw->Release();
  return handle;
}
