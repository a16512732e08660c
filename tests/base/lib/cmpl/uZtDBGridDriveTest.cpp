// The framework DB grid over 100,000 payments on a shown form of the
// headless back-end, used as a person uses it: keys and mouse clicks go
// through the input queue and the message pump, the delete question and
// the host's find dialog are answered by the scripted responder, and the
// colours of a user-defined expression column are read from the form as
// it was painted.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <ctime>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectStubs.h"
#include "base/lib/Core/SecurityFakes.h"
#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtGridCommon.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/graphics/GfxPngImage.h"
#include "host/HostGridFindDialog.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/winapi/WinShell.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZCLMessageBoxForm.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uFunc.h"

namespace {

using namespace zt;

constexpr Integer kDrivePayments = 100000;

// The application's object factory as the host has it for the grids: it
// makes the host's find dialog.
class TZtGridDriveFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<host::THostGridFindDialog>()));
  }
};

class ZtDBGridDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    fInteractive = vcl::InteractiveCheck();
    vcl::SetInteractiveCheck([] { return true; });
    // Windows keep their pixels, so that the painted form can be saved.
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::UseHeadlessBackend();
    vcl::SetInteractiveCheck(fInteractive);
  }

  static void Pump() { vcl::Application->ProcessMessages(); }
  // A key typed on the keyboard, with the modifiers of `shift` held.
  static void Press(Word key, vcl::TShiftState shift = {}) {
    vcl::TypeKey(key, shift);
    Pump();
  }
  // A left click on the grid's cell (`col`, `row`), Ctrl held when asked.
  void Click(Integer col, Integer row, bool ctrl = false) {
    const TRect r = Grid->CellRect(col, row);
    const TPoint at = Grid->ClientToScreen(TPoint(r.Left + 8, r.Top + 8));
    if (ctrl) vcl::InputKey({vcl::VK_CONTROL, 0, true, false, {}});
    vcl::MouseClick(at);
    if (ctrl) vcl::InputKey({vcl::VK_CONTROL, 0, false, false, {}});
    Pump();
  }
  // A walk's wait window takes the keyboard while it shows; the grid has
  // it again once the window has gone.
  bool BackToGrid() { return vcl::Application->ProcessMessagesUntil([this] { return Grid->Focused(); }, 20000); }
  TSortMarker MarkerOf(Integer dataCol) {
    vcl::TColor back = 0;
    TSortMarker m = smNA;
    Grid->GetBtnParams(Grid->Columns()->GetColumn(dataCol), nullptr, back, m, false);
    return m;
  }
  Integer Number() { return Data->FieldByName(u"CISLO")->AsInteger(); }
  // The positions (RecNo) of the marked rows, ascending; the record stays.
  std::vector<Integer> MarkedPositions() {
    std::vector<Integer> out;
    const TBookmark here = Data->GetBookmark();
    for (const TBookmark& b : *Grid->SelectedRows()) {
      Data->GotoBookmark(b);
      out.push_back(Data->RecNo());
    }
    Data->GotoBookmark(here);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The copied line of the record at `position`: number, quoted name,
  // amount without thousands separators, and the expression's value.
  std::string CopiedLine(Integer position) {
    const TBookmark here = Data->GetBookmark();
    Data->SetRecNo(position);
    const Integer n = Number();
    const std::string line = std::to_string(n) + "\t\"" + U8(Data->FieldByName(u"NAZOV")->AsString()) + "\"\t" +
                             std::to_string(n) + U8(String(1, rtl::FormatSettings.DecimalSeparator)) + "00\t" +
                             std::to_string(2 * n);
    Data->GotoBookmark(here);
    return line;
  }

  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtDBGrid* Grid = nullptr;

 private:
  std::function<bool()> fInteractive;
};

