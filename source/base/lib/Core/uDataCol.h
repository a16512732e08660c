// Data items and data collections: the rows behind the framework's data
// sets.
//
// A data item (`TZtDataItem`) is one row: a sort key, a group key, its field
// values as a parameter list, refresh, save, delete, validation, an
// identifier, additional keys, a display name and a bookmark. A moniker data
// item (`TZtMonikerData`) answers all of it from a business moniker of the
// host and the object behind it, reading everything at the time of the call.
//
// A data collection (`TZtDataCollection`) is the ordered list of items a
// data set shows. It can be kept sorted by a key (string, ASCII, integer,
// float or date keys, ascending or descending), numbers runs of equal group
// keys, seeks by key (binary search while sorted) or identifier, tells its
// links of every change, and owns the items it holds: an item that leaves
// by `Delete` (and so `Remove` and `Clear`) or by the collection's end is
// freed; an item that leaves because it joins another collection is not.
//
// The data-item bookmark is exactly 8 bytes, the item's address as a
// little-endian 64-bit value; it names the item inside this process while
// the item exists and is never stored.
//
// Costs: position look-ups of items (`IndexOf`, `Exists`) are constant time
// (a membership set and position hints renumbered lazily after changes in
// the middle); key seeks on a sorted collection are binary searches;
// inserting into a sorted collection costs one search plus the list insert;
// a sort reads every item's key once.
//
// Everything runs on the thread of the data set that owns the collection;
// nothing here takes a lock.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/Core/iBusinessObjects.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlGenerics.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uZtObjects.h"

namespace vcl {
class TDataSet;
}

namespace zt {

class TZtDataItem;
class TZtDataCollection;
class TZtParameter;
class TZtParameters;
struct IZtCustomDataCollection;

// The events an item sends to its collection.
enum TZtDataItemEventType : Byte { deRemove, deInsert, deChangeKey, deDeleteData, deChangeGroupKey };

enum TZtPrefetchDirection : Byte { PrefetchPrev, PrefetchNext };

using TZtDataItemNotifyEvent = TMethod<void(TZtDataItem*)>;

// Raised for a bookmark that is not 8 bytes long.
RTL_DECLARE_EXCEPTION(EBookmark, Exception)

inline constexpr char16_t SZtInvalidBookmark[] = u"Invalid bookmark";
inline constexpr char16_t SZtIndexOutOfBounds[] = u"IndexOutOfBounds";
inline constexpr char16_t SZtKeyDataTypeCannotBeChanged[] = u"KeyDataTypeCannotBeChanged";
inline constexpr char16_t SZtKeyDataTypeInvalid[] = u"KeyDataTypeInvalid";
inline constexpr char16_t SZtDataCollectionInvalidOrder[] = u"DataCollectionInvalidOrder";
inline constexpr char16_t SZtDataCollectionInvalidOrderName[] = u"DataCollectionInvalidOrderName";
inline constexpr char16_t SZtSortingCollection[] = u"Radenie kolekcie...";
inline constexpr char16_t SZtSortingCollectionByKey[] = u"podľa kľúča: %s";

inline constexpr Integer ZtErrIndexOutOfBounds = 3400;
inline constexpr Integer ZtErrBookmarkNotFound = 3401;
inline constexpr Integer ZtErrDataCollectionNotConnected = 3403;
inline constexpr Integer ZtErrKeyDataTypeCannotBeChanged = 3406;
inline constexpr Integer ZtErrKeyDataTypeInvalid = 3407;
inline constexpr Integer ZtErrDataCollectionInvalidOrder = 3408;

// The length of a data-item bookmark.
inline constexpr Integer ZtDataItemBookmarkSize = 8;

// ---------------------------------------------------------------------------
// Data items

// One row. Items are plain objects (interface queries are answered, nothing
// is counted) owned by their collection.
class TZtDataItem : public TZtNoRefCountObject, public virtual IZtProfilerInjection2 {
 public:
  using inherited = TZtNoRefCountObject;
  ZT_INTERFACE_TABLE(inherited, IZtProfilerInjection2)

  TZtDataItem();
  // Leaves its collection first (deRemove), so no collection keeps it.
  ~TZtDataItem() override;
  TZtDataItem(const TZtDataItem&) = delete;
  TZtDataItem& operator=(const TZtDataItem&) = delete;

