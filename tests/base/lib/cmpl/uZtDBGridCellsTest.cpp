// The framework DB grid's cells and menus, headless: a column of two fields
// shows both texts, a cell of an expression column is copied alone,
// another menu borrows the title menu's column layouts, titles have a
// shadow, a sort by a key's expression marks the key's column, and the
// process's
// display settings decide the vertical lines and the heights of titles and
// rows.
#include "base/lib/cmpl/uZtDBGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/cmpl/oDummyGridColumnsManager.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlCurrency.h"
#include "zt/zrl/iFormatSettings.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zcl/uZCLGridDisplayOptions.h"
#include "zt/zrl/iZRLFloats.h"

namespace {

using namespace zt;

// A layout of the host's column-layout manager; counts its uses.
class TZtCellsLayout : public TZtDummyGridColumnsManager::TZtDummyGridLayout {
 public:
  String GetName() override { return u"Moja"; }
  void Use() override { ++Uses; }
  Integer Uses = 0;
};
class TZtCellsLayouts : public TZtDummyGridColumnsManager::TZtDummyGridLayouts {
 public:
  Integer GetCount() override { return 1; }
  IPtr<IZtGridLayout> GetItem(Integer) override { return Mine; }
  Integer IndexOf(StringView name, bool global) override { return name == u"Moja" && !global ? 0 : -1; }
  IPtr<TZtCellsLayout> Mine{rtl::NewObject<TZtCellsLayout>()};
};
// The host's manager with the user's layout "Moja", the active one.
class TZtCellsManager : public TZtDummyGridColumnsManager {
 public:
  bool GetSupportsEdit() override { return true; }
  bool IsDummy() override { return false; }
  IPtr<IZtGridLayouts> GetLayouts() override { return IPtr<IZtGridLayouts>(Layouts.get()); }
  IPtr<IZtGridLayout> GetActiveLayout() override { return IPtr<IZtGridLayout>(Layouts->Mine.get()); }
  IPtr<TZtCellsLayouts> Layouts{rtl::NewObject<TZtCellsLayouts>()};
};

// The grid with its display queries in reach and, when given, the host's
// column-layout manager.
class TZtCellsGrid : public TZtDBGrid {
 public:
  using TZtDBGrid::TZtDBGrid;
  IPtr<IZtGridManager> GetColumnsMgr() override { return Manager ? Manager : TZtDBGrid::GetColumnsMgr(); }
  IPtr<IZtGridManager> Manager;
  using TZtDBGrid::ColumnAlignment;
  using TZtDBGrid::DrawStyleCellText;
  using TZtDBGrid::DrawsVertLines;
  using TZtDBGrid::GetMinDataRowHeight;
  using TZtDBGrid::GetMinTitleRowHeight;
  // The fields whose texts were asked for: "data set index:field name",
  // the index being that of the data set in `DataSets`.
  String GetFieldDisplayText(vcl::TField* field) override {
    const auto at = std::find(DataSets.begin(), DataSets.end(), field->DataSet());
    Asked.insert(std::to_string(at - DataSets.begin()) + ":" + U8(field->FieldName()));
    return TZtDBGrid::GetFieldDisplayText(field);
  }
  std::vector<vcl::TDataSet*> DataSets;
  std::set<std::string> Asked;
};

struct TZtCellsFormFree {
  void operator()(vcl::TForm* form) const { rtl::FreeObject(form); }
};

class ZtDBGridCells : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Data = zttest::Payments(
        5, [](Integer i) { return u"Platba " + rtl::IntToStr(i); }, [](Integer i) { return i * 10.5; });
    Source.SetDataSet(Data.get());
    Form.reset(rtl::NewObject<vcl::TForm>(nullptr));
    Form->SetBounds(0, 0, 520, 300);
    Grid = new TZtCellsGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 500, 280);
    Grid->SetDataSource(&Source);
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    ZCLGridDisplayOptions() = TZCLGridDisplayOptions{};
    vcl::UseHeadlessBackend();
  }

  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  std::unique_ptr<vcl::TForm, TZtCellsFormFree> Form;
  TZtCellsGrid* Grid = nullptr;
};

