// The data-aware grid's columns (defaults, assigned values, binding, the
// column stream), its data link (field map, notifications) and its list of
// selected rows, and the grid's layout over a small data set: one column per
// field, titles, the indicator, the field map and the current row following
// the record.
#include "zt/zvcl/uVclDBGrids.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include <filesystem>
#include <functional>
#include <map>

#include "base/lib/Core/iTCPComm.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxRasterDevice.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleImageAssets.h"
#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleTestSupport.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclSimulatedInput.h"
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
  explicit TDBGridFixture(Integer records, bool shown = true, bool pixels = false) {
    DataSet = vcltest::MakeNumbered(records);
    Source.SetDataSet(DataSet.get());
    UseHeadlessBackend(DefaultHeadlessScreen(), pixels);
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
  // A second grid, of a class of the test's own, on the same data source;
  // the form is shown.
  template <class G>
  G* ShowOwnGrid(Integer width, Integer height) {
    auto* g = new G(Form);
    g->SetParent(Form);
    g->SetBounds(0, 0, width, height);
    g->SetDataSource(&Source);
    Form->Show();
    Application->ProcessMessages();
    return g;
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
  EXPECT_THROW(back.LoadFromStream(&bad), vcl::EComponentReadError);
  EXPECT_EQ(back.Count(), 2) << "a bad stream leaves the columns";
}

TEST(DBGridColumns, AStreamThatFailsHalfWayLeavesTheGridsColumns) {
  TDBGridFixture f(5);
  TZVclDBGrid* g = f.Grid;
  for (const char16_t* name : {u"ID", u"NAME"}) g->Columns()->Add()->SetFieldName(name);
  g->Columns()->GetColumn(0)->SetWidth(50);
  ASSERT_EQ(g->GetColWidths(1), 50);
  // A stream whose first column is 200 wide, cut short in its second column.
  TDBGridColumns other(nullptr, nullptr);
  TColumn* wide = other.Add();
  wide->SetFieldName(u"ID");
  wide->SetWidth(200);
  other.Add()->SetFieldName(u"NAME");
  rtl::TMemoryStream s;
  other.SaveToStream(&s);
  s.SetSize(s.Size() - 6);
  s.SetPosition(0);
  EXPECT_ANY_THROW(g->Columns()->LoadFromStream(&s));
  EXPECT_EQ(g->Columns()->Count(), 2);
  EXPECT_EQ(g->Columns()->GetColumn(0)->Width(), 50);
  EXPECT_EQ(g->GetColWidths(1), 50) << "the grid shows the columns it had";
  // The whole stream is taken.
  s.SetSize(0);
  other.SaveToStream(&s);
  s.SetPosition(0);
  g->Columns()->LoadFromStream(&s);
  EXPECT_EQ(g->GetColWidths(1), 200);
}

TEST(DBGridColumns, TheDefaultColourIsKnownBeforeTheFirstPaint) {
  for (const bool styled : {false, true}) {
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    {
      TDBGridFixture f(3, false, true);
      TColumn* c = f.Grid->Columns()->Add();
      c->SetFieldName(u"NAME");
      const TColor before = c->Color();
      EXPECT_NE(before, clNone) << styled;
      if (!styled) {
        EXPECT_EQ(before, clWindow);
      }
      c->SetColor(before);
      EXPECT_FALSE(c->IsColorStored()) << "the default colour is not stored; styled " << styled;
      f.Form->Show();
      Application->ProcessMessages();
      f.Form->Update();
      EXPECT_EQ(c->DefaultColor(), before) << "painting does not change it; styled " << styled;
    }
    TStyleManager::Reset();
  }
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

TEST(DBGrid, FreedDataSourceLeavesTheGridEmpty) {
  TDBGridFixture f(4);
  auto* other = new TDataSource();
  other->SetDataSet(f.DataSet.get());
  f.Grid->SetDataSource(other);
  f.DataSet->First();
  f.Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(f.Grid->SelectedRows()->Count(), 1);
  rtl::FreeObject(other);
  EXPECT_EQ(f.Grid->DataSource(), nullptr);
  EXPECT_EQ(f.Grid->SelectedRows()->Count(), 0);
  EXPECT_EQ(f.Grid->RowCount(), 2);
  f.Grid->Update();
}

TEST(DBGrid, DeferredLayoutRunsOnceFromTheQueueAndScalingWidensTheIndicator) {
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  g->BeginLayout();
  g->Columns()->Clear();
  g->Columns()->Add()->SetFieldName(u"NAME");
  g->DeferLayout();
  g->BeginLayout();
  g->DeferLayout();
  EXPECT_EQ(g->ColCount(), 4) << "nothing rebuilt yet";
  Application->ProcessMessages();
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_FALSE(g->UpdatesLocked());

  g->ScaleBy(2, 1);
  EXPECT_EQ(g->GetColWidths(0), 34);
}

void PressKey(TZVclDBGrid* g, Word key, TShiftState shift = {}) { g->KeyDown(key, shift); }

TEST(DBGridInput, KeysMoveAppendSelectAndDelete) {
  TDBGridFixture f(5);
  TZVclDBGrid* g = f.Grid;
  g->SetFocus();
  f.DataSet->Last();
  PressKey(g, VK_DOWN);
  EXPECT_EQ(f.DataSet->State(), dsInsert) << "down past the last record appends one";
  PressKey(g, VK_DOWN);
  EXPECT_EQ(f.DataSet->State(), dsInsert) << "down on the untouched record does nothing";
  PressKey(g, VK_UP);
  EXPECT_EQ(f.DataSet->State(), dsBrowse) << "up cancels it";
  EXPECT_EQ(f.DataSet->Count(), 5);

  g->SetDBOptions(g->DBOptions() + zt::TDBGridOptions{zt::dgMultiSelect} - zt::TDBGridOptions{zt::dgConfirmDelete});
  f.DataSet->First();
  for (int i = 0; i < 3; ++i) PressKey(g, VK_DOWN, TShiftState{ssShift});
  EXPECT_EQ(g->SelectedRows()->Count(), 4);
  PressKey(g, VK_UP, TShiftState{ssShift});
  EXPECT_EQ(g->SelectedRows()->Count(), 3) << "going back towards the anchor unselects";
  EXPECT_EQ(f.DataSet->RecNo(), 3);
  PressKey(g, VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(f.DataSet->Count(), 2);
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
  PressKey(g, VK_DOWN);
  EXPECT_EQ(g->SelectedRows()->Count(), 0);

  // Columns: Home and End, Tab walking the tab stops.
  PressKey(g, VK_END);
  EXPECT_EQ(g->Col(), 3);
  PressKey(g, VK_HOME);
  EXPECT_EQ(g->Col(), 1);
  PressKey(g, VK_TAB);
  EXPECT_EQ(g->Col(), 2);
}

// The editor takes as many characters as the field keeps, a fixed-length
// text as any other (it took any length, and the field kept the first
// characters without a word); a number has no such limit.
TEST(DBGridInput, TheEditorTakesNoMoreThanTheTextFieldKeeps) {
  const struct {
    TFieldType Type;
    Integer Size;
    Integer Limit;
  } cases[] = {
      {ftString, 4, 4}, {ftWideString, 4, 4}, {ftFixedChar, 4, 4}, {ftFixedChar, 12, 12}, {ftInteger, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"T", c.Type, c.Size);
    data.Open();
    data.Append();
    data.Post();
    TDataSource source;
    source.SetDataSet(&data);
    UseHeadlessBackend();
    TForm* form = rtl::NewObject<TForm>(nullptr);
    auto* g = new TZVclDBGrid(form);
    g->SetParent(form);
    g->SetBounds(0, 0, 300, 200);
    g->SetDataSource(&source);
    form->Show();
    Application->ProcessMessages();
    g->SetSelectedField(data.FieldByName(u"T"));
    EXPECT_EQ(g->QueryEditLimit(), c.Limit);
    rtl::FreeObject(form);
  }
}

TEST(DBGridInput, EditedTextReachesTheFieldOrIsDropped) {
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  g->SetFocus();
  g->SetSelectedField(f.DataSet->FieldByName(u"NAME"));
  EXPECT_EQ(g->QueryEditLimit(), 30);
  EXPECT_EQ(g->QueryEditText(g->Col(), g->Row()), u"Name 1");
  ASSERT_TRUE(g->CanEditorModify());
  EXPECT_EQ(f.DataSet->State(), dsEdit);
  g->StoreEditText(g->Col(), g->Row(), u"Nové meno");
  g->DataLink()->UpdateData();
  EXPECT_EQ(f.DataSet->FieldByName(u"NAME")->AsString(), u"Nové meno");
  f.DataSet->Post();

  // Escape drops what was typed.
  ASSERT_TRUE(g->CanEditorModify());
  g->StoreEditText(g->Col(), g->Row(), u"zle");
  PressKey(g, VK_ESCAPE);
  g->DataLink()->UpdateData();
  EXPECT_EQ(f.DataSet->FieldByName(u"NAME")->AsString(), u"Nové meno");

  g->SetReadOnly(true);
  EXPECT_FALSE(g->CanEditorModify());
}

// The cell editor takes what the field holds, counted as the field counts
// it: behind a mask with literals (which the field does not keep) every
// place can be typed; a text field takes no more UTF-16 units than its
// size, with a mask or without.
TEST(DBGridInput, TheCellEditorTakesWhatTheFieldHolds) {
  struct TCase {
    const char* Name;
    const char16_t* Mask;
    const char16_t* Typed;
    const char16_t* Stored;
  };
  const TCase cases[] = {
      {"a mask with a literal", u"99-99;0;_", u"1234", u"1234"},
      {"a mask with more places than the field", u"cccccc;0;_", u"abcdef", u"abcd"},
      {"a mask, a pair past the size", u"cccccc;0;_", u"abc\U0001F600", u"abc"},
      {"no mask, a pair past the size", u"", u"abc\U0001F600", u"abc"},
      {"no mask, a pair that fits", u"", u"ab\U0001F600", u"ab\U0001F600"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"CODE", ftWideString, 4);
    data.Open();
    data.AppendRecord({rtl::Variant(u"")});
    data.First();
    data.FieldByName(u"CODE")->SetEditMask(c.Mask);
    TDataSource source;
    source.SetDataSet(&data);
    UseHeadlessBackend();
    auto* form = rtl::NewObject<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 240);
    auto* grid = new TZVclDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetDataSource(&source);
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
    TypeKey(VK_F2);
    Application->ProcessMessages();
    ASSERT_TRUE(grid->EditorMode());
    TypeKey(VK_HOME);
    TypeText(c.Typed);
    TypeKey(VK_RETURN);
    Application->ProcessMessages();
    if (data.State() != dsBrowse) data.Post();
    EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"CODE")->AsString()), rtl::StringToUtf8(c.Stored));
    rtl::FreeObject(form);
  }
}

