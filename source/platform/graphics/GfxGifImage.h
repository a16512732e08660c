// `TGIFImage`: GIF pictures (giflib, see GfxLibGif). A picture holds the
// first frame of its file on the file's logical screen, as 32-bit pixels
// with straight alpha: the frame's transparent colour and the screen
// outside the frame are fully transparent (`Transparent` then answers true).
// A loaded picture keeps its file and writes it back unchanged until its
// pixels change (an Assign or a new size); otherwise saving encodes the
// pixels as one frame, which refuses more than 256 colours.
#pragma once

#include "platform/graphics/GfxGraphic.h"
#include "platform/graphics/GfxPixels.h"

namespace vcl {

class TGIFImage : public TGraphic {
  VCL_CLASS(TGIFImage, TGraphic)
  TGIFImage();

  void Assign(TPersistent* source) override;

  bool Empty() const override { return fPixels.Empty(); }
  Integer Width() const override { return fPixels.Width(); }
  Integer Height() const override { return fPixels.Height(); }
  // New pixels are transparent.
  void SetWidth(Integer value) override { SetSize(value, Height()); }
  void SetHeight(Integer value) override { SetSize(Width(), value); }
  void SetSize(Integer width, Integer height) override;
  bool Transparent() const override { return fHasTransparency; }

  const TPixelBuffer& PixelData() const { return fPixels; }

  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  bool CanLoadFromData(const Byte* data, size_t size) const override;

 protected:
  // A bitmap receives the picture as 32 bits with alpha.
  void AssignTo(TPersistent* dest) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) override;

 private:
  TPixelBuffer fPixels;
  rtl::TBytes fData;  // the file as loaded, while unchanged
  bool fHasTransparency = false;
};

}  // namespace vcl
