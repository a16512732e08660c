// The value types of the entity commands: which fields of an entity class to
// load (`IEntityQuery`), the loaded values of one entity (`IEntityValues`),
// one SQL action for the backend service (`TActionItem`) and its outcome
// (`TActionResult`). Action items and results travel inside commands and
// messages; their wire form is fixed here (docs/WIRE.md).
//
// An item always carries an input buffer on the wire and a result always
// carries a rows buffer: an item without parameters, or a result without
// rows (`TActionResult::Empty`), is written with an empty buffer of its kind
// and read back with one. Reading is all or nothing: a damaged record raises
// the row buffers' or the reader's error and the target keeps what it had.
#pragma once

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uData.h"
#include "zt/zrl/Core.Types.h"
#include "zt/zrl/Rc.h"

namespace zt {

struct IEntityQuery;
struct IEntityValues;

struct TEntityQueryField {
  String fName;                 // a field of the entity class
  IPtr<IEntityQuery> fQuery;    // the linked entity's query; nil for a plain field

  TEntityQueryField() = default;
  TEntityQueryField(String name, IPtr<IEntityQuery> query) : fName(std::move(name)), fQuery(std::move(query)) {}
  static TEntityQueryField Create(String name, IPtr<IEntityQuery> query) {
    return TEntityQueryField(std::move(name), std::move(query));
  }
};

struct TEntityValuesField {
  String fName;
  TMaybe<IPtr<IEntityValues>> fValues;  // Nothing when the link was not loaded

  TEntityValuesField() = default;
  TEntityValuesField(String name, TMaybe<IPtr<IEntityValues>> values)
      : fName(std::move(name)), fValues(std::move(values)) {}
  static TEntityValuesField Create(String name, TMaybe<IPtr<IEntityValues>> values) {
    return TEntityValuesField(std::move(name), std::move(values));
  }
};

struct IEntityQuery : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{815A4A3F-8A7C-45D6-A057-D16557E03F8B}");
  virtual TGUID GetClassId() = 0;
  virtual TGUID GetPersistClassId() = 0;
  virtual TVec<TEntityQueryField> GetFields() = 0;
};

class TEntityQuery : public TInterfacedObject, public virtual IEntityQuery {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEntityQuery)
  TEntityQuery(const TGUID& classId, const TGUID& persistClassId, TVec<TEntityQueryField> fields)
      : fClassId(classId), fPersistClassId(persistClassId), fFields(std::move(fields)) {}
  static IPtr<IEntityQuery> Create(const TGUID& classId, const TGUID& persistClassId,
                                   TVec<TEntityQueryField> fields);

  TGUID GetClassId() override { return fClassId; }
  TGUID GetPersistClassId() override { return fPersistClassId; }
  TVec<TEntityQueryField> GetFields() override { return fFields; }

 private:
  TGUID fClassId;
  TGUID fPersistClassId;
  TVec<TEntityQueryField> fFields;
};

struct IEntity;

// A procedure applied to the loaded entity object.
using TEntityProc = TProcRef<IEntity*>;

// The entity interface the host's business objects implement (of its
// operations, the two the entity loads call).
struct IEntity : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{77D6294B-5A47-40BF-AAC7-BEB766473104}");
  // The further loads an object of the class needs, each yielding a
  // procedure to apply to the loaded object.
  virtual TVec<TOp<TEntityProc>> GetLoadOps(const String& objId) = 0;
  virtual bool CanLoadNested() = 0;
};

struct IEntityValues : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AB243BFB-8FD5-490F-9EE4-277AE93DC7A1}");
  virtual RcPtr<TZtRowBuffer> GetBuffer() = 0;
  // The index of the column "ID" (found once, then kept).
  virtual Integer GetObjIdIndex() = 0;
  // The text of the column "ID"; a row without one is an assertion.
  virtual String GetObjId() = 0;
  virtual TEntityProc GetAfterLoad() = 0;
  virtual TVec<TEntityValuesField> GetFields() = 0;
};

class TEntityValues : public TInterfacedObject, public virtual IEntityValues {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEntityValues)
  TEntityValues(RcPtr<TZtRowBuffer> buffer, TEntityProc afterLoad, TVec<TEntityValuesField> fields);
  static IPtr<TEntityValues> Create(RcPtr<TZtRowBuffer> buffer, TEntityProc afterLoad,
                                    TVec<TEntityValuesField> fields);

  RcPtr<TZtRowBuffer> GetBuffer() override { return fBuffer; }
  Integer GetObjIdIndex() override;
  String GetObjId() override;
  TEntityProc GetAfterLoad() override { return fAfterLoad; }
  TVec<TEntityValuesField> GetFields() override { return fFields; }

  void SetAfterLoad(TEntityProc value) { fAfterLoad = std::move(value); }
  void SetFields(TVec<TEntityValuesField> value) { fFields = std::move(value); }

 private:
  RcPtr<TZtRowBuffer> fBuffer;
  TThunk<Integer> fObjIdIndex;
  TEntityProc fAfterLoad;
  TVec<TEntityValuesField> fFields;
};

// One SQL action of a persistent class. Copies share their buffers.
struct TActionItem {
  TGUID PersistClassId;
  Integer Code = 0;
  RcPtr<TZtInputRowBuffer> Params;     // input parameters
  TMaybe<String> ObjId;                // Nothing for a class action
  RcPtr<TZtBatchRowsBuffer> BatchRows; // nil when not a batch
  bool Prepare = false;                // not on the wire
  bool CheckOneRowAffected = false;
  String SQL;
  Integer DataSizeLimit = 0;
  bool UnstableInputParameters = false;
  bool TriggeredByUser = false;        // not on the wire

  // A class action with a new empty input buffer and everything else off.
  static TActionItem Create(const TGUID& persistClassId, Integer code, bool triggeredByUser);

  // Creates the input buffer when missing, then calls `proc` with it.
  void WithParams(const TProcRef<TZtInputRowBuffer*>& proc);
  // Creates the batch rows when missing, then calls `proc` with them.
  void WithBatchRows(const TProcRef<TZtBatchRowsBuffer*>& proc);
  // One batch row from `data`; the first call builds the columns from it.
  void AppendBatchRow(TZtParameters* data);
  bool HasAnyBatchRow() const;
  // The packed class id, "-1" (object action) or "0" (class action), the
  // code, and with `useObjId` the object id when it is not empty.
  String Key(bool useObjId) const;

  void Serialize(IZtTCPWriter* writer) const;
  // Prepare and TriggeredByUser keep their values.
  void Deserialize(IZtTCPReader* reader);
};

struct TActionResult {
  RcPtr<TZtParamMultiRowsBuffer> Rows;
  Integer RowsAffected = 0;
  bool IsSelect = false;
  String HoldSQLCommandID;  // an SQL command the service keeps open
  Integer DataSizeLimit = 0;

  static TActionResult Create(RcPtr<TZtParamMultiRowsBuffer> rows, Integer rowsAffected, bool isSelect,
                              Integer dataSizeLimit, String holdSQLCommandID);
  // No rows, nothing affected, not a select.
  static TActionResult Empty();

  void Serialize(IZtTCPWriter* writer) const;
  void Deserialize(IZtTCPReader* reader);
};

}  // namespace zt
