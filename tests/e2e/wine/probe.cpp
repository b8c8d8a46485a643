// A small Windows program that the end-to-end scripts run beside the program under test,
// to ask Wine what they cannot see from X and to act as the shell would.
//
//   probe artwork YEAR MONTH DAY   prints the picture index of the date and the number N
//                                  of its artwork (moon/ImageN.bmp, icons/TrayIconN.ico)
//   probe client TITLE             prints the screen position and size of the client area
//                                  of the top-level window TITLE, as Wine has it, and
//                                  "visible"/"hidden", "iconic"/"normal" and
//                                  "active"/"inactive" (the foreground window or not)
//   probe month YEAR MONTH         prints the picture index of every day of the month
//   probe window TITLE             prints the window's screen rectangle (x y w h), its
//                                  style and extended style in hex, and those of its owner
//   probe controls TITLE           one line per child window: class, x y w h relative to
//                                  the client area, visible/hidden, and its text
//   probe list TITLE N             the selected index and the top row of the N-th list box
//   probe row TITLE N ROW          the middle of the ROW-th row on view (0: the top one) of
//                                  the N-th list box, x y in the client area of TITLE: the
//                                  row as the list hit-tests it
//   probe drop-icons CLASS         removes the notification-area icon (id 1) of every
//                                  top-level window of CLASS, as a restarting shell loses
//                                  them; prints how many were removed
//   probe taskbar-created          broadcasts "TaskbarCreated", as a restarted shell does
//   probe texts TITLE              one line per window below the top-level window TITLE
//                                  that has a text: class, w h, in the font of dialogs
//                                  ("MS Shell Dlg", 8 point) the text's width on one line
//                                  and its height wrapped at the window's width, the text
//   probe focus TITLE              the keyboard focus of the thread of window TITLE, as
//                                  that thread has it: the focused window's class, x y
//                                  relative to its top-level window's client area, and
//                                  that window's class; "none" without a focus
//   probe accessible TITLE         the accessibility tree of window TITLE as a screen
//                                  reader reads it (MSAA, from the client area down): one
//                                  line per object or element, indented by depth, with
//                                  its role, "name", value=, description= and [states];
//                                  list items scrolled out of view are left out
//   probe phase-days YEAR MONTH    the month's principal phase days, one line per phase
//                                  (new moon, first quarter, full moon, last quarter)
//   probe words YEAR MONTH DAY     the date's phase in words
//   probe pictures TITLE           one line per moon picture: N and x y of ImageN in the
//                                  client area of window TITLE: the panel's place as the
//                                  real window has it, and the picture's in the panel
//                                  (the layout's, at the display's scale)
//   probe screen-reader on|off     tells the system a screen reader runs (or no longer),
//                                  as a reader does at its start; prints the flag as the
//                                  system then has it
//   probe cell TITLE YEAR MONTH DAY
//                                  the middle of the date's day cell, x y on the screen,
//                                  in the calendar of window TITLE as it is now (its
//                                  month must be the date's): the cell as the calendar
//                                  draws and hit-tests it, in the window's real pixels
#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ArtworkTable.h"
#include "PhaseWords.h"
#include "TForm1Layout.h"
#include "calendar_grid.h"
#include "civil.h"
#include "lunar.h"

namespace {

int Artwork(int year, int month, int day) {
  const lunar::Date date{static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(year)};
  const int index = lunar::PictureIndexOfDate(date);
  std::printf("%d %d\n", index, artwork::NumberOfIndex(index));
  return 0;
}

int PhaseDays(int year, int month) {
  const lunar::PhaseDays days = lunar::PrincipalPhaseDays(static_cast<std::uint16_t>(year),
                                                          static_cast<std::uint16_t>(month));
  std::printf("%s\n%s\n%s\n%s\n", days.NewMoon.c_str(), days.FirstQuarter.c_str(),
              days.FullMoon.c_str(), days.LastQuarter.c_str());
  return 0;
}

int Words(int year, int month, int day) {
  const lunar::Date date{static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(year)};
  std::printf("%s\n", lunar::PhaseInWords(date).c_str());
  return 0;
}

int Client(const char* title) {
  HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) {
    std::fprintf(stderr, "no window \"%s\"\n", title);
    return 1;
  }
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("%ld %ld %ld %ld %s %s %s\n", origin.x, origin.y, client.right, client.bottom,
              IsWindowVisible(window) ? "visible" : "hidden",
              IsIconic(window) ? "iconic" : "normal",
              GetForegroundWindow() == window ? "active" : "inactive");
  return 0;
}

