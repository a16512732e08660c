/*
 * Checks how pictures are recognised by their first bytes or by a class name, and how the matching
 * graphic object is created and loaded. Streams are always examined from their start, wherever the
 * caller left them, and the caller's position is restored on success, on an unknown type and on a
 * load error. The tests therefore move each stream off its start before a call and compare the
 * position afterwards. Valid picture data is produced by saving small bitmaps rather than being
 * stored in the tests.
 */
#include "zt/zcl/iZCLGraphic.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxMetafile.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlClasses.h"
#include "zt/zcl/uZCLImage.h"

namespace {

using namespace zt;
using GT = ZCLGraphic::TGraphicType;

// One row of the signature table: the complete stream content and the type it must be recognised
// as.
struct TSignatureCase {
  const char* name;
  rtl::TBytes bytes;
  GT type;
};

// The stream tests, each on its own, as a bit set in the order gif, bmp,
// jpg, png, ico, emf.
int StreamTestBits(rtl::TStream* s) {
  // Every test runs, even after one has matched, so overlapping signatures show up as several
  // bits. A PNG start, for example, gives 8.
  return (ZCLGraphic::IsItGif(s) ? 1 : 0) | (ZCLGraphic::IsItBmp(s) ? 2 : 0) |
         (ZCLGraphic::IsItJpg(s) ? 4 : 0) | (ZCLGraphic::IsItPng(s) ? 8 : 0) |
         (ZCLGraphic::IsItIco(s) ? 16 : 0) | (ZCLGraphic::IsItEmf(s) ? 32 : 0);
}

// The stream's buffer can be longer than what was written, so the copy is cut to Size(). Otherwise
// unused bytes would follow the picture.
rtl::TBytes SavedGraphic(vcl::TGraphic& graphic) {
  rtl::TBytesStream out;
  graphic.SaveToStream(&out);
  rtl::TBytes bytes = out.Bytes();
  bytes.resize(size_t(out.Size()));
  return bytes;
}

TEST(ZCLGraphic, DetectsTypeBySignatureAndKeepsThePosition) {
  // The cases sit on the shortest length each signature needs: four bytes for GIF and icon, two
  // for BMP and for 01 00. PNG is recognised by bytes 1 to 3 alone, so any first byte passes,
  // while "PNG!" fails because its letters begin at byte 0.
  const TSignatureCase cases[] = {
      {"empty", {}, GT::gtUnknown},
      {"one byte", B({0x47}), GT::gtUnknown},
      {"GIF8 exactly", B({0x47, 0x49, 0x46, 0x38}), GT::gtGif},
      {"GIF87a", Bytes("GIF87a"), GT::gtGif},
      {"GIF cut short", Bytes("GIF"), GT::gtUnknown},
      {"BM exactly", Bytes("BM"), GT::gtBmp},
      {"bitmap header", B({0x42, 0x4D, 0x36, 0, 0, 0}), GT::gtBmp},
      {"JPEG start", B({0xFF, 0xD8, 0xFF, 0xE0}), GT::gtJpg},
      {"FF alone", B({0xFF}), GT::gtUnknown},
      {"PNG file start", B({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A}), GT::gtPng},
      {"PNG after any first byte", B({0x00, 0x50, 0x4E, 0x47}), GT::gtPng},
      {"PNG cut after two letters", B({0x89, 0x50, 0x4E}), GT::gtUnknown},
      {"PNG at position 0 only", Bytes("PNG!"), GT::gtUnknown},
      {"icon", B({0x00, 0x00, 0x01, 0x00, 0x01, 0x00}), GT::gtIco},
      {"icon cut short", B({0x00, 0x00, 0x01}), GT::gtUnknown},
      {"cursor", B({0x00, 0x00, 0x02, 0x00}), GT::gtUnknown},
      {"01 00 exactly", B({0x01, 0x00}), GT::gtEmf},
      {"01 00 then anything", B({0x01, 0x00, 0x00, 0x00, 0x6C}), GT::gtEmf},
      {"01 alone", B({0x01}), GT::gtUnknown},
      {"text", Bytes("hello"), GT::gtUnknown},
      {"GIF wins over later tests", B({0x47, 0x49, 0x46, 0x38, 0x4E, 0x47}), GT::gtGif},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A buffer of exactly the case's size, so a read past the end shows
    // under the address sanitizer.
    rtl::TBytesStream stream(c.bytes);
    // A position in the middle tells reading from the start apart from reading onward. For
    // "GIF87a" it is 3, where the remaining "87a" would match nothing. Streams of no or one byte
    // stay at 0.
    const rtl::Int64 middle = rtl::Int64(c.bytes.size() / 2);
    stream.SetPosition(middle);
    EXPECT_EQ(ZCLGraphic::GetImageGraphicType(&stream), c.type);
    EXPECT_EQ(stream.Position(), middle);
    EXPECT_EQ(ZCLGraphic::IsItImage(&stream), c.type != GT::gtUnknown);
    const int bits = StreamTestBits(&stream);
    EXPECT_EQ(stream.Position(), middle);
    // bits & -bits keeps the lowest set bit, which is the first test that held. For PNG that is 8,
    // equal to 1 << (4 - 1), so the enum values must keep the order of the bits in StreamTestBits.
    if (c.type == GT::gtUnknown)
      EXPECT_EQ(bits, 0);
    else  // the detected type is the first test that holds
      EXPECT_EQ(bits & -bits, 1 << (int(c.type) - 1));
    EXPECT_EQ(ZCLGraphic::IsItIco(c.bytes), c.type == GT::gtIco);
  }
}

TEST(ZCLGraphic, ClassNamesAreExactAndCaseSensitive) {
  // The names are compared as they stand: "TPNGImage" is known, while "TPngImage", a lower-case
  // spelling or a trailing space gives gtUnknown. Two names lead to gtJpg.
  const std::pair<const char16_t*, GT> cases[] = {
      {u"TGIFImage", GT::gtGif},      {u"TBitmap", GT::gtBmp},     {u"TJPEGImage", GT::gtJpg},
      {u"TZtGDIPPicture", GT::gtJpg}, {u"TPNGImage", GT::gtPng},   {u"TIcon", GT::gtIco},
      {u"TMetafile", GT::gtEmf},      {u"TPngImage", GT::gtUnknown}, {u"tbitmap", GT::gtUnknown},
      {u"TBitmap ", GT::gtUnknown},   {u"", GT::gtUnknown},        {u"TGraphic", GT::gtUnknown},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(U8(name));
    EXPECT_EQ(ZCLGraphic::GetImageGraphicType(name), type);
  }
}

TEST(ZCLGraphic, NewGraphicMakesThePictureClassOfEachType) {
  // An unknown type or name gives a null pointer and no exception, so callers have to test the
  // result before using it.
  EXPECT_EQ(ZCLGraphic::NewGraphic(GT::gtUnknown), nullptr);
  EXPECT_NE(dynamic_cast<vcl::TBitmap*>(ZCLGraphic::NewGraphic(GT::gtBmp).get()), nullptr);
  EXPECT_NE(dynamic_cast<TZtGDIPPicture*>(ZCLGraphic::NewGraphic(u"TJPEGImage").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPNGImage*>(ZCLGraphic::NewGraphic(GT::gtPng).get()), nullptr);
  EXPECT_NE(dynamic_cast<vcl::TIcon*>(ZCLGraphic::NewGraphic(u"TIcon").get()), nullptr);
  EXPECT_EQ(ZCLGraphic::NewGraphic(u"TJpegImage"), nullptr);
  EXPECT_NE(dynamic_cast<vcl::TGIFImage*>(ZCLGraphic::NewGraphic(GT::gtGif).get()), nullptr);
  // A metafile picture is made (empty); only reading one is refused.
  auto metafile = ZCLGraphic::NewGraphic(u"TMetafile");
  ASSERT_NE(dynamic_cast<vcl::TMetafile*>(metafile.get()), nullptr);
  EXPECT_TRUE(metafile->Empty());
}

TEST(ZCLGraphic, GifStreamsLoadAndEmfStreamsAreRefusedOnlyWhenRead) {
  // Width and height differ so that swapped dimensions would be noticed.
  vcl::TBitmap source(3, 2);
  source.Canvas()->Brush()->SetColor(vcl::clTeal);
  source.Canvas()->FillRect(vcl::TRect(0, 0, 3, 2));
  vcl::TGIFImage gif;
  gif.Assign(&source);
  rtl::TBytesStream gifStream(SavedGraphic(gif));
  // Loading at position 2 succeeds only if the reader goes back to byte 0 first, and the caller
  // still finds the stream at 2.
  gifStream.SetPosition(2);
  auto loaded = ZCLGraphic::NewGraphic(&gifStream, true);
  ASSERT_NE(dynamic_cast<vcl::TGIFImage*>(loaded.get()), nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(gifStream.Position(), 2);

  rtl::TBytesStream emf(rtl::TBytes{0x01, 0x00, 0x00, 0x00, 0x6C, 0x00});
  emf.SetPosition(3);
  // With false the stream is used only to find the type, so the metafile object is created. With
  // true the same stream must be read, and that is where EMF is refused.
  auto unread = ZCLGraphic::NewGraphic(&emf, false);
  ASSERT_NE(dynamic_cast<vcl::TMetafile*>(unread.get()), nullptr);
  EXPECT_EQ(emf.Position(), 3);
  try {
    ZCLGraphic::NewGraphic(&emf, true);
    ADD_FAILURE() << "an EMF stream was read";
  } catch (const EZCLGraphic& e) {
    EXPECT_EQ(e.Message(), u"Obrázky typu EMF nie je možné načítať.");
  }
  EXPECT_EQ(emf.Position(), 3);
}

TEST(ZCLGraphic, NewGraphicFromStreamLoadsFromTheStartAndKeepsThePosition) {
  vcl::TBitmap source(3, 2);
  const rtl::TBytes bmp = SavedGraphic(source);
  vcl::TPngImage png;
  png.Assign(&source);
  const rtl::TBytes pngBytes = SavedGraphic(png);

  rtl::TBytesStream bmpStream(bmp);
  bmpStream.SetPosition(5);
  auto loaded = ZCLGraphic::NewGraphic(&bmpStream, true);
  ASSERT_NE(dynamic_cast<vcl::TBitmap*>(loaded.get()), nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(bmpStream.Position(), 5);

  rtl::TBytesStream pngStream(pngBytes);
  // At the end of the stream there is nothing left to read, so both the detection and the later
  // load depend on going back to the start.
  pngStream.SetPosition(pngStream.Size());
  auto empty = ZCLGraphic::NewGraphic(&pngStream, false);
  ASSERT_NE(dynamic_cast<TPNGImage*>(empty.get()), nullptr);
  EXPECT_TRUE(empty->Empty());
  EXPECT_EQ(pngStream.Position(), pngStream.Size());
  // The same stream can be used again at once, because the previous call put its position back.
  EXPECT_EQ(ZCLGraphic::NewGraphic(&pngStream, true)->Width(), 3);

  // Content without a known signature is not an error even when loading is asked for: the result
  // is null and the position stays.
  rtl::TBytesStream unknown(Bytes("plain text"));
  unknown.SetPosition(3);
  EXPECT_EQ(ZCLGraphic::NewGraphic(&unknown, true), nullptr);
  EXPECT_EQ(unknown.Position(), 3);
}

TEST(ZCLGraphic, LoadErrorsPassOnWithThePositionRestored) {
  // A bitmap signature over damaged data, and a GIF the platform cannot load.
  for (const rtl::TBytes& bytes : {Bytes("BM damaged bitmap"), Bytes("GIF89a......")}) {
    // Both contents pass the signature test, so the failure comes from the loader, after the
    // stream has been moved. The position must be restored on that path too.
    rtl::TBytesStream stream(bytes);
    stream.SetPosition(4);
    EXPECT_THROW(ZCLGraphic::NewGraphic(&stream, true), rtl::Exception);
    EXPECT_EQ(stream.Position(), 4);
  }
}

TEST(ZCLGraphic, NullStreamIsAnAssertionNamingTheUnit) {
  const rtl::String text = AssertionText([] { ZCLGraphic::NewGraphic(nullptr, true); });
  EXPECT_NE(text.find(u"iZCLGraphic.cpp"), rtl::String::npos) << U8(text);
  // The casts pick the stream overload, since a bare nullptr could also stand for other parameter
  // types.
  EXPECT_NE(AssertionText([] { ZCLGraphic::IsItPng(static_cast<rtl::TStream*>(nullptr)); }),
            u"(no assertion)");
  EXPECT_NE(AssertionText([] { ZCLGraphic::GetImageGraphicType(static_cast<rtl::TStream*>(nullptr)); }),
            u"(no assertion)");
}

}  // namespace
