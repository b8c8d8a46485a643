// The month grid: a row of day names over six weeks, drawn from TCalendar's grid model
// in the geometry every backend shares; the user picks a day of the month shown.
#include <QKeyEvent>
#include <QPainter>

#include "calendar_grid.h"
#include "peers.h"

namespace qtbackend {

namespace {

class CalendarWidget final : public QWidget {
 public:
  CalendarWidget(ui::TCalendar& calendar, QWidget* parent) : QWidget(parent), calendar_(calendar) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void Sync() {
    update();
    // A reader hears the new day selected, as a user sees it.
    const ui::CalendarDate now = calendar_.Date();
    if (now != shown_) {
      const bool same_month = now.Year == shown_.Year && now.Month == shown_.Month;
      shown_ = now;
      accessible::CalendarDayChanged(*this, calendar_, same_month ? old_day_ : 0);
    }
    old_day_ = now.Day;
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const QPalette& pal = palette();
    const ui::CalendarGrid grid = Grid();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    for (int c = 0; c < ui::CalendarGrid::kColumns; ++c) {
      const QRect cell = Inner(grid.HeaderCell(c), c, -1);
      painter.fillRect(cell, pal.color(QPalette::Button));
      painter.setPen(pal.color(QPalette::ButtonText));
      painter.drawText(cell, Qt::AlignCenter, QString::fromStdString(calendar_.DayName(c)));
    }
    for (int r = 0; r < ui::CalendarGrid::kRows; ++r) {
      for (int c = 0; c < ui::CalendarGrid::kColumns; ++c) {
        const int day = calendar_.CellDay(r, c);
        if (day == 0) {
          continue;
        }
        const QRect cell = Inner(grid.Cell(r, c), c, r);
        QColor ink = pal.color(QPalette::Text);
        const bool selected = day == calendar_.Day();
        if (selected) {
          painter.fillRect(cell, pal.color(QPalette::Active, QPalette::Highlight));
          ink = pal.color(QPalette::Active, QPalette::HighlightedText);
        }
        if (calendar_.IsToday(day)) {
          painter.setPen(kTodayFrame);
          painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        if (selected && hasFocus()) {
          DrawFocusRing(painter, cell.adjusted(1, 1, -1, -1));
        }
        painter.setPen(ink);
        painter.drawText(cell, Qt::AlignCenter, QString::number(day));
      }
    }
    // Grid lines on the last pixel of each cell but the outer ones, as a grid control
    // draws them.
    painter.setPen(pal.color(QPalette::Mid));
    for (int c = 0; c + 1 < ui::CalendarGrid::kColumns; ++c) {
      const ui::TRect cell = grid.HeaderCell(c);
      const int x = cell.Left + cell.Width - 1;
      painter.drawLine(x, 0, x, height() - 1);
    }
    for (int r = -1; r + 1 < ui::CalendarGrid::kRows; ++r) {
      const ui::TRect cell = r < 0 ? grid.HeaderCell(0) : grid.Cell(r, 0);
      const int y = cell.Top + cell.Height - 1;
      painter.drawLine(0, y, width() - 1, y);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
      return;
    }
    const QPoint at = event->position().toPoint();
    if (const auto hit = Grid().HitTest(at.x(), at.y()); hit.Found) {
      UsersInput input(*this);
      calendar_.UserClickCell(hit.Row, hit.Column);
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    ui::CalendarKey key;
    switch (event->key()) {
      case Qt::Key_Left:
        key = ui::CalendarKey::Left;
        break;
      case Qt::Key_Right:
        key = ui::CalendarKey::Right;
        break;
      case Qt::Key_Up:
        key = ui::CalendarKey::Up;
        break;
      case Qt::Key_Down:
        key = ui::CalendarKey::Down;
        break;
      case Qt::Key_Home:
        key = ui::CalendarKey::Home;
        break;
      case Qt::Key_End:
        key = ui::CalendarKey::End;
        break;
      default:
        QWidget::keyPressEvent(event);
        return;
    }
    UsersInput input(*this);
    calendar_.UserKey(key);
  }

  void focusInEvent(QFocusEvent* /*event*/) override {
    update();
    accessible::CalendarFocused(*this, calendar_);
  }
  void focusOutEvent(QFocusEvent* /*event*/) override { update(); }

 private:
  // Today's day in the month shown is framed, as on the other desktop.
  static constexpr QColor kTodayFrame{0xC0, 0, 0};

  ui::CalendarGrid Grid() const { return ui::CalendarGrid::For(width(), height()); }
  // A cell without the grid line on its last column and row (row -1: the day names).
  static QRect Inner(const ui::TRect& cell, int column, int row) {
    const int right = column + 1 < ui::CalendarGrid::kColumns ? 1 : 0;
    const int bottom = row + 1 < ui::CalendarGrid::kRows ? 1 : 0;
    return {cell.Left, cell.Top, cell.Width - right, cell.Height - bottom};
  }

  ui::TCalendar& calendar_;
  ui::CalendarDate shown_{};
  int old_day_ = 0;
};

}  // namespace

std::unique_ptr<ui::backend::WindowPeer> MakeCalendarPeer(ui::TCalendar& calendar) {
  return MakeChild<CalendarWidget>(calendar);
}

}  // namespace qtbackend
