// Collections and their items.
#include "platform/classes/ClassesCollection.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlTypInfo.h"

namespace vcl {

namespace {

[[noreturn]] void IndexError(Integer index) {
  throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
}

}  // namespace

// ---------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) {
  // The item class is checked once the item is complete (AfterConstruction).
  if (collection) collection->InsertItem(this);
}

// This check waits until now because, while the base constructor runs, the object is still a plain
// TCollectionItem and a derived item class could not be recognised.
void TCollectionItem::AfterConstruction() {
  TPersistent::AfterConstruction();
  if (fCollection && !fCollection->fItemClass->IsInstance(this))
    throw rtl::EListError(String(rtl::SInvalidPropertyValue));
}

// Freeing an item also takes it out of its collection, which is why the loops that free the last
// item come to an end.
TCollectionItem::~TCollectionItem() {
  if (fCollection) fCollection->RemoveItem(this);
}

// Null only detaches the item. A move gives it a new ID from the receiving collection and puts it
// last.
void TCollectionItem::SetCollection(TCollection* value) {
  if (value == fCollection) return;
  // Checked before the item leaves its present collection.
  if (value && !value->fItemClass->IsInstance(this))
    throw rtl::EListError(String(rtl::SInvalidPropertyValue));
  if (fCollection) fCollection->RemoveItem(this);
  if (value) value->InsertItem(this);
}

Integer TCollectionItem::Index() const {
  if (!fCollection) return -1;
  const auto& items = fCollection->fItems;
  return Integer(std::find(items.begin(), items.end(), this) - items.begin());
}

// The value is the final position. With A B C D, moving A to 2 first leaves B C D, then gives B C
// A D.
void TCollectionItem::SetIndex(Integer value) {
  if (!fCollection) return;
  const Integer current = Index();
  if (value < 0 || value >= fCollection->Count()) IndexError(value);
  if (value == current) return;
  auto& items = fCollection->fItems;
  items.erase(items.begin() + current);
  items.insert(items.begin() + value, this);
  Changed(true);
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(StringView) { Changed(false); }

String TCollectionItem::GetNamePath() const {
  if (!fCollection) return ClassName();
  return rtl::Format(u"%s[%d]", {fCollection->GetNamePath(), Index()});
}

// A null argument to Update means the whole collection may have changed, not one item.
void TCollectionItem::Changed(bool allItems) {
  if (fCollection && fCollection->fUpdateCount == 0) fCollection->Update(allItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const { return fCollection; }

// ---------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TCollectionItemClass itemClass)
    : fItemClass(itemClass ? itemClass : TCollectionItemClass::Of<TCollectionItem>()) {}

// The raised count keeps RemoveItem from calling Update while the items are torn down.
TCollection::~TCollection() {
  fUpdateCount = 1;
  while (!fItems.empty()) rtl::FreeObject(fItems.back());
}

TCollectionItem* TCollection::Items(Integer index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return fItems[size_t(index)];
}

void TCollection::SetItem(Integer index, TPersistent* value) { Items(index)->Assign(value); }

TCollectionItem* TCollection::FindItemID(Integer id) const {
  for (TCollectionItem* item : fItems)
    if (item->fID == id) return item;
  return nullptr;
}

// The item's constructor enters it through InsertItem, so adding it to the list here would list it
// twice.
TCollectionItem* TCollection::Add() { return fItemClass.Create(this); }

// An index equal to Count() appends: with 3 items, Insert(3) adds the item at 3 and SetIndex(3)
// finds nothing to move.
TCollectionItem* TCollection::Insert(Integer index) {
  if (index < 0 || index > Count()) IndexError(index);
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(Integer index) { rtl::FreeObject(Items(index)); }

void TCollection::Clear() {
  if (fItems.empty()) return;
  BeginUpdate();
  try {
    while (!fItems.empty()) rtl::FreeObject(fItems.back());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* item) {
  fItems.push_back(item);
  item->fCollection = this;
  // The ID is set before Changed, so Update can already look the item up. When called from the
  // constructor, the derived part of the item does not exist yet.
  item->fID = fNextID++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Clear and the destructor free from the back, so this path spares them a search for each item.
  if (!fItems.empty() && fItems.back() == item) {
    fItems.pop_back();
  } else {
    const auto it = std::find(fItems.begin(), fItems.end(), item);
    if (it != fItems.end()) fItems.erase(it);
  }
  item->fCollection = nullptr;
  Changed();
}

void TCollection::BeginUpdate() { ++fUpdateCount; }

// Only the outermost call notifies; at nesting depth 2 the first EndUpdate leaves the count at 1
// and stays silent.
void TCollection::EndUpdate() {
  if (fUpdateCount > 0) --fUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (fUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Without this, Clear would free the very items about to be copied.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    // Copies are of this collection's item class and get fresh IDs. If one fails, those already
    // made stay and the old items are gone.
    for (TCollectionItem* item : other->fItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Finds the name by comparing the owner's class-typed properties with this object; empty when none
// holds it.
String TCollection::PropName() const {
  TPersistent* owner = GetOwner();
  if (!owner) return {};
  for (rtl::PPropInfo prop : rtl::GetPropList(owner)) {
    if (prop->PropType->Kind != rtl::tkClass) continue;
    if (rtl::GetObjectProp(owner, prop) == this) return prop->Name;
  }
  return {};
}

// An owner path "Form1.Grid" and property "Columns" give "Form1.Grid.Columns", and its third item
// adds "[2]". If any part is missing, the class name stands in.
String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const String path = owner->GetNamePath();
  if (path.empty()) return ClassName();
  const String prop = PropName();
  if (prop.empty()) return ClassName();
  return path + u'.' + prop;
}

// ---------------------------------------------------------------------------
// TOwnedCollection

TOwnedCollection::TOwnedCollection(TPersistent* owner, TCollectionItemClass itemClass)
    : TCollection(itemClass), fOwner(owner) {}

TPersistent* TOwnedCollection::GetOwner() const { return fOwner; }

}  // namespace vcl
