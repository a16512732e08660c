#include "base/lib/cmpl/uZtSpreadsheetExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLibrary.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// libxlsxwriter, loaded on first use (only the export needs it).
#define ZT_XLSX_FUNCTIONS(X)                                                                                 \
  X(workbook_new) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close) X(format_set_num_format) \
  X(format_set_text_wrap) X(format_set_bold) X(format_set_align) X(worksheet_write_string)                  \
  X(worksheet_write_number) X(worksheet_set_column) X(lxw_strerror)

struct TXlsxApi {
  ZT_XLSX_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TXlsxApi(rtl::TLazyLibrary& lib) { ZT_XLSX_FUNCTIONS(RTL_LIBRARY_RESOLVE) }
};

rtl::TLazyLibrary gXlsxLibrary("libxlsxwriter.so.4", "PLAVEX_XLSXWRITER_LIBRARY");
rtl::TLazyApi<TXlsxApi> gXlsx(gXlsxLibrary);

constexpr double kExportWidthMax = 100;
// The width a column without contents keeps.
constexpr double kExportWidthDefault = 8.43;

// The widest line of a cell's text, in characters.
size_t ExportTextWidth(StringView text) {
  size_t widest = 0, line = 0;
  for (Char c : text) {
    if (c == u'\n' || c == u'\r') {
      widest = std::max(widest, line);
      line = 0;
    } else if ((c & 0xFC00) != 0xDC00) {  // a low surrogate ends a character already counted
      ++line;
    }
  }
  return std::max(widest, line);
}

// A cell's text as the file takes it: at most ZtExportCellMax characters,
// cut before a surrogate pair that would not fit whole; `cut` counts the
// cells that lost characters.
std::string ExportCellUtf8(StringView text, Integer& cut) {
  if (text.size() <= ZtExportCellMax) return rtl::StringToUtf8(text);
  ++cut;
  size_t n = ZtExportCellMax;
  if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return rtl::StringToUtf8(text.substr(0, n));
}

// Closes the workbook on every path (closing writes the file).
class TExportWorkbook {
 public:
  TExportWorkbook(const TXlsxApi& api, const String& path) : fApi(api), fPath(path) {
    fBook = api.workbook_new(rtl::StringToUtf8(path).c_str());
    if (!fBook) Failed(LXW_ERROR_CREATING_XLSX_FILE);
  }
  TExportWorkbook(const TExportWorkbook&) = delete;
  TExportWorkbook& operator=(const TExportWorkbook&) = delete;
  ~TExportWorkbook() {
    if (fBook) fApi.workbook_close(fBook);
  }
  lxw_workbook* Book() const { return fBook; }
  void Close() {
    lxw_workbook* book = std::exchange(fBook, nullptr);
    if (lxw_error e = fApi.workbook_close(book); e != LXW_NO_ERROR) Failed(e);
  }
  void Check(lxw_error e) const {
    if (e != LXW_NO_ERROR) Failed(e);
  }
  [[noreturn]] void Failed(lxw_error e) const {
    throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious,
                             {fPath, rtl::Utf8ToString(fApi.lxw_strerror(e))});
  }

 private:
  const TXlsxApi& fApi;
  String fPath;
  lxw_workbook* fBook = nullptr;
};

}  // namespace

void TZtExportRows::Add(StringView text, TZtExportCellKind kind) {
  fCells.push_back({fChars.size(), text.size(), kind});
  fChars.append(text);
}

void TZtExportRows::EndRow() { fRowEnds.push_back(fCells.size()); }

std::span<const TZtExportRows::TCell> TZtExportRows::Row(size_t row) const {
  const size_t from = row == 0 ? 0 : fRowEnds[row - 1];
  return std::span<const TCell>(fCells).subspan(from, fRowEnds[row] - from);
}

String iConvertDisplayFormatToExcelFormat(StringView displayFormat) {
  if (displayFormat.empty()) return u"@";
  const StringView part = displayFormat.substr(0, displayFormat.find(u';'));
  String result = part.find(u',') != StringView::npos ? u"# ##0" : u"0";
  const size_t dot = part.find(u'.');
  if (dot != StringView::npos) {
    const auto zeros = std::count(part.begin() + std::ptrdiff_t(dot) + 1, part.end(), u'0');
    if (zeros > 0) result += u"," + String(size_t(zeros), u'0');
  }
  return result;
}

String ZtExcelFormatToFileFormat(StringView excelFormat) {
  String out(excelFormat);
  for (Char& c : out) {
    if (c == u' ')
      c = u',';
    else if (c == u',')
      c = u'.';
  }
  return out;
}

