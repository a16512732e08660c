// The spreadsheet export's pieces without a grid: display formats turned
// into the sheet's number formats and into the file's notation, the rows'
// cells written to the sheet, and the dates a general column makes of
// cells.
#include "base/lib/cmpl/uZtSpreadsheetExport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "FileFaults.h"
#include "TestSupport.h"
#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TEST(ZtSpreadsheetExport, DisplayFormatsBecomeNumberFormats) {
  struct TCase {
    const char16_t* Display;
    const char* Sheet;
    const char* File;
  };
  const TCase cases[] = {
      {u"", "@", "@"},
      {u"#,##0.00", "# ##0,00", "#,##0.00"},
      {u"#,##0.00;-#,##0.00", "# ##0,00", "#,##0.00"},
      {u"0.000", "0,000", "0.000"},
      {u"#,##0", "# ##0", "#,##0"},
      {u"0.##", "0", "0"},
      {u"0.0#0", "0,00", "0.00"},
      {u";0.00", "0", "0"},  // the part before the first ";" is empty
      {u"0.00 EUR", "0,00", "0.00"},
  };
  for (const TCase& c : cases) {
    const String sheet = iConvertDisplayFormatToExcelFormat(c.Display);
    EXPECT_EQ(U8(sheet), c.Sheet) << U8(c.Display);
    EXPECT_EQ(U8(ZtExcelFormatToFileFormat(sheet)), c.File) << U8(c.Display);
  }
}

// The rows' cells reach the sheet as they are, each in its column: a text
// stays a text whatever it holds (quotes, TABs, a number's look), a value
// becomes a number where it reads as one, a cell of two lines wraps, an
// empty cell stays empty, and texts longer than a cell holds are cut
// before a character that would not fit whole, and counted.
TEST(ZtSpreadsheetExport, CellsReachTheSheetAsTheyAre) {
  const String point(1, rtl::FormatSettings.DecimalSeparator);
  String longText(32770, u'x');
  longText[32766] = char16_t(0xD83D);  // a smiley on the 32,767th and 32,768th units
  longText[32767] = char16_t(0xDE00);
  TZtExportRows rows;
  for (const char16_t* title : {u"A", u"B", u"C"}) rows.Add(title, ZtExportCellText);
  rows.EndRow();
  rows.Add(u"memo \"q\"\tx", ZtExportCellText);
  rows.Add(u"1000" + point + u"25", ZtExportCellValue);
  rows.Add(u"1000" + point + u"25", ZtExportCellText);
  rows.EndRow();
  rows.Add(u"Platba 2", ZtExportCellValue);
  rows.Add(u"", ZtExportCellValue);
  rows.Add(u"prvý\r\ndruhý", ZtExportCellText);
  rows.EndRow();
  rows.Add(longText, ZtExportCellText);
  rows.Add(String(32767, u'y'), ZtExportCellText);
  rows.Add(String(32768, u'z'), ZtExportCellValue);
  rows.EndRow();
  rows.Add(u"jeden\rdva", ZtExportCellText);
  rows.Add(u"tri\r", ZtExportCellValue);
  rows.EndRow();
  const std::string path = testing::TempDir() + "/plavex-export-cells.xlsx";
  const TZtExportNotes notes = ZtWriteSpreadsheetFile(rtl::Utf8ToString(path), rows, {});
  EXPECT_EQ(notes.Cut, 2) << "the cells cut";
  EXPECT_EQ(notes.Replaced, 0);
  const std::string cells = zttest::SheetCells(rtl::Utf8ToString(path));
  std::remove(path.c_str());
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  EXPECT_EQ(cells,
            "sheet Seznam\n"
            "A1|str|'A'|General|\n"
            "B1|str|'B'|General|\n"
            "C1|str|'C'|General|\n"
            "A2|str|'memo \"q\"\\tx'|General|\n"
            "B2|float|1000.25|General|\n"
            "C2|str|'1000" + U8(point) + "25'|General|\n"
            "A3|str|'Platba 2'|General|\n"
            "C3|str|'prvý\\ndruhý'|General|wrap\n"
            "A4|str|'" + std::string(32766, 'x') + "'|General|\n"
            "B4|str|'" + std::string(32767, 'y') + "'|General|\n"
            "C4|str|'" + std::string(32767, 'z') + "'|General|\n"
            // A CR alone breaks a line as well.
            "A5|str|'jeden\\ndva'|General|wrap\n"
            "B5|str|'tri\\n'|General|wrap\n"
            "width A 100.7109375\n"
            "width B 100.7109375\n"
            "width C 100.7109375\n");
}