  // The owning collection (not counted); nil when free-standing. Setting
  // another one sends deRemove to the current collection, then deInsert to
  // the new one; the same one changes nothing.
  IZtCustomDataCollection* Collection() const { return fCollection; }
  void SetCollection(IZtCustomDataCollection* value);
  bool Selected() const { return fSelected; }
  void SetSelected(bool value) {
    if (fSelected != value) fSelected = value;
  }
  Integer GroupID() const { return fGroupID; }
  void SetGroupID(Integer value) {
    if (fGroupID != value) fGroupID = value;
  }
  // Passes the item and the event to the collection (nothing without one).
  void NotifyCollection(TZtDataItemEventType event);

  // --- the row's contract ------------------------------------------------
  virtual String GetKey() = 0;
  String Key() { return GetKey(); }
  // The collection's group key name; empty without a collection.
  virtual String GetGroupKeyName();
  // Empty here.
  virtual String GetGroupKey();
  String GroupKey() { return GetGroupKey(); }
  virtual void GetFieldValues(TZtParameters* params) = 0;
  virtual void SetFieldValues(TZtParameters* params) = 0;
  virtual void Refresh() = 0;
  virtual void Save() = 0;
  virtual void Delete() = 0;
  // Answers the name of the field in error with `msg`; `canSave` False when
  // the row may not be saved. Here: no message, no field, `canSave` as it
  // came.
  virtual String Validate(String& msg, bool& canSave);
  // False with `msg` when the deletion is refused or questioned; `canDelete`
  // False when it is refused. Here: True, no message.
  virtual bool ValidateDelete(String& msg, bool& canDelete);
  virtual String GetID();
  String ID() { return GetID(); }
  virtual String GetAdditionalKey(Integer index);
  virtual String GetAdditionalKeyByName(StringView name);
  virtual String GetAdditionalKeyByExpression(StringView expression);
  virtual String GetDisplayName();
  // True here.
  virtual bool NeedRefreshBeforeEdit();
  // The data-item bookmark of this item.
  virtual TBytes AsDataBookmark();

  // IZtProfilerInjection2: keeps the handle (the class id is not used).
  void SetProfiler2(IZtProfiler* value, StringView packedClsid) override;

 protected:
  IZtProfiler* Profiler() const { return fProfiler.get(); }

 private:
  friend class TZtDataCollection;
  friend TZtDataItem* ZtDataItemFromBookmark(const TBytes& bookmark);
  static constexpr std::uint64_t kMagic = 0x5A74446174614974ull;  // "ZtDataIt"

  std::uint64_t fMagic = kMagic;
  IZtCustomDataCollection* fCollection = nullptr;
  bool fSelected = false;
  Integer fGroupID = 0;
  IPtr<IZtProfiler> fProfiler;
  // Position hint kept by the owning collection.
  Integer fIndex = -1;
};

// The item an 8-byte data-item bookmark names (nil for the address 0):
// EBookmark "Invalid bookmark" for any other length, EInvalidCast when the
// object there is no data item. The address is read: only a bookmark whose
// item is known to live (a collection's Exists) may be given; bookmarks
// from outside go through a collection's GetDataItemByBookmark.
TZtDataItem* ZtDataItemFromBookmark(const TBytes& bookmark);

// An item over a business moniker of the host: every answer is read from the
// moniker and its business object at the time of the call.
class TZtMonikerData : public TZtDataItem {
 public:
  // Invalid objects (or objects the moniker cannot give) clear every member
  // of `params`; data protection closes fields (they come back cleared).
  void GetFieldValues(TZtParameters* params) override;
  // Writes the open fields, then DataChanged.
  void SetFieldValues(TZtParameters* params) override;
  // Refreshes the object (then DataChanged) only when a moniker is there, is
  // loaded and its object is not new.
  void Refresh() override;
  void Save() override;
  void Delete() override;
  // Inside a transaction of its own when none runs (committed, or rolled
  // back when the validation raises).
  String Validate(String& msg, bool& canSave) override;
  bool ValidateDelete(String& msg, bool& canDelete) override;
  String GetID() override { return GetMonikerOID(); }
  String GetDisplayName() override;
  // True when the stored version of the object's record differs from the
  // object's; False when the record is not found.
  bool NeedRefreshBeforeEdit() override;
  // The business object's error message; `errorFld` receives the field.
  String GetErrorMsg(String& errorFld);

