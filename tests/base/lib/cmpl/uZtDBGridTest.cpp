// The framework DB grid, headless, over a memory data set of payments: its
// columns and their identificators, the sequenced test, range selection by
// Shift and Shift+Ctrl keys with one selection notice per key, the keys that
// select and clear all, sorting by title clicks with the markers that follow
// the data set's sort, the copied text rows, and the bulk delete with its
// question.
#include "base/lib/cmpl/uZtDBGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include "TestSupport.h"
#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "adopted/zal/rx/RxMemDS.h"
#include "adopted/zal/uZALMemoryData.h"
#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/BusinessObjectStubs.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/uObjects.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/iOrderByDialog.h"
#include "base/lib/cmpl/oDummyGridColumnsManager.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtQREvResultCache.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uHelperTControl.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclMessages.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uAppContext.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZRLProcess.h"
#include "zt/zrl/iZRLGuids.h"
#include "base/lib/Core/iRepChnlACe.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "platform/styles/StyleServices.h"
#include "platform/winapi/WinShell.h"

namespace {

using namespace zt;

// CISLO 1..count, NAZOV "Platba N", SUMA N * 1000.25 shown "#,##0.00".
std::unique_ptr<TZtMemoryDataset> ZtGridPayments(Integer count) {
  return zttest::Payments(
      count, [](Integer i) { return u"Platba " + rtl::IntToStr(i); }, [](Integer i) { return i * 1000.25; });
}

struct TZtGridSelectionLog : rtl::TObject {
  Integer Notices = 0;
  void Changed(TObject*, rtl::TStrings*) { ++Notices; }
  Integer Titles = 0;
  void Title(TColumn*) { ++Titles; }
};

class ZtDBGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Data = ZtGridPayments(30);
    Source.SetDataSet(Data.get());
    Grid = zttest::GridOnForm(&Source, 640, 440, Form);
    Grid->SetMultiSelect(true);
    Grid->SetTitleButtons(true);
    Grid->AfterSelectionChanged = rtl::MethodOf<&TZtGridSelectionLog::Changed>(&Log);
    Grid->OnTitleClick = rtl::MethodOf<&TZtGridSelectionLog::Title>(&Log);
    Form->Show();
    vcl::Application->ProcessMessages();
    Grid->SetFocus();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::UseHeadlessBackend();
  }
  void Key(Word key, vcl::TShiftState shift = {}) { Grid->KeyDown(key, shift); }
  // The selected records' numbers, ascending.
  std::vector<Integer> Selected() {
    std::vector<Integer> out;
    const TBookmark here = Data->GetBookmark();
    for (const TBookmark& b : *Grid->SelectedRows()) {
      Data->GotoBookmark(b);
      out.push_back(Data->FieldByName(u"CISLO")->AsInteger());
    }
    Data->GotoBookmark(here);
    std::sort(out.begin(), out.end());
    return out;
  }
  Integer Current() { return Data->FieldByName(u"CISLO")->AsInteger(); }
  // A left click on the title of data column `col` (pressed there,
  // released over `releaseCol`).
  void ClickTitle(Integer col, Integer releaseCol = -1) {
    if (releaseCol < 0) releaseCol = col;
    const TRect down = Grid->CellRect(col + 1, 0), up = Grid->CellRect(releaseCol + 1, 0);
    Grid->Perform(vcl::WM_LBUTTONDOWN, vcl::MK_LBUTTON, vcl::MakeLParam(Word(down.Left + 8), Word(down.Top + 8)));
    Grid->Perform(vcl::WM_LBUTTONUP, 0, vcl::MakeLParam(Word(up.Left + 8), Word(up.Top + 8)));
  }
  TSortMarker MarkerOf(Integer col) {
    vcl::TColor back = 0;
    TSortMarker m = smNA;
    Grid->GetBtnParams(Grid->Columns()->GetColumn(col), nullptr, back, m, false);
    return m;
  }

  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtDBGrid* Grid = nullptr;
  TZtGridSelectionLog Log;
};

TEST_F(ZtDBGrid, ANewGridItsColumnsAndTheSequencedTest) {
  TZtDBGrid fresh(nullptr);
  EXPECT_EQ(fresh.ZtOptions(), TZtDBGridOptions{zgoAllowDelete});
  EXPECT_TRUE(fresh.ShowMemorySortingMenu());
  EXPECT_EQ(fresh.MouseCell().X, -1);
  EXPECT_THROW(fresh.IsDataSetSequenced(), ZtError) << "no data source";
  EXPECT_FALSE(fresh.IsDataSetDriven());

  ASSERT_EQ(Grid->Columns()->Count(), 3);
  TZtColumn* nazov = Grid->Columns()->GetColumn(1);
  EXPECT_EQ(nazov->GetIdentificator(), u"NAZOV");
  EXPECT_TRUE(nazov->IsSystem());
  EXPECT_EQ(Grid->Columns()->GetColumnByIdentificator(u"SUMA"), Grid->Columns()->GetColumn(2));
  EXPECT_TRUE(Grid->IsDataSetSequenced());
  EXPECT_FALSE(Grid->IsDataDataSetDriven()) << "a memory data set carries no row IDs";

  TZtDBGridColumns own(nullptr, nullptr);
  TZtColumn* c = static_cast<TZtColumn*>(own.Add());
  c->Title()->SetCaption(u"A=B=C");
  EXPECT_EQ(c->GetIdentificator(), u"^A^B^C");
  c->ColExtender()->SetColumnID(u"X1");
  c->SetFieldName(u"SUMA");
  c->ColExtender()->SetActive(true);
  EXPECT_TRUE(c->FieldName().empty()) << "an active extender takes the column over";
  EXPECT_EQ(c->GetIdentificator(), u"X1");
  TZtColumn* copy = static_cast<TZtColumn*>(own.Add());
  copy->Assign(c);
  EXPECT_TRUE(copy->ColExtender()->Active());
  EXPECT_EQ(own.GetColumnByIdentificator(u"X1"), c) << "the lower index wins";
}

TEST_F(ZtDBGrid, ShiftArrowsMarkARangeAndShiftUpUnmarksTheRowLeft) {
  Key(vcl::VK_DOWN);  // record 2
  Key(vcl::VK_DOWN, vcl::TShiftState{vcl::ssShift});
  Key(vcl::VK_DOWN, vcl::TShiftState{vcl::ssShift});
  EXPECT_EQ(Current(), 4);
  EXPECT_EQ(Selected(), (std::vector<Integer>{2, 3, 4}));
  EXPECT_EQ(Log.Notices, 2) << "one notice per key press";
  Key(vcl::VK_UP, vcl::TShiftState{vcl::ssShift});
  EXPECT_EQ(Selected(), (std::vector<Integer>{2, 3}));

  // A plain move ends the gesture; Shift+End then marks from there on.
  Key(vcl::VK_DOWN);
  Key(vcl::VK_DOWN);
  EXPECT_EQ(Current(), 5);
  Key(vcl::VK_END, vcl::TShiftState{vcl::ssShift});
  EXPECT_EQ(Current(), 30);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 2 + 26);

  // Shift+Ctrl+Up toggles the row it leaves.
  Key(vcl::VK_UP, vcl::TShiftState{vcl::ssShift, vcl::ssCtrl});
  EXPECT_EQ(Current(), 29);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 27) << "record 30 unmarked";
}

TEST_F(ZtDBGrid, InsertTogglesAndMovesCtrlKeysSelectAndClearAll) {
  Key(vcl::VK_INSERT);
  Key(vcl::VK_INSERT);
  EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2}));
  EXPECT_EQ(Current(), 3);
  Key(vcl::VK_END);
  Key(vcl::VK_INSERT);
  EXPECT_EQ(Current(), 30) << "the last row toggles without moving";
  EXPECT_EQ(Grid->SelectedRows()->Count(), 3);

  const Integer before = Log.Notices;
  Key(0x41, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(Grid->SelectedRows()->Count(), 30);
  EXPECT_EQ(Log.Notices, before + 1) << "select all notices once";
  EXPECT_EQ(Current(), 30) << "the walk leaves the record where it was";
  Key(vcl::VK_DELETE, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  Key(0x41, vcl::TShiftState{vcl::ssCtrl});
  Key(0x41, vcl::TShiftState{vcl::ssShift, vcl::ssCtrl});
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);

  Grid->SetMultiSelect(false);
  Key(0x41, vcl::TShiftState{vcl::ssCtrl});
  Key(vcl::VK_INSERT);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0) << "without multi-selection the keys change nothing";
  EXPECT_EQ(Current(), 30);
}

TEST_F(ZtDBGrid, TitleClicksSortAscendingThenDescendingAndTheMarkersFollow) {
  EXPECT_EQ(MarkerOf(1), smNone) << "sortable, not sorted";
  ClickTitle(1);
  EXPECT_EQ(MarkerOf(1), smUp);
  EXPECT_EQ(MarkerOf(0), smNone);
  Data->First();
  EXPECT_EQ(U8(Data->FieldByName(u"NAZOV")->AsString()), "Platba 1");
  Data->Next();
  EXPECT_EQ(U8(Data->FieldByName(u"NAZOV")->AsString()), "Platba 10") << "text order";
  EXPECT_EQ(Log.Titles, 1);
  ClickTitle(1);
  EXPECT_EQ(MarkerOf(1), smDown);
  Data->First();
  EXPECT_EQ(U8(Data->FieldByName(u"NAZOV")->AsString()), "Platba 9");
  ClickTitle(1);
  EXPECT_EQ(MarkerOf(1), smUp) << "a third click sorts ascending again";

  ClickTitle(2, 0);
  EXPECT_EQ(MarkerOf(2), smNone) << "released over another column: no sort";
  EXPECT_EQ(Log.Titles, 4) << "but the title click is reported";

  Grid->SetDBOptions(Grid->DBOptions() + TDBGridOptions{dgDisableSorting});
  ClickTitle(2);
  EXPECT_EQ(MarkerOf(2), smNone);
  Grid->Perform(ZM_TITLEPRESS, 0, 0);
  EXPECT_EQ(MarkerOf(0), smNone) << "sorting switched off";
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgDisableSorting});
  const Integer pressed = Grid->PressedColIndex();
  Grid->Perform(ZM_TITLEPRESS, 0, 0);
  EXPECT_EQ(MarkerOf(0), smUp) << "the message clicks a title by index";
  EXPECT_EQ(Grid->PressedColIndex(), pressed) << "and puts the pressed column back";
}

TEST_F(ZtDBGrid, CopiedRowsComeInDataOrderAsTabSeparatedTextAndTheGridStays) {
  Data->Edit();
  Data->FieldByName(u"NAZOV")->SetAsString(u"Platba \"A\"");
  Data->Post();
  Data->MoveBy(4);  // record 5
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Data->First();
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Data->MoveBy(9);  // record 10, current
  bool done = false;
  const String text = Grid->DataText2(false, 0, done);
  ASSERT_TRUE(done);
  EXPECT_EQ(U8(text),
            "CISLO\tNAZOV\tSUMA\r\n"
            "1\t\"Platba \"\"A\"\"\"\t1000" + U8(String(1, rtl::FormatSettings.DecimalSeparator)) + "25\r\n"
            "5\t\"Platba 5\"\t5001" + U8(String(1, rtl::FormatSettings.DecimalSeparator)) + "25\r\n");
  EXPECT_EQ(Current(), 10) << "the record stays";
  EXPECT_EQ(Selected(), (std::vector<Integer>{1, 5})) << "the selection stays";
  EXPECT_EQ(Grid->DataSource(), &Source);

  Grid->UnselectAll();
  const String one = Grid->DataText2(false, 0, done);
  EXPECT_EQ(U8(one).substr(U8(one).find("\r\n") + 2, 3), "10\t") << "without a selection the current row";
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  Grid->SaveDataToClipboard2(false, 0);
  EXPECT_EQ(vcl::Clipboard()->AsText(), one);
}

