// The timer component follows the kernel's clock.
#include "platform/vcl/VclExtCtrls.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

TEST(VclExtCtrls, TheTimerFiresOnlyWhileEnabledAndAssigned) {
  UseHeadlessBackend();
  TFakeClock clock;
  vcltest::TRecorder events;
  TTimer timer;
  timer.SetName(u"T");
  timer.SetInterval(250);
  clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_TRUE(events.Log.empty()) << "no OnTimer, no timer";
  timer.SetOnTimer(rtl::MethodOf<&vcltest::TRecorder::Timer>(&events));
  clock.Advance(249);
  Application->ProcessMessages();
  EXPECT_TRUE(events.Log.empty());
  clock.Advance(1);
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.size(), 1u);
  timer.SetEnabled(false);
  clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.size(), 1u);
  timer.SetEnabled(true);
  timer.SetInterval(0);
  clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(events.Log.size(), 1u);
}

}  // namespace
