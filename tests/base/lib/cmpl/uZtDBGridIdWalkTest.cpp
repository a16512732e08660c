// The framework DB grid's copy, text rows and export over a framework data
// set, headless: the rows are reached by their IDs in data-set order, in
// both the sequenced and the other variant; a row the data set no longer
// finds gives no line; afterwards, also when the walk fails, the selection
// is chosen again by its IDs and the record and the left column are back.
// A data set that narrows itself to given IDs is read whole under that
// filter by the export, and gets its own filter back.
#include "base/lib/cmpl/uZtDBGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uValue.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iGenericsSpecializedCollectionsFactory.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "base/lib/cmpl/iZtAllowedRowsDataSet.h"
#include "base/lib/cmpl/uZtAutoConfirmation.h"
#include "base/lib/cmpl/uZtDBGridUtils.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbDataSet.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlLists.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/winapi/WinShell.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"
#include "zt/zcl/uWaitWin.h"

namespace {

using namespace zt;

class TZtIdWalkRows;

// The ID of row `n` (1..9): the data sets look IDs of 10 characters up.
String ZtIdWalkID(Integer n) { return u"PLATBA000" + rtl::IntToStr(n); }

// The rows of a data set that reads them by its parameters: emptied, the
// cache reads them again.
class TZtIdWalkCache : public TZtDataCollection {
 public:
  explicit TZtIdWalkCache(TZtIdWalkRows* owner);
  void Clear() override;
  void ClearOnly() { TZtDataCollection::Clear(); }

 private:
  TZtIdWalkRows* fOwner;
};

// The data parameters a data set reads by: its own, as they are at the
// moment they are asked for (not a copy taken when the filter was asked).
class TZtIdWalkParamsHolder : public rtl::TInterfacedObject, public virtual IZtDataParamsHolder {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtDataParamsHolder)
  explicit TZtIdWalkParamsHolder(TZtParameters* params) : fParams(params) {}
  TZtParameters* GetDataParams() override { return fParams; }

 private:
  TZtParameters* fParams;
};

class TZtIdWalkFilter : public rtl::TInterfacedObject, public virtual IZtDataSetRowFilter {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtDataSetRowFilter)
  explicit TZtIdWalkFilter(TZtParameters* params) : fParams(params) {}
  IPtr<IZtDataParamsHolder> GetDataParamsHolder() override {
    return IPtr<IZtDataParamsHolder>(rtl::NewObject<TZtIdWalkParamsHolder>(fParams));
  }

 private:
  TZtParameters* fParams;
};

// Rows ID, NAZOV (IDs ZtIdWalkID(N), names "Platba N") of a framework data
// set that can say it is not sequenced, lose rows from its look-up by ID
// (`Vanished`), fail on one (`FailOn`), and, with `Narrows`, narrow itself
// to the IDs its parameter "_AllowedStrings" lists; with `Pages` it marks
// itself a paging data set.
class TZtIdWalkRows : public dstest::TRowDataSet,
                      public virtual IZtAllowedRowsDataSet,
                      public virtual IZtDataSetKeepsGridSelection,
                      public virtual IPagingDataSetPosition,
                      public virtual IZtDataSetRowSelector {
 public:
  explicit TZtIdWalkRows(Integer count)
      : dstest::TRowDataSet({botest::TFakeField(u"ID"), botest::TFakeField(u"NAZOV")}) {
    for (Integer i = 1; i <= count; ++i)
      StoreRow(ZtIdWalkID(i), {rtl::Variant(ZtIdWalkID(i)), rtl::Variant(u"Platba " + rtl::IntToStr(i))});
  }
  rtl::HResult QueryInterface(const TGUID& iid, void** obj) noexcept override {
    if ((iid == IZtAllowedRowsDataSet::IID && !Narrows) || (iid == IZtDataSetKeepsGridSelection::IID && !Pages) ||
        (iid == IPagingDataSetPosition::IID && !Pages && !Positions) ||
        (iid == IZtDataSetRowSelector::IID && !Selects)) {
      *obj = nullptr;
      return rtl::E_NOINTERFACE;
    }
    if (rtl::QueryInterfaceTable<IZtAllowedRowsDataSet, IZtDataSetKeepsGridSelection, IPagingDataSetPosition,
                                 IZtDataSetRowSelector>(this, iid, obj))
      return rtl::S_OK;
    return dstest::TRowDataSet::QueryInterface(iid, obj);
  }
  bool IsSequenced() override { return Sequenced; }
  bool SeekID(StringView id) override {
    ++Seeks;
    if (String(id) == FailOn) throw Exception(u"row unreadable");
    if (Vanished.count(String(id))) return false;
    return dstest::TRowDataSet::SeekID(id);
  }
  Integer GetPagingRecordCount() override { return 1234; }
  Integer GetPagingRecordPosition() override { return 17; }
  // Marks the rows itself, moving its cursor as it goes; the calls are
  // noted.
  void SelectRows(vcl::TBookmarkList* bookmarks, rtl::TStrings* ids) override {
    if (FailSelecting) throw Exception(u"marks unreadable");
    Selections.push_back(ids ? ids->CommaText() : String(u"(all)"));
    for (First(); !Eof(); Next())
      if (!ids || ids->Count() == 0 || ids->IndexOf(ID()) >= 0) bookmarks->InsertBookmark(GetBookmark());
  }
  void InvertSelection(vcl::TBookmarkList* bookmarks) override {
    Selections.push_back(u"(invert)");
    for (First(); !Eof(); Next()) bookmarks->SetSelected(GetBookmark(), !bookmarks->Find(GetBookmark()));
  }
  IPtr<IZtDataSetRowFilter> GetRowFilter() override {
    return IPtr<IZtDataSetRowFilter>(rtl::NewObject<TZtIdWalkFilter>(DataParams()));
  }
  void SetDataParams(TZtParameters* value) override {
    dstest::TRowDataSet::SetDataParams(value);
    if (Active()) Collection()->Clear();
  }
  // The stored rows the parameters allow, read again; the cursor on the
  // first.
  void Refill() {
    if (fClosing || !Active()) return;
    TZtParameter* allowed = DataParams()->ParamByName(SZtAllowedStringsParam);
    auto* ids = allowed ? dynamic_cast<rtl::TStrings*>(allowed->AsObject()) : nullptr;
    if (ids) Narrowings.push_back(ids->CommaText());
    for (const String& id : Store.Order)
      if (!ids || ids->IndexOf(id) >= 0) {
        dstest::TRowItem* item = NewRow(id);
        item->Values.Assign(Store.Find(id));
        Collection()->AddItem(item);
      }
    First();
  }
  // The record's ID.
  String ID() { return FieldByName(u"ID")->AsString(); }
  // Lets every row through.
  void AcceptAll(vcl::TDataSet*, bool& accept) { accept = true; }
  // The name's text; for the row `FailText` names, an error.
  void NameText(vcl::TField* field, String& text, bool) {
    if (!FailText.empty() && ID() == FailText) throw Exception(u"text unreadable");
    text = field->AsString();
  }

  bool Sequenced = true;
  bool Narrows = false;
  // Marks itself a paging data set, which knows 1234 records and is at
  // the 17th.
  bool Pages = false;
  // Tells a paging position also while it does not page.
  bool Positions = false;
  // Selects the rows itself; with `FailSelecting`, fails to.
  bool Selects = false;
  bool FailSelecting = false;
  std::vector<String> Selections;
  std::set<String> Vanished;
  String FailOn;
  String FailText;
  Integer Seeks = 0;
  std::vector<String> Narrowings;

 protected:
  IPtr<IZtCustomDataCollection> CreateCollection() override {
    return IPtr<IZtCustomDataCollection>(rtl::NewObject<TZtIdWalkCache>(this));
  }
  void DoOpen() override {
    fClosing = false;
    dstest::TRowDataSet::DoOpen();
  }
  void DoClose() override {
    fClosing = true;
    dstest::TRowDataSet::DoClose();
  }

 private:
  bool fClosing = false;
};

