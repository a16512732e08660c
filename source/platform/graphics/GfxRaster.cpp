#include "platform/graphics/GfxRaster.h"

#include <algorithm>
#include <cstdlib>

namespace vcl {

namespace raster {

namespace {

constexpr TPixel kOpaque = 0xFF000000;
constexpr TPixel kColorBits = 0x00FFFFFF;

// Hatch patterns, 8 x 8, bit 7 of a row is the leftmost pixel.
constexpr std::uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // bsHorizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // bsVertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // bsFDiagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // bsBDiagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // bsCross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // bsDiagCross
};

// Dash patterns: on, off, on, off ... lengths in pixels.
struct TDash {
  Integer Count;
  Integer Lengths[6];
};
constexpr TDash kDashes[] = {
    {2, {18, 6}},                // psDash
    {2, {3, 3}},                 // psDot
    {4, {9, 6, 3, 6}},           // psDashDot
    {6, {9, 3, 3, 3, 3, 3}},     // psDashDotDot
    {2, {1, 1}},                 // psAlternate
};

const TDash* DashOf(TPenStyle style) {
  switch (style) {
    case psDash: return &kDashes[0];
    case psDot: return &kDashes[1];
    case psDashDot: return &kDashes[2];
    case psDashDotDot: return &kDashes[3];
    case psAlternate: return &kDashes[4];
    default: return nullptr;
  }
}

Integer Mod(Integer a, Integer n) {
  const Integer m = a % n;
  return m < 0 ? m + n : m;
}

// The clip region's rectangles inside the buffer, with their bounds for a
// quick refusal.
class TClip {
 public:
  TClip(const TPixelBuffer& dst, const TRegion& clip) {
    const TRect bounds = dst.Bounds();
    TRect r;
    for (const TRect& c : clip.Rects())
      if (rtl::IntersectRect(r, c, bounds)) {
        fRects.push_back(r);
        rtl::UnionRect(fBounds, fBounds, r);
      }
  }
  bool Contains(Integer x, Integer y) const {
    if (!fBounds.Contains({x, y})) return false;
    if (fRects.size() == 1) return true;
    for (const TRect& r : fRects)
      if (r.Contains({x, y})) return true;
    return false;
  }
  const std::vector<TRect>& Rects() const { return fRects; }
  const TRect& Bounds() const { return fBounds; }