int Month(int year, int month) {
  for (int day = 1; day <= 31; ++day) {
    SYSTEMTIME t{
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
    FILETIME f;
    if (!SystemTimeToFileTime(&t, &f)) {
      break;
    }
    const lunar::Date date{static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(year)};
    std::printf("%s%d", day > 1 ? " " : "", lunar::PictureIndexOfDate(date));
  }
  std::printf("\n");
  return 0;
}

HWND Find(const char* title) {
  HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) {
    std::fprintf(stderr, "no window \"%s\"\n", title);
  }
  return window;
}

int Window(const char* title) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  RECT r{};
  GetWindowRect(window, &r);
  HWND owner = GetWindow(window, GW_OWNER);
  std::printf("%ld %ld %ld %ld %08lx %08lx %08lx %08lx\n", r.left, r.top, r.right - r.left,
              r.bottom - r.top, GetWindowLongA(window, GWL_STYLE),
              GetWindowLongA(window, GWL_EXSTYLE), owner ? GetWindowLongA(owner, GWL_STYLE) : 0,
              owner ? GetWindowLongA(owner, GWL_EXSTYLE) : 0);
  return 0;
}

BOOL CALLBACK PrintControl(HWND child, LPARAM parent) {
  if (GetParent(child) != reinterpret_cast<HWND>(parent)) {
    return TRUE;  // only the form's own children; the panel's have their line already
  }
  char name[64] = {};
  char text[64] = {};
  GetClassNameA(child, name, sizeof(name));
  GetWindowTextA(child, text, sizeof(text));
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&r), 2);
  std::printf("%s %ld %ld %ld %ld %s %s\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top,
              (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) ? "visible" : "hidden", text);
  return TRUE;
}

int Controls(const char* title) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  EnumChildWindows(window, &PrintControl, reinterpret_cast<LPARAM>(window));
  return 0;
}

// The N-th list box of window TITLE (sets `window` to it), or none.
HWND NthList(const char* title, int n, HWND& window) {
  window = Find(title);
  HWND list = nullptr;
  for (int i = 0; window != nullptr && i <= n; ++i) {
    list = FindWindowExA(window, list, "ListBox", nullptr);
  }
  return list;
}

int List(const char* title, int n) {
  HWND window = nullptr;
  HWND list = NthList(title, n, window);
  if (list == nullptr) {
    return 1;
  }
  // Item texts do not cross processes intact under Wine; the indices do.
  const auto index = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  std::printf("%d %d\n", index, static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)));
  return 0;
}

int ListRow(const char* title, int n, int row) {
  HWND window = nullptr;
  HWND list = NthList(title, n, window);
  if (list == nullptr || row < 0) {
    return 1;
  }
  const auto top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  RECT r{};
  if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(top + row),
                   reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
    return 1;
  }
  MapWindowPoints(list, window, reinterpret_cast<POINT*>(&r), 2);
  std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return 0;
}

int DropIcons(const char* window_class) {
  int dropped = 0;
  for (HWND w = FindWindowExA(nullptr, nullptr, window_class, nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, window_class, nullptr)) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof(data);
    data.hWnd = w;
    data.uID = 1;
    if (Shell_NotifyIconA(NIM_DELETE, &data)) {
      ++dropped;
    }
  }
  std::printf("%d\n", dropped);
  return 0;
}

