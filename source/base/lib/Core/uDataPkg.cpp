/*
 * Keeps a list of entries, each with an OID, optional keys and a moniker made on demand, and shows
 * them as items of a data collection. A cookie is an entry's slot in the list; deleting empties
 * the slot, so other cookies stay valid. Index 0 sorts by OID and index k + 1 by key k.
 * RebuildIndexes must run before any index is used; after that, changes to entries update the
 * active indexes, and inactive ones read the entries when they are built. Data items hold only a
 * cookie and ask the package for the rest.
 */
#include "base/lib/Core/uDataPkg.h"

#include <algorithm>

#include "base/lib/Core/Backend.Db.Types.h"
#include "base/lib/Core/iBOHostInterfaces.h"
#include "base/lib/Core/iKeysDefinitionFactory.h"
#include "base/lib/Core/iKeysDefinitionFunc.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/Core/uBusObjX.h"
#include "base/lib/Core/uData.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uRepObj.h"
#include "base/lib/Core/uWaitWinObject.h"
#include "base/lib/cmpl/uDbUtil.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iInteractiveACe.h"

namespace zt {

namespace {

// The message is raised as a fatal ZtError under the given code.
[[noreturn]] void RaisePackageError(Integer code, StringView message) {
  throw ZtError::Create(code, String(message), esFatal);
}

// Runs `proc`; `onFailure` runs when it raises, before the failure passes
// on.
template <class P, class F>
void WithRollback(P&& proc, F&& onFailure) {
  // The failure passes on unchanged after the undo step. On success onFailure does not run, so
  // cleanup needed both ways must also be called by the caller.
  try {
    proc();
  } catch (...) {
    onFailure();
    throw;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtPackageItem

void TZtPackageItem::SetKeyCount(Integer value) {
  // A negative count is taken as 0. Shrinking drops the keys at the end, growing adds empty ones,
  // and a count of 0 marks the entry as having no keys.
  fKeys.resize(size_t(std::max<Integer>(value, 0)));
  fKeysInitialized = value > 0;
}

String TZtPackageItem::GetKey(Integer index) const {
  // An entry without keys answers any index with an empty string, while one with 2 keys raises for
  // index 2.
  if (!fKeysInitialized) return String();
  if (index < 0 || index >= KeyCount()) {
    const Exception cause(Format(u"Index %d out of bounds (%d)", {index, KeyCount()}));
    throw ZtError::ConvertToFmt(cause, ZtErrDataPackageGetKey, SZtDataPackageGetKey, esFatal,
                                {index, cause.Message()});
  }
  return fKeys[size_t(index)];
}

void TZtPackageItem::SetKey(Integer index, StringView value) {
  if (index < 0) {
    const Exception cause(Format(u"Index %d out of bounds (%d)", {index, KeyCount()}));
    throw ZtError::ConvertToFmt(cause, ZtErrDataPackageGetKey, SZtDataPackageGetKey, esFatal,
                                {index, cause.Message()});
  }
  // Writing past the end grows the keys: SetKey(3) on an entry with 1 key leaves 4, with positions
  // 1 and 2 empty.
  if (index >= KeyCount()) SetKeyCount(index + 1);
  fKeys[size_t(index)] = String(value);
}

void TZtPackageItem::GetKeys(rtl::TStrings* list) const {
  list->Clear();
  for (const String& key : fKeys) list->Add(key);
}

TZtPackageItem* TZtPackageItem::Clone() const {
  // The moniker is not copied, so the clone makes its own when asked. The caller owns the returned
  // object.
  auto* clone = new TZtPackageItem(fOID);
  clone->fKeys = fKeys;
  clone->fKeysInitialized = fKeysInitialized;
  return clone;
}

// ---------------------------------------------------------------------------
// TZtPackageIndex

TZtPackageIndex::TZtPackageIndex(TZtMonikerPackage* package, bool caseSensitive)
    : TZtIndex(caseSensitive), fPackage(package) {}

const String& TZtPackageIndex::IndexName() {
  // The name is chosen on first use and then kept. The key's display name is used only when the
  // package has a description as well; otherwise the primary key text stands in.
  if (!fIndexNameMade) {
    fIndexName = !fPackage->Description().empty() && !fKeyDisplayName.empty() ? fKeyDisplayName
                                                                              : String(SZtDataPackagePrimaryKey);
    fIndexNameMade = true;
  }
  return fIndexName;
}

void TZtPackageIndex::SetActive(bool value) {
  // Switching off only drops the flag. Switching on reads all entries again, so changes made while
  // the index was inactive are picked up.
  if (value == fActive) return;
  if (value)
    Build();
  else
    fActive = false;
}

void TZtPackageIndex::Build() {
  TZtMonikerPackage* package = fPackage;
  const String name = IndexName();
  package->WaitWinStart(SZtDataPackageLoadingKey, {name});
  // Clear drops the active flag first and only the end of a successful build sets it, so a failed
  // build leaves the index inactive and the next activation starts over.
  try {
    Clear();
    const Integer count = package->Count();
    // A tenth is added as room for later entries: 1000 entries reserve 1100 places.
    SetCapacity(count + count / 10);
    BeginBuild();
    Integer added = 0;
    for (Integer cookie = package->GetFirstCookie(); cookie >= 0; cookie = package->GetNextCookie(cookie)) {
      // The wait text is renewed once per 100000 entries rather than for each one.
      if (added > 0 && added % 100000 == 0)
        package->WaitWinChangeText(SZtDataPackageLoadingKeyCount, {name, added});
      TZtPackageItem* item = package->Item(cookie);
      // An entry is in a key index only while it has a value for that key.
      if (fKeyIndex == 0)
        AddKey(item->OID(), cookie);
      else if (item->KeysInitialized() && fKeyIndex - 1 < item->KeyCount())
        AddKey(item->GetKey(fKeyIndex - 1), cookie);
      ++added;
    }
    package->WaitWinChangeText(SZtDataPackageLoadingKeyCount, {name, added});
    EndBuild();
  } catch (...) {
    package->WaitWinStop();
    CancelBuild();
    throw;
  }
  package->WaitWinStop();
  fActive = true;
}

void TZtPackageIndex::AddKey(const String& key, NativeInt dataRef) {
  try {
    // A failure is raised again with the key's display name in its message, so the user can tell
    // which key refused the value.
    TZtIndex::AddKey(key, dataRef);
  } catch (const Exception& e) {
    throw ZtError::ConvertToFmt(e, ZtErrDataPackageAddKey, SZtDataPackageAddKey, esSerious,
                                {fKeyDisplayName, e.Message()});
  }
}

void TZtPackageIndex::Clear() {
  TZtIndex::Clear();
  fActive = false;
}

void TZtPackageIndex::DoEndBuild() {
  const String method = u"Index_DoEndBuild";
  if (fPackage->OnProfilerEnterProc()) fPackage->OnProfilerEnterProc()(method);
  // This runs once on either path: as the rollback when sorting raises, or by the direct call
  // below. It balances both the wait window and the profiler entry.
  auto leave = [&] {
    fPackage->WaitWinStop();
    if (fPackage->OnProfilerExitProc()) fPackage->OnProfilerExitProc()(method);
  };
  fPackage->WaitWinStart(SZtDataPackageSortingKey, {IndexName()});
  WithRollback([&] { TZtIndex::DoEndBuild(); }, leave);
  leave();
}

// ---------------------------------------------------------------------------
// TZtMonikerPackage

TZtMonikerPackage::TZtMonikerPackage()
    : fKeysDefinition(CfxKeysDefinitionFactory::New()), fWaitWin(CFxWaitWinObjectFactory::New()) {}

TZtMonikerPackage::~TZtMonikerPackage() {
  // Entries and indexes go first, while the other members still exist; the indexes hold a plain
  // pointer back to this package.
  Clear();
  fOpened.clear();
  fKeysDefinition = nullptr;
  fIndexesList.clear();
}

// In an application that reports itself as not interactive the new window is ignored and the
// present one kept. Without an object space, a context or that extension the window is taken as
// given.
void TZtMonikerPackage::SetWaitWin(IZtWaitWinObject* value) {
  if (fObjectSpace) {
    if (IPtr<IZtApplicationContext> context = fObjectSpace->GetAppContext()) {
      IPtr<IInterface> extension;
      IPtr<IZtInteractiveACe> interactive;
      if (context->SupportsExtension(IZtInteractiveACe::IID, extension) && Supports(extension, interactive) &&
          !interactive->GetIsInteractive())
        return;
    }
  }
  fWaitWin = value;
}

Integer TZtMonikerPackage::GetFirstCookie() const { return GetNextCookie(-1); }

Integer TZtMonikerPackage::GetNextCookie(Integer cookie) const {
  // Passing -1 starts the walk and a result of -1 ends it. With slots A, empty, C the cookies come
  // as 0, 2 and then -1.
  if (cookie < -1) return -1;
  for (Integer i = cookie + 1; i < Count(); ++i)
    if (fDataList[size_t(i)]) return i;
  return -1;
}

bool TZtMonikerPackage::IsValidCookie(Integer cookie) const {
  return cookie >= 0 && cookie < Count() && fDataList[size_t(cookie)] != nullptr;
}

TZtPackageItem* TZtMonikerPackage::Item(Integer cookie) const {
  // The returned pointer belongs to the package and stays good until the entry is deleted or the
  // package cleared; adding entries does not move it.
  if (!IsValidCookie(cookie)) RaisePackageError(ZtErrDataPackageInvalidCookie, SZtDataPackageInvalidCookie);
  return fDataList[size_t(cookie)].get();
}

// --- adding -----------------------------------------------------------------------

Integer TZtMonikerPackage::Add(StringView oid) {
  // New entries go to the end and emptied slots are not filled again, so a cookie is not reused
  // before Clear.
  fDataList.push_back(std::make_unique<TZtPackageItem>(oid));
  ++fUsedItemCount;
  const Integer cookie = Count() - 1;
  if (fIndexed) {
    // Index 0 allows no duplicates, so a refused OID takes the new entry back out and the package
    // is as it was.
    WithRollback(
        [&] {
          CheckIndex(0);
          TZtPackageIndex* index = fIndexesList[0].second.get();
          // An index built now reads the new entry itself.
          if (index->Active())
            index->AddKey(String(oid), cookie);
          else
            index->SetActive(true);
        },
        [&] {
          // The refused OID never reached the index, whose equal key
          // belongs to another entry.
          fDataList.pop_back();
          --fUsedItemCount;
        });
  }
  return cookie;
}

void TZtMonikerPackage::IndexNewKeys(Integer cookie, const std::vector<String>& keys) {
  if (!fIndexed) return;
  // Each key that got in is noted so that it can be taken out again. If the index for key 1
  // refuses its value, key 0 is removed from its own index and the error passes on.
  std::vector<std::pair<TZtPackageIndex*, Integer>> added;
  WithRollback(
      [&] {
        for (Integer k = 0; k < Integer(keys.size()); ++k) {
          // A key whose index is missing or inactive is passed over; a later build reads it from
          // the entry.
          if (TZtPackageIndex* index = ActiveKeyIndex(k)) {
            index->AddKey(keys[size_t(k)], cookie);
            added.emplace_back(index, k);
          }
        }
      },
      [&] {
        for (auto& [index, k] : added) index->DeleteKey(keys[size_t(k)], cookie);
      });
}

// Runs the filter event on a finished entry, so the handler can read its keys. A refused entry is
// deleted but its cookie is still returned; IsValidCookie tells whether it stayed.
Integer TZtMonikerPackage::Filtered(Integer cookie) {
  if (fOnFilterItem && IsValidCookie(cookie)) {
    bool accept = true;
    fOnFilterItem(Item(cookie), accept);
    if (!accept) Delete(cookie);
  }
  return cookie;
}

Integer TZtMonikerPackage::AddValues(std::vector<String> values, Integer idIndex) {
  ZT_ASSERT_MSG(!values.empty(), u"A package entry needs at least its OID");
  // A single value is the OID itself, and idIndex is not looked at.
  if (values.size() == 1) return Filtered(Add(values[0]));
  ZT_ASSERT_MSG(idIndex >= 0 && idIndex < Integer(values.size()), u"The OID column lies outside the values");
  const Integer cookie = Add(values[size_t(idIndex)]);
  std::vector<String> keys;
  keys.reserve(values.size() - 1);
  // The other values become the keys in their given order: for a, b, c with idIndex 1 the OID is b
  // and the keys are a and c.
  for (Integer i = 0; i < Integer(values.size()); ++i)
    if (i != idIndex) keys.push_back(std::move(values[size_t(i)]));
  WithRollback(
      [&] {
        // The indexes take the keys before the entry does, so a refused unique key is found while
        // the entry still has none.
        IndexNewKeys(cookie, keys);
        TZtPackageItem* item = Item(cookie);
        item->SetKeyCount(Integer(keys.size()));
        for (Integer k = 0; k < Integer(keys.size()); ++k) item->SetKey(k, keys[size_t(k)]);
      },
      [&] {
        if (IsValidCookie(cookie)) {
          // The keys are dropped first because IndexNewKeys has already taken them out of the
          // indexes; Delete would otherwise look for them there and fail its assertion.
          Item(cookie)->SetKeyCount(0);
          Delete(cookie);
        }
      });
  return Filtered(cookie);
}

Integer TZtMonikerPackage::Add(const std::vector<String>& values, Integer idIndex) {
  return AddValues(values, idIndex);
}

Integer TZtMonikerPackage::Add(TZtCustomRowBuffer* buffer, Integer idIndex) {
  std::vector<String> values;
  const Integer n = buffer->Structure()->FieldCount();
  values.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) values.push_back(buffer->GetDataAsString(i));
  return AddValues(std::move(values), idIndex);
}

Integer TZtMonikerPackage::Add(IEntityValues* values) {
  RcPtr<TZtRowBuffer> buffer = values->GetBuffer();
  // The row buffer is held in a local reference while its fields are read as strings.
  return Add(buffer->Get(), values->GetObjIdIndex());
}

Integer TZtMonikerPackage::Add(TZtParameters* params, Integer idIndex) {
  std::vector<String> values;
  values.reserve(size_t(params->Count()));
  for (Integer i = 0; i < params->Count(); ++i) values.push_back(params->GetParam(i)->AsString());
  return AddValues(std::move(values), idIndex);
}

Integer TZtMonikerPackage::Add(IZtBusinessMoniker* moniker) {
  const Integer cookie = Add(moniker->GetOID());
  WithRollback(
      [&] {
        // The moniker is set before PopulateKeys, which asks the entry for it and would otherwise
        // have another one made. It is entered in fOpened by hand because GetMoniker does that
        // only for monikers it creates.
        Item(cookie)->SetMoniker(moniker);
        fOpened.push_back(cookie);
        PopulateKeys(cookie, true);
      },
      [&] {
        if (IsValidCookie(cookie)) Delete(cookie);
      });
  return Filtered(cookie);
}

// --- removing ---------------------------------------------------------------------

void TZtMonikerPackage::Delete(Integer cookie) {
  TZtPackageItem* item = Item(cookie);
  // The index entries go first, since finding them needs the OID and keys that are still in the
  // entry.
  if (fIndexed && IndexCount() > 0 && fIndexesList[0].second->Active()) {
    if (fIndexesList[0].second->DeleteKey(item->OID(), cookie) && item->KeysInitialized()) {
      for (Integer i = 1; i < IndexCount(); ++i) {
        TZtPackageIndex* index = fIndexesList[size_t(i)].second.get();
        ZT_ASSERT_MSG(index != nullptr, u"A package index is missing");
        const Integer k = index->KeyIndex() - 1;
        // Entries are in a key index only while they have that key.
        if (!index->Active() || k >= item->KeyCount()) continue;
        const bool deleted = index->DeleteKey(item->GetKey(k), cookie);
        ZT_ASSERT_MSG(deleted, u"The entry's key is missing from its index");
      }
    }
  }
  // The slot is emptied, not erased; erasing it would shift the cookies of all later entries.
  fDataList[size_t(cookie)].reset();
  --fUsedItemCount;
  ForgetOpened(cookie);
}

void TZtMonikerPackage::Clear() {
  // Cookies start again from 0 after this, so ones handed out before must not be used.
  fDataList.clear();
  fUsedItemCount = 0;
  fOpened.clear();
  // Indexes in use are emptied and kept for RebuildIndexes to reuse. The package then counts as
  // not indexed, and asking for an index raises until RebuildIndexes has run.
  if (fIndexed) {
    for (auto& entry : fIndexesList)
      if (entry.second->Active()) entry.second->Clear();
  } else {
    fIndexesList.clear();
  }
  fIndexed = false;
}

// Does nothing when the entry has no opened moniker, so callers need not test for one.
void TZtMonikerPackage::ForgetOpened(Integer cookie) {
  auto it = std::find(fOpened.begin(), fOpened.end(), cookie);
  if (it != fOpened.end()) fOpened.erase(it);
}

// --- entries ----------------------------------------------------------------------

String TZtMonikerPackage::GetOID(Integer cookie) { return Item(cookie)->OID(); }

void TZtMonikerPackage::SetOID(Integer cookie, StringView value) {
  TZtPackageItem* item = Item(cookie);
  // An unchanged OID returns here and so keeps the moniker.
  if (item->OID() == value) return;
  if (fIndexed) {
    TZtPackageIndex* index = GetIndex(0);
    // A refused new OID (a duplicate) keeps the old one in the index.
    WithRollback([&] { index->ChangeKey(item->OID(), cookie, String(value)); },
                 [&] {
                   NativeInt found = -1;
                   // ChangeKey may fail after the old key has left the index, so it is added back
                   // only when a search no longer finds it.
                   if (!index->SeekKey(item->OID(), found)) index->AddKey(item->OID(), cookie);
                 });
  }
  item->SetOID(value);
  // The moniker stood for the old OID. The next GetMoniker makes one for the new OID.
  item->SetMoniker(nullptr);
  ForgetOpened(cookie);
}

String TZtMonikerPackage::GetKey(Integer cookie, Integer keyIndex) { return Item(cookie)->GetKey(keyIndex); }

void TZtMonikerPackage::SetKey(Integer cookie, Integer keyIndex, StringView value) {
  TZtPackageItem* item = Item(cookie);
  const Integer count = item->KeysInitialized() ? item->KeyCount() : 0;
  if (keyIndex >= 0 && keyIndex < count) {
    const String old = item->GetKey(keyIndex);
    if (old == value) return;
    // The index is changed before the entry, so a value refused as a duplicate leaves the old key
    // in both places.
    if (fIndexed)
      if (TZtPackageIndex* index = ActiveKeyIndex(keyIndex)) index->ChangeKey(old, cookie, String(value));
    item->SetKey(keyIndex, value);
    return;
  }
  item->SetKey(keyIndex, value);  // raises for a negative position
  // The entry's keys grew: the new positions join their active indexes.
  if (fIndexed) {
    // Positions skipped over join as empty keys. An entry with 1 key that gets position 3 adds
    // positions 1, 2 and 3 to those indexes that are active.
    for (Integer k = count; k <= keyIndex; ++k)
      if (TZtPackageIndex* index = ActiveKeyIndex(k)) index->AddKey(item->GetKey(k), cookie);
  }
}

String TZtMonikerPackage::ClassDescription() {
  // The text only completes an error message. A failure here is swallowed, or it would hide the
  // unknown-key error being raised.
  try {
    IPtr<IZtApplicationContext> context = fObjectSpace ? fObjectSpace->GetAppContext() : nullptr;
    if (!context) return String();
    std::unique_ptr<TZtClassDescriptor> descriptor(NewObject<TZtClassDescriptor>(context.get()));
    if (descriptor->Open(fBusinessObjectCLSID, toReadOnly)) return descriptor->Description();
  } catch (const Exception&) {
    // The message is made without the class's description.
  }
  return String();
}

Integer TZtMonikerPackage::KeyPositionByName(StringView keyName) {
  const Integer position = fKeysDefinition->GetKeyDescriptions()->IndexOfName(keyName);
  if (position < 0)
    throw ZtError::CreateFmt(ZtErrDataPackageUnknownKey, SZtDataPackageUnknownKey, esFatal,
                             {String(keyName), ClassDescription()});
  return position;
}

String TZtMonikerPackage::GetKeyByName(StringView keyName, Integer cookie) {
  // The cookie is checked before the name, so an invalid cookie raises its own error even when the
  // key name is unknown too.
  TZtPackageItem* item = Item(cookie);
  return item->GetKey(KeyPositionByName(keyName));
}

String TZtMonikerPackage::GetKeyByName(StringView filter, StringView keyName, Integer cookie) {
  try {
    return GetKeyByName(keyName, cookie);
  } catch (const ZtError& e) {
    // The original code and severity are kept and the filter text is put in front of the message.
    // Other exceptions have no such code and become EPackageGetKeyByName.
    throw ZtError::CreateFmt(e.ErrorCode(), SZtDataPackageFilterKey, e.Severity(), {String(filter), e.Message()});
  } catch (const Exception& e) {
    throw EPackageGetKeyByName(Format(SZtDataPackageFilterKey, {String(filter), e.Message()}));
  }
}

Integer TZtMonikerPackage::GetKeyIndexByExpression(StringView indexExpression) {
  TZtKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
  // The comparison ignores case and the first match wins; -1 means that no key has this
  // expression.
  for (Integer i = 0; i < keys->Count(); ++i)
    if (SameText(keys->GetItem(i).Expression(), indexExpression)) return i;
  return -1;
}

String TZtMonikerPackage::GetKeyByExpression(StringView keyExpression, Integer cookie) {
  TZtPackageItem* item = Item(cookie);
  const Integer position = GetKeyIndexByExpression(keyExpression);
  if (position < 0)
    throw ZtError::CreateFmt(ZtErrDataPackageUnknownKey, SZtDataPackageUnknownKey, esFatal,
                             {String(SZtDataPackageExpressionKey) + String(keyExpression), ClassDescription()});
  return item->GetKey(position);
}

void TZtMonikerPackage::PopulateKeys(Integer cookie, bool isNew) {
  TZtPackageItem* item = Item(cookie);
  // Without key descriptions there is nothing to compute, so the business object is not even asked
  // for.
  if (fKeysDefinition->GetKeyDescriptions()->Count() == 0) {
    item->SetKeyCount(0);
    return;
  }
  rtl::TStringList list;
  // The business object gets the present keys as the starting content of the list.
  item->GetKeys(&list);
  IPtr<IZtBusinessObject> object = GetMoniker(cookie)->GetBusinessObject();
  ZT_ASSERT_MSG(object != nullptr, u"The entry's moniker gives no business object");
  object->PopulateKeys(&list, fKeysDefinition.get());
  std::vector<String> keys;
  keys.reserve(size_t(list.Count()));
  for (Integer i = 0; i < list.Count(); ++i) keys.push_back(list.Strings(i));
  if (fIndexed) {
    // The indexes are changed before the entry because the old keys, still needed to find the
    // index entries, are read from it.
    const Integer count = item->KeysInitialized() ? item->KeyCount() : 0;
    if (isNew || count == 0) {
      IndexNewKeys(cookie, keys);
    } else {
      const Integer n = std::max<Integer>(count, Integer(keys.size()));
      // The loop covers the longer of the two key lists. Going from a, b to a, c, d leaves
      // position 0 alone, changes b to c at position 1 and adds d at position 2.
      for (Integer k = 0; k < n; ++k) {
        TZtPackageIndex* index = ActiveKeyIndex(k);
        if (!index) continue;
        if (k >= Integer(keys.size()))
          index->DeleteKey(item->GetKey(k), cookie);
        else if (k >= count)
          index->AddKey(keys[size_t(k)], cookie);
        else if (item->GetKey(k) != keys[size_t(k)])
          index->ChangeKey(item->GetKey(k), cookie, keys[size_t(k)]);
      }
    }
  }
  item->SetKeyCount(Integer(keys.size()));
  for (Integer k = 0; k < Integer(keys.size()); ++k) item->SetKey(k, keys[size_t(k)]);
}

// --- monikers ---------------------------------------------------------------------

IPtr<IZtBusinessMoniker> TZtMonikerPackage::GetMoniker(Integer cookie) {
  TZtPackageItem* item = Item(cookie);
  if (!item->Moniker()) {
    IPtr<IZtBusinessObject> object;
    // The event may supply a business object of its own. Only without one is the moniker made by
    // the factory, and only then is an object space required.
    if (fOnGetBusinessObject) fOnGetBusinessObject(item->OID(), object);
    IPtr<IZtBusinessMoniker> moniker;
    if (object) {
      moniker = object->CreateMoniker();
    } else {
      ZT_ASSERT_MSG(fObjectSpace != nullptr, u"The package has no object space");
      IPtr<IZtBusinessMonikerFactory> factory = IntfCast<IZtBusinessMonikerFactory>(fObjectSpace->GetAppContext());
      factory->CreateMoniker(moniker, nullptr, 3, fBusinessObjectCLSID, item->OID(), false);
      if (moniker) moniker->ConnectToObjectSpace(fObjectSpace.get());
    }
    item->SetMoniker(moniker.get());
    fOpened.push_back(cookie);
  }
  // This reference is taken before the release pass below, which counts references and so leaves
  // the moniker being returned alone.
  IPtr<IZtBusinessMoniker> result = item->Moniker();
  if (Integer(fOpened.size()) > fMaxMonikers) ReleaseUnusedMonikers();
  return result;
}

// Drops monikers in the order they were opened until fMinMonikers remain or the list ends. With a
// maximum of 100 and a minimum of 50, the 101st starts a pass down to 50, so passes do not follow
// each new moniker.
void TZtMonikerPackage::ReleaseUnusedMonikers() {
  size_t i = 0;
  while (Integer(fOpened.size()) > fMinMonikers && i < fOpened.size()) {
    const Integer cookie = fOpened[i];
    if (!IsValidCookie(cookie)) {
      fOpened.erase(fOpened.begin() + std::ptrdiff_t(i));
      continue;
    }
    TZtPackageItem* item = fDataList[size_t(cookie)].get();
    // A plain pointer is used on purpose: a counted one would add a reference and make every
    // moniker look used.
    IZtBusinessMoniker* moniker = item->Moniker().get();
    if (moniker) {
      // Adding and releasing a reference is a way to read the count. A result of 1 means that only
      // the package holds the moniker; more means someone still uses it.
      moniker->_AddRef();
      const Integer references = moniker->_Release();
      if (references > 1) {
        ++i;
        continue;
      }
      if (moniker->GetBinded()) {
        IPtr<IZtBusinessObject> object = moniker->GetBusinessObject();
        if (object) {
          const TZtBusinessObjectStates state = object->GetState();
          // A new or updated object holds changes that are not saved yet, and dropping its moniker
          // could lose them.
          if (state.Contains(osNew) || state.Contains(osUpdated)) {
            ++i;
            continue;
          }
        }
      }
    }
    item->SetMoniker(nullptr);
    // The counter is not advanced after an erase, since the next cookie has moved into this place.
    fOpened.erase(fOpened.begin() + std::ptrdiff_t(i));
  }
}

IPtr<IZtBusinessMoniker> TZtMonikerPackage::GetMonikerWithKeys(Integer cookie) {
  IPtr<IZtBusinessMoniker> moniker = GetMoniker(cookie);
  IPtr<IZtBusinessMonikerKeys> keys = IntfCast<IZtBusinessMonikerKeys>(moniker);
  // The definition is given before the values, which follow the order of its key descriptions.
  keys->SetKeysDefinition(fKeysDefinition.get());
  rtl::TStringList values;
  const Integer n = fKeysDefinition->GetKeyDescriptions()->Count();
  // For an entry without keys these are empty strings; one with fewer keys than the definition
  // raises at the first missing position.
  for (Integer k = 0; k < n; ++k) values.Add(GetKey(cookie, k));
  keys->SetKeyValues(&values);
  return moniker;
}

// --- keys definition --------------------------------------------------------------

void TZtMonikerPackage::SetDefaultKeysDefinition(const TGUID& clsid, rtl::TStrings* defaultKeys,
                                                 String& defaultKey, IZtMonikerPackageCustomKeys* customKeys) {
  ZT_ASSERT_MSG(customKeys != nullptr, u"The custom keys must be given");
  ZT_ASSERT_MSG(fObjectSpace != nullptr, u"The package has no object space");
  IPtr<IZtBusinessObjectKeys> dummyKeys = IntfCast<IZtBusinessObjectKeys>(fObjectSpace->GetDummyObject(clsid));
  IPtr<IZtKeysStructure> structure = dummyKeys->GetKeysStructure(nullptr);
  rtl::TStringList names;
  // The list is made up of the given names, then default and internal keys not yet in it, then
  // whatever the custom keys add.
  if (defaultKeys) names.Assign(defaultKeys);
  for (Integer i = 0; i < structure->GetCount(); ++i) {
    PZtBusinessKeyDescRecord desc = structure->GetDesc(i);
    if ((desc->Flags.Contains(kfDefault) || desc->Flags.Contains(kfInternal)) && names.IndexOf(desc->Name()) < 0)
      names.Add(desc->Name());
  }
  customKeys->Add(&names);
  // Names the class does not know are removed. The loop runs backwards because each deletion
  // shifts the names after it.
  for (Integer i = names.Count() - 1; i >= 0; --i) {
    PZtBusinessKeyDescRecord desc = nullptr;
    if (!structure->FindDesc(names.Strings(i), desc)) names.Delete(i);
  }
  if (names.IndexOf(defaultKey) < 0) {
    PZtBusinessKeyDescRecord desc = nullptr;
    if (structure->FindDesc(defaultKey, desc)) names.Add(defaultKey);
  }
  CfxKeysDefinitionFunc::SetKeys(fKeysDefinition.get(), clsid, &names, fObjectSpace.get());
  TZtKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
  // The caller's default key may have no place in the definition. It is then replaced by the first
  // key that is not internal, and stays unchanged when there is none.
  if (keys->IndexOfName(defaultKey) < 0) {
    for (Integer i = 0; i < keys->Count(); ++i) {
      const TZtBusinessKeyDescRecord key = keys->GetItem(i);
      if (!key.Flags.Contains(kfInternal)) {
        defaultKey = key.Name();
        break;
      }
    }
  }
}

// --- indexes ----------------------------------------------------------------------

void TZtMonikerPackage::CheckIndex(Integer index) {
  // The state is tested before the range, so a package without indexes reports just that for any
  // number.
  if (!fIndexed) RaisePackageError(ZtErrDataPackageNotIndexed, SZtDataPackageNotIndexed);
  if (index < 0 || index >= IndexCount())
    throw ZtError::CreateFmt(ZtErrDataPackageInvalidIndex, SZtDataPackageInvalidIndex, esFatal, {index});
}

TZtPackageIndex* TZtMonikerPackage::GetIndex(Integer index) {
  CheckIndex(index);
  TZtPackageIndex* result = fIndexesList[size_t(index)].second.get();
  // Fetching an index builds it when needed, so this call can take long and can raise, for
  // instance on duplicate values in a unique key.
  result->SetActive(true);
  return result;
}

TZtPackageIndex* TZtMonikerPackage::IndexByName(StringView indexName) {
  // Unlike GetIndex, the index is returned as it stands and may be inactive.
  CheckIndex(0);
  for (auto& entry : fIndexesList)
    if (SameText(entry.first, indexName)) return entry.second.get();
  ZT_ASSERT_MSG(false, u"The package has no index of that name");
  return nullptr;
}

Integer TZtMonikerPackage::GetIndexByKeyIndex(Integer keyIndex) {
  CheckIndex(0);
  // The search starts at 1 because position 0 is the OID index. Key 0 is therefore found under key
  // index 1.
  for (Integer i = 1; i < IndexCount(); ++i)
    if (fIndexesList[size_t(i)].second->KeyIndex() == keyIndex + 1) return i;
  return -1;
}

Integer TZtMonikerPackage::GetIndexByExpression(StringView indexExpression) {
  const Integer keyIndex = GetKeyIndexByExpression(indexExpression);
  return keyIndex < 0 ? -1 : GetIndexByKeyIndex(keyIndex);
}

TZtPackageIndex* TZtMonikerPackage::ActiveKeyIndex(Integer keyIndex) {
  const Integer position = GetIndexByKeyIndex(keyIndex);
  // No index is built here, so changing an entry does not set off a full build. Callers test
  // fIndexed first, since the lookup raises on a package without indexes.
  if (position <= 0) return nullptr;
  TZtPackageIndex* index = fIndexesList[size_t(position)].second.get();
  return index->Active() ? index : nullptr;
}

void TZtMonikerPackage::RebuildIndexes() {
  for (auto& entry : fIndexesList) entry.second->Clear();
  if (fIndexesList.empty()) {
    // The OID index is case-sensitive and unique, while the key indexes made below ignore case and
    // are unique only where the key's flag says so.
    auto index = std::make_unique<TZtPackageIndex>(this, true);
    index->SetKeyIndex(0);
    index->SetAllowDuplicates(false);
    index->SetKeyDataType(ktASCIIString);
    fIndexesList.emplace_back(String(), std::move(index));
  }
  // Existing index objects are reused for the new definition and surplus ones dropped at the end:
  // going from 3 keys to 1 leaves 2 indexes.
  TZtKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
  for (Integer k = 0; k < keys->Count(); ++k) {
    const TZtBusinessKeyDescRecord key = keys->GetItem(k);
    const size_t position = size_t(k) + 1;
    if (position < fIndexesList.size()) {
      fIndexesList[position].first = key.Name();
      fIndexesList[position].second->SetActive(false);
    } else {
      fIndexesList.emplace_back(key.Name(), std::make_unique<TZtPackageIndex>(this, false));
    }
    TZtPackageIndex* index = fIndexesList[position].second.get();
    index->SetKeyIndex(k + 1);
    index->SetKeyDisplayName(key.DisplayName());
    index->SetAllowDuplicates(!key.Flags.Contains(kfUnique));
    index->SetKeyDataType(key.DataType);
  }
  while (fIndexesList.size() > size_t(keys->Count()) + 1) fIndexesList.pop_back();
  // The flag has to be set before GetIndex, which raises without it. Only the OID index is built
  // now; key indexes wait until GetIndex asks for them.
  fIndexed = true;
  GetIndex(0);
}

// --- copies and collections -------------------------------------------------------

TZtMonikerPackage* TZtMonikerPackage::CloneStructure() {
  auto* clone = new TZtMonikerPackage();
  clone->fObjectSpace = fObjectSpace;
  clone->fBusinessObjectCLSID = fBusinessObjectCLSID;
  clone->fMaxMonikers = fMaxMonikers;
  clone->fMinMonikers = fMinMonikers;
  // The keys definition is shared, not copied, so a change to it shows in both packages.
  clone->fKeysDefinition = fKeysDefinition;
  return clone;
}

TZtMonikerPackage* TZtMonikerPackage::Clone() {
  std::unique_ptr<TZtMonikerPackage> clone(CloneStructure());
  // Empty slots are left out, so cookies can differ: slots A, empty, C become cookies 0 and 1 in
  // the clone.
  for (Integer cookie = GetFirstCookie(); cookie >= 0; cookie = GetNextCookie(cookie)) {
    clone->fDataList.emplace_back(Item(cookie)->Clone());
    ++clone->fUsedItemCount;
  }
  // The indexes are built anew because each one points to its own package and stores that
  // package's cookies.
  if (fIndexed) clone->RebuildIndexes();
  return clone.release();
}

void TZtMonikerPackage::FillCollection(TZtCustPackageDataCollection* collection) {
  // Links are silenced so that listeners are not called for each item added. The stop is ended on
  // failure too, or the collection would stay silent.
  collection->BeginStopNotifyLinks();
  WithRollback(
      [&] {
        collection->Clear();
        for (Integer cookie = GetFirstCookie(); cookie >= 0; cookie = GetNextCookie(cookie))
          collection->AddCookie(cookie);
      },
      [&] { collection->EndStopNotifyLinks(); });
  collection->EndStopNotifyLinks();
}

// --- wait window ------------------------------------------------------------------

void TZtMonikerPackage::WaitWinStart(StringView text) {
  // A package without a wait window works the same; the wait calls then do nothing.
  if (fWaitWin) fWaitWin->Start(Format(SZtDataPackageCaption, {fDescription}), text, 0, 0);
}

void TZtMonikerPackage::WaitWinStart(StringView text, const TVarRecs& params) { WaitWinStart(Format(text, params)); }

void TZtMonikerPackage::WaitWinChangeText(StringView text) {
  if (fWaitWin) fWaitWin->SetText(text);
}

void TZtMonikerPackage::WaitWinChangeText(StringView text, const TVarRecs& params) {
  WaitWinChangeText(Format(text, params));
}

void TZtMonikerPackage::WaitWinStop() {
  if (fWaitWin) fWaitWin->Stop(100);
}

// ---------------------------------------------------------------------------
// TZtMonikerPackageData

TZtMonikerPackage* TZtMonikerPackageData::Package() const {
  IZtCustomDataCollection* collection = Collection();
  // An item outside a collection has no package and gets null, which callers test for. A
  // collection whose data is something else is an error.
  if (!collection) return nullptr;
  TObject* pointer = collection->GetDataPointer();
  auto* package = dynamic_cast<TZtMonikerPackage*>(pointer);
  if (!package) throw EInvalidCast(u"The collection's data is no moniker package");
  return package;
}

void TZtMonikerPackageData::SetCookie(Integer value) {
  if (value == fCookie) return;
  fCookie = value;
  // The item's key is read through the cookie, so another cookie counts as a changed key.
  NotifyCollection(deChangeKey);
}

String TZtMonikerPackageData::GetKey() {
  IZtCustomDataCollection* collection = Collection();
  if (!collection) return String();
  const Integer order = collection->GetOrder();
  // Order 0 or below sorts by OID and order n by key n - 1, matching the numbering of the
  // package's indexes.
  if (order <= 0) return Package()->GetOID(fCookie);
  return Package()->GetKey(fCookie, order - 1);
}

String TZtMonikerPackageData::GetGroupKey() {
  IZtCustomDataCollection* collection = Collection();
  if (!collection || !collection->GetGrouped()) return String();
  try {
    return Package()->GetKeyByName(collection->GetGroupKeyName(), fCookie);
  } catch (const Exception&) {
    // An unknown group key or a failed read puts the item under an empty group instead of stopping
    // the display.
    return String();
  }
}

void TZtMonikerPackageData::Save() {
  TZtMonikerData::Save();
  if (TZtMonikerPackage* package = Package()) {
    IPtr<IZtBusinessMoniker> moniker = GetMoniker();
    // The OID is read back after the base Save, and an equal one changes nothing. When it differs,
    // SetOID drops the package's reference, and the local one keeps the moniker alive.
    if (moniker) package->SetOID(fCookie, moniker->GetOID());
  }
}

String TZtMonikerPackageData::GetAdditionalKey(Integer index) {
  TZtMonikerPackage* package = Package();
  return package ? package->GetKey(fCookie, index) : String();
}

String TZtMonikerPackageData::GetAdditionalKeyByName(StringView name) {
  TZtMonikerPackage* package = Package();
  return package ? package->GetKeyByName(name, fCookie) : String();
}

String TZtMonikerPackageData::GetAdditionalKeyByExpression(StringView expression) {
  TZtMonikerPackage* package = Package();
  return package ? package->GetKeyByExpression(expression, fCookie) : String();
}

IPtr<IZtBusinessMoniker> TZtMonikerPackageData::GetMoniker() {
  TZtMonikerPackage* package = Package();
  if (!package) return nullptr;
  IPtr<IZtBusinessMoniker> moniker = package->GetMoniker(fCookie);
  if (!fAlreadyCalledConnectToExternalLoadCache && moniker) ConnectToExternalLoadCache(moniker.get());
  return moniker;
}

void TZtMonikerPackageData::ConnectToExternalLoadCache(IZtBusinessMoniker* moniker) {
  // The flag is set before the checks, so an attempt that connects nothing is not repeated on each
  // GetMoniker.
  fAlreadyCalledConnectToExternalLoadCache = true;
  IPtr<IZtExternalLoadCache> external;
  // A moniker that already has a load cache keeps it.
  if (!Supports(moniker, external) || external->GetExternalLoadCache()) return;
  IZtCustomDataCollection* collection = Collection();
  auto* dataSet = collection ? dynamic_cast<TZtCommonDataSet*>(collection->GetDataset()) : nullptr;
  if (dataSet && dataSet->LoadCache()) external->SetExternalLoadCache(dataSet->ExternalLoadCache().get());
}

String TZtMonikerPackageData::GetMonikerOID() {
  if (!Collection()) return String();
  return Package()->GetOID(fCookie);
}

bool TZtMonikerPackageData::HasMoniker() {
  if (!Collection()) return false;
  // The entry is asked directly because GetMoniker would create the moniker that is being asked
  // about.
  return Package()->Item(fCookie)->Moniker() != nullptr;
}

void TZtMonikerPackageData::DataChanged() {
  TZtMonikerPackage* package = Package();
  if (!package) return;
  // Both keys are read before the package computes them again, to be compared afterwards. At most
  // one notice is sent, and a changed key goes before a changed group key.
  const String key = Key();
  const String groupKey = GroupKey();
  package->PopulateKeys(fCookie, false);
  if (Key() != key)
    NotifyCollection(deChangeKey);
  else if (GroupKey() != groupKey)
    NotifyCollection(deChangeGroupKey);
}

// ---------------------------------------------------------------------------
// TZtCustPackageDataCollection

Integer TZtCustPackageDataCollection::AddCookie(Integer cookie) {
  TZtDataItem* item = CreateDataItem();
  ZT_ASSERT_MSG(item != nullptr, u"The package collection makes no items");
  auto* data = dynamic_cast<TZtMonikerPackageData*>(item);
  if (!data) {
    // The item has not joined the collection yet, so it must be deleted here.
    delete item;
    throw EInvalidCast(u"The package collection's item is no package data item");
  }
  // The cookie is set before AddItem, so the item already knows its entry when it joins.
  data->SetCookie(cookie);
  return AddItem(data);
}

TZtDataItem* TZtCustPackageDataCollection::FindDataItem(Integer cookie) {
  // Items are searched one by one, so the cost grows with the collection. An item of another type
  // is skipped here, while GetPackageData raises for it.
  for (Integer i = 0; i < Count(); ++i) {
    auto* data = dynamic_cast<TZtMonikerPackageData*>(GetItem(i));
    if (data && data->Cookie() == cookie) return data;
  }
  return nullptr;
}

TZtMonikerPackageData* TZtCustPackageDataCollection::GetPackageData(Integer index) {
  auto* data = dynamic_cast<TZtMonikerPackageData*>(GetItem(index));
  if (!data) throw EInvalidCast(u"The item is no package data item");
  return data;
}

bool TZtCustPackageDataCollection::NeedPrefetch(Integer item, TZtPrefetchDirection) {
  vcl::TDataSet* dataSet = Dataset();
  // A data set being destroyed needs no data, and going on would create monikers for it.
  if (dataSet && dataSet->ComponentState().Contains(vcl::csDestroying)) return false;
  IPtr<IZtBusinessMoniker> moniker = GetPackageData(item)->GetMoniker();
  // Only a moniker with neither a business object bound to it nor entity values loaded is worth a
  // query.
  return moniker && !moniker->GetBinded() && !moniker->GetEntityValues();
}

void TZtCustPackageDataCollection::DoPrefetch(const std::vector<TZtDataItem*>& items) {
  ZT_ASSERT(!items.empty());
  vcl::TDataSet* dataSet = Dataset();
  ZT_ASSERT(dataSet != nullptr);
  std::vector<TZtMonikerData*> data;
  data.reserve(items.size());
  // All items are cast before anything is loaded, so an item of the wrong type raises without half
  // the page being filled.
  for (TZtDataItem* item : items) {
    auto* d = dynamic_cast<TZtMonikerData*>(item);
    if (!d) throw EInvalidCast(u"The item is no package data item");
    data.push_back(d);
  }
  // The first item's class stands for the whole page.
  const TGUID clsid = data.front()->GetMoniker()->GetCLSID();
  std::vector<String> names;
  // The data set's field names decide what is loaded.
  for (vcl::TField* field : *dataSet->Fields()) names.push_back(field->FieldName());
  const IPtr<IZtEntityCache> cache = CFxDictionaryFactory<String, IPtr<IEntityValues>>::New();
  const IPtr<IZtObjectSpace> objectSpace = IntfCast<IZtObjectSpaceKeeper>(dataSet)->GetObjectSpace();
  // Every item asks for the same fields of the same class: one query serves
  // them all.
  const IPtr<IEntityQuery> query = EntityQuery::Prepare(objectSpace.get(), clsid, TVec<String>::FromArray(names));
  std::vector<TOp<IPtr<IEntityValues>>> ops;
  ops.reserve(items.size());
  for (TZtDataItem* item : items) ops.push_back(Op::LoadEntity(objectSpace.get(), query.get(), item->ID(), cache.get()));
  const TVec<IPtr<IEntityValues>> values =
      Run::Ops<IPtr<IEntityValues>>(objectSpace.get(), TVec<TOp<IPtr<IEntityValues>>>::FromArray(std::move(ops)));
  // The operations were added in item order, so value i belongs to item i. Once set, the values
  // make NeedPrefetch answer False for these items.
  for (size_t i = 0; i < data.size(); ++i) data[i]->GetMoniker()->SetEntityValues(values[Integer(i)].get());
}

}  // namespace zt
