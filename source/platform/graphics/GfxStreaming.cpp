/*
 * Connects graphics, pictures, image lists and colour values to the component filer.
 * InitializeGfxStreaming registers one definer per class and a pair of colour converters; the
 * definers in turn hand the filer a reader, a writer and a flag telling whether there is data to
 * write. The readers and writers hold plain pointers, so the object must live as long as the filer
 * may call them.
 */
#include "platform/graphics/GfxStreaming.h"

#include <limits>
#include <memory>
#include <string>

#include "platform/classes/ClassesFiler.h"
#include "platform/graphics/GfxColorNames.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxGraphic.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

void DefineGraphicData(TGraphic* graphic, TPropertyFiler& filer) {
  filer.DefineBinaryProperty(
      u"Data", [graphic](rtl::TStream& stream) { graphic->LoadFromStream(&stream); },
      [graphic](rtl::TStream& stream) { graphic->SaveToStream(&stream); }, !graphic->Empty());
}

// The graphic class of a registered picture format with that name.
TGraphicClass PictureClassNamed(const std::string& name) {
  for (const TPictureFileFormat& format : TPicture::FileFormats())
    if (format.Class.Class() && rtl::StringToUtf8(format.Class->ClassName()) == name) return format.Class;
  return TGraphicClass();
}

void ReadPictureData(TPicture* picture, rtl::TStream& stream) {
  rtl::Byte length = 0;
  // No length byte means an empty block, which is valid and clears the picture.
  if (stream.Read(&length, 1) != 1) {
    picture->SetGraphic(nullptr);
    return;
  }
  std::string name(length, '\0');
  stream.ReadBuffer(name.data(), length);
  const TGraphicClass cls = PictureClassNamed(name);
  // Only registered classes can be created, so a name from the stream never picks an arbitrary
  // one.
  if (!cls.Class()) throw rtl::EReadError(rtl::SInvalidPropertyValue);
  std::unique_ptr<TGraphic> graphic(cls.Create());
  graphic->LoadFromStream(&stream);
  // Reached only after loading succeeded, so an exception before leaves the picture as it was. The
  // graphic is deleted on return, so SetGraphic must not keep this pointer.
  picture->SetGraphic(graphic.get());
}

// Must mirror ReadPictureData: for a TBitmap the byte 7, the seven letters, then the image. The
// graphic is used without a null test, relying on the flag from DefinePictureData.
void WritePictureData(TPicture* picture, rtl::TStream& stream) {
  TGraphic* graphic = picture->Graphic();
  const std::string name = rtl::StringToUtf8(graphic->ClassType()->ClassName());
  const rtl::Byte length = rtl::Byte(name.size());
  stream.WriteBuffer(&length, 1);
  stream.WriteBuffer(name.data(), length);
  graphic->SaveToStream(&stream);
}

void DefinePictureData(TPicture* picture, TPropertyFiler& filer) {
  const TGraphic* graphic = picture->Graphic();
  filer.DefineBinaryProperty(
      u"Data", [picture](rtl::TStream& stream) { ReadPictureData(picture, stream); },
      [picture](rtl::TStream& stream) { WritePictureData(picture, stream); }, graphic && !graphic->Empty());
}

void DefineImageListBitmap(TCustomImageList* list, TPropertyFiler& filer) {
  filer.DefineBinaryProperty(
      u"Bitmap", [list](rtl::TStream& stream) { list->ReadData(&stream); },
      [list](rtl::TStream& stream) { list->WriteData(&stream); }, true);
}

}  // namespace

namespace {

bool StreamedColorValue(rtl::StringView ident, rtl::Int64& value) {
  TColor color = 0;
  if (!IdentToColor(ident, color)) return false;
  value = color;
  return true;
}

bool StreamedColorName(rtl::Int64 value, String& ident) {
  // The range is checked before the cast, which could otherwise turn a foreign number into a
  // colour: 0x1000000FF cut to 32 bits is 0xFF, clRed.
  return value >= std::numeric_limits<TColor>::min() && value <= std::numeric_limits<TColor>::max() &&
         ColorToIdent(TColor(value), ident);
}

}  // namespace

void InitializeGfxStreaming() {
  RegisterPropertyDefiner<TGraphic>(&DefineGraphicData);
  RegisterPropertyDefiner<TPicture>(&DefinePictureData);
  RegisterPropertyDefiner<TCustomImageList>(&DefineImageListBitmap);
  RegisterIntegerConsts(TypeInfoTColor(), &StreamedColorValue, &StreamedColorName);
}

// Undoes the registrations in reverse order; an entry added to InitializeGfxStreaming needs its
// counterpart here.
void FinalizeGfxStreaming() {
  UnregisterIntegerConsts(TypeInfoTColor());
  UnregisterPropertyDefiner(typeid(TCustomImageList));
  UnregisterPropertyDefiner(typeid(TPicture));
  UnregisterPropertyDefiner(typeid(TGraphic));
}

}  // namespace vcl
