// The multi grid, headless: layouts and lines built from the columns, the
// geometry of rows and elastic columns, the row cache, colours, column
// texts and conversions, the settings string, keyboard navigation and
// selection, editing through the in-place editor, clipboard copy and the
// bulk delete; the row cache never shows a stale row after the data set
// changes under a scrolled grid.
#include "base/lib/mgrid/uZtMultiGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/SecurityFakes.h"
#include "base/lib/Core/uDataCol.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "base/lib/cmpl/RowsDataSetTestSupport.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtGridCommon.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/mgrid/MultiGridTestSupport.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlLists.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLPopupWindow.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using namespace zt::mg;
using mgtest::TMgForm;
using mgtest::TMgRights;

// The processor seconds a step takes.
template <class F>
double MgCpuSeconds(F&& step) {
  const std::clock_t start = std::clock();
  step();
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

struct TMgCounter : rtl::TObject {
  Integer Changed = 0, Change = 0;
  void OnChanged(rtl::TObject*) { ++Changed; }
  void OnChange(rtl::TObject*) { ++Change; }
  // Records with an even number use layout 1.
  TDataSet* Data = nullptr;
  void Layout(rtl::TObject*, Integer& layout) {
    if (Data && !Data->IsEmpty()) layout = Data->FieldByName(u"CISLO")->AsInteger() % 2 == 0 ? 1 : 0;
  }
  // Texts asked for while painting.
  std::vector<String> Painted;
  void Text(TZtMultiGridCustomColumn*, String& text) { Painted.push_back(text); }
};

// Two decimal places between 0 and 100.
struct TMgNumberRules : rtl::TObject {
  void Places(rtl::TObject*, TZtMultiGridCustomColumn*&, Byte& places) { places = 2; }
  void Bounds(rtl::TObject*, TZtMultiGridCustomColumn*&, double& low, double& high) {
    low = 0;
    high = 100;
  }
};

rtl::Cardinal gMgTicks = 0;
rtl::Cardinal MgTicks() { return gMgTicks; }

struct TMgSink : TZtGridEventCustomSink {
  Integer Calls = 0;
  void ColumnLayoutChanged() override { ++Calls; }
};

class ZtMultiGrid : public ::testing::Test {
 protected:
  void SetUp() override { vcl::UseHeadlessBackend(); }
  void TearDown() override {
    ZtSetMessageBoxHook(nullptr);
    ZtSetShowModalHook(nullptr);
    vcl::UseHeadlessBackend();
  }
};

TEST_F(ZtMultiGrid, LayoutsAndLinesFollowTheColumns) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  EXPECT_EQ(g->LayoutCount(), 1);
  ASSERT_NE(g->GetLayouts(0), nullptr);
  EXPECT_EQ(g->GetLayouts(0)->size(), 5u);
  EXPECT_EQ(g->GetLayouts(1), nullptr);
  EXPECT_EQ(g->GetLayouts(-1), nullptr);
  // Sorted by layout, line and order.
  EXPECT_EQ(g->GetColumn(0), f.Number);
  EXPECT_EQ(g->GetColumn(3), f.Date);

  // Columns in layouts 0 and 2 only: three layouts, the middle one empty.
  TMgCounter log;
  g->OnLayoutsChanged = rtl::MethodOf<&TMgCounter::OnChanged>(&log);
  TMgSink sink;
  g->AddSink(&sink);
  f.Paid->SetLayout(2);
  EXPECT_EQ(g->LayoutCount(), 3);
  EXPECT_TRUE(g->GetLayouts(1)->empty());
  EXPECT_EQ(log.Changed, 1);
  EXPECT_EQ(sink.Calls, 1);

  // Nested brackets rebuild once more at the outermost end only.
  g->BeginLayout();
  g->BeginLayout();
  g->EndLayout();
  EXPECT_EQ(log.Changed, 1);
  g->EndLayout();
  EXPECT_EQ(log.Changed, 2);
  g->RemoveSink(&sink);
  f.Paid->SetLayout(0);
  EXPECT_EQ(sink.Calls, 2);

  // Inserting at order 1 of line 0 moves the later orders of that line only.
  auto* extra = new TZtMultiGridColumn(f.Form);
  extra->SetName(u"colExtra");
  extra->SetOrder(1);
  g->InsertColumn(extra);
  EXPECT_EQ(f.Number->Order(), 0);
  EXPECT_EQ(f.Name->Order(), 2);
  EXPECT_EQ(f.Amount->Order(), 3);
  EXPECT_EQ(f.Date->Order(), 0);
  EXPECT_EQ(f.Paid->Order(), 1);

  // A nil column for the read-only question.
  EXPECT_THROW(g->IsColumnReadOnly(nullptr), EMultiGridNilColumn);
  // Relocating with width 3 keeps the widths.
  g->RelocateColumns({extra}, 1, 5, 3, true, false);
  EXPECT_EQ(extra->Line(), 1);
  EXPECT_EQ(extra->Order(), 5);
  EXPECT_EQ(extra->Width(), 100);
  EXPECT_TRUE(extra->ReadOnly());
  rtl::FreeObject(extra);
  EXPECT_EQ(g->ColumnCount(), 5);
}

TEST_F(ZtMultiGrid, OneVisibleLineHidesTheOtherLinesWithoutFreeingThem) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  const Integer twoLines = g->RowHeight();
  g->SetVisibleLine(1);
  EXPECT_EQ(g->ColumnCount(), 2);
  EXPECT_EQ(g->HiddenColumns().size(), 3u);
  EXPECT_EQ(g->ColumnByName(u"colName"), nullptr) << "hidden columns are not searched";
  EXPECT_EQ(g->ColumnByName(u"colDate"), f.Date);
  EXPECT_LT(g->RowHeight(), twoLines);
  EXPECT_EQ(f.Name->Grid(), nullptr);
  g->SetVisibleLine(-1);
  EXPECT_EQ(g->ColumnCount(), 5);
  EXPECT_TRUE(g->HiddenColumns().empty());
  EXPECT_EQ(g->RowHeight(), twoLines);

  // Ctrl+Space toggles between whole rows and line 0.
  f.Key(vcl::VK_SPACE, {vcl::ssCtrl});
  EXPECT_EQ(g->VisibleLine(), 0);
  f.Key(vcl::VK_SPACE, {vcl::ssCtrl});
  EXPECT_EQ(g->VisibleLine(), -1);

  // The menu: one item per line and "Celý riadok", the current one checked.
  g->PopupVisibleLineMenu(0, 0);
  vcl::TMenuItem* items = g->VisibleLinePopupMenu()->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(U8(vcl::StripHotkey(items->Items(0)->Caption())), "1. časť riadku");
  EXPECT_EQ(U8(vcl::StripHotkey(items->Items(2)->Caption())), "Celý riadok");
  EXPECT_TRUE(items->Items(2)->Checked());
  items->Items(1)->Click();
  EXPECT_EQ(g->VisibleLine(), 1);
}

// A column set aside by the visible line stays with its grid: placed
// under it again it stays aside, freed by its owner the grid forgets it
// (and frees nothing of it later), given no grid it leaves the grid's
// hidden columns.
TEST_F(ZtMultiGrid, AColumnSetAsideStaysWithItsGridUntilItLeaves) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  g->SetVisibleLine(0);
  ASSERT_EQ(g->HiddenColumns().size(), 2u);
  EXPECT_EQ(f.Date->GetParentComponent(), g);
  EXPECT_EQ(f.Date->Grid(), nullptr);
  EXPECT_EQ(f.Date->AsideGrid(), g);
  f.Date->SetParentComponent(g);
  EXPECT_EQ(g->HiddenColumns().size(), 2u);
  EXPECT_EQ(g->ColumnCount(), 3);
  rtl::FreeObject(f.Paid);
  f.Paid = nullptr;
  EXPECT_EQ(g->HiddenColumns().size(), 1u);
  f.Date->SetParentComponent(nullptr);
  EXPECT_TRUE(g->HiddenColumns().empty());
  EXPECT_EQ(f.Date->GetParentComponent(), nullptr);
  g->SetVisibleLine(-1);
  EXPECT_EQ(g->ColumnCount(), 3);
  // Added again while the line shows, it shows.
  f.Date->SetLine(0);
  g->SetVisibleLine(0);
  g->AddColumn(f.Date);
  EXPECT_EQ(f.Date->Grid(), g);
  EXPECT_EQ(g->ColumnCount(), 4);
}

TEST_F(ZtMultiGrid, GeometryOfRowsAndElasticColumns) {
  TMgForm f(30, true);
  TZtMultiGrid* g = f.Grid;
  // Two lines of 22 pixels and a row line between them.
  EXPECT_EQ(g->RowHeight(), 45);
  EXPECT_EQ(f.Date->Top(), 23);
  EXPECT_EQ(f.Paid->Left(), 101);
  EXPECT_EQ(f.Name->Left(), 61);
  // Screen row r starts at r * (RowHeight + 1).
  EXPECT_EQ(g->GetRowRect(3).Top, 3 * 46);
  // Client height 400: 400 / 46 = 8 rows, less the title row.
  EXPECT_EQ(g->RowCount(), 7);
  // The elastic column takes the rest of its line.
  EXPECT_EQ(f.Wide->Width(), g->RowWidth() - g->GapSize() - 1);
  // A second elastic column on the line loses the flag.
  auto* second = f.AddColumn<TZtMultiGridColumn>(u"colSecond", u"SUMA", u"S", 1, 0, 1, 50);
  second->SetElastic(true);
  EXPECT_TRUE(f.Wide->Elastic());
  EXPECT_FALSE(second->Elastic());
  EXPECT_EQ(f.Wide->Width(), g->RowWidth() - g->GapSize() - 52);
  // Elastic clears AutoSize; AutoSize on an elastic column stays off.
  f.Wide->SetAutoSize(true);
  EXPECT_FALSE(f.Wide->AutoSize());
  // Without the gap option the gap reads 0.
  g->SetOptions(g->Options() - TZtMultiGridOptions{goGap});
  EXPECT_EQ(g->GapSize(), 0);
  EXPECT_EQ(g->GetCellsRect(1).Left, TZtMultiGrid::EdgeLeft);
  // A row height below the default text height is raised to it.
  g->SetVisibleLine(0);
  g->SetRowHeight(5);
  EXPECT_EQ(g->RowHeight(), 22);
}

// Elastic columns on one line: the first in the line's order takes what
// the others leave and the others lose the flag, in one pass that lays the
// layouts out once, however many there are. A few are made elastic one by
// one, each laying the layouts out; the many as a form being read sets
// them, laid out once when it is loaded.
TEST_F(ZtMultiGrid, OneElasticColumnALineInOnePass) {
  for (const Integer count : {2, 3, 2000}) {
    SCOPED_TRACE(count);
    TMgForm f(3);
    TZtMultiGrid* g = f.Grid;
    std::vector<TZtMultiGridColumn*> columns;
    g->BeginLayout();
    for (Integer i = 0; i < count; ++i)
      columns.push_back(
          f.AddColumn<TZtMultiGridColumn>(u"", u"NAZOV", u"E", 0, 2, std::min(i, ZtMultiGridMaxPlace), 10));
    g->EndLayout();
    TMgCounter counter;
    g->OnLayoutsChanged = rtl::MethodOf<&TMgCounter::OnChanged>(&counter);
    const bool oneByOne = count < 10;
    if (!oneByOne) g->BeginLoading();
    for (Integer i = 0; i < count; ++i) {
      columns[size_t(i)]->SetElastic(true);
      if (oneByOne) {
        ASSERT_EQ(counter.Changed, i + 1) << "column " << i;
      }
    }
    if (!oneByOne) {
      g->Loaded();
      EXPECT_EQ(counter.Changed, 1);
    }
    EXPECT_TRUE(columns[0]->Elastic());
    EXPECT_EQ(std::count_if(columns.begin(), columns.end(), [](auto* c) { return c->Elastic(); }), 1);
    // The others' widths and a pixel after each cell (goColLines).
    EXPECT_EQ(columns[0]->Width(), std::max<Integer>(3, g->RowWidth() - g->GapSize() - (count - 1) * 11 - 1));
  }
}

// 300,000 columns join a grid as a form being read joins them (while the
// grid loads), half of them leave it again from the front, the rest leave
// with the form: the grid finds, adds and takes out a column without
// walking the others (the walk took minutes at this size) and lays its
// layouts out once for the lot. Processor time of the joining and leaving
// alone (making a column costs more than that), so that a busy machine
// does not count; the bound is generous.
TEST_F(ZtMultiGrid, VeryManyColumnsJoinAndLeaveAtAConstantCostEach) {
  constexpr Integer kColumns = 300000;
  const auto since = [](std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC; };
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* g = new TZtMultiGrid(form);
  g->SetParent(form);
  TMgCounter counter;
  g->OnLayoutsChanged = rtl::MethodOf<&TMgCounter::OnChanged>(&counter);
  std::vector<TZtMultiGridColumn*> columns;
  columns.reserve(kColumns);
  for (Integer i = 0; i < kColumns; ++i) {
    auto* c = new TZtMultiGridColumn(form);
    c->SetLine(i / (ZtMultiGridMaxPlace + 1) % (ZtMultiGridMaxPlace + 1));
    c->SetOrder(i % (ZtMultiGridMaxPlace + 1));
    columns.push_back(c);
  }
  std::clock_t start = std::clock();
  g->BeginLoading();
  for (TZtMultiGridColumn* c : columns) c->SetParentComponent(g);
  g->Loaded();
  const double joined = since(start);
  EXPECT_EQ(g->ColumnCount(), kColumns);
  EXPECT_EQ(counter.Changed, 1) << "laid out once";
  ASSERT_NE(g->GetLayouts(0), nullptr);
  EXPECT_EQ(g->GetLayouts(0)->size(), size_t(kColumns));

  start = std::clock();
  g->BeginLoading();
  for (Integer i = 0; i < kColumns; i += 2) columns[size_t(i)]->SetParentComponent(nullptr);
  g->Loaded();
  const double left = since(start);
  EXPECT_EQ(g->ColumnCount(), kColumns / 2);
  EXPECT_EQ(g->GetColumn(0), columns[1]);
  EXPECT_EQ((*g->GetLayouts(0))[0], columns[1]);
  // The layout's last: on the highest line at the highest order, the last
  // made of those.
  TZtMultiGridColumn* last = columns[size_t(kColumns - 1) / 65536 * 65536 - 1];
  EXPECT_EQ(g->GetLayouts(0)->IndexOf(last), kColumns / 2 - 1);
  EXPECT_EQ(g->GetLayouts(0)->IndexOf(columns[0]), -1);

  // Freeing the form frees the columns, the last made first, while the
  // grid is being destroyed.
  start = std::clock();
  rtl::FreeObject(form);
  const double freed = since(start);
  EXPECT_LT(joined, 3.0) << "joining";
  EXPECT_LT(left, 3.0) << "leaving";
  EXPECT_LT(freed, 3.0) << "freeing";
}

TEST_F(ZtMultiGrid, ColumnDefaultsAndWidthsWhileHidden) {
  TZtMultiGridColumn c;
  EXPECT_EQ(c.Width(), 100);
  EXPECT_EQ(c.StoredHeight(), 19);
  EXPECT_EQ(c.DropDownRows(), 7);
  EXPECT_TRUE(c.Visible());
  EXPECT_EQ(c.Kind(), ckText);
  c.SetWidth(80);
  c.SetVisible(false);
  EXPECT_EQ(c.Width(), 0);
  EXPECT_EQ(c.SaveWidth(), 80);
  c.SetWidth(120);
  EXPECT_EQ(c.SaveWidth(), 120);
  c.SetVisible(true);
  EXPECT_EQ(c.Width(), 120);
  // Joining anything but a multi grid.
  vcl::TComponent other;
  try {
    c.SetParentComponent(&other);
    FAIL() << "joined a component that is no grid";
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 5400);
    EXPECT_EQ(U8(e.Message()), "Grid is not TZtMultiGrid");
  }
  EXPECT_EQ(c.Grid(), nullptr);
  // Completion from the pick list of a lookup column.
  c.SetKind(ckLookup);
  c.PickList()->Add(u"Alpha");
  c.PickList()->Add(u"beta");
  String t = u"BE";
  EXPECT_TRUE(c.CompleteText(t));
  EXPECT_EQ(U8(t), "beta");
  t = u"x";
  EXPECT_FALSE(c.CompleteText(t));
  EXPECT_EQ(U8(t), "x");
}

