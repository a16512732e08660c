#include "base/lib/cmpl/uZtSpreadsheetExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlLibrary.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// libxlsxwriter, loaded on first use (only the export needs it).
#define ZT_XLSX_FUNCTIONS(X)                                                                                 \
  X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close)                   \
  X(format_set_num_format) X(format_set_text_wrap) X(format_set_bold) X(worksheet_write_string)            \
  X(worksheet_write_number) X(worksheet_set_column) X(lxw_strerror)

struct TXlsxApi {
  ZT_XLSX_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TXlsxApi(rtl::TLazyLibrary& lib) { ZT_XLSX_FUNCTIONS(RTL_LIBRARY_RESOLVE) }
};

rtl::TLazyLibrary gXlsxLibrary("libxlsxwriter.so.4", "PLAVEX_XLSXWRITER_LIBRARY");
rtl::TLazyApi<TXlsxApi> gXlsx(gXlsxLibrary);

// libzip, to read the written workbook back (loaded with the first check).
#define ZT_XLSX_ZIP_FUNCTIONS(X)                                                                        \
  X(zip_open) X(zip_discard) X(zip_get_num_entries) X(zip_get_name) X(zip_fopen_index) X(zip_fread)     \
  X(zip_fclose)

struct TXlsxZipApi {
  ZT_XLSX_ZIP_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TXlsxZipApi(rtl::TLazyLibrary& lib) { ZT_XLSX_ZIP_FUNCTIONS(RTL_LIBRARY_RESOLVE) }
};

rtl::TLazyLibrary gXlsxZipLibrary("libzip.so.4", "PLAVEX_ZIP_LIBRARY");
rtl::TLazyApi<TXlsxZipApi> gXlsxZip(gXlsxZipLibrary);

// What is wrong with the written workbook; empty when every member reads
// whole (its checksum right) and the sheet holds every cell written and
// its end. The writer stages the sheet in files it does not check: a
// write refused there (a size limit, a full disk) leaves a sheet cut short
// inside an archive that is itself whole.
std::string ZtWorkbookFault(const std::string& path, UInt64 cells) {
  const TXlsxZipApi& zip = gXlsxZip.Get();
  int error = 0;
  zip_t* archive = zip.zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) return "the archive cannot be read back (" + std::to_string(error) + ")";
  std::string fault;
  bool sheetSeen = false;
  std::vector<char> buffer(256 * 1024);
  const zip_int64_t entries = zip.zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries && fault.empty(); ++i) {
    const char* name = zip.zip_get_name(archive, zip_uint64_t(i), 0);
    const bool sheet = name && std::strcmp(name, "xl/worksheets/sheet1.xml") == 0;
    zip_file_t* member = zip.zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (!member) {
      fault = std::string("a member cannot be read back: ") + (name ? name : "?");
      break;
    }
    // The sheet's cells ("<c r=" opens each, whatever its kind) and its
    // last characters, across the pieces read.
    static constexpr std::string_view kCell = "<c r=\"";
    UInt64 found = 0;
    std::string tail;
    for (;;) {
      const zip_int64_t n = zip.zip_fread(member, buffer.data(), buffer.size());
      if (n < 0) {
        fault = std::string("a member is damaged: ") + (name ? name : "?");
        break;
      }
      if (n == 0) break;
      if (!sheet) continue;
      const std::string_view piece(buffer.data(), size_t(n));
      // A mark that begins in the end of the previous piece and ends in
      // this one (one wholly inside that end was counted with its piece).
      std::string joined = tail;
      joined.append(piece.substr(0, std::min(piece.size(), kCell.size() - 1)));
      for (size_t at = joined.find(kCell); at != std::string::npos; at = joined.find(kCell, at + 1))
        if (at < tail.size() && at + kCell.size() > tail.size()) ++found;
      for (size_t at = piece.find(kCell); at != std::string_view::npos; at = piece.find(kCell, at + 1)) ++found;
      tail.append(piece.substr(piece.size() - std::min<size_t>(piece.size(), 32)));
      if (tail.size() > 32) tail.erase(0, tail.size() - 32);
    }
    zip.zip_fclose(member);
    if (!fault.empty() || !sheet) continue;
    sheetSeen = true;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
    if (tail.size() < 12 || tail.compare(tail.size() - 12, 12, "</worksheet>") != 0)
      fault = "the sheet was cut short";
    else if (found != cells)
      fault = "the sheet holds " + std::to_string(found) + " of the " + std::to_string(cells) + " cells written";
  }
  zip.zip_discard(archive);
  if (fault.empty() && !sheetSeen) fault = "the sheet is missing";
  return fault;
}

