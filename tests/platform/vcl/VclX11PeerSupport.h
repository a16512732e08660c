// Another X11 client for the clipboard tests: a connection of its own to
// the test's display (libxcb opened with dlopen, as the back-end does) that
// reads a selection as another program would, following a transfer in
// parts (INCR), and can stand in for a clipboard manager: it owns
// CLIPBOARD_MANAGER and, asked to SAVE_TARGETS, reads the CLIPBOARD and
// takes it over, serving the saved text from then on. It can also do what
// a window manager does when a person maximises or restores a window.
//
// Its calls block: the test makes them on a thread of their own while the
// main thread runs the message pump that serves the program's side. Every
// wait is bounded.
#pragma once

#include <dlfcn.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

namespace vcltest {

// The libxcb functions the peer calls (without their xcb_ prefix).
#define PLAVEX_PEER_FUNCTIONS(X)                                                                                \
  X(connect) X(disconnect) X(connection_has_error) X(get_setup) X(setup_roots_iterator) X(generate_id)          \
  X(create_window) X(intern_atom) X(intern_atom_reply) X(convert_selection) X(set_selection_owner)             \
  X(get_property) X(get_property_reply) X(get_property_value) X(get_property_value_length) X(delete_property)   \
  X(change_property) X(send_event) X(poll_for_event) X(flush) X(get_file_descriptor) X(get_selection_owner)     \
  X(get_selection_owner_reply) X(configure_window)

class TX11Peer {
 public:
  TX11Peer() = default;
  TX11Peer(const TX11Peer&) = delete;
  TX11Peer& operator=(const TX11Peer&) = delete;
  ~TX11Peer() {
    if (fConn) fApi.disconnect(fConn);
  }

