// The TCP area: RPC command names, class captions by either descriptor, and
// the hex dump of a call's data bytes in the detail form.
#include "base/lib/profilerw/rProfilerTCPWrapper.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ProfilerAreasTestSupport.h"
#include "TestSupport.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace {

using namespace zt;
using TcpArea = profareastest::AreasFixture;

const TGUID kTcpClass = TGUID::Parse("{2468ACE0-1357-49BD-8642-0FEDCBA98765}");
const TGUID kTcpPersist = TGUID::Parse("{13579BDF-2468-4ACE-9753-1FDB97531ECA}");

TEST_F(TcpArea, MethodCaptionsNameTheCommand) {
  const struct {
    const char16_t* Method;
    const char16_t* Caption;
  } cases[] = {
      {u"TFoo?Call?3?48656C6C6F", u"TFoo.Call.CallMethod"},
      {u"A?b?1?", u"A.b.CreateObject"},   {u"A?b?2?", u"A.b.DropObject"},
      {u"A?b?4?", u"A.b.CastObject"},     {u"A?b?5?", u"A.b.Ping"},
      {u"A?b?6?", u"A.b.Result"},         {u"A?b?7?", u"A.b.Check"},
      {u"A?b?9?00", u"A.b.Unknown"},      {u"A?b?99999999999?00", u"A.b.Unknown"},
      {u"Send", u"Send"},                 {u"A?b?x?00", u"A?b?x?00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    EXPECT_EQ(Display(u"TCP", u"C", c.Method), String(u"TCP.C.") + c.Caption);
  }
}

// The area's pattern takes a method text apart as the plain pattern
// "(.*)\?(.*)\?(\d+)\?(.*)" would, on every short text of the characters
// that matter (marks, digits of two scripts, other characters, line
// breaks), and costs a long text its length: where the plain one gives up
// past the engine's match limit, it answers.
TEST(TcpPattern, TakesTextsApartAsTheGreedyPatternWithinTheTextsLength) {
  EXPECT_EQ(profareastest::FirstDifference(tcpwrapper::TZtMethodDecoder::Pattern, u"(.*)\\?(.*)\\?(\\d+)\\?(.*)",
                                           u"?1a\n\r\u0663", 7),
            "");
  IPtr<tcpwrapper::IZtMethodDecoder> decoder = NewObject<tcpwrapper::TZtMethodDecoder>();
  const String marks(1000000, u'?');
  bool decoded = true;
  ASSERT_NO_THROW(decoded = decoder->Decode(marks));
  EXPECT_FALSE(decoded);
  ASSERT_NO_THROW(decoded = decoder->Decode(u"TFoo" + marks + u"x?12?" + marks + u"\nA?b?3?41"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoder->GetClassMethod(), u"TFoo" + String(999999, u'?') + u".x");
  EXPECT_EQ(decoder->GetCommand(), 12);
  EXPECT_EQ(decoder->GetData(), marks);
  String runs;
  for (int i = 0; i < 200000; ++i) runs += u"?1";
  ASSERT_NO_THROW(decoded = decoder->Decode(runs + u"?"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoder->GetClassMethod(), runs.substr(0, runs.size() - 4) + u".1");
  EXPECT_EQ(decoder->GetCommand(), 1);
  EXPECT_EQ(decoder->GetData(), u"");
}

// The decoder takes every short text of the characters that matter (marks,
// digits of two scripts, other characters, line breaks) apart as the
// area's pattern does in the expression engine.
TEST(TcpPattern, TheDecoderTakesTextsApartAsThePattern) {
  const String alphabet = u"?1a\n\r\u0663";
  TZtRegEx regex;
  regex.SetRegEx(tcpwrapper::TZtMethodDecoder::Pattern);
  IPtr<tcpwrapper::IZtMethodDecoder> decoder = NewObject<tcpwrapper::TZtMethodDecoder>();
  std::vector<size_t> digits;
  String text;
  for (;;) {
    const std::vector<String> groups = profareastest::MatchGroups(regex, text);
    const bool decoded = decoder->Decode(text);
    ASSERT_EQ(decoded, !groups.empty()) << rtl::StringToUtf8(text);
    if (decoded) {
      ASSERT_EQ(decoder->GetClassMethod(), groups[1] + u"." + groups[2]) << rtl::StringToUtf8(text);
      ASSERT_EQ(decoder->GetCommand(), ZtDecoderCode(groups[3])) << rtl::StringToUtf8(text);
      ASSERT_EQ(decoder->GetData(), groups[4]) << rtl::StringToUtf8(text);
    }
    size_t i = 0;
    while (i < digits.size() && digits[i] + 1 == alphabet.size()) digits[i++] = 0;
    if (i == digits.size()) {
      if (digits.size() == 7) break;
      digits.push_back(0);
    } else {
      ++digits[i];
    }
    text.resize(digits.size());
    for (size_t k = 0; k < digits.size(); ++k) text[k] = alphabet[digits[k]];
  }
}

// A call whose payload is 5 MB (ten million hexadecimal digits) and one of
// 50 MB are captioned by their parts and give their data whole, in
// processor time that grows with their size: the frame is found without
// going back over the payload digit by digit, where the engine gave up
// past its match limit and the call showed undecoded.
TEST_F(TcpArea, ACallOfAnySizeIsDecodedInItsLength) {
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  IPtr<tcpwrapper::IZtMethodDecoder> decoder = NewObject<tcpwrapper::TZtMethodDecoder>();
  double taken[2] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t bytes = size_t(large ? 50 : 5) * 1000 * 1000;
    String payload(2 * bytes, u'4');
    for (size_t k = 1; k < payload.size(); k += 2) payload[k] = u'1';  // "41": A
    const String method = u"TFoo?Call?3?" + payload;
    // Both sizes start from a heap that holds nothing freed: the small call
    // would otherwise reuse pages that earlier tests freed, while the large
    // one always maps pages anew, and the ratio measured the heap's past
    // (5 MB in 0.04 s against 50 MB in 1.66 s in one order of the tests).
    ::malloc_trim(0);
    const double start = cpu();
    if (!large) {
      EXPECT_EQ(Display(u"TCP", u"C", method), u"TCP.C.TFoo.Call.CallMethod");
    }
    ASSERT_TRUE(decoder->Decode(method));
    EXPECT_EQ(decoder->GetClassMethod(), u"TFoo.Call");
    EXPECT_EQ(decoder->GetCommand(), 3);
    EXPECT_EQ(decoder->GetData().size(), payload.size());
    taken[large] = cpu() - start;
  }
  std::printf("decoded in %.3f s at 5 MB, %.3f s at 50 MB\n", taken[0], taken[1]);
  EXPECT_LT(taken[1], 20 * taken[0] + 0.2) << "5 MB " << taken[0] << " s, 50 MB " << taken[1] << " s";
  // The sanitizers' build runs several times slower than the one a person
  // runs; the bound is for the latter.
  EXPECT_LT(taken[1], kSanitized ? 30.0 : 5.0) << "50 MB: " << taken[1] << " s";
}

// A long run of marks around a call is captioned by its parts, as a short
// one: never by the engine's error.
TEST_F(TcpArea, ALongRunOfMarksIsCaptionedByItsParts) {
  const String marks(300000, u'?');
  EXPECT_EQ(Display(u"TCP", u"C", u"TFoo" + marks + u"x?3?" + marks), u"TCP.C.TFoo" + marks.substr(1) + u".x.CallMethod");
  EXPECT_EQ(Display(u"TCP", u"C", marks), u"TCP.C." + marks);
}

TEST_F(TcpArea, ClassCaptionsTryTheClassThenThePersistenceDefinition) {
  StoreClass(kTcpClass, u"TRemote");
  StoreClass(kTcpPersist, u"");
  StorePersist(kTcpPersist, [](TZtPersistSQLClassDescriptor& d) { d.Name = u"Remotes"; });
  const String unknown = ZRLGuid::Pack(TGUID::Parse("{0F0F0F0F-1E1E-2D2D-3C3C-4B4B4B4B4B4B}"));
  EXPECT_EQ(Display(u"TCP", ZRLGuid::Pack(kTcpClass), u"Send"), u"TCP.TRemote.Send");
  EXPECT_EQ(Display(u"TCP", ZRLGuid::Pack(kTcpPersist), u"Send"), u"TCP.Remotes.Send");
  EXPECT_EQ(Display(u"TCP", unknown, u"Send"), u"TCP." + unknown + u".Send");
  EXPECT_EQ(Display(u"TCP", u"tRemote", u"Send"), u"TCP.tRemote.Send");
}

TEST(TcpHexDump, RowsHoldOffsetBytesAndCharacters) {
  const TBytes hello{'H', 'e', 'l', 'l', 'o'};
  TZtHexDumpRows rows = TZtProfilerTCPAreaForm::HexDump(hello, 26);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 26u);
  EXPECT_EQ(rows[0][0], u"00000000:");
  EXPECT_EQ(rows[0][1], u"48");
  EXPECT_EQ(rows[0][5], u"6F");
  for (size_t c = 6; c <= 24; ++c) EXPECT_EQ(rows[0][c], u"") << c;
  EXPECT_EQ(rows[0][25], u"Hello");

  TBytes bytes(24);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Byte(0xE8 + i);
  rows = TZtProfilerTCPAreaForm::HexDump(bytes, 26);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][24], u"FF");
  bytes.push_back(0);
  rows = TZtProfilerTCPAreaForm::HexDump(bytes, 26);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], u"00000018:");
  EXPECT_EQ(rows[1][1], u"00");
  EXPECT_EQ(rows[1][2], u"");
  EXPECT_EQ(rows[1][25], u".");
  EXPECT_TRUE(TZtProfilerTCPAreaForm::HexDump({}, 26).empty());

  // Every byte 00..FF has one sign under it: a dot for each that draws
  // nothing (C0 and C1 controls, DEL), its character otherwise.
  TBytes all(256);
  for (size_t i = 0; i < all.size(); ++i) all[i] = Byte(i);
  String signs;
  for (size_t row = 0; row * 24 < all.size(); ++row) signs += TZtProfilerTCPAreaForm::HexDumpCell(all, row, 26, 25);
  ASSERT_EQ(signs.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    const bool dot = i < 0x20 || (i >= 0x7F && i < 0xA0) || i == '.';
    EXPECT_EQ(signs[i], dot ? u'.' : char16_t(i)) << i;
  }
}

