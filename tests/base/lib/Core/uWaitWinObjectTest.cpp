/*
 * Checks that a wait-window object made without a manager lets each call pass without effect, and
 * that one made with a manager changes that manager's count and top entry.
 */
#include "base/lib/Core/uWaitWinObject.h"

#include <gtest/gtest.h>

#include "zt/zcl/uWaitWin.h"

namespace {

using namespace zt;

TEST(WaitWinObject, ForwardsToItsManagerOrDoesNothing) {
  const IPtr<IZtWaitWinObject> silent = CFxWaitWinObjectFactory::New(nullptr);
  silent->Start(u"C", u"T", 3, 0);
  silent->SetText(u"x");
  silent->SetMax(2);
  silent->Break();
  silent->UnBreak();
  silent->Reset();
  EXPECT_FALSE(silent->StepIt());
  silent->Stop(0);
  silent->StopAll();

  TZtWaitWinManager manager;
  const IPtr<IZtWaitWinObject> proxy = CFxWaitWinObjectFactory::New(&manager);
  proxy->Start(u"C", u"T", 3, 0);
  EXPECT_EQ(manager.Count(), 1);
  proxy->Start(u"D", u"U", -1, 0);
  EXPECT_EQ(manager.Count(), 2);
  proxy->Stop(0);
  EXPECT_EQ(manager.Count(), 1);
  // This single step is the Position of 1 expected below, until Reset takes it back to 0.
  EXPECT_TRUE(proxy->StepIt());
  proxy->SetText(u"V");
  proxy->SetMax(1);
  EXPECT_EQ(manager.Top()->Text, u"V");
  EXPECT_EQ(manager.Top()->Position, 1);
  proxy->Break();
  EXPECT_EQ(manager.Top()->BreakCount, 1);
  proxy->UnBreak();
  proxy->Reset();
  EXPECT_EQ(manager.Top()->Position, 0);
  proxy->StopAll();
  EXPECT_EQ(manager.Count(), 0);
}

}  // namespace
