// Business-object structures as seen by their users: the catalogue of the
// fields and keys of one business class, the services that build clones and
// the structure manager that keeps one registered structure per class id.
// The implementation is uStructures.h; the process-wide manager is reached
// through iStructureManagerACe.h.
//
// Records handed out by a structure (`GetDesc`, `FindDesc`, ...) are
// read-only and stay valid while the structure that handed them out, or any
// structure that shares them, lives; clearing a structure does not free the
// records its clones and copies still use.
//
// Registration errors (`IZtStructureDefinition`): ZtError 1544 (a fixed field
// with a user prefix), 1526 (duplicate code), 1545 (duplicate name), 1532 (a
// link field without a class), ZtHiddenError 1525 (duplicate key),
// EZtInvalidKeyName and EZtInvalidKeyStructure; each leaves the structure as
// it was.
#pragma once

#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"

namespace rtl {
class TStrings;
}

namespace zt {

RTL_DECLARE_EXCEPTION(EZtStructure, Exception)
RTL_DECLARE_EXCEPTION(EZtInvalidKeyStructure, EZtStructure)
RTL_DECLARE_EXCEPTION(EZtInvalidKeyName, EZtStructure)

inline constexpr Integer ZtErrDuplicateKey = 1525;
inline constexpr Integer ZtErrDuplicateFieldCode = 1526;
inline constexpr Integer ZtErrLinkWithoutClass = 1532;
inline constexpr Integer ZtErrUserPrefixOnFixedField = 1544;
inline constexpr Integer ZtErrDuplicateFieldName = 1545;

inline constexpr char16_t SZtUserPrefixOnFixedField[] =
    u"Názov fixnej položky nesmie začínať užívateľským prefixom. Chyba nastala pri položke %s.";
inline constexpr char16_t SZtDuplicateFieldCode[] = u"Duplicitný kód položky %s";
inline constexpr char16_t SZtDuplicateFieldName[] = u"Duplicitný názov položky %s";
inline constexpr char16_t SZtLinkWithoutClass[] =
    u"Pre položku typu odkaz chýba identifikácia triedy %s";
inline constexpr char16_t SZtDuplicateKey[] = u"Duplicitný kľúč %s";
inline constexpr char16_t SZtInvalidKeyName[] =
    u"Kľúč %s nemá platný názov. Názov musí začínať písmenom alebo podtržítkom a môže obsahovať "
    u"alfanumerické znaky bez diakritiky a podtržítko.";
inline constexpr char16_t SZtInvalidKeyStructure[] =
    u"Kľúč %s je invalidný. Pokiaľ neobsahuje flag kfNoSQLFragment, musí byť SQL a Map položky "
    u"obe vyplnené, v opačnom prípade musia byť obe prázdne.";

// The half-open code range [FromCode, ToCode) of a clone; both 0 = all codes.
struct TZtStructureCloneFldCodesRecord {
  Integer FromCode = 0;
  Integer ToCode = 0;
  friend bool operator==(const TZtStructureCloneFldCodesRecord&,
                         const TZtStructureCloneFldCodesRecord&) = default;
};

// Which fields a clone takes: a field must carry all of IncludedKinds (when
// given), must not carry all of ExcludedKinds (when given) and must lie in
// FldCodes (when given). Its 16 bytes (the four numbers, little-endian) key
// the manager structure's clone cache.
struct TZtStructureCloneRecord {
  TZtBusinessFieldKinds IncludedKinds;
  TZtBusinessFieldKinds ExcludedKinds;
  TZtStructureCloneFldCodesRecord FldCodes;

  void Clear() { *this = TZtStructureCloneRecord(); }
  // Does the field pass the filter?
  bool Accepts(const TZtBusinessFieldDescRecord& field) const;
  friend bool operator==(const TZtStructureCloneRecord&, const TZtStructureCloneRecord&) = default;
};
static_assert(sizeof(TZtStructureCloneRecord) == 16);

struct IZtFieldsStructure;

struct IZtStructure : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{31D7AE8C-5738-4D5C-B3B0-2F27E3EDE573}");
  virtual bool GetCloned() = 0;
  // The packed class id of the class (empty for a stand-alone structure).
  virtual String GetClsid() = 0;
};

