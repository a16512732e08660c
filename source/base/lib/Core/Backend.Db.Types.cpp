/*
 * Builds the values that entity loads and SQL actions pass around, and moves actions and results
 * over the wire. An action item starts from `Create`, gains parameters through `WithParams` and
 * batch rows through `AppendBatchRow` or `WithBatchRows`, and is then written by `Serialize` and
 * rebuilt by `Deserialize`. Writer and reader must handle the same fields in the same order,
 * because no field names are written. The object id and the batch rows are preceded by a boolean
 * that tells whether they follow.
 */
#include "base/lib/Core/Backend.Db.Types.h"

#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {

template <class T>
RcPtr<T> NewHeld() {
  return TRc<T>::New(NewObject<T>());
}

}  // namespace

IPtr<IEntityQuery> TEntityQuery::Create(const TGUID& classId, const TGUID& persistClassId,
                                        TVec<TEntityQueryField> fields) {
  return IPtr<IEntityQuery>(NewObject<TEntityQuery>(classId, persistClassId, std::move(fields)));
}

// ---------------------------------------------------------------------------

TEntityValues::TEntityValues(RcPtr<TZtRowBuffer> buffer, TEntityProc afterLoad, TVec<TEntityValuesField> fields)
    : fBuffer(std::move(buffer)), fAfterLoad(std::move(afterLoad)), fFields(std::move(fields)) {
  // The lambda keeps its own counted reference to the buffer instead of capturing `this`, so the
  // lookup does not depend on this object's address or lifetime.
  RcPtr<TZtRowBuffer> held = fBuffer;
  // The search for the column waits until `GetObjIdIndex` first asks for it. A missing buffer
  // therefore shows up as an assertion at that moment, not in the constructor.
  fObjIdIndex = Thunk::Make<Integer>(TFuncRef<Integer>([held]() -> Integer {
    ZT_ASSERT(held && held->Get());
    return held->Get()->Structure()->FindField(u"ID");
  }));
}

IPtr<TEntityValues> TEntityValues::Create(RcPtr<TZtRowBuffer> buffer, TEntityProc afterLoad,
                                          TVec<TEntityValuesField> fields) {
  return IPtr<TEntityValues>(NewObject<TEntityValues>(std::move(buffer), std::move(afterLoad), std::move(fields)));
}

Integer TEntityValues::GetObjIdIndex() { return fObjIdIndex.GetValue(); }

String TEntityValues::GetObjId() {
  const Integer index = GetObjIdIndex();
  ZT_ASSERT_MSG(index >= 0, u"The entity row has no column \"ID\"");
  return fBuffer->Get()->GetStrData(index);
}

// ---------------------------------------------------------------------------

TActionItem TActionItem::Create(const TGUID& persistClassId, Integer code, bool triggeredByUser) {
  TActionItem item;
  item.PersistClassId = persistClassId;
  item.Code = code;
  item.Params = NewHeld<TZtInputRowBuffer>();
  item.ObjId = Maybe::Nothing<String>();
  item.TriggeredByUser = triggeredByUser;
  return item;
}

void TActionItem::WithParams(const TProcRef<TZtInputRowBuffer*>& proc) {
  if (!Params) Params = NewHeld<TZtInputRowBuffer>();
  proc.Invoke(Params->Get());
}

void TActionItem::WithBatchRows(const TProcRef<TZtBatchRowsBuffer*>& proc) {
  if (!BatchRows) BatchRows = NewHeld<TZtBatchRowsBuffer>();
  proc.Invoke(BatchRows->Get());
}

void TActionItem::AppendBatchRow(TZtParameters* data) {
  if (!BatchRows) {
    // The columns are built in a local buffer first. If `CreateStructure` throws, `BatchRows` is
    // still nil and the next call starts afresh instead of adding rows to a buffer without
    // columns.
    RcPtr<TZtBatchRowsBuffer> rows = NewHeld<TZtBatchRowsBuffer>();
    rows->Get()->CreateStructure(data);
    BatchRows = std::move(rows);
  }
  BatchRows->Get()->NewRow();
  BatchRows->Get()->FillFromParameters(data);
}

bool TActionItem::HasAnyBatchRow() const { return BatchRows && BatchRows->Get()->RowCount() > 0; }

