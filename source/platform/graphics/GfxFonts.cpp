/*
 * Resolves font requests into shared instances holding pixel metrics and character advances.
 * ResolveFont looks in a cache and, on a miss, builds a TFontInstance, which takes one of two
 * routes: a real face from a font file, or a test font whose widths come from fixed arithmetic and
 * need no file. Both routes set the em size first, because the metrics and advances are scaled
 * from it. Font files are cached separately under their own lock, and glyph images are fetched
 * from them on request.
 */
#include "platform/graphics/GfxFonts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

std::atomic<bool> gTestFont{false};

String TrimSpaces(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return String(s.substr(b, e - b));
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// `den` must be positive. Negative numerators are rounded by magnitude, as integer division
// truncates toward zero: 5 / 2 gives 12 / 4 = 3 and -5 / 2 gives -3.
Integer RoundDiv(rtl::Int64 num, rtl::Int64 den) {
  // Rounds half away from zero.
  return Integer(num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den)));
}

// Widths are in pixels at an em of 11; TestFontAdvance scales them to other sizes.
Integer TestClassWidth(char32_t c) {
  if (IsControl(c)) return 0;
  if (c == u' ' || c == 0xA0) return 3;
  switch (c) {
    case u'i': case u'l': case u'j': case u'I': case u'1': case u'!': case u'|': case u'.': case u',':
    case u':': case u';': case u'\'': case u'`':
      return 3;
    case u'm': case u'w': case u'M': case u'W': case u'@': case u'%':
      return 10;
    default: break;
  }
  if (c >= u'0' && c <= u'9') return 6;
  if (c >= u'a' && c <= u'z') return 6;
  if (c >= u'A' && c <= u'Z') return 8;
  return 7;
}

// A negative height is the em size itself, 0 selects 11, and a positive height is the whole cell,
// from which the em is derived. For the test font the em is about four fifths of the cell: 20
// gives 82 / 5 = 16.
Integer EmFromHeight(Integer height, bool test, const gfxft::TFaceMetrics* face) {
  if (height < 0) return -height;
  if (height == 0) return 11;
  if (test || !face) return std::max(1, (height * 4 + 2) / 5);
  const Integer cell = face->WinAscent + face->WinDescent;
  return std::max(1, RoundDiv(rtl::Int64(height) * face->UnitsPerEm, cell));
}

std::mutex gFileLock;
std::map<String, std::shared_ptr<gfxft::TFontFile>>& FileCache() {
  static std::map<String, std::shared_ptr<gfxft::TFontFile>> cache;
  return cache;
}

// The lock is held while the file opens, so two threads asking for one path share a single file
// object. If opening throws, nothing is stored and the next call tries again.
std::shared_ptr<gfxft::TFontFile> OpenCached(const String& path) {
  std::lock_guard guard(gFileLock);
  auto& cache = FileCache();
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  auto file = gfxft::OpenFontFile(path);
  cache.emplace(path, file);
  return file;
}

// Only weight picks a different file; italic is handed to the glyph renderer in Glyph instead.
// Names other than the two tested here fall back to the sans file.
String FaceFile(const String& faceName, bool bold) {
  String dir = GraphicsSettings().FontDirectory;
  if (!dir.empty() && dir.back() != u'/') dir += u'/';
  String base = faceName == u"DejaVu Sans Mono" ? u"DejaVuSansMono"
                : faceName == u"DejaVu Serif"   ? u"DejaVuSerif"
                                                : u"DejaVuSans";
  return dir + base + (bold ? u"-Bold.ttf" : u".ttf");
}

}  // namespace

// `i` must be inside the text. A valid pair is combined, so D83D DE00 gives 0x10000 + 0xF400 +
// 0x200 = 0x1F600. A lone surrogate is returned as it is with `units` 1, so callers' loops keep
// advancing.
char32_t CodePointAt(StringView text, size_t i, size_t& units) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    units = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
  }
  units = 1;
  return c;
}

Integer TestFontAdvance(char32_t codePoint, Integer em) {
  const Integer w = TestClassWidth(codePoint);
  if (w == 0) return 0;
  // Computes w * em / 11 rounded to nearest: w = 6 at em 13 gives 167 / 22 = 7. The minimum of 1
  // keeps visible characters from collapsing at tiny sizes, while controls have already returned
  // 0.
  return std::max(1, (2 * w * em + 11) / 22);
}

