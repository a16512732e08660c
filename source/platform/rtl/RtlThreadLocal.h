// Per-thread objects that do not pin the module in memory.
//
// A C++ thread_local object with a destructor registers that destructor with
// the C library, which then refuses to unload the module until the thread
// ends. The framework's per-thread objects therefore sit behind a plain
// thread_local pointer (trivially destructible) and are made on first use by
// `ThreadObject`, which registers them with this unit: they are freed when
// their thread ends, when `ReleaseThreadObject` is called on the thread, and
// for every thread still running when `FreeAllThreadObjects` runs at unit
// finalisation (the module's unload). After that a thread that still used
// one would make a new one.
//
//   thread_local std::vector<int>* tCounts = nullptr;
//   std::vector<int>& counts = rtl::ThreadObject(tCounts);
#pragma once

namespace rtl {

// Frees the object held in `slot` (a thread_local pointer of the calling
// thread) and sets the slot to null.
using TThreadObjectFree = void (*)(void* slot);

void RegisterThreadObject(void* slot, TThreadObjectFree free);
void ReleaseThreadObject(void* slot);
void FreeAllThreadObjects();

template <class T>
T& ThreadObject(T*& slot) {
  if (!slot) {
    slot = new T();
    RegisterThreadObject(&slot, [](void* s) {
      T*& typed = *static_cast<T**>(s);
      T* object = typed;
      typed = nullptr;
      delete object;
    });
  }
  return *slot;
}

// Frees the calling thread's object now (nothing when it has none).
template <class T>
void ReleaseThreadObject(T*& slot) {
  if (slot) ReleaseThreadObject(static_cast<void*>(&slot));
}

}  // namespace rtl
