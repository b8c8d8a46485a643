// The modal loops that the components open: the popup menu and the message box.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <map>

#include "backend.h"
#include "context.h"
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

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

int RunPopupMenu(TPopupMenu& menu, int x, int y) {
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
  qtbackend::x11::SetSkipTaskbar(box, qtbackend::KeepOffTaskbar());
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
