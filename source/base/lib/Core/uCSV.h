// Delimiter-separated text, line by line: `TZtCSVIterator` holds the lines of
// a text, walks them and hands out the values of the current line as
// strings, numbers and dates; `TZtCSVMutableIterator` appends lines, sets
// values (quoting them by fixed rules) and composes the lines back into
// text. `TZtCSVParser` splits one line into values and `TZtCSVComposer`
// joins values into one line. Nothing here knows about banks; the bank
// driver writes the bank's payment files and reads its statement files with
// these classes, so the quoting rules below are the files' format.
//
// Values are kept as they stand in the line, quotes included, and only
// unquoted when read; a line that is read and committed again without a
// change comes back character for character.
//
// Reading rules (quirks the bank's files depend on):
// - quote characters stay in a value; a delimiter inside a quoted part
//   belongs to the value; a final delimiter adds an empty value; an empty
//   line has no values at all;
// - a missing value index raises ZtError 17500 (esFatal); an integer that is
//   not a number reads as 1, a float that is not one as 0; a date is read by
//   the positions of YYYY (or YY), MM and DD in `DateFormat`, and a text
//   longer than the format is no date (a four-digit year in place of "YY"
//   apart).
// Writing rules: a value is quoted when it holds a blank, TAB, CR, LF, the
// delimiter or the quote character (strings and dates also always with
// `AllwaysQuoteString`); quoting doubles every quote character of the value
// and encloses it, so that every value written on one line reads back as it
// was given (a value holding CR or LF cannot: lines are split first).
//
// Limits: lines are split at CR LF, CR or LF before any quote handling, so a
// quoted value cannot span lines. Programming errors (a missing stream or
// list, contradictory quoting options) are assertion failures. An iterator
// belongs to one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TEncoding;
class TStream;
}  // namespace rtl

namespace zt {

inline constexpr Integer ZtCSVValueAccessError = 17500;
inline constexpr char16_t SZtCSVValueAccess[] =
    u"Chyba prístupu k položke. Položka č.%d na riadku %d neexistuje.";
inline constexpr char16_t SZtCSVQuotingConflict[] =
    u"Chyba v nastavení parametrov CSV iterátora. Nie je možné mať zároveň nastavené na True "
    u"parametre NeverQuote a ForceQuoting.";

// Splits one line into its values.
class TZtCSVParser : public TObject {
 public:
  TZtCSVParser() = default;

  Char QuoteChar() const { return fQuoteChar; }
  void SetQuoteChar(Char value) { fQuoteChar = value; }
  Char Delimiter() const { return fDelimiter; }
  void SetDelimiter(Char value) { fDelimiter = value; }

  // Adds the values of `text` to `tokens` (nothing is cleared); a missing
  // list is an assertion failure.
  void Parse(StringView text, TStrings* tokens);

 protected:
  // The next value of the text being parsed, from the 1-based position on;
  // False when the text is used up. Each value runs to the next delimiter
  // outside a quoted part (every quote character switches the quoted state)
  // and keeps all its characters; the delimiter is skipped. A delimiter
  // that ends the text after a value adds one empty value.
  virtual bool NextToken(String& token);

  StringView fText;
  Integer fPosition = 1;
  // The last value ended at a delimiter outside quotes.
  bool fEndedAtDelimiter = false;

 private:
  friend class TZtCSVIterator;
  // Starts a parse of `text` (which must outlive it) without a list.
  void Start(StringView text) {
    fText = text;
    fPosition = 1;
    fEndedAtDelimiter = false;
  }

  Char fQuoteChar = u'"';
  Char fDelimiter = u',';
};

// Joins values into one line.
class TZtCSVComposer : public TObject {
 public:
  TZtCSVComposer() = default;

  Char Delimiter() const { return fDelimiter; }
  void SetDelimiter(Char value) { fDelimiter = value; }

  // The values joined by the delimiter, as they are (no quoting); no values
  // give the empty text. A missing list is an assertion failure.
  String Compose(TStrings* tokens) const;
  String Compose(const std::vector<String>& tokens) const;

 private:
  Char fDelimiter = u',';
};

// Writes lines of values straight into one text, quoting each value by the
// writing rules above (quoted only where it needs it): the text equals what
// a TZtCSVMutableIterator with the same delimiter and quote character and
// neither quoting option gives from Text() for the same values, without
// keeping the lines and values apart on the way.
class TZtCSVTextWriter {
 public:
  explicit TZtCSVTextWriter(Char delimiter = u',', Char quote = u'"') : fDelimiter(delimiter), fQuote(quote) {}