// Hides the records whose number is in Hidden.
// A scroll handler of the data set that fails once it is armed, as one
// that refreshes a detail over a lost connection would.
struct TZtGridFailingScroll : rtl::TObject {
  bool Armed = false;
  Integer Failures = 0;
  // From this failure on the connection is lost (0: never).
  Integer LostFrom = 0;
  void Scrolled(vcl::TDataSet*) {
    if (!Armed) return;
    ++Failures;
    if (LostFrom > 0 && Failures >= LostFrom) throw ETCPDisconnected(u"connection lost");
    throw Exception(u"detail unreadable " + rtl::IntToStr(Failures));
  }
};

// A copy whose data set fails to move, also back to its record, still lets
// the grid go: data source, selection, left column back, no update lock;
// the error told is the first one, unless going back finds the connection
// lost, which always reaches the caller.
TEST_F(ZtDBGrid, ACopyWhoseDataSetCannotMoveStillLetsTheGridGo) {
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Data->MoveBy(4);  // record 5
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Data->MoveBy(5);  // record 10, current
  const Integer left = Grid->LeftCol();
  for (const auto& [lostFrom, told] : {std::pair<Integer, const char*>{0, "detail unreadable 1"}, {2, "connection lost"}}) {
    SCOPED_TRACE(told);
    TZtGridFailingScroll scroll;
    scroll.LostFrom = lostFrom;
    Data->AfterScroll = rtl::MethodOf<&TZtGridFailingScroll::Scrolled>(&scroll);
    vcl::Clipboard()->SetAsText(u"before");
    scroll.Armed = true;
    String error;
    bool lost = false;
    try {
      Grid->SaveDataToClipboard2(false, 0);
    } catch (const ETCPDisconnected& e) {
      lost = true;
      error = e.Message();
    } catch (const Exception& e) {
      error = e.Message();
    }
    scroll.Armed = false;
    EXPECT_EQ(U8(error), told);
    EXPECT_EQ(lost, lostFrom > 0);
    EXPECT_GT(scroll.Failures, 1) << "going back failed too";
    Data->AfterScroll = {};
    EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "before");
    EXPECT_EQ(Grid->DataSource(), &Source);
    EXPECT_FALSE(Grid->UpdatesLocked());
    EXPECT_EQ(Grid->LeftCol(), left);
    EXPECT_EQ(Selected(), (std::vector<Integer>{1, 5}));
    if (Data->FieldByName(u"CISLO")->AsInteger() != 10) Data->SetRecNo(10);
  }
}

struct TZtGridCopyFilter : rtl::TObject {
  std::vector<Integer> Hidden;
  void Filter(vcl::TDataSet* ds, bool& accept) {
    accept = std::find(Hidden.begin(), Hidden.end(), ds->FieldByName(u"CISLO")->AsInteger()) == Hidden.end();
  }
};

// The copy walks the rows in the data set's order and takes the marked
// ones: marks of rows the walk does not reach (a filter hides them) are
// dropped, the others stay. Selecting everything copies every row once, in
// order, and keeps every mark; a row deleted afterwards loses its mark.
TEST_F(ZtDBGrid, ACopyKeepsTheMarksOfTheRowsItWalked) {
  Data->MoveBy(1);
  std::vector<TBookmark> marks;
  for (Integer i = 0; i < 3; ++i) {
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    marks.push_back(Data->GetBookmark());
    Data->MoveBy(2);
  }
  ASSERT_EQ(Selected(), (std::vector<Integer>{2, 4, 6}));
  TZtGridCopyFilter filter;
  filter.Hidden = {4};
  Data->SetOnFilterRecord(rtl::MethodOf<&TZtGridCopyFilter::Filter>(&filter));
  Data->SetFiltered(true);
  ASSERT_TRUE(Grid->SelectedRows()->Find(marks[1])) << "a hidden row keeps its mark until a walk";
  bool done = false;
  const std::string text = U8(Grid->DataText2(false, 0, done));
  ASSERT_TRUE(done);
  EXPECT_EQ(text.substr(text.find("\r\n") + 2, 2), "2\t");
  EXPECT_EQ(text.find("\r\n4\t"), std::string::npos);
  EXPECT_NE(text.find("\r\n6\t"), std::string::npos);
  Data->SetFiltered(false);
  EXPECT_EQ(Selected(), (std::vector<Integer>{2, 6}));

  Grid->SelectAll();
  const std::string all = U8(Grid->DataText2(false, 0, done));
  std::vector<Integer> numbers;
  for (size_t at = all.find("\r\n"); at + 2 < all.size(); at = all.find("\r\n", at + 2))
    numbers.push_back(std::stoi(all.substr(at + 2)));
  std::vector<Integer> expected(30);
  for (Integer i = 0; i < 30; ++i) expected[size_t(i)] = i + 1;
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 30);
  Data->First();
  Data->Delete();
  EXPECT_EQ(Grid->SelectedRows()->Count(), 29) << "outside a walk the selection follows the data set";
}

// A memory data set that counts the walks of its cursor from the first row.
class TZtGridCountingMemoryDataset : public TZtMemoryDataset {
 public:
  Integer Walks = 0;

 protected:
  void InternalFirst() override {
    ++Walks;
    TZtMemoryDataset::InternalFirst();
  }
};

struct TZtGridQuietScroll : rtl::TObject {
  void Scrolled(vcl::TDataSet*) {}
};

// Selecting every row of a memory data set and copying rows from it read
// the records where they lie, without a walk of the cursor; what they give
// is what the cursor's walk gives (a scroll handler keeps a walk on the
// cursor): every kind of field read that way, empty values, rows marked in
// any order, the mark of a deleted row, a sorted data set.
TEST_F(ZtDBGrid, WalksThatReadTheRecordsGiveWhatTheCursorsWalkGives) {
  TZtGridCountingMemoryDataset kinds;
  kinds.FieldDefs()->Add(u"TEXT", vcl::ftString, 12);
  kinds.FieldDefs()->Add(u"WIDE", vcl::ftWideString, 10);
  kinds.FieldDefs()->Add(u"SMALL", vcl::ftSmallint);
  kinds.FieldDefs()->Add(u"WORD", vcl::ftWord);
  kinds.FieldDefs()->Add(u"INT", vcl::ftInteger);
  kinds.FieldDefs()->Add(u"BIG", vcl::ftLargeint);
  kinds.FieldDefs()->Add(u"REAL", vcl::ftFloat);
  kinds.FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
  kinds.FieldDefs()->Add(u"DAY", vcl::ftDate);
  kinds.FieldDefs()->Add(u"TIME", vcl::ftTime);
  kinds.FieldDefs()->Add(u"STAMP", vcl::ftDateTime);
  kinds.FieldDefs()->Add(u"MONEY", vcl::ftCurrency);
  kinds.FieldDefs()->Add(u"FLAG", vcl::ftBoolean);
  kinds.Open();
  static_cast<vcl::TNumericField*>(kinds.FieldByName(u"AMOUNT"))->SetDisplayFormat(u"#,##0.00");
  static_cast<vcl::TNumericField*>(kinds.FieldByName(u"WORD"))->SetDisplayFormat(u"0.0");
  static_cast<vcl::TBooleanField*>(kinds.FieldByName(u"FLAG"))->SetDisplayValues(u"áno;nie \"n\"");
  const rtl::Variant null = rtl::Variant::Null();
  using V = rtl::Variant;
  const auto day = [](Word y, Word m, Word d) { return V::FromDate(rtl::EncodeDate(y, m, d)); };
  const auto time = [](Word h, Word m, Word s, Word ms) { return V::FromDate(rtl::EncodeTime(h, m, s, ms)); };
  const double leap = rtl::EncodeDate(2024, 2, 29);
  const std::vector<std::vector<V>> rows = {
      {V(u"Žilina \"A\""), V(u"čaj\tľad"), V(-32768), V(65535), V(-2147483647 - 1), V(999999999999999LL), V(0.1),
       V(1234567.891), day(2024, 2, 29), time(13, 5, 7, 250), V::FromDate(leap + rtl::EncodeTime(23, 59, 59, 999)),
       V(1234.5), V(true)},
      {null, null, null, null, null, null, null, null, null, null, null, null, null},
      {V(u""), V(u""), V(0), V(0), V(0), V(1000000000000000LL), V(-0.0), V(1e-7), day(1, 1, 1), time(0, 0, 0, 0),
       V::FromDate(CFxDate::NullDate()), V(0.0), V(false)},
      {V(u"123456789012"), V(u"0123456789"), V(7), V(7), V(7), V(-123456789012345678LL), V(2.675), V(-0.5),
       day(1899, 12, 30), time(0, 0, 0, 999), V::FromDate(leap), V(-0.01), V(true)},
      {V(u"Šaľa"), V(u"ô"), V(1), V(2), V(3), V(4), V(0.123456789), V(5e15), day(9999, 12, 31), time(23, 59, 59, 0),
       V::FromDate(rtl::EncodeDate(1900, 1, 1) + rtl::EncodeTime(0, 0, 0, 1)), V(922337203685477.0), V(false)},
  };
  for (const auto& row : rows) kinds.AppendRecord(row);
  for (Integer i = 0; i < 25; ++i)
    kinds.AppendRecord({V(u"Riadok " + rtl::IntToStr(i)), V(rtl::IntToStr(i * 7)), V(i - 12), V(i * 3), V(i * 1000003),
                        V(Int64(i) * 4000000007LL), V(i / 4.0 - 3), V(i * 100.01),
                        V::FromDate(rtl::EncodeDate(2000, 1, 1) + i * 37),
                        V::FromDate(double(i * 3671) / 86400.0), V::FromDate(leap + i * 11.0 + double(i * 977) / 86400.0),
                        V(i * 1.5), V(i % 2 == 0)});
  kinds.First();
  Source.SetDataSet(&kinds);
  vcl::Application->ProcessMessages();
  TZtGridQuietScroll quiet;
  // The text and the marks left of a copy, through the records or the cursor.
  const auto copy = [&](bool throughCursor, const std::vector<TBookmark>& marks) {
    kinds.AfterScroll = throughCursor ? rtl::MethodOf<&TZtGridQuietScroll::Scrolled>(&quiet) : vcl::TDataSetNotifyEvent{};
    Grid->SelectedRows()->Clear();
    for (const TBookmark& b : marks) Grid->SelectedRows()->InsertBookmark(b);
    const Integer walks = kinds.Walks;
    bool done = false;
    const std::string text = U8(Grid->DataText2(false, 0, done));
    EXPECT_TRUE(done);
    EXPECT_EQ(kinds.Walks > walks, throughCursor) << "the records are read where they lie";
    std::vector<TBookmark> left(Grid->SelectedRows()->ToArray());
    std::sort(left.begin(), left.end());
    kinds.AfterScroll = {};
    return std::make_pair(text, left);
  };
  // Rows marked out of order, and the mark of a row deleted since.
  std::vector<TBookmark> marks;
  for (const Integer recNo : {5, 1, 17, 3, 2, 22, 4, 9}) {
    kinds.SetRecNo(recNo);
    marks.push_back(kinds.GetBookmark());
  }
  kinds.SetRecNo(9);
  kinds.Delete();
  kinds.SetRecNo(11);
  const auto fromRecords = copy(false, marks);
  EXPECT_EQ(fromRecords, copy(true, marks));
  EXPECT_EQ(fromRecords.second.size(), 7u) << "the deleted row's mark went";
  EXPECT_NE(fromRecords.first.find("\"Žilina \"\"A\"\"\"\t\"čaj\tľad\"\t-32768\t65535,0\t-2147483648\t999999999999999\t0"),
            std::string::npos)
      << fromRecords.first;
  // The date, time and date-and-time texts the fields give, a Boolean's
  // own texts, a currency amount in the general format.
  EXPECT_NE(fromRecords.first.find("\t\"" + U8(rtl::DateToStr(leap)) + "\"\t\"13:05:07\"\t\"" +
                                   U8(rtl::DateToStr(leap)) + " 23:59:59\"\t1234,5\t\"áno\""),
            std::string::npos)
      << fromRecords.first;
  EXPECT_EQ(kinds.RecNo(), 11) << "the record stays";

  kinds.SortOnFields(u"REAL", false, true);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(copy(false, marks), copy(true, marks)) << "in the sorted order";

  // Every row selected, through the records and through the cursor.
  std::vector<std::vector<TBookmark>> selections;
  for (const bool throughCursor : {false, true}) {
    kinds.AfterScroll = throughCursor ? rtl::MethodOf<&TZtGridQuietScroll::Scrolled>(&quiet) : vcl::TDataSetNotifyEvent{};
    Grid->UnselectAll();
    const Integer walks = kinds.Walks;
    const Integer recNo = kinds.RecNo();
    Grid->SelectAll();
    EXPECT_EQ(kinds.Walks > walks, throughCursor);
    EXPECT_EQ(kinds.RecNo(), recNo) << "the record stays";
    selections.emplace_back(Grid->SelectedRows()->ToArray());
    std::sort(selections.back().begin(), selections.back().end());
    kinds.AfterScroll = {};
  }
  EXPECT_EQ(selections[0], selections[1]);
  EXPECT_EQ(Integer(selections[0].size()), kinds.RecordCount());
  const std::vector<TBookmark> all(selections[0]);
  EXPECT_EQ(copy(false, all), copy(true, all)) << "every row";
  Source.SetDataSet(Data.get());
}

