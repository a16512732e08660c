/*
 * Paint calls become pixel changes in one buffer; pen, brush, clip and colours arrive with each
 * call, so the device keeps no drawing state between calls. Upright rectangles and thin lines go
 * straight to the raster routines. Curved, slanted and wide shapes take three steps: MakeMask
 * sizes a mask to the visible area, cairo fills it with coverage, and raster::FillMask paints it
 * through the clip. Figures with both a pen and a brush split their pixels into two sets that do
 * not overlap, so that a raster operation such as XOR does not hit a pixel once for the fill and
 * again for the outline.
 */
#include "platform/graphics/GfxRasterDevice.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

// Width plays no part here: a pen of width 0 still draws, as one pixel.
bool PenVisible(const TPenData& pen) { return pen.Style != psClear && !IsNoColor(pen.Color); }

raster::TFillSource BrushSource(const TPaintState& s, const TBrushData& brush) {
  return raster::TFillSource::Brush(brush, s.BkColor, s.BkMode == OPAQUE, s.BrushOrigin);
}

// A mask for the part of `bounds` that can change.
bool MakeMask(const TPaintState& s, const TPixelBuffer& pixels, TRect bounds, TCoverageMask& mask) {
  // Only the bounding box of the clip is used, which keeps the mask small for huge figures; the
  // exact clip region is applied later by FillMask. On false the mask is not set up and callers
  // must draw nothing.
  TRect area;
  if (!rtl::IntersectRect(area, bounds, s.Clip.Bounds()) || !rtl::IntersectRect(area, area, pixels.Bounds()))
    return false;
  // The mask starts at the area's own corner, so shapes are still given in device coordinates.
  mask.Reset(area.Left, area.Top, area.Width(), area.Height());
  return true;
}

// a := a and not b, for masks of the same area.
void MaskSubtract(TCoverageMask& a, const TCoverageMask& b) {
  // The limit of 128 matches FillMask, so afterwards no pixel is painted through both masks. Both
  // must have been Reset to the same area, because b is read at a's indexes.
  for (size_t i = 0; i < a.Data.size(); ++i)
    if (b.Data[i] >= 128) a.Data[i] = 0;
}

// Needs begin < end, since the first point seeds the box. Points (2, 3) and (7, 5) with margin 1
// give Left 1, Top 2, Right 9, Bottom 7: the extra 1 on the right and bottom is there because
// those edges are exclusive.
TRect PointsBounds(const std::vector<TPoint>& points, size_t begin, size_t end, Integer margin) {
  TRect r(points[begin].X, points[begin].Y, points[begin].X, points[begin].Y);
  for (size_t i = begin; i < end; ++i) {
    r.Left = std::min(r.Left, points[i].X);
    r.Top = std::min(r.Top, points[i].Y);
    r.Right = std::max(r.Right, points[i].X);
    r.Bottom = std::max(r.Bottom, points[i].Y);
  }
  r.Inflate(margin, margin);
  r.Right += 1;
  r.Bottom += 1;
  return r;
}

raster::TLineStyle LineStyle(const TPaintState& s) {
  raster::TLineStyle style;
  style.Style = s.Pen.Style == psInsideFrame ? psSolid : s.Pen.Style;
  // The pen colour is resolved through ColorToRGB first, while BkColor below is used as it stands.
  style.Color = ColorRefToPixel(ColorToRGB(s.Pen.Color));
  style.OpaqueGaps = s.BkMode == OPAQUE;
  style.GapColor = ColorRefToPixel(s.BkColor);
  style.Rop2 = s.Rop2;
  return style;
}

}  // namespace

TRasterDevice::TRasterDevice(TPixelBuffer* pixels) : fPixels(pixels) {}

// fOwned is declared before fPixels and so is initialised first; swapping the two members would
// make fPixels read an unset pointer.
TRasterDevice::TRasterDevice(Integer width, Integer height, TPixel fill)
    : fOwned(std::make_unique<TPixelBuffer>(width, height, fill)), fPixels(fOwned.get()) {}

// Unlike Figure, this takes rect as given, without Normalize and without the one-pixel cut on the
// right and bottom.
void TRasterDevice::FillRect(const TPaintState& state, const TRect& rect, const TBrushData& brush) {
  raster::FillRect(*fPixels, state.Clip, rect, BrushSource(state, brush), R2_COPYPEN);
}

