// Rows of a grid as a spreadsheet file that the desktop's spreadsheet
// application opens.
//
// The grid hands over its rows cell by cell (a title row, then one row per
// record) to a sheet writer, which writes each row as it comes (the
// workbook is written in constant memory: a million rows cost no more
// memory than one) with a description of each column: its import type
// (text or general) and its number format. Text cells stay text; numbers,
// integers and decimals are numbers (an integer or a decimal of more than
// 15 significant digits, which a sheet's number cannot hold exactly, is
// written as its digits in a text cell); dates and times are numbers shown as dates in the locale's short
// date format and times in the long time format (a day before 1900 or
// after 9999, which a sheet has no number for, is the field's text of it
// within the years 1 to 9999 and its plain number beyond); a value (an
// expression's text) in a general column becomes a number or a date where
// it reads as one. Every column gets its number format, cells of several
// lines keep their line breaks and wrap, and the columns are as wide as
// their contents (at most 100 characters).
//
// Texts are written as a workbook can hold them: a cell holds at most
// 32,767 characters (a longer text is cut on a character boundary); the
// characters that XML 1.0 forbids (controls other than TAB, LF and CR,
// U+FFFE, U+FFFF and surrogates without their pair) become U+FFFD; a text
// that looks like the file's own escape of a character ("_x0041_") is
// escaped itself, so that it reads back as written. The writer counts the
// cells cut and the cells with characters replaced, for the one notice
// that tells the user.
//
// The workbook file is created readable by its owner alone (0600).
//
// The workbook writer (libxlsxwriter) is loaded on first use
// ("libxlsxwriter.so.4", PLAVEX_XLSXWRITER_LIBRARY names another file).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

inline constexpr char16_t SZtExportReadingData[] = u"Načítam dáta";
inline constexpr char16_t SZtExportPreparingData[] = u"Príprava dát pre tabuľkový procesor";
inline constexpr char16_t SZtExportNoSpreadsheet[] = u"Nebol nájdený žiaden tabuľkový procesor.";
// The file that nothing opened, for the user to open another way.
inline constexpr char16_t SZtExportFileKept[] = u"Súbor s exportovanými dátami: %s";
inline constexpr char16_t SZtExportTooManyRows[] =
    u"Tabuľka môže mať najviac %d riadkov, export by mal %d.";
inline constexpr char16_t SZtExportWriteFailed[] = u"Nepodarilo sa zapísať súbor \"%s\": %s";
inline constexpr char16_t SZtExportCellsCut[] =
    u"Bunka tabuľky unesie najviac %d znakov, dlhšie texty sú v nej skrátené. Počet skrátených buniek: %d";
inline constexpr char16_t SZtExportCellsReplaced[] =
    u"Znaky, ktoré tabuľka nepripúšťa, sú nahradené znakom \u201E\uFFFD\u201C. Počet takých buniek: %d";

// The most characters (UTF-16 units) a sheet's cell holds.
inline constexpr size_t ZtExportCellMax = 32767;
// The most rows a sheet holds, the title row among them.
inline constexpr Integer ZtExportRowMax = 1048576;
// Integers of up to this many digits are a sheet's numbers; longer ones
// are written as texts, which keep every digit.
inline constexpr int ZtExportIntegerDigits = 15;

// A column's import type: text keeps every cell as it stands, general
// takes a number as a number.
inline constexpr Integer ZtExportColumnGeneral = 1;
inline constexpr Integer ZtExportColumnText = 2;

