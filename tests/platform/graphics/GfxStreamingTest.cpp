// Pictures, graphics and image lists in the component stream: a holder of
// each written and read back compares equal; empty ones write nothing;
// foreign and damaged picture data is refused naming the property, and
// leaves the component as it was.
#include "platform/graphics/GfxStreaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxColorNames.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace vcl;

// A component with a picture and a glyph, as images and buttons hold them.
class TGsHolder : public TComponent {
  VCL_CLASS(TGsHolder, TComponent)
  explicit TGsHolder(TComponent* owner = nullptr) : TComponent(owner) {}
  // The body runs before the members are destroyed, so owned children, such as the image lists the
  // tests add, go while the picture and glyph still exist.
  ~TGsHolder() override { DestroyComponents(); }
  TPicture* Picture() const { return fPicture.get(); }
  // The setter assigns into the picture the holder already has, so a pointer obtained from
  // Picture() stays the same for the holder's life. SetGlyph works the same way.
  void SetPicture(TPicture* value) { fPicture->Assign(value); }
  TBitmap* Glyph() const { return fGlyph.get(); }
  void SetGlyph(TBitmap* value) { fGlyph->Assign(value); }

 private:
  std::unique_ptr<TPicture> fPicture = std::make_unique<TPicture>();
  std::unique_ptr<TBitmap> fGlyph = std::make_unique<TBitmap>();
};

// Each test that uses the holder calls this first, so it can run alone or in any order. The static
// makes the registration happen once, on the first call.
void RegisterGsHolder() {
  static const bool done = [] {
    rtl::RegisterPublishedClass<TGsHolder, TComponent>()
        .Property(u"Picture", &TGsHolder::Picture, &TGsHolder::SetPicture)
        .Property(u"Glyph", &TGsHolder::Glyph, &TGsHolder::SetGlyph);
    RegisterClass(TGsHolder::StaticClass());
    // The image list class is registered only if the lookup does not find it, as other code in the
    // same program may have registered it already.
    if (!GetClass(u"TImageList")) RegisterClass(TImageList::StaticClass());
    return true;
  }();
  (void)done;
}

// Both sides must be at least 2, or the red pixel at (1, 1) falls outside the bitmap. That pixel
// breaks up the plain fill, so a test can check one known point after reading back.
void FillGsBitmap(TBitmap* bitmap, Integer w, Integer h, TColor color) {
  bitmap->SetSize(w, h);
  bitmap->Canvas()->Brush()->SetColor(color);
  bitmap->Canvas()->FillRect(TRect(0, 0, w, h));
  bitmap->Canvas()->SetPixels(1, 1, clRed);
}

// Writes the whole tree under root to a fresh stream, then looks for the property among those
// written for the component called name, which may be root itself or one it owns.
bool GsWritten(TComponent* root, StringView name, StringView property) {
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, root);
  const std::vector<String> written = filertest::WrittenProperties(stream, name);
  return std::find(written.begin(), written.end(), String(property)) != written.end();
}

