// Rows of a grid as a spreadsheet file that the desktop's spreadsheet
// application opens.
//
// The grid hands over the same tab-separated text it copies to the
// clipboard (a title line, then one line per row, each ended by CR LF;
// strings in double quotes with inner quotes doubled; cells that held
// CR LF flattened to one line, their full texts in a list beside it) and
// a description of each text column: its import type (text or general)
// and its number format. The text is read as a spreadsheet's text import
// reads it and written as a workbook of one sheet: text cells stay text,
// numbers in a general column become numbers and dates (day, month and
// full year in the locale's short date format, with or without a time,
// or a time of day) become dates shown in that form, every column gets
// its number format, multi-line cells get their line breaks back and
// wrap, and the columns are as wide as their contents (at most 100
// characters).
//
// The workbook writer (libxlsxwriter) is loaded on first use
// ("libxlsxwriter.so.4", PLAVEX_XLSXWRITER_LIBRARY names another file).
#pragma once

#include <vector>

#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

inline constexpr char16_t SZtExportReadingData[] = u"Načítam dáta";
inline constexpr char16_t SZtExportPreparingData[] = u"Príprava dát pre tabuľkový procesor";
inline constexpr char16_t SZtExportNoSpreadsheet[] = u"Nebol nájdený žiaden tabuľkový procesor.";
inline constexpr char16_t SZtExportTooManyRows[] =
    u"Tabuľka môže mať najviac %d riadkov, export by mal %d.";
inline constexpr char16_t SZtExportWriteFailed[] = u"Nepodarilo sa zapísať súbor \"%s\": %s";

// A column's import type: text keeps every cell as it stands, general
// takes a number as a number.
inline constexpr Integer ZtExportColumnGeneral = 1;
inline constexpr Integer ZtExportColumnText = 2;

struct TZtExportColumn {
  Integer DataType = ZtExportColumnGeneral;
  // In the spreadsheet's own notation (see iConvertDisplayFormatToExcelFormat);
  // empty: the column keeps the general format.
  String NumberFormat;
};

// The full text of a cell that the text holds flattened to one line;
// column and row are 1-based sheet coordinates (row 1 is the title line).
struct TZtMultiLineCell {
  String Text;
  Integer Col = 0;
  Integer Row = 0;
};

// A field's display format as the spreadsheet's number format: "@" (text)
// for an empty one; else the part before the first ";" becomes "# ##0"
// when it holds "," and "0" otherwise, followed by "," and as many "0" as
// stand after its first "." ("#,##0.00" gives "# ##0,00", "0.##" gives "0").
String iConvertDisplayFormatToExcelFormat(StringView displayFormat);
// The same number format as a workbook file stores it: thousands and
// decimal marks in the file's own notation ("# ##0,00" is "#,##0.00").
String ZtExcelFormatToFileFormat(StringView excelFormat);

// The cells of one line of the text, as a spreadsheet's text import with
// TAB as separator and the double quote as text delimiter reads them;
// `quoted` tells for each cell whether it was a quoted text.
std::vector<String> ZtSplitExportLine(StringView line, std::vector<bool>* quoted = nullptr);

// A cell's text as the date (or time of day) a general column makes of it:
// day, month and full year joined by the locale's date separator, with or
// without a time, or a time alone ("15.3.2024", "15.3.2024 10:30:05",
// "10:30"); `value` gets the date, `format` the number format that shows
// it in that form ("d.m.yyyy", "d.m.yyyy h:mm:ss", "h:mm"). Anything else
// is no date ("1.5", which a lenient reading takes for one, included).
bool ZtExportDateCell(StringView text, const rtl::TFormatSettings& fs, double& value, String& format);

// Writes the text as a workbook of one sheet at `path` (replaced when it
// exists). Raises a ZtError when the rows do not fit a sheet or the file
// cannot be written, ELibraryError when the writer cannot be loaded.
void ZtWriteSpreadsheetFile(StringView path, StringView text, const std::vector<TZtExportColumn>& columns,
                            const std::vector<TZtMultiLineCell>& multiLineCells);

}  // namespace zt