 private:
  std::vector<TRect> fRects;
  TRect fBounds;
};

inline TPixel BlendOver(TPixel dst, TPixel color, unsigned coverage) {
  // Straight alpha: colour over the destination with `coverage` of 255.
  if (coverage >= 255) return color | kOpaque;
  const unsigned a = coverage, ia = 255 - a;
  const unsigned dstA = dst >> 24;
  const unsigned outA = a + dstA * ia / 255;
  if (outA == 0) return 0;
  auto channel = [&](int shift) {
    const unsigned c = (color >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return ((c * a * 255 + d * dstA * ia) / (outA * 255)) & 0xFF;
  };
  return (outA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

}  // namespace

TPixel Rop2(TPixel pen, TPixel dst, Integer rop2) {
  const unsigned code = unsigned(rop2 - 1) & 0xF;
  const TPixel p = pen & kColorBits, d = dst & kColorBits;
  TPixel r = 0;
  if (code & 1) r |= ~p & ~d;
  if (code & 2) r |= ~p & d;
  if (code & 4) r |= p & ~d;
  if (code & 8) r |= p & d;
  return (r & kColorBits) | kOpaque;
}

TPixel Rop3(TPixel pattern, TPixel source, TPixel dst, std::uint8_t code) {
  const TPixel p = pattern & kColorBits, s = source & kColorBits, d = dst & kColorBits;
  TPixel r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return (r & kColorBits) | kOpaque;
}

TFillSource TFillSource::Solid(TColorRef color) {
  TFillSource s;
  s.fKind = TKind::Solid;
  s.fColor = ColorRefToPixel(color);
  return s;
}

TFillSource TFillSource::Brush(const TBrushData& brush, TColorRef bkColor, bool opaque, TPoint origin) {
  TFillSource s;
  if (brush.Pattern && !brush.Pattern->Empty()) {
    s.fKind = TKind::Pattern;
    s.fPattern = brush.Pattern;
    s.fOrigin = origin;
    return s;
  }
  if (brush.Style == bsClear || IsNoColor(brush.Color)) return s;
  s.fColor = ColorRefToPixel(ColorToRGB(brush.Color));
  if (brush.Style == bsSolid) {
    s.fKind = TKind::Solid;
    return s;
  }
  s.fKind = TKind::Hatch;
  s.fHatch = kHatches[brush.Style - bsHorizontal];
  s.fBack = ColorRefToPixel(bkColor);
  s.fOpaque = opaque;
  s.fOrigin = origin;
  return s;
}

bool TFillSource::Sample(Integer x, Integer y, TPixel& out) const {
  switch (fKind) {
    case TKind::None: return false;
    case TKind::Solid: out = fColor; return true;
    case TKind::Hatch: {
      const Integer px = Mod(x - fOrigin.X, 8), py = Mod(y - fOrigin.Y, 8);
      if (fHatch[py] & (0x80 >> px)) {
        out = fColor;
        return true;
      }
      if (!fOpaque) return false;
      out = fBack;
      return true;
    }
    case TKind::Pattern: {
      const Integer px = Mod(x - fOrigin.X, fPattern->Width()), py = Mod(y - fOrigin.Y, fPattern->Height());
      out = fPattern->Pixel(px, py) | kOpaque;
      return true;
    }
  }
  return false;
}

void FillRect(TPixelBuffer& dst, const TRegion& clip, const TRect& rect, const TFillSource& source, Integer rop2) {
  if (source.Empty() || rop2 == R2_NOP) return;
  const TClip c(dst, clip);
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, rect)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      TPixel* row = dst.Row(y);
      if (source.IsSolid() && rop2 == R2_COPYPEN) {
        std::fill(row + r.Left, row + r.Right, source.SolidPixel());
        continue;
      }
      for (Integer x = r.Left; x < r.Right; ++x) {
        TPixel p;
        if (source.Sample(x, y, p)) row[x] = Rop2(p, row[x], rop2);
      }
    }
  }
}

void FillMask(TPixelBuffer& dst, const TRegion& clip, const TCoverageMask& mask, const TFillSource& source,
              Integer rop2) {
  if (source.Empty() || rop2 == R2_NOP) return;
  const TClip c(dst, clip);
  const TRect maskRect = rtl::Bounds(mask.Left, mask.Top, mask.Width, mask.Height);
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, maskRect)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      TPixel* row = dst.Row(y);
      for (Integer x = r.Left; x < r.Right; ++x) {
        if (mask.At(x, y) < 128) continue;
        TPixel p;
        if (source.Sample(x, y, p)) row[x] = Rop2(p, row[x], rop2);
      }
    }
  }
}

void BlendCoverage(TPixelBuffer& dst, const TRegion& clip, Integer left, Integer top, Integer width, Integer height,
                   Integer stride, const std::uint8_t* coverage, TColorRef color) {
  if (width <= 0 || height <= 0) return;
  const TClip c(dst, clip);
  const TPixel pixel = ColorRefToPixel(color);
  const TRect area = rtl::Bounds(left, top, width, height);
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, area)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      TPixel* row = dst.Row(y);
      const std::uint8_t* cov = coverage + size_t(y - top) * size_t(stride);
      for (Integer x = r.Left; x < r.Right; ++x) {
        const unsigned a = cov[x - left];
        if (a) row[x] = BlendOver(row[x], pixel, a);
      }
    }
  }
}

