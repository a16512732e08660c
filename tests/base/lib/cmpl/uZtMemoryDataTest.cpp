// The framework's result-table data set: class identifiers per field, the
// sort fields as text, evaluator access and the row-size message.
#include "base/lib/cmpl/uZtMemoryData.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "adopted/zal/MemDataTestSupport.h"
#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/uEvalObj.h"

namespace {

using namespace zt;
using memtest::MakeMemTable;

// Answers for SEQ only and leaves the text untouched for other fields, so an empty identifier for
// NAME is what the data set started with.
struct TZtMemClsid : rtl::TObject {
  void Answer(TObject*, StringView field, String& clsid) {
    if (field == u"SEQ") clsid = u"{11111111-2222-3333-4444-555555555555}";
  }
};

TEST(ZtMemoryDataset, ClassIdsIndexFieldsAndEvaluatorAccess) {
  auto ds = MakeMemTable<TZtMemoryDataset>({u"b", u"a"});
  EXPECT_TRUE(ds->GetCLSIDForField(u"SEQ").empty());
  TZtMemClsid clsid;
  ds->OnGetCLSIDForField = rtl::MethodOf<&TZtMemClsid::Answer>(&clsid);
  EXPECT_EQ(U8(ds->GetCLSIDForField(u"SEQ")), "{11111111-2222-3333-4444-555555555555}");
  EXPECT_TRUE(ds->GetCLSIDForField(u"NAME").empty());

  EXPECT_TRUE(ds->IndexFields().empty());
  // The sort fields read back with a semicolon after each one, the last included.
  ds->SortOnFields(u"NAME;SEQ", true, true);
  EXPECT_EQ(U8(ds->IndexFields()), "NAME;SEQ;");
  // Sorted by NAME, the row "a" comes first. It was given second, so its SEQ is 2, the number
  // expected below.
  ds->SortOnFields(u"NAME", false, false);
  ds->First();

  IPtr<IZtDataSetToEvaluator> reader;
  ASSERT_TRUE(Supports(static_cast<TObject*>(ds.get()), reader));
  const TFieldToEvaluatorData seq = reader->GetFieldToEvaluatorData(u"SEQ");
  EXPECT_EQ(seq.DataType, vcl::ftInteger);
  EXPECT_EQ(seq.DataInt, 2);
  // An unknown field gives the type ftUnknown, and below an empty text, instead of an exception.
  EXPECT_EQ(reader->GetFieldToEvaluatorData(u"MISSING").DataType, vcl::ftUnknown);
  EXPECT_EQ(U8(ds->GetFieldText(u"NAME")), "a");
  EXPECT_TRUE(ds->GetFieldText(u"MISSING").empty());
  TZtObjectEvaluator e;
  // The expression reads SEQ from the current record through the reader: 2 * 10 gives "20".
  EXPECT_EQ(U8(e.EvalDisplay(reader.get(), nullptr, u"[SEQ] * 10", u"").Data), "20");
}

TEST(ZtMemoryDataset, RowTooLargeGivesItsOwnMessage) {
  TZtMemoryDataset ds;
  // Nine fields of 8000 come to 72000, too much for one row.
  for (int i = 0; i < 9; ++i) ds.FieldDefs()->Add(u"F" + rtl::IntToStr(i), vcl::ftString, 8000);
  // Caught by hand because the message itself is checked, down to its three line breaks.
  try {
    ds.Open();
    FAIL() << "opened";
  } catch (const EZtDataSetException& e) {
    EXPECT_EQ(e.Message(), SZtMemoryDataRowTooLarge);
    EXPECT_EQ(std::count(e.Message().begin(), e.Message().end(), u'\n'), 3);
  }
  // A failed Open must leave the data set closed.
  EXPECT_FALSE(ds.Active());
  // The same fields in the plain data set raise a different exception, so the message above
  // belongs to TZtMemoryDataset.
  TZALMemoryDataset plain;
  for (int i = 0; i < 9; ++i) plain.FieldDefs()->Add(u"F" + rtl::IntToStr(i), vcl::ftString, 8000);
  EXPECT_THROW(plain.Open(), ERxMemDSRecordSizeOverflow);
}

}  // namespace