TZtIdWalkCache::TZtIdWalkCache(TZtIdWalkRows* owner) : TZtDataCollection(owner), fOwner(owner) {}

void TZtIdWalkCache::Clear() {
  ClearOnly();
  fOwner->Refill();
}

// The component area's profiler, recording what it is told.
class TZtIdWalkProfiler : public rtl::TInterfacedObject, public virtual IZtProfiler {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtProfiler)
  void EnterProc(StringView c, StringView m, IZtMethodData*) override { Calls.push_back(U8(String(c) + u">" + String(m))); }
  void EnterProc(StringView, Integer, IZtMethodData*) override {}
  void ExitProc(StringView c, StringView m, IZtMethodData*) override { Calls.push_back(U8(String(c) + u"<" + String(m))); }
  void ExitProc(StringView, Integer, IZtMethodData*) override {}
  bool GetEnabled() override { return true; }
  String GetArea() override { return u"CPNT"; }
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>&, const TVarRecs&) override { return nullptr; }
  IPtr<IZtProfilerOwner> GetOwner() override { return nullptr; }
  std::vector<std::string> Calls;
};

// The grid with its row indicator in reach and, when given, a profiler of
// its own.
class TZtIdWalkGrid : public TZtDBGrid {
 public:
  using TZtDBGrid::TZtDBGrid;
  IPtr<IZtProfiler> GetProfiler() override { return Profiler ? Profiler : TZtDBGrid::GetProfiler(); }
  IPtr<IZtProfiler> Profiler;
  using TZtDBGrid::GetRowIndicator;
  using TZtDBGrid::IsRecordSelected;
};

struct TZtIdWalkFormFree {
  void operator()(vcl::TForm* form) const { rtl::FreeObject(form); }
};

// Records what the export asks the desktop to open.
struct TZtIdWalkLauncher {
  std::vector<String> Opened;
  rtl::TDocumentLauncher Old;
  TZtIdWalkLauncher() {
    Old = rtl::SetDocumentLauncher([this](const String& target) {
      Opened.push_back(target);
      return true;
    });
  }
  ~TZtIdWalkLauncher() { rtl::SetDocumentLauncher(std::move(Old)); }
};

class ZtDBGridIdWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Data = std::make_unique<TZtIdWalkRows>(8);
    // A filter handler makes a data set that is not sequenced walk by
    // Next and Prior; it lets every row through.
    Data->SetOnFilterRecord(rtl::MethodOf<&TZtIdWalkRows::AcceptAll>(Data.get()));
    Data->Open();
    Data->FieldByName(u"NAZOV")->OnGetText = rtl::MethodOf<&TZtIdWalkRows::NameText>(Data.get());
    Source.SetDataSet(Data.get());
    Form.reset(rtl::NewObject<vcl::TForm>(nullptr));
    Form->SetBounds(0, 0, 300, 300);
    Grid = new TZtIdWalkGrid(Form.get());
    Grid->SetParent(Form.get());
    // Narrow: the left column has somewhere to go.
    Grid->SetBounds(0, 0, 120, 260);
    Grid->SetDataSource(&Source);
    Grid->SetMultiSelect(true);
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    vcl::UseHeadlessBackend();
  }
  // Selects the rows in the given order.
  void Select(std::initializer_list<Integer> rows) {
    for (const Integer row : rows) {
      ASSERT_TRUE(Data->SeekID(ZtIdWalkID(row)));
      Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
  }
  // The selected rows' numbers, in data-set order.
  std::vector<Integer> Marked() {
    std::unique_ptr<rtl::TStringList> ids(new rtl::TStringList());
    Grid->FillSortedStringsFromSelectedRows(ids.get());
    std::vector<Integer> out;
    if (Grid->SelectedRows()->Count() > 0)
      for (Integer i = 0; i < ids->Count(); ++i) out.push_back(rtl::StrToInt(ids->Strings(i).substr(6)));
    return out;
  }
  // The grid as a walk leaves it: row `row` current, left column `left`, the
  // data source back and no update lock.
  void ExpectRestored(Integer row, Integer left) {
    EXPECT_EQ(Data->ID(), ZtIdWalkID(row)) << "the record";
    EXPECT_EQ(Grid->LeftCol(), left) << "the left column";
    EXPECT_EQ(Grid->DataSource(), &Source);
    EXPECT_FALSE(Grid->UpdatesLocked());
  }
  // The copied line of row `n`.
  static std::string Line(Integer n) {
    return "\"" + U8(ZtIdWalkID(n)) + "\"\t\"Platba " + std::to_string(n) + "\"\r\n";
  }

  std::unique_ptr<TZtIdWalkRows> Data;
  vcl::TDataSource Source;
  std::unique_ptr<vcl::TForm, TZtIdWalkFormFree> Form;
  TZtIdWalkGrid* Grid = nullptr;
};

