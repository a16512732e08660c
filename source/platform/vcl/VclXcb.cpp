// The X11 back-end: windows, input, cursors and pixels on the display,
// through the function table of VclXcbApi.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Settings
//   Keys
//   Cursors
//   The back-end
// The function table is in VclXcbApi, the clipboard in VclXcbClipboard.
#include "platform/vcl/VclXcb.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclXcbApi.h"
#include "platform/vcl/VclXcbClipboard.h"

namespace vcl {

namespace {

using x11::kXkbMapNotify;
using x11::kXkbMapNotifyCode;
using x11::kXkbNewKeyboardNotify;
using x11::kXkbNewKeyboardNotifyCode;
using x11::TX11Clipboard;
using x11::TXcbApi;

constexpr char16_t SX11Connect[] = u"Cannot connect to the X11 display \"%s\"";
constexpr char16_t SX11Visual[] = u"The X11 display \"%s\" has no 24-bit true-colour screen in 32-bit pixels";
constexpr char16_t SX11Keyboard[] = u"The X11 display \"%s\" has no usable keyboard extension";
constexpr char16_t SX11Lost[] = u"connection to the X11 display lost";

// =============================================================================
// [SECTION] Settings

std::mutex gSettingsLock;
bool gHaveX11Settings = false;
TX11Settings gX11Settings;

String EnvOr(const char* name, const char16_t* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? rtl::Utf8ToString(v) : String(fallback);
}

// =============================================================================
// [SECTION] Keys

struct TKeysymKey {
  xkb_keysym_t Sym;
  Word Key;
  bool Extended;
};

constexpr TKeysymKey kKeysymKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK, false},    {XKB_KEY_Tab, VK_TAB, false},          {XKB_KEY_ISO_Left_Tab, VK_TAB, false},
    {XKB_KEY_Return, VK_RETURN, false},     {XKB_KEY_KP_Enter, VK_RETURN, true},   {XKB_KEY_Escape, VK_ESCAPE, false},
    {XKB_KEY_space, VK_SPACE, false},       {XKB_KEY_Delete, VK_DELETE, true},     {XKB_KEY_Insert, VK_INSERT, true},
    {XKB_KEY_Home, VK_HOME, true},          {XKB_KEY_End, VK_END, true},           {XKB_KEY_Prior, VK_PRIOR, true},
    {XKB_KEY_Next, VK_NEXT, true},          {XKB_KEY_Left, VK_LEFT, true},         {XKB_KEY_Up, VK_UP, true},
    {XKB_KEY_Right, VK_RIGHT, true},        {XKB_KEY_Down, VK_DOWN, true},         {XKB_KEY_Pause, VK_PAUSE, false},
    {XKB_KEY_Print, VK_SNAPSHOT, true},     {XKB_KEY_Menu, VK_APPS, true},         {XKB_KEY_Caps_Lock, VK_CAPITAL, false},
    {XKB_KEY_Num_Lock, VK_NUMLOCK, false},  {XKB_KEY_Scroll_Lock, VK_SCROLL, false},
    {XKB_KEY_Shift_L, VK_LSHIFT, false},    {XKB_KEY_Shift_R, VK_RSHIFT, false},
    {XKB_KEY_Control_L, VK_LCONTROL, false}, {XKB_KEY_Control_R, VK_RCONTROL, true},
    {XKB_KEY_Alt_L, VK_LMENU, false},       {XKB_KEY_Alt_R, VK_RMENU, true},
    {XKB_KEY_Super_L, VK_LWIN, true},       {XKB_KEY_Super_R, VK_RWIN, true},
    {XKB_KEY_KP_Multiply, VK_MULTIPLY, false}, {XKB_KEY_KP_Add, VK_ADD, false},  {XKB_KEY_KP_Subtract, VK_SUBTRACT, false},
    {XKB_KEY_KP_Decimal, VK_DECIMAL, false}, {XKB_KEY_KP_Delete, VK_DECIMAL, false}, {XKB_KEY_KP_Divide, VK_DIVIDE, true},
    {XKB_KEY_KP_Separator, VK_SEPARATOR, false}, {XKB_KEY_KP_Home, VK_HOME, false}, {XKB_KEY_KP_End, VK_END, false},
    {XKB_KEY_KP_Prior, VK_PRIOR, false},    {XKB_KEY_KP_Next, VK_NEXT, false},     {XKB_KEY_KP_Left, VK_LEFT, false},
    {XKB_KEY_KP_Up, VK_UP, false},          {XKB_KEY_KP_Right, VK_RIGHT, false},   {XKB_KEY_KP_Down, VK_DOWN, false},
    {XKB_KEY_KP_Insert, VK_INSERT, false},
    {XKB_KEY_semicolon, VK_OEM_1, false},   {XKB_KEY_equal, VK_OEM_PLUS, false},   {XKB_KEY_comma, VK_OEM_COMMA, false},
    {XKB_KEY_minus, VK_OEM_MINUS, false},   {XKB_KEY_period, VK_OEM_PERIOD, false}, {XKB_KEY_slash, VK_OEM_2, false},
    {XKB_KEY_grave, VK_OEM_3, false},       {XKB_KEY_bracketleft, VK_OEM_4, false}, {XKB_KEY_backslash, VK_OEM_5, false},
    {XKB_KEY_bracketright, VK_OEM_6, false}, {XKB_KEY_apostrophe, VK_OEM_7, false}, {XKB_KEY_less, VK_OEM_102, false},
};

// The locale whose compose sequences apply: the framework's text is
// Unicode, so they are those of the UTF-8 table, whatever the machine's
// locale says (under "C" or a single-byte locale the table would lack most
// accented letters, and would give its own encoding's bytes for the rest).
// A compose file of the user's own (XCOMPOSEFILE, ~/.XCompose) still
// applies: libxkbcommon reads it first.
constexpr char kComposeLocale[] = "C.UTF-8";

// The key of a US keyboard at an X keycode (evdev code + 8), for keys whose
// keysym names no virtual key (the digit row of other layouts).
Word KeyAtPosition(xcb_keycode_t code) {
  static constexpr char kRow1[] = "1234567890";
  static constexpr char kRow2[] = "QWERTYUIOP";
  static constexpr char kRow3[] = "ASDFGHJKL";
  static constexpr char kRow4[] = "ZXCVBNM";
  if (code >= 10 && code <= 19) return Word(kRow1[code - 10]);
  if (code >= 24 && code <= 33) return Word(kRow2[code - 24]);
  if (code >= 38 && code <= 46) return Word(kRow3[code - 38]);
  if (code >= 52 && code <= 58) return Word(kRow4[code - 52]);
  switch (code) {
    case 20: return VK_OEM_MINUS;
    case 21: return VK_OEM_PLUS;
    case 34: return VK_OEM_4;
    case 35: return VK_OEM_6;
    case 47: return VK_OEM_1;
    case 48: return VK_OEM_7;
    case 49: return VK_OEM_3;
    case 51: return VK_OEM_5;
    case 59: return VK_OEM_COMMA;
    case 60: return VK_OEM_PERIOD;
    case 61: return VK_OEM_2;
    case 94: return VK_OEM_102;
    default: return 0;
  }
}

void KeyOf(xkb_keysym_t sym, xcb_keycode_t code, Word& key, bool& extended) {
  extended = false;
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) {
    key = Word(sym - XKB_KEY_a + 'A');
    return;
  }
  if ((sym >= XKB_KEY_A && sym <= XKB_KEY_Z) || (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)) {
    key = Word(sym);
    return;
  }
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) {
    key = Word(VK_F1 + (sym - XKB_KEY_F1));
    return;
  }
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) {
    key = Word(VK_NUMPAD0 + (sym - XKB_KEY_KP_0));
    return;
  }
  for (const TKeysymKey& k : kKeysymKeys)
    if (k.Sym == sym) {
      key = k.Key;
      extended = k.Extended;
      return;
    }
  key = KeyAtPosition(code);
}

// =============================================================================
// [SECTION] Cursors

// The names of a shape in cursor themes (the first found is taken), and
// its glyph in the display's cursor font when no theme has it.
struct TCursorNames {
  const char* Names[4];
  uint16_t Glyph;
};

