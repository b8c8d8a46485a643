/*
 * Implements forms, hidden message windows and the application object on top of backend peers.
 * They share one global pointer, set by the TApplication constructor and cleared by its
 * destructor: Close uses it to recognise the main form, and ReportException to reach the message
 * box. Run shows the main form and enters the backend's loop. Events come back through Dispatch or
 * RaiseEvent, so an exception from a handler ends in ReportException instead of unwinding into the
 * loop.
 */
#include "forms.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "backend.h"

namespace ui {

namespace {

TApplication* g_application = nullptr;

}  // namespace

// ---- TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {}

TForm::~TForm() = default;

void TForm::LoadLayout(const std::function<void()>& build) {
  SetLoading(true);
  build();
  // Components() may not grow while we walk it, but index it anyway: a Loaded that
  // makes a component must not invalidate the walk.
  for (std::size_t i = 0; i < Components().size(); ++i) {
    Components()[i]->Loaded();
  }
  Loaded();
  RaiseEvent(OnCreate, this);
}

void TForm::Show() {
  int command = SW_SHOWNORMAL;
  if (WindowState == TWindowState::Minimized) {
    command = SW_SHOWMINNOACTIVE;
  } else if (WindowState == TWindowState::Maximized) {
    command = SW_SHOWMAXIMIZED;
  }
  // A form shown again must be closable again; with the flag still set, the next Close would
  // return at once.
  closed_ = false;
  ShowWindow(Handle(), command);
}

void TForm::Close() {
  if (closed_) {
    return;
  }
  // Set before the window is hidden and the loop is told to quit, so a nested Close stops at the
  // test above.
  closed_ = true;
  // Hidden, not destroyed: Close may run inside a handler of one of its own controls.
  if (HandleAllocated()) {
    ShowWindow(Handle(), SW_HIDE);
  }
  if (g_application != nullptr && g_application->MainForm() == this) {
    g_application->Terminate();
  }
}

void TForm::UserCloseRequest() {
  RaiseEvent(OnCloseRequest, this);
}

void TForm::UserCancel() {
  RaiseEvent(OnCancel, this);
}

// ---- TMessageWindow

TMessageWindow::TMessageWindow(std::function<void(TMessage&)> handler)
    : handler_(std::move(handler)), peer_(backend::CreateMessageWindowPeer(*this)) {}

// peer_ is declared after handler_ and so is destroyed first: the handler still exists while the
// peer goes away.
TMessageWindow::~TMessageWindow() = default;

HWND TMessageWindow::Handle() const {
  return peer_->Handle();
}

void TMessageWindow::ReceiveBroadcasts() {
  peer_->ReceiveBroadcasts();
}

void TMessageWindow::SetIconDescription(UINT id, std::string_view text) {
  backend::SetNotifyIconDescription(Handle(), id, text);
}

LRESULT TMessageWindow::Deliver(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage message{msg, wparam, lparam, 0};
  // Result starts at 0, so a handler that throws before setting it answers the message with 0.
  Dispatch([this, &message] { handler_(message); });
  return message.Result;
}

// ---- TApplication

TApplication::TApplication() {
  if (g_application != nullptr) {
    // Thrown before the pointer is touched; the failed object's destructor does not run, so the
    // first application stays registered.
    throw std::logic_error("A second application object");
  }
  g_application = this;
}

TApplication::~TApplication() {
  // Forms go first, while the owner window exists and Application() still answers code run by
  // their destructors.
  DestroyForms();
  owner_.reset();
  g_application = nullptr;
}

void TApplication::Initialize() {
  if (owner_ == nullptr) {
    owner_ = backend::CreateOwnerWindowPeer(*this);
  }
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  if (owner_ != nullptr) {
    owner_->Sync();
  }
}

HWND TApplication::Handle() const {
  return owner_ != nullptr ? owner_->Handle() : nullptr;
}

void TApplication::DestroyForms() {
  // Nothing may reach a main form that is being destroyed.
  main_form_ = nullptr;
  // Newest first: forms A, B, C go as C, B, A. Each leaves the list before its destructor runs, so
  // the list never holds a half-destroyed form.
  while (!forms_.empty()) {
    std::unique_ptr<TForm> last = std::move(forms_.back());
    forms_.pop_back();
    last.reset();
  }
}

void TApplication::Run() {
  // Terminate may come before the loop starts, for instance from an OnCreate handler; the main
  // form is then not shown at all.
  if (terminated_) {
    return;
  }
  if (ShowMainForm && main_form_ != nullptr) {
    main_form_->Show();
  }
  backend::RunEventLoop(*this);
}

void TApplication::UserRestore() {
  Dispatch([this] {
    if (OnRestore) {
      OnRestore();
    }
  });
}

void TApplication::Terminate() {
  terminated_ = true;
  backend::QuitEventLoop();
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, UINT flags) {
  return backend::RunMessageBox(text, caption, flags);
}

void TApplication::HandleException(std::exception_ptr error) {
  // Stays as the text for a null pointer and for a thrown object that is not a std::exception.
  std::string text = "An unexpected error occurred";
  if (error != nullptr) {
    try {
      std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
    }
  }
  MessageBox(text, title_, MB_OK | MB_ICONERROR);
}

TApplication& Application() {
  if (g_application == nullptr) {
    throw std::logic_error("No application object");
  }
  return *g_application;
}

void ReportException(std::exception_ptr error) noexcept {
  if (g_application != nullptr) {
    try {
      g_application->HandleException(std::move(error));
    } catch (...) {
      // The report itself failed; the loop goes on all the same.
    }
    return;
  }
  // std::rethrow_exception requires a non-null pointer.
  if (error == nullptr) {
    return;
  }
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Unhandled error without an application object: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Unhandled error without an application object\n");
  }
}

}  // namespace ui
