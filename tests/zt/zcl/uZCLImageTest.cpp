/*
 * Checks how an image control gets its picture, either from a module resource chosen by extension
 * or from a named image list by index, and what it keeps when loading fails. The resource tests
 * register small PNG files built in memory, while the list tests offer an image list registry as a
 * service for as long as the test runs. A list image is loaded when the index changes, so the list
 * name has to be set first. The remaining tests cover painting on a form, which properties are
 * stored, and how PNG pictures turn into bitmaps.
 */
#include "zt/zcl/uZCLImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "ZclTestSupport.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/winapi/WinResources.h"
#include "zt/zcl/uImageListACe.h"

namespace {

using namespace zt;

// A PNG file of 3 x 2 pixels; with `alpha` its first pixel is half
// transparent red, otherwise every pixel is opaque.
rtl::TBytes PngFile(bool alpha) {
  vcl::TBitmap bitmap(3, 2);
  // Pixels are written as alpha, red, green, blue, so 0xFF0000FF is opaque blue and 0x80FF0000 is
  // red at alpha 0x80.
  vcl::TPixelBuffer pixels(3, 2, 0xFF0000FF);
  if (alpha) pixels.SetPixel(0, 0, 0x80FF0000);
  bitmap.SetPixelFormat(alpha ? vcl::pf32bit : vcl::pf24bit);
  // With the alpha format defined the PNG reports partial transparency, without it none. The
  // conversion test asserts both before it relies on them.
  if (alpha) bitmap.SetAlphaFormat(vcl::afDefined);
  bitmap.SetPixelData(pixels);
  vcl::TPngImage png;
  png.Assign(&bitmap);
  rtl::TBytesStream out;
  png.SaveToStream(&out);
  rtl::TBytes bytes = out.Bytes();
  // The stream's buffer can be larger than what was written, so it is cut to the stream's size.
  // Otherwise stray bytes would follow the PNG.
  bytes.resize(size_t(out.Size()));
  return bytes;
}

// A resource of the module for one test.
class TTestResource {
 public:
  // Type and name are kept as bare pointers and used again in the destructor, so they must outlive
  // this object; the tests pass constants and literals. The data sits in a member and so lives as
  // long as the registration.
  TTestResource(const char16_t* type, const char16_t* name, rtl::TBytes data)
      : fType(type), fName(name), fData(std::move(data)) {
    winapi::RegisterResource(fType, fName, fData);
  }
  // Unregistering keeps the resource from being found by tests that run later.
  ~TTestResource() { winapi::UnregisterResource(fType, fName); }

