// Business-object structures and the structure manager.
#include "base/lib/Core/uStructures.h"

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr Integer kLastExtraFieldCode = 999999;
constexpr Integer kLinkSize = 10;  // a link holds an OID

// Both ends of the range count as extra fields. IndexField and UnregisterField must use the same
// test, or fExtraFieldCount drifts.
bool IsExtraFieldCode(Integer code) {
  return code >= ZtFirstUserFieldCode && code <= kLastExtraFieldCode;
}

// Names are upper-cased before they enter or are looked up in fFieldNames and fKeyNames, which
// makes them case-insensitive. Code touching these maps has to go through this function.
String NameKey(StringView name) { return CFxString::Upper(name); }

[[noreturn]] void RaiseStructureIndexError(Integer index) {
  throw EListError(Format(SListIndexError, {index}));
}

[[noreturn]] void RaiseFieldError(Integer code, const char16_t* message, const String& argument) {
  throw ZtError::CreateFmt(code, message, esFatal, {argument});
}

// True for names starting with U_, S_, Y_ or X_. The test is case-sensitive and the two characters
// alone suffice: "U_" and "X_Note" match, "u_Note" does not.
bool HasUserPrefix(StringView name) {
  if (name.size() < 2 || name[1] != u'_') return false;
  const Char c = name[0];
  return c == u'U' || c == u'S' || c == u'Y' || c == u'X';
}

// The pattern for a field that brings none of its own; types not listed here get one that matches
// every character.
const char16_t* DefaultValidChars(TZtDataType type) {
  switch (type) {
    case dtString:
    case dtBoolean:
      return u".";
    case dtSmallint:
    case dtWord:
      return u"[0-9]";
    case dtInteger:
      return u"[0-9+-]";
    case dtFloat:
    case dtCurrency:
    case dtBCD:
      return u"[0-9+-.,]";
    case dtDate:
    case dtTime:
    case dtDateTime:
      return u"[0-9/.]";
    default:
      return u"[\\w\\W]";
  }
}

