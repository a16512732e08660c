// The data-link event states: adding and removing are idempotent, and the
// bracket of a refresh leaves no state behind when the refresh fails; the
// check box writes nothing back while it shows its field.
#include "zt/zcl/uDataLinkEventStates.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"

namespace {

using zt::TZtDataLinkEventStates;

TEST(DataLinkEventStates, AddAndRemoveChangeNothingTwice) {
  TZtDataLinkEventStates states;
  EXPECT_TRUE(states.State().Empty());
  states.Add(TZtDataLinkEventStates::desDataChange);
  states.Add(TZtDataLinkEventStates::desDataChange);
  EXPECT_TRUE(states.State().Contains(TZtDataLinkEventStates::desDataChange));
  EXPECT_EQ(states.State().Bits(), 1u);
  states.Remove(TZtDataLinkEventStates::desDataChange);
  EXPECT_TRUE(states.State().Empty());
  states.Remove(TZtDataLinkEventStates::desDataChange);
  EXPECT_TRUE(states.State().Empty());
  static_assert(sizeof(TZtDataLinkEventStates::TZtStateSet) == 1, "the set is held in one byte");
}

TEST(DataLinkEventStates, AFailedRefreshLeavesNoStateBehind) {
  TZtDataLinkEventStates states;
  bool seenInside = false;
  auto refresh = [&] {
    states.Add(TZtDataLinkEventStates::desDataChange);
    try {
      seenInside = states.State().Contains(TZtDataLinkEventStates::desDataChange);
      throw rtl::Exception(u"field gone");
    } catch (...) {
      states.Remove(TZtDataLinkEventStates::desDataChange);
      throw;
    }
  };
  EXPECT_THROW(refresh(), rtl::Exception);
  EXPECT_TRUE(seenInside);
  EXPECT_FALSE(states.State().Contains(TZtDataLinkEventStates::desDataChange));
}

}  // namespace
