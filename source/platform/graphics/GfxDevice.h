// The drawing back-end behind a device context: a surface that carries out
// the drawing calls in device pixels. Three back-ends exist:
// - TRasterDevice (GfxRasterDevice): pixels, with the platform's pixel
//   rules; bitmaps and windows draw on it and can be written as PNG;
// - TRecordingDevice (GfxRecordingDevice): a log of the calls, optionally
//   passing them on to another device, for tests that check what was drawn;
// - TMeasureDevice (GfxMeasureDevice): no pixels, only text metrics.
//
// The device context (GfxDC) keeps the state, turns logical into device
// coordinates, lays text out and hands every call over with a paint state
// whose clip region already lies inside the device.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/graphics/GfxRaster.h"
#include "platform/graphics/GfxRegion.h"
#include "platform/graphics/GfxTypes.h"

namespace vcl {

// The state a drawing call is made with.
struct TPaintState {
  TRegion Clip;  // the device pixels the call may change
  TPenData Pen;
  TBrushData Brush;
  TColorRef TextColor = 0x000000;
  TColorRef BkColor = 0xFFFFFF;
  Integer BkMode = OPAQUE;
  Integer Rop2 = R2_COPYPEN;
  Integer PolyFillMode = ALTERNATE;
  TPoint BrushOrigin;
};

// One run of text on one baseline.
struct TTextRun {
  TPoint Origin;                  // the pen position of the first glyph, on the baseline
  String Text;                    // in visual order, brackets already mirrored
  std::vector<Integer> Advances;  // per UTF-16 unit
  std::shared_ptr<const TFontInstance> Font;
  TColorRef Color = 0;
  // The text's cell (advance width x font height) filled with `BkColor`
  // first (opaque background mode); turned with the text.
  bool OpaqueCell = false;
  // A device rectangle filled with `BkColor` first (ExtTextOut ETO_OPAQUE).
  bool OpaqueRect = false;
  TRect Rect;
  TColorRef BkColor = 0xFFFFFF;
  // Glyphs only inside `ClipRect` (ETO_CLIPPED, DrawText without DT_NOCLIP).
  bool Clipped = false;
  TRect ClipRect;
  // Stretches of the baseline [from, to) relative to the origin, underlined
  // like the font's underline (the "&" prefixes of DrawText).
  std::vector<std::pair<Integer, Integer>> Underlines;
  bool GlyphsHidden = false;      // only the underlines (DT_PREFIXONLY)

  Integer Width() const {
    Integer w = 0;
    for (Integer a : Advances) w += a;
    return w;
  }
};

class TGraphicsDevice {
 public:
  TGraphicsDevice() = default;
  TGraphicsDevice(const TGraphicsDevice&) = delete;
  TGraphicsDevice& operator=(const TGraphicsDevice&) = delete;
  virtual ~TGraphicsDevice() = default;

  virtual TSize Size() const = 0;
  // The pixels behind the device, or null.
  virtual TPixelBuffer* Pixels() = 0;

  // Filled with the brush given (raster operation not applied).
  virtual void FillRect(const TPaintState& state, const TRect& rect, const TBrushData& brush) = 0;
  // Outline in the pen, inside in the brush (normalised rectangles).
  virtual void Rectangle(const TPaintState& state, const TRect& rect) = 0;
  virtual void RoundRect(const TPaintState& state, const TRect& rect, Integer cornerWidth, Integer cornerHeight) = 0;
  virtual void Ellipse(const TPaintState& state, const TRect& rect) = 0;
  virtual void Polyline(const TPaintState& state, const std::vector<TPoint>& points) = 0;
  virtual void PolyPolyline(const TPaintState& state, const std::vector<TPoint>& points,
                            const std::vector<Cardinal>& counts) = 0;
  virtual void Polygon(const TPaintState& state, const std::vector<TPoint>& points) = 0;
  virtual void Text(const TPaintState& state, const TTextRun& run) = 0;
  virtual void SetPixel(const TPaintState& state, TPoint point, TColorRef color) = 0;
  // CLR_INVALID outside the device or without pixels.
  virtual TColorRef GetPixel(TPoint point) = 0;
  // A ternary raster operation; `source` may be null for operations
  // without a source.
  virtual void BitBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, TPoint srcOrigin,
                      Cardinal rop) = 0;
  virtual void StretchBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, const TRect& srcRect,
                          Cardinal rop) = 0;
  virtual void DrawImage(const TPaintState& state, const TRect& dst, const TPixelBuffer& image, const TRect& srcRect,
                         raster::TImageMode mode, TColorRef key, Byte opacity) = 0;
  virtual void GradientFill(const TPaintState& state, const TRect& rect, TColorRef from, TColorRef to,
                            bool vertical) = 0;
  virtual void FocusRect(const TPaintState& state, const TRect& rect) = 0;

  // A composite call (DrawText, DrawEdge, ...) made of the calls up to the
  // matching EndGroup; `description` says what was asked.
  virtual void BeginGroup(const String& description) {}
  virtual void EndGroup() {}
};

}  // namespace vcl
