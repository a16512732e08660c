// Data items, moniker data items and data collections.
#include "base/lib/Core/uDataCol.h"

#include <algorithm>
#include <cstring>

#include "base/lib/Core/iBusinessClassDynamicSQL.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr char kDataColSource[] = "base/lib/Core/uDataCol";

[[noreturn]] void RaiseCollectionError(Integer code, StringView message) {
  throw ZtError::Create(code, String(message), esFatal);
}

// Brackets a measured step of an item with the profiler it was given.
class TItemProfilerScope {
 public:
  TItemProfilerScope(IZtProfiler* profiler, const TObject* item, StringView method)
      : fProfiler(profiler), fMethod(method) {
    if (fProfiler) {
      fClass = item->ClassName();
      fProfiler->EnterProc(fClass, fMethod, nullptr);
    }
  }
  ~TItemProfilerScope() {
    if (fProfiler) fProfiler->ExitProc(fClass, fMethod, nullptr);
  }
  TItemProfilerScope(const TItemProfilerScope&) = delete;
  TItemProfilerScope& operator=(const TItemProfilerScope&) = delete;

 private:
  IZtProfiler* fProfiler;
  StringView fMethod;
  String fClass;
};

bool IsNumericKeyKind(TZtKeyDataType kind) {
  return kind == ktInteger || kind == ktFloat || kind == ktCurrency || kind == ktDateTime;
}

}  // namespace

// ===========================================================================
// TZtDataItem

TZtDataItem::TZtDataItem() = default;

TZtDataItem::~TZtDataItem() {
  try {
    NotifyCollection(deRemove);
  } catch (...) {
    // A handler of the collection failed; the item goes all the same, and
    // the collection no longer lists it.
  }
  fMagic = 0;
}

void TZtDataItem::SetCollection(IZtCustomDataCollection* value) {
  if (value == fCollection) return;
  NotifyCollection(deRemove);
  fCollection = value;
  NotifyCollection(deInsert);
}

void TZtDataItem::NotifyCollection(TZtDataItemEventType event) {
  if (fCollection) fCollection->ItemNotification(this, event);
}

String TZtDataItem::GetGroupKeyName() { return fCollection ? fCollection->GetGroupKeyName() : String(); }
String TZtDataItem::GetGroupKey() { return String(); }

String TZtDataItem::Validate(String& msg, bool& canSave) {
  msg.clear();
  return String();
}

bool TZtDataItem::ValidateDelete(String& msg, bool& canDelete) {
  msg.clear();
  return true;
}

String TZtDataItem::GetID() { return String(); }
String TZtDataItem::GetAdditionalKey(Integer) { return String(); }
String TZtDataItem::GetAdditionalKeyByName(StringView) { return String(); }
String TZtDataItem::GetAdditionalKeyByExpression(StringView) { return String(); }
String TZtDataItem::GetDisplayName() { return String(); }
bool TZtDataItem::NeedRefreshBeforeEdit() { return true; }

TBytes TZtDataItem::AsDataBookmark() { return ZRLBytes::PointerToBytes(this); }

void TZtDataItem::SetProfiler2(IZtProfiler* value, StringView) { fProfiler = value; }

TZtDataItem* ZtDataItemFromBookmark(const TBytes& bookmark) {
  if (bookmark.size() != size_t(ZtDataItemBookmarkSize)) throw EBookmark(SZtInvalidBookmark);
  std::uint64_t address = 0;
  for (size_t i = 0; i < 8; ++i) address |= std::uint64_t(bookmark[i]) << (8 * i);
  auto* item = reinterpret_cast<TZtDataItem*>(static_cast<std::uintptr_t>(address));
  if (item && item->fMagic != TZtDataItem::kMagic) throw EInvalidCast(SInvalidCast);
  return item;
}

// ===========================================================================
// TZtMonikerData

IPtr<IZtBusinessObject> TZtMonikerData::BusinessObject() {
  IPtr<IZtBusinessMoniker> moniker = GetMoniker();
  if (!moniker) ThrowIntfCastError();
  IPtr<IZtBusinessObject> object = moniker->GetBusinessObject();
  if (!object) ThrowIntfCastError();
  return object;
}