void TRasterDevice::Figure(const TPaintState& s, TRect rect, TFigure figure, Integer rx, Integer ry) {
  rect.Normalize();
  if (rect.IsEmpty()) return;
  const bool pen = PenVisible(s.Pen);
  const raster::TFillSource brush = BrushSource(s, s.Brush);
  const Integer w = std::max(1, s.Pen.Width);
  if (!pen) {
    rect.Right -= 1;
    rect.Bottom -= 1;
    if (rect.IsEmpty()) return;
  }
  // The area left for the brush. A 10 by 8 rectangle at (0, 0) with a pen of width 2 gives 2, 2,
  // 8, 6; a pen too wide for the figure leaves it empty and only the outline is painted.
  const TRect inner = pen ? TRect(rect.Left + w, rect.Top + w, rect.Right - w, rect.Bottom - w) : rect;

  if (figure == TFigure::Rectangle) {
    if (!inner.IsEmpty()) raster::FillRect(*fPixels, s.Clip, inner, brush, s.Rop2);
    if (!pen) return;
    if (w == 1) {
      // Each segment leaves out its last point and the next one starts there, so each corner is
      // drawn once. With width 10 the top edge covers x 0 to 8 and the right edge begins at 9. The
      // first point is repeated to close the frame.
      const std::vector<TPoint> border = {{rect.Left, rect.Top},
                                          {rect.Right - 1, rect.Top},
                                          {rect.Right - 1, rect.Bottom - 1},
                                          {rect.Left, rect.Bottom - 1},
                                          {rect.Left, rect.Top}};
      // Walking the frame of a 5 by 1 rectangle would go out and back, hitting x 1 to 3 twice, and
      // XOR would undo itself there. The plain fill avoids this, but ignores the dash pattern.
      if (rect.Width() == 1 || rect.Height() == 1) {
        // A line of pixels: every pixel once.
        raster::FillRect(*fPixels, s.Clip, rect, raster::TFillSource::Solid(ColorToRGB(s.Pen.Color)), s.Rop2);
        return;
      }
      Lines(s, border, 0, border.size(), false);
      return;
    }
    // The wide frame is built as a region, so overlapping sides at the corners are painted once.
    TRegion ring(rect);
    ring.Subtract(inner);
    ring.Intersect(s.Clip);
    raster::FillRect(*fPixels, ring, rect, raster::TFillSource::Solid(ColorToRGB(s.Pen.Color)), s.Rop2);
    return;
  }

  auto addShape = [&](TPath& path, const TRect& r, Integer cx, Integer cy) {
    if (figure == TFigure::Ellipse)
      path.AddEllipse(r.Left, r.Top, r.Right, r.Bottom);
    else
      path.AddRoundRect(r.Left, r.Top, r.Right, r.Bottom, std::max(0, cx), std::max(0, cy));
  };
  TCoverageMask outer;
  if (!MakeMask(s, *fPixels, rect, outer)) return;
  TPath outerPath;
  addShape(outerPath, rect, rx, ry);
  gfxcairo::FillPath(outerPath, TFillRule::Winding, false, outer);
  if (!pen) {
    raster::FillMask(*fPixels, s.Clip, outer, brush, s.Rop2);
    return;
  }
  TCoverageMask interior;
  // Same area as outer, as MaskSubtract requires. With an empty inner rectangle nothing is drawn
  // into it, and the whole shape goes to the pen.
  interior.Reset(outer.Left, outer.Top, outer.Width, outer.Height);
  if (!inner.IsEmpty()) {
    TPath innerPath;
    // The corner radii shrink with the pen width to keep the outline even: radius 5 and width 2
    // give 3. addShape raises negative results to 0.
    addShape(innerPath, inner, rx - w, ry - w);
    gfxcairo::FillPath(innerPath, TFillRule::Winding, false, interior);
  }
  MaskSubtract(outer, interior);  // outer is now the outline
  raster::FillMask(*fPixels, s.Clip, interior, brush, s.Rop2);
  raster::FillMask(*fPixels, s.Clip, outer, raster::TFillSource::Solid(ColorToRGB(s.Pen.Color)), s.Rop2);
}

