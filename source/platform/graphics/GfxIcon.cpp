#include "platform/graphics/GfxIcon.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxDib.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxLibCairo.h"
#include "platform/graphics/GfxLibPng.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/graphics/GfxRaster.h"
#include "platform/rtl/RtlFormat.h"

namespace vcl {

namespace {

[[noreturn]] void Damaged(const char16_t* reason) {
  throw EInvalidGraphic(rtl::Format(SInvalidIconImage, {reason}));
}

std::uint32_t U32(const Byte* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const Byte* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Drawing of the system icons: anti-aliased shapes and glyphs on a
// transparent 32 x 32 picture.
class TIconPainter {
 public:
  TIconPainter() : fPixels(32, 32, 0x00000000), fClip(TRect(0, 0, 32, 32)) {}

  void Fill(const TPath& path, TColorRef color) {
    TCoverageMask mask;
    mask.Reset(0, 0, 32, 32);
    gfxcairo::FillPath(path, TFillRule::Winding, true, mask);
    Blend(mask, color);
  }
  void Stroke(const TPath& path, double width, TColorRef color) {
    TCoverageMask mask;
    mask.Reset(0, 0, 32, 32);
    TStrokeStyle style;
    style.Width = width;
    gfxcairo::StrokePath(path, style, true, mask);
    Blend(mask, color);
  }
  void Disc(double cx, double cy, double r, TColorRef color) {
    TPath path;
    path.AddEllipse(cx - r, cy - r, cx + r, cy + r);
    Fill(path, color);
  }
  // A bold glyph centred on (cx, cy).
  void Glyph(char32_t c, double cx, double cy, Integer size, TColorRef color) {
    TFontData data;
    data.Name = u"DejaVu Sans";
    data.Height = -size;
    data.Style = {fsBold};
    const auto font = ResolveFont(data, false);
    const auto glyph = font->Glyph(c);
    const Integer x = Integer(std::lround(cx - glyph->Width / 2.0));
    const Integer y = Integer(std::lround(cy - glyph->Height / 2.0));
    raster::BlendCoverage(fPixels, fClip, x, y, glyph->Width, glyph->Height, glyph->Width, glyph->Coverage.data(),
                          color);
  }
  TPixelBuffer Take() { return std::move(fPixels); }

 private:
  void Blend(const TCoverageMask& mask, TColorRef color) {
    raster::BlendCoverage(fPixels, fClip, mask.Left, mask.Top, mask.Width, mask.Height, mask.Stride,
                          mask.Data.data(), color);
  }
  TPixelBuffer fPixels;
  TRegion fClip;
};

TPixelBuffer SystemIcon(Integer id) {
  TIconPainter p;
  switch (id) {
    case IDI_HAND: {
      p.Disc(16, 16, 14.5, RGB(0x80, 0x10, 0x10));
      p.Disc(16, 16, 13.5, RGB(0xD8, 0x30, 0x2C));
      TPath cross;
      cross.MoveTo(10.5, 10.5);
      cross.LineTo(21.5, 21.5);
      cross.MoveTo(21.5, 10.5);
      cross.LineTo(10.5, 21.5);
      p.Stroke(cross, 3.5, RGB(0xFF, 0xFF, 0xFF));
      break;
    }
    case IDI_EXCLAMATION: {
      TPath triangle;
      triangle.MoveTo(16, 2);
      triangle.LineTo(30.5, 28.5);
      triangle.LineTo(1.5, 28.5);
      triangle.Close();
      p.Fill(triangle, RGB(0xF4, 0xC8, 0x20));
      p.Stroke(triangle, 1.2, RGB(0x8C, 0x68, 0x00));
      TPath bar;
      bar.AddRoundRect(14.5, 9, 17.5, 21, 1.5, 1.5);
      p.Fill(bar, RGB(0x20, 0x20, 0x20));
      p.Disc(16, 24.5, 1.9, RGB(0x20, 0x20, 0x20));
      break;
    }
    case IDI_QUESTION: {
      p.Disc(16, 16, 14.5, RGB(0x10, 0x40, 0x90));
      p.Disc(16, 16, 13.5, RGB(0x28, 0x68, 0xC8));
      p.Glyph(U'?', 16, 16, 20, RGB(0xFF, 0xFF, 0xFF));
      break;
    }
    case IDI_ASTERISK: {
      p.Disc(16, 16, 14.5, RGB(0x10, 0x40, 0x90));
      p.Disc(16, 16, 13.5, RGB(0x28, 0x70, 0xD0));
      p.Disc(16, 9.5, 2.2, RGB(0xFF, 0xFF, 0xFF));
      TPath bar;
      bar.AddRoundRect(14.2, 13.5, 17.8, 25, 1.2, 1.2);
      p.Fill(bar, RGB(0xFF, 0xFF, 0xFF));
      break;
    }
    case IDI_APPLICATION: {
      // A window: a blue title bar over a white page.
      TPath frame;
      frame.AddRoundRect(2.5, 4.5, 29.5, 27.5, 2, 2);
      p.Fill(frame, RGB(0xFF, 0xFF, 0xFF));
      TPath bar;
      bar.AddRoundRect(2.5, 4.5, 29.5, 10.5, 2, 2);
      p.Fill(bar, RGB(0x28, 0x68, 0xC8));
      p.Stroke(frame, 1.2, RGB(0x10, 0x40, 0x90));
      break;
    }
    default: throw EInvalidGraphicOperation(rtl::Format(SUnknownSystemIcon, {id}));
  }
  return p.Take();
}

}  // namespace

void DecodeIconFile(const Byte* data, size_t size, rtl::Int64 maxPixels, TPixelBuffer& out) {
  if (!data || size < 6 || U16(data) != 0 || U16(data + 2) != 1) Damaged(u"no icon header");
  const size_t count = U16(data + 4);
  if (count == 0) Damaged(u"no images");
  if (6 + count * 16 > size) Damaged(u"the directory does not fit");
  size_t best = count;
  rtl::Int64 bestArea = -1;
  Integer bestBits = -1;
  for (size_t i = 0; i < count; ++i) {
    const Byte* e = data + 6 + i * 16;
    const rtl::Int64 w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const Integer bits = U16(e + 6);
    if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
      best = i;
      bestArea = w * h;
      bestBits = bits;
    }
  }
  const Byte* e = data + 6 + best * 16;
  const std::uint32_t length = U32(e + 8), offset = U32(e + 12);
  if (offset > size || length > size - offset || length < 8) Damaged(u"the image does not fit");
  const Byte* image = data + offset;
  static constexpr Byte kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(image, kPng, 8) == 0) {
    gfxpng::TPngDecoded png;
    gfxpng::Decode(image, length, maxPixels, png);
    TPixelBuffer pixels(png.Width, png.Height, 0);
    for (size_t i = 0; i < pixels.Data().size(); ++i) {
      const Byte* s = &png.Rgba[i * 4];
      pixels.Data()[i] = (TPixel(s[3]) << 24) | (TPixel(s[0]) << 16) | (TPixel(s[1]) << 8) | s[2];
    }
    out = std::move(pixels);
    return;
  }
  gfxdib::TDibInfo info;
  gfxdib::DecodeDib(image, length, maxPixels, true, out, info);
}

