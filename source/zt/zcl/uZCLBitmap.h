// `TZtBitmap`: the platform's bitmap with conversions between bitmaps and
// icons. An icon's colour and mask become the bitmap's 32-bit pixels and
// their alpha; a bitmap becomes an icon through its mask: the alpha of a
// 32-bit bitmap, otherwise its transparent colour.
#pragma once

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxIcon.h"

namespace zt {

class TZtBitmap : public vcl::TBitmap {
  VCL_CLASS(TZtBitmap, vcl::TBitmap)
  using vcl::TBitmap::TBitmap;

  // The bitmap takes the icon's pixels and mask and becomes 32 bits per
  // pixel. A nil icon is an internal fault; an empty icon (it has no image
  // to read) raises the operating system's error (EOSError).
  void ConvertFromIcon(vcl::TIcon* icon);
  // The icon takes the bitmap's pixels, transparent where its mask says;
  // an empty bitmap leaves the icon alone.
  void ConvertToIcon(vcl::TIcon* icon);

  static void ConvertIconToBitmap(vcl::TIcon* icon, vcl::TBitmap* bitmap);
  static void ConvertBitmapToIcon(vcl::TBitmap* bitmap, vcl::TIcon* icon);
};

}  // namespace zt