void TRasterDevice::Rectangle(const TPaintState& state, const TRect& rect) {
  Figure(state, rect, TFigure::Rectangle, 0, 0);
}

void TRasterDevice::RoundRect(const TPaintState& state, const TRect& rect, Integer cornerWidth, Integer cornerHeight) {
  // The corner sizes are full ellipse diameters, while Figure works with radii.
  Figure(state, rect, TFigure::RoundRect, cornerWidth / 2, cornerHeight / 2);
}

void TRasterDevice::Ellipse(const TPaintState& state, const TRect& rect) {
  Figure(state, rect, TFigure::Ellipse, 0, 0);
}

void TRasterDevice::Lines(const TPaintState& s, const std::vector<TPoint>& points, size_t begin, size_t end,
                          bool closed) {
  if (end - begin < 2 || !PenVisible(s.Pen)) return;
  if (s.Pen.Width <= 1) {
    const raster::TLineStyle style = LineStyle(s);
    // One dash state serves all segments including the closing one, so the pattern runs on around
    // corners. Each call to Lines starts the pattern afresh.
    raster::TDashState dash;
    for (size_t i = begin + 1; i < end; ++i) raster::Line(*fPixels, s.Clip, points[i - 1], points[i], style, dash);
    if (closed) raster::Line(*fPixels, s.Clip, points[end - 1], points[begin], style, dash);
    return;
  }
  TCoverageMask mask;
  // The margin of a full pen width leaves room for the stroke, which reaches half a width beyond
  // the points. The whole polyline shares one mask, so pixels where segments cross are combined
  // once.
  if (!MakeMask(s, *fPixels, PointsBounds(points, begin, end, s.Pen.Width), mask)) return;
  TPath path;
  // Integer points name pixels, and adding 0.5 moves the path to their centres.
  path.MoveTo(points[begin].X + 0.5, points[begin].Y + 0.5);
  for (size_t i = begin + 1; i < end; ++i) path.LineTo(points[i].X + 0.5, points[i].Y + 0.5);
  if (closed) path.Close();
  TStrokeStyle stroke;
  stroke.Width = s.Pen.Width;
  gfxcairo::StrokePath(path, stroke, false, mask);
  raster::FillMask(*fPixels, s.Clip, mask, raster::TFillSource::Solid(ColorToRGB(s.Pen.Color)), s.Rop2);
}

void TRasterDevice::Polyline(const TPaintState& state, const std::vector<TPoint>& points) {
  Lines(state, points, 0, points.size(), false);
}

void TRasterDevice::PolyPolyline(const TPaintState& state, const std::vector<TPoint>& points,
                                 const std::vector<Cardinal>& counts) {
  size_t begin = 0;
  for (Cardinal count : counts) {
    // Counts that add up to more than the points are cut short, and later runs become empty, which
    // Lines skips. This also keeps end from falling below begin, where the unsigned subtraction in
    // Lines would wrap.
    const size_t end = std::min(points.size(), begin + count);
    Lines(state, points, begin, end, false);
    begin = end;
  }
}

void TRasterDevice::Polygon(const TPaintState& s, const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  const bool pen = PenVisible(s.Pen);
  TCoverageMask fill;
  if (!MakeMask(s, *fPixels, PointsBounds(points, 0, points.size(), std::max(1, s.Pen.Width)), fill)) return;
  TPath path;
  path.MoveTo(points[0].X + 0.5, points[0].Y + 0.5);
  for (size_t i = 1; i < points.size(); ++i) path.LineTo(points[i].X + 0.5, points[i].Y + 0.5);
  path.Close();
  gfxcairo::FillPath(path, s.PolyFillMode == WINDING ? TFillRule::Winding : TFillRule::EvenOdd, false, fill);
  if (pen) {
    TCoverageMask outline;
    outline.Reset(fill.Left, fill.Top, fill.Width, fill.Height);
    if (s.Pen.Width <= 1) {
      // Marks the pixels that Lines will draw below, closing segment included, so the brush stays
      // off them. Dash gaps are marked too: in transparent mode they show the old destination, not
      // the brush.
      for (size_t i = 0; i < points.size(); ++i)
        raster::LineToMask(outline, points[i], points[(i + 1) % points.size()]);
    } else {
      TStrokeStyle stroke;
      stroke.Width = s.Pen.Width;
      gfxcairo::StrokePath(path, stroke, false, outline);
    }
    MaskSubtract(fill, outline);
    raster::FillMask(*fPixels, s.Clip, fill, BrushSource(s, s.Brush), s.Rop2);
    if (s.Pen.Width <= 1)
      Lines(s, points, 0, points.size(), true);
    else
      raster::FillMask(*fPixels, s.Clip, outline, raster::TFillSource::Solid(ColorToRGB(s.Pen.Color)), s.Rop2);
    return;
  }
  raster::FillMask(*fPixels, s.Clip, fill, BrushSource(s, s.Brush), s.Rop2);
}