// By TCursorShape, from Arrow on (None is an empty cursor).
constexpr TCursorNames kCursorNames[] = {
    {{"left_ptr", "default", "arrow"}, 68},
    {{"xterm", "text", "ibeam"}, 152},
    {{"watch", "wait"}, 150},
    {{"crosshair", "cross"}, 34},
    {{"center_ptr", "up_arrow"}, 22},
    {{"nwse-resize", "bottom_right_corner", "size_fdiag"}, 14},
    {{"nesw-resize", "bottom_left_corner", "size_bdiag"}, 12},
    {{"ew-resize", "sb_h_double_arrow", "size_hor"}, 108},
    {{"ns-resize", "sb_v_double_arrow", "size_ver"}, 116},
    {{"move", "fleur", "size_all"}, 52},
    {{"not-allowed", "crossed_circle", "forbidden"}, 24},
    {{"pointer", "hand2", "pointing_hand"}, 60},
    {{"progress", "left_ptr_watch", "half-busy"}, 150},
    {{"help", "question_arrow", "whats_this"}, 92},
    {{"col-resize", "sb_h_double_arrow", "split_h"}, 108},
    {{"row-resize", "sb_v_double_arrow", "split_v"}, 116},
    {{"dnd-move", "closedhand", "grabbing"}, 52},
    {{"dnd-copy", "copy"}, 52},
    {{"no-drop", "dnd-none", "not-allowed"}, 24},
    {{"watch", "wait"}, 150},
};
static_assert(std::size(kCursorNames) == size_t(TCursorShape::SQLWait));

// =============================================================================
// [SECTION] The back-end

// ICCCM size-hint flags and window states.
constexpr uint32_t kUSPosition = 1, kPPosition = 4, kPSize = 8, kPMinSize = 16, kPMaxSize = 32;
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kNetWmStateRemove = 0, kNetWmStateAdd = 1;

struct TAtoms {
  xcb_atom_t WmProtocols = 0, WmDeleteWindow = 0, NetWmName = 0, Utf8String = 0, NetWmState = 0,
             NetWmStateAbove = 0, NetWmStateMaxVert = 0, NetWmStateMaxHorz = 0, NetActiveWindow = 0,
             NetWmWindowType = 0, NetWmTypeNormal = 0, NetWmTypeDialog = 0, NetWmTypeUtility = 0,
             NetWmTypeTooltip = 0, NetWorkarea = 0, WmChangeState = 0, NetWmPid = 0, MotifWmHints = 0;
};

// A window's pixels in memory shared with the server (MIT-SHM): as many
// rows as the surface of `Stride` pixels. The server reads it after a put
// is sent; `Pending` is a request sent after the last put, whose answer
// says the server is done with it.
struct TSharedPixels {
  xcb_shm_seg_t Seg = 0;
  std::uint32_t* Data = nullptr;
  Integer Stride = 0;
  Integer Rows = 0;
  bool Pending = false;
  xcb_get_input_focus_cookie_t Done{};
};

struct TXWindow {
  xcb_window_t Id = 0;
  TSharedPixels Shared;
  bool Mapped = false;    // asked to be shown
  bool Viewable = false;  // shown (MapNotify seen)
  bool WantFocus = false;
  bool Iconic = false;
  Integer OwnUnmaps = 0;  // unmaps asked by us, not yet seen
  // The request that last placed the window, while the display has not
  // reported it: what it reports from before then is stale.
  bool OwnConfigurePending = false;
  unsigned int OwnConfigure = 0;
};

class TX11Backend : public TWindowBackend {
 public:
  explicit TX11Backend(StringView display);
  ~TX11Backend() override;

  String Name() const override { return u"x11"; }
  TScreenInfo Screen() override;
  int EventFd() override { return fBroken ? -1 : X.xcb_get_file_descriptor(fConn); }
  void ProcessEvents() override;
  void Flush() override {
    if (fBroken) return;
    X.xcb_flush(fConn);
    CheckConnection();
  }
  bool WantsPixels() const override { return true; }
  bool ShowsWindows() const override { return !fBroken; }

  void WindowCreated(HWND wnd) override;
  void WindowDestroyed(HWND wnd) override;
  void WindowShown(HWND wnd, bool activate) override;
  void WindowHidden(HWND wnd) override;
  void WindowMoved(HWND wnd) override;
  void WindowTextChanged(HWND wnd) override;
  void WindowStateChanged(HWND wnd) override;
  void WindowActivated(HWND wnd) override;
  void WindowTraitsChanged(HWND wnd) override;
  void ZOrderChanged() override { Restack(); }
  void CaptureChanged(HWND wnd) override;
  void CursorChanged(TCursorShape shape) override;
  void Present(HWND wnd, const TRect& rect, const std::uint32_t* pixels, Integer stride) override;
  // Whether pixels go through shared memory (MIT-SHM); for tests.
  bool SharesPixels() const { return fShm; }
  bool ReadScreen(const TRect& rect, std::vector<std::uint32_t>& pixels) override;

  // The CLIPBOARD selection (nil once the connection broke).
  TSystemClipboard* Clipboard() override { return fBroken ? nullptr : fClipboard.get(); }

 private:
  TXWindow* Find(HWND wnd) {
    auto it = fWindows.find(wnd);
    return it == fWindows.end() ? nullptr : &it->second;
  }
  HWND HandleOf(xcb_window_t id) const {
    auto it = fHandles.find(id);
    return it == fHandles.end() ? 0 : it->second;
  }
  static TRect ClientScreenRect(HWND wnd);
  void InternAtoms();
  void SetupKeyboard();
  void RebuildKeymap();
  void SetProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format, uint32_t count, const void* data);
  std::vector<uint8_t> GetProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type);
  void SetTitle(HWND wnd, xcb_window_t id);
  void SetSizeHints(HWND wnd, xcb_window_t id, const TWindowTraits& traits);
  void SetOwner(xcb_window_t id, const TWindowTraits& traits);
  void SetNetState(xcb_window_t id, bool mapped, xcb_atom_t state, bool on);
  void Focus(HWND wnd);
  // A connection that broke ends the back-end's work: the kernel is told.
  void CheckConnection();
  void Raise(xcb_window_t id);
  void Restack();
  // Holds the pointer grab while a popup's window has the capture (and is
  // shown), else releases it.
  void UpdateGrab();
  // The display's cursor of a shape, made on first use.
  xcb_cursor_t CursorOf(TCursorShape shape);
  void OnKey(const xcb_key_press_event_t* e, bool press);
  // AltGr (the key that picks a keyboard's third level) goes in as the
  // right Alt with the left Ctrl held, as other desktops send it.
  void OnAltGr(bool press);
  // What a key press types, through the compose sequences; `composing`:
  // the key went into a compose sequence (a dead key, or the key ending it).
  String TypedText(xcb_keycode_t code, bool& composing);
  void OnButton(const xcb_button_press_event_t* e, bool press);
  void OnConfigure(const xcb_configure_notify_event_t* e, bool synthetic);
  void OnNetWmState(xcb_window_t id);
  void HandleEvent(xcb_generic_event_t* ev);
  // Sends `rect` of the pixels through the window's shared memory; false
  // when it cannot (the server refused the memory: no more tries).
  bool PresentShared(HWND wnd, TXWindow& w, const TRect& rect, const std::uint32_t* pixels, Integer stride);
  // Lets the window's shared memory go.
  void ReleaseShared(TSharedPixels& shared);

  const TXcbApi& X;
  String fDisplayName;
  xcb_connection_t* fConn = nullptr;
  xcb_screen_t* fScreen = nullptr;
  xcb_gcontext_t fGC = 0;
  uint32_t fMaxRequestBytes = 0;
  bool fShm = false;  // the server takes pixels from shared memory
  TAtoms fAtoms;
  xkb_context* fXkbContext = nullptr;
  xkb_keymap* fKeymap = nullptr;
  xkb_state* fKeyState = nullptr;
  // The compose sequences of the user's locale (nil: none), and where the
  // keys typed so far stand in them.
  xkb_compose_table* fComposeTable = nullptr;
  xkb_compose_state* fCompose = nullptr;
  // AltGr is held, and whether its press put in the Ctrl that was not down.
  bool fAltGrDown = false;
  bool fAltGrAddedCtrl = false;
  // The keys whose press typed a character of AltGr's level: they went in
  // as typed characters (VK_PACKET), and so go out.
  std::bitset<256> fTypingKeys;
  int32_t fKeyboardDevice = -1;
  uint8_t fXkbEventBase = 0;
  bool fBroken = false;
  std::unordered_map<HWND, TXWindow> fWindows;
  std::unordered_map<xcb_window_t, HWND> fHandles;
  // Our windows as the display stacks them, top first, as far as we know:
  // a new window starts on top, a raised one goes there.
  std::vector<xcb_window_t> fStack;
  bool fRestackAfterEvents = false;
  HWND fGrabFor = 0;           // the popup whose window has the capture
  xcb_window_t fGrabbed = 0;   // the window holding the pointer grab
  HWND fPendingDeactivate = 0;
  bool fFocusInSeen = false;
  xcb_cursor_context_t* fCursorContext = nullptr;  // the theme's cursors (nil: the font's)
  xcb_font_t fCursorFont = 0;
  xcb_cursor_t fCursors[size_t(TCursorShape::SQLWait) + 1] = {};
  TCursorShape fCursorShape = TCursorShape::Arrow;
  // The time of the last input (selections are taken at it).
  xcb_timestamp_t fLastTime = XCB_CURRENT_TIME;
  // Events the clipboard read while it waited for an answer, for
  // ProcessEvents.
  std::deque<xcb_generic_event_t*> fDeferred;
  std::unique_ptr<TX11Clipboard> fClipboard;
};

