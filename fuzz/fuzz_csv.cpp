// Arbitrary bytes as a delimiter-separated file, read through the CSV
// iterator with settings the first two bytes choose: the delimiter, the
// quote character, the file's encoding (UTF-8, UTF-16LE, code page 1250 or
// the iterator's default), the decimal separator and the date format; the
// rest is the file.
//
// Every line is walked forwards and backwards and each of its values read
// as text, integer, 64-bit integer, float and date; only a date may fail
// (EConvertError). The parser alone cuts each line into as many values, and
// the composer joins them into the line again. The values of every line (those holding no line break)
// are written again through the mutable iterator and through the text
// writer: both texts are the same, and they read back to the same values.
// The file saved by the iterator and read again gives the same lines once
// the first save has settled the encoding's replacements. A crash, a leak,
// a hang or any other exception is a finding.
//
// Seeds: fuzz/corpus/csv (a statement-like file, quoted values with doubled
// quotes, a final delimiter, UTF-16 with a byte-order mark, dates).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/lib/Core/uCSV.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

constexpr Char kDelimiters[] = {u',', u';', u'\t', u'|', u' ', u':', u'#', u'.'};
constexpr const char16_t* kDateFormats[] = {u"DD.MM.YY", u"DD.MM.YYYY", u"YYYYMMDD", u"YYMMDD",
                                            u"MM/DD/YYYY", u"D.M.YY", u"", u"YYYY-MM-DD hh:nn"};

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

struct TLine {
  std::vector<String> Values;
  bool operator==(const TLine&) const = default;
};

// Every value of the current line, read every way.
TLine ReadLine(TZtCSVIterator& csv) {
  TLine line;
  for (Integer i = 0; i < csv.ValueCount(); ++i) {
    line.Values.push_back(csv.ValueToString(i));
    (void)csv.ValueToInteger(i);
    (void)csv.ValueToInt64(i);
    (void)csv.ValueToFloat(i);
    try {
      (void)csv.ValueToDate(i);
    } catch (const EConvertError&) {
    }
  }
  if (csv.ExistsValue(csv.ValueCount())) Finding("a value past the last one");
  return line;
}

std::vector<TLine> Walk(TZtCSVIterator& csv) {
  std::vector<TLine> lines;
  for (bool on = csv.First(); on; on = csv.Next()) lines.push_back(ReadLine(csv));
  if (Integer(lines.size()) != csv.LineCount()) Finding("the walk missed lines");
  // Backwards the same lines.
  size_t back = lines.size();
  for (bool on = csv.Last(); on; on = csv.Prev()) {
    if (back == 0 || !(ReadLine(csv) == lines[--back])) Finding("backwards the lines differ");
  }
  if (back != 0) Finding("the walk backwards missed lines");
  return lines;
}

bool HoldsLineBreak(const TLine& line) {
  for (const String& v : line.Values)
    if (v.find_first_of(u"\r\n") != String::npos) return true;
  return false;
}

TBytes Saved(TZtCSVMutableIterator& csv) {
  TBytesStream out;
  csv.SaveToStream(&out);
  return TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size());
}

std::vector<String> Lines(TZtCSVIterator& csv) {
  std::vector<String> lines;
  TStringList list;
  list.SetText(csv.Text());
  for (Integer i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const Char delimiter = kDelimiters[mode & 7];
  const Char quote = (mode & 8) ? u'\'' : u'"';
  std::unique_ptr<TEncoding> cp1250 = TEncoding::GetEncoding(1250);
  TEncoding* const kEncodings[] = {TEncoding::UTF8(), TEncoding::Unicode(), cp1250.get(), nullptr};
  TEncoding* encoding = kEncodings[(mode >> 4) & 3];
  const Char decimal = (mode & 0x40) ? u',' : u'.';
  const String dateFormat = kDateFormats[data[1] & 7];

  const auto setUp = [&](TZtCSVIterator& csv) {
    csv.SetDelimiter(delimiter);
    csv.SetQuoteChar(quote);
    if (encoding) csv.SetEncoding(encoding);
    csv.SetDecimalSeparator(decimal);
    csv.SetDateFormat(dateFormat);
  };

  TZtCSVMutableIterator csv;
  setUp(csv);
  {
    TBytesStream in(TBytes(data + 2, data + size));
    csv.LoadFromStream(&in);
  }
  const std::vector<TLine> lines = Walk(csv);
  // Each line through the parser alone: as many values as the iterator
  // reads, and joined again by the composer, the line itself.
  {
    const std::vector<String> raw = Lines(csv);
    if (raw.size() != lines.size()) Finding("the text has other lines than the walk");
    TZtCSVParser parser;
    parser.SetDelimiter(delimiter);
    parser.SetQuoteChar(quote);
    TZtCSVComposer composer;
    composer.SetDelimiter(delimiter);
    for (size_t i = 0; i < raw.size(); ++i) {
      TStringList tokens;
      parser.Parse(raw[i], &tokens);
      if (size_t(tokens.Count()) != lines[i].Values.size()) Finding("the parser and the iterator count otherwise");
      if (composer.Compose(&tokens) != raw[i]) Finding("a parsed line composes otherwise");
    }
  }

  // The values written again, line by line, both ways.
  TZtCSVMutableIterator written;
  setUp(written);
  TZtCSVTextWriter writer(delimiter, quote);
  std::vector<TLine> kept;
  for (const TLine& line : lines) {
    // A line of one empty value is written as an empty line, which has no
    // values; a value with a line break cannot be written on one line.
    if (HoldsLineBreak(line) || (line.Values.size() == 1 && line.Values[0].empty())) continue;
    kept.push_back(line);
    written.Append();
    for (size_t i = 0; i < line.Values.size(); ++i) {
      written.ValueFromString(Integer(i), line.Values[i]);
      writer.Value(line.Values[i]);
    }
    writer.EndLine();
  }
  const String text = written.Text();
  if (text != writer.Text()) Finding("the iterator and the text writer write different texts");
  TZtCSVIterator reread;
  setUp(reread);
  reread.SetText(text);
  if (Walk(reread) != kept) Finding("written values read back differently");

  // Saved and read again: the lines settle after the first save.
  const TBytes once = Saved(csv);
  TZtCSVMutableIterator again;
  setUp(again);
  {
    TBytesStream in(once);
    again.LoadFromStream(&in);
  }
  const std::vector<String> settled = Lines(again);
  const TBytes twice = Saved(again);
  TZtCSVMutableIterator third;
  setUp(third);
  {
    TBytesStream in(twice);
    third.LoadFromStream(&in);
  }
  if (Lines(third) != settled) Finding("a saved file reads back to other lines");
  return 0;
}
