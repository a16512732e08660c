#include "platform/graphics/GfxPicture.h"

#include <algorithm>
#include <mutex>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/graphics/GfxJpegImage.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

struct TPictureFormats {
  std::mutex Lock;
  std::vector<TPictureFileFormat> Formats;  // looked up from the front
  TPictureFormats() {
    Formats = {
        {u"bmp", u"Bitmaps", TGraphicClass::Of<TBitmap>()},
        {u"ico", u"Icons", TGraphicClass::Of<TIcon>()},
        {u"png", u"Portable Network Graphics", TGraphicClass::Of<TPngImage>()},
        {u"gif", u"GIF Image", TGraphicClass::Of<TGIFImage>()},
        {u"jpg", u"JPEG Image File", TGraphicClass::Of<TJPEGImage>()},
        {u"jpeg", u"JPEG Image File", TGraphicClass::Of<TJPEGImage>()},
        {u"jpe", u"JPEG Image File", TGraphicClass::Of<TJPEGImage>()},
        {u"jfif", u"JPEG Image File", TGraphicClass::Of<TJPEGImage>()},
    };
  }
};

TPictureFormats& PictureFormats() {
  static TPictureFormats registry;
  return registry;
}

String ExtensionOf(StringView fileName) {
  const size_t dot = fileName.rfind(u'.');
  const size_t slash = fileName.find_last_of(u"/\\");
  if (dot == StringView::npos || (slash != StringView::npos && dot < slash)) return String();
  return rtl::LowerCase(fileName.substr(dot + 1));
}

}  // namespace

void TPicture::RegisterFileFormat(StringView extension, StringView description, TGraphicClass graphicClass) {
  if (!graphicClass.Class()) throw rtl::EArgumentNilException(u"RegisterFileFormat: no graphic class");
  String ext = rtl::LowerCase(extension);
  if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
  TPictureFormats& r = PictureFormats();
  std::lock_guard guard(r.Lock);
  r.Formats.insert(r.Formats.begin(), {ext, String(description), graphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  TPictureFormats& r = PictureFormats();
  std::lock_guard guard(r.Lock);
  r.Formats.erase(std::remove_if(r.Formats.begin(), r.Formats.end(),
                                 [&](const TPictureFileFormat& f) { return f.Class.Class() == graphicClass.Class(); }),
                  r.Formats.end());
}

std::vector<TPictureFileFormat> TPicture::FileFormats() {
  TPictureFormats& r = PictureFormats();
  std::lock_guard guard(r.Lock);
  return r.Formats;
}

TGraphicClass TPicture::FindGraphicClass(StringView extension) {
  String ext = rtl::LowerCase(extension);
  if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
  TPictureFormats& r = PictureFormats();
  std::lock_guard guard(r.Lock);
  for (const TPictureFileFormat& f : r.Formats)
    if (f.Extension == ext) return f.Class;
  return nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
  if (fOnChange) fOnChange(this);
}

void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
  fGraphic = std::move(graphic);
  if (fGraphic) fGraphic->SetOnChange(rtl::MethodOf<&TPicture::Changed>(this));
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* graphic) {
  if (graphic == fGraphic.get()) return;
  if (!graphic) {
    Take(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy(TGraphicClass(graphic->ClassType()).Create());
  copy->Assign(graphic);
  Take(std::move(copy));
}

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(source)) {
    if (picture != this) SetGraphic(picture->Graphic());
    return;
  }
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(graphic);
    return;
  }
  TPersistent::Assign(source);
}

TBitmap* TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(fGraphic.get())) return bitmap;
  auto bitmap = std::make_unique<TBitmap>();
  TBitmap* result = bitmap.get();
  Take(std::move(bitmap));
  return result;
}

TIcon* TPicture::Icon() {
  if (auto* icon = dynamic_cast<TIcon*>(fGraphic.get())) return icon;
  auto icon = std::make_unique<TIcon>();
  TIcon* result = icon.get();
  Take(std::move(icon));
  return result;
}

Integer TPicture::Width() const { return fGraphic ? fGraphic->Width() : 0; }
Integer TPicture::Height() const { return fGraphic ? fGraphic->Height() : 0; }

void TPicture::LoadFromFile(StringView fileName) {
  const String ext = ExtensionOf(fileName);
  const TGraphicClass cls = FindGraphicClass(ext);
  if (!cls.Class()) throw EInvalidGraphic(rtl::Format(SUnknownExtension, {ext}));
  std::unique_ptr<TGraphic> graphic(cls.Create());
  graphic->LoadFromFile(fileName);
  Take(std::move(graphic));
}

void TPicture::SaveToFile(StringView fileName) {
  if (!fGraphic) throw EInvalidGraphicOperation(SEmptyGraphic);
  fGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromStream(rtl::TStream* stream) {
  const Int64 start = stream->Position();
  Byte head[16] = {};
  const Integer got = stream->Read(head, Integer(sizeof head));
  stream->SetPosition(start);
  for (const TPictureFileFormat& f : FileFormats()) {
    std::unique_ptr<TGraphic> graphic(f.Class.Create());
    if (!graphic->CanLoadFromData(head, size_t(std::max(got, 0)))) continue;
    graphic->LoadFromStream(stream);
    Take(std::move(graphic));
    return;
  }
  throw EInvalidGraphic(SUnknownPictureFormat);
}

void TPicture::SaveToStream(rtl::TStream* stream) {
  if (!fGraphic) throw EInvalidGraphicOperation(SEmptyGraphic);
  fGraphic->SaveToStream(stream);
}

}  // namespace vcl
