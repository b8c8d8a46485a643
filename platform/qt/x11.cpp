#include "x11.h"

#include <xcb/xcbext.h>

#include "context.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qtbackend::x11 {

bool Filter::nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) {
  if (type != "xcb_generic_event_t") {
    return false;
  }
  auto* event = static_cast<xcb_generic_event_t*>(message);
  for (EventHandler& handler : Handlers) {
    if (handler(event)) {
      return true;
    }
  }
  return false;
}

bool Available() {
  return Connection() != nullptr;
}

xcb_connection_t* Connection() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app != nullptr ? app->connection() : nullptr;
}

int ScreenNumber() {
  // DISPLAY is host:display.screen; the screen defaults to 0.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) {
    return 0;
  }
  const char* colon = std::strrchr(display, ':');
  const char* dot = colon != nullptr ? std::strchr(colon, '.') : nullptr;
  return dot != nullptr ? std::atoi(dot + 1) : 0;
}

xcb_window_t Root() {
  xcb_connection_t* c = Connection();
  if (c == nullptr) {
    return XCB_NONE;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = ScreenNumber(); i > 0 && it.rem > 0; --i) {
    xcb_screen_next(&it);
  }
  return it.rem > 0 ? it.data->root : XCB_NONE;
}

xcb_atom_t Atom(const char* name) {
  Context& context = Context::Get();
  if (const auto known = context.KnownAtom(name)) {
    return *known;
  }
  xcb_connection_t* c = Connection();
  if (c == nullptr) {
    return XCB_NONE;
  }
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  context.AddAtom(name, atom);
  return atom;
}

void InternAtoms(const std::vector<std::string>& names) {
  Context& context = Context::Get();
  xcb_connection_t* c = Connection();
  if (c == nullptr) {
    return;
  }
  std::vector<std::pair<const std::string*, xcb_intern_atom_cookie_t>> asked;
  for (const std::string& name : names) {
    if (!context.KnownAtom(name)) {
      asked.emplace_back(&name, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()),
                                                name.data()));
    }
  }
  for (const auto& [name, cookie] : asked) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    context.AddAtom(*name, reply ? reply->atom : XCB_NONE);
  }
}

namespace {

// The ICCCM states of WM_STATE.
constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kIconicState = 3;

// The window manager sets WM_STATE on a window it manages, Normal or Iconic, and removes
// it or sets Withdrawn when it lets go.
uint32_t WmState(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) {
    return kWithdrawnState;
  }
  const xcb_atom_t wm_state = Atom("WM_STATE");
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, wm_state, wm_state, 0, 2), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
    return kWithdrawnState;
  }
  return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace

bool Managed(xcb_window_t window) {
  // A minimised window is unmapped and still managed, so the map state cannot tell.
  return WmState(window) != kWithdrawnState;
}

void Deiconify(QWidget& window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || !window.testAttribute(Qt::WA_WState_Created)) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Qt maps only what it believes minimised; after a long stay minimised its belief and
  // the window manager's can part. Mapping an iconic window is the ICCCM way back.
  if (WmState(id) == kIconicState) {
    xcb_map_window(c, id);
    xcb_flush(c);
  }
}

void MapAsNormal(QWidget& window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || !window.testAttribute(Qt::WA_WState_Created)) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window.winId());
  // WM_HINTS: flags, input, initial_state, icon pixmap, icon window, icon x, y, icon
  // mask, window group. Only the state changes.
  constexpr uint32_t kStateHint = 1u << 1;
  constexpr uint32_t kNormalState = 1;
  uint32_t hints[9] = {};
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
  if (reply && reply->format == 32) {
    const int length = std::min(xcb_get_property_value_length(reply.get()) / 4, 9);
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    std::copy(data, data + length, hints);
  }
  hints[0] |= kStateHint;
  hints[2] = kNormalState;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                      hints);
  xcb_flush(c);
}

void SetTitleAndBorderOnly(QWidget& window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) {
    return;
  }
  // The Motif hints as window managers read them: flags, functions, decorations, input
  // mode, status. Qt sets the functions alone for a title without buttons, and window
  // managers that honour only the decorations draw every button then.
  constexpr uint32_t kHintsFunctions = 1u << 0;
  constexpr uint32_t kHintsDecorations = 1u << 1;
  constexpr uint32_t kFunctionResize = 1u << 1;
  constexpr uint32_t kFunctionMove = 1u << 2;
  constexpr uint32_t kDecorBorder = 1u << 1;
  constexpr uint32_t kDecorTitle = 1u << 3;
  const uint32_t hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionResize,
                             kDecorBorder | kDecorTitle, 0, 0};
  const xcb_atom_t atom = Atom("_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom,
                      atom, 32, 5, hints);
  xcb_flush(c);
}

