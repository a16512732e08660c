// The tree view's expand-button glyphs and its styled drawing switches.
#include "zt/zcl/uZCLTreeView.h"

#include <gtest/gtest.h>

#include "platform/graphics/GfxCanvas.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclTestSupport.h"

namespace {

using namespace zcltest;

// The glyph as rows of '#' (pen) and '.' (anything else).
std::vector<std::string> GlyphRows(bool expanded) {
  vcl::TBitmap bitmap;
  bitmap.SetSize(19, 17);
  ZtTreeViewPaintButton(&bitmap, expanded, false);
  const vcl::TColorRef pen = vcl::ColorToRGB(vcl::clWindowText);
  std::vector<std::string> rows;
  for (Integer y = 0; y < 17; ++y) {
    std::string row;
    for (Integer x = 0; x < 19; ++x) row += vcl::ColorToRGB(bitmap.Canvas()->Pixels(x, y)) == pen ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(ZCLTreeView, ButtonGlyphsInTheirNineByNineBox) {
  // 19 x 17: the box starts at (5, 4); a collapsed glyph one pixel left, an
  // expanded one one pixel down.
  const std::vector<std::string> collapsed = GlyphRows(false);
  const std::vector<std::string> collapsedExpected = {
      "...................", "...................", "...................", "...................",
      ".........#.........", ".........##........", ".........###.......", ".........####......",
      ".........#####.....", ".........####......", ".........###.......", ".........##........",
      ".........#.........", "...................", "...................", "...................",
      "..................."};
  EXPECT_EQ(collapsed, collapsedExpected);
  const std::vector<std::string> expanded = GlyphRows(true);
  const std::vector<std::string> expandedExpected = {
      "...................", "...................", "...................", "...................",
      "...................", "...................", ".............#.....", "............##.....",
      "...........###.....", "..........####.....", ".........#####.....", "........######.....",
      "...................", "...................", "...................", "...................",
      "..................."};
  EXPECT_EQ(expanded, expandedExpected);
}

TEST(ZCLTreeView, ThePlatformLookKeepsLinesAndDefaultDrawing) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  auto* tree = new TZCLTreeView(form.get());
  tree->SetParent(form.get());
  tree->HandleNeeded();
  EXPECT_TRUE(vcl::GetWindowLong(tree->Handle(), vcl::GWL_STYLE) & vcl::TVS_HASLINES);
  EXPECT_FALSE(tree->UseDragImages());
  EXPECT_EQ(tree->GetDragImages(), nullptr);
}

TEST(ZCLTreeView, TheNodesDragImageOnlyWithUseDragImages) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* tree = new TZCLTreeView(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(10, 10, 200, 150);
  vcl::TTreeNode* node = tree->Items()->Add(nullptr, u"Príkazy");
  tree->SetDragMode(vcl::dmAutomatic);
  form->Show();
  vcl::Application->ProcessMessages();
  const vcl::TRect text = node->DisplayRect(true);
  const vcl::TPoint press = tree->ClientToScreen(vcl::TPoint(text.Left + 4, text.Top + 3));
  for (const bool use : {false, true}) {
    tree->SetUseDragImages(use);
    vcl::MouseDown(press);
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(tree->Dragging());
    EXPECT_EQ(tree->GetDragImages() != nullptr, use);
    vcl::MouseUp(press);
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(tree->Dragging());
  }
}

}  // namespace
