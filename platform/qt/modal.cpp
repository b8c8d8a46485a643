// The modal loops that the components open: the popup menu and the message box.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <map>
#include <memory>

#include "backend.h"
#include "context.h"
#include "taskbar.h"
#include "tray.h"
#include "x11.h"

namespace qtbackend {

namespace {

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

bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A Wayland popup must hang from a surface of ours and is placed relative to it; the
// desktop tells a client nothing about screen positions. Our shown window when there is
// one; else a tiny anchor surface of its own, which the compositor places (a fixed size
// keeps tiling compositors from tiling it) and which goes with the menu.
class MenuAnchor {
 public:
  MenuAnchor() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && !window->isMinimized() &&
          (window->windowFlags() & Qt::WindowType_Mask) == Qt::Window) {
        over_ = window;
        if (window->isActiveWindow()) {
          break;
        }
      }
    }
    if (over_ == nullptr) {
      own_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
      own_->setAttribute(Qt::WA_TranslucentBackground);
      own_->setFixedSize(1, 1);
      own_->show();
      // The popup needs its parent mapped; the compositor answers within a few frames.
      QElapsedTimer waited;
      waited.start();
      while (!own_->windowHandle()->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      }
      over_ = own_.get();
    }
  }
  QWidget* Widget() const { return over_; }
  // In the anchor's coordinates, as Qt passes them to the compositor: at the pointer when
  // it is over our window, else at the window's corner.
  QPoint Position() const {
    const QPoint local = over_->mapFromGlobal(QCursor::pos());
    return over_->mapToGlobal(over_->rect().contains(local) ? local : QPoint(0, 0));
  }

 private:
  QWidget* over_ = nullptr;
  std::unique_ptr<QWidget> own_;
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

int RunPopupMenu(TPopupMenu& menu, int x, int y) {
  qtbackend::EnsureApplication();
  qtbackend::tray::NotificationArea& area = qtbackend::Context::Get().Tray();
  // Opened from an icon: that icon's menu, for the hosts that draw it themselves.
  area.MenuOpening(menu);
  // A press on the icon while its menu is open: where no grab swallows it (a Wayland
  // host's press, a StatusNotifierItem activation), it closes the menu, as a press outside
  // the menu does on X11, instead of opening a second one over it.
  qtbackend::Context& context = qtbackend::Context::Get();
  if (QMenu* open = context.OpenMenu(); open != nullptr) {
    open->close();  // nothing yet while it waits for its anchor: that press is dropped
    return -1;
  }
  std::unique_ptr<qtbackend::MenuAnchor> anchor;  // outlives the menu, its child
  QMenu popup;
  context.SetOpenMenu(&popup);
  if (qtbackend::OnWayland()) {
    anchor = std::make_unique<qtbackend::MenuAnchor>();
    popup.setParent(anchor->Widget(), popup.windowFlags());
  }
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
  // On X11 at the screen point the component asks for, or the one a host gave with its
  // press (at its icon) where that is on a screen; on Wayland the compositor keeps the
  // popup on screen.
  QPoint at(x, y);
  if (const auto host_point = area.PopupPoint();
      host_point && *host_point != QPoint(0, 0) && QGuiApplication::screenAt(*host_point)) {
    at = *host_point;
  }
  QAction* chosen =
      popup.exec(anchor ? anchor->Position() : qtbackend::BesidePoint(at, popup.sizeHint()));
  context.SetOpenMenu(nullptr);
  const auto found = index.find(chosen);
  return found != index.end() ? found->second : -1;
}

int RunMessageBox(std::string_view text, std::string_view caption, UINT flags) {
  qtbackend::EnsureApplication();
  const QMessageBox::Icon icon =
      (flags & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
  // Over the window it concerns when that is on screen, as the program's own dialog.
  QWidget* over = QApplication::activeWindow();
  if (over == nullptr || !over->isVisible()) {
    over = nullptr;
  }
  const QPointer<QWidget> kept(over);  // it may go during the box's loop
  QMessageBox box(icon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok, over);
  box.winId();
  qtbackend::taskbar::ApplyEntry(box);
  // Modal, with its own loop: timers keep ticking meanwhile.
  box.exec();
  // The window it was over gets the keyboard back, and in it the control that had it, as
  // the owner of a closed message box does on Windows: a window manager may not give it.
  if (kept != nullptr && kept->isVisible()) {
    kept->activateWindow();
  }
  return 1;  // IDOK
}

}  // namespace ui::backend
