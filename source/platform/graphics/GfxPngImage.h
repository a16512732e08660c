// `TPngImage`: PNG pictures (libpng, see GfxLibPng), kept as 32-bit pixels
// with straight alpha and what the file said about itself (bit depth,
// colour type, palette, chunks).
//
// Transparency: ptmPartial for files with an alpha channel or a palette
// with partial alpha, ptmBit for a transparent colour (tRNS), ptmNone
// otherwise. Drawing blends by alpha (ptmNone copies). A bitmap that takes
// a PNG image (Assign) gets 32 bits with alpha (afDefined) for ptmPartial,
// a transparent colour for ptmBit (the colour of the transparent pixels)
// and opaque pixels for ptmNone. A PNG image that takes a bitmap keeps its
// alpha (ptmPartial) or its transparent colour (ptmBit). Saving writes RGB
// for ptmNone, RGBA otherwise, at `CompressionLevel` (0 .. 9, default 7).
#pragma once

#include <vector>

#include "platform/graphics/GfxGraphic.h"
#include "platform/graphics/GfxPixels.h"

namespace vcl {

enum TPngTransparencyMode : Byte { ptmNone, ptmBit, ptmPartial };

class TPngImage : public TGraphic {
  VCL_CLASS(TPngImage, TGraphic)
  TPngImage();

  void Assign(TPersistent* source) override;

  bool Empty() const override { return fPixels.Empty(); }
  Integer Width() const override { return fPixels.Width(); }
  Integer Height() const override { return fPixels.Height(); }
  // Resizes the picture; new pixels are transparent (opaque white for
  // ptmNone).
  void SetWidth(Integer value) override { SetSize(value, Height()); }
  void SetHeight(Integer value) override { SetSize(Width(), value); }
  void SetSize(Integer width, Integer height) override;
  bool Transparent() const override { return fTransparency != ptmNone; }

  TPngTransparencyMode TransparencyMode() const { return fTransparency; }
  // The colour of the transparent pixels of ptmBit (clNone otherwise).
  TColor TransparentColor() const { return fTransparentColor; }
  Byte BitDepth() const { return fBitDepth; }
  Byte ColorType() const { return fColorType; }
  bool Interlaced() const { return fInterlaced; }
  // The palette of a palette image, as colours.
  const std::vector<TColor>& Palette() const { return fPalette; }
  // The names of the file's chunks in their order ("IHDR" first); empty
  // for an empty picture.
  const std::vector<String>& ChunkNames() const { return fChunks; }
  Integer CompressionLevel() const { return fCompressionLevel; }
  void SetCompressionLevel(Integer value) { fCompressionLevel = value < 0 ? 0 : value > 9 ? 9 : value; }

  const TPixelBuffer& PixelData() const { return fPixels; }

  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  bool CanLoadFromData(const Byte* data, size_t size) const override;

 protected:
  void AssignTo(TPersistent* dest) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) override;

 private:
  TPixelBuffer fPixels;
  TPngTransparencyMode fTransparency = ptmNone;
  TColor fTransparentColor = clNone;
  Byte fBitDepth = 8;
  Byte fColorType = 2;
  bool fInterlaced = false;
  std::vector<TColor> fPalette;
  std::vector<String> fChunks;
  Integer fCompressionLevel = 7;
};

}  // namespace vcl
