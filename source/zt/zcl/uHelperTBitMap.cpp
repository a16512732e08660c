/*
 * Fills a bitmap with one image of an image list; the look-up by name ends in the same assignment
 * as a list handed over directly, with clFuchsia as its transparent colour.
 */
#include "zt/zcl/uHelperTBitMap.h"

#include "platform/rtl/RtlFormat.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/uZCLImageList.h"

namespace zt {

void TBitmapHelper::LoadFromImageList(vcl::TBitmap* bitmap, StringView name, Integer index) {
  const IPtr<IZtImageListACe> registry = ZtImageListACe();
  if (!registry) return;
  TZCLImageList* list = registry->GetImageList(name);
  if (!list) throw EImageListACe(Format(SImageListNotFound, {String(name)}));
  AssignFromImageList(bitmap, list, index, vcl::clFuchsia);
}

void TBitmapHelper::AssignFromImageList(vcl::TBitmap* bitmap, vcl::TCustomImageList* list, Integer index,
                                        vcl::TColor transparentColor) {
  // With 3 images, indexes 0 to 2 pass; -1 and 3 return before the bitmap is touched.
  if (!list || index < 0 || index >= list->Count()) return;
  // The fill has to come before GetBitmap, which puts the image over it.
  bitmap->SetPixelData(vcl::TPixelBuffer(list->Width(), list->Height(), vcl::ColorRefToPixel(vcl::clFuchsia)));
  list->GetBitmap(index, bitmap);
  bitmap->SetTransparent(true);
  bitmap->SetTransparentMode(vcl::tmFixed);
  bitmap->SetTransparentColor(transparentColor);
}

}  // namespace zt
