// Shared libraries that only some paths of the framework need, loaded with
// dlopen on their first use instead of with the framework: a host that
// never reaches those paths never maps them, and loading the module costs
// only what it needs at once.
//
// A `TLazyLibrary` names its file (a default such as "libzip.so.4", which
// an environment variable overrides) and is opened (RTLD_NOW | RTLD_LOCAL)
// the first time anything asks for it, from any thread. A library that
// cannot be opened, or lacks a function asked for, raises ELibraryError
// naming the file and the loader's reason; the next use tries again.
//
// A library's functions are used through a table (`TLazyApi`) filled from
// the library on first use: one boundary unit per library declares the
// table with the library's own declarations and is the only code that
// calls the library:
//
//   #define ZIP_FUNCTIONS(X) X(zip_open) X(zip_close)
//   struct TZipApi {
//     ZIP_FUNCTIONS(RTL_LIBRARY_FIELD)
//     explicit TZipApi(rtl::TLazyLibrary& lib) { ZIP_FUNCTIONS(RTL_LIBRARY_RESOLVE) }
//   };
//   rtl::TLazyLibrary gZipLibrary("libzip.so.4", "PLAVEX_ZIP_LIBRARY");
//   rtl::TLazyApi<TZipApi> gZip(gZipLibrary);
//   ... gZip->zip_open(...)
//
// Library objects and tables are constant-initialised: units may use them
// while the process's static objects are still being made.
//
// Libraries opened this way are closed again, in the reverse order of their
// opening, when the units are finalised (after the per-thread objects are
// freed), so that the framework's unload takes them along; a library a
// descendant wants to keep past that must be opened by other means.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/RtlException.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(ELibraryError, Exception)

inline constexpr char16_t SLibraryOpenFailed[] = u"Nepodarilo sa otvoriť zdieľanú knižnicu \"%s\":\r\n%s";
inline constexpr char16_t SLibraryFunctionMissing[] = u"Nepodarilo sa nájsť procedúru \"%s\" v knižnici \"%s\"";

class TLazyLibrary {
 public:
  // `fileName`: the library file (a name without "/" is searched as the
  // loader searches); `variable`: the environment variable that names
  // another file.
  constexpr TLazyLibrary(const char* fileName, const char* variable) : fDefault(fileName), fVariable(variable) {}
  TLazyLibrary(const TLazyLibrary&) = delete;
  TLazyLibrary& operator=(const TLazyLibrary&) = delete;
  // Closes the library when it is still open (a library object that does
  // not live as long as the framework).
  ~TLazyLibrary() { Unload(); }

  // The library's handle, opened on the first call; raises ELibraryError.
  void* Handle();
  // The address of the exported `symbol`; raises ELibraryError.
  void* Symbol(const char* symbol);
  // Whether the library is open now.
  bool Loaded() const { return fHandle.load(std::memory_order_acquire) != nullptr; }
  // Whether the library was already in the process when it was opened here
  // (the host or another library uses it too).
  bool WasInProcess() const { return fWasInProcess; }
  // The file the library is (or would be) opened from.
  String FileName() const;

  // Runs `cleanup` (with the handle) before the library is closed, while its
  // functions can still be called; the last one set counts.
  void SetBeforeUnload(void (*cleanup)(TLazyLibrary& library)) { fBeforeUnload = cleanup; }
  // Closes the library now (nothing when it is not open); the next use
  // opens it again. Only while no other thread uses it.
  void Unload();

 private:
  friend void UnloadLibraries();
  friend std::vector<std::string> OpenedLibraryFiles();

// The files (as the loader names them) of the libraries open now through
// TLazyLibrary that were not in the process before: they go with the
// framework.
std::vector<std::string> OpenedLibraryFiles();
  const char* fDefault;
  const char* fVariable;
  std::mutex fLock;
  std::atomic<void*> fHandle{nullptr};
  bool fWasInProcess = false;
  void (*fBeforeUnload)(TLazyLibrary&) = nullptr;
  // Tables to forget when the library is closed.
  friend class TLazyApiBase;
  class TLazyApiBase* fApis = nullptr;
};

// The untyped part of TLazyApi.
class TLazyApiBase {
 public:
  TLazyApiBase(const TLazyApiBase&) = delete;
  TLazyApiBase& operator=(const TLazyApiBase&) = delete;

 protected:
  constexpr explicit TLazyApiBase(TLazyLibrary& library) : fLibrary(library) {}
  virtual ~TLazyApiBase() = default;
  // Registers this table with its library (under the library's lock).
  void Attach();
  // Takes this table out of its library's list (a table that goes before
  // its library).
  void Detach();
  virtual void Forget() = 0;

  TLazyLibrary& fLibrary;
  std::mutex fLock;

 private:
  friend class TLazyLibrary;
  TLazyApiBase* fNext = nullptr;
  bool fAttached = false;
};

// The function table `TApi` of a library, filled on first use. `TApi` is
// constructed from the library (resolving its members with
// RTL_LIBRARY_RESOLVE, which raises for a missing function).
template <class TApi>
class TLazyApi final : public TLazyApiBase {
 public:
  constexpr explicit TLazyApi(TLazyLibrary& library) : TLazyApiBase(library) {}
  ~TLazyApi() override {
    Detach();
    delete fApi.load();
  }

  // The table; the library is opened and the table filled on the first
  // call. Raises ELibraryError.
  const TApi& Get() {
    if (const TApi* api = fApi.load(std::memory_order_acquire)) return *api;
    std::lock_guard guard(fLock);
    if (const TApi* api = fApi.load(std::memory_order_relaxed)) return *api;
    auto api = std::make_unique<TApi>(fLibrary);
    Attach();
    fApi.store(api.get(), std::memory_order_release);
    return *api.release();
  }
  const TApi* operator->() { return &Get(); }
  // Whether the table has been filled (the library is open).
  bool Loaded() const { return fApi.load(std::memory_order_acquire) != nullptr; }

 private:
  void Forget() override { delete fApi.exchange(nullptr); }
  std::atomic<const TApi*> fApi{nullptr};
};

// Closes every library opened through TLazyLibrary, the last opened first
// (unit finalisation).
void UnloadLibraries();

// The files (as the loader names them) of the libraries open now through
// TLazyLibrary that were not in the process before: they go with the
// framework.
std::vector<std::string> OpenedLibraryFiles();

}  // namespace rtl

// Helpers for a table's members: a member named after each function, with
// the function's own type, resolved by the function's name (after macro
// expansion, so versioned names such as ICU's come out right).
#define RTL_LIBRARY_NAME2(f) #f
#define RTL_LIBRARY_NAME(f) RTL_LIBRARY_NAME2(f)
#define RTL_LIBRARY_FIELD(f) decltype(&::f) f = nullptr;
#define RTL_LIBRARY_RESOLVE(f) f = reinterpret_cast<decltype(f)>(lib.Symbol(RTL_LIBRARY_NAME(f)));