int TaskbarCreated() {
  const UINT message = RegisterWindowMessageA("TaskbarCreated");
  return PostMessageA(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
}

BOOL CALLBACK PrintText(HWND child, LPARAM font) {
  char name[64] = {};
  char text[256] = {};
  GetClassNameA(child, name, sizeof(name));
  const int length = GetWindowTextA(child, text, sizeof(text));
  if (length == 0) {
    return TRUE;
  }
  RECT r{};
  GetWindowRect(child, &r);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, reinterpret_cast<HFONT>(font));
  SIZE line{};
  GetTextExtentPoint32A(screen, text, length, &line);
  RECT wrapped{0, 0, r.right - r.left, 0};
  DrawTextA(screen, text, length, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  std::printf("%s %ld %ld %ld %ld %s\n", name, r.right - r.left, r.bottom - r.top, line.cx,
              wrapped.bottom, text);
  return TRUE;
}

int Texts(const char* title) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  // The font of the other process's controls cannot be asked for; dialogs use this one.
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg");
  EnumChildWindows(window, &PrintText, reinterpret_cast<LPARAM>(font));
  DeleteObject(font);
  return 0;
}

int Focus(const char* title) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
    return 1;
  }
  if (info.hwndFocus == nullptr) {
    std::printf("none\n");
    return 0;
  }
  HWND top = GetAncestor(info.hwndFocus, GA_ROOT);
  char name[64] = {};
  char top_name[64] = {};
  GetClassNameA(info.hwndFocus, name, sizeof(name));
  GetClassNameA(top, top_name, sizeof(top_name));
  RECT r{};
  GetWindowRect(info.hwndFocus, &r);
  MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&r), 2);
  std::printf("%s %ld %ld %s\n", name, r.left, r.top, top_name);
  return 0;
}

std::string Narrow(BSTR text) {
  if (text == nullptr) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  SysFreeString(text);
  return narrow;
}

std::string RoleName(long role) {
  switch (role) {
    case ROLE_SYSTEM_CLIENT:
      return "client";
    case ROLE_SYSTEM_WINDOW:
      return "window";
    case ROLE_SYSTEM_PANE:
      return "pane";
    case ROLE_SYSTEM_STATICTEXT:
      return "text";
    case ROLE_SYSTEM_GRAPHIC:
      return "graphic";
    case ROLE_SYSTEM_TABLE:
      return "table";
    case ROLE_SYSTEM_CELL:
      return "cell";
    case ROLE_SYSTEM_COLUMNHEADER:
      return "columnheader";
    case ROLE_SYSTEM_LIST:
      return "list";
    case ROLE_SYSTEM_LISTITEM:
      return "listitem";
    case ROLE_SYSTEM_PUSHBUTTON:
      return "pushbutton";
    default:
      return "role" + std::to_string(role);
  }
}

std::string StateNames(long state) {
  static const struct {
    long Bit;
    const char* Name;
  } kStates[] = {{STATE_SYSTEM_FOCUSED, "focused"},     {STATE_SYSTEM_SELECTED, "selected"},
                 {STATE_SYSTEM_FOCUSABLE, "focusable"}, {STATE_SYSTEM_SELECTABLE, "selectable"},
                 {STATE_SYSTEM_READONLY, "readonly"},   {STATE_SYSTEM_UNAVAILABLE, "unavailable"},
                 {STATE_SYSTEM_INVISIBLE, "invisible"}, {STATE_SYSTEM_OFFSCREEN, "offscreen"},
                 {STATE_SYSTEM_PRESSED, "pressed"}};
  std::string names;
  for (const auto& s : kStates) {
    if ((state & s.Bit) != 0) {
      names += names.empty() ? "" : ",";
      names += s.Name;
    }
  }
  return names;
}

struct Element {
  long Role = 0;
  long State = 0;
  std::string Name, Value, Description;
};

