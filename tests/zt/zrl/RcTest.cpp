/*
 * Follows a live-instance counter to check when an object held through TRc is destroyed.
 */
#include "zt/zrl/Rc.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

struct TCounted {
  explicit TCounted(int* alive) : fAlive(alive) { ++*fAlive; }
  ~TCounted() { --*fAlive; }
  int* fAlive;
  int fValue = 7;
};

TEST(Rc, TheLastReferenceDeletesTheObject) {
  int alive = 0;
  {
    RcPtr<TCounted> a = TRc<TCounted>::New(new TCounted(&alive));
    RcPtr<TCounted> b = a;
    // With a cleared, b is the sole owner, so the count stays 1 until the block closes.
    a = nullptr;
    EXPECT_EQ(alive, 1);
    int seen = 0;
    b->Use([&](TCounted* c) { seen = c->fValue; });
    EXPECT_EQ(seen, 7);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Rc, ADisposerDecidesInsteadOfDelete) {
  int alive = 0;
  TCounted* object = new TCounted(&alive);
  TCounted* disposed = nullptr;
  // The returned reference is a temporary, gone when this statement ends, so the checks below
  // already see the disposer's effect.
  TRc<TCounted>::New(object, [&](TCounted* c) { disposed = c; });
  EXPECT_EQ(disposed, object);
  EXPECT_EQ(alive, 1);  // not deleted: the disposer kept it
  delete object;
}

TEST(Rc, ANilObjectIsHeldAsNil) {
  RcPtr<TCounted> held = TRc<TCounted>::New(nullptr);
  EXPECT_EQ(held->Get(), nullptr);
}

}  // namespace