TIcon::TIcon() = default;

void TIcon::Assign(TPersistent* source) {
  if (!source) {
    fPixels = TPixelBuffer();
    Changed(this);
    return;
  }
  if (auto* icon = dynamic_cast<TIcon*>(source)) {
    if (icon == this) return;
    fPixels = icon->fPixels;
    fWidth = icon->fWidth;
    fHeight = icon->fHeight;
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TIcon::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetAlphaFormat(afDefined);
    bitmap->SetPixelData(fPixels);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TIcon::SetWidth(Integer value) {
  if (value == Width()) return;
  if (!Empty()) throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
  fWidth = value;
}

void TIcon::SetHeight(Integer value) {
  if (value == Height()) return;
  if (!Empty()) throw EInvalidGraphicOperation(u"Cannot change the size of an icon");
  fHeight = value;
}

void TIcon::LoadSystemIcon(Integer id) {
  fPixels = SystemIcon(id);
  Changed(this);
}

void TIcon::SetPixelData(TPixelBuffer pixels) {
  fPixels = std::move(pixels);
  Changed(this);
}

void TIcon::LoadFromStream(rtl::TStream* stream) {
  const rtl::TBytes bytes = ReadRest(stream);
  TPixelBuffer pixels;
  DecodeIconFile(bytes.data(), bytes.size(), GraphicsSettings().MaxImagePixels, pixels);
  fPixels = std::move(pixels);
  Changed(this);
}

void TIcon::SaveToStream(rtl::TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(SEmptyGraphic);
  const std::vector<std::uint8_t> dib = gfxdib::EncodeIconDib(fPixels);
  std::vector<std::uint8_t> file = {0, 0, 1, 0, 1, 0};
  file.push_back(Byte(fPixels.Width() >= 256 ? 0 : fPixels.Width()));
  file.push_back(Byte(fPixels.Height() >= 256 ? 0 : fPixels.Height()));
  file.insert(file.end(), {0, 0, 1, 0, 32, 0});
  const std::uint32_t length = std::uint32_t(dib.size()), offset = 22;
  for (int i = 0; i < 4; ++i) file.push_back(Byte(length >> (8 * i)));
  for (int i = 0; i < 4; ++i) file.push_back(Byte(offset >> (8 * i)));
  file.insert(file.end(), dib.begin(), dib.end());
  stream->WriteBytes(file.data(), file.size());
}

bool TIcon::CanLoadFromData(const Byte* data, size_t size) const {
  return size >= 6 && U16(data) == 0 && U16(data + 2) == 1 && U16(data + 4) > 0;
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) { DrawTransparent(canvas, rect, 255); }

void TIcon::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (Empty()) return;
  DrawPixels(canvas->RequiredHandle(), rect, fPixels, fPixels.Bounds(), raster::TImageMode::Alpha, 0, opacity);
}

}  // namespace vcl
