// The framework DB grid's companions, headless: its data link (the
// selection refreshed after a data-set change, kept while a record is
// inserted or by a data set that keeps it; a field's focus request passed
// on only with text pending), the sort-marker decision of a title cell, the
// typed string list, the sort-arrow images and the classes the unit
// registers for streams.
#include "base/lib/cmpl/uZtDBGridUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/lib/cmpl/RowDataSet.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMessages.h"

namespace {

using namespace zt;

// A memory data set that keeps the grid's selection itself.
class TZtKeepingMemoryDataset : public TZtMemoryDataset, public virtual IZtDataSetKeepsGridSelection {
 public:
  ZT_INTERFACE_TABLE(TZtMemoryDataset, IZtDataSetKeepsGridSelection)
};

struct TZtUtilsFormFree {
  void operator()(vcl::TForm* form) const { rtl::FreeObject(form); }
};
using TZtUtilsOwnedForm = std::unique_ptr<vcl::TForm, TZtUtilsFormFree>;

struct TZtUtilsSelectionLog : rtl::TObject {
  Integer Notices = 0;
  void Changed(TObject*, rtl::TStrings*) { ++Notices; }
};

class ZtDBGridCompanions : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::UseHeadlessBackend();
  }
  // A grid with title buttons and multi-selection over records KOD 1..6
  // with their TEXT.
  void Open(std::unique_ptr<TZtMemoryDataset> data) {
    Data = std::move(data);
    Data->FieldDefs()->Add(u"KOD", vcl::ftInteger);
    Data->FieldDefs()->Add(u"TEXT", vcl::ftString, 20);
    Data->Open();
    for (Integer i = 1; i <= 6; ++i) Data->AppendRecord({rtl::Variant(i), rtl::Variant(u"riadok " + rtl::IntToStr(i))});
    Data->First();
    Source.SetDataSet(Data.get());
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 500, 300);
    Grid = new TZtDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 480, 280);
    Grid->SetDataSource(&Source);
    Grid->SetMultiSelect(true);
    Grid->SetTitleButtons(true);
    Grid->AfterSelectionChanged = rtl::MethodOf<&TZtUtilsSelectionLog::Changed>(&Log);
    Form->Show();
  }
  void Select(std::initializer_list<Integer> codes) {
    for (const Integer code : codes) {
      ASSERT_TRUE(Data->Locate(u"KOD", rtl::Variant(code), {}));
      Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
  }

  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtDBGrid* Grid = nullptr;
  TZtUtilsSelectionLog Log;
};

TEST_F(ZtDBGridCompanions, TheSelectionFollowsDataSetChangesUnlessTheDataSetKeepsIt) {
  for (const bool keeping : {false, true}) {
    SCOPED_TRACE(keeping ? "keeping data set" : "memory data set");
    Open(keeping ? std::make_unique<TZtKeepingMemoryDataset>() : std::make_unique<TZtMemoryDataset>());
    ASSERT_NE(dynamic_cast<TZtDBGridDataLink*>(Grid->DataLink()), nullptr);
    Select({2, 4});
    ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
    // An inserted record leaves the selection as it is.
    Data->Insert();
    EXPECT_EQ(Grid->SelectedRows()->Count(), 2);
    Data->Cancel();
    // Record 4 deleted: the selection loses it, without a notice; a data
    // set that keeps the selection is left alone.
    ASSERT_TRUE(Data->Locate(u"KOD", rtl::Variant(4), {}));
    const Integer notices = Log.Notices;
    Data->Delete();
    EXPECT_EQ(Grid->SelectedRows()->Count(), keeping ? 2 : 1);
    EXPECT_EQ(Log.Notices, notices);
    // The notice is attached again afterwards.
    Grid->SelectedRows()->Clear();
    EXPECT_GT(Log.Notices, notices);
    rtl::FreeObject(Form);
    Form = nullptr;
  }
}

TEST_F(ZtDBGridCompanions, AFieldTakesTheFocusOnlyWithTextPending) {
  Open(std::make_unique<TZtMemoryDataset>());
  // Cell by cell (a row-select grid keeps its column).
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgRowSelect});
  Grid->SetSelectedIndex(0);
  vcl::TField* text = Data->FieldByName(u"TEXT");
  text->FocusControl();
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  // The current cell's text changed and not written yet.
  Data->Edit();
  Grid->DataLink()->Modified();
  text->FocusControl();
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  Data->Cancel();
}