TEST_F(ZtDBGrid, BulkDeleteAsksWithTheCountAndDeletesTheMarkedRows) {
  std::vector<String> asked;
  Integer answer = vcl::mrNo;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    asked.push_back(r.Text);
    return answer;
  });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  for (Integer i = 0; i < 3; ++i) Key(vcl::VK_INSERT);  // records 1..3
  Grid->DoDelete();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(U8(asked[0]), "Naozaj chcete vymazať 3 označené záznamy?");
  EXPECT_EQ(Data->RecordCount(), 30) << "No deletes nothing";
  answer = vcl::mrYes;
  Grid->DoDelete();
  EXPECT_EQ(Data->RecordCount(), 27);
  Data->First();
  EXPECT_EQ(Current(), 4);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);

  asked.clear();
  Grid->DoDelete();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(U8(asked[0]), "Naozaj chcete vymazať aktuálny záznam?");
  EXPECT_EQ(Data->RecordCount(), 26);
  Grid->SetZtOptions({});
  asked.clear();
  Grid->DoDelete();
  EXPECT_TRUE(asked.empty()) << "without the option nothing is asked";
  ZtSetMessageBoxHook(nullptr);
  ZtSetShowModalHook(nullptr);
}

// Deleting 100,000 marked rows of 120,000 runs as the copies run: the
// selection is neither refreshed nor announced per row, the grid told of
// the change once, and the rows not marked stay, marks and all. When every
// row's delete refreshed the whole selection this took minutes (151 s
// for 100,000 rows); it takes about a second here.
TEST_F(ZtDBGrid, DeletingAHundredThousandMarkedRowsStaysLinear) {
  constexpr Integer kRows = 120000;
  std::unique_ptr<TZtMemoryDataset> big = ZtGridPayments(kRows);
  Source.SetDataSet(big.get());
  vcl::TBookmarkList* sel = Grid->SelectedRows();
  // Every row but each sixth marked.
  big->DisableControls();
  sel->BeginUpdate();
  for (big->First(); !big->Eof(); big->Next()) {
    const Integer n = big->FieldByName(u"CISLO")->AsInteger();
    if (n % 6 != 1) sel->InsertBookmark(big->GetBookmark());
  }
  sel->EndUpdate();
  big->EnableControls();
  ASSERT_EQ(sel->Count(), 100000);
  std::vector<std::string> asked;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    asked.push_back(U8(r.Text));
    return Integer(vcl::mrYes);
  });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  Log.Notices = 0;
  // The processor time the program spent, which a busy machine does not
  // stretch as it stretches the clock on the wall.
  const std::clock_t started = std::clock();
  Grid->DoDelete();
  const auto ms = long(double(std::clock() - started) * 1000 / CLOCKS_PER_SEC);
  ZtSetMessageBoxHook(nullptr);
  ZtSetShowModalHook(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"Naozaj chcete vymazať 100000 označených záznamov?",
                                              "Počet zmazaných záznamov: 100000"}))
      << "the question and the result, nothing per row";
  EXPECT_EQ(big->RecordCount(), kRows - 100000);
  EXPECT_EQ(sel->Count(), 0);
  EXPECT_EQ(Log.Notices, 1) << "the change of the selection told once";
  big->First();
  for (Integer n = 1; !big->Eof(); n += 6, big->Next()) ASSERT_EQ(big->FieldByName(u"CISLO")->AsInteger(), n);
  // Generous for the sanitizers; the fault missed it by minutes.
  EXPECT_LT(ms, 15000) << "deleting 100,000 marked rows took " << ms << " ms of processor time";
  Source.SetDataSet(Data.get());
}

// A failed row keeps its mark, the rows deleted lose theirs, and the rows
// never marked keep none.
TEST_F(ZtDBGrid, ABulkDeleteKeepsTheMarksOfTheRowsItCouldNotDelete) {
  struct TRefuse : rtl::TObject {
    Integer Refused = 0;
    void BeforeDelete(vcl::TDataSet* ds) {
      if (ds->FieldByName(u"CISLO")->AsInteger() == Refused) throw Exception(u"nie");
    }
  } refuse;
  refuse.Refused = 3;
  Data->BeforeDelete = rtl::MethodOf<&TRefuse::BeforeDelete>(&refuse);
  for (Integer i = 0; i < 4; ++i) Key(vcl::VK_INSERT);  // records 1..4
  ZtSetMessageBoxHook([](const TZtMessageBoxRequest&) { return Integer(vcl::mrYes); });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  Grid->DoDelete();
  ZtSetMessageBoxHook(nullptr);
  ZtSetShowModalHook(nullptr);
  Data->BeforeDelete = {};
  EXPECT_EQ(Data->RecordCount(), 27);
  EXPECT_EQ(Selected(), (std::vector<Integer>{3}));
}

// A marked row that another row's delete takes with it is passed over by
// the bulk delete: the data set would stay on a row nobody marked, which
// must not go in its place.
TEST_F(ZtDBGrid, ABulkDeletePassesOverAMarkedRowAlreadyGone) {
  struct TCascade : rtl::TObject {
    bool Done = false;
    void AfterDelete(vcl::TDataSet* ds) {
      if (Done) return;
      Done = true;
      // Deleting the first row takes the second with it.
      if (ds->Locate(u"CISLO", rtl::Variant(2), {})) ds->Delete();
    }
  } cascade;
  Key(vcl::VK_INSERT);  // record 1
  Key(vcl::VK_INSERT);  // record 2
  Key(vcl::VK_DOWN);
  Key(vcl::VK_INSERT);  // record 4
  ASSERT_EQ(Selected(), (std::vector<Integer>{1, 2, 4}));
  Data->AfterDelete = rtl::MethodOf<&TCascade::AfterDelete>(&cascade);
  std::vector<std::string> told;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    told.push_back(U8(r.Text));
    return Integer(vcl::mrYes);
  });
  ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
  Grid->DoDelete();
  ZtSetMessageBoxHook(nullptr);
  ZtSetShowModalHook(nullptr);
  Data->AfterDelete = {};
  EXPECT_EQ(Data->RecordCount(), 27);
  EXPECT_TRUE(Data->Locate(u"CISLO", rtl::Variant(3), {})) << "the row nobody marked stays";
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], "Počet zmazaných záznamov: 2");
}

TEST_F(ZtDBGrid, AnExpressionColumnShowsItsValueWithConditionalColours) {
  for (const char16_t* name : {u"CISLO", u"NAZOV"}) Grid->Columns()->Add()->SetFieldName(name);
  TZtColExtender* x = zttest::AddDoubleColumn(Grid)->ColExtender();
  vcl::Application->ProcessMessages();

  Data->MoveBy(3);  // record 4
  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "8");
  EXPECT_TRUE(x->EvalCondition());
  Data->First();
  EXPECT_FALSE(x->EvalCondition());

  // Painted: record 2 in the fixed colour, record 3 in the conditional one.
  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
  const auto cellColour = [&](Integer record) {
    const TRect r = Grid->CellRect(3, record);
    return vcl::ColorToRGB(picture.Canvas()->Pixels(r.Left + 3, r.Top + 3));
  };
  EXPECT_EQ(cellColour(2), vcl::ColorToRGB(vcl::clYellow));
  EXPECT_EQ(cellColour(3), vcl::ColorToRGB(vcl::clRed));

  // The copied row carries the value under the column's title.
  bool done = false;
  const std::string text = U8(Grid->DataText2(false, 0, done));
  EXPECT_EQ(text, "CISLO\tNAZOV\tDvojnásobok\r\n1\t\"Platba 1\"\t2\r\n");
}

// The host's find dialog as the application's object factory makes it:
// each opening is recorded.
struct TZtGridFindCall {
  TObject* Grid = nullptr;
  String Fields;
};
class TZtGridFakeFindDialog : public rtl::TInterfacedObject, public virtual IZtGridFindDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtGridFindDialog)
  explicit TZtGridFakeFindDialog(std::vector<TZtGridFindCall>* calls) : fCalls(calls) {}
  void ExecuteDBGridFindDialog(IZtContext*, TObject* grid, StringView addFields) override {
    fCalls->push_back({grid, String(addFields)});
  }
  void ExecuteMultiGridFindDialog(TObject* grid) override { fCalls->push_back({grid, u"multi"}); }

 private:
  std::vector<TZtGridFindCall>* fCalls;
};
// A layout of the host's column-layout manager; counts its uses.
class TZtGridFakeLayout : public TZtDummyGridColumnsManager::TZtDummyGridLayout {
 public:
  TZtGridFakeLayout(String name, bool global, bool isDefault = false, Integer count = 1)
      : fName(std::move(name)), fGlobal(global), fDefault(isDefault), fCount(count) {}
  String GetName() override { return fName; }
  bool GetGlobal() override { return fGlobal; }
  bool GetIsDefault() override { return fDefault; }
  Integer GetCount() override { return fCount; }
  void Use() override { ++Uses; }
  Integer Uses = 0;

