// The component tree view, headless: loading a structure (hidden children,
// nodes without children), adding components with their default children
// and the class refusal, deleting, keyboard moves with their warning, and
// dragging nodes with the mouse; ReadOnly blocks every change.
#include "base/lib/cmpl/uZtComponentTreeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;

// Items of the test structure: folders take anything, leaves only folders.
class TCtvItem : public TZtHierarchicalComponent {
  VCL_CLASS(TCtvItem, TZtHierarchicalComponent)
  explicit TCtvItem(vcl::TComponent* owner = nullptr) : TZtHierarchicalComponent(owner) {}
  String Label = u"item";
  // Fixed and Keep are read by the overrides below. Hidden and Childless have no effect by
  // themselves: they count only when a handler of TCtvEvents is attached to the tree.
  bool Fixed = false;
  bool Keep = false;
  bool Hidden = false;
  bool Childless = false;
  String GetDisplayName() const override { return Label; }
  bool CanChangePosition() const override { return !Fixed; }
  bool CanDelete() const override { return !Keep; }
  Integer GetImageIndex() const override { return 3; }
  Integer GetStateIndex() const override { return 5; }
};

class TCtvFolder : public TCtvItem {
  VCL_CLASS(TCtvFolder, TCtvItem)
  explicit TCtvFolder(vcl::TComponent* owner = nullptr) : TCtvItem(owner) { Label = u"folder"; }
};

class TCtvLeaf : public TCtvItem {
  VCL_CLASS(TCtvLeaf, TCtvItem)
  explicit TCtvLeaf(vcl::TComponent* owner = nullptr) : TCtvItem(owner) { Label = u"leaf"; }
  // The child decides which parent it takes. The cast also accepts classes derived from
  // TCtvFolder, and gives false for another leaf or for null.
  bool CanAcceptParent(TZtHierarchicalComponent* parent) const override {
    return dynamic_cast<TCtvFolder*>(parent) != nullptr;
  }
};

// A folder that brings two leaves of its own.
class TCtvFolderWithLeaves : public TCtvFolder {
  VCL_CLASS(TCtvFolderWithLeaves, TCtvFolder)
  explicit TCtvFolderWithLeaves(vcl::TComponent* owner = nullptr) : TCtvFolder(owner) { Label = u"set"; }
  // Only the classes are listed here. The tree makes the components, so each of the two leaves
  // raises its own created and added events.
  void AppendChildComponents(TZtHierarchicalComponentClassArray& classes) override {
    classes.push_back(TZtHierarchicalComponentClass::Of<TCtvLeaf>());
    classes.push_back(TZtHierarchicalComponentClass::Of<TCtvLeaf>());
  }
};

// Handlers for the tree's events. The casts to TCtvItem hold because the tests put nothing but
// that class and its descendants into the structure.
class TCtvEvents : public rtl::TObject {
 public:
  std::vector<std::string> Log;
  void Hidden(vcl::TCustomVirtualStringTree*, TZtHierarchicalComponent* c, bool& result) {
    result = static_cast<TCtvItem*>(c)->Hidden;
  }
  // The flag is inverted: a component with Childless set answers that it has no children, even if
  // its list is not empty.
  void HasChildren(vcl::TCustomVirtualStringTree*, TZtHierarchicalComponent* c, bool& result) {
    result = !static_cast<TCtvItem*>(c)->Childless;
  }
  void Created(vcl::TCustomVirtualStringTree*, TZtHierarchicalComponent*& c) {
    Log.push_back("created:" + rtl::StringToUtf8(static_cast<TCtvItem*>(c)->Label));
  }
  // Writes to the same log as Created, so the log shows the order of the two events and not just
  // that both were raised.
  void Added(vcl::TCustomVirtualStringTree* tree, vcl::PVirtualNode& node) {
    Log.push_back("added:" + rtl::StringToUtf8(static_cast<TZtComponentTreeView*>(tree)->Text(node)));
  }
};

