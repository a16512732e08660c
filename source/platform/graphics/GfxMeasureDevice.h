// The measuring back-end: a device without pixels. Drawing calls do
// nothing and pixels read back as CLR_INVALID; text metrics and DrawText's
// DT_CALCRECT work as on any device, so layout can be computed without a
// surface (and, with the test font, without any library).
#pragma once

#include "platform/graphics/GfxDevice.h"

namespace vcl {

class TMeasureDevice : public TGraphicsDevice {
 public:
  explicit TMeasureDevice(TSize size = {0x7FFF, 0x7FFF}) : fSize(size) {}

  TSize Size() const override { return fSize; }
  TPixelBuffer* Pixels() override { return nullptr; }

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
  TSize fSize;
};

}  // namespace vcl