 private:
  String fName;
  bool fGlobal, fDefault;
  Integer fCount;
};
class TZtGridFakeLayouts : public TZtDummyGridColumnsManager::TZtDummyGridLayouts {
 public:
  Integer GetCount() override { return Integer(Items.size()); }
  IPtr<IZtGridLayout> GetItem(Integer index) override { return Items[size_t(index)]; }
  Integer IndexOf(StringView name, bool global) override {
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i]->GetName() == name && Items[i]->GetGlobal() == global) return Integer(i);
    return -1;
  }
  std::vector<IPtr<IZtGridLayout>> Items;
};
IPtr<IZtGridLayout> ZtGridLayout(String name, bool global, bool isDefault = false, Integer count = 1) {
  return IPtr<IZtGridLayout>(
      static_cast<IZtGridLayout*>(rtl::NewObject<TZtGridFakeLayout>(std::move(name), global, isDefault, count)));
}
Integer ZtGridLayoutUses(const IPtr<IZtGridLayout>& layout) {
  return static_cast<TZtGridFakeLayout*>(dynamic_cast<TZtGridFakeLayout*>(layout.get()))->Uses;
}
// The host's manager: a global default "Spolu", the user's "Moja" (the
// active one), kept close, unsaved (empty) and factory layouts, and one
// volatile layout.
class TZtGridFakeManager : public TZtDummyGridColumnsManager {
 public:
  TZtGridFakeManager() {
    Layouts->Items = {ZtGridLayout(u"Spolu", true, true), ZtGridLayout(u"Moja", false)};
    Volatile->Items = {ZtGridLayout(u"Dočasná", false)};
  }
  void Init(IZtGrid* grid) override { InitGrid = grid; }
  void EditDialog() override { ++Edits; }
  bool GetSupportsEdit() override { return true; }
  bool IsDummy() override { return false; }
  IPtr<IZtGridLayouts> GetLayouts() override { return IPtr<IZtGridLayouts>(Layouts.get()); }
  IPtr<IZtGridLayouts> GetVolatileLayouts() override { return IPtr<IZtGridLayouts>(Volatile.get()); }
  IPtr<IZtGridLayout> GetCloseLayout() override { return Close; }
  IPtr<IZtGridLayout> GetFactoryLayout() override { return Factory; }
  IPtr<IZtGridLayout> GetUnsavedColumnsLayout() override { return Unsaved; }
  IPtr<IZtGridLayout> GetActiveLayout() override { return Active ? Active : Layouts->Items[1]; }
  IZtGrid* InitGrid = nullptr;
  // The active layout when set, else "Moja".
  IPtr<IZtGridLayout> Active;
  Integer Edits = 0;
  IPtr<TZtGridFakeLayouts> Layouts{rtl::NewObject<TZtGridFakeLayouts>()};
  IPtr<TZtGridFakeLayouts> Volatile{rtl::NewObject<TZtGridFakeLayouts>()};
  IPtr<IZtGridLayout> Close = ZtGridLayout(u"Zatvorenie", false), Factory = ZtGridLayout(u"Výrobné", false),
                      Unsaved = ZtGridLayout(u"Neuložené", false, false, 0);
};
// The host's order-by dialog: records what the memory dialog was given and
// answers with a sort by NAZOV and CISLO, descending.
class TZtGridFakeOrderBy : public rtl::TInterfacedObject, public virtual IZtOrderByDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtOrderByDialog)
  explicit TZtGridFakeOrderBy(std::vector<String>* log) : fLog(log) {}
  bool Execute(IZtDynamicSQL*, vcl::TForm*, vcl::TWinControl*, rtl::TStrings*, StringView) override { return false; }
  bool Execute(IZtDatasetProvider*, IZtObjectSpace*, vcl::TForm*, vcl::TWinControl*, rtl::TStrings*,
               StringView) override {
    return false;
  }
  bool ExecuteMemoryDialog(IZtContext*, String& sorted, bool& descending, rtl::TStrings* all,
                           vcl::TWinControl*) override {
    fLog->push_back(all->Text());
    fLog->push_back(sorted + (descending ? u" desc" : u" asc"));
    sorted = u"NAZOV; ;CISLO";
    descending = true;
    return true;
  }

 private:
  std::vector<String>* fLog;
};
class TZtGridFindFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    Asked.push_back(classId);
    if (classId == CLSID_ZtGridColumnsManager)
      return IPtr<IInterface>(static_cast<IZtGridManager*>(Manager.get()));
    if (classId == CLSID_ZtOrderByDialog)
      return IPtr<IInterface>(static_cast<IZtOrderByDialog*>(rtl::NewObject<TZtGridFakeOrderBy>(&OrderBy)));
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<TZtGridFakeFindDialog>(&Calls)));
  }
  std::vector<TGUID> Asked;
  std::vector<TZtGridFindCall> Calls;
  std::vector<String> OrderBy;
  IPtr<TZtGridFakeManager> Manager{rtl::NewObject<TZtGridFakeManager>()};
};
// The factory in the top context while the object lives.
struct TZtGridFactoryScope {
  TZtGridFindFactory* Factory = rtl::NewObject<TZtGridFindFactory>();
  IPtr<IZtObjectFactoryACe> Ref{static_cast<IZtObjectFactoryACe*>(Factory)};
  IPtr<IZtApplicationContextInternals> Internals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  TZtGridFactoryScope() { Internals->RegisterExtension(IZtObjectFactoryACe::IID, Ref.get()); }
  ~TZtGridFactoryScope() { Internals->UnregisterExtension(IZtObjectFactoryACe::IID, false); }
};
struct TZtGridSpaceSource : rtl::TObject {
  IPtr<IZtObjectSpace> Space{static_cast<IZtObjectSpace*>(rtl::NewObject<botest::TStubObjectSpace>())};
  void Get(TObject*, IPtr<IZtObjectSpace>& space) { space = Space; }
};
std::vector<std::string> ZtMenuCaptions(vcl::TMenuItem* parent) {
  std::vector<std::string> out;
  for (Integer i = 0; i < parent->Count(); ++i) {
    vcl::TMenuItem* item = parent->Items(i);
    std::string caption = rtl::StringToUtf8(item->Caption());
    if (item->RadioItem()) caption += " (o)";
    if (item->Checked()) caption += " [x]";
    if (!item->Enabled()) caption += " [off]";
    out.push_back(caption);
  }
  return out;
}
struct TZtGridFindFields : rtl::TObject {
  void Add(TObject*, String& names) { names = u"ADRESA;ICO"; }
};

// Ctrl+F opens the host's find dialog for the grid, with the fields the
// grid's handler adds, but not over an empty data set; without the
// factory the find command raises the interface-cast error.
TEST_F(ZtDBGrid, CtrlFOpensTheHostsFindDialogForTheGrid) {
  EXPECT_THROW(Grid->FindValueInGrid(), rtl::EIntfCastError) << "no object factory";

  TZtGridFactoryScope scope;
  TZtGridFindFactory* factory = scope.Factory;

  Key(0x46, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_EQ(factory->Calls.size(), 1u);
  EXPECT_EQ(factory->Calls[0].Grid, Grid);
  EXPECT_EQ(factory->Calls[0].Fields, u"") << "no handler, no added fields";
  EXPECT_EQ(factory->Asked, std::vector<TGUID>{CLSID_ZtGridFindDialog});

  TZtGridFindFields fields;
  Grid->OnGetAdditionalFieldsForFindDialog = rtl::MethodOf<&TZtGridFindFields::Add>(&fields);
  Key(0x46, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_EQ(factory->Calls.size(), 2u);
  EXPECT_EQ(factory->Calls[1].Fields, u"ADRESA;ICO");
  Key(0x46, vcl::TShiftState{vcl::ssShift, vcl::ssCtrl});
  Key(0x46);
  EXPECT_EQ(factory->Calls.size(), 2u) << "only Ctrl+F finds";

  Data->EmptyTable();
  Key(0x46, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(factory->Calls.size(), 2u) << "nothing to find in an empty data set";
}

TEST_F(ZtDBGrid, TheTitleMenuSortsByTheClickedColumnWhereTheDataSetCan) {
  TZtDBGrid::TZtTitleMenu* menu = Grid->GetTitleMenu();
  EXPECT_EQ(menu, Grid->GetTitleMenu()) << "made once";
  menu->SetCurrentCol(Grid->Columns()->GetColumn(2));
  menu->RebuildMenus(false);
  EXPECT_EQ(ZtMenuCaptions(menu->Items()),
            (std::vector<std::string>{"-", "Triediť vzostupne", "Triediť zostupne", "-", "Nastaviť triedenie"}))
      << "the no-op layout manager offers no layouts";
  ASSERT_EQ(menu->Items()->Count(), 5);
  menu->Items()->Items(2)->Click();
  EXPECT_EQ(MarkerOf(2), smDown);
  Data->First();
  EXPECT_EQ(Current(), 30);
  menu->RebuildMenus(true);
  EXPECT_EQ(menu->Items()->Count(), 1) << "no sorting over a fixed column";

  // A data set that cannot sort offers nothing to sort by.
  zt::TRxMemoryData plain;
  plain.FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  plain.Open();
  Source.SetDataSet(&plain);
  menu->SetCurrentCol(Grid->Columns()->GetColumn(0));
  menu->RebuildMenus(false);
  EXPECT_EQ(menu->Items()->Count(), 1);
  EXPECT_EQ(MarkerOf(0), smNA) << "no marker without a sorter";
  Source.SetDataSet(Data.get());
}

// With the host's layout manager (made once the grid has an object space)
// the title menu offers its layouts, the column editor and hiding the
// clicked column; each choice reaches the manager, and the memory order-by
// dialog's answer sorts the data.
TEST_F(ZtDBGrid, TheTitleMenuOffersTheHostsLayoutsAndTheOrderDialog) {
  TZtGridFactoryScope scope;
  TZtGridFakeManager* manager = scope.Factory->Manager.get();
  EXPECT_TRUE(Grid->ColumnsMgr()->IsDummy()) << "no object space yet";
  TZtGridSpaceSource space;
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtGridSpaceSource::Get>(&space);
  ASSERT_EQ(Grid->ColumnsMgr().get(), static_cast<IZtGridManager*>(manager)) << "the dummy gives way";
  EXPECT_EQ(manager->InitGrid, static_cast<IZtGrid*>(Grid));

  TZtDBGrid::TZtTitleMenu* menu = Grid->GetTitleMenu();
  menu->SetCurrentCol(Grid->Columns()->GetColumn(1));
  menu->RebuildMenus(false);
  EXPECT_EQ(ZtMenuCaptions(menu->Items()),
            (std::vector<std::string>{"Skryť tento stĺpec", "Zobrazenie stĺpcov", "-", "Triediť vzostupne",
                                      "Triediť zostupne", "-", "Nastaviť triedenie"}));
  vcl::TMenuItem* layouts = menu->Items()->Items(1);
  EXPECT_EQ(ZtMenuCaptions(layouts),
            (std::vector<std::string>{"Spolu (globálna) (východiskové) ..", "Moja .. [x]", "Zatvorenie .. (o)",
                                      "Neuložené .. [off]", "Výrobné ..", "-", "Editor stĺpcov", "-",
                                      "Dočasná .."}));
  // The factory layout, when it is the active one, is checked as the
  // others are: only the close layout's item is a radio item.
  manager->Active = manager->Factory;
  menu->RebuildMenus(false);
  EXPECT_EQ(ZtMenuCaptions(menu->Items()->Items(1)),
            (std::vector<std::string>{"Spolu (globálna) (východiskové) ..", "Moja ..", "Zatvorenie .. (o)",
                                      "Neuložené .. [off]", "Výrobné .. [x]", "-", "Editor stĺpcov", "-",
                                      "Dočasná .."}));
  manager->Active = nullptr;
  menu->RebuildMenus(false);
  layouts = menu->Items()->Items(1);
  layouts->Items(0)->Click();
  EXPECT_EQ(ZtGridLayoutUses(manager->Layouts->Items[0]), 1) << "found again from its caption, as global";
  layouts->Items(2)->Click();
  EXPECT_EQ(ZtGridLayoutUses(manager->Close), 1);
  layouts->Items(8)->Click();
  EXPECT_EQ(ZtGridLayoutUses(manager->Volatile->Items[0]), 1);
  layouts->Items(6)->Click();
  EXPECT_EQ(manager->Edits, 1);

  // The memory order-by dialog gets every sortable column and the current
  // order; its answer sorts by NAZOV, then CISLO, both descending.
  menu->Items()->Items(6)->Click();
  ASSERT_EQ(scope.Factory->OrderBy.size(), 2u);
  EXPECT_EQ(U8(scope.Factory->OrderBy[0]), "CISLO=CISLO\r\nNAZOV=NAZOV\r\nSUMA=SUMA\r\n");
  EXPECT_EQ(U8(scope.Factory->OrderBy[1]), " asc");
  Data->First();
  EXPECT_EQ(U8(Data->FieldByName(u"NAZOV")->AsString()), "Platba 9");

  menu->Items()->Items(0)->Click();
  EXPECT_FALSE(Grid->Columns()->GetColumn(1)->Visible()) << "hidden from its title";

  // Column editing switched off: the kept layouts at the top, no editor.
  Grid->SetDBOptions(Grid->DBOptions() + TDBGridOptions{dgDisableColumnEditing});
  menu->SetCurrentCol(Grid->Columns()->GetColumn(2));
  menu->RebuildMenus(false);
  EXPECT_EQ(ZtMenuCaptions(menu->Items()),
            (std::vector<std::string>{"Zatvorenie .. (o)", "Výrobné ..", "-", "Triediť vzostupne",
                                      "Triediť zostupne", "-", "Nastaviť triedenie"}));
  Grid->OnGetObjectSpace = {};
}

// The sheet's cells as openpyxl reads them back (see zttest::SheetCells).
std::string ZtGridSheetCells(const String& path) { return zttest::SheetCells(path); }

// Records what the export asks the desktop to open, and answers `Opens`.
struct TZtGridExportLauncher {
  std::vector<String> Opened;
  bool Opens = true;
  rtl::TDocumentLauncher Old;
  TZtGridExportLauncher() {
    Old = rtl::SetDocumentLauncher([this](const String& target) {
      Opened.push_back(target);
      return Opens;
    });
  }
  ~TZtGridExportLauncher() { rtl::SetDocumentLauncher(std::move(Old)); }
};

// The export writes the selected rows as a workbook: strings as text in a
// text column, numbers as numbers with their display format (the general
// format without one), a cell of two lines with its line break, widths
// from the contents; the desktop is asked to open it, and the grid is as
// it was.
TEST_F(ZtDBGrid, TheExportWritesTheSelectedRowsAsAWorkbookTheDesktopOpens) {
  Data->Edit();
  Data->FieldByName(u"NAZOV")->SetAsString(u"Prvý riadok\r\ndruhý \"riadok\"");
  Data->Post();
  Data->Next();
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Data->First();
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Data->MoveBy(5);
  Data->AfterScroll = {};
  TZtGridExportLauncher launcher;
  Grid->ExportData(false, 0);
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const String path = launcher.Opened[0];
  EXPECT_EQ(U8(path.substr(path.size() - 5)), ".xlsx");
  EXPECT_EQ(Current(), 6) << "the record stays";
  EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2}));
  EXPECT_EQ(Grid->DataSource(), &Source);

  const std::string cells = ZtGridSheetCells(path);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  EXPECT_EQ(cells,
            "sheet Seznam\n"
            "A1|str|'CISLO'|General|\n"
            "B1|str|'NAZOV'|General|\n"
            "C1|str|'SUMA'|General|\n"
            "A2|int|1|General|\n"
            "B2|str|'Prvý riadok\\ndruhý \"riadok\"'|@|wrap\n"
            "C2|float|1000.25|#,##0.00|\n"
            "A3|int|2|General|\n"
            "B3|str|'Platba 2'|@|\n"
            "C3|float|2000.5|#,##0.00|\n"
            // The widest text plus one character, as the file stores a
            // width (with the writer's cell padding); a number as its
            // format shows it ("2 000,50").
            "width A 6.7109375\n"
            "width B 15.7109375\n"
            "width C 9.7109375\n");
}