// Both variants copy the selected rows in data-set order, found by ID; a
// row the data set cannot find gives no line; the selection, the record
// and the left column come back. Without a selection only the current
// row is copied and nothing is selected afterwards.
TEST_F(ZtDBGridIdWalk, TheCopyFindsTheSelectedRowsByIDInDataOrderAndRestoresTheGrid) {
  for (const bool sequenced : {true, false}) {
    SCOPED_TRACE(sequenced ? "sequenced" : "not sequenced");
    Data->Sequenced = sequenced;
    ASSERT_EQ(Grid->IsDataSetSequenced(), sequenced);
    Grid->UnselectAll();
    Select({6, 2, 4});
    Data->Vanished = {ZtIdWalkID(4)};
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(7)));
    Grid->SetLeftCol(2);
    const Integer left = Grid->LeftCol();
    Data->Seeks = 0;
    Grid->SaveDataToClipboard(false, 0);
    EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "Label ID\tLabel NAZOV\r\n" + Line(2) + Line(6));
    EXPECT_GE(Data->Seeks, 3) << "every row reached by its ID";
    EXPECT_EQ(Marked(), (std::vector<Integer>{2, 4, 6})) << "chosen again by ID";
    ExpectRestored(7, left);

    Data->Vanished.clear();
    Grid->UnselectAll();
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(3)));
    Grid->SaveDataToClipboard(false, 0);
    EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "Label ID\tLabel NAZOV\r\n" + Line(3));
    EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
    ExpectRestored(3, left);
  }
}

// A row that fails midway: the clipboard keeps what it had, the error
// reaches the caller, and the grid is restored as after a walk that ends.
// The question over the limit answered No changes nothing.
TEST_F(ZtDBGridIdWalk, AFailedOrRefusedCopyLeavesTheClipboardAndRestoresTheGrid) {
  for (const bool sequenced : {true, false}) {
    SCOPED_TRACE(sequenced ? "sequenced" : "not sequenced");
    Data->Sequenced = sequenced;
    Grid->UnselectAll();
    Select({5, 1, 3});
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(8)));
    vcl::Clipboard()->SetAsText(u"before");
    Data->FailOn = ZtIdWalkID(3);
    EXPECT_THROW(Grid->SaveDataToClipboard(false, 0), Exception);
    Data->FailOn.clear();
    EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "before");
    EXPECT_EQ(Marked(), (std::vector<Integer>{1, 3, 5}));
    ExpectRestored(8, Grid->LeftCol());

    std::vector<String> asked;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      asked.push_back(r.Text);
      return Integer(vcl::mrNo);
    });
    Grid->SaveDataToClipboard(true, 2);
    ZtSetMessageBoxHook(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(U8(asked[0]).find("Je označených 3 záznamov."), std::string::npos);
    EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "before");
    EXPECT_EQ(Marked(), (std::vector<Integer>{1, 3, 5}));
  }
}

// The long operations tell the profiler where they start and end, also
// when they fail.
TEST_F(ZtDBGridIdWalk, LongOperationsAreProfiledAlsoWhenTheyFail) {
  TZtIdWalkLauncher launcher;
  auto* profiler = rtl::NewObject<TZtIdWalkProfiler>();
  Grid->Profiler = IPtr<IZtProfiler>(static_cast<IZtProfiler*>(profiler));
  Select({3});
  Data->FailOn = ZtIdWalkID(3);
  EXPECT_THROW(Grid->SaveDataToClipboard(false, 0), Exception);
  Data->FailOn.clear();
  Data->Sequenced = false;
  Grid->ExportData(false, 0);
  Word down = vcl::VK_DOWN;
  Grid->KeyDown(down, {});
  // The grid's class name; the selection chosen again is profiled inside.
  const std::string g = "TZtIdWalkGrid";
  // The filter handler sends the selection through the cursor walk.
  const std::string walk = ">SelectRowsInCommonDataSet", walked = "<SelectRowsInCommonDataSet";
  EXPECT_EQ(profiler->Calls,
            (std::vector<std::string>{g + ">SaveDataToClipboard", g + ">SelectRows", g + walk, g + walked,
                                      g + "<SelectRows", g + "<SaveDataToClipboard", g + ">ExportData",
                                      g + ">ExportDataNotSequenced", g + ">SelectRows", g + walk, g + walked,
                                      g + "<SelectRows", g + "<ExportDataNotSequenced", g + "<ExportData",
                                      g + ">KeyDown", g + "<KeyDown"}));
}

// The selection walk over the cursor, the bookmarks in data order and the
// copy by bookmarks tell the profiler where they start and end, also when
// they fail.
TEST_F(ZtDBGridIdWalk, TheCursorWalksAreProfiledAlsoWhenTheyFail) {
  // Refuses the data set's moves once armed.
  struct TScrollFault : rtl::TObject {
    bool Armed = false;
    void Scrolled(vcl::TDataSet*) {
      if (Armed) throw Exception(u"scroll refused");
    }
  } fault;
  Data->AfterScroll = rtl::MethodOf<&TScrollFault::Scrolled>(&fault);
  auto* profiler = rtl::NewObject<TZtIdWalkProfiler>();
  Grid->Profiler = IPtr<IZtProfiler>(static_cast<IZtProfiler*>(profiler));
  const IPtr<IZtBookmarkList> bookmarks = CFxSpecializedCollectionsFactory::NewBookmarkList();
  const std::string g = "TZtIdWalkGrid";
  const std::vector<std::string> selectAll{g + ">SelectRows", g + ">SelectRowsInCommonDataSet",
                                           g + "<SelectRowsInCommonDataSet", g + "<SelectRows"};
  const std::vector<std::string> sorted{g + ">FillSortedListFromSelectedRows", g + "<FillSortedListFromSelectedRows"};
  const std::vector<std::string> copy{g + ">SaveDataToClipboard2", g + "<SaveDataToClipboard2"};
  struct TCase {
    const char* What;
    std::function<void()> Run;
    bool Fails;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      // The fixture's filter handler sends the selection through the cursor.
      {"select all", [&] { Grid->SelectAll(); }, false, selectAll},
      {"select all, a move refused",
       [&] {
         fault.Armed = true;
         Grid->SelectAll();
       },
       true, selectAll},
      {"bookmarks in data order", [&] { Grid->FillSortedListFromSelectedRows(bookmarks.get()); }, false, sorted},
      {"bookmarks without a list", [&] { Grid->FillSortedListFromSelectedRows(static_cast<IZtBookmarkList*>(nullptr)); },
       true, sorted},
      {"copy by bookmarks", [&] { Grid->SaveDataToClipboard2(false, 0); }, false, copy},
      {"copy by bookmarks, a text unreadable",
       [&] {
         Data->FailText = ZtIdWalkID(3);
         Grid->SaveDataToClipboard2(false, 0);
       },
       true, copy},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Grid->UnselectAll();
    Select({3});
    profiler->Calls.clear();
    if (c.Fails)
      EXPECT_ANY_THROW(c.Run());
    else
      EXPECT_NO_THROW(c.Run());
    fault.Armed = false;
    Data->FailText.clear();
    EXPECT_EQ(profiler->Calls, c.Calls);
  }
  EXPECT_EQ(bookmarks->GetCount(), 1);
  Data->AfterScroll = {};
}

