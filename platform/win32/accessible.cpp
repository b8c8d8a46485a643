// The accessible objects: a small COM object per window (IUnknown, the dispatch part
// left unimplemented, IAccessible) that answers for the window's painted children and
// hands the rest to the system's object of the same window.
#include "accessible.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "backend.h"
#include "dpi.h"
#include "ole.h"

namespace win32 {

// Converts UTF-8 to UTF-16 in two passes: the first call only measures, the second fills. The
// length is passed explicitly, so no terminator is counted: the two bytes of "é" give a string of
// size 1. Empty text returns early because MultiByteToWideChar treats a length of 0 as an error.
std::wstring Wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

namespace {

// The caller owns the BSTR and frees it. Empty text gives S_FALSE with a null string, which is how
// the IAccessible methods say "there is none" as opposed to a failure.
HRESULT ToBstr(const std::string& text, BSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  if (text.empty()) {
    return S_FALSE;
  }
  const std::wstring wide = Wide(text);
  *out = ole::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// CHILDID_SELF is 0, so the window itself and its children (from 1) share one number range. A
// variant of another type is not taken for the window, and Find() refuses it too.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

}  // namespace

// Child ids start at 1: id 1 is items[0], and 0 (the window itself) is refused. This version
// builds the whole list to take one entry from it; a class whose Items() calls Item() must
// override both, as ListAnnotation::Fallback does, or the two would call each other without end.
bool AccessibleContent::Item(long child, AccessibleItem& item) const {
  auto items = Items();
  if (child < 1 || child > static_cast<long>(items.size())) {
    return false;
  }
  item = std::move(items[static_cast<std::size_t>(child - 1)]);
  return true;
}

// ---- The COM object

class AccessibleObject final : public IAccessible {
 public:
  // A failure of the system call is not reported: standard_ then stays null, and the methods that
  // use it test for that first.
  AccessibleObject(HWND window, AccessibleContent& content) : window_(window), content_(&content) {
    ole::CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                   reinterpret_cast<void**>(&standard_));
  }
  // A copy would hold standard_ without a reference of its own and release it a second time.
  AccessibleObject(const AccessibleObject&) = delete;
  AccessibleObject& operator=(const AccessibleObject&) = delete;

  // The window's peer is going: every later question is answered "disconnected".
  void Disconnect() {
    // A null content_ is the mark of a disconnected object. Readers may hold references long after
    // the window's peer is gone, so the methods that need the content test this before touching
    // it. Calling Disconnect() twice does no harm: the second call finds both pointers null.
    content_ = nullptr;
    if (standard_ != nullptr) {
      standard_->Release();
      standard_ = nullptr;
    }
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    // IAccessible derives from IDispatch and that from IUnknown in a single line, so one pointer
    // serves for the three.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      // The pointer handed out carries a reference, which the caller gives back with Release().
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      // The destructor does not release standard_, so this has to happen before the delete.
      Disconnect();
      delete this;
    }
    // Returned from the local copy, since the members are gone once the object has deleted itself.
    return left;
  }