bool IsRightJustified(TZtDataType type) {
  switch (type) {
    case dtSmallint:
    case dtInteger:
    case dtWord:
    case dtFloat:
    case dtCurrency:
    case dtBCD:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtStructure

TZtStructure::TZtStructure() : fSettings(ZRLFormatSettings::New()) {}

// The prefixes are reserved for fields with codes from ZtFirstUserFieldCode up; a lower code with
// such a name is refused.
void TZtStructure::CheckFieldName(const TZtBusinessFieldDescRecord& desc) {
  if (desc.Code < ZtFirstUserFieldCode && HasUserPrefix(desc.Name))
    RaiseFieldError(ZtErrUserPrefixOnFixedField, SZtUserPrefixOnFixedField, u"Name=" + desc.Name);
}

// Checks a description and fills in what it leaves open, working on its own copy. It does not
// index the field: the caller passes the result to IndexField, so a refused description leaves the
// lists and indexes as they were.
TZtStructure::TFieldRef TZtStructure::CompleteField(TZtBusinessFieldDescRecord desc) {
  CheckFieldName(desc);
  // Codes are compared only until AddField or AddKey lowers fHasUniqueCodes; names must be unique
  // in both states.
  if (fHasUniqueCodes && fFieldCodes.contains(desc.Code))
    RaiseFieldError(ZtErrDuplicateFieldCode, SZtDuplicateFieldCode, u"Code=" + IntToStr(desc.Code));
  if (fFieldNames.contains(NameKey(desc.Name)))
    RaiseFieldError(ZtErrDuplicateFieldName, SZtDuplicateFieldName, u"Name=" + desc.Name);

  // Only a string may keep the size -1; other types get 1 here, which the branches below may still
  // replace.
  if (desc.DataType != dtString && desc.Size == -1) desc.Size = 1;
  if (desc.Kind.Contains(fkObjectLink) || desc.Kind.Contains(fkObjectCollection)) {
    if (desc.CLSID.IsNull())
      RaiseFieldError(ZtErrLinkWithoutClass, SZtLinkWithoutClass, u"Code=" + IntToStr(desc.Code));
    // A link is stored as the text of an OID, so the type, size and width given by the caller are
    // overwritten.
    desc.DataType = dtString;
    desc.Size = kLinkSize;
    desc.DisplayWidth = kLinkSize;
  } else {
    // A class id has meaning only for links and collections, so one given with a plain field is
    // dropped.
    desc.CLSID = TGUID{};
    switch (desc.DataType) {
      case dtBoolean:
        desc.Size = 1;
        desc.DisplayWidth = 1;
        break;
      case dtDate:
      case dtTime:
      case dtDateTime:
        // The size follows the length of the short date format in the settings: "dd.mm.yyyy" gives
        // 10.
        desc.Size = Integer(fSettings.ShortDateFormat.size());
        desc.DisplayWidth = desc.Size;
        break;
      case dtBlob:
      case dtMemo:
        desc.Size = 0;
        desc.DisplayWidth = 0;
        break;
      default:
        break;
    }
  }
  // The remaining defaults come last because they depend on the final type. A link described as
  // dtInteger is dtString by now, so with no alignment or pattern of its own it is aligned left
  // and gets ".".
  if (desc.DisplayFormat() == ZtDefaultDisplayFormat) desc.InitDefaultDisplayFormat(fSettings);
  if (desc.Alignment == faDefault)
    desc.Alignment = IsRightJustified(desc.DataType) ? faRightJustify : faLeftJustify;
  if (desc.ValidChars.empty()) desc.ValidChars = DefaultValidChars(desc.DataType);
  return std::make_shared<const TZtBusinessFieldDescRecord>(std::move(desc));
}

// Appends a finished field and returns its position. It makes no checks, which lets registration,
// AddField and clones share it; the descriptor is held by shared pointer and may belong to several
// structures at once.
Integer TZtStructure::IndexField(TFieldRef field) {
  const Integer index = Integer(fFieldDescriptors.size());
  const Integer code = field->Code;
  String key = NameKey(field->Name);
  fFieldDescriptors.push_back(field);
  // Each index keeps the first field of a code or name: codes repeat after
  // the clone services, and both indexes are rebuilt so after a removal.
  fFieldCodes.try_emplace(code, index);
  fFieldNames.try_emplace(std::move(key), index);
  if (field->Kind.Contains(fkHistory)) fHasHistoryField = true;
  if (IsExtraFieldCode(code)) ++fExtraFieldCount;
  return index;
}

void TZtStructure::RegisterField(const TZtBusinessFieldDescRecord& desc) {
  IndexField(CompleteField(desc));
}

// The indexes hold positions, and a removal moves every later field down by one. With codes 5, 7,
// 5, removing the first leaves 7 at position 0 and 5 at position 1, so the second field with code
// 5 is now the one found.
void TZtStructure::RebuildFieldIndexes() {
  fFieldCodes.clear();
  fFieldNames.clear();
  for (Integer i = 0; i < Integer(fFieldDescriptors.size()); ++i) {
    const auto& field = fFieldDescriptors[size_t(i)];
    fFieldCodes.try_emplace(field->Code, i);
    fFieldNames.try_emplace(NameKey(field->Name), i);
  }
}

// An unknown code is ignored. Where a code repeats, only the field the index points to, the first
// one, is removed.
void TZtStructure::UnregisterField(Integer code) {
  const auto found = fFieldCodes.find(code);
  if (found == fFieldCodes.end()) return;
  const size_t index = size_t(found->second);
  if (IsExtraFieldCode(code)) --fExtraFieldCount;
  fFieldDescriptors.erase(fFieldDescriptors.begin() + std::ptrdiff_t(index));
  RebuildFieldIndexes();
}

void TZtStructure::CheckDuplicateKey(const TZtBusinessKeyDescRecord& desc) {
  if (fKeyNames.contains(NameKey(desc.Name())))
    throw ZtHiddenError::CreateFmt(ZtErrDuplicateKey, SZtDuplicateKey, esFatal,
                                   {u"Name=" + desc.Name()});
}

// A key either takes part in SQL, and then its name must be valid there, or carries
// kfNoSQLFragment, and then both its map and its SQL text must be empty.
void TZtStructure::CheckKey(const TZtBusinessKeyDescRecord& desc) {
  if (!desc.Flags.Contains(kfNoSQLFragment)) {
    if (!CFxStructure::ValidateNameForSQL(desc.Name()))
      throw EZtInvalidKeyName(Format(SZtInvalidKeyName, {desc.Name()}));
  } else if (!desc.Map.Empty() || !desc.SQL().empty()) {
    throw EZtInvalidKeyStructure(Format(SZtInvalidKeyStructure, {desc.Name()}));
  }
}

Integer TZtStructure::IndexKey(TKeyRef key) {
  const Integer index = Integer(fKeyDescriptors.size());
  // The name is taken before the next line moves the pointer away; afterwards key is null.
  String name = NameKey(key->Name());
  fKeyDescriptors.push_back(std::move(key));
  fKeyNames.try_emplace(std::move(name), index);
  return index;
}

void TZtStructure::RebuildKeyIndex() {
  fKeyNames.clear();
  for (Integer i = 0; i < Integer(fKeyDescriptors.size()); ++i)
    fKeyNames.try_emplace(NameKey(fKeyDescriptors[size_t(i)]->Name()), i);
}

void TZtStructure::RegisterKey(const TZtBusinessKeyDescRecord& desc) {
  CheckDuplicateKey(desc);
  CheckKey(desc);
  IndexKey(std::make_shared<const TZtBusinessKeyDescRecord>(desc));
}

// Only a repeated name gives false; an invalid key still raises. The name is looked up first, so
// an invalid key whose name is already taken gives false as well.
bool TZtStructure::TryRegisterKey(const TZtBusinessKeyDescRecord& desc) {
  if (fKeyNames.contains(NameKey(desc.Name()))) return false;
  CheckKey(desc);
  IndexKey(std::make_shared<const TZtBusinessKeyDescRecord>(desc));
  return true;
}

// An unknown name is ignored; after a removal the positions behind it shift, hence the rebuild.
void TZtStructure::UnregisterKey(const String& keyName) {
  const auto found = fKeyNames.find(NameKey(keyName));
  if (found == fKeyNames.end()) return;
  fKeyDescriptors.erase(fKeyDescriptors.begin() + std::ptrdiff_t(found->second));
  RebuildKeyIndex();
}

// --- look-ups

bool TZtStructure::FindCode(StringView name, Integer& code) {
  const auto found = fFieldNames.find(NameKey(name));
  if (found == fFieldNames.end()) return false;
  code = fFieldDescriptors[size_t(found->second)]->Code;
  return true;
}

// The pointer handed out is borrowed. It stays valid while this structure, or a clone sharing the
// descriptor, holds the field, so it must not be kept across UnregisterField or Clear. When the
// name is unknown, desc is left untouched.
bool TZtStructure::FindDescByName(StringView name, PZtBusinessFieldDescRecord& desc) {
  const auto found = fFieldNames.find(NameKey(name));
  if (found == fFieldNames.end()) return false;
  desc = fFieldDescriptors[size_t(found->second)].get();
  return true;
}

bool TZtStructure::FindDesc(Integer code, PZtBusinessFieldDescRecord& desc) {
  const auto found = fFieldCodes.find(code);
  if (found == fFieldCodes.end()) return false;
  desc = fFieldDescriptors[size_t(found->second)].get();
  return true;
}

bool TZtStructure::HasField(Integer code) { return fFieldCodes.contains(code); }

PZtBusinessFieldDescRecord TZtStructure::FieldDesc(Integer index) {
  if (index < 0 || index >= FieldCount()) RaiseStructureIndexError(index);
  return fFieldDescriptors[size_t(index)].get();
}

void TZtStructure::FillFieldNames(rtl::TStrings* list, bool additive) {
  if (!additive) list->Clear();
  for (const auto& field : fFieldDescriptors) list->Add(field->Name);
}

// Returns copies, which stay usable after the structure changes, unlike the pointers from FindDesc
// and FieldDesc.
TZtBusinessFieldDescArray TZtStructure::CreateArray() {
  TZtBusinessFieldDescArray result;
  result.reserve(fFieldDescriptors.size());
  for (const auto& field : fFieldDescriptors) result.push_back(*field);
  return result;
}

bool TZtStructure::FindDesc(StringView name, PZtBusinessKeyDescRecord& desc) {
  Integer index;
  if (!IndexOfName(name, index)) return false;
  desc = fKeyDescriptors[size_t(index)].get();
  return true;
}

bool TZtStructure::IndexOfName(StringView name, Integer& index) {
  const auto found = fKeyNames.find(NameKey(name));
  if (found == fKeyNames.end()) return false;
  index = found->second;
  return true;
}

IPtr<IZtKeysStructure> TZtStructure::Clone() {
  ZT_ASSERT_MSG(false, u"Clone of a keys structure is not supported");
  return nullptr;
}

PZtBusinessKeyDescRecord TZtStructure::KeyDesc(Integer index) {
  if (index < 0 || index >= KeyCount()) RaiseStructureIndexError(index);
  return fKeyDescriptors[size_t(index)].get();
}

void TZtStructure::FillKeyNames(rtl::TStrings* list, bool additive) {
  if (!additive) list->Clear();
  for (const auto& key : fKeyDescriptors) list->Add(key->Name());
}

// --- clones

void TZtStructure::TakeFieldsOf(TZtStructure& source, const TZtStructureCloneRecord& filter) {
  // The clone takes the same descriptor objects in the same order. They are const and already went
  // through CompleteField, so neither copying nor checking is needed; positions are numbered anew,
  // counting accepted fields only.
  for (const auto& field : source.fFieldDescriptors)
    if (filter.Accepts(*field)) IndexField(field);
}

IPtr<IZtFieldsStructure> TZtStructure::CreateClone(const TZtStructureCloneRecord& filter,
                                                   String& key, bool& isNew) {
  // The clone is given a reference to its source, so a structure that also stores its clones forms
  // a cycle that has to be broken explicitly.
  auto* clone = NewObject<TZtClonedStructure>(IPtr<IZtStructure>(static_cast<IZtStructure*>(this)));
  // The smart pointer takes over the clone before it is filled, so an exception from TakeFieldsOf
  // frees it.
  IPtr<IZtFieldsStructure> result(static_cast<IZtFieldsStructure*>(clone));
  clone->TakeFieldsOf(*this, filter);
  isNew = true;
  return result;
}

// The fixed frame of cloning: CreateClone, which may be overridden, either finds an existing clone
// or builds one and reports which through isNew, and AfterClone then gets the chance to store it
// under the key.
IPtr<IZtFieldsStructure> TZtStructure::Clone(const TZtStructureCloneRecord& filter) {
  String key;
  bool isNew = false;
  IPtr<IZtFieldsStructure> clone = CreateClone(filter, key, isNew);
  AfterClone(clone.get(), key, isNew, filter);
  return clone;
}

// --- clone services

Integer TZtStructure::AddField(const TZtBusinessFieldDescRecord& desc, StringView newName) {
  // Has to come before CompleteField, which would otherwise refuse a code that is already present.
  // Adding a field again with the same code therefore works, provided newName gives it a name not
  // yet used; look-ups by code keep finding the first.
  fHasUniqueCodes = false;
  fCloned = true;
  TZtBusinessFieldDescRecord copy = desc;
  if (!newName.empty()) copy.Name = String(newName);
  return IndexField(CompleteField(std::move(copy)));
}

// A field that is refused, for instance for a repeated name, raises in the middle of the loop, and
// the fields added before it stay.
void TZtStructure::AddFieldsOf(IZtFieldsStructure* source) {
  const Integer count = source->GetCount();
  for (Integer i = 0; i < count; ++i) AddField(*source->GetDesc(i), u"");
}

bool TZtStructure::AddFieldOf(IZtFieldsStructure* source, StringView name, StringView newName) {
  PZtBusinessFieldDescRecord found = nullptr;
  if (!source->FindDescByName(name, found)) return false;
  // A copy: the source may be this structure.
  const TZtBusinessFieldDescRecord copy = *found;
  AddField(copy, newName);
  return true;
}

void TZtStructure::AddFieldsFromArray(const TZtBusinessFieldDescArray& items) {
  for (const auto& item : items) AddField(item, u"");
}

Integer TZtStructure::AddKey(const TZtBusinessKeyDescRecord& desc) {
  // The same flags as in AddField, so from here on field codes may repeat too.
  fHasUniqueCodes = false;
  fCloned = true;
  CheckDuplicateKey(desc);
  return IndexKey(std::make_shared<const TZtBusinessKeyDescRecord>(desc));
}

bool TZtStructure::AddKeyOf(IZtKeysStructure* source, StringView name) {
  PZtBusinessKeyDescRecord found = nullptr;
  if (!source->FindDesc(name, found)) return false;
  const TZtBusinessKeyDescRecord copy = *found;
  AddKey(copy);
  return true;
}

// When the source is a TZtStructure underneath, its key descriptors are shared; through the bare
// interface each description is copied.
void TZtStructure::AddKeysOf(IZtKeysStructure* source) {
  std::vector<TKeyRef> keys;
  TZtStructure* own = nullptr;
  if (IPtr<IZtInstance> instance; Supports(source, instance))
    own = dynamic_cast<TZtStructure*>(instance->GetInstance());
  if (own) {
    // Works on a copy of the list, because the source may be this structure, whose own list grows
    // in the loop below.
    keys = own->fKeyDescriptors;
  } else {
    const Integer count = source->GetCount();
    for (Integer i = 0; i < count; ++i)
      keys.push_back(std::make_shared<const TZtBusinessKeyDescRecord>(*source->GetDesc(i)));
  }
  for (auto& key : keys) IndexKey(std::move(key));
}

// Drops fields and keys together with what was derived from them, and turns the check for unique
// codes on again. Descriptors shared with clones live on in those clones.
void TZtStructure::Clear() {
  fFieldDescriptors.clear();
  fExtraFieldCount = 0;
  fFieldCodes.clear();
  fFieldNames.clear();
  fKeyDescriptors.clear();
  fKeyNames.clear();
  fCloned = false;
  fHasUniqueCodes = true;
  fHasHistoryField = false;
}

// ---------------------------------------------------------------------------
// TZtManagerStructure

TZtManagerStructure::TZtManagerStructure(String packedClsid)
    : fStructureClsid(std::move(packedClsid)) {}

TZtManagerStructure::~TZtManagerStructure() {
  std::vector<TClone> clones;
  {
    std::lock_guard lock(fClonesLock);
    clones.swap(fFldsClonedStructures);
  }
}

// Mixes the 16 bytes of the four values, lowest byte first: h is rotated left by 2 bits and XORed
// with the next byte. A first value of 1 gives 1, 4, 16 and 64 over its four bytes. Different
// filters can share a hash, so it only narrows the search.
String TZtManagerStructure::FilterHash(const TZtStructureCloneRecord& filter) {
  const std::uint32_t values[4] = {filter.IncludedKinds.Bits(), filter.ExcludedKinds.Bits(),
                                   std::uint32_t(filter.FldCodes.FromCode),
                                   std::uint32_t(filter.FldCodes.ToCode)};
  std::uint32_t h = 0;
  for (std::uint32_t v : values)
    for (int byte = 0; byte < 4; ++byte) h = ((h << 2) | (h >> 30)) ^ ((v >> (8 * byte)) & 0xFF);
  // The conversion to a signed integer can make the text negative, which does no harm in a key
  // that is only compared.
  return IntToStr(Integer(h));
}

// The lock spans the search, the building and the storing, so two threads asking for the same
// filter get one clone. CreateClone and AfterClone run inside it and rely on it being held.
IPtr<IZtFieldsStructure> TZtManagerStructure::Clone(const TZtStructureCloneRecord& filter) {
  std::lock_guard lock(fClonesLock);
  return TZtStructure::Clone(filter);
}

IPtr<IZtFieldsStructure> TZtManagerStructure::CreateClone(const TZtStructureCloneRecord& filter,
                                                          String& key, bool& isNew) {
  // Set on both paths, since AfterClone stores a new clone under this key.
  key = FilterHash(filter);
  // Equal hashes of different filters are told apart by the filter itself.
  for (const TClone& entry : fFldsClonedStructures)
    if (entry.Key == key && entry.Filter == filter) {
      isNew = false;
      // Callers with equal filters receive the same object, not separate copies.
      return entry.Structure;
    }
  return TZtStructure::CreateClone(filter, key, isNew);
}

void TZtManagerStructure::AfterClone(IZtFieldsStructure* clone, const String& key, bool isNew,
                                     const TZtStructureCloneRecord& filter) {
  if (isNew) fFldsClonedStructures.push_back({key, filter, IPtr<IZtFieldsStructure>(clone)});
}

// Stored clones and this structure hold each other, so the reference count cannot reach zero until
// this has run. The list is swapped out under the lock and destroyed at the end of the method.
void TZtManagerStructure::ReleaseClones() {
  std::vector<TClone> clones;
  {
    std::lock_guard lock(fClonesLock);
    clones.swap(fFldsClonedStructures);
  }
  // The clones go after the lock: each releases this structure.
}

void TZtManagerStructure::Clear() {
  TZtStructure::Clear();
  ReleaseClones();
}

// ---------------------------------------------------------------------------
// TZtCustStructureManager

TZtCustStructureManager::TZtCustStructureManager()
    : fStructureList(std::make_unique<TZtSortedInterfaceList>(dupError)) {}

// Breaks the cycles between structures and their stored clones; merely dropping the list would
// leave both sides alive.
TZtCustStructureManager::~TZtCustStructureManager() {
  for (Integer i = 0; i < fStructureList->Count(); ++i)
    ReleaseAndClear(fStructureList->GetObject(i).get());
  // The null structure's clones would otherwise keep it alive.
  if (IPtr<IZtManagerStructure> null; Supports(fNullStructure, null)) null->ReleaseClones();
}

// On success the caller owns the reference that QueryInterface put into obj. A null structure
// fails the assertion like one that lacks the interface.
void TZtCustStructureManager::QueryRequired(IInterface* structure, const TGUID& iid, void** obj) {
  *obj = nullptr;
  const bool supported = structure && structure->QueryInterface(iid, obj) == S_OK;
  ZT_ASSERT_MSG(supported, u"The structure does not support " + iid.ToString());
}

// Objects without IZtManagerStructure are left alone.
void TZtCustStructureManager::ReleaseAndClear(IInterface* structure) {
  if (IPtr<IZtManagerStructure> managed; Supports(structure, managed)) {
    managed->ReleaseClones();
    managed->Clear();
  }
}

void TZtCustStructureManager::GetStructure(const TGUID& clsid, const TGUID& iid, void** obj) {
  GetStructure(ZRLGuid::Pack(clsid), iid, obj);
}

// The usual case, a structure that already exists, needs the read lock only. Otherwise the write
// lock is taken and the missing structure is created.
void TZtCustStructureManager::GetStructure(StringView packedClsid, const TGUID& iid, void** obj) {
  if (TryGetStructure(packedClsid, iid, obj)) {
    // The structure exists but lacks the interface; the null argument makes the assertion report
    // it.
    if (!*obj) QueryRequired(nullptr, iid, obj);
    return;
  }
  const String id(packedClsid);
  IPtr<IInterface> structure;
  {
    TWriteLock lock(fMREW);
    // Looked up again, because another thread may have added the structure between the release of
    // the read lock and the taking of the write lock.
    structure = fStructureList->FindObject(id);
    if (!structure) {
      IPtr<IInterface> created = CreateStructure(id);
      // The interface is asked for before the structure enters the list, so if this raises,
      // nothing has been added.
      QueryRequired(created.get(), iid, obj);
      fStructureList->Add(id, created.get());
      return;
    }
  }
  QueryRequired(structure.get(), iid, obj);
}

bool TZtCustStructureManager::TryGetStructure(const TGUID& clsid, const TGUID& iid, void** obj) {
  return TryGetStructure(ZRLGuid::Pack(clsid), iid, obj);
}

// The result tells whether the structure exists, not whether it supports iid: true with a null obj
// means that it lacks the interface, so callers have to look at both.
bool TZtCustStructureManager::TryGetStructure(StringView packedClsid, const TGUID& iid,
                                              void** obj) {
  *obj = nullptr;
  IPtr<IInterface> structure;
  {
    TReadLock lock(fMREW);
    // The reference taken under the lock keeps the structure alive for the query below, even if
    // RemoveStructure runs in between.
    structure = fStructureList->FindObject(String(packedClsid));
  }
  if (!structure) return false;
  if (structure->QueryInterface(iid, obj) != S_OK) *obj = nullptr;
  return true;
}

// Each call makes a separate structure that is not entered in the list, so it lives only as long
// as its callers hold it.
void TZtCustStructureManager::NewStructure(const TGUID& iid, void** obj) {
  IPtr<IInterface> structure(static_cast<IZtStructure*>(NewObject<TZtNewStructure>()));
  QueryRequired(structure.get(), iid, obj);
}

// The null structure is made on first request and kept outside the list, which is why the
// destructor handles it separately. The write lock is needed because the call may assign the
// field.
void TZtCustStructureManager::NullStructure(const TGUID& iid, void** obj) {
  IPtr<IInterface> structure;
  {
    TWriteLock lock(fMREW);
    if (!fNullStructure) fNullStructure = CreateStructure(ZRLGuid::NullPacked());
    structure = fNullStructure;
  }
  QueryRequired(structure.get(), iid, obj);
}

// The caller must hold the write lock. The structure found, or null, is returned so that the
// caller can decide when its reference goes.
IPtr<IInterface> TZtCustStructureManager::ClearLocked(const String& packedClsid) {
  IPtr<IInterface> structure = fStructureList->FindObject(packedClsid);
  ReleaseAndClear(structure.get());
  return structure;
}

void TZtCustStructureManager::ClearStructure(const TGUID& clsid) {
  // Declared before the lock and therefore destroyed after it, so a last release of the structure
  // happens outside the lock.
  IPtr<IInterface> structure;
  TWriteLock lock(fMREW);
  structure = ClearLocked(ZRLGuid::Pack(clsid));
}

// Unlike ClearStructure, which empties the object and keeps it listed, this also takes it off the
// list, and the next GetStructure creates another. Whoever still holds the old one is left with an
// empty structure.
void TZtCustStructureManager::RemoveStructure(const TGUID& clsid) {
  IPtr<IInterface> structure;
  TWriteLock lock(fMREW);
  const String id = ZRLGuid::Pack(clsid);
  structure = ClearLocked(id);
  if (structure) fStructureList->Delete(id);
}

// ---------------------------------------------------------------------------
// TZtStructureManager

IPtr<IInterface> TZtStructureManager::CreateStructure(const String& packedClsid) {
  return IPtr<IInterface>(static_cast<IZtStructure*>(NewObject<TZtManagerStructure>(packedClsid)));
}

}  // namespace zt
