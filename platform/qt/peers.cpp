// The windows of the form, the owner window, the panel and the button, and the choice of
// a peer for each kind of windowed control. Whether a form is on the taskbar and within
// reach is the taskbar policy's (taskbar.h): the form asks it.
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "peers.h"
#include "taskbar.h"
#include "tray.h"
#include "x11.h"

namespace qtbackend {

namespace {

// How long the first minimised show waits for the tray to show the icon at most: well
// inside the walk's first step (100 ms), which may end in hiding the window again.
constexpr int kIconWaitMs = 50;

}  // namespace

// ---- The form

FormWidget::FormWidget(ui::TForm& form)
    // A title and a border, and none of the caption-bar buttons.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FormWidget::changeEvent(QEvent* event) {
  // Restored by the window manager (from the taskbar): opened before it is drawn.
  if (event->type() == QEvent::WindowStateChange && isVisible() && !isMinimized()) {
    Open();
  }
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
      restored_ = false;
    } else if ((change->oldState() & Qt::WindowMinimized) != 0 && isVisible() && iconic_) {
      restored_ = true;
      iconic_ = false;
    }
  }
  if ((event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) &&
      restored_ && isActiveWindow() && OnUserRestore) {
    restored_ = false;
    OnUserRestore();
  }
}

void FormWidget::paintEvent(QPaintEvent* /*event*/) {
  Open();  // a window manager may map it without asking the program
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  PaintGraphicChildren(painter, form_);
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
  // Keys no control took: Escape leaves the window as its form says.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    UsersInput input(*this);
    form_.UserCancel();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FormWidget::closeEvent(QCloseEvent* event) {
  // A window manager that draws a close button anyway: the form decides.
  event->ignore();
  UsersInput input(*this);
  form_.UserCloseRequest();
}

void FormWidget::Open() {
  if (!Opened && OnOpen) {
    OnOpen();
  }
}

UsersInput::UsersInput(QWidget& widget) : form_(dynamic_cast<FormWidget*>(widget.window())) {
  if (form_) {
    ++form_->users_input_;
  }
}

UsersInput::UsersInput() {
  if (FormPeer* main = MainFormPeer()) {
    form_ = static_cast<FormWidget*>(main->Widget());
    ++form_->users_input_;
  }
}

UsersInput::~UsersInput() {
  if (form_) {
    --form_->users_input_;
  }
}

bool FormOpened(const QWidget& widget) {
  const auto* form = dynamic_cast<const FormWidget*>(widget.window());
  return form == nullptr || form->Opened;
}

FormPeer::FormPeer(ui::TForm& form) : form_(form), widget_(form) {
  accessible::Tie(widget_, form_);
  Context::Get().Taskbar().AddForm(*this);
  widget_.OnOpen = [this] { Open(); };
  widget_.OnUserRestore = [this] {
    // Only a window with a taskbar entry is restored from one; the program's own
    // commands are not the user's.
    if (!in_command_ && !open_ && !taskbar::KeepOffTaskbar() && !form_.Closed()) {
      Post([] { ui::Application().UserRestore(); });
    }
  };
  show_deferred_limit_.setSingleShot(true);
  show_deferred_limit_.setInterval(kIconWaitMs);
  QObject::connect(&show_deferred_limit_, &QTimer::timeout, [this] { FinishDeferredShow(); });
  Sync();
  AccessibilityChanged(form_);
}

FormPeer::~FormPeer() {
  Context::Get().Taskbar().RemoveForm(*this);
}

void FormPeer::Sync() {
  widget_.setWindowTitle(QString::fromUtf8(form_.Caption));
  const int width = form_.ClientWidth > 0 ? form_.ClientWidth : form_.Bounds().Width;
  const int height = form_.ClientHeight > 0 ? form_.ClientHeight : form_.Bounds().Height;
  if (!form_.Sizeable && width > 0 && height > 0) {
    widget_.setFixedSize(width, height);
  }
  if (widget_.Opened) {
    ApplyFont(widget_, form_);
  }
  if (!form_.Icon.Empty() && form_.Icon.Handle() != icon_) {
    icon_ = form_.Icon.Handle();
    widget_.setWindowIcon(QIcon(QPixmap::fromImage(icon_->Image())));
  }
  widget_.update();
}

void FormPeer::Invalidate(const ui::TRect& area) {
  // A label sizes itself to its text, which may reach past its bounds.
  widget_.update(QRect(area.Left, area.Top, widget_.width() - area.Left, area.Height + 8));
}

void FormPeer::AccessibilityChanged(ui::TControl& control) {
  accessible::Changed(widget_, form_, control);
}

bool FormPeer::ShowCommand(int command) {
  FinishDeferredShow();
  const bool was_visible = widget_.isVisible();
  in_command_ = true;
  widget_.ForgetRestore();
  // Whether the program has the window open (Open) or wants it out of sight (Hide, the
  // walk's end); showing it minimised at start-up or within reach changes neither.
  if (command == SW_HIDE || command == SW_MINIMIZE) {
    open_ = false;
  } else if (command != SW_SHOWMINNOACTIVE) {
    open_ = true;
  }
  switch (command) {
    case SW_HIDE:
      switch (taskbar::HideMeans(taskbar::NotificationAreaPresent(), form_.Closed(),
                                 widget_.InUsersInput())) {
        case taskbar::Means::Withdraw:
          widget_.hide();
          ReleaseBackingStore();
          break;
        case taskbar::Means::Minimise:
          widget_.showMinimized();
          break;
        case taskbar::Means::ShowWithoutFocus:
        case taskbar::Means::Nothing:
          break;
      }
      break;
    case SW_MINIMIZE:
      PrepareShow();
      widget_.showMinimized();
      break;
    case SW_SHOWMINNOACTIVE:
      // The icon first: at start-up the tray maps it only once our event loop answers
      // the tray's embedding, and a window manager busy taking the new window on delays
      // the tray too. The minimised window, which nobody looks at, follows as soon as the
      // icon is on screen; any other command shows it first, so the order is kept.
      if (!shown_before_ && Context::Get().Tray().AwaitingFirstIcon()) {
        show_deferred_ = true;
        show_deferred_limit_.start();
        Context::Get().Tray().WhenFirstIconShown(
            [widget = QPointer<FormWidget>(&widget_), this] {
              if (widget) {
                FinishDeferredShow();
              }
            });
        break;
      }
      ShowMinimisedWithoutFocus();
      break;
    default:  // SW_RESTORE, SW_SHOWNORMAL, SW_SHOWDEFAULT, SW_SHOWMAXIMIZED (of fixed size)
      PrepareShow();
      Open();
      PrepareNormalShow();
      widget_.setAttribute(Qt::WA_ShowWithoutActivating, false);
      widget_.showNormal();
      x11::Deiconify(widget_);
      if (command == SW_RESTORE) {  // brought to the front, as from its taskbar entry
        widget_.raise();
        widget_.activateWindow();
      }
      break;
  }
  in_command_ = false;
  return was_visible;
}

void FormPeer::ShowMinimisedWithoutFocus() {
  PrepareShow();
  widget_.setAttribute(Qt::WA_ShowWithoutActivating, true);
  if (taskbar::MinimisedShowMeans(taskbar::NotificationAreaPresent()) ==
      taskbar::Means::ShowWithoutFocus) {
    Open();
    widget_.showNormal();
  } else {
    widget_.showMinimized();
  }
}

void FormPeer::FinishDeferredShow() {
  if (!show_deferred_) {
    return;
  }
  show_deferred_ = false;
  show_deferred_limit_.stop();
  const bool in_command = std::exchange(in_command_, true);
  ShowMinimisedWithoutFocus();
  in_command_ = in_command;
}

void FormPeer::BringWithinReach() {
  if (!widget_.isVisible() && shown_before_ && !form_.Closed()) {
    widget_.ForgetRestore();
    PrepareShow();
    widget_.setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget_.showMinimized();
  }
}

void FormPeer::UpdateTaskbarEntry() {
  if (widget_.testAttribute(Qt::WA_WState_Created)) {
    taskbar::ApplyEntry(widget_);
  }
}

void FormPeer::BackInTray() {
  if (!open_ && widget_.isVisible() && !form_.Closed()) {
    widget_.hide();
  }
}

// On screen other than minimised for the first time: the fonts and texts that waited
// for it, the form's and every control's.
void FormPeer::Open() {
  if (widget_.Opened) {
    return;
  }
  widget_.Opened = true;
  Sync();
  SyncControls(form_);
}

void FormPeer::SyncControls(const ui::TWinControl& parent) {
  for (const ui::TControl* c : parent.Controls()) {
    if (const auto* w = dynamic_cast<const ui::TWinControl*>(c); w != nullptr && w->Peer()) {
      w->Peer()->Sync();
      SyncControls(*w);
    }
  }
}

void FormPeer::PrepareShow() {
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
    if (!watching_iconic_) {
      watching_iconic_ = true;
      x11::WatchIconic(widget_, [widget = QPointer<FormWidget>(&widget_)] {
        if (widget) {
          widget->Iconified();
        }
      });
    }
    x11::SetTitleAndBorderOnly(widget_);
    taskbar::ApplyEntry(widget_);
  }
}

