// The boundary to libpng: the only unit that sees libpng's header.
//
// `Decode` reads a whole PNG file from memory into 8-bit RGBA pixels with
// straight (not premultiplied) alpha, keeping what the file said about
// itself; `Encode` writes 8-bit RGB or RGBA pixels as a PNG file.
//
// Damaged data raises EInvalidGraphic "The PNG image is damaged: <reason>"
// (libpng's own text); a picture over the pixel limit is refused before its
// pixels are allocated. libpng is loaded on first use (GfxLibraries); a
// missing library or function raises EGraphicsLibraryError.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace vcl {

namespace gfxpng {

// The colour types of the file format.
inline constexpr std::uint8_t kColorGray = 0;
inline constexpr std::uint8_t kColorRGB = 2;
inline constexpr std::uint8_t kColorPalette = 3;
inline constexpr std::uint8_t kColorGrayAlpha = 4;
inline constexpr std::uint8_t kColorRGBA = 6;

struct TPngDecoded {
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  std::uint8_t BitDepth = 0;
  std::uint8_t ColorType = 0;
  bool Interlaced = false;
  bool HasTransparency = false;          // a tRNS chunk
  bool PaletteAlphaPartial = false;      // a tRNS entry other than 0 and 255
  std::vector<std::uint8_t> Palette;     // R, G, B per entry
  std::vector<std::uint8_t> Rgba;        // Width * Height * 4 bytes
};

void Decode(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TPngDecoded& out);

struct TPngEncodeParams {
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  bool Alpha = true;          // RGBA, else RGB (the alpha bytes are dropped)
  int CompressionLevel = 6;   // 0 .. 9
  const std::uint8_t* Rgba = nullptr;  // Width * Height * 4 bytes
};

std::vector<std::uint8_t> Encode(const TPngEncodeParams& params);

// Loads libpng from `fileName` and checks its functions, without keeping
// it; raises EGraphicsLibraryError.
void CheckLibrary(const rtl::String& fileName);

}  // namespace gfxpng

}  // namespace vcl
