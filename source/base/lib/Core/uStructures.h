// Business-object structures: the field and key catalogue of one business
// class (`TZtStructure` and its kinds) and the structure manager that keeps
// one registered structure per class id.
//
// A structure checks, completes and indexes what is registered (see
// `RegisterField`); look-ups by code and by name are hash look-ups, names
// ignoring case by the Slovak upper case. Records are shared by counted
// reference between a structure, its clones and the structures that took its
// keys, so none of them can see a record freed under it.
//
// Threads: a structure is filled by the code that defines its class and read
// afterwards; registration on one structure is not synchronised. The clone
// cache of a manager structure takes its own small lock, so concurrent
// readers may ask for clones. The manager serialises creation behind a
// multi-reader, single-writer lock: every class id gets one structure, and a
// structure is complete before any other thread can find it.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/lib/Core/iStructures.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlLocks.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

class TZtSortedInterfaceList;

namespace structures_detail {

// The fields and the keys side of a structure share method names with
// different meanings (GetCount, GetDesc, FillNames, IsEmpty); each side
// forwards its own to a distinct name.
class TZtFieldsSide : public virtual IZtBOFieldsStructure {
 public:
  Integer GetCount() final { return FieldCount(); }
  PZtBusinessFieldDescRecord GetDesc(Integer index) final { return FieldDesc(index); }
  void FillNames(rtl::TStrings* list, bool additive) final { FillFieldNames(list, additive); }
  bool IsEmpty() final { return FieldsIsEmpty(); }

 protected:
  virtual Integer FieldCount() = 0;
  virtual PZtBusinessFieldDescRecord FieldDesc(Integer index) = 0;
  virtual void FillFieldNames(rtl::TStrings* list, bool additive) = 0;
  virtual bool FieldsIsEmpty() = 0;
};

class TZtKeysSide : public virtual IZtKeysStructure {
 public:
  Integer GetCount() final { return KeyCount(); }
  PZtBusinessKeyDescRecord GetDesc(Integer index) final { return KeyDesc(index); }
  void FillNames(rtl::TStrings* list, bool additive) final { FillKeyNames(list, additive); }
  bool IsEmpty() final { return KeysIsEmpty(); }

 protected:
  virtual Integer KeyCount() = 0;
  virtual PZtBusinessKeyDescRecord KeyDesc(Integer index) = 0;
  virtual void FillKeyNames(rtl::TStrings* list, bool additive) = 0;
  virtual bool KeysIsEmpty() = 0;
};

}  // namespace structures_detail

