#include "zt/zrl/iZRLDllFunc.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace zt;
using zrltest::ScratchDir;

bool EndsWith(const String& s, StringView tail) {
  return s.size() >= tail.size() && StringView(s).substr(s.size() - tail.size()) == tail;
}

TEST(ZRLDllFunc, LoadFailuresLeaveAReadableText) {
  ScratchDir dir;
  dir.MakeFile("garbage.so", "this is no library");
  struct Case {
    String Name;
    const char16_t* Ending;
  } cases[] = {
      {dir.U("missing.so"), u"No such file or directory(err.code 2)"},
      {u"libplavex_no_such_library.so", u"No such file or directory(err.code 2)"},
      {dir.U("garbage.so"), u"(err.code 8)"},  // no loadable library
      {u"", u"No such file or directory(err.code 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    EXPECT_EQ(ZRLDllFunc::LoadLibrary(c.Name), 0u);
    const String err = ZRLDllFunc::GetLoadErrorString();
    EXPECT_TRUE(EndsWith(err, c.Ending)) << StringToUtf8(err);
    if (!c.Name.empty()) {
      EXPECT_NE(err.find(c.Name), String::npos) << StringToUtf8(err);
    }
  }
}

TEST(ZRLDllFunc, LoadLookUpFree) {
  ZRLDllFunc::LoadLibrary(u"libplavex_no_such_library.so");
  ASSERT_FALSE(ZRLDllFunc::GetLoadErrorString().empty());
  const HMODULE h = ZRLDllFunc::LoadLibrary(u"libm.so.6");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ZRLDllFunc::GetLoadErrorString(), u"");  // cleared by the new load
  auto* cosine = reinterpret_cast<double (*)(double)>(ZRLDllFunc::GetProcAddress(h, u"cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(ZRLDllFunc::GetProcAddress(h, u"no_such_symbol_here"), nullptr);
  EXPECT_EQ(ZRLDllFunc::GetProcAddress(0, u"cos"), nullptr);
  EXPECT_FALSE(ZRLSystem::GetDLLName(h).empty());
  EXPECT_TRUE(ZRLDllFunc::FreeLibrary(h));
  EXPECT_FALSE(ZRLDllFunc::FreeLibrary(0));
}

TEST(ZRLDllFunc, ErrorTextRules) {
  struct Case {
    const char16_t* Message;
    const char16_t* Text;
  } cases[] = {
      // Trailing line breaks, blanks and full stop go; the code follows at once.
      {u"x.so: cannot open shared object file: No such file or directory. \r\n",
       u"x.so: cannot open shared object file: No such file or directory(err.code 2)"},
      {u"x.so: Permission denied", u"x.so: Permission denied(err.code 13)"},
      {u"x.so: undefined symbol: foo", u"x.so: undefined symbol: foo(err.code 8)"},
      // A placeholder for the file is filled, the first one only.
      {u"%1 is not valid; %1", u"lib.so is not valid; %1(err.code 8)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRLDllFunc::LoadErrorText(c.Message, u"lib.so"), c.Text);
}

}  // namespace
