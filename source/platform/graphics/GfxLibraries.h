// Settings of the graphics layer and the loading of its run-time libraries.
//
// cairo, FreeType, libpng and libjpeg are never linked: each is opened with
// dlopen on its first use, by the file name in the settings (defaults
// "libcairo.so.2", "libfreetype.so.6", "libpng16.so.16", "libjpeg.so.62";
// the environment variables PLAVEX_CAIRO_LIBRARY, PLAVEX_FREETYPE_LIBRARY,
// PLAVEX_PNG_LIBRARY and PLAVEX_JPEG_LIBRARY override a default), and stays
// loaded until the process ends. Each library has one boundary unit
// (GfxLibCairo, GfxLibFreeType, GfxLibPng, GfxLibJpeg), the only code that
// sees its header. A library that cannot be loaded, or lacks a function,
// raises EGraphicsLibraryError naming the file and the reason; the next use
// tries again, with the settings then in force.
//
// Fonts are read from `FontDirectory` (default
// "/usr/share/fonts/truetype/dejavu", variable PLAVEX_FONT_DIRECTORY) by
// file name, without any font matching of the machine.
//
// `MaxImagePixels` bounds the width x height of a picture that the readers
// accept (default 64 Mi pixels): larger pictures are refused before their
// pixels are allocated.
//
// Every routine is safe to call from any thread.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace vcl {

struct TGraphicsSettings {
  rtl::String CairoLibrary;
  rtl::String FreeTypeLibrary;
  rtl::String PngLibrary;
  rtl::String JpegLibrary;
  rtl::String FontDirectory;
  rtl::Int64 MaxImagePixels = 0;
};

// The defaults, with the environment's overrides.
TGraphicsSettings DefaultGraphicsSettings();
TGraphicsSettings GraphicsSettings();
// Takes the settings for every later load; a library already loaded stays.
// Empty names and a limit below 1 take the default.
void SetGraphicsSettings(const TGraphicsSettings& settings);

namespace gfxlib {

// dlopen of `fileName` (RTLD_NOW | RTLD_LOCAL); raises EGraphicsLibraryError
// with the loader's message.
void* Open(const rtl::String& fileName);
// The exported function `name`, or EGraphicsLibraryError.
void* Symbol(void* handle, const char* name, const rtl::String& fileName);
void Close(void* handle);

}  // namespace gfxlib

}  // namespace vcl