// A column "$NAZOV$CISLO" shows the name and, in a box at its right, the
// number; without a field of its own it would stay empty.
TEST_F(ZtDBGridCells, AColumnOfTwoFieldsShowsBothTexts) {
  Grid->Columns()->Add()->SetFieldName(u"SUMA");
  TColumn* both = Grid->Columns()->Add();
  both->SetFieldName(u"$NAZOV$CISLO");
  both->SetWidth(200);
  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
  const TRect cell = Grid->CellRect(2, 1);
  const auto inked = [&](Integer from, Integer to) {
    Integer n = 0;
    const vcl::TColorRef back = vcl::ColorToRGB(picture.Canvas()->Pixels(cell.Left + 1, cell.Top + 1));
    for (Integer x = from; x < to; ++x)
      for (Integer y = cell.Top + 1; y < cell.Bottom - 1; ++y)
        if (vcl::ColorToRGB(picture.Canvas()->Pixels(x, y)) != back) ++n;
    return n;
  };
  // The number's box: half the width of "Wy" per character of the field.
  vcl::TCanvas* canvas = Grid->Canvas();
  canvas->SetFont(Grid->Font());
  const Integer box =
      (canvas->TextWidth(u"Wy") * Data->FieldByName(u"CISLO")->DisplayWidth() + 1) / 2;
  EXPECT_GT(inked(cell.Right - box - 2, cell.Right - 2), 0) << "the number";
  EXPECT_GT(inked(cell.Left + 2, cell.Right - box - 4), 0) << "the name";
  EXPECT_EQ(Grid->ColumnAlignment(2), rtl::taRightJustify) << "right-aligned";
}

// Ctrl+C on a cell of an expression column copies its value.
TEST_F(ZtDBGridCells, ACellOfAnExpressionColumnIsCopiedAlone) {
  Grid->Columns()->Add()->SetFieldName(u"CISLO");
  zttest::AddDoubleColumn(Grid);
  // Cell by cell: a row-select grid keeps its column.
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgRowSelect});
  vcl::Application->ProcessMessages();
  Data->MoveBy(2);  // record 3
  Grid->SetSelectedIndex(1);
  ASSERT_EQ(Grid->SelectedIndex(), 1);
  vcl::Clipboard()->SetAsText(u"before");
  Grid->CopyCellContentToClipboard();
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "6");
  Grid->SetSelectedIndex(0);
  Grid->CopyCellContentToClipboard();
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "3");
}

// A cell of a field the data set denies the user is copied as the grid
// shows it, "*****", whatever the field's type; the others as they are.
class TZtCellsHidingData : public TZtMemoryDataset, public virtual IZtDatasetDataProtection {
 public:
  using inherited = TZtMemoryDataset;
  ZT_INTERFACE_TABLE(inherited, IZtDatasetDataProtection)
  bool Accessible(StringView fieldName, StringView) override { return !rtl::SameText(fieldName, Hidden); }
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }
  String Hidden;
};

TEST_F(ZtDBGridCells, AHiddenFieldsCellIsCopiedAsTheGridShowsIt) {
  TZtCellsHidingData hiding;
  hiding.FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  hiding.FieldDefs()->Add(u"NAZOV", vcl::ftWideString, 30);
  hiding.FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  hiding.Open();
  hiding.AppendRecord({rtl::Variant(7), rtl::Variant(String(u"Tajné")), rtl::Variant(1234.5)});
  Source.SetDataSet(&hiding);
  for (const char16_t* name : {u"CISLO", u"NAZOV", u"SUMA"}) Grid->Columns()->Add()->SetFieldName(name);
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgRowSelect});
  vcl::Application->ProcessMessages();
  const String point(1, ZRLFormatSettings::Current().DecimalSeparator);
  const struct {
    const char16_t* Hidden;
    Integer Column;
    String Copied;
  } cases[] = {
      {u"NAZOV", 1, u"*****"}, {u"SUMA", 2, u"*****"}, {u"CISLO", 0, u"*****"},
      {u"SUMA", 1, u"Tajné"},  {u"NAZOV", 2, u"1234" + point + u"5"}, {u"", 0, u"7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(String(c.Hidden)) + " hidden, column " + std::to_string(c.Column));
    hiding.Hidden = c.Hidden;
    Grid->SetSelectedIndex(c.Column);
    ASSERT_EQ(Grid->SelectedIndex(), c.Column);
    vcl::Clipboard()->SetAsText(u"before");
    Grid->CopyCellContentToClipboard();
    EXPECT_EQ(vcl::Clipboard()->AsText(), c.Copied);
  }
  Source.SetDataSet(Data.get());
}