// Builds the component structure first and then a form with a tree that shows it. The tests
// compare both sides: Labels reads the components, Rows reads the visible nodes.
class ComponentTreeView : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    // Records each message box and answers OK, so a refused move can be checked without a window
    // waiting for input.
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Messages.push_back(r);
      return vcl::mrOk;
    });
    // Root has no owner and is deleted in TearDown; the items made by Item are owned by it and go
    // with it.
    Root = new TCtvFolder;
    Root->Label = u"Firma";
    Accounts = Item<TCtvFolder>(Root, u"Účty");
    A1 = Item<TCtvLeaf>(Accounts, u"Účet 1");
    A2 = Item<TCtvLeaf>(Accounts, u"Účet 2");
    A3 = Item<TCtvLeaf>(Accounts, u"Účet 3");
    Banks = Item<TCtvFolder>(Root, u"Banky");
    Secret = Item<TCtvLeaf>(Banks, u"Skrytá");
    Secret->Hidden = true;
    Form = new vcl::TForm;
    Form->SetBounds(10, 10, 300, 320);
    Form->SetCaption(u"Štruktúra");
    Tree = new TZtComponentTreeView(Form);
    Tree->SetParent(Form);
    Tree->SetAlign(vcl::alClient);
    // The handlers are attached before Load so that the hidden item is already filtered out when
    // the structure is first read.
    Tree->OnNodeIsHidden = rtl::MethodOf<&TCtvEvents::Hidden>(&Events);
    Tree->AfterCreateComponent = rtl::MethodOf<&TCtvEvents::Created>(&Events);
    Tree->AfterAddComponent = rtl::MethodOf<&TCtvEvents::Added>(&Events);
    Tree->Load(Root);
    Form->Show();
    Tree->SetFocus();
    vcl::Application->ProcessMessages();
  }
  void TearDown() override {
    // The form goes first, and the tree with it, while the components its nodes refer to still
    // exist. Only then is Root deleted together with the items it owns.
    rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
    delete Root;
    ZtSetMessageBoxHook(nullptr);
  }
  template <class C>
  C* Item(TZtHierarchicalComponent* parent, const char16_t* label) {
    // Ownership and place in the structure are separate: Root owns the item whatever its depth,
    // while Add puts it at the end of its parent's children.
    auto* c = new C(Root);
    c->Label = label;
    parent->Add(c);
    return c;
  }
  // The visible rows as "  " per level and the display name.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // Walks only rows whose parents are expanded, so a collapsed branch is missing from the
    // result.
    for (vcl::PVirtualNode n = Tree->GetFirstVisible(); n; n = Tree->GetNextVisible(n))
      rows.push_back(std::string(2 * Tree->GetNodeLevel(n), ' ') + rtl::StringToUtf8(Tree->Text(n)));
    return rows;
  }
  static std::vector<std::string> Labels(TZtHierarchicalComponent* parent) {
    std::vector<std::string> labels;
    // Reads the component list itself, so hidden items and items under collapsed nodes are
    // included.
    for (Integer i = 0; i < parent->Count(); ++i)
      labels.push_back(rtl::StringToUtf8(static_cast<TCtvItem*>(parent->GetItem(i))->Label));
    return labels;
  }
  vcl::PVirtualNode NodeOf(TZtHierarchicalComponent* c) {
    // Also finds nodes under a collapsed parent, such as A1 right after loading. Returns null when
    // no node shows the component.
    for (vcl::PVirtualNode n = Tree->GetFirst(); n; n = Tree->GetNext(n))
      if (Tree->ComponentOf(n) == c) return n;
    return nullptr;
  }
  void Focus(TZtHierarchicalComponent* c) {
    vcl::PVirtualNode n = NodeOf(c);
    // In a helper a failed assertion leaves only the helper, and the calling test goes on with the
    // focus unchanged.
    ASSERT_NE(n, nullptr);
    Tree->SetFocusedNode(n);
  }

  TCtvFolder* Root = nullptr;
  TCtvFolder *Accounts = nullptr, *Banks = nullptr;
  TCtvLeaf *A1 = nullptr, *A2 = nullptr, *A3 = nullptr, *Secret = nullptr;
  vcl::TForm* Form = nullptr;
  TZtComponentTreeView* Tree = nullptr;
  TCtvEvents Events;
  std::vector<TZtMessageBoxRequest> Messages;
};

