// The hierarchical component (children in order, each knowing its parent;
// the refusals with their codes; moving by ItemIndex; deep Assign; freeing
// from either the parent or the owner) and the component holder.
#include "base/lib/Core/uBaseObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/VclControls.h"

namespace baseobjectstest {

using namespace zt;
using vcl::TComponent;

// Shared by all nodes of a test, in the order things happen. Nodes add to it even while a test's
// locals are going out of scope, so SetUp empties it before the next test.
std::vector<std::string> gLog;

class TNode : public TZtHierarchicalComponent {
  VCL_CLASS(TNode, TZtHierarchicalComponent)
  explicit TNode(TComponent* owner = nullptr) : TZtHierarchicalComponent(owner) {}
  TNode(const char* label, TComponent* owner) : TZtHierarchicalComponent(owner), Label(label) {}
  // This body runs before the base class destructor and while Label still exists. A parent's line
  // therefore comes before the lines of the children that are freed with it.
  ~TNode() override { gLog.push_back("free " + Label); }

  std::string Label;
  String GetDisplayName() const override { return String(Label.begin(), Label.end()); }
  // Reads the source first: a source below this item is gone afterwards.
  void Assign(vcl::TPersistent* source) override {
    // The label is copied into a local because the base Assign replaces this item's children and
    // may free the source with them. A source that is not a TNode leaves the label as it was.
    auto* node = dynamic_cast<TNode*>(source);
    const std::string label = node ? node->Label : Label;
    TZtHierarchicalComponent::Assign(source);
    Label = label;
  }
  void ParentChanging(TZtHierarchicalComponent* newParent) override {
    // The cast is unchecked, so every parent used in these tests has to be a TNode. A null
    // newParent means the item is being detached.
    gLog.push_back(Label + " changing to " + (newParent ? static_cast<TNode*>(newParent)->Label : "none"));
  }
};

// Adds no behaviour. It differs from TNode only in its class, so a test can tell whether a copied
// child kept its own type.
class TLeafNode : public TNode {
  VCL_CLASS(TLeafNode, TNode)
  using TNode::TNode;
};

class BaseObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  using Log = std::vector<std::string>;

  // Writes a tree as text by recursion, so order, nesting and class are compared in one string. A
  // childless node is just its label, a TLeafNode gets a star, and children follow in brackets
  // split by spaces: a with a leaf a1 and a plain a2 gives "a(a1* a2)".
  static std::string Shape(TZtHierarchicalComponent* node) {
    auto* n = static_cast<TNode*>(node);
    std::string out = n->Label;
    if (vcl::IsExactClass<TLeafNode>(n)) out += "*";
    if (n->Count() == 0) return out;
    out += "(";
    for (Integer i = 0; i < n->Count(); ++i) out += (i ? " " : "") + Shape(n->GetItem(i));
    return out + ")";
  }
  // Only ZtError is caught, so an exception of another type leaves this helper and fails the test.
  // The severity is checked along with the code.
  static void ExpectCode(Integer code, const std::function<void()>& action) {
    try {
      action();
      ADD_FAILURE() << "no exception, expected " << code;
    } catch (const ZtError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
      EXPECT_EQ(e.Severity(), esSerious);
    }
  }
};

TEST_F(BaseObjectsTest, ANewItemHasNoChildrenAndRefusesIndexes) {
  TNode node("n", nullptr);
  EXPECT_EQ(node.Count(), 0);
  EXPECT_EQ(node.ItemIndex(), -1);
  EXPECT_EQ(node.IndexOf(&node), -1);
  EXPECT_EQ(node.Parent(), nullptr);
  try {
    node.GetItem(0);
    FAIL() << "no exception";
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 1753);
    EXPECT_EQ(e.Message(), u"Chybný index pre určenie položky");
  }
  ExpectCode(1753, [&] { node.Delete(0); });
  ExpectCode(1755, [&] { node.Remove(&node); });
  node.SetItemIndex(3);  // no parent: nothing
  EXPECT_EQ(node.ItemIndex(), -1);
  // The editor's defaults.
  EXPECT_TRUE(node.CanAcceptParent(nullptr));
  EXPECT_TRUE(node.CanChangePosition());
  EXPECT_TRUE(node.CanMove(nullptr));
  EXPECT_TRUE(node.CanDelete());
  EXPECT_EQ(node.GetImageIndex(), -1);
  EXPECT_EQ(node.GetStateIndex(), -1);
  TZtHierarchicalComponentClassArray classes;
  node.AppendChildComponents(classes);
  EXPECT_TRUE(classes.empty());
}

