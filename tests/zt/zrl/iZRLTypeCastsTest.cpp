/*
 * Checks the conversions between UTF-16 strings, byte strings and pointer-sized values, and the
 * element count of arrays. The text cases compare exact bytes, which pins the code page in use:
 * 1250 for the ANSI forms, 65001 for UTF-8, or the page a value carries itself. The tests share no
 * state and can run in any order.
 */
#include "zt/zrl/iZRLTypeCasts.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLArrays.h"

namespace {

using namespace zt;

TEST(ZRLTypeCast, StringConversionsUseTheirCodePages) {
  EXPECT_EQ(ZRLTypeCast::AnsiCharToString('\xE8'), S("č"));
  // The page stored in the value decides: byte 0x9F is č in page 852 but ź in page 1250.
  EXPECT_EQ(ZRLTypeCast::AnsiStringToString(AnsiString(std::string("\x9F"), 852)), S("č"));
  EXPECT_EQ(ZRLTypeCast::AnsiStringToString(TZtAnsiString(std::string("\x9E"))), S("ž"));
  EXPECT_EQ(ZRLTypeCast::PAnsiCharToString("\x8A\xEDpka"), S("Šípka"));
  EXPECT_EQ(ZRLTypeCast::PAnsiCharToString(nullptr), u"");

  const AnsiString ansi = ZRLTypeCast::StringToAnsiString(S("čaj €"));
  EXPECT_EQ(ansi.CodePage(), 1250);
  // The literal is split because a hex escape takes every hex digit that follows, so the "a" of
  // "aj" would be read as part of it.
  EXPECT_EQ(ansi.Bytes(), "\xE8" "aj \x80");
  EXPECT_EQ(ZRLTypeCast::StringToZtAnsiString(S("ťava")).Bytes(), "\x9D" "ava");
  // A character that the page lacks becomes a question mark; nothing is raised.
  EXPECT_EQ(ZRLTypeCast::StringToZtAnsiString(S("中")).Bytes(), "?");
  EXPECT_EQ(ZRLTypeCast::PWideCharToAnsiString(u"ľ").Bytes(), "\xBE");
  EXPECT_EQ(ZRLTypeCast::PWideCharToAnsiString(nullptr).Bytes(), "");
  EXPECT_EQ(ZRLTypeCast::PWideCharToZtAnsiString(u"ô").Bytes(), "\xF4");
  EXPECT_EQ(ZRLTypeCast::WideCharToAnsiString(u'Ž').Bytes(), "\x8E");
  EXPECT_EQ(ZRLTypeCast::WideCharToZtAnsiString(u'ř').Bytes(), "\xF8");

  const AnsiString utf8 = ZRLTypeCast::StringToUTF8String(S("čaj"));
  EXPECT_EQ(utf8.CodePage(), 65001);
  EXPECT_EQ(utf8.Bytes(), "čaj");
  EXPECT_EQ(ZRLTypeCast::UTF8StringToString(utf8), S("čaj"));
  // 0xC3 opens a two-byte sequence that 0x28 cannot continue, so only the first byte is replaced
  // and the "(" survives.
  EXPECT_EQ(ZRLTypeCast::UTF8StringToString(AnsiString(std::string("\xC3\x28"), 65001)), u"\uFFFD(");
}

TEST(ZRLTypeCast, ShortStringsAreCutTo255) {
  const ShortString s = ZRLTypeCast::StringToShortString(String(300, u'č'));
  EXPECT_EQ(s.Length(), 255u);
  EXPECT_EQ(ZRLTypeCast::ShortStringToString(s), String(255, u'č'));
  EXPECT_EQ(ZRLTypeCast::ShortStringToString(ZRLTypeCast::StringToShortString(u"")), u"");
  EXPECT_EQ(ZRLTypeCast::StringToShortString(S("ž")).View(), "\x9E");
}

TEST(ZRLTypeCast, BitCastsKeepTheBits) {
  // Negative values and one wider than 32 bits are included, so a cast that passes through a
  // 32-bit integer would show.
  const NativeInt values[] = {0, 1, -1, 0x7FFFFFFF, -0x80000000LL, NativeInt(0x123456789ABCLL)};
  for (NativeInt v : values) EXPECT_EQ(ZRLTypeCast::TObjectToNativeInt(ZRLTypeCast::NativeIntToTObject(v)), v);
  int local = 0;
  EXPECT_EQ(ZRLTypeCast::TObjectToPointer(ZRLTypeCast::PointerToTObject(&local)), &local);
  const Char* text = u"abc";
  EXPECT_EQ(ZRLTypeCast::TObjectToPWideChar(ZRLTypeCast::PWideCharToTObject(text)), text);
  // X fills the low 16 bits and Y the high ones: 2 * 65536 + 1 is 0x00020001.
  EXPECT_EQ(ZRLTypeCast::SmallPointToInteger(TSmallPoint{1, 2}), 0x00020001);
  // A negative X must not spread its sign into the half that belongs to Y.
  EXPECT_EQ(ZRLTypeCast::SmallPointToInteger(TSmallPoint{-1, 0}), 0x0000FFFF);
  EXPECT_EQ(ZRLTypeCast::SmallPointToInteger(TSmallPoint{0, -1}), Integer(0xFFFF0000u));
}

TEST(ZRLArray, LengthCountsElements) {
  EXPECT_EQ(ZRLArray::Length({1, 2, 3}), 3);
  EXPECT_EQ(ZRLArray::Length(std::initializer_list<String>{}), 0);
  EXPECT_EQ(ZRLArray::Length(TBytes{}), 0);
  EXPECT_EQ(ZRLArray::Length(TBytes{1, 2}), 2);
  const double values[] = {1.5, 2.5};
  EXPECT_EQ(ZRLArray::Length(std::span<const double>(values)), 2);
}

}  // namespace
