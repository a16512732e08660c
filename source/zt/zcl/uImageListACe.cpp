/*
 * Keeps a registry of named image lists, each held by a description that also knows where its
 * pictures come from. Initialisation creates the registry and then enters the standard lists
 * without loading them; a lookup through GetImageList makes and fills a list the first time. Lists
 * passed in by callers go through the same Add and end up owned in the same way. A list belongs to
 * its description, so pointers handed out are borrowed and end with the description or its
 * replacement. The registry must be initialised before any lookup or registration, which
 * Descriptions() asserts.
 */
#include "zt/zcl/uImageListACe.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleImageAssets.h"
#include "zt/zcl/uZCLBitmap.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

// ---------------------------------------------------------------------------
// TZtImageListDescription

TZtImageListDescription::TZtImageListDescription(StringView name, Integer glyphCount, Integer width,
                                                 Integer height, StringView resourceName, vcl::TColor maskColor,
                                                 HMODULE instance)
    : fImageListName(name),
      fGlyphcount(glyphCount),
      fWidth(width),
      fHeight(height),
      fResourceName(resourceName),
      fMaskColor(maskColor),
      fHInstance(instance) {}

TZtImageListDescription::~TZtImageListDescription() { rtl::FreeObject(fImageList); }

HMODULE TZtImageListDescription::HInstance() const {
  return fHInstance != 0 ? fHInstance : ZRLSystem::HInstance();
}

TZCLImageList* TZtImageListDescription::ImageList() {
  if (!fImageList) {
    auto* list = rtl::NewObject<TZCLImageList>(fWidth, fHeight, nullptr);
    // Stored before loading because LoadFromResources fills fImageList. If loading throws, the
    // field is cleared again, so the next call makes a new attempt instead of returning a
    // half-filled list.
    fImageList = list;
    try {
      LoadFromResources();
    } catch (...) {
      fImageList = nullptr;
      rtl::FreeObject(list);
      throw;
    }
  }
  return fImageList;
}

void TZtImageListDescription::TakeImageList(TZCLImageList* list) {
  // Without this test, taking the same list again would free it and then keep the dangling
  // pointer.
  if (list == fImageList) return;
  rtl::FreeObject(fImageList);
  fImageList = list;
}

TZCLImageList* TZtImageListDescription::ReleaseImageList() {
  TZCLImageList* list = fImageList;
  fImageList = nullptr;
  return list;
}

void TZtImageListDescription::ReloadImages() {
  // A list nobody has asked for yet is drawn when it is first asked for,
  // in the colour variant it has by then: a process that never shows a
  // window decodes no picture.
  if (!fImageList) return;
  // The list object is emptied and refilled, not replaced, so pointers that callers already hold
  // remain valid.
  fImageList->Clear();
  LoadFromResources();
}

void TZtImageListDescription::LoadFromResources() {
  // The resources are the module's own: another module has none here.
  String name = fResourceName;
  if (HInstance() != ZRLSystem::HInstance())
    throw vcl::EResNotFound(Format(u"Resource %s not found", {name}));
  // Variant 2 of a resource "X" looks for "X_2" and falls back to "X" when there is none. Variant
  // 0 goes straight to the plain name.
  if (fColorForQCL > 0) {
    const String variant = name + u"_" + IntToStr(fColorForQCL);
    if (vcl::FindBitmapResource(variant)) name = variant;
  }
  TZtBitmap bitmap;
  vcl::LoadBitmapResource(&bitmap, name);
  bitmap.SetTransparentColor(vcl::clFuchsia);
  fImageList->AddMasked(&bitmap, fMaskColor);
}

// ---------------------------------------------------------------------------
// TZtImageListACe

namespace {

[[noreturn]] void DuplicateImageList(StringView name) {
  throw EImageListDescriptorAlreadyExists(Format(SImageListAlreadyRegistered, {String(name)}));
}

}  // namespace

IZtObjectList<TZtImageListDescription*>& TZtImageListACe::Descriptions() {
  ZT_ASSERT_MSG(fImageListDesc, u"The image-list registry is not initialised");
  return *fImageListDesc;
}

// Running this again, as InitializeImageLists allows, starts over with a new registry: the variant
// returns to 0 and lists registered by callers are no longer in it.
void TZtImageListACe::DoInitialize() {
  inherited::DoInitialize();
  fColorForQCL = 0;
  // Must come before ReLoadComponentImages, which adds its descriptions to this list.
  fImageListDesc = CFxObjectCollectionsFactory<TZtImageListDescription*>::NewObjectList(true);
  ReLoadComponentImages();
}