// What the cell editor writes under the field's edit mask is what it
// shows and what the person typed: a value the mask refuses (a required
// place emptied) is named and never written, whichever key leaves the cell
// (Return, Tab, Down), and Esc then takes the row back; a value written
// without the mask's literals keeps every character when one place is
// typed over.
TEST(DBGridInput, TheMaskedCellWritesOnlyWhatTheMaskTakes) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  struct TCase {
    const char* Name;
    const char16_t* Mask;
    const char16_t* Start;
    Word Typed;  // over the first place: a digit, or VK_DELETE
    Word Leave;
    const char16_t* Stored;  // after the key that leaves the cell
    size_t Errors;
  };
  const TCase cases[] = {
      {"a required place emptied, Return", u"000-000;0;_", u"123456", VK_DELETE, VK_RETURN, u"123456", 1},
      {"a required place emptied, Tab", u"000-000;0;_", u"123456", VK_DELETE, VK_TAB, u"123456", 1},
      {"a required place emptied, Down", u"000-000;0;_", u"123456", VK_DELETE, VK_DOWN, u"123456", 1},
      {"no literals in the value, literals saved", u"999-999;1;_", u"123456", u'9', VK_DOWN, u"923-456", 0},
      {"a value longer than the mask", u"000-000;0;_", u"1234567", u'9', VK_DOWN, u"1234567", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"CODE", ftWideString, 7);
    data.Open();
    data.AppendRecord({rtl::Variant(c.Start)});
    data.AppendRecord({rtl::Variant(u"654321")});
    data.First();
    data.FieldByName(u"CODE")->SetEditMask(c.Mask);
    TDataSource source;
    source.SetDataSet(&data);
    UseHeadlessBackend();
    Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
    auto* form = rtl::NewObject<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 240);
    auto* grid = new TZVclDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetDataSource(&source);
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
    TypeKey(VK_F2);
    Application->ProcessMessages();
    ASSERT_TRUE(grid->EditorMode());
    TypeKey(VK_HOME);
    if (c.Typed == VK_DELETE) TypeKey(VK_DELETE);
    else TypeText(String(1, rtl::Char(c.Typed)));
    // The key's refusal reaches the test directly or through the
    // application's handler, depending on the road.
    try {
      TypeKey(c.Leave);
      Application->ProcessMessages();
    } catch (const rtl::Exception& e) {
      errors.push_back(e.Message());
    }
    EXPECT_EQ(errors.size(), c.Errors);
    if (c.Errors) {
      EXPECT_EQ(errors[0], SMaskEditErr);
    }
    if (c.Errors) {
      EXPECT_EQ(data.RecNo(), 1) << "the row moved on";
    } else {
      data.First();
    }
    EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"CODE")->AsString()), rtl::StringToUtf8(c.Stored));
    if (c.Errors) {
      TypeKey(VK_ESCAPE);
      Application->ProcessMessages();
      if (data.State() != dsBrowse) data.Post();
      data.First();
      EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"CODE")->AsString()), rtl::StringToUtf8(c.Start))
          << "Esc takes the row back";
    }
    Application->OnException = nullptr;
    rtl::FreeObject(form);
  }
}

// The refusal's box takes the focus and gives it back to the cell editor:
// the refused text is no text the editor was given, so every road out of
// the cell refuses it again (Return, Tab, Down, a click on another row) and
// writes nothing; Esc, as the box advises, takes the cell back to the
// record's value and writes nothing either. A value longer than the mask
// is refused the same way.
TEST(DBGridInput, ARefusedMaskedCellStaysRefusedAfterTheBox) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  constexpr Word kClickRow2 = 0xFFFF;
  struct TCase {
    const char* Name;
    const char16_t* Start;
    Word Typed;                // over the first place: a digit, or VK_DELETE
    std::vector<Word> After;   // once the focus is back from the box
    size_t Errors;             // in all (a click: at least; it may name it twice)
  };
  const TCase cases[] = {
      {"emptied, Return again", u"123456", VK_DELETE, {VK_RETURN}, 2},
      {"emptied, Tab again", u"123456", VK_DELETE, {VK_TAB}, 2},
      {"emptied, Down again", u"123456", VK_DELETE, {VK_DOWN}, 2},
      {"emptied, a click on row 2", u"123456", VK_DELETE, {kClickRow2}, 2},
      {"emptied, Esc then Down", u"123456", VK_DELETE, {VK_ESCAPE, VK_DOWN}, 1},
      {"longer than the mask, Down again", u"1234567", u'9', {VK_DOWN}, 2},
      {"longer than the mask, Esc then Down", u"1234567", u'9', {VK_ESCAPE, VK_DOWN}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"CODE", ftWideString, 7);
    data.Open();
    data.AppendRecord({rtl::Variant(c.Start)});
    data.AppendRecord({rtl::Variant(u"654321")});
    data.First();
    data.FieldByName(u"CODE")->SetEditMask(u"000-000;0;_");
    TDataSource source;
    source.SetDataSet(&data);
    UseHeadlessBackend();
    Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
    auto* form = rtl::NewObject<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 240);
    auto* grid = new TZVclDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetDataSource(&source);
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
    TypeKey(VK_F2);
    Application->ProcessMessages();
    ASSERT_TRUE(grid->EditorMode());
    TypeKey(VK_HOME);
    if (c.Typed == VK_DELETE) TypeKey(VK_DELETE);
    else TypeText(String(1, rtl::Char(c.Typed)));
    auto press = [&](Word key) {
      try {
        if (key == kClickRow2) {
          const rtl::TRect cell = grid->CellRect(1, 2);
          const LPARAM at = MakeLParam(cell.Left + 5, cell.Top + 5);
          grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
          grid->Perform(WM_LBUTTONUP, 0, at);
        } else {
          TypeKey(key);
        }
        Application->ProcessMessages();
      } catch (const rtl::Exception& e) {
        errors.push_back(e.Message());
      }
    };
    press(VK_DOWN);
    ASSERT_EQ(errors.size(), 1u);
    // The box closed: the focus comes back to the cell editor.
    ASSERT_TRUE(grid->InplaceEditor());
    grid->InplaceEditor()->Perform(CM_ENTER, 0, 0);
    for (const Word key : c.After) press(key);
    if (c.After[0] == kClickRow2) {
      EXPECT_GE(errors.size(), c.Errors);
    } else {
      EXPECT_EQ(errors.size(), c.Errors);
    }
    for (const String& e : errors) EXPECT_EQ(e, SMaskEditErr);
    // Esc took the row back and Down moved on; every other road stays.
    EXPECT_EQ(data.RecNo(), c.After[0] == VK_ESCAPE ? 2 : 1);
    if (data.RecNo() == 1) {
      EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"CODE")->AsString()), rtl::StringToUtf8(c.Start))
          << "the refused value was written";
    }
    if (data.State() != dsBrowse) data.Cancel();
    data.First();
    EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"CODE")->AsString()), rtl::StringToUtf8(c.Start))
        << "the refused value was written";
    Application->OnException = nullptr;
    rtl::FreeObject(form);
  }
}

struct TDBClickLog : rtl::TObject {
  std::vector<String> Titles, Cells;
  void Title(TColumn* c) { Titles.push_back(c->FieldName()); }
  void Cell(TColumn* c) { Cells.push_back(c->FieldName()); }
};

