// Fonts: from the font a device context is given (name, height, style,
// pitch) to the face that draws it, its text metrics and the advance of
// every character.
//
// Faces are the DejaVu fonts, read by file from the font directory of the
// settings (GfxLibraries) without the machine's font matching, so the same
// text measures the same everywhere:
// - fixed-pitch names ("Courier New", "Consolas", "Lucida Console", ...) or
//   pitch fpFixed: DejaVu Sans Mono;
// - serif names ("Times New Roman", "Georgia", ...): DejaVu Serif;
// - every other name ("MS Shell Dlg 2", "Tahoma", "Segoe UI", ...): DejaVu
//   Sans.
// Bold takes the bold file; italic is the upright face slanted. Advances are
// the font's design advances scaled to the pixel size and rounded to whole
// pixels, without kerning; control characters (U+0000 .. U+001F, U+007F)
// advance by 0.
//
// Metrics follow the platform: a negative height is the em size in pixels,
// a positive one the cell height (ascent + descent), 0 the default (11
// pixels per em); ascent and descent come from the font's Windows figures.
//
// The test font replaces every face while it is switched on
// (`SetTestFontActive`, or a `TTestFontScope`): fixed ascent and descent
// and fixed advances per character class, so that layout is exact. At an em
// size E (as above; a positive height H gives E = (4H + 2) div 5):
// ascent E, descent (E + 3) div 4, no external leading, and the advance of a
// class of width W at 11 pixels is max(1, (2 W E + 11) div 22):
//   W = 0  control characters
//   W = 3  space, no-break space and the narrow "iljI1!|.,:;'`"
//   W = 6  digits 0, 2 .. 9 and the lower-case letters a .. z but i l j m w
//   W = 8  upper-case letters A .. Z but I M W
//   W = 10 the wide "mwMW@%"
//   W = 7  everything else
// (at 11 pixels: space 3, "a" 6, "A" 8, "M" 10, "-" 7; average width "x",
// maximum width 10). Bold and italic do not change the test font's
// advances. It draws with DejaVu Sans glyphs at the test positions.
//
// Resolved fonts are shared and cached; every routine is safe to call from
// any thread. Measuring the test font needs no library; the DejaVu faces
// and all drawing of glyphs load FreeType (errors: GfxLibFreeType).
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/GfxLibFreeType.h"
#include "platform/graphics/GfxTypes.h"

namespace vcl {

using rtl::StringView;

class TFontInstance {
 public:
  const TFontData& Data() const { return fData; }
  // "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif" or "Test".
  const String& FaceName() const { return fFaceName; }
  bool IsTestFont() const { return fTest; }
  Integer EmPixels() const { return fEm; }
  bool Bold() const { return fData.Style.Contains(fsBold); }
  bool Italic() const { return fData.Style.Contains(fsItalic); }
  // The baseline's angle in radians, counter-clockwise.
  double Angle() const { return fAngle; }
  const TTextMetric& Metrics() const { return fMetrics; }

  Integer Advance(char32_t codePoint) const;
  // The advance of each UTF-16 unit of `text` (a surrogate pair's second
  // unit advances by 0).
  void Advances(StringView text, std::vector<Integer>& out) const;
  Integer TextWidth(StringView text) const;

  // The underline and the strike-out stroke: rows from the baseline + the
  // offset (y down), `thickness` rows high.
  Integer UnderlineOffset() const { return fUnderlineOffset; }
  Integer UnderlineThickness() const { return fUnderlineThickness; }
  Integer StrikeOutOffset() const { return fStrikeOutOffset; }
  Integer StrikeOutThickness() const { return fStrikeOutThickness; }

  // The glyph image of a character for drawing (loads FreeType).
  std::shared_ptr<const gfxft::TGlyphImage> Glyph(char32_t codePoint) const;

  // Made by ResolveFont.
  TFontInstance(const TFontData& data, bool test);

 private:
  void ResolveTestFont();
  void ResolveFace();

  TFontData fData;
  bool fTest;
  String fFaceName;
  Integer fEm = 11;
  double fAngle = 0;
  TTextMetric fMetrics;
  Integer fUnderlineOffset = 1;
  Integer fUnderlineThickness = 1;
  Integer fStrikeOutOffset = -3;
  Integer fStrikeOutThickness = 1;
  std::shared_ptr<gfxft::TFontFile> fFile;  // the face's file (DejaVu Sans for the test font, opened on demand)
  gfxft::TFaceMetrics fFace;
  String fFilePath;
  mutable std::vector<Integer> fAsciiAdvances;  // 0 .. 127, filled when resolved
};

// The shared instance of a font (raises EFontError or EGraphicsLibraryError
// when a face's file cannot be read).
std::shared_ptr<const TFontInstance> ResolveFont(const TFontData& data);
// The same with or without the test font, whatever is switched on.
std::shared_ptr<const TFontInstance> ResolveFont(const TFontData& data, bool testFont);

// The face name a font name maps to ("DejaVu Sans", ...).
String MapFontName(StringView name, TFontPitch pitch);

void SetTestFontActive(bool active);
bool TestFontActive();

// Switches the test font on for its lifetime and restores the previous
// state afterwards.
class TTestFontScope {
 public:
  TTestFontScope() : fPrevious(TestFontActive()) { SetTestFontActive(true); }
  ~TTestFontScope() { SetTestFontActive(fPrevious); }
  TTestFontScope(const TTestFontScope&) = delete;
  TTestFontScope& operator=(const TTestFontScope&) = delete;

 private:
  bool fPrevious;
};

// The test font's advance of a character at an em size.
Integer TestFontAdvance(char32_t codePoint, Integer em);

// The code point at `i` of UTF-16 text and the number of units it takes.
char32_t CodePointAt(StringView text, size_t i, size_t& units);

}  // namespace vcl
