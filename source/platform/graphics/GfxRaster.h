// The pixel rules of the platform, on pixel buffers.
//
// - Rectangles cover Left .. Right - 1 and Top .. Bottom - 1.
// - Lines are one pixel wide, not anti-aliased, drawn from the first point
//   up to (not including) the last one, with the platform's dash patterns
//   (dash 18 on 6 off, dot 3 on 3 off, dash-dot 9-6-3-6, dash-dot-dot
//   9-3-3-3-3-3, alternate 1 on 1 off) whose gaps take the background
//   colour in opaque mode.
// - Raster operations work on the colour bits: binary operations of pen and
//   destination (R2_...), ternary ones of pattern, source and destination
//   (SRCCOPY, SRCINVERT, ...). XOR applied twice gives back the pixels.
//   Pixels a raster operation writes become opaque.
// - Every routine changes only pixels inside the clip region and the
//   buffer.
//
// Shapes come in as coverage masks (GfxLibCairo): a non-anti-aliased mask
// covers a pixel at 128 or more.
#pragma once

#include <cstdint>

#include "platform/graphics/GfxLibCairo.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/graphics/GfxRegion.h"
#include "platform/graphics/GfxTypes.h"

namespace vcl {

namespace raster {

// The colour bits of pen (or source) and destination combined; alpha 0xFF.
TPixel Rop2(TPixel pen, TPixel dst, Integer rop2);
TPixel Rop3(TPixel pattern, TPixel source, TPixel dst, std::uint8_t code);
// True for ternary operations that read the source.
constexpr bool Rop3UsesSource(Cardinal rop) { return ((rop >> 2) ^ rop) & 0x330000; }
constexpr bool Rop3UsesPattern(Cardinal rop) { return ((rop >> 4) ^ rop) & 0x0F0000; }

// What a fill paints at each pixel: a solid colour, a hatch, a tiled
// pattern bitmap, or nothing.
class TFillSource {
 public:
  TFillSource() = default;
  static TFillSource Solid(TColorRef color);
  // A device context's brush: nothing for bsClear or a colour of none;
  // hatches paint the brush colour on their lines and the background colour
  // between them in opaque mode (nothing in transparent mode).
  static TFillSource Brush(const TBrushData& brush, TColorRef bkColor, bool opaque, TPoint origin);

  bool Empty() const { return fKind == TKind::None; }
  bool IsSolid() const { return fKind == TKind::Solid; }
  TPixel SolidPixel() const { return fColor; }
  // The pixel at (x, y); false where the source leaves the pixel alone.
  bool Sample(Integer x, Integer y, TPixel& out) const;

 private:
  enum class TKind : std::uint8_t { None, Solid, Hatch, Pattern };
  TKind fKind = TKind::None;
  TPixel fColor = 0;
  TPixel fBack = 0;
  bool fOpaque = false;
  const std::uint8_t* fHatch = nullptr;
  std::shared_ptr<const TPixelBuffer> fPattern;
  TPoint fOrigin;
};

void FillRect(TPixelBuffer& dst, const TRegion& clip, const TRect& rect, const TFillSource& source,
              Integer rop2 = R2_COPYPEN);
// Pixels of `mask` at 128 or more.
void FillMask(TPixelBuffer& dst, const TRegion& clip, const TCoverageMask& mask, const TFillSource& source,
              Integer rop2 = R2_COPYPEN);
// `color` blended over the pixels by the coverage (anti-aliased shapes and
// text).
void BlendCoverage(TPixelBuffer& dst, const TRegion& clip, Integer left, Integer top, Integer width, Integer height,
                   Integer stride, const std::uint8_t* coverage, TColorRef color);

struct TLineStyle {
  TPenStyle Style = psSolid;
  TPixel Color = 0xFF000000;
  bool OpaqueGaps = false;
  TPixel GapColor = 0xFFFFFFFF;
  Integer Rop2 = R2_COPYPEN;
};

// Where a dashed line is in its pattern; a polyline carries it from one
// segment to the next.
struct TDashState {
  Integer Segment = 0;
  Integer Done = 0;
};

// The one-pixel line from a up to, not including, b.
void Line(TPixelBuffer& dst, const TRegion& clip, TPoint a, TPoint b, const TLineStyle& style, TDashState& dash);
// The same pixels marked (255) in a mask; pixels outside the mask are left out.
void LineToMask(TCoverageMask& mask, TPoint a, TPoint b);

// dst (x, y) := op(pattern, src (sx, sy), dst (x, y)) over `dstRect`;
// `source` may be null for operations without a source. Overlapping source
// and destination in one buffer are handled.
void Blit(TPixelBuffer& dst, const TRegion& clip, const TRect& dstRect, const TPixelBuffer* source, TPoint srcOrigin,
          Cardinal rop, const TFillSource& pattern);
// The same with the source rectangle scaled to the destination, nearest
// pixel (a negative destination width or height mirrors).
void StretchBlit(TPixelBuffer& dst, const TRegion& clip, TRect dstRect, const TPixelBuffer& source,
                 const TRect& srcRect, Cardinal rop, const TFillSource& pattern);

enum class TImageMode : std::uint8_t {
  Copy,            // every pixel copied, made opaque
  TransparentKey,  // pixels of the key colour skipped, the others copied
  Alpha,           // blended by the source's alpha
};
// Draws `srcRect` of an image scaled into `dstRect` (nearest pixel), with a
// constant opacity of 0 .. 255 on top.
void DrawImage(TPixelBuffer& dst, const TRegion& clip, const TRect& dstRect, const TPixelBuffer& source,
               const TRect& srcRect, TImageMode mode, TColorRef key, std::uint8_t opacity);

// Linear colour run over the rectangle: from c1 at the left (top) to c2 at
// the right (bottom) edge.
void GradientRect(TPixelBuffer& dst, const TRegion& clip, const TRect& rect, TColorRef c1, TColorRef c2,
                  bool vertical);

// The focus rectangle: its one-pixel frame, every other pixel inverted
// against `odd` or `even` colour bits by the pixel's checkerboard parity.
void FocusFrame(TPixelBuffer& dst, const TRegion& clip, const TRect& rect, TColorRef even, TColorRef odd);

}  // namespace raster

}  // namespace vcl
