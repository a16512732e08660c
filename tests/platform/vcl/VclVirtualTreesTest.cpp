// The virtual tree on the headless back-end: nodes asked for on demand,
// rows found by counting, keys and the mouse as in a tree view, the header
// and its columns, moving and dragging nodes, and painting in both looks.
#include "platform/vcl/VclVirtualTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleTestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// The owner of the nodes: even top-level nodes have three children, which
// have two each; texts name the path ("3", "3.1", "3.1.0").
class TVirtualTreeOwner : public rtl::TObject {
 public:
  Integer InitNodes = 0;
  Integer InitChildrenAsked = 0;
  Integer TextsAsked = 0;
  std::vector<std::string> Log;
  bool AllowMove = true;

  static String Path(TBaseVirtualTree* tree, PVirtualNode node) {
    String path;
    for (PVirtualNode n = node; n && n != tree->RootNode(); n = n->Parent)
      path = rtl::Format(u"%d", {Integer(n->Index)}) + (path.empty() ? String() : u"." + path);
    return path;
  }
  void InitNode(TBaseVirtualTree* tree, PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& states) {
    ++InitNodes;
    const Cardinal level = tree->GetNodeLevel(node);
    if ((level == 0 && node->Index % 2 == 0) || level == 1) states.Include(ivsHasChildren);
  }
  void InitChildren(TBaseVirtualTree* tree, PVirtualNode node, Cardinal& count) {
    ++InitChildrenAsked;
    count = tree->GetNodeLevel(node) == 0 ? 3 : 2;
  }
  void GetText(TBaseVirtualTree* tree, PVirtualNode node, TColumnIndex column, TVSTTextType, String& text) {
    ++TextsAsked;
    text = column <= 0 ? Path(tree, node) : rtl::Format(u"c%d", {column});
  }
  void FreeNode(TBaseVirtualTree* tree, PVirtualNode node) { Log.push_back("free:" + rtl::StringToUtf8(Path(tree, node))); }
  void HeaderClick(TVTHeader*, const TVTHeaderHitInfo& info) { Log.push_back("header:" + std::to_string(info.Column)); }
  void Moving(TBaseVirtualTree*, PVirtualNode, PVirtualNode, bool& allowed) { allowed = AllowMove; }
  void DragAllowed(TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& allowed) { allowed = true; }
};

class VirtualTreeTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    TStyleManager::Reset();
    Form = new TForm;
    Form->SetBounds(10, 10, 320, 260);
    Form->SetCaption(u"Virtual tree");
    Tree = new TVirtualStringTree(Form);
    Tree->SetParent(Form);
    Tree->SetAlign(alClient);
    Tree->OnInitNode = rtl::MethodOf<&TVirtualTreeOwner::InitNode>(&Owner);
    Tree->OnInitChildren = rtl::MethodOf<&TVirtualTreeOwner::InitChildren>(&Owner);
    Tree->OnGetText = rtl::MethodOf<&TVirtualTreeOwner::GetText>(&Owner);
    Tree->OnFreeNode = rtl::MethodOf<&TVirtualTreeOwner::FreeNode>(&Owner);
    Tree->OnHeaderClick = rtl::MethodOf<&TVirtualTreeOwner::HeaderClick>(&Owner);
    Tree->OnNodeMoving = rtl::MethodOf<&TVirtualTreeOwner::Moving>(&Owner);
    Tree->SetRootNodeCount(10);
    Form->Show();
    Tree->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
    TStyleManager::Reset();
  }
  std::string Focused() { return rtl::StringToUtf8(TVirtualTreeOwner::Path(Tree, Tree->FocusedNode())); }
  std::string At(Integer row) { return rtl::StringToUtf8(TVirtualTreeOwner::Path(Tree, Tree->NodeAtRow(row))); }
  // The rows found by counting agree with a walk over the visible nodes.
  void ExpectRowsAgree() {
    Integer row = 0;
    for (PVirtualNode n = Tree->GetFirstVisible(); n; n = Tree->GetNextVisible(n), ++row) {
      ASSERT_EQ(Tree->NodeAtRow(row), n) << row;
      ASSERT_EQ(Tree->RowOfNode(n), row);
    }
    EXPECT_EQ(Cardinal(row), Tree->VisibleCount());
    EXPECT_EQ(Tree->NodeAtRow(row), nullptr);
  }
  TPoint RowPoint(PVirtualNode node, Integer x) {
    const TRect r = Tree->GetDisplayRect(node);
    return Tree->ClientToScreen(TPoint(x, r.Top + r.Height() / 2));
  }

  TTestFontScope Font;
  TForm* Form = nullptr;
  TVirtualStringTree* Tree = nullptr;
  TVirtualTreeOwner Owner;
};

