// Recognising a picture's format and creating the matching picture object.
//
// `ZCLGraphic` tells the format of a stream from its leading bytes, or of a
// picture class from its name, and makes the picture that reads it. It
// serves image-bearing controls and stored pictures (blobs) that carry no
// format tag.
//
// Signatures, each read at its own absolute position (the stream's position
// is restored after every test; a stream too short for a signature does not
// match):
//   GIF  at 0: 47 49 46 38 ("GIF8")    BMP at 0: 42 4D ("BM")
//   JPEG at 0: FF D8                   PNG at 1: 50 4E 47 ("PNG")
//   icon at 0: 00 00 01 00             EMF at 0: 01 00
// They are tried in that order, so anything starting 01 00 that nothing
// earlier claims counts as EMF.
//
// Pictures made: GIF `vcl::TGIFImage`, BMP `vcl::TBitmap`, JPEG
// `TZtGDIPPicture`, PNG `TPNGImage` (uZCLImage.h), icon `vcl::TIcon`, EMF
// `vcl::TMetafile`. The graphics layer draws no metafiles: an EMF picture is
// made empty, and reading one from a stream is refused with EZCLGraphic
// ("Obrázky typu EMF nie je možné načítať.").
#pragma once

#include <memory>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TStream;
}
namespace vcl {
class TGraphic;
}

namespace zt {

RTL_DECLARE_EXCEPTION(EZCLGraphic, Exception)

inline constexpr char16_t SZCLGraphicNotSupported[] = u"Obrázky typu %s nie je možné načítať.";

struct ZCLGraphic {
  ZCLGraphic() = delete;

  enum TGraphicType { gtUnknown, gtGif, gtBmp, gtJpg, gtPng, gtIco, gtEmf };

  // The stream tests: a null stream is an assertion; the position is kept.
  static bool IsItGif(rtl::TStream* stream);
  static bool IsItBmp(rtl::TStream* stream);
  static bool IsItJpg(rtl::TStream* stream);
  static bool IsItPng(rtl::TStream* stream);
  static bool IsItIco(rtl::TStream* stream);
  static bool IsItEmf(rtl::TStream* stream);
  // At least 4 bytes, the first 4 being the icon signature.
  static bool IsItIco(const rtl::TBytes& data);

  // The class-name tests: exact, case-sensitive names ("TGIFImage",
  // "TBitmap", "TJPEGImage" or "TZtGDIPPicture", "TPNGImage", "TIcon",
  // "TMetafile").
  static bool IsItGif(StringView className);
  static bool IsItBmp(StringView className);
  static bool IsItJpg(StringView className);
  static bool IsItPng(StringView className);
  static bool IsItIco(StringView className);
  static bool IsItEmf(StringView className);

  // Any of the six stream tests.
  static bool IsItImage(rtl::TStream* stream);

  // The first type whose test holds (gif, bmp, jpg, png, ico, emf), else
  // gtUnknown.
  static TGraphicType GetImageGraphicType(rtl::TStream* stream);
  static TGraphicType GetImageGraphicType(StringView className);

  // A new, empty picture of the type; null for gtUnknown. Never raises.
  static std::unique_ptr<vcl::TGraphic> NewGraphic(TGraphicType graphicType);
  static std::unique_ptr<vcl::TGraphic> NewGraphic(StringView className);
  // The picture for the stream's content (null when it is unknown); with
  // `loadFromStream` it is read from position 0. The stream's position is
  // back where it was on return, also after an error; a picture that fails
  // to load is freed and the error passed on. Loading an EMF stream raises
  // EZCLGraphic; without loading the empty metafile picture is answered.
  static std::unique_ptr<vcl::TGraphic> NewGraphic(rtl::TStream* stream, bool loadFromStream);
};

}  // namespace zt