TEST_F(BaseObjectsTest, InsertRefusesItemsWithAParentAndCycles) {
  TNode root("root", nullptr);
  auto* a = new TNode("a", nullptr);
  auto* b = new TNode("b", nullptr);
  root.Add(a);
  a->Add(b);
  auto* other = new TNode("other", nullptr);
  ExpectCode(1754, [&] { other->Add(b); });  // b sits under a
  // Add refuses an item that still has a parent, so b has to be detached before it can go under
  // other.
  a->Remove(b);
  other->Add(b);
  EXPECT_EQ(b->Parent(), other);
  // Under itself or below itself: refused, nothing changes.
  ExpectCode(1754, [&] { a->Add(a); });
  other->Remove(b);
  a->Add(b);
  ExpectCode(1754, [&] { b->Add(&root); });  // root has no parent, but is b's ancestor
  ExpectCode(1754, [&] { b->Add(a); });      // a has a parent anyway
  EXPECT_EQ(Shape(&root), "root(a(b))");
  // Position 5 is past the end of a list with one child, and this surfaces as the list's own
  // error, not a ZtError. The refused node has root as its owner, which frees it later.
  EXPECT_THROW(root.Insert(5, new TNode("late", &root)), rtl::EListError);
  EXPECT_EQ(root.Count(), 1);
  // It has neither owner nor parent, so nothing else would free it.
  rtl::FreeObject(other);
}

TEST_F(BaseObjectsTest, ItemIndexClampsAndMovesThroughNoParent) {
  TNode root("root", nullptr);
  for (const char* label : {"a", "b", "c"}) root.Add(new TNode(label, nullptr));
  auto* c = static_cast<TNode*>(root.GetItem(2));
  gLog.clear();
  // Clamped to 0. The move is a detach followed by an insert under the same parent, hence the two
  // log lines.
  c->SetItemIndex(-5);
  EXPECT_EQ(Shape(&root), "root(c a b)");
  EXPECT_EQ(gLog, (Log{"c changing to none", "c changing to root"}));
  // Clamped to the last position, 2 among three children.
  c->SetItemIndex(1000);
  EXPECT_EQ(Shape(&root), "root(a b c)");
  gLog.clear();
  c->SetItemIndex(2);  // already there
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(c->ItemIndex(), 2);
  root.SetChildOrder(c, 0);  // streaming order goes the same way
  EXPECT_EQ(Shape(&root), "root(c a b)");
}

TEST_F(BaseObjectsTest, DeleteKeepsTheItemClearAndDestructionFreeChildren) {
  auto* root = new TNode("root", nullptr);
  auto* a = new TNode("a", nullptr);
  root->Add(a);
  a->Add(new TNode("a1", nullptr));
  root->Add(new TNode("b", nullptr));
  gLog.clear();
  // Delete only detaches: a keeps its child a1 and belongs to the test until it is added again
  // below.
  root->Delete(0);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(gLog, Log{"a changing to none"});  // not freed
  ExpectCode(1753, [&] { root->Delete(1); });
  root->Add(a);
  gLog.clear();
  root->Clear();
  // After the second Add the order is b, a, yet a and its child go first: Clear frees from the
  // last child to the first. No "changing to" lines appear.
  EXPECT_EQ(gLog, (Log{"free a", "free a1", "free b"}));
  EXPECT_EQ(root->Count(), 0);
  root->Add(new TNode("c", nullptr));
  gLog.clear();
  rtl::FreeObject(root);
  EXPECT_EQ(gLog, (Log{"free root", "free c"}));
}

