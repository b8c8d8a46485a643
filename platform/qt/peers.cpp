// The windows of the controls: the form, the owner window, and the panel, list, button
// and calendar inside a form. One wiring function per kind: CreateWindowPeer.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "backend.h"
#include "context.h"
#include "painting.h"
#include "x11.h"

namespace qtbackend {

namespace {

// ---- Handles

class Peer : public ui::backend::WindowPeer, public HWND__ {
 public:
  HWND Handle() const override { return const_cast<Peer*>(this); }
};

QWidget* ParentWidget(const ui::TControl& control) {
  ui::TWinControl* parent = control.Parent();
  if (parent == nullptr || parent->Peer() == nullptr) {
    return nullptr;
  }
  return static_cast<Peer*>(parent->Peer())->Widget();
}

void ApplyFont(QWidget& widget, const ui::TControl& control) {
  const QFont font = FontOf(control.Font());
  if (widget.font() != font) {
    widget.setFont(font);
  }
}

// ---- The form

class FormWidget final : public QWidget {
 public:
  explicit FormWidget(ui::TForm& form)
      // A title and a border, and none of the caption-bar buttons.
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    PaintGraphicChildren(painter, form_);
  }
  void closeEvent(QCloseEvent* event) override {
    // A window manager that draws a close button anyway: the form decides.
    event->ignore();
    UserInputScope input;
    form_.UserCloseRequest();
  }

 private:
  ui::TForm& form_;
};

class FormPeer;
std::vector<FormPeer*> g_forms;
constexpr int kTrayGraceMs = 3000;

class FormPeer final : public Peer {
 public:
  explicit FormPeer(ui::TForm& form) : form_(form), widget_(form) {
    g_forms.push_back(this);
    Sync();
  }
  ~FormPeer() override { std::erase(g_forms, this); }

  QWidget* Widget() override { return &widget_; }

  void Sync() override {
    widget_.setWindowTitle(QString::fromUtf8(form_.Caption));
    const int width = form_.ClientWidth > 0 ? form_.ClientWidth : form_.Bounds().Width;
    const int height = form_.ClientHeight > 0 ? form_.ClientHeight : form_.Bounds().Height;
    if (!form_.Sizeable && width > 0 && height > 0) {
      widget_.setFixedSize(width, height);
    }
    ApplyFont(widget_, form_);
    if (!form_.Icon.Empty() && form_.Icon.Handle() != icon_) {
      icon_ = form_.Icon.Handle();
      widget_.setWindowIcon(QIcon(QPixmap::fromImage(icon_->Image)));
    }
    widget_.update();
  }

  void Invalidate(const ui::TRect& area) override {
    // A label sizes itself to its text, which may reach past its bounds.
    widget_.update(QRect(area.Left, area.Top, widget_.width() - area.Left, area.Height + 8));
  }

  bool ShowCommand(int command) override {
    const bool was_visible = widget_.isVisible();
    // Without a notification area nothing would lead back to a hidden window.
    const bool keep_reachable = !NotificationAreaPresent();
    switch (command) {
      case SW_HIDE:
        if (!keep_reachable || form_.Closed()) {
          widget_.hide();
        } else if (UserInputScope::Active()) {
          widget_.showMinimized();
        }
        break;
      case SW_MINIMIZE:
        PrepareShow();
        widget_.showMinimized();
        break;
      case SW_SHOWMINNOACTIVE:
        PrepareShow();
        widget_.setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (keep_reachable) {
          widget_.showNormal();
        } else {
          widget_.showMinimized();
        }
        break;
      case SW_RESTORE:
        PrepareShow();
        widget_.setAttribute(Qt::WA_ShowWithoutActivating, false);
        widget_.showNormal();
        widget_.raise();
        widget_.activateWindow();
        break;
      default:  // SW_SHOWNORMAL, SW_SHOWDEFAULT, SW_SHOWMAXIMIZED (the form is of fixed size)
        PrepareShow();
        widget_.setAttribute(Qt::WA_ShowWithoutActivating, false);
        widget_.showNormal();
        break;
    }
    return was_visible;
  }

  // The notification area went for good while the window was hidden in it: put the
  // window where the taskbar leads back to it, as at a start-up without a tray.
  void BringWithinReach() {
    if (!widget_.isVisible() && shown_before_ && !form_.Closed()) {
      PrepareShow();
      widget_.setAttribute(Qt::WA_ShowWithoutActivating, true);
      widget_.showMinimized();
    }
  }

  void UpdateTaskbarEntry() {
    if (widget_.testAttribute(Qt::WA_WState_Created)) {
      x11::SetSkipTaskbar(widget_, KeepOffTaskbar());
    }
  }

