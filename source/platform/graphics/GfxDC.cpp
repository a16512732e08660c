/*
 * Implements a GDI-style drawing interface over a device context that keeps paint state, font,
 * text alignment, origins, pen position and clip, and hands the actual painting to a
 * TGraphicsDevice. The public functions answer a null HDC with a failure value, map logical
 * coordinates through ToDevice, and pass the paint state along with the device coordinates. The
 * clip in the paint state is derived from the device size and the selected region, so clip changes
 * have to go through SetClipRegion. Text takes a longer path: FontInstance resolves the font,
 * advances or a layout are computed, BuildRun puts the units in visual order, and the device
 * receives a finished run.
 */
#include "platform/graphics/GfxDC.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/graphics/GfxTextLayout.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

// ---------------------------------------------------------------------------
// TDeviceContext

TDeviceContext::TDeviceContext(TGraphicsDevice* device) : fDevice(device) { UpdateClip(); }

// Only drops the cached instance; FontInstance resolves the new font when it is next needed.
// Selecting an equal font again keeps the instance, which saves a repeated lookup when callers set
// the font before each string.
void TDeviceContext::SetFont(const TFontData& font) {
  if (font == fFontData && fFont) return;
  fFontData = font;
  fFont.reset();
}

// Resolves on first use, and again when the test font has been switched on or off since the cached
// instance was made. The result refers to the member itself, so a later SetFont or Restore changes
// what the caller sees through it; copy the shared_ptr to keep an instance.
const std::shared_ptr<const TFontInstance>& TDeviceContext::FontInstance() {
  if (!fFont || fFont->IsTestFont() != TestFontActive()) fFont = ResolveFont(fFontData);
  return fFont;
}

// The region is in device coordinates and an empty optional means that no clip is selected. The
// selected region is kept apart from the effective clip so that it can be saved, queried and
// combined again later.
void TDeviceContext::SetClipRegion(std::optional<TRegion> region) {
  fClip = std::move(region);
  UpdateClip();
}

// The effective clip is the device rectangle cut down by the selected region. It starts afresh
// from the device size, so a wider region can enlarge the clip again after a narrow one.
void TDeviceContext::UpdateClip() {
  const TSize size = fDevice ? fDevice->Size() : TSize();
  fState.Clip.SetRect(TRect(0, 0, size.cx, size.cy));
  if (fClip) fState.Clip.Intersect(*fClip);
}

// The returned depth is also the level that brings this state back: the first save returns 1, the
// second 2.
Integer TDeviceContext::Save() {
  fSaved.push_back({fState, fFontData, fFont, fTextAlign, fPenPos, fWindowOrg, fViewportOrg, fClip});
  return Integer(fSaved.size());
}

// A positive level names an entry by its depth, a negative one counts back from the newest. With
// three entries, -1 becomes 3 + 1 - 1 = 3, the last save, and -3 becomes 1. Zero and levels
// outside the stack fail and change nothing.
bool TDeviceContext::Restore(Integer level) {
  const Integer count = Integer(fSaved.size());
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return false;
  // The entry is moved out before the resize destroys it. The resize also discards the saves made
  // after it, so restoring level 1 of 3 empties the stack.
  TSaved saved = std::move(fSaved[size_t(level - 1)]);
  fSaved.resize(size_t(level - 1));
  fState = std::move(saved.State);
  fFontData = std::move(saved.FontData);
  fFont = std::move(saved.Font);
  fTextAlign = saved.TextAlign;
  fPenPos = saved.PenPos;
  fWindowOrg = saved.WindowOrg;
  fViewportOrg = saved.ViewportOrg;
  fClip = std::move(saved.Clip);
  // The saved state carries an effective clip computed at save time, so it is derived again from
  // the restored region and the present device size.
  UpdateClip();
  return true;
}

namespace {

String Num(rtl::Int64 v) { return rtl::Utf8ToString(std::to_string(v)); }
String Hex(Cardinal v) {
  char buffer[16];
  // A 32-bit value needs at most ten characters here: the dollar sign, eight digits and the
  // terminating zero.
  std::snprintf(buffer, sizeof buffer, "$%X", v);
  return rtl::Utf8ToString(buffer);
}

// Brackets a composite call for the devices that record.
class TGroup {
 public:
  // The context must not be null, so callers create a group after their null check. The destructor
  // closes the group on whichever return path is taken, and copying is disabled because a copy
  // would end the same group twice.
  TGroup(HDC dc, const String& description) : fDevice(dc->Device()) { fDevice->BeginGroup(description); }
  ~TGroup() { fDevice->EndGroup(); }
  TGroup(const TGroup&) = delete;
  TGroup& operator=(const TGroup&) = delete;