TEST_F(ZtMultiGrid, ColumnTextsConvertAndRefuseBadValues) {
  TMgForm f(3);
  std::vector<String> messages;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    messages.push_back(r.Text);
    return Integer(vcl::mrOk);
  });
  f.Data->Edit();
  // Integer: the locale's thousand separator is dropped.
  f.Number->SetText(String(u"1") + rtl::FormatSettings.ThousandSeparator + u"234");
  EXPECT_EQ(f.Data->FieldByName(u"CISLO")->AsInteger(), 1234);
  EXPECT_THROW(f.Number->SetText(u"12a"), rtl::EAbort);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(U8(messages[0]), "Táto hodnota nie je povolená: 12a");
  EXPECT_EQ(f.Data->FieldByName(u"CISLO")->AsInteger(), 1234) << "the field keeps its value";
  // Float: "." becomes the decimal separator.
  f.Amount->SetText(u"1.5");
  EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"SUMA")->AsFloat(), 1.5);
  // Boolean and date texts.
  f.Paid->SetText(u"Nie");
  EXPECT_FALSE(f.Data->FieldByName(u"ZAPLATENE")->AsBoolean());
  EXPECT_EQ(U8(f.Paid->Text()), "Nie");
  f.Date->SetText(u"24.12.2024");
  EXPECT_EQ(U8(f.Date->Text()), "24.12.2024");
  EXPECT_THROW(f.Date->SetText(u"31.2.x"), rtl::EAbort);
  EXPECT_EQ(U8(messages.back()), "Chybne zadaný dátum.");
  // A plain column on a date field has its own message.
  auto* plain = new TZtMultiGridColumn(f.Form);
  plain->SetFieldName(u"DATUM");
  f.Grid->AddColumn(plain);
  EXPECT_THROW(plain->SetText(u"31.2.x"), rtl::EAbort);
  EXPECT_EQ(U8(messages.back()), "Hodnota \"31.2.x\" nie je platný dátum");
  rtl::FreeObject(plain);
  f.Data->Cancel();
  // ZtNormalizeFloatText with the Slovak separators.
  for (auto [in, out] : std::vector<std::pair<String, std::string>>{
           {u"", "0"}, {u"-", "-0"}, {u" 12 ", "12"}, {u"1.5", "1,5"}, {u" 1\u00A0234,5 ", "1234,5"}})
    EXPECT_EQ(U8(ZtNormalizeFloatText(in)), out) << U8(in);
}

// A year written with four digits is that year in a date cell, as in the
// DB grid: "01.01.0001" (the text the cell shows for that day) went back as
// 1. 1. 2001, "15.06.0050" as 2050. Two digits still take the century
// window. The date column and a plain column on a date field read alike.
TEST_F(ZtMultiGrid, AFourDigitYearInADateCellIsThatYear) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"DATUM", vcl::ftDateTime);
  ds->Open();
  ds->AppendRecord({rtl::Variant(45000.0)});
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  auto* date = new TZtMultiGridDateColumn(form);
  auto* plain = new TZtMultiGridColumn(form);
  for (TZtMultiGridCustomColumn* c : std::vector<TZtMultiGridCustomColumn*>{date, plain}) {
    c->SetFieldName(u"DATUM");
    c->SetOrder(c == date ? 0 : 1);
    grid->AddColumn(c);
  }
  grid->SetDataSource(&source);
  const Integer century = Integer(rtl::Date() >= rtl::EncodeDate(2050, 1, 1) ? 2100 : 2000);
  const struct {
    const char16_t* Typed;
    Integer Year, Month, Day;
  } cases[] = {
      {u"01.01.0001", 1, 1, 1},
      {u"15.06.0050", 50, 6, 15},
      {u"15.06.0099", 99, 6, 15},
      {u"15.06.0100", 100, 6, 15},
      {u"1.1.0051", 51, 1, 1},
      {u"15.06.24", century + 24, 6, 15},
      {u"31.12.9999", 9999, 12, 31},
  };
  for (TZtMultiGridCustomColumn* column : std::vector<TZtMultiGridCustomColumn*>{date, plain}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(column == date ? "date column " : "plain column ") + U8(c.Typed));
      ds->Edit();
      column->SetText(c.Typed);
      ds->Post();
      const double day = double(rtl::EncodeDate(Word(c.Year), Word(c.Month), Word(c.Day)));
      EXPECT_EQ(ds->FieldByName(u"DATUM")->AsDateTime(), day);
      // The text the cell shows goes back as the same day.
      const String shown = column->DisplayText();
      ds->Edit();
      column->SetText(shown);
      ds->Post();
      EXPECT_EQ(ds->FieldByName(u"DATUM")->AsDateTime(), day) << U8(shown);
    }
  }
  rtl::FreeObject(form);
}

TEST_F(ZtMultiGrid, BooleanNumericTimeAndLookupColumnsConvertTheirTexts) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"TRVANIE", vcl::ftFloat);
  ds->FieldDefs()->Add(u"DRUH", vcl::ftInteger);
  ds->FieldDefs()->Add(u"OK", vcl::ftBoolean);
  ds->Open();
  ds->AppendRecord({rtl::Variant(3723.5), rtl::Variant(2), rtl::Variant()});
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  auto* time = new TZtMultiGridNumericTimeColumn(form);
  time->SetFieldName(u"TRVANIE");
  auto* kind = new TZtMultiGridLookupColumn(form);
  kind->SetFieldName(u"DRUH");
  kind->SetOrder(1);
  auto* ok = new TZtMultiGridBooleanColumn(form);
  ok->SetFieldName(u"OK");
  ok->SetOrder(2);
  for (TZtMultiGridCustomColumn* c : std::vector<TZtMultiGridCustomColumn*>{time, kind, ok}) grid->AddColumn(c);
  grid->SetDataSource(&source);
  for (const char16_t* line : {u"A=1", u"B=2", u"None=0"}) kind->Values()->Add(line);

  EXPECT_EQ(U8(time->Text()), "01:02:03,50");
  EXPECT_EQ(U8(kind->Text()), "B");
  EXPECT_EQ(U8(ok->Text()), "Nie") << "a null flag reads false";
  EXPECT_EQ(ok->Width(), 50);
  EXPECT_EQ(kind->DropDownRows(), 3);
  EXPECT_EQ(U8(kind->PickList()->Strings(0)), "A");
  ds->Edit();
  struct TCase {
    TZtMultiGridCustomColumn* Column;
    const char16_t* Typed;
    const char* Shown;
    const char* Refused;  // the message of a refused text (the field keeps its value)
  };
  const TCase cases[] = {
      {time, u" 1:02:03,50", "01:02:03,50", nullptr},
      {time, u"01:75:00,00", "01:02:03,50", "Táto hodnota nie je povolená: 01:75:00,00"},
      {time, u"01:02:60,00", "01:02:03,50", "Táto hodnota nie je povolená: 01:02:60,00"},
      {time, u"00:59:59,99", "00:59:59,99", nullptr},
      {kind, u"a", "A", nullptr},
      // A name not on the list is refused and the value stays (it was
      // taken and cleared the field without a word).
      {kind, u"Z", "A", "Táto hodnota nie je povolená: Z"},
      {kind, u"Be", "A", "Táto hodnota nie je povolená: Be"},
      {ok, u"áNO", "Áno", nullptr},
      {ok, u"možno", "Áno", nullptr},
      {ok, u"nie", "Nie", nullptr},
  };
  std::vector<std::string> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    boxes.push_back(U8(r.Text));
    return Integer(vcl::mrOk);
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Typed));
    boxes.clear();
    if (c.Refused) {
      EXPECT_THROW(c.Column->SetText(c.Typed), rtl::EAbort);
      EXPECT_EQ(boxes, std::vector<std::string>{c.Refused});
    } else {
      c.Column->SetText(c.Typed);
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(U8(c.Column->Text()), c.Shown);
  }
  ZtSetMessageBoxHook(nullptr);
  time->SetText(u"01:02:03,50");
  ds->FieldByName(u"DRUH")->Clear();
  EXPECT_EQ(U8(kind->Text()), "None") << "an empty integer reads as the value 0";
  // What an empty value shows, written back as a cell passed through
  // writes it, leaves it empty (it stored 0).
  kind->SetText(kind->Text());
  EXPECT_TRUE(ds->FieldByName(u"DRUH")->IsNull());
  kind->SetText(u"b");
  EXPECT_EQ(ds->FieldByName(u"DRUH")->AsInteger(), 2);
  kind->SetText(u"None");
  EXPECT_EQ(ds->FieldByName(u"DRUH")->AsInteger(), 0) << "the name of the value 0 typed over another value";
  kind->SetText(u" ");
  EXPECT_TRUE(ds->FieldByName(u"DRUH")->IsNull()) << "an emptied cell clears the value";
  ds->FieldByName(u"DRUH")->SetAsInteger(3);
  EXPECT_EQ(U8(kind->Text()), "");
  ds->Cancel();
  rtl::FreeObject(form);
}

// A duration cell reads back as the value it shows: a negative duration
// keeps its sign on every place ("-1:30:00,00" is -5400 s, not -1800; and
// "-0:01:30,00" not +90), a null is an empty cell and stays null, and the
// editor holds the text the cell shows (a sign, a hundred hours and more).
// A person passing through the cells with the keys writes nothing.
TEST_F(ZtMultiGrid, ADurationCellReadsBackAsTheValueItShows) {
  const struct {
    rtl::Variant Value;
    const char* Shown;
  } records[] = {
      {rtl::Variant::Null(), ""},
      {rtl::Variant(-5400.0), "-1:30:00,00"},
      {rtl::Variant(-90.0), "-0:01:30,00"},
      {rtl::Variant(-0.5), "-0:00:00,50"},
      {rtl::Variant(-45000.25), "-12:30:00,25"},
      {rtl::Variant(0.0), "00:00:00,00"},
      {rtl::Variant(5400.5), "01:30:00,50"},
      {rtl::Variant(360000.0), "100:00:00,00"},
      {rtl::Variant(1e9), "277777:46:40,00"},
  };
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"TRVANIE", vcl::ftFloat);
  ds->Open();
  Integer number = 0;
  for (const auto& r : records) ds->AppendRecord({rtl::Variant(++number), r.Value});
  ds->First();
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, 640, 420);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 620, 400);
  auto* numberColumn = new TZtMultiGridColumn(form);
  numberColumn->SetFieldName(u"CISLO");
  auto* time = new TZtMultiGridNumericTimeColumn(form);
  time->SetFieldName(u"TRVANIE");
  time->SetOrder(1);
  grid->AddColumn(numberColumn);
  grid->AddColumn(time);
  grid->SetDataSource(&source);
  form->Show();
  ASSERT_TRUE(mgtest::MgSettle());
  vcl::TField* f = ds->FieldByName(u"TRVANIE");
  const auto key = [&](Word k) { grid->KeyDown(k, {}); };
  const auto held = [&] { return f->IsNull() ? std::string("null") : U8(rtl::FloatToStr(f->AsFloat())); };
  // The shown text written back.
  for (const auto& r : records) {
    SCOPED_TRACE(r.Shown);
    const std::string before = held();
    EXPECT_EQ(U8(time->DisplayText()), r.Shown);
    ds->Edit();
    time->SetText(time->DisplayText());
    EXPECT_EQ(held(), before);
    ds->Cancel();
    ds->Next();
  }
  // Through the editor: F2, Tab into the duration, Down over every record.
  ds->First();
  grid->SetFocus();
  key(vcl::VK_F2);
  ASSERT_TRUE(grid->EditMode());
  grid->ExecuteGridCommand(3);
  ASSERT_EQ(grid->SelectedColumn(), time);
  for (const auto& r : records) {
    SCOPED_TRACE(r.Shown);
    ASSERT_TRUE(grid->EditMode());
    ASSERT_EQ(grid->SelectedColumn(), time);
    if (*r.Shown) {
      EXPECT_EQ(U8(grid->InplaceEdit()->EditText()), r.Shown) << "the editor's text";
    }
    key(vcl::VK_DOWN);
  }
  key(vcl::VK_ESCAPE);
  EXPECT_EQ(ds->State(), vcl::dsBrowse);
  number = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const auto& r = records[size_t(number++)];
    EXPECT_EQ(held(), r.Value.IsNull() ? std::string("null") : U8(rtl::FloatToStr(r.Value.AsDouble()))) << r.Shown;
  }
  // Texts typed: the sign before the hours (or after blanks) is the whole
  // duration's; the editor's blanks are the zeros its mask shows, an empty
  // text is a null; a sign elsewhere is refused.
  std::vector<std::string> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& m) {
    boxes.push_back(U8(m.Text));
    return Integer(vcl::mrOk);
  });
  const struct {
    const char16_t* Typed;
    const char* Stored;  // nullptr: refused, the field keeps 7
  } typed[] = {
      {u"-1:30:00,00", "-5400"},  {u" -1:30:00,00", "-5400"}, {u"-0:00:01,50", "-1,5"},
      {u"+0:01:00,00", "60"},     {u"  :  :  ,  ", "0"},      {u"", "null"},
      {u"-0:00:00,00", "0"},      {u"01:-5:00,00", nullptr},  {u"--1:00:00,00", nullptr},
      {u"1-:00:00,00", nullptr},  {u"00:00:-1,00", nullptr},
  };
  ds->First();
  for (const auto& t : typed) {
    SCOPED_TRACE(U8(t.Typed));
    boxes.clear();
    ds->Edit();
    f->SetAsFloat(7);
    if (t.Stored) {
      time->SetText(t.Typed);
      EXPECT_EQ(held(), t.Stored);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_ANY_THROW(time->SetText(t.Typed));
      EXPECT_EQ(held(), "7");
    }
    ds->Cancel();
  }
  rtl::FreeObject(form);
}

TEST_F(ZtMultiGrid, RowCacheKeepsOneBitmapPerRow) {
  TMgForm f(3);
  TZtActiveRows rows(f.Grid);
  rows.SetCount(5);
  rows.SetWidth(100);
  rows.SetHeight(22);
  EXPECT_EQ(rows.RowListCount(), 0);
  rows.GetRows(3);
  EXPECT_EQ(rows.RowListCount(), 4);
  EXPECT_TRUE(rows.GetRows(0)->Dirty());
  EXPECT_FALSE(rows.GetRows(0)->HasBitmap());
  rows.GetRows(0)->SetDirty(false);
  EXPECT_TRUE(rows.GetRows(0)->Dirty()) << "no bitmap yet";
  rows.SetWorkBitmapIndex(0);
  rows.GetRows(0)->SetDirty(false);
  EXPECT_FALSE(rows.GetRows(0)->Dirty());
  EXPECT_THROW(rows.SetWorkBitmapIndex(5), ZtError);
  EXPECT_EQ(rows.WorkBitmapIndex(), 0) << "the previous selection stays";
  rows.GetRows(4);
  rows.SetWorkBitmapIndex(3);
  rows.GetRows(3)->SetDirty(false);
  rows.ReleaseWorkDC();
  const Integer made = rows.BitmapsMade();
  rows.Scroll(2);
  EXPECT_EQ(rows.RowListCount(), 3);
  EXPECT_FALSE(rows.GetRows(1)->Dirty()) << "a row that stays keeps its drawing";
  rows.GetRows(4);
  rows.SetWorkBitmapIndex(4);
  EXPECT_TRUE(rows.GetRows(4)->Dirty()) << "a row that came in is drawn";
  EXPECT_EQ(rows.BitmapsMade(), made) << "it reuses the bitmap of a row that went";
  rows.ReleaseWorkDC();
  rows.SetCount(3);
  rows.SetCount(4);
  rows.Scroll(-2);
  EXPECT_EQ(rows.RowListCount(), 4);
  EXPECT_TRUE(rows.GetRows(0)->Dirty());
  EXPECT_TRUE(rows.GetRows(1)->Dirty());
  EXPECT_FALSE(rows.GetRows(3)->Dirty()) << "the drawn row moved down with its record";
  rows.SetHeight(30);
  EXPECT_EQ(rows.RowListCount(), 0) << "a new height drops the rows";
  rows.SetCount(-5);
  EXPECT_EQ(rows.Count(), 0);
}

