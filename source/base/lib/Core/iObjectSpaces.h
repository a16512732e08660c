// The host's object space: it creates, loads and caches business objects,
// keeps a dummy object per business class and runs transactions; with the
// interfaces by which components obtain or are given an object space, and
// the object space's cache of shared results.
//
// The host implements the interfaces; they are contracts, so their
// identifiers and the order of their operations stay as declared.
#pragma once

#include "base/lib/Core/iBusinessClasses.h"
#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iPstCon.h"
#include "platform/rtl/RtlEvents.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iManagedCache.h"

namespace zt {

struct IZtObjectSpace;

struct IZtObjectSpaceCommonServices : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4ADA26E0-ACF9-11D1-950D-0000E8D78F59}");
  virtual bool GetInTransaction() = 0;
  virtual IPtr<IZtBusinessObject> CreateObject(const TGUID& clsid) = 0;
  virtual IPtr<IZtBusinessObject> CreateObject(StringView packedClsid) = 0;
  virtual IPtr<IZtBusinessClass> CreateClassObject(const TGUID& clsid) = 0;
};

// Shared results of an object space, made once per id (and parameters).
struct IZtObjectSpaceCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BF5BE72B-D1BD-457F-A598-DF4A2945EFA5}");
  using TMaker = TFuncRef<IPtr<IZtObjectSpace>, IPtr<IInterface>>;
  virtual IPtr<IInterface> GetInterface(const TGUID& id, const TMaker& make) = 0;
  virtual IPtr<IInterface> GetInterface(const TGUID& id, const RcPtr<TZtParameters>& params,
                                        const TMaker& make) = 0;
  virtual void RemoveCache(const TGUID& id, const RcPtr<TZtParameters>& params) = 0;
  virtual IPtr<IZtBusinessObject> BOLoad(const TGUID& clsid, StringView oid, bool callTest,
                                         TZtSupportsBOCaching supportsBOCaching) = 0;
  virtual void NotifyBOChange(IZtBusinessObject* businessObject) = 0;
  virtual void NotifyBOChange(const TGUID& classId) = 0;
  virtual void Clear() = 0;
};

struct IZtObjectSpace : virtual IZtObjectSpaceCommonServices {
  static constexpr TGUID IID = TGUID::Parse("{72FC3660-AC39-11D1-950D-0000E8D78F59}");
  using TProc = TProcRef<>;
  using TBoolFunc = TFuncRef<bool>;

  virtual IPtr<IConnectionItem> GetConnection() = 0;
  virtual String GetConnectionName() = 0;
  virtual IPtr<IZtBusinessClass> GetBusinessClass(const TGUID& clsid) = 0;
  virtual void StartTransaction(TZtTransactionType transactionType) = 0;
  virtual void Commit() = 0;
  virtual void RollBack() = 0;
  virtual void Open(const TGUID& connection, StringView passphrase, bool isSupporting) = 0;
  virtual void OpenInServiceMode(const TGUID& connection) = 0;
  virtual void UseCache(TZtObjecSpaceCachingTypes cachingTypes, const TProc& proc) = 0;
  virtual bool UseCache(TZtObjecSpaceCachingTypes cachingTypes, const TBoolFunc& func) = 0;
  virtual IPtr<IZtObjectSpaceCache> GetCache() = 0;
  virtual void DeprecatedStartBussinesObjectLoadDataCaching() = 0;
  virtual void DeprecatedStopBussinesObjectLoadDataCaching() = 0;
  virtual void SuspendQueryCaching() = 0;
  virtual void ResumeQueryCaching() = 0;
  virtual bool GetQueryCaching() = 0;
  virtual bool GetQueryCachingSuspended() = 0;
  virtual IPtr<IZtManagedCache<String, TActionResult>> GetQueryCache() = 0;
  virtual bool GetBussinesObjectLoadDataCaching() = 0;
  virtual bool GetBussinesObjectCaching() = 0;
  virtual bool TableExists(StringView name) = 0;
  virtual bool TableColumnExists(StringView tableName, StringView tableColumnName) = 0;
  virtual bool ProcedureExists(StringView name) = 0;
  virtual bool TriggerExists(StringView name) = 0;
  virtual void GetTables(rtl::TStrings* list) = 0;
  virtual void GetProcedures(rtl::TStrings* list) = 0;
  virtual void GetTriggers(rtl::TStrings* list) = 0;
  virtual String GetPrimaryKey(StringView tableName) = 0;
  virtual void ClearDummyBusinessObject(const TGUID& clsid) = 0;
  virtual void ClearDummyBusinessObject(StringView packedClsid) = 0;
  // The object space's dummy object of the class.
  virtual IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) = 0;
  virtual IPtr<IZtBusinessObject> GetDummyObject(StringView packedClsid) = 0;
  virtual IPtr<IZtBusinessObjectHasScriptCache> GetHasScriptCache(const TGUID& clsid) = 0;
  virtual void ClearHasScriptCache() = 0;
  virtual IPtr<IZtApplicationContext> GetAppContext() = 0;
  // The object of the class with the identifier; nil when there is none.
  virtual IPtr<IZtBusinessObject> Load(const TGUID& clsid, StringView oid, bool callTest,
                                       TZtSupportsBOCaching supportsBOCaching) = 0;
  virtual IPtr<IZtBusinessObject> LoadWhenExists(const TGUID& clsid, StringView oid) = 0;
  virtual bool LoadWhenExists(const TGUID& clsid, StringView oid, IPtr<IZtBusinessObject>& result) = 0;
  virtual bool LoadWhenExists(const TGUID& clsid, StringView oid, IPtr<IZtBusinessObject>& result,
                              String& errorTxt) = 0;
  virtual IPtr<IZtBusinessMoniker> GetBusinessMoniker(const TGUID& clsid, StringView oid,
                                                      bool useCompanyCache) = 0;
};

struct IZtObjectSpaceKeeper : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{87DD040E-E48B-4617-99FB-17D64826A04C}");
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
};

struct IZtObtainObjectSpace : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{1D5369F3-63B6-4FCA-A904-583464D2595F}");
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
};

struct IZtObjectSpaceInjection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{76DA7494-D83E-4AFA-B058-995BA1626C75}");
  virtual void SetObjectSpace(IZtObjectSpace* value) = 0;
};

// How a component asks for its object space.
using TZtOnGetObjectSpaceEvent = TMethod<void(TObject* sender, IPtr<IZtObjectSpace>& objectSpace)>;

// The host's persistence facts of a business object (and of a class's
// dummy object).
struct IZtBusinessObjectPersistence : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4ADA26E1-ACF9-11D1-950D-0000E8D78F59}");
  // The object space the object lives in (it also answers IZtCompanyCache).
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
  // The class whose stored data the objects use.
  virtual TGUID GetPersistClassId() = 0;
};
// The same host interface under the name the class facts use.
using IZtPersistClassInfo = IZtBusinessObjectPersistence;

// The persistent class id of a business class, asked of the object space's
// dummy object. No object space is an assertion failure; no dummy object, or
// one without the persistence facts, raises EIntfCastError.
TGUID ZtResolvePersistClassId(IZtObjectSpace* objectSpace, const TGUID& clsid);

}  // namespace zt
