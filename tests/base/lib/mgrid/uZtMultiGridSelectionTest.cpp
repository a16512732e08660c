// The multi grid's selection, copy, bulk delete and settings string as a
// caller meets them: selecting by IDs on plain and filtered data data sets
// (only the records the filter shows), by typed parameters and inverted
// through the walk of any data set, the record-count panel following;
// the copy in the order the rows show, its title keeping a roll column
// beside a plain column of the same field, refused without a user whose
// right could be asked; a bulk delete stopped half-way telling how many
// rows went; the settings string of a grid with an unnamed column.
#include "base/lib/mgrid/uZtMultiGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/cmpl/RowDataSet.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/mgrid/MultiGridTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;
using namespace zt::mg;
using mgtest::TMgForm;
using mgtest::TMgRights;

std::string U8(const String& s) { return rtl::StringToUtf8(s); }

// Rows with the IDs 1 .. count (their Name "Firma N") in a data data set,
// behind a multi-select grid of one column on a form of its own; the
// filter, when on, shows the rows whose ID is in `Shown`.
struct TMgsRows : rtl::TObject {
  dstest::TRowDataSet Rows{std::vector<botest::TFakeField>{botest::TFakeField(u"Name")}};
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TZtMultiGridColumn* Name = nullptr;
  std::vector<String> Shown;
  TMgRights Rights{true};