TEST(DBGridInput, ClicksMoveTheRecordAndReportColumns) {
  TDBGridFixture f(6);
  TZVclDBGrid* g = f.Grid;
  TDBClickLog log;
  g->OnTitleClick = rtl::MethodOf<&TDBClickLog::Title>(&log);
  g->OnCellClick = rtl::MethodOf<&TDBClickLog::Cell>(&log);
  const rtl::TRect cell = g->CellRect(2, 4);
  const LPARAM at = MakeLParam(cell.Left + 5, cell.Top + 5);
  g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  g->Perform(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(f.DataSet->RecNo(), 4);
  EXPECT_EQ(g->SelectedField(), f.DataSet->FieldByName(u"NAME"));
  ASSERT_EQ(log.Cells.size(), 1u);
  EXPECT_EQ(log.Cells[0], u"NAME");
  const rtl::TRect title = g->CellRect(3, 0);
  const LPARAM tat = MakeLParam(title.Left + 10, title.Top + 5);
  g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tat);
  g->Perform(WM_LBUTTONUP, 0, tat);
  ASSERT_EQ(log.Titles.size(), 1u);
  EXPECT_EQ(log.Titles[0], u"AMOUNT");
}

struct TDBButtonLog : rtl::TObject {
  int Clicks = 0;
  void Clicked(rtl::TObject*) { ++Clicks; }
};

TEST(DBGridInput, PickListDropsDownSearchesAndStoresTheChoice) {
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  g->BeginLayout();
  g->Columns()->Clear();
  TColumn* name = g->Columns()->Add();
  name->SetFieldName(u"NAME");
  for (const char16_t* item : {u"Alfa", u"Beta", u"Bravo", u"Gama"}) name->PickList()->Add(item);
  name->SetDropDownRows(3);
  TColumn* amount = g->Columns()->Add();
  amount->SetFieldName(u"AMOUNT");
  amount->SetButtonStyle(zt::cbsEllipsis);
  g->EndLayout();
  g->SetFocus();
  g->SetSelectedIndex(0);
  g->SetEditorMode(true);
  auto* ed = dynamic_cast<zt::TDBGridInplaceEdit*>(g->InplaceEditor());
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->EditStyle(), zt::esPickList);
  ed->Perform(WM_KEYDOWN, VK_DOWN, LPARAM(0x20000000));  // Alt+Down
  ASSERT_TRUE(ed->ListVisible());
  zt::TPopupListbox* list = ed->PickList();
  // As many rows as asked, the list being longer, inside the list's own
  // frame: none is cut off.
  EXPECT_EQ(list->ClientHeight(), 3 * list->ItemHeight());
  EXPECT_GE(list->Top(), 0);
  // Typing searches; Enter takes the item.
  list->Perform(WM_CHAR, u'b', 0);
  list->Perform(WM_CHAR, u'r', 0);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->SearchText(), u"br");
  ed->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(ed->ListVisible());
  EXPECT_EQ(ed->Text(), u"Bravo");
  g->DataLink()->UpdateData();
  EXPECT_EQ(f.DataSet->FieldByName(u"NAME")->AsString(), u"Bravo");
  // A double click cycles through the items.
  ed->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(2, 2));
  EXPECT_EQ(ed->Text(), u"Gama");
  ed->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(2, 2));
  EXPECT_EQ(ed->Text(), u"Alfa");

  // The ellipsis column: Ctrl+Enter clicks the button once.
  TDBButtonLog log;
  g->OnEditButtonClick = rtl::MethodOf<&TDBButtonLog::Clicked>(&log);
  g->SetSelectedIndex(1);
  g->SetEditorMode(true);
  EXPECT_EQ(ed->EditStyle(), zt::esEllipsis);
  Word key = VK_RETURN;
  ed->KeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(log.Clicks, 1);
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

// Counts the data cells the grid draws.
struct TDBCellCounter : rtl::TObject {
  int Cells = 0;
  std::vector<String> Texts;
  void Draw(rtl::TObject*, const rtl::TRect&, Integer, TColumn* column, zt::TGridDrawState) {
    ++Cells;
    if (column->Field()) Texts.push_back(column->Field()->DisplayText());
  }
};

TEST(DBGridPaint, DrawsTheVisibleRecordsOnlyAndFollowsScrolling) {
  TDBGridFixture f(500, true, true);
  TZVclDBGrid* g = f.Grid;
  TDBCellCounter counter;
  g->OnDrawColumnCell = rtl::MethodOf<&TDBCellCounter::Draw>(&counter);
  g->Invalidate();
  g->Update();
  const Integer visibleRows = g->RowCount() - 1;
  EXPECT_LT(visibleRows, 20) << "the buffer holds the visible rows, not the data set";
  EXPECT_EQ(counter.Cells, visibleRows * 3);
  ASSERT_GE(counter.Texts.size(), 3u);
  EXPECT_EQ(counter.Texts[0], u"1");
  EXPECT_EQ(counter.Texts[1], u"Name 1");

  // Moving past the last visible row scrolls the data, not the grid.
  for (Integer i = 0; i < visibleRows + 3; ++i) f.DataSet->Next();
  EXPECT_EQ(g->Row(), g->RowCount() - 1);
  EXPECT_EQ(g->TopRow(), 1);
  counter.Cells = 0;
  counter.Texts.clear();
  g->Update();
  ASSERT_FALSE(counter.Texts.empty());
  EXPECT_EQ(counter.Texts.front(), u"5") << "the first row shows the fifth record now";
  EXPECT_TRUE(g->ScrollBarVisible());

  // The vertical bar maps onto record numbers.
  TScrollInfo info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(g->Handle(), SB_VERT, info));
  EXPECT_EQ(info.nMin, 1);
  EXPECT_EQ(info.nPos, f.DataSet->RecNo());
  EXPECT_EQ(info.nMax, 500 + Integer(info.nPage) - 1);
  g->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_TRUE(f.DataSet->Eof());
  EXPECT_EQ(g->Row(), g->RowCount() - 1);
  g->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(f.DataSet->RecNo(), 1);
  EXPECT_EQ(g->Row(), 1);
  g->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
  EXPECT_EQ(f.DataSet->RecNo(), 2) << "one record per notch";
}

TEST(DBGridPaint, FieldTextErrorsShowAsTextAndTitlesMeasureTheirCaption) {
  zt::TGridDrawState state;
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TBitmap bmp;
  bmp.SetSize(200, 30);
  TCanvas* c = bmp.Canvas();
  const rtl::TRect cell(0, 0, 100, 20);
  const rtl::TRect left = zt::ComputeTitleCaptionRect(c, cell, state, u"A very long caption text", zt::taLeftJustify);
  EXPECT_EQ(left.Left, 3);
  EXPECT_EQ(left.Right, 97);
  state.Include(zt::gdSortMarker);
  const rtl::TRect marked =
      zt::ComputeTitleCaptionRect(c, cell, state, u"A very long caption text", zt::taLeftJustify);
  EXPECT_LE(marked.Right, 100 - 16) << "room for the sort marker";
  const rtl::TRect right = zt::ComputeTitleCaptionRect(c, cell, {}, u"Ab", zt::taRightJustify);
  EXPECT_EQ(right.Right, 97);
}

// A grid whose selected rows report the multi-dot indicator.
class TDBIndicatorGrid : public TZVclDBGrid {
 public:
  explicit TDBIndicatorGrid(TComponent* owner) : TZVclDBGrid(owner) {}
  std::vector<Integer> Drawn;

 protected:
  void GetRowIndicator(Integer row, const rtl::TRect&, Integer& kind) override {
    if (row == 3) kind = zt::ikMultiDot;
  }
  void DrawRowIndicator(const rtl::TRect& rect, rtl::Char glyph, TColor color, Integer x) override {
    Drawn.push_back(Integer(glyph - u'!'));
    TZVclDBGrid::DrawRowIndicator(rect, glyph, color, x);
  }
};

TEST(DBGridPaint, IndicatorShowsTheCurrentRowAndReportedKinds) {
  TDBGridFixture f(5, false, true);
  auto* g = f.ShowOwnGrid<TDBIndicatorGrid>(300, 200);
  g->Drawn.clear();
  f.DataSet->Edit();
  g->Invalidate();
  g->Update();
  EXPECT_EQ(g->Drawn, (std::vector<Integer>{zt::ikCurrent, zt::ikMultiDot}))
      << "the base shows the arrow for the current row whatever its state";
  f.DataSet->Cancel();
}