  virtual IPtr<IZtBusinessMoniker> GetMoniker() = 0;
  IPtr<IZtBusinessMoniker> Moniker() { return GetMoniker(); }
  virtual String GetMonikerOID() = 0;
  String MonikerOID() { return GetMonikerOID(); }
  // True when a moniker is available for the item.
  virtual bool HasMoniker() = 0;
  // Called after the item's data changed; nothing here.
  virtual void DataChanged() {}

 protected:
  IPtr<IZtBusinessObject> BusinessObject();
  IPtr<IZtBusinessData> BusinessData();
};

// ---------------------------------------------------------------------------
// Collections

// The collection interface of data sets, navigators and items.
struct IZtCustomDataCollection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{84E71E07-00AB-420F-B0FA-2522C5E6F170}");

  virtual void ItemNotification(TZtDataItem* item, TZtDataItemEventType event) = 0;
  virtual TZtDataItem* CurrentItem() = 0;
  virtual bool GotoID(StringView oid) = 0;
  virtual bool ExistsID(StringView oid) = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveLast() = 0;
  virtual bool MovePrev() = 0;
  virtual bool MoveNext() = 0;
  virtual void FindInSort(StringView sortValue) = 0;
  virtual Integer AddItem(TZtDataItem* item) = 0;
  virtual void InsertItem(Integer index, TZtDataItem* item) = 0;
  virtual void RegisterLink(const TNotifyEvent& eventProc, bool doRegister) = 0;
  virtual Integer IndexOf(TZtDataItem* item) = 0;
  virtual bool Exists(const TBytes& item) = 0;
  virtual Integer IndexOfKey(StringView key, bool partial, bool approx) = 0;
  virtual Integer Remove(TZtDataItem* item) = 0;
  virtual void Exchange(Integer index1, Integer index2) = 0;
  virtual void Move(Integer curIndex, Integer newIndex) = 0;
  virtual void Delete(Integer index) = 0;
  virtual void Clear() = 0;
  virtual void BeginGroupUpdate() = 0;
  virtual void EndGroupUpdate() = 0;
  virtual void SortedSoftly() = 0;
  virtual Integer RecordCount() = 0;
  virtual bool IsEmpty() = 0;
  virtual bool Seek(StringView key, TZtSeekFlags flags, TBytes& dataBookmark) = 0;
  virtual bool SeekID(StringView id, TBytes& dataBookmark) = 0;
  // The collection's item the bookmark names; nil when the collection does
  // not hold it (EBookmark for a bookmark that is not 8 bytes long).
  virtual void GetDataItemByBookmark(const TBytes& bookmark, TZtDataItem*& dataItem) = 0;
  virtual Integer GetDataItemIndexByOID(StringView oid) = 0;
  virtual IPtr<IZtList<TZtDataItem*>> GetAllItems() = 0;
  virtual bool GetSorted() = 0;
  virtual void SetSorted(bool value) = 0;
  virtual bool GetDescendingOrder() = 0;
  virtual void SetDescendingOrder(bool value) = 0;
  virtual Integer GetCount() = 0;
  virtual TObject* GetDataPointer() = 0;
  virtual void SetDataPointer(TObject* value) = 0;
  virtual String GetGroupKeyName() = 0;
  virtual void SetGroupKeyName(StringView value) = 0;
  virtual Integer GetOrder() = 0;
  virtual void SetOrder(Integer value) = 0;
  virtual bool GetGrouped() = 0;
  virtual void SetGrouped(bool value) = 0;
  virtual vcl::TDataSet* GetDataset() = 0;
  virtual TZtDataItem* GetItem(Integer index) = 0;
  virtual IPtr<IZtKeysDefinition> GetKeysDefinition() = 0;
  virtual void SetKeysDefinition(IZtKeysDefinition* value) = 0;
  virtual String GetKeyTitle() = 0;
  virtual void SetKeyTitle(StringView value) = 0;
  virtual bool GetCheckBeforeSort() = 0;
  virtual void SetCheckBeforeSort(bool value) = 0;
  virtual TZtKeyDataType GetKeyDataType() = 0;
  virtual void SetKeyDataType(TZtKeyDataType value) = 0;
  virtual TNotifyEvent GetOnDataChange() = 0;
  virtual void SetOnDataChange(const TNotifyEvent& value) = 0;
  virtual TZtDataItemNotifyEvent GetOnDeleteDataItem() = 0;
  virtual void SetOnDeleteDataItem(const TZtDataItemNotifyEvent& value) = 0;
  virtual String GetOrderKeyName() = 0;
  virtual void PostFinished(TZtDataItem* value) = 0;
  virtual void SetMaxCapacity(Integer value) = 0;
  virtual void FillAllIDToParam(TZtParameter* param) = 0;
  virtual TZtDataItem* GetItemFromMemory(StringView id) = 0;
  virtual Integer GetOptimalPageItemsCount() = 0;
};

