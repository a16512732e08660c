// The headless back-end and the test seams of the window kernel.
#include "platform/vcl/VclHeadless.h"

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlException.h"

namespace vcl {

TScreenInfo DefaultHeadlessScreen() {
  TScreenInfo s;
  s.Monitors.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true});
  s.PixelsPerInch = 96;
  return s;
}

THeadlessBackend::THeadlessBackend() : fScreen(DefaultHeadlessScreen()) {}
THeadlessBackend::THeadlessBackend(TScreenInfo screen) : fScreen(std::move(screen)) {}

void THeadlessBackend::SetScreen(TScreenInfo screen) {
  fScreen = std::move(screen);
  // Told after the new screen is stored, so whoever asks Screen() in response gets the new one.
  InputScreenChanged();
}

void UseHeadlessBackend(TScreenInfo screen, bool pixels) {
  auto backend = std::make_unique<THeadlessBackend>(std::move(screen));
  // Set before the back-end is handed over, because the next line gives its ownership away.
  backend->SetWantsPixels(pixels);
  SetWindowBackend(std::move(backend));
}

TFakeClock::TFakeClock(UInt64 start) : fNow(std::make_shared<std::atomic<UInt64>>(start)) {
  // The source captures a copy of the shared pointer and not the object, so the counter stays
  // alive for as long as the source is held.
  auto now = fNow;
  SetClockSource([now] { return now->load(); }, false);
}

TFakeClock::~TFakeClock() { SetClockSource(nullptr, true); }

bool SaveWindowToPng(HWND top, StringView fileName) {
  TSize size;
  Integer stride = 0;
  const std::uint32_t* pixels = WindowPixels(top, size, stride);
  if (!pixels || size.cx <= 0 || size.cy <= 0) return false;
  TPixelBuffer copy(size.cx, size.cy);
  // A row in the surface is `stride` pixels long, which may be more than the width, so rows are
  // found by the stride. The top byte is forced to 0xFF to make each pixel opaque in the PNG.
  for (Integer y = 0; y < size.cy; ++y)
    for (Integer x = 0; x < size.cx; ++x) copy.SetPixel(x, y, pixels[size_t(y) * size_t(stride) + size_t(x)] | 0xFF000000u);
  TBitmap bitmap;
  bitmap.SetPixelData(std::move(copy));
  TPngImage png;
  png.Assign(&bitmap);
  png.SaveToFile(fileName);
  return true;
}

bool SaveScreenToPng(const TRect& screenRect, StringView fileName) {
  std::vector<std::uint32_t> pixels;
  if (!WindowBackend().ReadScreen(screenRect, pixels)) return false;
  const Integer width = screenRect.Width(), height = screenRect.Height();
  TPixelBuffer copy(width, height);
  // Unlike a window's surface, these rows are read as packed at exactly the rectangle's width.
  for (Integer y = 0; y < height; ++y)
    for (Integer x = 0; x < width; ++x) copy.SetPixel(x, y, pixels[size_t(y) * size_t(width) + size_t(x)] | 0xFF000000u);
  TBitmap bitmap;
  bitmap.SetPixelData(std::move(copy));
  TPngImage png;
  png.Assign(&bitmap);
  png.SaveToFile(fileName);
  return true;
}

}  // namespace vcl
