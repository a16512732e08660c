// Painting windows: the pixels of top-level windows and the device
// contexts that BeginPaint hands out. Between the window kernel
// (VclWindows) and the canvas; nothing else includes this header.
//
// A top-level window of a back-end that shows windows keeps the pixels of
// its client area; every window inside it paints into them through a
// device context whose origin is the window's client origin and whose clip
// is the region being painted, within the window and its parents, less the
// children (WS_CLIPCHILDREN) and the siblings above it (WS_CLIPSIBLINGS).
// What was painted goes to the back-end (`Present`) once per turn of the
// message pump, or at the end of an update asked for.
// Without pixels, BeginPaint hands out a context that measures text and
// draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/GfxPixels.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

// The client area of a top-level window as painted (0xAARRGGBB; the
// back-ends ignore the alpha byte).
struct TWindowPixels {
  TPixelBuffer Pixels;
};

// --- implemented by the kernel (VclWindows.cpp) ---------------------------------

// The pixels of a top-level window (made when `create`); nil for other
// windows.
TWindowPixels* PixelsOf(HWND top, bool create);
// Where `wnd` paints: its top-level window, the offset of its client area
// in the top-level window's pixels (which start with the menu bar's band,
// then the client area), and its visible part there (clipped by the
// parents). "Top-level client coordinates" below are those of the pixels.
bool PaintTarget(HWND wnd, HWND& top, TPoint& offset, TRect& clip);
// The parts of the top-level client area that `wnd` must leave alone.
std::vector<TRect> ClipOutRects(HWND wnd);
// Marks `rect` of the top-level client area as painted: it goes to the
// back-end at the pump's next turn without messages, or at the end of an
// update asked for (UpdateWindow, RedrawWindow with RDW_UPDATENOW).
void PresentPixels(HWND top, const TRect& rect);
// Hands what was painted of `top` (0: of every window) to the back-end now.
void PresentPainted(HWND top);
TSize ClientSizeOf(HWND wnd);
// The size of what a top-level window shows (its pixels): the menu bar's
// band and the client area.
TSize SurfaceSizeOf(HWND top);
bool BackendWantsPixels();

// The window's rectangle relative to its client area's top-left corner
// (negative where the frame lies left and above).
TRect FrameRectOf(HWND wnd);

// What lies beneath a blended child window (see SetLayeredWindowAttributes):
// `Rect` in top-level client coordinates, its pixels row by row (empty
// until the window first paints there).
struct TLayeredUnder {
  TRect Rect;
  std::vector<std::uint32_t> Pixels;
};
// The alpha a child window is blended with (255: none, also for top-level
// windows and windows without WS_EX_LAYERED).
Byte BlendAlphaOf(HWND wnd);
// Its record of what lies beneath (nil for a window that is not blended).
TLayeredUnder* LayeredUnderOf(HWND wnd);

// --- implemented by the painting unit (VclPaint.cpp) -------------------------------

// The context BeginPaint hands out for `rect` (client coordinates of
// `wnd`), clipped to it.
HDC BeginWindowPaint(HWND wnd, const TRect& rect);
// Releases it and presents what was painted.
void EndWindowPaint(HWND wnd, HDC dc, const TRect& rect);

}  // namespace vcl