IPtr<IZtBusinessData> TZtMonikerData::BusinessData() { return IntfCast<IZtBusinessData>(BusinessObject()); }

void TZtMonikerData::GetFieldValues(TZtParameters* params) {
  TItemProfilerScope scope(Profiler(), this, u"GetFieldValues");
  bool invalid;
  IPtr<IZtBusinessObject> object;
  try {
    object = BusinessObject();
    invalid = object->GetState().Contains(osInvalid);
  } catch (const std::exception&) {
    invalid = true;
  }
  if (invalid) {
    for (Integer i = 0; i < params->Count(); ++i) params->GetParam(i)->ClearData();
    return;
  }
  IPtr<IZtBusinessData> data = IntfCast<IZtBusinessData>(object);
  IPtr<IRc<TZtParameters>> enabled;
  if (data->ExcludeDisabledFields(params, enabled, false, false)) {
    data->GetFieldValues(enabled->Get(), false);
    data->FillValuesFromEnabledFields(params, enabled->Get(), dpfmClear);
  } else {
    data->GetFieldValues(params, false);
  }
}

void TZtMonikerData::SetFieldValues(TZtParameters* params) {
  TItemProfilerScope scope(Profiler(), this, u"SetFieldValues");
  IPtr<IZtBusinessData> data = BusinessData();
  IPtr<IRc<TZtParameters>> enabled;
  if (data->ExcludeDisabledFields(params, enabled, true, false)) {
    data->SetFieldValues(enabled->Get());
    data->FillValuesFromEnabledFields(params, enabled->Get(), dpfmIgnore);
  } else {
    data->SetFieldValues(params);
  }
  DataChanged();
}

void TZtMonikerData::Refresh() {
  if (!HasMoniker()) return;
  IPtr<IZtBusinessMoniker> moniker = GetMoniker();
  if (!moniker || !moniker->IsLoaded() || moniker->GetState().Contains(osNew)) return;
  BusinessObject()->Refresh();
  DataChanged();
}

void TZtMonikerData::Save() {
  BusinessObject()->Save();
  DataChanged();
}

void TZtMonikerData::Delete() { BusinessObject()->Delete(); }

String TZtMonikerData::Validate(String& msg, bool& canSave) {
  msg.clear();
  String result;
  bool softValid = false;
  IPtr<IZtBusinessObject> object = BusinessObject();
  IPtr<IZtObjectSpace> objectSpace = IntfCast<IZtBusinessObjectPersistence>(object)->GetObjectSpace();
  if (!objectSpace) ThrowIntfCastError();
  bool started = false;
  if (!objectSpace->GetInTransaction()) {
    objectSpace->StartTransaction(taReadCommited);
    started = true;
  }
  try {
    object->Invalidate();
    canSave = object->Validate();
    if (canSave) {
      object->SoftValidate();
      softValid = object->GetSoftValidated();
    }
    if (!softValid) msg = object->GetErrorMsg(result);
    if (started) objectSpace->Commit();
  } catch (...) {
    if (started) objectSpace->RollBack();
    throw;
  }
  return result;
}

bool TZtMonikerData::ValidateDelete(String& msg, bool& canDelete) {
  msg.clear();
  bool result = false;
  IPtr<IZtBusinessObject> object = BusinessObject();
  object->ClearValidateErrors();
  canDelete = object->CanDelete();
  if (canDelete) result = object->SoftDelete();
  if (!result) {
    String field;
    msg = object->GetErrorMsg(field);
  }
  return result;
}

String TZtMonikerData::GetDisplayName() {
  IPtr<IZtBusinessMoniker> moniker = GetMoniker();
  if (!moniker) ThrowIntfCastError();
  return moniker->GetDisplayName();
}

bool TZtMonikerData::NeedRefreshBeforeEdit() {
  bool result = TZtDataItem::NeedRefreshBeforeEdit();
  IPtr<IZtBusinessObject> object = BusinessObject();
  IPtr<IZtBusinessObjectPersistence> persistence = IntfCast<IZtBusinessObjectPersistence>(object);
  const TGUID persistClassId = persistence->GetPersistClassId();
  IPtr<IZtObjectSpace> objectSpace = persistence->GetObjectSpace();
  Integer version = 0;
  if (CFxDynammicSqlClass::GetObjectVersion(objectSpace.get(), persistClassId, GetMonikerOID(), version))
    result = object->GetVersion() != version;
  else
    result = false;
  return result;
}