TEST_F(ZtDBGridCompanions, TitleCellsShowAMarkerOnlyForSortableDataColumns) {
  Open(std::make_unique<TZtMemoryDataset>());
  // Columns of the two fields and one without a field.
  Grid->Columns()->Add()->SetFieldName(u"KOD");
  Grid->Columns()->Add()->SetFieldName(u"TEXT");
  Grid->Columns()->Add()->Title()->SetCaption(u"bez poľa");
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  const struct {
    const char* Name;
    Integer Col, Row;
    bool Fixed, TitleButtons, DisableSorting;
    TSortMarker Marker;
  } cases[] = {
      {"indicator column", 0, 0, true, true, false, smNA},
      {"data title", 1, 0, true, true, false, smNone},
      {"title without a field", 3, 0, true, true, false, smNA},
      {"data cell", 1, 1, false, true, false, smNA},
      {"without title buttons", 1, 0, true, false, false, smNA},
      {"sorting switched off", 1, 0, true, true, true, smNA},
  };
  TZtDBGrid::TZtCell* cell = Grid->GetZtCell();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetTitleButtons(c.TitleButtons);
    TDBGridOptions options = Grid->DBOptions();
    if (c.DisableSorting)
      options.Include(dgDisableSorting);
    else
      options.Exclude(dgDisableSorting);
    Grid->SetDBOptions(options);
    TColumn* column = Grid->GetColumnAt(c.Col);
    TGridDrawState state = c.Fixed ? TGridDrawState{gdFixed} : TGridDrawState{};
    bool show = true;
    TZtSortState sortState{sstZtUp};
    TSortMarker marker = smDown;
    cell->GetSortProperties(column, false, show, sortState, marker, column ? column->Field() : nullptr, state, c.Col,
                            c.Row);
    EXPECT_EQ(marker, c.Marker);
    EXPECT_EQ(show, c.Marker != smNA);
    EXPECT_EQ(state.Contains(gdSortMarker), c.Marker != smNA);
    EXPECT_EQ(sortState, TZtSortState{sstZtNone});
  }
  // A sorted column: the marker and the sort state follow its direction.
  Grid->SetTitleButtons(true);
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgDisableSorting});
  ASSERT_TRUE(Grid->GetSorterManager()->Sorter());
  // Each click on the first title turns its direction.
  for (const TSortMarker expected : {smUp, smDown}) {
    Grid->Perform(ZM_TITLEPRESS, 0, 0);
    TGridDrawState state{gdFixed};
    bool show = false;
    TZtSortState sortState;
    TSortMarker marker = smNA;
    TColumn* column = Grid->GetColumnAt(1);
    cell->GetSortProperties(column, false, show, sortState, marker, column->Field(), state, 1, 0);
    EXPECT_EQ(marker, expected);
    EXPECT_TRUE(show);
    EXPECT_EQ(sortState, expected == smDown ? TZtSortState{sstZtDown} : TZtSortState{sstZtUp});
    EXPECT_TRUE(state.Contains(gdSortMarker));
  }
}

// The walk over the selected rows follows the data set's order, from a
// record that is not selected too, and knows of a new order after a sort.
TEST_F(ZtDBGridCompanions, TheWalkOverSelectedRowsFollowsTheDataSetsOrder) {
  Open(std::make_unique<TZtMemoryDataset>());
  Select({2, 5});
  auto at = [&] { return Data->FieldByName(u"KOD")->AsInteger(); };
  ASSERT_TRUE(Data->Locate(u"KOD", rtl::Variant(3), {}));
  EXPECT_TRUE(Grid->GotoNextBookmark());
  EXPECT_EQ(at(), 5);
  EXPECT_FALSE(Grid->GotoNextBookmark());
  EXPECT_EQ(at(), 5);
  EXPECT_TRUE(Grid->GotoPrevBookmark());
  EXPECT_EQ(at(), 2);
  EXPECT_FALSE(Grid->GotoPrevBookmark());
  // Sorted by KOD descending (two title clicks): 5 now comes before 2.
  Grid->Perform(ZM_TITLEPRESS, 0, 0);
  Grid->Perform(ZM_TITLEPRESS, 0, 0);
  Data->First();
  ASSERT_EQ(at(), 6);
  ASSERT_TRUE(Data->Locate(u"KOD", rtl::Variant(2), {}));
  EXPECT_TRUE(Grid->GotoPrevBookmark());
  EXPECT_EQ(at(), 5);
}