TEST(DBGridPaint, IndicatorImagesComeInTwoSizesAndFollowTheScale) {
  for (const char* name : {"DBGARROW", "DBEDIT", "DBINSERT", "DBMULTIDOT", "DBMULTIARROW"}) {
    SCOPED_TRACE(name);
    TBitmap single, twice;
    LoadBitmapResource(&single, rtl::S(name));
    LoadBitmapResource(&twice, rtl::S(name) + u"_20X");
    ASSERT_EQ(single.Width(), 13);
    ASSERT_EQ(single.Height(), 13);
    ASSERT_EQ(twice.Width(), 26);
    ASSERT_EQ(twice.Height(), 26);
    Integer ink = 0;
    for (Integer y = 0; y < 26; ++y)
      for (Integer x = 0; x < 26; ++x) {
        EXPECT_EQ(twice.Canvas()->Pixels(x, y), single.Canvas()->Pixels(x / 2, y / 2)) << x << "," << y;
        if (y % 2 == 0 && x % 2 == 0 && single.Canvas()->Pixels(x / 2, y / 2) == clBlack) ++ink;
      }
    EXPECT_GT(ink, 0);
  }
  // A grid at twice the size draws the arrow twice as tall.
  auto arrowHeight = [](Integer scale) {
    TDBGridFixture f(5, false, true);
    f.Form->SetBounds(0, 0, 800, 500);
    f.Grid->SetBounds(0, 0, 760, 460);
    f.Grid->ScaleBy(scale, 1);
    f.Grid->Font()->SetHeight(f.Grid->Font()->Height() * scale);  // the rows grow with the font
    f.Form->Show();
    Application->ProcessMessages();
    TBitmap bmp;
    bmp.SetSize(760, 460);
    f.Grid->PaintTo(bmp.Canvas()->Handle(), 0, 0);
    const rtl::TRect mark = f.Grid->CellRect(0, 1);
    Integer top = -1, bottom = -1;
    for (Integer y = mark.Top; y < mark.Bottom; ++y)
      for (Integer x = mark.Left; x < mark.Right; ++x)
        if (ColorToRGB(bmp.Canvas()->Pixels(x, y)) == 0) {
          if (top < 0) top = y;
          bottom = y;
        }
    return top < 0 ? 0 : bottom - top + 1;
  };
  EXPECT_EQ(arrowHeight(1), 11);
  EXPECT_EQ(arrowHeight(2), 22);
}

// The picture of a data-aware grid over a small fixture, in the platform's
// look and in the framework's style.
TEST(DBGridPaint, PictureInBothLooks) {
  for (const bool styled : {false, true}) {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    {
      TDBGridFixture f(12, false, true);
      f.Form->SetBounds(0, 0, 760, 300);
      f.Grid->SetBounds(8, 8, 360, 260);
      f.DataSet->FieldByName(u"NAME")->SetDisplayLabel(u"Názov");
      f.DataSet->FieldByName(u"AMOUNT")->SetDisplayLabel(u"Suma");
      auto* classic = new TZVclDBGrid(f.Form);
      classic->SetParent(f.Form);
      classic->SetBounds(380, 8, 360, 260);
      classic->SetDrawingStyle(zt::gdsClassic);
      classic->SetDataSource(&f.Source);
      classic->Columns()->Add()->SetFieldName(u"NAME");
      TColumn* amount = classic->Columns()->Add();
      amount->SetFieldName(u"AMOUNT");
      amount->SetColor(clInfoBk);
      amount->Title()->SetCaption(u"Suma €");
      amount->Title()->SetAlignment(zt::taRightJustify);
      f.Form->Show();
      f.DataSet->Next();
      f.DataSet->Next();
      f.DataSet->Edit();
      Application->ProcessMessages();
      f.Form->Update();
      EXPECT_EQ(classic->ColCount(), 3);
      const std::filesystem::path out =
          std::filesystem::path(testing::TempDir()) / (styled ? "dbgrid-styled.png" : "dbgrid.png");
      EXPECT_TRUE(SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(out.string())));
      f.DataSet->Cancel();
    }
    TStyleManager::Reset();
  }
}

// A default column is as wide as its field's full width of digits in the
// cell's font, as the cell writes its text: a six-character field's 654321
// in a row the editor is not over showed 65432, the sixth digit cut without
// a mark. The cell's ink is compared with the same row's in a column made
// wide, in both looks, for text fields of several sizes and fonts.
TEST(DBGridPaint, ADefaultColumnShowsItsFieldsFullWidth) {
  struct TCase {
    const char* Name;
    TFieldType Type;
    Integer Size;
    Integer FontHeight;  // 0: the grid's own
    const char16_t* Value;
  };
  const TCase cases[] = {
      {"six wide characters", ftWideString, 6, 0, u"654321"},
      {"six 8-bit characters", ftString, 6, 0, u"999999"},
      {"one character", ftWideString, 1, 0, u"8"},
      {"twelve characters in a larger font", ftWideString, 12, -19, u"123456789012"},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      vcltest::TRefDataSet data;
      data.FieldDefs()->Add(u"M", c.Type, c.Size);
      data.Open();
      data.AppendRecord({Variant(u"1")});
      data.AppendRecord({Variant(c.Value)});
      data.First();
      TDataSource source;
      source.SetDataSet(&data);
      auto* form = rtl::NewObject<TForm>(nullptr);
      form->SetBounds(0, 0, 520, 200);
      auto* grid = new TZVclDBGrid(form);
      grid->SetParent(form);
      grid->SetBounds(0, 0, 500, 160);
      if (c.FontHeight) grid->Font()->SetHeight(c.FontHeight);
      grid->SetDataSource(&source);
      form->Show();
      Application->ProcessMessages();
      // The pixels of the second record's cell that are not its background
      // (the colour most of the cell has).
      const auto ink = [&] {
        Application->ProcessMessages();
        TBitmap picture;
        picture.SetSize(grid->Width(), grid->Height());
        grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
        const rtl::TRect cell = grid->CellRect(1, 2);
        std::map<TColorRef, Integer> colours;
        // Within the cell's lines (the look draws them at its edges).
        for (Integer y = cell.Top + 2; y < cell.Bottom - 2; ++y)
          for (Integer x = cell.Left + 1; x < cell.Right - 1; ++x) ++colours[ColorToRGB(picture.Canvas()->Pixels(x, y))];
        Integer n = 0, most = 0;
        for (const auto& [colour, count] : colours) {
          n += count;
          most = std::max(most, count);
        }
        return n - most;
      };
      const Integer shown = ink();
      data.FieldByName(u"M")->SetDisplayWidth(40);
      const Integer whole = ink();
      EXPECT_GT(whole, 0);
      EXPECT_EQ(shown, whole) << "the value is cut in its default column";
      if (c.Size == 6 && c.Type == ftWideString) {
        data.FieldByName(u"M")->SetDisplayWidth(6);
        Application->ProcessMessages();
        form->Update();
        const std::filesystem::path out = std::filesystem::path(testing::TempDir()) /
                                          (styled ? "dbgrid-six-styled.png" : "dbgrid-six.png");
        EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(out.string())));
      }
      rtl::FreeObject(form);
    }
  }
  TStyleManager::Reset();
}

TEST(DBGridKeys, TabOnAReadOnlyGridEndsAfterOneCycle) {
  // A read-only grid has no tab stops; Tab from the indicator column once
  // walked forever.
  struct TCase {
    const char* What;
    Integer StartCol;
    Integer Col;
  };
  const TCase cases[] = {
      {"from a data column", 2, 2},
      {"from the indicator", 0, 0},
  };
  for (const TCase& c : cases) {
    TDBGridFixture f(5);
    f.Grid->SetReadOnly(true);
    f.Grid->SetCol(c.StartCol);
    ASSERT_EQ(f.Grid->Col(), c.StartCol) << c.What;
    f.Grid->Perform(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(f.Grid->Col(), c.Col) << c.What;
    EXPECT_EQ(f.DataSet->RecNo(), 2) << c.What << ": one cycle passes the end of the row once";
  }
}

TEST(DBGridPaint, TitleCaptionsKeepTheirWidthWhateverTheirAlignment) {
  // A right-aligned title in the classic look once lost its first pixels.
  TDBGridFixture f(3, false, true);
  TZVclDBGrid* g = f.Grid;
  g->SetDrawingStyle(zt::gdsClassic);
  for (const zt::TAlignment a : {zt::taLeftJustify, zt::taRightJustify, zt::taCenter}) {
    TColumn* c = g->Columns()->Add();
    c->SetFieldName(u"NAME");
    c->SetWidth(110);
    c->Title()->SetCaption(u"WMW Suma");
    c->Title()->SetAlignment(a);
  }
  f.Form->Show();
  Application->ProcessMessages();
  TBitmap bmp;
  bmp.SetSize(420, 240);
  g->PaintTo(bmp.Canvas()->Handle(), 0, 0);
  std::vector<Integer> inkWidths;
  for (Integer col = 1; col <= 3; ++col) {
    const rtl::TRect r = g->CellRect(col, 0);
    Integer first = -1, last = -1;
    for (Integer x = r.Left + 2; x < r.Right - 2; ++x)
      for (Integer y = r.Top + 2; y < r.Bottom - 2; ++y) {
        const TColorRef p = ColorToRGB(bmp.Canvas()->Pixels(x, y));
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 300) {
          if (first < 0) first = x;
          last = x;
        }
      }
    ASSERT_GE(first, 0) << "column " << col << " shows its caption";
    inkWidths.push_back(last - first);
  }
  EXPECT_EQ(inkWidths[1], inkWidths[0]) << "right-aligned";
  EXPECT_EQ(inkWidths[2], inkWidths[0]) << "centred";
}