// Sorting by a title click, marking rows with Shift+Down and Ctrl+click,
// copying them, deleting them after the question, finding a record in the
// host's find dialog, and the expression column's colours, one after the
// other on the same grid as a person would do them.
TEST_F(ZtDBGridDrive, APersonSortsMarksCopiesDeletesFindsAndSeesTheColours) {
  // Processor time, which a busy machine does not stretch as it does the
  // clock on the wall.
  const std::clock_t started = std::clock();
  // CISLO i, NAZOV "Platba (i mod 977)", SUMA i.
  Data = zttest::Payments(
      kDrivePayments, [](Integer i) { return u"Platba " + rtl::IntToStr(i % 977); },
      [](Integer i) { return double(i); });
  const auto fillMs = long(double(std::clock() - started) * 1000 / CLOCKS_PER_SEC);
  RecordProperty("fill_ms", std::to_string(fillMs));
  // Generous for the sanitizers; a fill whose cost grows with the rows
  // already there takes minutes.
  EXPECT_LT(fillMs, 10000) << "filling the records took " << fillMs << " ms";
  ASSERT_EQ(Data->RecordCount(), kDrivePayments);

  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  Grid->SetTitleButtons(true);
  for (const char16_t* name : {u"CISLO", u"NAZOV", u"SUMA"}) Grid->Columns()->Add()->SetFieldName(name);
  zttest::AddDoubleColumn(Grid);
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  ASSERT_TRUE(Grid->Focused());
  EXPECT_EQ(MarkerOf(1), smNone) << "sortable, not sorted yet";
  EXPECT_TRUE(Grid->ScrollBarVerticalIsVisible()) << "the records do not fit the rows";

  // A click on the title NAZOV sorts by it: its marker points up, the
  // others show none. The grid stays on its record, which now follows the
  // 102 records named "Platba 0"; Home shows the first, smallest, name in
  // the top row.
  Click(2, 0);
  EXPECT_EQ(MarkerOf(1), smUp);
  EXPECT_EQ(MarkerOf(0), smNone);
  EXPECT_EQ(MarkerOf(2), smNone);
  EXPECT_EQ(Number(), 1) << "the record stays";
  EXPECT_EQ(Data->RecNo(), 103);
  Press(vcl::VK_HOME);
  EXPECT_EQ(Data->RecNo(), 1);
  EXPECT_EQ(Grid->Row(), 1) << "the first record in the top data row";
  EXPECT_EQ(U8(Data->FieldByName(u"NAZOV")->AsString()), "Platba 0");
  EXPECT_EQ(Number() % 977, 0);

  // Down, then Shift+Down twice marks positions 2 to 4; a Ctrl+click on
  // the sixth row adds it.
  Press(vcl::VK_DOWN);
  Press(vcl::VK_DOWN, vcl::TShiftState{vcl::ssShift});
  Press(vcl::VK_DOWN, vcl::TShiftState{vcl::ssShift});
  EXPECT_EQ(Data->RecNo(), 4);
  EXPECT_EQ(MarkedPositions(), (std::vector<Integer>{2, 3, 4}));
  Click(2, 6, true);
  EXPECT_EQ(Data->RecNo(), 6);
  ASSERT_EQ(MarkedPositions(), (std::vector<Integer>{2, 3, 4, 6}));

  // The copy: the title line, then the marked rows in the data set's order.
  std::vector<std::string> expected{"CISLO\tNAZOV\tSUMA\tDvojnásobok"};
  std::vector<Integer> marked;
  for (const Integer position : MarkedPositions()) {
    expected.push_back(CopiedLine(position));
    Data->SetRecNo(position);
    marked.push_back(Number());
  }
  Data->SetRecNo(6);
  vcl::Clipboard()->SetAsText(u"before");
  Grid->SaveDataToClipboard2(false, 0);
  const std::string copied = U8(vcl::Clipboard()->AsText());
  std::vector<std::string> lines;
  for (size_t at = 0; at < copied.size();) {
    const size_t end = copied.find("\r\n", at);
    lines.push_back(copied.substr(at, end - at));
    at = end == std::string::npos ? copied.size() : end + 2;
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 4) << "the marks stay";
  EXPECT_EQ(Data->RecNo(), 6) << "the record stays";
  Pump();
  // The walk's wait window has the keyboard while it shows.
  ASSERT_TRUE(BackToGrid()) << "the keyboard did not come back after the copy";

  // Alt+Delete asks; Yes deletes the four marked rows, then the count of
  // deleted rows is told.
  {
    vcl::TScriptedResponder responder;
    const auto says = [](const char* text) {
      return [text](vcl::TCustomForm* form) {
        auto* box = dynamic_cast<TZCLMessageBoxForm*>(form);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(U8(box->MessageLabel()->Caption()), text);
      };
    };
    responder.Do(u"the question", says("Naozaj chcete vymazať 4 označené záznamy?"))
        .Answer(vcl::mrYes)
        .Do(u"the result", says("Počet zmazaných záznamov: 4"))
        .Answer(vcl::mrOk);
    responder.Install();
    Press(vcl::VK_DELETE, vcl::TShiftState{vcl::ssAlt});
    responder.Uninstall();
    EXPECT_TRUE(responder.Failure().empty()) << U8(responder.Failure());
    EXPECT_TRUE(responder.Finished()) << responder.Transcript().size() << " steps taken";
  }
  EXPECT_EQ(Data->RecordCount(), kDrivePayments - 4);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  ASSERT_TRUE(BackToGrid()) << "the keyboard did not come back after the delete";
  for (const Integer n : marked) EXPECT_FALSE(Data->Locate(u"CISLO", rtl::Variant(n), {})) << n << " is gone";

  // Ctrl+F opens the host's find dialog: the column CISLO chosen, 99999
  // typed and Enter go to that record; a text no record holds says so and
  // leaves the record; Esc closes the dialog.
  {
    const IPtr<IZtObjectFactoryACe> factory(
        static_cast<IZtObjectFactoryACe*>(rtl::NewObject<TZtGridDriveFactory>()));
    zcltest::TTopService service(IZtObjectFactoryACe::IID, factory.get());
    const auto answer = [](vcl::TCustomForm* form) {
      return U8(static_cast<host::THostGridFindForm*>(form)->Answer()->Caption());
    };
    vcl::TScriptedResponder responder;
    responder.Expect(host::SHostFindCaption)
        .Pick(u"FindColumn", u"CISLO")
        .Click(u"FindText")
        .Type(u"99999")
        .Key(u"Enter")
        .Do(u"found",
            [&](vcl::TCustomForm* form) {
              EXPECT_EQ(Number(), 99999);
              EXPECT_EQ(answer(form), "");
            })
        .Key(u"Ctrl+A")
        .Type(u"xyz")
        .Key(u"Enter")
        .Do(u"not found",
            [&](vcl::TCustomForm* form) {
              EXPECT_EQ(Number(), 99999);
              EXPECT_EQ(answer(form), U8(host::SHostFindNotFound));
            })
        .Key(u"Esc");
    responder.Install();
    Press(0x46, vcl::TShiftState{vcl::ssCtrl});
    responder.Uninstall();
    EXPECT_TRUE(responder.Failure().empty()) << U8(responder.Failure());
    EXPECT_TRUE(responder.Finished());
  }
  EXPECT_EQ(Number(), 99999);
  EXPECT_TRUE(BackToGrid()) << "the grid has the keyboard again";

  // A click on the title CISLO sorts by the number; Home goes to the
  // first record. The expression column is yellow where [CISLO] > 2 fails
  // (the second record) and red where it holds (the third), as painted.
  Click(1, 0);
  EXPECT_EQ(MarkerOf(0), smUp);
  EXPECT_EQ(MarkerOf(1), smNone) << "the marker moved to the new sort column";
  Press(vcl::VK_HOME);
  ASSERT_EQ(Number(), 1);
  ASSERT_EQ(Grid->Row(), 1);
  Form->Update();
  const std::string png = (std::filesystem::path(testing::TempDir()) / "ztdbgrid-drive.png").string();
  ASSERT_TRUE(vcl::SaveWindowToPng(Form->Handle(), rtl::Utf8ToString(png)));
  vcl::TPngImage picture;
  picture.LoadFromFile(rtl::Utf8ToString(png));
  const TPoint origin = Grid->ClientToScreen(TPoint(0, 0)) - Form->ClientToScreen(TPoint(0, 0));
  const auto colourAt = [&](Integer row) {
    const TRect r = Grid->CellRect(4, row);
    return vcl::PixelToColorRef(picture.PixelData().Pixel(origin.X + r.Left + 3, origin.Y + r.Top + 3));
  };
  EXPECT_EQ(colourAt(2), vcl::ColorToRGB(vcl::clYellow)) << "record 2: the condition fails";
  EXPECT_EQ(colourAt(3), vcl::ColorToRGB(vcl::clRed)) << "record 3: the condition holds";
}

// Records what the export asks the desktop to open.
struct TZtDriveLauncher {
  std::vector<String> Opened;
  rtl::TDocumentLauncher Old;
  TZtDriveLauncher() {
    Old = rtl::SetDocumentLauncher([this](const String& target) {
      Opened.push_back(target);
      return true;
    });
  }
  ~TZtDriveLauncher() { rtl::SetDocumentLauncher(std::move(Old)); }
};

