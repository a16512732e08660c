#include "platform/graphics/GfxJpegImage.h"

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibJpeg.h"
#include "platform/graphics/GfxLibraries.h"

namespace vcl {

TJPEGImage::TJPEGImage() = default;

void TJPEGImage::Assign(TPersistent* source) {
  if (!source) {
    fPixels = TPixelBuffer();
    fData.clear();
    Changed(this);
    return;
  }
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
    if (jpeg == this) return;
    fPixels = jpeg->fPixels;
    fData = jpeg->fData;
    fQuality = jpeg->fQuality;
    fGrayscale = jpeg->fGrayscale;
    Changed(this);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    fPixels = bitmap->PixelData();
    for (TPixel& p : fPixels.Data()) p |= 0xFF000000u;
    fData.clear();
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetAlphaFormat(afIgnored);
    bitmap->SetPixelData(fPixels);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJPEGImage::SetWidth(Integer value) {
  if (value != Width()) throw EInvalidGraphicOperation(u"Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(Integer value) {
  if (value != Height()) throw EInvalidGraphicOperation(u"Cannot change the size of a JPEG image");
}

void TJPEGImage::SetGrayscale(bool value) {
  if (value == fGrayscale) return;
  fGrayscale = value;
  fData.clear();
  Changed(this);
}

void TJPEGImage::LoadFromStream(rtl::TStream* stream) {
  rtl::TBytes bytes = ReadRest(stream);
  gfxjpeg::TJpegDecoded jpeg;
  gfxjpeg::Decode(bytes.data(), bytes.size(), GraphicsSettings().MaxImagePixels, jpeg);
  TPixelBuffer pixels(jpeg.Width, jpeg.Height, 0xFF000000u);
  for (size_t i = 0; i < pixels.Data().size(); ++i) {
    const Byte* s = &jpeg.Rgb[i * 3];
    pixels.Data()[i] = 0xFF000000u | (TPixel(s[0]) << 16) | (TPixel(s[1]) << 8) | s[2];
  }
  fPixels = std::move(pixels);
  fGrayscale = jpeg.Grayscale;
  fData = std::move(bytes);
  Changed(this);
}

void TJPEGImage::SaveToStream(rtl::TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(SEmptyGraphic);
  if (!fData.empty()) {
    stream->WriteBytes(fData.data(), fData.size());
    return;
  }
  std::vector<Byte> rgb(fPixels.Data().size() * 3);
  for (size_t i = 0; i < fPixels.Data().size(); ++i) {
    const TPixel p = fPixels.Data()[i];
    rgb[i * 3] = Byte(p >> 16);
    rgb[i * 3 + 1] = Byte(p >> 8);
    rgb[i * 3 + 2] = Byte(p);
  }
  gfxjpeg::TJpegEncodeParams params;
  params.Width = Width();
  params.Height = Height();
  params.Rgb = rgb.data();
  params.Quality = fQuality;
  params.Grayscale = fGrayscale;
  const std::vector<Byte> bytes = gfxjpeg::Encode(params);
  stream->WriteBytes(bytes.data(), bytes.size());
}

bool TJPEGImage::CanLoadFromData(const Byte* data, size_t size) const {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) { DrawTransparent(canvas, rect, 255); }

void TJPEGImage::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (Empty()) return;
  DrawPixels(canvas->RequiredHandle(), rect, fPixels, fPixels.Bounds(), raster::TImageMode::Copy, 0, opacity);
}

}  // namespace vcl