TEST(DBGridPaint, TheCurrentRowShowsInBothLooks) {
  // A read-only list with row select, as the file picker shows it: the row
  // Enter takes is highlighted and marked in the indicator in either look.
  for (const bool styled : {false, true}) {
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    {
      TDBGridFixture f(5, false, true);
      TZVclDBGrid* g = f.Grid;
      g->SetDBOptions({zt::dgTitles, zt::dgIndicator, zt::dgColLines, zt::dgRowLines, zt::dgRowSelect,
                       zt::dgAlwaysShowSelection});
      g->SetReadOnly(true);
      f.Form->Show();
      Application->ProcessMessages();
      f.DataSet->Next();
      ASSERT_EQ(g->Row(), 2);
      TBitmap bmp;
      bmp.SetSize(420, 240);
      g->PaintTo(bmp.Canvas()->Handle(), 0, 0);
      auto px = [&](Integer x, Integer y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); };
      const rtl::TRect current = g->CellRect(2, 2), other = g->CellRect(2, 3);
      EXPECT_NE(px(current.Right - 3, current.Top + 3), px(other.Right - 3, other.Top + 3))
          << "the current row is highlighted; styled " << styled;
      const rtl::TRect mark = g->CellRect(0, 2), plain = g->CellRect(0, 3);
      Integer differing = 0;
      for (Integer dx = 0; dx < mark.Width(); ++dx)
        for (Integer dy = 0; dy < mark.Height(); ++dy)
          if (px(mark.Left + dx, mark.Top + dy) != px(plain.Left + dx, plain.Top + dy)) ++differing;
      EXPECT_GT(differing, 12) << "the indicator marks the current row; styled " << styled;
    }
    TStyleManager::Reset();
  }
}

// A grid whose field texts can fail to read: with an error of their own,
// or because the server connection is gone.
class TDBFailingReadGrid : public TZVclDBGrid {
 public:
  explicit TDBFailingReadGrid(TComponent* owner) : TZVclDBGrid(owner) {}
  enum TFailure { frNone, frError, frDisconnected };
  TFailure Failure = frNone;
  Integer Reads = 0;

 protected:
  String GetFieldDisplayText(zt::TField* field) override {
    ++Reads;
    if (Failure == frError) throw rtl::Exception(u"Pole sa nedá prečítať");
    if (Failure == frDisconnected) throw zt::ETCPDisconnected(u"connection lost");
    return TZVclDBGrid::GetFieldDisplayText(field);
  }
};

TEST(DBGridPaint, ALostConnectionIsNoCellTextAndEndsTheReading) {
  TDBGridFixture f(4, false, true);
  auto* g = f.ShowOwnGrid<TDBFailingReadGrid>(400, 200);
  TBitmap picture;
  picture.SetSize(400, 200);
  const auto paint = [&] { g->PaintTo(picture.Canvas()->Handle(), 0, 0); };
  const Integer nameCol = 1, firstRow = g->TitleOffset();
  EXPECT_EQ(g->GetCellText(firstRow, nameCol), u"Name 1");

  g->Failure = TDBFailingReadGrid::frError;
  EXPECT_EQ(g->GetCellText(firstRow, nameCol), u"Pole sa nedá prečítať") << "another error shows as the text";
  EXPECT_NO_THROW(paint());

  g->Failure = TDBFailingReadGrid::frDisconnected;
  EXPECT_THROW(paint(), zt::ETCPDisconnected) << "the lost connection reaches the caller";
  const Integer reads = g->Reads;
  EXPECT_EQ(g->GetCellText(firstRow, nameCol), u"") << "the cell shows empty";
  EXPECT_NO_THROW(paint());
  EXPECT_EQ(g->Reads, reads) << "no field is read any more";
  EXPECT_EQ(g->GetCellText(0, nameCol), u"NAME") << "titles need no connection";

  // The link opened again reads again.
  g->Failure = TDBFailingReadGrid::frNone;
  g->SetDataSource(nullptr);
  g->SetDataSource(&f.Source);
  EXPECT_EQ(g->GetCellText(firstRow, nameCol), u"Name 1");
  EXPECT_GT(g->Reads, reads);
}

// A grid that notes the rows whose indicator it is asked for.
class TDBIndicatorAskLog : public TZVclDBGrid {
 public:
  explicit TDBIndicatorAskLog(TComponent* owner) : TZVclDBGrid(owner) {}
  std::vector<Integer> Asked;

 protected:
  void GetRowIndicator(Integer row, const rtl::TRect&, Integer&) override { Asked.push_back(row); }
};

TEST(DBGridPaint, RowsPastTheRecordsAreNotReadWhileTheRowsCatchUp) {
  TDBGridFixture f(8, false, true);
  auto* g = f.ShowOwnGrid<TDBIndicatorAskLog>(400, 220);
  ASSERT_EQ(g->RowCount(), 9);
  TBitmap picture;
  picture.SetSize(400, 220);
  // The data set shrinks while its controls are not told: the grid still
  // has a row for every record it had.
  f.DataSet->DisableControls();
  f.DataSet->First();
  for (Integer i = 0; i < 5; ++i) f.DataSet->Delete();
  ASSERT_EQ(g->DataLink()->RecordCount(), 3);
  ASSERT_EQ(g->RowCount(), 9);
  g->Asked.clear();
  g->PaintTo(picture.Canvas()->Handle(), 0, 0);
  EXPECT_EQ(g->Asked, (std::vector<Integer>{1, 2, 3})) << "only the rows that hold a record";
  f.DataSet->EnableControls();
  EXPECT_EQ(g->RowCount(), 4) << "the rows caught up";
}

// The texts of the title row of `grid` painted onto a recording device.
std::vector<String> DBGridTitleTexts(TZVclDBGrid* grid) {
  TRasterDevice raster(grid->Width(), grid->Height());
  TRecordingDevice recorder({grid->Width(), grid->Height()}, &raster);
  TDeviceContext dc(&recorder);
  grid->PaintTo(&dc, 0, 0);
  std::vector<String> texts;
  const Integer titleBottom = grid->CellRect(1, 0).Bottom;
  for (const TDrawRecord& r : recorder.RecordsOf(u"TextOut"))
    if (!r.Text.empty() && r.Rect.Top < titleBottom) texts.push_back(r.Text);
  return texts;
}

// Under a style a title too wide for its column ends in "..." whatever its
// alignment; without one it is written whole and clipped by its cell.
TEST(DBGridPaint, ATitleTooWideForItsColumnEndsInDotsUnderAStyleAndIsClippedWithoutOne) {
  const String caption = u"Suma na úhradu celkom";
  for (const bool styled : {false, true})
    for (const zt::TGridDrawingStyle style : {zt::gdsClassic, zt::gdsThemed}) {
      SCOPED_TRACE(std::string(styled ? "Kestrix" : "system") + (style == zt::gdsClassic ? " classic" : " themed"));
      TStyleManager::Reset();
      if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
      {
        TDBGridFixture f(2, false, true);
        TZVclDBGrid* g = f.Grid;
        g->SetDrawingStyle(style);
        g->BeginLayout();
        g->Columns()->Clear();
        for (const zt::TAlignment a : {zt::taLeftJustify, zt::taRightJustify, zt::taCenter}) {
          TColumn* c = g->Columns()->Add();
          c->SetFieldName(u"NAME");
          c->SetWidth(70);
          c->Title()->SetCaption(caption);
          c->Title()->SetAlignment(a);
        }
        TColumn* wide = g->Columns()->Add();
        wide->SetFieldName(u"ID");
        wide->SetWidth(100);
        wide->Title()->SetCaption(u"Číslo");
        wide->Title()->SetAlignment(zt::taRightJustify);
        g->EndLayout();
        f.Form->Show();
        Application->ProcessMessages();
        const std::vector<String> texts = DBGridTitleTexts(g);
        ASSERT_EQ(texts.size(), 4u);
        for (size_t i = 0; i < 3; ++i) {
          SCOPED_TRACE(i);
          const String& t = texts[i];
          if (!styled) {
            EXPECT_EQ(t, caption);
            continue;
          }
          ASSERT_GT(t.size(), 3u);
          EXPECT_EQ(t.substr(t.size() - 3), u"...") << rtl::StringToUtf8(t);
          EXPECT_EQ(caption.substr(0, t.size() - 3), t.substr(0, t.size() - 3)) << "the caption's start";
          EXPECT_LE(g->Canvas()->TextWidth(t), 70) << "it fits its column";
        }
        EXPECT_EQ(texts[3], u"Číslo") << "a caption that fits stays whole";
        f.Form->Update();
        const std::string name = std::string("dbgrid-title-dots-") + (styled ? "styled-" : "") +
                                 (style == zt::gdsClassic ? "classic" : "themed") + ".png";
        EXPECT_TRUE(SaveWindowToPng(
            f.Form->Handle(), rtl::Utf8ToString((std::filesystem::path(testing::TempDir()) / name).string())));
      }
      TStyleManager::Reset();
    }
}

// A grid with a fixed column of its own after the indicator, as a picture
// column is.
class TDBOwnFixedColumnGrid : public TZVclDBGrid {
 public:
  explicit TDBOwnFixedColumnGrid(TComponent* owner) : TZVclDBGrid(owner) {}

 protected:
  Integer GetFixedColumnCount() override { return TZVclDBGrid::GetFixedColumnCount() + 1; }
};

