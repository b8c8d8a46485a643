// What a screen reader reads of the windows that paint their own content (the form, the
// panel, the calendar) and of the lists: Microsoft Active Accessibility, answered from
// WM_GETOBJECT. The system's own object of each window keeps what it knows (parent, place,
// focus of the window); the painted elements are the object's children.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls.h"
#include "winapi.h"
// After windows.h, which it needs.
#include <oleacc.h>

namespace win32 {

// One child of an accessible window: an element it paints, or a child window, which a
// reader reads through that window's own object.
struct AccessibleItem {
  long Role = 0;
  std::string Name;
  std::string Description;
  std::string Value;
  long State = 0;
  RECT Bounds{};  // in the client coordinates of the window
  HWND Window = nullptr;
  const void* Source = nullptr;  // what the item stands for, to tell its changes
};

// What a window tells a reader of itself and of its children; asked afresh on every
// question, so it never goes stale.
class AccessibleContent {
 public:
  // Of the window's client area; an empty name or description leaves the system's.
  virtual long Role() const = 0;
  virtual std::string Name() const { return {}; }
  virtual std::string Description() const { return {}; }
  virtual std::string Value() const { return {}; }
  // Added to the state the system gives the window.
  virtual long State() const { return 0; }
  // Children 1..n in reading order.
  virtual std::vector<AccessibleItem> Items() const = 0;
  // One child (1..n) alone, where the children are many; false outside them.
  virtual long Count() const { return static_cast<long>(Items().size()); }
  virtual bool Item(long child, AccessibleItem& item) const;
  // The child that has the keyboard while the window has it (CHILDID_SELF for none) and
  // the selected one (0 for none).
  virtual long FocusedChild() const { return 0; }
  virtual long SelectedChild() const { return 0; }
  // A reader selects a child; false when the child cannot be.
  virtual bool Select(long /*child*/) { return false; }

 protected:
  ~AccessibleContent() = default;
};

class AccessibleObject;

// The accessible object of one window, made on the first WM_GETOBJECT. When the window's
// peer goes, the object is cut from it: readers that still hold it get "disconnected".
class AccessibleServer {
 public:
  AccessibleServer(HWND window, AccessibleContent& content);
  ~AccessibleServer();
  AccessibleServer(const AccessibleServer&) = delete;
  AccessibleServer& operator=(const AccessibleServer&) = delete;

  // The answer to WM_GETOBJECT; the default window procedure's for other objects.
  LRESULT OnGetObject(WPARAM wparam, LPARAM lparam);

  // Raises `event` for child `child` (CHILDID_SELF: the window's client area).
  void Notify(DWORD event, long child) const;

  // After a change of the content: a reorder when the children are others, a name change
  // for each child whose name changed, a description change for `changed`.
  void Refresh(const void* changed = nullptr);

 private:
  HWND window_;
  AccessibleContent& content_;
  AccessibleObject* object_ = nullptr;
  std::vector<std::pair<const void*, std::string>> known_;  // sources and names last told
};

// The painted children of `parent` and its windowed children, in creation order: labels
// as static text named by their caption, pictures with an accessible name as graphics
// (an unnamed picture is decoration, the background among them), child windows as they
// are. Hidden controls are left out.
std::vector<AccessibleItem> GraphicChildItems(const ui::TWinControl& parent, HWND window);

// The child id of the item that stands for `source`; CHILDID_SELF when none does.
long ChildOf(const std::vector<AccessibleItem>& items, const void* source);

// Gives a list box its name and its items' descriptions for a reader: through the
// system's annotation of its own list object where the system has one, else through an
// object of ours on the list window; from the first question of a reader on.
class ListAnnotation {
 public:
  ListAnnotation(HWND list, const ui::TListBox& control);
  ~ListAnnotation();
  ListAnnotation(const ListAnnotation&) = delete;
  ListAnnotation& operator=(const ListAnnotation&) = delete;

  // Tells the reader the list's current name and descriptions.
  void Update();
  // The selection changed by program.
  void SelectionChanged();

 private:
  struct Fallback;
  static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR id, DWORD_PTR self) noexcept;
  bool Annotate();

  HWND list_;
  const ui::TListBox& control_;
  std::string name_;
  std::vector<std::string> descriptions_;
  bool asked_ = false;  // a reader has sent WM_GETOBJECT
  Fallback* fallback_ = nullptr;
};

// The name a reader gives a control that has none of its own: the caption of the label
// that names it, without the colon it ends in.
std::string LabelledName(const ui::TControl& control);
// The caption of the label that names `control` (its FocusControl), without the colon;
// empty when none does.
std::string NamingCaption(const ui::TControl& control);

// Text for a reader, from the program's UTF-8.
std::wstring Wide(const std::string& text);

}  // namespace win32
