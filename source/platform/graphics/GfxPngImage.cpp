#include "platform/graphics/GfxPngImage.h"

#include <cstring>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibPng.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

constexpr Byte kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The chunk names of a PNG file, as far as the file holds whole chunk
// headers (at most 1000).
std::vector<String> ChunkNamesOf(const Byte* data, size_t size) {
  std::vector<String> names;
  size_t pos = 8;
  while (pos + 8 <= size && names.size() < 1000) {
    const std::uint32_t length = (std::uint32_t(data[pos]) << 24) | (data[pos + 1] << 16) | (data[pos + 2] << 8) | data[pos + 3];
    String name;
    for (int i = 0; i < 4; ++i) name += char16_t(data[pos + 4 + size_t(i)]);
    names.push_back(name);
    if (name == u"IEND" || length > size) break;
    pos += 12 + size_t(length);
  }
  return names;
}

}  // namespace

TPngImage::TPngImage() = default;

void TPngImage::Assign(TPersistent* source) {
  if (!source) {
    fPixels = TPixelBuffer();
    fTransparency = ptmNone;
    fTransparentColor = clNone;
    fPalette.clear();
    fChunks.clear();
    Changed(this);
    return;
  }
  if (auto* png = dynamic_cast<TPngImage*>(source)) {
    if (png == this) return;
    fPixels = png->fPixels;
    fTransparency = png->fTransparency;
    fTransparentColor = png->fTransparentColor;
    fBitDepth = png->fBitDepth;
    fColorType = png->fColorType;
    fInterlaced = png->fInterlaced;
    fPalette = png->fPalette;
    fChunks = png->fChunks;
    fCompressionLevel = png->fCompressionLevel;
    Changed(this);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    fPixels = bitmap->PixelData();
    fBitDepth = 8;
    fInterlaced = false;
    fPalette.clear();
    fTransparentColor = clNone;
    if (bitmap->UsesAlpha()) {
      fTransparency = ptmPartial;
      fColorType = gfxpng::kColorRGBA;
    } else if (bitmap->Transparent()) {
      fTransparency = ptmBit;
      fColorType = gfxpng::kColorRGBA;
      fTransparentColor = TColor(ColorToRGB(bitmap->TransparentColor()));
      const TPixel key = ColorRefToPixel(TColorRef(fTransparentColor)) & 0x00FFFFFF;
      for (TPixel& p : fPixels.Data()) p = (p & 0x00FFFFFF) == key ? key : (p | 0xFF000000u);
    } else {
      fTransparency = ptmNone;
      fColorType = gfxpng::kColorRGB;
      for (TPixel& p : fPixels.Data()) p |= 0xFF000000u;
    }
    fChunks = fPixels.Empty() ? std::vector<String>{} : std::vector<String>{u"IHDR", u"IDAT", u"IEND"};
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TPngImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    switch (fTransparency) {
      case ptmPartial:
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetAlphaFormat(afDefined);
        bitmap->SetTransparent(false);
        bitmap->SetPixelData(fPixels);
        break;
      case ptmBit: {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetAlphaFormat(afIgnored);
        TPixelBuffer pixels = fPixels;
        const TPixel key = ColorRefToPixel(TColorRef(fTransparentColor == clNone ? clFuchsia : fTransparentColor));
        for (TPixel& p : pixels.Data()) p = (p >> 24) == 0 ? key : (p | 0xFF000000u);
        bitmap->SetPixelData(std::move(pixels));
        bitmap->SetTransparentColor(TColor(PixelToColorRef(key)));
        bitmap->SetTransparent(true);
        break;
      }
      case ptmNone:
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetAlphaFormat(afIgnored);
        bitmap->SetTransparent(false);
        bitmap->SetPixelData(fPixels);
        break;
    }
    return;
  }
  TGraphic::AssignTo(dest);
}

void TPngImage::SetSize(Integer width, Integer height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == Width() && height == Height()) return;
  const TPixel fill = fTransparency == ptmNone ? 0xFFFFFFFFu : 0x00000000u;
  if (width == 0 || height == 0)
    fPixels = TPixelBuffer();
  else if (fPixels.Empty())
    fPixels = TPixelBuffer(width, height, fill);
  else
    fPixels.SetSize(width, height, fill);
  if (fChunks.empty() && !fPixels.Empty()) fChunks = {u"IHDR", u"IDAT", u"IEND"};
  if (fPixels.Empty()) fChunks.clear();
  Changed(this);
}

void TPngImage::LoadFromStream(rtl::TStream* stream) {
  const rtl::TBytes bytes = ReadRest(stream);
  gfxpng::TPngDecoded png;
  gfxpng::Decode(bytes.data(), bytes.size(), GraphicsSettings().MaxImagePixels, png);
  TPixelBuffer pixels(png.Width, png.Height, 0);
  bool anyTransparent = false;
  TPixel transparentColor = 0;
  for (size_t i = 0; i < pixels.Data().size(); ++i) {
    const Byte* s = &png.Rgba[i * 4];
    const TPixel p = (TPixel(s[3]) << 24) | (TPixel(s[0]) << 16) | (TPixel(s[1]) << 8) | s[2];
    pixels.Data()[i] = p;
    if (s[3] == 0 && !anyTransparent) {
      anyTransparent = true;
      transparentColor = p;
    }
  }
  fPixels = std::move(pixels);
  fBitDepth = png.BitDepth;
  fColorType = png.ColorType;
  fInterlaced = png.Interlaced;
  fPalette.clear();
  for (size_t i = 0; i + 2 < png.Palette.size(); i += 3)
    fPalette.push_back(RGB(png.Palette[i], png.Palette[i + 1], png.Palette[i + 2]));
  fTransparentColor = clNone;
  if ((png.ColorType & 4) || (png.ColorType == gfxpng::kColorPalette && png.PaletteAlphaPartial)) {
    fTransparency = ptmPartial;
  } else if (png.HasTransparency) {
    fTransparency = ptmBit;
    if (anyTransparent) fTransparentColor = TColor(PixelToColorRef(transparentColor));
  } else {
    fTransparency = ptmNone;
  }
  fChunks = ChunkNamesOf(bytes.data(), bytes.size());
  Changed(this);
}

void TPngImage::SaveToStream(rtl::TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(SEmptyGraphic);
  std::vector<Byte> rgba(fPixels.Data().size() * 4);
  for (size_t i = 0; i < fPixels.Data().size(); ++i) {
    const TPixel p = fPixels.Data()[i];
    rgba[i * 4] = Byte(p >> 16);
    rgba[i * 4 + 1] = Byte(p >> 8);
    rgba[i * 4 + 2] = Byte(p);
    rgba[i * 4 + 3] = Byte(p >> 24);
  }
  gfxpng::TPngEncodeParams params;
  params.Width = Width();
  params.Height = Height();
  params.Alpha = fTransparency != ptmNone;
  params.CompressionLevel = fCompressionLevel;
  params.Rgba = rgba.data();
  const std::vector<Byte> bytes = gfxpng::Encode(params);
  stream->WriteBytes(bytes.data(), bytes.size());
}

bool TPngImage::CanLoadFromData(const Byte* data, size_t size) const {
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

void TPngImage::Draw(TCanvas* canvas, const TRect& rect) { DrawTransparent(canvas, rect, 255); }

void TPngImage::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (Empty()) return;
  DrawPixels(canvas->RequiredHandle(), rect, fPixels, fPixels.Bounds(),
             fTransparency == ptmNone ? raster::TImageMode::Copy : raster::TImageMode::Alpha, 0, opacity);
}

}  // namespace vcl
