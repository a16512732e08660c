// The boundary to libjpeg: the only unit that sees libjpeg's header.
//
// `Decode` reads a whole JPEG file from memory into 8-bit RGB pixels (grey,
// YCbCr, CMYK and YCCK files alike); `Encode` writes 8-bit RGB pixels as a
// baseline JPEG file of a quality 1 .. 100, in colour or in grey.
//
// Damaged data raises EInvalidGraphic "The JPEG image is damaged: <reason>"
// (libjpeg's own text); a picture over the pixel limit is refused before its
// pixels are allocated. Data that ends early but is otherwise readable is
// decoded as far as it goes, as libjpeg does. libjpeg is loaded on first use
// (GfxLibraries); a missing library or function raises EGraphicsLibraryError.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace vcl {

namespace gfxjpeg {

struct TJpegDecoded {
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  bool Grayscale = false;        // the file holds one component
  std::vector<std::uint8_t> Rgb;  // Width * Height * 3 bytes
};

void Decode(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TJpegDecoded& out);

struct TJpegEncodeParams {
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  const std::uint8_t* Rgb = nullptr;  // Width * Height * 3 bytes
  int Quality = 90;                   // 1 .. 100
  bool Grayscale = false;
};

std::vector<std::uint8_t> Encode(const TJpegEncodeParams& params);

// Loads libjpeg from `fileName` and checks its functions, without keeping
// it; raises EGraphicsLibraryError.
void CheckLibrary(const rtl::String& fileName);

}  // namespace gfxjpeg

}  // namespace vcl
