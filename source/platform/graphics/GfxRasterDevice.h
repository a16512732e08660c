// The raster back-end: a device over a pixel buffer, drawing with the
// platform's pixel rules (GfxRaster). Figures:
// - Rectangle, RoundRect and Ellipse cover Left .. Right - 1 and Top ..
//   Bottom - 1; the pen's outline lies inside the figure (wider pens grow
//   inwards), the brush fills what is inside the outline; without a pen the
//   figure is one pixel smaller on the right and at the bottom. Outlines of
//   rounded figures are solid whatever the pen style.
// - Lines and polygon outlines of one-pixel pens follow the line rules (the
//   last point is left out, dash patterns run on along a polyline); wider
//   pens are stroked with round ends and joins.
// - The pen and the brush of figures are combined with the destination by
//   the raster operation; fills of FillRect and text are not.
// - Text is anti-aliased glyphs of the font (FreeType), placed at the
//   layout's whole-pixel advances.
// cairo rasterises the curved and slanted shapes (ellipses, rounded
// corners, polygons, wide lines, turned text cells).
#pragma once

#include <memory>

#include "platform/graphics/GfxDevice.h"

namespace vcl {

class TRasterDevice : public TGraphicsDevice {
 public:
  // Draws into `pixels`, which must outlive the device.
  explicit TRasterDevice(TPixelBuffer* pixels);
  // Draws into a buffer of its own, filled with `fill`.
  TRasterDevice(Integer width, Integer height, TPixel fill = 0xFFFFFFFF);

  TSize Size() const override { return {fPixels->Width(), fPixels->Height()}; }
  TPixelBuffer* Pixels() override { return fPixels; }

  void FillRect(const TPaintState& state, const TRect& rect, const TBrushData& brush) override;
  void Rectangle(const TPaintState& state, const TRect& rect) override;
  void RoundRect(const TPaintState& state, const TRect& rect, Integer cornerWidth, Integer cornerHeight) override;
  void Ellipse(const TPaintState& state, const TRect& rect) override;
  void Polyline(const TPaintState& state, const std::vector<TPoint>& points) override;
  void PolyPolyline(const TPaintState& state, const std::vector<TPoint>& points,
                    const std::vector<Cardinal>& counts) override;
  void Polygon(const TPaintState& state, const std::vector<TPoint>& points) override;
  void Text(const TPaintState& state, const TTextRun& run) override;
  void SetPixel(const TPaintState& state, TPoint point, TColorRef color) override;
  TColorRef GetPixel(TPoint point) override;
  void BitBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, TPoint srcOrigin,
              Cardinal rop) override;
  void StretchBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, const TRect& srcRect,
                  Cardinal rop) override;
  void DrawImage(const TPaintState& state, const TRect& dst, const TPixelBuffer& image, const TRect& srcRect,
                 raster::TImageMode mode, TColorRef key, Byte opacity) override;
  void GradientFill(const TPaintState& state, const TRect& rect, TColorRef from, TColorRef to,
                    bool vertical) override;
  void FocusRect(const TPaintState& state, const TRect& rect) override;

 private:
  enum class TFigure { Rectangle, RoundRect, Ellipse };
  void Figure(const TPaintState& state, TRect rect, TFigure figure, Integer rx, Integer ry);
  void Lines(const TPaintState& state, const std::vector<TPoint>& points, size_t begin, size_t end, bool closed);

  std::unique_ptr<TPixelBuffer> fOwned;
  TPixelBuffer* fPixels;
};

}  // namespace vcl
