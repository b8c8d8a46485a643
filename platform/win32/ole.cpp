/*
 * Reaches COM and the accessibility libraries through pointers filled at run time. Ready() makes
 * one attempt to load them and enter an apartment, and remembers the outcome in the single Library
 * that The() holds; the functions at the end forward to its pointers without checking them, and
 * Shutdown() undoes the apartment but leaves the libraries loaded.
 */
#include "ole.h"

namespace win32::ole {

namespace {

// The entry points, looked up once. decltype takes each one's type from its declaration
// without making the program import it.
struct Library {
  decltype(&::CoInitializeEx) CoInitializeEx = nullptr;
  decltype(&::CoUninitialize) CoUninitialize = nullptr;
  decltype(&::CoCreateInstance) CoCreateInstance = nullptr;
  decltype(&::CoDisconnectObject) CoDisconnectObject = nullptr;
  decltype(&::AccessibleObjectFromWindow) AccessibleObjectFromWindow = nullptr;
  decltype(&::CreateStdAccessibleObject) CreateStdAccessibleObject = nullptr;
  decltype(&::LresultFromObject) LresultFromObject = nullptr;
  decltype(&::SysAllocStringLen) SysAllocStringLen = nullptr;
  decltype(&::VariantInit) VariantInit = nullptr;
  bool Tried = false;
  bool InApartment = false;
};

Library& The() {
  static Library library;
  return library;
}

// From the system directory only: never a DLL of the same name beside the program or in
// the current directory.
HMODULE System(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Writes `out` even on failure, so a missing entry point leaves it null.
template <typename Function>
bool Find(HMODULE module, const char* name, Function& out) {
  out = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return out != nullptr;
}

// Stops at the first entry point that is missing, which can leave some pointers set and others
// null; the result, not a single pointer, tells whether the table is usable. The modules are never
// freed, as the pointers are good only while they stay loaded.
bool Load(Library& l) {
  HMODULE com = System(L"ole32.dll");
  HMODULE accessibility = System(L"oleacc.dll");
  HMODULE automation = System(L"oleaut32.dll");
  return com != nullptr && accessibility != nullptr && automation != nullptr &&
         Find(com, "CoInitializeEx", l.CoInitializeEx) &&
         Find(com, "CoUninitialize", l.CoUninitialize) &&
         Find(com, "CoCreateInstance", l.CoCreateInstance) &&
         Find(com, "CoDisconnectObject", l.CoDisconnectObject) &&
         Find(accessibility, "AccessibleObjectFromWindow", l.AccessibleObjectFromWindow) &&
         Find(accessibility, "CreateStdAccessibleObject", l.CreateStdAccessibleObject) &&
         Find(accessibility, "LresultFromObject", l.LresultFromObject) &&
         Find(automation, "SysAllocStringLen", l.SysAllocStringLen) &&
         Find(automation, "VariantInit", l.VariantInit);
}

}  // namespace

bool Ready() {
  Library& l = The();
  if (!l.Tried) {
    // Set before the attempt, so that a failure is remembered too and later calls do not search
    // for the libraries again.
    l.Tried = true;
    // S_FALSE: the thread was in an apartment already; it still takes the leaving.
    l.InApartment = Load(l) && SUCCEEDED(l.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  // Stays false when the thread is already in a multithreaded apartment: CoInitializeEx then
  // fails, and no leaving is owed for it.
  return l.InApartment;
}

// Must run on the thread that called Ready(), since an apartment belongs to its thread. Tried
// stays set, so Ready() answers false from here on and does not enter again.
void Shutdown() {
  Library& l = The();
  if (l.InApartment) {
    // Cleared first, so that a second call cannot leave the apartment twice.
    l.InApartment = false;
    l.CoUninitialize();
  }
}

// The member of the same name is the loaded pointer, so this is no call to itself; before a
// successful load it may be null.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
  return The().CoCreateInstance(clsid, outer, context, iid, out);
}
HRESULT CoDisconnectObject(LPUNKNOWN object, DWORD reserved) {
  return The().CoDisconnectObject(object, reserved);
}
HRESULT AccessibleObjectFromWindow(HWND window, DWORD object, REFIID iid, void** out) {
  return The().AccessibleObjectFromWindow(window, object, iid, out);
}
HRESULT CreateStdAccessibleObject(HWND window, LONG object, REFIID iid, void** out) {
  return The().CreateStdAccessibleObject(window, object, iid, out);
}
LRESULT LresultFromObject(REFIID iid, WPARAM wparam, LPUNKNOWN object) {
  return The().LresultFromObject(iid, wparam, object);
}
// The length counts characters, not bytes, and the text need not end in a null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return The().SysAllocStringLen(text, length);
}
void VariantInit(VARIANTARG* variant) {
  The().VariantInit(variant);
}

}  // namespace win32::ole