struct IZtStructureDefinition : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C690F76A-2C03-40B4-8C79-73D42DC369E1}");
  // Stores a completed copy of the field (the caller's record is not
  // changed). Raises 1544, 1526, 1545 or 1532.
  virtual void RegisterField(const TZtBusinessFieldDescRecord& desc) = 0;
  // An unknown code does nothing.
  virtual void UnregisterField(Integer code) = 0;
  // Stores a copy of the key. Raises 1525 (hidden), EZtInvalidKeyName or
  // EZtInvalidKeyStructure.
  virtual void RegisterKey(const TZtBusinessKeyDescRecord& desc) = 0;
  // False, without raising, when the name is taken; the key checks still
  // raise.
  virtual bool TryRegisterKey(const TZtBusinessKeyDescRecord& desc) = 0;
  // An unknown name does nothing.
  virtual void UnregisterKey(const String& keyName) = 0;
};

struct IZtFieldsStructure : virtual IZtStructure {
  static constexpr TGUID IID = TGUID::Parse("{1BD330D3-B6ED-45EA-98FB-8C3FB8637A12}");
  // Look-ups by name ignore case (Slovak rules).
  virtual bool FindCode(StringView name, Integer& code) = 0;
  virtual bool FindDescByName(StringView name, PZtBusinessFieldDescRecord& desc) = 0;
  virtual Integer GetCount() = 0;
  // The number of fields with codes 800000..999999.
  virtual Integer GetExtraFldCount() = 0;
  // A bad index raises EListError.
  virtual PZtBusinessFieldDescRecord GetDesc(Integer index) = 0;
  // Clears `list` unless `additive`, then appends every field name in order.
  virtual void FillNames(rtl::TStrings* list, bool additive) = 0;
  // The fields that pass `filter`, sharing this structure's records; no
  // keys. Pass EmptyFilter for all fields.
  virtual IPtr<IZtFieldsStructure> Clone(const TZtStructureCloneRecord& filter) = 0;
  virtual TZtStructureCloneRecord EmptyFilter() = 0;
  // Copies of all field records in order.
  virtual TZtBusinessFieldDescArray CreateArray() = 0;
  virtual bool GetHasUniqueCodes() = 0;
  // No fields and no keys.
  virtual bool IsEmpty() = 0;
};

struct IZtBOFieldsStructure : virtual IZtFieldsStructure {
  static constexpr TGUID IID = TGUID::Parse("{764A3B20-951D-45BF-9ACA-39C7F0D27B59}");
  virtual bool FindDesc(Integer code, PZtBusinessFieldDescRecord& desc) = 0;
  virtual bool HasField(Integer code) = 0;
  virtual bool GetHasHistoryField() = 0;
};

struct IZtKeysStructure : virtual IZtStructure {
  static constexpr TGUID IID = TGUID::Parse("{607D521F-009F-4F11-88A7-A568C4C6459A}");
  virtual Integer GetCount() = 0;
  virtual void FillNames(rtl::TStrings* list, bool additive) = 0;
  virtual bool FindDesc(StringView name, PZtBusinessKeyDescRecord& desc) = 0;
  // Not supported: always an assertion failure.
  virtual IPtr<IZtKeysStructure> Clone() = 0;
  virtual bool IndexOfName(StringView name, Integer& index) = 0;
  // Answers True when the structure holds at least one key (the inverse of
  // what the name says; callers rely on it).
  virtual bool IsEmpty() = 0;
  // A bad index raises EListError.
  virtual PZtBusinessKeyDescRecord GetDesc(Integer index) = 0;
};

// Building a structure from other structures. These relax the checks of
// registration: codes may repeat from then on (the code index keeps the
// first field of a code), names still may not.
struct IZtFieldsStructureCloneServices : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{06547D79-ED86-45D7-8641-0EF3521A942B}");
  virtual void AddFieldsOf(IZtFieldsStructure* source) = 0;
  // False when `source` has no field `name`; `newName` (when not empty)
  // renames the copy.
  virtual bool AddFieldOf(IZtFieldsStructure* source, StringView name, StringView newName) = 0;
  // Returns the new field's index.
  virtual Integer AddField(const TZtBusinessFieldDescRecord& desc, StringView newName) = 0;
  virtual void AddFieldsFromArray(const TZtBusinessFieldDescArray& items) = 0;
};