TEST_F(BaseObjectsTest, WhicheverSideFreesFirstTheItemLeavesTheOther) {
  TComponent form;
  auto* root = new TNode("root", &form);
  auto* owned = new TNode("owned", &form);
  root->Add(owned);
  rtl::FreeObject(owned);  // freed by the owner's side: leaves its parent
  EXPECT_EQ(root->Count(), 0);
  // Only root is left in the form.
  EXPECT_EQ(form.ComponentCount(), 1);
  auto* second = new TNode("second", &form);
  root->Add(second);
  rtl::FreeObject(root);  // the parent frees it: it leaves its owner
  EXPECT_EQ(form.ComponentCount(), 0);
  // A tree whose items the form owns, freed with the form.
  auto* top = new TNode("top", &form);
  auto* child = new TNode("child", &form);
  top->Add(child);
  child->Add(new TNode("grandchild", &form));
  gLog.clear();
  form.DestroyComponents();
  // One entry for each of the three nodes: none is freed twice, although each has an owner and two
  // also have a parent, and no parent change is logged.
  EXPECT_EQ(gLog.size(), 3u);
}

TEST_F(BaseObjectsTest, AssignCopiesTheTreeDeeplyWithTheChildrensClasses) {
  TNode source("source", nullptr);
  auto* a = new TNode("a", nullptr);
  source.Add(a);
  a->Add(new TLeafNode("a1", nullptr));
  a->Add(new TNode("a2", nullptr));
  source.Add(new TLeafNode("b", nullptr));
  static_cast<TNode*>(a->GetItem(1))->Add(new TNode("a21", nullptr));
  TNode target("target", nullptr);
  target.Add(new TNode("old", nullptr));
  target.Assign(&source);
  EXPECT_EQ(Shape(&target), "source(a(a1* a2(a21)) b*)");
  EXPECT_NE(target.GetItem(0), a);
  // Copies get no owner, so their parent is what frees them.
  EXPECT_EQ(target.GetItem(0)->Owner(), nullptr);
  EXPECT_EQ(Shape(&source), "source(a(a1* a2(a21)) b*)");

  // Copies within one tree read a detached copy first.
  a->Assign(&source);  // an ancestor into a descendant
  EXPECT_EQ(Shape(&source), "source(source(a(a1* a2(a21)) b*) b*)");
  TNode* inner = static_cast<TNode*>(source.GetItem(0));
  // The assigned node lies under inner, which is replaced by this call. Both inner and a point to
  // that replaced child and must not be used afterwards.
  source.Assign(inner->GetItem(0));  // a descendant into an ancestor
  EXPECT_EQ(Shape(&source), "a(a1* a2(a21))");
  source.Assign(&source);  // itself: nothing
  EXPECT_EQ(Shape(&source), "a(a1* a2(a21))");

  TComponent plain;
  try {
    target.Assign(&plain);
    FAIL() << "no exception";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TComponent to a TNode");
  }
}

TEST_F(BaseObjectsTest, StreamingHooks) {
  TNode root("root", nullptr);
  auto* a = new TNode("a", nullptr);
  auto* b = new TNode("b", nullptr);
  root.Add(a);
  root.Add(b);
  std::vector<TComponent*> children;
  root.GetChildren([&](TComponent* c) { children.push_back(c); }, &root);
  EXPECT_EQ(children, (std::vector<TComponent*>{a, b}));
  EXPECT_TRUE(a->HasParent());
  EXPECT_EQ(a->GetParentComponent(), &root);
  TNode other("other", nullptr);
  // Unlike Add, this accepts an item that already has a parent and moves it across.
  a->SetParentComponent(&other);
  EXPECT_EQ(Shape(&root), "root(b)");
  EXPECT_EQ(Shape(&other), "other(a)");
  TComponent plain;
  a->SetParentComponent(&plain);  // not hierarchical: no parent
  EXPECT_FALSE(a->HasParent());
  // Detached and without an owner, so the test has to free it.
  rtl::FreeObject(a);
}

