// The windows of the owner, the forms and the simple controls, and the choice of a peer
// for each kind of windowed control.
#include "peers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "context.h"
#include "painting.h"
#include "window_proc.h"

namespace win32 {

namespace {

// Ties the components to real Win32 windows. Each peer creates its window from a component's
// state, Sync copies later changes of that state to the window, and what the user does comes back
// as calls on the component. Forms and panels run their own window procedures and paint their
// graphic children and the focus ring. List boxes and buttons are system classes, so their input
// arrives as WM_COMMAND at the parent and goes through ReflectCommand, which searches the tree of
// controls for the peer owning the sender. A parent's handle is asked for before a child window is
// made.
HWND CheckCreated(HWND window, const char* what) {
  if (window == nullptr) {
    throw std::runtime_error(std::string("cannot create the window of a ") + what);
  }
  return window;
}

// Finds the peer of `child` among the windowed controls below `parent`.
CommandTarget* CommandTargetOf(ui::TWinControl& parent, HWND child) {
  for (ui::TControl* control : parent.Controls()) {
    auto* windowed = dynamic_cast<ui::TWinControl*>(control);
    if (windowed == nullptr || !windowed->HandleAllocated()) {
      continue;
    }
    if (windowed->Peer()->Handle() == child) {
      // Panels match by handle too but are no CommandTarget; the cast then gives null and
      // ReflectCommand drops the command.
      return dynamic_cast<CommandTarget*>(windowed->Peer());
    }
    if (CommandTarget* inner = CommandTargetOf(*windowed, child)) {
      return inner;
    }
  }
  return nullptr;
}

}  // namespace

void ReflectCommand(ui::TWinControl& parent, HWND child, UINT code) {
  if (child == nullptr) {
    return;
  }
  if (CommandTarget* target = CommandTargetOf(parent, child)) {
    target->OnCommand(code);
  }
}

HWND CreateChild(const char* window_class, DWORD style, DWORD ex_style, ui::TWinControl& control,
                 const char* text, void* param) {
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (control.Visible()) {
    style |= WS_VISIBLE;
  }
  // The new window has no scale of its own yet, so its place is worked out at the parent's. For a
  // child window the menu argument of CreateWindowExA carries the control id.
  HWND parent = control.Parent() != nullptr ? control.Parent()->Handle() : nullptr;
  const RECT r = Scale::Of(parent).Rect(control.Bounds());
  HWND window = CheckCreated(
      CreateWindowExA(ex_style, window_class, text, style, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(Context::Get().NextControlId())),
                      Context::Get().Instance(), param),
      window_class);
  SetChildFont(window, control);
  return window;
}

