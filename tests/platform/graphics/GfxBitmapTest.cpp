// Bitmaps: size, pixel formats, transparency when drawn, BMP files.
#include <gtest/gtest.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxDib.h"

namespace {

using namespace vcl;

// Follows one pixel through the formats. ScanLine gives alpha, red, green, blue from the high byte
// down, while TColor has blue above green above red, so 0x112233 reads back as 0x332211.
TEST(GfxBitmap, SizeAndFormats) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(3, 2);
  EXPECT_EQ(b.Canvas()->Pixels(2, 1), clWhite);  // new pixels are white
  b.ScanLine(0)[0] = 0x80112233;
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), TColor(0x332211));
  // Two rows have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(b.ScanLine(0)[0], 0x80112233u);  // 32 bits keep the alpha
  b.SetPixelFormat(pf24bit);
  EXPECT_EQ(b.ScanLine(0)[0], 0xFF112233u);  // the others do not
  b.SetMonochrome(true);
  // The dark pixel turns black and the untouched white one stays white, both with full alpha.
  EXPECT_EQ(b.ScanLine(0)[0], 0xFF000000u);
  EXPECT_EQ(b.ScanLine(0)[1], 0xFFFFFFFFu);
  b.SetSize(-5, 2);
  EXPECT_TRUE(b.Empty());
  // Each side fits an Integer, but the product is 2 to the power of 40 pixels, so the size must be
  // refused rather than overflow.
  EXPECT_THROW(b.SetSize(1 << 20, 1 << 20), EInvalidGraphicOperation);
}

TEST(GfxBitmap, TransparentAndAlphaDraws) {
  // A 2 x 2 picture: red, fuchsia / blue, half-transparent green.
  TBitmap picture(2, 2);
  picture.ScanLine(0)[0] = ColorRefToPixel(0x0000FF);
  picture.ScanLine(0)[1] = ColorRefToPixel(0xFF00FF);
  picture.ScanLine(1)[0] = ColorRefToPixel(0xFF0000);
  picture.ScanLine(1)[1] = ColorRefToPixel(0x00FF00, 0x80);
  struct TCase {
    const char* What;
    void (*Set)(TBitmap&);
    TColor Expected[4];  // after drawing on white
  };
  // Each case changes one copy of the picture, and the expected colours run row by row from the
  // top left.
  const TCase cases[] = {
      {"opaque", [](TBitmap&) {}, {clRed, clFuchsia, clBlue, clLime}},
      {"transparent fuchsia", [](TBitmap& b) {
         b.SetTransparent(true);
         b.SetTransparentColor(clFuchsia);
       },
       {clRed, clWhite, clBlue, clLime}},
      {"transparent colour of the bottom-left pixel", [](TBitmap& b) { b.SetTransparent(true); },
       {clRed, clFuchsia, clWhite, clLime}},
      {"alpha", [](TBitmap& b) {
         b.SetPixelFormat(pf32bit);
         // Alpha 0x80 is 128, so white shows through the green with weight 127: red and blue
         // become 0x7F and green stays 0xFF.
         b.SetAlphaFormat(afDefined);
       },
       {clRed, clFuchsia, clBlue, TColor(0x7FFF7F)}},
      {"alpha ignored", [](TBitmap& b) { b.SetPixelFormat(pf32bit); }, {clRed, clFuchsia, clBlue, clLime}},
  };
  for (const TCase& c : cases) {
    TBitmap source;
    // A fresh copy for each case keeps one case's settings out of the next.
    source.Assign(&picture);
    c.Set(source);
    TBitmap target(2, 2);
    target.Canvas()->Draw(0, 0, &source);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(target.Canvas()->Pixels(i % 2, i / 2), c.Expected[i]) << c.What << " pixel " << i;
  }
  // Stretched twice the size keeps the transparency of each pixel.
  TBitmap source;
  source.Assign(&picture);
  // Fuchsia is not the bottom-left pixel, so blue surviving below shows that the explicit colour
  // is used. Setting it also leaves the mode at tmFixed, as the last check expects.
  source.SetTransparentColor(clFuchsia);
  source.SetTransparent(true);
  TBitmap target(4, 4);
  target.Canvas()->StretchDraw(TRect(0, 0, 4, 4), &source);
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clRed);
  // At double size, target pixel (3, 1) comes from source pixel (1, 0), the fuchsia one, so the
  // white background remains.
  EXPECT_EQ(target.Canvas()->Pixels(3, 1), clWhite);
  EXPECT_EQ(target.Canvas()->Pixels(0, 3), clBlue);
  EXPECT_EQ(source.TransparentMode(), tmFixed);
}