  explicit TMgsRows(Integer count) {
    vcl::UseHeadlessBackend();
    for (Integer i = 1; i <= count; ++i)
      Rows.StoreRow(rtl::IntToStr(i), {rtl::Variant(u"Firma " + rtl::IntToStr(i))});
    Rows.Open();
    Source.SetDataSet(&Rows);
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 380, 280);
    Grid->SetOptions(Grid->Options() + TZtMultiGridOptions{goMultiSelect});
    Name = new TZtMultiGridColumn(Form);
    Name->SetName(u"colName");
    Name->SetFieldName(u"Name");
    Name->SetCaption(u"Meno");
    Grid->AddColumn(Name);
    Grid->SetDataSource(&Source);
    Grid->OnGetContext = rtl::MethodOf<&TMgRights::Context>(&Rights);
  }
  ~TMgsRows() override {
    rtl::FreeObject(Form);
    Rows.Close();
  }
  void Filter(TDataSet* ds, bool& accept) {
    accept = std::find(Shown.begin(), Shown.end(), ds->FieldByName(u"Name")->AsString().substr(6)) != Shown.end();
  }
  void ShowOnly(std::vector<String> ids) {
    Shown = std::move(ids);
    Rows.SetOnFilterRecord(rtl::MethodOf<&TMgsRows::Filter>(this));
    Rows.SetFiltered(true);
    Rows.First();
  }
  // The IDs of the selected rows, in the order of the data set's records.
  std::vector<std::string> Selected() {
    rtl::TStringList ids;
    Grid->FillSortedStringsFromSelectedRows(&ids);
    if (Grid->SelectedRows()->Count() == 0) return {};
    std::vector<std::string> out;
    for (Integer i = 0; i < ids.Count(); ++i) out.push_back(U8(ids.Strings(i)));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TZtParameters* MgsIds(TZtParameters& list, std::initializer_list<const char16_t*> ids) {
  for (const char16_t* id : ids) list.New<TZtStringParameter>(u"")->SetAsString(id);
  return &list;
}

TEST(ZtMultiGridSelection, IDsSelectOnlyTheRecordsTheDataSetShows) {
  struct Case {
    const char* what;
    std::vector<String> shown;  // empty: no filter
    std::initializer_list<const char16_t*> ids;
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      {"no filter", {}, {u"2", u"4", u"9"}, {"2", "4"}},
      {"a filter hiding one of them", {u"1", u"3", u"4"}, {u"2", u"3", u"4"}, {"3", "4"}},
      {"a filter hiding all of them", {u"1"}, {u"2", u"3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMgsRows r(5);
    if (!c.shown.empty()) r.ShowOnly(c.shown);
    TZtParameters ids;
    EXPECT_EQ(r.Grid->SelectRows(MgsIds(ids, c.ids)), Integer(c.selected.size()));
    EXPECT_EQ(r.Selected(), c.selected);
    // The same IDs as a text.
    r.Grid->UnselectAll();
    String text;
    for (const char16_t* id : c.ids) text += String(id) + u";";
    EXPECT_EQ(r.Grid->SelectRows(text), Integer(c.selected.size()));
    EXPECT_EQ(r.Selected(), c.selected);
    // Select all takes what shows.
    r.Grid->SelectAll();
    EXPECT_EQ(r.Grid->SelectedRows()->Count(), c.shown.empty() ? 5 : Integer(c.shown.size()));
  }
}

TEST(ZtMultiGridSelection, TypedParametersInvertingAndThePanelFollowTheSelection) {
  TMgsRows r(6);
  auto* panel = new TZtInfoGridPanel(r.Form);
  panel->SetParent(r.Form);
  r.Grid->SetInfoGridPanel(panel);
  TZtParameters ids;
  EXPECT_EQ(r.Grid->SelectRows(MgsIds(ids, {u"2", u"5", u"6"})), 3);
  EXPECT_EQ(panel->SelectedCount(), 3);
  EXPECT_EQ(panel->AllCount(), 6);
  ASSERT_NE(r.Grid->GetSelectedDataItem(2), nullptr);
  EXPECT_EQ(r.Grid->GetSelectedDataItem(3), nullptr);
  TZtParameters drop;
  EXPECT_EQ(r.Grid->UnSelectRows(MgsIds(drop, {u"5"})), 2);
  EXPECT_EQ(r.Selected(), (std::vector<std::string>{"2", "6"}));
  EXPECT_EQ(panel->SelectedCount(), 2);
  // Inverting through the walk of the data set, and on the fast path.
  EXPECT_EQ(r.Grid->SelectRowsInCommonDataSet(hsInverse, nullptr), 4);
  EXPECT_EQ(r.Selected(), (std::vector<std::string>{"1", "3", "4", "5"}));
  r.Grid->InvertSelectedRows();
  EXPECT_EQ(r.Selected(), (std::vector<std::string>{"2", "6"}));
  EXPECT_EQ(panel->SelectedCount(), 2);
  // An empty list selects nothing; nil selects every record.
  TZtParameters none;
  EXPECT_EQ(r.Grid->SelectRows(&none), 0);
  EXPECT_EQ(r.Grid->SelectRows(static_cast<TZtParameters*>(nullptr)), 6);
  EXPECT_EQ(panel->SelectedCount(), 6);
  r.Rows.Last();
  EXPECT_EQ(panel->Actual(), 6) << "the panel follows the current record";
}

// Each ID of a long list is looked up, not compared with every record.
TEST(ZtMultiGridSelection, UnselectingManyIDsStaysFlat) {
  TMgsRows r(3000);
  r.Grid->SelectAll();
  TZtParameters ids;
  for (Integer i = 1; i <= 3000; i += 2) ids.New<TZtStringParameter>(u"")->SetAsString(rtl::IntToStr(i));
  EXPECT_EQ(r.Grid->UnSelectRows(&ids), 1500);
}

// A bulk delete of what the filter shows asks about those rows and deletes
// them; one that stops half-way (a record the data set can no longer go
// to) still tells how many rows went, lists the error and calls the
// grid's after-delete event.
TEST(ZtMultiGridSelection, BulkDeleteCountsWhatShowsAndWhatWentWhenItStops) {
  TMgsRows r(5);
  r.ShowOnly({u"1", u"3", u"5"});
  std::vector<std::string> asked;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& q) {
    asked.push_back(U8(q.Text));
    return Integer(vcl::mrYes);
  });
  Integer results = 0;
  ZtSetShowModalHook([&](TObject*, TObject*) {
    ++results;
    return Integer(vcl::mrOk);
  });
  struct TAfter : rtl::TObject {
    Integer Calls = 0;
    void After(rtl::TObject*) { ++Calls; }
  } after;
  r.Grid->OnAfterDelete = rtl::MethodOf<&TAfter::After>(&after);
  TZtParameters ids;
  ASSERT_EQ(r.Grid->SelectRows(MgsIds(ids, {u"1", u"2", u"3"})), 2);
  r.Grid->DoDelete();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "Naozaj chcete vymazať 2 označené záznamy?");
  EXPECT_EQ(asked.back(), "Boli vymazané 2 záznamy.");
  EXPECT_EQ(r.Rows.Store.Rows.size(), 3u);
  EXPECT_EQ(after.Calls, 1);

  // Two marked, then the one the walk comes to second hidden by the
  // filter: the walk goes to the first, deletes it and cannot go to the
  // second. The walk follows the selection's bookmarks, whose order is the
  // records' places in memory, not their IDs.
  r.ShowOnly({u"4", u"5"});
  TZtParameters both;
  ASSERT_EQ(r.Grid->SelectRows(MgsIds(both, {u"4", u"5"})), 2);
  const vcl::TBookmark walkedFirst = r.Grid->SelectedRows()->Items().front();
  r.Rows.GotoBookmark(walkedFirst);
  r.Shown = {r.Rows.FieldByName(u"Name")->AsString().substr(6)};
  asked.clear();
  EXPECT_NO_THROW(r.Grid->DoDelete());
  EXPECT_EQ(asked.back(), "Bol vymazaný 1 záznam.");
  EXPECT_EQ(results, 1) << "the result form lists the error that stopped the walk";
  EXPECT_EQ(r.Grid->SelectedRows()->Count(), 1);
  EXPECT_EQ(after.Calls, 2);
  ZtSetMessageBoxHook(nullptr);
  ZtSetShowModalHook(nullptr);
}