void SetSkipTaskbar(QWidget& window, bool skip) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = Atom("_NET_WM_STATE");
  const xcb_atom_t wanted[] = {Atom("_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom("_NET_WM_STATE_SKIP_PAGER")};

  const bool managed = Managed(id);
  if (!managed) {
    // A withdrawn window's property is ours; Qt merges its own states into it on show. A
    // window mapped a moment ago may not be managed yet: the window manager reads this
    // when it takes the window, unless it read it already (the message below covers that).
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
      atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    std::erase_if(atoms, [&](xcb_atom_t a) { return a == wanted[0] || a == wanted[1]; });
    if (skip) {
      atoms.insert(atoms.end(), std::begin(wanted), std::end(wanted));
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
  }
  if (managed || window.isVisible()) {
    // A managed window's state belongs to the window manager: ask it. One whose map
    // request went before this message is managed by the time the manager reads it.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state;
    event.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.data.data32[1] = wanted[0];
    event.data.data32[2] = wanted[1];
    event.data.data32[3] = 1;  // a normal application
    xcb_send_event(c, 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }
  xcb_flush(c);
}

void AddEventHandler(EventHandler handler) {
  Context::Get().X11Filter().Handlers.push_back(std::move(handler));
}

void WatchIconic(QWidget& window, std::function<void()> iconic) {
  if (Connection() == nullptr) {
    return;
  }
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t wm_state = Atom("WM_STATE");
  // Qt selects property changes on its own windows already.
  AddEventHandler([id, wm_state, iconic = std::move(iconic)](xcb_generic_event_t* e) {
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      if (p->window == id && p->atom == wm_state && WmState(id) == kIconicState) {
        iconic();
      }
    }
    return false;
  });
}

void SelectEvents(xcb_window_t window, uint32_t mask) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == XCB_NONE) {
    return;
  }
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!attributes) {
    return;
  }
  const uint32_t events = attributes->your_event_mask | mask;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
  xcb_flush(c);
}

uint32_t ClientPid(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr || window == XCB_NONE) {
    return 0;
  }
  // X-Resource's QueryClientIds (minor 4) with one question: which local process id
  // (mask 2) the client that made `window` has. xcb writes the major opcode and the length into
  // the header; the version is not asked first, since a server without 1.2 answers the
  // request with an error, which reads as "not said".
  static xcb_extension_t resource{"X-Resource", 0};
  const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &resource);
  if (present == nullptr || present->present == 0) {
    return 0;
  }
  constexpr uint8_t kQueryClientIds = 4;
  constexpr uint32_t kLocalClientPid = 2;
  uint32_t request[4] = {0, 1, window, kLocalClientPid};  // header, one question: client, mask
  iovec parts[3] = {};
  parts[2] = {request, sizeof request};
  xcb_protocol_request_t kind{/*count=*/1, &resource, kQueryClientIds, /*isvoid=*/0};
  xcb_generic_error_t* error = nullptr;
  Reply<uint8_t> reply(static_cast<uint8_t*>(xcb_wait_for_reply(
      c, xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &kind), &error)));
  std::free(error);
  if (!reply) {
    return 0;
  }
  // The reply: 32 bytes with its added length in words at 4 and the number of ids at 8,
  // then each id as the question it answers (client, mask), the value's length in bytes,
  // and the value.
  const uint8_t* data = reply.get();
  auto word = [data](std::size_t at) {
    uint32_t w = 0;
    std::memcpy(&w, data + at, sizeof w);
    return w;
  };
  const std::size_t end = 32 + 4 * std::size_t{word(4)};
  const uint32_t count = word(8);
  std::size_t at = 32;
  for (uint32_t i = 0; i < count && at + 12 <= end; ++i) {
    const uint32_t mask = word(at + 4);
    const uint32_t size = word(at + 8);
    if (mask == kLocalClientPid && size == 4 && at + 16 <= end) {
      return word(at + 12);
    }
    at += 12 + size;
  }
  return 0;
}

}  // namespace qtbackend::x11
