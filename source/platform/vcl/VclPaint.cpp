// Painting windows: device contexts over the pixels of top-level windows.
#include "platform/vcl/VclPaint.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/graphics/GfxRasterDevice.h"
#include "platform/graphics/GfxRegion.h"

namespace vcl {

namespace {

// A context handed out, with its device and what it covers.
struct TWindowDC {
  HWND Window = 0;
  HWND Top = 0;
  TRect Painted;  // top-level client coordinates
  std::unique_ptr<TGraphicsDevice> Device;
  std::unique_ptr<TDeviceContext> Context;
};

std::unordered_map<HDC, std::unique_ptr<TWindowDC>>& Contexts() {
  static std::unordered_map<HDC, std::unique_ptr<TWindowDC>> contexts;
  return contexts;
}

// A context for `wnd` whose origin is `origin` (relative to the client
// area) and which may change `area` (same coordinates) where the window
// shows: its client area for a client context, its frame (around the
// client area, within the parent's) for a frame context.
HDC MakeContext(HWND wnd, TPoint origin, const TRect& area, bool frame) {
  HWND top;
  TPoint offset;
  TRect visible;
  if (!PaintTarget(wnd, top, offset, visible)) return nullptr;
  auto dc = std::make_unique<TWindowDC>();
  dc->Window = wnd;
  dc->Top = top;
  const TSize size = ClientSizeOf(top);
  if (BackendWantsPixels()) {
    TWindowPixels* px = PixelsOf(top, true);
    if (px->Pixels.Width() != size.cx || px->Pixels.Height() != size.cy) px->Pixels.SetSize(size.cx, size.cy);
    dc->Device = std::make_unique<TRasterDevice>(&px->Pixels);
  } else {
    dc->Device = std::make_unique<TMeasureDevice>(TSize(std::max(1, size.cx), std::max(1, size.cy)));
  }
  dc->Context = std::make_unique<TDeviceContext>(dc->Device.get());
  const TPoint at = offset + origin;
  SetViewportOrgEx(dc->Context.get(), at.X, at.Y);
  TRect r = area;
  r.Offset(offset.X, offset.Y);
  TRegion clip(r);
  if (frame) {
    clip.Subtract(visible);  // the frame only
    const HWND parent = GetAncestor(wnd, GA_PARENT);
    HWND parentTop;
    TPoint parentOffset;
    TRect parentVisible;
    if (parent != GetDesktopWindow() && PaintTarget(parent, parentTop, parentOffset, parentVisible))
      clip.Intersect(parentVisible);
  } else {
    clip.Intersect(visible);
  }
  for (const TRect& out : ClipOutRects(wnd)) clip.Subtract(out);
  SelectClipRgn(dc->Context.get(), &clip);
  dc->Painted = clip.Bounds();
  HDC handle = dc->Context.get();
  Contexts()[handle] = std::move(dc);
  return handle;
}

}  // namespace

HDC BeginWindowPaint(HWND wnd, const TRect& rect) { return MakeContext(wnd, TPoint(0, 0), rect, false); }

void EndWindowPaint(HWND, HDC dc, const TRect&) { ReleaseDC(0, dc); }

HDC GetDC(HWND wnd) {
  const TSize size = ClientSizeOf(wnd);
  return MakeContext(wnd, TPoint(0, 0), TRect(0, 0, size.cx, size.cy), false);
}

HDC GetWindowDC(HWND wnd) {
  const TRect frame = FrameRectOf(wnd);
  return MakeContext(wnd, frame.TopLeft(), frame, true);
}

bool ReleaseDC(HWND, HDC dc) {
  auto& contexts = Contexts();
  auto it = contexts.find(dc);
  if (it == contexts.end()) return false;
  std::unique_ptr<TWindowDC> held = std::move(it->second);
  contexts.erase(it);
  if (!held->Painted.IsEmpty()) PresentPixels(held->Top, held->Painted);
  return true;
}

}  // namespace vcl
