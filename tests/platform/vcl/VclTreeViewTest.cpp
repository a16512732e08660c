// The tree view on the headless back-end: nodes, expanding on demand,
// selection by keys and the mouse, deletion.
#include "platform/vcl/VclTreeView.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

class TTreeEvents : public rtl::TObject {
 public:
  std::vector<std::string> Log;
  bool AllowCollapse = true;
  bool AllowChange = true;
  void Change(TObject*, TTreeNode* node) { Add("change", node); }
  void Changing(TObject*, TTreeNode*, bool& allow) { allow = AllowChange; }
  void Expanding(TObject*, TTreeNode* node, bool& allow) {
    Add("expanding", node);
    // Filled on demand.
    if (node->Count() == 0 && node->Text() == u"Lazy") {
      node->Owner()->AddChild(node, u"Loaded 1");
      node->Owner()->AddChild(node, u"Loaded 2");
    }
    allow = true;
  }
  void Collapsing(TObject*, TTreeNode* node, bool& allow) {
    Add("collapsing", node);
    allow = AllowCollapse;
  }
  void Deletion(TObject*, TTreeNode* node) { Add("delete", node); }

 private:
  void Add(const std::string& what, TTreeNode* node) {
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
    Lazy->SetHasChildren(true);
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
  EXPECT_EQ(Tree->Items()->Count(), 6);
  EXPECT_EQ(Thread1->Level(), 1);
  EXPECT_EQ(Thread1->Item(1)->Level(), 2);
  EXPECT_EQ(Thread2->Index(), 1);
  EXPECT_EQ(Thread1->GetNextSibling(), Thread2);
  EXPECT_EQ(Thread2->GetPrev(), Thread1->Item(1));
  EXPECT_EQ(Thread1->Item(1)->GetNext(), Thread2);
  EXPECT_EQ(Tree->Items()->Item(3)->Text(), u"Method B");
  EXPECT_EQ(Thread2->AbsoluteIndex(), 4);
  EXPECT_TRUE(Thread1->Item(0)->HasAsParent(All));
  EXPECT_EQ(Visible(), (std::vector<std::string>{"All thread", "Lazy"}));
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
  const TStep steps[] = {
      {VK_DOWN, "All thread", 2},   {VK_RIGHT, "All thread", 4}, {VK_RIGHT, "Thread_1", 4},
      {VK_RIGHT, "Thread_1", 6},    {VK_DOWN, "Method A", 6},    {VK_LEFT, "Thread_1", 6},
      {VK_LEFT, "Thread_1", 4},     {VK_END, "Lazy", 4},         {VK_RIGHT, "Lazy", 6},
      {VK_HOME, "All thread", 6},   {VK_MULTIPLY, "All thread", 8},
  };
  for (const TStep& s : steps) {
    Key(s.Key);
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
  EXPECT_EQ(Tree->Selected(), nullptr);
  const TRect text = Thread2->DisplayRect(true);
  MouseClick(Tree->ClientToScreen(TPoint(text.Left + 5, text.Top + 3)));
  Application->ProcessMessages();
  EXPECT_EQ(Tree->Selected(), Thread2);
  EXPECT_EQ(Tree->GetNodeAt(5, text.Top + 1), Thread2);
  Thread1->Expand(false);
  Tree->SetSelected(Thread1->Item(0));
  const std::string png = testing::TempDir() + "treeview.png";
  SaveControlToPng(Form, rtl::Utf8ToString(png));
  EXPECT_TRUE(PathExists(png));
}

TEST_F(TreeViewTest, WithoutRootLinesTheTopNodesStartAtTheLeftEdge) {
  All->Expand(false);
  const Integer indent = Tree->Indent();
  struct TCase {
    bool ShowRoot;
    Integer TopLeft, ChildLeft;  // where the texts of All and Thread_1 start
  };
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
  MouseClick(Tree->ClientToScreen(TPoint(indent / 2, row.Top + row.Height() / 2)));
  Application->ProcessMessages();
  EXPECT_TRUE(Thread1->Expanded());
}

TEST_F(TreeViewTest, DeletingANodeFreesItsBranch) {
  All->Expand(true);
  Tree->SetSelected(Thread1->Item(0));
  Events.Log.clear();
  Thread1->Delete();
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"delete:Method B", "delete:Method A", "delete:Thread_1"}));
  EXPECT_EQ(Tree->Selected(), nullptr);
  EXPECT_EQ(Tree->Items()->Count(), 3);
  EXPECT_EQ(All->Count(), 1);
  Tree->Items()->Clear();
  EXPECT_EQ(Tree->Items()->Count(), 0);
  EXPECT_TRUE(Tree->VisibleNodes().empty());
  Key(VK_DOWN);  // nothing to select
  EXPECT_EQ(Tree->Selected(), nullptr);
}

}  // namespace
