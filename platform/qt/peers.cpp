// The windows of the form, the owner window, the panel and the button, the taskbar
// policy of the forms, and the choice of a peer for each kind of windowed control.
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
#include <vector>

#include "peers.h"
#include "wayland.h"
#include "x11.h"

namespace qtbackend {

namespace {

constexpr int kTrayGraceMs = 3000;

// ---- The form

class FormWidget final : public QWidget {
 public:
  explicit FormWidget(ui::TForm& form)
      // A title and a border, and none of the caption-bar buttons.
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The window is on screen other than minimised for the first time (FormOpened).
  bool Opened = false;
  std::function<void()> OnOpen;

  // Called when the user brings the window back from minimised through the window
  // manager (its taskbar entry, the overview): restored and activated after the window
  // manager had it iconic. One that will not minimise the window shows it instead, which
  // is not the user's doing.
  std::function<void()> OnUserRestore;
  // The program shows or minimises the window itself: what came before is not the user's.
  void ForgetRestore() { restored_ = false; iconic_ = false; }
  void Iconified() { iconic_ = true; }

 protected:
  void changeEvent(QEvent* event) override {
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
  void paintEvent(QPaintEvent* /*event*/) override {
    Open();  // a window manager may map it without asking the program
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    PaintGraphicChildren(painter, form_);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keys no control took: Escape leaves the window as its form says.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      UserInputScope input;
      form_.UserCancel();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // A window manager that draws a close button anyway: the form decides.
    event->ignore();
    UserInputScope input;
    form_.UserCloseRequest();
  }

 private:
  void Open() {
    if (!Opened && OnOpen) {
      OnOpen();
    }
  }

  ui::TForm& form_;
  bool restored_ = false;
  bool iconic_ = false;
};

}  // namespace

bool FormOpened(const QWidget& widget) {
  const auto* form = dynamic_cast<const FormWidget*>(widget.window());
  return form == nullptr || form->Opened;
}

class FormPeer final : public Peer {
 public:
  explicit FormPeer(ui::TForm& form) : form_(form), widget_(form) {
    accessible::Tie(widget_, form_);
    Context::Get().Forms().push_back(this);
    widget_.OnOpen = [this] { Open(); };
    widget_.OnUserRestore = [this] {
      // Only a window with a taskbar entry is restored from one; the program's own
      // commands are not the user's.
      if (!in_command_ && !open_ && !KeepOffTaskbar() && !form_.Closed()) {
        Post([] { ui::Application().UserRestore(); });
      }
    };
    Sync();
    AccessibilityChanged(form_);
  }
  ~FormPeer() override { std::erase(Context::Get().Forms(), this); }

  QWidget* Widget() override { return &widget_; }