TEST_F(VirtualTreeTest, NodesAreAskedForOnlyWhenNeeded) {
  Tree->Invalidate();
  Tree->Update();
  // Only the rows painted were initialised and asked for texts.
  EXPECT_EQ(Owner.InitNodes, 10);
  EXPECT_EQ(Owner.InitChildrenAsked, 0);
  EXPECT_GE(Owner.TextsAsked, 10);
  Tree->SetRootNodeCount(1000000);
  Owner.InitNodes = Owner.TextsAsked = 0;
  Tree->SetTopRow(500000);
  Tree->Update();
  const Integer rows = Tree->VisibleRowCount();
  EXPECT_GT(rows, 5);
  // The whole rows and the part of one below them.
  EXPECT_LE(Owner.InitNodes, rows + 2);
  EXPECT_LE(Owner.TextsAsked, 4 * (rows + 2));
  EXPECT_EQ(Tree->TotalCount(), 1000000u);
  EXPECT_EQ(At(500000), "500000");
  // Children come when their parent expands, once.
  PVirtualNode n = Tree->NodeAtRow(500000);
  Tree->SetExpanded(n, true);
  Tree->SetExpanded(n, false);
  Tree->SetExpanded(n, true);
  EXPECT_EQ(Owner.InitChildrenAsked, 1);
  EXPECT_EQ(Tree->VisibleCount(), 1000003u);
  EXPECT_EQ(At(500003), "500000.2");
  EXPECT_EQ(At(500004), "500001");
  EXPECT_EQ(Tree->RowOfNode(Tree->NodeAtRow(999999 + 3)), 999999 + 3);
  // A node that says it has children but gets none loses its button.
  Tree->OnInitChildren = {};
  PVirtualNode empty = Tree->NodeAtRow(0);
  EXPECT_TRUE(Tree->HasChildren(empty));
  Tree->SetExpanded(empty, true);
  EXPECT_FALSE(Tree->Expanded(empty));
  EXPECT_FALSE(Tree->HasChildren(empty));
}

TEST_F(VirtualTreeTest, RowsAgreeWithTheVisibleNodesThroughChanges) {
  ExpectRowsAgree();
  Tree->FullExpand();
  EXPECT_EQ(Tree->VisibleCount(), 10u + 5 * 3 + 5 * 3 * 2);
  ExpectRowsAgree();
  Tree->SetExpanded(Tree->GetFirstChild(Tree->GetFirst()), false);
  ExpectRowsAgree();
  Tree->DeleteNode(Tree->NodeAtRow(0));
  ExpectRowsAgree();
  PVirtualNode parent = Tree->NodeAtRow(2);
  PVirtualNode added = Tree->AddChild(parent);
  EXPECT_EQ(Tree->GetNodeLevel(added), Tree->GetNodeLevel(parent) + 1);
  EXPECT_EQ(added->Parent, parent);
  ExpectRowsAgree();
  Tree->InsertNode(Tree->GetFirst(), amInsertBefore);
  Tree->InsertNode(Tree->GetFirst(), amAddChildFirst);
  ExpectRowsAgree();
  Tree->FullCollapse();
  EXPECT_EQ(Tree->VisibleCount(), Tree->RootNodeCount());
  ExpectRowsAgree();
  Tree->SetRootNodeCount(3);
  ExpectRowsAgree();
  Tree->Clear();
  EXPECT_EQ(Tree->VisibleCount(), 0u);
  EXPECT_EQ(Tree->TotalCount(), 0u);
  EXPECT_EQ(Tree->GetFirstVisible(), nullptr);
}