 private:
  TGraphicsDevice* fDevice;
};

TBrushData SolidBrush(TColorRef color) {
  TBrushData b;
  b.Color = TColor(color);
  return b;
}

// Classifies by the number of rectangles the region is stored as, not by its outline.
Integer RegionKind(const TRegion& r) {
  if (r.IsEmpty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip region, in device coordinates, with "none" read as the device.
TRegion CurrentClip(HDC dc) {
  // Combining needs a real region to start from, because having no selected clip means the whole
  // device and not an empty area.
  if (dc->ClipRegion()) return *dc->ClipRegion();
  const TSize size = dc->Device()->Size();
  return TRegion(TRect(0, 0, size.cx, size.cy));
}

}  // namespace

// ---------------------------------------------------------------------------
// State

TColorRef SetTextColor(HDC dc, TColorRef color) {
  // CLR_INVALID has bits set above the low 24. Since the setter masks those off, a colour stored
  // here cannot be mistaken for the failure value when it is returned later.
  if (!dc) return CLR_INVALID;
  const TColorRef old = dc->PaintState().TextColor;
  dc->MutableState().TextColor = color & 0xFFFFFF;
  return old;
}
TColorRef GetTextColor(HDC dc) { return dc ? dc->PaintState().TextColor : CLR_INVALID; }

TColorRef SetBkColor(HDC dc, TColorRef color) {
  if (!dc) return CLR_INVALID;
  const TColorRef old = dc->PaintState().BkColor;
  dc->MutableState().BkColor = color & 0xFFFFFF;
  return old;
}
TColorRef GetBkColor(HDC dc) { return dc ? dc->PaintState().BkColor : CLR_INVALID; }

Integer SetBkMode(HDC dc, Integer mode) {
  // Zero reports failure because neither accepted mode has that value. A rejected mode leaves the
  // current one in place.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const Integer old = dc->PaintState().BkMode;
  dc->MutableState().BkMode = mode;
  return old;
}
Integer GetBkMode(HDC dc) { return dc ? dc->PaintState().BkMode : 0; }

Integer SetROP2(HDC dc, Integer rop2) {
  // The raster operations form a contiguous range from R2_BLACK to R2_WHITE, so two comparisons
  // validate the value. Zero lies outside that range and can serve as the failure result.
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  const Integer old = dc->PaintState().Rop2;
  dc->MutableState().Rop2 = rop2;
  return old;
}
Integer GetROP2(HDC dc) { return dc ? dc->PaintState().Rop2 : 0; }

Integer SetPolyFillMode(HDC dc, Integer mode) {
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  const Integer old = dc->PaintState().PolyFillMode;
  dc->MutableState().PolyFillMode = mode;
  return old;
}

Cardinal SetTextAlign(HDC dc, Cardinal align) {
  if (!dc) return 0xFFFFFFFF;
  const Cardinal old = dc->TextAlign();
  // The flags are stored without a check and interpreted only when ExtTextOut places a string.
  dc->SetTextAlign(align);
  return old;
}
Cardinal GetTextAlign(HDC dc) { return dc ? dc->TextAlign() : 0xFFFFFFFF; }

bool SetBrushOrgEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (!dc) return false;
  if (old) *old = dc->PaintState().BrushOrigin;
  // The origin is stored as given, without ToDevice, so moving the window or viewport origin later
  // does not shift the brush pattern origin with it.
  dc->MutableState().BrushOrigin = {x, y};
  return true;
}

bool SetWindowOrgEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (!dc) return false;
  if (old) *old = dc->WindowOrg();
  dc->SetWindowOrg({x, y});
  return true;
}
bool GetWindowOrgEx(HDC dc, TPoint& origin) {
  if (!dc) return false;
  origin = dc->WindowOrg();
  return true;
}
bool OffsetWindowOrgEx(HDC dc, Integer dx, Integer dy, TPoint* old) {
  if (!dc) return false;
  // The previous origin must be copied out before the next line replaces it.
  if (old) *old = dc->WindowOrg();
  dc->SetWindowOrg(dc->WindowOrg() + TPoint(dx, dy));
  return true;
}
bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (!dc) return false;
  if (old) *old = dc->ViewportOrg();
  dc->SetViewportOrg({x, y});
  return true;
}
bool GetViewportOrgEx(HDC dc, TPoint& origin) {
  if (!dc) return false;
  origin = dc->ViewportOrg();
  return true;
}

Integer SaveDC(HDC dc) { return dc ? dc->Save() : 0; }
bool RestoreDC(HDC dc, Integer level) { return dc && dc->Restore(level); }

// ---------------------------------------------------------------------------
// Clipping

Integer IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  if (!dc) return RGN_ERROR;
  TRegion clip = CurrentClip(dc);
  clip.Intersect(dc->ToDevice(TRect(left, top, right, bottom)));
  // The kind has to be taken before the region is moved into the context, since the moved-from
  // object no longer holds it.
  const Integer kind = RegionKind(clip);
  dc->SetClipRegion(std::move(clip));
  return kind;
}

// Cutting a hole can turn a simple clip into a complex one: on a 100 x 100 device, excluding (10,
// 10, 20, 20) leaves an area that needs several rectangles.
Integer ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  if (!dc) return RGN_ERROR;
  TRegion clip = CurrentClip(dc);
  clip.Subtract(dc->ToDevice(TRect(left, top, right, bottom)));
  const Integer kind = RegionKind(clip);
  dc->SetClipRegion(std::move(clip));
  return kind;
}

// Unlike the rectangle functions above, this takes device coordinates and does not apply the
// origins. It replaces the selected clip instead of combining with it.
Integer SelectClipRgn(HDC dc, const TRegion* region) {
  if (!dc) return RGN_ERROR;
  if (!region) {
    dc->SetClipRegion(std::nullopt);
    // With no region selected the clip is the device rectangle, hence the simple kind.
    return SIMPLEREGION;
  }
  dc->SetClipRegion(*region);
  return RegionKind(*region);
}

Integer GetClipBox(HDC dc, TRect& rect) {
  if (!dc) return RGN_ERROR;
  rect = dc->EffectiveClip().Bounds();
  // The bounds are in device coordinates; subtracting the offset returns them to the logical
  // coordinates the caller draws in.
  rect.Offset(-dc->Offset().X, -dc->Offset().Y);
  return RegionKind(dc->EffectiveClip());
}

bool PtVisible(HDC dc, Integer x, Integer y) {
  if (!dc) return false;
  const TPoint p = dc->ToDevice(TPoint(x, y));
  return dc->EffectiveClip().Contains(p.X, p.Y);
}

// Tests the rectangle against the region itself and not its bounding box, so a rectangle lying
// wholly inside an excluded hole is not visible.
bool RectVisible(HDC dc, const TRect& rect) { return dc && dc->EffectiveClip().Intersects(dc->ToDevice(rect)); }

// ---------------------------------------------------------------------------
// Lines and figures

bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old) {
  // The position is stored in logical coordinates and mapped when a line is drawn, so an origin
  // change between MoveToEx and LineTo affects both ends of the line.
  if (!dc) return false;
  if (old) *old = dc->CurrentPosition();
  dc->SetCurrentPosition({x, y});
  return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint& point) {
  if (!dc) return false;
  point = dc->CurrentPosition();
  return true;
}

bool LineTo(HDC dc, Integer x, Integer y) {
  if (!dc) return false;
  const std::vector<TPoint> points = {dc->ToDevice(dc->CurrentPosition()), dc->ToDevice(TPoint(x, y))};
  dc->Device()->Polyline(dc->PaintState(), points);
  // The end becomes the next start, which lets successive calls form a connected path. Polyline
  // and PolyPolyline leave the position alone.
  dc->SetCurrentPosition({x, y});
  return true;
}

bool Polyline(HDC dc, const TPoint* points, Integer count) {
  if (!dc || !points || count < 2) return false;
  std::vector<TPoint> device(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) device[size_t(i)] = dc->ToDevice(points[i]);
  dc->Device()->Polyline(dc->PaintState(), device);
  return true;
}

// The points of all the lines lie one after another in a single array and counts divides it up.
// Counts of 2 and 3 mean that points must hold five entries, the first two belonging to the first
// line.
bool PolyPolyline(HDC dc, const TPoint* points, const Cardinal* counts, Integer polylines) {
  if (!dc || !points || !counts || polylines < 1) return false;
  std::vector<Cardinal> c(counts, counts + polylines);
  size_t total = 0;
  for (Cardinal n : c) {
    // One line that is too short rejects the whole call before anything reaches the device, so
    // there is no partial drawing.
    if (n < 2) return false;
    total += n;
  }
  std::vector<TPoint> device(total);
  for (size_t i = 0; i < total; ++i) device[i] = dc->ToDevice(points[i]);
  dc->Device()->PolyPolyline(dc->PaintState(), device, c);
  return true;
}

bool Polygon(HDC dc, const TPoint* points, Integer count) {
  if (!dc || !points || count < 2) return false;
  std::vector<TPoint> device(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) device[size_t(i)] = dc->ToDevice(points[i]);
  dc->Device()->Polygon(dc->PaintState(), device);
  return true;
}

bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  if (!dc) return false;
  TRect r = dc->ToDevice(TRect(left, top, right, bottom));
  // Callers may give the corners in either order; the device receives them with left and top
  // first.
  r.Normalize();
  dc->Device()->Rectangle(dc->PaintState(), r);
  return true;
}

bool RoundRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer cornerWidth,
               Integer cornerHeight) {
  if (!dc) return false;
  TRect r = dc->ToDevice(TRect(left, top, right, bottom));
  r.Normalize();
  // Corner sizes are extents, so their sign is dropped just as the rectangle's direction is.
  dc->Device()->RoundRect(dc->PaintState(), r, std::abs(cornerWidth), std::abs(cornerHeight));
  return true;
}

bool Ellipse(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  if (!dc) return false;
  TRect r = dc->ToDevice(TRect(left, top, right, bottom));
  r.Normalize();
  dc->Device()->Ellipse(dc->PaintState(), r);
  return true;
}

bool FillRect(HDC dc, const TRect& rect, const TBrushData& brush) {
  if (!dc) return false;
  // An empty rectangle counts as success with nothing to do, unlike in DrawFrameControl, which
  // returns false for it.
  if (rect.IsEmpty()) return true;
  dc->Device()->FillRect(dc->PaintState(), dc->ToDevice(rect), brush);
  return true;
}

bool FrameRect(HDC dc, const TRect& rect, const TBrushData& brush) {
  if (!dc) return false;
  if (rect.IsEmpty()) return true;
  TGroup group(dc, u"FrameRect " + rtl::RectToString(dc->ToDevice(rect)));
  const TRect r = dc->ToDevice(rect);
  TGraphicsDevice* d = dc->Device();
  const TPaintState& s = dc->PaintState();
  // The four strips do not overlap. For a 10 x 10 rectangle the top and bottom take rows 0 and 9
  // in full, and the sides take only rows 1 to 8. The height and width tests drop strips that
  // would repeat a row or column already painted in very thin rectangles.
  d->FillRect(s, TRect(r.Left, r.Top, r.Right, r.Top + 1), brush);
  if (r.Height() > 1) d->FillRect(s, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), brush);
  if (r.Height() > 2) {
    d->FillRect(s, TRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), brush);
    if (r.Width() > 1) d->FillRect(s, TRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), brush);
  }
  return true;
}

bool InvertRect(HDC dc, const TRect& rect) {
  // DSTINVERT depends only on the destination, so no source or brush matters and a second call
  // with the same rectangle restores the pixels. PatBlt also handles the null context.
  return PatBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), DSTINVERT);
}

bool DrawFocusRect(HDC dc, const TRect& rect) {
  if (!dc) return false;
  TRect r = dc->ToDevice(rect);
  r.Normalize();
  dc->Device()->FocusRect(dc->PaintState(), r);
  return true;
}

bool GradientFillRect(HDC dc, const TRect& rect, TColorRef from, TColorRef to, Cardinal mode) {
  // Only the two rectangle modes are supported. Past this check the mode is one of two values and
  // is reduced to a flag that is true for vertical.
  if (!dc || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) return false;
  TRect r = dc->ToDevice(rect);
  r.Normalize();
  dc->Device()->GradientFill(dc->PaintState(), r, from & 0xFFFFFF, to & 0xFFFFFF, mode == GRADIENT_FILL_RECT_V);
  return true;
}

