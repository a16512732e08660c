// Pictures: the format registry, loading by extension and by content.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/graphics/GfxJpegImage.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zcl/uZCLImage.h"

namespace {

using namespace vcl;

// A picture class of a test, registered for a while.
class TTestGraphic : public TBitmap {
  // Adds no behaviour of its own. What counts is that its class differs from TBitmap's, so a
  // lookup that returns it can be told from one that finds a platform format.
  VCL_CLASS(TTestGraphic, TBitmap)
  TTestGraphic() = default;
};

// The process id keeps test runs going on at the same time from sharing a file. The extension goes
// in as given, so "JPG" makes a name in upper case and the load must find the class regardless of
// case.
String TempName(const char* ext) {
  return rtl::Utf8ToString("/tmp/plavex-picture-" + std::to_string(getpid()) + "." + ext);
}

// The framework registers pictures of its own for PNG and JPG at start-up
// (zt/zcl/uZCLImage.h); the platform's formats are checked without them.
class TPlatformFormatsOnly {
 public:
  TPlatformFormatsOnly() { zt::FinalizeZCLImage(); }
  // Registering again in the destructor means that a test which leaves early at a failed ASSERT
  // still gives the formats back to the tests after it.
  ~TPlatformFormatsOnly() { zt::InitializeZCLImage(); }
  // A copy would have a destructor too and would register the framework's formats a second time.
  TPlatformFormatsOnly(const TPlatformFormatsOnly&) = delete;
  TPlatformFormatsOnly& operator=(const TPlatformFormatsOnly&) = delete;
};

TEST(GfxPicture, FormatsByExtensionAndContent) {
  TPlatformFormatsOnly platformOnly;
  EXPECT_EQ(TPicture::FindGraphicClass(u"PNG").Class(), TPngImage::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass(u".jpeg").Class(), TJPEGImage::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass(u"bmp").Class(), TBitmap::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass(u"ico").Class(), TIcon::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass(u"gif").Class(), TGIFImage::StaticClass());
  // An extension without a class gives an empty reference here; loading by name, further down,
  // turns the same case into an exception.
  EXPECT_EQ(TPicture::FindGraphicClass(u"emf").Class(), nullptr);

  TBitmap source(4, 3);
  source.Canvas()->Brush()->SetColor(clNavy);
  source.Canvas()->FillRect(TRect(0, 0, 4, 3));
  struct TCase {
    const char* Ext;
    TPersistentClass Class;
  };
  const TCase cases[] = {{"png", TPngImage::StaticClass()},
                         {"JPG", TJPEGImage::StaticClass()},
                         {"bmp", TBitmap::StaticClass()}};
  for (const TCase& c : cases) {
    const String name = TempName(c.Ext);
    {
      TPicture picture;
      TGraphic* g = TGraphicClass(c.Class).Create();
      g->Assign(&source);
      picture.SetGraphic(g);
      // The picture must hold a copy of its own: this graphic is gone before the save that still
      // needs its pixels.
      delete g;
      picture.SaveToFile(name);
    }
    TPicture byName;
    byName.LoadFromFile(name);
    ASSERT_NE(byName.Graphic(), nullptr);
    EXPECT_EQ(byName.Graphic()->ClassType(), c.Class) << c.Ext;
    EXPECT_EQ(byName.Width(), 4);
    rtl::TFileStream file(name, rtl::fmOpenRead);
    TPicture byContent;
    // The picture is handed a stream and no extension, so the class has to come from the first
    // bytes of the file.
    byContent.LoadFromStream(&file);
    EXPECT_EQ(byContent.Graphic()->ClassType(), c.Class) << c.Ext;
    unlink(rtl::StringToUtf8(name).c_str());
  }

  TPicture picture;
  try {
    picture.LoadFromFile(u"/tmp/picture.emf");
    ADD_FAILURE();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), u"Unknown picture file extension (.emf)");
  }
  // A GIF signature with no screen or frame behind it: the load must fail and must not leave a
  // half-read graphic in the picture.
  rtl::TBytesStream junk(rtl::TBytes{'G', 'I', 'F', '8', '9', 'a'});
  EXPECT_THROW(picture.LoadFromStream(&junk), EInvalidGraphic);
  EXPECT_EQ(picture.Graphic(), nullptr);

  // A registration of an extension wins over the earlier one, until it goes.
  TPicture::RegisterFileFormat(u"PNG", u"Test pictures", TGraphicClass::Of<TTestGraphic>());
  EXPECT_EQ(TPicture::FindGraphicClass(u"png").Class(), TTestGraphic::StaticClass());
  TPicture::UnregisterGraphicClass(TGraphicClass::Of<TTestGraphic>());
  EXPECT_EQ(TPicture::FindGraphicClass(u"png").Class(), TPngImage::StaticClass());
}

TEST(GfxPicture, GraphicsOfTheirOwnClass) {
  TPicture picture;
  int changes = 0;
  struct TCounter {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter{&changes};
  picture.SetOnChange(rtl::MethodOf<&TCounter::Changed>(&counter));
  // Asking an empty picture for its bitmap creates one, which counts as the first change; asking
  // again below returns the same object.
  TBitmap* bitmap = picture.Bitmap();
  EXPECT_EQ(changes, 1);
  bitmap->SetSize(5, 5);
  EXPECT_EQ(changes, 2);  // the graphic's changes reach the picture
  EXPECT_EQ(picture.Bitmap(), bitmap);
  TIcon* icon = picture.Icon();  // replaces the bitmap
  EXPECT_EQ(picture.Graphic(), icon);
  TPicture copy;
  copy.Assign(&picture);
  // Assign makes a second graphic of the same class, so the two pictures never share one object.
  EXPECT_NE(copy.Graphic(), picture.Graphic());
  EXPECT_EQ(copy.Graphic()->ClassType(), TIcon::StaticClass());
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Graphic(), nullptr);
  EXPECT_THROW(copy.SaveToFile(TempName("bmp")), EInvalidGraphicOperation);
}

}  // namespace