TEST(DBGrid, AGridWhoseColumnsWouldAllBeFixedLaysOutWithoutData) {
  UseHeadlessBackend();
  const std::unique_ptr<TForm, void (*)(TForm*)> form(rtl::NewObject<TForm>(nullptr),
                                                      [](TForm* x) { rtl::FreeObject(x); });
  auto* g = new TDBOwnFixedColumnGrid(form.get());
  g->SetParent(form.get());
  g->SetBounds(0, 0, 300, 150);
  // No data source: the one column is the grid's own fixed column.
  EXPECT_NO_THROW(g->Columns()->Add());
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_EQ(g->FixedCols(), 1) << "as a grid without data: the indicator fixed";
  form->Show();
  EXPECT_NO_THROW(g->LayoutChanged());
  EXPECT_NO_THROW(g->Update());
  // With a field column beside it, both the indicator and the own column
  // are fixed.
  g->Columns()->Add();
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->FixedCols(), 2);
}

TEST(DBGridInput, TheEditorRefusesWhatTheFieldCannotTakeWithABeep) {
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  g->SetFocus();
  g->SetSelectedField(f.DataSet->FieldByName(u"ID"));
  g->SetEditorMode(true);
  zt::TZVclInplaceEdit* ed = g->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  const rtl::Cardinal beeps = MessageBeepCount();
  ed->Perform(WM_CHAR, u'x', 0);
  EXPECT_EQ(MessageBeepCount(), beeps + 1) << "a letter in a number field";
  EXPECT_EQ(ed->Text(), u"1");
  ed->Perform(WM_CHAR, u'7', 0);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  EXPECT_NE(ed->Text().find(u'7'), String::npos);
}

TEST(DBGridInput, TheEditorTakesTheFieldsEditMask) {
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  f.DataSet->FieldByName(u"NAME")->SetEditMask(u">LL-000;1;_");
  g->SetFocus();
  g->SetSelectedField(f.DataSet->FieldByName(u"NAME"));
  g->SetEditorMode(true);
  zt::TZVclInplaceEdit* ed = g->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->EditMask(), u">LL-000;1;_");
  ed->SetText(u"");
  ed->SetSelStart(0);
  const rtl::Cardinal beeps = MessageBeepCount();
  for (const char16_t ch : std::u16string_view(u"s1kx23"))
    ed->Perform(WM_CHAR, ch, 0);
  EXPECT_EQ(MessageBeepCount(), beeps + 2) << "the mask refused 1 where a letter goes and x where a digit goes";
  EXPECT_EQ(ed->EditText(), u"SK-23_");
}

// The cell editor behind the field's edit mask takes whole characters, as
// a person types, deletes and pastes with keys: a character beyond the
// basic plane takes one place or none, Backspace and Delete blank it
// whole, and the row stores what the cell showed when the grid moves on.
TEST(DBGridInput, TheMaskedEditorTakesWholeCharacters) {
  struct TCase {
    const char* What;
    const char16_t* Start;
    std::function<void()> Keys;
    const char16_t* Stored;
  };
  const TCase cases[] = {
      {"five letters and a pair into six places", u"", [] { TypeText(u"abcde\U0001F600"); }, u"abcde\U0001F600"},
      {"a pair past the last place", u"", [] { TypeText(u"abcdef\U0001F600"); }, u"abcdef"},
      {"Backspace after a pair", u"", [] {
         TypeText(u"x\U0001F600");
         TypeKey(VK_BACK);
       }, u"x"},
      {"Delete before a pair", u"\U0001F600z", [] {
         TypeKey(VK_HOME);
         TypeKey(VK_DELETE);
       }, u" z"},
      {"a paste with a pair", u"", [] {
         Clipboard()->SetAsText(u"ab\U0001F600cd");
         TypeKey('V', {ssCtrl});
       }, u"ab\U0001F600cd"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TDBGridFixture f(3);
    TZVclDBGrid* g = f.Grid;
    TField* name = f.DataSet->FieldByName(u"NAME");
    name->SetEditMask(u"cccccc;0;_");
    f.DataSet->Edit();
    name->SetAsString(c.Start);
    f.DataSet->Post();
    g->SetFocus();
    g->SetSelectedField(name);
    g->SetEditorMode(true);
    Application->ProcessMessages();
    zt::TZVclInplaceEdit* ed = g->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->Focused());
    TypeKey(VK_HOME);
    c.Keys();
    Application->ProcessMessages();
    TypeKey(VK_DOWN);  // the next row: this one is stored
    Application->ProcessMessages();
    if (f.DataSet->State() != dsBrowse) f.DataSet->Post();
    f.DataSet->First();
    EXPECT_EQ(name->AsString(), c.Stored) << rtl::StringToUtf8(name->AsString());
  }
}

// A pick-list item longer than the field holds is refused, chosen with
// Alt+Down, Down and Enter: the cell and the field keep their value and an
// error names the item (taken, the field kept it cut).
TEST(DBGridInput, APickListItemTheFieldCannotHoldIsRefused) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  const String longItem = u"Banská Bystrica a okolie, Námestie SNP";  // NAME holds 30
  TDBGridFixture f(3);
  TZVclDBGrid* g = f.Grid;
  g->BeginLayout();
  TColumn* name = g->Columns()->Add();
  name->SetFieldName(u"NAME");
  for (const char16_t* item : {u"Name 1", longItem.c_str(), u"Nitra"}) name->PickList()->Add(item);
  g->EndLayout();
  g->SetFocus();
  g->SetSelectedIndex(0);
  g->SetEditorMode(true);
  Application->ProcessMessages();
  auto* ed = dynamic_cast<zt::TDBGridInplaceEdit*>(g->InplaceEditor());
  ASSERT_NE(ed, nullptr);
  TypeKey(VK_DOWN, {ssAlt});
  Application->ProcessMessages();
  ASSERT_TRUE(ed->ListVisible());
  TypeKey(VK_DOWN);
  TypeKey(VK_RETURN);
  Application->ProcessMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(longItem), String::npos) << rtl::StringToUtf8(errors[0]);
  EXPECT_FALSE(ed->ListVisible());
  EXPECT_EQ(ed->Text(), u"Name 1");
  TypeKey(VK_DOWN);  // the next row
  Application->ProcessMessages();
  if (f.DataSet->State() != dsBrowse) f.DataSet->Post();
  f.DataSet->First();
  EXPECT_EQ(f.DataSet->FieldByName(u"NAME")->AsString(), u"Name 1");
  Application->OnException = nullptr;
}

// A grid with a popup menu of its own and one for its NAME column.
struct TDBGridMenuFixture : TDBGridFixture {
  vcltest::TInteractiveScope Interactive{true};
  TModalRefusalHandler FrameworkRefusal = SetModalRefusalHandler(nullptr);
  vcltest::TRecorder Events;
  TPopupMenu* GridMenu;
  TPopupMenu* ColumnMenu;
  TDBGridMenuFixture() : TDBGridFixture(4) {
    GridMenu = MakeMenu(u"GridMenu", u"GridCopy", u"Kopírovať riadok");
    ColumnMenu = MakeMenu(u"ColumnMenu", u"NameFilter", u"Filtrovať podľa mena");
    Grid->SetPopupMenu(GridMenu);
    for (const char16_t* name : {u"ID", u"NAME"}) Grid->Columns()->Add()->SetFieldName(name);
    Grid->Columns()->GetColumn(1)->SetPopupMenu(ColumnMenu);
    Application->ProcessMessages();
  }
  ~TDBGridMenuFixture() { SetModalRefusalHandler(FrameworkRefusal); }
  TPopupMenu* MakeMenu(StringView name, StringView itemName, StringView caption) {
    auto* menu = new TPopupMenu(Form);
    menu->SetName(name);
    menu->OnPopup = rtl::MethodOf<&vcltest::TRecorder::Popup>(&Events);
    auto* item = new TMenuItem(Form);
    item->SetName(itemName);
    item->SetCaption(caption);
    item->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&Events);
    menu->Items()->Add(item);
    return menu;
  }
  void RightClick(Integer col, Integer row) {
    const rtl::TRect r = Grid->CellRect(col, row);
    MouseClick(Grid->ClientToScreen(TPoint(r.Left + 5, r.Top + 5)), mbRight);
    Application->ProcessMessages();
  }
};

TEST(DBGridInput, ARightClickOverAColumnWithAMenuShowsThatMenu) {
  struct TCase {
    const char* What;
    Integer Col, Row;
    const char16_t* Menu;
    const char16_t* Item;
    std::vector<std::string> Log;
  };
  const TCase cases[] = {
      {"a cell of the column", 2, 2, u"ColumnMenu", u"Filtrovať podľa mena", {"popup:ColumnMenu", "click:NameFilter"}},
      {"its title", 2, 0, u"ColumnMenu", u"Filtrovať podľa mena", {"popup:ColumnMenu", "click:NameFilter"}},
      {"a column without a menu", 1, 2, u"GridMenu", u"Kopírovať riadok", {"popup:GridMenu", "click:GridCopy"}},
      {"the indicator", 0, 2, u"GridMenu", u"Kopírovať riadok", {"popup:GridMenu", "click:GridCopy"}},
  };
  for (const TCase& c : cases) {
    TDBGridMenuFixture f;
    TScriptedResponder r;
    r.Expect(c.Menu).Menu(c.Item);
    r.Install();
    f.RightClick(c.Col, c.Row);
    EXPECT_TRUE(r.Finished()) << c.What << ": " << U8(r.Failure());
    EXPECT_EQ(f.Events.Log, c.Log) << c.What;
    r.Uninstall();
  }
}