TX11Backend::TX11Backend(StringView display) : X(x11::XcbApi()) {
  const std::string name = rtl::StringToUtf8(display);
  fDisplayName = display.empty() ? EnvOr("DISPLAY", u"") : String(display);
  int screenNumber = 0;
  fConn = X.xcb_connect(name.empty() ? nullptr : name.c_str(), &screenNumber);
  if (!fConn || X.xcb_connection_has_error(fConn)) {
    if (fConn) X.xcb_disconnect(fConn);
    throw EX11Error(rtl::Format(SX11Connect, {fDisplayName}));
  }
  const xcb_setup_t* setup = X.xcb_get_setup(fConn);
  xcb_screen_iterator_t it = X.xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && it.rem; ++i) X.xcb_screen_next(&it);
  fScreen = it.data;
  // 0x00RRGGBB pixels, least significant byte first.
  bool pixelsFit = fScreen && fScreen->root_depth == 24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  if (pixelsFit) {
    bool bpp32 = false;
    for (xcb_format_iterator_t f = X.xcb_setup_pixmap_formats_iterator(setup); f.rem; X.xcb_format_next(&f))
      if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    bool trueColour = false;
    for (xcb_depth_iterator_t d = X.xcb_screen_allowed_depths_iterator(fScreen); d.rem; X.xcb_depth_next(&d))
      for (xcb_visualtype_iterator_t v = X.xcb_depth_visuals_iterator(d.data); v.rem; X.xcb_visualtype_next(&v))
        if (v.data->visual_id == fScreen->root_visual)
          trueColour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                       v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    pixelsFit = bpp32 && trueColour;
  }
  if (!pixelsFit) {
    X.xcb_disconnect(fConn);
    throw EX11Error(rtl::Format(SX11Visual, {fDisplayName}));
  }
  fMaxRequestBytes = X.xcb_get_maximum_request_length(fConn) * 4;
  fGC = X.xcb_generate_id(fConn);
  X.xcb_create_gc(fConn, fGC, fScreen->root, 0, nullptr);
  // Shared memory, where the server offers it (a local server; one over the
  // network refuses the memory at its first use).
  if (X.xcb_shm_query_version) {
    const xcb_query_extension_reply_t* ext = X.xcb_get_extension_data(fConn, X.xcb_shm_id);
    if (ext && ext->present)
      if (xcb_shm_query_version_reply_t* r = X.xcb_shm_query_version_reply(fConn, X.xcb_shm_query_version(fConn), nullptr)) {
        fShm = true;
        std::free(r);
      }
  }
  InternAtoms();
  x11::TClipboardHost host;
  host.Defer = [this](xcb_generic_event_t* ev) { fDeferred.push_back(ev); };
  host.LastInputTime = [this] { return fLastTime; };
  host.ConnectionAlive = [this] {
    CheckConnection();
    return !fBroken;
  };
  fClipboard = std::make_unique<TX11Clipboard>(X, fConn, fScreen, fMaxRequestBytes, std::move(host));
  if (X.xcb_cursor_context_new && X.xcb_cursor_context_new(fConn, fScreen, &fCursorContext) < 0)
    fCursorContext = nullptr;
  try {
    SetupKeyboard();
  } catch (...) {
    // The clipboard's window goes while the connection is still open.
    fClipboard.reset();
    X.xcb_disconnect(fConn);
    throw;
  }
  X.xcb_flush(fConn);
}

TX11Backend::~TX11Backend() {
  if (fClipboard && !fBroken) fClipboard->HandOver();
  for (xcb_generic_event_t* ev : fDeferred) std::free(ev);
  if (fCompose) X.xkb_compose_state_unref(fCompose);
  if (fComposeTable) X.xkb_compose_table_unref(fComposeTable);
  if (fKeyState) X.xkb_state_unref(fKeyState);
  if (fKeymap) X.xkb_keymap_unref(fKeymap);
  if (fXkbContext) X.xkb_context_unref(fXkbContext);
  if (fCursorContext) X.xcb_cursor_context_free(fCursorContext);
  for (auto& [h, w] : fWindows) ReleaseShared(w.Shared);
  if (fConn) {
    for (auto& [h, w] : fWindows) X.xcb_destroy_window(fConn, w.Id);
    for (xcb_cursor_t c : fCursors)
      if (c) X.xcb_free_cursor(fConn, c);
    if (fCursorFont) X.xcb_close_font(fConn, fCursorFont);
    fClipboard.reset();
    X.xcb_free_gc(fConn, fGC);
    X.xcb_flush(fConn);
    X.xcb_disconnect(fConn);
  }
}

void TX11Backend::InternAtoms() {
  struct TName {
    const char* Name;
    xcb_atom_t* Atom;
  };
  TAtoms& a = fAtoms;
  const TName names[] = {
      {"WM_PROTOCOLS", &a.WmProtocols},
      {"WM_DELETE_WINDOW", &a.WmDeleteWindow},
      {"_NET_WM_NAME", &a.NetWmName},
      {"UTF8_STRING", &a.Utf8String},
      {"_NET_WM_STATE", &a.NetWmState},
      {"_NET_WM_STATE_ABOVE", &a.NetWmStateAbove},
      {"_NET_WM_STATE_MAXIMIZED_VERT", &a.NetWmStateMaxVert},
      {"_NET_WM_STATE_MAXIMIZED_HORZ", &a.NetWmStateMaxHorz},
      {"_NET_ACTIVE_WINDOW", &a.NetActiveWindow},
      {"_NET_WM_WINDOW_TYPE", &a.NetWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &a.NetWmTypeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &a.NetWmTypeDialog},
      {"_NET_WM_WINDOW_TYPE_UTILITY", &a.NetWmTypeUtility},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", &a.NetWmTypeTooltip},
      {"_NET_WORKAREA", &a.NetWorkarea},
      {"WM_CHANGE_STATE", &a.WmChangeState},
      {"_NET_WM_PID", &a.NetWmPid},
      {"_MOTIF_WM_HINTS", &a.MotifWmHints},
  };
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const TName& n : names)
    cookies.push_back(X.xcb_intern_atom(fConn, 0, uint16_t(std::strlen(n.Name)), n.Name));
  for (size_t i = 0; i < cookies.size(); ++i) {
    xcb_intern_atom_reply_t* r = X.xcb_intern_atom_reply(fConn, cookies[i], nullptr);
    *names[i].Atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
  }
}

