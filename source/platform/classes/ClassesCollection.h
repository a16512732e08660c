// Collections: an ordered list of items of one item class, which the
// collection owns and creates through the item class's virtual constructor.
//
// Items. `Add` makes a new item of `ItemClass()`; an item made directly
// with `NewObject<TMyItem>(collection)` joins the collection the same way
// (one that is not of the item class raises EListError "Invalid property
// value" and is freed again; so does moving such an item into the
// collection with `SetCollection`). While an item's constructors run, the
// collection already holds it and has reported the change. Every item gets the next `ID` of its collection, which
// stays with it while it moves. `SetCollection` moves an item to another
// collection (nil: to none, the caller then owns it); freeing an item takes
// it out of its collection.
//
// Changes. Every change of the list or of an item ends in `Update(item)`
// (nil when the change concerns the whole collection), which descendants
// override to react; between `BeginUpdate` and `EndUpdate` nothing is
// reported, and the outermost `EndUpdate` reports one `Update(nil)`. A
// collection being freed reports nothing.
//
// Errors: an index outside the list raises EListError "List index out of
// bounds (%d)" and changes nothing.
//
// Names: an item's path is its collection's path and its index
// ("Form1.Grid.Columns[2]"); a collection's path is its owner's path and
// the owner's published property that holds the collection.
#pragma once

#include <vector>

#include "platform/classes/ClassesPersistent.h"

namespace vcl {

class TCollection;
class TCollectionItem;
using TCollectionItemClass = TClassOf<TCollectionItem>;

class TCollectionItem : public TPersistent {
  VCL_CLASS(TCollectionItem, TPersistent)
  // An item's virtual constructor takes its collection.
  using TCreateArg = TCollection*;

  // Added to `collection` when one is given.
  explicit TCollectionItem(TCollection* collection = nullptr);
  // Leaves its collection.
  ~TCollectionItem() override;
  // Checks the item class of the collection it was made in.
  void AfterConstruction() override;

  TCollection* Collection() const { return fCollection; }
  // Moves the item to another collection (see the top).
  virtual void SetCollection(TCollection* value);
  // The item's position in its collection, -1 without one.
  Integer Index() const;
  // Moves the item to position `value` of its collection (EListError
  // outside 0 .. Count - 1; nothing without a collection).
  virtual void SetIndex(Integer value);
  // Unique within the collection, from 0 in order of insertion.
  Integer ID() const { return fID; }

  // The text an editor shows for the item: the class name here.
  virtual String GetDisplayName() const;
  // Nothing here; descendants that keep a display name store it.
  virtual void SetDisplayName(StringView value);
  // "<collection path>[<index>]", or the class name without a collection.
  String GetNamePath() const override;

 protected:
  // Reports the change: Update(this), or Update(nil) when `allItems`.
  void Changed(bool allItems);
  TPersistent* GetOwner() const override;

 private:
  friend class TCollection;
  TCollection* fCollection = nullptr;
  Integer fID = 0;
};

class TCollection : public TPersistent {
  VCL_CLASS(TCollection, TPersistent)

  // Items of `itemClass` (TCollectionItem when nil).
  explicit TCollection(TCollectionItemClass itemClass = nullptr);
  // Frees the items without reporting.
  ~TCollection() override;

  TCollectionItemClass ItemClass() const { return fItemClass; }
  Integer Count() const { return Integer(fItems.size()); }
  // See the top for an index outside the list.
  TCollectionItem* Items(Integer index) const;
  // Copies `value` into the item at `index` (the item stays).
  void SetItem(Integer index, TPersistent* value);
  // The item of that ID; nil when none.
  TCollectionItem* FindItemID(Integer id) const;

  // A new item of the item class, at the end.
  TCollectionItem* Add();
  // A new item at `index` (0 .. Count; EListError otherwise, before
  // anything is made).
  TCollectionItem* Insert(Integer index);
  // Frees the item at `index`.
  void Delete(Integer index);
  // Frees every item, reporting once.
  void Clear();

  virtual void BeginUpdate();
  virtual void EndUpdate();
  Integer UpdateCount() const { return fUpdateCount; }

  // The owner (`GetOwner`): nil for a plain collection.
  TPersistent* Owner() const { return GetOwner(); }
  // From another collection: the items are replaced by copies (new items
  // of this collection's item class, each assigned from its source), as
  // one change.
  void Assign(TPersistent* source) override;
  String GetNamePath() const override;

 protected:
  // Reports the change unless an update is in progress.
  void Changed();
  // What a change of `item` (nil: of the collection) means to the
  // collection's owner; nothing here.
  virtual void Update(TCollectionItem* item);
  // The name of the owner's published property that holds this
  // collection ("" when none).
  String PropName() const;

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  TCollectionItemClass fItemClass;
  std::vector<TCollectionItem*> fItems;
  Integer fUpdateCount = 0;
  Integer fNextID = 0;
};

// A collection that belongs to a persistent object (its `Owner`).
class TOwnedCollection : public TCollection {
  VCL_CLASS(TOwnedCollection, TCollection)

  TOwnedCollection(TPersistent* owner, TCollectionItemClass itemClass);

 protected:
  TPersistent* GetOwner() const override;

 private:
  TPersistent* fOwner;
};

}  // namespace vcl
