/*
 * Pins the version text, its major and minor numbers, the current build kind and the name at index
 * 1.
 */
#include "zt/zrl/uVers.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

TEST(ZtVersion, NumbersAndText) {
  EXPECT_EQ(ZtVersionText(), u"24.0.11");
  EXPECT_EQ(ZtVersionMajor(), 24);
  EXPECT_EQ(ZtVersionMinor(), 0);
  EXPECT_EQ(ZtVersionTypeNames[ZtBuildKind()], std::u16string(u"development"));
  EXPECT_EQ(ZtVersionTypeNames[1], std::u16string(u"production"));
}

}  // namespace
