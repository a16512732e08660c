// The list of hook libraries.
#include "zt/zrl/uDLLHooks.h"

#include "zt/zrl/iZRLDllFunc.h"

namespace zt {

namespace {

// Keeps library handles in a process-wide list under one lock. Handles returns a copy, and
// FinalizeDLLHooks drops the entries without releasing the libraries.
std::mutex gHooksLock;
std::vector<NativeUInt> gHandles;

}  // namespace

void CFxDllHooks::Add(NativeUInt handle) {
  std::lock_guard<std::mutex> guard(gHooksLock);
  gHandles.push_back(handle);
}

std::vector<NativeUInt> CFxDllHooks::Handles() {
  std::lock_guard<std::mutex> guard(gHooksLock);
  return gHandles;
}

void CFxDllHooks::FreeHookLibraries() {
  std::vector<NativeUInt> handles;
  {
    std::lock_guard<std::mutex> guard(gHooksLock);
    // Taking the list out first lets FreeLibrary run without the lock, so a library that calls Add
    // while unloading does not deadlock.
    handles.swap(gHandles);
  }
  for (NativeUInt handle : handles)
    if (handle != 0) ZRLDllFunc::FreeLibrary(HMODULE(handle));
}

void InitializeDLLHooks() { CFxDllHooks::FreeHookLibraries(); }

void FinalizeDLLHooks() {
  std::lock_guard<std::mutex> guard(gHooksLock);
  gHandles.clear();
  gHandles.shrink_to_fit();
}

}  // namespace zt
