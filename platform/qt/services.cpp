// Message windows, timers, icons, the popup menu, the message box, the clocks, the event
// loop and the Windows-named input calls, on Qt.
#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "backend.h"
#include "context.h"
#include "x11.h"

namespace qtbackend {

namespace {

bool g_quit_requested = false;
bool g_loop_ended = false;

// Not a window of the desktop at all: the handle a component's messages are sent to.
class MessagePeer final : public ui::backend::MessageWindowPeer, public HWND__ {
 public:
  explicit MessagePeer(ui::TMessageWindow& window) : window_(window) {}
  HWND Handle() const override { return const_cast<MessagePeer*>(this); }
  bool ShowCommand(int /*command*/) override { return false; }
  ui::TMessageWindow* MessageWindow() override { return &window_; }

 private:
  ui::TMessageWindow& window_;
};

class TimerPeer final : public ui::backend::TimerPeer {
 public:
  explicit TimerPeer(ui::TTimer& timer) {
    QObject::connect(&timer_, &QTimer::timeout, [&timer] { timer.Tick(); });
  }
  void Start(unsigned milliseconds) override {
    // The animation needs its steps on time; the hourly refresh may be batched with
    // other wake-ups of the system (within Qt's 5 % of coarse timers).
    timer_.setTimerType(milliseconds <= 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.start(static_cast<int>(milliseconds));
  }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

// Where the menu goes: beside the cursor, never under it, so that the second press of a
// double-click that opened it cannot land on an item; flipped where the screen ends.
QPoint BesidePoint(const QPoint& cursor, const QSize& size) {
  QScreen* screen = QGuiApplication::screenAt(cursor);
  const QRect area = (screen != nullptr ? screen : QGuiApplication::primaryScreen())->geometry();
  int x = cursor.x() + 1;
  int y = cursor.y() + 1;
  if (x + size.width() > area.right() + 1) {
    x = cursor.x() - size.width() - 1;
  }
  if (y + size.height() > area.bottom() + 1) {
    y = cursor.y() - size.height() - 1;
  }
  return {std::max(area.left(), x), std::max(area.top(), y)};
}

}  // namespace

bool EventLoopEnded() {
  return g_loop_ended;
}

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<MessageWindowPeer> CreateMessageWindowPeer(TMessageWindow& window) {
  return std::make_unique<qtbackend::MessagePeer>(window);
}

std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) {
  qtbackend::EnsureApplication();
  return std::make_unique<qtbackend::TimerPeer>(timer);
}

HICON CreateIconHandle(const IconImage& image) {
  if (image.Empty()) {
    return nullptr;
  }
  auto icon = std::make_unique<HICON__>();
  // 0xAARRGGBB, top row first: the layout of QImage's ARGB32.
  icon->Image = QImage(reinterpret_cast<const uchar*>(image.Argb.data()), image.Width, image.Height,
                       image.Width * 4, QImage::Format_ARGB32)
                    .copy();
  return icon.release();
}

void DestroyIconHandle(HICON icon) {
  std::unique_ptr<HICON__> owned(icon);
}

int TrackPopupMenu(TPopupMenu& menu, int x, int y) {
  qtbackend::EnsureApplication();
  QMenu popup;
  std::map<QAction*, int> index;
  const auto& items = menu.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->IsSeparator()) {
      popup.addSeparator();
    } else {
      index[popup.addAction(QString::fromUtf8(items[i]->Caption))] = static_cast<int>(i);
    }
  }
  popup.ensurePolished();
  QAction* chosen = popup.exec(qtbackend::BesidePoint(QPoint(x, y), popup.sizeHint()));
  const auto found = index.find(chosen);
  return found != index.end() ? found->second : -1;
}

int MessageBox(std::string_view text, std::string_view caption, UINT flags) {
  qtbackend::EnsureApplication();
  const QMessageBox::Icon icon =
      (flags & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
  // Over the window it concerns when that is on screen, as the program's own dialog.
  QWidget* over = QApplication::activeWindow();
  if (over == nullptr || !over->isVisible()) {
    over = nullptr;
  }
  QMessageBox box(icon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, over);
  box.winId();
  qtbackend::x11::SetSkipTaskbar(box, qtbackend::KeepOffTaskbar());
  // Modal, with its own loop: timers keep ticking meanwhile.
  box.exec();
  return 1;  // IDOK
}

CalendarDate Today() {
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

void RunEventLoop(TApplication& /*application*/) {
  qtbackend::EnsureApplication();
  if (!qtbackend::g_quit_requested) {
    QApplication::exec();
  }
  qtbackend::g_loop_ended = true;
}

void QuitEventLoop() {
  qtbackend::g_quit_requested = true;
  // Ends the nested loops too: a menu or a message box that is open.
  QCoreApplication::exit(0);
}

}  // namespace ui::backend

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr || QCoreApplication::instance() == nullptr) {
    return 0;
  }
  const QPoint at = QCursor::pos();
  point->x = at.x();
  point->y = at.y();
  return 1;
}

SHORT GetKeyState(int virtual_key) {
  if (QCoreApplication::instance() == nullptr) {
    return 0;
  }
  const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
  Qt::KeyboardModifier wanted = Qt::NoModifier;
  switch (virtual_key) {
    case VK_SHIFT:
      wanted = Qt::ShiftModifier;
      break;
    case VK_CONTROL:
      wanted = Qt::ControlModifier;
      break;
    case VK_MENU:
      wanted = Qt::AltModifier;
      break;
    default:
      return 0;
  }
  return (down & wanted) != 0 ? static_cast<SHORT>(-0x8000) : 0;
}

LRESULT DefWindowProcA(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  return 0;
}

UINT RegisterWindowMessageA(const char* name) {
  // Numbers from the range the desktop keeps for registered messages.
  static std::map<std::string, UINT> numbers;
  if (name == nullptr) {
    return 0;
  }
  const auto [it, added] = numbers.try_emplace(name, static_cast<UINT>(0xC000 + numbers.size()));
  return it->second;
}
