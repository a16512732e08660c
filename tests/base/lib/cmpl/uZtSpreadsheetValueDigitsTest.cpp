// A value cell of a general column (a sortable grid's cell, an expression
// column's value) becomes a number in the sheet only when the number keeps
// every digit the cell shows (no decimal separator in the cases: the
// reading follows the locale's).

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adopted/zal/iZipFileFactory.h"
#include "adopted/zal/uZipFile.h"
#include "base/lib/cmpl/uZtSpreadsheetExport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"

using namespace zt;

namespace {

// The XML of cell A<row> in the sheet's part.
std::string ValueDigitsCell(const std::string& sheet, size_t row) {
  const std::string open = "<c r=\"A" + std::to_string(row) + "\"";
  const size_t at = sheet.find(open);
  if (at == std::string::npos) return {};
  const size_t end = sheet.find("</c>", at);
  return sheet.substr(at, end == std::string::npos ? std::string::npos : end + 4 - at);
}

TEST(SpreadsheetValueDigits, NumberOnlyWhenEveryDigitStays) {
  struct TCase {
    const char16_t* Text;
    bool Number;
  };
  const std::vector<TCase> cases = {
      {u"1234567890123456789", false},  // 19 digits
      {u"-9223372036854775808", false},
      {u"1234567890123456", false},     // 16 digits
      {u"12345678901234567e-17", false},  // 17 significant digits
      {u"1e-400", false},               // reads as zero
      {u"-1E-999", false},
      {u"123456789012345", true},       // 15 digits
      {u"1000000000000000000000", true},
      {u"15e-12", true},
      {u"0", true},
      {u"-000", true},
      {u"42", true},
  };
  std::string dir = (std::filesystem::temp_directory_path() / "plavex-digits-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const String path = rtl::Utf8ToString(dir + "/digits.xlsx");
  {
    TZtSheetWriter writer(path, {});
    for (const TCase& c : cases) {
      writer.Value(c.Text);
      writer.EndRow();
    }
    writer.Close();
  }
  auto zip = CfxZipFileFactory::NewZipFile();
  zip->Open(path, zfomRead);
  rtl::TBytesStream part;
  zip->Read(u"xl/worksheets/sheet1.xml", &part);
  zip->Close();
  const std::string sheet(part.Bytes().begin(), part.Bytes().end());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string text = rtl::StringToUtf8(cases[i].Text);
    const std::string cell = ValueDigitsCell(sheet, i + 1);
    SCOPED_TRACE(text + ": " + cell);
    ASSERT_FALSE(cell.empty());
    const bool isText = cell.find("t=\"inlineStr\"") != std::string::npos || cell.find("t=\"s\"") != std::string::npos ||
                        cell.find("t=\"str\"") != std::string::npos;
    EXPECT_EQ(!isText, cases[i].Number);
    if (!cases[i].Number && cell.find("inlineStr") != std::string::npos) {
      EXPECT_NE(cell.find(">" + text + "<"), std::string::npos);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