TEST_F(ZtMultiGrid, ColoursWithoutACustomStyle) {
  struct TCase {
    bool ReadOnly, Focused, Active, Selected, ForcedRO;
    TColor Brush, Font;
  };
  const TCase cases[] = {
      {true, true, true, false, false, vcl::clHighlight, vcl::clHighlightText},
      {true, false, true, false, false, vcl::cl3DLight, vcl::clWindowText},
      {false, true, true, false, false, vcl::clWindow, vcl::clWindowText},
      {false, true, true, false, true, vcl::cl3DLight, vcl::clWindowText},
      {false, true, false, true, false, vcl::clInactiveCaption, vcl::clInactiveCaptionText},
      {false, false, true, true, false, vcl::clInactiveCaption, vcl::clWindowText},
  };
  for (const TCase& c : cases) {
    TColor brush = 0, pen = 0, font = 0;
    TZtMultiGridColors::GetColorsForRow(c.ReadOnly, c.Focused, c.Active, c.Selected, c.ForcedRO, false, brush, pen,
                                        font);
    EXPECT_EQ(brush, c.Brush);
    EXPECT_EQ(font, c.Font);
    EXPECT_EQ(pen, c.ReadOnly ? vcl::clBtnFace : vcl::cl3DLight);
  }
  EXPECT_EQ(TZtMultiGridColors::GetColorForHorizontalLineRow(true), vcl::clBtnShadow);
}

TEST_F(ZtMultiGrid, TheSettingsStringWritesAndAppliesWidths) {
  TMgForm f(3, true);
  TZtMultiGrid* g = f.Grid;
  f.Paid->SetVisible(false);
  const String text = ZtMultiGridSettingToText(g);
  EXPECT_EQ(U8(text), "colNumber=60;colName=200;colAmount=120;colDate=100;colPaid=80;") << "the elastic one is left out";
  ZtApplyMultiGridSetting(g, u"COLNAME=90;;colDate=70;");
  EXPECT_EQ(f.Name->Width(), 90);
  EXPECT_EQ(f.Date->Width(), 70);
  ZtApplyMultiGridSetting(g, u"");
  EXPECT_EQ(f.Name->Width(), 90);
  // Damaged texts change nothing.
  for (const char16_t* bad : {u"colName=;", u"colName=12", u"colName;", u"colName=abc;colDate=50;",
                              u"colNumber=5;colOther;", u"colName=-4;"}) {
    EXPECT_THROW(ZtApplyMultiGridSetting(g, bad), EMultiGrid) << U8(bad);
    EXPECT_EQ(f.Name->Width(), 90) << U8(bad);
    EXPECT_EQ(f.Number->Width(), 60) << U8(bad);
  }
  // A column of a line held aside while the grid shows another is the
  // grid's: it is written, and a text applied then gives it its width
  // with the shown columns (the widths of the other lines were lost).
  g->SetVisibleLine(0);
  EXPECT_NE(U8(ZtMultiGridSettingToText(g)).find("colDate=70;"), std::string::npos);
  ZtApplyMultiGridSetting(g, u"colDate=99;colName=95;");
  EXPECT_EQ(f.Name->Width(), 95);
  g->SetVisibleLine(-1);
  EXPECT_EQ(f.Date->Width(), 99);
  g->SetVisibleLine(1);
  ZtApplyMultiGridSetting(g, text);
  g->SetVisibleLine(-1);
  EXPECT_EQ(f.Name->Width(), 200);
  EXPECT_EQ(f.Date->Width(), 100);
  EXPECT_EQ(U8(ZtMultiGridSettingToText(g)), U8(text));
}

// A stored text outlives the form it was written for: a name the grid has
// no column of (renamed or removed since) is passed over and the other
// widths come back; only a damaged text is refused whole, and its message
// quotes the damaged part cut to a length a person reads, however long.
TEST_F(ZtMultiGrid, TheSettingsStringSkipsUnknownNamesAndRefusesOnlyDamagedTexts) {
  const String longName(5000000, u'x');
  const struct {
    const char* What;
    String Text;
    Integer Number, Name;  // the widths afterwards (60 and 200 before)
    const char* Message;   // empty: applied
  } cases[] = {
      {"a renamed column", u"colNumber=50;colTitle=90;", 50, 200, ""},
      {"only unknown names", u"colOld=50;colGone=90;", 60, 200, ""},
      {"an unknown name of 5 million characters", longName + u"=70;colName=80;", 60, 80, ""},
      {"the first of the same name in another case", u"COLNUMBER=40;colnumber=45;", 45, 200, ""},
      {"an entry without its width, 5 million characters long", u"colNumber=50;" + longName + u";", 60, 200,
       "The column settings are damaged (an entry without \"=\": \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"… "
       "(5000000 characters))."},
      {"a width of 5 million characters", u"colNumber=50;colName=" + String(5000000, u'7') + u";", 60, 200,
       "The column settings are damaged (width \"7777777777777777777777777777777777777777\"… (5000000 "
       "characters))."},
      {"a short damaged width quoted whole", u"colName=12a;", 60, 200,
       "The column settings are damaged (width \"12a\")."},
      {"a last entry without its end", u"colName=90;colNumber=5", 60, 200,
       "The column settings are damaged (an entry without \";\": \"colNumber=5\")."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TMgForm f(3);
    std::string message;
    try {
      ZtApplyMultiGridSetting(f.Grid, c.Text);
    } catch (const EMultiGrid& e) {
      message = U8(e.Message());
    }
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(f.Number->Width(), c.Number);
    EXPECT_EQ(f.Name->Width(), c.Name);
  }
}

// The roads by which code builds and changes a grid of many columns lay the
// layouts out once, not once for each column: columns added between
// BeginLayout and EndLayout, one line shown and the whole row shown again
// (the person's line toggle), the columns cleared. At 1,000 and 10,000
// columns each road stays within 20 times; when every column joining or
// leaving laid the layouts out, adding 10,000 took 11.8 s, showing a line
// 8.5 s and clearing 6.0 s. Processor time of the road alone, the least of
// three; the bound is generous for the sanitizers.
TEST_F(ZtMultiGrid, ManyColumnsAreAddedShownByLineAndClearedLinearly) {
  constexpr Integer kPerLine = ZtMultiGridMaxPlace + 1;
  const char* const roads[] = {"added", "one line shown", "the whole row shown again", "cleared"};
  const auto timing = [&](Integer count) {
    std::vector<double> seconds(std::size(roads), 1e9);
    for (Integer run = 0; run < 3; ++run) {
      auto* form = rtl::NewObject<vcl::TForm>(nullptr);
      auto* g = new TZtMultiGrid(form);
      g->SetParent(form);
      g->SetBounds(0, 0, 600, 400);
      TMgCounter laidOut;
      g->OnLayoutsChanged = rtl::MethodOf<&TMgCounter::OnChanged>(&laidOut);
      std::vector<TZtMultiGridColumn*> columns;
      for (Integer i = 0; i < count; ++i) {
        auto* c = new TZtMultiGridColumn(form);
        c->SetLine(i / kPerLine);
        c->SetOrder(i % kPerLine);
        columns.push_back(c);
      }
      const auto step = [&](size_t road, const std::function<void()>& what) {
        laidOut.Changed = 0;
        seconds[road] = std::min(seconds[road], MgCpuSeconds(what));
        EXPECT_EQ(laidOut.Changed, 1) << roads[road] << ": laid out once";
      };
      step(0, [&] {
        g->BeginLayout();
        for (TZtMultiGridColumn* c : columns) g->AddColumn(c);
        g->EndLayout();
      });
      const auto shown = [&] {
        const auto* layout = g->GetLayouts(0);
        return layout ? layout->size() : size_t(0);
      };
      const auto first = [&] {
        const auto* layout = g->GetLayouts(0);
        return layout && layout->size() > 0 ? (*layout)[0] : nullptr;
      };
      EXPECT_EQ(g->ColumnCount(), count);
      EXPECT_EQ(shown(), size_t(count));
      step(1, [&] { g->SetVisibleLine(1); });
      EXPECT_EQ(g->ColumnCount(), kPerLine);
      EXPECT_EQ(shown(), size_t(kPerLine));
      EXPECT_EQ(first(), columns[size_t(kPerLine)]);
      step(2, [&] { g->SetVisibleLine(-1); });
      EXPECT_EQ(g->ColumnCount(), count);
      EXPECT_EQ(shown(), size_t(count));
      EXPECT_EQ(first(), columns[0]);
      step(3, [&] { g->ClearColums(); });
      EXPECT_EQ(g->ColumnCount(), 0);
      EXPECT_EQ(shown(), 0u);
      rtl::FreeObject(form);
    }
    return seconds;
  };
  const std::vector<double> small = timing(1000);
  const std::vector<double> large = timing(10000);
  for (size_t road = 0; road < std::size(roads); ++road)
    EXPECT_LT(large[road], 20 * small[road] + 0.3)
        << roads[road] << ": 1,000 columns " << small[road] << " s, 10,000 columns " << large[road] << " s";
}

// Applying a text looks each name up at one cost however many columns the
// grid has: 30,000 and 300,000 columns, every width changed. When each
// entry walked the column list 30,000 took 9.8 s. Processor time of the
// applying alone, the least of three; the bound is generous for the
// sanitizers.
TEST_F(ZtMultiGrid, ApplyingTheSettingsStringStaysLinearInTheColumns) {
  const auto applying = [](Integer count) {
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    auto* g = new TZtMultiGrid(form);
    g->SetParent(form);
    std::vector<TZtMultiGridColumn*> columns;
    g->BeginLoading();
    for (Integer i = 0; i < count; ++i) {
      auto* c = new TZtMultiGridColumn(form);
      c->SetName(u"col" + rtl::IntToStr(i));
      c->SetLine(i / (ZtMultiGridMaxPlace + 1) % (ZtMultiGridMaxPlace + 1));
      c->SetOrder(i % (ZtMultiGridMaxPlace + 1));
      c->SetWidth(50);
      c->SetParentComponent(g);
      columns.push_back(c);
    }
    g->Loaded();
    // Three applyings, each changing every width; the least time counts, so
    // that a moment of a busy machine does not pass for the grid's cost.
    const auto textOf = [count](Integer base) {
      String text;
      for (Integer i = count - 1; i >= 0; --i)
        text += u"COL" + rtl::IntToStr(i) + u"=" + rtl::IntToStr(base + i % 40) + u";";
      return text;
    };
    const String texts[] = {textOf(60), textOf(61), textOf(60)};
    double seconds = 1e9;
    for (const String& text : texts) {
      const std::clock_t start = std::clock();
      ZtApplyMultiGridSetting(g, text);
      seconds = std::min(seconds, double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    for (Integer i : {Integer(0), count / 2, count - 1}) EXPECT_EQ(columns[size_t(i)]->Width(), 60 + i % 40) << i;
    rtl::FreeObject(form);
    return seconds;
  };
  const double small = applying(30000);
  const double large = applying(300000);
  EXPECT_LT(small, 1.0) << "30,000 columns";
  EXPECT_LT(large, 10.0) << "300,000 columns";
  EXPECT_LT(large, 20 * small + 0.5) << "30,000 columns " << small << " s, 300,000 columns " << large << " s";
}

TEST_F(ZtMultiGrid, TheSettingsStringStoresWidthsAtTheDesignDensity) {
  const struct {
    Integer PPI;
    bool ScaleUI;
    const char* Written;  // the name column, 200 pixels wide
    const char16_t* Applied;
    Integer Width;
  } cases[] = {
      {96, true, "colName=200;", u"colName=157;", 157},
      {120, false, "colName=200;", u"colName=157;", 157},
      {120, true, "colName=157;", u"colName=157;", 200},
      {144, true, "colName=129;", u"colName=100;", 155},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PPI << " PPI, ScaleUI " << c.ScaleUI);
    vcl::UseHeadlessBackend(zcltest::OneMonitor(c.PPI));
    zcltest::TTopService client(IZtZantorClientACe::IID, zcltest::ChosenClientSettings(true, c.ScaleUI).get());
    {
      TMgForm f(3);
      const std::string text = U8(ZtMultiGridSettingToText(f.Grid));
      EXPECT_NE(text.find(c.Written), std::string::npos) << text;
      // Written and applied at one density: every width comes back, up to
      // the rounding of the two conversions.
      ZtApplyMultiGridSetting(f.Grid, rtl::Utf8ToString(text));
      EXPECT_NEAR(f.Name->Width(), 200, 1);
      EXPECT_NEAR(f.Amount->Width(), 120, 1);
      ZtApplyMultiGridSetting(f.Grid, c.Applied);
      EXPECT_EQ(f.Name->Width(), c.Width);
    }
  }
  vcl::UseHeadlessBackend();
}

TEST_F(ZtMultiGrid, TheTitleRowHintsNameTheColumnOrTheToggleKeys) {
  TMgForm f(3);
  TZtMultiGrid* g = f.Grid;
  f.Name->SetHint(u"Názov platby");
  const TRect title = g->GetCellsRect(0);
  const auto hintAt = [&](Integer x, Integer y) {
    g->Perform(vcl::WM_MOUSEMOVE, 0, vcl::LPARAM((y << 16) | (x & 0xFFFF)));
    return U8(g->Hint());
  };
  const struct {
    const char* Where;
    Integer X, Y;
    const char* Hint;
  } cases[] = {
      {"the toggle", 3, 3, "Prepne zobrazenie riadku (Ctrl+Space)\r\nOtvorí ponuku (Shift+Ctrl+Space)"},
      {"a column without a hint", title.Left + f.Number->Left() + 5, title.Top + 5, "Číslo"},
      {"a column with its hint", title.Left + f.Name->Left() + 5, title.Top + 5, "Názov platby"},
      {"the same column again", title.Left + f.Name->Left() + 30, title.Top + 5, "Názov platby"},
      {"a data row", title.Left + f.Name->Left() + 5, g->RowHeight() + 10, ""},
      {"back on a column", title.Left + f.Amount->Left() + 5, title.Top + 5, "Suma"},
  };
  for (const auto& c : cases) EXPECT_EQ(hintAt(c.X, c.Y), c.Hint) << c.Where;
  // Without the title row there are no hints.
  g->SetOptions(g->Options() - TZtMultiGridOptions{goHeaders});
  EXPECT_EQ(hintAt(title.Left + f.Number->Left() + 5, 5), "");
}

// Ctrl+F asks whether the host can make its find dialog, as the
// navigator's button does: without one the key does nothing (it raised
// "Interface not supported").
TEST_F(ZtMultiGrid, CtrlFWithoutAFindDialogDoesNothing) {
  TMgForm f(5);
  f.Key(vcl::VK_DOWN);
  Word key = u'F';
  EXPECT_NO_THROW(f.Grid->KeyDown(key, {vcl::ssCtrl}));
  EXPECT_EQ(f.Current(), 2);
}

TEST_F(ZtMultiGrid, KeysMoveAndSelectRows) {
  TMgForm f(40);
  TZtMultiGrid* g = f.Grid;
  f.Key(vcl::VK_DOWN);
  f.Key(vcl::VK_DOWN);
  EXPECT_EQ(f.Current(), 3);
  EXPECT_EQ(g->RowIndex(), 2);
  f.Key(vcl::VK_NEXT);
  EXPECT_EQ(f.Current(), 3 + g->DataLink()->BufferCount());
  f.Key(vcl::VK_END);
  EXPECT_EQ(f.Current(), 40);
  f.Key(vcl::VK_HOME);
  EXPECT_EQ(f.Current(), 1);
  // Shift+Down three times, then Shift+Up: the anchor and the next two.
  for (Integer i = 0; i < 3; ++i) f.Key(vcl::VK_DOWN, {vcl::ssShift});
  EXPECT_EQ(f.Selected(), (std::vector<Integer>{1, 2, 3, 4}));
  f.Key(vcl::VK_UP, {vcl::ssShift});
  EXPECT_EQ(f.Selected(), (std::vector<Integer>{1, 2, 3}));
  // Insert inverts the current row and moves down.
  f.Key(vcl::VK_DOWN);
  f.Key(vcl::VK_DOWN);
  EXPECT_EQ(f.Current(), 5);
  f.Key(vcl::VK_INSERT);
  EXPECT_EQ(f.Current(), 6);
  EXPECT_EQ(f.Selected(), (std::vector<Integer>{1, 2, 3, 5}));
  // Ctrl+Shift+Down inverts the current row and moves.
  f.Key(vcl::VK_DOWN, {vcl::ssCtrl, vcl::ssShift});
  EXPECT_EQ(f.Selected(), (std::vector<Integer>{1, 2, 3, 5, 6}));
  // Ctrl+A, Ctrl+Shift+A, invert.
  f.Key(u'A', {vcl::ssCtrl});
  EXPECT_EQ(g->SelectedRows()->Count(), 40);
  f.Key(u'A', {vcl::ssCtrl, vcl::ssShift});
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  f.Data->First();
  f.Key(vcl::VK_INSERT);
  g->InvertSelectedRows();
  EXPECT_EQ(g->SelectedRows()->Count(), 39);
  // Closing the data set forgets the selection.
  f.Data->Close();
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  EXPECT_EQ(g->DataRowCount(), 1);
  EXPECT_EQ(g->RowIndex(), 0);
  EXPECT_FALSE(g->EditMode());
  EXPECT_THROW(g->SelectedRows()->CurrentRowSelected(), ZtError);
}

TEST_F(ZtMultiGrid, EditingThroughTheInplaceEditorWritesTheField) {
  TMgForm f(10);
  TZtMultiGrid* g = f.Grid;
  g->SetFocus();
  f.Key(vcl::VK_F2);
  ASSERT_TRUE(g->EditMode());
  ASSERT_NE(g->InplaceEdit(), nullptr);
  EXPECT_EQ(g->SelectedColumn(), f.Number);
  EXPECT_EQ(U8(g->InplaceEdit()->Text()), "1");
  // Tab moves to the next column; the editor sits over its cell.
  g->ExecuteGridCommand(3);
  EXPECT_EQ(g->SelectedColumn(), f.Name);
  const TRect cells = g->GetCellsRect(g->ScreenRowOf(g->RowIndex()));
  EXPECT_EQ(g->InplaceEdit()->Left(), cells.Left + f.Name->Left());
  ASSERT_TRUE(g->CanEditModify());
  g->InplaceEdit()->SetText(u"Nájomné");
  g->ExecuteGridCommand(7);  // down writes and posts
  EXPECT_EQ(f.Current(), 2);
  f.Data->First();
  EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Nájomné");
  // Posting left edit mode; Escape cancels an edit.
  EXPECT_FALSE(g->EditMode());
  f.Key(vcl::VK_F2);
  ASSERT_TRUE(g->EditMode());
  ASSERT_TRUE(g->CanEditModify());
  g->InplaceEdit()->SetText(u"Iné");
  f.Key(vcl::VK_ESCAPE);
  EXPECT_FALSE(g->EditMode());
  EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Nájomné");
  // Space on a Boolean column flips the value.
  f.Key(vcl::VK_F2);
  g->SetSelectedColumn(f.Paid);
  ASSERT_EQ(g->SelectedColumn(), f.Paid);
  Word space = vcl::VK_SPACE;
  EXPECT_TRUE(f.Paid->EditorKeyDown(space, {}));
  EXPECT_FALSE(f.Data->FieldByName(u"ZAPLATENE")->AsBoolean());
  f.Data->Post();
  // A read-only grid does not edit.
  g->SetReadOnly(true);
  EXPECT_FALSE(g->EditMode());
  f.Key(vcl::VK_F2);
  EXPECT_FALSE(g->EditMode());
}

// Down on the last record and Tab on its last cell: with goAllowAppend a
// record is appended and stays (the person fills it and Down posts it);
// without it Down stays on the last record and Tab is left to the form.
TEST_F(ZtMultiGrid, DownAndTabAtTheEndAppendARecordThatStays) {
  for (const bool append : {true, false}) {
    SCOPED_TRACE(append ? "appending" : "not appending");
    TMgForm f(3);
    TZtMultiGrid* g = f.Grid;
    if (!append) g->SetOptions(g->Options() - TZtMultiGridOptions{goAllowAppend});
    f.Key(vcl::VK_END);
    f.Key(vcl::VK_DOWN);
    EXPECT_EQ(f.Data->State(), append ? vcl::dsInsert : vcl::dsBrowse);
    EXPECT_EQ(f.Data->RecordCount(), 3);
    if (append) {
      ASSERT_TRUE(g->EditMode());
      ASSERT_EQ(g->SelectedColumn(), f.Number);
      ASSERT_TRUE(g->CanEditModify());
      g->InplaceEdit()->SetText(u"4");
      f.Key(vcl::VK_DOWN);
      EXPECT_EQ(f.Data->RecordCount(), 4);
      f.Key(vcl::VK_ESCAPE);
      EXPECT_EQ(f.Data->State(), vcl::dsBrowse);
      EXPECT_EQ(f.Data->RecordCount(), 4);
    } else {
      EXPECT_EQ(f.Current(), 3);
    }
    const Integer records = f.Data->RecordCount();
    // Tab on the last cell of the last record.
    f.Key(vcl::VK_END);
    f.Key(vcl::VK_F2);
    ASSERT_TRUE(g->EditMode());
    g->SetSelectedColumn(f.Paid);
    ASSERT_EQ(g->SelectedColumn(), f.Paid);
    EXPECT_EQ(g->ChildKey(vcl::VK_TAB, g->InplaceEdit()), append) << "the grid took the key";
    EXPECT_EQ(f.Data->State(), append ? vcl::dsInsert : vcl::dsBrowse);
    if (append) {
      EXPECT_EQ(g->SelectedColumn(), f.Number);
    }
    EXPECT_EQ(f.Data->RecordCount(), records);
  }
}

// A name typed into a lookup field's cell is looked up among the lookup
// data set's names, ignoring case and the blanks around it, and its key is
// stored; an empty text clears the key; a name none of them shows is
// refused with the column's message and the key stays.
TEST_F(ZtMultiGrid, ANameTypedIntoALookupFieldStoresItsKey) {
  struct Case {
    const char16_t* typed;
    rtl::Variant key;
    const char* refusal;
  };
  const Case cases[] = {
      {u"Inkaso", rtl::Variant(5), nullptr},
      {u" úrok ", rtl::Variant(11), nullptr},
      {u"", rtl::Variant::Null(), nullptr},
      {u"xyz", rtl::Variant(1), "Táto hodnota nie je povolená: xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    mgtest::TMgLookupOrders t("Druhy");
    TZtMultiGrid* g = t.Grid;
    t.Form->Show();
    std::vector<std::string> told;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      told.push_back(U8(r.Text));
      return Integer(vcl::mrOk);
    });
    g->SetEditMode(true);
    g->SetSelectedColumn(t.Kind);
    ASSERT_EQ(g->SelectedColumn(), t.Kind);
    ASSERT_TRUE(g->CanEditModify());
    g->InplaceEdit()->SetText(c.typed);
    if (c.refusal) {
      EXPECT_THROW(g->UpdateData(), rtl::EAbort);
      EXPECT_EQ(told, std::vector<std::string>{c.refusal});
    } else {
      g->UpdateData();
      EXPECT_TRUE(told.empty());
    }
    const rtl::Variant key = t.Orders.FieldByName(u"DRUH_ID")->AsVariant();
    EXPECT_EQ(key.IsNull(), c.key.IsNull());
    if (!c.key.IsNull()) {
      EXPECT_EQ(key.AsInteger(), c.key.AsInteger());
    }
    ZtSetMessageBoxHook(nullptr);
  }
}

// A lookup field into the grid's own data set, the data set filtered so
// that the root record is not shown: the name the grid shows as a parent
// (found among every record) is found again when typed, as a name of a
// shown record is; a name no record has is refused.
TEST_F(ZtMultiGrid, ANameALookupCellShowsIsFoundWhenTypedThoughTheRecordIsFilteredOut) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  auto* id = new vcl::TIntegerField(ds.get());
  id->SetFieldName(u"ID");
  id->SetDataSet(ds.get());
  auto* name = new vcl::TStringField(ds.get());
  name->SetFieldName(u"NAME");
  name->SetSize(30);
  name->SetDataSet(ds.get());
  auto* parentId = new vcl::TIntegerField(ds.get());
  parentId->SetFieldName(u"PARENT_ID");
  parentId->SetDataSet(ds.get());
  auto* parent = new vcl::TStringField(ds.get());
  parent->SetFieldName(u"PARENT");
  parent->SetSize(30);
  parent->SetFieldKind(vcl::fkLookup);
  parent->SetLookupDataSet(ds.get());
  parent->SetKeyFields(u"PARENT_ID");
  parent->SetLookupKeyFields(u"ID");
  parent->SetLookupResultField(u"NAME");
  parent->SetDataSet(ds.get());
  ds->Open();
  ds->AppendRecord({rtl::Variant(1), rtl::Variant(u"Koren"), rtl::Variant::Null()});
  ds->AppendRecord({rtl::Variant(2), rtl::Variant(u"A"), rtl::Variant(1)});
  ds->AppendRecord({rtl::Variant(3), rtl::Variant(u"B"), rtl::Variant::Null()});
  ds->AppendRecord({rtl::Variant(4), rtl::Variant(u"C"), rtl::Variant(2)});
  struct THidesTheRoot {
    void Filter(vcl::TDataSet* data, bool& accept) { accept = data->FieldByName(u"ID")->AsInteger() != 1; }
  } hides;
  ds->SetOnFilterRecord(rtl::MethodOf<&THidesTheRoot::Filter>(&hides));
  ds->SetFiltered(true);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  auto* names = new TZtMultiGridColumn(form);
  names->SetFieldName(u"NAME");
  auto* parents = new TZtMultiGridColumn(form);
  parents->SetFieldName(u"PARENT");
  parents->SetOrder(1);
  grid->AddColumn(names);
  grid->AddColumn(parents);
  grid->SetDataSource(&source);
  ds->First();
  ASSERT_EQ(U8(name->AsString()), "A");
  ASSERT_EQ(U8(parents->Text()), "Koren");
  ds->Next();
  ASSERT_EQ(U8(name->AsString()), "B");
  std::vector<std::string> told;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    told.push_back(U8(r.Text));
    return Integer(vcl::mrOk);
  });
  const struct {
    const char16_t* Typed;
    Integer Key;  // 0: refused, the key stays empty
  } cases[] = {{u"Koren", 1}, {u"c", 4}, {u"Nikto", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Typed));
    told.clear();
    ds->Edit();
    parentId->Clear();
    if (c.Key == 0) {
      EXPECT_THROW(parents->SetText(c.Typed), rtl::EAbort);
      EXPECT_EQ(told, std::vector<std::string>{"Táto hodnota nie je povolená: Nikto"});
      EXPECT_TRUE(parentId->IsNull());
    } else {
      parents->SetText(c.Typed);
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(parentId->AsInteger(), c.Key);
    }
    EXPECT_EQ(ds->State(), vcl::dsEdit) << "the record stays in its edit";
    EXPECT_EQ(U8(name->AsString()), "B");
    ds->Cancel();
  }
  ZtSetMessageBoxHook(nullptr);
  rtl::FreeObject(form);
}

