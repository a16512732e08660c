// Collections: items of the item class made by Add and Insert, freed by
// Delete, Clear and the collection; IDs; moving Index; one Update(nil)
// after the outermost EndUpdate; Assign between collections; name paths.
#include "platform/classes/ClassesCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlTypInfo.h"

namespace collectiontest {

using namespace vcl;
using rtl::FreeObject;

// Column destructors write here, so the order of frees can still be read after the items and their
// collection are gone.
std::vector<std::string> gLog;

class TColumn : public TCollectionItem {
  VCL_CLASS(TColumn, TCollectionItem)
  explicit TColumn(TCollection* collection) : TCollectionItem(collection) {}
  // The title member is still alive in the destructor body, so the entry can name the item. Its
  // characters are narrowed one by one, which keeps ASCII titles readable.
  ~TColumn() override { gLog.push_back("free " + std::string(fTitle.begin(), fTitle.end())); }

  const String& Title() const { return fTitle; }
  // Changed(false) reports this one item, so outside a BeginUpdate pair it reaches
  // TColumns::Update with the item itself and not nil.
  void SetTitle(String value) {
    fTitle = std::move(value);
    Changed(false);
  }
  // Writes the field directly and not through SetTitle, so copying a title makes no Changed call
  // of its own. A source of another class goes to the inherited Assign.
  void Assign(TPersistent* source) override {
    if (auto* other = dynamic_cast<TColumn*>(source)) {
      fTitle = other->fTitle;
      return;
    }
    TCollectionItem::Assign(source);
  }
  String GetDisplayName() const override { return fTitle; }

 private:
  String fTitle;
};

// Shares only the base class with TColumn, so a collection of columns must refuse it while a plain
// TCollection takes it.
class TOtherItem : public TCollectionItem {
  VCL_CLASS(TOtherItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
};

// Records what is reported.
class TColumns : public TCollection {
  VCL_CLASS(TColumns, TCollection)
  TColumns() : TCollection(TCollectionItemClass::Of<TColumn>()) {}
  std::vector<std::string> Updates;
  // The cast is unchecked: it relies on the collection admitting nothing but TColumn items.
  TColumn* Column(Integer i) const { return static_cast<TColumn*>(Items(i)); }
  // Makes two changes: Add reports the whole collection, then SetTitle reports the item. For "a"
  // the record reads "all", "item a".
  TColumn* AddColumn(const char16_t* title) {
    auto* c = static_cast<TColumn*>(Add());
    c->SetTitle(title);
    return c;
  }

