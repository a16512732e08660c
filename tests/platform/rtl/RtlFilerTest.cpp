/*
 * Pins down the tagged binary format that TWriter produces and TReader accepts, along with the
 * conversion between double and the 80-bit extended form used for floats. Writer tests go through
 * Written, which runs a callback against a fresh TBytesStream and returns the bytes for comparison
 * with literal rows, often followed by reading them back. Reader tests start from hand-made bytes
 * and check either the values or the text of the EReadError. The stream position is shared between
 * stream, writer and reader, so writers are flushed before their bytes are examined and reads
 * follow the order of the writes.
 */
#include "platform/rtl/RtlFiler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace rtl;

// The copy ends at Size(), so storage beyond the logical end of the stream can't enter a
// comparison.
TBytes Bytes(TBytesStream& s) { return TBytes(s.Bytes().begin(), s.Bytes().begin() + s.Size()); }

// The inner block ends the writer's life before the stream is copied, and the flush moves buffered
// bytes out first. A small bufSize lets a test force values across buffer edges.
template <class F>
TBytes Written(F&& write, Integer bufSize = 4096) {
  TBytesStream s;
  {
    TWriter w(&s, bufSize);
    write(w);
    w.FlushBuffer();
  }
  return Bytes(s);
}

// Bytes are given in memory order, low byte first: eight of significand, then two of sign and
// exponent. A short list leaves the rest zero; more than ten values would run past the array.
TExtended80 Ext(std::initializer_list<int> values) {
  TExtended80 e{};
  size_t i = 0;
  for (int v : values) e[i++] = Byte(v);
  return e;
}

// The message of the EReadError `f` raises ("" when it raises none).
template <class F>
std::u16string ReadErrorOf(F&& f) {
  try {
    // Only EReadError is turned into text. Another exception type passes through and fails the
    // calling test.
    f();
  } catch (const EReadError& e) {
    return e.Message();
  }
  return u"";
}

// ---------------------------------------------------------------------------
// 80-bit extended floats

