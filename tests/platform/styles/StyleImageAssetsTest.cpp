/*
 * Compares the image resources built into the program with tables written out in the tests: names,
 * sizes and counts for the image lists, and single pixels for the small glyphs. A list entry names
 * a bitmap resource, which is loaded once into an image list that cuts it into images and once as
 * a whole bitmap, so both views have to agree. The sort markers are drawn by code instead of
 * loaded, and are compared as rows of characters.
 */
#include "platform/styles/StyleImageAssets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"

namespace {

using namespace vcl;

TEST(StyleImageAssets, TheStandardListsHaveTheirNamesSizesAndCounts) {
  struct TRow {
    // The place in the standard list, counted from 1.
    Integer Order;
    const char* Name;
    Integer Glyphs, Width, Height, Images;
  };
  // Width is the width of one whole image, whatever Glyphs says. ButtonImages has 2 glyphs in 40
  // pixels and 30 images, so its bitmap must be 40 * 30 = 1200 pixels wide and 20 high. A list
  // that is added, removed or moved needs the same change here, because the rows are matched by
  // position.
  const TRow rows[] = {
      {1, "ComponentImages", 1, 16, 16, 42}, {2, "ButtonImages", 2, 40, 20, 30}, {3, "ButtonImages2020", 4, 64, 16, 3},
      {4, "Button18x18Images2020", 4, 72, 18, 5}, {5, "ButtonStoreImages2020", 4, 96, 24, 17},
      {6, "SearchImages2020", 4, 96, 24, 3}, {7, "ExclamationTriangle", 1, 24, 24, 1},
      {8, "ShellActuality2020", 4, 64, 16, 2}, {9, "RestrictionImages", 1, 14, 14, 8},
      {10, "RestrictionImages2020", 1, 16, 16, 24}, {11, "EditorIcons", 2, 48, 24, 21},
      {12, "ToolbarImages", 1, 16, 16, 45}, {13, "ToolsToolbarImages", 1, 20, 20, 12},
      {14, "ToolsToolbarDisableImages", 1, 20, 20, 12}, {15, "RestrictionSharings", 1, 42, 42, 3},
      {16, "RestrictionSharings2020", 4, 340, 58, 3}, {17, "WizardImages", 1, 32, 32, 5},
      {18, "MessageBoxTypeImages", 1, 32, 32, 6}, {19, "MessageBoxTypeImagesSmall", 1, 24, 24, 6},
      {20, "DataBaseConnectionsImages", 1, 75, 75, 4}, {21, "AccessRightsImages", 1, 16, 16, 7},
      {22, "ScriptingButtons", 2, 40, 20, 9}, {23, "ClassExplorerImages", 1, 16, 16, 12},
      {24, "ExportEditorImages", 1, 16, 16, 12}, {25, "CallCenterImages", 1, 16, 16, 8},
      {26, "EMailsImages", 1, 14, 16, 3}, {27, "RolSiteImages", 2, 32, 16, 11},
      {28, "ScriptDebuggerImages", 1, 16, 16, 12}, {29, "DBNavigatorImages", 2, 28, 13, 11},
      {30, "DBNavigatorImages2020", 4, 64, 16, 12}, {31, "TreeNodeIcons1", 1, 11, 11, 11},
      {32, "TreeNodeIcons2", 1, 16, 16, 11}, {33, "TreeNodeShell", 1, 16, 16, 1},
      {34, "DevDocHistoryImages", 1, 16, 16, 6}, {35, "FieldTypesImages", 1, 16, 16, 9},
      {36, "DefsCompImages", 1, 16, 16, 4}, {37, "XMLTreeImages", 1, 16, 16, 4}, {38, "CommDocImages", 1, 16, 16, 4},
      {39, "CryptCertificateImages", 1, 16, 16, 4}, {40, "POSPrintServerImages", 1, 32, 32, 3},
      {41, "ScriptDebuggerBookmarkImages", 1, 11, 14, 13}, {42, "GraphImages", 1, 25, 25, 4},
      {43, "DynSqlEditorImages", 1, 16, 16, 2}, {44, "StorageExplorerImages", 1, 16, 16, 4},
      {45, "MultigridInplaceEditorStyleImages", 3, 13, 14, 12}, {46, "StateImages", 1, 16, 16, 16},
      {47, "SiteTopImages", 4, 120, 30, 5}, {48, "PopupMenuImages", 4, 25, 25, 12},
      {49, "ConnectionColors", 1, 20, 18, 11}, {50, "AgendaTileColors", 1, 20, 18, 11},
      {51, "AgendaPopupColors", 1, 25, 25, 11}, {52, "AgendaPopupSelColors", 1, 25, 25, 11},
      {53, "AgengaTileImages", 1, 18, 18, 2}, {54, "AgendaTileIndicatorImages", 1, 14, 14, 3},
      {55, "AgendaTileCloseImages", 1, 16, 16, 1}, {56, "GridsImages2020", 1, 16, 16, 2},
      {57, "GridIndicators", 1, 9, 7, 14}, {58, "QueryUncompleteConditions", 1, 16, 16, 1},
  };
  const auto lists = StandardImageLists();
  // Stops the test when the counts differ, since the loop below indexes the lists by row number
  // and could read past the end of a shorter one.
  ASSERT_EQ(lists.size(), std::size(rows));
  for (const TRow& row : rows) {
    // Order 1 is index 0. The position is part of what is tested: two lists that change places
    // fail on their names.
    const TStandardImageList& l = lists[size_t(row.Order - 1)];
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(U8(l.Name), row.Name);
    EXPECT_EQ(l.Glyphs, row.Glyphs);
    EXPECT_EQ(l.Width, row.Width);
    EXPECT_EQ(l.Height, row.Height);
    EXPECT_EQ(l.Images, row.Images);
    // The list's bitmap holds exactly its images, cut at the list's width.
    TImageList list;
    // The size has to be set before loading, because it decides where the bitmap is cut.
    list.SetSize(l.Width, l.Height);
    LoadImageListFromResource(&list, l.ResourceName);
    EXPECT_EQ(list.Count(), row.Images);
    TBitmap bitmap;
    LoadBitmapResource(&bitmap, l.ResourceName);
    // Catches leftover columns at the right edge, which the image count alone might not show.
    EXPECT_EQ(bitmap.Width(), row.Width * row.Images);
    EXPECT_EQ(bitmap.Height(), row.Height);
  }
  // Index 44 is row 45. Its resource name has a capital P that the list name lacks, so the two
  // names are separate data and one cannot be copied from the other.
  EXPECT_EQ(U8(lists[44].ResourceName), "MultigridInPlaceEditorStyleImages");
  EXPECT_TRUE(FindStandardImageList(u"gridindicators"));
  // Case is ignored in the lookup, but a leading space is not trimmed away.
  EXPECT_FALSE(FindStandardImageList(u" GridIndicators"));
}

TEST(StyleImageAssets, OnlyTheLastListHasAColourVariant) {
  std::set<std::string> variants;
  for (const TBitmapResource& r : vcl::detail::BitmapResources()) {
    const std::string name = U8(r.Name);
    // The length test comes first because the size is unsigned: for a one-letter name, size() - 2
    // would wrap to a huge start position and compare would throw. A name that is just "_1" is
    // left out as well.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_1") == 0) variants.insert(name);
  }
  // The whole set is compared, so a new variant bitmap for another list fails here until it is
  // added.
  EXPECT_EQ(variants, std::set<std::string>{"QueryUncompleteConditions_1"});
  TImageList plain, variant, fallback;
  plain.SetSize(16, 16);
  variant.SetSize(16, 16);
  fallback.SetSize(9, 7);
  LoadImageListFromResource(&plain, u"QueryUncompleteConditions");
  // The last argument picks the variant, here the bitmap whose name ends in _1.
  LoadImageListFromResource(&variant, u"QueryUncompleteConditions", 1);
  TBitmap a, b;
  plain.GetBitmap(0, &a);
  variant.GetBitmap(0, &b);
  // One differing pixel is enough; the test does not say which pixels the variant changes.
  bool differs = false;
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) differs = differs || a.Canvas()->Pixels(x, y) != b.Canvas()->Pixels(x, y);
  EXPECT_TRUE(differs);
  // A list without a variant loads its plain pictures.
  LoadImageListFromResource(&fallback, u"GridIndicators", 1);
  // GridIndicators has no _1 bitmap, so variant 1 gives the same 14 images as the plain list.
  EXPECT_EQ(fallback.Count(), 14);
  EXPECT_THROW(LoadImageListFromResource(&fallback, u"NoSuchList"), EResNotFound);
}

