// The notification area behind Shell_NotifyIconA: an XEmbed system-tray client where an
// X11 tray manager owns _NET_SYSTEM_TRAY_S<screen>, a StatusNotifierItem (through
// QSystemTrayIcon) where there is none but a host on the session bus, nothing otherwise.
// Mouse activity on an icon reaches the icon's message window as its callback message
// with the mouse code in lParam, as the shell delivers it; a notification area that
// (re)appears is announced to every message window as "TaskbarCreated".
#pragma once

namespace qtbackend::tray {

// Starts watching for tray managers and hosts; called once Qt is up.
void Start();
// Whether an XEmbed manager or a StatusNotifierItem host is there now.
bool Present();

}  // namespace qtbackend::tray
