/*
 * Feeds colour definitions to the table, from short line lists in memory or from colour files on
 * disk, and compares the numbers it stores. The one-line cases go through a helper that builds a
 * new table and source on every call, so no definition survives from one expectation to the next.
 * The later tests keep one table across several loads, because there the effect of earlier loads
 * matters. Colours are integers with red in the lowest byte, so a line saying #FF0000 reads back
 * as 255.
 */
#include "platform/styles/StyleColorFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleTestSupport.h"

namespace {

using namespace vcl;

// Style colours and system colours with fixed answers.
class TQclTestSource : public TQclColorSource {
 public:
  // Only clBtnFace is mapped, to a number that no test line spells out, so seeing 0x123456 proves
  // that the source was asked. Every other colour passes through, so clRed and 255 come back as
  // themselves.
  TColor SystemColor(TColor color) override { return color == clBtnFace ? 0x123456 : color; }
  // Puts the ordinal into the blue byte, so the expected colour shows which name was recognised:
  // window has ordinal 29 and gives 0x1D0000.
  TColor StyleColor(Integer styleColor) override { return 0x010000 * styleColor; }
};

// Runs one name through a complete load and lookup. A name that was not found comes back as -1,
// which no test here expects as a stored colour, so it can stand for "not defined".
TColor ColorOf(const std::vector<const char*>& lines, const char* name, Integer variant = 0) {
  std::vector<String> text;
  for (const char* l : lines) text.push_back(rtl::S(l));
  TQclTestSource source;
  TQclColorTable table;
  table.LoadLines(text, variant, source);
  TColor c = -1;
  return table.Find(rtl::S(name), c) ? c : TColor(-1);
}

TEST(QclColors, ValuesOfEveryForm) {
  struct TCase {
    const char* Line;
    TColor Expected;  // -1: not defined
  };
  // Malformed values still define the name: #12, #GG0000 and a plain word all store 0. In "1, x,
  // 2" the x is dropped and 2 moves up to green, giving 1 + 2 * 256 = 513, while in "1, , 2"
  // nothing after the empty part counts. A fourth number is ignored, and a single number such as
  // 300 is the whole colour rather than a red part. An unknown system colour leaves the name
  // undefined, but an unknown style colour falls back to ordinal 12.
  const TCase cases[] = {
      {"qcl_GridLineColor = #FF0000", 255},
      {"qcl_GridLineColor = 255,0,0", 255},
      {"qcl_GridLineColor = 10, 20, 30", 10 + 20 * 256 + 30 * 65536},
      {"qcl_GridLineColor = #ff8000 and more", 0x0080FF},
      {"qcl_GridLineColor = #12", 0},
      {"qcl_GridLineColor = #GG0000", 0},
      {"qcl_GridLineColor = 1, x, 2", 1 + 2 * 256},
      {"qcl_GridLineColor = 1, , 2", 1},
      {"qcl_GridLineColor = 1, 2, 3, 4", 1 + 2 * 256 + 3 * 65536},
      {"qcl_GridLineColor = 300", 300},
      {"qcl_GridLineColor = $10", 16},
      {"qcl_GridLineColor = nothing", 0},
      {"qcl_GridLineColor = systemcolor: clBtnFace", 0x123456},
      {"qcl_GridLineColor = systemcolor:clRed", clRed},
      {"qcl_GridLineColor = systemcolor:255", 255},
      {"qcl_GridLineColor = systemcolor:clNoSuch", -1},
      {"qcl_GridLineColor = stylecolor:window", 29 * 0x010000},
      {"qcl_GridLineColor = stylecolor:unknown", 12 * 0x010000},
      {"qcl_GridLineColor = #0000FF // blue", 0xFF0000},
      {"=#FFFFFF", -1},
      {"qcl_GridLineColor #FFFFFF", -1},
  };
  // Each line needs the heading before it, because definitions outside the section are ignored.
  // The line is printed on failure to tell the cases apart.
  for (const TCase& c : cases)
    EXPECT_EQ(ColorOf({"[colors]", c.Line}, "qcl_GridLineColor"), c.Expected) << c.Line;
}

TEST(QclColors, SectionVariantsCommentsAndReferences) {
  // Without [colors] nothing is defined; the section never ends.
  EXPECT_EQ(ColorOf({"qcl_A = #FF0000"}, "qcl_A"), -1);
  // The heading is found despite its spaces and capitals, and [other] does not close the section.
  EXPECT_EQ(ColorOf({"  [COLORS]  ", "[other]", "qcl_A = #FF0000"}, "qcl_A"), 255);
  // Variant lines count only for their variant; others for all.
  const std::vector<const char*> variants{"[colors]", "qcl_A = 1,0,0", "1|qcl_A = 2,0,0", "2|qcl_B = 3,0,0"};
  // For variant 1 both the plain line and the "1|" line apply, in file order, so the 2 replaces
  // the 1.
  EXPECT_EQ(ColorOf(variants, "qcl_A", 0), 1);
  EXPECT_EQ(ColorOf(variants, "qcl_A", 1), 2);
  EXPECT_EQ(ColorOf(variants, "qcl_B", 1), -1);
  EXPECT_EQ(ColorOf(variants, "qcl_B", 2), 3);
  // The prefix works on headings too: for variant 0 the heading is skipped, the section never
  // opens and qcl_A stays outside it.
  EXPECT_EQ(ColorOf({"1|[colors]", "qcl_A = 4,0,0"}, "qcl_A", 0), -1);
  // A comment line and a commented-out definition.
  EXPECT_EQ(ColorOf({"[colors] // start", "// qcl_A = 1,0,0", "qcl_A = 5,0,0 // five"}, "qcl_A"), 5);
  // References: the colour defined so far; words after the name are ignored.
  EXPECT_EQ(ColorOf({"[colors]", "qcl_EditBackEnabled = 0,0,255", "qcl_EditBackFocused = @qcl_EditBackEnabled  words"},
                    "qcl_EditBackFocused"),
            0xFF0000);
  // More than one @ before the name is accepted, and the referenced name is matched without regard
  // to case.
  EXPECT_EQ(ColorOf({"[colors]", "qcl_A = 7,0,0", "qcl_B = @@QCL_a"}, "qcl_B"), 7);
  // Names ignore case; a later definition replaces an earlier one.
  EXPECT_EQ(ColorOf({"[colors]", "QCL_GRIDLINECOLOR = 1,0,0", "qcl_gridlinecolor = 2,0,0"}, "Qcl_GridLineColor"), 2);
}

TEST(QclColors, MissingNamesAreWhiteUntilAStyleIsLoaded) {
  TQclColorTable table;
  EXPECT_EQ(table.GetColor(u"qcl_Nothing"), clWhite);
  // A reference to an undefined colour during the first load reads white.
  TQclTestSource source;
  table.LoadLines({u"[colors]", u"qcl_A = @qcl_Undefined"}, 0, source);
  EXPECT_EQ(table.GetColor(u"QCL_A"), clWhite);
  // From here a missing name is an error instead of white.
  table.StyleLoaded = true;
  try {
    table.GetColor(u"qcl_Nothing");
    ADD_FAILURE();
  } catch (const EQclColorNotDefined& e) {
    EXPECT_EQ(e.Message(), rtl::S("Nebola nájdená žiadna definícia farby qcl_Nothing v štýlovom QCL súbore ani v "
                                  "súbore východiskových farieb (default.qcl)."));
  }
  // The exception comes from the load itself, so a reference is resolved when its line is read and
  // not when qcl_B is asked for.
  EXPECT_THROW(table.LoadLines({u"[colors]", u"qcl_B = @qcl_Undefined"}, 0, source), EQclColorNotDefined);
}

TEST(QclColors, TheFrameworkTablesDefineEveryNamedColour) {
  TQclTestSource source;
  TQclColorTable table;
  // The defaults go in first, since a later definition replaces an earlier one; in the reverse
  // order they would overwrite the style's colours.
  table.LoadFromFile(styletest::StyleFile("default.qcl"), 0, source);
  EXPECT_EQ(table.Count(), 72);
  const Integer defaults = table.Count();
  TColor before = 0;
  ASSERT_TRUE(table.Find(u"qcl_EditFocusFrame", before));
  table.LoadFromFile(styletest::StyleFile("Kestrix.qcl"), 0, source);
  EXPECT_EQ(table.Count(), defaults);  // the style's table only replaces
  EXPECT_EQ(table.GetColor(u"qcl_EditFocusFrame"), RGB(0x12, 0x73, 0x89));
  // Starts from an empty table, so this colour can come only from the style's own file, read for
  // variant 1.
  TQclColorTable variant;
  variant.LoadFromFile(styletest::StyleFile("Kestrix.qcl"), 1, source);
  EXPECT_EQ(variant.GetColor(u"qcl_EditFocusFrame"), RGB(0x0B, 0x44, 0x52));
  try {
    table.LoadFromFile(u"/nonexistent/default.qcl", 0, source);
    ADD_FAILURE();
  } catch (const EQclFileNotFound& e) {
    EXPECT_EQ(e.Message(), rtl::S("Nemôžem nahrať QCL súbor /nonexistent/default.qcl"));
  }
}

TEST(QclColors, StyleColorNamesOfTheColourFiles) {
  EXPECT_EQ(QclStyleColorOrdinal(u"Window"), 29);
  EXPECT_EQ(QclStyleColorOrdinal(u"border"), 0);
  EXPECT_EQ(QclStyleColorOrdinal(u"toolbargradientend"), 27);
  // An unknown name gives 12, which is also the ordinal of a real style colour, so a result of 12
  // does not prove that the name was known.
  EXPECT_EQ(QclStyleColorOrdinal(u"nothing"), 12);
  for (Integer i = 0; i < StyleColorCount; ++i)
    EXPECT_EQ(QclStyleColorOrdinal(rtl::LowerCase(StyleColorName(TStyleColor(i)))), i);
}

}  // namespace