// From a row that is not selected the walk reaches the nearest selected row
// that way, over other rows not selected; with none that way the cursor
// stays where it was.
TEST_F(ZtDBGridCompanions, TheWalkFromARowNotSelectedStopsAtTheNearestSelectedRow) {
  Open(std::make_unique<TZtMemoryDataset>());
  Select({3, 4});
  auto at = [&] { return Data->FieldByName(u"KOD")->AsInteger(); };
  const struct {
    Integer From;
    bool Forward;
    bool Moved;
    Integer To;
  } cases[] = {
      {1, true, true, 3}, {6, false, true, 4}, {1, false, false, 1}, {6, true, false, 6}, {5, true, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << (c.Forward ? " forward" : " back"));
    ASSERT_TRUE(Data->Locate(u"KOD", rtl::Variant(c.From), {}));
    EXPECT_EQ(c.Forward ? Grid->GotoNextBookmark() : Grid->GotoPrevBookmark(), c.Moved);
    EXPECT_EQ(at(), c.To);
  }
  EXPECT_EQ(Grid->GetSortedSelectedRows().size(), 2u);
}

// Rows chosen by their identifiers (looked up in the sorted list of the
// given ones), and the walk over them on a data set that sorts bookmarks
// itself; a row unselected drops out of the walk.
TEST(ZtDBGridSelectedRows, RowsChosenByIdentifierAndWalkedInDataSetOrder) {
  vcl::UseHeadlessBackend();
  dstest::TRowDataSet data({botest::TFakeField(u"ID"), botest::TFakeField(u"Name")});
  for (const char16_t* id : {u"10", u"9", u"100", u"7", u"55", u"3"}) data.StoreRow(id, {rtl::Variant(id), rtl::Variant(u"Firma")});
  data.Open();
  vcl::TDataSource source;
  source.SetDataSet(&data);
  TZtUtilsOwnedForm form{rtl::NewObject<vcl::TForm>(nullptr)};
  auto* grid = new TZtDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetDataSource(&source);
  grid->SetMultiSelect(true);
  form->Show();
  EXPECT_EQ(grid->SelectRows(u"9;100;3;xx"), 3);
  std::unique_ptr<rtl::TStringList> ids(new rtl::TStringList());
  grid->FillListFromSelectedRows(ids.get(), false);
  ids->Sort();
  EXPECT_EQ(ids->CommaText(), u"100,3,9");
  const auto id = [&] { return data.FieldByName(u"ID")->AsString(); };
  data.First();
  ASSERT_EQ(id(), u"10");
  std::vector<String> walked;
  while (grid->GotoNextBookmark()) walked.push_back(id());
  EXPECT_EQ(walked, (std::vector<String>{u"9", u"100", u"3"}));
  EXPECT_TRUE(grid->GotoPrevBookmark());
  EXPECT_EQ(id(), u"100");
  grid->SelectedRows()->SetCurrentRowSelected(false);
  EXPECT_TRUE(grid->GotoPrevBookmark());
  EXPECT_EQ(id(), u"9");
  EXPECT_TRUE(grid->GotoNextBookmark());
  EXPECT_EQ(id(), u"3");
  EXPECT_EQ(grid->GetSortedSelectedRows().size(), 2u);
}

