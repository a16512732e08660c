#include "platform/graphics/GfxPixels.h"

#include <algorithm>

#include "platform/graphics/GfxConsts.h"

namespace vcl {

namespace {

// 2^28 pixels (1 GiB): beyond this a size is a mistake, not a picture.
constexpr rtl::Int64 kMaxPixels = rtl::Int64(1) << 28;

void CheckSize(rtl::Integer width, rtl::Integer height) {
  if (width < 0 || height < 0 || rtl::Int64(width) * height > kMaxPixels)
    throw EInvalidGraphicOperation(SInvalidImageSize);
}

}  // namespace

TPixelBuffer::TPixelBuffer(rtl::Integer width, rtl::Integer height, TPixel fill) {
  CheckSize(width, height);
  fWidth = width;
  fHeight = height;
  fPixels.assign(size_t(width) * size_t(height), fill);
}

void TPixelBuffer::SetSize(rtl::Integer width, rtl::Integer height, TPixel fill) {
  CheckSize(width, height);
  if (width == fWidth && height == fHeight) return;
  std::vector<TPixel> pixels(size_t(width) * size_t(height), fill);
  const rtl::Integer w = std::min(width, fWidth), h = std::min(height, fHeight);
  for (rtl::Integer y = 0; y < h; ++y)
    std::copy_n(fPixels.data() + size_t(y) * size_t(fWidth), size_t(w), pixels.data() + size_t(y) * size_t(width));
  fPixels.swap(pixels);
  fWidth = width;
  fHeight = height;
}

void TPixelBuffer::Fill(TPixel value) { std::fill(fPixels.begin(), fPixels.end(), value); }

}  // namespace vcl
