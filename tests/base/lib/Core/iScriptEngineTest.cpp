/*
 * Checks that scripting is a process-wide on/off switch, and that script declarations and the
 * caption tables hold the expected values.
 */
#include "base/lib/Core/iScriptEngine.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(Scripting, TheSwitch) {
  EXPECT_FALSE(CFxScripting::IsEnabled());  // off when loaded
  CFxScripting::SetOn();
  // Switched on twice but stopped once below: the calls are not counted, so a single Stop is
  // enough.
  CFxScripting::SetOn();
  EXPECT_TRUE(CFxScripting::IsEnabled());
  CFxScripting::Stop();
  EXPECT_FALSE(CFxScripting::IsEnabled());
}

TEST(Scripting, DeclarationsAndCaptions) {
  const TScriptFunction f = TScriptFunction::Create(u"pkg", u"lib", u"fun");
  EXPECT_EQ(f.Pkg, u"pkg");
  EXPECT_EQ(f.Lib, u"lib");
  EXPECT_EQ(f.Fun, u"fun");
  EXPECT_EQ(int(skService), 5);
  EXPECT_EQ(rtl::StringToUtf8(ZtScriptKindCaptions[skService]), "Aplikačný modul");
  EXPECT_EQ(rtl::StringToUtf8(ZtScriptKindCaptions[skShell]), "Okno agend");
  // The caption and the code of one choice share the same index in their two tables.
  EXPECT_EQ(rtl::StringToUtf8(ZtScriptUsageCaptionsWithDefault[0]), "Rovnaký ako v produkcii");
  EXPECT_EQ(rtl::StringToUtf8(ZtScriptUsageCodesWithDefault[0]), "3");
}

}  // namespace