bool ZtExportDateCell(StringView text, const rtl::TFormatSettings& fs, double& value, String& format) {
  if (text.empty() || text.size() > 40) return false;
  // The time is the word that holds the time separator; the date all
  // before it (the short date format may hold blanks itself).
  size_t timeAt = text.size();
  if (const size_t sep = text.find(fs.TimeSeparator); sep != StringView::npos) {
    const size_t blank = text.rfind(u' ', sep);
    timeAt = blank == StringView::npos ? 0 : blank + 1;
  }
  const StringView datePart = text.substr(0, timeAt);
  const StringView timePart = text.substr(timeAt);
  const auto count = [](StringView t, Char c) { return std::count(t.begin(), t.end(), c); };
  // A full year: four digits in a row.
  size_t run = 0, longest = 0;
  for (Char c : datePart) longest = std::max(longest, run = c >= u'0' && c <= u'9' ? run + 1 : 0);
  const bool hasDate = count(datePart, fs.DateSeparator) == 2 && longest == 4;
  const auto colons = count(timePart, fs.TimeSeparator);
  if (!hasDate && (colons == 0 || !datePart.empty())) return false;
  TDateTime v = 0;
  if (!rtl::TryStrToDateTime(text, v, fs)) return false;
  String out;
  if (hasDate) out = fs.ShortDateFormat.empty() ? String(u"d.m.yyyy") : rtl::LowerCase(fs.ShortDateFormat);
  if (colons > 0) {
    if (!out.empty()) out += u' ';
    out += colons >= 2 ? u"h:mm:ss" : u"h:mm";
  }
  value = v;
  format = std::move(out);
  return true;
}

Integer ZtWriteSpreadsheetFile(StringView path, const TZtExportRows& rows, const std::vector<TZtExportColumn>& columns) {
  if (rows.RowCount() > size_t(LXW_ROW_MAX))
    throw ZtError::CreateFmt(0, SZtExportTooManyRows, esSerious, {Integer(LXW_ROW_MAX), Integer(rows.RowCount())});

  const TXlsxApi& api = gXlsx.Get();
  TExportWorkbook book(api, String(path));
  lxw_worksheet* sheet = api.workbook_add_worksheet(book.Book(), "Seznam");
  if (!sheet) book.Failed(LXW_ERROR_MEMORY_MALLOC_FAILED);

  // One cell format per column (its number format), one more for its
  // multi-line cells (wrapped), one for the multi-line cells of columns
  // without a description, and one for the title line.
  lxw_format* title = api.workbook_add_format(book.Book());
  api.format_set_bold(title);
  lxw_format* wrappedGeneral = api.workbook_add_format(book.Book());
  api.format_set_text_wrap(wrappedGeneral);
  std::vector<lxw_format*> plain(columns.size()), wrapped(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    plain[c] = api.workbook_add_format(book.Book());
    wrapped[c] = api.workbook_add_format(book.Book());
    api.format_set_text_wrap(wrapped[c]);
    if (!columns[c].NumberFormat.empty()) {
      const std::string format = rtl::StringToUtf8(ZtExcelFormatToFileFormat(columns[c].NumberFormat));
      api.format_set_num_format(plain[c], format.c_str());
      api.format_set_num_format(wrapped[c], format.c_str());
    }
  }

  // Dates get a format each, by the form their text has.
  std::map<String, lxw_format*> dateFormats;
  const auto dateFormat = [&](const String& format) {
    lxw_format*& f = dateFormats[format];
    if (!f) {
      f = api.workbook_add_format(book.Book());
      api.format_set_num_format(f, rtl::StringToUtf8(format).c_str());
    }
    return f;
  };

  Integer cut = 0;
  std::vector<size_t> widths;
  String lines;
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    const std::span<const TZtExportRows::TCell> cells = rows.Row(r);
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
    for (size_t c = 0; c < cells.size(); ++c) {
      StringView value = rows.Text(cells[c]);
      if (value.empty()) continue;
      // A sheet cell breaks its lines at LF alone.
      const bool multiLine = r > 0 && value.find(u'\n') != StringView::npos;
      if (multiLine) {
        lines.clear();
        for (Char ch : value)
          if (ch != u'\r') lines += ch;
        value = lines;
      }
      widths[c] = std::max(widths[c], ExportTextWidth(value));
      const auto row = lxw_row_t(r);
      const auto col = lxw_col_t(c);
      if (r == 0) {
        book.Check(api.worksheet_write_string(sheet, row, col, ExportCellUtf8(value, cut).c_str(), title));
        continue;
      }
      lxw_format* format =
          c < columns.size() ? (multiLine ? wrapped[c] : plain[c]) : (multiLine ? wrappedGeneral : nullptr);
      const bool text = c < columns.size() && columns[c].DataType == ZtExportColumnText;
      double number = 0;
      String dateShown;
      if (!text && cells[c].Kind == ZtExportCellValue && !multiLine && rtl::TryStrToFloat(value, number))
        book.Check(api.worksheet_write_number(sheet, row, col, number, format));
      else if (!text && !multiLine && ZtExportDateCell(value, rtl::FormatSettings, number, dateShown))
        // A date in a general column is a date, as a text import makes it
        // (a column's own number format, when it has one, shows it).
        book.Check(api.worksheet_write_number(
            sheet, row, col, number,
            c < columns.size() && !columns[c].NumberFormat.empty() ? format : dateFormat(dateShown)));
      else
        book.Check(api.worksheet_write_string(sheet, row, col, ExportCellUtf8(value, cut).c_str(), format));
    }
  }
  for (size_t c = 0; c < std::max(widths.size(), columns.size()); ++c) {
    const size_t chars = c < widths.size() ? widths[c] : 0;
    const double width = chars == 0 ? kExportWidthDefault : std::min(kExportWidthMax, double(chars) + 1);
    book.Check(api.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
  }
  book.Close();
  return cut;
}

}  // namespace zt
