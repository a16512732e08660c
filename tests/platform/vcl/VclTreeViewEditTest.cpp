// The tree view's node texts edited in place (driven by the scripted
// responder), its state images and its scroll bars.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclTreeView.h"

namespace {

using namespace vcl;

// Tests the tree view's in-place editing, state images, scroll bars and custom drawing. The
// editing tests use a small form with a tree and a default button, whose modal loop is driven by a
// key script, while the handlers here log each edit and can refuse it or change its text. The
// fixture replaces the clock, so a test decides when the double-click time has passed. The drawing
// tests paint the tree into a bitmap and read single pixels at places worked out from the nodes'
// rectangles.
class TTreeEditEvents : public rtl::TObject {
 public:
  std::vector<std::string> Log;
  bool Allow = true;
  bool Upper = false;
  void Editing(TObject*, TTreeNode* node, bool& allow) {
    // Logged before the answer is given, so a refused edit still leaves its line.
    Log.push_back("editing:" + U8(node->Text()));
    allow = Allow;
  }
  void Edited(TObject*, TTreeNode* node, String& text) {
    Log.push_back("edited:" + U8(node->Text()) + "->" + U8(text));
    // The text comes by reference, and what is left in it becomes the node's text. The log above
    // already holds what was typed, so the two can differ.
    if (Upper) text = rtl::AnsiUpperCase(text);
  }
};

// The form the key scripts run against. The tree starts with its first node selected, so F2 edits
// that one, and OK is the default button, so an Enter that no edit takes closes the form with
// mrOk.
class TTreeEditForm : public TForm {
 public:
  TTreeEditForm() : TForm(nullptr) {
    SetName(u"Threads");
    SetBounds(0, 0, 300, 220);
    Tree = new TTreeView(this);
    Tree->SetName(u"Tree");
    Tree->SetParent(this);
    Tree->SetBounds(10, 10, 200, 150);
    TTreeNodes* n = Tree->Items();
    All = n->Add(nullptr, u"All thread");
    Thread1 = n->AddChild(All, u"Thread_1");
    n->Add(nullptr, u"Other");
    Tree->FullExpand();
    Tree->SetSelected(All);
    Ok = new TButton(this);
    Ok->SetName(u"OK");
    Ok->SetCaption(u"OK");
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->SetParent(this);
    Ok->SetBounds(220, 180, 75, 25);
  }
  TTreeView* Tree;
  TTreeNode* All;
  TTreeNode* Thread1;
  TButton* Ok;
};

class TreeViewEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    // The clock reads the fixture's own counter, so time stands still until a test adds to it.
    SetClockSource([this] { return Clock; }, false);
  }
  void TearDown() override {
    Application->ProcessMessages();
    // The source above captures the fixture, so it must be taken out before the fixture is
    // destroyed.
    SetClockSource(nullptr, true);
  }
  UInt64 Clock = 5000000;
  vcltest::TInteractiveScope Interactive{true};
};

// Joins the responder's transcript and its failure text, so a failed case shows how far its script
// got.
std::string TreeEditTranscript(const TScriptedResponder& r) {
  std::string t;
  for (const String& line : r.Transcript()) t += U8(line) + "\n";
  return t + U8(r.Failure());
}