// The editor takes as many characters as the text field keeps, a
// fixed-length text as any other (it took any length, and the field kept
// the first characters without a word).
TEST_F(ZtMultiGrid, TheEditorTakesNoMoreThanTheTextFieldKeeps) {
  const struct {
    vcl::TFieldType Type;
    Integer Size;
    Integer Limit;
  } cases[] = {{vcl::ftString, 4, 4}, {vcl::ftWideString, 4, 4}, {vcl::ftFixedChar, 4, 4}, {vcl::ftFixedChar, 9, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    auto ds = std::make_unique<TZtMemoryDataset>();
    ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    ds->FieldDefs()->Add(u"T", c.Type, c.Size);
    ds->Open();
    ds->AppendRecord({rtl::Variant(1), rtl::Variant(u"ab")});
    vcl::TDataSource source;
    source.SetDataSet(ds.get());
    vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* grid = new TZtMultiGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 380, 280);
    auto* number = new TZtMultiGridColumn(form);
    number->SetFieldName(u"CISLO");
    auto* text = new TZtMultiGridColumn(form);
    text->SetFieldName(u"T");
    text->SetOrder(1);
    grid->AddColumn(number);
    grid->AddColumn(text);
    grid->SetDataSource(&source);
    grid->SetOptions(grid->Options() + TZtMultiGridOptions{goAllowEdit});
    form->Show();
    vcl::Application->ProcessMessages();
    grid->SetEditMode(true);
    grid->SetSelectedColumn(text);
    ASSERT_NE(grid->InplaceEdit(), nullptr);
    EXPECT_EQ(grid->InplaceEdit()->MaxLength(), c.Limit);
    grid->SetSelectedColumn(number);
    EXPECT_EQ(grid->InplaceEdit()->MaxLength(), 0) << "a number has no such limit";
    rtl::FreeObject(form);
  }
}

// ZtDiscardPendingMessage takes one pending message of its number for the
// window; a quit message taken in its place (a quit comes whatever the
// numbers asked for) is posted again.
TEST_F(ZtMultiGrid, DiscardingAPendingMessageKeepsTheQuitMessage) {
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  const vcl::HWND wnd = form->Handle();
  vcl::PostMessage(wnd, vcl::WM_CHAR, u'a', 0);
  vcl::PostMessage(wnd, vcl::WM_CHAR, u'b', 0);
  vcl::PostQuitMessage(7);
  ZtDiscardPendingMessage(wnd, vcl::WM_CHAR);
  vcl::TMsg m;
  ASSERT_TRUE(vcl::PeekMessage(m, wnd, vcl::WM_CHAR, vcl::WM_CHAR, vcl::PM_REMOVE));
  EXPECT_EQ(m.message, vcl::WM_CHAR);
  EXPECT_EQ(m.wParam, vcl::WPARAM(u'b'));
  // Only the quit message is left: taken, it comes back.
  ZtDiscardPendingMessage(wnd, vcl::WM_CHAR);
  ASSERT_TRUE(vcl::PeekMessage(m, wnd, vcl::WM_CHAR, vcl::WM_CHAR, vcl::PM_REMOVE));
  EXPECT_EQ(m.message, vcl::WM_QUIT);
  EXPECT_EQ(m.wParam, vcl::WPARAM(7));
  EXPECT_FALSE(vcl::PeekMessage(m, wnd, vcl::WM_CHAR, vcl::WM_CHAR, vcl::PM_REMOVE));
  rtl::FreeObject(form);
}

TEST_F(ZtMultiGrid, OverManyRecordsTheLayoutFollowsTheRecordAndTheCalendarTakesADate) {
  // 100,000 records: odd ones in the two-line layout 0, even ones in the
  // one-line layout 1.
  TMgForm f(100000, true);
  TMgCounter layouts;
  layouts.Data = f.Data.get();
  TZtMultiGrid* g = f.Grid;
  g->OnLayoutIndexNeeded = rtl::MethodOf<&TMgCounter::Layout>(&layouts);
  g->RepaintGrid();
  g->SetFocus();
  struct TStep {
    Word Key;
    vcl::TShiftState Shift;
    Integer Record, Layout;
  };
  for (const TStep& s : {TStep{vcl::VK_DOWN, {}, 2, 1}, TStep{vcl::VK_DOWN, {}, 3, 0},
                         TStep{vcl::VK_END, {vcl::ssCtrl}, 100000, 1}, TStep{vcl::VK_UP, {}, 99999, 0}}) {
    f.Key(s.Key, s.Shift);
    EXPECT_EQ(f.Current(), s.Record);
    EXPECT_EQ(g->ActiveLayout(), s.Layout) << "record " << s.Record;
  }

  // F2 and Tab to the date; the editor's button drops the calendar down
  // on the record's date, Right moves a day on and Enter takes it.
  f.Key(vcl::VK_F2);
  ASSERT_TRUE(g->EditMode());
  for (int i = 0; i < 3; ++i) g->ExecuteGridCommand(3);
  ASSERT_EQ(g->SelectedColumn(), f.Date);
  TZtInplaceEdit* e = g->InplaceEdit();
  const auto stored = [&] { return f.Data->FieldByName(u"DATUM")->AsDateTime(); };
  const double before = stored();
  const auto press = [&](Word key) { e->Perform(vcl::WM_KEYDOWN, key, 0); };
  e->Button()->Click();
  ASSERT_TRUE(f.Date->PopupVisible());
  EXPECT_TRUE(e->DatePopupVisible());
  auto* calendar = dynamic_cast<TZCLPopupCalendar*>(f.Date->PopupWindow());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->Owner(), static_cast<vcl::TComponent*>(g)) << "the column's calendar belongs to the grid";
  EXPECT_EQ(std::floor(calendar->Calendar()->Date()), before);
  press(vcl::VK_RIGHT);
  EXPECT_TRUE(f.Date->PopupVisible()) << "a move in the calendar keeps it open";
  EXPECT_EQ(stored(), before);
  press(vcl::VK_RETURN);
  EXPECT_FALSE(f.Date->PopupVisible());
  EXPECT_FALSE(e->DatePopupVisible());
  EXPECT_EQ(stored(), before + 1);
  EXPECT_TRUE(g->EditMode());
  // Escape closes it and takes nothing; the editor stays.
  e->Button()->Click();
  ASSERT_TRUE(f.Date->PopupVisible());
  press(vcl::VK_DOWN);
  press(vcl::VK_ESCAPE);
  EXPECT_FALSE(f.Date->PopupVisible());
  EXPECT_EQ(stored(), before + 1);
  EXPECT_TRUE(g->EditMode());
  // Down posts the date and moves to the record in the other layout.
  g->ExecuteGridCommand(7);
  EXPECT_EQ(f.Current(), 100000);
  EXPECT_EQ(g->ActiveLayout(), 1);
  EXPECT_EQ(f.Data->State(), vcl::dsBrowse);
  f.Key(vcl::VK_UP);
  EXPECT_EQ(stored(), before + 1);
}