TEST_F(ComponentTreeView, LoadShowsTheStructureOnDemand) {
  // After loading, the top node is open and its children are closed, so the three accounts are not
  // among the rows yet.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Firma", "  Účty", "  Banky"}));
  EXPECT_TRUE(Tree->HasChildren(NodeOf(Accounts)));
  // Only hidden children: no button.
  EXPECT_FALSE(Tree->HasChildren(NodeOf(Banks)));
  // Banky gains no row even when everything is expanded, because its only child is hidden.
  Tree->FullExpand();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Firma", "  Účty", "    Účet 1", "    Účet 2", "    Účet 3", "  Banky"}));
  EXPECT_EQ(Tree->ComponentOf(Tree->GetFirst()), Root);
  EXPECT_EQ(Tree->RootComponent(), Root);
  // A test that says a component shows no children.
  Tree->OnNodeHasChildren = rtl::MethodOf<&TCtvEvents::HasChildren>(&Events);
  Accounts->Childless = true;
  // Loading again builds the nodes anew, now with the second handler attached, and leaves the tree
  // collapsed as after the first load.
  Tree->Load(Root);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Firma", "  Účty", "  Banky"}));
  EXPECT_FALSE(Tree->HasChildren(NodeOf(Accounts)));
  // Nil shows nothing.
  Tree->Load(nullptr);
  EXPECT_EQ(Tree->TotalCount(), 0u);
}

TEST_F(ComponentTreeView, AddingPlacesTheComponentAndItsDefaultChildren) {
  Focus(Accounts);
  // The new leaf becomes the last of four children, and focus and selection both move to its node.
  vcl::PVirtualNode leaf = Tree->AddComponentToFocusedNode(TZtHierarchicalComponentClass::Of<TCtvLeaf>());
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(Tree->FocusedNode(), leaf);
  EXPECT_TRUE(Tree->Selected(leaf));
  EXPECT_EQ(Tree->SelectedCount(), 1u);
  auto* added = Tree->ComponentOf(leaf);
  EXPECT_EQ(added->Parent(), Accounts);
  EXPECT_EQ(added->Owner(), Root) << "the root component owns new components";
  EXPECT_EQ(Accounts->Count(), 4);
  EXPECT_EQ(Tree->LastInsertedClass().Class(), TCtvLeaf::StaticClass());
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"created:leaf", "added:leaf"}));
  // A class with two default children makes three nodes; the focus ends on
  // the first one added.
  Events.Log.clear();
  Focus(Root);
  // The returned node is the folder's, not that of the last leaf made. The log shows that the
  // folder is created and added before its children.
  vcl::PVirtualNode set = Tree->AddComponentToFocusedNode(TZtHierarchicalComponentClass::Of<TCtvFolderWithLeaves>());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(Tree->FocusedNode(), set);
  EXPECT_EQ(set->ChildCount(), 2u);
  EXPECT_EQ(Tree->ComponentOf(set)->Count(), 2);
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"created:set", "added:set", "created:leaf", "added:leaf",
                                                  "created:leaf", "added:leaf"}));
  // A leaf is refused under a leaf: ZtError 2603, nothing made.
  const Integer owned = Root->ComponentCount();
  Focus(A1);
  try {
    Tree->AddComponentToFocusedNode(TZtHierarchicalComponentClass::Of<TCtvLeaf>());
    ADD_FAILURE() << "no error";
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 2603);
    EXPECT_EQ(e.Severity(), esFatal);
    EXPECT_EQ(e.Message(), u"Triedu TCtvLeaf nie je možné zaradiť do triedy TCtvLeaf!");
  }
  EXPECT_EQ(Root->ComponentCount(), owned);
  EXPECT_EQ(A1->Count(), 0);
  // ReadOnly: nothing; without a focused node: nothing.
  Tree->SetReadOnly(true);
  // In ReadOnly both ways of adding return null quietly, with no exception, even though Accounts
  // would accept a leaf.
  EXPECT_EQ(Tree->AddComponentToFocusedNode(TZtHierarchicalComponentClass::Of<TCtvLeaf>()), nullptr);
  EXPECT_EQ(Tree->AddComponentToNode(NodeOf(Accounts), TZtHierarchicalComponentClass::Of<TCtvLeaf>()), nullptr);
  Tree->SetReadOnly(false);
  Tree->SetFocusedNode(nullptr);
  EXPECT_EQ(Tree->AddComponentToFocusedNode(TZtHierarchicalComponentClass::Of<TCtvLeaf>()), nullptr);
  // A null node passed directly is a programming error and asserts, while a missing focus only
  // returns null. A null class asserts even though nothing is focused here, so the class is
  // checked before the focus.
  EXPECT_THROW(Tree->AddComponentToNode(nullptr, TZtHierarchicalComponentClass::Of<TCtvLeaf>()), rtl::EAssertionFailed);
  EXPECT_THROW(Tree->AddComponentToFocusedNode(nullptr), rtl::EAssertionFailed);
}

