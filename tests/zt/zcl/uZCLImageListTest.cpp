#include "zt/zcl/uZCLImageList.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"

namespace {

using namespace zt;

// The stored form of a list of `count` images written by the platform.
rtl::TBytes PlatformForm(Integer count) {
  vcl::TImageList list(8, 8);
  for (Integer i = 0; i < count; ++i) {
    vcl::TBitmap image(8, 8);
    image.Canvas()->SetPixels(i, i, vcl::clRed);
    list.Add(&image, nullptr);
  }
  rtl::TBytesStream out;
  list.WriteData(&out);
  rtl::TBytes bytes = out.Bytes();
  bytes.resize(size_t(out.Size()));
  return bytes;
}

rtl::TBytes Written(vcl::TCustomImageList& list) {
  rtl::TBytesStream out;
  list.WriteData(&out);
  EXPECT_EQ(out.Position(), out.Size());  // where the platform's writing left it
  rtl::TBytes bytes = out.Bytes();
  bytes.resize(size_t(out.Size()));
  return bytes;
}

TEST(ZCLImageList, BytesSixToEightOfTheLoadedFormAreWrittenBack) {
  rtl::TBytes form = PlatformForm(3);
  ASSERT_GE(form.size(), 19u);
  form[6] = 0xA1;
  form[7] = 0xB2;
  form[8] = 0x07;  // the growth the platform reads: 7
  rtl::TBytesStream in(form);
  TZCLImageList list;
  list.ReadData(&in);
  EXPECT_EQ(in.Position(), in.Size());  // where the platform's reading left it
  EXPECT_EQ(list.VariablePiece(), B({0xA1, 0xB2, 0x07}));
  EXPECT_EQ(list.Count(), 3);
  const rtl::TBytes saved = Written(list);
  // The platform alone writes its own capacity there; the list restores the
  // loaded bytes and nothing else.
  vcl::TImageList plain;
  rtl::TBytesStream again(form);
  plain.ReadData(&again);
  rtl::TBytes expected = Written(plain);
  ASSERT_EQ(saved.size(), expected.size());
  EXPECT_NE(expected[6], 0xA1);
  expected[6] = 0xA1;
  expected[7] = 0xB2;
  expected[8] = 0x07;
  EXPECT_EQ(saved, expected);
}

TEST(ZCLImageList, AListNeverLoadedOrLoadedFromAShortStreamWritesAsThePlatform) {
  TZCLImageList fresh(8, 8);
  vcl::TBitmap image(8, 8);
  fresh.Add(&image, nullptr);
  vcl::TImageList plain(8, 8);
  plain.Add(&image, nullptr);
  EXPECT_EQ(Written(fresh), Written(plain));

  // 18 bytes: nothing is remembered (the platform refuses the data).
  rtl::TBytes shortForm = PlatformForm(0);
  shortForm.resize(18);
  rtl::TBytesStream in(shortForm);
  EXPECT_THROW(fresh.ReadData(&in), vcl::EInvalidGraphic);
  EXPECT_TRUE(fresh.VariablePiece().empty());
  EXPECT_EQ(Written(fresh), Written(plain));
}

}  // namespace
