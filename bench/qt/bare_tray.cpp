// The yardstick for the Linux program's figures: a bare Qt program that shows one
// notification-area icon and nothing else.
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setBrush(QColor(0xD0, 0xD0, 0xD0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
  }
  QSystemTrayIcon icon{QIcon(picture)};
  icon.setToolTip(QStringLiteral("bare tray program"));
  icon.show();
  return QApplication::exec();
}