TEST(GfxBitmap, BmpFilesRoundTrip) {
  for (const TPixelFormat format : {pf24bit, pf32bit}) {
    TBitmap b(5, 3);
    b.SetPixelFormat(format);
    // The pixels differ by row and column, so swapped rows, columns or channels would show. The
    // largest products, 160 and 140, still fit a byte. Five 3-byte pixels make 15 bytes, so the
    // 24-bit rows also need padding.
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < 5; ++x) b.ScanLine(y)[x] = TPixel(0xFF000000u | (x * 40) << 16 | (y * 70) << 8 | 17);
    // One translucent pixel proves that the 32-bit file carries alpha, and loading it must then
    // report afDefined.
    if (format == pf32bit) b.ScanLine(2)[4] = 0x40102030;
    rtl::TBytesStream stream;
    b.SaveToStream(&stream);
    // Saving leaves the stream at its end, so it must be rewound before loading.
    stream.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(&stream);
    EXPECT_EQ(c.PixelFormat(), format);
    EXPECT_TRUE(c.PixelData() == b.PixelData()) << int(format);
    EXPECT_EQ(c.AlphaFormat(), format == pf32bit ? afDefined : afIgnored);
  }
}

TEST(GfxBitmap, DibVariantsAndDamage) {
  // A 2 x 2 bottom-up 1-bit bitmap with a two-colour palette.
  const std::vector<std::uint8_t> mono = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,                // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,   // info header
      8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 255, 0,  255, 255, 255, 0,                               // palette: red, white
      0x40, 0, 0, 0,  0x80, 0, 0, 0};                                // rows: bottom "01", top "10"
  TPixelBuffer pixels;
  gfxdib::TDibInfo info;
  gfxdib::DecodeBmp(mono.data(), mono.size(), 1 << 20, pixels, info);
  EXPECT_EQ(info.BitCount, 1);
  // Rows are stored bottom first, so the top row comes from 0x80: its bits 1 and 0 select white,
  // then red.
  EXPECT_EQ(PixelToColorRef(pixels.Pixel(0, 0)), 0xFFFFFFu);
  EXPECT_EQ(PixelToColorRef(pixels.Pixel(1, 0)), 0x0000FFu);
  EXPECT_EQ(PixelToColorRef(pixels.Pixel(0, 1)), 0x0000FFu);
  EXPECT_EQ(PixelToColorRef(pixels.Pixel(1, 1)), 0xFFFFFFu);

  struct TCase {
    const char* What;
    size_t Offset;
    std::uint8_t Value;
    size_t Length;
  };
  // Each case changes one byte of the good file, shortens it, or both. The truncated case writes
  // back the 'B' already there, so its length alone is at fault.
  const TCase damaged[] = {
      {"signature", 0, 'X', mono.size()},
      {"truncated pixels", 0, 'B', mono.size() - 3},
      {"bit count 3", 28, 3, mono.size()},
      {"RLE compression", 30, 1, mono.size()},
      {"palette of 300 colours", 46, 0x2C, mono.size()},
      {"huge width", 21, 0x7F, mono.size()},
      {"pixel offset beyond the file", 10, 200, mono.size()},
  };
  for (const TCase& c : damaged) {
    std::vector<std::uint8_t> bytes = mono;
    bytes[c.Offset] = c.Value;
    // The colour count spans two bytes: 0x2C plus 1 times 256 gives 300, more than a 1-bit picture
    // can use.
    if (c.Offset == 46) bytes[47] = 1;
    bytes.resize(c.Length);
    EXPECT_THROW(gfxdib::DecodeBmp(bytes.data(), bytes.size(), 1 << 20, pixels, info), EInvalidGraphic) << c.What;
  }
  // A picture over the limit is refused before its pixels exist.
  std::vector<std::uint8_t> big = mono;
  // The picture becomes 4096 x 2, or 8192 pixels, against a limit of 1000. The file is also too
  // short for it, so looking for "limit" in the message shows which check came first.
  big[18] = 0;
  big[19] = 0x10;  // width 4096
  try {
    gfxdib::DecodeBmp(big.data(), big.size(), 1000, pixels, info);
    ADD_FAILURE();
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find(u"limit"), String::npos);
  }
}

}  // namespace