// A person scrolls down a long list, with the current record in the middle
// of the grid, and copies with Ctrl+C or Ctrl+Insert, or exports: the grid
// shows the same rows afterwards, the current record on the row it was.
TEST_F(ZtDBGridDrive, CopiesAndTheExportLeaveThePersonsPlace) {
  Data = zttest::Payments(
      2000, [](Integer i) { return u"Platba " + rtl::IntToStr(i); }, [](Integer i) { return double(i); });
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  ASSERT_TRUE(Grid->Focused());
  for (int i = 0; i < 4; ++i) Press(vcl::VK_NEXT);
  for (int i = 0; i < 6; ++i) Press(vcl::VK_UP);
  const Integer row = Grid->Row(), number = Number();
  ASSERT_GT(row, 3) << "the current record is inside the rows shown";
  ASSERT_LT(row, Grid->RowCount() - 3);
  ASSERT_GT(number, Grid->RowCount()) << "the first records are scrolled out";
  // The form as painted, its pixels.
  const std::string png = (std::filesystem::path(testing::TempDir()) / "ztdbgrid-place.png").string();
  const auto painted = [&] {
    Form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(Form->Handle(), rtl::Utf8ToString(png)));
    vcl::TPngImage picture;
    picture.LoadFromFile(rtl::Utf8ToString(png));
    std::vector<vcl::TColorRef> pixels;
    for (Integer y = 0; y < picture.Height(); ++y)
      for (Integer x = 0; x < picture.Width(); ++x) pixels.push_back(vcl::PixelToColorRef(picture.PixelData().Pixel(x, y)));
    return pixels;
  };
  const std::vector<vcl::TColorRef> before = painted();
  TZtDriveLauncher launcher;
  const struct {
    const char* What;
    std::function<void()> Do;
    const char* Copied;
  } walks[] = {
      {"Ctrl+C", [] { Press(0x43, vcl::TShiftState{vcl::ssCtrl}); }, "copied"},
      {"Ctrl+Insert", [] { Press(vcl::VK_INSERT, vcl::TShiftState{vcl::ssCtrl}); }, "copied"},
      {"the export", [this] { Grid->ExportData(false, 0); }, nullptr},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.What);
    vcl::Clipboard()->SetAsText(u"before");
    walk.Do();
    Pump();
    ASSERT_TRUE(BackToGrid());
    if (walk.Copied) {
      EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "CISLO\tNAZOV\tSUMA\r\n" + std::to_string(number) + "\t\"Platba " +
                                                    std::to_string(number) + "\"\t" + std::to_string(number) +
                                                    U8(String(1, rtl::FormatSettings.DecimalSeparator)) + "00\r\n")
          << "the current row";
    }
    EXPECT_EQ(Number(), number) << "the record";
    EXPECT_EQ(Grid->Row(), row) << "the record's row";
    EXPECT_TRUE(painted() == before) << "the same rows shown";
  }
  EXPECT_EQ(launcher.Opened.size(), 1u);
}

// A memo that holds a double quote and a TAB, texts of 40,000 characters
// and a number without a display format, copied with Ctrl+C and exported:
// the copied cell has its quotes doubled inside its own, so that a paste
// keeps it in its column, and the long texts are copied whole; the sheet
// has each cell in its column (read back with openpyxl), the long texts
// cut to the 32,767 characters a cell holds before a character that would
// not fit whole, told once with their count, and the number in a column of
// the general format.
TEST_F(ZtDBGridDrive, AQuotedMemoAndLongTextsKeepTheirColumns) {
  Data = std::make_unique<TZtMemoryDataset>();
  Data->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  Data->FieldDefs()->Add(u"POZNAMKA", vcl::ftWideMemo);
  Data->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  Data->Open();
  static_cast<vcl::TNumericField*>(Data->FieldByName(u"SUMA"))->SetDisplayFormat(u"#,##0.00");
  // A smiley (two units) on the 32,767th and 32,768th units.
  String longText(40000, u'x');
  longText[32766] = char16_t(0xD83D);
  longText[32767] = char16_t(0xDE00);
  Data->AppendRecord({rtl::Variant(1), rtl::Variant(String(u"memo \"q\"\tx")), rtl::Variant(10.5)});
  Data->AppendRecord({rtl::Variant(2), rtl::Variant(longText), rtl::Variant(20.25)});
  Data->AppendRecord({rtl::Variant(3), rtl::Variant(longText), rtl::Variant(30.0)});
  Data->First();
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  ASSERT_TRUE(Grid->Focused());

  const std::string point = U8(String(1, rtl::FormatSettings.DecimalSeparator));
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()),
            "CISLO\tPOZNAMKA\tSUMA\r\n1\t\"memo \"\"q\"\"\tx\"\t10" + point + "50\r\n");
  ASSERT_TRUE(BackToGrid());

  Press(0x41, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  ASSERT_EQ(Grid->SelectedRows()->Count(), 3);
  // The clipboard takes the long texts whole: only a sheet's cell is
  // limited.
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  const std::string all = U8(vcl::Clipboard()->AsText());
  const std::string longRows = "\r\n2\t\"" + U8(longText) + "\"\t20" + point + "25\r\n3\t\"" + U8(longText) +
                               "\"\t30" + point + "00\r\n";
  EXPECT_TRUE(all.size() > longRows.size() && all.substr(all.size() - longRows.size()) == longRows)
      << "the copy ends with the two long rows whole; it has " << all.size() << " bytes";
  std::vector<String> told;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    told.push_back(r.Caption + u"|" + r.Text);
    return Integer(vcl::mrOk);
  });
  TZtDriveLauncher launcher;
  Grid->ExportData(false, 0);
  ZtSetMessageBoxHook(nullptr);
  ASSERT_EQ(told.size(), 1u) << "told once";
  EXPECT_EQ(U8(told[0]),
            "Kopírovanie|Bunka tabuľky unesie najviac 32767 znakov, dlhšie texty sú v nej skrátené. "
            "Počet skrátených buniek: 2");
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string cells = zttest::SheetCells(launcher.Opened[0]);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  const std::string cut = "'" + std::string(32766, 'x') + "'";
  EXPECT_EQ(cells,
            "sheet Seznam\n"
            "A1|str|'CISLO'|General|\n"
            "B1|str|'POZNAMKA'|General|\n"
            "C1|str|'SUMA'|General|\n"
            "A2|int|1|General|\n"
            "B2|str|'memo \"q\"\\tx'|General|\n"
            "C2|float|10.5|#,##0.00|\n"
            "A3|int|2|General|\n"
            "B3|str|" + cut + "|General|\n"
            "C3|float|20.25|#,##0.00|\n"
            "A4|int|3|General|\n"
            "B4|str|" + cut + "|General|\n"
            "C4|int|30|#,##0.00|\n"
            "width A 6.7109375\n"
            "width B 100.7109375\n"
            "width C 6.7109375\n");
}

}  // namespace