TEST_F(ZtMultiGrid, UnderACustomStyleTheEditorDrawsNoFrameOfItsOwn) {
  const vcl::TStyleHookClass hook = vcl::TStyleManager::HookClassFor(TZtInplaceEdit::StaticClass());
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(U8(hook->Name), "TZtInplaceEditStyleHook");
  EXPECT_EQ(U8(vcl::TStyleManager::HookClassFor(TZCLEdit::StaticClass())->Name), "TZCLCustEditStyleHook");
}

TEST_F(ZtMultiGrid, TheEditorKeepsNumberAndDateRules) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  TMgNumberRules rules;
  g->OnGetCellDecimalPlaces = rtl::MethodOf<&TMgNumberRules::Places>(&rules);
  g->SetFocus();
  f.Key(vcl::VK_F2);
  g->SetSelectedColumn(f.Amount);
  TZtInplaceEdit* e = g->InplaceEdit();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->DecimalPlaces(), 2);
  struct TCase {
    const char16_t* Text;
    rtl::Char Key;
    bool Valid;
  };
  const auto check = [&](const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      e->SetText(c.Text);
      e->SetSelStart(Integer(String(c.Text).size()));
      e->SetSelLength(0);
      EXPECT_EQ(e->IsKeyValid(c.Key), c.Valid) << U8(c.Text) << " + " << char(c.Key);
    }
  };
  check({{u"1,2", u'3', true}, {u"1,23", u'4', false}, {u"1,5E", u'3', true}, {u"12", u'x', false}, {u"", u'-', true}});
  g->OnGetBoundaryValues = rtl::MethodOf<&TMgNumberRules::Bounds>(&rules);
  check({{u"10", u'0', true}, {u"100", u'0', false}, {u"99,9", u'9', true}});
  g->OnGetBoundaryValues = {};

  // Date keys: Shift with the keypad plus is a month on, "t" today.
  g->SetSelectedColumn(f.Date);
  ASSERT_EQ(g->SelectedColumn(), f.Date);
  const double day = f.Data->FieldByName(u"DATUM")->AsDateTime();
  Word plus = vcl::VK_ADD;
  EXPECT_TRUE(f.Date->EditorKeyDown(plus, {}));
  EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"DATUM")->AsDateTime(), day + 1);
  plus = vcl::VK_ADD;
  EXPECT_TRUE(f.Date->EditorKeyDown(plus, {vcl::ssShift}));
  EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"DATUM")->AsDateTime(), rtl::IncMonth(day + 1, 1));
  rtl::Char t = u't';
  e->Perform(vcl::WM_CHAR, t, 0);
  EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"DATUM")->AsDateTime(), std::floor(rtl::Now()));
  f.Data->Cancel();
}

TEST_F(ZtMultiGrid, ThePickListCompletesSearchesAndCloses) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  f.Name->SetKind(ckLookup);
  for (const char16_t* s : {u"Alfa", u"Beta", u"Betónka", u"Gama"}) f.Name->PickList()->Add(s);
  f.Name->SetDropDownRows(3);
  g->SetFocus();
  f.Key(vcl::VK_F2);
  g->SetSelectedColumn(f.Name);
  TZtInplaceEdit* e = g->InplaceEdit();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EditStyle(), esPickList);
  // A key that starts no entry is refused.
  e->SetText(u"");
  EXPECT_FALSE(g->CanEditAcceptKey(u'x'));
  EXPECT_TRUE(g->CanEditAcceptKey(u'b'));
  e->DropDownList();
  ASSERT_TRUE(e->ListVisible());
  TZtPopupListbox* list = e->PickListBox();
  EXPECT_EQ(list->ClientHeight(), 3 * list->ItemHeight()) << "three whole rows inside the list's frame";
  // Type-ahead: characters within two seconds search together.
  const auto savedTicks = TZtPopupListbox::TickCount;
  TZtPopupListbox::TickCount = &MgTicks;
  gMgTicks = 10000;
  for (rtl::Char c : {u'b', u'e', u't', u'ó'}) {
    rtl::Char k = c;
    list->KeyPress(k);
    gMgTicks += 500;
  }
  EXPECT_EQ(list->ItemIndex(), 2);
  gMgTicks += 2500;
  rtl::Char k = u'g';
  list->KeyPress(k);
  EXPECT_EQ(U8(list->SearchText()), "g");
  EXPECT_EQ(list->ItemIndex(), 3);
  k = 27;
  list->KeyPress(k);
  EXPECT_TRUE(list->SearchText().empty());
  TZtPopupListbox::TickCount = savedTicks;
  // Enter accepts the highlighted entry into the record.
  list->SetItemIndex(1);
  e->CloseList(true);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(U8(e->Text()), "Beta");
  g->ExecuteGridCommand(7);
  f.Data->First();
  EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Beta");
}

// A pick-list item longer than the column's field holds is refused, chosen
// with Alt+Down, Down and Enter: the cell and the field keep their value and
// an error names the item (taken, the field kept it cut).
TEST_F(ZtMultiGrid, APickListItemTheFieldCannotHoldIsRefused) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  const String longItem = u"Banská Bystrica a okolie, Námestie SNP";  // NAZOV holds 30
  TMgForm f(3);
  TZtMultiGrid* g = f.Grid;
  f.Name->SetKind(ckLookup);
  for (const char16_t* s : {u"Platba 1", longItem.c_str(), u"Gama"}) f.Name->PickList()->Add(s);
  g->SetFocus();
  g->SetSelectedColumn(f.Name);
  f.Key(vcl::VK_F2);
  TZtInplaceEdit* e = g->InplaceEdit();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->EditStyle(), esPickList);
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(e->Focused());
  vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(e->ListVisible());
  e->PickListBox()->SetItemIndex(0);
  vcl::TypeKey(vcl::VK_DOWN);
  vcl::TypeKey(vcl::VK_RETURN);
  vcl::Application->ProcessMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(longItem), String::npos) << U8(errors[0]);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(U8(e->Text()), "Platba 1");
  g->ExecuteGridCommand(7);
  f.Data->First();
  EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Platba 1");
  vcl::Application->OnException = nullptr;
}

TEST_F(ZtMultiGrid, TheSelectionFillsItemPlainAndStringLists) {
  dstest::TRowDataSet rows({botest::TFakeField(u"Name")});
  for (const char* id : {"1", "2", "3", "4", "5"})
    rows.StoreRow(rtl::Utf8ToString(id), {rtl::Variant(u"Firma " + rtl::Utf8ToString(id))});
  rows.Open();
  vcl::TDataSource source;
  source.SetDataSet(&rows);
  TMgForm f(3);
  auto* g = new TZtMultiGrid(f.Form);
  g->SetParent(f.Form);
  g->SetOptions(g->Options() + TZtMultiGridOptions{goMultiSelect});
  auto* name = new TZtMultiGridColumn(f.Form);
  name->SetFieldName(u"Name");
  g->AddColumn(name);
  const auto ids = [](IZtDataItemList* items) {
    std::string out;
    for (Integer i = 0; i < items->GetCount(); ++i) out += U8(items->GetItem(i)->GetID());
    return out;
  };
  const auto plainIds = [](rtl::TList& items) {
    std::string out;
    for (Integer i = 0; i < items.Count(); ++i) out += U8(static_cast<TZtDataItem*>(items.Items(i))->GetID());
    return out;
  };
  IPtr<IZtDataItemList> items = CFxDataItemListFactory::New();
  rtl::TList plain;
  rtl::TStringList strings;

  // Another data set: the item list is left as it was, the plain list is
  // emptied.
  items->Add(nullptr);
  plain.Add(&plain);
  g->FillListFromSelectedRows(items.get(), true);
  g->FillListFromSelectedRows(&plain, true);
  EXPECT_EQ(items->GetCount(), 1);
  EXPECT_EQ(plain.Count(), 0);

  g->SetDataSource(&source);
  // Nothing selected: the current record only with the row flag; the
  // sorted lists always.
  rows.SetRecNo(3);
  g->FillListFromSelectedRows(items.get(), false);
  EXPECT_EQ(ids(items.get()), "");
  g->FillListFromSelectedRows(items.get(), true);
  EXPECT_EQ(ids(items.get()), "3");
  g->FillSortedListFromSelectedRows(&plain);
  EXPECT_EQ(plainIds(plain), "3");

  // Rows 4 and 2 selected (the bookmark list keeps them in bookmark order).
  for (Integer recNo : {4, 2}) {
    rows.SetRecNo(recNo);
    g->SelectedRows()->SetCurrentRowSelected(true);
  }
  // Selection order is the bookmark list's (the order of the data set's
  // bookmark comparison), as the IDs of FillStringsFromSelectedRows.
  rtl::TStringList selected;
  g->FillStringsFromSelectedRows(&selected);
  ASSERT_EQ(selected.Count(), 2);
  const std::string order = U8(selected.Strings(0) + selected.Strings(1));
  g->FillListFromSelectedRows(items.get(), false);
  EXPECT_EQ(ids(items.get()), order);
  g->FillListFromSelectedRows(&plain, false);
  EXPECT_EQ(plainIds(plain), order);
  g->FillListFromSelectedRows(&strings, false);
  EXPECT_EQ(U8(strings.Text()), U8(selected.Text()));
  g->FillSortedListFromSelectedRows(items.get());
  EXPECT_EQ(ids(items.get()), "24") << "collection order";
  g->FillSortedListFromSelectedRows(&plain);
  EXPECT_EQ(plainIds(plain), "24");

  EXPECT_THROW(g->FillListFromSelectedRows(static_cast<rtl::TStrings*>(nullptr), true), EMultiGrid);
  EXPECT_THROW(g->FillSortedListFromSelectedRows(static_cast<rtl::TList*>(nullptr)), EMultiGrid);
  g->SetDataSource(nullptr);
}


// The selected rows are copied in the order the grid shows them, also
// when a sort put the records in another order than they were made (the
// order of their bookmarks).
TEST_F(ZtMultiGrid, CopyKeepsTheOrderASortShows) {
  TMgForm f(6);
  TZtMultiGrid* g = f.Grid;
  const auto copied = [&] {
    std::string numbers;
    const std::string text = U8(g->SelectedRowsText());
    for (size_t at = text.find("\r\n"); at != std::string::npos && at + 2 < text.size(); at = text.find("\r\n", at + 2))
      numbers += text.substr(at + 2, text.find('\t', at + 2) - at - 2) + " ";
    return numbers;
  };
  const struct {
    bool Descending;
    std::vector<Integer> Marked;  // rows as shown, from 0
    const char* Copied;
  } cases[] = {
      {true, {0, 1, 2, 3, 4, 5}, "6 5 4 3 2 1 "},
      {true, {1, 4}, "5 2 "},
      {true, {4, 1}, "5 2 "},
      {true, {5, 0, 3}, "6 3 1 "},
      {false, {0, 1, 2, 3, 4, 5}, "1 2 3 4 5 6 "},
      {false, {5, 0, 3}, "1 4 6 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Copied);
    f.Data->SortOnFields(u"CISLO", false, c.Descending);
    g->SelectedRows()->Clear();
    for (const Integer row : c.Marked) {
      f.Data->First();
      f.Data->MoveBy(row);
      g->SelectedRows()->SetCurrentRowSelected(true);
    }
    EXPECT_EQ(copied(), c.Copied);
  }
}

TEST_F(ZtMultiGrid, CopyPutsTitlesAndRowsOnTheClipboard) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  TMgRights rights(true);
  g->OnGetContext = rtl::MethodOf<&TMgRights::Context>(&rights);
  f.Data->Edit();
  f.Data->FieldByName(u"NAZOV")->SetAsString(u"Povedal \"áno\"");
  f.Data->FieldByName(u"DATUM")->SetAsDateTime(0);
  f.Data->Post();
  // Nothing selected: the current row. The null date leaves its cell
  // empty; the number is copied as shown, the text quoted.
  g->SaveSelectedRowsToClipboard();
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()),
            "Číslo\tNázov\tSuma\tDátum\tZaplatené\r\n1\t\"Povedal \"\"áno\"\"\"\t1\u00A0000,25\t\t\"Áno\"\r\n");
  // Two selected rows, in selection order; a hidden column is not copied.
  f.Amount->SetVisible(false);
  f.Key(vcl::VK_DOWN);
  f.Key(vcl::VK_INSERT);
  f.Key(vcl::VK_INSERT);
  f.Key(u'C', {vcl::ssCtrl});
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()),
            "Číslo\tNázov\tDátum\tZaplatené\r\n2\t\"Platba 2\"\t\"03.01.2024\"\t\"Nie\"\r\n3\t\"Platba 3\"\t\"04.01.2024\"\t\"Áno\"\r\n");
}

// A memo and a lookup column's text that hold a double quote and a TAB are
// copied between double quotes with the inner ones doubled, as the texts of
// text fields are: pasted, each stays in its column.
TEST_F(ZtMultiGrid, CopiedQuotesAndTabsStayInTheirColumns) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"POZNAMKA", vcl::ftWideMemo);
  ds->FieldDefs()->Add(u"DRUH", vcl::ftInteger);
  ds->Open();
  ds->AppendRecord({rtl::Variant(1), rtl::Variant(String(u"memo \"q\"\tx")), rtl::Variant(2)});
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  Integer order = 0;
  const auto add = [&](TZtMultiGridCustomColumn* c, const char16_t* field) {
    c->SetFieldName(field);
    c->SetCaption(field);
    c->SetOrder(order++);
    grid->AddColumn(c);
  };
  add(new TZtMultiGridColumn(form), u"CISLO");
  add(new TZtMultiGridColumn(form), u"POZNAMKA");
  auto* kind = new TZtMultiGridLookupColumn(form);
  add(kind, u"DRUH");
  grid->SetDataSource(&source);
  kind->Values()->Add(u"Druh \"B\"\ty=2");
  TMgRights rights(true);
  grid->OnGetContext = rtl::MethodOf<&TMgRights::Context>(&rights);
  grid->SaveSelectedRowsToClipboard();
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()),
            "CISLO\tPOZNAMKA\tDRUH\r\n1\t\"memo \"\"q\"\"\tx\"\t\"Druh \"\"B\"\"\ty\"\r\n");
  rtl::FreeObject(form);
}