namespace {

// One ring of a 3-D edge: top and left in one colour, bottom and right in
// the other (drawn last, so they own the corners they share).
void EdgeRing(HDC dc, const TRect& r, Cardinal sides, TColorRef topLeft, TColorRef bottomRight) {
  TGraphicsDevice* d = dc->Device();
  const TPaintState& s = dc->PaintState();
  // Mapping comes first so that the strips are exactly one pixel thick in device coordinates.
  const TRect dr = dc->ToDevice(r);
  if (sides & BF_TOP) d->FillRect(s, TRect(dr.Left, dr.Top, dr.Right, dr.Top + 1), SolidBrush(topLeft));
  if (sides & BF_LEFT) d->FillRect(s, TRect(dr.Left, dr.Top, dr.Left + 1, dr.Bottom), SolidBrush(topLeft));
  if (sides & BF_BOTTOM) d->FillRect(s, TRect(dr.Left, dr.Bottom - 1, dr.Right, dr.Bottom), SolidBrush(bottomRight));
  if (sides & BF_RIGHT) d->FillRect(s, TRect(dr.Right - 1, dr.Top, dr.Right, dr.Bottom), SolidBrush(bottomRight));
}

// Only sides that were drawn move inwards. Where a side was left out, the next ring and the middle
// reach right up to the rectangle's border.
void Shrink(TRect& r, Cardinal sides) {
  if (sides & BF_LEFT) ++r.Left;
  if (sides & BF_TOP) ++r.Top;
  if (sides & BF_RIGHT) --r.Right;
  if (sides & BF_BOTTOM) --r.Bottom;
}

}  // namespace

