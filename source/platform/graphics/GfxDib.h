// The platform's device-independent bitmap format, read and written without
// any library: BMP files (`DecodeBmp`, `EncodeBmp`) and the bitmaps inside
// icon files (`DecodeDib` with the icon's AND mask).
//
// Read: 1, 4 and 8 bits with a palette, 16 bits (5-5-5 or bit fields), 24
// bits, 32 bits (the fourth byte as alpha unless every pixel has 0 there,
// or bit fields); bottom-up and top-down rows; the core, info and V4/V5
// headers. Compressed (RLE) bitmaps are refused. Written: 24 bits, or 32
// bits with alpha. Damaged data (a header, palette or pixel array that
// does not fit the bytes given, an unknown bit count) raises
// EInvalidGraphic "The bitmap image is damaged: <reason>"; a picture over
// the pixel limit is refused before its pixels are allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/GfxPixels.h"

namespace vcl {

namespace gfxdib {

struct TDibInfo {
  rtl::Integer BitCount = 0;
  bool HasAlpha = false;  // a 32-bit bitmap with an alpha channel in use
};

// A BMP file (file header, info header, palette, pixels).
void DecodeBmp(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TPixelBuffer& out, TDibInfo& info);
// A bitmap without file header; `icon`: the height counts the AND mask,
// whose set bits make pixels transparent.
void DecodeDib(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, bool icon, TPixelBuffer& out,
               TDibInfo& info);
// A BMP file of the pixels: 32 bits with alpha, or 24 bits.
std::vector<std::uint8_t> EncodeBmp(const TPixelBuffer& pixels, bool alpha);
// The bitmap of an icon entry: a 32-bit DIB of double height and its AND
// mask (set where the alpha is 0).
std::vector<std::uint8_t> EncodeIconDib(const TPixelBuffer& pixels);

}  // namespace gfxdib

}  // namespace vcl