// Nothing opens the file: the export says so, naming the file, which stays
// for the user to open another way, readable by its owner alone in a
// folder only its owner may enter; the grid is as it was; the question over
// the limit answered No writes nothing.
TEST_F(ZtDBGrid, TheExportSaysSoWhenNoSpreadsheetOpensAndAsksOverTheLimit) {
  std::vector<String> shown;
  Integer answer = vcl::mrNo;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    shown.push_back(r.Caption + u"|" + r.Text);
    return answer;
  });
  TZtGridExportLauncher launcher;
  launcher.Opens = false;
  Grid->ExportData(false, 0);
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string file = U8(launcher.Opened[0]);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(U8(shown[0]), "Chyba|Nebol nájdený žiaden tabuľkový procesor.\r\nSúbor s exportovanými dátami: " + file);
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(file)) << "the file named stays";
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(fs::path(file).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  shown.clear();
  launcher.Opened.clear();
  for (Integer i = 0; i < 3; ++i) Key(vcl::VK_INSERT);
  Grid->ExportData(true, 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(U8(shown[0]).find("Je označených 3 záznamov."), std::string::npos) << U8(shown[0]);
  EXPECT_TRUE(launcher.Opened.empty()) << "No exports nothing";
  EXPECT_EQ(Grid->SelectedRows()->Count(), 3);
  ZtSetMessageBoxHook(nullptr);

  Grid->SetDataSource(nullptr);
  EXPECT_THROW(Grid->ExportData(false, 0), ZtError) << "no data source";
  // The file outlives the grid: a spreadsheet may read it later.
  rtl::FreeObject(Form);
  Form = nullptr;
  EXPECT_TRUE(fs::exists(file));
}

struct TZtGridColumnsLog : rtl::TObject {
  Integer Changes = 0;
  void Changed(TObject*) { ++Changes; }
  bool Allow = false;
  bool CanShow(TColumn*) { return Allow; }
};

// Columns found, deleted and hidden by field name; the identity kept for
// layouts; the check of column definitions nests and tells of width
// changes only while enabled.
TEST_F(ZtDBGrid, ColumnsByFieldNameTheIdentityAndTheDefinitionCheck) {
  auto names = [this] {
    std::vector<std::string> out;
    for (Integer i = 0; i < Grid->Columns()->Count(); ++i) {
      TZtColumn* c = Grid->Columns()->GetColumn(i);
      out.push_back(U8(c->FieldName().empty() ? c->ColExtender()->FieldName() : c->FieldName()) +
                    (c->Visible() ? "" : "(hidden)"));
    }
    return out;
  };
  for (const char16_t* n : {u"CISLO", u"NAZOV", u"SUMA", u"NAZOV"}) Grid->Columns()->Add()->SetFieldName(n);
  auto* expression = static_cast<TZtColumn*>(Grid->Columns()->Add());
  expression->ColExtender()->SetFieldName(u"DVA");
  EXPECT_EQ(Grid->GetColumnByFieldName(u"suma"), Grid->Columns()->GetColumn(2)) << "case ignored";
  EXPECT_THROW(Grid->GetColumnByFieldName(u"ADRESA"), rtl::EAssertionFailed);

  Grid->HideColumnsByFieldNames({u"DVA", u"CISLO"});
  EXPECT_EQ(names(), (std::vector<std::string>{"CISLO(hidden)", "NAZOV", "SUMA", "NAZOV", "DVA(hidden)"}));
  Grid->DeleteColumnByFieldName(u"nazov");
  EXPECT_EQ(names(), (std::vector<std::string>{"CISLO(hidden)", "SUMA", "NAZOV", "DVA(hidden)"})) << "the first only";
  Grid->DeleteColumnsByFieldNames({u"SUMA", u"NAZOV", u"nazov"});
  EXPECT_EQ(names(), (std::vector<std::string>{"CISLO(hidden)", "DVA(hidden)"})) << "adjacent both, exact case";
  Grid->DropColumn(u"cislo");
  EXPECT_EQ(names(), (std::vector<std::string>{"DVA(hidden)"}));
  Grid->DeleteColumnsByFieldNames({u"DVA"});
  EXPECT_EQ(names(), (std::vector<std::string>{"CISLO", "NAZOV", "SUMA"})) << "none left: the data set's fields";

  TZtGridColumnsLog log;
  EXPECT_TRUE(Grid->CanVisibleColumn(nullptr));
  Grid->OnCanVisibleColumn = rtl::MethodOf<&TZtGridColumnsLog::CanShow>(&log);
  EXPECT_FALSE(Grid->CanVisibleColumn(nullptr));

  TZtGridIdentification id;
  id.GridID = TGUID::Parse("{5CD8BB0A-20EF-4BF8-83D5-93843CFAD391}");
  id.Name = u"Platby";
  Grid->SetGridIdentification(id);
  EXPECT_EQ(U8(Grid->GridID()), "{5CD8BB0A-20EF-4BF8-83D5-93843CFAD391}");
  EXPECT_EQ(Grid->GridIDPacked().size(), 26u);
  id.Name = u"Iné";
  Grid->SetGridIdentification(id);
  EXPECT_EQ(U8(Grid->GridIdentification().Name), "Platby") << "the same GridID keeps the record";

  Grid->OnChangeColumnsDefinition = rtl::MethodOf<&TZtGridColumnsLog::Changed>(&log);
  Grid->CheckColumnsDefinition();
  EXPECT_EQ(log.Changes, 1);
  Grid->DisableCheckColumnsDefinition();
  Grid->DisableCheckColumnsDefinition();
  Grid->CheckColumnsDefinition();
  Grid->EnableCheckColumnsDefinition();
  Grid->CheckColumnsDefinition();
  EXPECT_EQ(log.Changes, 1) << "nested: still disabled";
  Grid->EnableCheckColumnsDefinition();
  Grid->CheckColumnsDefinition();
  EXPECT_EQ(log.Changes, 2);
  EXPECT_THROW(Grid->EnableCheckColumnsDefinition(), rtl::EAssertionFailed);
}

// The grid's unit registers the framework's scrolling hook for the grid at
// its start-up and takes it back at its shut-down (other tests reset the
// style manager, so the count is taken around the unit's own calls).
TEST_F(ZtDBGrid, TheFrameworksScrollingHookIsTheGridsStyleHook) {
  const vcl::TStyleHookClass hook = vcl::StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook");
  const Integer before = vcl::TStyleManager::StyleHookRegistrations(TZtDBGrid::StaticClass(), hook);
  InitializeZtDBGrid();
  EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(TZtDBGrid::StaticClass(), hook), before + 1);
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZtDBGrid::StaticClass()), hook);
  FinalizeZtDBGrid();
  EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(TZtDBGrid::StaticClass(), hook), before);
}

struct TZtGridCellHints : rtl::TObject {
  std::vector<std::string> Asked;
  void Show(String& text, Integer col, Integer row) {
    Asked.push_back(U8(text) + "@" + std::to_string(col) + "," + std::to_string(row));
    text += u"!";
  }
};