void TX11Backend::SetupKeyboard() {
  uint8_t eventBase = 0, errorBase = 0;
  uint16_t major = 0, minor = 0;
  if (!X.xkb_x11_setup_xkb_extension(fConn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase, &errorBase))
    throw EX11Error(rtl::Format(SX11Keyboard, {fDisplayName}));
  fXkbEventBase = eventBase;
  fKeyboardDevice = X.xkb_x11_get_core_keyboard_device_id(fConn);
  fXkbContext = X.xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (fKeyboardDevice < 0 || !fXkbContext) throw EX11Error(rtl::Format(SX11Keyboard, {fDisplayName}));
  RebuildKeymap();
  if (!fKeymap || !fKeyState) throw EX11Error(rtl::Format(SX11Keyboard, {fDisplayName}));
  if (X.xkb_compose_table_new_from_locale) {
    fComposeTable =
        X.xkb_compose_table_new_from_locale(fXkbContext, kComposeLocale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (fComposeTable) fCompose = X.xkb_compose_state_new(fComposeTable, XKB_COMPOSE_STATE_NO_FLAGS);
  }
  if (X.xcb_xkb_select_events)
    X.xcb_xkb_select_events(fConn, uint16_t(fKeyboardDevice), kXkbNewKeyboardNotify | kXkbMapNotify, 0,
                            kXkbNewKeyboardNotify | kXkbMapNotify, 0xFF, 0xFF, nullptr);
}

void TX11Backend::RebuildKeymap() {
  xkb_keymap* keymap = X.xkb_x11_keymap_new_from_device(fXkbContext, fConn, fKeyboardDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return;
  xkb_state* state = X.xkb_x11_state_new_from_device(keymap, fConn, fKeyboardDevice);
  if (!state) {
    X.xkb_keymap_unref(keymap);
    return;
  }
  if (fKeyState) X.xkb_state_unref(fKeyState);
  if (fKeymap) X.xkb_keymap_unref(fKeymap);
  fKeymap = keymap;
  fKeyState = state;
  if (fCompose) X.xkb_compose_state_reset(fCompose);
}

void TX11Backend::SetProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format, uint32_t count,
                              const void* data) {
  if (prop == XCB_ATOM_NONE) return;
  X.xcb_change_property(fConn, XCB_PROP_MODE_REPLACE, w, prop, type, format, count, data);
}

std::vector<uint8_t> TX11Backend::GetProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
  std::vector<uint8_t> out;
  if (prop == XCB_ATOM_NONE) return out;
  xcb_get_property_cookie_t c = X.xcb_get_property(fConn, 0, w, prop, type, 0, 1 << 16);
  xcb_get_property_reply_t* r = X.xcb_get_property_reply(fConn, c, nullptr);
  if (!r) return out;
  const int len = X.xcb_get_property_value_length(r);
  const auto* v = static_cast<const uint8_t*>(X.xcb_get_property_value(r));
  if (len > 0 && v) out.assign(v, v + len);
  std::free(r);
  return out;
}

