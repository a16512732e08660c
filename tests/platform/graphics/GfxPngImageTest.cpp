// PNG pictures: round trips of pictures made here, transparency modes, and
// damaged files.
#include <gtest/gtest.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibPng.h"
#include "platform/graphics/GfxPngImage.h"
#include "GfxTestSupport.h"

namespace {

using namespace vcl;
using gfxtest::Load;
using gfxtest::Saved;

// A small picture with every kind of pixel.
TBitmap* MakeBitmap(TBitmap& b, bool alpha) {
  b.SetSize(7, 5);
  if (alpha) {
    b.SetPixelFormat(pf32bit);
    b.SetAlphaFormat(afDefined);
  }
  // In the alpha case the alpha runs from 0 to 240 across the columns, red from 0 to 180, and
  // green from 0 to 200 down the rows; blue stays 200. Pixel (3, 2) is 0x785A64C8: alpha 120, red
  // 90, green 100, blue 200. Each pixel differs from its neighbours, so a swapped channel or row
  // shows.
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 7; ++x)
      b.ScanLine(y)[x] = (TPixel(alpha ? 40 * x : 255) << 24) | TPixel(x * 30) << 16 | TPixel(y * 50) << 8 | 200;
  return &b;
}

TEST(GfxPngImage, RoundTripOfABitmap) {
  for (const bool alpha : {false, true}) {
    TBitmap bitmap;
    MakeBitmap(bitmap, alpha);
    TPngImage png;
    png.Assign(&bitmap);
    EXPECT_EQ(png.TransparencyMode(), alpha ? ptmPartial : ptmNone);
    const rtl::TBytes bytes = Saved(png);
    TPngImage back;
    Load(back, bytes);
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(back.ColorType(), alpha ? gfxpng::kColorRGBA : gfxpng::kColorRGB);
    EXPECT_EQ(back.TransparencyMode(), alpha ? ptmPartial : ptmNone);
    // The two checks below call front() and back(), which need a list that is not empty, hence
    // ASSERT.
    ASSERT_FALSE(back.ChunkNames().empty());
    EXPECT_EQ(back.ChunkNames().front(), u"IHDR");
    EXPECT_EQ(back.ChunkNames().back(), u"IEND");
    TBitmap result;
    result.Assign(&back);
    // The comparison is exact, so colours multiplied by their alpha on the way would fail at the
    // low alphas of the left columns.
    EXPECT_TRUE(result.PixelData() == bitmap.PixelData()) << alpha;
    EXPECT_EQ(result.UsesAlpha(), alpha);
  }
}

TEST(GfxPngImage, TransparentColourOfABitmap) {
  TBitmap bitmap(3, 1);
  bitmap.ScanLine(0)[0] = ColorRefToPixel(clRed);
  bitmap.ScanLine(0)[1] = ColorRefToPixel(clFuchsia);
  bitmap.ScanLine(0)[2] = ColorRefToPixel(clBlue);
  bitmap.SetTransparentColor(clFuchsia);
  bitmap.SetTransparent(true);
  TPngImage png;
  png.Assign(&bitmap);
  EXPECT_EQ(png.TransparencyMode(), ptmBit);
  TPngImage back;
  Load(back, Saved(png));
  TBitmap target(3, 1);
  // Lime is not in the picture, so a lime middle pixel means that the fuchsia one was left
  // undrawn.
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(TRect(0, 0, 3, 1));
  target.Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(target.Canvas()->Pixels(1, 0), clLime);
  EXPECT_EQ(target.Canvas()->Pixels(2, 0), clBlue);
}

TEST(GfxPngImage, DamagedFilesGiveAClearError) {
  TBitmap bitmap;
  TPngImage png;
  png.Assign(MakeBitmap(bitmap, true));
  const rtl::TBytes good = Saved(png);
  struct TCase {
    const char* What;
    size_t Cut;        // keep this many bytes (0: all)
    size_t Flip;       // xor a byte here (0: none)
  };
  // The PNG signature takes bytes 0 to 7 and the header chunk bytes 8 to 32: its width starts at
  // 16, its height at 20, its checksum at 29. Byte 45 lies past the length and type of the next
  // chunk, in its data. Cutting 20 bytes removes the 12-byte IEND chunk and the end of the chunk
  // before it. "empty" keeps one byte because a Cut of 0 means no cut.
  const TCase cases[] = {
      {"empty", 1, 0},           {"signature only", 8, 0},    {"cut in the header", 20, 0},
      {"cut in the data", good.size() - 20, 0}, {"bad signature", 0, 1}, {"bad header checksum", 0, 29},
      {"bad data", 0, 45},
  };
  for (const TCase& c : cases) {
    rtl::TBytes bytes = good;
    if (c.Cut) bytes.resize(c.Cut);
    if (c.Flip) bytes[c.Flip] ^= 0x55;
    TPngImage target;
    // The target starts with a picture of its own, so that the width check after the failed load
    // has something to find.
    target.Assign(&png);
    try {
      Load(target, bytes);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind(u"The PNG image is damaged: ", 0), 0u) << c.What;
    }
    EXPECT_EQ(target.Width(), 7) << c.What;  // the old picture stays
  }
  // A header that announces a picture over the limit.
  rtl::TBytes huge = good;
  // The width is stored high byte first in bytes 16 to 19; the last two keep 00 07, which makes
  // 0x000F0007.
  huge[16] = 0x00;
  huge[17] = 0x0F;  // width 983047 .. (limit)
  TPngImage target;
  EXPECT_THROW(Load(target, huge), EInvalidGraphic);
}

}  // namespace
