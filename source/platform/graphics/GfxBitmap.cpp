#include "platform/graphics/GfxBitmap.h"

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxDib.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlFormat.h"

namespace vcl {

// ---------------------------------------------------------------------------
// TBitmapCanvas

TBitmapCanvas::TBitmapCanvas(TBitmap* bitmap) : fBitmap(bitmap) {}

TBitmapCanvas::~TBitmapCanvas() { SetHandle(nullptr); }

void TBitmapCanvas::CreateHandle() {
  if (!fDC) {
    fDevice = std::make_unique<TRasterDevice>(&fBitmap->fPixels);
    fDC = std::make_unique<TDeviceContext>(fDevice.get());
  }
  SetHandle(fDC.get());
}

void TBitmapCanvas::Resized() {
  if (fDC) fDC->DeviceResized();
}

// ---------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer width, Integer height) { SetSize(width, height); }

TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* source) {
  if (!source) {
    fPixels = TPixelBuffer();
    if (fCanvas) fCanvas->Resized();
    Changed(this);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    if (bitmap == this) return;
    fPixels = bitmap->fPixels;
    fPixelFormat = bitmap->fPixelFormat;
    fAlphaFormat = bitmap->fAlphaFormat;
    fTransparentColor = bitmap->fTransparentColor;
    fTransparentMode = bitmap->fTransparentMode;
    TGraphic::SetTransparent(bitmap->Transparent());
    if (fCanvas) fCanvas->Resized();
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::SetSize(Integer width, Integer height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == Width() && height == Height()) return;
  if (width == 0 || height == 0)
    fPixels = TPixelBuffer();
  else if (fPixels.Empty())
    fPixels = TPixelBuffer(width, height);
  else
    fPixels.SetSize(width, height);
  if (fCanvas) fCanvas->Resized();
  Changed(this);
}

TCanvas* TBitmap::Canvas() {
  if (!fCanvas) {
    fCanvas = std::make_unique<TBitmapCanvas>(this);
    fCanvas->SetOnChange(rtl::MethodOf<&TBitmap::CanvasChanged>(this));
  }
  return fCanvas.get();
}

void TBitmap::CanvasChanged(TObject*) { Changed(this); }

void TBitmap::ApplyFormat() {
  if (fPixelFormat == pf32bit) return;
  for (TPixel& p : fPixels.Data()) {
    p |= 0xFF000000u;
    if (fPixelFormat == pf1bit) {
      const unsigned luma = (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000;
      p = luma >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == fPixelFormat) return;
  fPixelFormat = value;
  ApplyFormat();
  Changed(this);
}

void TBitmap::SetAlphaFormat(TAlphaFormat value) {
  if (value == fAlphaFormat) return;
  fAlphaFormat = value;
  Changed(this);
}

TColor TBitmap::TransparentColor() const {
  if (fTransparentMode == tmFixed && fTransparentColor != clDefault) return fTransparentColor;
  if (Empty()) return clNone;
  return TColor(PixelToColorRef(fPixels.Pixel(0, Height() - 1)));
}

void TBitmap::SetTransparentColor(TColor value) {
  if (value == fTransparentColor) return;
  fTransparentColor = value;
  fTransparentMode = value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == fTransparentMode) return;
  if (value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(TransparentColor());
}

TPixel* TBitmap::ScanLine(Integer row) {
  if (row < 0 || row >= Height()) throw EInvalidGraphicOperation(u"Scan line index out of range");
  return fPixels.Row(row);
}

void TBitmap::SetPixelData(TPixelBuffer pixels) {
  fPixels = std::move(pixels);
  ApplyFormat();
  if (fCanvas) fCanvas->Resized();
  Changed(this);
}

void TBitmap::LoadFromStream(rtl::TStream* stream) {
  const rtl::TBytes bytes = ReadRest(stream);
  TPixelBuffer pixels;
  gfxdib::TDibInfo info;
  gfxdib::DecodeBmp(bytes.data(), bytes.size(), GraphicsSettings().MaxImagePixels, pixels, info);
  fPixels = std::move(pixels);
  fPixelFormat = info.BitCount == 32 ? pf32bit : info.BitCount == 1 ? pf1bit : info.BitCount == 4 ? pf4bit
                 : info.BitCount == 8 ? pf8bit : info.BitCount == 16 ? pf16bit : pf24bit;
  if (fPixelFormat == pf32bit && info.HasAlpha && fAlphaFormat == afIgnored) fAlphaFormat = afDefined;
  if (fCanvas) fCanvas->Resized();
  Changed(this);
}

void TBitmap::SaveToStream(rtl::TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(SEmptyGraphic);
  const std::vector<std::uint8_t> bytes = gfxdib::EncodeBmp(fPixels, fPixelFormat == pf32bit);
  stream->WriteBytes(bytes.data(), bytes.size());
}

bool TBitmap::CanLoadFromData(const Byte* data, size_t size) const {
  return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) { DrawTransparent(canvas, rect, 255); }

void TBitmap::DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) {
  if (Empty()) return;
  HDC dc = canvas->RequiredHandle();
  if (UsesAlpha()) {
    DrawPixels(dc, rect, fPixels, fPixels.Bounds(), raster::TImageMode::Alpha, 0, opacity);
  } else if (Transparent()) {
    DrawPixels(dc, rect, fPixels, fPixels.Bounds(), raster::TImageMode::TransparentKey,
               ColorToRGB(TransparentColor()), opacity);
  } else if (opacity == 255 && canvas->CopyMode() != cmSrcCopy) {
    // Another copy mode combines the pixels with the canvas.
    TRasterDevice source(const_cast<TPixelBuffer*>(&fPixels));
    TDeviceContext sourceDC(&source);
    StretchBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), &sourceDC, 0, 0, Width(), Height(),
               Cardinal(canvas->CopyMode()));
  } else {
    DrawPixels(dc, rect, fPixels, fPixels.Bounds(), raster::TImageMode::Copy, 0, opacity);
  }
}

}  // namespace vcl
