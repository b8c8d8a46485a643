// The notification area as an XEmbed system-tray client: the tray manager that owns the
// selection, followed as it comes and goes, and one small X window per icon, docked into
// it and painted with the icon's opaque pixels.
//
// Our own client rather than the toolkit's tray icon, because the components need what
// that class does not give: each press and release of each button as its own message (the
// toolkit reports only an activation and its reason), the moment a tray manager arrives,
// so that "TaskbarCreated" reaches the program as a restarted shell sends it, the
// manager's identity, to tell one that forwards icons to a watcher from one that shows
// them, and the icon's 16 pixels drawn as they are, unscaled in the tray's slot.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "context.h"
#include "tray.h"

namespace qtbackend::tray {

namespace {

// XEmbed and system-tray protocol numbers.
constexpr uint32_t kSystemTrayRequestDock = 0;
constexpr uint32_t kXEmbedEmbeddedNotify = 0;
constexpr uint32_t kXEmbedMapped = 1;
constexpr int kIconSize = 16;
// The slot asked of the tray: the size trays use for their icons, never below the icon's.
constexpr uint16_t kSlotSize = 22;
constexpr int kTipDelayMs = 700;

// The mouse codes by X button 1, 2, 3.
constexpr UINT kPress[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
constexpr UINT kRelease[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
constexpr UINT kDoubleClick[] = {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};

}  // namespace

class XEmbedIcon final : public IconView {
 public:
  XEmbedIcon(Key key, XEmbedHost& host) : key_(key), host_(host) {
    xcb_connection_t* c = x11::Connection();
    window_ = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW;
    const XEmbedHost::VisualChoice& visual = host_.Visual();
    // At 0,0: a window created off-screen stays outside the socket in some trays.
    if (visual.depth == 32) {
      colormap_ = xcb_generate_id(c);
      xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap_, x11::Root(), visual.visual);
      const uint32_t values[] = {0, 0, events, colormap_};  // transparent background
      xcb_create_window(
          c, 32, window_, x11::Root(), 0, 0, kSlotSize, kSlotSize, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
          visual.visual,
          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    } else {
      // The tray's own background shows through where the icon is transparent.
      const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, events};
      xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x11::Root(), 0, 0, kSlotSize, kSlotSize,
                        0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                        XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    }
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window_, 0, nullptr);

    const uint32_t xembed_info[] = {0, kXEmbedMapped};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, x11::Atom("_XEMBED_INFO"),
                        x11::Atom("_XEMBED_INFO"), 32, 2, xembed_info);
    // WM_NORMAL_HINTS: a size and a minimum size, so that the tray gives a whole slot.
    uint32_t hints[18] = {};
    hints[0] = (1u << 3) | (1u << 4) | (1u << 8);  // PSize, PMinSize, PBaseSize
    hints[3] = hints[4] = kSlotSize;
    hints[5] = hints[6] = kIconSize;
    hints[15] = hints[16] = kSlotSize;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const QByteArray instance = QCoreApplication::applicationName().toUtf8() + "-tray";
    const QByteArray klass = QCoreApplication::applicationName().toUtf8();
    QByteArray wm_class = instance + '\0' + klass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wm_class.size()), wm_class.constData());

    tip_timer_.setSingleShot(true);
    tip_timer_.setInterval(kTipDelayMs);
    QObject::connect(&tip_timer_, &QTimer::timeout, [this] {
      if (!tip_.isEmpty()) {
        QToolTip::showText(QCursor::pos(), tip_);
      }
    });
    host_.Register(this);

    xcb_client_message_event_t dock{};
    dock.response_type = XCB_CLIENT_MESSAGE;
    dock.format = 32;
    dock.window = host_.Manager();
    dock.type = x11::Atom("_NET_SYSTEM_TRAY_OPCODE");
    dock.data.data32[0] = XCB_CURRENT_TIME;
    dock.data.data32[1] = kSystemTrayRequestDock;
    dock.data.data32[2] = window_;
    xcb_send_event(c, 0, host_.Manager(), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&dock));
    xcb_flush(c);
  }

  ~XEmbedIcon() override {
    host_.Unregister(this);
    if (QToolTip::isVisible() && hovered_) {
      QToolTip::hideText();
    }
    if (xcb_connection_t* c = x11::Connection()) {
      xcb_free_gc(c, gc_);
      xcb_destroy_window(c, window_);
      if (colormap_ != XCB_NONE) {
        xcb_free_colormap(c, colormap_);
      }
      xcb_flush(c);
    }
  }

  void Update(const QImage& image, const std::vector<QImage>& larger, const QString& tip) override {
    images_.clear();
    images_.push_back(image.convertToFormat(QImage::Format_ARGB32));
    for (const QImage& sized : larger) {
      images_.push_back(sized.convertToFormat(QImage::Format_ARGB32));
    }
    tip_ = tip;
    const QByteArray name = (tip.isEmpty() ? QCoreApplication::applicationName() : tip).toUtf8();
    xcb_connection_t* c = x11::Connection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(name.size()), name.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, x11::Atom("_NET_WM_NAME"),
                        x11::Atom("UTF8_STRING"), 8, static_cast<uint32_t>(name.size()),
                        name.constData());
    Paint();
  }

  bool HandleEvent(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_CLIENT_MESSAGE: {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (m->window != window_ || m->type != x11::Atom("_XEMBED")) {
          return false;
        }
        // Shown only once embedded: mapped earlier, some trays give the icon a 1-px slot.
        if (m->data.data32[1] == kXEmbedEmbeddedNotify) {
          xcb_map_window(x11::Connection(), window_);
          xcb_flush(x11::Connection());
        }
        return true;
      }
      case XCB_EXPOSE:
        if (reinterpret_cast<xcb_expose_event_t*>(event)->window != window_) {
          return false;
        }
        if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) {
          Paint();
          host_.IconShown();
        }
        return true;
      case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (e->window != window_) {
          return false;
        }
        width_ = e->width;
        height_ = e->height;
        return true;
      }
      case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (e->window != window_) {
          return false;
        }
        // Back on the root window, the tray died: never show up as a stray window.
        if (e->parent == x11::Root()) {
          xcb_unmap_window(x11::Connection(), window_);
          xcb_flush(x11::Connection());
        }
        return true;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
        return reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window_;
      case XCB_BUTTON_PRESS: {
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (e->event != window_) {
          return false;
        }
        Pressed(e->detail, e->time);
        return true;
      }
      case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (e->event != window_) {
          return false;
        }
        if (e->detail >= 1 && e->detail <= 3) {
          DeliverMouse(key_, kRelease[e->detail - 1]);
        }
        return true;
      }
      case XCB_MOTION_NOTIFY:
        if (reinterpret_cast<xcb_motion_notify_event_t*>(event)->event != window_) {
          return false;
        }
        DeliverMouse(key_, WM_MOUSEMOVE);
        return true;
      case XCB_ENTER_NOTIFY:
        if (reinterpret_cast<xcb_enter_notify_event_t*>(event)->event != window_) {
          return false;
        }
        hovered_ = true;
        tip_timer_.start();
        return true;
      case XCB_LEAVE_NOTIFY:
        if (reinterpret_cast<xcb_leave_notify_event_t*>(event)->event != window_) {
          return false;
        }
        hovered_ = false;
        tip_timer_.stop();
        QToolTip::hideText();
        return true;
      default:
        return false;
    }
  }

 private:
  void Pressed(uint8_t button, xcb_timestamp_t time) {
    tip_timer_.stop();
    QToolTip::hideText();
    if (button < 1 || button > 3) {
      return;  // wheel and extra buttons mean nothing to the icon
    }
    const auto interval =
        static_cast<xcb_timestamp_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // A second press of the same button soon after the first is the double-click, and
    // the press after a double-click starts afresh.
    const bool double_click =
        !last_was_double_ && button == last_button_ && time - last_time_ <= interval;
    last_was_double_ = double_click;
    last_button_ = button;
    last_time_ = time;
    DeliverMouse(key_, double_click ? kDoubleClick[button - 1] : kPress[button - 1]);
  }

  void Paint() {
    xcb_connection_t* c = x11::Connection();
    if (c == nullptr) {
      return;
    }
    xcb_clear_area(c, 0, window_, 0, 0, 0, 0);
    if (images_.empty()) {
      xcb_flush(c);
      return;
    }
    // The image drawn for the slot's size, or the nearest larger one, centred: never one
    // scaled up. Where the slot is larger than every image, the largest, centred.
    const int slot = std::min(width_, height_);
    const QImage* chosen = &images_.back();
    for (const QImage& sized : images_) {
      if (sized.width() >= slot && sized.width() < chosen->width()) {
        chosen = &sized;
      }
    }
    const QImage& image = *chosen;
    const int left = (width_ - image.width()) / 2;
    const int top = (height_ - image.height()) / 2;
    // Opaque pixels only, one point each (at most 64x64 of them), so that the tray's
    // background stays under the transparent ones on any visual.
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(row[x]) < 128) {
          continue;
        }
        const uint32_t pixel = 0xFF000000u | (row[x] & 0xFFFFFFu);
        xcb_change_gc(c, gc_, XCB_GC_FOREGROUND, &pixel);
        const xcb_point_t point{static_cast<int16_t>(left + x), static_cast<int16_t>(top + y)};
        xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, window_, gc_, 1, &point);
      }
    }
    xcb_flush(c);
  }

  Key key_;
  XEmbedHost& host_;
  xcb_window_t window_ = XCB_NONE;
  xcb_colormap_t colormap_ = XCB_NONE;
  xcb_gcontext_t gc_ = XCB_NONE;
  int width_ = kSlotSize;
  int height_ = kSlotSize;
  std::vector<QImage> images_;  // the icon, then the same larger, smallest first
  QString tip_;
  QTimer tip_timer_;
  bool hovered_ = false;
  uint8_t last_button_ = 0;
  xcb_timestamp_t last_time_ = 0;
  bool last_was_double_ = false;
};

