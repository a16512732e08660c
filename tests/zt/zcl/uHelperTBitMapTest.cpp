/*
 * Checks copying one image of an image list into a bitmap, which takes the image's size and a
 * fixed transparent colour. The first test finds the list by name through a registered service,
 * then compares pixels with the list's own image. The second passes the list directly and covers
 * indexes at and beyond its ends.
 */
#include "zt/zcl/uHelperTBitMap.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZclTestSupport.h"
#include "zt/zcl/uImageListACe.h"

namespace {

using namespace zt;

TEST(BitmapHelper, AnImageOfARegisteredListWithClFuchsiaTransparent) {
  vcl::TBitmap bitmap(3, 3);
  const vcl::TPixelBuffer before = bitmap.PixelData();
  // Without a registry nothing happens.
  TBitmapHelper::LoadFromImageList(&bitmap, u"ButtonImages", 1);
  EXPECT_EQ(bitmap.PixelData(), before);

  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  // Declared after registry, so it is destroyed first and the registry outlives its registration.
  zcltest::TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  try {
    TBitmapHelper::LoadFromImageList(&bitmap, u"Nothing", 0);
    ADD_FAILURE() << "no error";
  } catch (const EImageListACe& e) {
    EXPECT_EQ(Msg(e), "ImageList s menom 'Nothing' neexistuje");
  }
  TBitmapHelper::LoadFromImageList(&bitmap, u"MessageBoxTypeImages", 2);
  TZCLImageList* list = registry->GetImageList(u"MessageBoxTypeImages");
  // ASSERT rather than EXPECT: the loop below reads 32 x 32 pixels, and the bitmap started as 3 x
  // 3.
  ASSERT_EQ(bitmap.Width(), 32);
  ASSERT_EQ(bitmap.Height(), 32);
  EXPECT_TRUE(bitmap.Transparent());
  EXPECT_EQ(bitmap.TransparentMode(), vcl::tmFixed);
  EXPECT_EQ(bitmap.TransparentColor(), vcl::clFuchsia);
  // The image over clFuchsia: opaque pixels as the list holds them, the
  // transparent ones fuchsia.
  const vcl::TPixelBuffer& image = list->Image(2);
  // Without these flags, an image with no transparent or no opaque pixels would pass unchecked.
  // Pixels of alpha 1 to 254 are not compared.
  bool sawTransparent = false, sawOpaque = false;
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) {
      const vcl::TPixel p = image.Pixel(x, y);
      if (vcl::PixelAlpha(p) == 0) {
        sawTransparent = true;
        EXPECT_EQ(bitmap.PixelData().Pixel(x, y) & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
      } else if (vcl::PixelAlpha(p) == 255) {
        sawOpaque = true;
        EXPECT_EQ(bitmap.PixelData().Pixel(x, y) & 0xFFFFFF, p & 0xFFFFFF) << x << "," << y;
      }
    }
  EXPECT_TRUE(sawTransparent && sawOpaque);
}

TEST(BitmapHelper, AnIndexOutsideTheListLeavesTheBitmapAlone) {
  vcl::TImageList list(4, 4);
  vcl::TBitmap image(8, 4);
  list.Add(&image, nullptr);
  // An 8 pixel wide bitmap cut into 4 pixel images gives 2, so the valid indexes are 0 and 1.
  ASSERT_EQ(list.Count(), 2);
  for (const Integer index : {2, -1}) {
    vcl::TBitmap bitmap(3, 5);
    TBitmapHelper::AssignFromImageList(&bitmap, &list, index, vcl::clRed);
    EXPECT_EQ(bitmap.Width(), 3) << index;
    EXPECT_FALSE(bitmap.Transparent()) << index;
  }
  vcl::TBitmap bitmap(3, 5);
  TBitmapHelper::AssignFromImageList(&bitmap, nullptr, 0, vcl::clRed);
  EXPECT_EQ(bitmap.Width(), 3);
  // The last valid index does change the width from 3 to 4, so the unchanged widths above mean
  // something.
  TBitmapHelper::AssignFromImageList(&bitmap, &list, 1, vcl::clRed);
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.TransparentColor(), vcl::clRed);
}

}  // namespace