namespace {

using namespace zt;

// Awkward cells, marked with Ctrl+A, copied with Ctrl+C and exported, each
// as it is: characters a workbook cannot hold (U+FFFF, U+FFFE, a surrogate
// without its pair, a control, a NUL) replaced in the sheet and counted in
// one notice; a NUL that no longer ends the copy; an expression's value
// holding a TAB, a line break or a leading quote quoted in the copy (its
// quotes doubled) and whole in its sheet cell, and so a caption holding a
// TAB; numbers whose display holds
// text, a percent sign or parentheses written to the sheet as numbers shown
// that way; a 19-digit integer with every digit; a tiny number by its
// significant digits; dates as dates; formula-like texts and a text that
// looks like the file's own escape kept as texts.
TEST_F(ZtDBGridDrive, AwkwardCellsReachTheClipboardAndTheSheetAsTheyAre) {
  using V = rtl::Variant;
  const V null = V::Null();
  Data = std::make_unique<TZtMemoryDataset>();
  Data->FieldDefs()->Add(u"ID", vcl::ftLargeint);
  Data->FieldDefs()->Add(u"TEXT", vcl::ftWideString, 40);
  Data->FieldDefs()->Add(u"MEMO", vcl::ftWideMemo);
  Data->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  Data->FieldDefs()->Add(u"PODIEL", vcl::ftFloat);
  Data->FieldDefs()->Add(u"ZOSTATOK", vcl::ftFloat);
  Data->FieldDefs()->Add(u"MALE", vcl::ftFloat);
  Data->FieldDefs()->Add(u"DEN", vcl::ftDate);
  Data->FieldDefs()->Add(u"POZN", vcl::ftWideString, 40);
  Data->Open();
  const auto format = [&](const char16_t* field, const char16_t* display) {
    static_cast<vcl::TNumericField*>(Data->FieldByName(field))->SetDisplayFormat(display);
  };
  format(u"SUMA", u"#,##0.00 €");
  format(u"PODIEL", u"0.0%");
  format(u"ZOSTATOK", u"#,##0.00;(#,##0.00)");
  const String nul(u"pred\0po", 7);
  const String lone = String(1, char16_t(0xD800)) + u" sám" + String(1, char16_t(1));
  Data->AppendRecord({V(Int64(1234567890123456789LL)), V(String(u"a\uFFFFb\uFFFEc")), V(String(u"memo")), V(1234.5),
                      V(12.5), V(-5.0), V(1.5e-11), V::FromDate(rtl::EncodeDate(2024, 3, 15)),
                      V(String(u"prvá\tdruhá"))});
  Data->AppendRecord({V(Int64(42)), V(String(u"=1+2")), V(nul), V(0.0), V(0.0), V(5.0), V(0.1), null,
                      V(String(u"riadok 1\r\nriadok 2"))});
  Data->AppendRecord({V(Int64(-999999999999999LL)), V(lone), V(String(u"@SUM(A1)")), V(-1234.5), V(100.0), V(0.0),
                      V(123456789.125), V::FromDate(rtl::EncodeDate(1999, 12, 31)), V(String(u"\"citát\" a ďalej"))});
  Data->AppendRecord({V(Int64(7)), V(String(u"_x0041_")), V(String(u"+1")), V(0.5), V(0.25), V(-0.5), V(-2e20),
                      null, V(String(u"-1"))});
  Data->First();
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  for (const char16_t* name : {u"ID", u"TEXT", u"MEMO", u"SUMA", u"PODIEL", u"ZOSTATOK", u"MALE", u"DEN"})
    Grid->Columns()->Add()->SetFieldName(name);
  auto* note = static_cast<TZtColumn*>(Grid->Columns()->Add());
  note->Title()->SetCaption(u"Poznámka\t(výraz)");
  TZtColExtender* x = note->ColExtender();
  x->SetActive(true);
  x->SetColumnID(u"POZNAMKA");
  x->SetColumnType(udtExpression);
  x->SetExpression(u"[POZN]");
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  ASSERT_TRUE(Grid->Focused());

  Press(0x41, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  ASSERT_EQ(Grid->SelectedRows()->Count(), 4);
  vcl::Clipboard()->SetAsText(u"predtým");
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  const String point(1, rtl::FormatSettings.DecimalSeparator);
  const String day1 = rtl::DateToStr(rtl::EncodeDate(2024, 3, 15)), day3 = rtl::DateToStr(rtl::EncodeDate(1999, 12, 31));
  const String expected =
      u"ID\tTEXT\tMEMO\tSUMA\tPODIEL\tZOSTATOK\tMALE\tDEN\t\"Poznámka\t(výraz)\"\r\n"
      u"1234567890123456789\t\"a\uFFFFb\uFFFEc\"\t\"memo\"\t1234" + point + u"50 €\t12" + point + u"5%\t(5" + point +
      u"00)\t1" + point + u"5E-11\t\"" + day1 + u"\"\t\"prvá\tdruhá\"\r\n"
      u"42\t\"=1+2\"\t\"pred\uFFFDpo\"\t0" + point + u"00 €\t0" + point + u"0%\t5" + point + u"00\t0" + point +
      u"1\t\"\"\t\"riadok 1\r\nriadok 2\"\r\n"
      u"-999999999999999\t\"" + lone + u"\"\t\"@SUM(A1)\"\t-1234" + point + u"50 €\t100" + point + u"0%\t0" + point +
      u"00\t123456789" + point + u"125\t\"" + day3 + u"\"\t\"\"\"citát\"\" a ďalej\"\r\n"
      u"7\t\"_x0041_\"\t\"+1\"\t0" + point + u"50 €\t0" + point + u"3%\t(0" + point + u"50)\t-2E20\t\"\"\t-1\r\n";
  const String copied = vcl::Clipboard()->AsText();
  EXPECT_EQ(copied, expected) << U8(copied);

  std::vector<String> told;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    told.push_back(r.Caption + u"|" + r.Text);
    return Integer(vcl::mrOk);
  });
  TZtDriveLauncher launcher;
  Grid->ExportData(false, 0);
  ZtSetMessageBoxHook(nullptr);
  ASSERT_EQ(told.size(), 1u) << "told once";
  EXPECT_EQ(U8(told[0]),
            "Kopírovanie|Znaky, ktoré tabuľka nepripúšťa, sú nahradené znakom „\xEF\xBF\xBD“. Počet takých buniek: 3");
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string cells = zttest::SheetCells(launcher.Opened[0]);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  // Each cell in its column: the forbidden characters as U+FFFD, the
  // integer of 19 digits as its digits (a sheet's number keeps 15), the
  // numbers as numbers shown as the grid shows them, the dates as dates,
  // the expression's values whole, formula-like and escape-like texts as
  // texts.
  const std::string money = "#,##0.00\" \xE2\x82\xAC\"", percent = "0.0\"%\"",
                    owed = "#,##0.00;\"(\"#,##0.00\")\"";
  EXPECT_EQ(cells,
            "sheet Seznam\n"
            "A1|str|'ID'|General|\nB1|str|'TEXT'|General|\nC1|str|'MEMO'|General|\nD1|str|'SUMA'|General|\n"
            "E1|str|'PODIEL'|General|\nF1|str|'ZOSTATOK'|General|\nG1|str|'MALE'|General|\nH1|str|'DEN'|General|\n"
            "I1|str|'Poznámka\\t(výraz)'|General|\n"
            "A2|str|'1234567890123456789'|General|\n"
            "B2|str|'a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c'|@|\n"
            "C2|str|'memo'|General|\n"
            "D2|float|1234.5|" + money + "|\n"
            "E2|float|12.5|" + percent + "|\n"
            "F2|int|-5|" + owed + "|\n"
            "G2|float|1.5e-11|General|\n"
            "H2|datetime|datetime.datetime(2024, 3, 15, 0, 0)|d. m. yyyy|\n"
            "I2|str|'prvá\\tdruhá'|@|\n"
            "A3|int|42|General|\n"
            "B3|str|'=1+2'|@|\n"
            "C3|str|'pred\xEF\xBF\xBDpo'|General|\n"
            "D3|int|0|" + money + "|\n"
            "E3|int|0|" + percent + "|\n"
            "F3|int|5|" + owed + "|\n"
            "G3|float|0.1|General|\n"
            "I3|str|'riadok 1\\nriadok 2'|@|wrap\n"
            "A4|int|-999999999999999|General|\n"
            "B4|str|'\xEF\xBF\xBD sám\xEF\xBF\xBD'|@|\n"
            "C4|str|'@SUM(A1)'|General|\n"
            "D4|float|-1234.5|" + money + "|\n"
            "E4|int|100|" + percent + "|\n"
            "F4|int|0|" + owed + "|\n"
            "G4|float|123456789.125|General|\n"
            "H4|datetime|datetime.datetime(1999, 12, 31, 0, 0)|d. m. yyyy|\n"
            "I4|str|'\"citát\" a ďalej'|@|\n"
            "A5|int|7|General|\n"
            "B5|str|'_x0041_'|@|\n"
            "C5|str|'+1'|General|\n"
            "D5|float|0.5|" + money + "|\n"
            "E5|float|0.25|" + percent + "|\n"
            "F5|float|-0.5|" + owed + "|\n"
            "G5|float|-2e+20|General|\n"
            "I5|str|'-1'|@|\n"
            "width A 20.7109375\nwidth B 8.7109375\nwidth C 9.7109375\nwidth D 12.7109375\nwidth E 7.7109375\n"
            "width F 9.7109375\nwidth G 14.7109375\nwidth H 13.7109375\nwidth I 17.7109375\n");
}

}  // namespace