// A decimal cell keeps every digit on each road from the data set to a
// text: the row copy, Ctrl+C on the cell alone, and a column that shows
// the field by a mask of its own; none goes through a float, which keeps
// fifteen digits (-922337203685477,5807 was copied as -922337203685478).
TEST_F(ZtDBGridCells, EachCopyOfADecimalCellKeepsEveryDigit) {
  TZtMemoryDataset data;
  data.FieldDefs()->Add(u"B", vcl::ftBCD, 4);
  data.Open();
  Source.SetDataSet(&data);
  Grid->Columns()->Add()->SetFieldName(u"B");
  TZtColExtender* masked = static_cast<TZtColumn*>(Grid->Columns()->Add())->ColExtender();
  masked->SetActive(true);
  masked->SetColumnID(u"BM");
  masked->SetColumnType(udtLinked);
  masked->SetFieldName(u"B");
  masked->SetDisplayMask(u"0.0000");
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgRowSelect});
  const String point(1, ZRLFormatSettings::Current().DecimalSeparator);
  const struct {
    Int64 Raw;
    String General, Masked;
  } cases[] = {
      {-Int64(9223372036854775807LL), u"-922337203685477" + point + u"5807", u"-922337203685477" + point + u"5807"},
      {Int64(9223372036854775807LL), u"922337203685477" + point + u"5807", u"922337203685477" + point + u"5807"},
      {Int64(1234567890123456789LL), u"123456789012345" + point + u"6789", u"123456789012345" + point + u"6789"},
      {Int64(10000000000000001LL), u"1000000000000" + point + u"0001", u"1000000000000" + point + u"0001"},
      {-1, u"-0" + point + u"0001", u"-0" + point + u"0001"},
      {50000, u"5", u"5" + point + u"0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Raw);
    data.Append();
    data.FieldByName(u"B")->SetAsCurrency(rtl::Currency::FromRaw(c.Raw));
    data.Post();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(U8(Grid->GetFieldCellText(data.FieldByName(u"B"), &data)), U8(c.General + u"\t")) << "row copy";
    const struct {
      Integer Column;
      String Copied;
    } cells[] = {{0, c.General}, {1, c.Masked}};
    for (const auto& cell : cells) {
      Grid->SetSelectedIndex(cell.Column);
      ASSERT_EQ(Grid->SelectedIndex(), cell.Column);
      vcl::Clipboard()->SetAsText(u"before");
      Grid->CopyCellContentToClipboard();
      EXPECT_EQ(U8(vcl::Clipboard()->AsText()), U8(cell.Copied)) << "the cell alone, column " << cell.Column;
    }
  }
  Source.SetDataSet(Data.get());
}

// Another menu borrows the title menu's column layouts: its own items go,
// the copies keep caption, check and click.
TEST_F(ZtDBGridCells, AnotherMenuBorrowsTheColumnLayouts) {
  auto* manager = rtl::NewObject<TZtCellsManager>();
  Grid->Manager = IPtr<IZtGridManager>(static_cast<IZtGridManager*>(manager));
  auto* menu = new vcl::TPopupMenu(Form.get());
  auto* parent = new vcl::TMenuItem(Form.get());
  menu->Items()->Add(parent);
  auto* old = new vcl::TMenuItem(Form.get());
  old->SetCaption(u"Staré");
  parent->Add(old);
  Grid->AddTitleMenuColumnItems(parent);
  ASSERT_GE(parent->Count(), 2);
  EXPECT_EQ(U8(parent->Items(0)->Caption()), "Moja ..");
  EXPECT_TRUE(parent->Items(0)->Checked()) << "the active layout";
  EXPECT_EQ(parent->Items(0)->Owner(), Form.get());
  EXPECT_EQ(U8(parent->Items(parent->Count() - 1)->Caption()), "Editor stĺpcov");
  parent->Items(0)->Click();
  EXPECT_EQ(manager->Layouts->Mine->Uses, 1) << "the copy uses the layout";
  Grid->AddTitleMenuColumnItems(parent);
  EXPECT_EQ(U8(parent->Items(0)->Caption()), "Moja ..") << "replaced, not added";
  Grid->AddTitleMenuColumnItems(nullptr);
}