String TZtMonikerData::GetErrorMsg(String& errorFld) { return BusinessObject()->GetErrorMsg(errorFld); }

// ===========================================================================
// TZtDataItemCollection

TZtDataItemCollection::TZtDataItemCollection(vcl::TDataSet* dataset) : fDataset(dataset) {}

void TZtDataItemCollection::RegisterLink(const TNotifyEvent& eventProc, bool doRegister) {
  if (doRegister) {
    fLinks.push_back(eventProc);
    return;
  }
  auto it = std::find(fLinks.begin(), fLinks.end(), eventProc);
  if (it != fLinks.end()) fLinks.erase(it);
}

// ===========================================================================
// TZtDataCollection: comparers

// Compares two items by key (items whose key cannot be read go last in
// ascending order), equal keys by ID; negated for descending order.
class TZtDataCollection::TItemComparer : public TInterfacedObject, public virtual IComparer<TZtDataItem*> {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IComparer<TZtDataItem*>)
  TItemComparer(TZtKeyDataType kind, bool descOrder) : fKind(kind), fDescOrder(descOrder) {}

  Integer Compare(TZtDataItem* const& left, TZtDataItem* const& right) override {
    String l, r;
    bool lFailed = false, rFailed = false;
    try {
      l = left->GetKey();
    } catch (const std::exception&) {
      lFailed = true;
    }
    try {
      r = right->GetKey();
    } catch (const std::exception&) {
      rFailed = true;
    }
    Integer result;
    if (lFailed || rFailed) {
      result = lFailed && rFailed ? 0 : (lFailed ? 1 : -1);
    } else {
      result = CompareKeys(l, r);
      if (result == 0) result = CompareText(left->GetID(), right->GetID());
    }
    return fDescOrder ? -result : result;
  }

  Integer CompareKeys(StringView l, StringView r) const {
    switch (fKind) {
      case ktString: return CFxString::AnsiCompareTextWithStringSort(l, r, true);
      case ktASCIIString: return CompareText(l, r);
      case ktInteger: return CfxBusinessKey::Compare(ktInteger, l, r);
      default: return CfxBusinessKey::Compare(ktFloat, l, r);
    }
  }

 private:
  TZtKeyDataType fKind;
  bool fDescOrder;
};

IPtr<IComparer<TZtDataItem*>> TZtDataCollection::GetComparer(TZtKeyDataType kind, bool descending) {
  Integer slot;
  switch (kind) {
    case ktString: slot = 0; break;
    case ktASCIIString: slot = 2; break;
    case ktInteger: slot = 4; break;
    case ktFloat:
    case ktDateTime: slot = 6; break;
    default: return nullptr;
  }
  if (descending) ++slot;
  IPtr<IComparer<TZtDataItem*>>& comparer = fComparers[slot];
  if (!comparer) {
    const TZtKeyDataType comparerKind = kind == ktDateTime ? ktFloat : kind;
    comparer = IPtr<IComparer<TZtDataItem*>>(NewObject<TItemComparer>(comparerKind, descending));
  }
  return comparer;
}

// ===========================================================================
// TZtDataCollection

TZtDataCollection::TZtDataCollection(vcl::TDataSet* dataset) : TZtDataItemCollection(dataset) {}

TZtDataCollection::~TZtDataCollection() {
  std::vector<TZtDataItem*> items;
  items.swap(fItems);
  fMembers.clear();
  for (TZtDataItem* item : items) {
    if (item && item->fCollection == this) {
      item->fCollection = nullptr;
      FreeObject(item);
    }
  }
}

// --- the list and its position hints ------------------------------------------

void TZtDataCollection::ListAppend(TZtDataItem* item) {
  const Integer index = Count();
  fItems.push_back(item);
  fMembers.insert(item);
  item->fIndex = index;
  if (fValidBelow == index) fValidBelow = index + 1;
  if (fIdIndexValid) {
    // An appended item comes after every other: it is first for its ID only
    // when no other item has it.
    try {
      fIdIndex.try_emplace(item->GetID(), item);
    } catch (...) {
      DropIdIndex();
    }
  }
}