// A hidden window needs no pixels of its own: its backing store (570 x 364 x 4 bytes of
// memory shared with the X server) is made again at the next paint.
void FormPeer::ReleaseBackingStore() {
  if (QBackingStore* store = widget_.backingStore(); store != nullptr) {
    store->resize(QSize(1, 1));
  }
}

void FormPeer::PrepareNormalShow() {
  if (!widget_.isVisible()) {
    x11::MapAsNormal(widget_);
  }
}

void FormPeer::OrderTabs() {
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

FormPeer* MainFormPeer() {
  ui::TForm* form = ui::Application().MainForm();
  return form != nullptr ? dynamic_cast<FormPeer*>(form->Peer()) : nullptr;
}

// ---- The owner window

bool OwnerPeer::ShowCommand(int command) {
  const bool was = visible_;
  visible_ = command != SW_HIDE;
  return was;
}

namespace {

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
      UsersInput input(*this);
      button_.Click();
    });
  }
  void Sync() { setText(QString::fromUtf8(button_.Caption())); }

 protected:
  // Return presses a focused button as Space does.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (hasFocus()) {
      QPainter painter(this);
      DrawFocusRing(painter, rect().adjusted(3, 3, -3, -3));
    }
  }

 private:
  ui::TButton& button_;
};

}  // namespace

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
    return MakeListPeer(*list);
  }
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    return MakeChild<ButtonWidget>(*button);
  }
  if (auto* calendar = dynamic_cast<TCalendar*>(&control)) {
    return MakeCalendarPeer(*calendar);
  }
  throw std::logic_error("no window for this kind of control");
}

std::unique_ptr<WindowPeer> CreateOwnerWindowPeer(TApplication& /*application*/) {
  qtbackend::EnsureApplication();
  return std::make_unique<qtbackend::OwnerPeer>();
}

}  // namespace ui::backend