// The text rows into a list: one item with the title line (or without,
// heading 0), the column names alone (heading 2, no row read), and the
// rows selected again on request, the current one too.
TEST_F(ZtDBGridIdWalk, TheTextRowsGoIntoAListWithOrWithoutTheirTitleOrAsNamesAlone) {
  std::unique_ptr<rtl::TStringList> out(new rtl::TStringList());
  out->Add(u"old");
  Select({8, 2});
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(5)));
  Grid->SaveDataToStrings(false, 1, false, true, 0, out.get());
  ASSERT_EQ(out->Count(), 1);
  EXPECT_EQ(U8(out->Strings(0)), "Label ID\tLabel NAZOV\r\n" + Line(2) + Line(8));
  EXPECT_EQ(Marked(), (std::vector<Integer>{2, 8}));

  Grid->SaveDataToStrings(false, 0, false, false, 0, out.get());
  ASSERT_EQ(out->Count(), 1);
  EXPECT_EQ(U8(out->Strings(0)), Line(2) + Line(8));

  Data->Seeks = 0;
  Grid->SaveDataToStrings(false, 2, false, true, 0, out.get());
  EXPECT_EQ(out->CommaText(), u"ID,NAZOV") << "the names, not the titles";
  EXPECT_EQ(Data->Seeks, 0) << "no row is read";

  Grid->UnselectAll();
  Grid->SaveDataToStrings(false, 1, true, false, 0, out.get());
  EXPECT_EQ(U8(out->Strings(0)), "Label ID\tLabel NAZOV\r\n" + Line(5));
  EXPECT_EQ(Marked(), (std::vector<Integer>{5})) << "the current row becomes selected";
  ExpectRestored(5, Grid->LeftCol());

  Grid->SaveDataToStrings(false, 1, false, false, 0, nullptr);  // nothing to fill: nothing happens
}

// Rows chosen by parameters: none given selects all, an empty list none;
// a first member that is no ID refuses and leaves the selection alone.
TEST_F(ZtDBGridIdWalk, RowsAreChosenByIDParameters) {
  TZtParameters none;
  EXPECT_EQ(Grid->SelectRowsFromParams(&none), 0);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  TZtParameters ids;
  ids.NewFromDataType(dtString, u"")->SetAsString(u"platba0007");
  ids.NewFromDataType(dtString, u"")->SetAsString(ZtIdWalkID(1));
  ids.NewFromDataType(dtString, u"")->SetAsString(u"PLATBA0099");
  EXPECT_EQ(Grid->SelectRowsFromParams(&ids), 2) << "letter case aside; an unknown ID is left out";
  EXPECT_EQ(Marked(), (std::vector<Integer>{1, 7}));
  TZtParameters numbers;
  numbers.NewFromDataType(dtInteger, u"")->SetAsInteger(3);
  EXPECT_THROW(Grid->SelectRowsFromParams(&numbers), ZtError);
  EXPECT_EQ(Marked(), (std::vector<Integer>{1, 7}));
  EXPECT_EQ(Grid->SelectRowsFromParams(nullptr), 8);
}

// Without a filter handler the rows of a sequenced framework data set are
// selected from its collection: the record stays current and nothing
// scrolls; rows already selected stay. With a handler the cursor walks the
// rows and comes back. Either way the grid announces one change.
TEST_F(ZtDBGridIdWalk, SelectingRowsOfASequencedDataSetLeavesItsCursorAlone) {
  struct TWatch : rtl::TObject {
    Integer Scrolls = 0;
    Integer Changes = 0;
    void Scrolled(vcl::TDataSet*) { ++Scrolls; }
    void Changed(TObject*, rtl::TStrings*) { ++Changes; }
  } watch;
  Data->AfterScroll = rtl::MethodOf<&TWatch::Scrolled>(&watch);
  Grid->AfterSelectionChanged = rtl::MethodOf<&TWatch::Changed>(&watch);
  const auto handler = Data->OnFilterRecord();
  struct TCase {
    const char* What;
    bool Handler;
    std::vector<Integer> Before;
    String Rows;
    std::vector<Integer> Marked;
  };
  const TCase cases[] = {
      {"all rows", false, {}, u"", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"all rows, some selected", false, {7, 2}, u"", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"by ID, letter case aside, an unknown one left out",
       false,
       {8},
       u"platba0006;" + ZtIdWalkID(2) + u";PLATBA0099",
       {2, 6, 8}},
      {"all rows through the cursor", true, {}, u"", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"by ID through the cursor", true, {}, ZtIdWalkID(4) + u";" + ZtIdWalkID(1), {1, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Data->SetOnFilterRecord(c.Handler ? handler : vcl::TFilterRecordEvent{});
    Grid->UnselectAll();
    for (const Integer row : c.Before) Select({row});
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(5)));
    watch.Scrolls = 0;
    watch.Changes = 0;
    EXPECT_EQ(Grid->SelectRows(c.Rows), Integer(c.Marked.size()));
    EXPECT_EQ(Data->ID(), ZtIdWalkID(5)) << "the record stays current";
    if (c.Handler)
      EXPECT_GT(watch.Scrolls, 0) << "the cursor walks";
    else
      EXPECT_EQ(watch.Scrolls, 0) << "nothing scrolls";
    EXPECT_EQ(watch.Changes, 1);
    EXPECT_EQ(Marked(), c.Marked);
  }
  Data->SetOnFilterRecord(handler);
  Grid->AfterSelectionChanged = {};
  Data->AfterScroll = {};
}

