#include "Vellomira.h"

#include <cstdio>
#include <exception>

#include "TForm1.h"
#include "components.h"
#include "instance.h"
#include "texts.h"
#include "winapi.h"

namespace window {

int RunVellomira() {
  // One program per session, decided before any window or icon exists: a second start
  // opens the running program's window, as its "Open" does, and ends.
  ui::TSessionInstance instance;
  if (!instance.First()) {
    if (instance.AskFirstToOpen()) {
      return 0;
    }
    std::fputs("Vellomira is running already but did not answer.\n", stderr);
    return 1;
  }
  ui::TApplication application;
  try {
    application.Initialize();
    // A tool window has no taskbar button and no task-switcher entry, and neither has
    // the main window that it owns, shown or hidden.
    HWND owner = application.Handle();
    SetWindowLongA(owner, GWL_EXSTYLE, GetWindowLongA(owner, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    application.SetTitle(assets::kTitle);
    auto& Form1 = application.CreateForm<TForm1>();
    // The layout marks the window visible: it is shown minimised and not activated.
    if (Form1.Visible()) {
      Form1.Show();
    }
    application.SetMainForm(Form1);
    instance.OnOpenRequest = [&Form1] { Form1.Open1Click(Form1.Open1); };
    // Brought within reach without a notification area, the window the user restores from
    // its taskbar entry is open, as Open makes it: the next walk's end leaves it alone.
    application.OnRestore = [&Form1] { Form1.Open1Click(Form1.Open1); };
    application.Run();
  } catch (...) {
    // Nothing above fails with the built-in artwork; if it does, say why rather than
    // vanish from the notification area without a word.
    application.HandleException(std::current_exception());
    application.DestroyForms();
    return 1;
  }
  // Destroying the window destroys its components: Traymoon's icon leaves the
  // notification area.
  application.DestroyForms();
  return 0;
}

}  // namespace window
