// The graphics layer's exception classes and message texts.
//
// - EInvalidGraphic: picture data that cannot be read (damaged or unknown
//   format, an image beyond the size limit).
// - EInvalidGraphicOperation: an operation the object cannot do in its
//   state (a canvas without a surface, an image list index out of range).
// - EGraphicsLibraryError: a run-time loaded library (cairo, FreeType,
//   libpng, libjpeg) is missing or lacks a function.
// - EFontError: a font file cannot be opened or read.
#pragma once

#include "platform/rtl/RtlException.h"

namespace vcl {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
RTL_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
RTL_DECLARE_EXCEPTION(EGraphicsLibraryError, Exception)
RTL_DECLARE_EXCEPTION(EFontError, Exception)

inline constexpr char16_t SGraphicsLibraryLoad[] = u"The graphics library %s cannot be loaded: %s";
inline constexpr char16_t SGraphicsLibraryFunction[] =
    u"The graphics library %s has no function %s";
inline constexpr char16_t SGraphicsLibraryFailed[] = u"The graphics library %s failed: %s";
inline constexpr char16_t SFontFileFailed[] = u"The font file %s cannot be used: %s";
inline constexpr char16_t SNoCanvasHandle[] = u"Canvas does not allow drawing";
inline constexpr char16_t SInvalidImage[] = u"Invalid image";
inline constexpr char16_t SInvalidPngImage[] = u"The PNG image is damaged: %s";
inline constexpr char16_t SInvalidJpegImage[] = u"The JPEG image is damaged: %s";
inline constexpr char16_t SInvalidGifImage[] = u"The GIF image is damaged: %s";
inline constexpr char16_t SGifTooManyColors[] = u"A GIF image holds at most 256 colours";
inline constexpr char16_t SMetafileNotSupported[] = u"Metafile pictures cannot be read";
inline constexpr char16_t SInvalidBitmapImage[] = u"The bitmap image is damaged: %s";
inline constexpr char16_t SInvalidIconImage[] = u"The icon image is damaged: %s";
inline constexpr char16_t SImageTooLarge[] =
    u"The image of %d x %d pixels is larger than the limit of %d pixels";
inline constexpr char16_t SUnknownExtension[] = u"Unknown picture file extension (.%s)";
inline constexpr char16_t SUnknownPictureFormat[] = u"Unknown picture format";
inline constexpr char16_t SCannotAssign[] = u"Cannot assign a %s to a %s";
inline constexpr char16_t SInvalidImageSize[] = u"Invalid image size";
inline constexpr char16_t SImageIndexError[] = u"Invalid ImageList Index";
inline constexpr char16_t SUnknownSystemIcon[] = u"Unknown system icon %d";
inline constexpr char16_t SEmptyGraphic[] = u"Cannot save an empty picture";

}  // namespace vcl
