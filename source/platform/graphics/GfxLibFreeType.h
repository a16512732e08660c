// The boundary to FreeType: the only unit that sees FreeType's headers.
//
// A font file is opened once (`OpenFontFile`) and then asked for its
// metrics in font units, the advance of a character in font units and the
// anti-aliased image of a character at a pixel size, optionally rotated
// and slanted. Characters the font has no glyph for use its missing glyph.
//
// All calls into FreeType run under one process-wide lock, so font files
// may be shared between threads. The library is loaded on first use
// (GfxLibraries); a missing library or function raises
// EGraphicsLibraryError, a file that is not a usable font EFontError.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace vcl {

namespace gfxft {

// The figures of a font in its units (y up, as the font stores them).
struct TFaceMetrics {
  rtl::Integer UnitsPerEm = 0;
  rtl::Integer WinAscent = 0;   // the ascent and descent the platform's
  rtl::Integer WinDescent = 0;  // text metrics are made from (positive)
  rtl::Integer UnderlinePosition = 0;  // of the underline's centre, negative below the baseline
  rtl::Integer UnderlineThickness = 0;
  rtl::Integer StrikeoutPosition = 0;  // of the stroke's bottom, above the baseline
  rtl::Integer StrikeoutSize = 0;
  rtl::Integer AvgCharWidth = 0;
  rtl::Integer MaxAdvance = 0;
  bool FixedPitch = false;
};

// A glyph image: `Coverage` rows of `Width` bytes; (Left, Top) is the
// position of its top-left pixel relative to the pen position on the
// baseline, y growing downwards.
struct TGlyphImage {
  rtl::Integer Left = 0;
  rtl::Integer Top = 0;
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  std::vector<std::uint8_t> Coverage;
};

class TFontFile;

// Opens the font file at `path` (UTF-16 path); raises EFontError or
// EGraphicsLibraryError.
std::shared_ptr<TFontFile> OpenFontFile(const rtl::String& path);
TFaceMetrics FaceMetrics(TFontFile& font);
// The advance width of `codePoint` in font units.
rtl::Integer AdvanceUnits(TFontFile& font, char32_t codePoint);
// The image of `codePoint` at `pixelSize` pixels per em, rotated
// counter-clockwise by `angle` radians, slanted when `oblique`. Images are
// kept for the next call with the same arguments.
std::shared_ptr<const TGlyphImage> GlyphImage(TFontFile& font, char32_t codePoint, rtl::Integer pixelSize,
                                              double angle, bool oblique);

// Loads FreeType from `fileName` and checks its functions, without keeping
// it; raises EGraphicsLibraryError.
void CheckLibrary(const rtl::String& fileName);

}  // namespace gfxft

}  // namespace vcl