void SetChildFont(HWND window, const ui::TControl& control) {
  // A window goes on using the font handle it was given and does not own it, so the font must
  // outlive that use. FALSE asks for no redraw here; after a change of scale, Rescale invalidates
  // the window.
  HFONT font = Context::Get().Font(control.Font(), Scale::Of(window));
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void RescaleChildren(ui::TWinControl& parent) {
  for (ui::TControl* control : parent.Controls()) {
    auto* windowed = dynamic_cast<ui::TWinControl*>(control);
    if (windowed == nullptr || !windowed->HandleAllocated()) {
      continue;
    }
    if (auto* peer = dynamic_cast<PeerWindow*>(windowed->Peer())) {
      // The font goes first, so that the redraw asked for by Rescale already uses it.
      SetChildFont(peer->Handle(), *windowed);
      peer->Rescale();
    }
    RescaleChildren(*windowed);
  }
}

PeerWindow::~PeerWindow() {
  // Runs after the derived peer's members are gone but before window_ destroys the window. With
  // the user data cleared, WindowProcOf finds no object and sends the last messages to
  // DefWindowProcA instead of calling HandleMessage on a half-destroyed peer.
  if (window_) {
    SetWindowLongPtrA(window_.Get(), GWLP_USERDATA, 0);
  }
}

void PeerWindow::Rescale() {
  // Sync is virtual, so each kind of peer brings its own state up to date here. The whole window
  // is then invalidated because Sync may find the place unchanged and move nothing.
  Sync();
  InvalidateRect(window_.Get(), nullptr, TRUE);
}

RECT FocusRingArea(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  HWND parent = GetParent(child);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  // The band is twice the scaled unit. If Px(1) is 1, a control spanning 10 to 110 gets a ring
  // spanning 8 to 112.
  const int width = 2 * Scale::Of(parent).Px(1);
  InflateRect(&r, width, width);
  return r;
}

namespace {

// Relative luminance (sRGB), in thousandths, of a pixel of a 32-bit DIB.
int Luminance(std::uint32_t pixel) {
  const auto linear = [](std::uint32_t channel) {
    const double c = static_cast<double>(channel & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so the result runs from 0 to about 1000, with the fraction cut off.
  // Grey 0x808080 gives 215 and is turned black by ContrastArea; grey 0x707070 gives 162 and is
  // turned white.
  return static_cast<int>(1000.0 * (0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) +
                                    0.0722 * linear(pixel)));
}

// Every pixel of `area` of `dc` white where it was dark and black where it was light: the
// turn lies where both stand out equally (luminance 0.179), so each pixel of the ring
// differs from what it covers by a contrast of 4.5:1 at least, on any picture.
void ContrastArea(HDC dc, const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height orders the rows from the top down. At 32 bits a pixel the rows have no
  // padding, so the loop below can walk the bits as one run of width * height values.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap band(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDC memory(CreateCompatibleDC(dc));
  if (!band || !memory || bits == nullptr) {
    return;
  }
  // Declared last and so destroyed first, before the DC and the bitmap it refers to; GDI does not
  // delete a bitmap that is still selected into a DC.
  SelectScope select(memory.Get(), band.Get());
  // Takes what `dc` holds at this moment, so the background and pictures must be drawn already. A
  // second pass over the same pixels would turn white to black and back again.
  BitBlt(memory.Get(), 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
  // GDI may batch its calls. Without the flush the loop could read the bits before the copy has
  // reached them.
  GdiFlush();
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    pixels[i] = Luminance(pixels[i]) < 179 ? 0x00FFFFFFu : 0u;
  }
  BitBlt(dc, area.left, area.top, width, height, memory.Get(), 0, 0, SRCCOPY);
}

}  // namespace

void RepaintFocusRing(HWND control) {
  // The handle may be an old one, such as a form's remembered focus_, so it is checked first.
  // Top-level windows are left out because GetParent would return their owner, which draws no
  // ring.
  if (control == nullptr || !IsWindow(control) ||
      (GetWindowLongA(control, GWL_STYLE) & WS_CHILD) == 0) {
    return;
  }
  // The whole parent: the stretched background, drawn anew for a part, may come out a
  // shade off where the part's edges cut it; drawn whole it is the same as at the start.
  InvalidateRect(GetParent(control), nullptr, FALSE);
}

void PaintFocusRing(HDC dc, HWND window) {
  HWND focus = GetFocus();

  // Only a direct child counts: the ring of a button on a panel is drawn by the panel, not by the
  // form around it.
  if (focus == nullptr || GetParent(focus) != window || !IsWindowVisible(focus)) {
    return;
  }
  // The strips must not overlap, or the shared pixels would be turned twice. For a control at
  // (10,20)-(110,45) and a band of 2, the top strip is (8,18)-(112,20) and the bottom one
  // (8,45)-(112,47), both with the corners; the left strip is (8,20)-(10,45) and the right one
  // (110,20)-(112,45).
  const RECT ring = FocusRingArea(focus);
  RECT control{};
  GetWindowRect(focus, &control);
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&control), 2);
  // The four sides of the band around the control.
  ContrastArea(dc, {ring.left, ring.top, ring.right, control.top});
  ContrastArea(dc, {ring.left, control.bottom, ring.right, ring.bottom});
  ContrastArea(dc, {ring.left, control.top, control.left, control.bottom});
  ContrastArea(dc, {control.right, control.top, ring.right, control.bottom});
}