// A title's text is drawn with a shadow one pixel to its right, a cell's
// without.
TEST_F(ZtDBGridCells, TitlesAreWrittenWithAShadow) {
  const auto inked = [&](bool title) {
    vcl::TBitmap picture;
    picture.SetSize(120, 30);
    vcl::TCanvas* c = picture.Canvas();
    c->Brush()->SetColor(vcl::clWhite);
    c->FillRect(TRect(0, 0, 120, 30));
    c->Font()->SetColor(vcl::clBlack);
    Grid->DrawStyleCellText(c, TRect(2, 2, 118, 28), u"IIII", title,
                            vcl::TTextFormat{vcl::tfSingleLine, vcl::tfVerticalCenter, vcl::tfLeft});
    Integer n = 0;
    for (Integer x = 0; x < 120; ++x)
      for (Integer y = 0; y < 30; ++y)
        if (vcl::ColorToRGB(c->Pixels(x, y)) != vcl::ColorToRGB(vcl::clWhite)) ++n;
    return n;
  };
  const Integer plain = inked(false), title = inked(true);
  EXPECT_GT(plain, 0);
  EXPECT_GT(title, plain) << "the shadow";
}

// Hands out the object space of the test.
struct TZtCellsSpaceSource : rtl::TObject {
  IPtr<IZtObjectSpace> Space;
  void Get(TObject*, IPtr<IZtObjectSpace>& space) { space = Space; }
};

// A sort item named by a key's expression stands for that key's column
// over an object data set; over another data set only the names count.
TEST_F(ZtDBGridCells, ASortByAKeysExpressionMarksTheKeysColumn) {
  const TGUID firmClass = TGUID::Parse("{7A0E5C2B-1D44-4E6F-9A31-2B7C8D9E0F13}");
  auto* space = rtl::NewObject<botest::TFakeObjectSpace>();
  TZtCellsSpaceSource spaceSource;
  spaceSource.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(space));
  TZtBusinessKeyDescRecord byName;
  byName.SetName(u"PODLA_NAZVU");
  byName.SetExpression(u"UPPER(NAZOV)");
  IPtr<IZtBusinessObject> dummy = space->GetDummyObject(firmClass);
  dynamic_cast<botest::TFakeBusinessObject*>(dummy.get())->Keys = {byName};
  TZtObjectDataSet firms;
  firms.SetOnGetObjectSpace(rtl::MethodOf<&TZtCellsSpaceSource::Get>(&spaceSource));
  firms.SetBusinessObjectCLSID(ZRLGuid::Pack(firmClass));
  firms.Open();
  EXPECT_FALSE(Grid->IsSameSortField(u"PODLA_NAZVU", u"upper(nazov)")) << "a memory data set has no keys";
  vcl::TDataSource source;
  source.SetDataSet(&firms);
  Grid->SetDataSource(&source);
  EXPECT_TRUE(Grid->IsSameSortField(u"PODLA_NAZVU", u"upper(nazov)"));
  EXPECT_FALSE(Grid->IsSameSortField(u"PODLA_NAZVU", u"NAZOV"));
  EXPECT_FALSE(Grid->IsSameSortField(u"INY_KLUC", u"UPPER(NAZOV)"));
  Grid->SetDataSource(&Source);
}