TEST_F(ComponentTreeView, DeletingAsksTheComponentAndSparesTheTopNode) {
  Focus(Root);
  // The top node stays although its component allows deletion, since Keep is false; the tree
  // itself protects it.
  Tree->DeleteFocusedNode();
  EXPECT_EQ(Tree->GetFirst(), NodeOf(Root));
  // Keep makes CanDelete answer false, so the focused leaf survives and the count stays at 3.
  A2->Keep = true;
  Focus(A2);
  Tree->DeleteFocusedNode();
  EXPECT_EQ(Accounts->Count(), 3);
  Focus(A1);
  Tree->SetReadOnly(true);
  Tree->DeleteFocusedNode();
  EXPECT_EQ(Accounts->Count(), 3);
  Tree->SetReadOnly(false);
  // Compared after the deletion to show that the component was destroyed and not merely taken out
  // of its parent's list.
  const Integer owned = Root->ComponentCount();
  Tree->DeleteFocusedNode();
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 2", "Účet 3"}));
  EXPECT_EQ(Root->ComponentCount(), owned - 1) << "the component was freed";
  // The focus is cleared and does not move on to a neighbour, so a second delete would find no
  // node to work on.
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  // The deletion freed this component, so the pointer is cleared to keep it from being used again.
  A1 = nullptr;
}

TEST_F(ComponentTreeView, KeyboardMovesFollowTheRulesAndWarnWhenRefused) {
  // Each step starts where the previous one left.
  Focus(A1);
  // A1 is at index 0 of Accounts and has no sibling to pass. The refusal returns false and shows
  // one warning.
  EXPECT_FALSE(Tree->MoveFocusedNode(mdUp)) << "first child";
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Caption, u"Upozornenie");
  EXPECT_EQ(Messages[0].Text, u"Požadovaný presun nie je možné vykonať.");
  EXPECT_EQ(Messages[0].Type, mdWarning);
  EXPECT_EQ(Messages[0].ParentForm, Form);
  EXPECT_FALSE(Messages[0].WithBeep);
  EXPECT_EQ(Messages[0].HelpContext, 0);
  EXPECT_TRUE(Tree->MoveFocusedNode(mdDown));
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 2", "Účet 1", "Účet 3"}));
  EXPECT_TRUE(Tree->MoveFocusedNode(mdDown));
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 2", "Účet 3", "Účet 1"}));
  EXPECT_FALSE(Tree->MoveFocusedNode(mdDown)) << "last child";
  EXPECT_TRUE(Tree->MoveFocusedNode(mdUp));
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 2", "Účet 1", "Účet 3"}));
  // The focus and the selection travel with the moved component, which is why the steps need no
  // new Focus call.
  EXPECT_EQ(Tree->ComponentOf(Tree->FocusedNode()), A1);
  EXPECT_TRUE(Tree->Selected(Tree->FocusedNode()));
  // Right: into the previous sibling, which is a leaf and refuses it.
  EXPECT_FALSE(Tree->MoveFocusedNode(mdRight));
  EXPECT_EQ(A1->Parent(), Accounts);
  // Left: out after its parent, into the root folder.
  EXPECT_TRUE(Tree->MoveFocusedNode(mdLeft));
  EXPECT_EQ(Labels(Root), (std::vector<std::string>{"Účty", "Účet 1", "Banky"}));
  // Moving further out would place the item beside the top-level node, so it is refused.
  EXPECT_FALSE(Tree->MoveFocusedNode(mdLeft)) << "a child of the top-level node";
  // Right: into the previous sibling folder as its last child.
  EXPECT_TRUE(Tree->MoveFocusedNode(mdRight));
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 2", "Účet 3", "Účet 1"}));
  // The nodes follow the components.
  Tree->FullExpand();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Firma", "  Účty", "    Účet 2", "    Účet 3", "    Účet 1", "  Banky"}));
  // A fixed item and ReadOnly: nothing moves.
  A1->Fixed = true;
  // Účet 1 is last of three here, so a move up would be possible; only CanChangePosition stops it.
  EXPECT_FALSE(Tree->MoveFocusedNode(mdUp));
  A1->Fixed = false;
  Tree->SetReadOnly(true);
  EXPECT_FALSE(Tree->MoveFocusedNode(mdUp));
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 2", "Účet 3", "Účet 1"}));
  // Six refusals so far, each with its own warning: first child, last child, leaf as parent, child
  // of the top node, fixed item and ReadOnly.
  EXPECT_EQ(Messages.size(), 6u);
}

