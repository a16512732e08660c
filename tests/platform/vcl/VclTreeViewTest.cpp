// The tree view on the headless back-end: nodes, expanding on demand,
// selection by keys and the mouse, deletion.
#include "platform/vcl/VclTreeView.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "TestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Tests the tree view's nodes, its keys and mouse, and how its list of rows keeps up with changes.
// The handlers here log what the view reports, can refuse a collapse or a change of selection, and
// fill one node when it is first expanded. The fixture builds the same small tree for each test
// and gives it the focus, so typed keys reach it. The last tests compare the view's rows with a
// separate walk of the nodes, after random changes and after large fills.
class TTreeEvents : public rtl::TObject {
 public:
  std::vector<std::string> Log;
  bool AllowCollapse = true;
  bool AllowChange = true;
  void Change(TObject*, TTreeNode* node) { Add("change", node); }
  // Not logged, so the expected logs hold only the changes that really happened.
  void Changing(TObject*, TTreeNode*, bool& allow) { allow = AllowChange; }
  void Expanding(TObject*, TTreeNode* node, bool& allow) {
    Add("expanding", node);
    // Filled on demand.
    if (node->Count() == 0 && node->Text() == u"Lazy") {
      // The children are added while the expansion is still being asked about, so they are there
      // when it goes ahead. The test for an empty node keeps a later expansion from adding them
      // twice.
      node->Owner()->AddChild(node, u"Loaded 1");
      node->Owner()->AddChild(node, u"Loaded 2");
    }
    allow = true;
  }
  void Collapsing(TObject*, TTreeNode* node, bool& allow) {
    // Logged even when the answer is no.
    Add("collapsing", node);
    allow = AllowCollapse;
  }
  void Deletion(TObject*, TTreeNode* node) { Add("delete", node); }

 private:
  void Add(const std::string& what, TTreeNode* node) {
    // A change can report no node, which is logged as "-".
    Log.push_back(what + ":" + (node ? rtl::StringToUtf8(node->Text()) : std::string("-")));
  }
};

class TreeViewTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    Form = new TForm;
    Form->SetBounds(10, 10, 300, 260);
    Tree = new TTreeView(Form);
    Tree->SetName(u"Tree");
    Tree->SetParent(Form);
    Tree->SetAlign(alClient);
    TTreeNodes* n = Tree->Items();
    All = n->Add(nullptr, u"All thread");
    Thread1 = n->AddChild(All, u"Thread_1");
    n->AddChild(Thread1, u"Method A");
    n->AddChild(Thread1, u"Method B");
    Thread2 = n->AddChild(All, u"Thread_2");
    Lazy = n->Add(nullptr, u"Lazy");
    // The node has no children yet; this marks it as expandable all the same, so that OnExpanding
    // gets the chance to add them.
    Lazy->SetHasChildren(true);
    // The handlers are bound after the nodes are made, so building the tree leaves nothing in the
    // log.
    Tree->OnChange = rtl::MethodOf<&TTreeEvents::Change>(&Events);
    Tree->OnChanging = rtl::MethodOf<&TTreeEvents::Changing>(&Events);
    Tree->OnExpanding = rtl::MethodOf<&TTreeEvents::Expanding>(&Events);
    Tree->OnCollapsing = rtl::MethodOf<&TTreeEvents::Collapsing>(&Events);
    Tree->OnDeletion = rtl::MethodOf<&TTreeEvents::Deletion>(&Events);
    Form->Show();
    Tree->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // The nodes go with the form and may still report their deletion. Events is a member of the
    // fixture, so it is alive until after this.
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  std::vector<std::string> Visible() {
    std::vector<std::string> v;
    for (TTreeNode* n : Tree->VisibleNodes()) v.push_back(rtl::StringToUtf8(n->Text()));
    return v;
  }

  TForm* Form = nullptr;
  TTreeView* Tree = nullptr;
  TTreeNode *All = nullptr, *Thread1 = nullptr, *Thread2 = nullptr, *Lazy = nullptr;
  TTreeEvents Events;
};

