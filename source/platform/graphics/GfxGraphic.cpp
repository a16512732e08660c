#include "platform/graphics/GfxGraphic.h"

#include "platform/graphics/GfxConsts.h"

namespace vcl {

void TGraphic::SetSize(Integer width, Integer height) {
  SetWidth(width);
  SetHeight(height);
}

void TGraphic::SetTransparent(bool value) {
  if (value == fTransparent) return;
  fTransparent = value;
  Changed(this);
}

void TGraphic::SetModified(bool value) {
  if (value)
    Changed(this);
  else
    fModified = false;
}

void TGraphic::Changed(TObject* sender) {
  fModified = true;
  if (fOnChange) fOnChange(this);
}

void TGraphic::LoadFromFile(StringView fileName) {
  rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(StringView fileName) {
  if (Empty()) throw EInvalidGraphicOperation(SEmptyGraphic);
  rtl::TReplacingFileStream stream(fileName);
  SaveToStream(&stream);
  stream.Commit();
}

rtl::TBytes TGraphic::ReadRest(rtl::TStream* stream) {
  const Int64 size = stream->Size() - stream->Position();
  if (size <= 0) return {};
  if (size > (Int64(1) << 30)) throw EInvalidGraphic(SInvalidImage);
  rtl::TBytes bytes;
  stream->ReadBuffer(bytes, Integer(size));
  bytes.resize(size_t(size));
  return bytes;
}

}  // namespace vcl
