/*
 * Checks the helper that decodes bytes from a stream or file with a given encoding and writes them
 * as UTF-16LE into a TZRLMemoryStream. Each conversion starts at the current position of both
 * streams and moves both on. The cases cover several code pages, partial overwriting, a missing
 * encoding and a file that cannot be opened.
 */
#include "zt/zrl/uHelperTZRLMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLEncodings.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// Source bytes in an encoding -> UTF-16LE bytes; byte-order marks are
// converted like any character, never added or dropped.
TEST(ZRLMemoryStreamHelper, ConvertsToUnicodeAsTheBytesStand) {
  struct Case {
    const char* Name;
    Integer CodePage;
    TBytes Source;
    TBytes Expected;
  };
  // In the first case 0x9E in code page 1250 is U+017E, stored low byte first as 7E 01.
  const Case cases[] = {
      {"1250 z-caron", 1250, B({'a', 0x9E}), B({'a', 0, 0x7E, 0x01})},
      {"utf-8 without mark", 65001, B({0xC5, 0xBE}), B({0x7E, 0x01})},
      {"utf-8 mark becomes the UTF-16 mark", 65001, B({0xEF, 0xBB, 0xBF, 'a'}),
       B({0xFF, 0xFE, 'a', 0})},
      {"utf-16le mark kept", 1200, B({0xFF, 0xFE, 'a', 0}), B({0xFF, 0xFE, 'a', 0})},
      {"utf-16be turned around", 1201, B({0xFE, 0xFF, 0, 'a'}), B({0xFF, 0xFE, 'a', 0})},
      {"895 (Kamenicky) c-caron", 895, B({0x87}), B({0x0D, 0x01})},
      {"nothing", 1250, B({}), B({})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto encoding = ZRLEncoding::NewEncoding(c.CodePage);
    TZRLMemoryStream source(c.Source);
    TZRLMemoryStream target;
    TZRLMemoryStreamHelper(target).LoadFromStreamAsUnicode(&source, encoding.get());
    EXPECT_EQ(target.ToBytes(), c.Expected);
    // The target is left positioned after the last byte written, so a reader has to rewind it
    // first.
    EXPECT_EQ(target.Position(), target.Size());
  }
}

TEST(ZRLMemoryStreamHelper, ReadsFromTheSourcePositionWritesAtTheTargetPosition) {
  TZRLMemoryStream source(B({'x', 'y', 'a', 'b'}));
  source.SetPosition(2);
  // Writing starts at byte 2: a and b replace the characters 2 and 3 in bytes 2 to 5, the rest
  // stays, and the position ends at 6.
  TZRLMemoryStream target(B({'1', 0, '2', 0, '3', 0, '4', 0, '5', 0}));
  target.SetPosition(2);
  TZRLMemoryStreamHelper(target).LoadFromStreamAsUnicode(&source, TEncoding::ANSI());
  EXPECT_EQ(target.ToBytes(), B({'1', 0, 'a', 0, 'b', 0, '4', 0, '5', 0}));
  EXPECT_EQ(target.Position(), 6);
  EXPECT_EQ(source.Position(), 4);

  // The encoding is required; null raises an assertion instead of falling back to a default.
  EXPECT_THROW(TZRLMemoryStreamHelper(target).LoadFromStreamAsUnicode(&source, nullptr),
               EAssertionFailed);
}

TEST(ZRLMemoryStreamHelper, LoadsFiles) {
  // mkdtemp writes the generated name over the X characters, so this must be a writable array, not
  // a pointer to a literal.
  char tmpl[] = "/tmp/plavex-zrlhelp-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const String name = S(dir + "/unit.pas");
  // UTF-8 mark followed by C4 8D, which is U+010D; loading turns them into FF FE and 0D 01.
  TZRLMemoryStream::SaveBytesToFile(name, B({0xEF, 0xBB, 0xBF, 0xC4, 0x8D}));

  TZRLMemoryStream s;
  TZRLMemoryStreamHelper(s).LoadFromFileAsUnicode(name, TEncoding::UTF8());
  EXPECT_EQ(s.ToBytes(), B({0xFF, 0xFE, 0x0D, 0x01}));

  try {
    TZRLMemoryStreamHelper(s).LoadFromFileAsUnicode(S(dir + "/none.pas"), TEncoding::UTF8());
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError&) {
  }
  // A failed open must leave the earlier contents untouched.
  EXPECT_EQ(s.ToBytes(), B({0xFF, 0xFE, 0x0D, 0x01}));
  std::filesystem::remove_all(dir);
}

}  // namespace
