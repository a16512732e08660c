// The framework's virtual string tree: the colours of the framework's style
// under a custom style only, the repaint at once on paging keys and on
// reloaded style colours, the framework's expand buttons, the typed options
// and the switch for a column's visibility.
#include "adopted/zal/uZALVirtualStringTree.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uWmUser.h"

namespace {

using namespace zt;

// Event handlers that fill the fixture's tree on demand. They keep no state and answer from the
// node's Index alone, so a node gets the same text and the same child flag however often and in
// whatever order the tree asks.
class TZalTreeTexts : public rtl::TObject {
 public:
  void GetText(vcl::TBaseVirtualTree*, vcl::PVirtualNode node, vcl::TColumnIndex column, vcl::TVSTTextType,
               String& text) {
    // Index counts a node among its siblings, so the first root node and the first child of any
    // node both read "Položka 0".
    text = rtl::Format(u"Položka %d", {Integer(node->Index)});
  }
  void InitNode(vcl::TBaseVirtualTree*, vcl::PVirtualNode, vcl::PVirtualNode node, vcl::TVirtualNodeInitStates& s) {
    // Nodes 0, 3, 6 and so on are marked as having children, 1 and 2 are not. The parent is
    // ignored, so the rule holds at every level. Root node 0 has to be among them: the button test
    // expands it and looks for its button.
    if (node->Index % 3 == 0) s.Include(vcl::ivsHasChildren);
  }
  void InitChildren(vcl::TBaseVirtualTree*, vcl::PVirtualNode, Cardinal& count) { count = 2; }
};

// Puts one focused tree of 500 root nodes on a shown form. It starts in the system style, and a
// test that needs the named colours calls UseCustomStyle itself.
class ZALVirtualStringTree : public zcltest::TControlsFixture {
 protected:
  void SetUp() override {
    zcltest::TControlsFixture::SetUp();
    // Each name gets a value of its own, so a colour read back from the tree tells which name it
    // came from. The last one, 0x101010, is also searched for pixel by pixel in the button test.
    Styles->Colors[u"qcl_ActiveRecordHavingFocusBack"] = 0x123456;
    Styles->Colors[u"qcl_ActiveSelectedRecordWithoutFocusBack"] = 0x223344;
    Styles->Colors[u"qcl_ActiveRecordHavingFocusFont"] = 0x0A0B0C;
    Styles->Colors[u"qcl_ActiveRecordWithoutFocusFont"] = 0x0C0B0A;
    Styles->Colors[u"qcl_GlyphFaceEnabled"] = 0x101010;
    Tree = Add<TZALVirtualStringTree>(Form.get(), 0, 0, 300, 200);
    // The handlers are attached before the root count is set, so no node can be initialised
    // without them.
    Tree->OnGetText = rtl::MethodOf<&TZalTreeTexts::GetText>(&Texts);
    Tree->OnInitNode = rtl::MethodOf<&TZalTreeTexts::InitNode>(&Texts);
    Tree->OnInitChildren = rtl::MethodOf<&TZalTreeTexts::InitChildren>(&Texts);
    // Far more rows than a height of 200 can show, so the paging keys have somewhere to go.
    Tree->SetRootNodeCount(500);
    Form->Show();
    Tree->SetFocus();
    // Lets the first painting finish, so a test starts from a settled tree.
    vcl::Application->ProcessMessages();
  }