  // IDispatch: readers use the IAccessible methods themselves.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    // A count of 0 tells callers that there is no type information, in agreement with the
    // E_NOTIMPL of GetTypeInfo().
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    if (standard_ == nullptr) {
      return E_FAIL;
    }
    return standard_->get_accParent(parent);
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    *count = content_->Count();
    return S_OK;
  }

  // Three outcomes: an id out of range is an error, a painted element gives S_FALSE and null, and
  // a child with a window of its own gives that window's object, with a reference for the caller.
  // ChildVariant() relies on this distinction.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = nullptr;
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    const std::optional<AccessibleItem> item = Find(child);
    if (!item) {
      return E_INVALIDARG;
    }
    if (item->Window == nullptr) {
      return S_FALSE;  // an element of this window: asked about by its child id
    }
    // The child window's client object, which holds what the window shows.
    return ole::AccessibleObjectFromWindow(item->Window, OBJID_CLIENT, IID_IDispatch,
                                           reinterpret_cast<void**>(out));
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // The three text properties differ only in where the text comes from, so they pass Text() the
    // content's method, the item's field and the system object's method.
    return Text(child, name, &AccessibleContent::Name, &AccessibleItem::Name,
                &IAccessible::get_accName);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Text(child, value, &AccessibleContent::Value, &AccessibleItem::Value,
                &IAccessible::get_accValue);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Text(child, description, &AccessibleContent::Description, &AccessibleItem::Description,
                &IAccessible::get_accDescription);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) {
      return E_POINTER;
    }
    // Made empty before the first return that can follow, so that a caller who clears the variant
    // after a failure does not free garbage.
    ole::VariantInit(role);
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    long value = 0;
    if (IsSelf(child)) {
      value = content_->Role();
    } else {
      const std::optional<AccessibleItem> item = Find(child);
      if (!item) {
        return E_INVALIDARG;
      }
      value = item->Role;
    }
    role->vt = VT_I4;
    role->lVal = value;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) {
      return E_POINTER;
    }
    ole::VariantInit(state);
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    long value = 0;
    // The window's own state is put together from three sources: what the system's object says,
    // what the content adds, and the focus. Bits are only ever added, so the content cannot take
    // back one that the system has set.
    if (IsSelf(child)) {
      VARIANT standard;
      ole::VariantInit(&standard);
      if (standard_ != nullptr && SUCCEEDED(standard_->get_accState(child, &standard)) &&
          standard.vt == VT_I4) {
        value = standard.lVal;
      }
      value |= content_->State();
      if (GetFocus() == window_) {
        value |= STATE_SYSTEM_FOCUSED;
      }
    } else {
      const std::optional<AccessibleItem> item = Find(child);
      if (!item) {
        return E_INVALIDARG;
      }
      // An item's state is taken as the content gave it, focus included: nothing is added here.
      value = item->State;
    }
    state->vt = VT_I4;
    state->lVal = value;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return ToBstr({}, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) {
      *file = nullptr;
    }
    if (topic != nullptr) {
      *topic = 0;
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
    return ToBstr({}, shortcut);
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) {
      return E_POINTER;
    }
    ole::VariantInit(focus);
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    // GetFocus() knows only the focus of the calling thread's windows; it is null while the focus
    // is in another thread's window.
    HWND has = GetFocus();
    if (has == window_) {
      focus->vt = VT_I4;
      // The content may answer 0, which is CHILDID_SELF: the window has the focus but none of its
      // elements does. A list without a current row does so (index -1 gives 0).
      focus->lVal = content_->FocusedChild();
      return S_OK;
    }
    if (has != nullptr && IsChild(window_, has)) {
      const auto items = content_->Items();
      for (const AccessibleItem& item : items) {
        // IsChild() is false for the window itself, hence the two tests. The second catches a
        // focus deeper down, such as an edit field inside a panel: the panel is reported, and the
        // reader asks it in turn.
        if (item.Window != nullptr && (item.Window == has || IsChild(item.Window, has))) {
          focus->vt = VT_DISPATCH;
          return ole::AccessibleObjectFromWindow(item.Window, OBJID_CLIENT, IID_IDispatch,
                                                 reinterpret_cast<void**>(&focus->pdispVal));
        }
      }
    }
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) {
      return E_POINTER;
    }
    ole::VariantInit(selection);
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    // 0 stands for "nothing selected" here and must not go out as an id, where it would mean that
    // the window itself is selected.
    if (const long child = content_->SelectedChild(); child > 0) {
      selection->vt = VT_I4;
      selection->lVal = child;
      return S_OK;
    }
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override {
    return ToBstr({}, action);
  }

  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    // Only elements can be selected; the window itself (0) is refused.
    if (child.vt != VT_I4 || child.lVal <= 0) {
      return E_INVALIDARG;
    }
    // At least one of the two flags is needed. Others, such as extending a selection, are not
    // supported alone and are ignored beside one of these.
    if ((flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) == 0) {
      return DISP_E_MEMBERNOTFOUND;
    }
    if (!content_->Select(child.lVal)) {
      return DISP_E_MEMBERNOTFOUND;
    }
    // Both flags select the element, but only TAKEFOCUS moves the keyboard focus. It goes to the
    // window, as a painted element cannot hold it, and only after the selection has succeeded.
    if ((flags & SELFLAG_TAKEFOCUS) != 0) {
      SetFocus(window_);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    if (IsSelf(child)) {
      return standard_ != nullptr ? standard_->accLocation(left, top, width, height, child)
                                  : E_FAIL;
    }
    const std::optional<AccessibleItem> item = Find(child);
    if (!item) {
      return E_INVALIDARG;
    }
    RECT r = item->Bounds;
    // Bounds are in client coordinates and readers expect screen ones. The RECT is mapped as two
    // points: with the client area at (100, 200), {10, 20, 60, 40} becomes {110, 220, 160, 240},
    // so left 110, top 220, width 50 and height 20.
    MapWindowPoints(window_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) {
      return E_POINTER;
    }
    ole::VariantInit(end);
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    const long count = content_->Count();
    // The target is computed without regard to the range and checked once below. With 3 children,
    // "next" from 3 gives 4 and "previous" from 1 gives 0, both S_FALSE; with no children "first"
    // gives 1, which is beyond the count of 0.
    long to = 0;
    if (IsSelf(start)) {
      if (direction == NAVDIR_FIRSTCHILD) {
        to = 1;
      } else if (direction == NAVDIR_LASTCHILD) {
        to = count;
      } else {
        // Moves from the window to its neighbours concern its place among other windows, which the
        // content knows nothing of.
        return standard_ != nullptr ? standard_->accNavigate(direction, start, end) : S_FALSE;
      }
    } else if (start.vt == VT_I4 && start.lVal >= 1 && start.lVal <= count) {
      if (direction == NAVDIR_NEXT) {
        to = start.lVal + 1;
      } else if (direction == NAVDIR_PREVIOUS) {
        to = start.lVal - 1;
      } else {
        // Children are a plain sequence: spatial directions such as up or left are not answered.
        return DISP_E_MEMBERNOTFOUND;
      }
    } else {
      return E_INVALIDARG;
    }
    if (to < 1 || to > count) {
      return S_FALSE;
    }
    return ChildVariant(to, end);
  }

  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    ole::VariantInit(out);
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    POINT p{x, y};
    // The point comes in screen coordinates, the item bounds are relative to the client area.
    ScreenToClient(window_, &p);
    RECT client{};
    GetClientRect(window_, &client);
    if (!PtInRect(&client, p)) {
      return S_FALSE;
    }
    // The last drawn is on top.
    const auto items = content_->Items();
    // Walks from the last item to the first; i is the child id itself, so the item is at i - 1.
    for (auto i = static_cast<long>(items.size()); i >= 1; --i) {
      if (PtInRect(&items[static_cast<std::size_t>(i - 1)].Bounds, p)) {
        return ChildVariant(i, out);
      }
    }
    // Inside the client area but on no item: the window itself was hit.
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
    return content_ == nullptr ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can only go through Release() and not by a delete elsewhere or as
  // a local variable.
  ~AccessibleObject() = default;

  // Call it only after content_ was found not null. The item is a copy, so it stays valid whatever
  // the content does next.
  std::optional<AccessibleItem> Find(const VARIANT& child) const {
    AccessibleItem item;
    if (child.vt != VT_I4 || !content_->Item(child.lVal, item)) {
      return std::nullopt;
    }
    return item;
  }

  // Gives a child in the form readers expect: the object of a child that has its own window,
  // otherwise its bare id. If the object cannot be had, the id is still a usable answer, so this
  // does not fail. The reference from get_accChild() passes on to the caller.
  HRESULT ChildVariant(long child, VARIANT* out) {
    VARIANT id;
    id.vt = VT_I4;
    id.lVal = child;
    IDispatch* window = nullptr;
    if (get_accChild(id, &window) == S_OK && window != nullptr) {
      out->vt = VT_DISPATCH;
      out->pdispVal = window;
    } else {
      *out = id;
    }
    return S_OK;
  }

  HRESULT Text(VARIANT child, BSTR* out, std::string (AccessibleContent::*own)() const,
               std::string AccessibleItem::*field,
               HRESULT (STDMETHODCALLTYPE IAccessible::*standard)(VARIANT, BSTR*)) {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = nullptr;
    if (content_ == nullptr) {
      return RPC_E_DISCONNECTED;
    }
    if (IsSelf(child)) {
      const std::string text = (content_->*own)();
      // The content's own text comes first; without one the system's object answers, for instance
      // with the window's title. Items have no such second source: an empty field gives S_FALSE.
      if (text.empty() && standard_ != nullptr) {
        return (standard_->*standard)(child, out);
      }
      return ToBstr(text, out);
    }
    const std::optional<AccessibleItem> item = Find(child);
    if (!item) {
      return E_INVALIDARG;
    }
    return ToBstr((*item).*field, out);
  }

  // Starts at 1 for the AccessibleServer that creates the object and releases it in its
  // destructor.
  ULONG references_ = 1;
  HWND window_;
  AccessibleContent* content_;
  IAccessible* standard_ = nullptr;
};