String MapFontName(StringView name, TFontPitch pitch) {
  static const char16_t* const kFixed[] = {u"courier new", u"courier", u"consolas", u"lucida console",
                                           u"fixedsys", u"terminal", u"dejavu sans mono", u"monospace",
                                           u"lucida sans typewriter", u"andale mono", u"cascadia mono",
                                           u"cascadia code", u"liberation mono", u"ocr a extended"};
  static const char16_t* const kSerif[] = {u"times new roman", u"times", u"georgia", u"serif",
                                           u"dejavu serif", u"cambria", u"garamond", u"book antiqua",
                                           u"palatino linotype", u"liberation serif"};
  // The lists hold lower-case names, so the key must be lowered and trimmed before comparing.
  const String key = rtl::LowerCase(TrimSpaces(name));
  // A fixed pitch request wins over the name, even a serif one.
  if (pitch == fpFixed) return u"DejaVu Sans Mono";
  for (const char16_t* n : kFixed)
    if (key == n) return u"DejaVu Sans Mono";
  for (const char16_t* n : kSerif)
    if (key == n) return u"DejaVu Serif";
  return u"DejaVu Sans";
}

// Affects later one-argument ResolveFont calls; instances already handed out keep the mode they
// were built with.
void SetTestFontActive(bool active) { gTestFont.store(active); }
bool TestFontActive() { return gTestFont.load(); }

TFontInstance::TFontInstance(const TFontData& data, bool test) : fData(data), fTest(test) {
  // Orientation is in tenths of a degree: 900 becomes 90 degrees, or pi / 2.
  fAngle = double(data.Orientation) / 10.0 * M_PI / 180.0;
  if (fTest)
    ResolveTestFont();
  else
    ResolveFace();
  fMetrics.tmWeight = Bold() ? 700 : 400;
  fMetrics.tmItalic = Italic() ? 1 : 0;
  fMetrics.tmUnderlined = data.Style.Contains(fsUnderline) ? 1 : 0;
  fMetrics.tmStruckOut = data.Style.Contains(fsStrikeOut) ? 1 : 0;
  fMetrics.tmCharSet = data.Charset;
  // Filled after the resolve step, since it needs the em and, for a real face, the open file and
  // its units.
  fAsciiAdvances.resize(128);
  for (char32_t c = 0; c < 128; ++c)
    fAsciiAdvances[c] = fTest ? TestFontAdvance(c, fEm)
                              : (IsControl(c) ? 0 : RoundDiv(rtl::Int64(gfxft::AdvanceUnits(*fFile, c)) * fEm,
                                                             fFace.UnitsPerEm));
}

void TFontInstance::ResolveTestFont() {
  fFaceName = u"Test";
  fEm = EmFromHeight(fData.Height, true, nullptr);
  fMetrics.tmAscent = fEm;
  // Em 11 gives a descent of 14 / 4 = 3 and so a height of 14.
  fMetrics.tmDescent = (fEm + 3) / 4;
  fMetrics.tmHeight = fMetrics.tmAscent + fMetrics.tmDescent;
  fMetrics.tmInternalLeading = fMetrics.tmDescent;
  fMetrics.tmExternalLeading = 0;
  fMetrics.tmAveCharWidth = TestFontAdvance(u'x', fEm);
  fMetrics.tmMaxCharWidth = TestFontAdvance(u'M', fEm);
  fMetrics.tmPitchAndFamily = 0x07 | 0x20;
  fUnderlineThickness = std::max(1, fEm / 11);
  fUnderlineOffset = 1;
  fStrikeOutThickness = fUnderlineThickness;
  fStrikeOutOffset = -std::max(1, fEm / 3);
  // Only the path is set; the file stays closed until Glyph needs it, so measuring works without
  // it.
  fFilePath = FaceFile(u"DejaVu Sans", Bold());
}