struct TZtExportColumn {
  Integer DataType = ZtExportColumnGeneral;
  // In the file's notation ("." the decimal point, "," the thousands, text
  // in double quotes; see ZtDisplayFormatToFileFormat); empty: the column
  // keeps the general format.
  String NumberFormat;
  // How the column's numbers show, as a FormatFloat picture (for the
  // column's width); empty: in the general format.
  String ShownFormat;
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

// A date cell's form: a date, a time of day, or both.
enum TZtExportDateKind : Byte { ZtExportDate, ZtExportTime, ZtExportDateTime };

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

// What the user is told once a workbook is written: the cells cut to
// ZtExportCellMax characters and the cells whose forbidden characters were
// replaced (see the top).
struct TZtExportNotes {
  Integer Cut = 0;
  Integer Replaced = 0;
  // The notice's text; empty when there is nothing to tell.
  String Text() const;
};

// A workbook of one sheet written row by row (see the top). Rows must not
// outnumber ZtExportRowMax (ZtError before the row that would). The file
// is complete once Close has run; a writer destroyed without it leaves an
// incomplete file that the caller removes. Failures raise ZtError naming
// the file; a writer that cannot be loaded raises ELibraryError.
class TZtSheetWriter {
 public:
  // Creates the file at `path` (replacing what is there); `columns`
  // describes the cells of each row by their place.
  TZtSheetWriter(StringView path, std::vector<TZtExportColumn> columns);
  ~TZtSheetWriter();
  TZtSheetWriter(const TZtSheetWriter&) = delete;
  TZtSheetWriter& operator=(const TZtSheetWriter&) = delete;

  // The cells of the row being written, from its first column on: a title
  // (the first row's cells), a text, a value (see TZtExportCellKind), a
  // number or integer in its column's number format, a date (a day count
  // as TDateTime has it), or nothing.
  void Title(StringView text);
  void Text(StringView text);
  void Value(StringView text);
  void Number(double value);
  void Integer64(Int64 value);
  // A decimal (a BCD field's amount): a number when a sheet's number keeps
  // its significant digits (fifteen), else its digits in a text cell.
  void Decimal(rtl::Currency value);
  void Date(double value, TZtExportDateKind kind);
  void Empty();
  // Ends the row (a row may have no cells).
  void EndRow();
  // The columns as wide as their contents, the file written and closed.
  TZtExportNotes Close();

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

// A field's display format as the spreadsheet's number format: "@" (text)
// for an empty one; else the part before the first ";" becomes "# ##0"
// when it holds "," and "0" otherwise, followed by "," and as many "0" as
// stand after its first "." ("#,##0.00" gives "# ##0,00", "0.##" gives "0").
String iConvertDisplayFormatToExcelFormat(StringView displayFormat);
// The same number format as a workbook file stores it: thousands and
// decimal marks in the file's own notation ("# ##0,00" is "#,##0.00").
String ZtExcelFormatToFileFormat(StringView excelFormat);
// A display format (the pictures of FormatFloat) as the number format of a
// workbook file that shows a number as the display format does: its
// sections (positive; negative; zero: an empty or missing negative section
// is the first with a minus, an empty zero section the first), digits,
// decimals and thousands, exponents, and everything else as literal text
// in quotes ("%" among it: FormatFloat does not scale by 100). Empty for
// an empty display format (the general format).
String ZtDisplayFormatToFileFormat(StringView displayFormat);

// A cell's text as the date (or time of day) a general column makes of it:
// day, month and full year joined by the locale's date separator, with or
// without a time, or a time alone ("15.3.2024", "15.3.2024 10:30:05",
// "10:30"); `value` gets the date, `format` the number format that shows
// it in that form ("d.m.yyyy", "d.m.yyyy h:mm:ss", "h:mm"). Anything else
// is no date ("1.5", which a lenient reading takes for one, included).
bool ZtExportDateCell(StringView text, const rtl::TFormatSettings& fs, double& value, String& format);

// A new file name for an export, in a folder of this process's own in the
// temporary folder that only its user may enter (0700), made on first use
// and again when it is gone or no longer such a folder. The files stay
// there until ZtRemoveExportFiles (at the units' end).
String ZtNewExportFilePath();
void ZtRemoveExportFiles();
// The message when nothing opened an export: the one of no spreadsheet
// application, and the file's name.
String ZtExportNotOpenedText(StringView path);

// Writes the rows as a workbook of one sheet at `path` (replaced when it
// exists); `columns` describes the cells of each row by their place.
// Raises as TZtSheetWriter does, also when the rows do not fit a sheet.
TZtExportNotes ZtWriteSpreadsheetFile(StringView path, const TZtExportRows& rows,
                                      const std::vector<TZtExportColumn>& columns);

}  // namespace zt
