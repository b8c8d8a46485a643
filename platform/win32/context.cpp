#include "context.h"

#include <commctrl.h>
#include <algorithm>
#include <stdexcept>

#include "ole.h"
#include "peers.h"
#include "window_proc.h"

namespace win32 {

WindowClass::WindowClass(const WNDCLASSEXA& description)
    : name_(description.lpszClassName), instance_(description.hInstance) {
  if (RegisterClassExA(&description) == 0) {
    throw std::runtime_error(std::string("cannot register the window class ") + name_);
  }
}

WindowClass::~WindowClass() {
  if (name_ != nullptr) {
    UnregisterClassA(name_, instance_);
  }
}

WindowClass::WindowClass(WindowClass&& other) noexcept
    : name_(std::exchange(other.name_, nullptr)), instance_(other.instance_) {}

WindowClass& WindowClass::operator=(WindowClass&& other) noexcept {
  if (this != &other) {
    if (name_ != nullptr) {
      UnregisterClassA(name_, instance_);
    }
    name_ = std::exchange(other.name_, nullptr);
    instance_ = other.instance_;
  }
  return *this;
}

COLORREF TextColor(const ui::TFont& font) {
  return font.Color == ui::kWindowText ? GetSysColor(COLOR_WINDOWTEXT) : ColorRef(font.Color);
}

namespace {

// Whether the font, as the system realises it, has about the character height that a
// negative logical height asks for (or the cell height that a positive one asks for).
bool HasCharacterHeight(HFONT font, int height) {
  WindowDC screen(nullptr);
  SelectScope select(screen.DC(), font);
  TEXTMETRICA metrics{};
  if (!GetTextMetricsA(screen.DC(), &metrics)) {
    return true;
  }
  if ((metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0) {
    return true;
  }
  const int realised = height < 0 ? metrics.tmHeight - metrics.tmInternalLeading : metrics.tmHeight;
  const int wanted = height < 0 ? -height : height;
  return realised >= wanted - 2 && realised <= wanted + 2;
}

}  // namespace

Context& Context::Get() {
  static Context context;
  return context;
}

Context::Context() : instance_(GetModuleHandleA(nullptr)) {
  // The manifest asks for version 6 of the common controls; the standard classes
  // (buttons, list boxes) come from it once it is initialised.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const char* name = Register("VellomiraBackend", &WindowProcOf<Context>);
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, name, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance_, this);
  if (window == nullptr) {
    throw std::runtime_error("cannot create the backend's window");
  }
  window_.Reset(window);
}

// COM, entered when the first reader asked, is left last: every accessible object has
// been cut from its readers with its window.
Context::~Context() {
  ole::Shutdown();
}

const char* Context::Register(const char* name, WNDPROC procedure, UINT style, HBRUSH background) {
  for (const WindowClass& c : classes_) {
    if (std::string_view(c.Name()) == name) {
      return c.Name();
    }
  }
  WNDCLASSEXA description{};
  description.cbSize = sizeof(description);
  description.style = style;
  description.lpfnWndProc = procedure;
  description.hInstance = instance_;
  description.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  description.hbrBackground = background;
  description.lpszClassName = name;
  // The program's icon from its resources; test programs have none.
  description.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(1));
  description.hIconSm = static_cast<HICON>(
      LoadImageA(instance_, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  classes_.emplace_back(description);
  return classes_.back().Name();
}

HFONT Context::Font(const ui::TFont& font, Scale scale) {
  auto same = [&](const ScaledFont& entry) {
    return entry.Font.Name == font.Name && entry.Font.Height == font.Height &&
           entry.Font.Bold == font.Bold && entry.At == scale;
  };
  if (auto it = std::find_if(fonts_.begin(), fonts_.end(), same); it != fonts_.end()) {
    return it->Handle.Get();
  }
  const int height = scale.Px(font.Height);
  LOGFONTA description{};
  description.lfHeight = height;
  description.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  lstrcpynA(description.lfFaceName, font.Name.c_str(), LF_FACESIZE);
  UniqueFont made(CreateFontIndirectA(&description));
  if (!made) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  // A raster font comes in a few sizes only; where it lacks the one asked for (Wine's
  // MS Sans Serif has no 18-point strike, nor most heights of a scaled display) its
  // scalable twin keeps the text's size.
  if (!HasCharacterHeight(made.Get(), height)) {
    lstrcpynA(description.lfFaceName, "Microsoft Sans Serif", LF_FACESIZE);
    description.lfOutPrecision = OUT_TT_PRECIS;
    if (UniqueFont scalable(CreateFontIndirectA(&description)); scalable) {
      made = std::move(scalable);
    }
  }
  fonts_.push_back({font, scale, std::move(made)});
  return fonts_.back().Handle.Get();
}

void Context::AddTimer(TimerPeer* timer) {
  timers_.push_back(timer);
}

void Context::RemoveTimer(TimerPeer* timer) {
  std::erase(timers_, timer);
}

LRESULT Context::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_TIMER:
      OnTimer(wparam);
      return 0;
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

void Context::OnTimer(UINT_PTR id) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [id](const TimerPeer* t) { return reinterpret_cast<UINT_PTR>(t) == id; });
  if (it != timers_.end()) {
    (*it)->Tick();
  }
}

}  // namespace win32
