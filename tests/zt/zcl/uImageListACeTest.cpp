#include "zt/zcl/uImageListACe.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "platform/styles/StyleImageAssets.h"

namespace {

using namespace zt;

// A registry started on its own (no context).
IPtr<TZtImageListACe> StartedRegistry() {
  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  EXPECT_TRUE(registry->Init(nullptr));
  return registry;
}

// The pixels of image `index` of a list filled from `resource` as the
// module holds it.
vcl::TPixelBuffer ResourceImage(const char16_t* resource, Integer width, Integer height, Integer index) {
  vcl::TImageList list(width, height);
  vcl::LoadImageListFromResource(&list, resource);
  return list.Image(index);
}

TEST(ImageListRegistry, TheFiftyEightStandardListsHaveTheirNamesSizesAndCounts) {
  const IPtr<TZtImageListACe> registry = StartedRegistry();
  EXPECT_EQ(registry->ImageListCount(), 58);
  // Rows of the table that are easy to get wrong: the first and last, the
  // widest, the two navigator lists, the one whose resource is spelt apart.
  const struct {
    const char16_t* Name;
    Integer Glyphs, Width, Height, Images;
  } rows[] = {
      {u"ComponentImages", 1, 16, 16, 42},
      {u"ButtonImages", 2, 40, 20, 30},
      {u"RestrictionSharings2020", 4, 340, 58, 3},
      {u"DBNavigatorImages", 2, 28, 13, 11},
      {u"DBNavigatorImages2020", 4, 64, 16, 12},
      {u"MultigridInplaceEditorStyleImages", 3, 13, 14, 12},
      {u"SiteTopImages", 4, 120, 30, 5},
      {u"EMailsImages", 1, 14, 16, 3},
      {u"GridIndicators", 1, 9, 7, 14},
      {u"QueryUncompleteConditions", 1, 16, 16, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(U8(row.Name));
    TZCLImageList* list = registry->GetImageList(row.Name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(registry->GetGlyphCount(row.Name), row.Glyphs);
    EXPECT_EQ(list->Width(), row.Width);
    EXPECT_EQ(list->Height(), row.Height);
    EXPECT_EQ(list->Count(), row.Images);
  }
  // Every standard list loads from its bitmap, in the table's sizes.
  for (const vcl::TStandardImageList& standard : vcl::StandardImageLists()) {
    SCOPED_TRACE(U8(standard.Name));
    TZCLImageList* list = registry->GetImageList(standard.Name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), standard.Images);
    EXPECT_EQ(list->Width(), standard.Width);
    EXPECT_EQ(list->Height(), standard.Height);
    EXPECT_EQ(registry->GetGlyphCount(standard.Name), standard.Glyphs);
  }
  // Pictures cut from the bitmap left to right, clFuchsia transparent.
  EXPECT_EQ(registry->GetImageList(u"ButtonImages")->Image(3), ResourceImage(u"ButtonImages", 40, 20, 3));
  registry->Dispose();
}

TEST(ImageListRegistry, NamesIgnoreCaseAndOnlyTheListLookupTrimsThem) {
  const IPtr<TZtImageListACe> registry = StartedRegistry();
  TZCLImageList* buttons = registry->GetImageList(u"ButtonImages");
  EXPECT_EQ(registry->GetImageList(u"buttonimages"), buttons);
  EXPECT_EQ(registry->GetImageList(u"  ButtonImages "), buttons);
  EXPECT_TRUE(registry->ImageListExists(u"BUTTONIMAGES"));
  EXPECT_FALSE(registry->ImageListExists(u" ButtonImages "));
  EXPECT_EQ(registry->GetGlyphCount(u"siteTopImages"), 4);
  // Names the registry does not know.
  EXPECT_EQ(registry->GetImageList(u"Nothing"), nullptr);
  EXPECT_FALSE(registry->ImageListExists(u"Nothing"));
  EXPECT_EQ(registry->GetGlyphCount(u"Nothing"), 1);
  registry->DeleteImageList(u"Nothing");
  EXPECT_EQ(registry->ImageListCount(), 58);
  // A blank name is the caller's fault.
  EXPECT_NE(AssertionText([&] { registry->GetImageList(u"   "); }), u"(no assertion)");
  registry->Dispose();
}

TEST(ImageListRegistry, CallerListsAreOwnedOnceAndNeverReloaded) {
  const IPtr<TZtImageListACe> registry = StartedRegistry();
  auto* own = rtl::NewObject<TZCLImageList>(12, 10, nullptr);
  vcl::TBitmap picture(24, 10);
  own->AddMasked(&picture, vcl::clFuchsia);
  registry->RegisterImageList(u"Own", own, 2, vcl::clFuchsia);
  EXPECT_EQ(registry->ImageListCount(), 59);
  EXPECT_EQ(registry->GetImageList(u"own"), own);
  EXPECT_EQ(registry->GetGlyphCount(u"Own"), 2);
  registry->ReLoadComponentImages();
  EXPECT_EQ(registry->GetImageList(u"Own")->Count(), 2);

  // A second registration of a name is refused; the caller keeps its list.
  auto* again = rtl::NewObject<TZCLImageList>(16, 16, nullptr);
  try {
    registry->RegisterImageList(u"ButtonImages", again, 1, vcl::clFuchsia);
    ADD_FAILURE() << "not refused";
  } catch (const EImageListDescriptorAlreadyExists& e) {
    EXPECT_EQ(Msg(e), "Pokus o druhou registraci ImageListu s názvem ButtonImages");
  }
  EXPECT_THROW(registry->RegisterImageList(u" own ", again, 1, vcl::clFuchsia), EImageListDescriptorAlreadyExists);
  EXPECT_EQ(registry->ImageListCount(), 59);
  rtl::FreeObject(again);
  EXPECT_NE(AssertionText([&] { registry->RegisterImageList(u"", own, 1, vcl::clFuchsia); }), u"(no assertion)");
  EXPECT_NE(AssertionText([&] { registry->RegisterImageList(u"X", nullptr, 1, vcl::clFuchsia); }),
            u"(no assertion)");

  // Deleting frees the list; a reload brings back a standard list only.
  registry->DeleteImageList(u"Own");
  registry->DeleteImageList(u"ButtonImages");
  EXPECT_EQ(registry->ImageListCount(), 57);
  registry->ReLoadComponentImages();
  EXPECT_EQ(registry->ImageListCount(), 58);
  EXPECT_TRUE(registry->ImageListExists(u"ButtonImages"));
  EXPECT_FALSE(registry->ImageListExists(u"Own"));
  registry->Dispose();
}

TEST(ImageListRegistry, TheColourVariantReachesThePicturesAtTheNextReload) {
  const IPtr<TZtImageListACe> registry = StartedRegistry();
  const vcl::TPixelBuffer plain = ResourceImage(u"QueryUncompleteConditions", 16, 16, 0);
  const vcl::TPixelBuffer variant = ResourceImage(u"QueryUncompleteConditions_1", 16, 16, 0);
  ASSERT_FALSE(plain == variant);
  const vcl::TPixelBuffer indicator = ResourceImage(u"GridIndicators", 9, 7, 0);
  TZCLImageList* query = registry->GetImageList(u"QueryUncompleteConditions");
  EXPECT_EQ(query->Image(0), plain);

  registry->SetColorForQCL(1);  // alone it reloads nothing
  EXPECT_EQ(query->Image(0), plain);
  registry->ReLoadComponentImages();
  EXPECT_EQ(registry->GetImageList(u"QueryUncompleteConditions"), query);  // the same list, refilled
  EXPECT_EQ(query->Image(0), variant);
  EXPECT_EQ(query->Count(), 1);
  // Lists without a variant bitmap keep their plain pictures, also when
  // asked for only after the reload.
  EXPECT_EQ(registry->GetImageList(u"GridIndicators")->Image(0), indicator);
  EXPECT_EQ(registry->GetImageList(u"GridIndicators")->Count(), 14);

  registry->SetColorForQCL(0);
  registry->ReLoadComponentImages();
  EXPECT_EQ(query->Image(0), plain);

  // Starting afresh drops the lists of callers and the variant.
  registry->SetColorForQCL(1);
  registry->RegisterImageList(u"Own", rtl::NewObject<TZCLImageList>(16, 16, nullptr), 1, vcl::clFuchsia);
  IntfCast<IZtImageListACeInternals>(IPtr<IZtImageListACe>(registry.get()))->InitializeImageLists();
  EXPECT_EQ(registry->ImageListCount(), 58);
  EXPECT_FALSE(registry->ImageListExists(u"Own"));
  EXPECT_EQ(registry->ColorForQCL(), 0);
  EXPECT_EQ(registry->GetImageList(u"QueryUncompleteConditions")->Image(0), plain);
  registry->Dispose();
}

TEST(ImageListRegistry, ImagesAreCopiedIntoAnotherListInTheOrderAsked) {
  const IPtr<TZtImageListACe> registry = StartedRegistry();
  vcl::TImageList target(16, 16);
  vcl::TBitmap filler(16, 16);
  target.Add(&filler, nullptr);
  const Byte indexes[] = {2, 0};
  registry->FillImageListWithImages(&target, u"ComponentImages", indexes);
  TZCLImageList* source = registry->GetImageList(u"ComponentImages");
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.Image(0), source->Image(2));
  EXPECT_EQ(target.Image(1), source->Image(0));
  // A name the registry does not know leaves the target empty.
  EXPECT_THROW(registry->FillImageListWithImages(&target, u"Nothing", indexes), EImageListACe);
  EXPECT_EQ(target.Count(), 0);
  registry->Dispose();
}

}  // namespace