constexpr double kExportWidthMax = 100;
// The width a column without contents keeps.
constexpr double kExportWidthDefault = 8.43;
// The width a number of the general format with more than four places
// takes at most (the general format shows about eleven characters).
constexpr size_t kExportGeneralWidth = 11;

constexpr char32_t kReplacement = 0xFFFD;

bool IsHexDigit(Char c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Whether the text at `i` is "_xHHHH_", which the file would read as the
// character of code HHHH.
bool LooksEscaped(StringView text, size_t i) {
  if (i + 7 > text.size() || text[i] != u'_' || (text[i + 1] != u'x' && text[i + 1] != u'X') || text[i + 6] != u'_')
    return false;
  for (size_t k = 2; k < 6; ++k)
    if (!IsHexDigit(text[i + k])) return false;
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// What a text cell becomes: its UTF-8 for the writer, how wide it shows
// and whether it breaks lines.
struct TCellText {
  std::string Utf8;
  size_t Width = 0;
  bool MultiLine = false;
  bool Cut = false;
  bool Replaced = false;
};

// A cell's text as the file takes it (see the unit's top): cut to
// ZtExportCellMax characters before a surrogate pair that would not fit
// whole, the forbidden characters replaced, CR dropped where the sheet
// breaks lines at LF alone (`lines`), an escape-like run escaped; the
// widest line counted in characters.
void CellText(StringView text, bool lines, TCellText& out) {
  out.Utf8.clear();
  out.Width = 0;
  out.MultiLine = false;
  out.Cut = false;
  out.Replaced = false;
  size_t n = text.size();
  if (n > ZtExportCellMax) {
    out.Cut = true;
    n = ZtExportCellMax;
    if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  }
  out.Utf8.reserve(n + n / 2);
  size_t line = 0;
  for (size_t i = 0; i < n; ++i) {
    const Char c = text[i];
    if (c < 0x80 && c >= 0x20) {
      if (c == u'_' && LooksEscaped(text.substr(0, n), i)) out.Utf8 += "_x005F";
      out.Utf8 += char(c);
      ++line;
      continue;
    }
    char32_t code = c;
    if (c == u'\n' || c == u'\r') {
      // A sheet's cell breaks its lines at LF: CR LF and a CR alone become
      // LF (in a title, which does not wrap, they stay as they are).
      if (!lines) {
        out.Utf8 += char(c);
      } else if (c == u'\n' || i + 1 >= n || text[i + 1] != u'\n') {
        out.Utf8 += '\n';
        out.MultiLine = true;
      }
      out.Width = std::max(out.Width, line);
      line = 0;
      continue;
    }
    if (c == u'\t') {
      out.Utf8 += '\t';
      ++line;
      continue;
    }
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      code = kReplacement;
      out.Replaced = true;
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        ++i;
      } else {
        code = kReplacement;
        out.Replaced = true;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      code = kReplacement;
      out.Replaced = true;
    }
    AppendUtf8(out.Utf8, code);
    ++line;
  }
  out.Width = std::max(out.Width, line);
}

// A number a sheet holds as it is: finite, no larger than a sheet's
// largest (9.99999999999999E+307) and, unless 0, no smaller than its
// smallest (a subnormal double would read back as 0).
bool SheetNumber(double v) {
  const double magnitude = std::fabs(v);
  return std::isfinite(v) && magnitude <= 9.99999999999999e307 &&
         (magnitude == 0 || magnitude >= std::numeric_limits<double>::min());
}

// Whether a number read from the text keeps every digit the text shows: a
// sheet's number holds fifteen significant digits (1234567890123456789
// would come back as 1234567890123460000), and a text with a digit other
// than 0 that reads as zero (below a double's range) is no such number.
bool KeepsDigits(StringView text, double number) {
  size_t first = StringView::npos, last = 0, k = 0;
  for (const Char c : text) {
    if (c == u'e' || c == u'E') break;
    if (c < u'0' || c > u'9') continue;
    if (c != u'0') {
      if (first == StringView::npos) first = k;
      last = k;
    }
    ++k;
  }
  if (first == StringView::npos) return true;
  return number != 0 && last - first < 15;
}

// The first day after a sheet's last, 31 December 9999 (TDateTime and
// the sheet's day number agree from 1 March 1900 on).
constexpr double kSheetDayEnd = 2958466;
// 1 January 0001, the calendar's first day.
constexpr double kCalendarStart = -693593;

// A date as a sheet's day number. The sheet counts its days from 1 January
// 1900 as day 1 and knows a 29 February 1900 that never was, so the days
// before 1 March 1900 are one less than their TDateTime; a day before
// 1 January 1900 or after 31 December 9999 has none (false: the sheet
// would show an error in its place); a time of day alone is its fraction.
bool SheetSerial(double value, bool timeOfDay, double& serial) {
  if (timeOfDay && value >= 0 && value < 1) {
    serial = value;
    return true;
  }
  if (!std::isfinite(value) || value < 2 || value >= kSheetDayEnd) return false;
  serial = value < 61 ? value - 1 : value;
  return true;
}

// The digits of an integer (with its minus).
size_t IntegerWidth(Int64 v) {
  size_t width = v < 0 ? 2 : 1;
  for (UInt64 u = v < 0 ? UInt64(0) - UInt64(v) : UInt64(v); u >= 10; u /= 10) ++width;
  return width;
}

// The quoted literal text of a number format ("\"" for a quote).
void AppendFormatLiteral(String& out, StringView text) {
  if (text.empty()) return;
  bool open = false;
  for (Char c : text) {
    if (c == u'"') {
      if (open) out += u'"';
      open = false;
      out += u"\\\"";
      continue;
    }
    if (!open) out += u'"';
    open = true;
    out += c;
  }
  if (open) out += u'"';
}

// One section of a display format in the file's notation.
String SectionToFileFormat(StringView f) {
  // Where the integer digits are: the thousands mark goes after the first.
  bool thousands = false;
  size_t integerDigits = 0;
  bool seenPoint = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const Char c = f[i];
    if (c == u'"' || c == u'\'') {
      const size_t end = f.find(c, i + 1);
      i = end == StringView::npos ? f.size() : end;
    } else if (c == u',') {
      thousands = true;
    } else if (c == u'.') {
      seenPoint = true;
    } else if ((c == u'0' || c == u'#') && !seenPoint) {
      ++integerDigits;
    } else if ((c == u'e' || c == u'E') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
      i += 1;
      while (i + 1 < f.size() && f[i + 1] == u'0') ++i;
    }
  }
  String out;
  String literal;
  const auto flush = [&] {
    AppendFormatLiteral(out, literal);
    literal.clear();
  };
  size_t integerSeen = 0;
  seenPoint = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const Char c = f[i];
    if (c == u'"' || c == u'\'') {
      const size_t end = f.find(c, i + 1);
      literal += f.substr(i + 1, (end == StringView::npos ? f.size() : end) - i - 1);
      i = end == StringView::npos ? f.size() : end;
    } else if (c == u',') {
      // Placed with the digits.
    } else if (c == u'.') {
      if (seenPoint) continue;
      flush();
      seenPoint = true;
      out += u'.';
    } else if (c == u'0' || c == u'#') {
      flush();
      if (!seenPoint) {
        if (thousands && integerSeen == 0 && integerDigits == 1) out += u"#,";
        ++integerSeen;
        out += c;
        if (thousands && integerSeen == 1 && integerDigits > 1) out += u',';
      } else {
        out += c;
      }
    } else if ((c == u'e' || c == u'E') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
      flush();
      out += u'E';
      out += f[i + 1];
      i += 1;
      bool zero = false;
      while (i + 1 < f.size() && f[i + 1] == u'0') {
        out += u'0';
        zero = true;
        ++i;
      }
      if (!zero) out += u'0';
    } else {
      literal += c;
    }
  }
  flush();
  return out;
}