TScreenInfo TX11Backend::Screen() {
  TScreenInfo info;
  const TRect whole(0, 0, fScreen->width_in_pixels, fScreen->height_in_pixels);
  TRect work = whole;
  std::vector<TScreenMonitor> monitors;
  if (!fBroken) {
    const std::vector<uint8_t> area = GetProperty(fScreen->root, fAtoms.NetWorkarea, XCB_ATOM_CARDINAL);
    if (area.size() >= 16) {
      uint32_t v[4];
      std::memcpy(v, area.data(), sizeof(v));
      TRect w = rtl::Bounds(Integer(v[0]), Integer(v[1]), Integer(v[2]), Integer(v[3]));
      if (rtl::IntersectRect(w, w, whole)) work = w;
    }
    // The display's monitors (RandR), the primary one first; each gets the
    // desktop's work area within it.
    if (X.xcb_randr_get_monitors) {
      xcb_randr_get_monitors_reply_t* r =
          X.xcb_randr_get_monitors_reply(fConn, X.xcb_randr_get_monitors(fConn, fScreen->root, 1), nullptr);
      if (r) {
        for (auto it = X.xcb_randr_get_monitors_monitors_iterator(r); it.rem > 0; X.xcb_randr_monitor_info_next(&it)) {
          TScreenMonitor m;
          m.Bounds = rtl::Bounds(it.data->x, it.data->y, it.data->width, it.data->height);
          if (m.Bounds.IsEmpty()) continue;
          m.WorkArea = m.Bounds;
          TRect inside;
          if (rtl::IntersectRect(inside, m.Bounds, work)) m.WorkArea = inside;
          m.Primary = it.data->primary != 0;
          if (m.Primary)
            monitors.insert(monitors.begin(), m);
          else
            monitors.push_back(m);
        }
        std::free(r);
      }
    }
    // The density the desktop asks for, "Xft.dpi:" in the resource database.
    const std::vector<uint8_t> res = GetProperty(fScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    const std::string text(res.begin(), res.end());
    const size_t at = text.find("Xft.dpi:");
    if (at != std::string::npos) {
      const int dpi = std::atoi(text.c_str() + at + 8);
      if (dpi >= 48 && dpi <= 480) info.PixelsPerInch = dpi;
    }
  }
  if (monitors.empty()) {
    TScreenMonitor m;
    m.Bounds = whole;
    m.WorkArea = work;
    monitors.push_back(m);
  }
  if (!monitors.front().Primary) monitors.front().Primary = true;
  info.Monitors = std::move(monitors);
  return info;
}

TRect TX11Backend::ClientScreenRect(HWND wnd) { return GetSurfaceRect(wnd); }

void TX11Backend::SetTitle(HWND wnd, xcb_window_t id) {
  const std::string title = rtl::StringToUtf8(GetWindowText(wnd));
  SetProperty(id, fAtoms.NetWmName, fAtoms.Utf8String, 8, uint32_t(title.size()), title.data());
  SetProperty(id, XCB_ATOM_WM_NAME, fAtoms.Utf8String, 8, uint32_t(title.size()), title.data());
}

void TX11Backend::SetSizeHints(HWND wnd, xcb_window_t id, const TWindowTraits& traits) {
  const TRect r = ClientScreenRect(wnd);
  uint32_t hints[18] = {};
  hints[0] = kUSPosition | kPPosition | kPSize;
  hints[1] = uint32_t(r.Left);
  hints[2] = uint32_t(r.Top);
  hints[3] = uint32_t(std::max(1, r.Width()));
  hints[4] = uint32_t(std::max(1, r.Height()));
  if (traits.MinSize.cx > 0 || traits.MinSize.cy > 0) {
    hints[0] |= kPMinSize;
    hints[5] = uint32_t(std::max(1, traits.MinSize.cx));
    hints[6] = uint32_t(std::max(1, traits.MinSize.cy));
  }
  if (traits.MaxSize.cx > 0 || traits.MaxSize.cy > 0) {
    hints[0] |= kPMaxSize;
    hints[7] = traits.MaxSize.cx > 0 ? uint32_t(traits.MaxSize.cx) : 0x7FFF;
    hints[8] = traits.MaxSize.cy > 0 ? uint32_t(traits.MaxSize.cy) : 0x7FFF;
  }
  SetProperty(id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void TX11Backend::SetOwner(xcb_window_t id, const TWindowTraits& traits) {
  const TXWindow* o = Find(traits.Owner);
  if (o) SetProperty(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o->Id);
  else X.xcb_delete_property(fConn, id, XCB_ATOM_WM_TRANSIENT_FOR);
}

void TX11Backend::SetNetState(xcb_window_t id, bool mapped, xcb_atom_t state, bool on) {
  if (state == XCB_ATOM_NONE) return;
  if (!mapped) {
    // Before mapping, the window manager reads the property.
    std::vector<xcb_atom_t> states;
    const std::vector<uint8_t> now = GetProperty(id, fAtoms.NetWmState, XCB_ATOM_ATOM);
    for (size_t i = 0; i + 4 <= now.size(); i += 4) {
      xcb_atom_t a;
      std::memcpy(&a, now.data() + i, 4);
      if (a != state) states.push_back(a);
    }
    if (on) states.push_back(state);
    SetProperty(id, fAtoms.NetWmState, XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
    return;
  }
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = id;
  e.type = fAtoms.NetWmState;
  e.data.data32[0] = on ? kNetWmStateAdd : kNetWmStateRemove;
  e.data.data32[1] = state;
  e.data.data32[3] = 1;
  X.xcb_send_event(fConn, 0, fScreen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

void TX11Backend::WindowCreated(HWND wnd) {
  if (fBroken || Find(wnd)) return;
  const TRect r = ClientScreenRect(wnd);
  const TWindowTraits traits = WindowTraits(wnd);
  // Popups bypass the window manager: they stand exactly where the
  // program puts them and are never activated by it.
  const bool overrideRedirect = traits.Kind == TWindowKind::Popup;
  const xcb_cursor_t cursor = CursorOf(fCursorShape);
  const xcb_window_t id = X.xcb_generate_id(fConn);
  const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR;
  const uint32_t values[] = {
      fScreen->white_pixel, overrideRedirect ? 1u : 0u,
      XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
          XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
          XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE,
      cursor};
  X.xcb_create_window(fConn, XCB_COPY_FROM_PARENT, id, fScreen->root, int16_t(r.Left), int16_t(r.Top),
                      uint16_t(std::max(1, r.Width())), uint16_t(std::max(1, r.Height())), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, fScreen->root_visual, mask, values);
  TXWindow w;
  w.Id = id;
  fWindows[wnd] = w;
  fHandles[id] = wnd;
  fStack.insert(fStack.begin(), id);
  SetProperty(id, fAtoms.WmProtocols, XCB_ATOM_ATOM, 32, 1, &fAtoms.WmDeleteWindow);
  static constexpr char kClass[] = "plavex\0Plavex";
  SetProperty(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(kClass), kClass);
  const uint32_t pid = uint32_t(::getpid());
  SetProperty(id, fAtoms.NetWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
  SetTitle(wnd, id);
  if (traits.Owner) SetOwner(id, traits);
  static constexpr xcb_atom_t TAtoms::*kTypes[] = {&TAtoms::NetWmTypeNormal, &TAtoms::NetWmTypeDialog,
                                                   &TAtoms::NetWmTypeUtility, &TAtoms::NetWmTypeTooltip};
  const xcb_atom_t type = fAtoms.*kTypes[size_t(traits.Kind)];
  SetProperty(id, fAtoms.NetWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
  if (!traits.Framed && !overrideRedirect) {
    const uint32_t motif[5] = {2, 0, 0, 0, 0};  // decorations: none
    SetProperty(id, fAtoms.MotifWmHints, fAtoms.MotifWmHints, 32, 5, motif);
  }
  SetSizeHints(wnd, id, traits);
  if (traits.Topmost) SetNetState(id, false, fAtoms.NetWmStateAbove, true);
}

void TX11Backend::WindowDestroyed(HWND wnd) {
  TXWindow* w = Find(wnd);
  if (!w) return;
  ReleaseShared(w->Shared);
  if (!fBroken) X.xcb_destroy_window(fConn, w->Id);
  if (fGrabbed == w->Id) fGrabbed = 0;
  if (fGrabFor == wnd) fGrabFor = 0;
  fHandles.erase(w->Id);
  std::erase(fStack, w->Id);
  fWindows.erase(wnd);
  if (fPendingDeactivate == wnd) fPendingDeactivate = 0;
}

void TX11Backend::WindowShown(HWND wnd, bool activate) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken) return;
  WindowMoved(wnd);
  const TWindowShowState state = WindowTraits(wnd).State;
  if (state == TWindowShowState::Maximized) {
    SetNetState(w->Id, false, fAtoms.NetWmStateMaxVert, true);
    SetNetState(w->Id, false, fAtoms.NetWmStateMaxHorz, true);
  }
  w->Mapped = true;
  w->WantFocus = activate;
  // Mapping keeps the place the window has in the display's stack: it is
  // put where the kernel has it first.
  Restack();
  X.xcb_map_window(fConn, w->Id);
  if (state == TWindowShowState::Minimized) WindowStateChanged(wnd);
}

void TX11Backend::WindowHidden(HWND wnd) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken || !w->Mapped) return;
  w->Mapped = false;
  w->Viewable = false;
  w->WantFocus = false;
  ++w->OwnUnmaps;
  X.xcb_unmap_window(fConn, w->Id);
  if (fGrabbed == w->Id) fGrabbed = 0;  // an unmapped window's grab ends
}

void TX11Backend::WindowMoved(HWND wnd) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken) return;
  const TRect r = ClientScreenRect(wnd);
  const uint32_t values[] = {uint32_t(r.Left), uint32_t(r.Top), uint32_t(std::max(1, r.Width())),
                             uint32_t(std::max(1, r.Height()))};
  w->OwnConfigure =
      X.xcb_configure_window(fConn, w->Id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values)
          .sequence;
  w->OwnConfigurePending = true;
  SetSizeHints(wnd, w->Id, WindowTraits(wnd));
}

void TX11Backend::WindowTextChanged(HWND wnd) {
  if (TXWindow* w = Find(wnd); w && !fBroken) SetTitle(wnd, w->Id);
}

void TX11Backend::WindowStateChanged(HWND wnd) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken) return;
  const TWindowShowState state = WindowTraits(wnd).State;
  const bool zoomed = state == TWindowShowState::Maximized;
  const bool iconic = state == TWindowShowState::Minimized;
  SetNetState(w->Id, w->Mapped, fAtoms.NetWmStateMaxVert, zoomed);
  SetNetState(w->Id, w->Mapped, fAtoms.NetWmStateMaxHorz, zoomed);
  if (iconic && w->Mapped && !w->Iconic) {
    w->Iconic = true;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w->Id;
    e.type = fAtoms.WmChangeState;
    e.data.data32[0] = kIconicState;
    X.xcb_send_event(fConn, 0, fScreen->root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&e));
  } else if (!iconic && w->Iconic && w->Mapped) {
    w->Iconic = false;
    X.xcb_map_window(fConn, w->Id);
  }
}

void TX11Backend::Focus(HWND wnd) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken) return;
  if (!w->Viewable) {
    w->WantFocus = true;
    return;
  }
  w->WantFocus = false;
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = w->Id;
  e.type = fAtoms.NetActiveWindow;
  e.data.data32[0] = 1;  // from an application
  X.xcb_send_event(fConn, 0, fScreen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
  // Raised, then what the kernel keeps above it (topmost and owned
  // windows) is put back above it.
  Raise(w->Id);
  Restack();
  X.xcb_set_input_focus(fConn, XCB_INPUT_FOCUS_PARENT, w->Id, XCB_CURRENT_TIME);
}

void TX11Backend::WindowActivated(HWND wnd) { Focus(wnd); }

void TX11Backend::WindowTraitsChanged(HWND wnd) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken) return;
  const TWindowTraits traits = WindowTraits(wnd);
  SetNetState(w->Id, w->Mapped, fAtoms.NetWmStateAbove, traits.Topmost);
  SetOwner(w->Id, traits);
  SetSizeHints(wnd, w->Id, traits);
}

void TX11Backend::CaptureChanged(HWND wnd) {
  fGrabFor = 0;
  if (wnd) {
    const HWND top = GetAncestor(wnd, GA_ROOT);
    if (Find(top) && WindowTraits(top).Kind == TWindowKind::Popup) fGrabFor = top;
  }
  UpdateGrab();
}