  // The tree's three handlers are bound to this object's address.
  TZalTreeTexts Texts;
  TZALVirtualStringTree* Tree = nullptr;
};

// Goes from the system style to a custom one and back, asking the same TVTColors object
// throughout, so a colour cached at any stage would show up as a wrong answer.
TEST_F(ZALVirtualStringTree, TakesTheNamedColoursOnlyUnderACustomStyle) {
  vcl::TVTColors* colors = Tree->Colors();
  const vcl::TColor systemFocused = colors->FocusedSelectionColor();
  EXPECT_EQ(systemFocused, vcl::clHighlight);
  EXPECT_EQ(colors->UnfocusedSelectionColor(), vcl::clBtnFace);
  UseCustomStyle();
  struct TCase {
    Integer Index;
    vcl::TColor Expected;
  };
  // The last three expected values are worked out while the table is built, so it has to stay
  // after UseCustomStyle.
  const TCase cases[] = {
      {vcl::TVTColors::DropMarkColorIndex, 0x123456},
      {vcl::TVTColors::DropTargetColorIndex, 0x123456},
      {vcl::TVTColors::FocusedSelectionColorIndex, 0x123456},
      {vcl::TVTColors::FocusedSelectionBorderColorIndex, 0x123456},
      {vcl::TVTColors::SelectionRectangleBlendColorIndex, 0x123456},
      {vcl::TVTColors::SelectionRectangleBorderColorIndex, 0x123456},
      {vcl::TVTColors::UnfocusedSelectionColorIndex, 0x223344},
      {vcl::TVTColors::UnfocusedSelectionBorderColorIndex, 0x223344},
      {vcl::TVTColors::SelectionTextColorIndex, 0x0A0B0C},
      {vcl::TVTColors::UnfocusedColorIndex, 0x0C0B0A},
      {vcl::TVTColors::GridLineColorIndex, vcl::StyleServices()->GetSystemColor(vcl::clBtnFace)},
      {vcl::TVTColors::BorderColorIndex, vcl::StyleServices()->GetSystemColor(vcl::clBtnFace)},
      {vcl::TVTColors::DropTargetBorderColorIndex, vcl::StyleServices()->GetSystemColor(vcl::clBtnFace)},
  };
  for (const TCase& c : cases) EXPECT_EQ(colors->GetColor(c.Index), c.Expected) << c.Index;
  // Colours of the style's tree and header elements.
  // (The tree's own where the style has none.)
  vcl::TColor branch = vcl::clNone;
  // A style may refuse the question or answer it with clNone; either way clBtnShadow is what the
  // tree should return.
  if (!vcl::StyleServices()->GetElementColor(vcl::StyleServices()->GetElementDetails(vcl::ttBranch),
                                             vcl::ecBorderColor, branch) ||
      branch == vcl::clNone)
    branch = vcl::clBtnShadow;
  EXPECT_EQ(colors->TreeLineColor(), branch);
  // Only the presence of a colour is checked for these two, not its value.
  EXPECT_NE(colors->DisabledColor(), vcl::clNone);
  EXPECT_NE(colors->HeaderHotColor(), vcl::clNone);
  // Read at every use: a colour changed in the service shows at once.
  Styles->Colors[u"qcl_ActiveRecordHavingFocusBack"] = 0x654321;
  EXPECT_EQ(colors->FocusedSelectionColor(), 0x654321);
  // Back in the system style, the tree's own colours.
  vcl::TStyleManager::Reset();
  EXPECT_EQ(colors->FocusedSelectionColor(), systemFocused);
  // An index that stands for no colour gives clNone and raises nothing.
  EXPECT_EQ(colors->GetColor(99), vcl::clNone);
}

TEST_F(ZALVirtualStringTree, PagingKeysRepaintAtOnce) {
  struct TCase {
    vcl::Word Key;
    bool Repaints;
  };
  // The keys run on one tree in this order, so each starts from where the one before left the
  // focus. Right and Left are the counterexample: they must not paint at once.
  const TCase cases[] = {{vcl::VK_NEXT, true},  {vcl::VK_PRIOR, true}, {vcl::VK_END, true},  {vcl::VK_HOME, true},
                         {vcl::VK_DOWN, true},  {vcl::VK_UP, true},    {vcl::VK_RIGHT, false}, {vcl::VK_LEFT, false}};
  for (const TCase& c : cases) {
    // Finishes painting still queued from the previous key, so it cannot be counted for the next
    // one.
    vcl::Application->ProcessMessages();
    // PaintedRows is a running total, so only its growth across the key press says anything.
    const Int64 before = Tree->PaintedRows();
    // Handled without a message loop: only an immediate repaint paints.
    Tree->Perform(vcl::WM_KEYDOWN, c.Key, 0);
    EXPECT_EQ(Tree->PaintedRows() > before, c.Repaints) << c.Key;
  }
  EXPECT_NE(Tree->FocusedNode(), nullptr);
  // Reloaded style colours repaint the tree.
  vcl::Application->ProcessMessages();
  const Int64 before = Tree->PaintedRows();
  Tree->Perform(ZtWinMsgStyleChanged, 0, 0);
  // Unlike the keys, a style change may queue its repaint, so messages are processed before the
  // count is compared.
  vcl::Application->ProcessMessages();
  EXPECT_GT(Tree->PaintedRows(), before);
}

TEST_F(ZALVirtualStringTree, ColumnVisibilityAndTypedOptions) {
  for (const char16_t* text : {u"Názov", u"Hodnota"}) {
    vcl::TVirtualTreeColumn* c = Tree->Header()->Columns()->Add();
    c->SetText(text);
    c->SetWidth(120);
  }
  vcl::TVirtualTreeColumn* first = Tree->Header()->Columns()->Items(0);
  // Exactly two options, so the comparisons below show that hiding and showing touches coVisible
  // alone and leaves coResizable in place.
  first->SetOptions({vcl::coVisible, vcl::coResizable});
  Tree->SetColumnVisible(0, false);
  EXPECT_FALSE(first->Visible());
  EXPECT_EQ(first->Width(), 120);
  EXPECT_EQ(first->Options(), vcl::TVTColumnOptions{vcl::coResizable});
  Tree->SetColumnVisible(0, true);
  EXPECT_EQ(first->Options(), (vcl::TVTColumnOptions{vcl::coVisible, vcl::coResizable}));
  // With two columns the valid indexes are 0 and 1; 2 and -1 are the nearest misses on either
  // side.
  EXPECT_THROW(Tree->SetColumnVisible(2, true), rtl::EAssertionFailed);
  EXPECT_THROW(Tree->SetColumnVisible(-1, true), rtl::EAssertionFailed);
  // The options are string-tree options; assigning copies them.
  ASSERT_NE(Tree->TreeOptions(), nullptr);
  // This object lives on the stack and ends with the test, so the tree must not hold on to its
  // address.
  vcl::TStringTreeOptions other(nullptr);
  other.SetPaintOptions({vcl::toShowButtons, vcl::toShowHorzGridLines});
  other.SetStringOptions({vcl::toShowStaticText});
  Tree->SetTreeOptions(&other);
  EXPECT_EQ(Tree->TreeOptions()->PaintOptions(), other.PaintOptions());
  EXPECT_EQ(Tree->TreeOptions()->StringOptions(), other.StringOptions());
}

TEST_F(ZALVirtualStringTree, TheTreesPropertiesAndEventsArePublished) {
  for (const char16_t* name : {u"Indent", u"NodeDataSize", u"DefaultNodeHeight", u"RootNodeCount", u"Images",
                               u"StateImages", u"OnGetText", u"OnInitNode", u"OnInitChildren", u"OnChange",
                               u"OnFocusChanged", u"OnExpanding", u"OnCollapsed", u"OnFreeNode", u"OnNodeMoved"})
    EXPECT_TRUE(rtl::IsPublishedProp(Tree, name)) << rtl::StringToUtf8(name);
  // Written by name and read through the typed getter, then read by name as well, so both roads
  // must reach the same value.
  rtl::SetPropValue(Tree, u"RootNodeCount", rtl::Variant(7));
  EXPECT_EQ(Tree->RootNodeCount(), 7u);
  EXPECT_EQ(rtl::GetPropValue(Tree, u"RootNodeCount").AsInteger(), 7);
  rtl::SetPropValue(Tree, u"DefaultNodeHeight", rtl::Variant(30));
  EXPECT_EQ(Tree->DefaultNodeHeight(), 30);
  // The form is given as owner, so nothing here deletes the list.
  auto* images = new vcl::TImageList(Form.get());
  rtl::SetObjectProp(Tree, rtl::GetPropInfo(Tree, u"Images"), images);
  EXPECT_EQ(Tree->Images(), images);
  // An event read by name is the handler the tree calls.
  EXPECT_FALSE(rtl::GetMethodProp(Tree, rtl::GetPropInfo(Tree, u"OnGetText")).IsEmpty());
  // An empty method value clears the event, and the tree's own OnGetText must then be unset too.
  rtl::SetMethodProp(Tree, rtl::GetPropInfo(Tree, u"OnGetText"), rtl::TMethodValue{});
  EXPECT_FALSE(Tree->OnGetText);
}

// Runs without the fixture, on a form that is never shown. It checks the written text first with
// untouched options, then with changed ones, then reads a copy back and compares it set by set.
TEST(ZALVirtualStringTreeStreaming, TheOptionSetsAndTheCheckImageKindTravelInTheFormStream) {
  vcl::UseHeadlessBackend();
  auto form = zcltest::NewStreamRoot();
  auto* tree = new TZALVirtualStringTree(form.get());
  tree->SetName(u"Strom");
  tree->SetParent(form.get());
  // Nothing of the options is written while they are the new tree's.
  String text = vcl::ComponentToText(form.get());
  EXPECT_EQ(text.find(u"TreeOptions"), String::npos) << rtl::StringToUtf8(text);
  EXPECT_EQ(text.find(u"CheckImageKind"), String::npos) << rtl::StringToUtf8(text);

  vcl::TStringTreeOptions* options = tree->TreeOptions();
  options->SetPaintOptions({vcl::toShowButtons, vcl::toHotTrack});
  options->SetSelectionOptions({vcl::toMultiSelect, vcl::toFullRowSelect});
  // An empty set differs from what a new tree starts with, so it has to be written as "[]"; left
  // out, the copy would keep its defaults.
  options->SetMiscOptions({});
  options->SetAutoOptions({vcl::toAutoExpand});
  options->SetStringOptions({vcl::toShowStaticText});
  tree->SetCheckImageKind(vcl::ckFlat);
  text = vcl::ComponentToText(form.get());
  // Elements come out in the order of the enumeration, not as assigned: toMultiSelect was given
  // first, yet toFullRowSelect is written first.
  zcltest::ExpectTextHolds(text, {u"TreeOptions.PaintOptions = [toShowButtons, toHotTrack]",
                                  u"TreeOptions.SelectionOptions = [toFullRowSelect, toMultiSelect]",
                                  u"TreeOptions.MiscOptions = []", u"TreeOptions.AutoOptions = [toAutoExpand]",
                                  u"TreeOptions.StringOptions = [toShowStaticText]", u"CheckImageKind = ckFlat"});

  auto read = zcltest::StreamedCopy(form.get());
  auto* back = dynamic_cast<TZALVirtualStringTree*>(read->FindComponent(u"Strom"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->TreeOptions()->PaintOptions(), options->PaintOptions());
  EXPECT_EQ(back->TreeOptions()->SelectionOptions(), options->SelectionOptions());
  EXPECT_EQ(back->TreeOptions()->MiscOptions(), vcl::TVTMiscOptions{});
  EXPECT_EQ(back->TreeOptions()->AutoOptions(), options->AutoOptions());
  EXPECT_EQ(back->TreeOptions()->StringOptions(), options->StringOptions());
  EXPECT_EQ(back->CheckImageKind(), vcl::ckFlat);

  // An element no option set has is the reader's error.
  rtl::TMemoryStream bad;
  // Turning the text into a stream must succeed even with the unknown element; only reading the
  // component below may raise.
  filertest::StreamFromText(
      "object Root: TForm\n  object Strom: TZALVirtualStringTree\n    TreeOptions.PaintOptions = [toNothing]\n"
      "  end\nend\n",
      bad);
  auto refused = zcltest::NewStreamRoot();
  EXPECT_THROW(vcl::ReadComponentIntoRoot(&bad, refused.get()), vcl::EComponentReadError);
}

TEST_F(ZALVirtualStringTree, PaintsTheFrameworkButtonsUnderACustomStyle) {
  // Node 0 has children by the Index rule, so it carries a button, and expanding it gives the open
  // form of that button.
  Tree->SetExpanded(Tree->GetFirst(), true);
  Tree->SetFocusedNode(Tree->NodeAtRow(1));
  Tree->AddToSelection(Tree->NodeAtRow(1));
  for (const bool styled : {false, true}) {
    if (styled) UseCustomStyle();
    vcl::TStyleManager::Reset();
    if (styled) UseCustomStyle();
    // Has the tree repaint in the style just set, before its pixels are recorded.
    Tree->Perform(ZtWinMsgStyleChanged, 0, 0);
    vcl::Application->ProcessMessages();
    zcltest::TPaintRecord record(Tree);
    const vcl::TRect row = Tree->GetDisplayRect(Tree->GetFirst());
    // The row is in client coordinates while the record includes the frame, so pixels are shifted
    // by half the difference in width: 300 against a client width of 296, say, gives 2.
    const Integer border = (Tree->Width() - Tree->ClientWidth()) / 2;
    // The framework's button: a triangle in its glyph colour; the platform's
    // a box with a minus.
    bool glyph = false;
    // Searches only the first indent's width of the row, where a root node's button lies. One
    // matching pixel is enough, so nothing else there may be painted in 0x101010.
    for (Integer y = row.Top; y < row.Bottom; ++y)
      for (Integer x = 0; x < Tree->Indent(); ++x)
        glyph = glyph || record.Pixel(border + x, border + y) == 0x101010;
    EXPECT_EQ(glyph, styled);
    // The two passes write different names, so the second picture does not replace the first. The
    // pictures are not compared with anything.
    const std::string png = testing::TempDir() + (styled ? "zal-tree-styled.png" : "zal-tree.png");
    vcl::SaveControlToPng(Form.get(), rtl::Utf8ToString(png));
  }
}

}  // namespace