class TZtStructure : public TZtInterfacedObject,
                     public structures_detail::TZtFieldsSide,
                     public virtual IZtKeysStructureCloneServices,
                     public virtual IZtFieldsStructureCloneServices,
                     public structures_detail::TZtKeysSide,
                     public virtual IZtStructureDefinition {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtBOFieldsStructure, IZtKeysStructureCloneServices,
                     IZtFieldsStructureCloneServices, IZtKeysStructure, IZtFieldsStructure,
                     IZtStructureDefinition, IZtStructure)

  using TFieldRef = std::shared_ptr<const TZtBusinessFieldDescRecord>;
  using TKeyRef = std::shared_ptr<const TZtBusinessKeyDescRecord>;

  // Empty, unique codes, not cloned, with the calling thread's format
  // settings.
  TZtStructure();

  // IZtStructure
  bool GetCloned() override { return fCloned; }
  String GetClsid() override { return String(); }

  // IZtStructureDefinition
  // Completes a copy of `desc`: the name check (CheckFieldName), the
  // duplicate code (while codes are unique) and name checks, then Size,
  // DisplayWidth, CLSID, DisplayFormat, Alignment and ValidChars by kind and
  // data type (link fields become 10-character texts).
  void RegisterField(const TZtBusinessFieldDescRecord& desc) override;
  void UnregisterField(Integer code) override;
  void RegisterKey(const TZtBusinessKeyDescRecord& desc) override;
  bool TryRegisterKey(const TZtBusinessKeyDescRecord& desc) override;
  void UnregisterKey(const String& keyName) override;

  // IZtFieldsStructure / IZtBOFieldsStructure
  bool FindCode(StringView name, Integer& code) override;
  bool FindDescByName(StringView name, PZtBusinessFieldDescRecord& desc) override;
  Integer GetExtraFldCount() override { return fExtraFieldCount; }
  IPtr<IZtFieldsStructure> Clone(const TZtStructureCloneRecord& filter) override;
  TZtStructureCloneRecord EmptyFilter() override { return TZtStructureCloneRecord(); }
  TZtBusinessFieldDescArray CreateArray() override;
  bool GetHasUniqueCodes() override { return fHasUniqueCodes; }
  bool FindDesc(Integer code, PZtBusinessFieldDescRecord& desc) override;
  bool HasField(Integer code) override;
  bool GetHasHistoryField() override { return fHasHistoryField; }

  // IZtKeysStructure
  bool FindDesc(StringView name, PZtBusinessKeyDescRecord& desc) override;
  IPtr<IZtKeysStructure> Clone() override;
  bool IndexOfName(StringView name, Integer& index) override;

  // IZtFieldsStructureCloneServices
  void AddFieldsOf(IZtFieldsStructure* source) override;
  bool AddFieldOf(IZtFieldsStructure* source, StringView name, StringView newName) override;
  Integer AddField(const TZtBusinessFieldDescRecord& desc, StringView newName) override;
  void AddFieldsFromArray(const TZtBusinessFieldDescArray& items) override;

  // IZtKeysStructureCloneServices
  // Shares the source's key records when it is a structure of this kind,
  // else takes copies.
  void AddKeysOf(IZtKeysStructure* source) override;
  bool AddKeyOf(IZtKeysStructure* source, StringView name) override;
  Integer AddKey(const TZtBusinessKeyDescRecord& desc) override;

  // Empties fields and keys and resets the flags to those of a new
  // structure.
  virtual void Clear();

  const TFormatSettings& Settings() const { return fSettings; }

 protected:
  // A new clone holding the fields of this structure that pass `filter`;
  // `key` and `isNew` tell a caching descendant what it found or made.
  virtual IPtr<IZtFieldsStructure> CreateClone(const TZtStructureCloneRecord& filter, String& key,
                                               bool& isNew);
  virtual void AfterClone(IZtFieldsStructure* clone, const String& key, bool isNew,
                          const TZtStructureCloneRecord& filter) {}
  // Raises 1544 for a fixed field (code below 800000) whose name begins with
  // a user prefix (U_, S_, Y_, X_).
  virtual void CheckFieldName(const TZtBusinessFieldDescRecord& desc);

  Integer FieldCount() override { return Integer(fFieldDescriptors.size()); }
  PZtBusinessFieldDescRecord FieldDesc(Integer index) override;
  void FillFieldNames(rtl::TStrings* list, bool additive) override;
  bool FieldsIsEmpty() override { return fFieldDescriptors.empty() && fKeyDescriptors.empty(); }
  Integer KeyCount() override { return Integer(fKeyDescriptors.size()); }
  PZtBusinessKeyDescRecord KeyDesc(Integer index) override;
  void FillKeyNames(rtl::TStrings* list, bool additive) override;
  bool KeysIsEmpty() override { return !fKeyDescriptors.empty(); }

 private:
  // Checks and completes a copy; raises before anything is stored.
  TFieldRef CompleteField(TZtBusinessFieldDescRecord desc);
  void CheckKey(const TZtBusinessKeyDescRecord& desc);
  void CheckDuplicateKey(const TZtBusinessKeyDescRecord& desc);
  Integer IndexField(TFieldRef field);
  Integer IndexKey(TKeyRef key);
  void RebuildFieldIndexes();
  void RebuildKeyIndex();
  // Called on a new clone (the shared records are taken without checks).
  void TakeFieldsOf(TZtStructure& source, const TZtStructureCloneRecord& filter);

  std::vector<TFieldRef> fFieldDescriptors;
  Integer fExtraFieldCount = 0;
  std::unordered_map<Integer, Integer> fFieldCodes;  // code -> first field index
  std::unordered_map<String, Integer> fFieldNames;   // upper-case name -> index
  std::vector<TKeyRef> fKeyDescriptors;
  std::unordered_map<String, Integer> fKeyNames;  // upper-case name -> first key index
  bool fCloned = false;
  bool fHasUniqueCodes = true;
  bool fHasHistoryField = false;
  TFormatSettings fSettings;
};