// ---- The server of one window

AccessibleServer::AccessibleServer(HWND window, AccessibleContent& content)
    : window_(window), content_(content) {}

AccessibleServer::~AccessibleServer() {
  if (object_ != nullptr) {
    // The order matters: first the object lets go of the content, so that a remaining holder gets
    // RPC_E_DISCONNECTED; the server's own reference goes last, since that may delete the object.
    object_->Disconnect();
    // Readers in other processes lose their hold on it now, not when they let go.
    ole::CoDisconnectObject(object_, 0);
    object_->Release();
  }
}

LRESULT AccessibleServer::OnGetObject(WPARAM wparam, LPARAM lparam) {
  // Only the low 32 bits are compared: object ids are negative LONGs, and the upper half of a
  // 64-bit parameter need not carry the sign. Questions about other parts, such as the title bar
  // or the window, go to the system.
  if (static_cast<LONG>(lparam) != static_cast<LONG>(OBJID_CLIENT) || !ole::Ready()) {
    return DefWindowProcA(window_, WM_GETOBJECT, wparam, lparam);
  }
  // Made at the first question and kept for later ones. Its existence also tells Refresh() that a
  // reader has been here.
  if (object_ == nullptr) {
    object_ = new AccessibleObject(window_, content_);
    // What a reader is told from here on is what it will be told of changes against.
    known_.clear();
    for (const AccessibleItem& item : content_.Items()) {
      known_.emplace_back(item.Source, item.Name);
    }
  }
  return ole::LresultFromObject(IID_IAccessible, wparam, object_);
}