TEST_F(TreeViewEditTest, NodeTextsAreEditedInPlace) {
  struct TCase {
    const char* What;
    std::function<void(TTreeEditForm*, TTreeEditEvents&)> Setup;
    const char16_t* Script;
    const char16_t* Text;  // of the first node at the end
    std::vector<std::string> Log;
  };
  // F2 opens the edit with the text selected, so typing replaces it; the End key in the fourth
  // case puts the caret last, and "s" makes "All threads". Where the edit is still open, the first
  // Enter accepts it and the second presses OK. After Esc, Tab or a refused edit one Enter is
  // enough. The read-only tree does not even ask OnEditing, so its log stays empty.
  const TCase cases[] = {
      {"F2, typed, Enter", nullptr, u"key F2\ntype Všetky\nkey Enter\nkey Enter", u"Všetky",
       {"editing:All thread", "edited:All thread->Všetky"}},
      {"Esc keeps the text", nullptr, u"key F2\ntype Všetky\nkey Esc\nkey Enter", u"All thread",
       {"editing:All thread"}},
      {"the focus leaving accepts", nullptr, u"key F2\ntype Iné\nkey Tab\nkey Enter", u"Iné",
       {"editing:All thread", "edited:All thread->Iné"}},
      {"OnEdited changes the text", [](TTreeEditForm*, TTreeEditEvents& e) { e.Upper = true; },
       u"key F2\nkey End\ntype s\nkey Enter\nkey Enter", u"ALL THREADS",
       {"editing:All thread", "edited:All thread->All threads"}},
      {"OnEditing refuses", [](TTreeEditForm*, TTreeEditEvents& e) { e.Allow = false; },
       u"key F2\ntype x\nkey Enter", u"All thread", {"editing:All thread"}},
      {"read-only", [](TTreeEditForm* f, TTreeEditEvents&) { f->Tree->SetReadOnly(true); },
       u"key F2\ntype x\nkey Enter", u"All thread", {}},
  };
  for (const TCase& c : cases) {
    // Each case gets a new form and log, so an edited text or a read-only tree does not carry over
    // to the next.
    TTreeEditForm* form = rtl::NewObject<TTreeEditForm>();
    TTreeEditEvents events;
    form->Tree->OnEditing = rtl::MethodOf<&TTreeEditEvents::Editing>(&events);
    form->Tree->OnEdited = rtl::MethodOf<&TTreeEditEvents::Edited>(&events);
    // Runs after the handlers are bound and before the form is shown; the cases with nothing to
    // prepare leave it empty.
    if (c.Setup) c.Setup(form, events);
    TScriptedResponder r;
    r.Expect(u"Threads").Load(c.Script);
    r.Install();
    // ShowModal returns only when the form closes, so the responder has to be installed before it.
    // The result mrOk shows that the script's last Enter reached the button.
    EXPECT_EQ(form->ShowModal(), mrOk) << c.What << "\n" << TreeEditTranscript(r);
    EXPECT_EQ(U8(form->All->Text()), U8(c.Text)) << c.What;
    EXPECT_EQ(events.Log, c.Log) << c.What;
    EXPECT_FALSE(form->Tree->IsEditing()) << c.What;
    // The responder is local to this pass of the loop, so it is taken out before it is destroyed.
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST_F(TreeViewEditTest, AClickOnTheSelectedNodeEditsOnceTheDoubleClickTimePassed) {
  TTreeEditForm* form = rtl::NewObject<TTreeEditForm>();
  form->Show();
  form->Tree->SetFocus();
  Application->ProcessMessages();
  TTreeView* tree = form->Tree;
  // Clicks 3 pixels into the node's text at half its height, so the click falls on the text and
  // not on the button or the lines before it. The rectangle is read anew for each click.
  auto clickText = [&](TTreeNode* node) {
    const TRect r = node->DisplayRect(true);
    MouseClick(tree->ClientToScreen(TPoint(r.Left + 3, (r.Top + r.Bottom) / 2)));
    Application->ProcessMessages();
  };
  // A click on another node selects it only.
  clickText(form->Thread1);
  Clock += 1000;
  Application->ProcessMessages();
  EXPECT_EQ(tree->Selected(), form->Thread1);
  EXPECT_FALSE(tree->IsEditing());
  // A double click on the selected one does not edit.
  clickText(form->Thread1);
  // The clock does not move between these two clicks, which makes them a double click.
  clickText(form->Thread1);
  Clock += 1000;
  Application->ProcessMessages();
  EXPECT_FALSE(tree->IsEditing());
  // A single click on it does, once the double-click time is over.
  Clock += 1000;
  clickText(form->Thread1);
  // The edit has to wait, since a second click could still turn this one into a double click.
  EXPECT_FALSE(tree->IsEditing());
  // One more than the double-click time, so the wait is over whichever way its limit is compared.
  Clock += GetDoubleClickTime() + 1;
  Application->ProcessMessages();
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_EQ(tree->EditingNode(), form->Thread1);
  // Deleting the node being edited ends the edit without a change.
  form->Thread1->Delete();
  // The node is gone now and form->Thread1 must not be used again; the rest of the test works with
  // All.
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(tree->EditingNode(), nullptr);
  // An edit open when the view goes is dropped with it.
  ASSERT_TRUE(form->All->EditText());
  rtl::FreeObject(form);
}

TEST_F(TreeViewEditTest, StateImagesShowBeforeTheImage) {
  TForm* form = rtl::NewObject<TForm>();
  form->SetBounds(0, 0, 300, 200);
  auto* tree = new TTreeView(form);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 200, 150);
  // Without a border the client area starts at the control's corner, so the nodes' rectangles can
  // be used directly as positions in the painted bitmap.
  tree->SetBorderStyle(bsNone);
  TTreeNode* a = tree->Items()->Add(nullptr, u"a");
  TTreeNode* b = tree->Items()->Add(nullptr, u"b");
  // Where the text starts without state images; the later positions are measured from here.
  const Integer plain = a->DisplayRect(true).Left;
  auto* states = new TImageList(12, 12, form);
  for (TColor color : {clFuchsia, clRed, clLime}) {
    TBitmap bitmap(12, 12);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(TRect(0, 0, 12, 12));
    // The mask colour is fuchsia, so image 0 is transparent all over, image 1 is red and image 2
    // is lime.
    states->AddMasked(&bitmap, clFuchsia);
  }
  tree->SetStateImages(states);
  a->SetStateIndex(1);
  b->SetStateIndex(0);
  EXPECT_EQ(a->DisplayRect(true).Left, plain + 12) << "room for the state image";
  EXPECT_EQ(b->DisplayRect(true).Left, plain + 12) << "kept for every node";
  form->Show();
  TBitmap shot(200, 150);
  tree->PaintTo(shot.Canvas()->Handle(), 0, 0);
  const TRect ra = a->DisplayRect(false), rb = b->DisplayRect(false);
  // The state column runs from plain to plain + 12, so plain + 6 is its middle.
  EXPECT_EQ(shot.Canvas()->Pixels(plain + 6, (ra.Top + ra.Bottom) / 2), clRed);
  EXPECT_NE(shot.Canvas()->Pixels(plain + 6, (rb.Top + rb.Bottom) / 2), clRed) << "index 0 shows none";
  EXPECT_NE(shot.Canvas()->Pixels(plain + 6, (rb.Top + rb.Bottom) / 2), clFuchsia);
  // The list going takes the state images with it.
  rtl::FreeObject(states);
  // The tree does not keep a pointer to the freed list, and the texts move back by the 12 pixels
  // the column took.
  EXPECT_EQ(tree->StateImages(), nullptr);
  EXPECT_EQ(a->DisplayRect(true).Left, plain);
  rtl::FreeObject(form);
}

TEST_F(TreeViewEditTest, TheScrollBarsFollowTheRowsAndTheWidestText) {
  TForm* form = rtl::NewObject<TForm>();
  form->SetBounds(0, 0, 300, 200);
  auto* tree = new TTreeView(form);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 120, 100);
  form->Show();
  const HWND h = tree->Handle();
  TTreeNode* node = tree->Items()->Add(nullptr, u"Root");
  // Each pass adds a child to the node made last, so the long text ends up six levels below the
  // root. With the 20 siblings that makes 1 + 5 + 1 + 20 = 27 rows once all is expanded.
  for (int i = 0; i < 5; ++i) node = tree->Items()->AddChild(node, u"Level");
  TTreeNode* deep = tree->Items()->AddChild(node, u"A rather long text of the deepest node");
  for (int i = 0; i < 20; ++i) tree->Items()->Add(nullptr, u"Sibling");
  tree->FullExpand();
  TScrollInfo horz, vert;
  horz.fMask = vert.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_HORZ, horz));
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, vert));
  // The horizontal bar counts in pixels and the vertical one in rows. nMax is the last position,
  // not a count, so 27 rows give an nMax of 26.
  EXPECT_EQ(Integer(horz.nPage), tree->ClientWidth());
  EXPECT_GT(horz.nMax + 1, tree->ClientWidth()) << "the deepest text does not fit";
  EXPECT_EQ(vert.nMax + 1, Integer(tree->VisibleNodes().size()));
  EXPECT_EQ(Integer(vert.nPage), tree->VisibleRowCount());

  // The bar's requests scroll by pixels; the texts move left with them.
  const Integer left = tree->Items()->GetFirstNode()->DisplayRect(true).Left;
  SendMessage(h, WM_HSCROLL, SB_LINEDOWN, 0);
  // One line to the right is 8 pixels, and the texts and the bar's own position must move by the
  // same amount.
  EXPECT_EQ(tree->HorzScrollPos(), 8);
  EXPECT_EQ(tree->Items()->GetFirstNode()->DisplayRect(true).Left, left - 8);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 8);
  for (int i = 0; i < 4; ++i) SendMessage(h, WM_HSCROLL, SB_PAGEDOWN, 0);
  // The furthest position still fills the page. A range of 0 to 299 with a page of 120 would stop
  // at 300 - 120 = 180.
  EXPECT_EQ(tree->HorzScrollPos(), horz.nMax + 1 - Integer(horz.nPage)) << "stops at the widest text's end";
  SendMessage(h, WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(tree->HorzScrollPos(), 0);
  // Making the deep node visible brings its row and its text into view.
  deep->MakeVisible();
  // The position was set back to 0 just before, so only MakeVisible can have moved it.
  EXPECT_GT(tree->HorzScrollPos(), 0);
  const TRect r = deep->DisplayRect(true);
  EXPECT_GE(r.Left, 0);
  EXPECT_LT(r.Left, tree->ClientWidth());
  SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
  // At the bottom the last row closes the view: with 27 rows of which 6 fit, the top position
  // would be 21.
  EXPECT_EQ(GetScrollPos(h, SB_VERT), tree->TopItem() ? tree->VisibleNodes().size() - tree->VisibleRowCount() : 0);
  // Collapsing everything leaves nothing to scroll across.
  tree->FullCollapse();
  horz.fMask = SIF_ALL;
  GetScrollInfo(h, SB_HORZ, horz);
  // With the deep branch hidden only short texts are left, and the old offset must not survive the
  // narrower range.
  EXPECT_EQ(tree->HorzScrollPos(), 0);
  rtl::FreeObject(form);
}