namespace {

// A workbook whose writing the system cuts short (a limit on a file's
// size: the writer's own staging of the sheet fails while the archive,
// much smaller, is written whole) is not called written: the export says
// it could not write the file, names the reason, opens nothing and leaves
// no file behind. Before, the sheet was cut inside its rows and the export
// opened the file as if all was well.
TEST_F(ZtDBGridDrive, AWorkbookCutShortIsNotCalledWrittenNorOpened) {
  Data = zttest::Payments(
      30000, [](Integer i) { return u"Platba číslo " + rtl::IntToStr(i); }, [](Integer i) { return double(i % 100); });
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  Press(0x41, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  ASSERT_EQ(Grid->SelectedRows()->Count(), 30000);
  TZtDriveLauncher launcher;
  // The files of the exports' folder (earlier exports of the process stay
  // there until it ends).
  const auto filesWritten = [] {
    const std::filesystem::path dir = std::filesystem::path(U8(ZtNewExportFilePath())).parent_path();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
    return files;
  };
  const size_t before = filesWritten();
  const auto exportUnder = [&](rlim_t limit) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lower = old;
    lower.rlim_cur = std::min(limit, old.rlim_max);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &lower);
    std::string message;
    try {
      Grid->ExportData(false, 0);
    } catch (const Exception& e) {
      message = U8(e.Message());
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    return message;
  };
  // Under 512 KB a file: the sheet's text (some megabytes) cannot be staged.
  const std::string message = exportUnder(512 * 1024);
  EXPECT_NE(message.find("Nepodarilo sa zapísať súbor"), std::string::npos) << message;
  EXPECT_NE(message.find("the sheet was cut short"), std::string::npos) << message;
  EXPECT_TRUE(launcher.Opened.empty()) << "nothing opened";
  EXPECT_EQ(filesWritten(), before) << "the cut workbook is gone";
  // Without the limit the same export is written and opened.
  EXPECT_EQ(exportUnder(RLIM_INFINITY), "");
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string cells = zttest::SheetCells(launcher.Opened[0]);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  EXPECT_NE(cells.find("A30001|int|30000|"), std::string::npos) << "the last row is there";
}

// The text the grid shows for a field's cell.
struct TZtShownText : TZtDBGrid {
  static String Of(TZtDBGrid* grid, TField* field) {
    return (grid->*(&TZtShownText::GetFieldDisplayText))(field);
  }
};

// Cells the grid shows empty or by their kind reach the clipboard and the
// sheet as the grid shows them, whichever road the copy takes (through the
// cursor, or read from the records when every column is a stored field),
// and so does a copied single cell: a null number is an empty cell, not 0
// (a sheet's sum, count and minimum would change); a column naming a field
// the data set lacks is empty, not the expression's error; a day after
// 31.12.9999 is an empty cell, not "0. 0. 0000" or a bare number; a blob is
// its kind as the grid shows it, not its 200,000 bytes; an expression's
// values that look like formulas are quoted as the field texts are, while
// numbers stay numbers.
TEST_F(ZtDBGridDrive, CellsTheGridShowsEmptyOrByTheirKindAreCopiedAndExportedSo) {
  using V = rtl::Variant;
  const V null = V::Null();
  Data = std::make_unique<TZtMemoryDataset>();
  Data->FieldDefs()->Add(u"ID", vcl::ftInteger);
  Data->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  Data->FieldDefs()->Add(u"POCET", vcl::ftInteger);
  Data->FieldDefs()->Add(u"DEN", vcl::ftDate);
  Data->FieldDefs()->Add(u"CAS", vcl::ftDateTime);
  Data->FieldDefs()->Add(u"OBRAZOK", vcl::ftBlob);
  Data->FieldDefs()->Add(u"POZN", vcl::ftWideString, 60);
  Data->Open();
  static_cast<vcl::TNumericField*>(Data->FieldByName(u"SUMA"))->SetDisplayFormat(u"#,##0.00");
  const double lastDay = rtl::EncodeDate(9999, 12, 31);
  const double day = rtl::EncodeDate(2024, 3, 15), noon = day + 0.5;
  const V picture = V::FromBytes(rtl::TBytes(200000, rtl::Byte('P')));
  const struct {
    Integer Id;
    V Suma, Pocet, Den, Cas, Obrazok;
    const char16_t* Pozn;
  } rows[] = {
      {1, null, null, V::FromDate(lastDay + 1), V::FromDate(lastDay + 400.25), picture, u"=1+1"},
      {2, V(1234.5), V(3), V::FromDate(day), V::FromDate(noon), null, u"=HYPERLINK(\"http://x.test\";\"klik\")"},
      {3, V(-2.0), V(0), null, null, V::FromBytes(rtl::TBytes{'a', 0, 'c'}), u"-cmd|' /C calc'!A0"},
      {4, V(0.0), V(-7), V::FromDate(lastDay), V::FromDate(lastDay + 0.75), null, u"@SUM(A1)"},
      {5, null, V(12), null, null, null, u"-5"},
      {6, V(0.5), null, null, null, null, u"+1"},
  };
  for (const auto& r : rows) Data->AppendRecord({V(r.Id), r.Suma, r.Pocet, r.Den, r.Cas, r.Obrazok, V(String(r.Pozn))});
  Data->First();
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  for (const char16_t* name : {u"ID", u"SUMA", u"POCET", u"DEN", u"CAS", u"OBRAZOK"})
    Grid->Columns()->Add()->SetFieldName(name);
  // A stored layout's column of a field the data set no longer has.
  auto* removed = static_cast<TZtColumn*>(Grid->Columns()->Add());
  removed->SetFieldName(u"ZRUSENE");
  removed->Title()->SetCaption(u"Zrušené");
  Grid->Columns()->Add()->SetFieldName(u"POZN");
  auto* formula = static_cast<TZtColumn*>(Grid->Columns()->Add());
  formula->Title()->SetCaption(u"Výraz");
  TZtColExtender* x = formula->ColExtender();
  x->SetActive(true);
  x->SetColumnID(u"VYRAZ");
  x->SetColumnType(udtExpression);
  x->SetExpression(u"[POZN]");
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  ASSERT_TRUE(Grid->Focused());

  // What the grid shows of the first row.
  Data->First();
  std::vector<std::string> shown;
  for (const char16_t* name : {u"SUMA", u"POCET", u"DEN", u"CAS", u"OBRAZOK"})
    shown.push_back(U8(TZtShownText::Of(Grid, Data->FieldByName(name))));
  EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", "", "(BLOB)"}));

  const String p(1, rtl::FormatSettings.DecimalSeparator);
  const String d = u"\"" + rtl::DateToStr(day) + u"\"", dt = u"\"" + rtl::DateTimeToStr(noon) + u"\"",
               last = u"\"" + rtl::DateToStr(lastDay) + u"\"", lastDt = u"\"" + rtl::DateTimeToStr(lastDay + 0.75) + u"\"";
  // Each row's cells up to the blob, and after it.
  const String head[] = {u"1\t\t\t\t\t", u"2\t1234" + p + u"50\t3\t" + d + u"\t" + dt + u"\t",
                         u"3\t-2" + p + u"00\t0\t\"\"\t\t", u"4\t0" + p + u"00\t-7\t" + last + u"\t" + lastDt + u"\t",
                         u"5\t\t12\t\"\"\t\t", u"6\t0" + p + u"50\t\t\"\"\t\t"};
  const String blob[] = {u"\"(BLOB)\"\t", u"\"(blob)\"\t", u"\"(BLOB)\"\t", u"\"(blob)\"\t", u"\"(blob)\"\t",
                         u"\"(blob)\"\t"};
  const String pozn[] = {u"\"=1+1\"", u"\"=HYPERLINK(\"\"http://x.test\"\";\"\"klik\"\")\"", u"\"-cmd|' /C calc'!A0\"",
                         u"\"@SUM(A1)\"", u"\"-5\"", u"\"+1\""};
  const String value[] = {u"\"=1+1\"", u"\"=HYPERLINK(\"\"http://x.test\"\";\"\"klik\"\")\"", u"\"-cmd|' /C calc'!A0\"",
                          u"\"@SUM(A1)\"", u"-5", u"+1"};

  Press(0x41, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  ASSERT_EQ(Grid->SelectedRows()->Count(), 6);
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  String expected = u"ID\tSUMA\tPOCET\tDEN\tCAS\tOBRAZOK\tZrušené\tPOZN\tVýraz\r\n";
  for (size_t i = 0; i < 6; ++i) expected += head[i] + blob[i] + u"\t" + pozn[i] + u"\t" + value[i] + u"\r\n";
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), U8(expected)) << "through the cursor";

