// Loading text into a framework memory stream as UTF-16LE.
#include "zt/zrl/uHelperTZRLMemoryStream.h"

#include "platform/rtl/RtlException.h"
#include "zt/zrl/iZRLEncodings.h"

namespace zt {

namespace {

constexpr Integer kStep = 64 * 1024;

}  // namespace

void TZRLMemoryStreamHelper::LoadFromStreamAsUnicode(TStream* AStream,
                                                     const TEncoding* ASourceEncoding) {
  ZT_ASSERT(AStream != nullptr);
  ZT_ASSERT(ASourceEncoding != nullptr);
  // Read until the source delivers nothing more, so the buffer grows only
  // with what arrives.
  TBytes bytes;
  for (;;) {
    const size_t done = bytes.size();
    bytes.resize(done + size_t(kStep));
    const Integer n = AStream->Read(bytes.data() + done, kStep);
    bytes.resize(done + size_t(n > 0 ? n : 0));
    if (n <= 0) break;
  }
  const auto unicode = ZRLEncoding::NewEncoding(CP_UTF16LE);
  const TBytes converted = ZRLEncoding::Convert(bytes, *ASourceEncoding, *unicode);
  if (!converted.empty()) fStream.WriteBuffer(converted);
}

void TZRLMemoryStreamHelper::LoadFromFileAsUnicode(StringView AFileName,
                                                   const TEncoding* AEncoding) {
  TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStreamAsUnicode(&file, AEncoding);
}

}  // namespace zt
