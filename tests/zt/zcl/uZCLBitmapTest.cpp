/*
 * Checks the conversions between icons and bitmaps: pixels and alpha must survive the way there
 * and back, a bitmap without alpha gets its mask from its transparent colour, and empty or null
 * input is handled by kind.
 */
#include "zt/zcl/uZCLBitmap.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using namespace zt;

vcl::TPixelBuffer IconPixels() {
  vcl::TPixelBuffer pixels(4, 3, 0x00000000);
  pixels.SetPixel(0, 0, 0xFF112233);
  // A half-transparent pixel fails any conversion that reduces alpha to a mere on or off mask.
  pixels.SetPixel(1, 0, 0x80445566);  // half transparent
  pixels.SetPixel(3, 2, 0xFFFFFFFF);
  return pixels;
}

TEST(ZtBitmap, IconsAndBitmapsConvertBothWaysKeepingTheMask) {
  vcl::TIcon icon;
  icon.SetPixelData(IconPixels());
  vcl::TBitmap bitmap;
  TZtBitmap::ConvertIconToBitmap(&icon, &bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), vcl::pf32bit);
  EXPECT_EQ(bitmap.PixelData(), IconPixels());
  vcl::TIcon back;
  TZtBitmap::ConvertBitmapToIcon(&bitmap, &back);
  EXPECT_EQ(back.PixelData(), IconPixels());

  // A bitmap without alpha: its transparent colour is the mask.
  vcl::TBitmap plain(2, 1);
  plain.Canvas()->SetPixels(0, 0, vcl::clRed);
  plain.Canvas()->SetPixels(1, 0, vcl::clLime);
  plain.SetTransparentColor(vcl::clLime);
  // The icon still holds the 4 x 3 picture from before, so this also shows that the old contents
  // are replaced.
  TZtBitmap::ConvertBitmapToIcon(&plain, &back);
  EXPECT_EQ(vcl::PixelAlpha(back.PixelData().Pixel(0, 0)), 255);
  EXPECT_EQ(vcl::PixelAlpha(back.PixelData().Pixel(1, 0)), 0);
}

TEST(ZtBitmap, NothingToConvertIsAnErrorOnlyForAnIcon) {
  TZtBitmap bitmap;
  vcl::TIcon icon;
  icon.SetPixelData(IconPixels());
  bitmap.ConvertToIcon(&icon);  // an empty bitmap leaves the icon alone
  EXPECT_EQ(icon.PixelData(), IconPixels());
  vcl::TIcon empty;
  EXPECT_THROW(bitmap.ConvertFromIcon(&empty), rtl::EOSError);
  // A null icon trips an assertion, while an empty one raises EOSError.
  EXPECT_NE(AssertionText([&] { bitmap.ConvertFromIcon(nullptr); }), u"(no assertion)");
}

}  // namespace