TEST_F(VirtualTreeTest, KeysWorkAsInATreeView) {
  struct TStep {
    Word Key;
    const char* Focused;
    Cardinal VisibleRows;
  };
  const TStep steps[] = {
      {VK_DOWN, "0", 10},      {VK_RIGHT, "0", 13},   {VK_RIGHT, "0.0", 13},  {VK_RIGHT, "0.0", 15},
      {VK_DOWN, "0.0.0", 15},  {VK_LEFT, "0.0", 15},  {VK_LEFT, "0.0", 13},   {VK_LEFT, "0", 13},
      {VK_SUBTRACT, "0", 10},  {VK_ADD, "0", 13},     {VK_END, "9", 13},      {VK_HOME, "0", 13},
      {VK_NEXT, "", 13},       {VK_PRIOR, "0", 13},
  };
  const Integer page = Tree->VisibleRowCount() - 1;
  for (const TStep& s : steps) {
    Key(s.Key);
    ASSERT_NE(Tree->FocusedNode(), nullptr);
    const std::string expected = s.Key == VK_NEXT ? At(page) : s.Focused;
    EXPECT_EQ(Focused(), expected) << s.Key;
    EXPECT_EQ(Tree->VisibleCount(), s.VisibleRows) << s.Key;
    EXPECT_TRUE(Tree->Selected(Tree->FocusedNode()));
    EXPECT_EQ(Tree->SelectedCount(), 1u);
  }
  // "+" and "-" typed from the main keys.
  TypeText(u"-");
  Application->ProcessMessages();
  EXPECT_FALSE(Tree->Expanded(Tree->FocusedNode()));
  TypeText(u"+");
  Application->ProcessMessages();
  EXPECT_TRUE(Tree->Expanded(Tree->FocusedNode()));
  // Collapsing a parent of the focused node focuses the parent.
  Key(VK_DOWN);
  EXPECT_EQ(Focused(), "0.0");
  Tree->SetExpanded(Tree->GetFirst(), false);
  EXPECT_EQ(Focused(), "0");
  // Paging keeps the focused row in view.
  for (int i = 0; i < 3; ++i) Key(VK_NEXT);
  const Integer row = Tree->RowOfNode(Tree->FocusedNode());
  EXPECT_GE(row, Tree->TopRow());
  EXPECT_LT(row, Tree->TopRow() + Tree->VisibleRowCount());
}

TEST_F(VirtualTreeTest, TheMouseTogglesButtonsSelectsAndDoubleClickToggles) {
  // Few enough rows to leave room below them.
  Tree->SetRootNodeCount(2);
  PVirtualNode first = Tree->GetFirst();
  // The button column of a top-level node is the first Indent pixels.
  MouseClick(RowPoint(first, Tree->Indent() / 2));
  Application->ProcessMessages();
  EXPECT_TRUE(Tree->Expanded(first));
  EXPECT_EQ(Tree->FocusedNode(), nullptr) << "the button does not focus";
  PVirtualNode child = Tree->GetFirstChild(first);
  MouseClick(RowPoint(child, Tree->Indent() * 2 + 20));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->FocusedNode(), child);
  EXPECT_TRUE(Tree->Selected(child));
  // A double click on the text toggles the node.
  const TPoint text = RowPoint(child, Tree->Indent() * 2 + 20);
  MouseClick(text);
  MouseClick(text);
  Application->ProcessMessages();
  EXPECT_TRUE(Tree->Expanded(child));
  // A click below the rows changes nothing.
  MouseClick(Tree->ClientToScreen(TPoint(30, Tree->ClientHeight() - 2)));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->FocusedNode(), child);
}