void TZtImageListACe::DoFinalize() {
  fImageListDesc = nullptr;
  inherited::DoFinalize();
}

TZtImageListDescription* TZtImageListACe::Find(StringView name) {
  IZtObjectList<TZtImageListDescription*>& list = Descriptions();
  for (Integer i = 0, n = list.GetCount(); i < n; ++i) {
    TZtImageListDescription* d = list.GetItem(i);
    if (SameText(d->ImageListName(), name)) return d;
  }
  return nullptr;
}

void TZtImageListACe::Add(std::unique_ptr<TZtImageListDescription>& description) {
  const String name = Trim(description->ImageListName());
  ZT_ASSERT_MSG(!name.empty(), u"An image list needs a name");
  if (Find(name)) DuplicateImageList(description->ImageListName());
  Descriptions().Add(description.get());
  // Given up only after the registry has accepted the pointer; if anything above throws, the
  // caller's unique_ptr still owns the description.
  description.release();
}

void TZtImageListACe::RegisterImageList(StringView name, TZCLImageList* imageList, Integer glyphCount,
                                        vcl::TColor maskColor) {
  ZT_ASSERT_MSG(!name.empty(), u"RegisterImageList: no name");
  ZT_ASSERT_MSG(imageList != nullptr, u"RegisterImageList: no image list");
  auto description = std::make_unique<TZtImageListDescription>(name, glyphCount, imageList->Width(),
                                                               imageList->Height(), u"", maskColor);
  // From here on the description's destructor would free the caller's list, which is why the
  // failure path below takes it back out before rethrowing.
  description->TakeImageList(imageList);
  try {
    Add(description);
  } catch (...) {
    // The caller keeps a list the registry did not take.
    description->ReleaseImageList();
    throw;
  }
}

Integer TZtImageListACe::ImageListCount() { return Descriptions().GetCount(); }

bool TZtImageListACe::ImageListExists(StringView name) { return Find(name) != nullptr; }

TZCLImageList* TZtImageListACe::GetImageList(StringView name) {
  const String trimmed = Trim(name);
  ZT_ASSERT_MSG(!trimmed.empty(), u"GetImageList: no name");
  TZtImageListDescription* d = Find(trimmed);
  return d ? d->ImageList() : nullptr;
}

// An unknown name is ignored. A standard list removed here is entered again by the next
// ReLoadComponentImages.
void TZtImageListACe::DeleteImageList(StringView name) {
  if (TZtImageListDescription* d = Find(name)) Descriptions().Remove(d);
}

void TZtImageListACe::ReLoadComponentImages() {
  for (const vcl::TStandardImageList& standard : vcl::StandardImageLists()) {
    // On the first run this enters the standard lists; later runs add back only those that have
    // been deleted.
    if (!Find(standard.Name)) {
      auto description = std::make_unique<TZtImageListDescription>(
          standard.Name, standard.Glyphs, standard.Width, standard.Height, standard.ResourceName, vcl::clFuchsia);
      Add(description);
    }
    TZtImageListDescription* d = Find(standard.Name);
    // The variant has to be set before ReloadImages, because loading picks the resource by it. A
    // list not made yet just keeps the variant for its first use.
    d->SetColorForQCL(fColorForQCL);
    d->ReloadImages();
  }
}

Integer TZtImageListACe::GetGlyphCount(StringView name) {
  const TZtImageListDescription* d = Find(name);
  // An unknown name counts as one glyph, not zero.
  return d ? d->GetGlyphCount() : 1;
}

void TZtImageListACe::FillImageListWithImages(vcl::TCustomImageList* target, StringView name,
                                              std::span<const Byte> indexes) {
  // The target is emptied before the lookup, so it is left empty when the name is not found.
  target->Clear();
  TZCLImageList* source = GetImageList(name);
  if (!source) throw EImageListACe(Format(SImageListNotFound, {String(name)}));
  vcl::TIcon icon;
  // The position in the target follows the order of the indexes, not the source: {5, 2} puts
  // source image 5 first and image 2 second. A repeated index is added again.
  for (const Byte index : indexes) {
    source->GetIcon(index, &icon);
    target->AddIcon(&icon);
  }
}

}  // namespace zt