// The selection read out and unselected by ID: members naming no row are
// left out, a bookmark of a row gone has no ID, and a paging data set
// hands out no data items.
TEST_F(ZtDBGridIdWalk, TheSelectionIsReadOutAndUnselectedByID) {
  Select({5, 2});
  std::vector<String> ids;
  const IPtr<IZtValueList> values = Grid->GetSelectedIDs();
  for (Integer i = 0; i < values->Count(); ++i) ids.push_back(values->GetItem(i)->AsString());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<String>{ZtIdWalkID(2), ZtIdWalkID(5)}));
  TZtParameters param;
  Grid->SelectedToParam(&param);
  ASSERT_EQ(param.Count(), 2);
  EXPECT_EQ(param.GetParam(0)->DataType(), dtString);
  Grid->UnselectAll();
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(7)));
  ASSERT_EQ(Grid->GetSelectedIDs()->Count(), 1);
  EXPECT_EQ(Grid->GetSelectedIDs()->GetItem(0)->AsString(), ZtIdWalkID(7)) << "the current row";

  Select({1, 2, 3, 4, 5});
  TZtParameters none;
  EXPECT_EQ(Grid->UnSelectRows(&none), 0);
  EXPECT_EQ(Marked(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  TZtParameters some;
  for (const Integer row : {4, 2, 9}) some.NewFromDataType(dtString, u"")->SetAsString(ZtIdWalkID(row));
  EXPECT_EQ(Grid->UnSelectRows(&some), 3);
  EXPECT_EQ(Marked(), (std::vector<Integer>{1, 3, 5}));

  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(3)));
  const TBookmark third = Data->GetBookmark();
  EXPECT_EQ(Grid->GetID(third), ZtIdWalkID(3));
  EXPECT_EQ(Grid->DataItem(third), Data->CurrentItem());
  Data->Delete();
  EXPECT_EQ(Grid->GetID(third), u"") << "a row gone";
  EXPECT_EQ(Grid->DataItem(third), nullptr);
  Data->Pages = true;
  EXPECT_THROW(Grid->DataItem(Data->GetBookmark()), ZtError);
  Data->Pages = false;
}

// A grid that finds the connection to the application server lost while
// it paints says so once and paints no more.
TEST_F(ZtDBGridIdWalk, AGridPaintsNoMoreOnceTheServerConnectionIsLost) {
  // The host's drawing of a cell, which finds the connection lost.
  struct TCellDrawing : rtl::TObject {
    bool Disconnected = false;
    Integer Cells = 0;
    void Draw(TObject*, const TRect&, Integer, TColumn*, TGridDrawState) {
      ++Cells;
      if (Disconnected) throw ETCPDisconnected(u"connection lost");
    }
  } drawing;
  Grid->OnDrawColumnCell = rtl::MethodOf<&TCellDrawing::Draw>(&drawing);
  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  const auto paint = [&] {
    try {
      Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
    } catch (const ETCPDisconnected&) {
    }
  };
  paint();
  EXPECT_GT(drawing.Cells, 0) << "the cells are painted";
  drawing.Disconnected = true;
  paint();
  drawing.Cells = 0;
  paint();
  EXPECT_EQ(drawing.Cells, 0) << "nothing painted";
  Grid->OnDrawColumnCell = {};
}

// A data set that selects rows itself is asked to, not walked; it is put
// back where it was.
TEST_F(ZtDBGridIdWalk, ADataSetThatSelectsRowsItselfIsAskedTo) {
  Data->Sequenced = false;
  Data->Selects = true;
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(6)));
  EXPECT_EQ(Grid->SelectRows(ZtIdWalkID(2) + u";" + ZtIdWalkID(4)), 2);
  EXPECT_EQ(Marked(), (std::vector<Integer>{2, 4}));
  EXPECT_EQ(Data->ID(), ZtIdWalkID(6)) << "the data set back where it was";
  Grid->InvertSelectedRows();
  EXPECT_EQ(Marked(), (std::vector<Integer>{1, 3, 5, 6, 7, 8}));
  Grid->SelectAll();
  EXPECT_EQ(Grid->SelectedRows()->Count(), 8);
  EXPECT_EQ(Data->Selections,
            (std::vector<String>{ZtIdWalkID(2) + u"," + ZtIdWalkID(4), u"(invert)", u"(all)"}));
  Data->Selects = false;
}

// The selected rows handed to the host in its kinds of list: in the
// selection's order or the data set's, the current row standing in for an
// empty selection where asked; a paging data set has no data items.
TEST_F(ZtDBGridIdWalk, TheSelectedRowsGoIntoTheHostsKindsOfList) {
  const auto row = [](const String& id) { return rtl::StrToInt(id.substr(6)); };
  const auto rows = [&](IZtDataItemList* items) {
    std::vector<Integer> out;
    for (Integer i = 0; i < items->GetCount(); ++i) out.push_back(row(items->GetItem(i)->GetID()));
    return out;
  };
  const auto sorted = [](std::vector<Integer> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  Select({5, 2, 7});
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(4)));
  const IPtr<IZtDataItemList> items = CFxDataItemListFactory::New();
  Grid->FillSortedListFromSelectedRows(items.get());
  EXPECT_EQ(rows(items.get()), (std::vector<Integer>{2, 5, 7})) << "data-set order";
  Grid->FillListFromSelectedRows(items.get(), true);
  EXPECT_EQ(sorted(rows(items.get())), (std::vector<Integer>{2, 5, 7}));
  EXPECT_EQ(rows(Grid->GetSelectedOrCurrentRows(false).get()), (std::vector<Integer>{2, 5, 7}));
  EXPECT_EQ(rows(Grid->GetSelectedOrCurrentRows(true).get()), (std::vector<Integer>{4}));
  Grid->FillListFromCurrentRow(items.get());
  EXPECT_EQ(rows(items.get()), (std::vector<Integer>{4}));

  std::unique_ptr<rtl::TStringList> strings(new rtl::TStringList());
  Grid->FillSortedListFromSelectedRows(strings.get());
  EXPECT_EQ(strings->CommaText(), ZtIdWalkID(2) + u"," + ZtIdWalkID(5) + u"," + ZtIdWalkID(7));
  const IPtr<IZtList<String>> ids = CFxCollectionsFactory<String>::NewList();
  Grid->FillListFromSelectedRows(ids.get(), false);
  std::vector<Integer> fromIds;
  for (Integer i = 0; i < ids->GetCount(); ++i) fromIds.push_back(row(ids->GetItem(i)));
  EXPECT_EQ(sorted(fromIds), (std::vector<Integer>{2, 5, 7}));
  const IPtr<IZtHashSet<String>> set = CFxHashSetFactory<String>::New(0);
  Grid->FillListFromSelectedRows(set.get(), false);
  EXPECT_EQ(set->GetCount(), 3);
  String joined;
  Grid->FillStringFromSelectedRows(joined, false);
  EXPECT_EQ(std::count(joined.begin(), joined.end(), u';'), 2) << U8(joined);
  EXPECT_NE(joined.back(), u';');
  const IPtr<IZtBookmarkList> bookmarks = CFxSpecializedCollectionsFactory::NewBookmarkList();
  Grid->FillSortedListFromSelectedRows(bookmarks.get());
  ASSERT_EQ(bookmarks->GetCount(), 3);
  EXPECT_EQ(Grid->GetID(*bookmarks->GetItem(0)), ZtIdWalkID(2));
  EXPECT_EQ(Grid->GetID(*bookmarks->GetItem(2)), ZtIdWalkID(7));
  rtl::TList pointers;
  Grid->FillSortedListFromSelectedRows(&pointers);
  ASSERT_EQ(pointers.Count(), 3);
  EXPECT_EQ(static_cast<TZtDataItem*>(pointers.Items(1))->GetID(), ZtIdWalkID(5));

  Grid->UnselectAll();
  Grid->FillStringFromSelectedRows(joined, false);
  EXPECT_EQ(joined, u"");
  Grid->FillStringFromSelectedRows(joined, true);
  EXPECT_EQ(joined, ZtIdWalkID(4)) << "the current row";
  Grid->FillListFromSelectedRows(items.get(), false);
  EXPECT_EQ(items->GetCount(), 0);

  Data->Pages = true;
  try {
    Grid->FillListFromSelectedRows(items.get(), true);
    ADD_FAILURE() << "a paging data set has no data items";
  } catch (const rtl::ENotSupportedException& e) {
    EXPECT_EQ(U8(e.Message()), "Method FillListFromSelectedRows is not supported on PagingDataSet");
  }
  Data->Pages = false;
}

