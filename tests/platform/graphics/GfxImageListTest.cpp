// Image lists: adding with a mask colour, drawing by index, change links,
// the binary form.
#include <gtest/gtest.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxImageList.h"

namespace {

using namespace vcl;

// A strip of `count` 4 x 4 images: image i is a frame of fuchsia around a
// 2 x 2 square of colour i.
const TColor kColors[] = {clRed, clLime, clBlue, clYellow};

void MakeStrip(TBitmap& b, Integer count) {
  b.SetSize(4 * count, 4);
  b.Canvas()->Brush()->SetColor(clFuchsia);
  b.Canvas()->FillRect(TRect(0, 0, b.Width(), 4));
  for (Integer i = 0; i < count; ++i) {
    b.Canvas()->Brush()->SetColor(kColors[i]);
    b.Canvas()->FillRect(rtl::Bounds(i * 4 + 1, 1, 2, 2));
  }
}

struct TCounter {
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

TEST(GfxImageList, AddMaskedAndDrawByIndex) {
  TImageList list(4, 4);
  TBitmap strip;
  MakeStrip(strip, 3);
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 3);
  TBitmap one;
  MakeStrip(one, 1);
  EXPECT_EQ(list.AddMasked(&one, clFuchsia), 3);
  TBitmap empty;
  EXPECT_EQ(list.AddMasked(&empty, clFuchsia), -1);

  TBitmap target(8, 4);
  target.Canvas()->Brush()->SetColor(clGray);
  target.Canvas()->FillRect(TRect(0, 0, 8, 4));
  list.Draw(target.Canvas(), 0, 0, 2);
  list.Draw(target.Canvas(), 4, 0, 1, false);  // disabled: grey
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), clGray);  // the mask colour is transparent
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clBlue);
  const TColorRef disabled = ColorToRGB(target.Canvas()->Pixels(5, 1));
  EXPECT_EQ(disabled & 0xFF, (disabled >> 8) & 0xFF);
  EXPECT_NE(disabled, 0x00FF00u);
  list.Draw(target.Canvas(), 0, 0, 7);  // an index outside draws nothing
  EXPECT_THROW(list.Delete(7), EInvalidGraphicOperation);

  // GetBitmap on fuchsia, as the framework's bitmaps take images.
  TBitmap image(4, 4);
  image.Canvas()->Brush()->SetColor(clFuchsia);
  image.Canvas()->FillRect(TRect(0, 0, 4, 4));
  EXPECT_TRUE(list.GetBitmap(0, &image));
  EXPECT_EQ(image.Canvas()->Pixels(0, 0), clFuchsia);
  EXPECT_EQ(image.Canvas()->Pixels(2, 2), clRed);
  EXPECT_FALSE(list.GetBitmap(4, &image));

  // A mask bitmap: white is transparent.
  TBitmap mask(4, 4);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(TRect(0, 0, 4, 2));
  list.Replace(3, &one, &mask);
  EXPECT_EQ(PixelAlpha(list.Image(3).Pixel(0, 0)), 255);
  EXPECT_EQ(PixelAlpha(list.Image(3).Pixel(0, 3)), 0);
  list.Move(3, 0);
  EXPECT_EQ(PixelAlpha(list.Image(0).Pixel(0, 3)), 0);
  // A new size empties the list.
  list.SetSize(8, 8);
  EXPECT_EQ(list.Count(), 0);
}

TEST(GfxImageList, ChangeLinks) {
  TCounter heard;
  auto list = std::make_unique<TImageList>(4, 4);
  TChangeLink link;
  link.SetOnChange(rtl::MethodOf<&TCounter::Changed>(&heard));
  list->RegisterChanges(&link);
  EXPECT_EQ(link.Sender(), list.get());
  TBitmap strip;
  MakeStrip(strip, 2);
  list->AddMasked(&strip, clFuchsia);
  EXPECT_EQ(heard.Count, 1);
  list->BeginUpdate();
  list->Delete(0);
  list->Delete(0);
  EXPECT_EQ(heard.Count, 1);
  list->EndUpdate();
  EXPECT_EQ(heard.Count, 2);  // once after the update
  {
    TChangeLink other;
    list->RegisterChanges(&other);
  }  // a freed link leaves the list
  list->Clear();                   // nothing to clear: no change
  list->AddMasked(&strip, clFuchsia);
  EXPECT_EQ(heard.Count, 3);
  list.reset();
  EXPECT_EQ(link.Sender(), nullptr);  // the list let go of its link
}

TEST(GfxImageList, BinaryFormRoundTrip) {
  TImageList list(4, 4);
  TBitmap strip;
  MakeStrip(strip, 3);
  list.AddMasked(&strip, clFuchsia);
  list.SetBkColor(clWindow);
  rtl::TBytesStream stream;
  list.WriteData(&stream);
  rtl::TBytes bytes = stream.Bytes();
  bytes.resize(size_t(stream.Size()));
  ASSERT_GE(bytes.size(), 28u);
  EXPECT_EQ(bytes[0], 'I');
  EXPECT_EQ(bytes[4], 3);  // count
  EXPECT_EQ(bytes[6], 4);  // capacity: rounded up to the growth of 4
  rtl::TBytesStream in(bytes);
  TImageList back;
  back.ReadData(&in);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Width(), 4);
  EXPECT_EQ(back.BkColor(), clWindow);
  for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(back.Image(i) == list.Image(i)) << i;
  EXPECT_EQ(in.Position(), in.Size());

  rtl::TBytes damaged = bytes;
  damaged.resize(40);
  rtl::TBytesStream bad(damaged);
  EXPECT_THROW(back.ReadData(&bad), rtl::Exception);
  EXPECT_EQ(back.Count(), 3);  // the list stays as it was
}

}  // namespace