// Claims the wheel's notches downward only.
struct TWheelClaim : rtl::TObject {
  std::vector<std::string> Log;
  void Down(rtl::TObject*, TShiftState, TPoint, bool& handled) {
    Log.push_back("down");
    handled = true;
  }
  void Up(rtl::TObject*, TShiftState, TPoint, bool&) { Log.push_back("up"); }
};

TEST(DBGridInput, TheWheelEventsAreAskedBeforeTheRecordMoves) {
  TDBGridFixture f(5);
  TWheelClaim claim;
  f.Grid->OnMouseWheelDown = rtl::MethodOf<&TWheelClaim::Down>(&claim);
  f.Grid->OnMouseWheelUp = rtl::MethodOf<&TWheelClaim::Up>(&claim);
  f.DataSet->Next();
  f.Grid->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(-120)), 0);
  EXPECT_EQ(f.DataSet->RecNo(), 2) << "the handler took the notch";
  f.Grid->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(120)), 0);
  EXPECT_EQ(f.DataSet->RecNo(), 1) << "the handler left it";
  EXPECT_EQ(claim.Log, (std::vector<std::string>{"down", "up"}));
}

// The vertical thumb dragged with the mouse, as the display queues the
// input: the record follows the place it is let go, over more records
// than the scroll message's 16 bits can carry.
TEST(DBGridInput, DraggingTheThumbMovesTheRecordToWhereItIsLetGo) {
  TDBGridFixture f(100000);
  const HWND h = f.Grid->Handle();
  TScrollBarInfo bar;
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, bar));
  ASSERT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
  const Integer arrow = GetSystemMetrics(SM_CYVSCROLL);
  const Integer x = (bar.rcScrollBar.Left + bar.rcScrollBar.Right) / 2;
  const Integer free = bar.rcScrollBar.Height() - 2 * arrow - (bar.xyThumbBottom - bar.xyThumbTop);
  struct TCase {
    Integer Offset;  // pixels the thumb moves from where it is
    Integer Low, High;
  };
  for (const TCase& c : {TCase{free / 2, 45000, 55000}, TCase{free, 100000, 100000}, TCase{-free, 1, 1}}) {
    SCOPED_TRACE(c.Offset);
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, bar));
    const Integer from = bar.rcScrollBar.Top + bar.xyThumbTop + 2;
    MouseDown(TPoint(x, from));
    MouseMove(TPoint(x, from + c.Offset / 2));
    MouseMove(TPoint(x, from + c.Offset));
    MouseUp(TPoint(x, from + c.Offset));
    Application->ProcessMessages();
    EXPECT_GE(f.DataSet->RecNo(), c.Low);
    EXPECT_LE(f.DataSet->RecNo(), c.High);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), f.DataSet->RecNo()) << "the thumb stays where the record is";
  }
}

// An object field's title carries an expand button: a click on it hides
// the children behind the field's own column and a second click shows them
// again; a point beside it is no button.
TEST(DBGridInput, TheExpandButtonOfAnObjectFieldShowsAndHidesItsChildren) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    {
      vcltest::TRefDataSet ds;
      ds.FieldDefs()->Add(u"ID", ftInteger);
      TFieldDef* addr = ds.FieldDefs()->Add(u"ADDR", ftADT);
      addr->ChildDefs()->Add(u"STREET", ftWideString, 20);
      addr->ChildDefs()->Add(u"CITY", ftWideString, 20);
      ds.SetObjectView(true);
      ds.Open();
      for (Integer i = 1; i <= 4; ++i) {
        ds.AppendRecord({Variant(i)});
        ds.Edit();
        ds.FieldByName(u"ADDR.STREET")->SetAsString(u"Hlavná " + rtl::IntToStr(i));
        ds.FieldByName(u"ADDR.CITY")->SetAsString(u"Košice");
        ds.Post();
      }
      ds.First();
      TDataSource source;
      source.SetDataSet(&ds);
      auto* form = rtl::NewObject<TForm>(nullptr);
      form->SetBounds(0, 0, 440, 220);
      auto* grid = new TZVclDBGrid(form);
      grid->SetParent(form);
      grid->SetBounds(8, 8, 420, 180);
      grid->SetDataSource(&source);
      form->Show();
      Application->ProcessMessages();
      TColumn* adt = grid->Columns()->GetColumn(1);
      ASSERT_TRUE(adt->Expandable());
      ASSERT_TRUE(adt->Expanded());
      EXPECT_TRUE(grid->Columns()->GetColumn(2)->Showing());
      EXPECT_EQ(grid->FixedRows(), 2) << "the object's title spans its children's";
      // The button sits at the right end of the object's title in the
      // first title row.
      const auto button = [&] {
        TColumn* master = nullptr;
        const TRect span = grid->TitleSpanRect(adt, 0, master);
        EXPECT_EQ(master, adt);
        const TRect row = grid->CellRect(0, 0);
        return grid->ClientToScreen(TPoint(span.Right - GetSystemMetrics(SM_CXHSCROLL) / 2, (row.Top + row.Bottom) / 2));
      };
      TColumn* hit = nullptr;
      const TPoint beside = grid->ClientToScreen(TPoint(grid->CellRect(2, 1).Left + 4, grid->CellRect(2, 1).Top + 4));
      EXPECT_FALSE(grid->HitExpandButton(grid->ScreenToClient(beside).X, grid->ScreenToClient(beside).Y, hit));
      const std::filesystem::path out = std::filesystem::path(testing::TempDir()) /
                                        (styled ? "dbgrid-expand-styled.png" : "dbgrid-expand.png");
      form->Update();
      EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(out.string())));
      MouseClick(button());
      Application->ProcessMessages();
      EXPECT_FALSE(adt->Expanded());
      EXPECT_TRUE(adt->Showing());
      EXPECT_FALSE(grid->Columns()->GetColumn(2)->Showing());
      EXPECT_EQ(grid->FixedRows(), 1);
      const std::filesystem::path folded = std::filesystem::path(testing::TempDir()) /
                                           (styled ? "dbgrid-folded-styled.png" : "dbgrid-folded.png");
      form->Update();
      EXPECT_TRUE(SaveWindowToPng(form->Handle(), rtl::Utf8ToString(folded.string())));
      MouseClick(button());
      Application->ProcessMessages();
      EXPECT_TRUE(adt->Expanded());
      EXPECT_TRUE(grid->Columns()->GetColumn(3)->Showing());
      rtl::FreeObject(form);
    }
    TStyleManager::Reset();
  }
}


// An object-view data set of two object fields after a plain one: ID,
// ADDR (STREET, CITY), POST (ZIP, TOWN); its grid has two title rows.
struct TDBGridObjectTitles {
  vcltest::TRefDataSet DataSet;
  TDataSource Source;
  TForm* Form = nullptr;
  TZVclDBGrid* Grid = nullptr;
  TDBGridObjectTitles() {
    DataSet.FieldDefs()->Add(u"ID", ftInteger);
    TFieldDef* addr = DataSet.FieldDefs()->Add(u"ADDR", ftADT);
    addr->ChildDefs()->Add(u"STREET", ftWideString, 8);
    addr->ChildDefs()->Add(u"CITY", ftWideString, 8);
    TFieldDef* post = DataSet.FieldDefs()->Add(u"POST", ftADT);
    post->ChildDefs()->Add(u"ZIP", ftWideString, 6);
    post->ChildDefs()->Add(u"TOWN", ftWideString, 8);
    DataSet.SetObjectView(true);
    DataSet.Open();
    DataSet.AppendRecord({Variant(1)});
    DataSet.First();
    Source.SetDataSet(&DataSet);
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 520, 200);
    Grid = new TZVclDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 500, 160);
    Grid->SetDataSource(&Source);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TDBGridObjectTitles() { rtl::FreeObject(Form); }
  TColumn* Column(StringView fieldName) {
    for (Integer i = 0; i < Grid->Columns()->Count(); ++i)
      if (Grid->Columns()->GetColumn(i)->FieldName() == fieldName) return Grid->Columns()->GetColumn(i);
    return nullptr;
  }
  // The grid painted with `label` as the display label of field `name`.
  std::unique_ptr<TBitmap> PaintWithLabel(StringView name, StringView label) {
    DataSet.FieldByName(name)->SetDisplayLabel(label);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(Grid->Width(), Grid->Height());
    Grid->PaintTo(bmp->Canvas()->Handle(), 0, 0);
    return bmp;
  }
  // How many pixels of `r` differ between two paintings.
  static Integer Differing(TBitmap& a, TBitmap& b, const rtl::TRect& r) {
    Integer n = 0;
    for (Integer x = r.Left; x < r.Right; ++x)
      for (Integer y = r.Top; y < r.Bottom; ++y)
        if (a.Canvas()->Pixels(x, y) != b.Canvas()->Pixels(x, y)) ++n;
    return n;
  }
};

