// JPEG pictures: files made here decode back to (nearly) their pixels, a
// loaded file is written back unchanged, damaged files give a clear error.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxJpegImage.h"
#include "GfxTestSupport.h"

namespace {

using namespace vcl;
using gfxtest::Load;
using gfxtest::Saved;

// Four flat quarters, which JPEG keeps well.
void MakeQuarters(TBitmap& b) {
  b.SetSize(32, 32);
  const TColor colors[4] = {clRed, clLime, clBlue, clYellow};
  for (int q = 0; q < 4; ++q) {
    b.Canvas()->Brush()->SetColor(colors[q]);
    b.Canvas()->FillRect(rtl::Bounds((q % 2) * 16, (q / 2) * 16, 16, 16));
  }
}

int Distance(TColorRef a, TColorRef b) {
  return std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
         std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
}

TEST(GfxJpegImage, DecodesWhatItEncoded) {
  TBitmap bitmap;
  MakeQuarters(bitmap);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  jpeg.SetCompressionQuality(95);
  const rtl::TBytes bytes = Saved(jpeg);
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  TJPEGImage back;
  Load(back, bytes);
  EXPECT_EQ(back.Width(), 32);
  EXPECT_EQ(back.Height(), 32);
  EXPECT_FALSE(back.Grayscale());
  TBitmap result;
  result.Assign(&back);
  const TPoint centres[4] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
  for (const TPoint& p : centres)
    EXPECT_LE(Distance(ColorToRGB(result.Canvas()->Pixels(p.X, p.Y)), ColorToRGB(bitmap.Canvas()->Pixels(p.X, p.Y))),
              12)
        << p.X << "," << p.Y;
  // Written back unchanged while the pixels are the loaded ones.
  EXPECT_EQ(Saved(back), bytes);
  // In grey.
  jpeg.SetGrayscale(true);
  TJPEGImage grey;
  Load(grey, Saved(jpeg));
  EXPECT_TRUE(grey.Grayscale());
  // The size follows the pixels only.
  EXPECT_THROW(grey.SetWidth(5), EInvalidGraphicOperation);
}

TEST(GfxJpegImage, DamagedFilesGiveAClearError) {
  TBitmap bitmap;
  MakeQuarters(bitmap);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  const rtl::TBytes good = Saved(jpeg);
  struct TCase {
    const char* What;
    size_t Cut;
    size_t Flip;
  };
  const TCase cases[] = {
      {"start marker only", 2, 0},
      {"cut in the header", 40, 0},
      {"no start marker", 0, 1},
      {"bad marker", 0, 3},
  };
  for (const TCase& c : cases) {
    rtl::TBytes bytes = good;
    if (c.Cut) bytes.resize(c.Cut);
    if (c.Flip) bytes[c.Flip] ^= 0xFF;
    TJPEGImage target;
    try {
      Load(target, bytes);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind(u"The JPEG image is damaged: ", 0), 0u) << c.What;
    }
    EXPECT_TRUE(target.Empty());
  }
  // Data that ends in the middle of the pixels is read as far as it goes.
  rtl::TBytes cut = good;
  cut.resize(good.size() - 30);
  TJPEGImage partial;
  Load(partial, cut);
  EXPECT_EQ(partial.Width(), 32);
}

}  // namespace
