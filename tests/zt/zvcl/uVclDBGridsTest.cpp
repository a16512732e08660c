// The data-aware grid's columns (defaults, assigned values, binding, the
// column stream), its data link (field map, notifications) and its list of
// selected rows, and the grid's layout over a small data set: one column per
// field, titles, the indicator, the field map and the current row following
// the record.
#include "zt/zvcl/uVclDBGrids.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;
using zt::TColumn;
using zt::TDBGridColumns;
using zt::TZVclDBGrid;

// A grid on a data source over the numbered data set (ID, NAME, AMOUNT).
struct TDBGridFixture {
  std::unique_ptr<vcltest::TRefDataSet> DataSet;
  TDataSource Source;
  TForm* Form = nullptr;
  TZVclDBGrid* Grid = nullptr;
  explicit TDBGridFixture(Integer records, bool shown = true) {
    DataSet = vcltest::MakeNumbered(records);
    Source.SetDataSet(DataSet.get());
    UseHeadlessBackend(DefaultHeadlessScreen(), false);
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 420, 240);
    Grid = new TZVclDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetDataSource(&Source);
    if (shown) {
      Form->Show();
      Application->ProcessMessages();
    }
  }
  ~TDBGridFixture() {
    rtl::FreeObject(Form);
  }
};

TEST(DBGridColumns, ColumnWithoutGridFollowsItsDefaults) {
  TDBGridColumns cols(nullptr, nullptr);
  TColumn* c = cols.Add();
  EXPECT_EQ(c->Width(), 64);
  EXPECT_EQ(c->Color(), clWindow);
  EXPECT_EQ(c->DropDownRows(), 7u);
  EXPECT_EQ(c->ButtonStyle(), zt::cbsAuto);
  EXPECT_TRUE(c->Visible());
  EXPECT_TRUE(c->RawExpanded());
  EXPECT_FALSE(c->Expanded()) << "only an object field expands";
  EXPECT_TRUE(c->Stored());
  EXPECT_EQ(c->Title()->Color(), clBtnFace);
  EXPECT_EQ(cols.State(), zt::csCustomized);

  c->SetWidth(-1);
  EXPECT_FALSE(c->AssignedValues().Contains(zt::cvWidth)) << "-1 is never stored";
  c->SetWidth(64);
  EXPECT_FALSE(c->AssignedValues().Contains(zt::cvWidth)) << "the default is not stored";
  c->SetWidth(90);
  EXPECT_TRUE(c->AssignedValues().Contains(zt::cvWidth));
  c->SetVisible(false);
  EXPECT_EQ(c->Width(), -1);
  EXPECT_EQ(c->RealWidth(), 90);

  c->SetColor(clRed);
  c->Title()->SetCaption(u"Suma");
  c->Font()->SetHeight(-20);
  EXPECT_TRUE(c->AssignedValues().Contains(zt::cvFont)) << "a change through the font object assigns it";
  c->RestoreDefaults();
  EXPECT_TRUE(c->AssignedValues().Empty());
  EXPECT_EQ(c->Color(), clWindow);
  EXPECT_EQ(c->Title()->Caption(), u"");
}

TEST(DBGridColumns, StreamKeepsAssignedValuesOnly) {
  TDBGridColumns cols(nullptr, nullptr);
  TColumn* a = cols.Add();
  a->SetFieldName(u"NAME");
  a->Title()->SetCaption(u"Meno");
  TColumn* b = cols.Add();
  b->SetFieldName(u"AMOUNT");
  b->SetWidth(120);
  b->SetColor(clYellow);
  b->SetAlignment(zt::taRightJustify);
  b->Title()->Font()->SetStyle(TFontStyles{fsBold});
  b->PickList()->Add(u"1");
  b->PickList()->Add(u"2");
  b->SetVisible(false);

  rtl::TMemoryStream s;
  cols.SaveToStream(&s);
  s.SetPosition(0);
  TDBGridColumns back(nullptr, nullptr);
  back.Add();
  back.LoadFromStream(&s);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0]->FieldName(), u"NAME");
  EXPECT_EQ(back[0]->Title()->Caption(), u"Meno");
  EXPECT_EQ(back[0]->AssignedValues(), a->AssignedValues());
  EXPECT_EQ(back[1]->RealWidth(), 120);
  EXPECT_EQ(back[1]->Color(), clYellow);
  EXPECT_EQ(back[1]->Alignment(), zt::taRightJustify);
  EXPECT_TRUE(back[1]->Title()->Font()->Style().Contains(fsBold));
  EXPECT_EQ(back[1]->PickList()->Count(), 2);
  EXPECT_FALSE(back[1]->Visible());
  EXPECT_EQ(back[1]->AssignedValues(), b->AssignedValues());

  rtl::TMemoryStream bad;
  bad.WriteBuffer("garbage!", 8);
  bad.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(&bad), zt::EInvalidGridOperation);
  EXPECT_EQ(back.Count(), 2) << "a bad stream leaves the columns";
}

