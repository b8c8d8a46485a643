// TForm (a top-level window built from a layout), TMessageWindow (a hidden window whose
// messages go to a handler) and TApplication (title, owner window, main form, event loop,
// message box, default error report).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls.h"
#include "graphics.h"
#include "winapi.h"

namespace ui {

namespace backend {
class MessageWindowPeer;
class WindowPeer;
}  // namespace backend

enum class TWindowState { Normal, Minimized, Maximized };

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool Sizeable = false;     // false: a single, fixed border
  bool BorderIcons = false;  // false: no system menu, no caption-bar buttons
  TWindowState WindowState = TWindowState::Normal;
  bool CenterOnFirstShow = true;
  TIcon Icon;

  TNotifyEvent OnCreate;
  // A window manager that draws a close button anyway asked to close the window.
  // Unassigned, the request is refused: the form closes only through Close().
  TNotifyEvent OnCloseRequest;
  // The user pressed Escape in the window. Unassigned, the key does nothing.
  TNotifyEvent OnCancel;

  // Builds the form as a layout is loaded: the form and everything made inside `build`
  // are in the loading state; then each owned component, in order of ownership, and the
  // form get their after-loading notification; then OnCreate runs through the event
  // dispatch, so an error in it is reported and start-up goes on.
  void LoadLayout(const std::function<void()>& build);

  // Shows the window as its WindowState says: minimised and not activated for
  // TWindowState::Minimized.
  void Show();
  // Closes the form: hides its window (it is destroyed with the form); closing the
  // application's main form ends the event loop.
  void Close();
  bool Closed() const { return closed_; }

  // The backend's close request (see OnCloseRequest).
  void UserCloseRequest();
  // The backend's Escape key (see OnCancel).
  void UserCancel();

 private:
  bool closed_ = false;
};

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// A hidden window whose messages go to `handler`. It receives broadcasts such as
// "TaskbarCreated" once ReceiveBroadcasts is called (a backend may make it message-only,
// and cheaper, until then, and give it a new handle then).
class TMessageWindow {
 public:
  explicit TMessageWindow(std::function<void(TMessage&)> handler);
  ~TMessageWindow();
  TMessageWindow(const TMessageWindow&) = delete;
  TMessageWindow& operator=(const TMessageWindow&) = delete;

  HWND Handle() const;
  void ReceiveBroadcasts();
  // The longer text of this window's notification-area icon `id`, for hosts that show
  // one beside the tip (backend::SetNotifyIconDescription).
  void SetIconDescription(UINT id, std::string_view text);
  // The backend's delivery of one message: runs the handler through the event dispatch
  // and returns the message's result.
  LRESULT Deliver(UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  std::function<void(TMessage&)> handler_;
  std::unique_ptr<backend::MessageWindowPeer> peer_;
};

class TApplication {
 public:
  // The live application object becomes Application().
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Makes the owner window: invisible, of zero size, the owner of every top-level window.
  void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);

  // The owner window.
  HWND Handle() const;

  // Makes a form owned by the application (destroyed in reverse order of creation when
  // the application is destroyed, or by DestroyForms()). The first form made becomes
  // the main form unless one was set.
  template <class F, class... Args>
  F& CreateForm(Args&&... args) {
    auto form = std::make_unique<F>(nullptr, std::forward<Args>(args)...);
    F& ref = *form;
    forms_.push_back(std::move(form));
    if (main_form_ == nullptr) {
      main_form_ = &ref;
    }
    return ref;
  }
  void DestroyForms();

  TForm* MainForm() const { return main_form_; }
  void SetMainForm(TForm& form) { main_form_ = &form; }

  // Whether Run shows the main form when the loop starts.
  bool ShowMainForm = true;

  // The user brought the minimised application back from its taskbar entry (the
  // backend calls UserRestore; ShowWindow does not).
  std::function<void()> OnRestore;
  void UserRestore();

  // Shows the main form if ShowMainForm is set, then runs the event loop until the main
  // form is closed.
  void Run();
  // Ends the event loop (the main form's Close does this).
  void Terminate();
  bool Terminated() const { return terminated_; }

  // A modal message box; the event loop, timers included, runs on while it is open.
  int MessageBox(std::string_view text, std::string_view caption, UINT flags = MB_OK);
  // The default error report: the error's message in a box captioned with the title.
  void HandleException(std::exception_ptr error);

 private:
  std::string title_;
  std::unique_ptr<backend::WindowPeer> owner_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
};

// The live application object; exactly one exists while the program runs.
TApplication& Application();

}  // namespace ui