// The sections of a display format (at most three), split at the ";"
// outside quoted text.
std::vector<StringView> FormatSections(StringView f) {
  std::vector<StringView> sections;
  size_t start = 0;
  for (size_t i = 0; i < f.size() && sections.size() < 2; ++i) {
    const Char c = f[i];
    if (c == u'"' || c == u'\'') {
      const size_t end = f.find(c, i + 1);
      i = end == StringView::npos ? f.size() : end;
    } else if (c == u';') {
      sections.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  StringView last = start <= f.size() ? f.substr(start) : StringView();
  if (sections.size() == 2) {
    // A fourth section is not read.
    for (size_t i = 0; i < last.size(); ++i) {
      const Char c = last[i];
      if (c == u'"' || c == u'\'') {
        const size_t end = last.find(c, i + 1);
        i = end == StringView::npos ? last.size() : end;
      } else if (c == u';') {
        last = last.substr(0, i);
        break;
      }
    }
  }
  sections.push_back(last);
  return sections;
}

// Closes the workbook on every path (closing writes the file).
struct TWorkbookCloser {
  const TXlsxApi* Api = nullptr;
  lxw_workbook* Book = nullptr;
  ~TWorkbookCloser() {
    if (Book) Api->workbook_close(Book);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Rows

void TZtExportRows::Add(StringView text, TZtExportCellKind kind) {
  fCells.push_back({fChars.size(), text.size(), kind});
  fChars.append(text);
}

void TZtExportRows::EndRow() { fRowEnds.push_back(fCells.size()); }

std::span<const TZtExportRows::TCell> TZtExportRows::Row(size_t row) const {
  const size_t from = row == 0 ? 0 : fRowEnds[row - 1];
  return std::span<const TCell>(fCells).subspan(from, fRowEnds[row] - from);
}

String TZtExportNotes::Text() const {
  String text;
  if (Cut > 0) text = rtl::Format(SZtExportCellsCut, {Integer(ZtExportCellMax), Cut});
  if (Replaced > 0) {
    if (!text.empty()) text += u"\r\n";
    text += rtl::Format(SZtExportCellsReplaced, {Replaced});
  }
  return text;
}

// ---------------------------------------------------------------------------
// Number formats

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

String ZtDisplayFormatToFileFormat(StringView displayFormat) {
  if (displayFormat.empty()) return {};
  const std::vector<StringView> sections = FormatSections(displayFormat);
  const String positive = SectionToFileFormat(sections[0]);
  // A value whose section is empty takes the general text.
  if (positive.empty()) return {};
  const bool negative = sections.size() > 1 && !sections[1].empty();
  const bool zero = sections.size() > 2 && !sections[2].empty();
  if (!negative && !zero) return positive;
  String out = positive + u";";
  // The first section with a minus, as FormatFloat writes a negative value
  // without a section of its own.
  out += negative ? SectionToFileFormat(sections[1]) : u"-" + positive;
  if (zero) out += u";" + SectionToFileFormat(sections[2]);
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

// ---------------------------------------------------------------------------
// The sheet writer

struct TZtSheetWriter::TState {
  const TXlsxApi* Api = nullptr;
  String Path;
  // The workbook is written into a private file beside `Path` and replaces
  // it only when it reads back whole (declared before the closer, so that
  // a workbook given up is closed into the private file before it goes).
  rtl::TFileReplacement Replacement;
  std::string Written;  // the private file's path for the library
  TWorkbookCloser Closer;
  lxw_worksheet* Sheet = nullptr;
  std::vector<TZtExportColumn> Columns;
  lxw_format* TitleFormat = nullptr;
  lxw_format* WrappedGeneral = nullptr;
  std::vector<lxw_format*> Plain, Wrapped;
  std::map<String, lxw_format*> DateFormats;
  // The date formats of the fields' dates, by kind (made when first used).
  lxw_format* FieldDates[3] = {};
  // Per column: the widest text shown, and the range of the numbers whose
  // width follows from the column's shown format.
  struct TStats {
    size_t Width = 0;
    bool Numbers = false;
    double Min = 0, Max = 0;
  };
  std::vector<TStats> Stats;
  String Scratch;
  lxw_row_t Row = 0;
  lxw_col_t Col = 0;
  TZtExportNotes Notes;
  TCellText Cell;
  // The cells written, which the file read back must hold.
  UInt64 Cells = 0;

  [[noreturn]] void Failed(lxw_error e) const {
    throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious, {Path, rtl::Utf8ToString(Api->lxw_strerror(e))});
  }
  void Check(lxw_error e) const {
    if (e != LXW_NO_ERROR) Failed(e);
  }
  lxw_format* NewFormat(StringView numberFormat) {
    lxw_format* f = Api->workbook_add_format(Closer.Book);
    if (!f) Failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    if (!numberFormat.empty()) Api->format_set_num_format(f, rtl::StringToUtf8(numberFormat).c_str());
    return f;
  }
  lxw_format* DateFormat(const String& format) {
    lxw_format*& f = DateFormats[format];
    if (!f) f = NewFormat(format);
    return f;
  }
  bool TextColumn() const { return Col < Columns.size() && Columns[Col].DataType == ZtExportColumnText; }
  bool HasFormat() const { return Col < Columns.size() && !Columns[Col].NumberFormat.empty(); }
  lxw_format* CellFormat(bool multiLine) const {
    if (Row == 0) return TitleFormat;
    if (Col < Columns.size()) return multiLine ? Wrapped[Col] : Plain[Col];
    return multiLine ? WrappedGeneral : nullptr;
  }
  TStats& ColumnStats() {
    if (Stats.size() <= Col) Stats.resize(size_t(Col) + 1);
    return Stats[Col];
  }
  void Widen(size_t chars) {
    TStats& stats = ColumnStats();
    stats.Width = std::max(stats.Width, chars);
  }
  void CheckRow() const {
    if (Row >= lxw_row_t(ZtExportRowMax))
      throw ZtError::CreateFmt(0, SZtExportTooManyRows, esSerious, {ZtExportRowMax, Integer(Row) + 1});
  }
  void WriteText(StringView text) {
    CheckRow();
    if (!text.empty()) {
      CellText(text, Row > 0, Cell);
      if (Cell.Cut) ++Notes.Cut;
      if (Cell.Replaced) ++Notes.Replaced;
      Widen(Cell.Width);
      Check(Api->worksheet_write_string(Sheet, Row, Col, Cell.Utf8.c_str(), CellFormat(Cell.MultiLine)));
      ++Cells;
    }
    ++Col;
  }
  void WriteNumber(double value, lxw_format* format, size_t width) {
    CheckRow();
    Widen(width);
    Check(Api->worksheet_write_number(Sheet, Row, Col, value, format));
    ++Cells;
    ++Col;
  }
  // A number of the column: its width from the column's shown format at
  // the end (by the smallest and largest number), or now from the general
  // text.
  void WriteShownNumber(double value) {
    const bool shown = Col < Columns.size() && !Columns[Col].ShownFormat.empty();
    size_t width = 0;
    if (shown) {
      TStats& stats = ColumnStats();
      if (!stats.Numbers || value < stats.Min) stats.Min = value;
      if (!stats.Numbers || value > stats.Max) stats.Max = value;
      stats.Numbers = true;
    } else if (std::nearbyint(value) == value && std::fabs(value) < 1e15) {
      width = IntegerWidth(Int64(value));
    } else {
      Scratch.clear();
      if (rtl::TryAppendPlainDecimal(Scratch, value, 4, rtl::FormatSettings.DecimalSeparator))
        width = Scratch.size();
      else
        width = std::min(rtl::FloatToStr(value).size(), kExportGeneralWidth);
    }
    WriteNumber(value, CellFormat(false), width);
  }
};

TZtSheetWriter::TZtSheetWriter(StringView path, std::vector<TZtExportColumn> columns)
    : fState(std::make_unique<TState>()) {
  TState& s = *fState;
  s.Path = String(path);
  s.Columns = std::move(columns);
  s.Api = &gXlsx.Get();
  const std::string file = rtl::StringToFileName(path);
  // A new workbook is readable by its owner alone; one replaced keeps its
  // permissions, and a link there stays a link.
  if (const int error = s.Replacement.Open(file, 0600); error != 0)
    throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious, {s.Path, rtl::Utf8ToString(std::strerror(error))});
  if (s.Replacement.Direct())
    throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious, {s.Path, rtl::Utf8ToString(std::strerror(ESPIPE))});
  s.Written = !s.Replacement.Hidden().empty() ? s.Replacement.Hidden()
                                              : "/proc/self/fd/" + std::to_string(s.Replacement.Fd());
  const std::string& written = s.Written;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  s.Closer.Api = s.Api;
  s.Closer.Book = s.Api->workbook_new_opt(written.c_str(), &options);
  if (!s.Closer.Book) s.Failed(LXW_ERROR_CREATING_XLSX_FILE);
  s.Sheet = s.Api->workbook_add_worksheet(s.Closer.Book, "Seznam");
  if (!s.Sheet) s.Failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
  // One cell format per column (its number format), one more for its
  // multi-line cells (wrapped), one for the multi-line cells of columns
  // without a description, and one for the title line.
  s.TitleFormat = s.NewFormat({});
  s.Api->format_set_bold(s.TitleFormat);
  s.WrappedGeneral = s.NewFormat({});
  s.Api->format_set_text_wrap(s.WrappedGeneral);
  for (const TZtExportColumn& c : s.Columns) {
    s.Plain.push_back(s.NewFormat(c.NumberFormat));
    s.Wrapped.push_back(s.NewFormat(c.NumberFormat));
    s.Api->format_set_text_wrap(s.Wrapped.back());
  }
}

TZtSheetWriter::~TZtSheetWriter() = default;

void TZtSheetWriter::Title(StringView text) { fState->WriteText(text); }

void TZtSheetWriter::Text(StringView text) { fState->WriteText(text); }

void TZtSheetWriter::Value(StringView text) {
  TState& s = *fState;
  if (text.empty() || s.TextColumn() || text.find_first_of(u"\r\n") != StringView::npos) {
    s.WriteText(text);
    return;
  }
  double number = 0, serial = 0;
  String dateShown;
  if (rtl::TryStrToFloat(text, number) && SheetNumber(number) && KeepsDigits(text, number)) {
    s.WriteNumber(number, s.CellFormat(false), text.size());
  } else if (ZtExportDateCell(text, rtl::FormatSettings, number, dateShown) &&
             SheetSerial(number, dateShown.find(u'y') == String::npos, serial)) {
    // A date in a general column is a date, as a text import makes it (a
    // column's own number format, when it has one, shows it).
    s.WriteNumber(serial, s.HasFormat() ? s.CellFormat(false) : s.DateFormat(dateShown), text.size());
  } else {
    s.WriteText(text);
  }
}

void TZtSheetWriter::Number(double value) {
  TState& s = *fState;
  // A value that is no number (NaN, an infinity) or one beyond a sheet's
  // numbers is written as its text.
  if (!SheetNumber(value)) {
    s.WriteText(rtl::FloatToStr(value));
    return;
  }
  s.WriteShownNumber(value);
}

void TZtSheetWriter::Integer64(Int64 value) {
  TState& s = *fState;
  static constexpr Int64 kLimit = 1000000000000000;  // 10^15
  if (value <= -kLimit || value >= kLimit) {
    // More digits than a sheet's number keeps: the digits as a text.
    s.WriteText(rtl::IntToStr(value));
    return;
  }
  s.WriteShownNumber(double(value));
}

void TZtSheetWriter::Decimal(rtl::Currency value) {
  TState& s = *fState;
  // Its significant digits: the ten-thousandths without their trailing
  // zeros (99 999 999 999 999,9999 has eighteen, and a sheet's number
  // would come back as 100 000 000 000 000).
  UInt64 rest = value.Value < 0 ? UInt64(0) - UInt64(value.Value) : UInt64(value.Value);
  while (rest != 0 && rest % 10 == 0) rest /= 10;
  int digits = 0;
  for (; rest != 0; rest /= 10) ++digits;
  if (digits > ZtExportIntegerDigits) {
    s.WriteText(rtl::CurrToStr(value));
    return;
  }
  s.WriteShownNumber(value.ToDouble());
}

void TZtSheetWriter::Date(double value, TZtExportDateKind kind) {
  TState& s = *fState;
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  // The widest the field's text of the kind can be.
  static constexpr double kWidest = 36890.999988425926;  // 31.12.2000 23:59:59
  const auto formatOf = [&](TZtExportDateKind k) {
    return k == ZtExportDate ? fs.ShortDateFormat : k == ZtExportTime ? fs.LongTimeFormat : String();
  };
  const auto shownWidth = [&](TZtExportDateKind k) { return rtl::FormatDateTime(formatOf(k), kWidest).size(); };
  double serial = 0;
  if (!SheetSerial(value, kind == ZtExportTime, serial)) {
    // A day the sheet has no number for: its text, as the field writes it,
    // within the calendar's years 1 to 9999. Beyond them no text keeps the
    // day (the year has no place in it, and a value far out cannot be
    // formatted at all): the number it is, so that one cell neither ends
    // the export nor loses its value. The day is the value's whole part: a
    // time of day runs away from zero below it (1 January 0001 at noon is
    // -693593.5).
    if (std::trunc(value) >= kCalendarStart && value < kSheetDayEnd)
      s.WriteText(rtl::FormatDateTime(formatOf(kind), value));
    else
      Number(value);
    return;
  }
  if (s.HasFormat()) {
    s.WriteNumber(serial, s.CellFormat(false), shownWidth(kind));
    return;
  }
  // A date and time at midnight shows as the date alone, as the field does.
  if (kind == ZtExportDateTime && value == std::floor(value)) kind = ZtExportDate;
  lxw_format*& format = s.FieldDates[kind];
  if (!format) {
    String shown;
    const String date = fs.ShortDateFormat.empty() ? String(u"d.m.yyyy") : rtl::LowerCase(fs.ShortDateFormat);
    if (kind != ZtExportTime) shown = date;
    if (kind != ZtExportDate) {
      if (!shown.empty()) shown += u' ';
      shown += u"h:mm:ss";
    }
    format = s.DateFormat(shown);
  }
  s.WriteNumber(serial, format, shownWidth(kind));
}

void TZtSheetWriter::Empty() { ++fState->Col; }

void TZtSheetWriter::EndRow() {
  TState& s = *fState;
  ++s.Row;
  s.Col = 0;
}

TZtExportNotes TZtSheetWriter::Close() {
  TState& s = *fState;
  for (size_t c = 0; c < std::max(s.Stats.size(), s.Columns.size()); ++c) {
    size_t chars = 0;
    if (c < s.Stats.size()) {
      const TState::TStats& stats = s.Stats[c];
      chars = stats.Width;
      if (stats.Numbers)
        for (const double v : {stats.Min, stats.Max})
          chars = std::max(chars, rtl::FormatFloat(s.Columns[c].ShownFormat, v).size());
    }
    const double width = chars == 0 ? kExportWidthDefault : std::min(kExportWidthMax, double(chars) + 1);
    s.Check(s.Api->worksheet_set_column(s.Sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
  }
  lxw_workbook* book = std::exchange(s.Closer.Book, nullptr);
  if (const lxw_error e = s.Api->workbook_close(book); e != LXW_NO_ERROR) s.Failed(e);
  // Written only when it reads back whole.
  if (const std::string fault = ZtWorkbookFault(s.Written, s.Cells); !fault.empty())
    throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious, {s.Path, rtl::Utf8ToString(fault)});
  if (!s.Replacement.Commit())
    throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious, {s.Path, rtl::Utf8ToString(std::strerror(errno))});
  return s.Notes;
}

// ---------------------------------------------------------------------------
// The exports' folder

namespace {

struct TExportFolder {
  std::mutex Lock;
  std::string Path;  // empty until made
  Integer Next = 0;
};

TExportFolder& ExportFolder() {
  static TExportFolder folder;
  return folder;
}

}  // namespace

String ZtNewExportFilePath() {
  TExportFolder& folder = ExportFolder();
  std::lock_guard lk(folder.Lock);
  // The folder made earlier is used while it is still this user's own
  // folder that only its user may enter: one the temporary folder's
  // cleaner took away, or another in its place (which its owner could
  // fill with links for the files to be written through), gives way to a
  // new one.
  if (!folder.Path.empty()) {
    struct stat st {};
    if (::lstat(folder.Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != 0700)
      folder.Path.clear();
  }
  if (folder.Path.empty()) {
    String base = ZRLSystem::GetTempDir();
    while (base.size() > 1 && base.back() == u'/') base.pop_back();
    std::string pattern = rtl::StringToUtf8(base) + "/plavex-export-XXXXXX";
    // mkdtemp makes the folder 0700.
    if (!::mkdtemp(pattern.data()))
      throw ZtError::CreateFmt(0, SZtExportWriteFailed, esSerious,
                               {rtl::Utf8ToString(pattern), rtl::Utf8ToString(std::strerror(errno))});
    folder.Path = std::move(pattern);
  }
  return rtl::Utf8ToString(folder.Path) + u"/Export-" + rtl::IntToStr(++folder.Next) + u".xlsx";
}

void ZtRemoveExportFiles() {
  TExportFolder& folder = ExportFolder();
  std::lock_guard lk(folder.Lock);
  if (folder.Path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder.Path, ignored);
  folder.Path.clear();
}

String ZtExportNotOpenedText(StringView path) {
  return String(SZtExportNoSpreadsheet) + u"\r\n" + rtl::Format(SZtExportFileKept, {String(path)});
}

TZtExportNotes ZtWriteSpreadsheetFile(StringView path, const TZtExportRows& rows,
                                      const std::vector<TZtExportColumn>& columns) {
  if (rows.RowCount() > size_t(ZtExportRowMax))
    throw ZtError::CreateFmt(0, SZtExportTooManyRows, esSerious, {ZtExportRowMax, Integer(rows.RowCount())});
  TZtSheetWriter writer(path, columns);
  for (size_t r = 0; r < rows.RowCount(); ++r) {
    for (const TZtExportRows::TCell& cell : rows.Row(r)) {
      const StringView text = rows.Text(cell);
      if (r == 0)
        writer.Title(text);
      else if (cell.Kind == ZtExportCellValue)
        writer.Value(text);
      else
        writer.Text(text);
    }
    writer.EndRow();
  }
  return writer.Close();
}

}  // namespace zt