TEST_F(ComponentTreeView, DraggingMovesComponentsButNeverTheTopNode) {
  // The leaves need visible rows, because the mouse points below are computed from their display
  // rectangles.
  Tree->FullExpand();
  // The sign of dy selects the part of the row: negative is one pixel below its top edge, positive
  // two above its bottom edge, zero the middle. The tree takes an edge as beside the node and the
  // middle as onto it.
  auto rowPoint = [&](TZtHierarchicalComponent* c, Integer dy) {
    const vcl::TRect r = Tree->GetDisplayRect(NodeOf(c));
    return Tree->ClientToScreen(vcl::TPoint(Tree->Indent() * 3 + 10, (dy < 0 ? r.Top + 1 : dy > 0 ? r.Bottom - 2 : r.Top + r.Height() / 2)));
  };
  // Presses in the middle of the source row, moves once to the target point and releases there.
  // Pending messages are processed before the caller looks at the result.
  auto drag = [&](TZtHierarchicalComponent* from, TZtHierarchicalComponent* to, Integer dy) {
    vcl::MouseDown(rowPoint(from, 0));
    vcl::MouseMove(rowPoint(to, dy));
    vcl::MouseUp(rowPoint(to, dy));
    vcl::Application->ProcessMessages();
  };
  // Above a node: before it.
  drag(A3, A1, -1);
  EXPECT_EQ(Labels(Accounts), (std::vector<std::string>{"Účet 3", "Účet 1", "Účet 2"}));
  // On a folder: its last child.
  drag(A1, Banks, 0);
  EXPECT_EQ(A1->Parent(), Banks);
  // The hidden item still holds its place in the component list, so the dropped leaf comes after
  // it at index 1.
  EXPECT_EQ(Labels(Banks), (std::vector<std::string>{"Skrytá", "Účet 1"}));
  // On a leaf: refused by the leaf rules, nothing moves.
  drag(A2, A3, 0);
  EXPECT_EQ(A2->Parent(), Accounts);
  // On the top-level node: its first child.
  drag(A2, Root, -1);
  EXPECT_EQ(Labels(Root), (std::vector<std::string>{"Účet 2", "Účty", "Banky"}));
  // The top-level node does not move; ReadOnly drags nothing.
  drag(Root, Banks, 0);
  EXPECT_EQ(Root->Parent(), nullptr);
  Tree->SetReadOnly(true);
  // Without ReadOnly this drop would put Banky ahead of Účty, so the unchanged order shows that
  // the drag was ignored.
  drag(Banks, Accounts, -1);
  EXPECT_EQ(Labels(Root), (std::vector<std::string>{"Účet 2", "Účty", "Banky"}));
  // Refused drops are silent, unlike refused keyboard moves, which each show a warning.
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
