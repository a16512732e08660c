// FreeType through a function table filled on first use. The headers give
// the types and constants; every function comes from the loaded library.
#include "platform/graphics/GfxLibFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace gfxft {

namespace {

// Opens font files, reads their metrics and turns characters into coverage images, caching what it
// has worked out in the font file object. Api() loads the function table and starts FreeType on
// first need, and later calls reuse it. OpenFontFile makes the TFontFile that FaceMetrics,
// AdvanceUnits and GlyphImage then work on. These four take gLock before they touch the table, a
// face or a cache, and hold it to their end, so the helpers they call must not lock again. When
// the unit ends, gLibraryEnd shuts FreeType down, and gEnded tells font files destroyed later that
// their faces are gone.
#define GFX_FT_FUNCTIONS(X) \
  X(FT_Init_FreeType)       \
  X(FT_Done_FreeType)       \
  X(FT_New_Face)            \
  X(FT_Done_Face)           \
  X(FT_Set_Pixel_Sizes)     \
  X(FT_Get_Char_Index)      \
  X(FT_Get_Advance)         \
  X(FT_Load_Glyph)          \
  X(FT_Render_Glyph)        \
  X(FT_Set_Transform)       \
  X(FT_Get_Sfnt_Table)

struct TApi {
  // The fields and the code that fills them come from the same list, so a further FreeType
  // function needs one new entry there and nothing here.
  GFX_FT_FUNCTIONS(GFX_LIBRARY_FIELD)
  void Resolve(void* handle, const rtl::String& fileName) { GFX_FT_FUNCTIONS(GFX_LIBRARY_RESOLVE) }
  FT_Library Library = nullptr;
};

// Guards the table's loading and every FreeType call.
std::mutex gLock;  // constant-initialised: outlives every font file
const TApi* gApi = nullptr;

// Call with gLock held.
const TApi& Api() {
  // A failed load leaves gApi null, so the next call tries again. After a success the configured
  // library name is not read any more.
  if (gApi) return *gApi;
  const rtl::String name = GraphicsSettings().FreeTypeLibrary;
  void* handle = nullptr;
  auto api = gfxlib::Load<TApi>(name, handle);
  const FT_Error error = api->FT_Init_FreeType(&api->Library);
  // The table has not been published yet at this point, so the library handle is closed here
  // before the error leaves the function.
  if (error) {
    gfxlib::Close(handle);
    throw EGraphicsLibraryError(
        rtl::Format(SGraphicsLibraryFailed, {name, rtl::Format(u"FT_Init_FreeType error %d", {int(error)})}));
  }
  gApi = api.release();  // kept, with the library, until the unit is finalised
  return *gApi;
}

// Ends the library when the program ends or the module holding this unit is
// unloaded (a host loads and unloads the module many times). Ending it frees
// every face still open, so a font file destroyed afterwards frees nothing.
bool gEnded = false;
struct TLibraryEnd {
  // Shuts FreeType down before deleting the table, because both the function pointer and the
  // library object are read from it.
  ~TLibraryEnd() {
    std::lock_guard guard(gLock);
    if (!gApi) return;
    gApi->FT_Done_FreeType(gApi->Library);
    delete gApi;
    gApi = nullptr;
    gEnded = true;
  }
} gLibraryEnd;

// Whatever changes the pixels of a glyph must be a field here and take part in the comparison, or
// the cache would hand out the wrong image.
struct TGlyphKey {
  char32_t CodePoint;
  rtl::Integer PixelSize;
  rtl::Integer AngleMilli;  // thousandths of a degree
  bool Oblique;
  friend bool operator<(const TGlyphKey& a, const TGlyphKey& b) {
    return std::tie(a.CodePoint, a.PixelSize, a.AngleMilli, a.Oblique) <
           std::tie(b.CodePoint, b.PixelSize, b.AngleMilli, b.Oblique);
  }
};

// How many glyph images a font file keeps before it starts over.
constexpr size_t kMaxCachedGlyphs = 4096;

}  // namespace

// Owns one open face together with its two caches. The caches are public and have no lock of their
// own: AdvanceUnits and GlyphImage use them with gLock held.
class TFontFile {
 public:
  TFontFile(FT_Face face, rtl::String path) : fFace(face), fPath(std::move(path)) {}
  ~TFontFile() {
    std::lock_guard guard(gLock);
    // Takes gLock itself, so the last reference to a font file must not be dropped by code that
    // already holds it. While gEnded is false, Api() returns the table the face was opened with.
    if (!gEnded) Api().FT_Done_Face(fFace);
  }
  TFontFile(const TFontFile&) = delete;
  TFontFile& operator=(const TFontFile&) = delete;