struct IZtDataCollection : virtual IZtCustomDataCollection {
  static constexpr TGUID IID = TGUID::Parse("{1A252A19-BF0E-4372-8108-214565C8773A}");
  // Asks the collection to load the page of items from `item` on in the
  // direction of travel.
  virtual void Prefetch(Integer item, TZtPrefetchDirection direction) = 0;
};

// A plain list of items (never frees them).
using IZtDataItemList = IZtList<TZtDataItem*>;
using TZtDataItemList = TZtList<TZtDataItem*>;

struct CFxDataItemListFactory {
  CFxDataItemListFactory() = delete;
  static IPtr<IZtDataItemList> New() { return CFxCollectionsFactory<TZtDataItem*>::NewList(); }
};

// The base with the links, the events and the data-set reference.
class TZtDataItemCollection : public TZtInterfacedObject {
 public:
  using inherited = TZtInterfacedObject;
  // The data set is not owned.
  explicit TZtDataItemCollection(vcl::TDataSet* dataset);

  // The number of items one prefetch covers: 60.
  virtual Integer GetOptimalPageItemsCount() { return 60; }
  // True appends the method (no duplicate check); False removes the first
  // equal one.
  void RegisterLink(const TNotifyEvent& eventProc, bool doRegister);

  TObject* DataPointer() const { return fDataPointer; }
  void SetDataPointer(TObject* value) { fDataPointer = value; }
  const TNotifyEvent& OnDataChange() const { return fOnDataChange; }
  void SetOnDataChange(const TNotifyEvent& value) { fOnDataChange = value; }
  const TZtDataItemNotifyEvent& OnDeleteDataItem() const { return fOnDeleteDataItem; }
  void SetOnDeleteDataItem(const TZtDataItemNotifyEvent& value) { fOnDeleteDataItem = value; }
  vcl::TDataSet* Dataset() const { return fDataset; }

 protected:
  std::vector<TNotifyEvent> fLinks;
  TObject* fDataPointer = nullptr;
  TNotifyEvent fOnDataChange;
  TZtDataItemNotifyEvent fOnDeleteDataItem;
  vcl::TDataSet* fDataset;
};

// The ordered collection of data items.
class TZtDataCollection : public TZtDataItemCollection, public virtual IZtDataCollection {
 public:
  using inherited = TZtDataItemCollection;
  ZT_INTERFACE_TABLE(inherited, IZtDataCollection, IZtCustomDataCollection)

  explicit TZtDataCollection(vcl::TDataSet* dataset = nullptr);
  // Frees the items it owns, in list order, without events.
  ~TZtDataCollection() override;

  // --- properties -----------------------------------------------------------
  bool Sorted() const { return fSorted; }
  bool DescendingOrder() const { return fDescendingOrder; }
  Integer Count() const { return Integer(fItems.size()); }
  const String& GroupKeyName() const { return fGroupKeyName; }
  Integer Order() const { return fOrder; }
  bool Grouped() const { return fGrouped; }
  const IPtr<IZtKeysDefinition>& KeysDefinition() const { return fKeysDefinition; }
  const String& KeyTitle() const { return fKeyTitle; }
  bool CheckBeforeSort() const { return fCheckBeforeSort; }
  TZtKeyDataType KeyDataType() const { return fKeyDataType; }
  const String& OrderKeyName() const { return fOrderKeyName; }