// A tree as the framework's trees are made: window styles taken out of its
// parameters, its items drawn by itself before and after the default.
class TDrawnTree : public TTreeView {
 public:
  explicit TDrawnTree(TComponent* owner) : TTreeView(owner) {}
  // These switches are read by the overrides below. NoLines counts only when the window is made,
  // so it needs RecreateWnd to take effect; the others count from the next paint.
  bool NoLines = false;
  bool Custom = false;
  bool SkipB = false;
  bool NoImages = false;
  std::vector<std::string> Log;

 protected:
  void CreateParams(TCreateParams& params) override {
    TTreeView::CreateParams(params);
    // The bit is taken out after the inherited call, which would otherwise set it again from the
    // tree's properties.
    if (NoLines) params.Style &= ~TVS_HASLINES;
  }
  bool IsCustomDrawn(TCustomDrawTarget target, TCustomDrawStage stage) override {
    // Asks for item drawing at every stage while Custom is on, and otherwise leaves the answer to
    // the inherited method.
    return (Custom && target == dtItem) || TTreeView::IsCustomDrawn(target, stage);
  }
  bool CustomDrawItem(TTreeNode* node, TCustomDrawState state, TCustomDrawStage stage, bool& paintImages) override {
    // Logged before anything can return, so a skipped item still shows its "pre:" line. The star
    // marks the selected node.
    Log.push_back(std::string(stage == cdPrePaint ? "pre:" : "post:") + U8(node->Text()) +
                  (state.Contains(cdsSelected) ? "*" : ""));
    if (stage == cdPrePaint && NoImages) paintImages = false;
    // A lime pixel at the row's left edge; it survives only if this stage really comes after the
    // item's own drawing.
    if (stage == cdPostPaint) Canvas()->SetPixels(0, node->DisplayRect(false).Top, clLime);
    // Returning false leaves out the default drawing of this item, and no "post:" call follows for
    // it.
    if (stage == cdPrePaint && SkipB && node->Text() == u"b") return false;
    return TTreeView::CustomDrawItem(node, state, stage, paintImages);
  }
};

