// The framework's image control and picture classes.
//
// `TZCLCustImage` (`TZCLImage` publishes it) is the platform's image control
// that can show one image of a registered image list (iImageListACe.h),
// chosen by list name and index, and load its picture from a bitmap or PNG
// resource of the module. An image taken from a list is not stored with the
// form: `Picture` is stored only while the name is empty or the index is
// negative.
//
// Pictures: `TPNGImage` (on `TZCLPngImage`, the platform's PNG picture under
// the framework's name) turns a PNG with an alpha channel into a bitmap
// blended over white that keeps the alpha; `TZtGDIPPicture` (on
// `TZCLJPegImage`) is the framework's JPEG picture. The unit's start-up
// registers them for the file extensions "PNG" and "JPG"; its end removes
// them again. Damaged data raises the pictures' EInvalidGraphic and leaves
// a picture as it was.
#pragma once

#include "platform/graphics/GfxJpegImage.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZCLImage, Exception)

inline constexpr char16_t SZCLImageUnknownExtension[] = u"Neznáma prípona súboru (%s %s)";

class TZCLPngImage : public vcl::TPngImage {
  VCL_CLASS(TZCLPngImage, vcl::TPngImage)
  TZCLPngImage() = default;

  // The PNG resource `name` (type RCDATA) of the module; vcl::EResNotFound
  // when there is none, EInvalidGraphic when it is damaged.
  void LoadFromResourceName(HMODULE instance, StringView name);
};

class TPNGImage : public TZCLPngImage {
  VCL_CLASS(TPNGImage, TZCLPngImage)
  TPNGImage() = default;

 protected:
  // A bitmap takes a PNG with partial transparency as 32 bits with alpha:
  // each pixel blended over white, its alpha kept. Everything else goes
  // the platform's way.
  void AssignTo(vcl::TPersistent* dest) override;
};

class TZCLJPegImage : public vcl::TJPEGImage {
  VCL_CLASS(TZCLJPegImage, vcl::TJPEGImage)
  TZCLJPegImage() = default;
};

class TZtGDIPPicture : public TZCLJPegImage {
  VCL_CLASS(TZtGDIPPicture, TZCLJPegImage)
  TZtGDIPPicture() = default;
};

class TZCLCustImage : public vcl::TImage {
  VCL_CLASS(TZCLCustImage, vcl::TImage)
  explicit TZCLCustImage(vcl::TComponent* owner = nullptr);

  const String& ImageListName() const { return fImageListName; }
  // Stores the name; the picture follows only the next index change.
  void SetImageListName(const String& value) { fImageListName = value; }
  Integer ImageIndex() const { return fImageIndex; }
  // A negative value or the current one does nothing. Otherwise the index
  // is stored and, with a list name, the picture becomes that image of the
  // list (EImageListACe for a name the registry does not know) and, unless
  // AutoSize is on, the control takes the bitmap's size.
  void SetImageIndex(Integer value);

  // The bitmap ("BMP") or PNG ("PNG") resource `name` of the module; the
  // extension ignores case, any other raises EZCLImage.
  void LoadFromResourceName(HMODULE instance, StringView name, StringView extension);

  // Whether the picture belongs in the form file.
  bool IsPictureStored() const { return fImageListName.empty() || fImageIndex < 0; }

 private:
  String fImageListName;
  Integer fImageIndex = -1;
};

class TZCLImage : public TZCLCustImage {
  VCL_CLASS(TZCLImage, TZCLCustImage)
  using TZCLCustImage::TZCLCustImage;
};

void InitializeZCLImage();
void FinalizeZCLImage();

}  // namespace zt