  // --- IZtCustomDataCollection -----------------------------------------------
  void ItemNotification(TZtDataItem* item, TZtDataItemEventType event) override;
  // The cursor operations are the navigator's: not implemented here.
  TZtDataItem* CurrentItem() override;
  bool GotoID(StringView oid) override;
  bool ExistsID(StringView oid) override;
  void MoveFirst() override;
  void MoveLast() override;
  bool MovePrev() override;
  bool MoveNext() override;
  void FindInSort(StringView sortValue) override;
  // The item leaves any collection (this one too), then joins at its key's
  // place (sorted) or at the end; answers the position.
  Integer AddItem(TZtDataItem* item) override;
  // AddItem when sorted (the index is ignored).
  void InsertItem(Integer index, TZtDataItem* item) override;
  void RegisterLink(const TNotifyEvent& eventProc, bool doRegister) override {
    inherited::RegisterLink(eventProc, doRegister);
  }
  Integer IndexOf(TZtDataItem* item) override;
  // Whether the item an 8-byte data-item bookmark names is in the
  // collection (False for any other length); the address is not followed.
  bool Exists(const TBytes& item) override;
  // Sorted: binary search for the first equal key (with `approx`, the place
  // where the key would go); unsorted: the first equal key. -1 for none.
  Integer IndexOfKey(StringView key, bool partial, bool approx) override;
  // Deletes (and frees, when owned) the item; its former position or -1.
  Integer Remove(TZtDataItem* item) override;
  void Exchange(Integer index1, Integer index2) override;
  void Move(Integer curIndex, Integer newIndex) override;
  void Delete(Integer index) override;
  void Clear() override;
  void BeginGroupUpdate() override;
  void EndGroupUpdate() override;
  void SortedSoftly() override;
  Integer RecordCount() override { return Count(); }
  bool IsEmpty() override { return fItems.empty(); }
  bool Seek(StringView key, TZtSeekFlags flags, TBytes& dataBookmark) override;
  bool SeekID(StringView id, TBytes& dataBookmark) override;
  void GetDataItemByBookmark(const TBytes& bookmark, TZtDataItem*& dataItem) override;
  Integer GetDataItemIndexByOID(StringView oid) override;
  IPtr<IZtDataItemList> GetAllItems() override;
  bool GetSorted() override { return fSorted; }
  void SetSorted(bool value) override;
  bool GetDescendingOrder() override { return fDescendingOrder; }
  void SetDescendingOrder(bool value) override;
  Integer GetCount() override { return Count(); }
  TObject* GetDataPointer() override { return fDataPointer; }
  void SetDataPointer(TObject* value) override { fDataPointer = value; }
  String GetGroupKeyName() override { return fGroupKeyName; }
  void SetGroupKeyName(StringView value) override;
  Integer GetOrder() override { return fOrder; }
  void SetOrder(Integer value) override;
  bool GetGrouped() override { return fGrouped; }
  void SetGrouped(bool value) override;
  vcl::TDataSet* GetDataset() override { return fDataset; }
  // ZtError 3400 "IndexOutOfBounds" outside 0 .. Count - 1.
  TZtDataItem* GetItem(Integer index) override;
  IPtr<IZtKeysDefinition> GetKeysDefinition() override { return fKeysDefinition; }
  void SetKeysDefinition(IZtKeysDefinition* value) override;
  String GetKeyTitle() override { return fKeyTitle; }
  void SetKeyTitle(StringView value) override { fKeyTitle = String(value); }
  bool GetCheckBeforeSort() override { return fCheckBeforeSort; }
  void SetCheckBeforeSort(bool value) override { fCheckBeforeSort = value; }
  TZtKeyDataType GetKeyDataType() override { return fKeyDataType; }
  void SetKeyDataType(TZtKeyDataType value) override;
  TNotifyEvent GetOnDataChange() override { return fOnDataChange; }
  void SetOnDataChange(const TNotifyEvent& value) override { fOnDataChange = value; }
  TZtDataItemNotifyEvent GetOnDeleteDataItem() override { return fOnDeleteDataItem; }
  void SetOnDeleteDataItem(const TZtDataItemNotifyEvent& value) override { fOnDeleteDataItem = value; }
  String GetOrderKeyName() override { return fOrderKeyName; }
  // Nothing here.
  void PostFinished(TZtDataItem* value) override {}
  void SetMaxCapacity(Integer value) override;
  // Appends an unnamed string member with each item's ID.
  void FillAllIDToParam(TZtParameter* param) override;
  // The first item with exactly that ID, or nil; never loads anything.
  TZtDataItem* GetItemFromMemory(StringView id) override;
  Integer GetOptimalPageItemsCount() override { return inherited::GetOptimalPageItemsCount(); }