void AccessibleServer::Notify(DWORD event, long child) const {
  // The event names the client object, so a reader that follows it up asks this window with
  // WM_GETOBJECT and ends in OnGetObject().
  NotifyWinEvent(event, window_, OBJID_CLIENT, child);
}

// Compares the children with those last told and sends the difference. With A "1", B "2" known, A
// "1", B "3" sends one name change for child 2, while B, A sends one reorder for the window.
// `changed` names a source whose name and description are announced in any case.
void AccessibleServer::Refresh(const void* changed) {
  if (object_ == nullptr) {
    return;  // no reader has asked: nobody to tell
  }
  const auto items = content_.Items();
  std::vector<std::pair<const void*, std::string>> now;
  now.reserve(items.size());
  for (const AccessibleItem& item : items) {
    now.emplace_back(item.Source, item.Name);
  }
  // Children are the same when their sources match in number and order; names play no part. The
  // four-iterator form of std::equal also copes with lists of different length.
  const bool same_children =
      std::equal(now.begin(), now.end(), known_.begin(), known_.end(),
                 [](const auto& a, const auto& b) { return a.first == b.first; });
  if (!same_children) {
    // After a reorder the old ids no longer fit, so names are not compared one by one: readers
    // fetch the children anew.
    Notify(EVENT_OBJECT_REORDER, CHILDID_SELF);
  } else {
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i].second != known_[i].second) {
        Notify(EVENT_OBJECT_NAMECHANGE, static_cast<long>(i + 1));
      }
    }
  }
  if (changed != nullptr) {
    const long child = ChildOf(items, changed);
    // A source that is not among the items, such as a hidden control, has no id and is passed
    // over.
    if (child != CHILDID_SELF) {
      Notify(EVENT_OBJECT_NAMECHANGE, child);
      Notify(EVENT_OBJECT_DESCRIPTIONCHANGE, child);
    }
  }
  known_ = std::move(now);
}

