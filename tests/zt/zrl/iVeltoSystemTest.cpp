/*
 * Pins the names, codes and link colour that ZRLVeltoSystem gives for an edition number. Known
 * editions go through one table, and unknown ones show which queries answer with an empty string
 * and which raise an assertion. The calls without an argument are then checked for the running
 * edition, which must be 0 for the last test to pass.
 */
#include "zt/zrl/iVeltoSystem.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(ZRLVeltoSystem, EditionTable) {
  struct Case {
    Integer Edition;
    const char16_t* Identification;
    const char16_t* FileName;
    const char16_t* Internal;
    const char16_t* Raw;
    const char16_t* Out;
  } cases[] = {
      {0, u"Kestrix", u"Kestrix", u"K3", u"K3", u"K3"},
      {2, u"Kestrix", u"Kestrix", u"K4", u"K4", u"K4"},
      {3, u"Kestrix", u"Kestrix", u"K1", u"K1", u"K3"},
      {4, u"Kestrix", u"Kestrix", u"K4", u"Q4", u"K4"},
      {10, u"BRANDEL", u"Kestrix", u"K4", u"K4", u"K4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Edition);
    EXPECT_EQ(ZRLVeltoSystem::SystemIdentification(c.Edition), c.Identification);
    EXPECT_EQ(ZRLVeltoSystem::FileNameCode(c.Edition), c.FileName);
    EXPECT_EQ(ZRLVeltoSystem::InternalSystemCode(c.Edition), c.Internal);
    EXPECT_EQ(ZRLVeltoSystem::RawSystemCode(c.Edition), c.Raw);
    EXPECT_EQ(ZRLVeltoSystem::SystemOutCode(c.Edition), c.Out);
    EXPECT_EQ(ZRLVeltoSystem::SystemLinkColor(c.Edition), 0xFF0000);
  }
}

TEST(ZRLVeltoSystem, UnknownEdition) {
  for (Integer edition : {1, 11, 255}) {
    SCOPED_TRACE(edition);
    EXPECT_EQ(ZRLVeltoSystem::InternalSystemCode(edition), u"");
    EXPECT_EQ(ZRLVeltoSystem::RawSystemCode(edition), u"");
    EXPECT_EQ(ZRLVeltoSystem::SystemOutCode(edition), u"");
    try {
      ZRLVeltoSystem::SystemIdentification(edition);
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& e) {
      // rfind with position 0 can match only at the start, so this is a prefix test; what follows
      // the bracket is left open.
      EXPECT_EQ(e.Message().rfind(u"Unknown system " + IntToStr(edition) + u" (", 0), 0u)
          << StringToUtf8(e.Message());
    }
    EXPECT_THROW(ZRLVeltoSystem::FileNameCode(edition), EAssertionFailed);
    EXPECT_THROW(ZRLVeltoSystem::SystemLinkColor(edition), EAssertionFailed);
  }
}

TEST(ZRLVeltoSystem, RunningEditionZero) {
  EXPECT_EQ(ZRLVeltoSystem::SystemID(), 0);
  EXPECT_FALSE(ZRLVeltoSystem::IsVELTOK1());
  EXPECT_FALSE(ZRLVeltoSystem::IsVELTOK4());
  EXPECT_FALSE(ZRLVeltoSystem::IsBrandel());
  EXPECT_EQ(ZRLVeltoSystem::RawSystemCode(), u"K3");
  EXPECT_EQ(ZRLVeltoSystem::SystemIdentification(), u"Kestrix");
  // Only the low 8 bits count.
  EXPECT_TRUE(ZRLVeltoSystem::IsActualSystem(0));
  // 0x300 & 0xFF = 0 is the running edition, while 0x301 & 0xFF = 1 is not.
  EXPECT_TRUE(ZRLVeltoSystem::IsActualSystem(0x300));
  EXPECT_FALSE(ZRLVeltoSystem::IsActualSystem(0x301));
  EXPECT_FALSE(ZRLVeltoSystem::VeltoEmail().empty());
  EXPECT_FALSE(ZRLVeltoSystem::SystemWWWAddress().empty());
}

}  // namespace