TEST_F(VirtualTreeTest, HotTrackingShowsTheHotButtonUnderTheMouse) {
  Tree->SetRootNodeCount(3);
  PVirtualNode first = Tree->GetFirst();
  const Integer button = Tree->Indent() / 2, text = Tree->Indent() + 20;
  // Without the option nothing is hot.
  MouseMove(RowPoint(first, button));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->HotNode(), nullptr);

  TVTPaintOptions paint = Tree->TreeOptions()->PaintOptions();
  paint.Include(toHotTrack);
  Tree->TreeOptions()->SetPaintOptions(paint);
  Tree->Colors()->SetColor(TVTColors::HotColorIndex, clRed);
  Tree->Perform(CM_FONTCHANGED);  // the button images are made again
  // Whether the button of the first row shows the hot colour.
  auto hotButtonShown = [&] {
    TBitmap shot;
    shot.SetSize(Tree->Width(), Tree->Height());
    Tree->PaintTo(shot.Canvas()->Handle(), 0, 0);
    const TRect r = Tree->GetDisplayRect(first);
    const Integer border = (Tree->Width() - Tree->ClientWidth()) / 2;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = 0; x < Tree->Indent(); ++x)
        if (TColorRef(ColorToRGB(shot.Canvas()->Pixels(border + x, border + y))) == TColorRef(ColorToRGB(clRed)))
          return true;
    return false;
  };
  struct TStep {
    Integer X;
    bool OnButton;
  };
  for (const TStep& step : {TStep{button, true}, TStep{text, false}, TStep{button, true}}) {
    MouseMove(RowPoint(first, step.X));
    Application->ProcessMessages();
    EXPECT_EQ(Tree->HotNode(), first) << step.X;
    EXPECT_EQ(Tree->HotButton(), step.OnButton) << step.X;
    EXPECT_EQ(hotButtonShown(), step.OnButton) << step.X;
  }
  // A node without children has no button to be hot.
  PVirtualNode second = Tree->GetNextSibling(first);
  MouseMove(RowPoint(second, button));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->HotNode(), second);
  EXPECT_FALSE(Tree->HotButton());
  // Leaving the tree, or deleting the hot node, leaves nothing hot.
  Tree->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(Tree->HotNode(), nullptr);
  MouseMove(RowPoint(second, button));
  Application->ProcessMessages();
  Tree->DeleteNode(second);
  EXPECT_EQ(Tree->HotNode(), nullptr);
  EXPECT_FALSE(hotButtonShown());
}

TEST_F(VirtualTreeTest, TheHeaderClicksAndSizesColumns) {
  TVTHeader* header = Tree->Header();
  for (auto [text, width] : {std::pair{u"Name", 150}, std::pair{u"Value", 80}}) {
    TVirtualTreeColumn* c = header->Columns()->Add();
    c->SetText(text);
    c->SetWidth(width);
  }
  header->SetOptions({hoVisible, hoColumnResize});
  Application->ProcessMessages();
  const Integer h = header->Height();
  EXPECT_EQ(Tree->GetNodeAt(10, h / 2), nullptr) << "the header is no row";
  EXPECT_EQ(Tree->GetNodeAt(10, h + 2), Tree->GetFirst());
  MouseClick(Tree->ClientToScreen(TPoint(200, h / 2)));
  Application->ProcessMessages();
  EXPECT_EQ(Owner.Log, std::vector<std::string>{"header:1"});
  // Dragging the first divider by 30 pixels.
  MouseDown(Tree->ClientToScreen(TPoint(150, h / 2)));
  MouseMove(Tree->ClientToScreen(TPoint(180, h / 2)));
  MouseUp(Tree->ClientToScreen(TPoint(180, h / 2)));
  Application->ProcessMessages();
  EXPECT_EQ(header->Columns()->Items(0)->Width(), 180);
  EXPECT_EQ(header->Columns()->Items(1)->Left(), 180);
  EXPECT_EQ(Tree->GetDisplayRect(Tree->GetFirst(), 1).Left, 180);
  // A column that is not resizable keeps its width; the minimum holds.
  header->Columns()->Items(0)->SetOptions({coVisible, coAllowClick});
  MouseDown(Tree->ClientToScreen(TPoint(180, h / 2)));
  MouseMove(Tree->ClientToScreen(TPoint(100, h / 2)));
  MouseUp(Tree->ClientToScreen(TPoint(100, h / 2)));
  Application->ProcessMessages();
  EXPECT_EQ(header->Columns()->Items(0)->Width(), 180);
  header->Columns()->Items(1)->SetWidth(1);
  EXPECT_EQ(header->Columns()->Items(1)->Width(), header->Columns()->Items(1)->MinWidth());
  // A hidden column takes no room.
  header->Columns()->Items(0)->SetOptions({});
  EXPECT_EQ(header->Columns()->TotalWidth(), header->Columns()->Items(1)->Width());
  EXPECT_EQ(header->Columns()->ColumnFromPosition(0), 1);
  EXPECT_THROW(header->Columns()->Items(2), rtl::EListError);
}