// Moving over a title hints with the column's hint (its caption when it
// has none), once per column; data cells hint only with ShowCellHint, and
// OnShowCellHint may change the text.
TEST_F(ZtDBGrid, TitlesHintByColumnAndCellsOnlyWhenAsked) {
  for (const char16_t* n : {u"CISLO", u"NAZOV"}) Grid->Columns()->Add()->SetFieldName(n);
  Grid->Columns()->GetColumn(1)->SetHint(u"Názov platby");
  auto moveTo = [this](Integer col, Integer row) {
    const TRect r = Grid->CellRect(col + 1, row);
    Grid->Perform(vcl::WM_MOUSEMOVE, 0, vcl::MakeLParam(Word(r.Left + 4), Word(r.Top + 4)));
  };
  moveTo(0, 0);
  EXPECT_TRUE(Grid->ShowHint());
  EXPECT_EQ(U8(Grid->Hint()), "CISLO") << "the caption without a hint";
  moveTo(1, 0);
  EXPECT_EQ(U8(Grid->Hint()), "Názov platby");
  Grid->SetHint(u"x");
  moveTo(1, 0);
  EXPECT_EQ(U8(Grid->Hint()), "x") << "the same column hints once";
  moveTo(1, 2);
  EXPECT_FALSE(Grid->ShowHint()) << "no cell hints unless asked";

  TZtGridCellHints hints;
  Grid->SetShowCellHint(true);
  Grid->OnShowCellHint = rtl::MethodOf<&TZtGridCellHints::Show>(&hints);
  moveTo(1, 2);
  EXPECT_TRUE(Grid->ShowHint());
  EXPECT_EQ(U8(Grid->Hint()), "Názov platby!");
  EXPECT_EQ(hints.Asked, (std::vector<std::string>{"Názov platby@1,2"}));
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgTitles});
  moveTo(1, 2);
  EXPECT_FALSE(Grid->ShowHint()) << "a grid without titles hints nothing";
}

// A title hints with its own column's caption also beside the fixed image
// column, which hints nothing itself, and a cell hint is told that
// column's index.
TEST_F(ZtDBGrid, ATitleHintNamesItsColumnBesideTheImageColumn) {
  for (const char16_t* n : {u"CISLO", u"NAZOV"}) Grid->Columns()->Add()->SetFieldName(n);
  vcl::TCustomImageList images;
  images.SetSize(12, 12);
  vcl::TBitmap picture;
  picture.SetSize(12, 12);
  images.Add(&picture, nullptr);
  TZtGridCellHints hints;
  Grid->OnShowCellHint = rtl::MethodOf<&TZtGridCellHints::Show>(&hints);
  for (const bool imageColumn : {false, true}) {
    SCOPED_TRACE(imageColumn ? "with the image column" : "without it");
    Grid->SetImageFieldName(imageColumn ? u"CISLO" : u"");
    Grid->SetImages(imageColumn ? &images : nullptr);
    ASSERT_EQ(Grid->ImageColumn() != nullptr, imageColumn);
    for (const char* name : {"CISLO", "NAZOV"}) {
      const Integer index = Grid->GetColumnByFieldName(rtl::Utf8ToString(name))->Index();
      const TRect title = Grid->CellRect(Grid->IndicatorOffset() + index, 0);
      Grid->SetShowCellHint(false);
      Grid->Perform(vcl::WM_MOUSEMOVE, 0, vcl::MakeLParam(Word(title.Left + 4), Word(title.Top + 4)));
      EXPECT_EQ(U8(Grid->Hint()), name);
      hints.Asked.clear();
      Grid->SetShowCellHint(true);
      const TRect cell = Grid->CellRect(Grid->IndicatorOffset() + index, 2);
      Grid->Perform(vcl::WM_MOUSEMOVE, 0, vcl::MakeLParam(Word(cell.Left + 4), Word(cell.Top + 4)));
      EXPECT_EQ(hints.Asked, (std::vector<std::string>{std::string(name) + "@" + std::to_string(index) + ",2"}));
    }
  }
  const TRect image = Grid->CellRect(Grid->IndicatorOffset(), 0);
  Grid->SetShowCellHint(false);
  Grid->Perform(vcl::WM_MOUSEMOVE, 0, vcl::MakeLParam(Word(image.Left + 4), Word(image.Top + 4)));
  EXPECT_FALSE(Grid->ShowHint()) << "the image column's title";
  Grid->SetImages(nullptr);
}

// The multi-selection button's texts are only kept: blank ones stay empty
// at design time but are kept as given at run time, and switching
// MultiSelect off empties both at design time only.
TEST_F(ZtDBGrid, TheMultiSelectButtonsTextsAreKeptAndDesignTimeClearsThem) {
  struct TCase {
    bool Designing;
    const char16_t* Given;
    const char16_t* Kept;
  };
  const TCase cases[] = {
      {false, u"  Označiť ", u"  Označiť "}, {false, u" \t\r\n", u" \t\r\n"}, {false, u"", u""},
      {true, u"  Označiť ", u"  Označiť "},  {true, u" \t\r\n\x01", u""},      {true, u"", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Given) + (c.Designing ? " at design time" : " at run time"));
    TComponentHelper::CallSetDesigning(Grid, c.Designing);
    Grid->SetMultiSelectButtonCaption(u"before");
    Grid->SetMultiSelectButtonHint(u"before");
    Grid->SetMultiSelectButtonCaption(c.Given);
    Grid->SetMultiSelectButtonHint(c.Given);
    EXPECT_EQ(Grid->MultiSelectButtonCaption(), String(c.Kept));
    EXPECT_EQ(Grid->MultiSelectButtonHint(), String(c.Kept));
  }
  for (const bool designing : {false, true}) {
    SCOPED_TRACE(designing ? "design time" : "run time");
    TComponentHelper::CallSetDesigning(Grid, designing);
    Grid->SetMultiSelect(true);
    Grid->SetMultiSelectButtonCaption(u"Označiť");
    Grid->SetMultiSelectButtonHint(u"Označí riadky");
    Grid->SetMultiSelect(true);
    EXPECT_EQ(U8(Grid->MultiSelectButtonCaption()), "Označiť") << "switching it on keeps them";
    Grid->SetMultiSelect(false);
    EXPECT_EQ(U8(Grid->MultiSelectButtonCaption()), designing ? "" : "Označiť");
    EXPECT_EQ(U8(Grid->MultiSelectButtonHint()), designing ? "" : "Označí riadky");
  }
  TComponentHelper::CallSetDesigning(Grid, false);
}

// The grid's own properties go through a component stream: values at
// their defaults are left out, the others and the references to the image
// list and the info panel on the same form read back.
TEST_F(ZtDBGrid, ItsOwnPropertiesGoThroughAComponentStream) {
  InitializeZtDBGrid();
  for (vcl::TPersistentClass c : {vcl::TForm::StaticClass(), vcl::TImageList::StaticClass(),
                                  TZtInfoGridPanel::StaticClass()})
    if (!vcl::GetClass(c->ClassName())) vcl::RegisterClass(c);
  std::unique_ptr<vcl::TForm> form(rtl::NewObject<vcl::TForm>(nullptr));
  form->SetName(u"Frm");
  form->SetBounds(0, 0, 400, 300);
  auto* images = new vcl::TImageList(form.get());
  images->SetName(u"Obrazky");
  auto* panel = new TZtInfoGridPanel(form.get());
  panel->SetName(u"Info");
  panel->SetParent(form.get());
  auto* plain = new TZtDBGrid(form.get());
  plain->SetName(u"Plain");
  plain->SetParent(form.get());
  plain->SetBounds(0, 0, 200, 100);
  auto* g = new TZtDBGrid(form.get());
  g->SetName(u"Grid");
  g->SetParent(form.get());
  g->SetBounds(0, 120, 200, 100);
  g->SetZtOptions({});
  g->SetShowCellHint(true);
  g->SetShowMemorySortingMenu(false);
  g->SetSuppressTitleColumnsSeparators(true);
  g->SetNoAutoColumnRestore(true);
  g->SetMultiSelect(true);
  g->SetMultiSelectButtonCaption(u"Označiť");
  g->SetMultiSelectButtonHint(u"Označí riadky");
  g->SetImageFieldName(u"OBRAZOK");
  g->SetInfoGridPanel(panel);
  // A grid without data with both an image list and an image field.
  auto* pictured = new TZtDBGrid(form.get());
  pictured->SetName(u"Pictured");
  pictured->SetParent(form.get());
  pictured->SetBounds(0, 240, 200, 50);
  pictured->SetImages(images);
  pictured->SetImageFieldName(u"OBRAZOK");

  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form.get());
  const std::string written = filertest::ComponentText(stream);
  const size_t at = written.find("object Grid: TZtDBGrid");
  const size_t plainAt = written.find("object Plain: TZtDBGrid");
  ASSERT_NE(at, std::string::npos) << written;
  ASSERT_NE(plainAt, std::string::npos) << written;
  const std::string plainText = written.substr(plainAt, at - plainAt), gridText = written.substr(at);
  for (const char* defaulted : {"ZtOptions", "ShowCellHint", "ShowMemorySortingMenu", "SuppressTitleColumnsSeparators",
                                "NoAutoColumnRestore", "MultiSelectButton", "ImageFieldName", "Images", "InfoGridPanel"})
    EXPECT_EQ(plainText.find(defaulted), std::string::npos) << defaulted << "\n" << written;
  for (const char* line : {"ZtOptions = []", "ShowCellHint = True", "ShowMemorySortingMenu = False",
                           "SuppressTitleColumnsSeparators = True", "NoAutoColumnRestore = True",
                           "ImageFieldName = 'OBRAZOK'", "InfoGridPanel = Info"})
    EXPECT_NE(gridText.find(line), std::string::npos) << line << "\n" << written;

  std::unique_ptr<vcl::TForm> back(rtl::NewObject<vcl::TForm>(nullptr));
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, back.get());
  auto* read = dynamic_cast<TZtDBGrid*>(back->FindComponent(u"Grid"));
  auto* readPlain = dynamic_cast<TZtDBGrid*>(back->FindComponent(u"Plain"));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(readPlain, nullptr);
  EXPECT_EQ(read->ZtOptions(), TZtDBGridOptions{});
  EXPECT_TRUE(read->ShowCellHint());
  EXPECT_FALSE(read->ShowMemorySortingMenu());
  EXPECT_TRUE(read->SuppressTitleColumnsSeparators());
  EXPECT_TRUE(read->NoAutoColumnRestore());
  EXPECT_EQ(U8(read->MultiSelectButtonCaption()), "Označiť");
  EXPECT_EQ(U8(read->MultiSelectButtonHint()), "Označí riadky");
  EXPECT_EQ(U8(read->ImageFieldName()), "OBRAZOK");
  auto* readPictured = dynamic_cast<TZtDBGrid*>(back->FindComponent(u"Pictured"));
  ASSERT_NE(readPictured, nullptr);
  EXPECT_EQ(readPictured->Images(), back->FindComponent(u"Obrazky"));
  EXPECT_EQ(U8(readPictured->ImageFieldName()), "OBRAZOK");
  EXPECT_NE(written.find("Images = Obrazky", written.find("object Pictured")), std::string::npos) << written;
  EXPECT_EQ(read->InfoGridPanel(), back->FindComponent(u"Info"));
  EXPECT_EQ(readPlain->ZtOptions(), TZtDBGridOptions{zgoAllowDelete});
  EXPECT_TRUE(readPlain->ShowMemorySortingMenu());
  EXPECT_EQ(readPlain->Images(), nullptr);
  EXPECT_EQ(readPlain->InfoGridPanel(), nullptr);
  FinalizeZtDBGrid();
}

// A form whose published methods the grid's own events are bound to; each
// counts its calls.
class TZtGridEventForm : public vcl::TForm {
  VCL_CLASS(TZtGridEventForm, vcl::TForm)
  explicit TZtGridEventForm(vcl::TComponent* owner = nullptr) : vcl::TForm(owner) {}
  std::vector<std::string> Calls;
  void SelectionChanged(TObject*, rtl::TStrings*) { Calls.push_back("SelectionChanged"); }
  void AcceptKey(Word, vcl::TShiftState, bool& result) {
    result = true;
    Calls.push_back("AcceptKey");
  }
  void ColumnsChanged(TObject*) { Calls.push_back("ColumnsChanged"); }
  void CellHint(String& text, Integer, Integer) {
    text = u"tip";
    Calls.push_back("CellHint");
  }
  void FindFields(TObject*, String& names) {
    names = u"NAZOV";
    Calls.push_back("FindFields");
  }
  void TitleMenu(TZtPopupMenu*, TColumn*) { Calls.push_back("TitleMenu"); }
};