// A data set that is not sequenced by itself is walked by record number
// unless it filters its records or pages them in; the record-count panel
// hears that it pages.
TEST_F(ZtDBGridIdWalk, APagingDataSetIsNeverWalkedByRecordNumber) {
  Data->Sequenced = false;
  EXPECT_FALSE(Grid->IsDataSetSequenced()) << "a filter handler";
  Data->SetOnFilterRecord({});
  EXPECT_TRUE(Grid->IsDataSetSequenced());
  auto* panel = new TZtInfoGridPanel(Form.get());
  panel->SetParent(Form.get());
  Grid->SetInfoGridPanel(panel);
  EXPECT_FALSE(panel->OnIsPagingDataSet());
  // A paging position alone, without the paging mark: the data set's own
  // count and record number.
  Data->Positions = true;
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(3)));
  EXPECT_EQ(panel->OnRecordCount(), 8);
  EXPECT_EQ(panel->OnRecordPosition(), 3);
  Data->Positions = false;
  Data->Pages = true;
  EXPECT_FALSE(Grid->IsDataSetSequenced());
  EXPECT_TRUE(panel->OnIsPagingDataSet()) << "the record-count panel is told";
  EXPECT_EQ(panel->OnRecordCount(), 1234) << "the count the data set knows";
  EXPECT_EQ(panel->OnRecordPosition(), 17);
  Data->Sequenced = true;
  EXPECT_TRUE(Grid->IsDataSetSequenced()) << "the data set's own answer first";
  Data->Pages = false;
}

// The export of a data set that narrows itself to IDs, in the variant
// that is not sequenced: the data set is given the selected IDs in data
// order and read whole, gets its own parameters back and reads its rows
// again; the selection and the record come back by ID. Without that
// ability, and sequenced, the rows are sought by ID.
TEST_F(ZtDBGridIdWalk, TheExportReadsANarrowedDataSetWholeOrSeeksEachID) {
  TZtIdWalkLauncher launcher;
  struct TCase {
    bool Sequenced, Narrows;
    std::vector<String> Narrowings;
  };
  for (const TCase& c : {TCase{false, true, {ZtIdWalkID(2) + u"," + ZtIdWalkID(5)}}, TCase{false, false, {}}, TCase{true, true, {}}}) {
    SCOPED_TRACE(std::string(c.Sequenced ? "sequenced" : "not sequenced") + (c.Narrows ? ", narrows" : ""));
    Data->Sequenced = c.Sequenced;
    Data->Narrows = c.Narrows;
    Data->Narrowings.clear();
    Grid->UnselectAll();
    Select({5, 2});
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(6)));
    Data->Seeks = 0;
    launcher.Opened.clear();
    Grid->ExportData(false, 0);
    EXPECT_EQ(Data->Narrowings, c.Narrowings);
    EXPECT_EQ(Data->Seeks > 1, !c.Narrows || c.Sequenced) << "sought by ID";
    EXPECT_EQ(Data->RecordCount(), 8) << "every row back";
    EXPECT_EQ(Data->DataParams()->ParamByName(SZtAllowedStringsParam), nullptr) << "its own filter back";
    EXPECT_EQ(Marked(), (std::vector<Integer>{2, 5}));
    ExpectRestored(6, Grid->LeftCol());
    ASSERT_EQ(launcher.Opened.size(), 1u);
    const std::string cells = zttest::SheetCells(launcher.Opened[0]);
    if (cells.empty()) continue;  // no openpyxl: the rest was checked
    EXPECT_NE(cells.find("A2|str|'PLATBA0002'|@|\nB2|str|'Platba 2'|@|\nA3|str|'PLATBA0005'|@|\nB3|str|'Platba 5'|@|\n"),
              std::string::npos)
        << cells;
    EXPECT_EQ(cells.find("A4|"), std::string::npos) << cells;
  }
}

// A row that fails midway through the narrowed export: the error reaches
// the caller, nothing is opened, and the data set has its own filter and
// all its rows back. The grid is let go also when the data set then cannot
// find its record again.
TEST_F(ZtDBGridIdWalk, AFailedNarrowedExportPutsTheDataSetsFilterBack) {
  Data->Sequenced = false;
  Data->Narrows = true;
  for (const bool recordLost : {false, true}) {
    SCOPED_TRACE(recordLost ? "the record not found again" : "the record found again");
    TZtIdWalkLauncher launcher;
    Data->Narrowings.clear();
    Grid->UnselectAll();
    Select({3, 4});
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(1)));
    const Integer left = Grid->LeftCol();
    Data->FailText = ZtIdWalkID(4);
    if (recordLost) Data->FailOn = ZtIdWalkID(1);
    String error;
    try {
      Grid->ExportData(false, 0);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(U8(error), "text unreadable") << "the walk's own error";
    Data->FailText.clear();
    Data->FailOn.clear();
    EXPECT_EQ(Data->Narrowings, (std::vector<String>{ZtIdWalkID(3) + u"," + ZtIdWalkID(4)}));
    EXPECT_TRUE(launcher.Opened.empty()) << "nothing written after a failure";
    EXPECT_EQ(Data->DataParams()->ParamByName(SZtAllowedStringsParam), nullptr) << "its own filter back";
    EXPECT_EQ(Data->RecordCount(), 8);
    EXPECT_EQ(Marked(), (std::vector<Integer>{3, 4}));
    if (!recordLost) {
      EXPECT_EQ(Data->ID(), ZtIdWalkID(1)) << "the record";
    }
    EXPECT_EQ(Grid->LeftCol(), left) << "the left column";
    EXPECT_EQ(Grid->DataSource(), &Source);
    EXPECT_FALSE(Grid->UpdatesLocked());
  }
}