  // Stored fields alone: the copy reads the records themselves.
  formula->SetVisible(false);
  Grid->Columns()->GetColumn(5)->SetVisible(false);
  removed->SetVisible(false);
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  expected = u"ID\tSUMA\tPOCET\tDEN\tCAS\tPOZN\r\n";
  for (size_t i = 0; i < 6; ++i) expected += head[i] + pozn[i] + u"\r\n";
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), U8(expected)) << "from the records";
  formula->SetVisible(true);
  Grid->Columns()->GetColumn(5)->SetVisible(true);
  removed->SetVisible(true);

  // One cell of the first row at a time, as the grid shows it (cell by
  // cell: a row-select grid keeps its column).
  Grid->SetDBOptions(Grid->DBOptions() - TDBGridOptions{dgRowSelect});
  Pump();
  Data->First();
  const struct {
    Integer Column;
    const char* Text;
  } single[] = {{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, "(BLOB)"}, {6, ""}};
  for (const auto& c : single) {
    vcl::Clipboard()->SetAsText(u"predtým");
    Grid->SetSelectedIndex(c.Column);
    ASSERT_EQ(Grid->SelectedIndex(), c.Column);
    Grid->CopyCellContentToClipboard();
    EXPECT_EQ(U8(vcl::Clipboard()->AsText()), c.Text) << "column " << c.Column;
  }

  TZtDriveLauncher launcher;
  Grid->ExportData(false, 0);
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string cells = zttest::SheetCells(launcher.Opened[0]);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  // The empty cells are not in the sheet at all; the texts are texts.
  std::string rowsOnly;
  for (size_t at = 0; at < cells.size();) {
    const size_t end = cells.find('\n', at);
    const std::string line = cells.substr(at, end - at);
    at = end + 1;
    if (line.rfind("width", 0) != 0 && line.find("1|str|") == std::string::npos) rowsOnly += line + "\n";
  }
  EXPECT_EQ(rowsOnly,
            "sheet Seznam\n"
            "A2|int|1|General|\nF2|str|'(BLOB)'|General|\nH2|str|'=1+1'|@|\nI2|str|'=1+1'|@|\n"
            "A3|int|2|General|\nB3|float|1234.5|#,##0.00|\nC3|int|3|General|\n"
            "D3|datetime|datetime.datetime(2024, 3, 15, 0, 0)|d. m. yyyy|\n"
            "E3|datetime|datetime.datetime(2024, 3, 15, 12, 0)|d. m. yyyy h:mm:ss|\nF3|str|'(blob)'|General|\n"
            "H3|str|'=HYPERLINK(\"http://x.test\";\"klik\")'|@|\nI3|str|'=HYPERLINK(\"http://x.test\";\"klik\")'|@|\n"
            "A4|int|3|General|\nB4|int|-2|#,##0.00|\nC4|int|0|General|\nF4|str|'(BLOB)'|General|\n"
            "H4|str|\"-cmd|' /C calc'!A0\"|@|\nI4|str|\"-cmd|' /C calc'!A0\"|@|\n"
            "A5|int|4|General|\nB5|int|0|#,##0.00|\nC5|int|-7|General|\n"
            "D5|datetime|datetime.datetime(9999, 12, 31, 0, 0)|d. m. yyyy|\n"
            "E5|datetime|datetime.datetime(9999, 12, 31, 18, 0)|d. m. yyyy h:mm:ss|\nF5|str|'(blob)'|General|\n"
            "H5|str|'@SUM(A1)'|@|\nI5|str|'@SUM(A1)'|@|\n"
            "A6|int|5|General|\nC6|int|12|General|\nF6|str|'(blob)'|General|\nH6|str|'-5'|@|\nI6|str|'-5'|@|\n"
            "A7|int|6|General|\nB7|float|0.5|#,##0.00|\nF7|str|'(blob)'|General|\nH7|str|'+1'|@|\nI7|str|'+1'|@|\n");
}

}  // namespace