TEST_F(TreeViewTest, NodesFormATree) {
  // In tree order the nodes are 0 All thread, 1 Thread_1, 2 Method A, 3 Method B, 4 Thread_2 and 5
  // Lazy.
  EXPECT_EQ(Tree->Items()->Count(), 6);
  EXPECT_EQ(Thread1->Level(), 1);
  EXPECT_EQ(Thread1->Item(1)->Level(), 2);
  EXPECT_EQ(Thread2->Index(), 1);
  EXPECT_EQ(Thread1->GetNextSibling(), Thread2);
  // GetPrev and GetNext follow that order across levels, so the node before Thread_2 is the last
  // child of Thread_1 and not Thread_1 itself.
  EXPECT_EQ(Thread2->GetPrev(), Thread1->Item(1));
  EXPECT_EQ(Thread1->Item(1)->GetNext(), Thread2);
  EXPECT_EQ(Tree->Items()->Item(3)->Text(), u"Method B");
  EXPECT_EQ(Thread2->AbsoluteIndex(), 4);
  EXPECT_TRUE(Thread1->Item(0)->HasAsParent(All));
  // Nothing is expanded yet, so only the two top nodes are rows.
  EXPECT_EQ(Visible(), (std::vector<std::string>{"All thread", "Lazy"}));
  // The node given is a sibling, not a parent: the new node becomes the first of All's siblings,
  // which are the top nodes.
  TTreeNode* first = Tree->Items()->AddFirst(All, u"First");
  TTreeNode* before = Tree->Items()->Insert(Lazy, u"Before lazy");
  EXPECT_EQ(Tree->Items()->Root(0), first);
  EXPECT_EQ(Lazy->GetPrevSibling(), before);
  EXPECT_THROW(Tree->Items()->Item(99), rtl::EListError);
}

TEST_F(TreeViewTest, KeysExpandCollapseAndSelect) {
  struct TStep {
    Word Key;
    const char* Selected;
    size_t VisibleRows;
  };
  // Down with nothing selected takes the first row. Right expands a closed node, and on an open
  // one goes to its first child; Left goes to the parent or closes an open node. The rows go from
  // 2 to 4 with All open and to 6 with Thread_1. Closing Thread_1 gives 4 again, Lazy adds its two
  // new children, and Multiply opens the whole branch of All for 8.
  const TStep steps[] = {
      {VK_DOWN, "All thread", 2},   {VK_RIGHT, "All thread", 4}, {VK_RIGHT, "Thread_1", 4},
      {VK_RIGHT, "Thread_1", 6},    {VK_DOWN, "Method A", 6},    {VK_LEFT, "Thread_1", 6},
      {VK_LEFT, "Thread_1", 4},     {VK_END, "Lazy", 4},         {VK_RIGHT, "Lazy", 6},
      {VK_HOME, "All thread", 6},   {VK_MULTIPLY, "All thread", 8},
  };
  for (const TStep& s : steps) {
    Key(s.Key);
    // A fatal check, since the next line reads the selected node.
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_EQ(rtl::StringToUtf8(Tree->Selected()->Text()), s.Selected) << s.Key;
    EXPECT_EQ(Tree->VisibleNodes().size(), s.VisibleRows) << s.Key;
  }
  EXPECT_EQ(Lazy->Count(), 2) << "filled when it expanded";
  // Collapsing a parent of the selection moves the selection to it.
  Tree->SetSelected(Thread1->Item(1));
  Events.Log.clear();
  All->Collapse(false);
  EXPECT_EQ(Tree->Selected(), All);
  // The collapse is asked about first, and the selection moves only once it is allowed.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"collapsing:All thread", "change:All thread"}));
  // Refusals.
  Events.AllowCollapse = false;
  Lazy->Collapse(false);
  EXPECT_TRUE(Lazy->Expanded());
  Events.AllowChange = false;
  Key(VK_DOWN);
  EXPECT_EQ(Tree->Selected(), All);
}