TEST(GfxStreaming, PicturesGlyphsAndImageListsReadBackAsTheyWereWritten) {
  RegisterGsHolder();
  struct TCase {
    const char* what;
    // Fills the picture (or leaves it empty).
    void (*fill)(TPicture*);
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in TCase.
  const TCase cases[] = {
      {"bitmap", [](TPicture* p) { FillGsBitmap(p->Bitmap(), 4, 3, clNavy); }},
      {"PNG",
       [](TPicture* p) {
         // Both the source bitmap and the PNG are gone when the lambda returns, so the picture has
         // to keep its own copy of what SetGraphic receives.
         TBitmap source;
         FillGsBitmap(&source, 5, 2, clTeal);
         TPngImage png;
         png.Assign(&source);
         p->SetGraphic(&png);
       }},
      {"empty", [](TPicture*) {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGsHolder root;
    root.SetName(u"Holder");
    c.fill(root.Picture());
    FillGsBitmap(root.Glyph(), 6, 6, clOlive);
    // The root owns the list, so it is streamed as a child and destroyed with the root.
    auto* images = new TImageList(&root);
    images->SetName(u"Images");
    TBitmap strip;
    // A strip of 32 by 16 adds two images of 16 by 16, which is why the count read back is 2.
    FillGsBitmap(&strip, 32, 16, clMaroon);
    images->Add(&strip, nullptr);
    // Starts with no name, no graphic and no child, so whatever the checks below find in it came
    // from the stream.
    TGsHolder existing;
    const filertest::TFtRoundTrip r = filertest::RoundTrip(&root, &existing);
    EXPECT_EQ(r.Fresh, r.Original);
    EXPECT_EQ(r.Existing, r.Original);
    EXPECT_EQ(r.BytesOfFresh, r.Bytes);
    EXPECT_EQ(r.BytesFromText, r.Bytes);
    EXPECT_EQ(existing.Picture()->Width(), root.Picture()->Width());
    // The empty case has no graphic on the written side, so there is no class to compare.
    if (root.Picture()->Graphic()) {
      ASSERT_NE(existing.Picture()->Graphic(), nullptr);
      // Equal sizes would not show a PNG that came back as a bitmap, so the classes are compared
      // too.
      EXPECT_EQ(existing.Picture()->Graphic()->ClassType(), root.Picture()->Graphic()->ClassType());
    }
    EXPECT_EQ(existing.Glyph()->Canvas()->Pixels(1, 1), TColor(clRed));
    // The cast gives null both when no child has that name and when the child is of another class.
    auto* readImages = dynamic_cast<TCustomImageList*>(existing.FindComponent(u"Images"));
    ASSERT_NE(readImages, nullptr);
    EXPECT_EQ(readImages->Count(), 2);
    // The property is expected exactly when there is a graphic: true for the bitmap and PNG cases,
    // false for the empty one.
    EXPECT_EQ(GsWritten(&root, u"Holder", u"Picture.Data"), root.Picture()->Graphic() != nullptr);
  }
}

TEST(GfxStreaming, EmptyPicturesAndGlyphsWriteNothingAndAnImageListAlwaysItsBitmap) {
  RegisterGsHolder();
  TGsHolder root;
  root.SetName(u"Holder");
  root.Picture()->Bitmap();  // an empty bitmap is no picture to keep
  auto* images = new TImageList(&root);
  images->SetName(u"Images");
  EXPECT_FALSE(GsWritten(&root, u"Holder", u"Picture.Data"));
  EXPECT_FALSE(GsWritten(&root, u"Holder", u"Glyph.Data"));
  EXPECT_TRUE(GsWritten(&root, u"Images", u"Bitmap"));
}

TEST(GfxStreaming, ForeignOrDamagedPictureDataIsRefusedAndChangesNothing) {
  RegisterGsHolder();
  struct TCase {
    const char* what;
    const char* property;
    // For Picture.Data the first byte is the length of the class name that follows, 05 for "TEvil"
    // and 07 for "TBitmap". Glyph.Data has no class name, as the property itself fixes the class.
    const char* hex;
  };
  const TCase cases[] = {
      // "TEvil": no registered picture format has that class.
      {"unknown class", "Picture.Data", "05544576696C424D0000"},
      // A class name longer than the block.
      {"name cut short", "Picture.Data", "20544269746D6170"},
      // "TBitmap" and bytes that are no bitmap.
      {"damaged bitmap", "Picture.Data", "07544269746D6170424D0100"},
      {"damaged glyph", "Glyph.Data", "424D00000000FFFF"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGsHolder root;
    root.SetName(u"Holder");
    // Picture and glyph start with real content, so a refused read that had already cleared or
    // replaced either could show up in the comparison at the end.
    FillGsBitmap(root.Picture()->Bitmap(), 3, 3, clNavy);
    FillGsBitmap(root.Glyph(), 2, 2, clNavy);
    const String before = filertest::DescribeTree(&root);
    const std::string text = std::string("object Holder: TGsHolder\n  ") + c.property + " = {\n    " + c.hex +
                             "}\nend\n";
    rtl::TMemoryStream stream;
    // The conversion to binary stands outside the try block: the bad bytes must pass through it
    // unnoticed and be refused only by the component reader.
    filertest::StreamFromText(text, stream);
    try {
      ReadComponentIntoRoot(&stream, &root);
      // Reached only if the read did not throw. It records the failure without leaving the loop,
      // so the state is still compared.
      ADD_FAILURE() << "read";
    } catch (const EComponentReadError& e) {
      // The message must hold the full path, such as "Holder.Picture.Data".
      EXPECT_NE(rtl::StringToUtf8(e.Message()).find(std::string("Holder.") + c.property), std::string::npos)
          << rtl::StringToUtf8(e.Message());
    }
    EXPECT_EQ(filertest::DescribeTree(&root), before);
  }
}

// A component with a colour and a plain number.
class TGsTinted : public TComponent {
  VCL_CLASS(TGsTinted, TComponent)
  explicit TGsTinted(TComponent* owner = nullptr) : TComponent(owner) {}
  TColor Tint() const { return fTint; }
  void SetTint(TColor value) { fTint = value; }
  Integer Number() const { return fNumber; }
  void SetNumber(Integer value) { fNumber = value; }

 private:
  // The starting values equal the defaults registered below. They must stay equal: a default is
  // left out of the stream, so a new object has to have it already.
  TColor fTint = clBlack;
  Integer fNumber = 0;
};

// Only Tint is registered with the colour type information. Number goes without it, and the tests
// rely on that difference for names to apply to one and not the other.
void RegisterGsTinted() {
  static const bool done = [] {
    rtl::RegisterPublishedClass<TGsTinted, TComponent>()
        .Property(u"Tint", &TGsTinted::Tint, &TGsTinted::SetTint, TypeInfoTColor())
        .Default(TColor(clBlack))
        .Property(u"Number", &TGsTinted::Number, &TGsTinted::SetNumber)
        .Default(0);
    RegisterClass(TGsTinted::StaticClass());
    return true;
  }();
  (void)done;
}

// The argument is empty or whole lines, each with its indent and line feed, because "end" is
// joined on directly.
String GsTintedText(const char16_t* properties) {
  return String(u"object Tinted: TGsTinted\n") + properties + u"end\n";
}

// A colour with a name is written by its name, any other as a number; a
// plain integer is never named. Names (in any case) and numbers read back,
// and the text and the binary form convert into each other byte for byte.
TEST(GfxStreaming, ColoursAreWrittenByTheirNamesAndReadByNameOrNumber) {
  RegisterGsTinted();
  struct TWriteCase {
    TColor tint;
    Integer number;
    const char16_t* text;
  };
  // Unnamed colours appear as signed 32-bit decimals: 0xFF0000FF is 4278190335, and less
  // 4294967296 that gives -16776961.
  const TWriteCase written[] = {
      {clRed, 0, u"  Tint = clRed\n"},
      {clBtnFace, 0, u"  Tint = clBtnFace\n"},
      {clWindowText, 0, u"  Tint = clWindowText\n"},
      {clNone, 0, u"  Tint = clNone\n"},
      {clDefault, 0, u"  Tint = clDefault\n"},
      {clLtGray, 0, u"  Tint = clSilver\n"},  // one value, two names: the first
      {0x123456, 0, u"  Tint = 1193046\n"},
      {TColor(0xFF0000FF), 0, u"  Tint = -16776961\n"},  // a system colour index without a name
      {clBlack, Integer(clRed), u"  Number = 255\n"},
      {clBlack, 0, u""},  // the default is not written
  };
  for (const TWriteCase& c : written) {
    SCOPED_TRACE(c.tint);
    TGsTinted tinted;
    tinted.SetName(u"Tinted");
    tinted.SetTint(c.tint);
    tinted.SetNumber(c.number);
    const String text = ComponentToText(&tinted);
    EXPECT_EQ(text, GsTintedText(c.text));
    TComponent* read = ComponentFromText(text, nullptr);
    auto* back = dynamic_cast<TGsTinted*>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Tint(), c.tint == clLtGray ? clSilver : c.tint);
    EXPECT_EQ(back->Number(), c.number);
    // Writing the object read back must give the same text again, so nothing drifts over repeated
    // saves.
    EXPECT_EQ(ComponentToText(back), text);
    // The component was read with no owner, so the test frees it itself.
    rtl::FreeObject(read);
  }
  struct TReadCase {
    const char16_t* text;
    bool reads;
    // Compared only in rows that read; in refused rows the exception skips the check.
    TColor tint;
  };
  // The number -16777201 is 0xFF00000F as a signed value, the same colour as clBtnFace. 4294967296
  // is 2 to the power 32, one more than 32 bits can hold.
  const TReadCase reads[] = {
      {u"  Tint = clbtnface\n", true, clBtnFace},
      {u"  Tint = CLRED\n", true, clRed},
      {u"  Tint = 255\n", true, clRed},
      {u"  Tint = -16777201\n", true, clBtnFace},
      {u"  Tint = clNoSuch\n", false, clBlack},
      {u"  Tint = 4294967296\n", false, clBlack},  // beyond a colour
      {u"  Number = clRed\n", false, clBlack},     // a plain number has no names
      {u"  Tint = 'clRed'\n", false, clBlack},
  };
  for (const TReadCase& c : reads) {
    SCOPED_TRACE(rtl::StringToUtf8(c.text));
    // Declared outside the try block so that it can be freed after either outcome; it stays null
    // when the read throws.
    TComponent* read = nullptr;
    try {
      read = ComponentFromText(GsTintedText(c.text), nullptr);
      // Getting here means nothing was thrown, so the row must be one that reads. The handler
      // checks the opposite.
      EXPECT_TRUE(c.reads);
      auto* back = dynamic_cast<TGsTinted*>(read);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->Tint(), c.tint);
    } catch (const EComponentReadError& e) {
      EXPECT_FALSE(c.reads) << rtl::StringToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"Tinted."), String::npos) << rtl::StringToUtf8(e.Message());
    }
    rtl::FreeObject(read);
  }
}

}  // namespace