// A cell shows and copies what the DB grid shows for the same value: a
// blob its kind, never its bytes (2,000 bytes were 2,000 characters in the
// cell and on the clipboard), a memo its text, and a day outside the
// calendar's years (after 31.12.9999, shown and copied as "00.00.0000")
// the empty date, copied as an empty cell; a date field's own text for the
// calendar's first and last days.
TEST_F(ZtMultiGrid, BlobsAndDaysOutsideTheCalendarShowAndCopyAsTheDBGridShowsThem) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"DATUM", vcl::ftDateTime);
  ds->FieldDefs()->Add(u"DEN", vcl::ftDate);
  ds->FieldDefs()->Add(u"OBR", vcl::ftBlob);
  ds->FieldDefs()->Add(u"POZN", vcl::ftMemo);
  ds->Open();
  const rtl::Variant null = rtl::Variant::Null();
  const struct {
    rtl::Variant Datum, Den;
    std::string Obr;
    rtl::Variant Pozn;
    const char* Shown;  // the cells, each in brackets
    const char* Copied;
  } rows[] = {
      {rtl::Variant(3000000.0), null, std::string(2000, 'B'), rtl::Variant(u"text"),
       "[1][  .  .    ][][(BLOB)][text]", "1\t\t\"\"\t\"(BLOB)\"\t\"text\""},
      {rtl::Variant(2958466.0), rtl::Variant(-693593.5), "", null,  // 1.1.10000; noon of 1.1.0001
       "[2][  .  .    ][1. 1. 0001][(blob)][]", "2\t\t\"1. 1. 0001\"\t\"(blob)\"\t\"\""},
      {rtl::Variant(45000.5), rtl::Variant(2958465.0), "=1+1", null,
       "[3][15.03.2023][31. 12. 9999][(BLOB)][]", "3\t\"15.03.2023\"\t\"31. 12. 9999\"\t\"(BLOB)\"\t\"\""},
  };
  for (Integer i = 0; i < Integer(std::size(rows)); ++i) {
    ds->Append();
    ds->FieldByName(u"CISLO")->SetAsInteger(i + 1);
    if (!rows[i].Datum.IsNull()) ds->FieldByName(u"DATUM")->SetAsDateTime(rows[i].Datum.AsDate());
    if (!rows[i].Den.IsNull()) ds->FieldByName(u"DEN")->SetAsDateTime(rows[i].Den.AsDate());
    if (!rows[i].Obr.empty())
      static_cast<vcl::TBlobField*>(ds->FieldByName(u"OBR"))
          ->SetAsBytes(rtl::TBytes(rows[i].Obr.begin(), rows[i].Obr.end()));
    if (!rows[i].Pozn.IsNull()) ds->FieldByName(u"POZN")->SetAsString(rows[i].Pozn.AsString());
    ds->Post();
  }
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  grid->SetOptions(grid->Options() + TZtMultiGridOptions{goMultiSelect});
  std::vector<TZtMultiGridCustomColumn*> columns;
  for (const char16_t* field : {u"CISLO", u"DATUM", u"DEN", u"OBR", u"POZN"}) {
    TZtMultiGridCustomColumn* c = String(field) == u"DATUM" ? static_cast<TZtMultiGridCustomColumn*>(new TZtMultiGridDateColumn(form))
                                                            : new TZtMultiGridColumn(form);
    c->SetFieldName(field);
    c->SetCaption(field);
    c->SetOrder(Integer(columns.size()));
    grid->AddColumn(c);
    columns.push_back(c);
  }
  grid->SetDataSource(&source);
  std::string copied = "CISLO\tDATUM\tDEN\tOBR\tPOZN\r\n";
  ds->First();
  for (const auto& row : rows) {
    std::string shown;
    for (TZtMultiGridCustomColumn* c : columns) shown += "[" + U8(c->DisplayText()) + "]";
    EXPECT_EQ(shown, row.Shown);
    copied += std::string(row.Copied) + "\r\n";
    ds->Next();
  }
  grid->SelectAll();
  EXPECT_EQ(U8(grid->SelectedRowsText()), copied);
  rtl::FreeObject(form);
}

// A field shown by its kind has no text to write: the cell's own text
// written back through the column ("(BLOB)") replaced a picture of 300 bytes
// by those 6 bytes. It now keeps the bytes, and another text is refused
// with them kept; a memo still takes the text it shows.
TEST_F(ZtMultiGrid, TheKindTextOfABlobWrittenBackKeepsItsBytes) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"BLOB", vcl::ftBlob);
  ds->FieldDefs()->Add(u"OBR", vcl::ftGraphic);
  ds->FieldDefs()->Add(u"FMEMO", vcl::ftFmtMemo);
  ds->FieldDefs()->Add(u"BYT", vcl::ftBytes, 8);
  ds->FieldDefs()->Add(u"MEMO", vcl::ftMemo);
  ds->Open();
  const rtl::TBytes picture(300, 0x43);
  ds->Append();
  ds->FieldByName(u"CISLO")->SetAsInteger(1);
  for (const char16_t* name : {u"BLOB", u"OBR", u"FMEMO"})
    static_cast<vcl::TBlobField*>(ds->FieldByName(name))->SetAsBytes(picture);
  ds->FieldByName(u"MEMO")->SetAsString(u"memo");
  ds->Post();
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  std::map<std::string, TZtMultiGridCustomColumn*> columns;
  for (const char16_t* name : {u"BLOB", u"OBR", u"FMEMO", u"BYT", u"MEMO"}) {
    auto* c = new TZtMultiGridColumn(form);
    c->SetFieldName(name);
    c->SetOrder(Integer(columns.size()));
    grid->AddColumn(c);
    columns[U8(name)] = c;
  }
  grid->SetDataSource(&source);
  std::vector<std::string> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    boxes.push_back(U8(r.Text));
    return Integer(vcl::mrOk);
  });
  const struct {
    const char* Field;
    const char16_t* Typed;  // nullptr: the text the cell shows
    const char* Refused;
  } cases[] = {
      {"BLOB", nullptr, nullptr},
      {"OBR", nullptr, nullptr},
      {"FMEMO", nullptr, nullptr},
      {"BYT", nullptr, nullptr},  // null bytes show "(Bytes)"
      {"BLOB", u"(GRAPHIC)", "Táto hodnota nie je povolená: (GRAPHIC)"},
      {"OBR", u"", "Táto hodnota nie je povolená: "},
      {"FMEMO", u"text", "Táto hodnota nie je povolená: text"},
      {"BYT", u"abc", "Táto hodnota nie je povolená: abc"},
  };
  for (const auto& c : cases) {
    TZtMultiGridCustomColumn* column = columns[c.Field];
    const String typed = c.Typed ? String(c.Typed) : column->DisplayText();
    SCOPED_TRACE(std::string(c.Field) + " <- " + U8(typed));
    vcl::TField* field = ds->FieldByName(rtl::Utf8ToString(c.Field));
    const bool wasNull = field->IsNull();
    const rtl::TBytes before = field->AsBytes();
    boxes.clear();
    ds->Edit();
    if (c.Refused) {
      EXPECT_THROW(column->SetText(typed), rtl::EAbort);
      EXPECT_EQ(boxes, std::vector<std::string>{c.Refused});
    } else {
      column->SetText(typed);
      EXPECT_TRUE(boxes.empty());
    }
    ds->Post();
    EXPECT_EQ(field->IsNull(), wasNull);
    EXPECT_EQ(field->AsBytes(), before);
  }
  ds->Edit();
  columns["MEMO"]->SetText(u"iný text");
  ds->Post();
  EXPECT_EQ(U8(ds->FieldByName(u"MEMO")->AsString()), "iný text");
  ZtSetMessageBoxHook(nullptr);
  rtl::FreeObject(form);
}

TEST_F(ZtMultiGrid, CopyAsksForTheRightToCopyLists) {
  TMgForm f(3);
  TZtMultiGrid* g = f.Grid;
  TMgRights rights;
  g->OnGetContext = rtl::MethodOf<&TMgRights::Context>(&rights);
  std::vector<TZtMessageBoxRequest> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    boxes.push_back(r);
    return vcl::mrOk;
  });
  // Refused: a message names the operation, the clipboard keeps its text.
  vcl::Clipboard()->SetAsText(u"predtým");
  rights.manager->Granted = 0;
  g->SaveSelectedRowsToClipboard();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].Caption), "Neoprávnený prístup");
  EXPECT_EQ(U8(boxes[0].Text), "Nemáte oprávnenie Gridy->Zoznam->Kopírovať zoznam do schránky / exportovať zoznam");
  EXPECT_EQ(boxes[0].Type, mdExclamation);
  EXPECT_FALSE(boxes[0].WithBeep);
  EXPECT_EQ(boxes[0].ParentForm, static_cast<rtl::TObject*>(f.Form));
  EXPECT_EQ(rights.manager->LastMask, 1);
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "predtým");
  // Held: the copy goes through without a word.
  rights.manager->Granted = 1;
  g->SaveSelectedRowsToClipboard();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()).rfind("Číslo\t", 0), 0u);
  ZtSetMessageBoxHook(nullptr);
}

// The host's find dialog, made by the top context's object factory.
class TMgFindDialog : public rtl::TInterfacedObject, public virtual IZtGridFindDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtGridFindDialog)
  explicit TMgFindDialog(std::vector<rtl::TObject*>* calls) : fCalls(calls) {}
  void ExecuteDBGridFindDialog(IZtContext*, rtl::TObject*, StringView) override {}
  void ExecuteMultiGridFindDialog(rtl::TObject* grid) override {
    fCalls->push_back(grid);
    if (auto* g = dynamic_cast<TZtMultiGrid*>(grid)) g->SetLastFindingValueInGridSuccessful(true);
  }

 private:
  std::vector<rtl::TObject*>* fCalls;
};
class TMgFindFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<TMgFindDialog>(&Calls)));
  }
  std::vector<rtl::TObject*> Calls;
};

TEST_F(ZtMultiGrid, CtrlFPostsTheRecordAndOpensTheHostsFindDialog) {
  TMgForm f(5);
  TZtMultiGrid* g = f.Grid;
  EXPECT_THROW(g->FindValueInGrid(), rtl::EIntfCastError) << "no object factory";
  auto* factory = rtl::NewObject<TMgFindFactory>();
  struct TScope {
    IPtr<IZtObjectFactoryACe> Ref;
    IPtr<IZtApplicationContextInternals> Top = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
    explicit TScope(TMgFindFactory* f) : Ref(static_cast<IZtObjectFactoryACe*>(f)) {
      Top->RegisterExtension(IZtObjectFactoryACe::IID, Ref.get());
    }
    ~TScope() { Top->UnregisterExtension(IZtObjectFactoryACe::IID, false); }
  } scope(factory);
  // A pending edit is posted first; the dialog may report its success.
  f.Data->Edit();
  f.Data->FieldByName(u"NAZOV")->SetAsString(u"Nájomné");
  f.Key(u'F', {vcl::ssCtrl});
  EXPECT_EQ(f.Data->State(), vcl::dsBrowse);
  EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Nájomné");
  ASSERT_EQ(factory->Calls.size(), 1u);
  EXPECT_EQ(factory->Calls[0], static_cast<rtl::TObject*>(g));
  EXPECT_TRUE(g->LastFindingValueInGridSuccessful());
  // Only Ctrl+F, and not over an empty data set.
  f.Key(u'F', {vcl::ssCtrl, vcl::ssShift});
  f.Data->EmptyTable();
  f.Key(u'F', {vcl::ssCtrl});
  EXPECT_EQ(factory->Calls.size(), 1u);
}

TEST_F(ZtMultiGrid, BulkDeleteAsksOnceAndLeavesTheRestSelectedOnFailure) {
  TMgForm f(10);
  TZtMultiGrid* g = f.Grid;
  std::vector<std::string> asked;
  Integer answer = vcl::mrNo;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    asked.push_back(U8(r.Text));
    return answer;
  });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  TMgCounter after;
  g->OnAfterDelete = rtl::MethodOf<&TMgCounter::OnChanged>(&after);
  for (Integer i = 0; i < 3; ++i) f.Key(vcl::VK_INSERT);
  g->DoDelete();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Naozaj chcete vymazať 3 označené záznamy?");
  EXPECT_EQ(f.Data->RecordCount(), 10);
  EXPECT_EQ(after.Changed, 0) << "No deletes nothing and tells nobody";

  answer = vcl::mrYes;
  asked.clear();
  g->DoDelete();
  EXPECT_EQ(f.Data->RecordCount(), 7);
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  EXPECT_EQ(after.Changed, 1);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "Boli vymazané 3 záznamy.");

  // The second of two selected records refuses its delete: the first is
  // deleted, the second stays selected and the count says one.
  f.Data->First();
  f.Key(vcl::VK_INSERT);
  f.Key(vcl::VK_INSERT);
  const std::vector<Integer> marked = f.Selected();
  ASSERT_EQ(marked, (std::vector<Integer>{4, 5}));
  struct TRefuse : rtl::TObject {
    void Before(TDataSet* ds) {
      if (ds->FieldByName(u"CISLO")->AsInteger() == 5) throw rtl::Exception(u"record 5 is locked");
    }
  } refuse;
  f.Data->BeforeDelete = rtl::MethodOf<&TRefuse::Before>(&refuse);
  asked.clear();
  g->DoDelete();
  f.Data->BeforeDelete = {};
  EXPECT_EQ(f.Data->RecordCount(), 6);
  EXPECT_EQ(f.Selected(), (std::vector<Integer>{5}));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "Bol vymazaný 1 záznam.");

  // Not allowed: nothing is asked.
  g->SetOptions(g->Options() - TZtMultiGridOptions{goAllowDelete});
  asked.clear();
  g->DoDelete();
  EXPECT_TRUE(asked.empty());
}

// Taking the marks of many deleted rows out of the selection costs the
// same for each row at 10,000 and 100,000 marked rows, on each road that
// deletes them: the grid's delete, the selection's own delete, and the
// selection's refresh after a program deleted the first half of them
// itself (the marks of the second half stay). Every thousandth row is left
// unmarked; the rows not deleted stay in their order. When each mark was
// erased from the list one at a time, the grid's delete of 100,000 rows
// took 4.9 s and of 200,000 19.5 s. Processor time of the delete (or the
// refresh) alone, the least of three; the bound is generous for the
// sanitizers.
TEST_F(ZtMultiGrid, DeletingManyMarkedRowsStaysLinear) {
  ZtSetMessageBoxHook([](const TZtMessageBoxRequest&) { return Integer(vcl::mrYes); });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  const auto marked = [](Integer number) { return number % 1000 != 0; };
  const struct {
    const char* Road;
    // Deletes rows; the processor seconds of what is measured.
    std::function<double(TMgForm&, Integer)> Delete;
    // Whether the row of that number goes, of so many.
    std::function<bool(Integer, Integer)> Goes;
  } roads[] = {
      {"the grid's delete", [](TMgForm& f, Integer) { return MgCpuSeconds([&] { f.Grid->DoDelete(); }); },
       [&](Integer number, Integer) { return marked(number); }},
      {"the selection's delete",
       [](TMgForm& f, Integer) { return MgCpuSeconds([&] { f.Grid->SelectedRows()->Delete(); }); },
       [&](Integer number, Integer) { return marked(number); }},
      {"the selection's refresh",
       [&](TMgForm& f, Integer count) {
         f.Data->DisableControls();
         f.Data->First();
         while (!f.Data->Eof()) {
           const Integer number = f.Data->FieldByName(u"CISLO")->AsInteger();
           if (marked(number) && number <= count / 2)
             f.Data->Delete();
           else
             f.Data->Next();
         }
         f.Data->EnableControls();
         return MgCpuSeconds([&] { EXPECT_TRUE(f.Grid->SelectedRows()->Refresh()); });
       },
       [&](Integer number, Integer count) { return marked(number) && number <= count / 2; }},
  };
  for (const auto& road : roads) {
    const auto deleting = [&](Integer count) {
      double seconds = 1e9;
      for (Integer run = 0; run < 3; ++run) {
        TMgForm f(count);
        f.Grid->SelectAll();
        for (f.Data->First(); !f.Data->Eof(); f.Data->Next())
          if (!marked(f.Data->FieldByName(u"CISLO")->AsInteger()))
            f.Grid->SelectedRows()->SetCurrentRowSelected(false);
        seconds = std::min(seconds, road.Delete(f, count));
        std::vector<Integer> left, kept;
        Integer stillMarked = 0;
        for (Integer i = 1; i <= count; ++i)
          if (!road.Goes(i, count)) {
            kept.push_back(i);
            if (marked(i)) ++stillMarked;
          }
        for (f.Data->First(); !f.Data->Eof(); f.Data->Next()) left.push_back(f.Data->FieldByName(u"CISLO")->AsInteger());
        EXPECT_EQ(left, kept) << road.Road;
        EXPECT_EQ(f.Grid->SelectedRows()->Count(), stillMarked) << road.Road;
      }
      return seconds;
    };
    const double small = deleting(10000);
    const double large = deleting(100000);
    EXPECT_LT(large, 20 * small + 0.5) << road.Road << ": 10,000 rows " << small << " s, 100,000 rows " << large << " s";
  }
  ZtSetMessageBoxHook(nullptr);
  ZtSetShowModalHook(nullptr);
}