// The vertical lines and the minimum heights follow the process's grid
// display settings.
TEST_F(ZtDBGridCells, TheDisplaySettingsDecideLinesAndHeights) {
  const struct {
    rtl::Byte RowSize;
    bool Lines;
    Integer Title, Data;
  } cases[] = {{0, false, 30, 25}, {1, true, 25, 20}, {2, false, 30, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.RowSize));
    ZCLGridDisplayOptions().GridRowSize = c.RowSize;
    ZCLGridDisplayOptions().VerticalGridLines = c.Lines;
    EXPECT_EQ(Grid->DrawsVertLines(), c.Lines);
    EXPECT_EQ(Grid->GetMinTitleRowHeight(), c.Title);
    EXPECT_EQ(Grid->GetMinDataRowHeight(), c.Data);
  }
}

// The inked pixels of a grid cell, inside its edges (those that differ
// from its background), and the rightmost column that has one (-1: none).
struct TZtCellsInk {
  Integer Pixels = 0;
  Integer Right = -1;
};
TZtCellsInk ZtCellsInk(TZtDBGrid* grid, Integer col, Integer row) {
  vcl::TBitmap picture;
  picture.SetSize(grid->Width(), grid->Height());
  grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
  const TRect cell = grid->CellRect(col, row);
  const vcl::TColorRef back = vcl::ColorToRGB(picture.Canvas()->Pixels(cell.Left + 1, cell.Top + 1));
  TZtCellsInk ink;
  for (Integer x = cell.Left + 2; x < cell.Right - 2; ++x)
    for (Integer y = cell.Top + 1; y < cell.Bottom - 1; ++y)
      if (vcl::ColorToRGB(picture.Canvas()->Pixels(x, y)) != back) {
        ++ink.Pixels;
        ink.Right = x;
      }
  return ink;
}

// A column named with "$" but without its second field shows the first
// field's text alone, right-aligned; without a first field it shows
// nothing, and painting goes on. A named field that the data set lacks
// shows nothing either: the other field and the other columns are painted,
// and the painting log tells of the missing field once.
TEST_F(ZtDBGridCells, ATwoFieldNameWithoutItsSecondFieldShowsTheFirstAlone) {
  TColumn* column = Grid->Columns()->Add();
  column->SetWidth(200);
  Grid->Columns()->Add()->SetFieldName(u"SUMA");
  const struct {
    const char16_t* Name;
    bool Shown;
  } cases[] = {{u"$NAZOV", true}, {u"$NAZOV$", true}, {u"$$CISLO", false}, {u"$", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Name));
    column->SetFieldName(c.Name);
    TZtCellsInk ink;
    EXPECT_NO_THROW(ink = ZtCellsInk(Grid, 1, 2));
    EXPECT_EQ(ink.Pixels > 0, c.Shown);
    if (c.Shown) {
      // The name's text ends 6 pixels before the cell's right edge.
      const TRect cell = Grid->CellRect(1, 2);
      EXPECT_GE(ink.Right, cell.Right - 12);
      EXPECT_LT(ink.Right, cell.Right - 5);
    }
  }
  column->SetFieldName(u"$NAZOV$CISLO");
  EXPECT_GT(ZtCellsInk(Grid, 1, 2).Pixels, 0) << "both names: both texts";
  zttest::TGridPaintLog log;
  const struct {
    const char16_t* Name;
    bool Shown;
  } missing[] = {{u"$NAZOV$CHYBA", true}, {u"$CHYBA$CISLO", true}, {u"$CHYBA", false}, {u"$CHYBA$", false}};
  for (const auto& c : missing) {
    SCOPED_TRACE(U8(c.Name));
    column->SetFieldName(c.Name);
    for (int paint = 0; paint < 2; ++paint) {
      TZtCellsInk ink;
      EXPECT_NO_THROW(ink = ZtCellsInk(Grid, 1, 2));
      EXPECT_EQ(ink.Pixels > 0, c.Shown) << "the field that is there";
      EXPECT_GT(ZtCellsInk(Grid, 2, 2).Pixels, 0) << "the next column";
    }
  }
  EXPECT_EQ(log.Count(u"no field \"CHYBA\""), 1u) << "told once";
  column->SetFieldName(u"NAZOV");
}