// A copy whose rows cannot be chosen again afterwards still puts the data
// set back on its record and lets the grid go; that failure is told, unless
// the walk failed first: then the walk's own error is.
TEST_F(ZtDBGridIdWalk, ACopyWhoseRowsCannotBeChosenAgainStillPutsTheRecordBack) {
  Data->Sequenced = false;
  Data->Selects = true;
  const struct {
    const char16_t* FailText;
    const char* Error;
  } cases[] = {{u"", "marks unreadable"}, {u"PLATBA0005", "text unreadable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    Grid->UnselectAll();
    Select({2, 5});
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(7)));
    vcl::Clipboard()->SetAsText(u"before");
    Data->FailText = c.FailText;
    Data->FailSelecting = true;
    String error;
    try {
      Grid->SaveDataToClipboard(false, 0);
    } catch (const Exception& e) {
      error = e.Message();
    }
    Data->FailSelecting = false;
    Data->FailText.clear();
    EXPECT_EQ(U8(error), c.Error);
    EXPECT_EQ(Data->ID(), ZtIdWalkID(7)) << "the record";
    EXPECT_EQ(Grid->DataSource(), &Source);
    EXPECT_FALSE(Grid->UpdatesLocked());
  }
  Data->Selects = false;
}

// The bulk delete asks the data set's objections through the grid: No
// keeps the row, also one the data set refuses, Yes deletes it; the rows
// kept are no errors, and the data set's question hook is let go after.
// The data set's own objection handler, which the bulk delete sets aside.
struct TZtIdWalkOwnValidate : rtl::TObject {
  Integer Calls = 0;
  void Validate(TZtDataDataSet*, const String&, bool&) { ++Calls; }
};

TEST_F(ZtDBGridIdWalk, TheBulkDeleteAsksTheDataSetsObjectionsAndKeepsWhatTheUserKeeps) {
  TZtIdWalkOwnValidate own;
  Data->OnValidateDelete = rtl::MethodOf<&TZtIdWalkOwnValidate::Validate>(&own);
  Select({2, 3, 4, 5});
  const auto object = [&](Integer row, bool canDelete, const char16_t* msg) {
    dstest::TRowItem* item = Data->Row(row - 1);
    item->DeleteOk = false;
    item->CanDelete = canDelete;
    item->DeleteMessage = msg;
  };
  object(3, true, u"Platba je zaúčtovaná.");
  object(4, false, u"Platba je odoslaná.");
  object(5, true, u"Platba je spárovaná.");
  // The rows go in the selection's order: each question is answered by
  // its text.
  std::vector<std::string> questions;
  std::vector<String> messages;
  ZtSetShowModalHook([&](TObject* form, TObject*) -> Integer {
    auto* confirm = dynamic_cast<TZtConfirmationMessageForm*>(form);
    if (!confirm) return vcl::mrCancel;
    const std::string text = U8(confirm->MessageLabel()->Caption());
    questions.push_back(U8(confirm->Caption()) + "|" + text);
    return text.find("spárovaná") != std::string::npos ? vcl::mrYes : vcl::mrNo;
  });
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    messages.push_back(r.Text);
    return Integer(vcl::mrYes);
  });
  Grid->DoDelete();
  ZtSetShowModalHook(nullptr);
  ZtSetMessageBoxHook(nullptr);
  std::sort(questions.begin(), questions.end());
  const std::string title = U8(ZtApplicationTitle()) + " |";
  EXPECT_EQ(questions, (std::vector<std::string>{
                           title + "Platba je odoslaná.\r\nChcete záznam napriek tomu zmazať?",
                           title + "Platba je spárovaná.\r\nChcete záznam napriek tomu zmazať?",
                           title + "Platba je zaúčtovaná.\r\nChcete záznam napriek tomu zmazať?"}));
  ASSERT_EQ(messages.size(), 2u) << "the bulk question and the result, no errors";
  EXPECT_EQ(U8(messages[1]), "Počet zmazaných záznamov: 2");
  std::vector<Integer> left;
  for (Integer i = 0; i < Data->RecordCount(); ++i) left.push_back(rtl::StrToInt(Data->Row(i)->GetID().substr(6)));
  EXPECT_EQ(left, (std::vector<Integer>{1, 3, 4, 6, 7, 8})) << "rows 2 and 5 deleted";
  // The data set's own handler was not asked, and is its handler again.
  EXPECT_EQ(own.Calls, 0);
  ASSERT_TRUE(bool(Data->OnValidateDelete));
  bool perform = true;
  Data->OnValidateDelete(Data.get(), u"", perform);
  EXPECT_EQ(own.Calls, 1);
  Data->OnValidateDelete = {};
}

// A row of the grid below the data set's last record (while the grid's
// rows catch up with a data set that shrank) has no indicator and is not
// selected; painting it raises nothing.
TEST_F(ZtDBGridIdWalk, RowsBelowTheLastRecordHaveNoIndicator) {
  Select({2});
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(1)));
  const TRect rect;
  Integer kind = 9;
  const Integer top = Grid->TitleOffset() + Grid->DataLink()->ActiveRecord();
  Grid->GetRowIndicator(top, rect, kind);
  EXPECT_EQ(kind, 0) << "the current row";
  Grid->GetRowIndicator(top + 1, rect, kind);
  EXPECT_EQ(kind, 3) << "a selected row";
  EXPECT_NO_THROW(Grid->GetRowIndicator(Grid->TitleOffset() + 20, rect, kind));
  EXPECT_EQ(kind, -1);
  EXPECT_TRUE(Grid->IsRecordSelected(1));
  bool selected = true;
  EXPECT_NO_THROW(selected = Grid->IsRecordSelected(20));
  EXPECT_FALSE(selected);
}

