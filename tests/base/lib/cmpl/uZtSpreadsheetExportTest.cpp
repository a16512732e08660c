// The spreadsheet export's pieces without a grid: display formats turned
// into the sheet's number formats and into the file's notation, and lines
// of the copied text read back into cells as a text import reads them.
#include "base/lib/cmpl/uZtSpreadsheetExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/rtl/RtlConvert.h"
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

}  // namespace