TEST(StyleImageAssets, GridIndicatorGlyphsArePixelExact) {
  struct TGlyph {
    const char* Name;
    const char* Rows[11];
  };
  // Every glyph is 6 pixels wide and 11 high, with # for black and any other character for white.
  // The strings must keep these sizes, since the loop below indexes them directly.
  const TGlyph glyphs[] = {
      {"GRDARROW", {"#.....", "##....", "###...", "####..", "#####.", "######", "#####.", "####..", "###...", "##....", "#....."}},
      {"GRDEDIT", {"##..##", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "##..##"}},
      {"GRDINSERT", {"......", "......", "......", ".#..#.", "..##..", "######", "..##..", ".#..#.", "......", "......", "......"}},
      {"GRDMULTIDOT", {"......", "......", "......", "..##..", ".####.", ".####.", ".####.", "..##..", "......", "......", "......"}},
      {"GRDMULTIARROW", {"#.....", "##....", ".##...", "..##..", "##.##.", "##..##", "##.##.", "..##..", ".##...", "##....", "#....."}},
  };
  for (const TGlyph& g : glyphs) {
    SCOPED_TRACE(g.Name);
    const TBitmapResource* r = FindBitmapResource(rtl::S(g.Name));
    ASSERT_TRUE(r);
    // 1 bit per pixel, two palette entries: black and white.
    ASSERT_GT(r->Size, size_t(62));
    // The size check above makes this read stay inside the data. In a BMP file with a 14-byte file
    // header and a 40-byte info header, the bits per pixel stand at offset 14 + 14 = 28. The
    // headers and two palette entries of 4 bytes take 14 + 40 + 8 = 62 bytes, so a larger size
    // means that pixel data follows.
    EXPECT_EQ(r->Data[28], 1);
    TBitmap bitmap;
    LoadBitmapResource(&bitmap, rtl::S(g.Name));
    // Both sizes are asserted before the loop so that a wrong bitmap gives one clear failure and
    // not 66 pixel failures.
    ASSERT_EQ(bitmap.Width(), 6);
    ASSERT_EQ(bitmap.Height(), 11);
    for (Integer y = 0; y < 11; ++y)
      for (Integer x = 0; x < 6; ++x)
        EXPECT_EQ(bitmap.Canvas()->Pixels(x, y), g.Rows[y][x] == '#' ? clBlack : clWhite) << x << "," << y;
  }
}

