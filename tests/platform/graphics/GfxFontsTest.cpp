// Font resolution, the DejaVu metrics and the test font.
#include <gtest/gtest.h>

#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace vcl;

// Builds a font request. A negative height asks for the em size and a positive one for the whole
// cell, ascent plus descent.
TFontData Font(const char16_t* name, Integer height, TFontStyles style = {}, TFontPitch pitch = fpDefault) {
  TFontData d;
  d.Name = name;
  d.Height = height;
  d.Style = style;
  d.Pitch = pitch;
  return d;
}

TEST(GfxFonts, NamesMapToTheDejaVuFaces) {
  struct TCase {
    const char16_t* Name;
    TFontPitch Pitch;
    const char16_t* Face;
  };
  // The cases cover a lower-case name with a trailing space, a fixed pitch that overrides a
  // proportional name, a variable pitch that does not override a fixed-width name, and the fall
  // back to DejaVu Sans for empty and unknown names.
  const TCase cases[] = {
      {u"MS Shell Dlg 2", fpDefault, u"DejaVu Sans"}, {u"Tahoma", fpDefault, u"DejaVu Sans"},
      {u"tahoma ", fpDefault, u"DejaVu Sans"},        {u"Segoe UI", fpDefault, u"DejaVu Sans"},
      {u"Courier New", fpDefault, u"DejaVu Sans Mono"}, {u"Consolas", fpVariable, u"DejaVu Sans Mono"},
      {u"Tahoma", fpFixed, u"DejaVu Sans Mono"},      {u"Times New Roman", fpDefault, u"DejaVu Serif"},
      {u"", fpDefault, u"DejaVu Sans"},               {u"No Such Font", fpDefault, u"DejaVu Sans"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MapFontName(c.Name, c.Pitch), String(c.Face)) << rtl::StringToUtf8(c.Name);
}

TEST(GfxFonts, TestFontMetricsAndClasses) {
  TTestFontScope scope;
  struct TCase {
    Integer Height;
    Integer Em, Ascent, Descent;
  };
  // Height -11 gives an em of 11, while 14 is a cell that splits into 11 and 3, and 0 behaves like
  // -11. The descents fit a quarter of the em rounded up: 2.75 gives 3, 5.5 gives 6 and 0.25 gives
  // 1.
  const TCase cases[] = {{-11, 11, 11, 3}, {-22, 22, 22, 6}, {14, 11, 11, 3}, {0, 11, 11, 3}, {-1, 1, 1, 1}};
  for (const TCase& c : cases) {
    auto f = ResolveFont(Font(u"Tahoma", c.Height));
    EXPECT_TRUE(f->IsTestFont());
    EXPECT_EQ(f->EmPixels(), c.Em) << c.Height;
    EXPECT_EQ(f->Metrics().tmAscent, c.Ascent) << c.Height;
    EXPECT_EQ(f->Metrics().tmDescent, c.Descent) << c.Height;
    EXPECT_EQ(f->Metrics().tmHeight, c.Ascent + c.Descent) << c.Height;
  }
  auto f = ResolveFont(Font(u"Tahoma", -11));
  struct TAdvance {
    char32_t Char;
    Integer Advance;
  };
  // Advances at an em of 11 pixels. Tab and carriage return take no width, and the accented
  // capital gets 7, not the 8 of a plain A.
  const TAdvance advances[] = {{U' ', 3}, {U'i', 3}, {U'.', 3}, {U'a', 6}, {U'7', 6}, {U'A', 8},
                               {U'M', 10}, {U'%', 10}, {U'-', 7}, {U'\u00C1', 7}, {U'\t', 0}, {U'\r', 0},
                               {U'\U0001F600', 7}};
  for (const TAdvance& a : advances) EXPECT_EQ(f->Advance(a.Char), a.Advance) << std::hex << unsigned(a.Char);
  // Scaled with the size, bold does not change the advances.
  auto big = ResolveFont(Font(u"Tahoma", -22, {fsBold}));
  // Twice the em doubles the 6 of a plain letter and the 3 of a space, with nothing added for
  // bold.
  EXPECT_EQ(big->Advance(U'a'), 12);
  EXPECT_EQ(big->Advance(U' '), 6);
  EXPECT_TRUE(big->Bold());
  std::vector<Integer> units;
  f->Advances(u"a\U0001F600b", units);
  // There is one entry per UTF-16 unit. The emoji takes two units, so its 7 is followed by a 0 and
  // the entries still line up with the string.
  EXPECT_EQ(units, (std::vector<Integer>{6, 7, 0, 6}));
}

TEST(GfxFonts, DejaVuMetricsAreStable) {
  // Figures of the DejaVu files of fonts-dejavu-core, the same on every machine.
  SetTestFontActive(false);
  auto sans = ResolveFont(Font(u"Tahoma", -11));
  EXPECT_FALSE(sans->IsTestFont());
  EXPECT_EQ(sans->FaceName(), u"DejaVu Sans");
  // The figures hang together: ascent 10 and descent 3 make the height 13, and taking off the em
  // of 11 leaves an internal leading of 2.
  const TTextMetric& tm = sans->Metrics();
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAscent, 10);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_EQ(sans->TextWidth(u"Hello world"), 62);
  auto bold = ResolveFont(Font(u"Tahoma", -11, {fsBold}));
  EXPECT_GT(bold->TextWidth(u"Hello world"), sans->TextWidth(u"Hello world"));
  auto mono = ResolveFont(Font(u"Courier New", -12));
  // Narrow and wide letters measure the same only if the fixed-width face was really chosen.
  EXPECT_EQ(mono->TextWidth(u"iiii"), mono->TextWidth(u"MMMM"));
  // A cell height: ascent + descent make it exactly.
  auto cell = ResolveFont(Font(u"Tahoma", 20));
  EXPECT_EQ(cell->Metrics().tmHeight, 20);
  // The same request resolves to the same shared font.
  EXPECT_EQ(ResolveFont(Font(u"Tahoma", -11)).get(), sans.get());
}

