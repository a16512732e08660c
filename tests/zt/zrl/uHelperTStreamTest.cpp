#include "zt/zrl/uHelperTStream.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uZRLMemoryStream.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// The bytes each writer puts on the stream.
TEST(StreamHelper, RecordBytes) {
  struct Case {
    const char* Name;
    std::function<void(TStreamHelper&)> Put;
    TBytes Expected;
  };
  const Case cases[] = {
      {"empty wide", [](TStreamHelper& h) { h.PutWideText(u""); }, B({0, 0, 0, 0})},
      {"wide Ab", [](TStreamHelper& h) { h.PutWideText(u"Ab"); }, B({2, 0, 0, 0, 'A', 0, 'b', 0})},
      {"wide surrogate pair",  // counted in code units
       [](TStreamHelper& h) { h.PutWideText(u"\U0001F600"); },
       B({2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE})},
      {"utf8 ab", [](TStreamHelper& h) { h.PutUTF8Text(u"ab"); }, B({2, 0, 0, 0, 'a', 'b'})},
      {"utf8 empty", [](TStreamHelper& h) { h.PutUTF8Text(u""); }, B({0, 0, 0, 0})},
      {"utf8 z-caron, no BOM", [](TStreamHelper& h) { h.PutUTF8Text(S("ž")); },
       B({2, 0, 0, 0, 0xC5, 0xBE})},
      {"raw utf8 as it stands",
       [](TStreamHelper& h) { h.PutRawUTF8Text(RawByteString("\xC5\xBE!", 65001)); },
       B({3, 0, 0, 0, 0xC5, 0xBE, '!'})},
      {"raw 1250 converted to utf8",
       [](TStreamHelper& h) { h.PutRawUTF8Text(RawByteString("\x9E", 1250)); },
       B({2, 0, 0, 0, 0xC5, 0xBE})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TZRLMemoryStream s;
    TStreamHelper h(s);
    c.Put(h);
    EXPECT_EQ(s.ToBytes(), c.Expected);
  }
}

// Reading records from given bytes: the text, or a read error, and how far
// the stream was read.
TEST(StreamHelper, ReadingRecords) {
  struct Case {
    const char* Name;
    TBytes Bytes;
    bool Wide;
    const char* Expected;  // UTF-8; null: EReadError
    Int64 Position;        // after a successful read
  };
  const Case cases[] = {
      {"wide -1: empty, nothing more read", B({0xFF, 0xFF, 0xFF, 0xFF, 'A', 0}), true, "", 4},
      {"wide 0", B({0, 0, 0, 0, 'A', 0}), true, "", 4},
      {"wide Ab", B({2, 0, 0, 0, 'A', 0, 'b', 0, 'c', 0}), true, "Ab", 8},
      {"wide cut short", B({2, 0, 0, 0, 'A', 0, 'b'}), true, nullptr, 0},
      {"wide length cut short", B({2, 0, 0}), true, nullptr, 0},
      {"wide absurd count", B({0xFF, 0xFF, 0xFF, 0x7F, 'A', 0}), true, nullptr, 0},
      {"utf8 negative: empty", B({0xFE, 0xFF, 0xFF, 0xFF, 'a'}), false, "", 4},
      {"utf8 z-caron", B({2, 0, 0, 0, 0xC5, 0xBE}), false, "ž", 6},
      {"utf8 ill-formed", B({1, 0, 0, 0, 0xC5}), false, "\xEF\xBF\xBD", 5},
      {"utf8 cut short", B({3, 0, 0, 0, 'a'}), false, nullptr, 0},
      {"utf8 absurd length", B({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), false, nullptr, 0},
      {"empty stream", B({}), false, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TZRLMemoryStream s(c.Bytes);
    TStreamHelper h(s);
    if (!c.Expected) {
      try {
        c.Wide ? h.GetWideText() : h.GetUTF8Text();
        ADD_FAILURE() << "no exception";
      } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error");
      }
      continue;
    }
    EXPECT_EQ(c.Wide ? h.GetWideText() : h.GetUTF8Text(), S(c.Expected));
    EXPECT_EQ(s.Position(), c.Position);
  }

  TZRLMemoryStream s(B({2, 0, 0, 0, 0xC5, 0xBE}));
  const RawByteString raw = TStreamHelper(s).GetRawUTF8Text();
  EXPECT_EQ(raw.CodePage(), 65001);
  EXPECT_EQ(raw.Bytes(), "\xC5\xBE");
}

// A source without an end of its own, as a device is (its size 0, its
// position never moving), that delivers a record claiming 64 MiB and then
// as many bytes as are asked for: the length is refused before any of them
// is read.
class TDeviceLikeStream : public TStream {
 public:
  Int64 Delivered = 0;
  Integer Read(void* buffer, Integer count) override {
    auto* p = static_cast<Byte*>(buffer);
    for (Integer i = 0; i < count; ++i, ++Delivered) p[i] = Delivered == 3 ? 0x04 : Delivered < 4 ? 0 : 'x';
    return count;
  }
  Integer Write(const void*, Integer) override { return 0; }
  Int64 Seek(Int64, TSeekOrigin) override { return 0; }
};

TEST(StreamHelper, ALengthADeviceReportsIsRefusedBeforeItsBytesAreRead) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "utf8");
    TDeviceLikeStream device;
    TStreamHelper h(device);
    EXPECT_THROW(wide ? h.GetWideText() : h.GetUTF8Text(), EReadError);
    EXPECT_EQ(device.Delivered, 4);
  }
}

// Several records one after another come back in order, including texts
// longer than one read step.
TEST(StreamHelper, RecordsRoundTrip) {
  const String longText(200000, u'ä');
  const String slovak = S("Žltý kôň úpel ďábelské ódy 😀");
  TZRLMemoryStream s;
  TStreamHelper h(s);
  h.PutWideText(slovak);
  h.PutUTF8Text(slovak);
  h.PutWideText(longText);
  h.PutUTF8Text(longText);
  h.PutWideText(u"");
  h.PutUTF8Text(u"end");
  s.SetPosition(0);
  EXPECT_EQ(h.GetWideText(), slovak);
  EXPECT_EQ(h.GetUTF8Text(), slovak);
  EXPECT_EQ(h.GetWideText(), longText);
  EXPECT_EQ(h.GetUTF8Text(), longText);
  EXPECT_EQ(h.GetWideText(), u"");
  EXPECT_EQ(h.GetUTF8Text(), u"end");
  EXPECT_EQ(s.Position(), s.Size());
}

}  // namespace
