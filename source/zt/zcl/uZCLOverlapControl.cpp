/*
 * Carries the colour of a child window's tab strip out over the containers around it. A
 * TZCLOverlapper starts with the strip's screen rectangle and walks up the parents; the executor
 * of each container turns the rectangle into a band of its own window, paints it, remembers it
 * under the child's handle and returns it in screen coordinates for the next parent. A refusal
 * turns the rest of the walk into erasing, and a parent without the interface ends it. When a
 * container has been repainted, its executor forgets its bands and posts a message asking the
 * children to paint them anew.
 */
#include "zt/zcl/uZCLOverlapControl.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/vcl/VclControls.h"
#include "zt/zcl/uWmUser.h"

namespace zt {

namespace {

IPtr<IZCLOverlappedControl> OverlappedOf(vcl::TWinControl* container) {
  IPtr<IZCLOverlappedControl> out;
  if (container) Supports<IZCLOverlappedControl>(static_cast<IInterface*>(container), out);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZCLOverlapper

void TZCLOverlapper::Overlap(vcl::TControl* control, TZCLOverlappingDirection direction, vcl::TColor color) {
  rtl::TRect rect = fScreenTabsRect;
  vcl::TWinControl* container = control->Parent();
  while (container) {
    IPtr<IZCLOverlappedControl> overlapped = OverlappedOf(container);
    if (!overlapped) return;
    // A refusal leaves the loop with container still at the refuser, so the removal loop below
    // starts there and not one parent too high.
    if (!overlapped->Overlap(fHWND, rect, direction, color)) break;
    container = container->Parent();
  }
  // The container that refused and every one above it drop what they
  // painted for this window before.
  for (; container; container = container->Parent()) {
    IPtr<IZCLOverlappedControl> overlapped = OverlappedOf(container);
    if (!overlapped) return;
    overlapped->RemoveOverlap(fHWND, direction);
  }
}

void TZCLOverlapper::RemoveOverlap(vcl::TControl* control, TZCLOverlappingDirection direction) {
  for (vcl::TWinControl* container = control->Parent(); container; container = container->Parent()) {
    IPtr<IZCLOverlappedControl> overlapped = OverlappedOf(container);
    if (!overlapped) return;
    overlapped->RemoveOverlap(fHWND, direction);
  }
}

// ---------------------------------------------------------------------------
// TZCLOverlappedExecutor::TZtRectCache

bool TZCLOverlappedExecutor::TZtRectCache::TryGetValue(vcl::HWND key, rtl::TRect& value) const {
  for (const auto& item : fItems)
    if (item.first == key) {
      value = item.second;
      return true;
    }
  return false;
}

bool TZCLOverlappedExecutor::TZtRectCache::ContainsKey(vcl::HWND key) const {
  rtl::TRect unused;
  return TryGetValue(key, unused);
}

void TZCLOverlappedExecutor::TZtRectCache::AddOrSetValue(vcl::HWND key, const rtl::TRect& value) {
  for (auto& item : fItems)
    if (item.first == key) {
      item.second = value;
      return;
    }
  fItems.emplace_back(key, value);
}

void TZCLOverlappedExecutor::TZtRectCache::Remove(vcl::HWND key) {
  std::erase_if(fItems, [key](const auto& item) { return item.first == key; });
}

// ---------------------------------------------------------------------------
// TZCLOverlappedExecutor

bool TZCLOverlappedExecutor::Overlap(vcl::HWND handle, rtl::TRect& screenRect, TZCLOverlappingDirection direction,
                                     vcl::TColor color) {
  // A hidden container refuses, which makes the overlapper drop the bands from here upwards.
  if (!vcl::IsWindowVisible(fContainer->GetHandle())) return false;
  const rtl::TPoint origin = fContainer->GetScreenOrigin();
  rtl::TRect rect = screenRect;
  rect.Offset(-origin.X, -origin.Y);
  rtl::TRect band = fContainer->GetOverlapRect(rect, direction);
  rtl::TRect common;
  // A band that would reach into the client area is refused before anything is stored, and
  // screenRect stays as it was.
  if (rtl::IntersectRect(common, band, fContainer->GetClientRectInWindow())) return false;
  StoreBand(fRectCaches[direction], handle, band, color);
  // The caller's rectangle becomes this band, so the next parent continues from what was painted
  // here and not from the original strip.
  band.Offset(origin.X, origin.Y);
  screenRect = band;
  return true;
}

void TZCLOverlappedExecutor::RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) {
  TZtRectCache& cache = fRectCaches[direction];
  rtl::TRect band;
  if (!cache.TryGetValue(handle, band)) return;
  cache.Remove(handle);
  if (vcl::IsWindowVisible(fContainer->GetHandle())) FillBand(band, fContainer->GetBackgroundColor());
}

void TZCLOverlappedExecutor::RefreshOverlaps() {
  for (Integer direction = odLeft; direction <= odBottom; ++direction)
    for (const auto& item : fRectCaches[direction].Items())
      vcl::PostMessage(item.first, ZtWinMsgShowOverlap, 0, vcl::LPARAM(direction));
  // Must follow the posts, which read their handles from the caches. With the caches empty,
  // StoreBand paints a returning band even if it equals the old one.
  for (TZtRectCache& cache : fRectCaches) cache.Clear();
}

void TZCLOverlappedExecutor::StoreBand(TZtRectCache& cache, vcl::HWND handle, const rtl::TRect& band,
                                       vcl::TColor color) {
  rtl::TRect stored;
  if (cache.TryGetValue(handle, stored)) {
    if (stored == band) return;
    EraseBand(cache, handle);
  }
  cache.AddOrSetValue(handle, band);
  FillBand(band, color);
}

void TZCLOverlappedExecutor::EraseBand(TZtRectCache& cache, vcl::HWND handle) {
  rtl::TRect band;
  if (!cache.TryGetValue(handle, band)) return;
  // Bands of other children in the same direction are cut from the area first, to spare their
  // colour.
  for (const auto& item : cache.Items())
    if (item.first != handle) CutOut(band, item.second);
  FillBand(band, fContainer->GetBackgroundColor());
}

void TZCLOverlappedExecutor::CutOut(rtl::TRect& band, const rtl::TRect& obstacle) {
  rtl::TRect common;
  if (!rtl::IntersectRect(common, band, obstacle)) return;
  // Example: band (0,10,4,50) and obstacle (0,30,4,70) share (0,30,4,50). The band starts above
  // the shared part, so its bottom moves to 30 and (0,10,4,30) remains.
  if (band.Top < common.Top) band.Bottom = common.Top;
  if (band.Bottom > common.Bottom) band.Top = common.Bottom;
  if (band.Left < common.Left) band.Right = common.Left;
  if (band.Right > common.Right) band.Left = common.Right;
}

void TZCLOverlappedExecutor::FillBand(const rtl::TRect& band, vcl::TColor color) {
  const vcl::HWND wnd = fContainer->GetHandle();
  // This context has its origin at the window's outer corner, which is why bands are kept in
  // window and not in client coordinates.
  vcl::HDC dc = vcl::GetWindowDC(wnd);
  if (!dc) return;
  vcl::TBrushData brush;
  brush.Style = vcl::bsSolid;
  brush.Color = color;
  vcl::FillRect(dc, band, brush);
  vcl::ReleaseDC(wnd, dc);
}

// ---------------------------------------------------------------------------

rtl::TPoint ZCLScreenOrigin(vcl::TWinControl* container) {
  rtl::TRect r;
  vcl::GetWindowRect(container->Handle(), r);
  return rtl::TPoint(r.Left, r.Top);
}

rtl::TRect ZCLClientRectInWindow(vcl::TWinControl* container) {
  rtl::TRect client;
  vcl::GetClientRect(container->Handle(), client);
  rtl::TPoint clientOrigin(0, 0);
  vcl::ClientToScreen(container->Handle(), clientOrigin);
  const rtl::TPoint origin = ZCLScreenOrigin(container);
  // Example: a window at screen (100,100) whose client area starts at (104,104) and measures 200
  // by 150 gives (4,4,204,154).
  client.Offset(clientOrigin.X - origin.X, clientOrigin.Y - origin.Y);
  return client;
}

}  // namespace zt
