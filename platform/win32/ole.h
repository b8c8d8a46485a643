// The accessibility and COM libraries, loaded when a screen reader first asks for an
// object, not at start-up: a program that no reader reads never maps them (under Wine
// they and what they pull in are some 2 MB of resident memory). The calls the backend
// makes of them, under their own names; each is valid once Ready() has said yes.
#pragma once

#include "winapi.h"
// After windows.h, which it needs.
#include <oleacc.h>

namespace win32::ole {

// Loads the libraries from the system directory and enters a single-threaded COM
// apartment on the calling (user-interface) thread, the first time; false, then and
// after, when either cannot be done: the program then answers readers with the system's
// own objects.
bool Ready();
// Leaves the apartment, when Ready() entered it; at the end of the program, after the
// last accessible object is cut from its readers.
void Shutdown();

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);
HRESULT CoDisconnectObject(LPUNKNOWN object, DWORD reserved);
HRESULT AccessibleObjectFromWindow(HWND window, DWORD object, REFIID iid, void** out);
HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** out);
LRESULT LresultFromObject(REFIID iid, WPARAM wparam, LPUNKNOWN object);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void VariantInit(VARIANTARG* variant);

}  // namespace win32::ole