namespace {

// The values of expression columns whose masks show a number with a text,
// a percent sign or parentheses reach the sheet as numbers, which the
// column's number format shows as the grid does (as texts a sum would pass
// them over); a text, a Boolean's word and a number the mask shows plainly
// stay as they were, and the copy keeps the texts the grid shows.
TEST_F(ZtDBGridDrive, NumbersAnExpressionsMaskDressesReachTheSheetAsNumbers) {
  Data = zttest::Payments(
      3, [](Integer i) { return u"Platba " + rtl::IntToStr(i); }, [](Integer i) { return (i - 2) * 1234.5; });
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  const struct {
    const char16_t* Id;
    const char16_t* Expression;
    const char16_t* Mask;
  } columns[] = {
      {u"MENA", u"[SUMA]", u"#,##0.00 \u20AC"},
      {u"PODIEL", u"[SUMA] / 100", u"0.0%"},
      {u"DLH", u"[SUMA]", u"#,##0.00;(#,##0.00)"},
      {u"CISTE", u"[SUMA]", u"0.00"},
      {u"TEXT", u"[NAZOV]", u"0.00 \u20AC"},
      {u"VYSSIE", u"[SUMA] > 0", u"0.00 \u20AC"},
  };
  for (const auto& c : columns) {
    auto* column = static_cast<TZtColumn*>(Grid->Columns()->Add());
    column->Title()->SetCaption(c.Id);
    TZtColExtender* x = column->ColExtender();
    x->SetActive(true);
    x->SetColumnID(c.Id);
    x->SetColumnType(udtExpression);
    x->SetExpression(c.Expression);
    x->SetDisplayMask(c.Mask);
  }
  Form->Show();
  Pump();
  Grid->SelectAll();
  ASSERT_EQ(Grid->SelectedRows()->Count(), 3);

  Grid->SaveDataToClipboard2(false, 0);
  const String point(1, rtl::FormatSettings.DecimalSeparator);
  const auto digits = [&](const char* text) {
    String out = rtl::Utf8ToString(text);
    std::replace(out.begin(), out.end(), u'.', point[0]);
    return out;
  };
  const String yes = ZtBoolToYesNoWord(true), no = ZtBoolToYesNoWord(false);
  EXPECT_EQ(vcl::Clipboard()->AsText(),
            u"MENA\tPODIEL\tDLH\tCISTE\tTEXT\tVYSSIE\r\n" +
                digits("-1234.50 \xE2\x82\xAC\t-12.3%\t(1234.50)\t-1234.50\tPlatba 1\t") + no + u"\r\n" +
                digits("0.00 \xE2\x82\xAC\t0.0%\t0.00\t0.00\tPlatba 2\t") + no + u"\r\n" +
                digits("1234.50 \xE2\x82\xAC\t12.3%\t1234.50\t1234.50\tPlatba 3\t") + yes + u"\r\n");

  TZtDriveLauncher launcher;
  Grid->ExportData(false, 0);
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string cells = zttest::SheetCells(launcher.Opened[0]);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  const std::string money = "|#,##0.00\" \xE2\x82\xAC\"|\n", percent = "|0.0\"%\"|\n",
                    owed = "|#,##0.00;\"(\"#,##0.00\")\"|\n", plain = "|0.00|\n", text = "|0.00\" \xE2\x82\xAC\"|\n";
  EXPECT_EQ(cells.substr(cells.find("A2|")),
            "A2|float|-1234.5" + money + "B2|float|-12.345" + percent + "C2|float|-1234.5" + owed +
                "D2|float|-1234.5" + plain + "E2|str|'Platba 1'" + text + "F2|str|'" + U8(no) + "'" + text +
                "A3|int|0" + money + "B3|int|0" + percent + "C3|int|0" + owed + "D3|int|0" + plain +
                "E3|str|'Platba 2'" + text + "F3|str|'" + U8(no) + "'" + text +
                "A4|float|1234.5" + money + "B4|float|12.345" + percent + "C4|float|1234.5" + owed +
                "D4|float|1234.5" + plain + "E4|str|'Platba 3'" + text + "F4|str|'" + U8(yes) + "'" + text +
                cells.substr(cells.find("width")));
}

}  // namespace