void TZtDataCollection::ListInsert(Integer index, TZtDataItem* item) {
  if (index >= Count()) {
    ListAppend(item);
    return;
  }
  fItems.insert(fItems.begin() + index, item);
  fMembers.insert(item);
  item->fIndex = index;
  fValidBelow = std::min(fValidBelow, index);
  DropIdIndex();
}

void TZtDataCollection::ListErase(Integer index) {
  fMembers.erase(fItems[size_t(index)]);
  fItems.erase(fItems.begin() + index);
  fValidBelow = std::min(fValidBelow, index);
  DropIdIndex();
}

void TZtDataCollection::Renumber() {
  const Integer n = Count();
  for (Integer i = fValidBelow; i < n; ++i) fItems[size_t(i)]->fIndex = i;
  fValidBelow = n;
}

Integer TZtDataCollection::IndexOf(TZtDataItem* item) {
  if (!item || !fMembers.count(item)) return -1;
  Integer index = item->fIndex;
  if (index >= 0 && index < Count() && fItems[size_t(index)] == item) return index;
  Renumber();
  index = item->fIndex;
  return index >= 0 && index < Count() && fItems[size_t(index)] == item ? index : -1;
}

bool TZtDataCollection::Exists(const TBytes& item) {
  if (item.size() != size_t(ZtDataItemBookmarkSize)) return false;
  std::uint64_t address = 0;
  for (size_t i = 0; i < 8; ++i) address |= std::uint64_t(item[i]) << (8 * i);
  return fMembers.count(reinterpret_cast<const TZtDataItem*>(static_cast<std::uintptr_t>(address))) != 0;
}

TZtDataItem* TZtDataCollection::GetItem(Integer index) {
  if (index < 0 || index >= Count()) RaiseCollectionError(ZtErrIndexOutOfBounds, SZtIndexOutOfBounds);
  return fItems[size_t(index)];
}

// --- not implemented ------------------------------------------------------------

TZtDataItem* TZtDataCollection::CurrentItem() { ZRLSystem::NotImplemented(); }
bool TZtDataCollection::GotoID(StringView) { ZRLSystem::NotImplemented(); }
bool TZtDataCollection::ExistsID(StringView) { ZRLSystem::NotImplemented(); }
void TZtDataCollection::MoveFirst() { ZRLSystem::NotImplemented(); }
void TZtDataCollection::MoveLast() { ZRLSystem::NotImplemented(); }
bool TZtDataCollection::MovePrev() { ZRLSystem::NotImplemented(); }
bool TZtDataCollection::MoveNext() { ZRLSystem::NotImplemented(); }
void TZtDataCollection::FindInSort(StringView) { ZRLSystem::NotImplemented(); }
void TZtDataCollection::SetMaxCapacity(Integer) { ZRLSystem::NotImplemented(); }

// --- change notification ------------------------------------------------------------

void TZtDataCollection::Changed() {
  UpdateGroups();
  if (fOnDataChange) fOnDataChange(this);
  if (fStopNotifyLinks == 0) CallLinks();
}

void TZtDataCollection::CallLinks() {
  const size_t n = fLinks.size();
  for (size_t i = 0; i < n && i < fLinks.size(); ++i) {
    const TNotifyEvent link = fLinks[i];
    if (link) link(this);
  }
}

void TZtDataCollection::EndStopNotifyLinks() {
  if (fStopNotifyLinks <= 0) return;
  if (--fStopNotifyLinks == 0) CallLinks();
}

void TZtDataCollection::UpdateGroups() {
  if (fGrouped && fGroupUpdateCount == 0) RenumberGroups(-1);
}