// The selection's delete of the shown half of a filtered table (even
// numbers shown) costs the same for each row at 10,000 and 100,000 rows and
// leaves the hidden half in its order. It walked from the last mark, so
// that each delete found the hidden records behind it again: 10,000 rows
// of 20,000 took 2.1 s and 20,000 of 40,000 11.8 s. Processor time, the
// least of two runs.
TEST_F(ZtMultiGrid, TheSelectionsDeleteOfAFilteredTableStaysLinear) {
  struct TEven : rtl::TObject {
    void Filter(TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"CISLO")->AsInteger() % 2 == 0; }
  } even;
  const auto deleting = [&](Integer count) {
    double seconds = 1e9;
    for (Integer run = 0; run < 2; ++run) {
      TMgForm f(count);
      f.Data->SetOnFilterRecord(rtl::MethodOf<&TEven::Filter>(&even));
      f.Data->SetFiltered(true);
      f.Data->First();
      f.Grid->SelectAll();
      EXPECT_EQ(f.Grid->SelectedRows()->Count(), count / 2);
      seconds = std::min(seconds, MgCpuSeconds([&] { f.Grid->SelectedRows()->Delete(); }));
      EXPECT_EQ(f.Grid->SelectedRows()->Count(), 0);
      EXPECT_TRUE(f.Data->IsEmpty());
      f.Data->SetFiltered(false);
      std::vector<Integer> left, kept;
      for (Integer i = 1; i <= count; i += 2) kept.push_back(i);
      for (f.Data->First(); !f.Data->Eof(); f.Data->Next()) left.push_back(f.Data->FieldByName(u"CISLO")->AsInteger());
      EXPECT_EQ(left, kept);
    }
    return seconds;
  };
  const double small = deleting(10000);
  const double large = deleting(100000);
  EXPECT_LT(large, 20 * small + 0.5) << "10,000 rows " << small << " s, 100,000 rows " << large << " s";
}

// Select all and invert the selection cost the same for each row at 10,000
// and 100,000 rows whatever order a sort shows the rows in. Each row's mark
// was put into the sorted list one at a time, so that after a descending
// sort every row went to the front: 40,000 rows took 0.68 s, 1,000,000 rows
// 493 s. The inversion keeps what it must: rows marked before are unmarked.
// Processor time, the least of two runs.
TEST_F(ZtMultiGrid, SelectingAllRowsStaysLinearInAnySortOrder) {
  const struct {
    const char* Road;
    bool Descending;
    bool Invert;
  } roads[] = {{"select all, descending", true, false},
               {"invert, descending", true, true},
               {"select all, ascending", false, false}};
  for (const auto& road : roads) {
    const auto selecting = [&](Integer count) {
      double seconds = 1e9;
      for (Integer run = 0; run < 2; ++run) {
        TMgForm f(count);
        f.Data->SortOnFields(u"CISLO", false, road.Descending);
        f.Data->First();
        f.Data->MoveBy(2);
        f.Grid->SelectedRows()->SetCurrentRowSelected(true);  // the third row shown
        f.Data->First();
        seconds = std::min(seconds, MgCpuSeconds([&] {
                             if (road.Invert) f.Grid->InvertSelectedRows();
                             else f.Grid->SelectAll();
                           }));
        EXPECT_EQ(f.Grid->SelectedRows()->Count(), road.Invert ? count - 1 : count) << road.Road;
        Integer row = 0;
        for (f.Data->First(); !f.Data->Eof(); f.Data->Next(), ++row)
          if (f.Grid->SelectedRows()->CurrentRowSelected() != (!road.Invert || row != 2)) {
            ADD_FAILURE() << road.Road << ": row " << row;
            break;
          }
      }
      return seconds;
    };
    const double small = selecting(10000);
    const double large = selecting(100000);
    EXPECT_LT(large, 20 * small + 0.5) << road.Road << ": 10,000 rows " << small << " s, 100,000 rows " << large
                                       << " s";
  }
}

// A bulk delete of a document's rows refreshes the header's fields once,
// after the walk, instead of after every row; a refresh switched off
// stays off.
TEST_F(ZtMultiGrid, ABulkDeleteOfADocumentsRowsRefreshesItsHeaderOnce) {
  rowstest::TDocumentFixture doc;
  for (const char16_t* text : {u"third", u"fourth"}) doc.rows->AddRow(text);
  doc.ds->Open();
  ASSERT_EQ(doc.ds->RecordCount(), 4);
  TMgCounter refreshed;
  doc.header->OnAfterUpdateFields = rtl::MethodOf<&TMgCounter::OnChanged>(&refreshed);
  vcl::TDataSource source;
  source.SetDataSet(doc.ds.get());
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* g = new TZtMultiGrid(form);
  g->SetParent(form);
  g->SetBounds(0, 0, 400, 300);
  g->SetOptions(g->Options() + TZtMultiGridOptions{goMultiSelect});
  auto* text = new TZtMultiGridColumn(form);
  text->SetFieldName(u"Text");
  g->AddColumn(text);
  g->SetDataSource(&source);
  ZtSetMessageBoxHook([](const TZtMessageBoxRequest& r) { return Integer(r.Type == mdWarning ? vcl::mrYes : vcl::mrOk); });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  Word insert = vcl::VK_INSERT;
  for (Integer i = 0; i < 3; ++i) {
    insert = vcl::VK_INSERT;
    g->KeyDown(insert, {});
  }
  ASSERT_EQ(g->SelectedRows()->Count(), 3);
  g->DoDelete();
  EXPECT_EQ(doc.ds->RecordCount(), 1);
  EXPECT_EQ(refreshed.Changed, 1);
  EXPECT_TRUE(doc.ds->UpdateHeaderDatasetFields());

  doc.ds->SetUpdateHeaderDatasetFields(false);
  doc.ds->First();
  insert = vcl::VK_INSERT;
  g->KeyDown(insert, {});
  g->DoDelete();
  EXPECT_EQ(doc.ds->RecordCount(), 0);
  EXPECT_EQ(refreshed.Changed, 1);
  EXPECT_FALSE(doc.ds->UpdateHeaderDatasetFields());
  rtl::FreeObject(form);
}

TEST_F(ZtMultiGrid, TheRowCacheNeverShowsAStaleRowAfterTheDataChanges) {
  TMgForm f(60);
  TZtMultiGrid* g = f.Grid;
  TMgCounter log;
  f.Name->OnGetTextEvent = rtl::MethodOf<&TMgCounter::Text>(&log);
  const auto painted = [&] {
    log.Painted.clear();
    f.Paint();
    std::vector<std::string> out;
    for (const String& s : log.Painted) out.push_back(U8(s));
    return out;
  };
  const auto has = [](const std::vector<std::string>& v, const char* s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  // Scrolled down: records 21 .. 27 in view.
  f.Data->MoveBy(20);
  f.Key(vcl::VK_DOWN);
  std::vector<std::string> seen = painted();
  ASSERT_TRUE(has(seen, "Platba 22"));
  const Integer before = g->RowsRendered();
  painted();
  EXPECT_LE(g->RowsRendered() - before, 2) << "a second paint renders the current row (and the title) only";

  // Edited under the grid.
  f.Data->Edit();
  f.Data->FieldByName(u"NAZOV")->SetAsString(u"Zmenená");
  f.Data->Post();
  seen = painted();
  EXPECT_TRUE(has(seen, "Zmenená"));
  EXPECT_FALSE(has(seen, "Platba 22"));
  // Inserted and deleted under the grid.
  f.Data->Insert();
  f.Data->FieldByName(u"NAZOV")->SetAsString(u"Nová");
  f.Data->Post();
  seen = painted();
  EXPECT_TRUE(has(seen, "Nová"));
  f.Data->Locate(u"NAZOV", rtl::Variant(u"Platba 24"), {});
  f.Data->Delete();
  seen = painted();
  EXPECT_FALSE(has(seen, "Platba 24"));
  EXPECT_TRUE(has(seen, "Platba 25"));
}

TEST_F(ZtMultiGrid, AScrollKeepsTheRowsThatStayAndDrawsOnlyWhatChanged) {
  // Records in two layouts. After each step the window must look as it
  // does when every row is drawn again; a scroll moves the bitmaps of the
  // rows that stay with their records and draws the rows that came in and
  // the row that lost the current record's look. A step paints twice (the
  // grid updates itself, then the test paints), and every paint draws the
  // title and the current row.
  TMgForm f(60, true);
  TMgCounter layouts;
  layouts.Data = f.Data.get();
  f.Grid->OnLayoutIndexNeeded = rtl::MethodOf<&TMgCounter::Layout>(&layouts);
  f.Grid->RepaintGrid();
  f.Paint();
  const Integer page = f.Grid->RowCount();
  ASSERT_GT(page, 4);
  for (Integer i = 1; i < page; ++i) f.Key(vcl::VK_DOWN);
  f.Paint();
  const auto bitmaps = [&] {
    std::vector<vcl::TBitmap*> out;
    for (Integer i = 0; i < page; ++i) out.push_back(f.Grid->ActiveRows()->GetRows(i)->Bitmap());
    return out;
  };
  struct TCase {
    const char* What;
    Word Key;
    Integer Current;   // the record current afterwards
    Integer Shift;     // rows the records moved up (the page's bitmaps with them)
    Integer MaxDrawn;  // rows drawn by the step, the titles included
  };
  const TCase cases[] = {
      {"down from the last row", vcl::VK_DOWN, page + 1, 1, 5},
      {"down again", vcl::VK_DOWN, page + 2, 1, 5},
      {"up inside the page", vcl::VK_UP, page + 1, 0, 5},
      {"a page down", vcl::VK_NEXT, 2 * page + 1, page, page + 4},
      {"a page up", vcl::VK_PRIOR, page + 1, -page, page + 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<vcl::TBitmap*> was = bitmaps();
    const Integer before = f.Grid->RowsRendered();
    f.Key(c.Key);
    const std::unique_ptr<vcl::TBitmap> kept = f.Paint();
    EXPECT_EQ(f.Current(), c.Current);
    EXPECT_LE(f.Grid->RowsRendered() - before, c.MaxDrawn);
    const std::vector<vcl::TBitmap*> now = bitmaps();
    for (Integer i = 0; i < page; ++i)
      if (i + c.Shift >= 0 && i + c.Shift < page) {
        EXPECT_EQ(now[size_t(i)], was[size_t(i + c.Shift)]) << "row " << i;
      }
    f.Grid->RepaintGrid();
    const std::unique_ptr<vcl::TBitmap> fresh = f.Paint();
    EXPECT_TRUE(kept->PixelData() == fresh->PixelData()) << "a kept row shows another record than a fresh paint";
  }
  // Scrolling up from the first row.
  for (Integer i = 1; i < page; ++i) f.Key(vcl::VK_UP);
  f.Paint();
  const Integer top = f.Current();
  const std::vector<vcl::TBitmap*> was = bitmaps();
  const Integer before = f.Grid->RowsRendered();
  f.Key(vcl::VK_UP);
  const std::unique_ptr<vcl::TBitmap> kept = f.Paint();
  EXPECT_EQ(f.Current(), top - 1);
  EXPECT_LE(f.Grid->RowsRendered() - before, 5);
  const std::vector<vcl::TBitmap*> now = bitmaps();
  for (Integer i = 1; i < page; ++i) EXPECT_EQ(now[size_t(i)], was[size_t(i - 1)]) << "row " << i;
  f.Grid->RepaintGrid();
  EXPECT_TRUE(kept->PixelData() == f.Paint()->PixelData());
}

TEST_F(ZtMultiGrid, TheRowCacheIsBoundedByTheVisibleRowsNotTheRecords) {
  // The same walk over 100 and 100,000 records keeps as many row bitmaps
  // and renders as many rows.
  std::vector<Integer> rendered, kept;
  for (Integer records : {100, 100000}) {
    TMgForm f(records);
    f.Paint();
    const Integer before = f.Grid->RowsRendered();
    for (Integer i = 0; i < 40; ++i) {
      f.Key(vcl::VK_DOWN);
      f.Paint();
    }
    rendered.push_back(f.Grid->RowsRendered() - before);
    kept.push_back(f.Grid->ActiveRows()->RowListCount());
    EXPECT_LE(f.Grid->ActiveRows()->RowListCount(), f.Grid->RowCount() + 1);
  }
  EXPECT_EQ(rendered[0], rendered[1]);
  EXPECT_EQ(kept[0], kept[1]);
}

// A grid freed by itself (not with its form) is marked as being destroyed
// from the start: freeing its columns rebuilds no layout and tells no
// listener of one.
// The lists under the names callers know them by.
static_assert(std::is_same_v<TZtMultiGrid::IZtColumnList::value_type, TZtMultiGridCustomColumn*>);
static_assert(std::is_same_v<TZtMultiGrid::IZtLayoutList::value_type, TZtMultiGrid::IZtColumnList>);
static_assert(std::is_same_v<TZtMultiGrid::IZtSinkList::value_type, TZtGridEventCustomSink*>);
static_assert(std::is_same_v<TZtActiveRows::IZtActiveRowList::value_type, TZtActiveRow*>);

TEST_F(ZtMultiGrid, AGridFreedAloneTellsNoListenerOfANewLayout) {
  TMgForm f(3);
  TMgCounter counter;
  TMgSink sink;
  f.Grid->OnLayoutsChanged = rtl::MethodOf<&TMgCounter::OnChanged>(&counter);
  f.Grid->AddSink(&sink);
  delete f.Grid;
  f.Grid = nullptr;
  EXPECT_EQ(counter.Changed, 0);
  EXPECT_EQ(sink.Calls, 0);
}

// A paint draws only the part of the window that asks for it: a strip
// uncovered over one row (another window moved away) is copied from that
// row's bitmap, with nothing rendered and no other row copied.
TEST_F(ZtMultiGrid, APaintCopiesOnlyTheRowsOfTheRectangleThatAsksForIt) {
  TMgForm f(30);
  TZtMultiGrid* g = f.Grid;
  g->Update();
  vcl::Application->ProcessMessages();
  ASSERT_GT(g->DataRowCount(), 5);
  const Integer rendered = g->RowsRendered(), copied = g->RowsCopied();
  TRect strip = g->GetRowRect(g->ScreenRowOf(4));
  strip.Inflate(0, -2);
  vcl::InvalidateRect(g->Handle(), &strip, false);
  g->Update();
  EXPECT_EQ(g->RowsCopied() - copied, 1);
  EXPECT_EQ(g->RowsRendered() - rendered, 0);
  // The whole grid asked for: every row and the title row.
  g->RepaintGrid();
  g->Update();
  EXPECT_EQ(g->RowsCopied() - copied, 1 + g->DataRowCount() + 1);
}

// The glyphs that mark the rows in the system look are one list, loaded
// once for every grid and freed with the last.
TEST_F(ZtMultiGrid, TheRowMarksAreSharedByEveryGridAndFreedWithTheLast) {
  auto first = std::make_unique<TZtMultiGrid>(nullptr);
  vcl::TCustomImageList* marks = ZtGridIndicatorImages();
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(marks->Count(), 5);
  EXPECT_EQ(marks->Width(), 6);
  EXPECT_EQ(marks->Height(), 11);
  auto second = std::make_unique<TZtMultiGrid>(nullptr);
  EXPECT_EQ(ZtGridIndicatorImages(), marks) << "not loaded again";
  first.reset();
  EXPECT_EQ(ZtGridIndicatorImages(), marks);
  second.reset();
  EXPECT_EQ(ZtGridIndicatorImages(), nullptr);
}

// In the system look the gap column shows the row marks: the arrow on the
// current row, the dot on another selected row, the arrow with a dot on
// the current row when it is selected.
TEST_F(ZtMultiGrid, TheGapShowsTheRowMarksOfTheSharedList) {
  TMgForm f(6);
  TZtMultiGrid* g = f.Grid;
  g->SetFocus();
  f.Key(vcl::VK_INSERT);  // row 1 selected, record 2 current
  f.Key(vcl::VK_DOWN);
  f.Key(vcl::VK_INSERT);  // row 3 selected
  f.Key(vcl::VK_UP);
  f.Key(vcl::VK_UP);
  f.Key(vcl::VK_UP);      // record 1 current and selected
  ASSERT_EQ(f.Current(), 1);
  const std::unique_ptr<vcl::TBitmap> picture = f.Paint();
  // The black pixels of a row's gap cell: as many as the glyph's.
  const auto black = [&](Integer row) {
    TRect r = g->GetRowRect(g->ScreenRowOf(row));
    r.Right = r.Left + g->GapSize();
    Integer n = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        if (vcl::ColorToRGB(picture->Canvas()->Pixels(x, y)) == 0) ++n;
    return n;
  };
  struct TCase {
    Integer Row;
    Integer Black;
    const char* Mark;
  };
  for (const TCase& c : {TCase{0, 26, "arrow with a dot"}, TCase{1, 0, "nothing"}, TCase{2, 16, "dot"},
                         TCase{3, 0, "nothing"}})
    EXPECT_EQ(black(c.Row), c.Black) << c.Mark;
  // Record 1 current but no longer selected: the plain arrow.
  g->SelectedRows()->SetCurrentRowSelected(false);
  const std::unique_ptr<vcl::TBitmap> arrow = f.Paint();
  Integer n = 0;
  TRect r = g->GetRowRect(g->ScreenRowOf(0));
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Left + g->GapSize(); ++x)
      if (vcl::ColorToRGB(arrow->Canvas()->Pixels(x, y)) == 0) ++n;
  EXPECT_EQ(n, 36);
}

// Under a custom style the gap shows the images of the list "GridIndicators"
// as the registry holds it at each paint: a list registered again in other
// colours shows on the next paint.
TEST_F(ZtMultiGrid, UnderAStyleEachPaintTakesTheGapImagesRegisteredThen) {
  IPtr<TZtImageListACe> registry(rtl::NewObject<TZtImageListACe>());
  ASSERT_TRUE(registry->Init(nullptr));
  zcltest::TTopService lists(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  struct TStyleScope {
    TStyleScope() {
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    }
    ~TStyleScope() { vcl::TStyleManager::Reset(); }
  } style;
  TMgForm f(6);
  TZtMultiGrid* g = f.Grid;
  g->SetFocus();
  f.Key(vcl::VK_DOWN);
  f.Key(vcl::VK_INSERT);  // record 2 selected, record 3 current
  f.Key(vcl::VK_UP);
  f.Key(vcl::VK_UP);
  ASSERT_EQ(f.Current(), 1);
  ASSERT_EQ(f.Selected(), std::vector<Integer>{2});
  TRect gap = g->GetRowRect(g->ScreenRowOf(1));
  gap.Right = gap.Left + g->GapSize();
  for (const vcl::TColor colour : {vcl::clRed, vcl::clBlue}) {
    auto* images = new TZCLImageList(9, 7, nullptr);
    vcl::TBitmap picture(9, 7);
    picture.Canvas()->Brush()->SetColor(colour);
    picture.Canvas()->FillRect(TRect(0, 0, 9, 7));
    for (Integer i = 0; i < 8; ++i) images->AddMasked(&picture, vcl::clFuchsia);
    registry->DeleteImageList(u"GridIndicators");
    registry->RegisterImageList(u"GridIndicators", images, 1, vcl::clFuchsia);
    g->RepaintGrid();
    const std::unique_ptr<vcl::TBitmap> painted = f.Paint();
    EXPECT_EQ(vcl::ColorToRGB(painted->Canvas()->Pixels((gap.Left + gap.Right) / 2, (gap.Top + gap.Bottom) / 2)),
              vcl::ColorToRGB(colour));
  }
}

// Each kind of column sets the editor up for itself: the button's glyphs
// and colours, whether the button shows, and the field the editor names.
TEST_F(ZtMultiGrid, EachColumnSetsTheEditorsButtonColoursAndField) {
  TMgForm f(3);
  TZtMultiGrid* g = f.Grid;
  g->SetFocus();
  f.Key(vcl::VK_F2);
  struct TCase {
    TZtMultiGridCustomColumn* Column;
    bool Button;
    Integer Glyph;
    bool Transparent;
    const char* Field;
  };
  const TCase cases[] = {
      {f.Name, false, 2, false, "NAZOV"},
      {f.Date, true, 26, true, "DATUM"},
      {f.Paid, true, 2, false, "ZAPLATENE"},
      {f.Amount, false, 2, false, "SUMA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Column->FieldName()));
    g->SetSelectedColumn(c.Column);
    TZtInplaceEdit* e = g->InplaceEdit();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Button()->Visible(), c.Button);
    EXPECT_EQ(e->Button()->ImageIndex(), c.Glyph);
    EXPECT_EQ(e->EditButtonNormalColor() == vcl::clFuchsia && e->EditButtonHotColor() == vcl::clFuchsia,
              c.Transparent || !vcl::TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(U8(e->DataField()), c.Field);
  }
}

// The editor's button takes "ComponentImages" in every look and again
// after its style changes; a plain framework edit takes them only under a
// custom style.
TEST_F(ZtMultiGrid, TheEditorsButtonShowsItsGlyphsInEveryLook) {
  IPtr<TZtImageListACe> registry(rtl::NewObject<TZtImageListACe>());
  ASSERT_TRUE(registry->Init(nullptr));
  zcltest::TTopService lists(IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  vcl::TCustomImageList* glyphs = registry->GetImageList(u"ComponentImages");
  ASSERT_NE(glyphs, nullptr);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    struct TLookScope {
      explicit TLookScope(bool styled) {
        if (styled)
          vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
      }
      ~TLookScope() { vcl::TStyleManager::Reset(); }
    } look(styled);
    TMgForm f(3);
    TZtMultiGrid* g = f.Grid;
    auto* plain = rtl::NewObject<TZCLEdit>(f.Form);
    plain->SetParent(f.Form);
    g->SetFocus();
    f.Key(vcl::VK_F2);
    g->SetSelectedColumn(f.Paid);
    TZtInplaceEdit* e = g->InplaceEdit();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->Button()->Visible());
    EXPECT_EQ(e->GetImages(), glyphs);
    EXPECT_EQ(e->Button()->Glyph()->CurrentImageIndex(), 3) << "the normal arrow of an enabled button";
    EXPECT_EQ(plain->GetImages(), styled ? glyphs : nullptr);
    // A change of the edits' style drops the lists; the next use takes
    // them again by the same rule.
    e->Perform(vcl::CM_STYLECHANGED);
    plain->Perform(vcl::CM_STYLECHANGED);
    EXPECT_EQ(e->GetImages(), glyphs);
    EXPECT_EQ(e->Button()->Glyph()->CurrentImageIndex(), 3);
    EXPECT_EQ(plain->GetImages(), styled ? glyphs : nullptr);
  }
}

// A shown grid paints and then rests, whatever it has to show: no data,
// a closed or emptied data set, no columns or only hidden ones, no room,
// and in both looks. A paint that asked for another one kept the
// application's message loop busy for ever.
TEST_F(ZtMultiGrid, AShownGridRestsAfterPaintingWhateverItShows) {
  struct TCase {
    const char* name;
    Integer records;
    std::function<void(TMgForm&)> change;
  };
  const std::vector<TCase> cases = {
      {"no records", 0, [](TMgForm&) {}},
      {"the only record deleted", 1, [](TMgForm& f) { f.Data->Delete(); }},
      {"every record deleted", 5,
       [](TMgForm& f) {
         while (!f.Data->IsEmpty()) f.Data->Delete();
       }},
      {"the data set closed", 5, [](TMgForm& f) { f.Data->Close(); }},
      {"closed and opened empty", 5,
       [](TMgForm& f) {
         f.Data->Close();
         f.Data->Open();
       }},
      {"no data source", 5, [](TMgForm& f) { f.Grid->SetDataSource(nullptr); }},
      {"no columns", 5, [](TMgForm& f) { f.Grid->ClearColums(); }},
      {"no columns, no records", 0, [](TMgForm& f) { f.Grid->ClearColums(); }},
      {"only hidden columns", 5,
       [](TMgForm& f) {
         for (TZtMultiGridCustomColumn* c : f.Grid->Columns().ToVector()) c->SetVisible(false);
       }},
      {"no room, on the last record", 5,
       [](TMgForm& f) {
         f.Grid->SetBounds(0, 0, 0, 0);
         f.Data->Last();
       }},
      {"lower than a row, on the last record", 5,
       [](TMgForm& f) {
         f.Grid->SetBounds(0, 0, 300, 8);
         f.Data->Last();
       }},
      {"no room, no records", 0, [](TMgForm& f) { f.Grid->SetBounds(0, 0, 0, 0); }},
      {"one row, on the last record", 40,
       [](TMgForm& f) {
         f.Grid->SetBounds(0, 0, 300, f.Grid->RowHeight() + 4);
         f.Data->Last();
       }},
      {"an appended record cancelled", 0,
       [](TMgForm& f) {
         f.Data->Append();
         mgtest::MgSettle();
         f.Data->Cancel();
       }},
      {"auto-sized columns without records", 0,
       [](TMgForm& f) {
         for (TZtMultiGridCustomColumn* c : f.Grid->Columns().ToVector()) c->SetAutoSize(true);
       }},
  };
  for (const bool styled : {false, true}) {
    if (styled) vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (styled ? ", styled" : ""));
      TMgForm f(c.records);
      c.change(f);
      EXPECT_TRUE(mgtest::MgSettle()) << "the grid keeps asking to be painted";
      f.Grid->Invalidate();
      EXPECT_TRUE(mgtest::MgSettle()) << "the grid keeps asking to be painted";
    }
    vcl::TStyleManager::Reset();
  }
}

