#include "platform/graphics/GfxGifImage.h"

#include <cstring>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxLibGif.h"
#include "platform/graphics/GfxLibraries.h"

namespace vcl {

namespace {

bool AnyTransparent(const TPixelBuffer& pixels) {
  for (const TPixel p : pixels.Data())
    if ((p >> 24) < 128) return true;
  return false;
}

}  // namespace

TGIFImage::TGIFImage() = default;

void TGIFImage::Assign(TPersistent* source) {
  if (!source) {
    fPixels = TPixelBuffer();
    fData.clear();
    fHasTransparency = false;
    Changed(this);
    return;
  }
  if (auto* gif = dynamic_cast<TGIFImage*>(source)) {
    if (gif == this) return;
    fPixels = gif->fPixels;
    fData = gif->fData;
    fHasTransparency = gif->fHasTransparency;
    Changed(this);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    fPixels = bitmap->PixelData();
    if (bitmap->UsesAlpha()) {
      // Alpha below one half is transparent, the rest opaque.
      for (TPixel& p : fPixels.Data()) p = (p >> 24) < 128 ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
    } else if (bitmap->Transparent()) {
      const TPixel key = ColorRefToPixel(TColorRef(ColorToRGB(bitmap->TransparentColor()))) & 0x00FFFFFFu;
      for (TPixel& p : fPixels.Data()) p = (p & 0x00FFFFFFu) == key ? key : (p | 0xFF000000u);
    } else {
      for (TPixel& p : fPixels.Data()) p |= 0xFF000000u;
    }
    fHasTransparency = AnyTransparent(fPixels);
    fData.clear();
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TGIFImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    if (fHasTransparency) {
      bitmap->SetPixelFormat(pf32bit);
      bitmap->SetAlphaFormat(afDefined);
    } else {
      bitmap->SetPixelFormat(pf24bit);
      bitmap->SetAlphaFormat(afIgnored);
    }
    bitmap->SetTransparent(false);
    bitmap->SetPixelData(fPixels);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TGIFImage::SetSize(Integer width, Integer height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == Width() && height == Height()) return;
  if (width == 0 || height == 0)
    fPixels = TPixelBuffer();
  else if (fPixels.Empty())
    fPixels = TPixelBuffer(width, height, 0);
  else
    fPixels.SetSize(width, height, 0);
  fHasTransparency = AnyTransparent(fPixels);
  fData.clear();
  Changed(this);
}

void TGIFImage::LoadFromStream(rtl::TStream* stream) {
  rtl::TBytes bytes = ReadRest(stream);
  gfxgif::TGifDecoded gif;
  gfxgif::Decode(bytes.data(), bytes.size(), GraphicsSettings().MaxImagePixels, gif);
  TPixelBuffer pixels(gif.Width, gif.Height, 0);
  for (size_t i = 0; i < pixels.Data().size(); ++i) {
    const Byte* s = &gif.Rgba[i * 4];
    pixels.Data()[i] = (TPixel(s[3]) << 24) | (TPixel(s[0]) << 16) | (TPixel(s[1]) << 8) | s[2];
  }
  fPixels = std::move(pixels);
  fHasTransparency = gif.HasTransparency;
  fData = std::move(bytes);
  Changed(this);
}

void TGIFImage::SaveToStream(rtl::TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(SEmptyGraphic);
  if (!fData.empty()) {
    stream->WriteBytes(fData.data(), fData.size());
    return;
  }
  std::vector<Byte> rgba(fPixels.Data().size() * 4);
  for (size_t i = 0; i < fPixels.Data().size(); ++i) {
    const TPixel p = fPixels.Data()[i];
    rgba[i * 4] = Byte(p >> 16);
    rgba[i * 4 + 1] = Byte(p >> 8);
    rgba[i * 4 + 2] = Byte(p);
    rgba[i * 4 + 3] = Byte(p >> 24);
  }
  gfxgif::TGifEncodeParams params;
  params.Width = Width();
  params.Height = Height();
  params.Rgba = rgba.data();
  const std::vector<Byte> bytes = gfxgif::Encode(params);
  stream->WriteBytes(bytes.data(), bytes.size());
}

bool TGIFImage::CanLoadFromData(const Byte* data, size_t size) const {
  return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

void TGIFImage::Draw(TCanvas* canvas, const TRect& rect) { DrawTransparent(canvas, rect, 255); }

void TGIFImage::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (Empty()) return;
  DrawPixels(canvas->RequiredHandle(), rect, fPixels, fPixels.Bounds(),
             fHasTransparency ? raster::TImageMode::Alpha : raster::TImageMode::Copy, 0, opacity);
}

}  // namespace vcl
