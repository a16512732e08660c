// GIF pictures: files written by hand (interlaced, with a transparent
// colour, a frame smaller than the screen, a local colour table, a second
// frame) read back to the right pixels; pictures saved here read back
// unchanged; damaged and oversized files give a clear error.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "GfxTestSupport.h"

namespace {

using namespace vcl;
using gfxtest::Load;
using gfxtest::Saved;

// The four colours of the hand-written files: red, green, blue, white.
constexpr std::uint8_t kGifFixturePalette[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
constexpr TPixel kGifFixtureColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// A GIF file of one (or two) frames of 2-bit colour indexes, its LZW data
// written as literal codes with a clear code after every two, so that the
// code width stays 3 bits.
struct TGifFixtureFile {
  int ScreenWidth = 4, ScreenHeight = 4;
  int Left = 0, Top = 0, Width = 4, Height = 4;
  bool Interlaced = false;
  bool LocalTable = false;  // the frame's own table (the colours reversed)
  int Transparent = -1;
  std::vector<int> Indexes;  // Width * Height, row by row
  bool SecondFrame = false;

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    auto le16 = [&](int v) {
      b.push_back(std::uint8_t(v & 0xFF));
      b.push_back(std::uint8_t(v >> 8));
    };
    le16(ScreenWidth);
    le16(ScreenHeight);
    b.push_back(0x91);  // a global table of 4 colours
    b.push_back(0);
    b.push_back(0);
    b.insert(b.end(), kGifFixturePalette, kGifFixturePalette + 12);
    if (Transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 0x04, 0x01, 0, 0, std::uint8_t(Transparent), 0});
    Frame(b, le16);
    if (SecondFrame) Frame(b, le16);
    b.push_back(0x3B);
    return b;
  }

