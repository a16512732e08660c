/*
 * Loads pictures from module resources and image lists into the image control, and converts PNG
 * pictures with alpha into bitmaps. Both resource paths go through one lookup that throws before a
 * graphic is touched, and the control decodes into a local object before it changes its own
 * picture. The control's list name is only stored; setting the index does the loading, so the name
 * has to be in place first. Start-up registers the picture formats and classes, and the finalizer
 * removes them in reverse order.
 */
#include "zt/zcl/uZCLImage.h"

#include "platform/classes/ClassesPersistent.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/winapi/WinResources.h"
#include "zt/zcl/uHelperTBitMap.h"
#include "zt/zcl/uZCLImageList.h"

namespace zt {

namespace {

// The module's resource of a type and name; EResNotFound when the module
// (or another module: none has resources here) has none.
std::span<const Byte> ModuleResource(HMODULE instance, StringView type, StringView name) {
  std::span<const Byte> data;
  // Instance 0 stands for the module itself. A foreign handle skips the search and so ends in the
  // same exception as an unknown name, as does a resource of zero length.
  if (instance == 0 || instance == ZRLSystem::HInstance()) data = winapi::FindResource(type, name);
  if (data.empty()) throw vcl::EResNotFound(Format(u"Resource %s not found", {String(name)}));
  return data;
}

void LoadGraphicFromResource(vcl::TGraphic* graphic, HMODULE instance, StringView type, StringView name) {
  const std::span<const Byte> data = ModuleResource(instance, type, name);
  // The stream reads from its own copy of the resource bytes.
  rtl::TBytesStream stream(rtl::TBytes(data.begin(), data.end()));
  graphic->LoadFromStream(&stream);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures

void TZCLPngImage::LoadFromResourceName(HMODULE instance, StringView name) {
  LoadGraphicFromResource(this, instance, winapi::RT_RCDATA, name);
}

void TPNGImage::AssignTo(vcl::TPersistent* dest) {
  auto* bitmap = dynamic_cast<vcl::TBitmap*>(dest);
  const auto& chunks = ChunkNames();
  // The special path needs a bitmap as target, a picture whose first chunk is the PNG header, and
  // partial transparency. An empty picture has no chunks and takes the platform's way.
  if (!bitmap || chunks.empty() || chunks.front() != u"IHDR" || TransparencyMode() != vcl::ptmPartial) {
    TZCLPngImage::AssignTo(dest);
    return;
  }
  // Blended over white; the alpha stays with each pixel. (A palette has no
  // place in a 32-bit bitmap.)
  vcl::TPixelBuffer pixels(Width(), Height(), 0xFFFFFFFFu);
  const vcl::TPixelBuffer& source = PixelData();
  for (Integer y = 0; y < Height(); ++y) {
    const vcl::TPixel* from = source.Row(y);
    vcl::TPixel* to = pixels.Row(y);
    for (Integer x = 0; x < Width(); ++x) {
      const vcl::TPixel p = from[x];
      const unsigned a = vcl::PixelAlpha(p);
      // Weighs the channel against white, with 127 added so that the division rounds to nearest.
      // With alpha 128 a channel of 100 gives (12800 + 32385 + 127) / 255 = 177; alpha 0 gives 255
      // and alpha 255 leaves the channel as it is.
      auto over = [a](unsigned c) { return (c * a + 255u * (255u - a) + 127u) / 255u; };
      to[x] = (vcl::TPixel(a) << 24) | (over((p >> 16) & 0xFF) << 16) | (over((p >> 8) & 0xFF) << 8) |
              over(p & 0xFF);
    }
  }
  bitmap->SetPixelFormat(vcl::pf32bit);
  bitmap->SetAlphaFormat(vcl::afDefined);
  // The buffer is moved into the call, so it must not be used after this.
  bitmap->SetPixelData(std::move(pixels));
}

// ---------------------------------------------------------------------------
// The image control

TZCLCustImage::TZCLCustImage(vcl::TComponent* owner) : vcl::TImage(owner) {}

void TZCLCustImage::SetImageIndex(Integer value) {
  // Negative values are turned away before the store, so an index once set cannot be cleared again
  // through this setter.
  if (value < 0 || value == fImageIndex) return;
  fImageIndex = value;
  // Without a list name the index is only remembered and the picture stays as it is.
  if (fImageListName.empty()) return;
  vcl::TBitmap* bitmap = Picture()->Bitmap();
  TBitmapHelper::LoadFromImageList(bitmap, fImageListName, value);
  if (!AutoSize()) {
    SetWidth(bitmap->Width());
    SetHeight(bitmap->Height());
  }
}

void TZCLCustImage::LoadFromResourceName(HMODULE instance, StringView name, StringView extension) {
  if (SameText(extension, u"BMP")) {
    // Read first, so that a missing or damaged resource leaves the picture.
    vcl::TBitmap bitmap;
    LoadGraphicFromResource(&bitmap, instance, winapi::RT_BITMAP, name);
    Picture()->Bitmap()->Assign(&bitmap);
  } else if (SameText(extension, u"PNG")) {
    // A local picture here too, so an exception while loading leaves the shown one alone. Being a
    // TPNGImage, it brings the alpha-keeping conversion along if it is assigned to a bitmap.
    TPNGImage png;
    png.LoadFromResourceName(instance, name);
    Picture()->Assign(&png);
  } else {
    throw EZCLImage(Format(SZCLImageUnknownExtension, {String(name), String(extension)}));
  }
}

// ---------------------------------------------------------------------------

void InitializeZCLImage() {
  vcl::TPicture::RegisterFileFormat(u"PNG", u"Portable Network Graphics", vcl::TGraphicClass::Of<TPNGImage>());
  vcl::TPicture::RegisterFileFormat(u"JPG", u"jpeg file", vcl::TGraphicClass::Of<TZtGDIPPicture>());
  // The default of -1 matches the field's initial value, the state in which no list image has been
  // chosen.
  rtl::RegisterPublishedClass<TZCLImage, vcl::TImage>()
      .Property(u"ImageListName", &TZCLCustImage::ImageListName, &TZCLCustImage::SetImageListName)
      .Property(u"ImageIndex", &TZCLCustImage::ImageIndex, &TZCLCustImage::SetImageIndex)
      .Default(-1)
      .Property(
          u"Picture", [](TZCLImage* image) { return image->Picture(); },
          [](TZCLImage* image, vcl::TPicture* value) { image->SetPicture(value); })
      .Stored(&TZCLCustImage::IsPictureStored);
  // Image lists placed on forms are read back by their class.
  vcl::RegisterClasses({vcl::TImageList::StaticClass(), TZCLImageList::StaticClass()});
  vcl::RegisterClass(TZCLImage::StaticClass());
}

void FinalizeZCLImage() {
  vcl::UnRegisterClass(TZCLImage::StaticClass());
  vcl::UnRegisterClass(TZCLImageList::StaticClass());
  vcl::UnRegisterClass(vcl::TImageList::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLImage));
  vcl::TPicture::UnregisterGraphicClass(vcl::TGraphicClass::Of<TZtGDIPPicture>());
  vcl::TPicture::UnregisterGraphicClass(vcl::TGraphicClass::Of<TPNGImage>());
}

}  // namespace zt