namespace {

// Calls plot(x, y) for each pixel of the line from a up to, not including, b.
template <class F>
void Bresenham(TPoint a, TPoint b, F&& plot) {
  Integer x = a.X, y = a.Y;
  const Integer dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
  const Integer sx = b.X >= a.X ? 1 : -1, sy = b.Y >= a.Y ? 1 : -1;
  if (dx >= dy) {
    Integer err = 2 * dy - dx;
    for (Integer i = 0; i < dx; ++i) {
      plot(x, y);
      if (err > 0 || (err == 0 && sy < 0)) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += sx;
    }
  } else {
    Integer err = 2 * dx - dy;
    for (Integer i = 0; i < dy; ++i) {
      plot(x, y);
      if (err > 0 || (err == 0 && sx < 0)) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
}

}  // namespace

void Line(TPixelBuffer& dst, const TRegion& clip, TPoint a, TPoint b, const TLineStyle& style, TDashState& dash) {
  if (style.Style == psClear || style.Rop2 == R2_NOP) return;
  const TClip c(dst, clip);
  const TDash* pattern = DashOf(style.Style);
  Bresenham(a, b, [&](Integer x, Integer y) {
    bool on = true;
    if (pattern) {
      on = (dash.Segment % 2) == 0;
      if (++dash.Done >= pattern->Lengths[dash.Segment]) {
        dash.Done = 0;
        dash.Segment = (dash.Segment + 1) % pattern->Count;
      }
    }
    if (!c.Contains(x, y)) return;
    if (on)
      dst.Row(y)[x] = Rop2(style.Color, dst.Row(y)[x], style.Rop2);
    else if (style.OpaqueGaps)
      dst.Row(y)[x] = Rop2(style.GapColor, dst.Row(y)[x], style.Rop2);
  });
}

void LineToMask(TCoverageMask& mask, TPoint a, TPoint b) {
  Bresenham(a, b, [&](Integer x, Integer y) {
    if (x >= mask.Left && x < mask.Left + mask.Width && y >= mask.Top && y < mask.Top + mask.Height)
      mask.Row(y)[x - mask.Left] = 255;
  });
}

void Blit(TPixelBuffer& dst, const TRegion& clip, const TRect& dstRect, const TPixelBuffer* source, TPoint srcOrigin,
          Cardinal rop, const TFillSource& pattern) {
  const std::uint8_t code = std::uint8_t(rop >> 16);
  const bool usesSource = Rop3UsesSource(rop);
  if (usesSource && !source) return;
  // A copy of the source when it is the destination itself.
  TPixelBuffer copy;
  if (usesSource && source == &dst) {
    copy = dst;
    source = &copy;
  }
  const TClip c(dst, clip);
  TRect area = dstRect;
  if (usesSource) {
    // Only where the source has pixels.
    TRect srcArea = source->Bounds();
    srcArea.Offset(dstRect.Left - srcOrigin.X, dstRect.Top - srcOrigin.Y);
    if (!rtl::IntersectRect(area, area, srcArea)) return;
  }
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, area)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      TPixel* row = dst.Row(y);
      const TPixel* srcRow = usesSource ? source->Row(y - dstRect.Top + srcOrigin.Y) : nullptr;
      for (Integer x = r.Left; x < r.Right; ++x) {
        const TPixel s = srcRow ? srcRow[x - dstRect.Left + srcOrigin.X] : 0;
        if (code == 0xCC) {
          row[x] = s | kOpaque;
          continue;
        }
        TPixel p = 0;
        if (!pattern.Sample(x, y, p)) p = 0;
        row[x] = Rop3(p, s, row[x], code);
      }
    }
  }
}

void StretchBlit(TPixelBuffer& dst, const TRegion& clip, TRect dstRect, const TPixelBuffer& source,
                 const TRect& srcRect, Cardinal rop, const TFillSource& pattern) {
  const bool mirrorX = dstRect.Width() < 0, mirrorY = dstRect.Height() < 0;
  dstRect.Normalize();
  const Integer dw = dstRect.Width(), dh = dstRect.Height();
  const Integer sw = srcRect.Width(), sh = srcRect.Height();
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const std::uint8_t code = std::uint8_t(rop >> 16);
  TPixelBuffer copy;
  const TPixelBuffer* src = &source;
  if (src == &dst) {
    copy = dst;
    src = &copy;
  }
  const TClip c(dst, clip);
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, dstRect)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      Integer iy = y - dstRect.Top;
      if (mirrorY) iy = dh - 1 - iy;
      const Integer sy = srcRect.Top + Integer(rtl::Int64(iy) * sh / dh);
      if (sy < 0 || sy >= src->Height()) continue;
      TPixel* row = dst.Row(y);
      const TPixel* srcRow = src->Row(sy);
      for (Integer x = r.Left; x < r.Right; ++x) {
        Integer ix = x - dstRect.Left;
        if (mirrorX) ix = dw - 1 - ix;
        const Integer sx = srcRect.Left + Integer(rtl::Int64(ix) * sw / dw);
        if (sx < 0 || sx >= src->Width()) continue;
        if (code == 0xCC) {
          row[x] = srcRow[sx] | kOpaque;
          continue;
        }
        TPixel p = 0;
        if (!pattern.Sample(x, y, p)) p = 0;
        row[x] = Rop3(p, srcRow[sx], row[x], code);
      }
    }
  }
}