TEST_F(TreeViewTest, TheMouseTogglesButtonsAndSelectsRows) {
  const TRect row = All->DisplayRect(false);
  // The button column of a top-level node is the first Indent pixels.
  MouseClick(Tree->ClientToScreen(TPoint(Tree->Indent() / 2, row.Top + row.Height() / 2)));
  Application->ProcessMessages();
  EXPECT_TRUE(All->Expanded());
  // The button only toggles the node. Nothing was selected before, and nothing is now.
  EXPECT_EQ(Tree->Selected(), nullptr);
  // Read only now, because Thread_2 became a row when All was expanded.
  const TRect text = Thread2->DisplayRect(true);
  MouseClick(Tree->ClientToScreen(TPoint(text.Left + 5, text.Top + 3)));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->Selected(), Thread2);
  // At x = 5 there is only the indent, yet the node is found: the height alone decides the row.
  EXPECT_EQ(Tree->GetNodeAt(5, text.Top + 1), Thread2);
  Thread1->Expand(false);
  Tree->SetSelected(Thread1->Item(0));
  const std::string png = testing::TempDir() + "treeview.png";
  SaveControlToPng(Form, rtl::Utf8ToString(png));
  // Only the file's existence is checked, not what the picture shows.
  EXPECT_TRUE(PathExists(png));
}

TEST_F(TreeViewTest, WithoutRootLinesTheTopNodesStartAtTheLeftEdge) {
  All->Expand(false);
  const Integer indent = Tree->Indent();
  struct TCase {
    bool ShowRoot;
    Integer TopLeft, ChildLeft;  // where the texts of All and Thread_1 start
  };
  // With an indent of 19 the texts start at 19 and 38 with root lines, and at 0 and 19 without
  // them: the whole tree moves left by one level.
  for (const TCase c : {TCase{true, indent, 2 * indent}, TCase{false, 0, indent}}) {
    SCOPED_TRACE(c.ShowRoot ? "root lines" : "no root lines");
    Tree->SetShowRoot(c.ShowRoot);
    EXPECT_EQ(All->DisplayRect(true).Left, c.TopLeft);
    EXPECT_EQ(Thread1->DisplayRect(true).Left, c.ChildLeft);
  }
  // The top node's first pixels are its text, not a button: a click there
  // selects it and leaves it expanded.
  const TRect text = All->DisplayRect(true);
  MouseClick(Tree->ClientToScreen(TPoint(2, text.Top + text.Height() / 2)));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->Selected(), All);
  EXPECT_TRUE(All->Expanded());
  // A child's button sits under the start of its parent's text.
  const TRect row = Thread1->DisplayRect(false);
  // With root lines this x would be the button column of the top nodes; without them it belongs to
  // their children.
  MouseClick(Tree->ClientToScreen(TPoint(indent / 2, row.Top + row.Height() / 2)));
  Application->ProcessMessages();
  EXPECT_TRUE(Thread1->Expanded());
}

TEST_F(TreeViewTest, DeletingANodeFreesItsBranch) {
  All->Expand(true);
  Tree->SetSelected(Thread1->Item(0));
  Events.Log.clear();
  Thread1->Delete();
  // A branch goes from its end: the last child first, and the parent after its children. The log
  // also shows that losing the selected node reports no change.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"delete:Method B", "delete:Method A", "delete:Thread_1"}));
  EXPECT_EQ(Tree->Selected(), nullptr);
  // Six nodes less the three deleted leaves All, Thread_2 and Lazy.
  EXPECT_EQ(Tree->Items()->Count(), 3);
  EXPECT_EQ(All->Count(), 1);
  Tree->Items()->Clear();
  EXPECT_EQ(Tree->Items()->Count(), 0);
  EXPECT_TRUE(Tree->VisibleNodes().empty());
  Key(VK_DOWN);  // nothing to select
  EXPECT_EQ(Tree->Selected(), nullptr);
}