  void Sync() override {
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

  void Invalidate(const ui::TRect& area) override {
    // A label sizes itself to its text, which may reach past its bounds.
    widget_.update(QRect(area.Left, area.Top, widget_.width() - area.Left, area.Height + 8));
  }

  void AccessibilityChanged(ui::TControl& control) override {
    accessible::Changed(widget_, form_, control);
  }

  bool ShowCommand(int command) override {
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
    // Without a notification area nothing would lead back to a hidden window.
    const bool keep_reachable = !NotificationAreaPresent();
    switch (command) {
      case SW_HIDE:
        if (!keep_reachable || form_.Closed()) {
          widget_.hide();
          ReleaseBackingStore();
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
          Open();
          widget_.showNormal();
        } else {
          widget_.showMinimized();
        }
        break;
      case SW_RESTORE:
        PrepareShow();
        Open();
        PrepareNormalShow();
        widget_.setAttribute(Qt::WA_ShowWithoutActivating, false);
        widget_.showNormal();
        x11::Deiconify(widget_);
        widget_.raise();
        widget_.activateWindow();
        break;
      default:  // SW_SHOWNORMAL, SW_SHOWDEFAULT, SW_SHOWMAXIMIZED (the form is of fixed size)
        PrepareShow();
        Open();
        PrepareNormalShow();
        widget_.setAttribute(Qt::WA_ShowWithoutActivating, false);
        widget_.showNormal();
        x11::Deiconify(widget_);
        break;
    }
    in_command_ = false;
    return was_visible;
  }

  // The notification area went for good while the window was hidden in it: put the
  // window where the taskbar leads back to it, as at a start-up without a tray.
  void BringWithinReach() {
    if (!widget_.isVisible() && shown_before_ && !form_.Closed()) {
      widget_.ForgetRestore();
      PrepareShow();
      widget_.setAttribute(Qt::WA_ShowWithoutActivating, true);
      widget_.showMinimized();
    }
  }

  void UpdateTaskbarEntry() {
    if (widget_.testAttribute(Qt::WA_WState_Created)) {
      x11::SetSkipTaskbar(widget_, KeepOffTaskbar());
      wayland::SetSkipTaskbar(widget_, KeepOffTaskbar());
    }
  }

  // The notification area is back: a window that was kept within reach only because it
  // was missing goes out of sight again, with no entry left, unless the user has it open.
  void BackInTray() {
    if (!open_ && widget_.isVisible() && !form_.Closed()) {
      widget_.hide();
    }
  }

 private:
  // On screen other than minimised for the first time: the fonts and texts that waited
  // for it, the form's and every control's.
  void Open() {
    if (widget_.Opened) {
      return;
    }
    widget_.Opened = true;
    Sync();
    SyncControls(form_);
  }
  static void SyncControls(const ui::TWinControl& parent) {
    for (const ui::TControl* c : parent.Controls()) {
      if (const auto* w = dynamic_cast<const ui::TWinControl*>(c); w != nullptr && w->Peer()) {
        w->Peer()->Sync();
        SyncControls(*w);
      }
    }
  }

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
      if (!watching_iconic_) {
        watching_iconic_ = true;
        x11::WatchIconic(widget_, [widget = QPointer<FormWidget>(&widget_)] {
          if (widget) {
            widget->Iconified();
          }
        });
      }
      x11::SetTitleAndBorderOnly(widget_);
      x11::SetSkipTaskbar(widget_, KeepOffTaskbar());
      wayland::SetSkipTaskbar(widget_, KeepOffTaskbar());
    }
  }

  // A hidden window needs no pixels of its own: its backing store (570 x 364 x 4 bytes of
  // memory shared with the X server) is made again at the next paint.
  void ReleaseBackingStore() {
    if (QBackingStore* store = widget_.backingStore(); store != nullptr) {
      store->resize(QSize(1, 1));
    }
  }

  void PrepareNormalShow() {
    if (!widget_.isVisible()) {
      x11::MapAsNormal(widget_);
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
  bool in_command_ = false;
  bool open_ = false;
  bool watching_iconic_ = false;
};

namespace {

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

// Rows of the list's own height, whatever the font would ask for.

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

}  // namespace

bool KeepOffTaskbar() {
  HWND__* owner = Lookup(ui::Application().Handle());
  const bool tool_window = owner != nullptr && (owner->ExStyle & WS_EX_TOOLWINDOW) != 0;
  return tool_window && NotificationAreaPresent();
}

void UpdateTaskbarEntries() {
  for (FormPeer* form : Context::Get().Forms()) {
    form->UpdateTaskbarEntry();
  }
}

void BringMainFormWithinReach() {
  if (NotificationAreaPresent() || !ui::Application().MainForm()) {
    return;
  }
  if (auto* peer = static_cast<FormPeer*>(ui::Application().MainForm()->Peer())) {
    peer->BringWithinReach();
  }
}

void NotificationAreaChanged() {
  UpdateTaskbarEntries();
  if (NotificationAreaPresent()) {
    Context::Get().TrayGrace.stop();
    for (FormPeer* form : Context::Get().Forms()) {
      form->BackInTray();
    }
    return;
  }
  // A tray that restarts is back within moments; one that stays away leaves a hidden
  // program unreachable. Only armed while there is no tray: no wake-ups otherwise.
  QTimer& grace = Context::Get().TrayGrace;
  grace.start(kTrayGraceMs);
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
    return MakeListPeer(*list);
  }
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    return MakeChild<ButtonWidget>(*button);
  }
  if (auto* calendar = dynamic_cast<TCalendar*>(&control)) {
    return MakeCalendarPeer(*calendar);
  }
  return MakeChild<GenericWidget>(control);
}

std::unique_ptr<WindowPeer> CreateOwnerWindowPeer(TApplication& /*application*/) {
  qtbackend::EnsureApplication();
  return std::make_unique<qtbackend::OwnerPeer>();
}

}  // namespace ui::backend