 private:
  const char16_t* fType;
  const char16_t* fName;
  rtl::TBytes fData;
};

TEST(ZCLImage, ResourcesLoadByExtensionIgnoringItsCase) {
  TTestResource png(winapi::RT_RCDATA, u"TestPicture", PngFile(true));
  auto image = zcltest::Make<TZCLImage>(nullptr);
  for (const char16_t* ext : {u"bmp", u"Bmp", u"BMP"}) {
    // The picture is emptied before each load, so the cast below cannot succeed on a graphic left
    // from the previous round.
    image->Picture()->Assign(nullptr);
    image->LoadFromResourceName(0, u"GRDARROW", ext);
    auto* bitmap = dynamic_cast<vcl::TBitmap*>(image->Picture()->Graphic());
    ASSERT_NE(bitmap, nullptr) << U8(ext);
    EXPECT_EQ(bitmap->Width(), 6);
    EXPECT_EQ(bitmap->Height(), 11);
  }
  for (const char16_t* ext : {u"png", u"Png", u"PNG"}) {
    image->Picture()->Assign(nullptr);
    // The resource was registered as "TestPicture", so this also shows that the case of the name
    // does not matter.
    image->LoadFromResourceName(ZRLSystem::HInstance(), u"testpicture", ext);
    auto* picture = dynamic_cast<TPNGImage*>(image->Picture()->Graphic());
    ASSERT_NE(picture, nullptr) << U8(ext);
    EXPECT_EQ(picture->Width(), 3);
  }
  try {
    // The resource exists, so the error comes from the extension alone. Its message carries both
    // the name and the extension as they were passed.
    image->LoadFromResourceName(0, u"TestPicture", u"JPG");
    ADD_FAILURE() << "no error";
  } catch (const EZCLImage& e) {
    EXPECT_EQ(Msg(e), "Neznáma prípona súboru (TestPicture JPG)");
  }
  // Missing resources: the platform's error, the picture stays.
  EXPECT_THROW(image->LoadFromResourceName(0, u"Nothing", u"BMP"), vcl::EResNotFound);
  EXPECT_THROW(image->LoadFromResourceName(0, u"Nothing", u"PNG"), vcl::EResNotFound);
  EXPECT_THROW(image->LoadFromResourceName(0, u"GRDARROW", u"PNG"), vcl::EResNotFound);  // a bitmap, no PNG
  // The PNG from the last round of the loop is still shown after four failed loads.
  EXPECT_NE(dynamic_cast<TPNGImage*>(image->Picture()->Graphic()), nullptr);
}

TEST(ZCLImage, DamagedResourcesRaiseThePicturesErrorAndKeepThePicture) {
  rtl::TBytes damaged = PngFile(true);
  // Half the file still begins as a PNG but ends too early, whereas the other resource is no PNG
  // from its first byte. Both ways of failing must leave the old picture.
  damaged.resize(damaged.size() / 2);
  TTestResource broken(winapi::RT_RCDATA, u"Broken", damaged);
  TTestResource garbage(winapi::RT_RCDATA, u"Garbage", Bytes("not a picture at all"));
  auto image = zcltest::Make<TZCLImage>(nullptr);
  image->LoadFromResourceName(0, u"GRDARROW", u"BMP");
  // This is a copy, so it cannot change along with the picture it is compared with.
  const vcl::TPixelBuffer before = image->Picture()->Bitmap()->PixelData();
  EXPECT_THROW(image->LoadFromResourceName(0, u"Broken", u"PNG"), vcl::EInvalidGraphic);
  EXPECT_THROW(image->LoadFromResourceName(0, u"Garbage", u"PNG"), vcl::EInvalidGraphic);
  EXPECT_EQ(image->Picture()->Bitmap()->PixelData(), before);
}

TEST(ZCLImage, AnImageOfARegisteredListIsShownByIndex) {
  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  zcltest::TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  auto image = zcltest::Make<TZCLImage>(nullptr);
  EXPECT_EQ(image->ImageListName(), u"");
  EXPECT_EQ(image->ImageIndex(), -1);
  // Without a list name only the index is kept.
  image->SetImageIndex(1);
  EXPECT_EQ(image->ImageIndex(), 1);
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  // Nothing was loaded, so the control still has the platform's default width of 105.
  EXPECT_EQ(image->Width(), 105);

  image->SetImageListName(u"MessageBoxTypeImagesSmall");
  image->SetImageIndex(1);  // the same index: nothing is loaded
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  image->SetImageIndex(3);
  TZCLImageList* list = registry->GetImageList(u"MessageBoxTypeImagesSmall");
  vcl::TBitmap* bitmap = image->Picture()->Bitmap();
  EXPECT_EQ(bitmap->Width(), 24);
  // AutoSize has not been set yet, but loading a list image gives the control the image's size all
  // the same.
  EXPECT_EQ(image->Width(), 24);
  EXPECT_EQ(image->Height(), 24);
  const vcl::TPixelBuffer shown = bitmap->PixelData();
  // One row through the middle is enough. Just the fully opaque pixels are compared, and the mask
  // 0xFFFFFF leaves out the alpha byte.
  for (Integer x = 0; x < 24; ++x)
    if (vcl::PixelAlpha(list->Image(3).Pixel(x, 12)) == 255) {
      EXPECT_EQ(shown.Pixel(x, 12) & 0xFFFFFF, list->Image(3).Pixel(x, 12) & 0xFFFFFF) << x;
    }
  // -1 keeps the picture; an index outside the list keeps it too.
  image->SetImageIndex(-1);
  // Setting -1 is ignored altogether: the index stays at 3 as well as the picture.
  EXPECT_EQ(image->ImageIndex(), 3);
  image->SetImageIndex(50);
  EXPECT_EQ(image->Picture()->Bitmap()->PixelData(), shown);
  // With AutoSize the control sizes itself.
  image->SetImageListName(u"ComponentImages");
  image->SetAutoSize(true);
  image->SetImageIndex(0);
  EXPECT_EQ(image->Width(), 16);
  // A list the registry does not know.
  image->SetImageListName(u"Nothing");
  // The unknown name is accepted when it is set. The error comes with the next change of index,
  // when the list is looked up.
  EXPECT_THROW(image->SetImageIndex(4), EImageListACe);
}

// Image controls on a form paint the list images they show, transparent
// parts over the form (also drawn into a PNG to look at).
TEST(ZCLImage, ImageControlsOnAFormPaintTheirListImages) {
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  zcltest::TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  auto form = zcltest::Make<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, 420, 120);
  form->SetCaption(u"Obrázky");
  form->SetColor(vcl::clWhite);
  const struct {
    const char16_t* List;
    Integer Index;
  } shown[] = {{u"MessageBoxTypeImages", 0}, {u"MessageBoxTypeImages", 3}, {u"WizardImages", 1},
               {u"ButtonImages", 4},          {u"ComponentImages", 7},      {u"SiteTopImages", 2}};
  Integer left = 8;
  for (const auto& s : shown) {
    auto* image = new TZCLImage(form.get());
    image->SetParent(form.get());
    image->SetLeft(left);
    image->SetTop(8);
    image->SetTransparent(true);
    image->SetImageListName(s.List);
    image->SetImageIndex(s.Index);
    // The width is read only after the index is set, because loading the image sizes the control.
    // A first image 32 pixels wide puts the next one at 8 + 32 + 8 = 48.
    left += image->Width() + 8;
  }
  form->Show();
  form->Update();
  vcl::Application->ProcessMessages();
  const std::filesystem::path out = std::filesystem::path(testing::TempDir()) / "zcl_images.png";
  EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(out.string())));
  // The first control's opaque pixels are the list's, its transparent ones
  // the form's white.
  vcl::TPngImage painted;
  painted.LoadFromFile(rtl::Utf8ToString(out.string()));
  // The loop below reads columns up to 8 + 31 = 39, so the painted picture must be at least 40
  // wide.
  ASSERT_GE(painted.Width(), 40);
  const vcl::TPixelBuffer& image = registry->GetImageList(u"MessageBoxTypeImages")->Image(0);
  Integer opaque = 0, transparent = 0;
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) {
      const vcl::TPixel p = image.Pixel(x, y);
      // The control stands at 8, 8 on the form, hence the shift. Turning both sides into colour
      // references leaves the alpha out of the comparison.
      const vcl::TColorRef shownColour = vcl::PixelToColorRef(painted.PixelData().Pixel(8 + x, 8 + y));
      // Pixels with an alpha between 0 and 255 mix image and form, so they are neither compared
      // nor counted.
      if (vcl::PixelAlpha(p) == 255) {
        ++opaque;
        EXPECT_EQ(shownColour, vcl::PixelToColorRef(p)) << x << "," << y;
      } else if (vcl::PixelAlpha(p) == 0) {
        ++transparent;
        EXPECT_EQ(shownColour, 0xFFFFFFu) << x << "," << y;
      }
    }
  // Without these minimums the test would also pass if the image had no opaque or no transparent
  // pixels and nothing had been compared.
  EXPECT_GT(opaque, 100);
  EXPECT_GT(transparent, 100);
}