long State(IAccessible* object, long child) {
  VARIANT id;
  id.vt = VT_I4;
  id.lVal = child;
  VARIANT v;
  VariantInit(&v);
  long state = 0;
  if (SUCCEEDED(object->get_accState(id, &v)) && v.vt == VT_I4) {
    state = v.lVal;
  }
  VariantClear(&v);
  return state;
}

Element Read(IAccessible* object, long child) {
  VARIANT id;
  id.vt = VT_I4;
  id.lVal = child;
  Element e;
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(object->get_accRole(id, &v)) && v.vt == VT_I4) {
    e.Role = v.lVal;
  }
  VariantClear(&v);
  e.State = State(object, child);
  BSTR text = nullptr;
  if (object->get_accName(id, &text) == S_OK) {
    e.Name = Narrow(text);
  }
  text = nullptr;
  if (object->get_accValue(id, &text) == S_OK) {
    e.Value = Narrow(text);
  }
  text = nullptr;
  if (object->get_accDescription(id, &text) == S_OK) {
    e.Description = Narrow(text);
  }
  return e;
}

void PrintElement(const Element& e, int depth) {
  std::printf("%*s%s \"%s\"", depth * 2, "", RoleName(e.Role).c_str(), e.Name.c_str());
  if (!e.Value.empty()) {
    std::printf(" value=\"%s\"", e.Value.c_str());
  }
  if (!e.Description.empty()) {
    std::printf(" description=\"%s\"", e.Description.c_str());
  }
  std::printf(" [%s]\n", StateNames(e.State).c_str());
}

void Dump(IAccessible* object, int depth) {
  PrintElement(Read(object, CHILDID_SELF), depth);
  long count = 0;
  if (FAILED(object->get_accChildCount(&count)) || count <= 0) {
    return;
  }
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got))) {
    return;
  }
  for (long i = 0; i < got; ++i) {
    VARIANT& c = children[static_cast<std::size_t>(i)];
    if (c.vt == VT_DISPATCH && c.pdispVal != nullptr) {
      IAccessible* inner = nullptr;
      if (SUCCEEDED(
              c.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&inner)))) {
        if ((State(inner, CHILDID_SELF) & STATE_SYSTEM_INVISIBLE) == 0) {
          Dump(inner, depth + 1);
        }
        inner->Release();
      }
    } else if (c.vt == VT_I4) {
      if ((State(object, c.lVal) & (STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE)) == 0) {
        PrintElement(Read(object, c.lVal), depth + 1);
      }
    }
    VariantClear(&c);
  }
}

int Accessible(const char* title) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* root = nullptr;
  const HRESULT hr = AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&root));
  if (FAILED(hr) || root == nullptr) {
    std::fprintf(stderr, "no accessible object (%08lx)\n", static_cast<unsigned long>(hr));
    CoUninitialize();
    return 1;
  }
  Dump(root, 0);
  root->Release();
  CoUninitialize();
  return 0;
}

// The calendar's week rows begin on the layout's first weekday; the 1st stands in the
// column of its weekday counted from there.
int Cell(const char* title, int year, int month, int day) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  if (month < 1 || month > 12 || day < 1 || day > ui::civil::DaysInMonth(year, month)) {
    std::fprintf(stderr, "no day %d-%d-%d\n", year, month, day);
    return 2;
  }
  HWND calendar = FindWindowExA(window, nullptr, "VellomiraCalendar", nullptr);
  if (calendar == nullptr) {
    std::fprintf(stderr, "no calendar in \"%s\"\n", title);
    return 1;
  }
  constexpr int kStartOfWeek = window::layout::Find("Calendar").StartOfWeek;
  constexpr int kColumns = ui::CalendarGrid::kColumns;
  const int lead = (ui::civil::Weekday(year, month, 1) - kStartOfWeek + kColumns) % kColumns;
  const int slot = lead + day - 1;  // [0, 36]
  RECT client{};
  GetClientRect(calendar, &client);
  POINT origin{0, 0};
  ClientToScreen(calendar, &origin);
  const ui::TRect cell =
      ui::CalendarGrid::For(client.right, client.bottom).Cell(slot / kColumns, slot % kColumns);
  std::printf("%ld %ld\n", origin.x + cell.Left + cell.Width / 2,
              origin.y + cell.Top + cell.Height / 2);
  return 0;
}