TEST_F(TreeViewEditTest, WindowStylesAndDrawingByTheProgram) {
  TForm* form = rtl::NewObject<TForm>();
  form->SetBounds(0, 0, 300, 200);
  auto* tree = new TDrawnTree(form);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 200, 150);
  tree->SetBorderStyle(bsNone);
  TTreeNode* a = tree->Items()->Add(nullptr, u"a");
  TTreeNode* b = tree->Items()->Add(nullptr, u"b");
  auto* images = new TImageList(12, 12, form);
  TBitmap blue(12, 12);
  blue.Canvas()->Brush()->SetColor(clBlue);
  blue.Canvas()->FillRect(TRect(0, 0, 12, 12));
  images->Add(&blue, nullptr);
  tree->SetImages(images);
  a->SetImageIndex(0);
  b->SetImageIndex(0);
  tree->SetSelected(a);
  form->Show();
  const HWND h = tree->Handle();
  // The low 16 bits hold the styles of the tree itself; the general window styles lie above them
  // and are masked off.
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & 0xFFFF, NativeInt(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS));
  tree->SetHideSelection(false);
  tree->SetReadOnly(true);
  // Showing the selection without focus adds TVS_SHOWSELALWAYS, and read-only takes TVS_EDITLABELS
  // away, both on the window that already exists.
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & 0xFFFF, NativeInt(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS));

  auto paint = [&](TBitmap& shot) {
    shot.SetSize(200, 150);
    tree->Invalidate();
    tree->PaintTo(shot.Canvas()->Handle(), 0, 0);
  };
  const Integer lineX = tree->Indent() / 2, midA = (a->DisplayRect(false).Top + a->DisplayRect(false).Bottom) / 2;
  // Goes back 14 pixels from the text to the image and 6 into it, the middle of a 12-pixel image.
  const Integer imageX = a->DisplayRect(true).Left - 14 + 6;
  // Counts the line-coloured pixels in the middle of the first indent column, from half of row a
  // down to the end of row b, where the line joining the two top nodes runs. The system colour is
  // turned into a real one first, since a bitmap's pixels hold real colours.
  auto linePixels = [&](TBitmap& shot) {
    Integer n = 0;
    for (Integer y = midA; y < b->DisplayRect(false).Bottom; ++y) n += shot.Canvas()->Pixels(lineX, y) == TColor(ColorToRGB(clBtnShadow));
    return n;
  };
  TBitmap shot;
  paint(shot);
  EXPECT_GT(linePixels(shot), 0) << "lines with TVS_HASLINES";
  EXPECT_EQ(shot.Canvas()->Pixels(imageX, midA), clBlue);
  EXPECT_TRUE(tree->Log.empty()) << "no custom drawing asked";

  // Taken out of the parameters: no lines, though ShowLines is on.
  tree->NoLines = true;
  tree->RecreateWnd();
  // The property stays on: the override changed only the window's style, and the drawing follows
  // the style.
  EXPECT_TRUE(tree->ShowLines());
  paint(shot);
  EXPECT_EQ(linePixels(shot), 0);

  // Drawn before and after each item; an item skipped, images left out.
  tree->Custom = true;
  tree->SkipB = true;
  tree->NoImages = true;
  paint(shot);
  // The earlier paints logged nothing, so these lines come from one paint. Node b has no "post:"
  // line because its drawing was refused.
  EXPECT_EQ(tree->Log, (std::vector<std::string>{"pre:a*", "post:a*", "pre:b"}));
  EXPECT_EQ(shot.Canvas()->Pixels(0, a->DisplayRect(false).Top), clLime) << "drawn after the item";
  EXPECT_NE(shot.Canvas()->Pixels(imageX, midA), clBlue) << "images left out";
  const TRect rb = b->DisplayRect(false);
  // Looks at every pixel of row b and counts those that differ from the background, so text,
  // lines, button, image or a lime mark would all be found.
  Integer drawn = 0;
  for (Integer x = 0; x < rb.Right; ++x)
    for (Integer y = rb.Top; y < rb.Bottom; ++y) drawn += shot.Canvas()->Pixels(x, y) != TColor(ColorToRGB(tree->Color()));
  EXPECT_EQ(drawn, 0) << "the skipped item is not drawn";
  rtl::FreeObject(form);
}

}  // namespace
