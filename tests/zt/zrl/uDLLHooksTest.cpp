#include "zt/zrl/uDLLHooks.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using namespace zt;

constexpr const char* kLibrary = "libexpat.so.1";

TEST(DLLHooks, FreeingReleasesEveryHandleAndEmptiesTheList) {
  // Whether something else in the process holds the library already; then
  // its release cannot be seen from the loader.
  void* probe = ::dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  const bool heldElsewhere = probe != nullptr;
  if (probe) ::dlclose(probe);

  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) GTEST_SKIP() << kLibrary << " is not installed";
  CFxDllHooks::Add(0);  // skipped
  CFxDllHooks::Add(NativeUInt(library));
  EXPECT_EQ(CFxDllHooks::Handles().size(), 2u);
  CFxDllHooks::FreeHookLibraries();
  EXPECT_TRUE(CFxDllHooks::Handles().empty());
  if (!heldElsewhere) {
    EXPECT_EQ(::dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  CFxDllHooks::FreeHookLibraries();  // an empty list: nothing to do
}

}  // namespace
