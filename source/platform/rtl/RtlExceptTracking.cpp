// Exception tracking through the wrapped throw entry of the C++ run time.
#include "platform/rtl/RtlExceptTracking.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <typeinfo>

#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// Records the call stack of throws that reach the linker-wrapped entry while this flag is set,
// then lets the real throw go on. The wrapper hands the object and its type to Track, which keeps
// the frames per thread and, for platform exceptions, also attaches them to the object and calls
// the notifiers. The notifier list and the text provider are shared by all threads, each under its
// own mutex, while the last stack and the re-entry flag belong to one thread.
std::atomic<bool> gActive{false};
std::mutex gNotifiersMutex;
std::vector<TExceptNotifyMethod> gNotifiers;
std::mutex gProviderMutex;
TExceptionStackTextProvider gProvider;

thread_local std::vector<void*>* tLastStack = nullptr;
// Set while Track runs, so a throw inside a notifier returns from Track at once instead of
// recursing, and the outer throw's frames stay in tLastStack.
thread_local bool tNotifying = false;

constexpr int kMaxFrames = 128;

void Track(void* thrown, std::type_info* type) {
  if (tNotifying) return;
  tNotifying = true;
  void* frames[kMaxFrames];
  // With n = 10, entries 2 to 9 are kept; with n = 1, min(n, 2) leaves an empty range. A stack
  // deeper than kMaxFrames loses its outermost frames.
  const int n = backtrace(frames, kMaxFrames);
  // Frame 0 is this function, frame 1 the throw wrapper: drop both.
  ThreadObject(tLastStack).assign(frames + std::min(n, 2), frames + n);
  void* adjusted = thrown;
  // Asks the run time whether a handler for Exception would catch this type. On a match,
  // `adjusted` is moved to the Exception base, which need not lie at the address of the thrown
  // object.
  const bool isPlatform = typeid(Exception).__do_catch(type, &adjusted, 1);
  if (isPlatform) {
    // The exception gets its own copy, because the next tracked throw on this thread overwrites
    // tLastStack.
    static_cast<Exception*>(adjusted)->SetStackInfo(
        std::make_shared<const std::vector<void*>>(*tLastStack));
    std::vector<TExceptNotifyMethod> notifiers;
    {
      // Notifiers are called from a copy after the lock is released, so one may add or remove
      // notifiers without deadlocking; such changes count from the next throw.
      std::lock_guard lk(gNotifiersMutex);
      notifiers = gNotifiers;
    }
    const auto* e = static_cast<const Exception*>(adjusted);
    for (const auto& n : notifiers) {
      try {
        n(e);
      } catch (...) {
      }
    }
  }
  tNotifying = false;
}

}  // namespace

bool StartExceptionTracking() {
  // Loading the unwinder before the first throw keeps backtrace() from
  // allocating at a later, less convenient moment.
  void* probe[1];
  backtrace(probe, 1);
  gActive.store(true);
  return true;
}

bool StopExceptionTracking() { return gActive.exchange(false); }

bool ExceptionTrackingActive() { return gActive.load(); }

bool AddExceptNotifier(TExceptNotifyMethod notifier) {
  if (!notifier) return false;
  std::lock_guard lk(gNotifiersMutex);
  if (std::find(gNotifiers.begin(), gNotifiers.end(), notifier) != gNotifiers.end()) return false;
  gNotifiers.push_back(notifier);
  return true;
}

bool RemoveExceptNotifier(TExceptNotifyMethod notifier) {
  std::lock_guard lk(gNotifiersMutex);
  auto it = std::find(gNotifiers.begin(), gNotifiers.end(), notifier);
  if (it == gNotifiers.end()) return false;
  gNotifiers.erase(it);
  return true;
}

std::vector<void*> LastExceptStack() { return tLastStack ? *tLastStack : std::vector<void*>(); }

std::vector<String> StackLines(const std::vector<void*>& addresses) {
  std::vector<String> lines;
  lines.reserve(addresses.size());
  for (void* a : addresses) {
    Dl_info info{};
    char buf[512];
    if (dladdr(a, &info) && info.dli_fname) {
      const char* module = info.dli_fname;
      if (const char* slash = std::strrchr(module, '/')) module = slash + 1;
      // The offset from the module's load base stays the same between runs even when the load
      // address moves: 0x7F0000001234 in a module loaded at 0x7F0000000000 gives +0x1234.
      const auto offset = reinterpret_cast<std::uintptr_t>(a) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
      if (info.dli_sname) {
        std::snprintf(buf, sizeof buf, "[%016llX] %s(+0x%llX) %s", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a)),
                      module, static_cast<unsigned long long>(offset), info.dli_sname);
      } else {
        std::snprintf(buf, sizeof buf, "[%016llX] %s(+0x%llX)", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a)),
                      module, static_cast<unsigned long long>(offset));
      }
    } else {
      std::snprintf(buf, sizeof buf, "[%016llX]", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a)));
    }
    lines.push_back(Utf8ToString(buf));
  }
  return lines;
}

void SetExceptionStackTextProvider(TExceptionStackTextProvider provider) {
  std::lock_guard lk(gProviderMutex);
  gProvider = std::move(provider);
}

String ExceptionStackText(const Exception& e) {
  TExceptionStackTextProvider provider;
  {
    std::lock_guard lk(gProviderMutex);
    // Copied so that the provider runs outside the lock and may itself be replaced meanwhile.
    provider = gProvider;
  }
  return provider ? provider(e) : String();
}

}  // namespace rtl

// The linker routes every throw of the module here (-Wl,--wrap=__cxa_throw).
extern "C" {
[[noreturn]] void __real___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));

// Tracking comes first, so the object already carries its stack when a handler sees it. A plain
// `throw;` enters the run time elsewhere and keeps the stack of the first throw.
[[noreturn]] void __wrap___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
  if (rtl::gActive.load(std::memory_order_relaxed)) rtl::Track(thrown, type);
  __real___cxa_throw(thrown, type, destroy);
}
}