void TFontInstance::ResolveFace() {
  fFaceName = MapFontName(fData.Name, fData.Pitch);
  fFilePath = FaceFile(fFaceName, Bold());
  fFile = OpenCached(fFilePath);
  fFace = gfxft::FaceMetrics(*fFile);
  const gfxft::TFaceMetrics& f = fFace;
  fEm = EmFromHeight(fData.Height, false, &f);
  if (fData.Height > 0) {
    fMetrics.tmAscent = RoundDiv(rtl::Int64(f.WinAscent) * fData.Height, f.WinAscent + f.WinDescent);
    // The descent takes the remainder rather than its own rounding, so the two add up to exactly
    // the requested height.
    fMetrics.tmDescent = fData.Height - fMetrics.tmAscent;
  } else {
    fMetrics.tmAscent = RoundDiv(rtl::Int64(f.WinAscent) * fEm, f.UnitsPerEm);
    fMetrics.tmDescent = RoundDiv(rtl::Int64(f.WinDescent) * fEm, f.UnitsPerEm);
  }
  fMetrics.tmHeight = fMetrics.tmAscent + fMetrics.tmDescent;
  fMetrics.tmInternalLeading = std::max(0, fMetrics.tmHeight - fEm);
  fMetrics.tmExternalLeading = 0;
  fMetrics.tmAveCharWidth = std::max(1, RoundDiv(rtl::Int64(f.AvgCharWidth) * fEm, f.UnitsPerEm));
  fMetrics.tmMaxCharWidth = std::max(1, RoundDiv(rtl::Int64(f.MaxAdvance) * fEm, f.UnitsPerEm));
  const Byte family = fFaceName == u"DejaVu Sans Mono" ? 0x30 : fFaceName == u"DejaVu Serif" ? 0x10 : 0x20;
  // The platform sets the "fixed pitch" bit for fonts that are not.
  fMetrics.tmPitchAndFamily = Byte((f.FixedPitch ? 0x06 : 0x07) | family);
  fUnderlineThickness = std::max(1, RoundDiv(rtl::Int64(f.UnderlineThickness) * fEm, f.UnitsPerEm));
  // The font's position is negative below the baseline, so it is negated; taking off half the
  // thickness moves from the line's middle to its top.
  fUnderlineOffset = std::max(1, RoundDiv(-rtl::Int64(f.UnderlinePosition) * fEm, f.UnitsPerEm) -
                                     fUnderlineThickness / 2);
  // Pulls the underline up into the descent, though never above 1: with descent 3, thickness 1 and
  // offset 3 it moves to 2.
  if (fUnderlineOffset + fUnderlineThickness > fMetrics.tmDescent)
    fUnderlineOffset = std::max(1, fMetrics.tmDescent - fUnderlineThickness);
  fStrikeOutThickness = std::max(1, RoundDiv(rtl::Int64(f.StrikeoutSize) * fEm, f.UnitsPerEm));
  // Negative means above the baseline. A scaled position of 3 with thickness 2 gives -4, so a
  // thicker bar starts higher.
  fStrikeOutOffset = -RoundDiv(rtl::Int64(f.StrikeoutPosition) * fEm, f.UnitsPerEm) - fStrikeOutThickness + 1;
}

Integer TFontInstance::Advance(char32_t codePoint) const {
  if (codePoint < 128) return fAsciiAdvances[codePoint];
  if (fTest) return TestFontAdvance(codePoint, fEm);
  return RoundDiv(rtl::Int64(gfxft::AdvanceUnits(*fFile, codePoint)) * fEm, fFace.UnitsPerEm);
}

// One entry per UTF-16 unit: the first unit of a pair carries the advance and the second stays 0,
// so the sum equals TextWidth.
void TFontInstance::Advances(StringView text, std::vector<Integer>& out) const {
  out.assign(text.size(), 0);
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t c = CodePointAt(text, i, units);
    out[i] = Advance(c);
    i += units;
  }
}

Integer TFontInstance::TextWidth(StringView text) const {
  Integer width = 0;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    width += Advance(CodePointAt(text, i, units));
    i += units;
  }
  return width;
}

std::shared_ptr<const gfxft::TGlyphImage> TFontInstance::Glyph(char32_t codePoint) const {
  // A local copy, because this const method cannot store the file it opens for a test font;
  // OpenCached makes repeated calls cheap.
  std::shared_ptr<gfxft::TFontFile> file = fFile;
  if (!file) file = OpenCached(fFilePath);
  return gfxft::GlyphImage(*file, codePoint, fEm, fAngle, Italic());
}

std::shared_ptr<const TFontInstance> ResolveFont(const TFontData& data) {
  return ResolveFont(data, TestFontActive());
}

std::shared_ptr<const TFontInstance> ResolveFont(const TFontData& data, bool test) {
  using TKey = std::tuple<String, Integer, std::uint64_t, int, Integer, bool>;
  static std::mutex lock;
  static std::map<TKey, std::shared_ptr<const TFontInstance>> cache;
  // The trimmed, lower-cased name lets " Arial" and "arial" share an instance, and `test` keeps
  // test and real fonts apart.
  const TKey key{rtl::LowerCase(TrimSpaces(data.Name)), data.Height, data.Style.Bits(), int(data.Pitch), data.Orientation, test};
  {
    std::lock_guard guard(lock);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  // Built without the lock, so a slow file load does not block other lookups. Two threads may
  // build the same font; emplace keeps the first, and both get that one.
  auto font = std::make_shared<const TFontInstance>(data, test);
  std::lock_guard guard(lock);
  // Clearing drops only the cache's references; holders keep their instances. The same request can
  // then yield a new object, so pointer equality is no test for equal fonts.
  if (cache.size() >= 512) cache.clear();
  return cache.emplace(key, font).first->second;
}

}  // namespace vcl