void ZtGridRegisterEventForm() {
  static const bool done = [] {
    rtl::RegisterPublishedClass<TZtGridEventForm, vcl::TForm>()
        .Method<&TZtGridEventForm::SelectionChanged>(u"SelectionChanged")
        .Method<&TZtGridEventForm::AcceptKey>(u"AcceptKey")
        .Method<&TZtGridEventForm::ColumnsChanged>(u"ColumnsChanged")
        .Method<&TZtGridEventForm::CellHint>(u"CellHint")
        .Method<&TZtGridEventForm::FindFields>(u"FindFields")
        .Method<&TZtGridEventForm::TitleMenu>(u"TitleMenu");
    if (!vcl::GetClass(u"TZtGridEventForm")) vcl::RegisterClass(TZtGridEventForm::StaticClass());
    return true;
  }();
  (void)done;
}

// The grid's own events are written by the names of the form's methods
// they are bound to and read back bound to the form read; a grid without
// handlers writes none of them.
TEST_F(ZtDBGrid, ItsOwnEventsGoThroughAComponentStreamBoundToTheFormRead) {
  ZtGridRegisterEventForm();
  struct TEvent {
    const char* Property;
    const char* Method;
    std::function<void(TZtDBGrid*, TZtGridEventForm*)> Bind;
    std::function<void(TZtDBGrid*)> Fire;
  };
  const TEvent events[] = {
      {"AfterSelectionChanged", "SelectionChanged",
       [](TZtDBGrid* g, TZtGridEventForm* f) {
         g->AfterSelectionChanged = rtl::MethodOf<&TZtGridEventForm::SelectionChanged>(f);
       },
       [](TZtDBGrid* g) { g->AfterSelectionChanged(g, nullptr); }},
      {"OnAcceptKey", "AcceptKey",
       [](TZtDBGrid* g, TZtGridEventForm* f) { g->OnAcceptKey = rtl::MethodOf<&TZtGridEventForm::AcceptKey>(f); },
       [](TZtDBGrid* g) {
         bool accepted = false;
         g->OnAcceptKey(vcl::VK_F5, {}, accepted);
         EXPECT_TRUE(accepted);
       }},
      {"OnChangeColumnsDefinition", "ColumnsChanged",
       [](TZtDBGrid* g, TZtGridEventForm* f) {
         g->OnChangeColumnsDefinition = rtl::MethodOf<&TZtGridEventForm::ColumnsChanged>(f);
       },
       [](TZtDBGrid* g) { g->OnChangeColumnsDefinition(g); }},
      {"OnShowCellHint", "CellHint",
       [](TZtDBGrid* g, TZtGridEventForm* f) { g->OnShowCellHint = rtl::MethodOf<&TZtGridEventForm::CellHint>(f); },
       [](TZtDBGrid* g) {
         String text;
         g->OnShowCellHint(text, 1, 1);
         EXPECT_EQ(text, u"tip");
       }},
      {"OnGetAdditionalFieldsForFindDialog", "FindFields",
       [](TZtDBGrid* g, TZtGridEventForm* f) {
         g->OnGetAdditionalFieldsForFindDialog = rtl::MethodOf<&TZtGridEventForm::FindFields>(f);
       },
       [](TZtDBGrid* g) {
         String names;
         g->OnGetAdditionalFieldsForFindDialog(g, names);
         EXPECT_EQ(names, u"NAZOV");
       }},
      {"AfterRebuildTitleMenu", "TitleMenu",
       [](TZtDBGrid* g, TZtGridEventForm* f) {
         g->AfterRebuildTitleMenu = rtl::MethodOf<&TZtGridEventForm::TitleMenu>(f);
       },
       [](TZtDBGrid* g) { g->AfterRebuildTitleMenu(nullptr, nullptr); }},
  };
  std::unique_ptr<TZtGridEventForm> form(rtl::NewObject<TZtGridEventForm>(nullptr));
  form->SetName(u"Frm");
  auto* plain = new TZtDBGrid(form.get());
  plain->SetName(u"Plain");
  plain->SetParent(form.get());
  auto* bound = new TZtDBGrid(form.get());
  bound->SetName(u"Bound");
  bound->SetParent(form.get());
  for (const TEvent& e : events) e.Bind(bound, form.get());

  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form.get());
  const std::string written = filertest::ComponentText(stream);
  const size_t plainAt = written.find("object Plain: TZtDBGrid"), boundAt = written.find("object Bound: TZtDBGrid");
  ASSERT_NE(plainAt, std::string::npos) << written;
  ASSERT_NE(boundAt, std::string::npos) << written;
  ASSERT_LT(plainAt, boundAt);
  const std::string plainText = written.substr(plainAt, boundAt - plainAt), boundText = written.substr(boundAt);
  std::unique_ptr<TZtGridEventForm> back(rtl::NewObject<TZtGridEventForm>(nullptr));
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, back.get());
  auto* read = dynamic_cast<TZtDBGrid*>(back->FindComponent(u"Bound"));
  auto* readPlain = dynamic_cast<TZtDBGrid*>(back->FindComponent(u"Plain"));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(readPlain, nullptr);
  for (const TEvent& e : events) {
    SCOPED_TRACE(e.Property);
    EXPECT_EQ(plainText.find(e.Property), std::string::npos) << written;
    EXPECT_NE(boundText.find(std::string(e.Property) + " = " + e.Method), std::string::npos) << written;
    back->Calls.clear();
    e.Fire(read);
    EXPECT_EQ(back->Calls, std::vector<std::string>{e.Method}) << "bound to the form read";
  }
  EXPECT_TRUE(form->Calls.empty()) << "the form written is not called";
  EXPECT_FALSE(bool(readPlain->AfterSelectionChanged));
  EXPECT_FALSE(bool(readPlain->OnAcceptKey));
}

// Over a sequenced data set a grid set to show no vertical scroll bar gets
// one while the records do not fit its rows and loses it when they do; a
// grid that shows its own bar is left alone.
TEST_F(ZtDBGrid, ASequencedDataSetBringsAVerticalBarTheGridDoesNotShow) {
  ASSERT_TRUE(Data->IsSequenced());
  const auto hasBar = [this] {
    return (vcl::GetWindowLong(Grid->Handle(), vcl::GWL_STYLE) & NativeInt(vcl::WS_VSCROLL)) != 0;
  };
  const auto calcSize = [this] { Grid->Perform(vcl::WM_NCCALCSIZE, 0, 0); };
  struct TCase {
    TScrollStyle Bars;
    Integer Height;
    bool Before, After;
  };
  const TCase cases[] = {
      {ssNone, 200, false, true},        {ssHorizontal, 200, false, true}, {ssNone, 2000, true, false},
      {ssHorizontal, 2000, true, false}, {ssVertical, 200, false, false},  {ssBoth, 2000, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(Integer(c.Bars)) + " at height " + std::to_string(c.Height));
    Grid->SetScrollBars(c.Bars);
    Grid->SetBounds(0, 0, 640, c.Height);
    const NativeInt style = vcl::GetWindowLong(Grid->Handle(), vcl::GWL_STYLE);
    vcl::SetWindowLong(Grid->Handle(), vcl::GWL_STYLE,
                       c.Before ? style | NativeInt(vcl::WS_VSCROLL) : style & ~NativeInt(vcl::WS_VSCROLL));
    calcSize();
    EXPECT_EQ(hasBar(), c.After) << Data->RecordCount() << " records, " << Grid->VisibleRowCount() << " rows";
  }
  Grid->SetScrollBars(ssNone);
  Grid->SetBounds(0, 0, 640, 2000);
  Data->Close();
  vcl::SetWindowLong(Grid->Handle(), vcl::GWL_STYLE,
                     vcl::GetWindowLong(Grid->Handle(), vcl::GWL_STYLE) | NativeInt(vcl::WS_VSCROLL));
  calcSize();
  EXPECT_TRUE(hasBar()) << "a closed data set leaves the style as it was";
}

// The grid says whether its window shows the vertical bar: only while the
// records do not fit its rows, also when its own setting shows no vertical
// bar (the sequenced data set brings one then); never while the form is
// hidden, nor for a grid that has no window to ask.
TEST_F(ZtDBGrid, ScrollBarVerticalIsVisibleFollowsTheBarTheWindowShows) {
  struct TCase {
    TScrollStyle Bars;
    Integer Height;
    bool Visible;
  };
  const TCase cases[] = {
      {ssBoth, 2000, false}, {ssBoth, 200, true},        {ssVertical, 2000, false}, {ssVertical, 200, true},
      {ssNone, 2000, false}, {ssNone, 200, true},        {ssHorizontal, 2000, false}, {ssHorizontal, 200, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(Integer(c.Bars)) + " at height " + std::to_string(c.Height));
    Grid->SetScrollBars(c.Bars);
    Grid->SetBounds(0, 0, 640, c.Height);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(Grid->ScrollBarVerticalIsVisible(), c.Visible)
        << Data->RecordCount() << " records, " << Grid->VisibleRowCount() << " rows";
  }
  Grid->SetScrollBars(ssBoth);
  Grid->SetBounds(0, 0, 640, 200);
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(Grid->ScrollBarVerticalIsVisible());
  Form->Hide();
  EXPECT_FALSE(Grid->ScrollBarVerticalIsVisible()) << "a hidden form shows no bar";
  Form->Show();
  EXPECT_TRUE(Grid->ScrollBarVerticalIsVisible());

  TZtDBGrid loose(nullptr);
  loose.SetDataSource(&Source);
  EXPECT_FALSE(loose.ScrollBarVerticalIsVisible()) << "no parent, no window";
}

class TZtGridChannels : public TZtApplicationContextExtension, public virtual IZtReportChannelACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtReportChannelACe)
  String CreateChannel(IZtObjectSpace*) override {
    const String name = u"K" + rtl::IntToStr(++Made);
    Log.push_back("create " + U8(name));
    return name;
  }
  void DropChannel(StringView name) override { Log.push_back("drop " + U8(name)); }
  TZtReportChannelItem* GetChannel(StringView) override { return nullptr; }
  Integer Made = 0;
  std::vector<std::string> Log;
};

// With an object space the evaluator gets a channel of the application's
// registry; a second one drops the first, and the grid drops its own when
// it goes. Without an object space nothing is made.
TEST_F(ZtDBGrid, TheEvaluatorsReportChannelComesFromTheRegistryAndGoesWithTheGrid) {
  auto* channels = rtl::NewObject<TZtGridChannels>();
  IPtr<IZtReportChannelACe> ref(static_cast<IZtReportChannelACe*>(channels));
  IPtr<IZtApplicationContextInternals> internals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  internals->RegisterExtension(IZtReportChannelACe::IID, ref.get());
  Grid->CreateChannel();
  EXPECT_TRUE(channels->Log.empty()) << "no object space, no channel";

  TZtGridSpaceSource space;
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtGridSpaceSource::Get>(&space);
  Grid->CreateChannel();
  EXPECT_EQ(U8(Grid->Evaluator()->ReportChannel()), "K1");
  Grid->CreateChannel();
  EXPECT_EQ(U8(Grid->Evaluator()->ReportChannel()), "K2");
  rtl::FreeObject(Form);
  Form = nullptr;
  EXPECT_EQ(channels->Log, (std::vector<std::string>{"create K1", "drop K1", "create K2", "drop K2"}));
  internals->UnregisterExtension(IZtReportChannelACe::IID, false);
}

