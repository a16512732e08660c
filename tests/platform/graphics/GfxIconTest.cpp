// Icons: the system icons drawn by us, icon files.
#include <gtest/gtest.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxIcon.h"

#include "GfxTestSupport.h"

namespace {

using namespace vcl;

TEST(GfxIcon, SystemIcons) {
  struct TCase {
    Integer Id;
    const char* Name;
    TColorRef Centre;  // the colour at the middle of the picture
  };
  const TCase cases[] = {
      {IDI_HAND, "hand", 0xFFFFFF},          // the white cross
      {IDI_EXCLAMATION, "exclamation", 0x202020},
      {IDI_ASTERISK, "asterisk", 0xFFFFFF},   // the "i"
      {IDI_QUESTION, "question", 0},          // checked below
  };
  TBitmap sheet(4 * 36, 36);
  for (size_t i = 0; i < 4; ++i) {
    const TCase& c = cases[i];
    TIcon icon;
    icon.LoadSystemIcon(c.Id);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 32);
    const TPixelBuffer& p = icon.PixelData();
    EXPECT_EQ(PixelAlpha(p.Pixel(0, 0)), 0) << c.Name;  // the corners are transparent
    EXPECT_EQ(PixelAlpha(p.Pixel(16, 16)), 255) << c.Name;
    if (c.Centre) {
      EXPECT_EQ(PixelToColorRef(p.Pixel(16, 16)), c.Centre) << c.Name;
    }
    sheet.Canvas()->Draw(Integer(i) * 36 + 2, 2, &icon);
  }
  // The question mark is white on blue: both show on the disc.
  TIcon question;
  question.LoadSystemIcon(IDI_QUESTION);
  int white = 0, blue = 0;
  for (TPixel px : question.PixelData().Data()) {
    if ((px & 0xFF) > 0xE0 && ((px >> 8) & 0xFF) > 0xE0 && ((px >> 16) & 0xFF) > 0xE0) ++white;
    if ((px >> 24) == 255 && (px & 0xFF) > 0xB0 && ((px >> 16) & 0xFF) < 0x50) ++blue;
  }
  EXPECT_GT(white, 30);
  EXPECT_GT(blue, 300);
  EXPECT_EQ(sheet.Canvas()->Pixels(0, 0), clWhite);
  gfxtest::Look(sheet.PixelData(), "system-icons");
  TIcon unknown;
  EXPECT_THROW(unknown.LoadSystemIcon(12345), EInvalidGraphicOperation);
}

TEST(GfxIcon, IconFilesRoundTripAndDamage) {
  TIcon icon;
  icon.LoadSystemIcon(IDI_HAND);
  rtl::TBytesStream stream;
  icon.SaveToStream(&stream);
  rtl::TBytes bytes = stream.Bytes();
  bytes.resize(size_t(stream.Size()));
  rtl::TBytesStream in(bytes);
  TIcon back;
  back.LoadFromStream(&in);
  EXPECT_TRUE(back.PixelData() == icon.PixelData());
  EXPECT_THROW(back.SetWidth(16), EInvalidGraphicOperation);
  // A bitmap takes the icon with its alpha.
  TBitmap bitmap;
  bitmap.Assign(&icon);
  EXPECT_TRUE(bitmap.UsesAlpha());
  EXPECT_TRUE(bitmap.PixelData() == icon.PixelData());

  for (const size_t cut : {size_t(3), size_t(10), size_t(30), bytes.size() - 200}) {
    rtl::TBytes damaged = bytes;
    damaged.resize(cut);
    rtl::TBytesStream s(damaged);
    TIcon target;
    EXPECT_THROW(target.LoadFromStream(&s), EInvalidGraphic) << cut;
  }
}

}  // namespace