  // The next value of the current line (the first one starts a line).
  void Value(StringView text);
  // Ends the current line with CR LF (a line without values is empty).
  void EndLine() {
    fText += u"\r\n";
    fLineStarted = false;
  }
  // The lines written so far.
  const String& Text() const { return fText; }
  String TakeText() { return std::move(fText); }

 private:
  Char fDelimiter;
  Char fQuote;
  bool fLineStarted = false;
  String fText;
};

class TZtCSVIterator : public TObject {
 public:
  TZtCSVIterator();
  ~TZtCSVIterator() override;
  TZtCSVIterator(const TZtCSVIterator&) = delete;
  TZtCSVIterator& operator=(const TZtCSVIterator&) = delete;

  Char Delimiter() const { return fDelimiter; }
  // Also the parser's.
  virtual void SetDelimiter(Char value);
  Char QuoteChar() const { return fQuoteChar; }
  // Also the parser's.
  virtual void SetQuoteChar(Char value);
  Char DecimalSeparator() const { return fDecimalSeparator; }
  void SetDecimalSeparator(Char value) { fDecimalSeparator = value; }
  const String& DateFormat() const { return fDateFormat; }
  void SetDateFormat(StringView value) { fDateFormat = String(value); }
  bool NeverQuoteString() const { return fNeverQuoteString; }
  virtual void SetNeverQuoteString(bool value);
  // The encoding of files and streams; the framework's 8-bit code page
  // (1250) unless set. A standard encoding object is referred to, any other
  // is copied; null means the default again.
  TEncoding* Encoding() const { return fEncoding; }
  void SetEncoding(TEncoding* value);
  // Whether saving writes the encoding's byte-order mark (on by default).
  bool WriteBOM() const { return fLines.WriteBOM(); }
  void SetWriteBOM(bool value) { fLines.SetWriteBOM(value); }

  // The number of values of the current line.
  Integer ValueCount() const { return Integer(fValues.size()); }
  Integer LineCount() const { return fLines.Count(); }
  // -1 before the first line, LineCount() after the last.
  Integer CurrentLine() const { return fCurrentLine; }

  // Every line followed by CR LF; no lines give the empty text. A writer
  // commits its current line first.
  String Text();
  // The lines become the text split at CR LF, CR or LF (a final line break
  // adds no empty line); the position goes back before the first line. The
  // values of the old current line stay until the next move.
  void SetText(StringView value);

  // Raises the platform's file-open error when the file cannot be read.
  void LoadFromFile(StringView fileName);
  // The stream's text from its position, decoded with `Encoding` (whose own
  // byte-order mark is skipped), becomes the lines; the position goes back
  // before the first line.
  void LoadFromStream(TStream* stream);

  // Moves; each first calls BeforeMove and, when it lands on a line, parses
  // that line into the values.
  // To line 0; False when there are no lines.
  bool First();
  // To the last line; False when there are no lines.
  bool Last();
  // One line on, at most to LineCount(); False when that is past the end.
  bool Next();
  // One line back, at least to -1; False when that is before the start.
  bool Prev();

  bool ExistsValue(Integer index) const { return index >= 0 && index < ValueCount(); }
  // The value at `index`, unquoted. A missing index raises ZtError 17500
  // "Chyba prístupu k položke. Položka č.%d na riadku %d neexistuje." (the
  // index and the current line).
  String ValueToString(Integer index) const;
  // A text that is not a decimal number gives 1.
  Integer ValueToInteger(Integer index) const;
  Int64 ValueToInt64(Integer index) const;
  // Read with `DecimalSeparator`; a text that is not a number gives 0.
  double ValueToFloat(Integer index) const;
  // Read by `DateFormat` (TextToDate); a part that is not digits, a part
  // whose marker the format lacks, or an impossible date raises EConvertError.
  TDateTime ValueToDate(Integer index) const;

  // The date in `text` by the positions of "YYYY" (else "YY"), "MM" and "DD"
  // in the upper-cased format; a two-digit year goes to the century nearest
  // to the current year (ties to the later one), a four-digit year is that
  // year - also where the format has "YY" and the text holds four digits
  // there ("01.03.2024" for "DD.MM.YY"; what follows moves on by two).
  // Each part must be all digits; a text longer than the format (beyond
  // such a year) raises EConvertError, as ValueToDate does.
  static TDateTime TextToDate(StringView dateFormat, StringView text);

