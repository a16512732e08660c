// Bitmaps filled with one image of an image list, by the list itself or by
// the name of a list of the image-list registry (iImageListACe.h).
#pragma once

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"

namespace zt {

struct TBitmapHelper {
  TBitmapHelper() = delete;
  // Image `index` of the registered list `name`. Without a registry in the
  // top context nothing happens; a name it does not know raises
  // EImageListACe "ImageList s menom '%s' neexistuje".
  static void LoadFromImageList(vcl::TBitmap* bitmap, StringView name, Integer index);
  // The bitmap takes the list's image size, clFuchsia underneath, the image
  // over it, and becomes transparent in `transparentColor` (fixed). A
  // missing list or an index outside it leaves the bitmap alone.
  static void AssignFromImageList(vcl::TBitmap* bitmap, vcl::TCustomImageList* list, Integer index,
                                  vcl::TColor transparentColor);
};

}  // namespace zt
