// Rows of a grid as a spreadsheet file that the desktop's spreadsheet
// application opens.
//
// The grid hands over its rows cell by cell (a title row, then one row per
// record; each cell a text that stays text, or a value that a general
// column takes as a number or a date) and a description of each column:
// its import type (text or general) and its number format. The rows are
// written as a workbook of one sheet: text cells stay text, numbers in a
// general column become numbers and dates (day, month and full year in the
// locale's short date format, with or without a time, or a time of day)
// become dates shown in that form, every column gets its number format,
// cells of several lines keep their line breaks and wrap, and the columns
// are as wide as their contents (at most 100 characters). A cell holds at
// most 32,767 characters: a longer text is cut on a character boundary.
//
// The workbook writer (libxlsxwriter) is loaded on first use
// ("libxlsxwriter.so.4", PLAVEX_XLSXWRITER_LIBRARY names another file).
#pragma once

#include <span>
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
inline constexpr char16_t SZtExportCellsCut[] =
    u"Bunka tabuľky unesie najviac %d znakov, dlhšie texty sú v nej skrátené. Počet skrátených buniek: %d";

// The most characters (UTF-16 units) a sheet's cell holds.
inline constexpr size_t ZtExportCellMax = 32767;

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

// The full text of a cell that a copied line holds flattened to one line;
// column and row are 1-based sheet coordinates (row 1 is the title line).
struct TZtMultiLineCell {
  String Text;
  Integer Col = 0;
  Integer Row = 0;
};

// How a cell reaches the sheet: a text stays text; a value becomes a number
// or a date when its column is general and its text reads as one.
enum TZtExportCellKind : Byte { ZtExportCellText, ZtExportCellValue };

// The rows of a sheet, cell by cell, the title row first.
class TZtExportRows {
 public:
  struct TCell {
    size_t Start = 0;
    size_t Length = 0;
    TZtExportCellKind Kind = ZtExportCellText;
  };
  // A cell at the end of the row being built.
  void Add(StringView text, TZtExportCellKind kind);
  // Ends the row being built (a row may have no cells).
  void EndRow();
  size_t RowCount() const { return fRowEnds.size(); }
  std::span<const TCell> Row(size_t row) const;
  StringView Text(const TCell& cell) const { return StringView(fChars).substr(cell.Start, cell.Length); }

 private:
  String fChars;
  std::vector<TCell> fCells;
  std::vector<size_t> fRowEnds;
};

// A field's display format as the spreadsheet's number format: "@" (text)
// for an empty one; else the part before the first ";" becomes "# ##0"
// when it holds "," and "0" otherwise, followed by "," and as many "0" as
// stand after its first "." ("#,##0.00" gives "# ##0,00", "0.##" gives "0").
String iConvertDisplayFormatToExcelFormat(StringView displayFormat);
// The same number format as a workbook file stores it: thousands and
// decimal marks in the file's own notation ("# ##0,00" is "#,##0.00").
String ZtExcelFormatToFileFormat(StringView excelFormat);

// A cell's text as the date (or time of day) a general column makes of it:
// day, month and full year joined by the locale's date separator, with or
// without a time, or a time alone ("15.3.2024", "15.3.2024 10:30:05",
// "10:30"); `value` gets the date, `format` the number format that shows
// it in that form ("d.m.yyyy", "d.m.yyyy h:mm:ss", "h:mm"). Anything else
// is no date ("1.5", which a lenient reading takes for one, included).
bool ZtExportDateCell(StringView text, const rtl::TFormatSettings& fs, double& value, String& format);

// Writes the rows as a workbook of one sheet at `path` (replaced when it
// exists); `columns` describes the cells of each row by their place.
// Returns how many cells were cut to ZtExportCellMax characters. Raises a
// ZtError when the rows do not fit a sheet or the file cannot be written,
// ELibraryError when the writer cannot be loaded.
Integer ZtWriteSpreadsheetFile(StringView path, const TZtExportRows& rows, const std::vector<TZtExportColumn>& columns);

}  // namespace zt
