/*
 * Checks that finalizers run newest first, that one which throws does not stop those after it, and
 * that unregistering one runs it once.
 */
#include "zt/zrl/uThreadVars.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace zt;

thread_local std::string tTrace;

void P1() { tTrace += "1"; }
void P2() {
  tTrace += "2";
  throw std::runtime_error("P2 fails");
}

TEST(ThreadVars, NewestFirstAndFailuresSwallowed) {
  RegisterThreadVarFinalizer(P1);
  RegisterThreadVarFinalizer(P2);
  std::string seen;
  std::thread t([&] {
    FinalizeThreadVars();
    // The trace is thread_local, so the worker copies its own text out before it ends.
    seen = tTrace;
  });
  t.join();
  EXPECT_EQ(seen, "21");

  tTrace.clear();
  UnregisterThreadVarFinalizer(P2);  // runs P2 once here
  EXPECT_EQ(tTrace, "2");
  UnregisterThreadVarFinalizer(P2);  // gone: nothing runs
  EXPECT_EQ(tTrace, "2");
  tTrace.clear();
  FinalizeThreadVars();
  EXPECT_EQ(tTrace, "1");
  UnregisterThreadVarFinalizer(P1);
  tTrace.clear();
}

}  // namespace