TEST_F(VirtualTreeTest, MovingKeepsChildrenAndRefusesCycles) {
  Tree->FullExpand();
  PVirtualNode a = Tree->GetFirst();          // "0" with three children
  PVirtualNode b = Tree->GetNextSibling(a);   // "1"
  PVirtualNode a0 = Tree->GetFirstChild(a);   // "0.0" with two children
  struct TCase {
    TVTNodeAttachMode Mode;
    PVirtualNode Target;
    PVirtualNode ExpectedParent;
    Cardinal ExpectedIndex;
  };
  const TCase cases[] = {
      {amInsertAfter, b, Tree->RootNode(), 2},
      {amAddChildFirst, b, b, 0},
      {amAddChildLast, a, a, 2},
      {amInsertBefore, a, Tree->RootNode(), 0},
  };
  for (const TCase& c : cases) {
    Tree->MoveTo(a0, c.Target, c.Mode, false);
    EXPECT_EQ(a0->Parent, c.ExpectedParent) << int(c.Mode);
    EXPECT_EQ(a0->Index, c.ExpectedIndex) << int(c.Mode);
    EXPECT_EQ(a0->ChildCount(), 2u) << "children travel along";
    ExpectRowsAgree();
  }
  // Into its own branch, onto itself or refused by the owner: nothing.
  PVirtualNode inner = Tree->GetFirstChild(a0);
  Tree->MoveTo(a0, inner, amAddChildLast, false);
  Tree->MoveTo(a0, a0, amInsertAfter, false);
  Owner.AllowMove = false;
  Tree->MoveTo(a0, b, amAddChildLast, false);
  EXPECT_EQ(a0->Parent, Tree->RootNode());
  EXPECT_EQ(a0->Index, 0u);
  ExpectRowsAgree();
}

TEST_F(VirtualTreeTest, DraggingANodeMovesItAndEscapeCancels) {
  Tree->OnDragAllowed = rtl::MethodOf<&TVirtualTreeOwner::DragAllowed>(&Owner);
  PVirtualNode n3 = Tree->NodeAtRow(3);
  PVirtualNode n6 = Tree->NodeAtRow(6);
  const Integer x = Tree->Indent() + 20;
  // Escape during the drag leaves everything where it was.
  MouseDown(RowPoint(n3, x));
  MouseMove(RowPoint(n6, x));
  Application->ProcessMessages();
  EXPECT_TRUE(Tree->Dragging());
  EXPECT_EQ(Tree->DropTargetNode(), n6);
  EXPECT_EQ(Tree->LastDropMode(), dmOnNode);
  Key(VK_ESCAPE);
  MouseUp(RowPoint(n6, x));
  Application->ProcessMessages();
  EXPECT_FALSE(Tree->Dragging());
  EXPECT_EQ(n3->Parent, Tree->RootNode());
  // Dropped on a node it becomes its last child (pressed elsewhere in the
  // row, so that the press is no double click).
  MouseDown(RowPoint(n3, x + 30));
  MouseMove(RowPoint(n6, x));
  MouseUp(RowPoint(n6, x));
  Application->ProcessMessages();
  EXPECT_EQ(n3->Parent, n6);
  EXPECT_EQ(Tree->DropTargetNode(), nullptr);
  ExpectRowsAgree();
  // Dropped on the upper edge of a row it goes before it.
  PVirtualNode n0 = Tree->NodeAtRow(0);
  PVirtualNode n1 = Tree->NodeAtRow(1);
  const TRect r0 = Tree->GetDisplayRect(n0);
  MouseDown(RowPoint(n1, x));
  const TPoint top = Tree->ClientToScreen(TPoint(x, r0.Top + 1));
  MouseMove(top);
  MouseUp(top);
  Application->ProcessMessages();
  EXPECT_EQ(Tree->NodeAtRow(0), n1);
  ExpectRowsAgree();
  // Without OnDragAllowed nothing is dragged.
  Tree->OnDragAllowed = {};
  MouseDown(RowPoint(n0, x));
  MouseMove(RowPoint(n6, x));
  EXPECT_FALSE(Tree->Dragging());
  MouseUp(RowPoint(n6, x));
  Application->ProcessMessages();
}