  FT_Face Face() const { return fFace; }
  const rtl::String& Path() const { return fPath; }
  std::unordered_map<char32_t, rtl::Integer> Advances;
  std::map<TGlyphKey, std::shared_ptr<const TGlyphImage>> Glyphs;

 private:
  FT_Face fFace;
  rtl::String fPath;
};

namespace {

// Called with gLock held; the exception releases it through the caller's lock guard.
[[noreturn]] void FontFail(const TFontFile& font, const char* what, FT_Error error) {
  throw EFontError(rtl::Format(SFontFileFailed, {font.Path(), rtl::Format(u"%s error %d", {rtl::Utf8ToString(what), int(error)})}));
}

}  // namespace

std::shared_ptr<TFontFile> OpenFontFile(const rtl::String& path) {
  std::lock_guard guard(gLock);
  const TApi& api = Api();
  FT_Face face = nullptr;
  const std::string utf8 = rtl::StringToUtf8(path);
  // Face index 0 picks the first font when the file is a collection.
  const FT_Error error = api.FT_New_Face(api.Library, utf8.c_str(), 0, &face);
  if (error)
    throw EFontError(rtl::Format(SFontFileFailed, {path, rtl::Format(u"FT_New_Face error %d", {int(error)})}));
  // Fonts with bitmaps alone are refused, since metrics are reported in font units. No TFontFile
  // owns the face yet, so it has to be closed by hand before throwing.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    api.FT_Done_Face(face);
    throw EFontError(rtl::Format(SFontFileFailed, {path, rtl::String(u"not a scalable font")}));
  }
  return std::make_shared<TFontFile>(face, path);
}

TFaceMetrics FaceMetrics(TFontFile& font) {
  std::lock_guard guard(gLock);
  const TApi& api = Api();
  FT_Face face = font.Face();
  TFaceMetrics m;
  m.UnitsPerEm = face->units_per_EM;
  m.UnderlinePosition = face->underline_position;
  m.UnderlineThickness = face->underline_thickness;
  m.MaxAdvance = face->max_advance_width;
  m.FixedPitch = FT_IS_FIXED_WIDTH(face);
  const auto* os2 = static_cast<const TT_OS2*>(api.FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two Windows heights add
  // up to 0 is passed over as well, and the general face figures are used.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    m.WinAscent = os2->usWinAscent;
    m.WinDescent = os2->usWinDescent;
    m.StrikeoutPosition = os2->yStrikeoutPosition;
    m.StrikeoutSize = os2->yStrikeoutSize;
    m.AvgCharWidth = os2->xAvgCharWidth;
  } else {
    m.WinAscent = face->ascender;
    // FreeType gives the descender as negative below the baseline, while WinDescent is positive:
    // -200 becomes 200.
    m.WinDescent = -face->descender;
    m.StrikeoutPosition = face->units_per_EM / 4;
    m.StrikeoutSize = m.UnderlineThickness;
    m.AvgCharWidth = face->max_advance_width / 2;
  }
  // The underline is repaired first because the strikeout may copy it. With 1000 units per em and
  // both sizes 0, the underline becomes 50 and the strikeout then takes 50 too.
  if (m.UnderlineThickness <= 0) m.UnderlineThickness = std::max(1, face->units_per_EM / 20);
  if (m.StrikeoutSize <= 0) m.StrikeoutSize = m.UnderlineThickness;
  return m;
}

// A character is measured once per font file and then answered from Advances. A failure throws
// before anything is stored, so it is tried again on the next call.
rtl::Integer AdvanceUnits(TFontFile& font, char32_t codePoint) {
  std::lock_guard guard(gLock);
  auto it = font.Advances.find(codePoint);
  if (it != font.Advances.end()) return it->second;
  const TApi& api = Api();
  const FT_UInt index = api.FT_Get_Char_Index(font.Face(), FT_ULong(codePoint));
  FT_Fixed advance = 0;
  // FT_LOAD_NO_SCALE makes the result font units, so it does not depend on the pixel size
  // GlyphImage last set on the face.
  const FT_Error error = api.FT_Get_Advance(font.Face(), index, FT_LOAD_NO_SCALE, &advance);
  if (error) FontFail(font, "FT_Get_Advance", error);
  const auto units = rtl::Integer(advance);
  font.Advances.emplace(codePoint, units);
  return units;
}