TEST(StyleImageAssets, SortMarkersArePixelExact) {
  // The ink differs from the transparent red, so a drawn pixel cannot be mistaken for the
  // background.
  const TColor ink = RGB(1, 2, 3);
  // Draws one marker on a new bitmap and writes its 7 by 7 pixels as text, each row closed by a
  // slash, so that a failure prints the shape. A pixel that is not ink becomes a dot whatever its
  // colour; the background is checked only through the transparent colour.
  auto pixels = [&](TSortMarkerGlyph marker) {
    TBitmap b;
    DrawSortMarkerGlyph(&b, marker, ink);
    std::string rows;
    for (Integer y = 0; y < 7; ++y) {
      for (Integer x = 0; x < 7; ++x) rows += b.Canvas()->Pixels(x, y) == ink ? '#' : '.';
      rows += '/';
    }
    EXPECT_TRUE(b.Transparent());
    EXPECT_EQ(b.TransparentColor(), clRed);
    return rows;
  };
  EXPECT_EQ(pixels(smgNone), "#######/#.....#/#.....#/#.....#/#.....#/#.....#/#######/");
  EXPECT_EQ(pixels(smgDown), "......./#######/.#####./..###../...#.../......./......./");
  EXPECT_EQ(pixels(smgUp), "......./...#.../..###../.#####./#######/......./......./");
  // This marker has no ink at all, unlike smgNone, which draws an empty frame.
  EXPECT_EQ(pixels(smgNA), "......./......./......./......./......./......./......./");
}

}  // namespace