// An image field that the data set lacks leaves the image column's cells
// empty; the data cells beside them are painted, repaint after repaint,
// and the painting log tells of the missing field once.
TEST_F(ZtDBGridCells, AnImageFieldTheDataSetLacksLeavesTheImageCellsEmpty) {
  vcl::TCustomImageList images;
  images.SetSize(12, 12);
  vcl::TBitmap picture;
  picture.SetSize(12, 12);
  picture.Canvas()->Brush()->SetColor(vcl::clRed);
  picture.Canvas()->FillRect(TRect(0, 0, 12, 12));
  images.Add(&picture, nullptr);
  Grid->SetImages(&images);
  Grid->SetImageFieldName(u"OBRAZOK");
  ASSERT_NE(Grid->ImageColumn(), nullptr);
  zttest::TGridPaintLog log;
  for (int paint = 0; paint < 2; ++paint) {
    TZtCellsInk image, first;
    EXPECT_NO_THROW(image = ZtCellsInk(Grid, 1, 2));
    EXPECT_EQ(image.Pixels, 0) << "no image";
    EXPECT_NO_THROW(first = ZtCellsInk(Grid, 2, 2));
    EXPECT_GT(first.Pixels, 0) << "the data cell beside it";
  }
  EXPECT_EQ(log.Count(u"no field \"OBRAZOK\""), 1u) << "told once";
  Grid->SetImages(nullptr);
}