 private:
  void PrepareShow() {
    if (!shown_before_) {
      shown_before_ = true;
      if (form_.CenterOnFirstShow) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = widget_.size();
        widget_.move(screen.left() + (screen.width() - size.width()) / 2,
                     screen.top() + (screen.height() - size.height()) / 2);
      }
      OrderTabs();
    }
    // Before every mapping: the window manager drops the state of a withdrawn window.
    if (!widget_.isVisible()) {
      widget_.winId();
      x11::SetSkipTaskbar(widget_, KeepOffTaskbar());
    }
  }

  void OrderTabs() {
    std::vector<const ui::TWinControl*> children;
    for (const ui::TControl* c : form_.Controls()) {
      if (const auto* w = dynamic_cast<const ui::TWinControl*>(c);
          w != nullptr && w->Peer() != nullptr) {
        children.push_back(w);
      }
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const auto* a, const auto* b) { return a->TabOrder < b->TabOrder; });
    for (std::size_t i = 1; i < children.size(); ++i) {
      QWidget::setTabOrder(static_cast<Peer*>(children[i - 1]->Peer())->Widget(),
                           static_cast<Peer*>(children[i]->Peer())->Widget());
    }
  }

  ui::TForm& form_;
  FormWidget widget_;
  HICON icon_ = nullptr;
  bool shown_before_ = false;
};

// ---- The owner window: never on screen here; it carries the program's extended style.

class OwnerPeer final : public Peer {
 public:
  void Sync() override {}
  void Invalidate(const ui::TRect& /*area*/) override {}
  bool ShowCommand(int command) override {
    const bool was = visible_;
    visible_ = command != SW_HIDE;
    return was;
  }

 private:
  bool visible_ = false;
};

// ---- Windowed controls inside a form

template <class W, class C>
class ChildPeer : public Peer {
 public:
  explicit ChildPeer(C& control)
      : control_(control), widget_(new W(control, ParentWidget(control))) {}
  ~ChildPeer() override { delete widget_.data(); }

  QWidget* Widget() override { return widget_.data(); }

  void Sync() override {
    const ui::TRect& b = control_.Bounds();
    widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
    ApplyFont(*widget_, control_);
    widget_->Sync();
    widget_->setVisible(control_.Visible());
  }
  void Invalidate(const ui::TRect& area) override {
    widget_->update(area.Left, area.Top, area.Width, area.Height);
  }

  bool ShowCommand(int command) override {
    const bool was = widget_->isVisible();
    widget_->setVisible(command != SW_HIDE);
    return was;
  }

 protected:
  C& control_;
  // The parent widget deletes its children: never delete one twice.
  QPointer<W> widget_;
};

class PanelWidget final : public QWidget {
 public:
  PanelWidget(ui::TPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void Sync() { update(); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), ColorOf(panel_.Color, palette()));
    QRect edge = rect();
    Bevel(painter, edge, panel_.BevelOuter);
    Bevel(painter, edge, panel_.BevelInner);
    PaintGraphicChildren(painter, panel_);
  }

 private:
  // One pixel of light and shadow; raised is lit from the top left, lowered the reverse.
  void Bevel(QPainter& painter, QRect& edge, ui::TBevelCut cut) {
    if (cut == ui::TBevelCut::None) {
      return;
    }
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor top_left = cut == ui::TBevelCut::Raised ? light : dark;
    const QColor bottom_right = cut == ui::TBevelCut::Raised ? dark : light;
    painter.setPen(top_left);
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(bottom_right);
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
    edge.adjust(1, 1, -1, -1);
  }

  ui::TPanel& panel_;
};

class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(ui::TButton& button, QWidget* parent) : QPushButton(parent), button_(button) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, [this] {
      UserInputScope input;
      button_.Click();
    });
  }
  void Sync() { setText(QString::fromUtf8(button_.Caption())); }

 private:
  ui::TButton& button_;
};

// Rows of the list's own height, whatever the font would ask for.
class RowDelegate final : public QStyledItemDelegate {
 public:
  explicit RowDelegate(const int& height, QObject* parent)
      : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  const int& height_;
};