// What a person typed into a cell and has not yet written survives what
// rebuilds the grid's layouts or rows meanwhile: the editor comes back
// over the cell with the typed text, and moving on writes it. The editor
// used to reload the stored text, dropping what was typed.
TEST_F(ZtMultiGrid, TextTypedIntoACellSurvivesARebuildOfTheGrid) {
  struct TCase {
    const char* name;
    std::function<void(TMgForm&)> change;
  };
  const std::vector<TCase> cases = {
      {"the cell's column widened", [](TMgForm& f) { f.Grid->ResizeColumn(f.Name, f.Name->Width() + 2, false); }},
      {"another column narrowed", [](TMgForm& f) { f.Amount->SetWidth(50); }},
      {"another column's caption", [](TMgForm& f) { f.Amount->SetCaption(u"Čiastka"); }},
      {"a wider gap", [](TMgForm& f) { f.Grid->SetGapSize(20); }},
      {"the grid lower", [](TMgForm& f) { f.Grid->SetBounds(0, 0, 620, 200); }},
      {"the grid narrower", [](TMgForm& f) { f.Grid->SetBounds(0, 0, 500, 400); }},
      {"the title row hidden", [](TMgForm& f) { f.Grid->SetOptions(f.Grid->Options() - TZtMultiGridOptions{goHeaders}); }},
      {"only the cell's line shown", [](TMgForm& f) { f.Grid->SetVisibleLine(0); }},
      {"only the other line shown", [](TMgForm& f) { f.Grid->SetVisibleLine(1); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMgForm f(5);
    TZtMultiGrid* g = f.Grid;
    g->SetFocus();
    f.Key(vcl::VK_F2);
    g->SetSelectedColumn(f.Name);
    ASSERT_TRUE(g->CanEditModify());
    g->InplaceEdit()->SetText(u"Nájomné");
    c.change(f);
    EXPECT_TRUE(mgtest::MgSettle());
    if (g->EditMode() && g->SelectedColumn() == f.Name) {
      EXPECT_EQ(U8(g->InplaceEdit()->Text()), "Nájomné");
    } else {
      EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Nájomné") << "neither shown nor written";
    }
    f.Data->CheckBrowseMode();
    f.Data->First();
    EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Nájomné");
    EXPECT_EQ(f.Data->RecordCount(), 5);
  }
}

// Tab on a cell whose typed text its column refuses tells so and stays in
// the cell with the text, as Down does (it moved on and dropped the text);
// the mended text is written by the next Tab. A program that cancels the
// record while a text is typed ends the edit: the record stays unchanged
// and is not put back into editing.
// Under the field's edit mask the cell writes only what the mask takes: a
// required place emptied is named when Tab or Down leaves the cell, the
// person stays in it and the record keeps its value; mended, it is written.
TEST_F(ZtMultiGrid, AMaskedCellWritesOnlyWhatTheMaskTakes) {
  std::vector<std::string> told;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    told.push_back(U8(r.Text));
    return Integer(vcl::mrOk);
  });
  for (const Word leave : {Word(vcl::VK_TAB), Word(vcl::VK_DOWN)}) {
    SCOPED_TRACE(leave == vcl::VK_TAB ? "Tab" : "Down");
    told.clear();
    TMgForm f(3);
    TZtMultiGrid* g = f.Grid;
    f.Data->Edit();
    f.Data->FieldByName(u"NAZOV")->SetAsString(u"123456");
    f.Data->Post();
    f.Data->FieldByName(u"NAZOV")->SetEditMask(u"000-000;0;_");
    g->SetFocus();
    f.Key(vcl::VK_F2);
    g->SetSelectedColumn(f.Name);
    ASSERT_TRUE(g->CanEditModify());
    ASSERT_EQ(U8(g->InplaceEdit()->EditText()), "123-456");
    g->InplaceEdit()->SetFocus();
    vcl::SendMessage(g->InplaceEdit()->Handle(), vcl::WM_KEYDOWN, vcl::VK_HOME, 0);
    vcl::SendMessage(g->InplaceEdit()->Handle(), vcl::WM_KEYDOWN, vcl::VK_DELETE, 0);
    ASSERT_EQ(U8(g->InplaceEdit()->EditText()), "_23-456");
    if (leave == vcl::VK_TAB) {
      EXPECT_THROW(g->ExecuteGridCommand(3), rtl::EAbort);
    }
    else EXPECT_THROW(g->ExecuteGridCommand(5), rtl::EAbort);
    EXPECT_EQ(told, std::vector<std::string>{U8(vcl::SMaskEditErr)});
    EXPECT_EQ(g->SelectedColumn(), f.Name);
    EXPECT_EQ(f.Data->RecNo(), 1);
    EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "123456");
    vcl::SendMessage(g->InplaceEdit()->Handle(), vcl::WM_CHAR, u'9', 0);
    ASSERT_EQ(U8(g->InplaceEdit()->EditText()), "923-456");
    g->ExecuteGridCommand(3);
    if (f.Data->State() != vcl::dsBrowse) f.Data->Post();
    f.Data->First();
    EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "923456");
    EXPECT_EQ(told.size(), 1u);
  }
  ZtSetMessageBoxHook(nullptr);
}

TEST_F(ZtMultiGrid, TabOnARefusedTextStaysInTheCellAndACancelEndsTheEdit) {
  std::vector<std::string> told;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    told.push_back(U8(r.Text));
    return Integer(vcl::mrOk);
  });
  {
    TMgForm f(3);
    TZtMultiGrid* g = f.Grid;
    g->SetFocus();
    f.Key(vcl::VK_F2);
    g->SetSelectedColumn(f.Amount);
    ASSERT_TRUE(g->CanEditModify());
    g->InplaceEdit()->SetText(u"12x");
    EXPECT_THROW(g->ExecuteGridCommand(3), rtl::EAbort);
    EXPECT_EQ(told, std::vector<std::string>{"Táto hodnota nie je povolená: 12x"});
    EXPECT_EQ(g->SelectedColumn(), f.Amount);
    EXPECT_EQ(U8(g->InplaceEdit()->Text()), "12x");
    EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"SUMA")->AsFloat(), 1000.25);
    g->InplaceEdit()->SetText(u"1.5");
    g->ExecuteGridCommand(3);
    EXPECT_EQ(g->SelectedColumn(), f.Date);
    EXPECT_DOUBLE_EQ(f.Data->FieldByName(u"SUMA")->AsFloat(), 1.5);
    EXPECT_EQ(told.size(), 1u);
  }
  {
    TMgForm f(3);
    TZtMultiGrid* g = f.Grid;
    g->SetFocus();
    f.Key(vcl::VK_F2);
    g->SetSelectedColumn(f.Name);
    ASSERT_TRUE(g->CanEditModify());
    g->InplaceEdit()->SetText(u"Nájomné");
    f.Data->Cancel();
    EXPECT_EQ(f.Data->State(), vcl::dsBrowse);
    EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Platba 1");
    f.Key(vcl::VK_DOWN);
    f.Data->First();
    EXPECT_EQ(U8(f.Data->FieldByName(u"NAZOV")->AsString()), "Platba 1");
  }
}

}  // namespace
