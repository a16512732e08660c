// The framework's string grid: column options, sorting by one or two keys
// with type detection, the current record kept, row insertion and deletion,
// proportional column resizing.
#include "zt/zvcl/uZCLStringGrid.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace {

using namespace zt;

class ZclStringGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fForm.reset(rtl::NewObject<vcl::TForm>(nullptr));
    fGrid = new TZtStringGrid(fForm.get());
    fGrid->SetParent(fForm.get());
    fGrid->SetBounds(0, 0, 400, 300);
  }
  // A grid with a header row and these data rows (one text per column).
  void Fill(const std::vector<std::vector<String>>& rows) {
    fGrid->SetColCount(Integer(rows.front().size()));
    fGrid->SetRowCount(Integer(rows.size()) + 1);
    fGrid->SetFixedRows(1);
    fGrid->SetFixedCols(0);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) fGrid->SetCells(Integer(c), Integer(r) + 1, rows[r][c]);
  }
  std::vector<String> Column(Integer col) {
    std::vector<String> texts;
    for (Integer r = 1; r < fGrid->RowCount(); ++r) texts.push_back(fGrid->Cells(col, r));
    return texts;
  }
  void SortBy(Integer col, TZCLSortDirection direction = sdAscending, Integer rank = 0) {
    TZCLColumnOptions* o = fGrid->ColumnsOptions()->GetColumnOptions(col);
    o->SetOrderSorted(rank);
    o->SetSortDirection(direction);
  }
  struct FormFree {
    void operator()(vcl::TForm* f) const { rtl::FreeObject(f); }
  };
  std::unique_ptr<vcl::TForm, FormFree> fForm;
  TZtStringGrid* fGrid = nullptr;
};

TEST_F(ZclStringGridTest, ColumnOptionsAreMadeOnDemandAndCaptionsGoToTheHeader) {
  Fill({{u"a", u"b"}});
  TZCLListColumnOptions* list = fGrid->ColumnsOptions();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->GetColumnOptionsSort(0), nullptr);
  TZCLColumnOptions* o = list->GetColumnOptions(1);
  EXPECT_EQ(o->Column(), 1);
  EXPECT_EQ(o->OrderSorted(), -1);
  EXPECT_EQ(list->GetColumnOptions(1), o);
  o->SetCaption(u"Suma");
  EXPECT_EQ(fGrid->Cells(1, 0), u"Suma");
  list->GetColumnOptions(7)->SetCaption(u"outside");  // no such column: kept, no error
  o->SetOrderSorted(0);
  EXPECT_EQ(list->GetColumnOptionsSort(0), o);
  list->ClearOrderSort();
  EXPECT_EQ(o->OrderSorted(), -1);
  list->DeleteColumnOptions(1);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(fGrid->DefaultRowHeight(), 25);
}

TEST_F(ZclStringGridTest, ColumnsSortAsNumbersDatesOrText) {
  const String thousands = String(1, ZRLFormatSettings::New().ThousandSeparator);
  Fill({{u"1" + thousands + u"000"}, {u"20"}, {u"3"}});
  SortBy(0);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"3", u"20", u"1" + thousands + u"000"}));
  EXPECT_EQ(fGrid->ColumnsOptions()->GetColumnOptions(0)->SortType(), gsNumeric);

  // One empty cell makes the column text.
  Fill({{u"20"}, {u""}, {u"3"}});
  fGrid->ColumnsOptions()->GetColumnOptions(0)->SetSortType(gsAutomatic);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"", u"20", u"3"}));
  EXPECT_EQ(fGrid->ColumnsOptions()->GetColumnOptions(0)->SortType(), gsString);

  // Only ASCII letters fold: b after A, accented letters after all ASCII.
  Fill({{u"\u00e1"}, {u"b"}, {u"A"}, {u"\u00c1"}, {u"C"}});
  fGrid->ColumnsOptions()->GetColumnOptions(0)->SetSortType(gsString);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"A", u"b", u"C", u"\u00c1", u"\u00e1"}));
  SortBy(0, sdDescending);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0).front(), u"\u00e1");
}

TEST_F(ZclStringGridTest, SecondaryKeyAndCurrentRecordAndSingleRow) {
  Fill({{u"x", u"2"}, {u"y", u"1"}, {u"x", u"1"}, {u"y", u"3"}});
  SortBy(0, sdAscending, 0);
  SortBy(1, sdDescending, 1);
  fGrid->MoveTo(1, 2);  // the record y / 1
  ASSERT_EQ(fGrid->Row(), 2);
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"x", u"x", u"y", u"y"}));
  EXPECT_EQ(Column(1), (std::vector<String>{u"2", u"1", u"3", u"1"}));
  EXPECT_EQ(fGrid->Row(), 4);
  EXPECT_EQ(fGrid->Col(), 1);
  EXPECT_EQ(fGrid->SelRow()->Strings(0), u"y");

  // One data row: nothing to sort.
  Fill({{u"b", u"1"}});
  fGrid->SortByOptions();
  EXPECT_EQ(Column(0), (std::vector<String>{u"b"}));
}

TEST_F(ZclStringGridTest, RowsAreInsertedAndDeleted) {
  Fill({{u"a"}, {u"b"}});
  std::unique_ptr<rtl::TStringList> values(new rtl::TStringList());
  values->Add(u"new");
  fGrid->InsertRow(-1, values.get());
  EXPECT_EQ(Column(0), (std::vector<String>{u"a", u"b", u"new"}));
  fGrid->InsertRow(1, nullptr);
  EXPECT_EQ(Column(0), (std::vector<String>{u"", u"a", u"b", u"new"}));
  fGrid->DeleteRow(2);
  EXPECT_EQ(Column(0), (std::vector<String>{u"", u"b", u"new"}));
  fGrid->DeleteRow(fGrid->RowCount());
  EXPECT_EQ(fGrid->RowCount(), 4);
}

TEST_F(ZclStringGridTest, ResizableColumnsShareTheWidth) {
  Fill({{u"a", u"b", u"c"}});
  for (Integer c = 0; c < 3; ++c) fGrid->SetColWidths(c, 50);
  fGrid->SetResizeCol(true);
  fGrid->SetBounds(0, 0, 400, 300);
  fGrid->SetBounds(0, 0, 401, 300);
  // No column takes part: nothing changes.
  EXPECT_EQ(fGrid->GetColWidths(1), 50);
  fGrid->ColumnsOptions()->GetColumnOptions(1)->SetEnableResize(true);
  fGrid->ColumnsOptions()->GetColumnOptions(2)->SetEnableResize(true);
  fGrid->ColumnsOptions()->GetColumnOptions(2)->SetMinResize(200);
  fGrid->SetBounds(0, 0, 300, 300);
  EXPECT_GT(fGrid->GetColWidths(1), 50);
  EXPECT_EQ(fGrid->GetColWidths(0), 50);
  EXPECT_GE(fGrid->GetColWidths(2), 200);
  fGrid->SetBounds(0, 0, 120, 300);
  EXPECT_EQ(fGrid->GetColWidths(2), 200);
}

}  // namespace