namespace {

// A decimal field's amount of more significant digits than a sheet's
// number keeps reaches the sheet as its digits, as the copy writes them
// (99 999 999 999 999,9999 came back as 100 000 000 000 000); one of
// fifteen digits or fewer is a number.
TEST_F(ZtDBGridDrive, ADecimalOfMoreDigitsThanASheetKeepsReachesItAsItsDigits) {
  Data = std::make_unique<TZtMemoryDataset>();
  Data->FieldDefs()->Add(u"SUMA", vcl::ftBCD, 4);
  Data->Open();
  const String point(1, rtl::FormatSettings.DecimalSeparator);
  const String amounts[] = {u"99999999999999" + point + u"9999", u"-12345678901" + point + u"2345",
                            u"0" + point + u"0001", u"100000000000000"};
  for (const String& amount : amounts) {
    Data->Append();
    Data->FieldByName(u"SUMA")->SetAsString(amount);
    Data->Post();
  }
  Data->First();
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Grid->SetMultiSelect(true);
  Form->Show();
  Pump();
  Grid->SelectAll();
  Grid->SaveDataToClipboard2(false, 0);
  EXPECT_EQ(vcl::Clipboard()->AsText(),
            u"SUMA\r\n" + amounts[0] + u"\r\n" + amounts[1] + u"\r\n" + amounts[2] + u"\r\n" + amounts[3] + u"\r\n");
  TZtDriveLauncher launcher;
  Grid->ExportData(false, 0);
  ASSERT_EQ(launcher.Opened.size(), 1u);
  const std::string cells = zttest::SheetCells(launcher.Opened[0]);
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  EXPECT_EQ(cells.substr(0, cells.find("width")),
            "sheet Seznam\nA1|str|'SUMA'|General|\nA2|str|'" + U8(amounts[0]) +
                "'|General|\nA3|float|-12345678901.2345|General|\nA4|float|0.0001|General|\n"
                "A5|int|100000000000000|General|\n");
}

}  // namespace

namespace {

// The host's object space, whose caches make the user's context: the
// rights of the security host.
class TZtDriveRightsSpace : public botest::TStubObjectSpace, public virtual IZtCentralCache {
 public:
  ZT_INTERFACE_TABLE(botest::TStubObjectSpace, IZtCentralCache)
  IPtr<IZtContext> CreateContext() override { return Rights->context; }
  IPtr<IZtSecurityDefinitionManager> GetSecurityDefinitionManager() override { return Rights->caches->Definitions; }
  IPtr<IZtSecurityManager> GetSecurityManager() override { return Rights->caches->Manager; }
  IPtr<IZtScriptingEngine> GetScriptEngine() override { return Rights->caches->Engine; }
  securitytest::TSecurityHost* Rights = nullptr;
};
struct TZtDriveSpaceSource : rtl::TObject {
  IPtr<IZtObjectSpace> Space;
  void Get(TObject*, IPtr<IZtObjectSpace>& space) { space = Space; }
};

// Exporting the rows is the right that copying them is ("Kopírovať zoznam
// do schránky / exportovať zoznam"): a user without it is told so and gets
// no file, as Ctrl+C copies nothing; with it both go through.
TEST_F(ZtDBGridDrive, TheExportAsksForTheRightToCopyTheList) {
  Data = zttest::Payments(
      3, [](Integer i) { return u"Platba " + rtl::IntToStr(i); }, [](Integer i) { return double(i); });
  Source.SetDataSet(Data.get());
  Grid = zttest::GridOnForm(&Source, 640, 440, Form);
  Form->Show();
  Pump();
  Grid->SetFocus();
  Pump();
  ASSERT_TRUE(Grid->Focused());
  securitytest::TSecurityHost rights;
  securitytest::TFakePoint* point = rights.definitions->AddPoint(SZtGridCopyPoint, u"Zoznam", u"Gridy");
  point->Operations[ZRLGuid::Pack(SZtGridCopyOperation)] = 0;
  auto* space = rtl::NewObject<TZtDriveRightsSpace>();
  space->Rights = &rights;
  TZtDriveSpaceSource source;
  source.Space = IPtr<IZtObjectSpace>(static_cast<IZtObjectSpace*>(space));
  std::vector<TZtMessageBoxRequest> boxes;
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
    boxes.push_back(r);
    return Integer(vcl::mrOk);
  });
  TZtDriveLauncher launcher;
  Grid->OnGetObjectSpace = rtl::MethodOf<&TZtDriveSpaceSource::Get>(&source);
  rights.manager->Granted = 0;
  Grid->ExportData(false, 0);
  vcl::Clipboard()->SetAsText(u"predtým");
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_TRUE(launcher.Opened.empty()) << "no file for a user without the right";
  EXPECT_EQ(U8(vcl::Clipboard()->AsText()), "predtým");
  ASSERT_EQ(boxes.size(), 2u);
  for (const TZtMessageBoxRequest& box : boxes) {
    EXPECT_EQ(U8(box.Caption), "Neoprávnený prístup");
    EXPECT_EQ(U8(box.Text), "Nemáte oprávnenie Gridy->Zoznam->Kopírovať zoznam do schránky / exportovať zoznam");
  }
  boxes.clear();
  rights.manager->Granted = 1;
  Grid->ExportData(false, 0);
  // The export's wait window had the keyboard; the grid has it again.
  ASSERT_TRUE(BackToGrid());
  Press(0x43, vcl::TShiftState{vcl::ssCtrl});
  ASSERT_TRUE(BackToGrid());
  Grid->OnGetObjectSpace = {};
  ZtSetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(launcher.Opened.size(), 1u);
  EXPECT_NE(U8(vcl::Clipboard()->AsText()), "predtým");
}

}  // namespace