TEST(GfxFonts, AMissingFontFileOrLibraryIsAClearError) {
  // The built-in test font must be off, or no font file would be looked for and the error could
  // not occur.
  SetTestFontActive(false);
  const TGraphicsSettings saved = GraphicsSettings();
  TGraphicsSettings s = saved;
  s.FontDirectory = u"/nonexistent/fonts";
  SetGraphicsSettings(s);
  try {
    ResolveFont(Font(u"Verdana", -13));  // not resolved before, so its file is opened now
    // ADD_FAILURE records the failure without leaving the test, so the saved settings are still
    // restored below.
    ADD_FAILURE() << "no error";
  } catch (const EFontError& e) {
    // Verdana maps to DejaVu Sans, so the message must name that face's file inside the configured
    // directory.
    EXPECT_NE(e.Message().find(u"/nonexistent/fonts/DejaVuSans.ttf"), String::npos) << rtl::StringToUtf8(e.Message());
  }
  // The settings are shared by the whole process, so the bad directory must not remain for later
  // tests.
  SetGraphicsSettings(saved);
  try {
    gfxft::CheckLibrary(u"libplavex-no-such-freetype.so.6");
    ADD_FAILURE() << "no error";
  } catch (const EGraphicsLibraryError& e) {
    EXPECT_NE(e.Message().find(u"libplavex-no-such-freetype.so.6"), String::npos);
  }
  // A library that is there but is not FreeType lacks its functions.
  try {
    gfxft::CheckLibrary(u"libz.so.1");
    ADD_FAILURE() << "no error";
  } catch (const EGraphicsLibraryError& e) {
    // The library loads, so the error has to come from the function lookup; comparing the whole
    // text pins both the library and the missing function.
    EXPECT_EQ(rtl::StringToUtf8(e.Message()), "The graphics library libz.so.1 has no function FT_Init_FreeType");
  }
}

}  // namespace
