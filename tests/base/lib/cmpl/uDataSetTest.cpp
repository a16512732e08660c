// Field and parameter conversion, the custom data set's buffers, blob
// streams and the data-set helpers.
#include "base/lib/cmpl/uDataSet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "base/lib/Core/uData.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"

namespace {

using namespace zt;
using dstest::TRowDataSet;
using botest::TFakeField;

// A field of a type in a data set of its own, for the conversions.
struct TConvField {
  // Owns the field below, so the pointer stays good as long as this object lives and the data set
  // stays open.
  std::unique_ptr<TRowDataSet> ds;
  vcl::TField* field;
  TConvField(TZtDataType type, Integer size = 10)
      : ds(std::make_unique<TRowDataSet>(std::vector<TFakeField>{TFakeField(u"F", type, size)})) {
    ds->Open();
    field = ds->FieldByName(u"F");
  }
};

TEST(FieldConversion, TypesWithoutDataTypeGiveNoParameter) {
  // Two kinds of refusal: fixed char and guid types quietly give no parameter, while BCD raises.
  EXPECT_EQ(ZtParameterFromFieldType(vcl::ftFixedChar, u"x"), nullptr);
  EXPECT_EQ(ZtParameterFromFieldType(vcl::ftGuid, u"x"), nullptr);
  EXPECT_THROW(ZtParameterFromFieldType(vcl::ftBCD, u"x"), ZtError);
  // The caller owns the returned parameter and releases it with FreeObject, hence the custom
  // deleter.
  std::unique_ptr<TZtParameter, void (*)(TZtParameter*)> p(ZtParameterFromFieldType(vcl::ftWideMemo, u"m"),
                                                          [](TZtParameter* x) { FreeObject(x); });
  EXPECT_EQ(p->DataType(), dtMemo);
  // The two tables agree where a type round-trips.
  for (TZtDataType t : {dtString, dtInteger, dtBoolean, dtFloat, dtDateTime, dtInt64})
    EXPECT_EQ(ZtFieldTypeToDataType[ZtDataTypeToFieldType[t]], t);
}

TEST(FieldConversion, ZeroDatesAndTimes) {
  TZtDateTimeParameter p;
  Byte zero[8] = {};
  TConvField time(dtTime);
  ZtCopyFieldDataToParameter(&p, time.field, zero);
  // A zero time is plain midnight and converts to 0.0.
  EXPECT_EQ(p.AsDateTime(), 0.0);
  TConvField date(dtDate);
  ZtCopyFieldDataToParameter(&p, date.field, zero);
  // The time stamp holds milliseconds first and the day second. Days count from 1, so an all-zero
  // date becomes day 1 instead of an impossible day 0.
  EXPECT_EQ(p.AsDateTime(), TimeStampToDateTime(TTimeStamp{0, 1}));
  TConvField dateTime(dtDateTime);
  ZtCopyFieldDataToParameter(&p, dateTime.field, zero);
  EXPECT_EQ(p.AsDateTime(), TimeStampToDateTime(TTimeStamp{0, 1}));

  // A value round-trips through the native form.
  const TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(13, 14, 15, 0);
  p.SetAsDateTime(when);
  Byte native[8] = {};
  ZtCopyParameterToFieldData(&p, dateTime.field, native);
  // A fresh parameter, so the value compared below cannot be a leftover in p.
  TZtDateTimeParameter back;
  ZtCopyFieldDataToParameter(&back, dateTime.field, native);
  // The tolerance is in days: 1e-8 of a day is about 0.9 milliseconds, just under the resolution
  // of the native form.
  EXPECT_NEAR(back.AsDateTime(), when, 1e-8);
}

TEST(FieldConversion, WideStringsTravelWithoutTerminatorAndClearTheWholeBuffer) {
  TConvField s(dtString, 10);
  TZtStringParameter p;
  // Ten characters of the field plus one for the terminator.
  std::vector<Char> buffer(11, u'\0');
  // Six bytes are three two-byte characters; the terminator is already there from the zeroed
  // buffer.
  std::memcpy(buffer.data(), u"abc", 6);
  ZtCopyFieldDataToParameter(&p, s.field, buffer.data());
  // Six and not eight: the terminator ends the text but is not part of the parameter's data.
  EXPECT_EQ(p.DataSize(), 6);
  EXPECT_EQ(U8(p.AsString()), "abc");

  // Filled with x, so a place the copy leaves untouched would be seen. After "de" the remaining
  // nine characters must all be zero.
  std::vector<Char> out(11, u'x');
  p.SetAsString(u"de");
  ZtCopyParameterToFieldData(&p, s.field, out.data());
  EXPECT_EQ(out[0], u'd');
  EXPECT_EQ(out[1], u'e');
  for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
  // Nil parameters and buffers do nothing.
  ZtCopyParameterToFieldData(nullptr, s.field, out.data());
  ZtCopyParameterToFieldData(&p, s.field, nullptr);
  ZtCopyFieldDataToParameter(nullptr, s.field, buffer.data());
}

TEST(FieldConversion, ParameterFromFieldCarriesTheCurrentValue) {
  TRowDataSet ds({TFakeField(u"N", dtInteger, 0), TFakeField(u"S")});
  ds.StoreRow(u"1", {Variant(42), Variant(u"answer")});
  ds.Open();
  std::unique_ptr<TZtParameter, void (*)(TZtParameter*)> n(ZtParameterFromField(ds.FieldByName(u"N")),
                                                          [](TZtParameter* x) { FreeObject(x); });
  EXPECT_EQ(n->Name(), u"N");
  EXPECT_EQ(n->AsInteger(), 42);
}

TEST(CustomDataSet, RecordLayoutPacksDataFieldsAndReservesTheBlobCache) {
  TRowDataSet ds({TFakeField(u"A", dtString, 10), TFakeField(u"B", dtString, 20), TFakeField(u"M", dtMemo, 0)});
  ds.Open();
  EXPECT_EQ(ds.FieldOffset(ds.FieldByName(u"A")), 0);
  // A wide string takes (size + 1) x 2 bytes: A needs 22, so B starts at 22, and B needs 42, which
  // makes 64 in all. The memo adds nothing to the data area.
  EXPECT_EQ(ds.FieldOffset(ds.FieldByName(u"B")), 22);
  EXPECT_EQ(ds.RecordSizeValue(), 64);
  // The one memo has a slot of 8 bytes between the data and the record info.
  EXPECT_EQ(ds.RecInfoOfs() - ds.BlobCacheOfs(), 8);
  // The record info takes 16 bytes and the bookmark the last 8.
  EXPECT_EQ(ds.RecBufSize(), ds.RecInfoOfs() + 16 + 8);

  TRowDataSet blobs({TFakeField(u"M1", dtMemo, 0), TFakeField(u"M2", dtBlob, 0)});
  blobs.Open();
  EXPECT_EQ(blobs.RecordSizeValue(), 0);
  EXPECT_EQ(blobs.RecInfoOfs() - blobs.BlobCacheOfs(), 16);
}

// The buffer's offsets are 16 bits: what does not fit as a whole (data,
// calculated fields, blob slots, record info, bookmark) is refused with the
// data area's error instead of wrapping into overlapping areas.
TEST(CustomDataSet, TheWholeRecordBufferMustFitItsOffsets) {
  struct Case {
    Integer WideSize;  // one wide-string data field: (size + 1) x 2 bytes
    Integer CalcSize;  // a calculated string field: size + 2 bytes, 0 for none
    Integer Memos;     // blob fields: 8 bytes each
    bool Opens;
  } cases[] = {
      {32000, 2000, 0, false},  // 64,002 + 2,002: wrapped to a tiny buffer before
      {32000, 0, 200, false},   // the blob slots push it over
      {32760, 0, 0, false},     // 65,522 of data + 24 of record info and bookmark
      {32753, 1, 0, true},      // 65,508 + 3 + 24 = 65,535: exactly at the limit
  };
  // The second case, for example, needs 64,002 bytes of data, 200 x 8 for the memos and 24 at the
  // end. That is 65,626, or 91 more than 65,535.
  for (const Case& c : cases) {
    std::vector<TFakeField> fields{TFakeField(u"W", dtString, c.WideSize)};
    for (Integer i = 0; i < c.Memos; ++i) fields.emplace_back(u"M" + rtl::IntToStr(i), dtMemo, 0);
    TRowDataSet ds(fields);
    ds.StoreRow(u"1", {Variant(u"riadok")});
    for (const TFakeField& f : fields) {
      // The calculated field is unknown to the structure and must be added by hand. Opening then
      // creates no automatic fields, so the data fields are built here too, for all cases alike.
      vcl::TField* field = f.DataType == dtMemo ? static_cast<vcl::TField*>(new vcl::TWideMemoField(&ds))
                                                : new vcl::TWideStringField(&ds);
      if (f.DataType != dtMemo) field->SetSize(c.WideSize);
      field->SetFieldName(f.Name);
      field->SetDataSet(&ds);
    }
    if (c.CalcSize > 0) {
      auto* calc = new vcl::TStringField(&ds);
      calc->SetSize(c.CalcSize);
      calc->SetFieldName(u"C");
      calc->SetFieldKind(vcl::fkCalculated);
      calc->SetDataSet(&ds);
    }
    if (c.Opens) {
      ds.Open();
      EXPECT_EQ(ds.RecBufSize(), 65535);
      // The value is read back as well, to show that a buffer filled to the last byte still works.
      EXPECT_EQ(U8(ds.FieldByName(u"W")->AsString()), "riadok");
      continue;
    }
    try {
      ds.Open();
      // Reached when Open succeeds although the buffer cannot fit.
      ADD_FAILURE() << c.WideSize << " " << c.CalcSize << " " << c.Memos;
    } catch (const EZtDataSetException& e) {
      EXPECT_EQ(e.Message(), SZtRecordSizeExceeded);
    }
    // A refused open must leave the data set closed, not half open.
    EXPECT_FALSE(ds.Active());
  }
}

TEST(CustomDataSet, SettingADataFieldToNilStoresZerosAndReadsBackAsPresent) {
  TRowDataSet ds({TFakeField(u"N", dtInteger, 0)});
  ds.StoreRow(u"1", {Variant(5)});
  ds.Open();
  ds.Edit();
  vcl::TField* n = ds.FieldByName(u"N");
  n->SetData(nullptr);
  // Starts at -1, so the 0 expected below must have been written by GetData.
  Integer value = -1;
  // True means that the field has a value: nil was stored as zeros and is not remembered as null.
  EXPECT_TRUE(n->GetData(&value));
  EXPECT_EQ(value, 0);
  ds.Cancel();
  // Outside the edit states nothing may be written.
  try {
    n->SetAsInteger(3);
    ADD_FAILURE();
  } catch (const vcl::EDatabaseError& e) {
    EXPECT_NE(Msg(e).find("Dataset not in edit or insert mode"), std::string::npos);
  }
}

// A data set that counts field-change events and OnChange calls.
class TChangeCountingDataSet : public TRowDataSet {
 public:
  using TRowDataSet::TRowDataSet;
  Integer FieldChanges = 0;
  void DataEvent(vcl::TDataEvent event, NativeInt info) override {
    if (event == vcl::deFieldChange) ++FieldChanges;
    // The event is passed on after counting, as the inherited handling still has to take place.
    TRowDataSet::DataEvent(event, info);
  }
};

// Serves as OnChange handler and as OnCalcFields handler. The pointers are filled in by tests that
// want a nested RowToBuffer call from inside OnChange.
struct TFieldChangeListener {
  Integer Changes = 0;
  TZtCustomDataSet* ds = nullptr;
  TZtParameters* nested = nullptr;
  vcl::TRecordBuffer buffer = nullptr;
  void Changed(vcl::TField*) {
    ++Changes;
    // A nested call from the handler follows the outer call's choice.
    if (nested) {
      TZtParameters* p = nested;
      // Cleared before the call, because the nested RowToBuffer fires this handler again for its
      // own field. With the pointer still set it would nest once more.
      nested = nullptr;
      // The last argument asks for no events, but inside an outer call that wants them the outer
      // choice holds.
      ds->RowToBuffer(p, buffer, false, false);
    }
  }
  void Calc(vcl::TDataSet* d) { d->FieldByName(u"C")->SetAsInteger(Value); }
  Integer Value = 7;
};

TEST(CustomDataSet, CalculatedFieldChangesAreTestedAgainstTheSavedArea) {
  TChangeCountingDataSet ds({TFakeField(u"N", dtInteger, 0)});
  ds.StoreRow(u"1", {Variant(1)});
  auto* calc = new vcl::TIntegerField(&ds);
  calc->SetFieldName(u"C");
  calc->SetFieldKind(vcl::fkCalculated);
  calc->SetDataSet(&ds);
  auto* n = new vcl::TIntegerField(&ds);
  n->SetFieldName(u"N");
  n->SetDataSet(&ds);
  TFieldChangeListener l;
  // Set before Open, so the calculated field already holds 7 when the first record is fetched.
  ds.OnCalcFields = MethodOf<&TFieldChangeListener::Calc>(&l);
  ds.Open();
  ds.Edit();
  // Same bytes as before the calculation: no change event.
  ds.FieldChanges = 0;
  vcl::TRecordBuffer buffer = nullptr;
  ASSERT_TRUE(ds.GetActiveRecBuf(buffer));
  Integer seven = 7;
  // Calc stored 7 in the saved area, so writing 7 again is no change.
  calc->SetData(&seven);
  EXPECT_EQ(ds.FieldChanges, 0);
  // No value, while the saved area has one: a change.
  calc->SetData(nullptr);
  EXPECT_EQ(ds.FieldChanges, 1);
  ds.Cancel();
}

TEST(CustomDataSet, RowToBufferFiresOnChangeOnlyForChangedValuesAndNestedCallsFollowTheOuter) {
  TRowDataSet ds({TFakeField(u"A", dtInteger, 0), TFakeField(u"B", dtInteger, 0)});
  ds.StoreRow(u"1", {Variant(1), Variant(2)});
  ds.Open();
  TFieldChangeListener l;
  ds.FieldByName(u"A")->OnChange = MethodOf<&TFieldChangeListener::Changed>(&l);
  ds.FieldByName(u"B")->OnChange = MethodOf<&TFieldChangeListener::Changed>(&l);
  vcl::TRecordBuffer buffer = nullptr;
  ASSERT_TRUE(ds.GetActiveRecBuf(buffer));
  TZtParameters same;
  same.NewFromDataType(dtInteger, u"A")->SetAsInteger(1);
  // The row names just A; fields without a parameter are left alone. A already holds 1, so its
  // OnChange stays silent. The data set was not put into edit mode: RowToBuffer works on the
  // buffer it is given.
  ds.RowToBuffer(&same, buffer, false, true);
  EXPECT_EQ(l.Changes, 0);

  TZtParameters outer, nested;
  outer.NewFromDataType(dtInteger, u"A")->SetAsInteger(5);
  nested.NewFromDataType(dtInteger, u"B")->SetAsInteger(9);
  l.ds = &ds;
  l.nested = &nested;
  l.buffer = buffer;
  ds.RowToBuffer(&outer, buffer, false, true);
  // A changed (outer) and B changed (nested, with the outer's events on).
  EXPECT_EQ(l.Changes, 2);
}

struct TEventLog {
  std::vector<std::string> Log;
  void BeforeOpen(vcl::TDataSet*) { Log.push_back("before open"); }
  void AfterOpen(vcl::TDataSet*) { Log.push_back("after open"); }
  void BeforeClose(vcl::TDataSet*) { Log.push_back("before close"); }
  void AfterClose(vcl::TDataSet*) { Log.push_back("after close"); }
};

TEST(CustomDataSet, RefreshClosesAndReopens) {
  TRowDataSet ds({TFakeField(u"N", dtInteger, 0)});
  ds.StoreRow(u"1", {Variant(1)});
  TEventLog log;
  ds.BeforeOpen = MethodOf<&TEventLog::BeforeOpen>(&log);
  ds.AfterOpen = MethodOf<&TEventLog::AfterOpen>(&log);
  ds.BeforeClose = MethodOf<&TEventLog::BeforeClose>(&log);
  ds.AfterClose = MethodOf<&TEventLog::AfterClose>(&log);
  ds.Open();
  // The row goes into the store behind the open data set, and the refresh is what makes it
  // visible.
  ds.StoreRow(u"2", {Variant(2)});
  log.Log.clear();
  ds.Refresh();
  EXPECT_EQ(log.Log, (std::vector<std::string>{"before close", "after close", "before open", "after open"}));
  EXPECT_EQ(ds.RecordCount(), 2);
  // One open by the test and one by the refresh.
  EXPECT_EQ(ds.Opens, 2);
}

TEST(CustomDataSet, ADetailWithoutMasterFieldsIsNeverRefreshedByTheMaster) {
  TRowDataSet master({TFakeField(u"K", dtInteger, 0)});
  master.StoreRow(u"1", {Variant(1)});
  master.StoreRow(u"2", {Variant(2)});
  vcl::TDataSource source;
  source.SetDataSet(&master);
  TRowDataSet detail({TFakeField(u"K", dtInteger, 0)});
  // A master source alone sets no fields to link by, so moving the master gives the detail no
  // reason to reopen.
  detail.SetMasterSource(&source);
  master.Open();
  detail.Open();
  // The comparison is relative, so it does not matter how often the detail was opened before.
  const Integer opens = detail.Opens;
  master.Next();
  EXPECT_EQ(detail.Opens, opens);
  detail.Close();
  detail.SetMasterFields(u"K");
  detail.Open();
  const Integer withFields = detail.Opens;
  master.Prior();
  // With master fields set, one move of the master reopens the detail exactly once.
  EXPECT_EQ(detail.Opens, withFields + 1);
  // A circular link is refused and the old source kept.
  vcl::TDataSource own;
  // This source leads to the detail itself, which would become its own master.
  own.SetDataSet(&detail);
  EXPECT_THROW(detail.SetMasterSource(&own), EZtDatabaseError);
  EXPECT_EQ(detail.MasterSource(), &source);
}

TEST(CustomDataSet, DatabaseErrorsNameTheComponent) {
  TRowDataSet ds({TFakeField(u"N", dtInteger, 0)});
  ds.SetName(u"Rows");
  try {
    ds.RaiseDatabaseError(u"broken", &ds, 17);
  } catch (const EZtDatabaseError& e) {
    // The component's name is put before the text. The code 17 travels in its own member and not
    // in the message.
    EXPECT_EQ(Msg(e), "Rows: broken");
    EXPECT_EQ(e.ErrorCode, 17);
  }
}

TEST(BlobStream, WriteModeStartsEmptyAndReadWriteKeepsTheContent) {
  TRowDataSet ds({TFakeField(u"M", dtMemo, 0)});
  ds.StoreRow(u"1", {Variant(u"hello")});
  ds.Open();
  auto* memo = static_cast<vcl::TBlobField*>(ds.FieldByName(u"M"));
  EXPECT_EQ(U8(memo->AsString()), "hello");
  // The write modes below need the record in an edit state.
  ds.Edit();
  {
    // Each stream lives in its own block, so it is destroyed before the field is read again.
    std::unique_ptr<TStream> s = ds.CreateBlobStream(memo, vcl::bmReadWrite);
    EXPECT_EQ(s->Position(), 0);
    // Offsets are in bytes: "hello" is five two-byte characters, hence 10.
    EXPECT_EQ(s->Seek(0, soEnd), 10);
  }
  {
    std::unique_ptr<TStream> s = ds.CreateBlobStream(memo, vcl::bmWrite);
    // Write mode drops the old content at once, before anything is written.
    EXPECT_EQ(s->GetSize(), 0);
    const char16_t text[] = u"ab";
    s->Write(text, 4);
    Byte b;
    // A stream opened for writing refuses to read, just as the one opened for reading below
    // refuses to write.
    EXPECT_THROW(s->Read(&b, 1), vcl::EDatabaseError);
  }
  EXPECT_TRUE(memo->Modified());
  EXPECT_EQ(U8(memo->AsString()), "ab");
  {
    std::unique_ptr<TStream> s = ds.CreateBlobStream(memo, vcl::bmRead);
    EXPECT_THROW(s->Write("x", 1), vcl::EDatabaseError);
  }
  // Up to here the new text is in the record's blob cache; posting carries it into the store,
  // where the last check looks for it.
  ds.Post();
  EXPECT_EQ(U8(ds.Store.Find(u"1")->ParamByName(u"M")->AsString()), "ab");
}

// Truncating cuts the content at the stream's position and leaves the
// position there, whatever the cache stream under it last did: what is
// written next goes after the cut, never over the start.
TEST(BlobStream, TruncateKeepsThePositionAtTheCut) {
  TRowDataSet ds({TFakeField(u"M", dtMemo, 0)});
  ds.StoreRow(u"1", {Variant(u"hello world")});
  ds.Open();
  auto* memo = static_cast<vcl::TBlobField*>(ds.FieldByName(u"M"));
  ds.Edit();
  {
    std::unique_ptr<TStream> s = ds.CreateBlobStream(memo, vcl::bmReadWrite);
    EXPECT_EQ(s->Seek(10, soBeginning), 10);  // after "hello"
    // The stream comes back as the general type, and Truncate belongs to the blob stream class.
    static_cast<TZtBlobStream*>(s.get())->Truncate();
    EXPECT_EQ(s->Position(), 10);
    // The text had 11 characters, 22 bytes, and keeps the 10 before the cut.
    EXPECT_EQ(s->GetSize(), 10);
    const char16_t more[] = u"!!";
    EXPECT_EQ(s->Write(more, 4), 4);
    // The 4 bytes written start at the cut: 10 + 4 = 14, seven characters. Starting at 0 they
    // would have overwritten "he".
    EXPECT_EQ(s->Position(), 14);
  }
  EXPECT_EQ(U8(memo->AsString()), "hello!!");
  ds.Post();
  EXPECT_EQ(U8(ds.Store.Find(u"1")->ParamByName(u"M")->AsString()), "hello!!");
}

TEST(DatasetHelpers, AppendInsertsIntoAnEmptyDataSetAndStateTests) {
  TRowDataSet ds({TFakeField(u"N", dtInteger, 0)});
  ds.Open();
  // Works on a data set without records too and leaves it in insert state.
  CFxDataset::Append(&ds);
  EXPECT_EQ(ds.State(), vcl::dsInsert);
  EXPECT_TRUE(CFxDataset::CanChangeDataset(&ds));
  ds.FieldByName(u"N")->SetAsInteger(1);
  // Posts the pending insert, which brings the data set back to browsing, where it no longer
  // counts as changeable.
  CFxDataset::PostIfInEditModes(&ds);
  EXPECT_EQ(ds.State(), vcl::dsBrowse);
  EXPECT_FALSE(CFxDataset::CanChangeDataset(&ds));
  // A nil data set is answered with false here, whereas Append treats it as a programming error
  // and asserts.
  EXPECT_FALSE(CFxDataset::CanChangeDataset(nullptr));
  CFxDataset::Append(&ds);
  ds.FieldByName(u"N")->SetAsInteger(2);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 2);
  // Row indexes start at 0, so the second record was placed behind the first.
  EXPECT_EQ(ds.Row(1)->Values.ParamByName(u"N")->AsInteger(), 2);
  // The placeholder text is what the helper gives when nothing was asserted, so any other text
  // means the assertion came.
  EXPECT_NE(AssertionText([] { CFxDataset::Append(nullptr); }), u"(no assertion)");
}

TEST(DatasetHelpers, FieldDefinitionsFromARowBufferStructure) {
  TZtInputRowBuffer row;
  row.NewFloatData(u"Amount", 1.5);
  // Stored as a float like Amount; the $date ending of the name is what turns its definition into
  // a date-time field.
  row.NewFloatData(u"Due$date", 0);
  row.NewStrData(u"Name", u"Jožko Mrkvička");
  TRowDataSet ds({});
  CFxDataset::FillDatasetDefs(row.Structure(), &ds);
  ASSERT_EQ(ds.FieldDefs()->Count(), 3);
  EXPECT_EQ(ds.FieldDefs()->Items(0)->DataType(), vcl::ftFloat);
  EXPECT_EQ(ds.FieldDefs()->Items(1)->DataType(), vcl::ftDateTime);
  EXPECT_EQ(ds.FieldDefs()->Items(1)->Size(), 0);
  // The size is the structure's length in characters, which matters for the accented letters in
  // this value.
  EXPECT_EQ(ds.FieldDefs()->Items(2)->Size(), row.Structure()->GetField(2)->CharLength());
  EXPECT_TRUE(ds.FieldDefs()->Items(2)->Required());
}

}  // namespace
