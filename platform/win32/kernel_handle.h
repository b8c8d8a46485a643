// A move-only owner of a kernel object's handle (a mutex, a waitable timer).
#pragma once

#include "handles.h"

namespace win32 {

inline void ReleaseKernelObject(HANDLE handle) {
  CloseHandle(handle);
}
using UniqueKernelObject = Unique<HANDLE, ReleaseKernelObject>;

}  // namespace win32
