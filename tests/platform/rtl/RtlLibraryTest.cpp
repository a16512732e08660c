// Libraries loaded on first use: opened only when asked, the file from the
// environment variable, tables filled once, clear failures for a missing
// library or function, closed (and opened again on the next use) at
// unloading, with the clean-up run while the library is still open.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/RtlLibrary.h"
#include "platform/rtl/RtlUnicode.h"

extern "C" {
int PlavexSampleAnswer(void);
int PlavexSampleTwice(int x);
int PlavexSampleMissing(void);  // not in the sample library
}

namespace {

using namespace rtl;

#define SAMPLE_FUNCTIONS(X) X(PlavexSampleAnswer) X(PlavexSampleTwice)
struct TSampleApi {
  SAMPLE_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TSampleApi(TLazyLibrary& lib) { SAMPLE_FUNCTIONS(RTL_LIBRARY_RESOLVE) }
};

struct TMissingApi {
  RTL_LIBRARY_FIELD(PlavexSampleMissing)
  explicit TMissingApi(TLazyLibrary& lib) { RTL_LIBRARY_RESOLVE(PlavexSampleMissing) }
};

class LazyLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("PLAVEX_SAMPLE_LIBRARY", PLAVEX_SAMPLE_LIBRARY, 1); }
  void TearDown() override {
    UnloadLibraries();
    ::unsetenv("PLAVEX_SAMPLE_LIBRARY");
  }
};

TEST_F(LazyLibrary, OpenedOnFirstUseAndAgainAfterUnloading) {
  TLazyLibrary library("libplavex-no-such-default.so.1", "PLAVEX_SAMPLE_LIBRARY");
  TLazyApi<TSampleApi> api(library);
  EXPECT_FALSE(library.Loaded());
  EXPECT_FALSE(api.Loaded());
  EXPECT_EQ(library.FileName(), Utf8ToString(PLAVEX_SAMPLE_LIBRARY));
  EXPECT_EQ(api->PlavexSampleAnswer(), 42);
  EXPECT_EQ(api->PlavexSampleTwice(21), 42);
  EXPECT_TRUE(library.Loaded());
  EXPECT_FALSE(library.WasInProcess());

  static int cleanups = 0;
  cleanups = 0;
  library.SetBeforeUnload([](TLazyLibrary& lib) {
    EXPECT_TRUE(lib.Loaded());
    ++cleanups;
  });
  UnloadLibraries();
  EXPECT_EQ(cleanups, 1);
  EXPECT_FALSE(library.Loaded());
  EXPECT_FALSE(api.Loaded());
  UnloadLibraries();  // nothing open: nothing happens
  EXPECT_EQ(cleanups, 1);

  EXPECT_EQ(api->PlavexSampleTwice(4), 8);
  EXPECT_TRUE(library.Loaded());
  library.Unload();
  EXPECT_EQ(cleanups, 2);
  EXPECT_FALSE(api.Loaded());
}

TEST_F(LazyLibrary, AMissingLibraryOrFunctionIsAClearFailureEveryTime) {
  TLazyLibrary missing("libplavex-no-such-library.so.7", nullptr);
  TLazyApi<TSampleApi> api(missing);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      (void)api.Get();
      ADD_FAILURE() << "no failure";
    } catch (const ELibraryError& e) {
      EXPECT_NE(e.Message().find(u"libplavex-no-such-library.so.7"), String::npos) << StringToUtf8(e.Message());
    }
    EXPECT_FALSE(missing.Loaded());
  }

  TLazyLibrary sample("libplavex-no-such-default.so.1", "PLAVEX_SAMPLE_LIBRARY");
  TLazyApi<TMissingApi> lacking(sample);
  try {
    (void)lacking.Get();
    ADD_FAILURE() << "no failure";
  } catch (const ELibraryError& e) {
    EXPECT_NE(e.Message().find(u"PlavexSampleMissing"), String::npos) << StringToUtf8(e.Message());
  }
  EXPECT_FALSE(lacking.Loaded());
}

// A library the process holds already is used as it is, and stays when the
// framework lets go of it.
TEST_F(LazyLibrary, ALibraryAlreadyInTheProcessStays) {
  TLazyLibrary c("libc.so.6", nullptr);
  EXPECT_NE(c.Symbol("strlen"), nullptr);
  EXPECT_TRUE(c.WasInProcess());
  c.Unload();
  EXPECT_FALSE(c.Loaded());
  EXPECT_NE(c.Symbol("strlen"), nullptr);
}

}  // namespace