// The rows, the siblings' positions and the bars follow every change made
// to the tree in place: after each step of a long random run they are what
// a walk of the whole tree gives.
TEST_F(TreeViewTest, TheRowsFollowEveryChangeOfTheTree) {
  TTreeNodes* items = Tree->Items();
  // The fixed seed gives the same run each time, so a failing step can be repeated.
  std::mt19937 random(78);
  // Gives 0 to n - 1, so n must be above 0.
  auto pick = [&](Integer n) { return Integer(random() % unsigned(n)); };
  std::vector<TTreeNode*> nodes;
  // Collects the rows the slow way: every node in order, going into the expanded ones only, with
  // no parent standing for the top level. The lambda gets itself as an argument because it cannot
  // call itself by name.
  auto expected = [&](auto&& self, TTreeNode* parent, std::vector<TTreeNode*>& rows) -> void {
    for (Integer i = 0; i < (parent ? parent->Count() : items->RootCount()); ++i) {
      TTreeNode* n = parent ? parent->Item(i) : items->Root(i);
      EXPECT_EQ(n->Index(), i);
      rows.push_back(n);
      if (n->Expanded()) self(self, n, rows);
    }
  };
  auto check = [&](int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<TTreeNode*> rows;
    expected(expected, nullptr, rows);
    ASSERT_EQ(Tree->VisibleNodes(), rows);
    const Integer height = Tree->RowHeight();
    const Integer top = Tree->TopItem() ? Tree->TopItem()->DisplayRect(false).Top / height : 0;
    Integer widest = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r]->DisplayRect(false).Top, (Integer(r) + top) * height);
      // The scroll position is added back, so the right edge is measured from the start of the
      // text area and not from what is in view.
      widest = std::max(widest, rows[r]->DisplayRect(true).Right + Tree->HorzScrollPos() + 2);
    }
    TScrollInfo info;
    info.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(Tree->Handle(), SB_HORZ, info));
    // nMax is the last pixel position, one less than the width; an empty tree would give -1 and is
    // held at 0.
    EXPECT_EQ(info.nMax, std::max(0, widest - 1));
  };
  for (int step = 0; step < 400; ++step) {
    // Collected anew at every step, because the step before may have freed nodes.
    nodes.clear();
    for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNext()) nodes.push_back(n);
    // Null when the tree is empty. The adding calls take it as it is, and the other cases test for
    // it.
    TTreeNode* some = nodes.empty() ? nullptr : nodes[size_t(pick(Integer(nodes.size())))];
    // One letter repeated 1 to 30 times, so the widest row keeps changing.
    const String text(size_t(1 + pick(30)), char16_t(u'a' + pick(26)));
    // About one step in ten runs between BeginUpdate and EndUpdate, so both ways of updating are
    // covered. The check comes after EndUpdate.
    const bool batch = pick(10) == 0;
    if (batch) items->BeginUpdate();
    switch (pick(9)) {
      case 0: items->AddChild(some, text); break;
      case 1: items->Add(some, text); break;
      case 2: items->Insert(some, text); break;
      case 3: items->AddFirst(some, text); break;
      case 4: items->AddChildFirst(some, text); break;
      case 5:
        // Nothing is deleted from a tree of 20 nodes or fewer, so a large branch going early does
        // not keep the run near empty.
        if (some && nodes.size() > 20) some->Delete();
        break;
      case 6:
        if (some) some->SetExpanded(!some->Expanded());
        break;
      case 7:
        if (some) some->SetText(text);
        break;
      case 8: Tree->SetIndent(15 + pick(10)); break;
    }
    if (batch) items->EndUpdate();
    check(step);
    // A fatal check inside the lambda leaves only the lambda, so the test itself has to stop here.
    if (HasFatalFailure()) return;
  }
}

