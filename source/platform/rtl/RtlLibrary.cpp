/*
 * Opens shared libraries on first use, hands out their symbols and closes them in the reverse
 * order of opening. Symbol goes through Handle, which adds a newly opened library to a shared list
 * and publishes the handle for lock-free reads. Function tables link themselves to their library
 * through Attach, so that Unload can drop them before the library is closed. Where both locks are
 * needed, the library's own is taken first and the list's second.
 */
#include "platform/rtl/RtlLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <vector>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// The libraries open now, in the order they were opened.
std::mutex gOpenLock;
std::vector<TLazyLibrary*>* gOpen = nullptr;

// An empty variable counts as unset.
const char* FileNameOf(const char* fallback, const char* variable) {
  const char* named = variable ? std::getenv(variable) : nullptr;
  return named && *named ? named : fallback;
}

String LoaderMessage() {
  const char* error = ::dlerror();
  return Utf8ToString(error ? error : "unknown error");
}

}  // namespace

String TLazyLibrary::FileName() const { return Utf8ToString(FileNameOf(fDefault, fVariable)); }

void* TLazyLibrary::Handle() {
  if (void* h = fHandle.load(std::memory_order_acquire)) return h;
  std::lock_guard guard(fLock);
  if (void* h = fHandle.load(std::memory_order_relaxed)) return h;
  const char* file = FileNameOf(fDefault, fVariable);
  ::dlerror();
  // RTLD_NOLOAD succeeds only for a library already in the process, yet it still counts a
  // reference, which the dlclose gives back.
  if (void* probe = ::dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
    fWasInProcess = true;
    ::dlclose(probe);
  } else {
    fWasInProcess = false;
  }
  void* h = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!h) throw ELibraryError(Format(SLibraryOpenFailed, {Utf8ToString(file), LoaderMessage()}));
  {
    std::lock_guard open(gOpenLock);
    if (!gOpen) gOpen = new std::vector<TLazyLibrary*>();
    gOpen->push_back(this);
  }
  // Stored last, with release, so a thread that takes the lock-free path above also sees
  // fWasInProcess.
  fHandle.store(h, std::memory_order_release);
  return h;
}

void* TLazyLibrary::Symbol(const char* symbol) {
  void* h = Handle();
  ::dlerror();
  void* address = ::dlsym(h, symbol);
  if (!address)
    throw ELibraryError(Format(SLibraryFunctionMissing, {Utf8ToString(symbol), FileName()}));
  return address;
}

void TLazyLibrary::Unload() {
  std::lock_guard guard(fLock);
  void* h = fHandle.load(std::memory_order_relaxed);
  if (!h) return;
  // The handle is still set here, so a cleanup that calls Handle or Symbol returns without taking
  // fLock, which is held and not re-entrant.
  if (fBeforeUnload) fBeforeUnload(*this);
  for (TLazyApiBase* api = fApis; api; api = api->fNext) {
    api->Forget();
    api->fAttached = false;
  }
  fApis = nullptr;
  fHandle.store(nullptr, std::memory_order_release);
  ::dlclose(h);
  std::lock_guard open(gOpenLock);
  if (gOpen) {
    for (auto it = gOpen->begin(); it != gOpen->end(); ++it)
      if (*it == this) {
        gOpen->erase(it);
        break;
      }
    if (gOpen->empty()) {
      delete gOpen;
      gOpen = nullptr;
    }
  }
}

void TLazyApiBase::Attach() {
  std::lock_guard guard(fLibrary.fLock);
  if (fAttached) return;
  fNext = fLibrary.fApis;
  fLibrary.fApis = this;
  fAttached = true;
}

void TLazyApiBase::Detach() {
  std::lock_guard guard(fLibrary.fLock);
  if (!fAttached) return;
  for (TLazyApiBase** link = &fLibrary.fApis; *link; link = &(*link)->fNext)
    if (*link == this) {
      *link = fNext;
      break;
    }
  fNext = nullptr;
  fAttached = false;
}

void UnloadLibraries() {
  for (;;) {
    TLazyLibrary* last = nullptr;
    {
      // gOpenLock is let go before Unload, which takes it again to remove the entry; that removal
      // is what ends the loop.
      std::lock_guard open(gOpenLock);
      if (!gOpen || gOpen->empty()) return;
      last = gOpen->back();
    }
    last->Unload();
  }
}

std::vector<std::string> OpenedLibraryFiles() {
  std::vector<std::string> files;
  std::lock_guard open(gOpenLock);
  if (!gOpen) return files;
  for (TLazyLibrary* library : *gOpen) {
    // Handle lists a library before storing its handle, and Unload clears the handle before
    // unlisting, so null is possible here.
    void* h = library->fHandle.load(std::memory_order_acquire);
    link_map* map = nullptr;
    if (h && !library->fWasInProcess && ::dlinfo(h, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
      files.emplace_back(map->l_name);
  }
  return files;
}

}  // namespace rtl