// A stand-alone structure: no prefix check on field names.
class TZtNewStructure : public TZtStructure {
 protected:
  void CheckFieldName(const TZtBusinessFieldDescRecord& desc) override {}
};

// The registered structure of one class. Keeps one clone per filter: a
// repeated request with an equal filter returns the same clone.
class TZtManagerStructure : public TZtStructure, public virtual IZtManagerStructure {
 public:
  using inherited = TZtStructure;
  ZT_INTERFACE_TABLE(inherited, IZtManagerStructure)

  explicit TZtManagerStructure(String packedClsid);
  ~TZtManagerStructure() override;

  bool GetCloned() override { return false; }
  String GetClsid() override { return fStructureClsid; }
  using TZtStructure::Clone;
  IPtr<IZtFieldsStructure> Clone(const TZtStructureCloneRecord& filter) override;
  // The structure's Clear, then ReleaseClones.
  void Clear() override;
  void ReleaseClones() override;

  // The cache key of a filter: h := (h rotated left by 2) xor byte over the
  // 16 bytes, as signed decimal text.
  static String FilterHash(const TZtStructureCloneRecord& filter);

 protected:
  IPtr<IZtFieldsStructure> CreateClone(const TZtStructureCloneRecord& filter, String& key,
                                       bool& isNew) override;
  void AfterClone(IZtFieldsStructure* clone, const String& key, bool isNew,
                  const TZtStructureCloneRecord& filter) override;

 private:
  struct TClone {
    String Key;
    TZtStructureCloneRecord Filter;
    IPtr<IZtFieldsStructure> Structure;
  };
  std::vector<TClone> fFldsClonedStructures;
  std::mutex fClonesLock;
  String fStructureClsid;
};

// A filtered clone: shares its source's field records and keeps the source.
class TZtClonedStructure : public TZtStructure {
 public:
  explicit TZtClonedStructure(IPtr<IZtStructure> source) : fSourceStructure(std::move(source)) {}
  bool GetCloned() override { return true; }
  String GetClsid() override { return fSourceStructure ? fSourceStructure->GetClsid() : String(); }

 private:
  IPtr<IZtStructure> fSourceStructure;
};

class TZtCustStructureManager : public TZtInterfacedObject,
                                public virtual IZtStructureManagerService,
                                public virtual IZtStructureManager {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtStructureManagerService, IZtStructureManager)

  TZtCustStructureManager();
  // Every registered structure drops its clones and is emptied.
  ~TZtCustStructureManager() override;

  void GetStructure(const TGUID& clsid, const TGUID& iid, void** obj) override;
  void GetStructure(StringView packedClsid, const TGUID& iid, void** obj) override;
  bool TryGetStructure(const TGUID& clsid, const TGUID& iid, void** obj) override;
  bool TryGetStructure(StringView packedClsid, const TGUID& iid, void** obj) override;
  void NewStructure(const TGUID& iid, void** obj) override;
  void NullStructure(const TGUID& iid, void** obj) override;
  void RemoveStructure(const TGUID& clsid) override;
  void ClearStructure(const TGUID& clsid) override;

 protected:
  // A new, empty structure for the class.
  virtual IPtr<IInterface> CreateStructure(const String& packedClsid) = 0;

 private:
  // Queries `structure` for `iid` into `*obj`; a miss is an assertion failure.
  static void QueryRequired(IInterface* structure, const TGUID& iid, void** obj);
  static void ReleaseAndClear(IInterface* structure);
  // Under the write lock: the registered structure of the id, or null.
  IPtr<IInterface> ClearLocked(const String& packedClsid);

  std::unique_ptr<TZtSortedInterfaceList> fStructureList;
  IPtr<IInterface> fNullStructure;
  TMultiReadExclusiveWriteSynchronizer fMREW;
};

class TZtStructureManager : public TZtCustStructureManager {
 protected:
  IPtr<IInterface> CreateStructure(const String& packedClsid) override;
};

}  // namespace zt