class ListWidget final : public QListWidget {
 public:
  ListWidget(ui::TListBox& list, QWidget* parent) : QListWidget(parent), list_(list) {
    setItemDelegate(new RowDelegate(row_height_, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The selection keeps its colour when the list loses the focus, as list boxes do.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
  }

  void Sync() {
    row_height_ = list_.ItemHeight > 0 ? list_.ItemHeight : 13;
    if (shown_ != list_.Items()) {
      shown_ = list_.Items();
      clear();
      QStringList texts;
      texts.reserve(static_cast<qsizetype>(shown_.size()));
      for (const std::string& s : shown_) {
        texts.push_back(QString::fromUtf8(s));
      }
      addItems(texts);
    }
    const QSignalBlocker quiet(this);
    if (list_.ItemIndex() < 0) {
      clearSelection();
      setCurrentRow(-1);
    } else if (currentRow() != list_.ItemIndex() || selectedItems().isEmpty()) {
      setCurrentRow(list_.ItemIndex());
      scrollToItem(item(list_.ItemIndex()), QAbstractItemView::EnsureVisible);
    }
  }

 protected:
  // Selection is the control's: the widget reports what the user chose and shows the
  // result of it, and never selects by itself.
  void mousePressEvent(QMouseEvent* event) override {
    const QModelIndex at = indexAt(event->position().toPoint());
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && at.isValid()) {
      Choose(at.row());
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseMoveEvent(QMouseEvent* /*event*/) override {}
  void mouseReleaseEvent(QMouseEvent* /*event*/) override {}

  void keyPressEvent(QKeyEvent* event) override {
    const int count = list_.Count();
    const int page = std::max(1, viewport()->height() / std::max(1, row_height_) - 1);
    const int at = list_.ItemIndex();
    int to = -2;
    switch (event->key()) {
      case Qt::Key_Up:
        to = std::max(0, at - 1);
        break;
      case Qt::Key_Down:
        to = std::min(count - 1, at + 1);
        break;
      case Qt::Key_PageUp:
        to = std::max(0, at - page);
        break;
      case Qt::Key_PageDown:
        to = std::min(count - 1, at + page);
        break;
      case Qt::Key_Home:
        to = 0;
        break;
      case Qt::Key_End:
        to = count - 1;
        break;
      default:
        if (!event->text().isEmpty() && event->text()[0].isPrint()) {
          to = NextStartingWith(event->text()[0], at);
        } else {
          QAbstractScrollArea::keyPressEvent(event);
          return;
        }
    }
    if (to >= 0 && to < count) {
      Choose(to);
    }
  }

 private:
  void Choose(int row) {
    UserInputScope input;
    list_.UserSelect(row);
  }

  int NextStartingWith(QChar c, int after) const {
    const int count = list_.Count();
    for (int i = 1; i <= count; ++i) {
      const int row = (after + i) % count;
      const QString text = QString::fromUtf8(list_.Items()[static_cast<std::size_t>(row)]);
      if (text.startsWith(c, Qt::CaseInsensitive)) {
        return row;
      }
    }
    return -2;
  }

  ui::TListBox& list_;
  std::vector<std::string> shown_;
  int row_height_ = 13;
};

// A month grid drawn from the control's model: a row of day names over six weeks.
class CalendarWidget final : public QWidget {
 public:
  CalendarWidget(ui::TCalendar& calendar, QWidget* parent) : QWidget(parent), calendar_(calendar) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void Sync() { update(); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    const int rows = ui::TCalendar::kRows + 1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < ui::TCalendar::kColumns; ++c) {
        const QRect cell = Cell(r, c);
        QString text;
        QColor ink = pal.color(QPalette::Text);
        if (r == 0) {
          painter.fillRect(cell, pal.color(QPalette::Button));
          text = QString::fromStdString(calendar_.DayName(c));
          ink = pal.color(QPalette::ButtonText);
        } else if (const int day = calendar_.CellDay(r - 1, c); day > 0) {
          text = QString::number(day);
          if (day == calendar_.Day()) {
            painter.fillRect(cell, pal.color(QPalette::Active, QPalette::Highlight));
            ink = pal.color(QPalette::Active, QPalette::HighlightedText);
            if (hasFocus()) {
              painter.setPen(QPen(ink, 1, Qt::DotLine));
              painter.drawRect(cell.adjusted(1, 1, -2, -2));
            }
          }
        }
        painter.setPen(ink);
        painter.drawText(cell, Qt::AlignCenter, text);
      }
    }
    // Grid lines between the cells, as a grid control draws them.
    painter.setPen(pal.color(QPalette::Mid));
    for (int c = 1; c < ui::TCalendar::kColumns; ++c) {
      const int x = Cell(0, c).left() - 1;
      painter.drawLine(x, 0, x, height() - 1);
    }
    for (int r = 1; r < rows; ++r) {
      const int y = Cell(r, 0).top() - 1;
      painter.drawLine(0, y, width() - 1, y);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
      return;
    }
    const QPoint at = event->position().toPoint();
    for (int r = 1; r <= ui::TCalendar::kRows; ++r) {
      for (int c = 0; c < ui::TCalendar::kColumns; ++c) {
        if (Cell(r, c).contains(at)) {
          UserInputScope input;
          calendar_.UserClickCell(r - 1, c);
          return;
        }
      }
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
    UserInputScope input;
    calendar_.UserKey(key);
  }

  void focusInEvent(QFocusEvent* /*event*/) override { update(); }
  void focusOutEvent(QFocusEvent* /*event*/) override { update(); }

 private:
  // The cells share the width and height out evenly; the grid lines lie between them.
  QRect Cell(int row, int column) const {
    const int rows = ui::TCalendar::kRows + 1;
    const int x0 = column * width() / ui::TCalendar::kColumns;
    const int x1 = (column + 1) * width() / ui::TCalendar::kColumns;
    const int y0 = row * height() / rows;
    const int y1 = (row + 1) * height() / rows;
    return {x0, y0, x1 - x0 - (column + 1 < ui::TCalendar::kColumns ? 1 : 0),
            y1 - y0 - (row + 1 < rows ? 1 : 0)};
  }

  ui::TCalendar& calendar_;
};

class GenericWidget final : public QWidget {
 public:
  GenericWidget(ui::TWinControl& control, QWidget* parent) : QWidget(parent), control_(control) {}
  void Sync() { update(); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    PaintGraphicChildren(painter, control_);
  }

 private:
  ui::TWinControl& control_;
};

template <class W, class C>
std::unique_ptr<ui::backend::WindowPeer> MakeChild(C& control) {
  auto peer = std::make_unique<ChildPeer<W, C>>(control);
  peer->Sync();
  return peer;
}

}  // namespace

bool KeepOffTaskbar() {
  HWND__* owner = Lookup(ui::Application().Handle());
  const bool tool_window = owner != nullptr && (owner->ExStyle & WS_EX_TOOLWINDOW) != 0;
  return tool_window && NotificationAreaPresent();
}

void UpdateTaskbarEntries() {
  for (FormPeer* form : g_forms) {
    form->UpdateTaskbarEntry();
  }
}

void NotificationAreaChanged() {
  UpdateTaskbarEntries();
  if (NotificationAreaPresent()) {
    return;
  }
  // A tray that restarts is back within moments; one that stays away leaves a hidden
  // program unreachable. Only armed while there is no tray: no wake-ups otherwise.
  static QTimer grace;
  grace.setSingleShot(true);
  grace.setInterval(kTrayGraceMs);
  static const auto connection = QObject::connect(&grace, &QTimer::timeout, [] {
    if (NotificationAreaPresent() || !ui::Application().MainForm()) {
      return;
    }
    if (auto* peer = static_cast<FormPeer*>(ui::Application().MainForm()->Peer())) {
      peer->BringWithinReach();
    }
  });
  grace.start();
}

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<WindowPeer> CreateWindowPeer(TWinControl& control) {
  using namespace qtbackend;
  EnsureApplication();
  if (auto* form = dynamic_cast<TForm*>(&control)) {
    return std::make_unique<FormPeer>(*form);
  }
  if (auto* panel = dynamic_cast<TPanel*>(&control)) {
    return MakeChild<PanelWidget>(*panel);
  }
  if (auto* list = dynamic_cast<TListBox*>(&control)) {
    return MakeChild<ListWidget>(*list);
  }
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    return MakeChild<ButtonWidget>(*button);
  }
  if (auto* calendar = dynamic_cast<TCalendar*>(&control)) {
    return MakeChild<CalendarWidget>(*calendar);
  }
  return MakeChild<GenericWidget>(control);
}

std::unique_ptr<WindowPeer> CreateOwnerWindowPeer(TApplication& /*application*/) {
  qtbackend::EnsureApplication();
  return std::make_unique<qtbackend::OwnerPeer>();
}

}  // namespace ui::backend

BOOL ShowWindow(HWND window, int command) {
  qtbackend::EnsureApplication();
  HWND__* handle = qtbackend::Lookup(window);
  return handle != nullptr && handle->ShowCommand(command) ? 1 : 0;
}

LONG GetWindowLongA(HWND window, int index) {
  HWND__* handle = qtbackend::Lookup(window);
  return handle != nullptr && index == GWL_EXSTYLE ? handle->ExStyle : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  HWND__* handle = qtbackend::Lookup(window);
  if (handle == nullptr || index != GWL_EXSTYLE) {
    return 0;
  }
  const LONG old = handle->ExStyle;
  handle->ExStyle = value;
  qtbackend::UpdateTaskbarEntries();
  return old;
}