void DrawImage(TPixelBuffer& dst, const TRegion& clip, const TRect& dstRect, const TPixelBuffer& source,
               const TRect& srcRect, TImageMode mode, TColorRef key, std::uint8_t opacity) {
  const Integer dw = dstRect.Width(), dh = dstRect.Height();
  const Integer sw = srcRect.Width(), sh = srcRect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || opacity == 0) return;
  const TPixel keyPixel = ColorRefToPixel(key) & kColorBits;
  TPixelBuffer copy;
  const TPixelBuffer* src = &source;
  if (src == &dst) {
    copy = dst;
    src = &copy;
  }
  const TClip c(dst, clip);
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, dstRect)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      const Integer sy = srcRect.Top + Integer(rtl::Int64(y - dstRect.Top) * sh / dh);
      if (sy < 0 || sy >= src->Height()) continue;
      TPixel* row = dst.Row(y);
      const TPixel* srcRow = src->Row(sy);
      for (Integer x = r.Left; x < r.Right; ++x) {
        const Integer sx = srcRect.Left + Integer(rtl::Int64(x - dstRect.Left) * sw / dw);
        if (sx < 0 || sx >= src->Width()) continue;
        const TPixel s = srcRow[sx];
        unsigned alpha = opacity;
        switch (mode) {
          case TImageMode::Copy: break;
          case TImageMode::TransparentKey:
            if ((s & kColorBits) == keyPixel) continue;
            break;
          case TImageMode::Alpha: alpha = (s >> 24) * opacity / 255; break;
        }
        if (alpha == 0) continue;
        row[x] = BlendOver(row[x], s & kColorBits, alpha);
      }
    }
  }
}

void GradientRect(TPixelBuffer& dst, const TRegion& clip, const TRect& rect, TColorRef c1, TColorRef c2,
                  bool vertical) {
  const Integer steps = vertical ? rect.Height() : rect.Width();
  if (steps <= 0 || rect.IsEmpty()) return;
  const TClip c(dst, clip);
  auto colorAt = [&](Integer i) {
    auto mix = [&](int shift) {
      const Integer a = Integer((c1 >> shift) & 0xFF), b = Integer((c2 >> shift) & 0xFF);
      return TColorRef(a + (b - a) * i / steps) << shift;
    };
    return ColorRefToPixel(mix(0) | mix(8) | mix(16));
  };
  TRect r;
  for (const TRect& cr : c.Rects()) {
    if (!rtl::IntersectRect(r, cr, rect)) continue;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      TPixel* row = dst.Row(y);
      if (vertical) {
        std::fill(row + r.Left, row + r.Right, colorAt(y - rect.Top));
      } else {
        for (Integer x = r.Left; x < r.Right; ++x) row[x] = colorAt(x - rect.Left);
      }
    }
  }
}

void FocusFrame(TPixelBuffer& dst, const TRegion& clip, const TRect& rect, TColorRef even, TColorRef odd) {
  if (rect.IsEmpty()) return;
  const TClip c(dst, clip);
  const TPixel e = ColorRefToPixel(even) & kColorBits, o = ColorRefToPixel(odd) & kColorBits;
  auto invert = [&](Integer x, Integer y) {
    if (!c.Contains(x, y)) return;
    TPixel& p = dst.Row(y)[x];
    p = ((p ^ (((x + y) & 1) ? o : e)) & kColorBits) | kOpaque;
  };
  for (Integer x = rect.Left; x < rect.Right; ++x) {
    invert(x, rect.Top);
    if (rect.Bottom - 1 > rect.Top) invert(x, rect.Bottom - 1);
  }
  for (Integer y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    invert(rect.Left, y);
    if (rect.Right - 1 > rect.Left) invert(rect.Right - 1, y);
  }
}

}  // namespace raster

}  // namespace vcl