 protected:
  // A nil item stands for the collection as a whole. The cast keeps nil as nil, and the column is
  // dereferenced only when there is an item.
  void Update(TCollectionItem* item) override {
    auto* column = static_cast<TColumn*>(item);
    Updates.push_back(item ? "item " + std::string(column->Title().begin(), column->Title().end()) : "all");
  }
};

std::vector<std::string> Titles(const TColumns& c) {
  std::vector<std::string> out;
  for (Integer i = 0; i < c.Count(); ++i)
    out.emplace_back(c.Column(i)->Title().begin(), c.Column(i)->Title().end());
  return out;
}

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  using Strings = std::vector<std::string>;
};

TEST_F(CollectionTest, AddInsertDeleteClearAndIDs) {
  auto* columns = new TColumns;
  TColumn* a = columns->AddColumn(u"a");
  TColumn* b = columns->AddColumn(u"b");
  // IDs follow creation and indexes follow position: the new item lands between a (ID 0) and b (ID
  // 1), so it has index 1 but ID 2.
  TCollectionItem* inserted = columns->Insert(1);
  EXPECT_TRUE(IsExactClass<TColumn>(inserted));  // the item class's constructor
  static_cast<TColumn*>(inserted)->SetTitle(u"x");
  EXPECT_EQ(Titles(*columns), (Strings{"a", "x", "b"}));
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(b->ID(), 1);
  EXPECT_EQ(inserted->ID(), 2);
  EXPECT_EQ(columns->FindItemID(2), inserted);
  EXPECT_EQ(columns->FindItemID(7), nullptr);
  EXPECT_EQ(inserted->Index(), 1);
  EXPECT_EQ(inserted->Collection(), columns);

  columns->Delete(0);
  EXPECT_EQ(gLog, Strings{"free a"});
  EXPECT_EQ(Titles(*columns), (Strings{"x", "b"}));
  EXPECT_EQ(columns->AddColumn(u"c")->ID(), 3);  // IDs are not reused

  // Out of range: refused before anything changes.
  for (Integer bad : {-1, 3}) {
    // Three items are left (x, b, c), so valid indexes run from 0 to 2, and -1 and 3 are the
    // nearest bad ones.
    EXPECT_THROW(columns->Items(bad), rtl::EListError);
    EXPECT_THROW(columns->Delete(bad), rtl::EListError);
  }
  // With three items, 4 lies beyond even the place just after the last one.
  EXPECT_THROW(columns->Insert(4), rtl::EListError);
  EXPECT_EQ(columns->Count(), 3);

  gLog.clear();
  columns->Updates.clear();
  columns->Clear();
  // Clear frees from the end: the list x, b, c goes as c, b, x.
  EXPECT_EQ(gLog, (Strings{"free c", "free b", "free x"}));
  EXPECT_EQ(columns->Updates, Strings{"all"});  // one report for the whole clear
  columns->AddColumn(u"last");
  gLog.clear();
  columns->Updates.clear();
  // Updates dies with the collection, so from here on only the global log can be examined.
  FreeObject(columns);
  EXPECT_EQ(gLog, Strings{"free last"});
}

TEST_F(CollectionTest, ItemsLeaveMoveAndAreChecked) {
  TColumns first, second;
  TColumn* a = first.AddColumn(u"a");
  TColumn* b = first.AddColumn(u"b");
  TColumn* c = first.AddColumn(u"c");
  // The item moves from index 2 to 0, and a and b each shift up by one.
  c->SetIndex(0);
  EXPECT_EQ(Titles(first), (Strings{"c", "a", "b"}));
  EXPECT_THROW(c->SetIndex(3), rtl::EListError);
  EXPECT_EQ(c->Index(), 0);
  // The same object changes hands: it leaves the first collection and joins the second without
  // being freed.
  b->SetCollection(&second);
  EXPECT_EQ(Titles(first), (Strings{"c", "a"}));
  EXPECT_EQ(Titles(second), Strings{"b"});
  a->SetCollection(nullptr);  // the caller owns it now
  EXPECT_EQ(a->Index(), -1);
  FreeObject(a);
  FreeObject(c);  // leaves its collection
  EXPECT_EQ(first.Count(), 0);

  // Only items of the item class join.
  TCollection plain;  // items of TCollectionItem: anything goes
  auto* other = rtl::NewObject<TOtherItem>(&plain);
  EXPECT_THROW(other->SetCollection(&first), rtl::EListError);
  EXPECT_EQ(other->Collection(), &plain);
  // Here the refusal comes out of the constructor, and the count below shows that the failed item
  // left no entry behind.
  EXPECT_THROW(rtl::NewObject<TOtherItem>(&first), rtl::EListError);
  EXPECT_EQ(first.Count(), 0);
}

TEST_F(CollectionTest, ChangesAreReportedOnceAfterTheOutermostEndUpdate) {
  TColumns columns;
  TColumn* a = columns.AddColumn(u"a");
  EXPECT_EQ(columns.Updates, (Strings{"all", "item a"}));  // added, then retitled
  columns.Updates.clear();
  columns.BeginUpdate();
  columns.BeginUpdate();
  // Four changes under two open BeginUpdate calls. The move turns A, b into b, A, so Delete(0)
  // frees b and the pointer a stays valid for the lines below.
  columns.AddColumn(u"b");
  a->SetTitle(u"A");
  a->SetIndex(1);
  columns.Delete(0);
  columns.EndUpdate();
  EXPECT_TRUE(columns.Updates.empty());
  EXPECT_EQ(columns.UpdateCount(), 1);
  columns.EndUpdate();
  EXPECT_EQ(columns.Updates, Strings{"all"});
  columns.Updates.clear();
  a->SetIndex(0);  // already there: nothing
  EXPECT_TRUE(columns.Updates.empty());
  // Three reports in order: the item is added at index 1, retitled, then moved to 0, and a move
  // counts as a change of the whole collection.
  columns.AddColumn(u"z")->SetIndex(0);
  EXPECT_EQ(columns.Updates, (Strings{"all", "item z", "all"}));
}

TEST_F(CollectionTest, AssignCopiesItemsAsOneChange) {
  TColumns source, target;
  source.AddColumn(u"one");
  source.AddColumn(u"two");
  target.AddColumn(u"old");
  target.Updates.clear();
  target.Assign(&source);
  EXPECT_EQ(Titles(target), (Strings{"one", "two"}));
  EXPECT_NE(target.Items(0), source.Items(0));
  EXPECT_EQ(target.Updates, Strings{"all"});
  target.Assign(&target);  // itself: nothing
  EXPECT_EQ(Titles(target), (Strings{"one", "two"}));
  // Copies the contents into the item already at index 1, whose title turns from "two" to "one";
  // the source keeps its own item.
  target.SetItem(1, source.Items(0));
  EXPECT_EQ(Titles(target), (Strings{"one", "one"}));
  TComponent component;
  EXPECT_THROW(target.Assign(&component), rtl::EConvertError);
  EXPECT_EQ(Titles(target), (Strings{"one", "one"}));
}

// A component that publishes its collection.
class TGrid : public TComponent {
  VCL_CLASS(TGrid, TComponent)
  explicit TGrid(TComponent* owner) : TComponent(owner), fColumns(this, TCollectionItemClass::Of<TColumn>()) {}
  TOwnedCollection* Columns() { return &fColumns; }

 private:
  // A member, so it lives and dies with the grid; callers of Columns() get a pointer they must not
  // free.
  TOwnedCollection fColumns;
};

TEST_F(CollectionTest, NamePathsGoThroughTheOwnersPublishedProperty) {
  // The static initializer runs once per process, so repeating the test does not register the
  // class again.
  static const bool registered = [] {
    rtl::RegisterPublishedClass<TGrid, TComponent>().Property(u"Columns", &TGrid::Columns);
    return true;
  }();
  (void)registered;
  TComponent form;
  auto* grid = new TGrid(&form);
  grid->SetName(u"Grid1");
  TOwnedCollection* columns = grid->Columns();
  EXPECT_EQ(columns->Owner(), grid);
  columns->Add();
  TCollectionItem* second = columns->Add();
  // The path joins the owner's name and the name its property was registered under; an item adds
  // its index in brackets. Without an owner the class name takes their place, as with the loose
  // collection below.
  EXPECT_EQ(columns->GetNamePath(), u"Grid1.Columns");
  EXPECT_EQ(second->GetNamePath(), u"Grid1.Columns[1]");
  EXPECT_EQ(second->GetDisplayName(), u"");  // a column shows its title
  TCollection loose;
  EXPECT_EQ(loose.GetNamePath(), u"TCollection");
  TCollectionItem* item = loose.Add();
  EXPECT_EQ(item->GetNamePath(), u"TCollection[0]");
  EXPECT_EQ(item->GetDisplayName(), u"TCollectionItem");
}

}  // namespace collectiontest