String TActionItem::Key(bool useObjId) const {
  // With code 7, an object action gives the packed id followed by "-17" and a class action the
  // packed id followed by "07". With `useObjId` and the object id "42" the first becomes "-1742".
  // Callers that leave the object id out get one key for all objects of the class.
  String key = ZRLGuid::Pack(PersistClassId);
  key += ObjId.GetIsJust() ? u"-1" : u"0";
  key += IntToStr(Code);
  if (useObjId && !ObjId.fValue.empty()) key += ObjId.fValue;
  return key;
}

void TActionItem::Serialize(IZtTCPWriter* writer) const {
  writer->WriteGuid(PersistClassId);
  writer->WriteInteger(Code);
  if (Params) {
    Params->Get()->NetSaveS(writer);
  } else {
    TZtInputRowBuffer empty;
    empty.NetSaveS(writer);
  }
  // The flag keeps a class action (Nothing) apart from an object action whose id is an empty
  // string; the text alone could not tell them apart.
  writer->WriteBoolean(ObjId.GetIsJust());
  if (ObjId.GetIsJust()) writer->WriteString(ObjId.fValue);
  writer->WriteBoolean(BatchRows != nullptr);
  if (BatchRows) BatchRows->Get()->NetSaveS(writer);
  writer->WriteBoolean(CheckOneRowAffected);
  writer->WriteString(SQL);
  writer->WriteInteger(DataSizeLimit);
  writer->WriteBoolean(UnstableInputParameters);
}

void TActionItem::Deserialize(IZtTCPReader* reader) {
  TActionItem read;
  read.PersistClassId = reader->ReadGuid();
  read.Code = reader->ReadInteger();
  read.Params = NewHeld<TZtInputRowBuffer>();
  read.Params->Get()->NetLoad(reader);
  read.ObjId = Maybe::Nothing<String>();
  if (reader->ReadBoolean()) read.ObjId = Maybe::Just(reader->ReadString());
  if (reader->ReadBoolean()) {
    read.BatchRows = NewHeld<TZtBatchRowsBuffer>();
    read.BatchRows->Get()->NetLoad(reader);
  }
  read.CheckOneRowAffected = reader->ReadBoolean();
  read.SQL = reader->ReadString();
  read.DataSizeLimit = reader->ReadInteger();
  read.UnstableInputParameters = reader->ReadBoolean();
  // These two are not read from the stream. They are carried over here because the assignment
  // below replaces the whole item and would otherwise reset them.
  read.Prepare = Prepare;
  read.TriggeredByUser = TriggeredByUser;
  *this = std::move(read);
}

// ---------------------------------------------------------------------------

TActionResult TActionResult::Create(RcPtr<TZtParamMultiRowsBuffer> rows, Integer rowsAffected, bool isSelect,
                                    Integer dataSizeLimit, String holdSQLCommandID) {
  TActionResult result;
  result.Rows = std::move(rows);
  result.RowsAffected = rowsAffected;
  result.IsSelect = isSelect;
  result.DataSizeLimit = dataSizeLimit;
  result.HoldSQLCommandID = std::move(holdSQLCommandID);
  return result;
}

TActionResult TActionResult::Empty() { return TActionResult(); }

void TActionResult::Serialize(IZtTCPWriter* writer) const {
  if (Rows) {
    Rows->Get()->NetSaveS(writer);
  } else {
    TZtParamMultiRowsBuffer empty;
    empty.NetSaveS(writer);
  }
  writer->WriteInteger(RowsAffected);
  writer->WriteBoolean(IsSelect);
  // The hold id goes before the size limit, the reverse of the parameter order of `Create`.
  // `Deserialize` reads them in this same order, so the two must change together.
  writer->WriteString(HoldSQLCommandID);
  writer->WriteInteger(DataSizeLimit);
}

void TActionResult::Deserialize(IZtTCPReader* reader) {
  TActionResult read;
  read.Rows = NewHeld<TZtParamMultiRowsBuffer>();
  read.Rows->Get()->NetLoad(reader);
  read.RowsAffected = reader->ReadInteger();
  read.IsSelect = reader->ReadBoolean();
  read.HoldSQLCommandID = reader->ReadString();
  read.DataSizeLimit = reader->ReadInteger();
  *this = std::move(read);
}

}  // namespace zt