// The copy of a data data set's rows follows the order the rows show,
// whatever order their items lie in memory.
TEST(ZtMultiGridSelection, CopyKeepsTheOrderTheRowsShow) {
  TMgsRows r(5);
  // Show the items in the order opposite to their addresses.
  IPtr<IZtCustomDataCollection> items = r.Rows.Collection();
  const Integer n = items->GetCount();
  for (Integer i = 0; i < n; ++i)
    for (Integer j = 0; j + 1 < n - i; ++j)
      if (items->GetItem(j) < items->GetItem(j + 1)) items->Exchange(j, j + 1);
  r.Rows.First();
  ASSERT_EQ(U8(static_cast<dstest::TRowItem*>(items->GetItem(0))->Values.ParamByName(u"Name")->AsString()),
            U8(r.Rows.FieldByName(u"Name")->AsString()))
      << "the rows show in the collection's order";
  std::vector<std::string> shown;
  for (; !r.Rows.Eof(); r.Rows.Next()) shown.push_back(U8(r.Rows.FieldByName(u"Name")->AsString()));
  TZtParameters ids;
  r.Grid->SelectRows(MgsIds(ids, {u"1", u"2", u"4"}));
  vcl::Clipboard()->SetAsText(u"");
  r.Grid->SaveSelectedRowsToClipboard();
  std::string expected = "Meno\r\n";
  for (const std::string& name : shown)
    if (name == "Firma 1" || name == "Firma 2" || name == "Firma 4") expected += "\"" + name + "\"\r\n";
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), expected);
}

TEST(ZtMultiGridSelection, WithoutAUserWhoseRightCouldBeAskedTheCopyIsRefused) {
  TMgsRows r(3);
  r.Grid->OnGetContext = {};
  std::vector<TZtMessageBoxRequest> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& q) {
    boxes.push_back(q);
    return Integer(vcl::mrOk);
  });
  vcl::Clipboard()->SetAsText(u"predtým");
  r.Grid->SaveSelectedRowsToClipboard();
  ZtSetMessageBoxHook(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U8(boxes[0].Caption), "Neoprávnený prístup");
  EXPECT_EQ(U8(boxes[0].Text), U8(SZtMultiGridNoContext));
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "predtým");
}

// The title keys a column by its field; a roll column shows a field of
// the object it refers to, so it is a field of its own beside a plain
// column of the same reference.
TEST(ZtMultiGridSelection, TheClipboardTitleKeysRollColumnsByTheirTextField) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> plain;  // captions of plain columns on FIRMA
    std::vector<std::pair<const char16_t*, const char16_t*>> rolls;  // caption, text field
    const char* title;  // after Číslo .. Zaplatené
  };
  const Case cases[] = {
      {"a roll column and a plain column", {u"Kód firmy"}, {{u"Firma", u"CODE"}}, "Firma\tKód firmy"},
      {"two plain columns", {u"Kód", u"Kód znova"}, {}, "Kód"},
      {"two roll columns showing different fields", {}, {{u"Firma", u"CODE"}, {u"Názov firmy", u"NAME"}},
       "Firma\tNázov firmy"},
      {"two roll columns showing one field", {}, {{u"Firma", u"CODE"}, {u"Firma znova", u"code"}}, "Firma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMgForm f(3, false, true);
    f.Grid->BeginLayout();
    rtl::FreeObject(f.Firm);
    Integer order = 2;
    for (const auto& [caption, field] : c.rolls) {
      auto* roll = f.AddColumn<TZtMultiGridRollColumn>(u"", u"FIRMA", caption, 0, 1, order++, 80);
      roll->SetTextField(field);
    }
    for (const char16_t* caption : c.plain) f.AddColumn<TZtMultiGridColumn>(u"", u"FIRMA", caption, 0, 1, order++, 80);
    f.Grid->EndLayout();
    TZtMultiGrid::TColumnList columns;
    EXPECT_EQ(U8(f.Grid->GetTitleForClipboard(columns)),
              std::string("Číslo\tNázov\tSuma\tDátum\tZaplatené\t") + c.title);
  }
}

// The settings string names every named column; an unnamed one has no
// entry (it could not be found again), and an entry without a name is
// passed over, so that the widths of the named ones come back.
TEST(ZtMultiGridSelection, TheSettingsStringOfAGridWithAnUnnamedColumn) {
  struct Case {
    const char* what;
    const char16_t* applied;
    Integer name, amount;  // the widths after applying
  };
  const Case cases[] = {
      {"as written", nullptr, 90, 70},
      {"with an entry of an unnamed column", u"=100;colName=90;colAmount=70;", 90, 70},
      {"only an unnamed entry", u"=100;", 200, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMgForm f(3);
    f.AddColumn<TZtMultiGridColumn>(u"", u"NAZOV", u"Bez mena", 0, 0, 3, 50);
    f.Name->SetWidth(90);
    f.Amount->SetWidth(70);
    const String written = ZtMultiGridSettingToText(f.Grid);
    EXPECT_EQ(U8(written), "colNumber=60;colName=90;colAmount=70;colDate=100;colPaid=80;");
    f.Name->SetWidth(200);
    f.Amount->SetWidth(120);
    ZtApplyMultiGridSetting(f.Grid, c.applied ? String(c.applied) : written);
    EXPECT_EQ(f.Name->Width(), c.name);
    EXPECT_EQ(f.Amount->Width(), c.amount);
  }
}

}  // namespace