// A linked column whose path is no field of the object data set is
// evaluated over the record's object and keeps each firm's value per object
// and version: a kept value is shown without evaluating, another version, a
// row cleared by ClearCacheOnCurrentRow or left by a post or a cancel, and a
// layout change are evaluated again; a configured size of 0 keeps nothing,
// and neither does an expression column without a link field, nor a data
// set without objects.
TEST_F(ZtDBGrid, AnExpressionColumnKeepsItsValuesPerObjectAndVersion) {
  const TGUID firmClass = TGUID::Parse("{3F2E1D0C-4B5A-4697-8877-665544332211}");
  auto* space = rtl::NewObject<botest::TFakeObjectSpace>();
  TZtGridSpaceSource spaceSource;
  spaceSource.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(space));
  botest::TFakeField code(u"Code", dtInteger, 0);
  code.Code = 1;
  space->Classes[firmClass] = {code};
  TZtObjectDataSet firms;
  firms.SetOnGetObjectSpace(rtl::MethodOf<&TZtGridSpaceSource::Get>(&spaceSource));
  firms.SetBusinessObjectCLSID(ZRLGuid::Pack(firmClass));
  std::vector<IPtr<botest::TFakeBusinessObject>> objects;
  for (Integer i = 1; i <= 3; ++i) {
    objects.push_back(space->NewFake(firmClass));
    objects.back()->Param(u"Code")->SetAsInteger(i);
    IPtr<botest::TFakeMoniker> moniker(rtl::NewObject<botest::TFakeMoniker>(objects.back()));
    moniker->CLSID = firmClass;
    firms.AddMoniker(moniker.get());
  }
  firms.Open();
  vcl::TDataSource source;
  source.SetDataSet(&firms);
  Grid->SetDataSource(&source);
  auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
  TZtColExtender* x = column->ColExtender();
  x->SetActive(true);
  x->SetColumnType(udtLinked);
  x->SetFieldName(u"[Code] * 2");
  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);

  ASSERT_NE(x->Cache(), nullptr) << "made by the painting";
  firms.First();
  const String oid = objects[0]->OID;
  TQREvResultCacheFoundState found = cfsNotFound;
  EXPECT_EQ(U8(x->Cache()->ValueResultOf(oid, 1, 0, found).Data), "2");
  EXPECT_EQ(found, cfsValid) << "each painted firm is kept";
  x->Cache()->ValueResultOf(objects[2]->OID, 1, 0, found);
  EXPECT_EQ(found, cfsValid);
  TZtEvalDisplayResult kept;
  kept.Data = u"kept";
  x->Cache()->ChangeValueResult(oid, 1, 0, kept);
  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "kept") << "a kept value is not evaluated again";
  objects[0]->Version = 2;
  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "2") << "another version is another value";
  x->Cache()->ChangeValueResult(oid, 2, 0, kept);
  x->ClearCacheOnCurrentRow();
  EXPECT_EQ(U8(x->GetDisplayValueAsString()), "2") << "the current row's values are stale";
  // Leaving edit mode, by cancelling or by posting, does the same through
  // the grid's data link.
  for (const bool post : {false, true}) {
    x->Cache()->ChangeValueResult(oid, 2, 0, kept);
    firms.Edit();
    EXPECT_EQ(U8(x->GetDisplayValueAsString()), "kept") << "kept while the record is edited";
    post ? firms.Post() : firms.Cancel();
    EXPECT_EQ(U8(x->GetDisplayValueAsString()), "2") << (post ? "posted" : "cancelled");
  }
  x->Cache()->ChangeValueResult(oid, 2, 0, kept);
  Grid->LayoutChanged();
  EXPECT_NE(U8(x->Cache()->ValueResultOf(oid, 2, 0, found).Data), "kept") << "a layout change forgets";

  const Integer size = ZtFrameworkConfig.UserDefinedColumnsCache;
  ZtFrameworkConfig.UserDefinedColumnsCache = 0;
  auto* uncached = static_cast<TZtColumn*>(Grid->Columns()->Add());
  uncached->ColExtender()->SetActive(true);
  uncached->ColExtender()->SetColumnType(udtExpression);
  uncached->ColExtender()->SetExpression(u"[Code] + 1");
  EXPECT_EQ(U8(uncached->ColExtender()->GetDisplayValueAsString()), "2");
  ZtFrameworkConfig.UserDefinedColumnsCache = size;
  EXPECT_EQ(uncached->ColExtender()->Cache(), nullptr) << "size 0: nothing kept";
  EXPECT_EQ(U8(uncached->ColExtender()->GetDisplayValueAsString()), "2");
  EXPECT_EQ(uncached->ColExtender()->Cache(), nullptr) << "an expression column without a link field";

  Grid->SetDataSource(&Source);
  uncached->ColExtender()->GetDisplayValueAsString();
  EXPECT_EQ(uncached->ColExtender()->Cache(), nullptr) << "no objects, nothing kept";
  EXPECT_THROW(x->ClearCacheOnCurrentRow(), rtl::Exception) << "a cache over a data set without objects";
}

// An image field and images put an image column in front, fixed and left
// out of copied rows: record 1 shows the first image, 2 the second, and a
// number past the last the last; without images the column goes again.
TEST_F(ZtDBGrid, TheImageColumnLeadsWhileItsFieldAndImagesAreSet) {
  vcl::TCustomImageList images;
  images.SetSize(12, 12);
  for (const vcl::TColor colour : {vcl::clRed, vcl::clBlue}) {
    vcl::TBitmap b;
    b.SetSize(12, 12);
    b.Canvas()->Brush()->SetColor(colour);
    b.Canvas()->FillRect(TRect(0, 0, 12, 12));
    images.Add(&b, nullptr);
  }
  const Integer columns = Grid->Columns()->Count(), fixed = Grid->FixedCols();
  Grid->SetImageFieldName(u"CISLO");
  EXPECT_EQ(Grid->ImageColumn(), nullptr) << "no images yet";
  Grid->SetImages(&images);
  ASSERT_NE(Grid->ImageColumn(), nullptr);
  EXPECT_EQ(Grid->Columns()->GetColumn(0), Grid->ImageColumn());
  EXPECT_EQ(Grid->Columns()->Count(), columns + 1);
  EXPECT_EQ(Grid->FixedCols(), fixed + 1) << "the image column stays put";

  vcl::TBitmap picture;
  picture.SetSize(Grid->Width(), Grid->Height());
  Grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
  const auto centre = [&](Integer record) {
    const TRect r = Grid->CellRect(Grid->IndicatorOffset(), record);
    return vcl::ColorToRGB(picture.Canvas()->Pixels((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  EXPECT_EQ(centre(1), vcl::ColorToRGB(vcl::clRed));
  EXPECT_EQ(centre(2), vcl::ColorToRGB(vcl::clBlue));
  EXPECT_EQ(centre(5), vcl::ColorToRGB(vcl::clBlue)) << "past the last image: the last";

  bool done = false;
  const std::string text = U8(Grid->DataText2(false, 0, done));
  EXPECT_EQ(text.substr(0, text.find('\r')), "CISLO\tNAZOV\tSUMA") << "no cell of the image column";

  Grid->SetImages(nullptr);
  EXPECT_EQ(Grid->ImageColumn(), nullptr);
  EXPECT_EQ(Grid->Columns()->Count(), columns);
  EXPECT_EQ(Grid->FixedCols(), fixed);
}

// The evaluator's kind follows the grid's data set however that changes:
// the data source given another data set, the grid given another data
// source or none, the data set closed and opened again. A new kind takes
// over the report channel; the same kind keeps its evaluator.
TEST_F(ZtDBGrid, TheEvaluatorFollowsEveryChangeOfTheDataSet) {
  dstest::TRowDataSet rows(std::vector<botest::TFakeField>{botest::TFakeField(u"CISLO", dtInteger, 0)});
  rows.StoreRow(u"0000000001", {rtl::Variant(int(21))});
  rows.Open();
  vcl::TDataSource other;
  other.SetDataSet(&rows);
  ASSERT_NE(dynamic_cast<TZtFieldListEvaluator*>(Grid->Evaluator()), nullptr);
  Grid->Evaluator()->SetReportChannel(u"K7");
  struct TStep {
    const char* What;
    std::function<void()> Change;
    bool FieldList;
    bool Kept;
  };
  const TStep steps[] = {
      {"closed and opened", [&] { Data->Close(); Data->Open(); }, true, true},
      {"the source's data set replaced", [&] { Source.SetDataSet(&rows); }, false, false},
      {"the memory data set back", [&] { Source.SetDataSet(Data.get()); }, true, false},
      {"another source", [&] { Grid->SetDataSource(&other); }, false, false},
      {"no source", [&] { Grid->SetDataSource(nullptr); }, false, true},
      {"the first source again", [&] { Grid->SetDataSource(&Source); }, true, false},
  };
  for (const TStep& step : steps) {
    TZtQREvaluator* before = Grid->Evaluator();
    step.Change();
    TZtQREvaluator* after = Grid->Evaluator();
    EXPECT_EQ(dynamic_cast<TZtFieldListEvaluator*>(after) != nullptr, step.FieldList) << step.What;
    EXPECT_EQ(dynamic_cast<TZtObjectEvaluator*>(after) != nullptr, !step.FieldList) << step.What;
    EXPECT_EQ(after == before, step.Kept) << step.What;
    EXPECT_EQ(U8(after->ReportChannel()), "K7") << step.What;
  }
  Grid->Evaluator()->SetReportChannel(u"");
}

// The bytes the heap holds for the program, or 0 where a sanitizer's own
// allocator keeps them.
size_t ZtGridHeapInUse() {
  if (kSanitized) return 0;
  const struct mallinfo2 heap = ::mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

// A large selection cleared, by the grid or by switching multi-selection
// off, gives back its memory (some 3.7 MB for 70,000 rows, and as much
// again for the array of its members that was asked for) instead of
// keeping it while the grid lives; selecting again works as before.
TEST_F(ZtDBGrid, AClearedLargeSelectionGivesItsMemoryBack) {
  if (ZtGridHeapInUse() == 0) GTEST_SKIP() << "the heap is not measured under a sanitizer";
  const std::unique_ptr<TZtMemoryDataset> many = ZtGridPayments(70000);
  vcl::TDataSource source;
  source.SetDataSet(many.get());
  Grid->SetDataSource(&source);
  struct TClear {
    const char* How;
    std::function<void()> Clear;
  };
  const TClear clears[] = {
      {"UnselectAll", [&] { Grid->UnselectAll(); }},
      {"MultiSelect off", [&] { Grid->SetMultiSelect(false); }},
  };
  for (const TClear& clear : clears) {
    Grid->SetMultiSelect(true);
    Grid->SelectAll();
    ASSERT_EQ(Grid->SelectedRows()->Count(), 70000) << clear.How;
    ASSERT_EQ(Grid->SelectedRows()->ToArray().size(), 70000u) << clear.How;
    const Integer notices = Log.Notices;
    const size_t before = ZtGridHeapInUse();
    clear.Clear();
    const size_t after = ZtGridHeapInUse();
    EXPECT_EQ(Grid->SelectedRows()->Count(), 0) << clear.How;
    EXPECT_EQ(Log.Notices, notices + 1) << clear.How << ": the change is told once";
    EXPECT_GT(Int64(before) - Int64(after), Int64(6500000)) << clear.How;
  }
  Grid->SetMultiSelect(true);
  Grid->SelectAll();
  EXPECT_EQ(Grid->SelectedRows()->Count(), 70000);
  Grid->SetDataSource(&Source);
}

}  // namespace
