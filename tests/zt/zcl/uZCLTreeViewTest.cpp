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
  // An odd 19 by 17 leaves 5 columns and 4 rows on either side of the nine-pixel box (5 + 9 + 5
  // and 4 + 9 + 4), so a glyph drawn one pixel off changes the rows.
  vcl::TBitmap bitmap;
  bitmap.SetSize(19, 17);
  ZtTreeViewPaintButton(&bitmap, expanded, false);
  // clWindowText is a system colour index, not an RGB value, so it and the pixel both go through
  // ColorToRGB before they are compared.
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
  // Nine rows high (4 to 12), with its upright side in column 9 and its tip in column 13 at row 8.
  const std::vector<std::string> collapsedExpected = {
      "...................", "...................", "...................", "...................",
      ".........#.........", ".........##........", ".........###.......", ".........####......",
      ".........#####.....", ".........####......", ".........###.......", ".........##........",
      ".........#.........", "...................", "...................", "...................",
      "..................."};
  EXPECT_EQ(collapsed, collapsedExpected);
  const std::vector<std::string> expanded = GlyphRows(true);
  // A right-angled triangle in rows 6 to 11, growing one pixel a row towards the left, with its
  // corner at column 13, row 11.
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
  // Makes the window without showing the form; the style bits below are read from that window.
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
  // A few pixels inside the text rectangle, so the press hits the node's text; the mouse helpers
  // take screen coordinates.
  const vcl::TPoint press = tree->ClientToScreen(vcl::TPoint(text.Left + 4, text.Top + 3));
  for (const bool use : {false, true}) {
    tree->SetUseDragImages(use);
    vcl::MouseDown(press);
    vcl::Application->ProcessMessages();
    // With dmAutomatic the press alone begins the drag. Without a drag a null image list would
    // prove nothing, so the test stops here.
    ASSERT_TRUE(tree->Dragging());
    EXPECT_EQ(tree->GetDragImages() != nullptr, use);
    // Ends the drag, so that the second pass begins with a fresh press on the same node.
    vcl::MouseUp(press);
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(tree->Dragging());
  }
}


TEST(ZCLTreeView, PointsOverItsOwnScrollBarsAreTheBars) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* tree = new TZCLTreeView(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(10, 10, 120, 100);
  form->Show();
  vcl::Application->ProcessMessages();
  auto hit = [&](Integer x, Integer y) {  // x, y in the tree's client area
    // WM_NCHITTEST wants screen coordinates packed in lParam. A point beyond the client width or
    // height is allowed: it names a place on the bars.
    const vcl::TPoint at = tree->ClientToScreen(vcl::TPoint(x, y));
    return vcl::SendMessage(tree->Handle(), vcl::WM_NCHITTEST, 0, vcl::MakeLParam(at.X, at.Y));
  };
  // No bars yet: the client area reaches the border.
  EXPECT_EQ(hit(tree->ClientWidth() - 4, tree->ClientHeight() - 4), vcl::HTCLIENT);
  // Long and many items: both bars.
  for (int i = 0; i < 40; ++i) tree->Items()->Add(nullptr, u"Položka s veľmi dlhým názvom, ktorá sa nezmestí");
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(vcl::GetWindowLong(tree->Handle(), vcl::GWL_STYLE) & vcl::WS_VSCROLL);
  ASSERT_TRUE(vcl::GetWindowLong(tree->Handle(), vcl::GWL_STYLE) & vcl::WS_HSCROLL);
  // Measured now that the bars have taken their share of the client area, so cx + 4 is four pixels
  // into the vertical bar and cy + 4 four into the horizontal one.
  const Integer cx = tree->ClientWidth(), cy = tree->ClientHeight();
  EXPECT_EQ(hit(cx + 4, cy / 2), vcl::HTVSCROLL);
  EXPECT_EQ(hit(cx / 2, cy + 4), vcl::HTHSCROLL);
  EXPECT_EQ(hit(cx / 2, cy / 2), vcl::HTCLIENT);
}

}  // namespace
