// Whether the program's windows are on the taskbar, and within reach, on the Linux desktop.
//
// The rule: while the owner window carries the tool-window style and a notification area
// is there to lead back to them, the windows stay off the taskbar and the pager and a form
// hidden in the tray is withdrawn. Without a notification area they have their entries and
// a form is kept where the taskbar finds it: shown at start-up (not minimised), minimised
// by the user's own Hide, left as it is by a timer's hide, withdrawn only once closed.
//
// The grace: a notification area that goes after it accepted the icon tells the component
// nothing here (the host takes its icons without a word, and no add is refused), so the
// entries come back at once and, if the area stays away 3 s, the main window hidden in it
// comes back minimised; a restarting panel is back before that and nothing moves.
//
// The component's own rule (tray/TrayIcon.cpp) decides after its adds have been refused for
// 60 s: it drops the tool-window style and shows the main form as at a start-up without a
// tray, and this rule follows the style. The two stay apart: the component never hears of
// an area that left, and its 60 s would come too late for a user whose panel went away.
#pragma once

#include <QTimer>
#include <vector>

class QWidget;

namespace qtbackend {

class FormPeer;

namespace taskbar {

// Whether the desktop offers a notification area now (an XEmbed tray or a
// StatusNotifierItem host).
bool NotificationAreaPresent();

// Whether the windows of the program are to stay off the taskbar and pager: the owner
// window carries the tool-window style and a notification area is there to reach them.
bool KeepOffTaskbar();

// Gives a top-level window its taskbar and pager entries, or takes them, as KeepOffTaskbar
// says; on a window that has its native window made.
void ApplyEntry(QWidget& window);

// What a form does with a command that would take it out of sight.
enum class Means {
  Withdraw,          // hidden: the notification area, or nothing, leads back
  Minimise,          // minimised: the taskbar leads back
  ShowWithoutFocus,  // shown normally without taking the keyboard
  Nothing,           // left as it is
};

// SW_HIDE: `tray`, a notification area is there (NotificationAreaPresent); `closed`, the
// form was closed; `users_hide`, the user's own input asked for it (UsersInput, peers.h),
// not a timer.
Means HideMeans(bool tray, bool closed, bool users_hide);
// SW_SHOWMINNOACTIVE, the minimised start and the component's way back within reach:
// minimised where a notification area (`tray`) leads back, else shown.
Means MinimisedShowMeans(bool tray);

// The forms' entries and the grace period, for the whole run (Context::Taskbar).
class Policy {
 public:
  Policy();
  Policy(const Policy&) = delete;
  Policy& operator=(const Policy&) = delete;

  // The forms, whose taskbar entries follow the owner's style and the notification area.
  void AddForm(FormPeer& form);
  void RemoveForm(FormPeer& form);

  // The owner window's style changed, or the notification area did.
  void UpdateEntries();
  // The notification area appeared or went: entries follow; one that went starts the
  // grace, one that came back ends it and puts away the windows it kept within reach.
  void NotificationAreaChanged();
  // The notification area stayed away while the main window was hidden in it: the window
  // goes where the taskbar leads back to it.
  void BringMainFormWithinReach();

 private:
  std::vector<FormPeer*> forms_;
  // Armed only while there is no notification area: no wake-ups otherwise.
  QTimer grace_;
};

}  // namespace taskbar
}  // namespace qtbackend
