/*
 * Finds a picture's format and makes the matching picture object, empty or loaded. Stream tests
 * compare leading bytes and class tests compare names; both end in one type value, from which a
 * single switch creates the object. When a picture is made from a stream, a scope guard notes the
 * caller's position before detection and loading and puts it back on the way out.
 */
#include "zt/zcl/iZCLGraphic.h"

#include <exception>
#include <initializer_list>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxMetafile.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLStreams.h"

namespace zt {

namespace {

// The signature's bytes read at `position` (as many as there are) compared
// with it; the stream's position is kept by ReadBytes.
bool StreamHasSignature(rtl::TStream* stream, Int64 position, std::initializer_list<Byte> signature) {
  const TBytes expected(signature);
  const TBytes found = ZRLStream::ReadBytes(stream, position, Int64(expected.size()), false);
  return ZRLBytes::Compare(found, expected);
}

// Puts a stream's position back when it leaves scope; a failing seek while
// another error is on its way does not replace that error.
class TGraphicStreamPosition {
 public:
  // The stream is borrowed and must outlive the guard.
  explicit TGraphicStreamPosition(rtl::TStream* stream) : fStream(stream), fPosition(stream->Position()) {}
  // Destructors are noexcept by default, so without noexcept(false) an error from the seek would
  // end the program.
  ~TGraphicStreamPosition() noexcept(false) {
    // A higher count than at construction means an error is leaving this scope. Comparing counts
    // also works when the guard is made during another cleanup: entered at 1, a normal exit still
    // sees 1 and reports a failed seek, while 2 means unwinding.
    if (std::uncaught_exceptions() > fUncaught) {
      try {
        fStream->SetPosition(fPosition);
      } catch (...) {
      }
    } else {
      fStream->SetPosition(fPosition);
    }
  }
  TGraphicStreamPosition(const TGraphicStreamPosition&) = delete;
  TGraphicStreamPosition& operator=(const TGraphicStreamPosition&) = delete;

 private:
  rtl::TStream* fStream;
  Int64 fPosition;
  int fUncaught = std::uncaught_exceptions();
};

}  // namespace

// The fourth byte, the digit 8, is common to GIF87a and GIF89a, so both match.
bool ZCLGraphic::IsItGif(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return StreamHasSignature(stream, 0, {0x47, 0x49, 0x46, 0x38});
}

bool ZCLGraphic::IsItBmp(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return StreamHasSignature(stream, 0, {0x42, 0x4D});
}

bool ZCLGraphic::IsItJpg(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return StreamHasSignature(stream, 0, {0xFF, 0xD8});
}

// Starts at 1 because a PNG file opens with the non-ASCII byte 89 before these letters.
bool ZCLGraphic::IsItPng(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return StreamHasSignature(stream, 1, {0x50, 0x4E, 0x47});
}

bool ZCLGraphic::IsItIco(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return StreamHasSignature(stream, 0, {0x00, 0x00, 0x01, 0x00});
}

bool ZCLGraphic::IsItEmf(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  return StreamHasSignature(stream, 0, {0x01, 0x00});
}

bool ZCLGraphic::IsItIco(const TBytes& data) {
  // The size test comes first so that the indexing stays inside a shorter or empty array.
  return data.size() >= 4 && data[0] == 0x00 && data[1] == 0x00 && data[2] == 0x01 && data[3] == 0x00;
}

bool ZCLGraphic::IsItGif(StringView className) { return className == u"TGIFImage"; }
bool ZCLGraphic::IsItBmp(StringView className) { return className == u"TBitmap"; }
bool ZCLGraphic::IsItJpg(StringView className) {
  // Both names give gtJpg, for which NewGraphic makes a TZtGDIPPicture, so asking for "TJPEGImage"
  // yields that class too.
  return className == u"TJPEGImage" || className == u"TZtGDIPPicture";
}
bool ZCLGraphic::IsItPng(StringView className) { return className == u"TPNGImage"; }
bool ZCLGraphic::IsItIco(StringView className) { return className == u"TIcon"; }
bool ZCLGraphic::IsItEmf(StringView className) { return className == u"TMetafile"; }

bool ZCLGraphic::IsItImage(rtl::TStream* stream) { return GetImageGraphicType(stream) != gtUnknown; }

ZCLGraphic::TGraphicType ZCLGraphic::GetImageGraphicType(rtl::TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  // No stream passes two of these tests: the second byte must be 49, 4D, D8 or 50 for the first
  // four and 00 for the last two, which differ in the first byte (00 or 01). A new signature
  // should keep this or be placed with care.
  if (IsItGif(stream)) return gtGif;
  if (IsItBmp(stream)) return gtBmp;
  if (IsItJpg(stream)) return gtJpg;
  if (IsItPng(stream)) return gtPng;
  if (IsItIco(stream)) return gtIco;
  if (IsItEmf(stream)) return gtEmf;
  return gtUnknown;
}

ZCLGraphic::TGraphicType ZCLGraphic::GetImageGraphicType(StringView className) {
  if (IsItGif(className)) return gtGif;
  if (IsItBmp(className)) return gtBmp;
  if (IsItJpg(className)) return gtJpg;
  if (IsItPng(className)) return gtPng;
  if (IsItIco(className)) return gtIco;
  if (IsItEmf(className)) return gtEmf;
  return gtUnknown;
}

std::unique_ptr<vcl::TGraphic> ZCLGraphic::NewGraphic(TGraphicType graphicType) {
  switch (graphicType) {
    case gtBmp:
      return std::make_unique<vcl::TBitmap>();
    case gtJpg:
      return std::make_unique<TZtGDIPPicture>();
    case gtPng:
      return std::make_unique<TPNGImage>();
    case gtIco:
      return std::make_unique<vcl::TIcon>();
    case gtGif:
      return std::make_unique<vcl::TGIFImage>();
    case gtEmf:
      return std::make_unique<vcl::TMetafile>();
    case gtUnknown:
      break;
  }
  return nullptr;
}

std::unique_ptr<vcl::TGraphic> ZCLGraphic::NewGraphic(StringView className) {
  return NewGraphic(GetImageGraphicType(className));
}

std::unique_ptr<vcl::TGraphic> ZCLGraphic::NewGraphic(rtl::TStream* stream, bool loadFromStream) {
  ZT_ASSERT(stream != nullptr);
  // Declared before the picture, so on an error the picture is freed first and the position
  // restored after it.
  TGraphicStreamPosition keep(stream);
  const TGraphicType graphicType = GetImageGraphicType(stream);
  std::unique_ptr<vcl::TGraphic> graphic = NewGraphic(graphicType);
  if (!graphic) return graphic;
  // The signatures were matched at absolute positions, so the picture is read from the start too.
  // A caller standing at 120 gets a picture read from 0 and finds the stream at 120 again.
  stream->SetPosition(0);
  if (loadFromStream) {
    // Metafiles are not drawn here: reading one is refused in the
    // framework's words.
    if (graphicType == gtEmf) throw EZCLGraphic(Format(SZCLGraphicNotSupported, {String(u"EMF")}));
    graphic->LoadFromStream(stream);
  }
  return graphic;
}

}  // namespace zt