TEST_F(TcpArea, DetailFormShowsTheDataAsHexDump) {
  IPtr<IZtProfilerAreaFrame> area = IntfCast<IZtProfilerAreaFrame>(Area(u"TCP"));
  std::unique_ptr<vcl::TComponent> owner(new vcl::TComponent(nullptr));
  auto* form = dynamic_cast<TZtProfilerTCPAreaForm*>(area->CreateFrameForm(owner.get()));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->GetFocusControl(), form->grdData);
  EXPECT_EQ(form->grdData->ColCount(), 26);
  EXPECT_GT(form->grdData->GetColWidths(25), form->grdData->GetColWidths(0));

  form->UpdateData(Stats(u"TCP", u"C", u"TFoo?Call?3?48656C6C6F").get());
  EXPECT_TRUE(form->pnBottom->Visible());
  EXPECT_EQ(form->grdData->RowCount(), 1);
  EXPECT_EQ(form->DumpCell(0, 0), u"00000000:");
  EXPECT_EQ(form->DumpCell(2, 0), u"65");
  EXPECT_EQ(form->DumpCell(25, 0), u"Hello");

  String hex;
  for (int i = 0; i < 25; ++i) hex += u"41";
  form->UpdateData(Stats(u"TCP", u"C", u"A?b?3?" + hex).get());
  EXPECT_EQ(form->grdData->RowCount(), 2);
  EXPECT_EQ(form->DumpCell(1, 1), u"41");
  EXPECT_EQ(form->DumpCell(2, 1), u"");
  EXPECT_EQ(form->DumpCell(25, 1), u"A");

  // No data, or a text that does not decode: the view is hidden.
  form->UpdateData(Stats(u"TCP", u"C", u"A?b?3?").get());
  EXPECT_FALSE(form->pnBottom->Visible());
  form->UpdateData(Stats(u"TCP", u"C", u"TFoo?Call?3?41").get());
  EXPECT_TRUE(form->pnBottom->Visible());
  form->UpdateData(Stats(u"TCP", u"C", u"Send").get());
  EXPECT_FALSE(form->pnBottom->Visible());
  // Data that are not hexadecimal throughout show their leading bytes; none
  // at all, no view. A text the expression engine gives up on (past its
  // match limit) shows no bytes either, at every selection.
  const struct {
    String Method;
    String Chars;  // the text column; empty: the view hidden
  } cases[] = {
      {u"A?b?3?41424G43", u"AB"},
      {u"A?b?3?4G", u""},
      {u"A?b?3?zz", u""},
      {u"A?b?3?414", u"A"},
      {String(10000, u'?'), u""},
      {u"TFoo" + String(5000, u'?') + u"x?1?" + String(4990, u'?'), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method.substr(0, 20)));
    for (int selection = 0; selection < 2; ++selection) {
      ASSERT_NO_THROW(form->UpdateData(Stats(u"TCP", u"C", c.Method).get()));
      EXPECT_EQ(form->pnBottom->Visible(), !c.Chars.empty());
      if (!c.Chars.empty()) {
        EXPECT_EQ(form->DumpCell(25, 0), c.Chars);
      }
    }
  }
}

