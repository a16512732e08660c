/*
 * Checks that action items and action results survive a trip through a memory TCP writer and
 * reader, and that entity values and queries hand back what they were built with. Each round trip
 * goes through two helpers: Written serializes a record to bytes, and ReadInto deserializes those
 * bytes into a second record. Comparing fields shows what travels; serializing the copy again and
 * comparing bytes also covers fields not checked by name. The entity test at the end uses no
 * stream.
 */
#include "base/lib/Core/Backend.Db.Types.h"

#include <gtest/gtest.h>

#include "base/lib/Core/uTCPMemory.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

const TGUID kClass = TGUID::Parse("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

template <class R>
TBytes Written(const R& record) {
  // A new writer for each call keeps the bytes to this one record, so two results can be compared
  // directly.
  IPtr<TZtMemoryTCPWriter> w(NewObject<TZtMemoryTCPWriter>());
  record.Serialize(w.get());
  return w->Bytes();
}

template <class R>
void ReadInto(R& record, const TBytes& bytes) {
  IPtr<TZtMemoryTCPReader> r(NewObject<TZtMemoryTCPReader>(bytes));
  record.Deserialize(r.get());
  // Nothing may be left over: a record that wrote more than it reads back would shift whatever
  // follows it on a shared stream.
  EXPECT_FALSE(r->CanRead(0));
}

TEST(ActionItem, TravelsWithoutItsLocalFlags) {
  TActionItem item = TActionItem::Create(kClass, 12, true);
  item.WithParams([](TZtInputRowBuffer* p) {
    p->NewStrData(u"Name", u"Peter");
    p->NewIntDataN(u"Count", Maybe::Nothing<Integer>());
  });
  item.ObjId = Maybe::Just(String(u"0000000001"));
  // Set here but expected to be false in the copy. As the bytes of both items must still match,
  // this flag cannot be part of the stream.
  item.Prepare = true;
  item.CheckOneRowAffected = true;
  item.SQL = u"update X set Name = :Name";
  item.DataSizeLimit = 4096;
  item.UnstableInputParameters = true;
  const TBytes bytes = Written(item);

  TActionItem got = TActionItem::Create(TGUID(), 0, false);
  ReadInto(got, bytes);
  EXPECT_EQ(got.PersistClassId, kClass);
  EXPECT_EQ(got.Code, 12);
  EXPECT_EQ(got.Params->Get()->Structure()->Text(), u"Name;Count");
  EXPECT_EQ(got.Params->Get()->GetStrData(0), u"Peter");
  EXPECT_TRUE(got.Params->Get()->GetIntDataN(1).GetIsNothing());
  // The copy must own a separate parameter buffer, not share the sender's.
  EXPECT_NE(got.Params->Get(), item.Params->Get());
  EXPECT_EQ(got.ObjId.fValue, u"0000000001");
  EXPECT_TRUE(got.ObjId.GetIsJust());
  // Absent batch rows stay null after the trip, whereas absent parameters arrive as an empty
  // buffer.
  EXPECT_EQ(got.BatchRows, nullptr);
  EXPECT_TRUE(got.CheckOneRowAffected);
  EXPECT_EQ(got.SQL, item.SQL);
  EXPECT_EQ(got.DataSizeLimit, 4096);
  EXPECT_TRUE(got.UnstableInputParameters);
  EXPECT_FALSE(got.Prepare);
  EXPECT_FALSE(got.TriggeredByUser);
  EXPECT_EQ(Written(got), bytes);
}

TEST(ActionItem, BatchRows) {
  TActionItem item = TActionItem::Create(kClass, 3, false);
  EXPECT_FALSE(item.HasAnyBatchRow());
  std::unique_ptr<TZtParameters> row(NewObject<TZtParameters>());
  TZtParameter* name = row->NewFromDataType(dtString, u"Name");
  row->NewFromDataType(dtInteger, u"N")->SetAsInteger(1);
  name->SetAsString(u"first");
  item.AppendBatchRow(row.get());
  // The same parameter object is reused, so appending must copy its values. The text grows from 5
  // to 33 characters, so the batch buffer must also take a value wider than its first row's.
  name->SetAsString(u"second, and longer than the first");
  item.AppendBatchRow(row.get());
  EXPECT_TRUE(item.HasAnyBatchRow());
  ASSERT_EQ(item.BatchRows->Get()->RowCount(), 2);

  TActionItem got;
  ReadInto(got, Written(item));
  // Stops the test here on null, because the next line dereferences the pointer.
  ASSERT_NE(got.BatchRows, nullptr);
  TZtBatchRowsBuffer* rows = got.BatchRows->Get();
  ASSERT_EQ(rows->RowCount(), 2);
  rows->FirstRow();
  rows->NextRow();
  EXPECT_EQ(rows->GetStrData(0), u"second, and longer than the first");
  EXPECT_TRUE(got.HasAnyBatchRow());
  EXPECT_EQ(Written(got), Written(item));
}

TEST(ActionItem, Keys) {
  TActionItem item = TActionItem::Create(kClass, 12, false);
  const String packed = ZRLGuid::Pack(kClass);
  // The key is the packed class id, then 0 without an ObjId or -1 with one, then the code: 0 and
  // 12 give "012". Passing true also appends the ObjId value.
  EXPECT_EQ(item.Key(true), packed + u"012");
  item.ObjId = Maybe::Just(String(u"0000000001"));
  EXPECT_EQ(item.Key(false), packed + u"-112");
  EXPECT_EQ(item.Key(true), packed + u"-1120000000001");
  // An ObjId that is present but empty adds no text, yet the -1 still keeps this key apart from
  // the "012" of an item without one.
  item.ObjId = Maybe::Just(String());
  EXPECT_EQ(item.Key(true), packed + u"-112");
}

TEST(ActionItem, MissingBuffersTravelEmpty) {
  TActionItem item;
  TActionItem got = TActionItem::Create(kClass, 1, false);
  // Gives the target an old field, so the zero count below proves that reading replaces the
  // parameters and does not merge them.
  got.WithParams([](TZtInputRowBuffer* p) { p->NewIntData(u"Old", 1); });
  ReadInto(got, Written(item));
  ASSERT_NE(got.Params, nullptr);
  EXPECT_EQ(got.Params->Get()->Structure()->FieldCount(), 0);

  TActionResult result = TActionResult::Empty();
  TActionResult back;
  ReadInto(back, Written(result));
  ASSERT_NE(back.Rows, nullptr);
  EXPECT_EQ(back.Rows->Get()->RowCount(), 0);
  EXPECT_FALSE(back.IsSelect);
}

TEST(ActionItem, ADamagedRecordLeavesTheTargetAsItWas) {
  TActionItem item = TActionItem::Create(kClass, 12, false);
  item.WithParams([](TZtInputRowBuffer* p) { p->NewStrData(u"Name", u"Peter"); });
  item.SQL = u"select 1";
  TBytes bytes = Written(item);
  bytes.resize(bytes.size() - 3);  // the last Boolean and part of the limit are gone

  TActionItem target = TActionItem::Create(kClass, 99, false);
  target.SQL = u"kept";
  IPtr<TZtMemoryTCPReader> r(NewObject<TZtMemoryTCPReader>(bytes));
  // The cut falls after the parameters and SQL, so those were already read when this throws.
  // Deserialize must therefore assign to the target only once the whole record has arrived.
  EXPECT_THROW(target.Deserialize(r.get()), ETCPDisconnected);
  EXPECT_EQ(target.Code, 99);
  EXPECT_EQ(target.SQL, u"kept");
  EXPECT_EQ(target.Params->Get()->Structure()->FieldCount(), 0);
}

TEST(ActionResult, RoundTrip) {
  RcPtr<TZtParamMultiRowsBuffer> rows = TRc<TZtParamMultiRowsBuffer>::New(NewObject<TZtParamMultiRowsBuffer>());
  TZtParamMultiRowsBuffer* m = rows->Get();
  m->Structure()->AddNewField()->Init(u"ID", dtString, 10);
  // The record size is computed after the last field is added and before the first row is created.
  m->Structure()->CalculateRecordSize();
  for (const char16_t* id : {u"A", u"B", u"C"}) {
    m->NewRow();
    m->SetStrData(0, id);
  }
  const TActionResult result = TActionResult::Create(rows, 3, true, 100, u"");
  TActionResult got;
  ReadInto(got, Written(result));
  EXPECT_EQ(got.Rows->Get()->RowCount(), 3);
  got.Rows->Get()->FirstRow();
  got.Rows->Get()->NextRow();
  // The field was declared as "ID", so lookup by name ignores case.
  EXPECT_EQ(got.Rows->Get()->GetStrData(u"id"), u"B");
  EXPECT_EQ(got.RowsAffected, 3);
  EXPECT_TRUE(got.IsSelect);
  EXPECT_EQ(got.HoldSQLCommandID, u"");
  EXPECT_EQ(got.DataSizeLimit, 100);
}

TEST(EntityValues, TheIdColumn) {
  RcPtr<TZtRowBuffer> row = TRc<TZtRowBuffer>::New(NewObject<TZtRowBuffer>());
  row->Get()->Structure()->AddNewField()->Init(u"Name", dtString, 5);
  // Placed second so that the expected index 1 cannot be confused with a default of 0.
  row->Get()->Structure()->AddNewField()->Init(u"id", dtString, 10);
  row->Get()->Structure()->CalculateRecordSize();
  row->Get()->SetStrData(1, u"0000000007");
  int calls = 0;
  IPtr<TEntityValues> values = TEntityValues::Create(row, [&](IEntity*) { ++calls; }, {});
  EXPECT_EQ(values->GetObjIdIndex(), 1);
  EXPECT_EQ(values->GetObjId(), u"0000000007");
  // Null is fine here because the lambda ignores its argument. The count of 1 also shows that
  // creating the values did not run the callback.
  values->GetAfterLoad().Invoke(nullptr);
  EXPECT_EQ(calls, 1);
  values->SetFields(TVec<TEntityValuesField>::FromArray(
      {TEntityValuesField::Create(u"Link", Maybe::Nothing<IPtr<IEntityValues>>())}));
  EXPECT_EQ(values->GetFields().GetCount(), 1);

  RcPtr<TZtRowBuffer> noId = TRc<TZtRowBuffer>::New(NewObject<TZtRowBuffer>());
  noId->Get()->Structure()->AddNewField()->Init(u"Name", dtString, 5);
  noId->Get()->Structure()->CalculateRecordSize();
  IPtr<IEntityValues> without(TEntityValues::Create(noId, nullptr, {}));
  // Without an id column the index is -1 and GetObjId throws, so callers must check the index
  // first.
  EXPECT_EQ(without->GetObjIdIndex(), -1);
  EXPECT_THROW(without->GetObjId(), EAssertionFailed);

  IPtr<IEntityQuery> sub = TEntityQuery::Create(kClass, kClass, {});
  IPtr<IEntityQuery> q = TEntityQuery::Create(
      TGUID(), kClass, TVec<TEntityQueryField>::FromArray({TEntityQueryField::Create(u"Firm", sub)}));
  // The first argument was an empty TGUID, so this value can only come from the second.
  EXPECT_EQ(q->GetPersistClassId(), kClass);
  EXPECT_EQ(q->GetFields()[0].fQuery, sub);
}

}  // namespace
