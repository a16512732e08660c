// Settings of the graphics layer and the loading of its run-time libraries.
//
// cairo, FreeType, libpng, libjpeg and giflib are never linked: each is
// opened with dlopen on its first use, by the file name in the settings
// (defaults "libcairo.so.2", "libfreetype.so.6", "libpng16.so.16",
// "libjpeg.so.62", "libgif.so.7"; the environment variables
// PLAVEX_CAIRO_LIBRARY, PLAVEX_FREETYPE_LIBRARY, PLAVEX_PNG_LIBRARY,
// PLAVEX_JPEG_LIBRARY and PLAVEX_GIF_LIBRARY override a default), and stays
// loaded until the process ends. Each library has one boundary unit
// (GfxLibCairo, GfxLibFreeType, GfxLibPng, GfxLibJpeg, GfxLibGif), the only code that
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

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/rtl/RtlTypes.h"

namespace vcl {

struct TGraphicsSettings {
  rtl::String CairoLibrary;
  rtl::String FreeTypeLibrary;
  rtl::String PngLibrary;
  rtl::String JpegLibrary;
  rtl::String GifLibrary;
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

// A boundary unit's function table: its fields are declared and resolved
// from the list of the library's functions (an X macro), e.g.
//
//   #define GFX_PNG_FUNCTIONS(X) X(png_create_read_struct) X(png_read_info)
//   struct TApi {
//     GFX_PNG_FUNCTIONS(GFX_LIBRARY_FIELD)
//     void Resolve(void* handle, const rtl::String& fileName) { GFX_PNG_FUNCTIONS(GFX_LIBRARY_RESOLVE) }
//   };
#define GFX_LIBRARY_FIELD(f) decltype(&::f) f = nullptr;
#define GFX_LIBRARY_RESOLVE(f) f = reinterpret_cast<decltype(&::f)>(::vcl::gfxlib::Symbol(handle, #f, fileName));

// Opens `fileName` and fills a new table from it; a failure closes the
// library again and raises EGraphicsLibraryError. `handle` receives the
// library.
template <class TApi>
std::unique_ptr<TApi> Load(const rtl::String& fileName, void*& handle) {
  handle = Open(fileName);
  auto api = std::make_unique<TApi>();
  try {
    api->Resolve(handle, fileName);
  } catch (...) {
    Close(handle);
    handle = nullptr;
    throw;
  }
  return api;
}

// Raises what loading the table from `fileName` would raise; the library is
// closed again.
template <class TApi>
void Check(const rtl::String& fileName) {
  void* handle = nullptr;
  Load<TApi>(fileName, handle);
  Close(handle);
}

// The table of a library loaded on the first `Get` from the file the
// settings name, and kept with its library until the program or the module
// that holds it is unloaded (the library stays open); a load that fails
// raises and is tried again next time. Constant-initialised, so it outlives
// every object made on first use.
template <class TApi>
class TLoadedApi {
 public:
  explicit constexpr TLoadedApi(rtl::String TGraphicsSettings::*file) : fFile(file) {}
  ~TLoadedApi() { delete fApi.exchange(nullptr); }
  TLoadedApi(const TLoadedApi&) = delete;
  TLoadedApi& operator=(const TLoadedApi&) = delete;
  const TApi& Get() {
    if (const TApi* api = fApi.load(std::memory_order_acquire)) return *api;
    std::lock_guard guard(fLock);
    if (const TApi* api = fApi.load(std::memory_order_relaxed)) return *api;
    void* handle = nullptr;
    auto api = Load<TApi>(GraphicsSettings().*fFile, handle);
    fApi.store(api.get(), std::memory_order_release);
    return *api.release();
  }
  // The table once loaded (nil before).
  const TApi* Loaded() const { return fApi.load(std::memory_order_acquire); }

 private:
  rtl::String TGraphicsSettings::*fFile;
  std::mutex fLock;
  std::atomic<const TApi*> fApi{nullptr};
};

}  // namespace gfxlib

}  // namespace vcl