void TRasterDevice::Text(const TPaintState& s, const TTextRun& run) {
  const TFontInstance& font = *run.Font;
  const TTextMetric& tm = font.Metrics();
  const double angle = font.Angle();
  const double c = std::cos(angle), sn = std::sin(angle);
  const bool turned = font.Data().Orientation % 3600 != 0;
  const Integer width = run.Width();
  // A point of the text's own space (x along the baseline, y down) on the device.
  auto at = [&](double x, double y) {
    // Turns about the origin, counter-clockwise on screen because device y grows downwards. At 90
    // degrees the point (10, 0) lands 10 pixels above the origin.
    return std::pair<double, double>(run.Origin.X + x * c + y * sn, run.Origin.Y - x * sn + y * c);
  };
  // Fills a band of the text's space: a rectangle, or the turned shape.
  auto band = [&](const TRegion& clip, double x0, double y0, double x1, double y1, TColorRef color) {
    if (x1 <= x0 || y1 <= y0) return;
    if (!turned) {
      raster::FillRect(*fPixels, clip,
                       TRect(run.Origin.X + Integer(x0), run.Origin.Y + Integer(y0), run.Origin.X + Integer(x1),
                             run.Origin.Y + Integer(y1)),
                       raster::TFillSource::Solid(color));
      return;
    }
    TPath path;
    const auto p0 = at(x0, y0), p1 = at(x1, y0), p2 = at(x1, y1), p3 = at(x0, y1);
    path.MoveTo(p0.first, p0.second);
    path.LineTo(p1.first, p1.second);
    path.LineTo(p2.first, p2.second);
    path.LineTo(p3.first, p3.second);
    path.Close();
    const double l = std::min({p0.first, p1.first, p2.first, p3.first});
    const double t = std::min({p0.second, p1.second, p2.second, p3.second});
    const double r = std::max({p0.first, p1.first, p2.first, p3.first});
    const double b = std::max({p0.second, p1.second, p2.second, p3.second});
    // A throwaway state, filled in just enough for MakeMask, which reads only its Clip.
    TPaintState bounds;
    bounds.Clip = clip;
    TCoverageMask mask;
    if (!MakeMask(bounds, *fPixels, TRect(Integer(std::floor(l)), Integer(std::floor(t)), Integer(std::ceil(r)) + 1,
                                          Integer(std::ceil(b)) + 1),
                  mask))
      return;
    gfxcairo::FillPath(path, TFillRule::Winding, false, mask);
    raster::FillMask(*fPixels, clip, mask, raster::TFillSource::Solid(color));
  };

  // Painted before the clip is narrowed, so the run's ClipRect does not limit it. Backgrounds must
  // come before the glyphs, which are blended over what is already there.
  if (run.OpaqueRect) raster::FillRect(*fPixels, s.Clip, run.Rect, raster::TFillSource::Solid(run.BkColor));
  TRegion clip = s.Clip;
  if (run.Clipped) clip.Intersect(run.ClipRect);
  if (run.OpaqueCell) band(clip, 0, -tm.tmAscent, width, tm.tmDescent, run.BkColor);

  if (!run.GlyphsHidden) {
    Integer x = 0;
    for (size_t i = 0; i < run.Text.size();) {
      size_t units = 1;
      const char32_t cp = CodePointAt(run.Text, i, units);
      // Control characters and spaces draw nothing but still move x by their advances below.
      if (cp > 0x20 && cp != 0x7F && cp != 0xA0) {
        const auto glyph = font.Glyph(cp);
        // Only the glyph's position is turned here; its bitmap is drawn just as the font supplies
        // it.
        const auto p = at(x, 0);
        const Integer gx = Integer(std::lround(p.first)) + glyph->Left;
        const Integer gy = Integer(std::lround(p.second)) + glyph->Top;
        raster::BlendCoverage(*fPixels, clip, gx, gy, glyph->Width, glyph->Height, glyph->Width,
                              glyph->Coverage.data(), run.Color);
      }
      // Advances are indexed by text unit, not by character, so a code point of two units adds
      // both entries. Advances needs an entry for every unit of Text.
      for (size_t k = 0; k < units; ++k) x += run.Advances[i + k];
      i += units;
    }
    const TFontStyles style = font.Data().Style;
    if (style.Contains(fsUnderline))
      band(clip, 0, font.UnderlineOffset(), width, font.UnderlineOffset() + font.UnderlineThickness(), run.Color);
    if (style.Contains(fsStrikeOut))
      band(clip, 0, font.StrikeOutOffset(), width, font.StrikeOutOffset() + font.StrikeOutThickness(), run.Color);
  }
  // Outside the GlyphsHidden test, so these partial underlines appear even when the glyphs are
  // hidden.
  for (const auto& u : run.Underlines)
    band(clip, u.first, font.UnderlineOffset(), u.second, font.UnderlineOffset() + font.UnderlineThickness(),
         run.Color);
}

