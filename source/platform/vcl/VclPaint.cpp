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
  Byte Alpha = 255;  // a blended child window's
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
  const TSize size = SurfaceSizeOf(top);
  if (BackendWantsPixels()) {
    TWindowPixels* px = PixelsOf(top, true);
    if (px->Pixels.Width() != size.cx || px->Pixels.Height() != size.cy) px->Pixels.SetSize(size.cx, size.cy);
    dc->Device = std::make_unique<TRasterDevice>(&px->Pixels);
  } else {
    dc->Device = std::make_unique<TMeasureDevice>(TSize(std::max(1, size.cx), std::max(1, size.cy)));
  }
  dc->Context = std::make_unique<TDeviceContext>(dc->Device.get());
  // A blended child window keeps what lies beneath its place, taken before
  // it first paints there.
  if (BackendWantsPixels() && !frame) {
    if (TLayeredUnder* under = LayeredUnderOf(wnd)) {
      TWindowPixels* px = PixelsOf(top, false);
      const TSize own = ClientSizeOf(wnd);
      TRect place = rtl::Bounds(offset.X, offset.Y, own.cx, own.cy);
      rtl::IntersectRect(place, place, px->Pixels.Bounds());
      if (under->Rect != place || under->Pixels.empty()) {
        under->Rect = place;
        under->Pixels.clear();
        for (Integer y = place.Top; y < place.Bottom; ++y) {
          const std::uint32_t* row = px->Pixels.Row(y);
          under->Pixels.insert(under->Pixels.end(), row + place.Left, row + place.Right);
        }
      }
      dc->Alpha = BlendAlphaOf(wnd);
    }
  }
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

// What the blended window painted, mixed with what lies beneath it.
void BlendOverUnder(const TWindowDC& dc) {
  TLayeredUnder* under = LayeredUnderOf(dc.Window);
  TWindowPixels* px = PixelsOf(dc.Top, false);
  if (!under || !px) return;
  TRect r;
  if (!rtl::IntersectRect(r, dc.Painted, under->Rect)) return;
  if (!rtl::IntersectRect(r, r, px->Pixels.Bounds())) return;
  const std::uint32_t a = dc.Alpha;
  const Integer stride = under->Rect.Width();
  for (Integer y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = px->Pixels.Row(y);
    const std::uint32_t* below = under->Pixels.data() + size_t(y - under->Rect.Top) * size_t(stride);
    for (Integer x = r.Left; x < r.Right; ++x) {
      const std::uint32_t top = row[x];
      const std::uint32_t low = below[x - under->Rect.Left];
      std::uint32_t out = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t c1 = (top >> shift) & 0xFF, c0 = (low >> shift) & 0xFF;
        out |= ((c1 * a + c0 * (255 - a) + 127) / 255) << shift;
      }
      row[x] = out;
    }
  }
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
  if (held->Alpha != 255) BlendOverUnder(*held);
  if (!held->Painted.IsEmpty()) PresentPixels(held->Top, held->Painted);
  return true;
}

}  // namespace vcl