// The inverse of the id numbering: the first item of that source, counted from 1, or CHILDID_SELF
// (0) when there is none.
long ChildOf(const std::vector<AccessibleItem>& items, const void* source) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Source == source) {
      return static_cast<long>(i + 1);
    }
  }
  return CHILDID_SELF;
}

// Child ids follow from the order of Controls() without the skipped ones: a label, a hidden label
// and a named image become children 1 and 2. Hiding a control thus shifts the ids behind it, which
// Refresh() reports as a reorder.
std::vector<AccessibleItem> GraphicChildItems(const ui::TWinControl& parent, HWND window) {
  const Scale scale = Scale::Of(window);
  std::vector<AccessibleItem> items;
  for (const ui::TControl* control : parent.Controls()) {
    if (!control->Visible()) {
      continue;
    }
    AccessibleItem item;
    item.Source = control;
    item.Bounds = scale.Rect(control->Bounds());
    item.Description = control->AccessibleDescription();
    if (const auto* label = dynamic_cast<const ui::TLabel*>(control)) {
      item.Role = ROLE_SYSTEM_STATICTEXT;
      item.Name = control->AccessibleName().empty() ? label->Caption() : control->AccessibleName();
      item.State = STATE_SYSTEM_READONLY;
      // A text that another label names (a phase's day beside its caption) is told
      // what it is.
      if (item.Description.empty()) {
        item.Description = NamingCaption(*control);
      }
    } else if (dynamic_cast<const ui::TImage*>(control) != nullptr) {
      // An image without a name would be an element with nothing to say, so it is left out.
      if (control->AccessibleName().empty()) {
        continue;
      }
      item.Role = ROLE_SYSTEM_GRAPHIC;
      item.Name = control->AccessibleName();
      item.State = STATE_SYSTEM_READONLY;
    } else if (const auto* windowed = dynamic_cast<const ui::TWinControl*>(control)) {
      // Tested before Peer() is used for the handle: without a window there is no object to send
      // readers to.
      if (!windowed->HandleAllocated()) {
        continue;
      }
      // With Window set, get_accChild() hands out that window's own object; the role and name here
      // serve readers who ask the parent by id.
      item.Window = windowed->Peer()->Handle();
      item.Role = ROLE_SYSTEM_CLIENT;
      item.Name = control->AccessibleName();
    } else {
      continue;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// A name set on the control wins over the caption of a label that points to it.
std::string LabelledName(const ui::TControl& control) {
  if (!control.AccessibleName().empty()) {
    return control.AccessibleName();
  }
  return NamingCaption(control);
}

std::string NamingCaption(const ui::TControl& control) {
  const ui::TWinControl* parent = control.Parent();
  if (parent == nullptr) {
    return {};
  }
  for (const ui::TControl* sibling : parent->Controls()) {
    const auto* label = dynamic_cast<const ui::TLabel*>(sibling);
    // The label whose FocusControl is this control names it; with several, the first in the
    // parent's order counts.
    if (label != nullptr && label->FocusControl == &control) {
      std::string name = label->Caption();
      // The punctuation of a form is not part of the name: "Name: " becomes "Name", and a caption
      // of only such characters becomes empty.
      while (!name.empty() && (name.back() == ':' || name.back() == ' ')) {
        name.pop_back();
      }
      return name;
    }
  }
  return {};
}

// ---- Lists

// Our own object of a list window, where the system has no annotation of its own.
struct ListAnnotation::Fallback final : AccessibleContent {
  // The server receives *this before construction is finished, which works because its constructor
  // only stores the reference.
  explicit Fallback(ListAnnotation& annotation)
      : owner(annotation), server(annotation.list_, *this) {}

  long Role() const override { return ROLE_SYSTEM_LIST; }
  std::string Name() const override { return LabelledName(owner.control_); }
  std::string Description() const override { return owner.control_.AccessibleDescription(); }
  // The focus itself is not reported here: get_accState() adds it for the window.
  long State() const override { return STATE_SYSTEM_FOCUSABLE; }
  std::vector<AccessibleItem> Items() const override {
    std::vector<AccessibleItem> items(static_cast<std::size_t>(Count()));
    for (long child = 1; child <= Count(); ++child) {
      Item(child, items[static_cast<std::size_t>(child - 1)]);
    }
    return items;
  }
  long Count() const override { return owner.control_.Count(); }
  // Works out a single row, so that a question about one item of a long list does not build them
  // all, as the inherited version would.
  bool Item(long child, AccessibleItem& item) const override {
    if (child < 1 || child > Count()) {
      return false;
    }
    HWND list = owner.list_;
    const auto top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    const bool focused = GetFocus() == list;
    const int i = static_cast<int>(child - 1);
    {
      item.Role = ROLE_SYSTEM_LISTITEM;
      item.Name = owner.control_.Item(i);
      // The descriptions date from the last Update(); a row added since then has none yet.
      if (static_cast<std::size_t>(i) < owner.descriptions_.size()) {
        item.Description = owner.descriptions_[static_cast<std::size_t>(i)];
      }
      item.State = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
      if (i == owner.control_.ItemIndex()) {
        item.State |= STATE_SYSTEM_SELECTED;
        if (focused) {
          item.State |= STATE_SYSTEM_FOCUSED;
        }
      }
      RECT r{};
      // Rows above the first visible one are not asked for a rectangle: with top at 5, row 3 is
      // just marked offscreen. Rows below the visible part do get their rectangle, and are marked
      // when it misses the client area.
      if (i >= top && SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(i),
                                   reinterpret_cast<LPARAM>(&r)) != LB_ERR) {
        RECT shown{};
        if (!IntersectRect(&shown, &r, &client)) {
          item.State |= STATE_SYSTEM_OFFSCREEN;
        }
        item.Bounds = r;
      } else {
        item.State |= STATE_SYSTEM_OFFSCREEN;
      }
      // Rows have no object to serve as their source, so their number does, as a pointer that is
      // never followed. The + 1 keeps the first row from being null. Rows are therefore told apart
      // by position, not by content.
      item.Source = reinterpret_cast<const void*>(static_cast<std::intptr_t>(i + 1));
    }
    return true;
  }
  // No current row is index -1, which gives 0: the list itself for the focus, nothing for the
  // selection.
  long FocusedChild() const override { return owner.control_.ItemIndex() + 1; }
  long SelectedChild() const override { return owner.control_.ItemIndex() + 1; }

  ListAnnotation& owner;
  AccessibleServer server;
};

ListAnnotation::ListAnnotation(HWND list, const ui::TListBox& control)
    : list_(list), control_(control) {
  // `this` travels as the reference data and comes back as `self` in SubclassProc(), so the
  // annotation must stay at its address until the subclass is removed.
  SetWindowSubclass(list_, &ListAnnotation::SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // With a reader running already the list is annotated as it is made; else at the first
  // question of one.
  BOOL reader = FALSE;
  // The flag counts only if the call itself succeeded.
  asked_ = SystemParametersInfoW(SPI_GETSCREENREADER, 0, &reader, 0) != FALSE && reader != FALSE;
  Update();
}

ListAnnotation::~ListAnnotation() {
  // Removed first, so that no message reaches an annotation that is being destroyed. Deleting the
  // fallback then disconnects the readers that still hold its object.
  RemoveWindowSubclass(list_, &ListAnnotation::SubclassProc, 0);
  delete fallback_;
}

// The item descriptions the list's control gives (a month's name beside its number).
static std::vector<std::string> ItemDescriptions(const ui::TListBox& list) {
  // One entry per row, in row order: Annotate() and Fallback::Item() find a row's description by
  // its index.
  std::vector<std::string> descriptions;
  descriptions.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    descriptions.push_back(list.ItemDescription(i));
  }
  return descriptions;
}

void ListAnnotation::Update() {
  std::string name = LabelledName(control_);
  std::vector<std::string> descriptions = ItemDescriptions(control_);
  // Compared before the new values are moved into the members.
  const bool changed = name != name_ || descriptions != descriptions_;
  name_ = std::move(name);
  descriptions_ = std::move(descriptions);
  // Until a reader asks there is nobody to annotate for; the first question annotates.
  if (asked_ && fallback_ == nullptr && !Annotate()) {
    // Once made, the fallback stays: later updates do not try to annotate again, as it reads the
    // members and the control afresh at each question.
    fallback_ = new Fallback(*this);
  }
  // Announced only after the annotation is renewed, so that a reader that asks at once gets the
  // new texts.
  if (changed) {
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, list_, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, list_, OBJID_CLIENT, CHILDID_SELF);
  }
}

void ListAnnotation::SelectionChanged() {
  const long child = control_.ItemIndex() + 1;
  // Only the fallback's object is spoken for here; index -1 (no row) sends nothing.
  if (fallback_ != nullptr && child > 0) {
    fallback_->server.Notify(EVENT_OBJECT_SELECTION, child);
    if (GetFocus() == list_) {
      fallback_->server.Notify(EVENT_OBJECT_FOCUS, child);
    }
  }
}

// Attaches the name and the row descriptions to the system's own object of the list. False means
// that this did not work out, possibly after some texts were set, and makes both callers create
// the fallback.
bool ListAnnotation::Annotate() {
  if (!ole::Ready()) {
    return false;
  }
  IAccPropServices* services = nullptr;
  if (FAILED(ole::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return false;
  }
  const auto set = [&](DWORD child, const MSAAPROPID& property, const std::string& text) {
    if (text.empty()) {
      // An empty text removes the annotation, so that one from an earlier Update() does not
      // linger.
      return SUCCEEDED(services->ClearHwndProps(list_, OBJID_CLIENT, child,
                                                const_cast<MSAAPROPID*>(&property), 1));
    }
    const std::wstring wide = Wide(text);
    return SUCCEEDED(services->SetHwndPropStr(list_, OBJID_CLIENT, child, property, wide.c_str()));
  };
  bool done = set(CHILDID_SELF, PROPID_ACC_NAME, name_);
  for (std::size_t i = 0; done && i < descriptions_.size(); ++i) {
    // Row i is child i + 1. The first failure ends the loop, and the services are still released
    // below.
    done = set(static_cast<DWORD>(i + 1), PROPID_ACC_DESCRIPTION, descriptions_[i]);
  }
  services->Release();
  return done;
}

LRESULT CALLBACK ListAnnotation::SubclassProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam,
                                              UINT_PTR /*id*/, DWORD_PTR self) noexcept {
  auto* annotation = reinterpret_cast<ListAnnotation*>(self);
  // Everything but a reader's question passes through untouched.
  if (msg != WM_GETOBJECT) {
    return DefSubclassProc(window, msg, wparam, lparam);
  }
  if (!annotation->asked_) {
    // The first question of a reader: annotate the system's object before it is made,
    // then ask again, through whatever the annotation put in the window's way.
    annotation->asked_ = true;
    if (annotation->Annotate()) {
      // This comes back into this procedure, but asked_ is set by now, so it goes past this block
      // instead of looping.
      return SendMessageW(window, msg, wparam, lparam);
    }
    annotation->fallback_ = new Fallback(*annotation);
  }
  if (annotation->fallback_ != nullptr &&
      static_cast<LONG>(lparam) == static_cast<LONG>(OBJID_CLIENT)) {
    // Only the client object is ours; questions about the list's other parts go on to the system
    // below, as all do when the annotation succeeded.
    return annotation->fallback_->server.OnGetObject(wparam, lparam);
  }
  return DefSubclassProc(window, msg, wparam, lparam);
}

}  // namespace win32