// Draws from the outside in: outer ring, inner ring, then the middle, shrinking the working
// rectangle after each ring. With both rings on all sides, a 13 x 13 rectangle leaves a 9 x 9
// interior, and BF_ADJUST hands that back through rect.
bool DrawEdge(HDC dc, TRect& rect, Cardinal edge, Cardinal flags) {
  if (!dc) return false;
  TGroup group(dc, u"DrawEdge " + rtl::RectToString(dc->ToDevice(rect)) + u" edge=" + Hex(edge) + u" flags=" + Hex(flags));
  TRect r = rect;
  const Cardinal sides = flags & BF_RECT;
  const bool soft = flags & BF_SOFT;
  TColorRef outerTL = 0, outerBR = 0, innerTL = 0, innerBR = 0;
  const bool outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  // Monochrome takes precedence over flat when both flags are given. In these two styles top left
  // and bottom right share a colour, so raised and sunken edges look alike.
  if (flags & BF_MONO) {
    outerTL = outerBR = GetSysColor(COLOR_WINDOWFRAME);
    innerTL = innerBR = GetSysColor(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    outerTL = outerBR = GetSysColor(COLOR_BTNSHADOW);
    innerTL = innerBR = GetSysColor(COLOR_BTNFACE);
  } else {
    // The soft flag exchanges the two shades on the top left between the outer and inner ring; the
    // bottom right colours do not depend on it.
    if (edge & BDR_RAISEDOUTER) {
      outerTL = GetSysColor(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
      outerBR = GetSysColor(COLOR_3DDKSHADOW);
    } else {
      outerTL = GetSysColor(COLOR_BTNSHADOW);
      outerBR = GetSysColor(COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_RAISEDINNER) {
      innerTL = GetSysColor(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
      innerBR = GetSysColor(COLOR_BTNSHADOW);
    } else {
      innerTL = GetSysColor(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
      innerBR = GetSysColor(COLOR_3DLIGHT);
    }
  }
  // The emptiness tests stop drawing once a small rectangle has been used up by the rings before
  // it.
  if (outer && !r.IsEmpty()) {
    EdgeRing(dc, r, sides, outerTL, outerBR);
    Shrink(r, sides);
  }
  if (inner && !r.IsEmpty()) {
    EdgeRing(dc, r, sides, innerTL, innerBR);
    Shrink(r, sides);
  }
  if ((flags & BF_MIDDLE) && !r.IsEmpty())
    dc->Device()->FillRect(dc->PaintState(), dc->ToDevice(r),
                           SolidBrush(GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE)));
  if (flags & BF_ADJUST) rect = r;
  return true;
}

namespace {

void FillDevice(HDC dc, const TRect& logical, TColorRef color) {
  if (!logical.IsEmpty()) dc->Device()->FillRect(dc->PaintState(), dc->ToDevice(logical), SolidBrush(color));
}

// A solid triangle pointing in a direction, centred in `r`: `size` rows of
// 2 * size - 1, 2 * size - 3, ... pixels.
void Arrow(HDC dc, const TRect& r, Cardinal direction, TColorRef color) {
  // A 16 x 16 rectangle gives 16 / 4 + 1 = 5 rows, of 1, 3, 5, 7 and 9 pixels when pointing up.
  // The lower limit of 2 keeps a recognisable triangle in tiny rectangles.
  const Integer size = std::max(2, std::min(r.Width(), r.Height()) / 4 + 1);
  const Integer cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  for (Integer i = 0; i < size; ++i) {
    // Up and left grow from the tip with i, while down and right start at the wide end and narrow
    // with half. Directions not listed in the switch point right.
    const Integer half = size - 1 - i;
    switch (direction) {
      case DFCS_SCROLLUP: FillDevice(dc, TRect(cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1), color); break;
      case DFCS_SCROLLDOWN:
      case DFCS_SCROLLCOMBOBOX:
        FillDevice(dc, TRect(cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1), color);
        break;
      case DFCS_SCROLLLEFT: FillDevice(dc, TRect(cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1), color); break;
      default: FillDevice(dc, TRect(cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1), color); break;
    }
  }
}

// The check mark of check boxes and menus, 7 x 7 pixels, 3 pixels thick.
void CheckMark(HDC dc, Integer x, Integer y, TColorRef color) {
  static constexpr Integer kColumns[7] = {2, 3, 4, 3, 2, 1, 0};  // top row of each column
  // Column 0 covers rows 2 to 4, column 2 reaches the bottom with rows 4 to 6, and column 6 ends
  // at the top with rows 0 to 2.
  for (Integer i = 0; i < 7; ++i) FillDevice(dc, TRect(x + i, y + kColumns[i], x + i + 1, y + kColumns[i] + 3), color);
}

// Takes the rectangle by value because DrawEdge wants one it may modify. The face is filled as
// well as framed, so glyphs have to be drawn after this call.
void ButtonFace(HDC dc, TRect r, Cardinal state) {
  const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
  Cardinal flags = BF_RECT | BF_MIDDLE | BF_SOFT;
  if (state & DFCS_FLAT) flags |= BF_FLAT;
  if (state & DFCS_MONO) flags |= BF_MONO;
  DrawEdge(dc, r, pushed ? EDGE_SUNKEN : EDGE_RAISED, flags);
}

void Line(HDC dc, Integer x0, Integer y0, Integer x1, Integer y1, TColorRef color) {
  // Works on a copy of the paint state, so the pen and raster operation selected by the caller
  // neither affect the line nor get lost. The current position is not touched either.
  TPaintState s = dc->PaintState();
  s.Pen = TPenData{psSolid, 1, TColor(color)};
  s.Rop2 = R2_COPYPEN;
  dc->Device()->Polyline(s, {dc->ToDevice(TPoint(x0, y0)), dc->ToDevice(TPoint(x1, y1))});
}

}  // namespace

// Glyphs are built from the rectangle, arrow, check mark and line helpers above, scaled or centred
// in rect. The group lets a recording device bracket all these steps as one control. An unknown
// type draws nothing and returns false.
bool DrawFrameControl(HDC dc, const TRect& rect, Cardinal type, Cardinal state) {
  if (!dc || rect.IsEmpty()) return false;
  TGroup group(dc, u"DrawFrameControl " + rtl::RectToString(dc->ToDevice(rect)) + u" type=" + Num(type) +
                       u" state=" + Hex(state));
  const bool inactive = state & DFCS_INACTIVE;
  const TColorRef glyph = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // The low byte selects the variant within a type; the higher bits carry flags such as pushed,
  // checked and inactive.
  const Cardinal kind = state & 0xFF;
  switch (type) {
    case DFC_BUTTON: {
      if (kind & DFCS_BUTTONPUSH) {
        ButtonFace(dc, rect, state);
        return true;
      }
      const Integer size = std::min(rect.Width(), rect.Height());
      // Check boxes and radio buttons use the largest centred square. In a 20 x 13 rectangle the
      // size is 13 and the box starts (20 - 13) / 2 = 3 pixels from the left.
      TRect box = rtl::Bounds(rect.Left + (rect.Width() - size) / 2, rect.Top + (rect.Height() - size) / 2, size, size);
      const TColorRef face = GetSysColor((inactive || (state & DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
      const TColorRef mark = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
      if (kind & DFCS_BUTTONRADIO) {
        // The changes are made to a copy so that the caller's pen, brush and raster operation
        // survive. The dot below reuses the copy with another colour.
        TPaintState s = dc->PaintState();
        s.Pen = TPenData{psSolid, 1, TColor(GetSysColor(COLOR_BTNSHADOW))};
        s.Brush = SolidBrush(face);
        s.Rop2 = R2_COPYPEN;
        dc->Device()->Ellipse(s, dc->ToDevice(box));
        if (state & DFCS_CHECKED) {
          // The dot takes a third of the box: for a size of 13 it is 4 pixels wide and inset by
          // (13 - 4) / 2 = 4.
          const Integer d = std::max(2, size / 3);
          TRect dot = rtl::Bounds(box.Left + (size - d) / 2, box.Top + (size - d) / 2, d, d);
          s.Pen = TPenData{psSolid, 1, TColor(mark)};
          s.Brush = SolidBrush(mark);
          dc->Device()->Ellipse(s, dc->ToDevice(dot));
        }
        return true;
      }
      TRect inner = box;
      // BF_ADJUST reduces inner to the area within the edge, which is what the fill and the mark
      // below are placed in. A box of 13 leaves 9, so the 7 pixel mark is inset by one pixel.
      DrawEdge(dc, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
      // A checked three-state box stands for the undetermined state and shows a shadow-coloured
      // mark on a button-coloured ground.
      const bool grey = (kind & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
      FillDevice(dc, inner, grey ? GetSysColor(COLOR_BTNFACE) : face);
      if (state & DFCS_CHECKED)
        CheckMark(dc, inner.Left + (inner.Width() - 7) / 2, inner.Top + (inner.Height() - 7) / 2,
                  grey ? GetSysColor(COLOR_BTNSHADOW) : mark);
      return true;
    }
    case DFC_SCROLL: {
      if (kind == DFCS_SCROLLSIZEGRIP) {
        FillDevice(dc, rect, GetSysColor(COLOR_BTNFACE));
        // Each step draws a pair of diagonals between the right and bottom edges, the highlight
        // one pixel nearer the corner than the shadow. In a 16 x 16 grip i runs through 2, 6, 10
        // and 14, giving four pairs.
        for (Integer i = 2; i < std::min(rect.Width(), rect.Height()); i += 4) {
          Line(dc, rect.Right - 1, rect.Bottom - 1 - i, rect.Right - 1 - i, rect.Bottom - 1, GetSysColor(COLOR_BTNSHADOW));
          Line(dc, rect.Right - 1, rect.Bottom - i, rect.Right - i, rect.Bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        return true;
      }
      ButtonFace(dc, rect, state);
      TRect r = rect;
      // Shifting the glyph by one pixel makes it appear to sink together with the pushed face.
      if (state & DFCS_PUSHED) r.Offset(1, 1);
      Arrow(dc, r, kind, glyph);
      return true;
    }
    case DFC_CAPTION: {
      ButtonFace(dc, rect, state);
      TRect r = rect;
      // The glyph keeps clear of the border by a quarter of each dimension, at least 2 pixels. A
      // 16 x 14 button is inset by 4 and 3, which leaves 8 x 8.
      r.Inflate(-std::max(2, rect.Width() / 4), -std::max(2, rect.Height() / 4));
      if (state & DFCS_PUSHED) r.Offset(1, 1);
      switch (kind) {
        case DFCS_CAPTIONCLOSE:
          // The second pass repeats both diagonals one pixel to the side, which thickens the
          // strokes of the cross.
          for (Integer t = 0; t < 2; ++t) {
            Line(dc, r.Left + t, r.Top, r.Right + t, r.Bottom, glyph);
            Line(dc, r.Right - 1 - t, r.Top, r.Left - 1 - t, r.Bottom, glyph);
          }
          break;
        case DFCS_CAPTIONMIN: FillDevice(dc, TRect(r.Left, r.Bottom - 2, r.Right - 1, r.Bottom), glyph); break;
        case DFCS_CAPTIONMAX: {
          const TBrushData brush = SolidBrush(glyph);
          FrameRect(dc, r, brush);
          // Doubles the top line of the frame to suggest a title bar.
          FillDevice(dc, TRect(r.Left, r.Top + 1, r.Right, r.Top + 2), glyph);
          break;
        }
        case DFCS_CAPTIONRESTORE: {
          // The order matters here: the rear window is framed first, the front window's area is
          // then filled with the button colour to hide what it covers, and its frame goes on last.
          // For a glyph 8 pixels wide the two are offset by 2.
          const Integer d = std::max(2, r.Width() / 3);
          const TBrushData brush = SolidBrush(glyph);
          FrameRect(dc, TRect(r.Left + d, r.Top, r.Right, r.Bottom - d), brush);
          FillDevice(dc, TRect(r.Left, r.Top + d, r.Right - d, r.Bottom), GetSysColor(COLOR_BTNFACE));
          FrameRect(dc, TRect(r.Left, r.Top + d, r.Right - d, r.Bottom), brush);
          break;
        }
        default: {  // DFCS_CAPTIONHELP: a question mark of lines
          const Integer cx = r.Left + r.Width() / 2;
          Line(dc, cx - 2, r.Top + 1, cx - 1, r.Top, glyph);
          Line(dc, cx - 1, r.Top, cx + 2, r.Top, glyph);
          Line(dc, cx + 2, r.Top, cx + 2, r.Top + 3, glyph);
          Line(dc, cx + 2, r.Top + 3, cx, r.Top + 5, glyph);
          Line(dc, cx, r.Top + 5, cx, r.Bottom - 3, glyph);
          FillDevice(dc, TRect(cx, r.Bottom - 2, cx + 1, r.Bottom - 1), glyph);
          break;
        }
      }
      return true;
    }
    case DFC_MENU: {
      const TColorRef ink = GetSysColor(COLOR_MENUTEXT);
      switch (kind) {
        case DFCS_MENUCHECK:
          CheckMark(dc, rect.Left + (rect.Width() - 7) / 2, rect.Top + (rect.Height() - 7) / 2, ink);
          break;
        case DFCS_MENUBULLET: {
          // The bullet is a centred dot a third of the shorter side across, at least 2 pixels,
          // drawn on a copied state like the radio button's dot.
          const Integer d = std::max(2, std::min(rect.Width(), rect.Height()) / 3);
          TPaintState s = dc->PaintState();
          s.Pen = TPenData{psSolid, 1, TColor(ink)};
          s.Brush = SolidBrush(ink);
          s.Rop2 = R2_COPYPEN;
          dc->Device()->Ellipse(s, dc->ToDevice(rtl::Bounds(rect.Left + (rect.Width() - d) / 2,
                                                            rect.Top + (rect.Height() - d) / 2, d, d)));
          break;
        }
        default: Arrow(dc, rect, DFCS_SCROLLRIGHT, ink); break;
      }
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Pixels

TColorRef SetPixel(HDC dc, Integer x, Integer y, TColorRef color) {
  if (!dc) return CLR_INVALID;
  const TPoint p = dc->ToDevice(TPoint(x, y));
  // A pixel outside the effective clip is reported as CLR_INVALID and the device is not called.
  // Otherwise the masked request is returned, not a colour read back from the device.
  if (!dc->EffectiveClip().Contains(p.X, p.Y)) return CLR_INVALID;
  dc->Device()->SetPixel(dc->PaintState(), p, color & 0xFFFFFF);
  return color & 0xFFFFFF;
}

TColorRef GetPixel(HDC dc, Integer x, Integer y) {
  if (!dc) return CLR_INVALID;
  const TPoint p = dc->ToDevice(TPoint(x, y));
  // Reading obeys the clip as well, so excluding an area also makes its pixels unreadable through
  // this function.
  if (!dc->EffectiveClip().Contains(p.X, p.Y)) return CLR_INVALID;
  return dc->Device()->GetPixel(p);
}

bool BitBlt(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX, Integer srcY,
            Cardinal rop) {
  if (!dst) return false;
  // A source context is required only if the raster operation reads one. PatBlt relies on this to
  // pass null.
  if (raster::Rop3UsesSource(rop) && !src) return false;
  TRect r = dst->ToDevice(rtl::Bounds(x, y, width, height));
  r.Normalize();
  // The source position goes through the source context's own origins, which may differ from those
  // of the destination.
  const TPoint s = src ? src->ToDevice(TPoint(srcX, srcY)) : TPoint();
  dst->Device()->BitBlt(dst->PaintState(), r, src ? src->Device() : nullptr, s, rop);
  return true;
}

bool StretchBlt(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX, Integer srcY,
                Integer srcWidth, Integer srcHeight, Cardinal rop) {
  if (!dst) return false;
  if (raster::Rop3UsesSource(rop) && !src) return false;
  // Unlike BitBlt, this passes the rectangles on without normalizing them.
  const TRect r = dst->ToDevice(rtl::Bounds(x, y, width, height));
  const TRect s = src ? src->ToDevice(rtl::Bounds(srcX, srcY, srcWidth, srcHeight)) : TRect();
  dst->Device()->StretchBlt(dst->PaintState(), r, src ? src->Device() : nullptr, s, rop);
  return true;
}

bool PatBlt(HDC dc, Integer x, Integer y, Integer width, Integer height, Cardinal rop) {
  // Operations that need a source are refused here, because the call below has none to offer.
  if (!dc || raster::Rop3UsesSource(rop)) return false;
  return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

bool AlphaBlend(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX, Integer srcY,
                Integer srcWidth, Integer srcHeight, const TBlendFunction& blend) {
  if (!dst || !src || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return false;
  TPixelBuffer* pixels = src->Device()->Pixels();
  // Blending needs direct access to the source pixels, so a source device without a pixel buffer
  // cannot be used.
  if (!pixels) return false;
  const TRect s = src->ToDevice(rtl::Bounds(srcX, srcY, srcWidth, srcHeight));
  // The source area must lie completely inside the buffer and is checked after mapping, since the
  // source origins can shift it. With a 16 pixel wide buffer, Left 8 and width 8 pass, while width
  // 9 fails.
  if (s.Left < 0 || s.Top < 0 || s.Right > pixels->Width() || s.Bottom > pixels->Height()) return false;
  // Per-pixel alpha is used only if the blend asks for it; the constant alpha goes along in both
  // modes.
  dst->Device()->DrawImage(dst->PaintState(), dst->ToDevice(rtl::Bounds(x, y, width, height)), *pixels, s,
                           (blend.AlphaFormat & AC_SRC_ALPHA) ? raster::TImageMode::Alpha : raster::TImageMode::Copy,
                           0, blend.SourceConstantAlpha);
  return true;
}

bool TransparentBlt(HDC dst, Integer x, Integer y, Integer width, Integer height, HDC src, Integer srcX,
                    Integer srcY, Integer srcWidth, Integer srcHeight, TColorRef transparent) {
  if (!dst || !src || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return false;
  TPixelBuffer* pixels = src->Device()->Pixels();
  if (!pixels) return false;
  const TRect s = src->ToDevice(rtl::Bounds(srcX, srcY, srcWidth, srcHeight));
  // The key colour is masked to its 24 colour bits, and the opacity of 255 leaves the remaining
  // pixels fully opaque.
  dst->Device()->DrawImage(dst->PaintState(), dst->ToDevice(rtl::Bounds(x, y, width, height)), *pixels, s,
                           raster::TImageMode::TransparentKey, transparent & 0xFFFFFF, 255);
  return true;
}

bool DrawPixels(HDC dc, const TRect& dst, const TPixelBuffer& image, const TRect& srcRect, raster::TImageMode mode,
                TColorRef key, Byte opacity) {
  if (!dc) return false;
  // The image comes straight from the caller and not from a context, so only the destination is
  // mapped; srcRect stays in image pixels.
  dc->Device()->DrawImage(dc->PaintState(), dc->ToDevice(dst), image, srcRect, mode, key & 0xFFFFFF, opacity);
  return true;
}

// ---------------------------------------------------------------------------
// Text

namespace {

// Fills a run with `text` in visual order and the underlines of the units
// marked in `underlined` (logical order).
void BuildRun(TTextRun& run, rtl::StringView text, const std::vector<Integer>& advances,
              const std::vector<bool>* underlined, bool rightToLeft) {
  std::vector<bool> mirror;
  const std::vector<size_t> order = VisualOrder(text, rightToLeft, &mirror);
  run.Text.resize(text.size());
  run.Advances.resize(text.size());
  Integer x = 0;
  for (size_t v = 0; v < order.size(); ++v) {
    // v is the place on screen and i the unit shown there. The mirror flags are indexed by v, the
    // text, advances and marks by i.
    const size_t i = order[v];
    run.Text[v] = mirror[v] ? MirrorChar(text[i]) : text[i];
    run.Advances[v] = advances[i];
    // Units without width get no underline. A span that starts where the last one ended is merged
    // with it: widths 5 and 5 from x = 0 give one span from 0 to 10, not two.
    if (underlined && (*underlined)[i] && advances[i] > 0) {
      if (!run.Underlines.empty() && run.Underlines.back().second == x)
        run.Underlines.back().second = x + advances[i];
      else
        run.Underlines.emplace_back(x, x + advances[i]);
    }
    x += advances[i];
  }
}

}  // namespace

bool TextOut(HDC dc, Integer x, Integer y, rtl::StringView text) { return ExtTextOut(dc, x, y, 0, nullptr, text); }

// Works out the baseline origin from the alignment flags, turns it by the font's angle and sends
// one run to the device. If dx is given it must supply an advance for each unit of text. Empty
// text is not turned away, so an opaque rectangle still reaches the device.
bool ExtTextOut(HDC dc, Integer x, Integer y, Cardinal options, const TRect* rect, rtl::StringView text,
                const Integer* dx) {
  if (!dc) return false;
  const auto& font = dc->FontInstance();
  const TTextMetric& tm = font->Metrics();
  std::vector<Integer> advances;
  if (dx)
    advances.assign(dx, dx + text.size());
  else
    font->Advances(text, advances);
  Integer width = 0;
  for (Integer a : advances) width += a;

  const Cardinal align = dc->TextAlign();
  TPoint start = (align & TA_UPDATECP) ? dc->CurrentPosition() : TPoint(x, y);
  // Alignment offsets along the text's own axes.
  Integer ax = 0, ay = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so it must be compared in full and tested first;
  // otherwise centred text would be treated as right-aligned. TA_BASELINE and TA_BOTTOM below are
  // related in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    ax = -width / 2;
  else if (align & TA_RIGHT)
    ax = -width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    ay = 0;
  else if (align & TA_BOTTOM)
    ay = -tm.tmDescent;
  else
    ay = tm.tmAscent;
  const double angle = font->Angle();
  const double c = std::cos(angle), s = std::sin(angle);
  // The run's origin lies on the baseline, so top-aligned text moves down by the ascent. Screen y
  // grows downwards, hence the negated sine. At 90 degrees with ax = 0 and ay = 10 the origin
  // moves 10 to the right and not down, as the text runs upwards.
  const TPoint origin(start.X + Integer(std::lround(ax * c + ay * s)), start.Y + Integer(std::lround(-ax * s + ay * c)));

  TTextRun run;
  run.Font = font;
  run.Origin = dc->ToDevice(origin);
  run.Color = dc->PaintState().TextColor;
  run.BkColor = dc->PaintState().BkColor;
  // With ETO_OPAQUE the background is the caller's rectangle, so the cells behind the text are not
  // filled as well.
  run.OpaqueCell = dc->PaintState().BkMode == OPAQUE && !(options & ETO_OPAQUE);
  if (rect && (options & ETO_OPAQUE)) {
    run.OpaqueRect = true;
    run.Rect = dc->ToDevice(*rect);
    run.Rect.Normalize();
  }
  if (rect && (options & ETO_CLIPPED)) {
    run.Clipped = true;
    run.ClipRect = dc->ToDevice(*rect);
    run.ClipRect.Normalize();
  }
  BuildRun(run, text, advances, nullptr, (options & ETO_RTLREADING) || (align & TA_RTLREADING));
  dc->Device()->Text(dc->PaintState(), run);
  if (align & TA_UPDATECP) {
    // Right-aligned text moves the position back by its width, so that the next right-aligned
    // string ends where this one begins. The step follows the text's angle and starts from the
    // reference point, not the baseline origin.
    const Integer advance = (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? -width : width;
    dc->SetCurrentPosition({start.X + Integer(std::lround(advance * c)), start.Y - Integer(std::lround(advance * s))});
  }
  return true;
}

// Lays the text out within the width of rect, then either measures it or draws it line by line.
// The result is a height in both cases, and rect is changed only with DT_CALCRECT.
Integer DrawText(HDC dc, rtl::StringView text, TRect& rect, Cardinal format) {
  if (!dc) return 0;
  const auto& font = dc->FontInstance();
  const TTextLayout layout = LayoutText(*font, text, rect.Width(), format);
  const bool single = format & DT_SINGLELINE;
  if (format & DT_CALCRECT) {
    // Empty text has no width, but in single-line mode it still measures one line high.
    if (text.empty()) {
      rect.Right = rect.Left;
      rect.Bottom = rect.Top + (single ? layout.LineHeight : 0);
      return rect.Height();
    }
    rect.Right = rect.Left + layout.Width;
    rect.Bottom = rect.Top + layout.Height;
    return layout.Height;
  }
  if (text.empty()) return 0;

  TGroup group(dc, u"DrawText " + rtl::RectToString(dc->ToDevice(rect)) + u" flags=" + Hex(format) + u" \"" +
                       String(text) + u"\"");
  Integer top = rect.Top;
  // Vertical alignment applies to single-line text only. In a rectangle 20 high with a line height
  // of 13, centring moves the line down by (20 - 13) / 2 = 3.
  if (single && (format & DT_VCENTER))
    top = rect.Top + (rect.Height() - layout.LineHeight) / 2;
  else if (single && (format & DT_BOTTOM))
    top = rect.Bottom - layout.LineHeight;
  const TTextMetric& tm = font->Metrics();
  const bool rightToLeft = format & DT_RTLREADING;
  // An edit control shows only whole lines (always the first).
  size_t shown = layout.Lines.size();
  if ((format & DT_EDITCONTROL) && !single && layout.LineHeight > 0)
    shown = std::clamp<size_t>(size_t(std::max(0, rect.Height()) / layout.LineHeight), 1, shown);
  for (size_t i = 0; i < shown; ++i) {
    const TTextLine& line = layout.Lines[i];
    // A blank line needs no run but keeps its space, because the position of later lines is
    // computed from their index.
    if (line.Text.empty()) continue;
    Integer x = rect.Left;
    if (format & DT_CENTER)
      x = rect.Left + (rect.Width() - line.Width) / 2;
    else if (format & DT_RIGHT)
      x = rect.Right - line.Width;
    TTextRun run;
    run.Font = font;
    run.Origin = dc->ToDevice(TPoint(x, top + Integer(i) * layout.LineHeight + tm.tmAscent));
    run.Color = dc->PaintState().TextColor;
    run.BkColor = dc->PaintState().BkColor;
    // With DT_PREFIXONLY the glyphs and their background are suppressed, while BuildRun still
    // supplies the underlines.
    run.GlyphsHidden = format & DT_PREFIXONLY;
    run.OpaqueCell = dc->PaintState().BkMode == OPAQUE && !run.GlyphsHidden;
    if (!(format & DT_NOCLIP)) {
      run.Clipped = true;
      // Clipping to rect is the default and DT_NOCLIP turns it off. It comes in addition to the
      // context's own clip, which is part of the paint state.
      run.ClipRect = dc->ToDevice(rect);
    }
    BuildRun(run, line.Text, line.Advances, &line.Underlined, rightToLeft);
    dc->Device()->Text(dc->PaintState(), run);
  }
  // For centred or bottom-aligned text the result runs from the top of rect to the bottom of the
  // text: an offset of 3 and a height of 13 return 16.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return top + layout.Height - rect.Top;
  return layout.LineHeight * Integer(shown);
}

bool GetTextExtentPoint32(HDC dc, rtl::StringView text, TSize& size) {
  if (!dc) return false;
  const auto& font = dc->FontInstance();
  // The height comes from the font and not from the text, so an empty string still reports a full
  // line height. Advances passed to ExtTextOut are not considered.
  size = TSize(font->TextWidth(text), font->Metrics().tmHeight);
  return true;
}

bool GetTextMetrics(HDC dc, TTextMetric& metrics) {
  if (!dc) return false;
  metrics = dc->FontInstance()->Metrics();
  return true;
}

}  // namespace vcl
