// The X11 back-end of the window kernel: every top-level window is a real
// X11 window (its client area; the window manager draws the frame), painted
// from the window's pixels and fed with the display's keys (virtual-key
// codes and typed text through the keyboard map of XKB, dead keys and
// compose sequences from the UTF-8 table, whatever the machine's locale),
// mouse, focus, exposure, moves and resizes, minimising and the
// close button (WM_CLOSE). Titles are UTF-8; owned windows are transient
// for their owner; hint-like popups bypass the window manager.
//
// Its clipboard (`Clipboard()`, an object of its own: VclXcbClipboard) is
// the system's clipboard behind the clipboard store (VclClipboard.h) while
// the back-end is in use: text copied here owns the CLIPBOARD selection and
// is served as UTF8_STRING (TEXT, STRING, TARGETS too) while the message
// loop runs; reading asks the selection's owner for UTF8_STRING; at the end
// a clipboard manager, where one runs, takes it over. The back-end hands it
// the selection events of its loop.
//
// The X11 libraries are never linked: libxcb, libxcb-xkb, libxkbcommon and
// libxkbcommon-x11 are opened with dlopen when the back-end starts, by the
// file names in the settings (defaults "libxcb.so.1", "libxcb-xkb.so.1",
// "libxkbcommon.so.0", "libxkbcommon-x11.so.0", "libxcb-randr.so.0",
// "libxcb-cursor.so.0", "libxcb-shm.so.0"; the environment variables
// PLAVEX_XCB_LIBRARY, PLAVEX_XCB_XKB_LIBRARY, PLAVEX_XKBCOMMON_LIBRARY,
// PLAVEX_XKBCOMMON_X11_LIBRARY, PLAVEX_XCB_RANDR_LIBRARY,
// PLAVEX_XCB_CURSOR_LIBRARY and PLAVEX_XCB_SHM_LIBRARY override a
// default), and stay loaded until the process ends. The pointer's shapes
// come from the user's cursor theme (libxcb-cursor), else from the
// display's cursor font. The monitors are the display's (RandR), each with
// the desktop's work area within it; without RandR the screen is one
// monitor. The X11 units (this one, its function table VclXcbApi and its
// clipboard) are the only code that sees their headers.
//
// Pixels go to the server in one put per window and turn of the message
// pump (the kernel gathers what was painted), through memory shared with
// the server (MIT-SHM, one segment per window) where the server offers it
// and accepts the memory; otherwise, or without libxcb-shm, through the
// connection in requests of the server's largest size.
//
// Starting fails with EX11Error naming the reason (a library or function
// missing, no connection to the display, a screen whose pixels are not
// 24-bit true colour in 32 bits); the kernel then stays headless. A
// connection that breaks later leaves the windows in memory only.
#pragma once

#include <memory>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclBackend.h"

namespace vcl {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EX11Error, Exception)

struct TX11Settings {
  String XcbLibrary;
  String XcbXkbLibrary;
  String XkbCommonLibrary;
  String XkbCommonX11Library;
  // Optional: the monitors of the screen (without it the screen is one
  // monitor).
  String XcbRandrLibrary;
  // Optional: the cursors of the user's theme (without it the display's
  // cursor font).
  String XcbCursorLibrary;
  // Optional: pixels through memory shared with the server (without it
  // they travel through the connection).
  String XcbShmLibrary;
};

// The defaults, with the environment's overrides.
TX11Settings DefaultX11Settings();
TX11Settings X11Settings();
// Takes the settings for the next start (libraries loaded stay loaded);
// empty names take the default.
void SetX11Settings(const TX11Settings& settings);

// Connects to `display` ("" : the DISPLAY of the environment); raises
// EX11Error when it cannot.
std::unique_ptr<TWindowBackend> NewX11Backend(StringView display = u"");

// Whether `backend` is an X11 back-end that hands its pixels to the server
// through shared memory.
bool X11BackendSharesPixels(TWindowBackend& backend);

// Unit start-up: hands the kernel the way to make this back-end.
void InitializeVclXcb();
void FinalizeVclXcb();

}  // namespace vcl