// Receives the holder's event and keeps the number of calls and the last component reported.
class TFreeCounter : public TComponent {
 public:
  int Calls = 0;
  TComponent* Last = nullptr;
  void FreeNotified(TObject*, TComponent* component) {
    ++Calls;
    Last = component;
  }
};

TEST_F(BaseObjectsTest, HolderForgetsTheComponentButKeepsItsNameAndClass) {
  // Declared before the holder, so it is destroyed after it and the handler's target outlives the
  // holder.
  TFreeCounter counter;
  TZtComponentHolder holder;
  holder.SetOnFreeNotify(MethodOf<&TFreeCounter::FreeNotified>(&counter));
  auto* held = new TNode("held", nullptr);
  held->SetName(u"Node1");
  holder.SetComponent(held);
  EXPECT_EQ(holder.ComponentName(), u"Node1");
  EXPECT_EQ(holder.ComponentClass().Class(), TNode::StaticClass());
  rtl::FreeObject(held);
  EXPECT_EQ(holder.Component(), nullptr);
  EXPECT_EQ(holder.ComponentName(), u"Node1");
  EXPECT_EQ(holder.ComponentClass().Class(), TNode::StaticClass());
  EXPECT_EQ(counter.Calls, 1);
  // The node is already freed, so its address is only compared, never followed.
  EXPECT_EQ(counter.Last, held);

  // Replaced: the old one is no longer watched.
  auto* first = new TNode("first", nullptr);
  auto* second = new TNode("second", nullptr);
  holder.SetComponent(first);
  holder.SetComponent(second);
  rtl::FreeObject(first);
  EXPECT_EQ(holder.Component(), second);
  EXPECT_EQ(counter.Calls, 1);
  // Setting null clears the name and class too, whereas freeing the held component keeps them.
  holder.SetComponent(nullptr);
  EXPECT_EQ(holder.ComponentName(), u"");
  EXPECT_EQ(holder.ComponentClass().Class(), nullptr);
  rtl::FreeObject(second);
  EXPECT_EQ(counter.Calls, 1);

  // The holder freed first lets go of the component.
  auto* holder2 = new TZtComponentHolder;
  TNode kept("kept", nullptr);
  holder2->SetComponent(&kept);
  // The component is still alive here and is destroyed at the end of the scope, when it must no
  // longer reach the freed holder.
  rtl::FreeObject(holder2);
}

TEST_F(BaseObjectsTest, AnUnnamedControlIsKnownByItsNearestNamedParent) {
  // Its own class lets the test tell the form's class from that of the plain controls in between.
  class TForm : public vcl::TWinControl {
    VCL_CLASS(TForm, vcl::TWinControl)
    using vcl::TWinControl::TWinControl;
  };
  auto* form = new TForm;
  form->SetName(u"SettingsForm");
  auto* outer = new vcl::TWinControl(form);
  outer->SetParent(form);
  auto* panel = new vcl::TWinControl(form);
  // Neither panel nor outer has a name, so the search has to climb two levels to reach the form.
  panel->SetParent(outer);
  TZtComponentHolder holder;
  holder.SetComponent(panel);
  EXPECT_EQ(holder.ComponentName(), u"SettingsForm");
  EXPECT_EQ(holder.ComponentClass().Class(), TForm::StaticClass());
  // Only the name and class come from the form; the component held is still the panel.
  EXPECT_EQ(holder.Component(), panel);
  // The form owns the panel and frees it too, which makes the holder drop its pointer.
  rtl::FreeObject(form);
  EXPECT_EQ(holder.Component(), nullptr);
}

}  // namespace baseobjectstest