struct IZtKeysStructureCloneServices : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E8E508E8-E3D3-441A-AFBC-451B2310CE9E}");
  // Every key of `source`, unchecked; a name already present is listed
  // again but found as its first occurrence.
  virtual void AddKeysOf(IZtKeysStructure* source) = 0;
  virtual bool AddKeyOf(IZtKeysStructure* source, StringView name) = 0;
  // Only the duplicate check (1525); returns the key's index.
  virtual Integer AddKey(const TZtBusinessKeyDescRecord& desc) = 0;
};

struct IZtManagerStructure : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9C00DA11-8C39-49E5-B278-A7B4A3A02C92}");
  // Drops the cached clones.
  virtual void ReleaseClones() = 0;
  // Empties the structure and drops its cached clones.
  virtual void Clear() = 0;
};

// The registry of structures, one per class id. The interface wanted is
// given by its IID; `*obj` receives one counted reference to it (see the
// typed helpers below). A structure that does not support the IID is an
// assertion failure.
struct IZtStructureManager : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4189C510-6BB7-49DF-8235-5F3567E7B6B6}");
  // The class's structure, created and registered on first request.
  virtual void GetStructure(const TGUID& clsid, const TGUID& iid, void** obj) = 0;
  virtual void GetStructure(StringView packedClsid, const TGUID& iid, void** obj) = 0;
  // False (and *obj null) when the class has no structure yet; True when it
  // has one, *obj then null when it lacks the IID.
  virtual bool TryGetStructure(const TGUID& clsid, const TGUID& iid, void** obj) = 0;
  virtual bool TryGetStructure(StringView packedClsid, const TGUID& iid, void** obj) = 0;
  // A new stand-alone structure, not registered.
  virtual void NewStructure(const TGUID& iid, void** obj) = 0;
  // The one structure of the null class id (not registered).
  virtual void NullStructure(const TGUID& iid, void** obj) = 0;

  template <class I, class Id>
  IPtr<I> GetStructureAs(const Id& clsid) {
    void* p = nullptr;
    GetStructure(clsid, I::IID, &p);
    return Adopt<I>(p);
  }
  template <class I, class Id>
  bool TryGetStructureAs(const Id& clsid, IPtr<I>& out) {
    void* p = nullptr;
    const bool found = TryGetStructure(clsid, I::IID, &p);
    out = Adopt<I>(p);
    return found;
  }
  template <class I>
  IPtr<I> NewStructureAs() {
    void* p = nullptr;
    NewStructure(I::IID, &p);
    return Adopt<I>(p);
  }
  template <class I>
  IPtr<I> NullStructureAs() {
    void* p = nullptr;
    NullStructure(I::IID, &p);
    return Adopt<I>(p);
  }

 private:
  template <class I>
  static IPtr<I> Adopt(void* p) {
    IPtr<I> result;
    result.Attach(static_cast<I*>(p));
    return result;
  }
};

struct IZtStructureManagerService : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{79BED8DB-14E4-4DA1-8CBD-976F7C3AE909}");
  // ClearStructure, then the class is no longer registered.
  virtual void RemoveStructure(const TGUID& clsid) = 0;
  // The class's structure drops its clones and is emptied; it stays
  // registered.
  virtual void ClearStructure(const TGUID& clsid) = 0;
};

struct CFxStructure {
  CFxStructure() = delete;
  static void ClearFieldStructure(TZtBusinessFieldDescRecord& field) { field.Clear(); }
  static void ClearKeyStructure(TZtBusinessKeyDescRecord& key) { key.Clear(); }
  // The whole text is a letter or "_" followed by letters, digits, "_" and
  // "$" (ASCII only).
  static bool ValidateNameForSQL(StringView name);
};

}  // namespace zt