TEST(DBGrid, DefaultColumnsFollowTheFieldsAndTheLayout) {
  TDBGridFixture f(5);
  TZVclDBGrid* g = f.Grid;
  EXPECT_EQ(g->ColCount(), 4) << "indicator and three fields";
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->Columns()->State(), zt::csDefault);
  EXPECT_EQ(g->FieldCount(), 3);
  EXPECT_EQ(g->Columns()->GetColumn(1)->Field(), f.DataSet->FieldByName(u"NAME"));
  EXPECT_EQ(g->Columns()->GetColumn(1)->Title()->Caption(), u"NAME");
  EXPECT_EQ(g->RowCount(), 6) << "title row and the five buffered records";
  g->SetCol(0);
  EXPECT_EQ(g->SelectedField(), nullptr);
  g->SetSelectedIndex(0);
  EXPECT_EQ(g->SelectedIndex(), 0);
  EXPECT_EQ(g->SelectedField(), f.DataSet->FieldByName(u"ID"));

  // A caption on a default column names the field.
  g->Columns()->GetColumn(1)->Title()->SetCaption(u"Meno");
  EXPECT_EQ(f.DataSet->FieldByName(u"NAME")->DisplayLabel(), u"Meno");
  EXPECT_FALSE(g->Columns()->GetColumn(1)->AssignedValues().Contains(zt::cvTitleCaption));

  // An invisible field has no column.
  f.DataSet->FieldByName(u"AMOUNT")->SetVisible(false);
  g->LayoutChanged();
  EXPECT_EQ(g->ColCount(), 3);

  // Closed: one unbound default column.
  f.DataSet->Close();
  EXPECT_EQ(g->Columns()->Count(), 1);
  EXPECT_EQ(g->Columns()->GetColumn(0)->Field(), nullptr);
  EXPECT_EQ(g->RowCount(), 2);
}

TEST(DBGrid, CustomizedColumnsMapByNameAndLayoutIsBatched) {
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  g->BeginLayout();
  g->Columns()->Clear();
  g->Columns()->Add()->SetFieldName(u"AMOUNT");
  g->Columns()->Add()->SetFieldName(u"MISSING");
  g->LayoutChanged();
  EXPECT_EQ(g->ColCount(), 4) << "nothing rebuilt inside the bracket";
  g->EndLayout();
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->Columns()->State(), zt::csCustomized);
  EXPECT_TRUE(g->DataLink()->SparseMap());
  EXPECT_EQ(g->GetFields(0), f.DataSet->FieldByName(u"AMOUNT"));
  EXPECT_EQ(g->GetFields(1), nullptr);
  EXPECT_FALSE(g->ValidFieldIndex(1));
  EXPECT_FALSE(g->DataLink()->DefaultFields());
  EXPECT_EQ(g->Columns()->GetColumn(1)->Field(), nullptr) << "a missing field leaves the column unbound";

  // Options: row select drops editing.
  g->SetDBOptions(g->DBOptions() + zt::TDBGridOptions{zt::dgRowSelect, zt::dgAlwaysShowEditor});
  EXPECT_TRUE(g->DBOptions().Contains(zt::dgRowSelect));
  EXPECT_FALSE(g->DBOptions().Contains(zt::dgEditing));
  EXPECT_FALSE(g->DBOptions().Contains(zt::dgAlwaysShowEditor));
  EXPECT_TRUE(g->Options().Contains(zt::goRowSelect));
  g->SetDBOptions(g->DBOptions() - zt::TDBGridOptions{zt::dgIndicator, zt::dgTitles});
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_EQ(g->FixedRows(), 0);

  g->SetVerticalRowPadding(1);
  EXPECT_EQ(g->VerticalRowPadding(), 3);
}

TEST(DBGrid, CurrentRowFollowsTheRecordAndSelectionIsKept) {
  TDBGridFixture f(6);
  TZVclDBGrid* g = f.Grid;
  EXPECT_EQ(g->Row(), 1);
  f.DataSet->Next();
  f.DataSet->Next();
  EXPECT_EQ(g->Row(), 3);
  f.DataSet->Last();
  EXPECT_EQ(g->Row(), g->RowCount() - 1);

  zt::TBookmarkList* rows = g->SelectedRows();
  struct TCounter : rtl::TObject {
    int changes = 0;
    void Changed(rtl::TObject*) { ++changes; }
  } counter;
  rows->OnChange = rtl::MethodOf<&TCounter::Changed>(&counter);
  f.DataSet->First();
  rows->BeginUpdate();
  for (int i = 0; i < 3; ++i) {
    rows->SetCurrentRowSelected(true);
    f.DataSet->Next();
  }
  EXPECT_EQ(counter.changes, 0);
  rows->EndUpdate();
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(rows->Count(), 3);
  rows->Delete();
  EXPECT_EQ(rows->Count(), 0);
  EXPECT_EQ(f.DataSet->Count(), 3);

  f.DataSet->First();
  rows->SetCurrentRowSelected(true);
  f.DataSet->Close();
  EXPECT_EQ(rows->Count(), 0) << "closing the link clears the selection";
  EXPECT_THROW(rows->CurrentRowSelected(), EDatabaseError);
}

TEST(DBGridDataLink, DenseMapRaisesForAMissingField) {
  TDBGridFixture f(2, false);
  zt::TGridDataLink* link = f.Grid->DataLink();
  link->ClearMapping();
  link->SetSparseMap(false);
  EXPECT_THROW(link->AddMapping(u"NOPE"), EDatabaseError);
  for (int i = 0; i < 20; ++i) link->AddMapping(u"ID");
  EXPECT_EQ(link->FieldCount(), 20);
  EXPECT_EQ(link->GetMappedIndex(19), 0);
  EXPECT_EQ(link->GetMappedIndex(20), -1);
  EXPECT_EQ(link->GetFields(-1), nullptr);
}

}  // namespace