  template <class F>
  void Frame(std::vector<std::uint8_t>& b, F& le16) const {
    b.push_back(0x2C);
    le16(Left);
    le16(Top);
    le16(Width);
    le16(Height);
    b.push_back(std::uint8_t((Interlaced ? 0x40 : 0) | (LocalTable ? 0x81 : 0)));
    if (LocalTable)
      for (int i = 3; i >= 0; --i) b.insert(b.end(), kGifFixturePalette + i * 3, kGifFixturePalette + i * 3 + 3);
    // The rows in file order.
    std::vector<int> rows;
    if (Interlaced) {
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < Height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2) rows.push_back(y);
    } else {
      for (int y = 0; y < Height; ++y) rows.push_back(y);
    }
    std::vector<int> codes = {4};
    int sinceClear = 0;
    for (int y : rows)
      for (int x = 0; x < Width; ++x) {
        if (sinceClear == 2) {
          codes.push_back(4);
          sinceClear = 0;
        }
        codes.push_back(Indexes[size_t(y * Width + x)]);
        ++sinceClear;
      }
    codes.push_back(5);
    std::vector<std::uint8_t> data;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
      acc |= unsigned(c) << bits;
      bits += 3;
      while (bits >= 8) {
        data.push_back(std::uint8_t(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    }
    if (bits > 0) data.push_back(std::uint8_t(acc & 0xFF));
    b.push_back(2);  // the minimum code size
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t n = std::min<size_t>(255, data.size() - at);
      b.push_back(std::uint8_t(n));
      b.insert(b.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    b.push_back(0);
  }
};

rtl::TBytes GifFixtureBytes(const TGifFixtureFile& f) {
  const std::vector<std::uint8_t> v = f.Bytes();
  return rtl::TBytes(v.begin(), v.end());
}

TEST(GfxGifImage, ReadsTheFirstFrameOnItsScreen) {
  // Row y holds the colour y everywhere but in column y, which holds 3 - y.
  std::vector<int> rows(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) rows[size_t(y * 4 + x)] = x == y ? 3 - y : y;
  struct TCase {
    const char* Name;
    TGifFixtureFile File;
  };
  TGifFixtureFile plain;
  plain.Indexes = rows;
  TGifFixtureFile interlaced = plain;
  interlaced.Interlaced = true;
  TGifFixtureFile animated = plain;
  animated.SecondFrame = true;
  for (const TCase& c : {TCase{"plain", plain}, TCase{"interlaced", interlaced}, TCase{"two frames", animated}}) {
    SCOPED_TRACE(c.Name);
    TGIFImage gif;
    Load(gif, GifFixtureBytes(c.File));
    ASSERT_EQ(gif.Width(), 4);
    ASSERT_EQ(gif.Height(), 4);
    EXPECT_FALSE(gif.Transparent());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(gif.PixelData().Pixel(x, y), kGifFixtureColours[rows[size_t(y * 4 + x)]]) << x << "," << y;
  }
}

TEST(GfxGifImage, TransparencyLocalTableAndAFrameSmallerThanTheScreen) {
  TGifFixtureFile f;
  f.ScreenWidth = 6;
  f.ScreenHeight = 5;
  f.Left = 1;
  f.Top = 2;
  f.Width = 2;
  f.Height = 2;
  f.LocalTable = true;
  f.Transparent = 1;
  f.Indexes = {0, 1, 2, 3};
  TGIFImage gif;
  Load(gif, GifFixtureBytes(f));
  ASSERT_EQ(gif.Width(), 6);
  ASSERT_EQ(gif.Height(), 5);
  EXPECT_TRUE(gif.Transparent());
  const TPixelBuffer& p = gif.PixelData();
  // The local table is the global one reversed: 0 white, 2 green, 3 red;
  // index 1 is the transparent one.
  EXPECT_EQ(p.Pixel(1, 2), kGifFixtureColours[3]);
  EXPECT_EQ(p.Pixel(2, 2) >> 24, 0u);
  EXPECT_EQ(p.Pixel(1, 3), kGifFixtureColours[1]);
  EXPECT_EQ(p.Pixel(2, 3), kGifFixtureColours[0]);
  // Outside the frame the screen is transparent.
  for (const TPoint& at : {TPoint(0, 0), TPoint(5, 4), TPoint(3, 2), TPoint(1, 1)}) EXPECT_EQ(p.Pixel(at.X, at.Y) >> 24, 0u);

  // Drawn over lime, the transparent pixels show the lime.
  TBitmap target(6, 5);
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(TRect(0, 0, 6, 5));
  target.Canvas()->Draw(0, 0, &gif);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clLime);
  EXPECT_EQ(target.Canvas()->Pixels(2, 2), clLime);
  EXPECT_EQ(target.Canvas()->Pixels(1, 2), clWhite);
}

TEST(GfxGifImage, SavedPicturesReadBackAndLoadedFilesAreWrittenUnchanged) {
  TBitmap bitmap(5, 3);
  bitmap.Canvas()->Brush()->SetColor(clNavy);
  bitmap.Canvas()->FillRect(TRect(0, 0, 5, 3));
  bitmap.Canvas()->SetPixels(4, 2, clYellow);
  bitmap.SetTransparentColor(clNavy);
  bitmap.SetTransparent(true);
  TGIFImage gif;
  gif.Assign(&bitmap);
  EXPECT_TRUE(gif.Transparent());
  const rtl::TBytes bytes = Saved(gif);
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  TGIFImage back;
  Load(back, bytes);
  EXPECT_EQ(back.Width(), 5);
  EXPECT_EQ(back.Height(), 3);
  EXPECT_TRUE(back.Transparent());
  EXPECT_EQ(back.PixelData().Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(back.PixelData().Pixel(4, 2), 0xFFFFFF00u);
  EXPECT_EQ(Saved(back), bytes);

  // The picture through a bitmap keeps its alpha.
  TBitmap again;
  again.Assign(&back);
  EXPECT_TRUE(again.UsesAlpha());

  // A TPicture finds the class by extension and by content.
  EXPECT_EQ(TPicture::FindGraphicClass(u"GIF").Class(), TGIFImage::StaticClass());
  rtl::TBytesStream stream(bytes);
  TPicture picture;
  picture.LoadFromStream(&stream);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassType(), TGIFImage::StaticClass());
}

TEST(GfxGifImage, RefusesDamagedOversizedAndTooColourfulPictures) {
  TGifFixtureFile good;
  good.Indexes = std::vector<int>(16, 2);
  const rtl::TBytes whole = GifFixtureBytes(good);
  struct TCase {
    const char* Name;
    rtl::TBytes Bytes;
  };
  const TCase damaged[] = {
      {"signature only", rtl::TBytes{'G', 'I', 'F', '8', '9', 'a'}},
      {"cut in the picture", rtl::TBytes(whole.begin(), whole.begin() + 30)},
      {"no picture", [&] {
         rtl::TBytes b(whole.begin(), whole.begin() + 25);
         b.push_back(0x3B);
         return b;
       }()},
      {"not a GIF", rtl::TBytes{'P', 'N', 'G', 0, 0, 0, 0, 0}},
  };
  for (const TCase& c : damaged) {
    SCOPED_TRACE(c.Name);
    TGIFImage gif;
    Load(gif, whole);
    try {
      Load(gif, c.Bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind(u"The GIF image is damaged: ", 0), 0u) << rtl::StringToUtf8(e.Message());
    }
    // The picture keeps what it had.
    EXPECT_EQ(gif.Width(), 4);
  }

  // A screen over the pixel limit is refused before its pixels exist.
  TGifFixtureFile huge = good;
  huge.ScreenWidth = 60000;
  huge.ScreenHeight = 60000;
  TGraphicsSettings settings = GraphicsSettings();
  const TGraphicsSettings saved = settings;
  settings.MaxImagePixels = 1000;
  SetGraphicsSettings(settings);
  TGIFImage big;
  EXPECT_THROW(Load(big, GifFixtureBytes(huge)), EInvalidGraphic);
  SetGraphicsSettings(saved);

  // 257 opaque colours do not fit a GIF; 256 do.
  TBitmap many(257, 1);
  for (int x = 0; x < 257; ++x) many.Canvas()->SetPixels(x, 0, TColor(RGB(Byte(x), Byte(x / 2), 7)));
  TGIFImage colourful;
  colourful.Assign(&many);
  EXPECT_THROW(Saved(colourful), EInvalidGraphicOperation);
  many.SetWidth(256);
  colourful.Assign(&many);
  TGIFImage fits;
  Load(fits, Saved(colourful));
  EXPECT_EQ(fits.PixelData().Pixel(255, 0) & 0xFFFFFF, (255u << 16) | (127u << 8) | 7u);

  TGIFImage empty;
  EXPECT_THROW(Saved(empty), EInvalidGraphicOperation);
}

}  // namespace
