// Helpers of the graphics tests: a raster surface with a device context on
// it, pixel reading, and pictures written for a look when
// PLAVEX_TEST_PNG_DIR names a folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxGraphic.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/graphics/GfxLibPng.h"
#include "platform/graphics/GfxRasterDevice.h"

namespace gfxtest {

using namespace vcl;

// The bytes a picture saves, and a picture loaded from bytes.
inline rtl::TBytes Saved(TGraphic& g) {
  rtl::TBytesStream stream;
  g.SaveToStream(&stream);
  rtl::TBytes bytes = stream.Bytes();
  bytes.resize(size_t(stream.Size()));
  return bytes;
}

inline void Load(TGraphic& g, const rtl::TBytes& bytes) {
  rtl::TBytesStream stream(bytes);
  g.LoadFromStream(&stream);
}

// A white surface of w x h pixels with a context on it.
struct TSurface {
  TRasterDevice Device;
  TDeviceContext DC;
  TSurface(Integer w, Integer h) : Device(w, h), DC(&Device) {}
  HDC Handle() { return &DC; }
  TColorRef At(Integer x, Integer y) { return Device.GetPixel({x, y}); }
  TPixelBuffer& Pixels() { return *Device.Pixels(); }
};

inline std::vector<std::uint8_t> ToRgba(const TPixelBuffer& pixels) {
  std::vector<std::uint8_t> rgba(size_t(pixels.Width()) * size_t(pixels.Height()) * 4);
  for (size_t i = 0; i < pixels.Data().size(); ++i) {
    const TPixel p = pixels.Data()[i];
    rgba[i * 4] = std::uint8_t(p >> 16);
    rgba[i * 4 + 1] = std::uint8_t(p >> 8);
    rgba[i * 4 + 2] = std::uint8_t(p);
    rgba[i * 4 + 3] = std::uint8_t(p >> 24);
  }
  return rgba;
}

// Writes the pixels as <PLAVEX_TEST_PNG_DIR>/<name>.png when the variable is set.
inline void Look(const TPixelBuffer& pixels, const std::string& name) {
  const char* dir = std::getenv("PLAVEX_TEST_PNG_DIR");
  if (!dir || !*dir) return;
  const std::vector<std::uint8_t> rgba = ToRgba(pixels);
  gfxpng::TPngEncodeParams p;
  p.Width = pixels.Width();
  p.Height = pixels.Height();
  p.Rgba = rgba.data();
  const std::vector<std::uint8_t> png = gfxpng::Encode(p);
  std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace gfxtest
