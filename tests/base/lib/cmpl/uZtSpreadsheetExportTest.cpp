// The spreadsheet export's pieces without a grid: display formats turned
// into the sheet's number formats and into the file's notation, lines of
// the copied text read back into cells as a text import reads them, and
// the dates a general column makes of cells.
#include "base/lib/cmpl/uZtSpreadsheetExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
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

TEST(ZtSpreadsheetExport, LinesAreReadAsATextImportReadsThem) {
  struct TCase {
    const char16_t* Line;
    std::vector<std::string> Cells;
    std::vector<bool> Quoted;
  };
  const TCase cases[] = {
      {u"1\t\"Platba\"\t1000,25", {"1", "Platba", "1000,25"}, {false, true, false}},
      {u"\"a \"\"b\"\" c\"", {"a \"b\" c"}, {true}},                        // doubled quotes
      {u"\"say \"hi\" now\"\tx", {"say \"hi\" now", "x"}, {true, false}},  // a memo's quotes stay single
      {u"\"tab\tinside\"\t2", {"tab\tinside", "2"}, {true, false}},
      {u"1\t\t3", {"1", "", "3"}, {false, false, false}},                  // an empty cell inside the line
      {u"\"\"", {""}, {true}},
      {u"", {""}, {false}},
      {u"\"open", {"open"}, {true}},  // a quote never closed ends with the line
  };
  for (const TCase& c : cases) {
    std::vector<bool> quoted;
    const std::vector<String> cells = ZtSplitExportLine(c.Line, &quoted);
    std::vector<std::string> got;
    for (const String& s : cells) got.push_back(U8(s));
    EXPECT_EQ(got, c.Cells) << U8(c.Line);
    EXPECT_EQ(quoted, c.Quoted) << U8(c.Line);
  }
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