void TRasterDevice::SetPixel(const TPaintState& state, TPoint point, TColorRef color) {
  if (!fPixels->Bounds().Contains(point) || !state.Clip.Contains(point.X, point.Y)) return;
  fPixels->SetPixel(point.X, point.Y, ColorRefToPixel(color));
}

TColorRef TRasterDevice::GetPixel(TPoint point) {
  // The clip is not consulted: pixels that drawing cannot reach can still be read.
  if (!fPixels->Bounds().Contains(point)) return CLR_INVALID;
  return PixelToColorRef(fPixels->Pixel(point.X, point.Y));
}

void TRasterDevice::BitBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, TPoint srcOrigin,
                           Cardinal rop) {
  TPixelBuffer* src = source ? source->Pixels() : nullptr;
  raster::Blit(*fPixels, state.Clip, dst, src, srcOrigin, rop, BrushSource(state, state.Brush));
}

void TRasterDevice::StretchBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source,
                               const TRect& srcRect, Cardinal rop) {
  TPixelBuffer* src = source ? source->Pixels() : nullptr;
  if (!src) {
    // PATCOPY (0x00F00021) tests as 0 and is carried out without a source; SRCCOPY (0x00CC0020)
    // needs one, so nothing is drawn.
    if (!raster::Rop3UsesSource(rop)) {
      TRect r = dst;
      r.Normalize();
      raster::Blit(*fPixels, state.Clip, r, nullptr, {}, rop, BrushSource(state, state.Brush));
    }
    return;
  }
  // dst is passed without Normalize, since a negative width or height asks for mirroring.
  raster::StretchBlit(*fPixels, state.Clip, dst, *src, srcRect, rop, BrushSource(state, state.Brush));
}

void TRasterDevice::DrawImage(const TPaintState& state, const TRect& dst, const TPixelBuffer& image,
                              const TRect& srcRect, raster::TImageMode mode, TColorRef key, Byte opacity) {
  raster::DrawImage(*fPixels, state.Clip, dst, image, srcRect, mode, key, opacity);
}

void TRasterDevice::GradientFill(const TPaintState& state, const TRect& rect, TColorRef from, TColorRef to,
                                 bool vertical) {
  raster::GradientRect(*fPixels, state.Clip, rect, from, to, vertical);
}

void TRasterDevice::FocusRect(const TPaintState& state, const TRect& rect) {
  // The order matters: BkColor serves the even pixels and TextColor the odd ones, and both have
  // the same type, so a swap would still compile.
  raster::FocusFrame(*fPixels, state.Clip, rect, state.BkColor, state.TextColor);
}

}  // namespace vcl
