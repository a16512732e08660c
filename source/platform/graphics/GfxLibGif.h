// The boundary to giflib: the only unit that sees giflib's header.
//
// `Decode` reads the first picture of a GIF file (87a or 89a, interlaced or
// not, with its own or the global colour table) from memory and places it
// on the file's logical screen as 32-bit RGBA; the screen around the
// picture and the picture's transparent colour (graphic control extension)
// are fully transparent. Later pictures of an animated file are not read.
// `Encode` writes RGBA pixels as a GIF 89a file with one picture: pixels
// whose alpha is below 128 become one transparent colour; a picture of more
// than 256 colours (the transparent one counted) is refused with
// EInvalidGraphicOperation.
//
// Damaged data raises EInvalidGraphic "The GIF image is damaged: <reason>";
// a screen or picture over the pixel limit is refused before its pixels are
// allocated. giflib is loaded on first use (GfxLibraries); a missing
// library or function raises EGraphicsLibraryError.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace vcl {

namespace gfxgif {

struct TGifDecoded {
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  bool HasTransparency = false;     // some pixel of the screen is transparent
  std::vector<std::uint8_t> Rgba;   // Width * Height * 4 bytes
};

void Decode(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TGifDecoded& out);

struct TGifEncodeParams {
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  const std::uint8_t* Rgba = nullptr;  // Width * Height * 4 bytes
};

std::vector<std::uint8_t> Encode(const TGifEncodeParams& params);

// Loads giflib from `fileName` and checks its functions, without keeping
// it; raises EGraphicsLibraryError.
void CheckLibrary(const rtl::String& fileName);

}  // namespace gfxgif

}  // namespace vcl