std::shared_ptr<const TGlyphImage> GlyphImage(TFontFile& font, char32_t codePoint, rtl::Integer pixelSize,
                                              double angle, bool oblique) {
  std::lock_guard guard(gLock);
  // Rounding the angle to thousandths of a degree gives an exact key: a quarter turn, pi / 2,
  // becomes 90000. Angles that round alike share one image.
  const TGlyphKey key{codePoint, pixelSize, rtl::Integer(std::lround(angle * 180000.0 / M_PI)), oblique};
  auto it = font.Glyphs.find(key);
  if (it != font.Glyphs.end()) return it->second;
  // Emptying the cache does not invalidate images callers still hold, as they share ownership of
  // them.
  if (font.Glyphs.size() >= kMaxCachedGlyphs) font.Glyphs.clear();

  const TApi& api = Api();
  FT_Face face = font.Face();
  // Width 0 means the same as the height. Sizes below 1 are drawn at 1.
  FT_Error error = api.FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(pixelSize, 1)));
  if (error) FontFail(font, "FT_Set_Pixel_Sizes", error);
  // Uses the rounded angle, so one too small to show in the key is drawn upright and matches the
  // image cached under that key.
  const bool transformed = key.AngleMilli != 0 || oblique;
  if (transformed) {
    // Rotation times a slant of about 12 degrees, in 16.16 fixed point.
    const double c = std::cos(angle), s = std::sin(angle), k = oblique ? 0.2 : 0.0;
    FT_Matrix matrix;
    // The slant k moves a point right by k times its height, then the rotation turns it. Slant
    // alone gives xy = 13107 (0.2 * 65536); a quarter turn alone gives xx = 0, xy = -65536, yx =
    // 65536, yy = 0.
    matrix.xx = FT_Fixed(std::lround(c * 65536));
    matrix.xy = FT_Fixed(std::lround((c * k - s) * 65536));
    matrix.yx = FT_Fixed(std::lround(s * 65536));
    matrix.yy = FT_Fixed(std::lround((s * k + c) * 65536));
    api.FT_Set_Transform(face, &matrix, nullptr);
  } else {
    api.FT_Set_Transform(face, nullptr, nullptr);
  }
  const FT_UInt index = api.FT_Get_Char_Index(face, FT_ULong(codePoint));
  // Hinting fits outlines to the upright pixel grid, so it is switched off for turned or slanted
  // glyphs.
  error = api.FT_Load_Glyph(face, index, transformed ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_LIGHT);
  if (!error) error = api.FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  // Reset before the error test, so that a throw does not leave the rotation on the shared face.
  api.FT_Set_Transform(face, nullptr, nullptr);
  if (error) FontFail(font, "FT_Load_Glyph", error);

  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  auto image = std::make_shared<TGlyphImage>();
  image->Left = slot->bitmap_left;
  // FreeType counts bitmap_top upwards from the baseline; here y grows downwards, so 12 becomes
  // -12.
  image->Top = -slot->bitmap_top;
  image->Width = rtl::Integer(bitmap.width);
  image->Height = rtl::Integer(bitmap.rows);
  image->Coverage.assign(size_t(image->Width) * size_t(image->Height), 0);
  for (rtl::Integer y = 0; y < image->Height; ++y) {
    // The pitch is a signed byte distance that may differ from the width, whereas Coverage is
    // packed without padding. A glyph without pixels, such as a space, skips the loops and is
    // cached as an empty image.
    const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
    for (rtl::Integer x = 0; x < image->Width; ++x) {
      std::uint8_t value = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Other grey depths are stretched to 0 .. 255: with 5 levels, level 2 gives 2 * 255 / 4 =
        // 127.
        value = bitmap.num_grays == 256 ? row[x] : std::uint8_t(row[x] * 255 / std::max(1, bitmap.num_grays - 1));
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels share a byte, leftmost in the highest bit: x = 10 reads byte 1 with mask
        // 0x20.
        value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      }
      image->Coverage[size_t(y) * size_t(image->Width) + size_t(x)] = value;
    }
  }
  font.Glyphs.emplace(key, image);
  return image;
}

// Works on a table of its own, so gApi and the fonts already open are not affected.
void CheckLibrary(const rtl::String& fileName) { gfxlib::Check<TApi>(fileName); }

}  // namespace gfxft

}  // namespace vcl
