// `TPicture`: holds one picture of any registered class, and the registry
// of picture file formats by extension.
//
// Formats: "bmp" (TBitmap), "ico" (TIcon), "png" (TPngImage) and "jpg",
// "jpeg", "jpe", "jfif" (TJPEGImage) are known from the start;
// `RegisterFileFormat` adds one (a later registration of an extension wins,
// as it is looked up first) and `UnregisterGraphicClass` removes every
// extension of a class. Extensions are compared ignoring case.
//
// Loading by file name picks the class by extension (EInvalidGraphic
// "Unknown picture file extension (.%s)"); loading from a stream picks it
// by the data's first bytes (EInvalidGraphic "Unknown picture format").
// A failed load keeps the picture that was there.
//
// `Bitmap()` and `Icon()` answer the picture when it is of that class;
// otherwise they replace it with a new empty one of that class.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/GfxGraphic.h"

namespace vcl {

class TBitmap;
class TIcon;

struct TPictureFileFormat {
  String Extension;  // lower case, without the dot
  String Description;
  TGraphicClass Class;
};

class TPicture : public TPersistent {
  VCL_CLASS(TPicture, TPersistent)
  TPicture();
  ~TPicture() override;

  // From another picture or a graphic (a copy of it); nil empties.
  void Assign(TPersistent* source) override;

  TGraphic* Graphic() const { return fGraphic.get(); }
  // A copy of `graphic` (of its class) becomes the picture; nil empties.
  void SetGraphic(TGraphic* graphic);
  TBitmap* Bitmap();
  TIcon* Icon();
  Integer Width() const;
  Integer Height() const;

  void LoadFromFile(StringView fileName);
  void SaveToFile(StringView fileName);
  void LoadFromStream(rtl::TStream* stream);
  void SaveToStream(rtl::TStream* stream);

  const rtl::TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { fOnChange = value; }

  static void RegisterFileFormat(StringView extension, StringView description, TGraphicClass graphicClass);
  static void UnregisterGraphicClass(TGraphicClass graphicClass);
  // The registered formats, the one looked up first first.
  static std::vector<TPictureFileFormat> FileFormats();
  // The class of an extension (without the dot), or nil.
  static TGraphicClass FindGraphicClass(StringView extension);

 protected:
  virtual void Changed(TObject* sender);

 private:
  void Take(std::unique_ptr<TGraphic> graphic);

  std::unique_ptr<TGraphic> fGraphic;
  rtl::TNotifyEvent fOnChange;
};

}  // namespace vcl