 protected:
  // Called before every move; empty here.
  virtual void BeforeMove() {}
  // Current line := -1.
  virtual void ResetPosition();
  // Called before `Text` is read; empty here.
  virtual void BeforeTextRead() {}

  // The text without enclosing quote characters; inside enclosing quotes a
  // doubled quote character stands for one. Any other text is returned as
  // it is.
  String UnquoteValue(StringView value) const;
  // The value list cleared and filled with the current line's values.
  void ParseCurrentLine();
  // The stored text at `index`, or ZtError 17500.
  String StoredValue(Integer index) const;
  bool HasCurrentLine() const { return fCurrentLine >= 0 && fCurrentLine < fLines.Count(); }

  TStringList fLines;
  // The values of the current line as they stand in the line.
  std::vector<String> fValues;
  Integer fCurrentLine = -1;
  TZtCSVParser fParser;
  // Reused while parsing, so that walking a text allocates per line only
  // what its values need.
  String fLineText;
  String fToken;

 private:
  Char fDelimiter = u',';
  Char fQuoteChar = u'"';
  Char fDecimalSeparator = u'.';
  String fDateFormat;
  bool fNeverQuoteString = false;
  TEncoding* fEncoding;
  std::unique_ptr<TEncoding> fOwnedEncoding;
};

class TZtCSVMutableIterator : public TZtCSVIterator {
 public:
  TZtCSVMutableIterator();

  // Also the composer's.
  void SetDelimiter(Char value) override;
  // True together with AllwaysQuoteString is refused (assertion failure
  // "Chyba v nastavení parametrov CSV iterátora. ..."; the old value stays).
  void SetNeverQuoteString(bool value) override;
  bool AllwaysQuoteString() const { return fAllwaysQuoteString; }
  // Every string and date value is quoted. True together with
  // NeverQuoteString is refused as above.
  void SetAllwaysQuoteString(bool value);

  // Line editing; each first commits the current line and ends with an empty
  // value list. An index that is no insertion point raises the line list's
  // EStringListError and changes nothing.
  // A new line after the current one becomes current (a fresh writer starts
  // at line 0; after Next went past the end it fails).
  void Append();
  // A new line at the current index; the old line moves down.
  void Insert();
  // current := current - 1 and a new line there (fails at the first line
  // and with no current line).
  void Prepend();
  // No lines; the current line becomes -1.
  void Clear();

  // Set a value of the current line (the value list is padded with empty
  // values up to `index`); a negative index raises EStringListError.
  void ValueFromString(Integer index, StringView value);
  void ValueFromInteger(Integer index, Integer value);
  void ValueFromInt64(Integer index, Int64 value);
  // The general float text with `DecimalSeparator`.
  void ValueFromFloat(Integer index, double value);
  // Exactly `decimals` decimals (a negative count counts as 0) and at least
  // one digit before the separator.
  void ValueFromFloat(Integer index, double value, Integer decimals);
  // FormatDateTime with `DateFormat`.
  void ValueFromDate(Integer index, TDateTime value);
  // The values of the current line become the pieces of `rowData` between
  // delimiters, empty pieces skipped, taken as they are.
  void SetLineData(StringView rowData);

  // The file is opened for writing when it exists (and emptied), created
  // otherwise; then SaveToStream. The file's errors pass on.
  void SaveToFile(StringView fileName);
  // Commits the current line and writes all lines with `Encoding`, its
  // byte-order mark first while WriteBOM is on.
  void SaveToStream(TStream* stream);

 protected:
  void BeforeMove() override { CommitLine(); }
  void BeforeTextRead() override { CommitLine(); }

  // When the current line exists, its text := the composed value list.
  void CommitLine();
  // The text as stored for a value: unchanged with NeverQuoteString;
  // otherwise quoted when `force` or when it holds a blank, TAB, CR, LF, the
  // delimiter or the quote character. Quoting doubles every quote character
  // and encloses the result. `force` with NeverQuoteString is an assertion
  // failure.
  String QuoteValue(StringView text, bool force) const;

 private:
  void StoreValue(Integer index, String stored);

  bool fAllwaysQuoteString = false;
  TZtCSVComposer fComposer;
};

}  // namespace zt
