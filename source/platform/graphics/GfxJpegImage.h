// `TJPEGImage`: JPEG pictures (libjpeg, see GfxLibJpeg). A loaded picture
// keeps its file and writes it back unchanged until its pixels change (an
// Assign); otherwise saving encodes the pixels at `CompressionQuality`
// (1 .. 100, default 90), in grey when `Grayscale`. JPEG pictures are
// opaque; their size follows their pixels (setting it raises
// EInvalidGraphicOperation "Cannot change the size of a JPEG image").
#pragma once

#include "platform/graphics/GfxGraphic.h"
#include "platform/graphics/GfxPixels.h"

namespace vcl {

class TJPEGImage : public TGraphic {
  VCL_CLASS(TJPEGImage, TGraphic)
  TJPEGImage();

  void Assign(TPersistent* source) override;

  bool Empty() const override { return fPixels.Empty(); }
  Integer Width() const override { return fPixels.Width(); }
  Integer Height() const override { return fPixels.Height(); }
  void SetWidth(Integer value) override;
  void SetHeight(Integer value) override;

  Integer CompressionQuality() const { return fQuality; }
  void SetCompressionQuality(Integer value) { fQuality = value < 1 ? 1 : value > 100 ? 100 : value; }
  bool Grayscale() const { return fGrayscale; }
  void SetGrayscale(bool value);

  const TPixelBuffer& PixelData() const { return fPixels; }

  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  bool CanLoadFromData(const Byte* data, size_t size) const override;

 protected:
  // A bitmap receives the picture as 24 bits.
  void AssignTo(TPersistent* dest) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) override;

 private:
  TPixelBuffer fPixels;
  rtl::TBytes fData;  // the file as loaded, while unchanged
  Integer fQuality = 90;
  bool fGrayscale = false;
};

}  // namespace vcl
