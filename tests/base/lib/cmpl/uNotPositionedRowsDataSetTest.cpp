// The rows data set of a business document under its header data set.
#include "base/lib/cmpl/uNotPositionedRowsDataSet.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/cmpl/RowsDataSetTestSupport.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeMoniker;
using botest::TFakeObjectSpace;

using rowstest::kDocHeaderClass;
using rowstest::kDocRowClass;
using rowstest::TDocumentFixture;
using rowstest::TDocumentRows;

// Checks how a rows data set acts on the document it belongs to: editing a row puts the header
// into edit, posting the header finishes a pending row, and appending, cancelling or deleting a
// row changes the document's row collection. The fixture's document starts with three rows, one of
// them deleted and left out, so the collection's count starts one above the data set's record
// count.
TEST(RowsDataSet, OpensOnTheHeadersRowsLeavingOutDeletedOnes) {
  TDocumentFixture f;
  EXPECT_EQ(f.ds->HeaderDataSet(), f.header.get());
  f.ds->Open();
  EXPECT_EQ(f.ds->RecordCount(), 2);
  EXPECT_EQ(U8(f.ds->FieldByName(u"Text")->AsString()), "first");
  EXPECT_EQ(f.ds->GetSoftValidateQuestion(), u"Pokračovať?");
}

TEST(RowsDataSet, WithoutAnObjectDataSetAsHeaderRowsCannotBeFound) {
  TZtNotPositionedRowsObjectDataSet ds;
  try {
    ds.GetRowsCollection();
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), ZtErrNotAssignedHeaderDataSet);
    EXPECT_EQ(Msg(e), "NotAssignedHeaderDataSet");
  }
}

TEST(RowsDataSet, EditingARowEditsTheHeaderOnce) {
  TDocumentFixture f;
  f.ds->Open();
  f.ds->Edit();
  EXPECT_EQ(f.header->State(), vcl::dsEdit);
  EXPECT_TRUE(f.header->Modified());
  f.ds->FieldByName(u"Text")->SetAsString(u"changed");
  f.ds->Post();
  // Moves to the other visible row, so that the second Edit meets a header already in dsEdit and
  // must leave it there.
  f.ds->Next();
  f.ds->Edit();  // the header is in edit already
  EXPECT_EQ(f.header->State(), vcl::dsEdit);
  f.ds->Cancel();
}

TEST(RowsDataSet, PostingTheHeaderPostsThePendingRowWithoutSoftValidation) {
  TDocumentFixture f;
  f.ds->Open();
  f.ds->Append();
  EXPECT_EQ(f.rows->GetCount(), 4);  // the new object is a row from the start
  f.ds->FieldByName(u"Text")->SetAsString(u"third");
  // The appended row is still unposted here, so the header's Post has to finish it first; the row
  // would otherwise stay in insert.
  f.header->Post();
  EXPECT_EQ(f.ds->State(), vcl::dsBrowse);
  EXPECT_EQ(f.ds->RecordCount(), 3);
  // The option must not outlast the header's Post, or later posts of rows would skip the soft
  // validation too.
  EXPECT_FALSE(f.ds->Options().Contains(doNoSoftValidate));
}

TEST(RowsDataSet, CancellingAnInsertedRowTakesItOutOfTheDocument) {
  TDocumentFixture f;
  f.ds->Open();
  f.ds->Append();
  EXPECT_EQ(f.rows->GetCount(), 4);
  f.ds->Cancel();
  EXPECT_EQ(f.rows->GetCount(), 3);
  EXPECT_EQ(f.ds->RecordCount(), 2);
}

TEST(RowsDataSet, DeletingARowOnlyMarksItForDeletion) {
  TDocumentFixture f;
  f.ds->Open();
  // Held before Delete, because afterwards the data set no longer shows this record and the
  // object's state is still to be read.
  IPtr<TFakeBusinessObject> first = f.rows->Rows[0]->Object;
  f.ds->Delete();
  EXPECT_TRUE(first->State.Contains(osMarkForDelete));
  EXPECT_EQ(first->Deletes, 0);
  EXPECT_EQ(f.ds->RecordCount(), 1);
}

}  // namespace