TEST(ZCLImage, ThePictureIsStoredOnlyWhenNoListImageIsShown) {
  auto image = zcltest::Make<TZCLImage>(nullptr);
  const rtl::PPropInfo picture = rtl::GetPropInfo(image.get(), u"Picture");
  const rtl::PPropInfo index = rtl::GetPropInfo(image.get(), u"ImageIndex");
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(index, nullptr);
  ASSERT_NE(rtl::GetPropInfo(image.get(), u"ImageListName"), nullptr);
  // The index is still at its default of -1, so it need not be written, and the picture is the
  // only thing to store.
  EXPECT_TRUE(rtl::IsDefaultPropValue(image.get(), index));
  EXPECT_TRUE(rtl::IsStoredProp(image.get(), picture));
  image->SetImageListName(u"ComponentImages");
  EXPECT_TRUE(rtl::IsStoredProp(image.get(), picture));  // no index yet
  image->SetImageIndex(2);
  // List name and index together are enough to load the image again, so the index is stored in
  // place of the picture.
  EXPECT_FALSE(rtl::IsStoredProp(image.get(), picture));
  EXPECT_FALSE(rtl::IsDefaultPropValue(image.get(), index));
}

TEST(ZCLImage, APngWithAlphaBecomesABitmapBlendedOverWhiteKeepingTheAlpha) {
  TPNGImage png;
  rtl::TBytesStream in(PngFile(true));
  png.LoadFromStream(&in);
  ASSERT_EQ(png.TransparencyMode(), vcl::ptmPartial);
  vcl::TBitmap bitmap;
  bitmap.Assign(&png);
  EXPECT_EQ(bitmap.PixelFormat(), vcl::pf32bit);
  EXPECT_EQ(bitmap.AlphaFormat(), vcl::afDefined);
  EXPECT_EQ(bitmap.Width(), 3);
  // Half red over white: red stays full, green and blue half way to white.
  const vcl::TPixel first = bitmap.PixelData().Pixel(0, 0);
  EXPECT_EQ(vcl::PixelAlpha(first), 0x80);
  EXPECT_EQ((first >> 16) & 0xFF, 0xFFu);
  // Alpha 0x80 is 128, so white contributes 255 - 128 = 127 to green and blue. The tolerance of 1
  // allows for rounding.
  EXPECT_NEAR(double(first & 0xFF), 127.0, 1.0);
  // The opaque neighbour is not touched by the blending.
  EXPECT_EQ(bitmap.PixelData().Pixel(1, 0), 0xFF0000FFu);

  // Without alpha the platform converts: opaque pixels, no alpha format.
  TPNGImage opaque;
  rtl::TBytesStream in2(PngFile(false));
  opaque.LoadFromStream(&in2);
  ASSERT_EQ(opaque.TransparencyMode(), vcl::ptmNone);
  vcl::TBitmap plain;
  plain.Assign(&opaque);
  EXPECT_NE(plain.AlphaFormat(), vcl::afDefined);
  EXPECT_EQ(plain.PixelData().Pixel(0, 0), 0xFF0000FFu);
}

TEST(ZCLImage, TheFrameworksPicturesAreRegisteredForPngAndJpg) {
  // The two lookups differ in case, so the registration must be found by extension in either.
  EXPECT_EQ(vcl::TPicture::FindGraphicClass(u"png").Class(), vcl::TGraphicClass::Of<TPNGImage>().Class());
  EXPECT_EQ(vcl::TPicture::FindGraphicClass(u"JPG").Class(), vcl::TGraphicClass::Of<TZtGDIPPicture>().Class());
  const std::string file = testing::TempDir() + "zcl_image_picture.png";
  {
    const rtl::TBytes bytes = PngFile(true);
    // The file stream is a temporary, closed at the end of this statement, so the file is complete
    // before the picture reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  vcl::TPicture picture;
  picture.LoadFromFile(rtl::Utf8ToString(file));
  EXPECT_NE(dynamic_cast<TPNGImage*>(picture.Graphic()), nullptr);
  std::remove(file.c_str());
}

}  // namespace