TEST(ZtDBGridTypedStringList, LinesSortByTheKeyTypeAndTakeTheirObjectsAlong) {
  const struct {
    TZtKeyDataType Type;
    std::vector<String> Lines, Sorted;
  } cases[] = {
      {ktInteger, {u"10", u"9", u"100"}, {u"9", u"10", u"100"}},
      {ktFloat, {u"2,5", u"-1", u"10"}, {u"-1", u"2,5", u"10"}},
      {ktString, {u"b", u"A", u"c"}, {u"A", u"b", u"c"}},
      {ktASCIIString, {u"beta", u"ALFA", u"Gama"}, {u"ALFA", u"beta", u"Gama"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    TZtDBGrid::TZtTypedStringList list;
    EXPECT_EQ(list.DataType(), ktString);
    list.SetDataType(c.Type);
    std::vector<rtl::TObject> tags(c.Lines.size());
    for (size_t i = 0; i < c.Lines.size(); ++i) list.AddObject(c.Lines[i], &tags[i]);
    list.Sort();
    for (size_t i = 0; i < c.Sorted.size(); ++i) {
      EXPECT_EQ(list.Strings(Integer(i)), c.Sorted[i]);
      // Each line keeps the object it was added with.
      const size_t from = size_t(std::find(c.Lines.begin(), c.Lines.end(), c.Sorted[i]) - c.Lines.begin());
      EXPECT_EQ(list.Objects(Integer(i)), &tags[from]);
    }
  }
}

TEST(ZtDBGridUnit, SortArrowsAreLoadedAndTheGridsClassesRegistered) {
  TZCLImageList* images = CFxUtilityImages::Images();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Count(), 9);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 16);
  // The strip's white is the window colour, its corner transparent: the
  // white arrow up shows the window colour at its middle, nothing at its
  // corner.
  vcl::TBitmap arrow;
  ASSERT_TRUE(images->GetBitmap(6, &arrow));
  EXPECT_EQ(vcl::ColorToRGB(arrow.Canvas()->Pixels(8, 8)), vcl::ColorToRGB(vcl::clWindow));
  vcl::TBitmap up;
  ASSERT_TRUE(images->GetBitmap(0, &up));
  EXPECT_NE(vcl::ColorToRGB(up.Canvas()->Pixels(8, 6)), vcl::ColorToRGB(up.Canvas()->Pixels(0, 0)));
  // A grid told of new system colours loads them again: a changed window
  // colour shows in the white arrow.
  const vcl::TColorRef window = vcl::GetSysColor(vcl::COLOR_WINDOW);
  vcl::SetSysColor(vcl::COLOR_WINDOW, 0x00C0FFEE);
  {
    std::unique_ptr<vcl::TForm, TZtUtilsFormFree> form(rtl::NewObject<vcl::TForm>(nullptr));
    auto* grid = new TZtDBGrid(form.get());
    grid->Perform(vcl::CM_SYSCOLORCHANGE, 0, 0);
  }
  ASSERT_EQ(CFxUtilityImages::Images()->Count(), 9);
  ASSERT_TRUE(CFxUtilityImages::Images()->GetBitmap(6, &arrow));
  EXPECT_EQ(vcl::ColorToRGB(arrow.Canvas()->Pixels(8, 8)), 0x00C0FFEEu);
  vcl::SetSysColor(vcl::COLOR_WINDOW, window);
  CFxUtilityImages::LoadImages();
  for (const char16_t* name : {u"TZtDBGrid", u"TZtDBGridColumns", u"TZtColExtender"})
    EXPECT_NE(vcl::GetClass(name), nullptr) << rtl::StringToUtf8(name);
}

// Grids told of new system colours leave the shared strip to its next use:
// colours that change again before anyone draws an arrow are the ones it
// shows, and the strip is loaded once, not once per grid.
TEST(ZtDBGridUnit, SortArrowsAreLoadedOnFirstUseAfterAColourChange) {
  TZCLImageList* images = CFxUtilityImages::Images();
  ASSERT_NE(images, nullptr);
  Integer changes = 0;
  const rtl::TNotifyEvent saved = images->OnChange();
  images->SetOnChange(rtl::TNotifyEvent(&changes, [](void* count, TObject*) { ++*static_cast<Integer*>(count); }));
  const vcl::TColorRef window = vcl::GetSysColor(vcl::COLOR_WINDOW);
  vcl::SetSysColor(vcl::COLOR_WINDOW, 0x00C0FFEE);
  {
    std::unique_ptr<vcl::TForm, TZtUtilsFormFree> form(rtl::NewObject<vcl::TForm>(nullptr));
    for (int i = 0; i < 3; ++i) (new TZtDBGrid(form.get()))->Perform(vcl::CM_SYSCOLORCHANGE, 0, 0);
  }
  EXPECT_EQ(changes, 0);
  vcl::SetSysColor(vcl::COLOR_WINDOW, 0x00BEEF00);
  vcl::TBitmap arrow;
  ASSERT_TRUE(CFxUtilityImages::Images()->GetBitmap(6, &arrow));
  EXPECT_EQ(vcl::ColorToRGB(arrow.Canvas()->Pixels(8, 8)), 0x00BEEF00u);
  const Integer afterLoad = changes;
  EXPECT_GT(afterLoad, 0);
  ASSERT_EQ(CFxUtilityImages::Images()->Count(), 9);
  EXPECT_EQ(changes, afterLoad);
  vcl::SetSysColor(vcl::COLOR_WINDOW, window);
  CFxUtilityImages::LoadImages();
  images->SetOnChange(saved);
}

}  // namespace
