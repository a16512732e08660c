#include <gtest/gtest.h>

#include <array>

#include "base/lib/hbd/iZRLPCharBuffers.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(PCharStringBuff, CopyFitsOrIsRefusedBeforeWriting) {
  struct Case {
    const char16_t* Text;
    Integer Capacity;
    Integer Result;  // -1: EZRLTooSmallBuffer
  };
  const Case cases[] = {
      {u"VUB", 3, 3},  // exactly full: no terminating zero is needed
      {u"VUB", 8, 3}, {u"VUB", 2, -1}, {u"", 0, 0}, {u"x", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Capacity);
    std::array<Char, 8> buffer;
    buffer.fill(u'#');
    const String text = c.Text;
    if (c.Result < 0) {
      try {
        (void)ZRLPCharStringBuff::CopyStringToBuffer(text, buffer.data(), c.Capacity);
        FAIL() << "accepted";
      } catch (const EZRLTooSmallBuffer& e) {
        EXPECT_EQ(e.Message(), Format(SZRLTooSmallBuffer, {c.Capacity, Integer(text.size())}));
      }
      EXPECT_EQ(buffer[0], u'#');
    } else {
      EXPECT_EQ(ZRLPCharStringBuff::CopyStringToBuffer(text, buffer.data(), c.Capacity), c.Result);
      EXPECT_EQ(String(buffer.data(), size_t(c.Result)), text);
      EXPECT_EQ(buffer[size_t(c.Result)], u'#');  // nothing after the characters
    }
  }
  EXPECT_EQ(Format(SZRLTooSmallBuffer, {2, 3}),
            S("Buffer pre zápis reťazca je príliš malý. Veľkosť buffera je 2 znakov. "
              "Pokus o zápis 3 znakov"));
}

TEST(PCharStringBuff, BuffersThatCannotBeWrittenAreRefused) {
  std::array<Char, 4> buffer{};
  // A null buffer with room claimed, or a negative size, would be written
  // through or misread as room; neither is.
  EXPECT_THROW((void)ZRLPCharStringBuff::CopyStringToBuffer(u"VUB", nullptr, 3), EZRLInvalidBuffer);
  EXPECT_THROW((void)ZRLPCharStringBuff::CopyStringToBuffer(u"", nullptr, 3), EZRLInvalidBuffer);
  EXPECT_THROW((void)ZRLPCharStringBuff::CopyStringToBuffer(u"", buffer.data(), -1),
               EZRLInvalidBuffer);
  EXPECT_THROW((void)ZRLPCharStringBuff::CopyStringToBuffer(u"VUB", buffer.data(), -2),
               EZRLInvalidBuffer);
  EXPECT_EQ(ZRLPCharStringBuff::CopyStringToBuffer(u"", nullptr, 0), 0);
  EXPECT_THROW((void)ZRLPCharStringBuff::CopyStringToBuffer(u"VUB", nullptr, 0),
               EZRLTooSmallBuffer);
}

TEST(PCharStringBuff, MadeBuffersAreZeroFilledAndReadUpToTheZero) {
  Char* buffer = ZRLPCharStringBuff::MakeBuffer(5);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(ZRLPCharStringBuff::GetStringFormBuffer(buffer), u"");
  EXPECT_EQ(ZRLPCharStringBuff::CopyStringToBuffer(u"Áno", buffer, 5), 3);
  EXPECT_EQ(ZRLPCharStringBuff::GetStringFormBuffer(buffer), u"Áno");
  ZRLPCharStringBuff::FreeBuffer(buffer);
  EXPECT_EQ(buffer, nullptr);
  ZRLPCharStringBuff::FreeBuffer(buffer);  // null: nothing

  EXPECT_EQ(ZRLPCharStringBuff::GetStringFormBuffer(nullptr), u"");
  const Char text[] = u"RunVisual\0rest";
  EXPECT_EQ(ZRLPCharStringBuff::GetStringFormBuffer(text), u"RunVisual");
  EXPECT_THROW((void)ZRLPCharStringBuff::MakeBuffer(-1), EZRLInvalidBuffer);
  Char* empty = ZRLPCharStringBuff::MakeBuffer(0);
  EXPECT_EQ(empty[0], 0);
  ZRLPCharStringBuff::FreeBuffer(empty);
}

}  // namespace