void TX11Backend::UpdateGrab() {
  if (fBroken) return;
  const TXWindow* w = Find(fGrabFor);
  const xcb_window_t want = w && w->Viewable ? w->Id : 0;
  if (want == fGrabbed) return;
  if (fGrabbed) X.xcb_ungrab_pointer(fConn, XCB_CURRENT_TIME);
  fGrabbed = 0;
  if (!want) return;
  // Presses on our own windows still reach them; presses elsewhere come to
  // the popup's window (with their screen position).
  const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
  const xcb_grab_pointer_cookie_t c = X.xcb_grab_pointer(fConn, 1, want, mask, XCB_GRAB_MODE_ASYNC,
                                                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  if (xcb_grab_pointer_reply_t* r = X.xcb_grab_pointer_reply(fConn, c, nullptr)) {
    if (r->status == XCB_GRAB_STATUS_SUCCESS) fGrabbed = want;
    std::free(r);
  }
}

xcb_cursor_t TX11Backend::CursorOf(TCursorShape shape) {
  xcb_cursor_t& cursor = fCursors[size_t(shape)];
  if (cursor) return cursor;
  if (shape == TCursorShape::None) {
    // An empty one: a cleared 1x1 pixmap that masks everything.
    const xcb_pixmap_t pixmap = X.xcb_generate_id(fConn);
    X.xcb_create_pixmap(fConn, 1, pixmap, fScreen->root, 1, 1);
    const xcb_gcontext_t gc = X.xcb_generate_id(fConn);
    const uint32_t black = 0;
    X.xcb_create_gc(fConn, gc, pixmap, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, 1, 1};
    X.xcb_poly_fill_rectangle(fConn, pixmap, gc, 1, &all);
    X.xcb_free_gc(fConn, gc);
    cursor = X.xcb_generate_id(fConn);
    X.xcb_create_cursor(fConn, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    X.xcb_free_pixmap(fConn, pixmap);
    return cursor;
  }
  const TCursorNames& names = kCursorNames[size_t(shape) - 1];
  if (fCursorContext)
    for (const char* name : names.Names)
      if (name && (cursor = X.xcb_cursor_load_cursor(fCursorContext, name)) != XCB_CURSOR_NONE) return cursor;
  if (!fCursorFont) {
    fCursorFont = X.xcb_generate_id(fConn);
    X.xcb_open_font(fConn, fCursorFont, 6, "cursor");
  }
  cursor = X.xcb_generate_id(fConn);
  X.xcb_create_glyph_cursor(fConn, cursor, fCursorFont, fCursorFont, names.Glyph, uint16_t(names.Glyph + 1), 0, 0, 0,
                            0xFFFF, 0xFFFF, 0xFFFF);
  return cursor;
}

void TX11Backend::CursorChanged(TCursorShape shape) {
  if (fBroken || shape == fCursorShape) return;
  fCursorShape = shape;
  const uint32_t cursor = CursorOf(shape);
  for (const auto& [h, w] : fWindows) X.xcb_change_window_attributes(fConn, w.Id, XCB_CW_CURSOR, &cursor);
}

void TX11Backend::Raise(xcb_window_t id) {
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  X.xcb_configure_window(fConn, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  std::erase(fStack, id);
  fStack.insert(fStack.begin(), id);
}

// Makes the display stack the shown windows as the kernel orders them:
// the part of the stack that already agrees from the bottom stays, the
// rest is raised from the bottom up.
void TX11Backend::Restack() {
  if (fBroken) return;
  std::vector<xcb_window_t> want, have;
  for (HWND h : GetTopLevelWindows())
    if (const TXWindow* w = Find(h); w && w->Mapped) want.push_back(w->Id);
  for (xcb_window_t id : fStack)
    if (const TXWindow* w = Find(HandleOf(id)); w && w->Mapped) have.push_back(id);
  size_t same = 0;
  while (same < want.size() && same < have.size() && want[want.size() - 1 - same] == have[have.size() - 1 - same])
    ++same;
  for (size_t i = want.size() - same; i-- > 0;) Raise(want[i]);
}

bool TX11Backend::ReadScreen(const TRect& rect, std::vector<std::uint32_t>& pixels) {
  pixels.clear();
  if (fBroken || rect.IsEmpty()) return false;
  X.xcb_flush(fConn);
  xcb_get_image_cookie_t c = X.xcb_get_image(fConn, XCB_IMAGE_FORMAT_Z_PIXMAP, fScreen->root, int16_t(rect.Left),
                                             int16_t(rect.Top), uint16_t(rect.Width()), uint16_t(rect.Height()),
                                             ~0u);
  xcb_get_image_reply_t* r = X.xcb_get_image_reply(fConn, c, nullptr);
  if (!r) return false;
  const size_t count = size_t(rect.Width()) * size_t(rect.Height());
  const int length = X.xcb_get_image_data_length(r);
  const bool fits = length >= 0 && size_t(length) >= count * 4;
  if (fits) {
    pixels.resize(count);
    std::memcpy(pixels.data(), X.xcb_get_image_data(r), count * 4);
    for (std::uint32_t& p : pixels) p &= 0x00FFFFFFu;
  }
  std::free(r);
  return fits;
}

void TX11Backend::ReleaseShared(TSharedPixels& shared) {
  if (!shared.Data) return;
  if (!fBroken) {
    if (shared.Pending) X.xcb_discard_reply(fConn, shared.Done.sequence);
    X.xcb_shm_detach(fConn, shared.Seg);
  }
  ::shmdt(shared.Data);
  shared = TSharedPixels();
}

bool TX11Backend::PresentShared(HWND wnd, TXWindow& w, const TRect& rect, const std::uint32_t* pixels,
                                Integer stride) {
  TSharedPixels& shared = w.Shared;
  const Integer rows = std::max(rect.Bottom, GetSurfaceRect(wnd).Height());
  if (!shared.Data || shared.Stride != stride || shared.Rows < rows) {
    ReleaseShared(shared);
    const size_t bytes = size_t(stride) * size_t(rows) * 4;
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* data = ::shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
      ::shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    const xcb_shm_seg_t seg = X.xcb_generate_id(fConn);
    xcb_generic_error_t* error = X.xcb_request_check(fConn, X.xcb_shm_attach_checked(fConn, seg, uint32_t(id), 0));
    // Attached by the server (or refused): the segment goes once both let
    // it go.
    ::shmctl(id, IPC_RMID, nullptr);
    if (error) {
      std::free(error);
      ::shmdt(data);
      fShm = false;
      return false;
    }
    shared.Seg = seg;
    shared.Data = static_cast<std::uint32_t*>(data);
    shared.Stride = stride;
    shared.Rows = rows;
  }
  // The server may still read the last put: wait for it before writing.
  if (shared.Pending) {
    std::free(X.xcb_get_input_focus_reply(fConn, shared.Done, nullptr));
    shared.Pending = false;
  }
  const size_t rowBytes = size_t(rect.Width()) * 4;
  for (Integer y = rect.Top; y < rect.Bottom; ++y) {
    const size_t at = size_t(y) * size_t(stride) + size_t(rect.Left);
    std::memcpy(shared.Data + at, pixels + at, rowBytes);
  }
  X.xcb_shm_put_image(fConn, w.Id, fGC, uint16_t(stride), uint16_t(shared.Rows), uint16_t(rect.Left),
                      uint16_t(rect.Top), uint16_t(rect.Width()), uint16_t(rect.Height()), int16_t(rect.Left),
                      int16_t(rect.Top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared.Seg, 0);
  shared.Done = X.xcb_get_input_focus(fConn);
  shared.Pending = true;
  return true;
}

void TX11Backend::Present(HWND wnd, const TRect& rect, const std::uint32_t* pixels, Integer stride) {
  TXWindow* w = Find(wnd);
  if (!w || fBroken || !pixels || rect.IsEmpty()) return;
  if (fShm && PresentShared(wnd, *w, rect, pixels, stride)) return;
  const Integer width = rect.Width();
  const uint32_t rowBytes = uint32_t(width) * 4;
  const uint32_t room = fMaxRequestBytes > 64 ? fMaxRequestBytes - 64 : 0;
  const Integer rowsPerRequest = std::max<Integer>(1, Integer(room / std::max<uint32_t>(1, rowBytes)));
  std::vector<std::uint32_t> chunk;
  for (Integer y = rect.Top; y < rect.Bottom; y += rowsPerRequest) {
    const Integer rows = std::min(rowsPerRequest, rect.Bottom - y);
    chunk.resize(size_t(width) * size_t(rows));
    for (Integer r = 0; r < rows; ++r)
      std::memcpy(chunk.data() + size_t(r) * size_t(width), pixels + size_t(y + r) * size_t(stride) + size_t(rect.Left),
                  rowBytes);
    X.xcb_put_image(fConn, XCB_IMAGE_FORMAT_Z_PIXMAP, w->Id, fGC, uint16_t(width), uint16_t(rows), int16_t(rect.Left),
                    int16_t(y), 0, 24, uint32_t(chunk.size() * 4), reinterpret_cast<const uint8_t*>(chunk.data()));
  }
}

void TX11Backend::OnKey(const xcb_key_press_event_t* e, bool press) {
  if (!fKeyState) return;
  X.xkb_state_update_mask(fKeyState, e->state & 0xFF, 0, 0, 0, 0, (e->state >> 13) & 3);
  const xkb_layout_index_t layout = X.xkb_state_key_get_layout(fKeyState, e->detail);
  const xkb_keysym_t* syms = nullptr;
  const int n = X.xkb_keymap_key_get_syms_by_level(fKeymap, e->detail, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0,
                                                    &syms);
  const xkb_keysym_t sym = n > 0 ? syms[0] : 0;
  if (sym == XKB_KEY_ISO_Level3_Shift) {
    OnAltGr(press);
    return;
  }
  // AltGr let go while another window had the keyboard: the display's
  // state holds no third level any more (it is one of Mod3 to Mod5).
  if (fAltGrDown && !(e->state & (XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5))) OnAltGr(false);
  Word key = 0;
  bool extended = false;
  KeyOf(sym, e->detail, key, extended);
  TKeyInput input;
  input.VirtualKey = key;
  input.ScanCode = Word((e->detail - 8) & 0xFF);
  input.Down = press;
  input.Extended = extended;
  bool composing = false;
  if (press) input.Chars = TypedText(e->detail, composing);
  // Under AltGr a key that types a character (or takes part in a compose
  // sequence) is that character alone: held Ctrl and Alt would make it a
  // shortcut (Ctrl+A selecting all where AltGr+A types "~", Alt+V opening
  // a menu where AltGr+V types "@"). A key of that level that types
  // nothing stays Ctrl+Alt and its key.
  const auto types = [](const String& chars) {
    return std::any_of(chars.begin(), chars.end(), [](rtl::Char c) { return c >= 0x20 && c != 0x7F; });
  };
  if (press) {
    const bool typing = fAltGrDown && (composing || types(input.Chars));
    fTypingKeys.set(e->detail, typing);
    if (typing) input.VirtualKey = VK_PACKET;
  } else if (fTypingKeys.test(e->detail)) {
    fTypingKeys.reset(e->detail);
    input.VirtualKey = VK_PACKET;
  }
  if (input.VirtualKey == VK_PACKET) input.Extended = false;
  InputKey(input);
}

void TX11Backend::OnAltGr(bool press) {
  constexpr Word scan = 0x38;  // the right Alt's
  if (press) {
    // A repeat of the held key adds no second Ctrl.
    if (!fAltGrDown) fAltGrAddedCtrl = GetAsyncKeyState(VK_CONTROL) >= 0;
    fAltGrDown = true;
    if (fAltGrAddedCtrl) InputKey({VK_LCONTROL, 0x1D, true, false, {}});
    InputKey({VK_RMENU, scan, true, true, {}});
    return;
  }
  InputKey({VK_RMENU, scan, false, true, {}});
  if (fAltGrDown && fAltGrAddedCtrl) InputKey({VK_LCONTROL, 0x1D, false, false, {}});
  fAltGrDown = fAltGrAddedCtrl = false;
}

String TX11Backend::TypedText(xcb_keycode_t code, bool& composing) {
  char buffer[64];
  int len = 0;
  bool plain = true;
  // A dead key starts a sequence and types nothing; the key that ends it
  // types what the sequence makes (nothing for a sequence that does not
  // exist). Modifiers leave the sequence as it is.
  if (fCompose &&
      X.xkb_compose_state_feed(fCompose, X.xkb_state_key_get_one_sym(fKeyState, code)) == XKB_COMPOSE_FEED_ACCEPTED) {
    composing = X.xkb_compose_state_get_status(fCompose) != XKB_COMPOSE_NOTHING;
    switch (X.xkb_compose_state_get_status(fCompose)) {
      case XKB_COMPOSE_COMPOSING:
        return {};
      case XKB_COMPOSE_COMPOSED:
        len = X.xkb_compose_state_get_utf8(fCompose, buffer, sizeof(buffer));
        plain = false;
        X.xkb_compose_state_reset(fCompose);
        break;
      case XKB_COMPOSE_CANCELLED:
        X.xkb_compose_state_reset(fCompose);
        return {};
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  if (plain) len = X.xkb_state_key_get_utf8(fKeyState, code, buffer, sizeof(buffer));
  if (len <= 0 || size_t(len) >= sizeof(buffer)) return {};
  String text = rtl::Utf8ToString(std::string(buffer, size_t(len)));
  if (text == u"\x7f") text.clear();  // Delete types nothing
  return text;
}

void TX11Backend::OnButton(const xcb_button_press_event_t* e, bool press) {
  TMouseInput m;
  m.ScreenPos = TPoint(e->root_x, e->root_y);
  // A press another program sent (XSendEvent) often carries CurrentTime
  // (0) in place of a time: two such presses seconds apart would be a
  // double click. It is timed by the program's clock instead.
  m.HasEventTime = e->time != XCB_CURRENT_TIME;
  m.EventTime = e->time;
  switch (e->detail) {
    case 1: m.Button = mbLeft; break;
    case 2: m.Button = mbMiddle; break;
    case 3: m.Button = mbRight; break;
    case 4:
    case 5:
      if (press) {
        m.Action = TMouseAction::Wheel;
        m.WheelDelta = e->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
        InputMouse(m);
      }
      return;
    default: return;
  }
  m.Action = press ? TMouseAction::Down : TMouseAction::Up;
  InputMouse(m);
}

void TX11Backend::OnNetWmState(xcb_window_t id) {
  // A window manager maximised or restored the window (its state holds
  // both maximised atoms, or not).
  const std::vector<uint8_t> states = GetProperty(id, fAtoms.NetWmState, XCB_ATOM_ATOM);
  bool vert = false, horz = false;
  for (size_t i = 0; i + 4 <= states.size(); i += 4) {
    xcb_atom_t a;
    std::memcpy(&a, states.data() + i, 4);
    vert = vert || a == fAtoms.NetWmStateMaxVert;
    horz = horz || a == fAtoms.NetWmStateMaxHorz;
  }
  InputMaximized(HandleOf(id), vert && horz);
}

void TX11Backend::OnConfigure(const xcb_configure_notify_event_t* e, bool synthetic) {
  const HWND wnd = HandleOf(e->window);
  if (!wnd) return;
  if (TXWindow* w = Find(wnd); w && w->OwnConfigurePending && !synthetic) {
    // A place the program gave the window before its last one (say, the
    // sizes a form passes through while it is made) is no news from the
    // display: taken, it would size the window back for a moment.
    const uint32_t sequence = reinterpret_cast<const xcb_generic_event_t*>(e)->full_sequence;
    if (int32_t(sequence - w->OwnConfigure) < 0) return;
    w->OwnConfigurePending = false;
  }
  TPoint origin(e->x, e->y);
  if (!synthetic) {
    // Inside a window manager's frame the position is the frame's: ask the
    // root where the window is.
    xcb_translate_coordinates_cookie_t c = X.xcb_translate_coordinates(fConn, e->window, fScreen->root, 0, 0);
    if (xcb_translate_coordinates_reply_t* r = X.xcb_translate_coordinates_reply(fConn, c, nullptr)) {
      origin = TPoint(r->dst_x, r->dst_y);
      std::free(r);
    }
  }
  InputConfigure(wnd, rtl::Bounds(origin.X, origin.Y, e->width, e->height));
}

void TX11Backend::ProcessEvents() {
  if (fBroken) return;
  fFocusInSeen = false;
  for (;;) {
    xcb_generic_event_t* ev = nullptr;
    if (!fDeferred.empty()) {
      ev = fDeferred.front();
      fDeferred.pop_front();
    } else if (!(ev = X.xcb_poll_for_event(fConn))) {
      break;
    }
    HandleEvent(ev);
    std::free(ev);
  }
  if (fPendingDeactivate && !fFocusInSeen) {
    const HWND wnd = fPendingDeactivate;
    fPendingDeactivate = 0;
    InputActivate(wnd, false);
  }
  if (fRestackAfterEvents) {
    fRestackAfterEvents = false;
    Restack();
  }
  fClipboard->ExpireTransfers();
  CheckConnection();
}

void TX11Backend::HandleEvent(xcb_generic_event_t* ev) {
  const uint8_t type = ev->response_type & 0x7F;
  const bool synthetic = (ev->response_type & 0x80) != 0;
  switch (type) {
    case 0:  // an error of an earlier request: nothing to do
      break;
    case XCB_EXPOSE: {
      auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
      if (const HWND wnd = HandleOf(e->window)) InputExpose(wnd, rtl::Bounds(e->x, e->y, e->width, e->height));
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      auto* e = reinterpret_cast<xcb_key_press_event_t*>(ev);
      fLastTime = e->time;
      OnKey(e, type == XCB_KEY_PRESS);
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      auto* e = reinterpret_cast<xcb_button_press_event_t*>(ev);
      fLastTime = e->time;
      OnButton(e, type == XCB_BUTTON_PRESS);
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
      if (e->atom == fAtoms.NetWmState && HandleOf(e->window)) OnNetWmState(e->window);
      else fClipboard->HandleEvent(ev);
      break;
    }
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR:
      fClipboard->HandleEvent(ev);
      break;
    case XCB_MOTION_NOTIFY: {
      auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(ev);
      InputMouse({TMouseAction::Move, mbLeft, TPoint(e->root_x, e->root_y), 0});
      break;
    }
    case XCB_FOCUS_IN: {
      auto* e = reinterpret_cast<xcb_focus_in_event_t*>(ev);
      if (e->detail == XCB_NOTIFY_DETAIL_POINTER) break;
      if (const HWND wnd = HandleOf(e->event)) {
        fFocusInSeen = true;
        // The application keeps the focus: a loss seen before (from the
        // window it came from) is no deactivation, now or in a later turn.
        fPendingDeactivate = 0;
        // A window manager raises the window it gives the focus: what
        // the kernel keeps above it goes back above it.
        std::erase(fStack, e->event);
        fStack.insert(fStack.begin(), e->event);
        fRestackAfterEvents = true;
        InputActivate(wnd, true);
      }
      break;
    }
    case XCB_FOCUS_OUT: {
      auto* e = reinterpret_cast<xcb_focus_out_event_t*>(ev);
      if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_INFERIOR) break;
      if (const HWND wnd = HandleOf(e->event)) fPendingDeactivate = wnd;
      break;
    }
    case XCB_CONFIGURE_NOTIFY:
      OnConfigure(reinterpret_cast<xcb_configure_notify_event_t*>(ev), synthetic);
      break;
    case XCB_MAP_NOTIFY: {
      auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
      const HWND wnd = HandleOf(e->window);
      TXWindow* w = Find(wnd);
      if (!w) break;
      w->Viewable = true;
      if (w->Iconic) {
        w->Iconic = false;
        InputMinimized(wnd, false);
      }
      if ((w = Find(wnd)) && w->WantFocus) Focus(wnd);
      if (wnd == fGrabFor) UpdateGrab();
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
      if (e->event != e->window) break;  // the root's copy
      const HWND wnd = HandleOf(e->window);
      TXWindow* w = Find(wnd);
      if (!w) break;
      w->Viewable = false;
      if (fGrabbed == e->window) fGrabbed = 0;  // the display released it
      if (w->OwnUnmaps > 0) {
        --w->OwnUnmaps;
      } else if (w->Mapped && !w->Iconic) {
        // Unmapped by the window manager: minimised.
        w->Iconic = true;
        InputMinimized(wnd, true);
      }
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* e = reinterpret_cast<xcb_client_message_event_t*>(ev);
      if (e->type == fAtoms.WmProtocols && e->format == 32 && e->data.data32[0] == fAtoms.WmDeleteWindow)
        if (const HWND wnd = HandleOf(e->window)) InputClose(wnd);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      // Destroyed by another client (ours are forgotten before they go).
      auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
      if (e->event != e->window) break;
      if (const HWND wnd = HandleOf(e->window)) {
        fHandles.erase(e->window);
        std::erase(fStack, e->window);
        fWindows.erase(wnd);
        if (fGrabbed == e->window) fGrabbed = 0;
        if (fPendingDeactivate == wnd) fPendingDeactivate = 0;
        InputDestroyed(wnd);
      }
      break;
    }
    case XCB_MAPPING_NOTIFY:
      RebuildKeymap();
      break;
    default:
      if (fXkbEventBase && type == fXkbEventBase) {
        const uint8_t xkbType = reinterpret_cast<const uint8_t*>(ev)[1];
        if (xkbType == kXkbNewKeyboardNotifyCode || xkbType == kXkbMapNotifyCode) RebuildKeymap();
      }
      break;
  }
}

void TX11Backend::CheckConnection() {
  if (fBroken || !X.xcb_connection_has_error(fConn)) return;
  fBroken = true;
  if (fClipboard) fClipboard->ConnectionLost();
  InputDisplayLost(SX11Lost);
}

}  // namespace

TX11Settings DefaultX11Settings() {
  TX11Settings s;
  s.XcbLibrary = EnvOr("PLAVEX_XCB_LIBRARY", u"libxcb.so.1");
  s.XcbXkbLibrary = EnvOr("PLAVEX_XCB_XKB_LIBRARY", u"libxcb-xkb.so.1");
  s.XcbRandrLibrary = EnvOr("PLAVEX_XCB_RANDR_LIBRARY", u"libxcb-randr.so.0");
  s.XkbCommonLibrary = EnvOr("PLAVEX_XKBCOMMON_LIBRARY", u"libxkbcommon.so.0");
  s.XkbCommonX11Library = EnvOr("PLAVEX_XKBCOMMON_X11_LIBRARY", u"libxkbcommon-x11.so.0");
  s.XcbCursorLibrary = EnvOr("PLAVEX_XCB_CURSOR_LIBRARY", u"libxcb-cursor.so.0");
  s.XcbShmLibrary = EnvOr("PLAVEX_XCB_SHM_LIBRARY", u"libxcb-shm.so.0");
  return s;
}

TX11Settings X11Settings() {
  std::lock_guard lock(gSettingsLock);
  if (!gHaveX11Settings) {
    gX11Settings = DefaultX11Settings();
    gHaveX11Settings = true;
  }
  return gX11Settings;
}

void SetX11Settings(const TX11Settings& settings) {
  const TX11Settings d = DefaultX11Settings();
  std::lock_guard lock(gSettingsLock);
  gX11Settings = settings;
  if (gX11Settings.XcbLibrary.empty()) gX11Settings.XcbLibrary = d.XcbLibrary;
  if (gX11Settings.XcbXkbLibrary.empty()) gX11Settings.XcbXkbLibrary = d.XcbXkbLibrary;
  if (gX11Settings.XcbRandrLibrary.empty()) gX11Settings.XcbRandrLibrary = d.XcbRandrLibrary;
  if (gX11Settings.XkbCommonLibrary.empty()) gX11Settings.XkbCommonLibrary = d.XkbCommonLibrary;
  if (gX11Settings.XkbCommonX11Library.empty()) gX11Settings.XkbCommonX11Library = d.XkbCommonX11Library;
  if (gX11Settings.XcbCursorLibrary.empty()) gX11Settings.XcbCursorLibrary = d.XcbCursorLibrary;
  if (gX11Settings.XcbShmLibrary.empty()) gX11Settings.XcbShmLibrary = d.XcbShmLibrary;
  gHaveX11Settings = true;
}

std::unique_ptr<TWindowBackend> NewX11Backend(StringView display) { return std::make_unique<TX11Backend>(display); }

bool X11BackendSharesPixels(TWindowBackend& backend) {
  auto* x11 = dynamic_cast<TX11Backend*>(&backend);
  return x11 && x11->SharesPixels();
}

void InitializeVclXcb() {
  SetX11BackendFactory([] { return NewX11Backend(u""); });
}

void FinalizeVclXcb() { SetX11BackendFactory(nullptr); }

}  // namespace vcl