// The layout's length N at the display's scale, rounded half away from zero as the
// program rounds it.
int Scaled(int n) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return (n * dpi + (n >= 0 ? 48 : -48)) / 96;
}

int Pictures(const char* title) {
  HWND window = Find(title);
  if (window == nullptr) {
    return 1;
  }
  HWND panel = FindWindowExA(window, nullptr, "VellomiraPanel", nullptr);
  if (panel == nullptr) {
    std::fprintf(stderr, "no panel in \"%s\"\n", title);
    return 1;
  }
  POINT origin{0, 0};
  MapWindowPoints(panel, window, &origin, 1);
  for (int n = 1; n <= artwork::kArtworkCount; ++n) {
    const ui::TRect at = window::layout::MoonPictureBounds(n);
    std::printf("%d %ld %ld\n", n, origin.x + Scaled(at.Left), origin.y + Scaled(at.Top));
  }
  return 0;
}

int ScreenReader(const char* state) {
  const BOOL on = std::strcmp(state, "on") == 0;
  if (!on && std::strcmp(state, "off") != 0) {
    std::fprintf(stderr, "screen-reader: on or off\n");
    return 2;
  }
  if (!SystemParametersInfoA(SPI_SETSCREENREADER, on, nullptr,
                             SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
    std::fprintf(stderr, "screen-reader: the system refused the flag\n");
    return 1;
  }
  BOOL now = FALSE;
  SystemParametersInfoA(SPI_GETSCREENREADER, 0, &now, 0);
  std::printf("%s\n", now ? "on" : "off");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Aware of the display scale, so that it reads the program's windows in real pixels
  // (an unaware program is given coordinates scaled back to 96 dpi).
  SetProcessDPIAware();
  if (argc == 5 && std::strcmp(argv[1], "artwork") == 0) {
    return Artwork(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc == 4 && std::strcmp(argv[1], "phase-days") == 0) {
    return PhaseDays(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (argc == 5 && std::strcmp(argv[1], "words") == 0) {
    return Words(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc == 3 && std::strcmp(argv[1], "client") == 0) {
    return Client(argv[2]);
  }
  if (argc == 4 && std::strcmp(argv[1], "month") == 0) {
    return Month(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
    return Window(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "controls") == 0) {
    return Controls(argv[2]);
  }
  if (argc == 4 && std::strcmp(argv[1], "list") == 0) {
    return List(argv[2], std::atoi(argv[3]));
  }
  if (argc == 5 && std::strcmp(argv[1], "row") == 0) {
    return ListRow(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc == 3 && std::strcmp(argv[1], "drop-icons") == 0) {
    return DropIcons(argv[2]);
  }
  if (argc == 2 && std::strcmp(argv[1], "taskbar-created") == 0) {
    return TaskbarCreated();
  }
  if (argc == 3 && std::strcmp(argv[1], "texts") == 0) {
    return Texts(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "focus") == 0) {
    return Focus(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "accessible") == 0) {
    return Accessible(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "pictures") == 0) {
    return Pictures(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "screen-reader") == 0) {
    return ScreenReader(argv[2]);
  }
  if (argc == 6 && std::strcmp(argv[1], "cell") == 0) {
    return Cell(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  std::fprintf(
      stderr,
      "usage: probe artwork Y M D | month Y M | client T | window T | controls T | list T N |"
      " drop-icons CLASS | taskbar-created | texts T | focus T | accessible T | phase-days Y M |"
      " words Y M D | pictures T | screen-reader on|off | cell T Y M D\n");
  return 2;
}