// A workbook is replaced whole or not at all: a write cut off midway (a
// file size limit, a signal) leaves the old workbook byte for byte and
// nothing beside it; a workbook replaced keeps its permissions, and a link
// to it stays a link.
TEST(ZtSpreadsheetExport, AWorkbookIsReplacedWholeOrNotAtAll) {
  const auto rowsOf = [](int count) {
    TZtExportRows rows;
    for (int r = 0; r < count; ++r) {
      for (int c = 0; c < 3; ++c) rows.Add(u"cell " + rtl::IntToStr(r * 3 + c), ZtExportCellText);
      rows.EndRow();
    }
    return rows;
  };
  const std::string dir = testing::TempDir() + "/plavex-export-whole-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string book = dir + "/book.xlsx";
  ZtWriteSpreadsheetFile(rtl::Utf8ToString(book), rowsOf(200), {});
  ASSERT_EQ(::chmod(book.c_str(), 0640), 0);
  const std::string old = filefaults::ReadAll(book);
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed);
    const filefaults::TOutcome o = filefaults::UnderFileSizeLimit(
        65536, !killed, [&] { ZtWriteSpreadsheetFile(rtl::Utf8ToString(book), rowsOf(20000), {}); });
    EXPECT_EQ(o.Kind, killed ? filefaults::TOutcome::kSignalled : filefaults::TOutcome::kRaised) << o.Message;
    EXPECT_EQ(filefaults::ReadAll(book), old);
    EXPECT_EQ(filefaults::Names(dir), std::set<std::string>{"book.xlsx"});
  }
  ASSERT_EQ(::symlink("book.xlsx", (dir + "/link.xlsx").c_str()), 0);
  ZtWriteSpreadsheetFile(rtl::Utf8ToString(dir + "/link.xlsx"), rowsOf(300), {});
  struct stat st {};
  ASSERT_EQ(::lstat((dir + "/link.xlsx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(book.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(filefaults::ReadAll(book), old);
  std::filesystem::remove_all(dir);
}

// The fields write dates in the locale's short date format, with the long
// time format after a date and time; those read back as dates, shown as
// they were written. A number-like or partial date is no date.
TEST(ZtSpreadsheetExport, DatesOfAGeneralColumnAreDates) {
  const rtl::TFormatSettings fs = rtl::TFormatSettings::Create();
  const double day = rtl::EncodeDate(2024, 3, 15);
  const double half = rtl::EncodeTime(10, 30, 5, 0);
  struct TCase {
    String Text;
    bool Date;
    double Value;
    const char* Format;
  };
  const String date = rtl::FormatDateTime(fs.ShortDateFormat, day, fs);
  const TCase cases[] = {
      {date, true, day, "d. m. yyyy"},
      {date + u" " + rtl::FormatDateTime(fs.LongTimeFormat, day + half, fs), true, day + half, "d. m. yyyy h:mm:ss"},
      {date + u" 10:30", true, day + rtl::EncodeTime(10, 30, 0, 0), "d. m. yyyy h:mm"},
      {u"10:30:05", true, half, "h:mm:ss"},
      {u"1. 5.", false, 0, ""},  // a lenient reading makes it 1 May
      {u"1000,25", false, 0, ""},
      {u"31. 2. 2024", false, 0, ""},  // no such day
      {date + u" ráno", false, 0, ""},
      {u"ráno 10:30", false, 0, ""},
      {u"Platba 2", false, 0, ""},
      {u"", false, 0, ""},
  };
  for (const TCase& c : cases) {
    double value = -1;
    String format;
    EXPECT_EQ(ZtExportDateCell(c.Text, fs, value, format), c.Date) << U8(c.Text);
    if (!c.Date) continue;
    EXPECT_NEAR(value, c.Value, 1e-6) << U8(c.Text);
    EXPECT_EQ(U8(format), c.Format) << U8(c.Text);
  }
}

}  // namespace

namespace {

// Days and numbers as the sheet reads them back: a day from 1 March 1900
// on and a day of January or February 1900 (which the sheet counts one
// less, past its 29 February 1900) are the same days; a day before 1900,
// a number beyond the sheet's range or too small for it, and an integer of
// 16 digits are written as their texts, which keep them; a time of day is
// a time. A day after 31 December 9999 (which a sheet shows as an error)
// or one no text of the calendar holds is its number, and none ends the
// export. A decimal is a number up to fifteen significant digits, its
// digits beyond (99 999 999 999 999,9999 came back as 100 000 000 000 000).
TEST(ZtSpreadsheetExport, DaysAndNumbersTheSheetCannotHoldStayTheirTexts) {
  const std::string path = testing::TempDir() + "/plavex-export-days.xlsx";
  {
    TZtSheetWriter sheet(rtl::Utf8ToString(path), {});
    sheet.Title(u"A");
    sheet.EndRow();
    const auto row = [&](const std::function<void()>& cell) {
      cell();
      sheet.EndRow();
    };
    row([&] { sheet.Date(rtl::EncodeDate(1900, 3, 1), ZtExportDate); });
    row([&] { sheet.Date(rtl::EncodeDate(1900, 2, 28), ZtExportDate); });
    row([&] { sheet.Date(rtl::EncodeDate(1900, 1, 1) + rtl::EncodeTime(6, 0, 0, 0), ZtExportDateTime); });
    row([&] { sheet.Date(rtl::EncodeDate(1899, 12, 31), ZtExportDate); });
    row([&] { sheet.Date(rtl::EncodeDate(1500, 6, 1), ZtExportDate); });
    row([&] { sheet.Date(rtl::EncodeTime(10, 30, 0, 0), ZtExportTime); });
    row([&] { sheet.Value(rtl::DateToStr(rtl::EncodeDate(1900, 1, 1))); });
    row([&] { sheet.Number(1e308); });
    row([&] { sheet.Number(5e-324); });
    row([&] { sheet.Number(std::numeric_limits<double>::quiet_NaN()); });
    row([&] { sheet.Number(-9.5e307); });
    row([&] { sheet.Integer64(999999999999999LL); });
    row([&] { sheet.Integer64(-1000000000000000LL); });
    // The sheet's last day; the days after it, which it would show as an
    // error, and those no text of the calendar holds, as their numbers.
    row([&] { sheet.Date(rtl::EncodeDate(9999, 12, 31) + rtl::EncodeTime(23, 59, 59, 0), ZtExportDateTime); });
    row([&] { sheet.Date(rtl::EncodeDate(9999, 12, 31) + 1, ZtExportDate); });
    row([&] { sheet.Date(1e9, ZtExportDateTime); });
    row([&] { sheet.Date(1e300, ZtExportDate); });
    row([&] { sheet.Date(std::numeric_limits<double>::quiet_NaN(), ZtExportDate); });
    row([&] { sheet.Date(rtl::EncodeDate(1, 1, 1), ZtExportDate); });
    row([&] { sheet.Date(rtl::EncodeDate(1, 1, 1) - 1, ZtExportDate); });
    // The calendar's first day at noon and just before its end (a negative
    // value's time of day runs away from zero).
    row([&] { sheet.Date(rtl::EncodeDate(1, 1, 1) - 0.5, ZtExportDateTime); });
    row([&] { sheet.Date(rtl::EncodeDate(1, 1, 1) - rtl::EncodeTime(23, 59, 59, 0), ZtExportDateTime); });
    // Decimals of eighteen, fifteen, one and one significant digits.
    row([&] { sheet.Decimal(rtl::Currency::FromRaw(999999999999999999LL)); });
    row([&] { sheet.Decimal(rtl::Currency::FromRaw(-123456789012345LL)); });
    row([&] { sheet.Decimal(rtl::Currency::FromRaw(1000000000000000000LL)); });
    row([&] { sheet.Decimal(rtl::Currency::FromRaw(-1)); });
    const TZtExportNotes notes = sheet.Close();
    EXPECT_EQ(notes.Cut + notes.Replaced, 0);
  }
  const std::string cells = zttest::SheetCells(rtl::Utf8ToString(path));
  std::remove(path.c_str());
  if (cells.empty()) GTEST_SKIP() << "python3 with openpyxl is needed to read the workbook";
  const std::string date = "|d. m. yyyy|\n";
  EXPECT_EQ(cells,
            "sheet Seznam\n"
            "A1|str|'A'|General|\n"
            "A2|datetime|datetime.datetime(1900, 3, 1, 0, 0)" + date +
            "A3|datetime|datetime.datetime(1900, 2, 28, 0, 0)" + date +
            "A4|datetime|datetime.datetime(1900, 1, 1, 6, 0)|d. m. yyyy h:mm:ss|\n"
            "A5|str|'31. 12. 1899'|General|\n"
            "A6|str|'1. 6. 1500'|General|\n"
            "A7|time|datetime.time(10, 30)|h:mm:ss|\n"
            "A8|datetime|datetime.datetime(1900, 1, 1, 0, 0)" + date +
            "A9|str|'1E308'|General|\n"
            "A10|str|'4,94065645841247E-324'|General|\n"
            "A11|str|'NAN'|General|\n"
            "A12|float|-9.5e+307|General|\n"
            "A13|int|999999999999999|General|\n"
            "A14|str|'-1000000000000000'|General|\n"
            "A15|datetime|datetime.datetime(9999, 12, 31, 23, 59, 59)|d. m. yyyy h:mm:ss|\n"
            "A16|int|2958466|General|\n"
            "A17|int|1000000000|General|\n"
            "A18|float|1e+300|General|\n"
            "A19|str|'NAN'|General|\n"
            "A20|str|'1. 1. 0001'|General|\n"
            "A21|int|-693594|General|\n"
            "A22|str|'1. 1. 0001 12:00:00'|General|\n"
            "A23|str|'1. 1. 0001 23:59:59'|General|\n"
            "A24|str|'99999999999999,9999'|General|\n"
            "A25|float|-12345678901.2345|General|\n"
            "A26|int|100000000000000|General|\n"
            "A27|float|-0.0001|General|\n"
            "width A 22.7109375\n");
}

}  // namespace

namespace {

// The exports' folder is this user's own, which only the user may enter;
// one that went away (a cleaner of the temporary folder took it) or that
// is no longer such a folder (another in its place) gives way to a new
// one, instead of every export failing or writing into it.
TEST(ZtSpreadsheetExport, TheExportsFolderIsMadeAgainWhenItIsGoneOrNotPrivate) {
  namespace fs = std::filesystem;
  const auto folderOf = [](const String& file) { return fs::path(rtl::StringToUtf8(file)).parent_path(); };
  const auto privateFolder = [](const fs::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700;
  };
  const fs::path first = folderOf(ZtNewExportFilePath());
  ASSERT_TRUE(privateFolder(first));
  EXPECT_EQ(folderOf(ZtNewExportFilePath()), first) << "kept while it stays";

  fs::remove_all(first);
  const fs::path second = folderOf(ZtNewExportFilePath());
  EXPECT_NE(second, first);
  EXPECT_TRUE(privateFolder(second));

  fs::permissions(second, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const fs::path third = folderOf(ZtNewExportFilePath());
  EXPECT_NE(third, second);
  EXPECT_TRUE(privateFolder(third));
  fs::remove_all(second);

  // A file written there is its owner's alone.
  const String path = ZtNewExportFilePath();
  {
    TZtSheetWriter sheet(path, {});
    sheet.Title(u"A");
    sheet.EndRow();
    sheet.Close();
  }
  struct stat st {};
  ASSERT_EQ(::stat(rtl::StringToUtf8(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(folderOf(path), third);
}

}  // namespace