  // --- IZtDataCollection --------------------------------------------------------
  void Prefetch(Integer item, TZtPrefetchDirection direction) override;

  // --- the rest ---------------------------------------------------------------
  // Key order, then the group numbers, OnDataChange and the links.
  virtual void Changed();
  // Renumbers the groups when grouped and no group update runs.
  virtual void UpdateGroups();
  // Gives each run of equal group keys from `fromIndex` on one number.
  virtual void RenumberGroups(Integer fromIndex);
  // A new item of the collection's item class; nil here.
  virtual TZtDataItem* CreateDataItem() { return nullptr; }
  // Sorts the list by key (ZtError 3408 when the order no longer fits the
  // keys definition), then Changed; Sorted afterwards.
  void Sort();
  // Moves the item to its key's place (a new item joins before equal keys).
  Integer InsertSorted(TZtDataItem* item);
  void BeginStopNotifyLinks() { ++fStopNotifyLinks; }
  // The links are called once when the outermost bracket ends.
  void EndStopNotifyLinks();

  // The comparer of items for a key kind and direction; nil for kinds
  // without one (ktUnknown, ktCurrency). Made once and kept.
  IPtr<IComparer<TZtDataItem*>> GetComparer(TZtKeyDataType kind, bool descending);

 protected:
  virtual void DoSort();
  virtual void ProgressStart(StringView caption) {}
  virtual void ProgressText(StringView text) {}
  virtual void ProgressStop() {}
  // False here: nothing needs loading.
  virtual bool NeedPrefetch(Integer item, TZtPrefetchDirection direction) { return false; }
  virtual void DoPrefetch(const std::vector<TZtDataItem*>& items) {}
  void UpdateOrderKey();
  // The key of an item as compared with a searched key of `length`
  // characters (cut when `partial`).
  static String ComparedKey(TZtDataItem* item, StringView key, bool partial);

 private:
  class TItemComparer;

  void ListInsert(Integer index, TZtDataItem* item);
  void ListAppend(TZtDataItem* item);
  void ListErase(Integer index);
  void Renumber();
  // The first item (in list order) with that ID, or nil. Found through the
  // ID index; an ID that is not indexed is looked for item by item, since an
  // item's ID may have changed since the index was made.
  TZtDataItem* FindByID(StringView id);
  void RebuildIdIndex();
  void DropIdIndex() { fIdIndexValid = false; }
  void CallLinks();
  // The item's key for sorting, read once per item.
  struct TSortEntry;
  void SortEntries(std::vector<TSortEntry>& entries);

  std::vector<TZtDataItem*> fItems;
  std::unordered_set<const TZtDataItem*> fMembers;
  Integer fValidBelow = 0;  // items below this position have right hints
  struct TIdHash {
    using is_transparent = void;
    size_t operator()(StringView s) const noexcept { return std::hash<StringView>{}(s); }
  };
  // Each ID with the first item that had it when the index was made; made
  // on the first look-up by ID after the list changed.
  std::unordered_map<String, const TZtDataItem*, TIdHash, std::equal_to<>> fIdIndex;
  bool fIdIndexValid = false;
  bool fSorted = false;
  Integer fOrder = -1;
  TZtKeyDataType fKeyDataType = ktString;
  IPtr<IZtKeysDefinition> fKeysDefinition;
  String fOrderKeyName;
  String fGroupKeyName;
  bool fGrouped = false;
  Integer fGroupUpdateCount = 0;
  Integer fStopNotifyLinks = 0;
  bool fDescendingOrder = false;
  String fKeyTitle;
  bool fCheckBeforeSort = false;
  IPtr<IComparer<TZtDataItem*>> fComparers[8];
};

}  // namespace zt
