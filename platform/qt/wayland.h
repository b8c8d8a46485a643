// The Wayland side of the Qt backend: where the program is a Wayland client (no X server)
// and the compositor offers Plasma's shell protocol, a window's taskbar entry follows the
// program's wish through a plasma surface of its own. Everything here is a no-op
// elsewhere: on X11 (x11.h has the hints there) and on compositors without that protocol.
#pragma once

class QWidget;

namespace qtbackend::wayland {

// Keeps a top-level window off the taskbar and the window switcher, or lets it have its
// entries again. The wish holds for the window, not for its Wayland surface: Qt makes a
// new surface each time the window is shown after a hide, and the wish goes with it.
void SetSkipTaskbar(QWidget& window, bool skip);

}  // namespace qtbackend::wayland