void TZtDataCollection::RenumberGroups(Integer fromIndex) {
  const Integer n = Count();
  if (n == 0 || fromIndex >= n) return;
  Integer group;
  String key;
  Integer start;
  if (fromIndex <= 0) {
    TZtDataItem* first = fItems[0];
    first->SetGroupID(0);
    group = 0;
    key = first->GetGroupKey();
    start = 1;
  } else {
    TZtDataItem* previous = fItems[size_t(fromIndex - 1)];
    group = previous->GroupID();
    key = previous->GetGroupKey();
    start = fromIndex;
  }
  for (Integer i = start; i < n; ++i) {
    TZtDataItem* item = fItems[size_t(i)];
    String itemKey = item->GetGroupKey();
    if (itemKey != key) {
      ++group;
      key = std::move(itemKey);
    }
    item->SetGroupID(group);
  }
}

void TZtDataCollection::BeginGroupUpdate() { ++fGroupUpdateCount; }

void TZtDataCollection::EndGroupUpdate() {
  --fGroupUpdateCount;
  UpdateGroups();
}

void TZtDataCollection::SetGrouped(bool value) {
  if (fGrouped == value) return;
  fGrouped = value;
  UpdateGroups();
}

void TZtDataCollection::SetGroupKeyName(StringView value) {
  if (fGroupKeyName == value) return;
  fGroupKeyName = String(value);
  UpdateGroups();
}

// --- item events ------------------------------------------------------------------------

void TZtDataCollection::ItemNotification(TZtDataItem* item, TZtDataItemEventType event) {
  switch (event) {
    case deRemove:
      item->fCollection = nullptr;
      Remove(item);
      break;
    case deInsert:
      item->fCollection = nullptr;
      AddItem(item);
      break;
    case deChangeKey:
      if (fSorted) {
        InsertSorted(item);
        Changed();
      }
      break;
    case deDeleteData:
      break;
    case deChangeGroupKey:
      UpdateGroups();
      break;
  }
}

// --- adding and removing -------------------------------------------------------------------

Integer TZtDataCollection::AddItem(TZtDataItem* item) {
  item->NotifyCollection(deRemove);
  if (fSorted) {
    InsertSorted(item);
  } else {
    ListAppend(item);
  }
  item->fCollection = this;
  Changed();
  return IndexOf(item);
}

Integer TZtDataCollection::InsertSorted(TZtDataItem* item) {
  if (item->fCollection == this) {
    const Integer index = IndexOf(item);
    if (index >= 0) ListErase(index);
  } else {
    item->NotifyCollection(deRemove);
    item->fCollection = this;
  }
  const Integer position = IndexOfKey(item->GetKey(), false, true);
  if (position == -1) {
    ListAppend(item);
    return Count() - 1;
  }
  ListInsert(position, item);
  return position;
}

void TZtDataCollection::InsertItem(Integer index, TZtDataItem* item) {
  if (fSorted) {
    AddItem(item);
    return;
  }
  item->NotifyCollection(deRemove);
  if (index < 0 || index > Count()) RaiseCollectionError(ZtErrIndexOutOfBounds, SZtIndexOutOfBounds);
  ListInsert(index, item);
  item->fCollection = this;
  Changed();
}

void TZtDataCollection::Delete(Integer index) {
  TZtDataItem* item = GetItem(index);
  if (fOnDeleteDataItem) fOnDeleteDataItem(item);
  // The handler may have moved things: take the item out where it is now.
  const Integer position = IndexOf(item);
  if (position >= 0) ListErase(position);
  if (item->fCollection == this) {
    item->fCollection = nullptr;
    FreeObject(item);
  }
  Changed();
}

