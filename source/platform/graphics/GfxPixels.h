// Pixel buffers: rows of 32-bit pixels 0xAARRGGBB (blue in the lowest byte,
// the layout of cairo's ARGB32 images) with straight, not premultiplied,
// alpha. Bitmaps, icons, image lists and the raster back-end keep their
// pixels in them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlGeometry.h"

namespace vcl {

using TPixel = std::uint32_t;

constexpr TPixel ColorRefToPixel(TColorRef c, std::uint8_t alpha = 0xFF) {
  return (TPixel(alpha) << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr TColorRef PixelToColorRef(TPixel p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
constexpr std::uint8_t PixelAlpha(TPixel p) { return std::uint8_t(p >> 24); }

class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  // Raises EInvalidGraphicOperation for a negative or too large size.
  TPixelBuffer(rtl::Integer width, rtl::Integer height, TPixel fill = 0xFFFFFFFF);

  rtl::Integer Width() const { return fWidth; }
  rtl::Integer Height() const { return fHeight; }
  bool Empty() const { return fWidth == 0 || fHeight == 0; }
  rtl::TRect Bounds() const { return {0, 0, fWidth, fHeight}; }

  // A new size; the pixels that stay inside keep their place, new pixels
  // take `fill`. Raises EInvalidGraphicOperation like the constructor.
  void SetSize(rtl::Integer width, rtl::Integer height, TPixel fill = 0xFFFFFFFF);
  void Fill(TPixel value);

  TPixel* Row(rtl::Integer y) { return fPixels.data() + size_t(y) * size_t(fWidth); }
  const TPixel* Row(rtl::Integer y) const { return fPixels.data() + size_t(y) * size_t(fWidth); }
  TPixel Pixel(rtl::Integer x, rtl::Integer y) const { return Row(y)[x]; }
  void SetPixel(rtl::Integer x, rtl::Integer y, TPixel value) { Row(y)[x] = value; }
  std::vector<TPixel>& Data() { return fPixels; }
  const std::vector<TPixel>& Data() const { return fPixels; }

  friend bool operator==(const TPixelBuffer& a, const TPixelBuffer& b) {
    return a.fWidth == b.fWidth && a.fHeight == b.fHeight && a.fPixels == b.fPixels;
  }

 private:
  rtl::Integer fWidth = 0;
  rtl::Integer fHeight = 0;
  std::vector<TPixel> fPixels;
};

}  // namespace vcl