// The profiler fills its thread list one AddObject after another into the
// shown view, without BeginUpdate. Each sibling costs the same at any
// count: 4,000 threads took 32 s when every addition searched the siblings
// and walked all rows again; 20,000 take well under a second now.
TEST_F(TreeViewTest, TwentyThousandSiblingsFillAndBrowseAtOnce) {
  constexpr Integer kThreads = 20000;
  Tree->Items()->Clear();
  // Measures processor time, so waiting for other programs does not count.
  const std::clock_t start = std::clock();
  TTreeNode* first = nullptr;
  TTreeNode* last = nullptr;
  for (Integer i = 0; i < kThreads; ++i) {
    // The first call has no sibling to name and makes a top node; the others name that first node
    // and are added at the end of its level. The number is kept in the data pointer, so a node can
    // be checked against its position.
    last = Tree->Items()->AddObject(first, u"Thread_" + rtl::IntToStr(i), reinterpret_cast<void*>(NativeInt(i)));
    last->SetImageIndex(0);
    last->SetSelectedIndex(0);
    if (!first) first = last;
  }
  Tree->SetSelected(first);
  Application->ProcessMessages();
  Key(VK_END);
  Key(VK_PRIOR);
  Key(VK_UP);
  Application->ProcessMessages();
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 10.0) << "filling and browsing " << kThreads << " siblings";
  ASSERT_NE(Tree->Selected(), nullptr);
  const Integer page = std::max(1, Tree->VisibleRowCount() - 1);
  // End selects 19,999, Page Up goes back one page and Up one more. With 10 rows in view the page
  // is 9, which gives 19,990 and then 19,989 = 20,000 - 2 - 9.
  EXPECT_EQ(Tree->Selected()->Index(), kThreads - 2 - page);
  EXPECT_EQ(Tree->Selected()->Data(), reinterpret_cast<void*>(NativeInt(kThreads - 2 - page)));
  EXPECT_EQ(last->Index(), kThreads - 1);
  EXPECT_EQ(last->GetPrevSibling()->GetNextSibling(), last);
  EXPECT_EQ(Tree->VisibleNodes().size(), size_t(kThreads));
}

// A deep tree filled into the shown view without BeginUpdate, each parent
// expanded as its first child comes: each expansion listed every row again
// (49 us a node at 1,000 nodes, growing with the tree). 60,000 nodes fill
// at the same cost per node as a few, and the rows are those of a walk.
TEST_F(TreeViewTest, ADeepTreeFillsWithItsParentsExpandingAtOnce) {
  constexpr Integer kNodes = 60000;
  Tree->Items()->Clear();
  const std::clock_t start = std::clock();
  std::vector<TTreeNode*> nodes;
  for (Integer i = 0; i < kNodes; ++i) {
    // Nodes 1 to 3 go under node 0, 4 to 6 under node 1, and so on, so a parent is made before its
    // children. The 60,000 nodes fill eleven levels.
    TTreeNode* parent = i == 0 ? nullptr : nodes[size_t((i - 1) / 3)];
    nodes.push_back(Tree->Items()->AddChildObject(parent, u"Uzol " + rtl::IntToStr(i), nullptr));
    // Expanded when its first child has come, as there is nothing to expand before that; the later
    // children find it open.
    if (parent && !parent->Expanded()) parent->Expand(false);
  }
  Tree->SetSelected(nodes[0]);
  Application->ProcessMessages();
  Key(VK_END);
  Application->ProcessMessages();
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 10.0) << "filling " << kNodes << " nodes three to a parent";
  std::vector<TTreeNode*> walk;
  // Follows the nodes' own links and not the view's list, so the two can be compared.
  for (TTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNextVisible()) walk.push_back(n);
  ASSERT_EQ(walk.size(), size_t(kNodes));
  EXPECT_EQ(Tree->VisibleNodes(), walk);
  // The last row is not the node added last. Taking the last child from node 0 on leads through 3,
  // 12 and 39 down to 29,523, which has no children.
  EXPECT_EQ(Tree->Selected(), walk.back());
  // Collapsing the first node leaves it alone in view.
  nodes[0]->Collapse(false);
  EXPECT_EQ(Tree->VisibleNodes().size(), 1u);
  // The selected node was hidden by the collapse, so the selection moved up to the node that
  // closed.
  EXPECT_EQ(Tree->Selected(), nodes[0]);
}

}  // namespace