void XEmbedHost::IconShown() {
  if (icon_shown_) {
    return;
  }
  icon_shown_ = true;
  // A waiter may make or drop icons: run the list as it stands now.
  for (std::function<void()>& fn : std::exchange(first_icon_waiters_, {})) {
    fn();
  }
}

void XEmbedHost::Start() {
  if (!x11::Available()) {
    return;
  }
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(x11::ScreenNumber());
  // What docking an icon and keeping the windows off the taskbar use, asked together.
  x11::InternAtoms({selection, "MANAGER", "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL",
                    "_XEMBED", "_XEMBED_INFO", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE",
                    "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                    "_MOTIF_WM_HINTS"});
  selection_ = x11::Atom(selection.c_str());
  x11::SelectEvents(x11::Root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  x11::AddEventHandler([this](xcb_generic_event_t* e) { return HandleEvent(e); });
  xcb_connection_t* c = x11::Connection();
  x11::Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
  if (owner && owner->owner != XCB_NONE) {
    Adopt(owner->owner);
  }
}

void XEmbedHost::Adopt(xcb_window_t manager) {
  manager_ = manager;
  manager_pid_ = x11::ClientPid(manager);
  forwards_ = false;
  x11::SelectEvents(manager_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  visual_ = {};
  xcb_connection_t* c = x11::Connection();
  x11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c,
                             xcb_get_property(c, 0, manager_, x11::Atom("_NET_SYSTEM_TRAY_VISUAL"),
                                              XCB_ATOM_VISUALID, 0, 1),
                             nullptr));
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
    const xcb_visualid_t id =
        *static_cast<const xcb_visualid_t*>(xcb_get_property_value(reply.get()));
    // Only a 32-bit visual is worth a window of its own kind: it gives real transparency.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem;
         xcb_screen_next(&screens)) {
      for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
           xcb_depth_next(&depths)) {
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v)) {
          if (v.data->visual_id == id && depths.data->depth == 32) {
            visual_ = {id, 32};
          }
        }
      }
    }
  }
}

