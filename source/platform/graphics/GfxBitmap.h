// `TBitmap`: a picture of 32-bit pixels (straight alpha, 0xAARRGGBB) with a
// canvas that draws on them, BMP files, and the platform's transparency:
// - `Transparent`: drawing leaves out the pixels of `TransparentColor`,
//   which is the bottom-left pixel (tmAuto) or a colour given (tmFixed;
//   setting a colour makes the mode fixed);
// - `AlphaFormat` afDefined or afPremultiplied with pf32bit: drawing blends
//   by each pixel's alpha; afIgnored: alpha plays no part (pixels count as
//   opaque).
// `PixelFormat` says how the bitmap is stored in files and whether its
// alpha is kept: pf32bit keeps it, the others make every pixel opaque;
// pf1bit turns the pixels black or white. A new bitmap is empty; new pixels
// of a larger size are white. `ScanLine` gives a row of pixels.
//
// Canvas drawing changes the pixels at once; OnChange is told after each
// drawing call and each change of size or format.
#pragma once

#include <memory>

#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxGraphic.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/graphics/GfxRasterDevice.h"

namespace vcl {

enum TPixelFormat : Byte { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TAlphaFormat : Byte { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode : Byte { tmAuto, tmFixed };

class TBitmap;

// The canvas of a bitmap: a raster device over its pixels.
class TBitmapCanvas : public TCanvas {
  VCL_CLASS(TBitmapCanvas, TCanvas)
  explicit TBitmapCanvas(TBitmap* bitmap);
  ~TBitmapCanvas() override;

  // The bitmap's size changed.
  void Resized();

 protected:
  void CreateHandle() override;

 private:
  TBitmap* fBitmap;
  std::unique_ptr<TRasterDevice> fDevice;
  std::unique_ptr<TDeviceContext> fDC;
};

class TBitmap : public TGraphic {
  VCL_CLASS(TBitmap, TGraphic)
  TBitmap();
  TBitmap(Integer width, Integer height);
  ~TBitmap() override;

  void Assign(TPersistent* source) override;

  bool Empty() const override { return fPixels.Empty(); }
  Integer Width() const override { return fPixels.Width(); }
  Integer Height() const override { return fPixels.Height(); }
  void SetWidth(Integer value) override { SetSize(value, Height()); }
  void SetHeight(Integer value) override { SetSize(Width(), value); }
  void SetSize(Integer width, Integer height) override;

  TCanvas* Canvas();

  TPixelFormat PixelFormat() const { return fPixelFormat; }
  void SetPixelFormat(TPixelFormat value);
  TAlphaFormat AlphaFormat() const { return fAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat value);
  // Drawing blends by alpha.
  bool UsesAlpha() const { return fPixelFormat == pf32bit && fAlphaFormat != afIgnored; }
  bool Monochrome() const { return fPixelFormat == pf1bit; }
  void SetMonochrome(bool value) { SetPixelFormat(value ? pf1bit : pfDevice); }

  TColor TransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return fTransparentMode; }
  void SetTransparentMode(TTransparentMode value);

  // A row of Width pixels; EInvalidGraphicOperation for a row outside.
  TPixel* ScanLine(Integer row);
  const TPixelBuffer& PixelData() const { return fPixels; }
  // Takes the pixels over (the size follows them).
  void SetPixelData(TPixelBuffer pixels);

  // BMP files.
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  bool CanLoadFromData(const Byte* data, size_t size) const override;

 protected:
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) override;

 private:
  friend class TBitmapCanvas;
  void CanvasChanged(TObject* sender);
  void ApplyFormat();

  TPixelBuffer fPixels;
  TPixelFormat fPixelFormat = pfDevice;
  TAlphaFormat fAlphaFormat = afIgnored;
  TColor fTransparentColor = clDefault;
  TTransparentMode fTransparentMode = tmAuto;
  std::unique_ptr<TBitmapCanvas> fCanvas;
};

}  // namespace vcl
