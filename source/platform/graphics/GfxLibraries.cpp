/*
 * Keeps one process-wide set of graphics settings and wraps dlopen, dlsym and dlclose for the
 * function tables of the boundary units. The settings are filled from the environment or built-in
 * names on first read, unless SetGraphicsSettings has stored some before. Both paths share one
 * mutex, and readers get a copy. Failures to open a file or find a function become
 * EGraphicsLibraryError.
 */
#include "platform/graphics/GfxLibraries.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/graphics/GfxConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"

namespace vcl {

namespace {

// 67108864 pixels, for example 8192 x 8192, which take 256 MiB as RGBA.
constexpr rtl::Int64 kDefaultMaxImagePixels = rtl::Int64(64) * 1024 * 1024;

// Guards gHaveSettings and gSettings, which change together.
std::mutex gLock;
bool gHaveSettings = false;
TGraphicsSettings gSettings;

rtl::String EnvOr(rtl::StringView variable, rtl::StringView fallback) {
  rtl::String value;
  // A variable that is set but empty counts as not set.
  if (rtl::GetEnvVar(variable, value) && !value.empty()) return value;
  return rtl::String(fallback);
}

void FillDefaults(TGraphicsSettings& s, const TGraphicsSettings& d) {
  if (s.CairoLibrary.empty()) s.CairoLibrary = d.CairoLibrary;
  if (s.FreeTypeLibrary.empty()) s.FreeTypeLibrary = d.FreeTypeLibrary;
  if (s.PngLibrary.empty()) s.PngLibrary = d.PngLibrary;
  if (s.JpegLibrary.empty()) s.JpegLibrary = d.JpegLibrary;
  if (s.GifLibrary.empty()) s.GifLibrary = d.GifLibrary;
  if (s.FontDirectory.empty()) s.FontDirectory = d.FontDirectory;
  if (s.MaxImagePixels < 1) s.MaxImagePixels = d.MaxImagePixels;
}

}  // namespace

TGraphicsSettings DefaultGraphicsSettings() {
  TGraphicsSettings s;
  s.CairoLibrary = EnvOr(u"PLAVEX_CAIRO_LIBRARY", u"libcairo.so.2");
  s.FreeTypeLibrary = EnvOr(u"PLAVEX_FREETYPE_LIBRARY", u"libfreetype.so.6");
  s.PngLibrary = EnvOr(u"PLAVEX_PNG_LIBRARY", u"libpng16.so.16");
  s.JpegLibrary = EnvOr(u"PLAVEX_JPEG_LIBRARY", u"libjpeg.so.62");
  s.GifLibrary = EnvOr(u"PLAVEX_GIF_LIBRARY", u"libgif.so.7");
  s.FontDirectory = EnvOr(u"PLAVEX_FONT_DIRECTORY", u"/usr/share/fonts/truetype/dejavu");
  s.MaxImagePixels = kDefaultMaxImagePixels;
  return s;
}

TGraphicsSettings GraphicsSettings() {
  std::lock_guard guard(gLock);
  if (!gHaveSettings) {
    gSettings = DefaultGraphicsSettings();
    gHaveSettings = true;
  }
  return gSettings;
}

void SetGraphicsSettings(const TGraphicsSettings& settings) {
  TGraphicsSettings s = settings;
  // Done on a local copy before locking, so the environment is read outside the lock.
  FillDefaults(s, DefaultGraphicsSettings());
  std::lock_guard guard(gLock);
  gSettings = std::move(s);
  gHaveSettings = true;
}

namespace gfxlib {

void* Open(const rtl::String& fileName) {
  const std::string name = rtl::StringToUtf8(fileName);
  // Clears an older error, so that the text read below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here and not in a later call; RTLD_LOCAL keeps the
  // library's symbols out of the lookup for others.
  void* handle = name.empty() ? nullptr : dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    throw EGraphicsLibraryError(
        rtl::Format(SGraphicsLibraryLoad,
                    {fileName, rtl::Utf8ToString(error ? error : "no file name")}));
  }
  return handle;
}

void* Symbol(void* handle, const char* name, const rtl::String& fileName) {
  void* address = handle ? dlsym(handle, name) : nullptr;
  if (!address)
    throw EGraphicsLibraryError(rtl::Format(SGraphicsLibraryFunction, {fileName, rtl::Utf8ToString(name)}));
  return address;
}

void Close(void* handle) {
  if (handle) dlclose(handle);
}

}  // namespace gfxlib

}  // namespace vcl