  // False (with the reason) when libxcb or the display cannot be had.
  bool Connect(const std::string& display, std::string& reason) {
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) {
      reason = "libxcb.so.1 cannot be opened";
      return false;
    }
    bool all = true;
#define PLAVEX_PEER_LOAD(name) \
  all = all && (fApi.name = reinterpret_cast<decltype(fApi.name)>(::dlsym(xcb, "xcb_" #name))) != nullptr;
    PLAVEX_PEER_FUNCTIONS(PLAVEX_PEER_LOAD)
#undef PLAVEX_PEER_LOAD
    if (!all) {
      reason = "libxcb lacks a function";
      return false;
    }
    fConn = fApi.connect(display.c_str(), nullptr);
    if (!fConn || fApi.connection_has_error(fConn)) {
      reason = "cannot connect to " + display;
      return false;
    }
    xcb_screen_t* screen = fApi.setup_roots_iterator(fApi.get_setup(fConn)).data;
    fWindow = fApi.generate_id(fConn);
    const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    fApi.create_window(fConn, XCB_COPY_FROM_PARENT, fWindow, screen->root, 0, 0, 1, 1, 0,
                       XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    fClipboard = Atom("CLIPBOARD");
    fUtf8 = Atom("UTF8_STRING");
    fTargets = Atom("TARGETS");
    fIncr = Atom("INCR");
    fManager = Atom("CLIPBOARD_MANAGER");
    fSaveTargets = Atom("SAVE_TARGETS");
    fData = Atom("PLAVEX_PEER_DATA");
    fApi.flush(fConn);
    return true;
  }

  // Reads the CLIPBOARD as UTF8_STRING into `data`; `inParts` says whether
  // the owner sent it in parts. False when no answer or no text came.
  bool ReadClipboard(std::string& data, bool& inParts, int ms = 20000) {
    data.clear();
    inParts = false;
    fApi.delete_property(fConn, fWindow, fData);
    fApi.convert_selection(fConn, fWindow, fClipboard, fUtf8, fData, XCB_CURRENT_TIME);
    xcb_generic_event_t* ev = Wait(
        [&](xcb_generic_event_t* e) {
          return (e->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                 reinterpret_cast<xcb_selection_notify_event_t*>(e)->selection == fClipboard;
        },
        ms);
    if (!ev) return false;
    const bool sent = reinterpret_cast<xcb_selection_notify_event_t*>(ev)->property != XCB_NONE;
    std::free(ev);
    if (!sent) return false;
    xcb_atom_t type = XCB_NONE;
    std::string part;
    if (!TakeProperty(type, part)) return false;
    if (type != fIncr) {
      data = part;
      return true;
    }
    inParts = true;
    for (;;) {
      ev = Wait(
          [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == fWindow && p->atom == fData && p->state == XCB_PROPERTY_NEW_VALUE;
          },
          ms);
      if (!ev) return false;
      std::free(ev);
      if (!TakeProperty(type, part)) return false;
      if (part.empty()) return true;
      data += part;
    }
  }

  // Waits (at most `ms`) until a program owns the CLIPBOARD. A program
  // such as xclip ends its first process before the one it leaves behind
  // takes the clipboard: reading before then finds no owner.
  bool WaitForClipboardOwner(int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      xcb_window_t owner = XCB_NONE;
      if (xcb_get_selection_owner_reply_t* r =
              fApi.get_selection_owner_reply(fConn, fApi.get_selection_owner(fConn, fClipboard), nullptr)) {
        owner = r->owner;
        std::free(r);
      }
      if (owner != XCB_NONE) return true;
      if (fApi.connection_has_error(fConn) || std::chrono::steady_clock::now() >= end) return false;
      pollfd none{-1, 0, 0};
      ::poll(&none, 0, 20);
    }
  }

  // Stands in for a clipboard manager until `stop` is set: owns
  // CLIPBOARD_MANAGER (`Ready` is set then); asked to SAVE_TARGETS it reads
  // the CLIPBOARD (into `Saved`), takes it over and answers; then serves the
  // saved text to whoever asks.
  void RunManager(const std::atomic<bool>& stop) {
    fApi.set_selection_owner(fConn, fWindow, fManager, XCB_CURRENT_TIME);
    fApi.flush(fConn);
    Ready = true;
    bool owning = false;
    while (!stop) {
      xcb_generic_event_t* ev = Wait([](xcb_generic_event_t*) { return true; }, 50);
      if (!ev) continue;
      if ((ev->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
        const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(ev);
        xcb_atom_t answered = XCB_NONE;
        if (request.selection == fManager && request.target == fSaveTargets) {
          std::string text;
          bool inParts = false;
          if (ReadClipboard(text, inParts, 2000)) {
            {
              std::lock_guard lock(fLock);
              fSaved = text;
            }
            fApi.set_selection_owner(fConn, fWindow, fClipboard, XCB_CURRENT_TIME);
            owning = true;
            Saved = true;
            answered = request.property != XCB_NONE ? request.property : fSaveTargets;
          }
        } else if (request.selection == fClipboard && owning) {
          const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
          if (request.target == fTargets) {
            const xcb_atom_t targets[] = {fTargets, fUtf8};
            fApi.change_property(fConn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2,
                                 targets);
            answered = property;
          } else if (request.target == fUtf8) {
            const std::string text = SavedText();
            fApi.change_property(fConn, XCB_PROP_MODE_REPLACE, request.requestor, property, fUtf8, 8,
                                 uint32_t(text.size()), text.data());
            answered = property;
          }
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = request.time;
        n.requestor = request.requestor;
        n.selection = request.selection;
        n.target = request.target;
        n.property = answered;
        fApi.send_event(fConn, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        fApi.flush(fConn);
      }
      std::free(ev);
    }
  }

  // What a window manager does when a person maximises (`maximised`) or
  // restores the window `window`: its state (_NET_WM_STATE) says so, or no
  // longer, and it gets the place `x`, `y`, `width` x `height`; the state
  // first or the place first, as window managers differ.
  void ManageWindow(xcb_window_t window, bool maximised, int x, int y, int width, int height, bool stateFirst) {
    const auto state = [&] {
      const xcb_atom_t atoms[] = {Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
      fApi.change_property(fConn, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                           maximised ? 2 : 0, atoms);
    };
    const auto place = [&] {
      const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
      fApi.configure_window(fConn, window,
                            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                XCB_CONFIG_WINDOW_HEIGHT,
                            values);
    };
    if (stateFirst) {
      state();
      place();
    } else {
      place();
      state();
    }
    fApi.flush(fConn);
  }

  std::string SavedText() {
    std::lock_guard lock(fLock);
    return fSaved;
  }

  std::atomic<bool> Ready{false};
  std::atomic<bool> Saved{false};

 private:
  struct TApi {
#define PLAVEX_PEER_FIELD(name) decltype(&::xcb_##name) name = nullptr;
    PLAVEX_PEER_FUNCTIONS(PLAVEX_PEER_FIELD)
#undef PLAVEX_PEER_FIELD
  };

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        fApi.intern_atom_reply(fConn, fApi.intern_atom(fConn, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
  }

  // Reads and deletes the transfer property.
  bool TakeProperty(xcb_atom_t& type, std::string& value) {
    xcb_get_property_reply_t* r = fApi.get_property_reply(
        fConn, fApi.get_property(fConn, 1, fWindow, fData, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    if (!r) return false;
    type = r->type;
    const int len = fApi.get_property_value_length(r);
    value.assign(static_cast<const char*>(fApi.get_property_value(r)), size_t(len > 0 ? len : 0));
    std::free(r);
    fApi.flush(fConn);
    return true;
  }

  // The next event that `match` takes (others are dropped), nil after `ms`.
  xcb_generic_event_t* Wait(const std::function<bool(xcb_generic_event_t*)>& match, int ms) {
    fApi.flush(fConn);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      while (xcb_generic_event_t* ev = fApi.poll_for_event(fConn)) {
        if (match(ev)) return ev;
        std::free(ev);
      }
      if (fApi.connection_has_error(fConn) || std::chrono::steady_clock::now() >= end) return nullptr;
      pollfd fd{fApi.get_file_descriptor(fConn), POLLIN, 0};
      ::poll(&fd, 1, 20);
    }
  }

  TApi fApi;
  xcb_connection_t* fConn = nullptr;
  xcb_window_t fWindow = 0;
  xcb_atom_t fClipboard = 0, fUtf8 = 0, fTargets = 0, fIncr = 0, fManager = 0, fSaveTargets = 0, fData = 0;
  std::mutex fLock;
  std::string fSaved;
};

}  // namespace vcltest