// Columns cleared or set up again by the grid's user take the image column
// with them: the grid has no image column left, its fixed columns are the
// indicator's again, and the first data column paints its text.
TEST_F(ZtDBGridCells, ColumnsSetUpAgainLeaveNoImageColumnBehind) {
  vcl::TCustomImageList images;
  images.SetSize(12, 12);
  vcl::TBitmap picture;
  picture.SetSize(12, 12);
  images.Add(&picture, nullptr);
  const Integer fixed = Grid->FixedCols();
  Grid->SetImages(&images);
  Grid->SetImageFieldName(u"CISLO");
  ASSERT_NE(Grid->ImageColumn(), nullptr);
  ASSERT_EQ(Grid->FixedCols(), fixed + 1);
  const struct {
    const char* Name;
    void (*SetUp)(TZtDBGridColumns* columns);
  } cases[] = {
      {"cleared", [](TZtDBGridColumns* columns) { columns->Clear(); }},
      {"back to the fields' own", [](TZtDBGridColumns* columns) { columns->SetState(csDefault); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetImageFieldName(u"");
    Grid->SetImageFieldName(u"CISLO");
    ASSERT_NE(Grid->ImageColumn(), nullptr);
    c.SetUp(Grid->Columns());
    if (Grid->Columns()->Count() == 0) Grid->Columns()->Add()->SetFieldName(u"NAZOV");
    EXPECT_EQ(Grid->ImageColumn(), nullptr);
    EXPECT_EQ(Grid->FixedCols(), fixed);
    TZtCellsInk text;
    EXPECT_NO_THROW(text = ZtCellsInk(Grid, fixed, 1));
    EXPECT_GT(text.Pixels, 0) << "the first data column's text";
  }
  Grid->SetImages(nullptr);
}

// The fields of a column of two fields are those of the data set the grid
// shows and of the names the column has now: another data set under the
// same data source, or other names, are followed at the next paint.
TEST_F(ZtDBGridCells, TwoFieldColumnsFollowTheirDataSetAndTheirNames) {
  TColumn* both = Grid->Columns()->Add();
  both->SetFieldName(u"$NAZOV$CISLO");
  both->SetWidth(200);
  const std::unique_ptr<TZtMemoryDataset> other =
      zttest::Payments(3, [](Integer i) { return u"Iná " + rtl::IntToStr(i); }, [](Integer i) { return i * 1.5; });
  Grid->DataSets = {Data.get(), other.get()};
  const auto painted = [&] {
    Grid->Asked.clear();
    ZtCellsInk(Grid, 1, 2);
    return Grid->Asked;
  };
  EXPECT_EQ(painted(), (std::set<std::string>{"0:CISLO", "0:NAZOV"}));
  Source.SetDataSet(other.get());
  EXPECT_EQ(painted(), (std::set<std::string>{"1:CISLO", "1:NAZOV"})) << "another data set";
  both->SetFieldName(u"$SUMA$NAZOV");
  EXPECT_EQ(painted(), (std::set<std::string>{"1:NAZOV", "1:SUMA"})) << "other names";
  Source.SetDataSet(Data.get());
  EXPECT_EQ(painted(), (std::set<std::string>{"0:NAZOV", "0:SUMA"})) << "the first data set again";
}

// A whole-number field without a display format is copied as its digits,
// every one of them: also beyond the 15 significant digits a float keeps.
TEST(ZtDBGridCellText, WholeNumbersAreCopiedWithEveryDigit) {
  vcl::UseHeadlessBackend();
  TZtMemoryDataset data;
  data.FieldDefs()->Add(u"I", vcl::ftInteger);
  data.FieldDefs()->Add(u"L", vcl::ftLargeint);
  data.Open();
  std::unique_ptr<vcl::TForm> form(rtl::NewObject<vcl::TForm>(nullptr));
  auto* grid = new TZtDBGrid(form.get());
  const Int64 values[] = {0,
                          -42,
                          7,
                          2147483647,
                          -2147483647,
                          999999999999999,
                          -999999999999999,
                          1000000000000000,
                          -1000000000000000,
                          1234567890123456789,
                          -1234567890123456789};
  for (const Int64 v : values) {
    data.Append();
    data.FieldByName(u"I")->SetAsInteger(Integer(std::clamp<Int64>(v, -2147483647, 2147483647)));
    data.FieldByName(u"L")->SetAsLargeInt(v);
    data.Post();
    for (const char16_t* name : {u"I", u"L"}) {
      vcl::TField* f = data.FieldByName(name);
      const String expected = rtl::IntToStr(f->AsLargeInt()) + u"\t";
      EXPECT_EQ(U8(grid->GetFieldCellText(f, &data)), U8(expected)) << rtl::StringToUtf8(String(name)) << " " << v;
    }
  }
  data.Append();
  data.Post();
  // An empty value is an empty cell, as the grid shows it.
  EXPECT_EQ(U8(grid->GetFieldCellText(data.FieldByName(u"L"), &data)), "\t") << "an empty value";
  EXPECT_EQ(U8(grid->GetFieldCellText(data.FieldByName(u"I"), &data)), "\t");
}

// A decimal field is copied with every digit it holds, not through a
// float: in the general format all of them, in a display format as many as
// it shows.
TEST(ZtDBGridCellText, ADecimalFieldIsCopiedWithEveryDigit) {
  vcl::UseHeadlessBackend();
  TZtMemoryDataset data;
  data.FieldDefs()->Add(u"D", vcl::ftBCD, 4);
  data.FieldDefs()->Add(u"F", vcl::ftBCD, 4);
  data.Open();
  static_cast<vcl::TNumericField*>(data.FieldByName(u"F"))->SetDisplayFormat(u"#,##0.00");
  std::unique_ptr<vcl::TForm> form(rtl::NewObject<vcl::TForm>(nullptr));
  auto* grid = new TZtDBGrid(form.get());
  const String point(1, ZRLFormatSettings::Current().DecimalSeparator);
  const struct {
    Int64 Raw;
    String General, Shown;
  } cases[] = {
      {Int64(9223372036854775807LL), u"922337203685477" + point + u"5807", u"922337203685477" + point + u"58"},
      {-Int64(1234567890123456789LL), u"-123456789012345" + point + u"6789", u"-123456789012345" + point + u"68"},
      {50000, u"5", u"5" + point + u"00"},
  };
  for (const auto& c : cases) {
    data.Append();
    data.FieldByName(u"D")->SetAsCurrency(rtl::Currency::FromRaw(c.Raw));
    data.FieldByName(u"F")->SetAsCurrency(rtl::Currency::FromRaw(c.Raw));
    data.Post();
    EXPECT_EQ(U8(grid->GetFieldCellText(data.FieldByName(u"D"), &data)), U8(c.General + u"\t")) << c.Raw;
    EXPECT_EQ(U8(grid->GetFieldCellText(data.FieldByName(u"F"), &data)), U8(c.Shown + u"\t")) << c.Raw;
  }
}

}  // namespace