Integer TZtDataCollection::Remove(TZtDataItem* item) {
  const Integer index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void TZtDataCollection::Clear() {
  BeginGroupUpdate();
  try {
    for (Integer i = Count() - 1; i >= 0; --i) {
      if (i < Count()) Delete(i);
    }
  } catch (...) {
    EndGroupUpdate();
    throw;
  }
  EndGroupUpdate();
}

void TZtDataCollection::Exchange(Integer index1, Integer index2) {
  if (!fSorted) {
    TZtDataItem* a = GetItem(index1);
    TZtDataItem* b = GetItem(index2);
    fItems[size_t(index1)] = b;
    fItems[size_t(index2)] = a;
    b->fIndex = index1;
    a->fIndex = index2;
    DropIdIndex();
  }
  Changed();
}

void TZtDataCollection::Move(Integer curIndex, Integer newIndex) {
  if (fSorted) return;
  TZtDataItem* item = GetItem(curIndex);
  GetItem(newIndex);
  if (curIndex == newIndex) {
    Changed();
    return;
  }
  fItems.erase(fItems.begin() + curIndex);
  fItems.insert(fItems.begin() + newIndex, item);
  fValidBelow = std::min({fValidBelow, curIndex, newIndex});
  DropIdIndex();
  Changed();
}

// --- order and sorting -------------------------------------------------------------------

void TZtDataCollection::UpdateOrderKey() {
  fOrderKeyName.clear();
  if (!fKeysDefinition || fOrder <= 0) return;
  TZtKeyDescriptions* descriptions = fKeysDefinition->GetKeyDescriptions();
  if (descriptions->Count() < fOrder)
    RaiseCollectionError(ZtErrDataCollectionInvalidOrder, SZtDataCollectionInvalidOrder);
  const TZtBusinessKeyDescRecord description = descriptions->GetItem(fOrder - 1);
  fKeyDataType = description.DataType;
  fOrderKeyName = description.Name();
}

void TZtDataCollection::SetOrder(Integer value) {
  if (fOrder == value) return;
  if (fCheckBeforeSort && fSorted) rtl::AssertFailed({}, kDataColSource, 958);
  fOrder = value;
  UpdateOrderKey();
  if (fSorted) Sort();
}

void TZtDataCollection::SetKeysDefinition(IZtKeysDefinition* value) {
  if (fKeysDefinition.get() == value) return;
  if (fKeysDefinition && fSorted) rtl::AssertFailed({}, kDataColSource, 1113);
  fKeysDefinition = value;
  UpdateOrderKey();
}

void TZtDataCollection::SetKeyDataType(TZtKeyDataType value) {
  if (fKeyDataType == value) return;
  if (fCheckBeforeSort && fSorted) rtl::AssertFailed({}, kDataColSource, 1072);
  if (fKeysDefinition)
    RaiseCollectionError(ZtErrKeyDataTypeCannotBeChanged, SZtKeyDataTypeCannotBeChanged);
  if (!GetComparer(value, false)) RaiseCollectionError(ZtErrKeyDataTypeInvalid, SZtKeyDataTypeInvalid);
  fKeyDataType = value;
  if (fSorted) Sort();
}

void TZtDataCollection::SetDescendingOrder(bool value) {
  if (fDescendingOrder == value) return;
  if (fCheckBeforeSort && fSorted) rtl::AssertFailed({}, kDataColSource, 1502);
  fDescendingOrder = value;
  if (fSorted) Sort();
}

void TZtDataCollection::SetSorted(bool value) {
  if (fSorted == value) return;
  if (!value) {
    fSorted = false;
    return;
  }
  Sort();
}

void TZtDataCollection::SortedSoftly() {
  if (fCheckBeforeSort && fSorted) rtl::AssertFailed({}, kDataColSource, 983);
  fSorted = true;
}

void TZtDataCollection::Sort() {
  if (fKeysDefinition && fOrder > 0) {
    TZtKeyDescriptions* descriptions = fKeysDefinition->GetKeyDescriptions();
    if (descriptions->Count() < fOrder)
      RaiseCollectionError(ZtErrDataCollectionInvalidOrder, SZtDataCollectionInvalidOrder);
    if (fOrderKeyName != descriptions->GetItem(fOrder - 1).Name())
      RaiseCollectionError(ZtErrDataCollectionInvalidOrder, SZtDataCollectionInvalidOrderName);
  }
  DoSort();
  Changed();
  fSorted = true;
}

// One item with its key read once; the sort's comparison is that of the
// comparer (failed keys last, equal keys by ID, negated when descending).
struct TZtDataCollection::TSortEntry {
  TZtDataItem* Item = nullptr;
  bool Failed = false;
  String Key;
  std::string TextKey;  // collation key of string keys
  double Number = 0;    // numeric keys
  mutable bool IdRead = false;
  mutable String Id;

  const String& GetId() const {
    if (!IdRead) {
      Id = Item->GetID();
      IdRead = true;
    }
    return Id;
  }
};

void TZtDataCollection::SortEntries(std::vector<TSortEntry>& entries) {
  const TZtKeyDataType kind = fKeyDataType;
  for (TSortEntry& e : entries) {
    try {
      e.Key = e.Item->GetKey();
    } catch (const std::exception&) {
      e.Failed = true;
      continue;
    }
    switch (kind) {
      case ktString: e.TextKey = rtl::AnsiTextSortKey(e.Key); break;
      case ktInteger: {
        Integer value = 0;
        e.Number = ZRLString::TryStrToInt(e.Key, value) ? double(value) : 0.0;
        break;
      }
      case ktFloat:
      case ktDateTime: {
        double value = 0;
        e.Number = ZRLFloat::TryStrToFloat(e.Key, value) ? value : 0.0;
        break;
      }
      default: break;
    }
  }
  const bool desc = fDescendingOrder;
  auto keyCompare = [kind](const TSortEntry& a, const TSortEntry& b) -> Integer {
    switch (kind) {
      case ktString: {
        const int c = a.TextKey.compare(b.TextKey);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case ktASCIIString: return CompareText(a.Key, b.Key);
      case ktInteger:
      case ktFloat:
      case ktDateTime: return a.Number < b.Number ? -1 : (b.Number < a.Number ? 1 : 0);
      default: return 0;
    }
  };
  std::vector<const TSortEntry*> order(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order[i] = &entries[i];
  std::stable_sort(order.begin(), order.end(), [&](const TSortEntry* pa, const TSortEntry* pb) {
    const TSortEntry& a = *pa;
    const TSortEntry& b = *pb;
    Integer result;
    if (a.Failed || b.Failed) {
      result = a.Failed && b.Failed ? 0 : (a.Failed ? 1 : -1);
    } else {
      result = keyCompare(a, b);
      if (result == 0) result = CompareText(a.GetId(), b.GetId());
    }
    if (desc) result = -result;
    return result < 0;
  });
  for (size_t i = 0; i < order.size(); ++i) {
    TZtDataItem* item = order[i]->Item;
    fItems[i] = item;
    item->fIndex = Integer(i);
  }
  fValidBelow = Count();
  DropIdIndex();
}

void TZtDataCollection::DoSort() {
  String caption = SZtSortingCollection;
  if (!fKeyTitle.empty()) caption += Format(SZtSortingCollectionByKey, {fKeyTitle});
  ProgressStart(caption);
  try {
    if (!GetComparer(fKeyDataType, fDescendingOrder)) rtl::AssertFailed({}, kDataColSource, 1544);
    std::vector<TSortEntry> entries(fItems.size());
    for (size_t i = 0; i < fItems.size(); ++i) entries[i].Item = fItems[i];
    SortEntries(entries);
  } catch (...) {
    ProgressStop();
    throw;
  }
  ProgressStop();
}

// --- seeking ----------------------------------------------------------------------------------

String TZtDataCollection::ComparedKey(TZtDataItem* item, StringView key, bool partial) {
  String itemKey = item->GetKey();
  if (partial && itemKey.size() > key.size()) itemKey.resize(key.size());
  return itemKey;
}

Integer TZtDataCollection::IndexOfKey(StringView key, bool partial, bool approx) {
  const Integer n = Count();
  if (n == 0) return -1;
  if (!fSorted) {
    for (Integer i = 0; i < n; ++i) {
      if (CfxBusinessKey::Compare(fKeyDataType, ComparedKey(fItems[size_t(i)], key, partial), key) == 0)
        return i;
    }
    return -1;
  }
  Integer low = 0, high = n - 1, middle = 0, comparison = -1, result = -1;
  while (low <= high) {
    middle = (low + high) / 2;
    comparison = CfxBusinessKey::Compare(fKeyDataType, ComparedKey(fItems[size_t(middle)], key, partial), key);
    if (fDescendingOrder) comparison = -comparison;
    if (comparison < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (comparison == 0) result = middle;
    }
  }
  if (result == -1 && approx) result = comparison < 0 ? middle + 1 : middle;
  return result == n ? -1 : result;
}

bool TZtDataCollection::Seek(StringView key, TZtSeekFlags flags, TBytes& dataBookmark) {
  const bool partial = flags.Contains(sfPartial) && !IsNumericKeyKind(fKeyDataType);
  const bool approx = flags.Contains(sfApprox);
  Integer position = IndexOfKey(key, partial, approx);
  while (position != -1) {
    try {
      TZtDataItem* item = GetItem(position);
      dataBookmark = item->AsDataBookmark();
      return true;
    } catch (const std::exception&) {
      const Integer next = position + 1;
      bool goOn = false;
      if (next < Count()) {
        if (approx) {
          goOn = true;
        } else {
          try {
            goOn = CfxBusinessKey::Compare(fKeyDataType, ComparedKey(fItems[size_t(next)], key, partial), key) == 0;
          } catch (const std::exception&) {
            goOn = false;
          }
        }
      }
      position = goOn ? next : -1;
    }
  }
  return false;
}

void TZtDataCollection::RebuildIdIndex() {
  fIdIndexValid = false;
  fIdIndex.clear();
  fIdIndex.reserve(fItems.size());
  for (TZtDataItem* item : fItems) fIdIndex.try_emplace(item->GetID(), item);
  fIdIndexValid = true;
}

TZtDataItem* TZtDataCollection::FindByID(StringView id) {
  if (fItems.empty()) return nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!fIdIndexValid) RebuildIdIndex();
    const auto it = fIdIndex.find(id);
    if (it == fIdIndex.end()) break;
    auto* item = const_cast<TZtDataItem*>(it->second);
    // The item may have changed its ID since: then the index is made again.
    if (fMembers.count(item) && item->GetID() == id) return item;
    DropIdIndex();
  }
  for (TZtDataItem* item : fItems) {
    if (item->GetID() == id) {
      DropIdIndex();  // the index missed an ID that changed
      return item;
    }
  }
  return nullptr;
}

bool TZtDataCollection::SeekID(StringView id, TBytes& dataBookmark) {
  TZtDataItem* item = FindByID(id);
  if (!item) return false;
  dataBookmark = item->AsDataBookmark();
  return true;
}

Integer TZtDataCollection::GetDataItemIndexByOID(StringView oid) {
  TZtDataItem* item = FindByID(oid);
  return item ? IndexOf(item) : -1;
}

TZtDataItem* TZtDataCollection::GetItemFromMemory(StringView id) { return FindByID(id); }

void TZtDataCollection::GetDataItemByBookmark(const TBytes& bookmark, TZtDataItem*& dataItem) {
  // Only an item of this collection: any other address is never followed
  // (nil); a bookmark that is not 8 bytes long still raises EBookmark.
  dataItem = nullptr;
  if (bookmark.size() != size_t(ZtDataItemBookmarkSize)) throw EBookmark(SZtInvalidBookmark);
  if (Exists(bookmark)) dataItem = ZtDataItemFromBookmark(bookmark);
}

void TZtDataCollection::FillAllIDToParam(TZtParameter* param) {
  for (TZtDataItem* item : fItems) param->NewFromDataType(dtString, u"")->SetAsString(item->GetID());
}

IPtr<IZtDataItemList> TZtDataCollection::GetAllItems() {
  IPtr<IZtDataItemList> list = CFxDataItemListFactory::New();
  list->SetCapacity(Count());
  list->AddRange(std::span<TZtDataItem* const>(fItems.data(), fItems.size()));
  return list;
}

// --- prefetch -------------------------------------------------------------------------------

void TZtDataCollection::Prefetch(Integer item, TZtPrefetchDirection direction) {
  if (!NeedPrefetch(item, direction)) return;
  Integer count = GetOptimalPageItemsCount();
  if (direction == PrefetchPrev)
    count = std::min(count, item + 1);
  else
    count = std::min(count, Count() - item);
  std::vector<TZtDataItem*> items;
  if (count > 0) items.reserve(size_t(count));
  for (Integer i = 0; i < count; ++i) {
    const Integer index = direction == PrefetchPrev ? item - i : item + i;
    if (index < 0 || index >= Count()) break;
    items.push_back(fItems[size_t(index)]);
  }
  DoPrefetch(items);
}

}  // namespace zt