void SyncChildWindow(HWND window, const ui::TControl& control) {
  const RECT b = Scale::Of(window).Rect(control.Bounds());
  RECT now{};
  GetWindowRect(window, &now);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&now), 2);
  if (now.left != b.left || now.top != b.top || now.right != b.right || now.bottom != b.bottom) {
    SetWindowPos(window, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Reads the window's own style bit. IsWindowVisible would also be false under a hidden parent
  // and make a shown control look out of step.
  const bool shown = (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != control.Visible()) {
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
  }
}

// ---- The application's owner window

OwnerWindowPeer::OwnerWindowPeer(ui::TApplication& application) : application_(application) {
  const char* name =
      Context::Get().Register("VellomiraApplication", &WindowProcOf<OwnerWindowPeer>);
  // Invisible and of zero size, in the middle of the screen, as the owner of every
  // top-level window of the program.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  // Messages sent during CreateWindowExA reach HandleMessage while window_ is still empty;
  // HandleMessage therefore has to work with its `window` argument.
  window_.Reset(CheckCreated(
      CreateWindowExA(0, name, application_.Title().c_str(), WS_POPUP | WS_CLIPSIBLINGS, x, y, 0, 0,
                      nullptr, nullptr, Context::Get().Instance(), this),
      "application"));
}

void OwnerWindowPeer::Sync() {
  SetWindowTextA(window_.Get(), application_.Title().c_str());
}

LRESULT OwnerWindowPeer::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    // The program ends through its Exit commands only.
    case WM_CLOSE:
      return 0;
    case WM_SYSCOMMAND:
      // The taskbar entry of the minimised application: the user restores it.
      if ((wparam & 0xFFF0) == SC_RESTORE && IsIconic(window)) {
        const LRESULT result = DefWindowProcA(window, msg, wparam, lparam);
        application_.UserRestore();
        return result;
      }
      return DefWindowProcA(window, msg, wparam, lparam);
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

// ---- Forms

namespace {

// Posted to a form whose controls could not take the keyboard when it was activated: the
// first Open shows them only after the form.
constexpr UINT kRestoreFocusMessage = WM_APP + 0x100;

bool CanTakeFocus(HWND window, HWND control) {
  // IsChild also turns down a remembered handle that is no longer a window of this form, and
  // IsWindowVisible one whose panel is hidden.
  return control != nullptr && IsChild(window, control) && IsWindowVisible(control) &&
         IsWindowEnabled(control);
}

}  // namespace

FormPeer::FormPeer(ui::TForm& form)
    : form_(form),
      style_(WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN),
      ex_style_(WS_EX_CONTROLPARENT),
      caption_(form.Caption),
      client_{form.ClientWidth, form.ClientHeight} {
  // The style has to be complete before OuterSize is called, since the frame around the client
  // area depends on it.
  if (form_.BorderIcons) {
    style_ |= WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  if (form_.Sizeable) {
    style_ |= WS_THICKFRAME;
  }
  const char* name = Context::Get().Register("VellomiraForm", &WindowProcOf<FormPeer>, CS_DBLCLKS);
  // Made at the system's scale; a window that lands on a monitor of another is sized anew.
  const Scale scale = Scale::OfSystem();
  const SIZE outer = OuterSize(scale);
  int x = form_.Bounds().Left;
  int y = form_.Bounds().Top;
  if (form_.CenterOnFirstShow) {
    // On a screen 1920 by 1080, an outer size of 640 by 480 gives x = 640 and y = 300.
    x = (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2;
  }
  // As an owned window the form stays above the application's window and is hidden while that one
  // is minimised.
  HWND owner = ui::Application().Handle();
  window_.Reset(
      CheckCreated(CreateWindowExA(ex_style_, name, caption_.c_str(), style_, x, y, outer.cx,
                                   outer.cy, owner, nullptr, Context::Get().Instance(), this),
                   "form"));
  accessible_ =
      std::make_unique<AccessibleServer>(window_.Get(), static_cast<AccessibleContent&>(*this));
  if (Scale::Of(window_.Get()) != scale) {
    FitToScale();
  }
  if (HICON icon = form_.Icon.Handle()) {
    SendMessageA(window_.Get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
}

SIZE FormPeer::OuterSize(Scale scale) const {
  return OuterSizeFor({scale.Px(client_.cx), scale.Px(client_.cy)}, style_, ex_style_, scale);
}

void FormPeer::FitToScale() {
  const SIZE outer = OuterSize(Scale::Of(window_.Get()));
  SetWindowPos(window_.Get(), nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::Sync() {
  if (form_.Caption != caption_) {
    caption_ = form_.Caption;
    SetWindowTextA(window_.Get(), caption_.c_str());
  }
  // Compared with the size last asked for, not with the window's present one: a size the user has
  // dragged stays until the component's own client size changes.
  if (form_.ClientWidth != client_.cx || form_.ClientHeight != client_.cy) {
    client_ = {form_.ClientWidth, form_.ClientHeight};
    FitToScale();
  }
}

void FormPeer::Invalidate(const ui::TRect& area) {
  // Labels draw their whole text, which may reach beyond their bounds to the right.
  RECT r = Scale::Of(window_.Get()).Rect(area);
  RECT client{};
  GetClientRect(window_.Get(), &client);
  r.right = client.right;
  InvalidateRect(window_.Get(), &r, FALSE);
  // A caption, a picture shown or hidden: what a reader reads may have changed with it.
  accessible_->Refresh();
}

void FormPeer::AccessibilityChanged(ui::TControl& control) {
  if (&control == &form_) {
    accessible_->Notify(EVENT_OBJECT_NAMECHANGE, CHILDID_SELF);
    accessible_->Notify(EVENT_OBJECT_DESCRIPTIONCHANGE, CHILDID_SELF);
  }
  accessible_->Refresh(&control);
}

std::vector<AccessibleItem> FormPeer::Items() const {
  return GraphicChildItems(form_, window_.Get());
}

LRESULT FormPeer::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erasing as done. OnPaint fills the whole update area from a buffer, and a
      // separate erase would flicker.
      return 1;
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_GETOBJECT:
      return accessible_->OnGetObject(wparam, lparam);
    case WM_CLOSE:
      return OnClose();
    // The end of the session is agreed to without asking the form, unlike WM_CLOSE.
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_DPICHANGED:
      OnDpiChanged(*reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_ACTIVATE:
      return OnActivate(window, wparam, lparam);
    case WM_SYSCOMMAND:
      // The minimised form restored by the user (its caption, the window manager's
      // taskbar): the application is restored, as from the owner's entry.
      if ((wparam & 0xFFF0) == SC_RESTORE && IsIconic(window)) {
        const LRESULT result = DefWindowProcA(window, msg, wparam, lparam);
        ui::Application().UserRestore();
        return result;
      }
      return DefWindowProcA(window, msg, wparam, lparam);
    case kRestoreFocusMessage:
      RestoreFocus(window);
      return 0;
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

LRESULT FormPeer::OnActivate(HWND window, WPARAM wparam, LPARAM lparam) {
  // As dialogs do: the focused control is kept when the form is left (for another window,
  // a message box, the notification area) and given back when it is activated again.
  if (LOWORD(wparam) == WA_INACTIVE) {
    // If no control of the form has the keyboard now, the one remembered earlier is kept.
    if (HWND focus = GetFocus(); focus != nullptr && IsChild(window, focus)) {
      focus_ = focus;
    }
    // The ring goes with the keyboard.
    RepaintFocusRing(focus_);
    return 0;
  }
  // A nonzero high word means the form is minimised, and the focus is left alone. After a
  // successful restore the default handling must be skipped, as it would give the focus to the
  // form's own window.
  if (HIWORD(wparam) != 0 || RestoreFocus(window)) {
    return 0;
  }
  // Tries once more when the messages already waiting have been handled. That second try posts
  // nothing, so a form without a usable control does not loop.
  PostMessageA(window, kRestoreFocusMessage, 0, 0);
  return DefWindowProcA(window, WM_ACTIVATE, wparam, lparam);
}

bool FormPeer::RestoreFocus(HWND window) {
  // Another window may have become active before the posted message arrives; SetFocus would then
  // pull the activation back here.
  if (GetActiveWindow() != window) {
    return false;
  }
  // The control that last had the keyboard, else the first of the tab order that can.
  HWND target = CanTakeFocus(window, focus_) ? focus_ : GetNextDlgTabItem(window, nullptr, FALSE);
  if (!CanTakeFocus(window, target)) {
    return false;
  }
  SetFocus(target);
  return true;
}

void FormPeer::OnPaint(HWND window) {
  PaintScope paint(window);
  PaintBuffered(paint.DC(), paint.Area(), [&](HDC dc) {
    FillRect(dc, &paint.Area(), GetSysColorBrush(COLOR_BTNFACE));
    PaintGraphicControls(dc, form_, Scale::Of(window));
    // Comes after the background and the pictures, because the ring is computed from the pixels it
    // covers.
    PaintFocusRing(dc, window);
  });
}

void FormPeer::OnDpiChanged(const RECT& suggested) {
  HWND window = window_.Get();
  // The suggested rectangle already has the size for the new scale. The children follow
  // afterwards, each placed at the scale its window now reports.
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RescaleChildren(form_);
  InvalidateRect(window, nullptr, FALSE);
}

void FormPeer::OnCommand(WPARAM id, LPARAM child) {
  // Dialog navigation's keys: Escape is the form's cancel (the window's Hide); Return presses the
  // focused button, as Space does. No control has these ids (theirs start above them).
  if (child == 0) {
    HWND window = window_.Get();
    if (LOWORD(id) == IDCANCEL) {
      form_.UserCancel();
    } else if (HWND focus = GetFocus(); LOWORD(id) == IDOK && focus != nullptr &&
                                        IsChild(window, focus) &&
                                        (SendMessageA(focus, WM_GETDLGCODE, 0, 0) &
                                         (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON)) != 0) {
      // Only push buttons answer WM_GETDLGCODE with these flags, so Return in a list box does
      // nothing. The made-up BN_CLICKED takes the same way to ButtonPeer::OnCommand as a real
      // click.
      ReflectCommand(form_, focus, BN_CLICKED);
    }
    return;
  }
  ReflectCommand(form_, reinterpret_cast<HWND>(child), HIWORD(id));
}

LRESULT FormPeer::OnClose() {
  // Closing is the form's decision, never the default's (which would destroy the window).
  form_.UserCloseRequest();
  return 0;
}

// ---- Panels

PanelPeer::PanelPeer(ui::TPanel& panel) : panel_(panel) {
  const char* name = Context::Get().Register("VellomiraPanel", &WindowProcOf<PanelPeer>);
  // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside the panel, and WS_CLIPCHILDREN
  // keeps OnPaint from drawing over their windows.
  window_.Reset(CreateChild(name, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, panel_, "", this));
  accessible_ =
      std::make_unique<AccessibleServer>(window_.Get(), static_cast<AccessibleContent&>(*this));
}

void PanelPeer::Sync() {
  SyncChildWindow(window_.Get(), panel_);
  // Repainted on every Sync, since no copy of the colour or the bevels is kept to compare with.
  InvalidateRect(window_.Get(), nullptr, FALSE);
}

void PanelPeer::Invalidate(const ui::TRect& area) {
  RECT r = Scale::Of(window_.Get()).Rect(area);
  InvalidateRect(window_.Get(), &r, FALSE);
  accessible_->Refresh();
}

void PanelPeer::AccessibilityChanged(ui::TControl& control) {
  if (&control == &panel_) {
    accessible_->Notify(EVENT_OBJECT_NAMECHANGE, CHILDID_SELF);
    accessible_->Notify(EVENT_OBJECT_DESCRIPTIONCHANGE, CHILDID_SELF);
  }
  accessible_->Refresh(&control);
}

bool PanelPeer::IsPicture() const {
  const auto& children = panel_.Controls();
  // all_of is true for an empty range, so a panel without children has to be ruled out separately.
  return !panel_.AccessibleName().empty() && !children.empty() &&
         std::all_of(children.begin(), children.end(), [](auto* control) {
           return dynamic_cast<const ui::TImage*>(control) != nullptr;
         });
}

std::vector<AccessibleItem> PanelPeer::Items() const {
  // Uses the same test as Role, so a panel announced as one graphic does not also list its
  // pictures.
  if (IsPicture()) {
    return {};
  }
  return GraphicChildItems(panel_, window_.Get());
}

LRESULT PanelPeer::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      ReflectCommand(panel_, reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_GETOBJECT:
      return accessible_->OnGetObject(wparam, lparam);
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

void PanelPeer::OnPaint(HWND window) {
  PaintScope paint(window);
  RECT client{};
  // The bevel follows the whole client area, not the update area; otherwise a partial repaint
  // would draw edges in the middle of the panel.
  GetClientRect(window, &client);
  PaintBuffered(paint.DC(), paint.Area(), [&](HDC dc) {
    UniqueBrush color(CreateSolidBrush(ColorRef(panel_.Color)));
    FillRect(dc, &paint.Area(), color.Get());
    PaintGraphicControls(dc, panel_, Scale::Of(window));
    PaintFocusRing(dc, window);
    UINT edges = 0;
    // The two cuts combine as separate bits: a raised outer and a lowered inner one give
    // BDR_RAISEDOUTER | BDR_SUNKENINNER, 1 | 8 = 9. Without either, the result is 0 and no edge is
    // drawn.
    edges |= panel_.BevelOuter == ui::TBevelCut::Raised    ? BDR_RAISEDOUTER
             : panel_.BevelOuter == ui::TBevelCut::Lowered ? BDR_SUNKENOUTER
                                                           : 0;
    edges |= panel_.BevelInner == ui::TBevelCut::Raised    ? BDR_RAISEDINNER
             : panel_.BevelInner == ui::TBevelCut::Lowered ? BDR_SUNKENINNER
                                                           : 0;
    if (edges != 0) {
      DrawEdge(dc, &client, edges, BF_RECT);
    }
  });
}

// ---- List boxes

ListBoxPeer::ListBoxPeer(ui::TListBox& list) : list_(list) {
  // Without LBS_NOTIFY the list would not report selections to its parent. LBS_NOINTEGRALHEIGHT
  // keeps the exact height; a list that shrank to whole rows would differ from the bounds at each
  // Sync. There is no LBS_SORT, so window indexes match those of Items().
  window_.Reset(CreateChild("LISTBOX", WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            WS_EX_CLIENTEDGE, list_, "", nullptr));
  SetItemHeight();
  // Runs while annotation_ is still null, so the first selection is not announced as a change;
  // selected_ then records it as known.
  Sync();
  annotation_ = std::make_unique<ListAnnotation>(window_.Get(), list_);
  selected_ = list_.ItemIndex();
}

void ListBoxPeer::AccessibilityChanged(ui::TControl& /*control*/) {
  annotation_->Update();
}

void ListBoxPeer::SetItemHeight() {
  const int height = Scale::Of(window_.Get()).Px(list_.ItemHeight);
  SendMessageA(window_.Get(), LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
}

void ListBoxPeer::Rescale() {
  // The row height is set first, so that the redraw asked for by the base class uses it.
  SetItemHeight();
  PeerWindow::Rescale();
}

void ListBoxPeer::SyncItems() {
  HWND w = window_.Get();
  SendMessageA(w, WM_SETREDRAW, FALSE, 0);
  // This clears the selection too, which is why Sync compares the selection only after the items.
  SendMessageA(w, LB_RESETCONTENT, 0, 0);
  std::size_t chars = 0;
  for (const std::string& item : list_.Items()) {
    // One more for each terminating zero: "ab" and "cde" need 3 + 4 = 7 bytes. The total lets the
    // list reserve its memory once.
    chars += item.size() + 1;
  }
  SendMessageA(w, LB_INITSTORAGE, list_.Items().size(), static_cast<LPARAM>(chars));
  for (const std::string& item : list_.Items()) {
    SendMessageA(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  SendMessageA(w, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(w, nullptr, TRUE);
  items_revision_ = list_.ItemsRevision();
}

void ListBoxPeer::Sync() {
  HWND w = window_.Get();
  SyncChildWindow(w, list_);
  if (items_revision_ != list_.ItemsRevision()) {
    SyncItems();
  }
  // With nothing selected the window answers LB_ERR, which is -1, and setting -1 clears the
  // selection. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not come back as a choice of the
  // user.
  if (SendMessageA(w, LB_GETCURSEL, 0, 0) != list_.ItemIndex()) {
    SendMessageA(w, LB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
  }
  if (annotation_ != nullptr && selected_ != list_.ItemIndex()) {
    selected_ = list_.ItemIndex();
    annotation_->SelectionChanged();
  }
}

void ListBoxPeer::OnCommand(UINT code) {
  if (code != LBN_SELCHANGE) {
    return;
  }
  const auto index = static_cast<int>(SendMessageA(window_.Get(), LB_GETCURSEL, 0, 0));
  if (index >= 0) {
    list_.UserSelect(index);
  }
}

// ---- Buttons

ButtonPeer::ButtonPeer(ui::TButton& button) : button_(button), caption_(button.Caption()) {
  window_.Reset(
      CreateChild("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, button_, caption_.c_str(), nullptr));
}

void ButtonPeer::Sync() {
  SyncChildWindow(window_.Get(), button_);
  // The text is set only when it differs, which spares the button a needless redraw.
  if (button_.Caption() != caption_) {
    caption_ = button_.Caption();
    SetWindowTextA(window_.Get(), caption_.c_str());
  }
}

void ButtonPeer::OnCommand(UINT code) {
  if (code == BN_CLICKED) {
    button_.Click();
  }
}

}  // namespace win32

namespace ui::backend {

// The first matching cast wins, and a derived class matches its base: a program's own TForm
// subclass gets a FormPeer. The peers made here keep a reference to the control, which must
// outlive them. A new kind of windowed control needs a branch here, or it ends in the logic_error
// below.
std::unique_ptr<WindowPeer> CreateWindowPeer(TWinControl& control) {
  if (auto* form = dynamic_cast<TForm*>(&control)) {
    return std::make_unique<win32::FormPeer>(*form);
  }
  if (auto* panel = dynamic_cast<TPanel*>(&control)) {
    return std::make_unique<win32::PanelPeer>(*panel);
  }
  if (auto* list = dynamic_cast<TListBox*>(&control)) {
    return std::make_unique<win32::ListBoxPeer>(*list);
  }
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    return std::make_unique<win32::ButtonPeer>(*button);
  }
  if (auto* calendar = dynamic_cast<TCalendar*>(&control)) {
    return std::make_unique<win32::CalendarPeer>(*calendar);
  }
  throw std::logic_error("no window for this kind of control");
}

std::unique_ptr<WindowPeer> CreateOwnerWindowPeer(TApplication& application) {
  return std::make_unique<win32::OwnerWindowPeer>(application);
}

}  // namespace ui::backend