// The title over an object field's children is the object's: its caption
// runs on over every child's cell in either look (not the caption of the
// child whose cell is painted, nor cut to that child's width); a plain
// field's title that spans both title rows shows its caption across them,
// and a folded object's button answers in the lower title row too.
TEST(DBGridPaint, TitlesSpanningColumnsOrRowsShowTheirOwnCaption) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    {
      TDBGridObjectTitles f;
      TZVclDBGrid* g = f.Grid;
      ASSERT_EQ(g->FixedRows(), 2);
      TColumn* street = f.Column(u"ADDR.STREET");
      TColumn* city = f.Column(u"ADDR.CITY");
      ASSERT_TRUE(street && city && f.Column(u"ID"));

      // Over the children: the part of the span right of the first child.
      TColumn* master = nullptr;
      const rtl::TRect span = g->TitleSpanRect(street, 0, master);
      ASSERT_EQ(master, f.Column(u"ADDR"));
      const rtl::TRect firstChild = g->CellRect(street->Index() + 1, 0);
      const rtl::TRect past(firstChild.Right + 3, span.Top + 2, span.Right - GetSystemMetrics(SM_CXHSCROLL) - 3,
                            span.Bottom - 2);
      ASSERT_GT(past.Width(), 20);
      auto longer = f.PaintWithLabel(u"ADDR", u"ADRESA TRVALÉHO BYDLISKA A POŠTA");
      auto shorter = f.PaintWithLabel(u"ADDR", u"A");
      EXPECT_GT(TDBGridObjectTitles::Differing(*longer, *shorter, past), 20)
          << "the object's caption runs on over its second child";

      // A plain field's title covers both title rows, asked from either.
      const rtl::TRect idTop = g->TitleSpanRect(f.Column(u"ID"), 0, master);
      EXPECT_EQ(g->TitleSpanRect(f.Column(u"ID"), 1, master), idTop);
      EXPECT_GE(idTop.Bottom, g->CellRect(1, 1).Bottom - 2) << "down to the lower title row, less its lines";
      rtl::TRect lower = g->CellRect(1, 1);
      lower.Inflate(-2, -2);
      auto id = f.PaintWithLabel(u"ID", u"WWWW");
      auto none = f.PaintWithLabel(u"ID", u" ");
      EXPECT_GT(TDBGridObjectTitles::Differing(*id, *none, lower), 4)
          << "the caption centred over both rows shows in the lower one";
      f.DataSet.FieldByName(u"ID")->SetDisplayLabel(u"ID");
      f.DataSet.FieldByName(u"ADDR")->SetDisplayLabel(u"ADRESA TRVALÉHO BYDLISKA");

      // A folded object keeps its title over both rows while the other
      // object is open; its button answers in the lower row.
      TColumn* post = f.Column(u"POST");
      post->SetExpanded(false);
      Application->ProcessMessages();
      ASSERT_EQ(g->FixedRows(), 2);
      const rtl::TRect postSpan = g->TitleSpanRect(post, 1, master);
      ASSERT_EQ(master, post);
      const Integer buttonX = postSpan.Right - GetSystemMetrics(SM_CXHSCROLL) / 2;
      const rtl::TRect row1 = g->CellRect(0, 1);
      TColumn* hit = nullptr;
      EXPECT_TRUE(g->HitExpandButton(buttonX, (row1.Top + row1.Bottom) / 2, hit));
      EXPECT_EQ(hit, post);
      const std::filesystem::path out = std::filesystem::path(testing::TempDir()) /
                                        (styled ? "dbgrid-spanning-titles-styled.png" : "dbgrid-spanning-titles.png");
      f.Form->Update();
      EXPECT_TRUE(SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString(out.string())));
      MouseClick(g->ClientToScreen(TPoint(buttonX, (row1.Top + row1.Bottom) / 2)));
      Application->ProcessMessages();
      EXPECT_TRUE(post->Expanded()) << "a click in the lower title row opens the object";
    }
    TStyleManager::Reset();
  }
}

// A lookup column drops down the rows of its lookup data set; the choice
// is written to the key field and the lookup field shows it.
TEST(DBGridInput, ALookupColumnDropsDownItsListAndWritesTheKey) {
  vcltest::TLookupOrders tables;
  vcltest::TRefDataSet& cities = tables.Cities;
  TField* key = tables.CityId;
  TField* city = tables.City;
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TDataSource source;
  source.SetDataSet(&tables.Orders);
  auto* form = rtl::NewObject<TForm>(nullptr);
  form->SetBounds(0, 0, 420, 240);
  auto* grid = new TZVclDBGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 400, 200);
  grid->SetDataSource(&source);
  form->Show();
  Application->ProcessMessages();
  grid->SetFocus();
  grid->SetCol(3);  // the indicator, NO, CITY_ID, CITY
  ASSERT_EQ(grid->SelectedField(), city);
  TypeKey(VK_F2);
  Application->ProcessMessages();
  auto* editor = dynamic_cast<zt::TDBGridInplaceEdit*>(grid->InplaceEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->EditStyle(), zt::esPickList);
  EXPECT_TRUE(editor->UseDataList());
  editor->Perform(WM_KEYDOWN, VK_DOWN, LPARAM(0x20000000));  // Alt+Down
  Application->ProcessMessages();
  ASSERT_NE(editor->DataList(), nullptr);
  EXPECT_TRUE(editor->ListVisible());
  EXPECT_EQ(editor->DataList()->Count(), 3);
  EXPECT_EQ(editor->DataList()->ItemIndex(), 1) << "the current key's row";
  EXPECT_EQ(cities.RecNo(), 1) << "reading the list leaves the lookup data set where it was";
  EXPECT_TRUE(SaveWindowToPng(editor->DataList()->Handle(),
                              rtl::Utf8ToString((std::filesystem::path(testing::TempDir()) / "dbgrid-lookup-list.png").string())));
  TypeKey(VK_DOWN);
  TypeKey(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(key->AsInteger(), 30) << "the choice goes to the key field";
  EXPECT_EQ(city->DisplayText(), u"Žilina");
  // Escape closes the list and keeps the key.
  editor->Perform(WM_KEYDOWN, VK_DOWN, LPARAM(0x20000000));  // Alt+Down
  TypeKey(VK_UP);
  TypeKey(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(key->AsInteger(), 30);
  // A click on a row chooses it and closes the list; the editor has the
  // focus again.
  editor->Perform(WM_KEYDOWN, VK_DOWN, LPARAM(0x20000000));  // Alt+Down
  Application->ProcessMessages();
  ASSERT_TRUE(editor->ListVisible());
  zt::TDBLookupListBox* list = editor->DataList();
  const Integer top = list->TopIndex();
  EXPECT_EQ(top, 0) << "all three rows fit: none is scrolled away";
  EXPECT_EQ(list->ClientHeight(), 3 * list->ItemHeight());
  const rtl::TRect row = list->ItemRect(top);
  // The list floats as a window of its own: its place on the screen is
  // the window's.
  TPoint onRow(row.Left + 10, (row.Top + row.Bottom) / 2);
  ASSERT_TRUE(ClientToScreen(list->Handle(), onRow));
  MouseClick(onRow);
  Application->ProcessMessages();
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(key->AsInteger(), (top + 1) * 10) << "the clicked row's key";
  EXPECT_EQ(city->DisplayText(), top == 0 ? u"Bratislava" : u"Košice");
  rtl::FreeObject(form);
}

// The editor's button in the system look and drawn by the style, hot
// while the mouse is over the editor.
TEST(DBGridPaint, TheEditorsButtonInBothLooks) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    TStyleManager::Reset();
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    {
      TDBGridFixture f(4, false, true);
      TZVclDBGrid* g = f.Grid;
      g->BeginLayout();
      g->Columns()->Clear();
      TColumn* name = g->Columns()->Add();
      name->SetFieldName(u"NAME");
      name->PickList()->Add(u"Alfa");
      TColumn* amount = g->Columns()->Add();
      amount->SetFieldName(u"AMOUNT");
      amount->SetButtonStyle(zt::cbsEllipsis);
      g->EndLayout();
      f.Form->Show();
      Application->ProcessMessages();
      g->SetFocus();
      g->SetSelectedIndex(0);
      g->SetEditorMode(true);
      auto* ed = dynamic_cast<zt::TDBGridInplaceEdit*>(g->InplaceEditor());
      ASSERT_NE(ed, nullptr);
      ed->Perform(CM_MOUSEENTER, 0, LPARAM(ed));
      EXPECT_TRUE(ed->MouseInControl());
      f.Form->Update();
      const std::string tag = styled ? "-styled" : "";
      EXPECT_TRUE(SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString((std::filesystem::path(testing::TempDir()) /
                                                                       ("dbgrid-picklist-button" + tag + ".png"))
                                                                          .string())));
      ed->Perform(CM_MOUSELEAVE, 0, LPARAM(ed));
      EXPECT_FALSE(ed->MouseInControl());
      g->SetSelectedIndex(1);
      g->SetEditorMode(true);
      EXPECT_EQ(ed->EditStyle(), zt::esEllipsis);
      f.Form->Update();
      EXPECT_TRUE(SaveWindowToPng(f.Form->Handle(), rtl::Utf8ToString((std::filesystem::path(testing::TempDir()) /
                                                                       ("dbgrid-ellipsis-button" + tag + ".png"))
                                                                          .string())));
    }
    TStyleManager::Reset();
  }
}

}  // namespace