// The host's list of the selected rows' bookmarks comes in data-set order
// and leaves the data set on its record, in both variants.
TEST_F(ZtDBGridIdWalk, TheSortedBookmarksOfTheSelectionLeaveTheRecordWhereItIs) {
  for (const bool sequenced : {true, false}) {
    SCOPED_TRACE(sequenced ? "sequenced" : "not sequenced");
    Data->Sequenced = sequenced;
    ASSERT_EQ(Grid->IsDataSetSequenced(), sequenced);
    Grid->UnselectAll();
    Select({5, 2, 7});
    ASSERT_TRUE(Data->SeekID(ZtIdWalkID(4)));
    const IPtr<IZtBookmarkList> bookmarks = CFxSpecializedCollectionsFactory::NewBookmarkList();
    Grid->FillSortedListFromSelectedRows(bookmarks.get());
    std::vector<String> ids;
    for (Integer i = 0; i < bookmarks->GetCount(); ++i) ids.push_back(Grid->GetID(*bookmarks->GetItem(i)));
    EXPECT_EQ(ids, (std::vector<String>{ZtIdWalkID(2), ZtIdWalkID(5), ZtIdWalkID(7)}));
    EXPECT_EQ(Data->ID(), ZtIdWalkID(4)) << "the record";
  }
  Data->Sequenced = true;
}

// A paging data set keeps the grid's marks itself, also the mark of a row
// it has let go of: the IDs that a change of the selection tells are those
// of the rows it still holds.
TEST_F(ZtDBGridIdWalk, TheSelectionsIDsLeaveOutARowTheDataSetLetGo) {
  struct TToldIDs : rtl::TObject {
    std::vector<String> Last;
    void Changed(TObject*, rtl::TStrings* list) {
      Last.clear();
      for (Integer i = 0; i < list->Count(); ++i) Last.push_back(list->Strings(i));
      std::sort(Last.begin(), Last.end());
    }
  } told;
  Grid->AfterSelectionChanged = rtl::MethodOf<&TToldIDs::Changed>(&told);
  Select({2, 4});
  Data->Pages = true;
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(4)));
  Data->Delete();
  ASSERT_EQ(Grid->SelectedRows()->Count(), 2) << "the data set keeps the marks";
  ASSERT_TRUE(Data->SeekID(ZtIdWalkID(6)));
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(told.Last, (std::vector<String>{ZtIdWalkID(2), ZtIdWalkID(6)}));
  Data->Pages = false;
  Grid->AfterSelectionChanged = {};
}

// The rows the grid shows stay after the copies and the export, in both
// variants: the current row is on the grid row it was, with the same rows
// around it.
TEST_F(ZtDBGridIdWalk, TheGridShowsTheSameRowsAfterTheCopiesAndTheExport) {
  TZtIdWalkRows many(60);
  many.SetOnFilterRecord(rtl::MethodOf<&TZtIdWalkRows::AcceptAll>(&many));
  many.Open();
  Source.SetDataSet(&many);
  TZtIdWalkLauncher launcher;
  std::unique_ptr<rtl::TStringList> lines(new rtl::TStringList());
  const struct {
    const char* What;
    std::function<void()> Do;
  } walks[] = {
      {"clipboard by IDs", [this] { Grid->SaveDataToClipboard(false, 0); }},
      {"clipboard by bookmarks", [this] { Grid->SaveDataToClipboard2(false, 0); }},
      {"strings", [&] { Grid->SaveDataToStrings(false, 1, false, true, 0, lines.get()); }},
      {"export", [this] { Grid->ExportData(false, 0); }},
  };
  for (const bool sequenced : {true, false}) {
    many.Sequenced = sequenced;
    for (const auto& walk : walks) {
      SCOPED_TRACE(std::string(sequenced ? "sequenced, " : "not sequenced, ") + walk.What);
      // Down to row 40, then back up to row 35: it is shown under the top.
      many.First();
      many.MoveBy(39);
      many.MoveBy(-5);
      ASSERT_EQ(many.ID(), ZtIdWalkID(35));
      const Integer row = Grid->Row();
      ASSERT_GT(row, Grid->TitleOffset()) << "not the top row";
      walk.Do();
      EXPECT_EQ(many.ID(), ZtIdWalkID(35)) << "the record";
      EXPECT_EQ(Grid->Row(), row) << "the record's row";
    }
  }
  EXPECT_EQ(launcher.Opened.size(), 2u);
  Source.SetDataSet(Data.get());
}

// A board that writes down the progress texts it is shown.
class TZtIdWalkProgressBoard : public TZtWaitWinBoard {
 public:
  void ShowItem(const TZtWaitWinItem& item) override {
    if (item.Text.find(u": ") != String::npos) Texts.push_back(U8(item.Text));
  }
  std::vector<std::string> Texts;
};

// A clock that moves 100 ms at every look at it, so that each progress
// text a walk gives reaches the board (which shows a replaced text at
// most every 50 ms).
struct TZtIdWalkHastyClock {
  std::shared_ptr<std::atomic<UInt64>> Now = std::make_shared<std::atomic<UInt64>>(1000);
  TZtIdWalkHastyClock() {
    auto now = Now;
    vcl::SetClockSource([now] { return now->fetch_add(100) + 100; }, false);
  }
  ~TZtIdWalkHastyClock() { vcl::SetClockSource(nullptr, true); }
};

// Selecting all 250 rows of a sequenced framework data set with nothing
// selected tells the progress every 100 rows: the counts 1, 101 and 201.
TEST_F(ZtDBGridIdWalk, SelectingAllRowsShowsTheProgressEveryHundredRows) {
  TZtIdWalkHastyClock clock;
  TZtIdWalkRows many(250);
  many.Open();
  Source.SetDataSet(&many);
  ASSERT_TRUE(Grid->IsDataSetSequenced());
  auto* board = rtl::NewObject<TZtIdWalkProgressBoard>();
  IPtr<IZtWaitWinBoard> held(board);
  AssignWaitWindowBoard(board);
  Grid->SelectAll();
  AssignWaitWindowBoard(nullptr);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 250);
  EXPECT_EQ(board->Texts, (std::vector<std::string>{"Označovanie záznamov v gride: 1",
                                                    "Označovanie záznamov v gride: 101",
                                                    "Označovanie záznamov v gride: 201"}));
  Source.SetDataSet(Data.get());
}

}  // namespace
