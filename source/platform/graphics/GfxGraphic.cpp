#include "platform/graphics/GfxGraphic.h"

#include "platform/graphics/GfxConsts.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"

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
  rtl::TFileStream stream(fileName, rtl::fmCreate);
  try {
    SaveToStream(&stream);
  } catch (const rtl::EWriteError&) {
    // A disk that filled: the file and the system's reason.
    if (stream.LastError() == 0) throw;
    throw rtl::EWriteError(rtl::Format(rtl::SFWriteErrorEx, {stream.FileName(), rtl::SysErrorMessage(stream.LastError())}));
  }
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
