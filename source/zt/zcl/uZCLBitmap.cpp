#include "zt/zcl/uZCLBitmap.h"

#include <cerrno>

#include "platform/rtl/RtlException.h"

namespace zt {

using vcl::TPixel;
using vcl::TPixelBuffer;

void TZtBitmap::ConvertFromIcon(vcl::TIcon* icon) {
  ZT_ASSERT_MSG(icon != nullptr, u"ConvertFromIcon: no icon");
  // An icon without an image has nothing the system could hand out.
  if (icon->Empty()) rtl::RaiseLastOSError(EINVAL);
  SetPixelFormat(vcl::pf32bit);
  SetPixelData(icon->PixelData());
}

void TZtBitmap::ConvertToIcon(vcl::TIcon* icon) {
  if (Empty()) return;
  TPixelBuffer pixels = PixelData();
  if (PixelFormat() != vcl::pf32bit) {
    // The mask of a bitmap without alpha: its transparent colour.
    const TPixel key = vcl::ColorRefToPixel(vcl::ColorToRGB(TransparentColor())) & 0x00FFFFFF;
    for (TPixel& p : pixels.Data()) p = (p & 0x00FFFFFF) == key ? (p & 0x00FFFFFF) : (p | 0xFF000000);
  }
  icon->SetPixelData(std::move(pixels));
}

void TZtBitmap::ConvertIconToBitmap(vcl::TIcon* icon, vcl::TBitmap* bitmap) {
  TZtBitmap temporary;
  temporary.ConvertFromIcon(icon);
  bitmap->Assign(&temporary);
}

void TZtBitmap::ConvertBitmapToIcon(vcl::TBitmap* bitmap, vcl::TIcon* icon) {
  TZtBitmap temporary;
  temporary.Assign(bitmap);
  temporary.ConvertToIcon(icon);
}

}  // namespace zt