TEST(RtlFiler, ExtendedFormOfKnownValues) {
  struct Case {
    double Value;
    TExtended80 Ext;
  };
  // The last two bytes hold the sign bit and an exponent biased by 16383. For -2.0 that is 0x8000
  // | 16384 = 0xC000, stored as 00 C0; for 2^-1074 it is 16383 - 1074 = 0x3BCD, stored as CD 3B.
  // In 0.1 the low 11 significand bits are zero, because a double has only 53.
  const Case cases[] = {
      {1.5, Ext({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
      {-2.0, Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
      {0.1, Ext({0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F})},
      {0.0, Ext({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {-0.0, Ext({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
      {std::numeric_limits<double>::infinity(), Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
      // the smallest subnormal double, 2^-1074, is a normal extended value
      {std::numeric_limits<double>::denorm_min(), Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(DoubleToExtended80(c.Value), c.Ext);
    const double back = Extended80ToDouble(c.Ext);
    // Comparing bit patterns tells -0.0 from 0.0, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<UInt64>(back), std::bit_cast<UInt64>(c.Value));
  }
}

// Every double survives the trip through the extended form bit for bit
// (NaNs stay NaNs).
TEST(RtlFiler, EveryDoubleRoundTripsExactly) {
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    UInt64 bits = rng();
    // Clearing the exponent field leaves the sign and 52 fraction bits, a form that purely random
    // bits would produce only about once in 2048 draws.
    if (i % 4 == 1) bits &= 0x800FFFFFFFFFFFFFull;  // subnormals
    // The exponent field becomes 1 to 2045, so these are normal numbers. The other two quarters
    // keep the raw bits and can also be infinities or NaNs.
    if (i % 4 == 2) bits = (bits & 0x800FFFFFFFFFFFFFull) | (UInt64(1 + i % 2045) << 52);
    const double d = std::bit_cast<double>(bits);
    const double back = Extended80ToDouble(DoubleToExtended80(d));
    // A NaN's payload is left unchecked; only its being a NaN and its sign must survive.
    if (std::isnan(d)) {
      ASSERT_TRUE(std::isnan(back));
      ASSERT_EQ(std::signbit(back), std::signbit(d));
    } else {
      ASSERT_EQ(std::bit_cast<UInt64>(back), bits) << std::hex << bits;
    }
  }
}

// Narrowing to double rounds to nearest, ties to even, and clamps to the
// infinities and zero; checked against rows worked out by hand.
TEST(RtlFiler, ExtendedNarrowsToNearestDouble) {
  // The exponent argument is the biased one: the value is significand / 2^63 * 2^(exponent -
  // 16383). Copying the integers straight into the array relies on a little-endian host.
  auto ext = [](bool negative, int exponent, UInt64 significand) {
    TExtended80 e{};
    std::memcpy(e.data(), &significand, 8);
    const Word top = Word((negative ? 0x8000 : 0) | exponent);
    std::memcpy(e.data() + 8, &top, 2);
    return e;
  };
  const UInt64 one = UInt64(1) << 63;
  struct Case {
    const char* What;
    TExtended80 Ext;
    double Expected;
  };
  // Narrowing drops the low 11 of 64 significand bits, so bit 10 is worth exactly half a unit of
  // the double. With 1 << 10 set, 1.0 is at a tie and stays even; with 3 << 10 the value lies
  // between 1 + 2^-52 and 1 + 2*2^-52, and the second is even. The unnormal row has significand
  // 0.5 and exponent 1, which gives 1.0.
  const Case cases[] = {
      {"1 + 2^-53 is a tie: even (1.0)", ext(false, 16383, one | (UInt64(1) << 10)), 1.0},
      {"1 + 3*2^-53 is a tie: even (up)", ext(false, 16383, one | (UInt64(3) << 10)),
       1.0 + 2 * std::ldexp(1.0, -52)},
      {"just above the tie rounds up", ext(false, 16383, one | (UInt64(1) << 10) | 1),
       1.0 + std::ldexp(1.0, -52)},
      {"all ones rounds up into the next binade", ext(false, 16383, ~UInt64(0)), 2.0},
      {"beyond the double range", ext(false, 16383 + 1024, one), std::numeric_limits<double>::infinity()},
      {"largest double rounds up to infinity", ext(true, 16383 + 1023, ~UInt64(0)),
       -std::numeric_limits<double>::infinity()},
      {"2^-1075 is a tie to zero", ext(false, 16383 - 1075, one), 0.0},
      {"above 2^-1075 gives the smallest subnormal", ext(false, 16383 - 1075, one | 1),
       std::numeric_limits<double>::denorm_min()},
      {"far below the range", ext(false, 1, one), 0.0},
      {"extended denormal", ext(false, 0, 1), 0.0},
      {"unnormal 1.0 (integer bit clear) by value", ext(false, 16384, one >> 1), 1.0},
      {"subnormal rounding up to the smallest normal", ext(false, 16383 - 1023, ~UInt64(0)),
       std::numeric_limits<double>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(std::bit_cast<UInt64>(Extended80ToDouble(c.Ext)), std::bit_cast<UInt64>(c.Expected));
  }
  // At exponent 0x7FFF a bare integer bit means infinity; one more fraction bit makes it a NaN.
  EXPECT_TRUE(std::isnan(Extended80ToDouble(ext(false, 0x7FFF, one | 1))));
}

// Where the compiler's long double is the x87 format, random extended values
// must narrow exactly as the hardware does.
TEST(RtlFiler, ExtendedNarrowingAgreesWithHardwareWhereAvailable) {
  // The size test guards the ten-byte copy below. Outside a template both branches still have to
  // compile, even where this one is taken.
  if constexpr (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10) {
    GTEST_SKIP() << "long double is not the 80-bit format here";
  } else {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200000; ++i) {
      TExtended80 e{};
      // The integer bit is forced on because normal x87 numbers require it; the hardware treats an
      // operand without it as invalid.
      UInt64 significand = rng() | (UInt64(1) << 63);
      Word top = Word(rng());
      // mostly exponents in and near the double range
      if (i % 8 != 0) top = Word((top & 0x8000) | (16383 - 1100 + Word(rng() % 2200)));
      // The replaced exponents run from 2^-1100 to 2^1099, past both ends of the double range.
      // Infinities and NaNs are skipped, since NaN bits need not match the hardware's.
      if ((top & 0x7FFF) == 0x7FFF) continue;
      // A zero exponent field goes with a clear integer bit in an ordinary extended denormal.
      if ((top & 0x7FFF) == 0) significand &= ~(UInt64(1) << 63);
      std::memcpy(e.data(), &significand, 8);
      std::memcpy(e.data() + 8, &top, 2);
      long double ld;
      // A long double may occupy more than ten bytes, so the padding is zeroed before the value is
      // copied in.
      std::memset(&ld, 0, sizeof ld);
      std::memcpy(&ld, e.data(), 10);
      const double hw = double(ld);
      ASSERT_EQ(std::bit_cast<UInt64>(Extended80ToDouble(e)), std::bit_cast<UInt64>(hw)) << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Writer: the tag choices

TEST(RtlFiler, IntegersTakeTheSmallestTag) {
  struct Case {
    Int64 Value;
    bool As64;
    TBytes Bytes;
  };
  // Tags 02, 03, 04 and 13 carry 1, 2, 4 and 8 signed bytes, low byte first. 128 does not fit a
  // signed byte and moves to 03 80 00. The value decides the tag, not the argument type: a 64-bit
  // 5 still takes 02.
  const Case cases[] = {
      {127, false, B({0x02, 0x7F})},
      {-128, false, B({0x02, 0x80})},
      {128, false, B({0x03, 0x80, 0x00})},
      {32767, false, B({0x03, 0xFF, 0x7F})},
      {-32769, false, B({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},
      {2147483647, false, B({0x04, 0xFF, 0xFF, 0xFF, 0x7F})},
      {5, true, B({0x02, 0x05})},
      {-2147483648LL, true, B({0x04, 0x00, 0x00, 0x00, 0x80})},
      {2147483648LL, true, B({0x13, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})},
      {4294967296LL, true, B({0x13, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    const TBytes bytes = Written([&](TWriter& w) {
      // The branches pass different static types. A conditional expression would convert both to
      // Int64 and leave the 32-bit call untested.
      if (c.As64)
        w.WriteInteger(c.Value);
      else
        w.WriteInteger(Integer(c.Value));
    });
    EXPECT_EQ(bytes, c.Bytes);
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    EXPECT_EQ(r.ReadInt64(), c.Value);
  }
}

TEST(RtlFiler, StringTagFollowsTheUtf8Length) {
  // Only the leading bytes are compared, so the long rows need not spell out their whole text. The
  // min keeps the range inside a shorter output.
  auto head = [](const String& text, size_t n) {
    const TBytes all = Written([&](TWriter& w) { w.WriteString(text); });
    return TBytes(all.begin(), all.begin() + Integer(std::min(n, all.size())));
  };
  struct Case {
    const char* What;
    String Text;
    TBytes Head;
  };
  // The length field counts bytes, except after tag 12, where it counts 16-bit units. For
  // non-ASCII text the shorter form wins and a draw goes to UTF-16: "aá" takes 3 bytes against 4
  // and becomes UTF-8, "á" takes 2 against 2 and stays UTF-16, and three CJK characters take 9
  // against 6.
  const Case cases[] = {
      {"empty: UTF-16 with count 0", u"", B({0x12, 0, 0, 0, 0})},
      {"255 ASCII characters: short string", String(255, u'a'), B({0x06, 0xFF, 'a'})},
      {"256 ASCII characters: long string", String(256, u'a'), B({0x0C, 0x00, 0x01, 0x00, 0x00, 'a'})},
      {"one diacritic in two characters: UTF-8", S("aá"), B({0x14, 3, 0, 0, 0, 'a', 0xC3, 0xA1})},
      {"a lone diacritic is not shorter in UTF-8", S("á"), B({0x12, 1, 0, 0, 0, 0xE1, 0x00})},
      {"three CJK characters: UTF-16", S("漢字語"), B({0x12, 3, 0, 0, 0, 0x22, 0x6F})},
      {"a surrogate pair: UTF-16", S("\xF0\x9F\x98\x80"), B({0x12, 2, 0, 0, 0, 0x3D, 0xD8})},
      // UTF-8 cannot carry a lone surrogate: written as UTF-16 to keep it
      {"lone surrogate among ASCII", String(u"abcd\xD800"), B({0x12, 5, 0, 0, 0, 'a', 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(head(c.Text, c.Head.size()), c.Head);
    const TBytes all = Written([&](TWriter& w) { w.WriteString(c.Text); });
    TBytesStream s(all);
    TReader r(&s, 4096);
    EXPECT_EQ(r.ReadString(), c.Text);
    // Nothing left over shows that the length field matched the payload.
    EXPECT_EQ(r.BytesLeft(), 0);
  }
  // Two of the five characters take two bytes each, so the length is 7, below the 10 bytes of
  // UTF-16.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(S("Číslo")); }),
            B({0x14, 0x07, 0, 0, 0, 0xC4, 0x8C, 0xC3, 0xAD, 0x73, 0x6C, 0x6F}));
}

// ---------------------------------------------------------------------------
// Reader

TEST(RtlFiler, ReaderAcceptsTheWiderTags) {
  // 8-bit strings read in code page 1250; the double tag; integers as floats
  const TBytes bytes = B({0x06, 0x02, 0x8A, 0x61,           // "Ša" in 1250
                          0x0C, 0x01, 0, 0, 0, 0x9E,        // "ž"
                          0x15, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F,  // double 1.5
                          0x03, 0x00, 0x80,                 // -32768 as float
                          0x13, 0, 0, 0, 0, 1, 0, 0, 0,     // 2^32 as float
                          0x08, 0x09});
  TBytesStream s(bytes);
  TReader r(&s, 4096);
  EXPECT_EQ(r.ReadString(), S("Ša"));
  EXPECT_EQ(r.ReadString(), S("ž"));
  EXPECT_EQ(r.ReadFloat(), 1.5);
  // The bytes 00 80 form 0x8000, which must be sign-extended before the conversion to a float.
  EXPECT_EQ(r.ReadFloat(), -32768.0);
  EXPECT_EQ(r.ReadFloat(), 4294967296.0);
  // Booleans have no payload; the tag itself is the value, 08 for false and 09 for true.
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.BytesLeft(), 0);
}

TEST(RtlFiler, WrongTagsAndShortStreamsRaiseReadErrors) {
  struct Case {
    const char* What;
    TBytes Bytes;
    int Op;  // 0 integer, 1 int64, 2 boolean, 3 float, 4 string, 5 check list begin
    const char16_t* Message;
  };
  // An unsuitable tag and a lack of bytes give different messages. The huge lengths probe the size
  // arithmetic: 0xFFFFFFF0 is -16 as a signed 32-bit number, and 0xFFFFFFFF units doubled would
  // wrap in 32 bits. In the last row two units need 4 bytes and only 3 remain.
  const Case cases[] = {
      {"integer from a string tag", B({0x06, 0x00}), 0, SInvalidPropertyValue},
      {"integer from the 64-bit tag", B({0x13, 0, 0, 0, 0, 0, 0, 0, 0}), 0, SInvalidPropertyValue},
      {"boolean from an integer", B({0x02, 0x01}), 2, SInvalidPropertyValue},
      {"float from a string", B({0x12, 0, 0, 0, 0}), 3, SInvalidPropertyValue},
      {"string from an integer", B({0x02, 0x01}), 4, SInvalidPropertyValue},
      {"string from the unused tag 7", B({0x07, 0x01, 0x41}), 4, SInvalidPropertyValue},
      {"list begin expected", B({0x00}), 5, SInvalidPropertyValue},
      {"empty stream", B({}), 0, SReadError},
      {"16-bit integer cut", B({0x03, 0x01}), 0, SReadError},
      {"64-bit integer cut", B({0x13, 1, 2, 3}), 1, SReadError},
      {"extended cut", B({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}), 3, SReadError},
      {"short string cut", B({0x06, 0x05, 0x41}), 4, SReadError},
      {"huge long-string length", B({0x0C, 0xF0, 0xFF, 0xFF, 0xFF, 0x41}), 4, SReadError},
      {"huge UTF-8 length", B({0x14, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}), 4, SReadError},
      {"huge UTF-16 count", B({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x00}), 4, SReadError},
      {"UTF-16 count just one too many", B({0x12, 0x02, 0, 0, 0, 0x41, 0x00, 0x42}), 4, SReadError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TBytesStream s(c.Bytes);
    TReader r(&s, 4096);
    // Results are dropped because only the exception matters. A read that succeeds yields an empty
    // message, which does not match the row.
    const std::u16string message = ReadErrorOf([&] {
      switch (c.Op) {
        case 0: r.ReadInteger(); break;
        case 1: r.ReadInt64(); break;
        case 2: r.ReadBoolean(); break;
        case 3: r.ReadFloat(); break;
        case 4: r.ReadString(); break;
        default: r.ReadListBegin(); break;
      }
    });
    EXPECT_EQ(message, std::u16string(c.Message));
  }
}

// Values written through a tiny buffer cross its edges everywhere; the
// reader, through another tiny buffer, gets them all back, and the stream
// position ends right after the last value it consumed.
TEST(RtlFiler, ValuesCrossBufferEdgesAndTheReaderGivesBackReadAhead) {
  std::mt19937 rng(3);
  std::vector<Int64> ints;
  std::vector<String> texts;
  std::vector<double> floats;
  for (int i = 0; i < 500; ++i) {
    // The factor and the subtracted term spread the values over both signs and beyond 32 bits, so
    // the integer tags of different widths get mixed.
    ints.push_back(Int64(rng()) * ((i % 3) ? 1 : 100000) - Int64(1) * (i % 7) * 1000000007);
    // Lengths run from 0 to 39, so some texts are longer than the 16-byte buffer. The č on each
    // fifth text brings in the non-ASCII forms.
    texts.push_back(String(size_t(rng() % 40), Char(u'a' + i % 26)) + ((i % 5) ? u"" : u"č"));
    floats.push_back(double(rng()) / 7.0);
  }
  TBytesStream s;
  s.WriteBuffer("XY", 2);  // the writer starts at the stream's position
  {
    TWriter w(&s, 16);
    for (size_t i = 0; i < ints.size(); ++i) {
      w.WriteInteger(ints[i]);
      w.WriteString(texts[i]);
      w.WriteFloat(floats[i]);
      w.WriteBoolean(i % 2 == 0);
    }
    w.FlushBuffer();
  }
  // Taken after the flush; before it, bytes still in the writer's buffer would be missing from the
  // size.
  const Int64 end = s.Size();
  // The extra bytes give the reader something to fetch too early when it fills its buffer near the
  // end.
  s.WriteBuffer("tail", 4);
  s.SetPosition(2);
  {
    TReader r(&s, 16);
    for (size_t i = 0; i < ints.size(); ++i) {
      ASSERT_EQ(r.ReadInt64(), ints[i]);
      ASSERT_EQ(r.ReadString(), texts[i]);
      ASSERT_EQ(r.ReadFloat(), floats[i]);
      ASSERT_EQ(r.ReadBoolean(), i % 2 == 0);
    }
    // The count includes bytes already buffered but not yet consumed, so it is 4 however far the
    // reader has read ahead.
    EXPECT_EQ(r.BytesLeft(), 4);
  }
  // Checked after the reader's scope has closed, when the stream must stand where consumption
  // stopped and not where the last buffer fill did.
  EXPECT_EQ(s.Position(), end);
  char tail[4];
  s.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST(RtlFiler, LargeRawReadsAndWritesBypassTheBuffer) {
  TBytes big(100000);
  // Neighbouring bytes differ by 31, so a block displaced by a few bytes shows up in the
  // comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = Byte(i * 31);
  // The block is far larger than the 64-byte buffer and sits between two one-byte tags. If the
  // direct path ran ahead of buffered data, the first tag would land in the wrong place.
  const TBytes bytes = Written([&](TWriter& w) {
    w.WriteValue(vaList);
    w.Write(big.data(), Integer(big.size()));
    w.WriteValue(vaNull);
  }, 64);
  ASSERT_EQ(bytes.size(), big.size() + 2);
  TBytesStream s(bytes);
  TReader r(&s, 64);
  r.ReadListBegin();
  EXPECT_EQ(r.BytesLeft(), Int64(big.size()) + 1);
  TBytes back(big.size());
  r.Read(back.data(), Integer(back.size()));
  EXPECT_EQ(back, big);
  // EndOfList only looks at the tag; ReadListEnd after it still finds the tag and consumes it.
  EXPECT_TRUE(r.EndOfList());
  r.ReadListEnd();
  EXPECT_EQ(ReadErrorOf([&] { r.Read(back.data(), 1); }), std::u16string(SReadError));
}

TEST(RtlFiler, NestingStopsAtTheLimit) {
  TBytesStream s;
  TReader r(&s, 64);
  for (Integer i = 0; i < MaxFilerNesting; ++i) r.EnterNesting();
  // The refused call must leave the counter at the limit. Otherwise the single LeaveNesting below
  // would not make room for another level.
  EXPECT_EQ(ReadErrorOf([&] { r.EnterNesting(); }), std::u16string(SInvalidPropertyValue));
  EXPECT_EQ(r.Nesting(), MaxFilerNesting);
  r.LeaveNesting();
  r.EnterNesting();
  EXPECT_EQ(r.Nesting(), MaxFilerNesting);
}

TEST(RtlFiler, CountsAreCheckedAgainstTheBytesLeft) {
  TBytesStream s(B({0x02, 0xFF, 0x04, 0x00, 0x00, 0x00, 0x01, 1, 2, 3}));
  s.SetPosition(0);
  TReader r(&s, 4096);
  // The rejected count is still consumed, so the next call starts at the 04 tag.
  EXPECT_EQ(ReadErrorOf([&] { r.ReadCount(); }), std::u16string(SInvalidPropertyValue));  // -1
  // ReadCount refuses negative numbers but does not compare the count with the stream: 16777216
  // passes with 3 bytes left. Callers need CheckBytesLeft for that.
  EXPECT_EQ(r.ReadCount(), 0x01000000);
  EXPECT_EQ(r.BytesLeft(), 3);
  EXPECT_EQ(ReadErrorOf([&] { r.CheckBytesLeft(4); }), std::u16string(SReadError));
  // Exactly the remaining number is accepted; an exception here would fail the test.
  r.CheckBytesLeft(3);
}

}  // namespace