bool XEmbedHost::HandleEvent(xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7f;
  if (type == XCB_CLIENT_MESSAGE) {
    auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (m->window == x11::Root() && m->type == x11::Atom("MANAGER") &&
        m->data.data32[1] == selection_) {
      const auto manager = static_cast<xcb_window_t>(m->data.data32[2]);
      if (manager != manager_) {
        if (manager_ != XCB_NONE) {
          ManagerGone();  // a new manager took over the selection
        }
        Adopt(manager);
        Context::Get().Tray().DesktopChanged(/*new_manager=*/true);
        Context::Get().Tray().Sni().CheckForwarder(/*baseline=*/true);
      }
      return false;
    }
  } else if (type == XCB_DESTROY_NOTIFY) {
    auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
    if (manager_ != XCB_NONE && e->window == manager_) {
      ManagerGone();
      return false;
    }
  }
  const std::vector<XEmbedIcon*> icons = icons_;
  for (XEmbedIcon* icon : icons) {
    if (icon->HandleEvent(event)) {
      return true;
    }
  }
  return false;
}

void XEmbedHost::ManagerGone() {
  manager_ = XCB_NONE;
  manager_pid_ = 0;
  forwards_ = false;
  first_icon_waiters_.clear();
  // The tray took our icons with it.
  Context::Get().Tray().DesktopChanged(/*new_manager=*/false);
}

void XEmbedHost::SetForwards() {
  if (forwards_ || manager_ == XCB_NONE) {
    return;
  }
  forwards_ = true;
  // The icons it took show nowhere: they go, and the components hear that the
  // notification area is not there for them.
  Context::Get().Tray().DesktopChanged(/*new_manager=*/false);
}

std::unique_ptr<IconView> XEmbedHost::MakeIcon(Key key) {
  return std::make_unique<XEmbedIcon>(key, *this);
}

}  // namespace qtbackend::tray