TEST_F(VirtualTreeTest, DeletingFreesTheBranchAndDropsFocusAndSelection) {
  Tree->SetRootNodeCount(0);
  Tree->SetNodeDataSize(sizeof(void*));
  Tree->SetRootNodeCount(10);
  Tree->FullExpand();
  PVirtualNode a = Tree->GetFirst();
  PVirtualNode a1 = Tree->GetLastChild(Tree->GetFirstChild(a));
  Tree->SetFocusedNode(a1);
  Tree->AddToSelection(a1);
  Owner.Log.clear();
  Tree->DeleteNode(Tree->GetFirstChild(a));
  EXPECT_EQ(Owner.Log, (std::vector<std::string>{"free:0.0.1", "free:0.0.0", "free:0.0"}));
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->SelectedCount(), 0u);
  EXPECT_EQ(a->ChildCount(), 2u);
  EXPECT_EQ(Tree->GetFirstChild(a)->Index, 0u) << "the siblings are numbered again";
  // Node data: zeroed, one block per node; the size is fixed while nodes exist.
  EXPECT_NE(Tree->GetNodeData(a), nullptr);
  EXPECT_EQ(*Tree->GetNodeData<void*>(a), nullptr);
  EXPECT_EQ(Tree->GetNodeData(Tree->RootNode()), nullptr);
  EXPECT_THROW(Tree->SetNodeDataSize(16), rtl::EInvalidOperation);
  PVirtualNode withData = Tree->AddChild(nullptr, this);
  EXPECT_EQ(*Tree->GetNodeData<void*>(withData), this);
  // Deleting the last child of a node takes its button.
  PVirtualNode b0 = Tree->GetFirstChild(Tree->GetNextSibling(Tree->GetNextSibling(a)));
  ASSERT_NE(b0, nullptr);
  Tree->DeleteChildren(b0, true);
  EXPECT_FALSE(Tree->HasChildren(b0));
  ExpectRowsAgree();
}

TEST_F(VirtualTreeTest, PaintsInBothLooks) {
  TVTHeader* header = Tree->Header();
  for (auto [text, width] : {std::pair{u"Node", 180}, std::pair{u"Column", 100}}) {
    TVirtualTreeColumn* c = header->Columns()->Add();
    c->SetText(text);
    c->SetWidth(width);
  }
  header->SetOptions({hoVisible, hoColumnResize});
  Tree->TreeOptions()->SetSelectionOptions({toFullRowSelect});
  Tree->FullExpand(Tree->GetFirst());
  Tree->SetFocusedNode(Tree->NodeAtRow(2));
  Tree->AddToSelection(Tree->NodeAtRow(2));
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system");
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    Tree->Invalidate();
    Application->ProcessMessages();
    const std::string png = testing::TempDir() + (styled ? "virtualtree-styled.png" : "virtualtree.png");
    SaveControlToPng(Form, rtl::Utf8ToString(png));
    EXPECT_TRUE(PathExists(png));
    // The selected row is filled in the selection colour across the columns.
    const TRect r = Tree->GetDisplayRect(Tree->NodeAtRow(2));
    TBitmap shot;
    shot.SetSize(Tree->Width(), Tree->Height());
    Tree->PaintTo(shot.Canvas()->Handle(), 0, 0);
    const TColorRef selection = TColorRef(ColorToRGB(Tree->Colors()->FocusedSelectionColor()));
    // In the second column, right of the text: only a full-row selection fills it.
    bool found = false;
    for (Integer y = r.Top; y < r.Bottom + 4 && !found; ++y)
      found = TColorRef(ColorToRGB(shot.Canvas()->Pixels(250, y))) == selection;
    EXPECT_TRUE(found);
  }
}

}  // namespace
