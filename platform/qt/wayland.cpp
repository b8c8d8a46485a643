#include "wayland.h"

#include <wayland-client.h>

#include <plasma-shell-client-protocol.h>
#include <qpa/qplatformnativeinterface.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qtbackend::wayland {

namespace {

// Plasma's shell, bound on Qt's own display; null where the compositor has none (or too
// old a one to know about taskbars).
struct Shell {
  wl_display* Display = nullptr;
  org_kde_plasma_shell* Object = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->Object != nullptr ||
      std::strcmp(interface, org_kde_plasma_shell_interface.name) != 0 ||
      version < ORG_KDE_PLASMA_SURFACE_SET_SKIP_TASKBAR_SINCE_VERSION) {
    return;
  }
  const uint32_t bound =
      std::min(version, static_cast<uint32_t>(org_kde_plasma_shell_interface.version));
  shell->Object = static_cast<org_kde_plasma_shell*>(
      wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, bound));
}
void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// One round trip on a queue of our own, so that Qt's dispatching never runs our handlers
// and ours never runs Qt's; the registry is made on that queue from the start (through a
// wrapper of the display), so none of its events can reach Qt's queue first. The shell
// then moves to Qt's queue: none of its objects sends an event to an ordinary window.
Shell Bind() {
  Shell shell;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native != nullptr
                      ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                      : nullptr;
  if (display == nullptr) {
    return shell;
  }
  wl_event_queue* queue = wl_display_create_queue(display);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(registry, &kRegistryListener, &shell);
  const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
  wl_registry_destroy(registry);
  if (shell.Object != nullptr) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(shell.Object), nullptr);
  }
  wl_event_queue_destroy(queue);
  if (!answered && shell.Object != nullptr) {
    org_kde_plasma_shell_destroy(shell.Object);
    shell.Object = nullptr;
  }
  shell.Display = display;
  return shell;
}

// Bound on first need and kept for the program's life, as Qt's display is (the
// application object is never destroyed); nothing to release at exit.
const Shell& PlasmaShell() {
  static const Shell shell = Bind();
  return shell;
}

// A window's plasma surface, for the window's current wl_surface. Qt makes a new
// wl_surface each time the window is shown after a hide and destroys it on the hide; the
// plasma surface goes first (the window says it is no longer visible before Qt hides it)
// and a new one is made when the window is exposed, before its first frame is drawn. It
// lives on the QWindow, as its child and its event filter.
class SurfaceWatch final : public QObject {
 public:
  SurfaceWatch(QWindow& window, const Shell& shell)
      : QObject(&window), window_(window), shell_(shell) {
    window.installEventFilter(this);
    QObject::connect(&window, &QWindow::visibleChanged, this, [this](bool visible) {
      if (!visible) {
        Drop();
      }
    });
  }
  ~SurfaceWatch() override { Drop(); }
  SurfaceWatch(const SurfaceWatch&) = delete;
  SurfaceWatch& operator=(const SurfaceWatch&) = delete;

  void Set(bool skip) {
    skip_ = skip;
    Apply();
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      Apply();
    } else if (event->type() == QEvent::PlatformSurface) {
      // The platform window itself destroyed (QWindow::destroy) or made again.
      if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        Drop();
      } else {
        Apply();
      }
    }
    return false;
  }

 private:
  // Makes the plasma surface for a new wl_surface and tells it the wish it has not heard.
  void Apply() {
    if (!skip_.has_value()) {
      return;
    }
    auto* surface = static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", &window_));
    if (surface != surface_) {
      Drop();
      if (surface != nullptr) {
        plasma_ = org_kde_plasma_shell_get_surface(shell_.Object, surface);
        surface_ = surface;
      }
    }
    if (plasma_ == nullptr || told_ == skip_) {
      return;
    }
    const uint32_t skip = *skip_ ? 1 : 0;
    org_kde_plasma_surface_set_skip_taskbar(plasma_, skip);
    if (org_kde_plasma_surface_get_version(plasma_) >=
        ORG_KDE_PLASMA_SURFACE_SET_SKIP_SWITCHER_SINCE_VERSION) {
      org_kde_plasma_surface_set_skip_switcher(plasma_, skip);
    }
    told_ = skip_;
    wl_display_flush(shell_.Display);
  }

  void Drop() {
    if (plasma_ != nullptr) {
      org_kde_plasma_surface_destroy(plasma_);
    }
    plasma_ = nullptr;
    surface_ = nullptr;
    told_.reset();
  }

  QWindow& window_;
  const Shell& shell_;
  std::optional<bool> skip_;
  std::optional<bool> told_;
  wl_surface* surface_ = nullptr;
  org_kde_plasma_surface* plasma_ = nullptr;
};

SurfaceWatch* WatchOf(QWindow& window) {
  for (QObject* child : window.children()) {
    if (auto* watch = dynamic_cast<SurfaceWatch*>(child)) {
      return watch;
    }
  }
  return nullptr;
}

}  // namespace

void SetSkipTaskbar(QWidget& window, bool skip) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return;
  }
  QWindow* handle = window.windowHandle();
  if (handle == nullptr) {
    return;
  }
  SurfaceWatch* watch = WatchOf(*handle);
  if (watch == nullptr) {
    const Shell& shell = PlasmaShell();
    if (shell.Object == nullptr) {
      return;
    }
    watch = new SurfaceWatch(*handle, shell);  // the window's child: it goes with the window
  }
  watch->Set(skip);
}

}  // namespace qtbackend::wayland