// The bytes the heap holds for the program, or 0 where a sanitizer's own
// allocator keeps them.
size_t TcpHeapInUse() {
  if (kSanitized) return 0;
  const struct mallinfo2 heap = ::mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

// The dump of a call whose payload is 5 MB, and one of 50 MB, holds the
// payload's bytes once (it held some 40 times as much: a text per cell of
// every line), and a line is made when it is drawn: the last line reads
// the payload's last bytes. Showing the call costs processor time in
// proportion to its size, a line the same at any size.
TEST_F(TcpArea, ALargePayloadIsHeldAsItsBytesAndItsLinesAreMadeWhenShown) {
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  IPtr<IZtProfilerAreaFrame> area = IntfCast<IZtProfilerAreaFrame>(Area(u"TCP"));
  std::unique_ptr<vcl::TComponent> owner(new vcl::TComponent(nullptr));
  auto* form = dynamic_cast<TZtProfilerTCPAreaForm*>(area->CreateFrameForm(owner.get()));
  ASSERT_TRUE(form);
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  double shown[2] = {}, lines[2] = {};
  for (int large = 0; large < 2; ++large) {
    SCOPED_TRACE(large ? "50 MB" : "5 MB");
    const size_t bytes = size_t(large ? 50 : 5) * 1000 * 1000;
    IPtr<IZtMethodStatistics> stats;
    {
      // Byte i is i * 7 % 251: a block of 251 bytes over and over.
      String block;
      for (size_t i = 0; i < 251; ++i) block += String{kDigits[i * 7 % 251 >> 4], kDigits[i * 7 % 251 & 0xF]};
      String method = u"TFoo?Call?3?";
      method.reserve(method.size() + 2 * bytes);
      for (size_t i = 0; i < bytes / 251; ++i) method += block;
      method.append(block, 0, 2 * (bytes % 251));
      stats = Stats(u"TCP", u"C", method);
    }
    // Both sizes are shown alike: the memory freed before given back, so
    // that each takes its memory anew (at 5 MB it could reuse what the
    // tests before left, while 50 MB gets memory mapped for it anyway). The
    // least of three runs: the one a busy machine stretched least.
    size_t before = 0, after = 0;
    shown[large] = 1e9;
    for (int run = 0; run < 3; ++run) {
      form->UpdateData(Stats(u"TCP", u"C", u"A?b?3?41").get());
      ::malloc_trim(0);
      before = TcpHeapInUse();
      const double start = cpu();
      form->UpdateData(stats.get());
      shown[large] = std::min(shown[large], cpu() - start);
      after = TcpHeapInUse();
    }
    ASSERT_EQ(form->DumpBytes().size(), bytes);
    const Integer rows = Integer((bytes + 23) / 24);
    EXPECT_EQ(form->grdData->RowCount(), rows);
    // The last line: its offset, its bytes and their characters.
    const size_t last = size_t(rows - 1) * 24;
    char offset[32];
    std::snprintf(offset, sizeof offset, "%08zX:", last);
    EXPECT_EQ(rtl::StringToUtf8(form->DumpCell(0, rows - 1)), offset);
    const Byte lastByte = Byte((bytes - 1) * 7 % 251);
    const Integer lastCol = Integer(bytes - last);
    EXPECT_EQ(form->DumpCell(lastCol, rows - 1), (String{kDigits[lastByte >> 4], kDigits[lastByte & 0xF]}));
    EXPECT_EQ(form->DumpCell(lastCol + 1, rows - 1), u"");
    EXPECT_EQ(form->DumpCell(25, rows - 1).size(), size_t(lastCol));
    EXPECT_EQ(form->DumpCell(0, rows), u"") << "past the last line";
    if (before > 0) {
      EXPECT_LT(double(after) - double(before), 1.5 * double(bytes) + 4e6)
          << "held " << (double(after) - double(before)) / double(bytes) << " times the payload";
    }
    // A page of lines at the end, made 200 times.
    const double start = cpu();
    size_t made = 0;
    for (int round = 0; round < 200; ++round)
      for (Integer r = rows - 30; r < rows; ++r)
        for (Integer c = 0; c < 26; ++c) made += form->DumpCell(c, r).size();
    lines[large] = cpu() - start;
    EXPECT_GT(made, 0u);
    if (std::getenv("PLAVEX_TEST_FIGURES"))
      std::printf("%s: shown in %.3f s, held %.2f x, 6000 lines in %.4f s\n", large ? "50 MB" : "5 MB", shown[large],
                  (double(after) - double(before)) / double(bytes), lines[large]);
  }
  EXPECT_LT(shown[1], 20 * shown[0] + 0.2) << "5 MB " << shown[0] << " s, 50 MB " << shown[1] << " s";
  EXPECT_LT(lines[1], 4 * lines[0] + 0.05) << "5 MB " << lines[0] << " s, 50 MB " << lines[1] << " s";
}

}  // namespace
