// The CSV iterator, parser and composer.
#include "base/lib/Core/uCSV.h"

#include <algorithm>
#include <cstdlib>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uError.h"

namespace zt {

// ===========================================================================
// Parser and composer

void TZtCSVParser::Parse(StringView text, TStrings* tokens) {
  // Tokens are appended; whatever the list already holds stays in front of them.
  ZT_ASSERT(tokens != nullptr);
  Start(text);
  String token;
  while (NextToken(token)) tokens->Add(token);
  // The parser only views the caller's characters, so the view is dropped before they can go away.
  fText = StringView();
}

// Scans from the 1-based fPosition to the next delimiter outside quotes and leaves the quotes in
// the token. With ; as delimiter, the text a;"b;c" (7 characters) first gives a and moves to
// position 3, then gives "b;c" and moves to 8, where the next call ends.
bool TZtCSVParser::NextToken(String& token) {
  token.clear();
  const Integer length = Integer(fText.size());
  // The empty value after a final delimiter (one that ended a value, not
  // one inside an open quoted part).
  if (length > 0 && fPosition == length + 1 && fText[size_t(length - 1)] == fDelimiter &&
      fEndedAtDelimiter) {
    // For "a;" the first token leaves position 3, which is length + 1, and this branch returns the
    // empty second value. Stepping on to 4 keeps the next call from returning it again.
    ++fPosition;
    fEndedAtDelimiter = false;
    return true;
  }
  fEndedAtDelimiter = false;
  // An empty text ends here at once, so an empty line has no values rather than one empty value.
  if (fPosition < 1 || fPosition > length) return false;
  bool quoted = false;
  const size_t start = size_t(fPosition - 1);
  for (size_t p = start; p < size_t(length); ++p) {
    const Char c = fText[p];
    // A doubled quote flips the state twice and so changes nothing: in "a"";b" the delimiter still
    // counts as quoted.
    if (c == fQuoteChar) quoted = !quoted;
    if (c == fDelimiter && !quoted) {
      token.assign(fText.substr(start, p - start));
      // One is added to turn the 0-based p into a 1-based position and one to step over the
      // delimiter.
      fPosition = Integer(p) + 2;
      fEndedAtDelimiter = true;
      return true;
    }
  }
  // The last value takes all that remains, including a quoted part that was never closed, whose
  // delimiters are then plain text.
  token.assign(fText.substr(start));
  fPosition = length + 1;
  return true;
}

// Joins the values exactly as they stand, so quoting must be done before; the iterator does it in
// QuoteValue when a value is stored.
String TZtCSVComposer::Compose(const std::vector<String>& tokens) const {
  size_t size = tokens.empty() ? 0 : tokens.size() - 1;
  for (const String& t : tokens) size += t.size();
  String out;
  out.reserve(size);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out += fDelimiter;
    out += tokens[i];
  }
  return out;
}

String TZtCSVComposer::Compose(TStrings* tokens) const {
  ZT_ASSERT(tokens != nullptr);
  String out;
  const Integer n = tokens->Count();
  for (Integer i = 0; i < n; ++i) {
    if (i > 0) out += fDelimiter;
    out += tokens->Get(i);
  }
  return out;
}

// ===========================================================================
// Iterator

TZtCSVIterator::TZtCSVIterator() : fEncoding(TEncoding::ANSI()) {
  // The parser keeps its own copy of both characters, so the constructor and the setters must
  // change the two places together.
  fParser.SetDelimiter(fDelimiter);
  fParser.SetQuoteChar(fQuoteChar);
}

TZtCSVIterator::~TZtCSVIterator() = default;

void TZtCSVIterator::SetDelimiter(Char value) {
  fDelimiter = value;
  fParser.SetDelimiter(value);
}

void TZtCSVIterator::SetQuoteChar(Char value) {
  fQuoteChar = value;
  fParser.SetQuoteChar(value);
}

void TZtCSVIterator::SetNeverQuoteString(bool value) { fNeverQuoteString = value; }

void TZtCSVIterator::SetEncoding(TEncoding* value) {
  if (value == nullptr) value = TEncoding::ANSI();
  if (value == fEncoding) return;
  // Standard encodings are shared and merely pointed to. Any other is cloned, so that the caller
  // may free its own object while the iterator goes on using the copy.
  if (TEncoding::IsStandardEncoding(value)) {
    fEncoding = value;
    fOwnedEncoding.reset();
  } else {
    auto copy = value->Clone();
    // The pointer is taken before the move, which leaves `copy` empty.
    fEncoding = copy.get();
    fOwnedEncoding = std::move(copy);
  }
}

String TZtCSVIterator::Text() {
  BeforeTextRead();
  return fLines.Text();
}

void TZtCSVIterator::SetText(StringView value) {
  // Split here rather than by the list's own text setter, so that the list
  // is sized once for all lines instead of growing line by line.
  const size_t n = value.size();
  // This count must follow the same rules as the loop that adds the lines: CR, LF and the pair CR
  // LF each end one line. "a", CR, LF, "b" has one break and an unended rest, which makes 2.
  Integer count = 0;
  for (size_t i = 0; i < n; ++i) {
    const Char c = value[i];
    if (c != u'\r' && c != u'\n') continue;
    ++count;
    if (c == u'\r' && i + 1 < n && value[i + 1] == u'\n') ++i;
  }
  if (n > 0 && value.back() != u'\r' && value.back() != u'\n') ++count;
  fLines.BeginUpdate();
  try {
    fLines.Clear();
    fLines.SetCapacity(count);
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      const Char c = value[i];
      if (c != u'\r' && c != u'\n') continue;
      fLines.Add(String(value.substr(start, i - start)));
      if (c == u'\r' && i + 1 < n && value[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    // A text that ends with a line break has start equal to n here, so no empty line is added
    // after it.
    if (start < n) fLines.Add(String(value.substr(start)));
  } catch (...) {
    // BeginUpdate needs its EndUpdate on the failure path too, or the list would stay in its
    // updating state.
    fLines.EndUpdate();
    throw;
  }
  fLines.EndUpdate();
  ResetPosition();
}

void TZtCSVIterator::LoadFromFile(StringView fileName) {
  // Others may read the file during the load but not write to it.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TZtCSVIterator::LoadFromStream(TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  fLines.LoadFromStream(stream, fEncoding);
  ResetPosition();
}

void TZtCSVIterator::ResetPosition() { fCurrentLine = -1; }

void TZtCSVIterator::ParseCurrentLine() {
  // The same as clearing the values and parsing into them, but the entries
  // of the previous line are overwritten in place, keeping their memory.
  fLineText = fLines.Get(fCurrentLine);
  // The parser reads out of fLineText, which is a member and therefore stays alive and unchanged
  // while the tokens are taken.
  fParser.Start(fLineText);
  size_t count = 0;
  while (fParser.NextToken(fToken)) {
    if (count < fValues.size())
      fValues[count] = fToken;
    else
      fValues.push_back(fToken);
    ++count;
  }
  // Cuts off what a longer previous line left behind: after five values, a line of three drops the
  // last two.
  fValues.resize(count);
  fParser.fText = StringView();
}

bool TZtCSVIterator::First() {
  // In each of the four moves BeforeMove runs first, while fCurrentLine still names the line being
  // left.
  BeforeMove();
  fCurrentLine = fLines.Count() > 0 ? 0 : -1;
  if (fCurrentLine != 0) return false;
  ParseCurrentLine();
  return true;
}

bool TZtCSVIterator::Last() {
  BeforeMove();
  fCurrentLine = fLines.Count() - 1;
  if (fCurrentLine < 0) return false;
  ParseCurrentLine();
  return true;
}

bool TZtCSVIterator::Next() {
  BeforeMove();
  fCurrentLine = std::min(fCurrentLine + 1, fLines.Count());
  if (fCurrentLine >= fLines.Count()) return false;
  ParseCurrentLine();
  return true;
}

bool TZtCSVIterator::Prev() {
  BeforeMove();
  fCurrentLine = std::max(fCurrentLine - 1, -1);
  if (fCurrentLine < 0) return false;
  ParseCurrentLine();
  return true;
}

String TZtCSVIterator::StoredValue(Integer index) const {
  if (!ExistsValue(index))
    throw ZtError::CreateFmt(ZtCSVValueAccessError, SZtCSVValueAccess, esFatal,
                             {index, fCurrentLine});
  return fValues[size_t(index)];
}

String TZtCSVIterator::UnquoteValue(StringView value) const {
  const size_t n = value.size();
  // A lone quote character is both first and last character, hence the length test; it is returned
  // unchanged.
  if (n < 2 || value.front() != fQuoteChar || value.back() != fQuoteChar) return String(value);
  const StringView inner = value.substr(1, n - 2);
  String out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // Skips the second quote of a pair, so that "a""b" becomes a"b.
    if (inner[i] == fQuoteChar && i + 1 < inner.size() && inner[i + 1] == fQuoteChar) ++i;
  }
  return out;
}

String TZtCSVIterator::ValueToString(Integer index) const {
  String stored = StoredValue(index);
  if (stored.size() < 2 || stored.front() != fQuoteChar || stored.back() != fQuoteChar)
    return stored;
  return UnquoteValue(stored);
}

Integer TZtCSVIterator::ValueToInteger(Integer index) const {
  return ZRLString::StrToIntDef(ValueToString(index), 1);
}

Int64 TZtCSVIterator::ValueToInt64(Integer index) const {
  return ZRLString::StrToInt64Def(ValueToString(index), 1);
}

double TZtCSVIterator::ValueToFloat(Integer index) const {
  return CFxFloat::StrToFloatDef(ValueToString(index), 0, fDecimalSeparator);
}

TDateTime TZtCSVIterator::ValueToDate(Integer index) const {
  return TextToDate(fDateFormat, ValueToString(index));
}

namespace {

// The number in the `count` characters of `text` from `pos` (0-based).
// Anything but exactly that many digits raises the platform's integer
// conversion error.
Integer DatePart(StringView text, size_t pos, size_t count) {
  // A position behind the end gives an empty part, which then fails the length test below; substr
  // itself would throw an exception of another kind.
  const StringView part = pos < text.size() ? text.substr(pos, count) : StringView();
  bool digits = part.size() == count;
  Integer value = 0;
  for (const Char c : part) {
    // Signs and blanks are refused as well, which a general integer conversion might accept.
    if (c < u'0' || c > u'9') {
      digits = false;
      break;
    }
    value = value * 10 + Integer(c - u'0');
  }
  if (!digits) throw EConvertError(Format(SInvalidInteger, {part}));
  return value;
}

bool AllDigits(StringView text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

TDateTime TZtCSVIterator::TextToDate(StringView dateFormat, StringView text) {
  // The place of each letter group in the format is the place of its digits in the text: for
  // DD.MM.YYYY the day is read at 0, the month at 3 and the year at 6. Separators are not
  // compared. Upper case lets dd.mm.yyyy work too.
  const String format = UpperCase(dateFormat);
  Integer year = -1, month = -1, day = -1;
  bool fullYear = false;
  // Where a two-digit year of the format holds four digits, the places
  // after it move on by two.
  size_t shiftAfter = String::npos;
  size_t p;
  if ((p = format.find(u"YYYY")) != String::npos) {
    year = DatePart(text, p, 4);
    fullYear = true;
  } else if ((p = format.find(u"YY")) != String::npos) {
    // DD.MM.YY has 8 characters and "31.12.2024" has 10, with four digits from place 6, so the
    // year is read as 2024. Both conditions are needed, since two extra characters alone could be
    // anything.
    if (text.size() == format.size() + 2 && AllDigits(text.substr(std::min(p, text.size()), 4))) {
      year = DatePart(text, p, 4);
      fullYear = true;
      shiftAfter = p;
    } else {
      year = DatePart(text, p, 2);
    }
  }
  const size_t expected = format.size() + (shiftAfter != String::npos ? 2 : 0);
  // More text than the format holds is no date of it (a time, a note, a
  // four-digit year where the format has none of its kind).
  if (text.size() > expected) throw EConvertError(Format(SInvalidDate, {text}));
  // For YY-MM-DD and "2024-12-31" the month moves from 3 to 5 and the day from 6 to 8. Parts in
  // front of the year keep their places.
  const auto at = [&](size_t q) { return shiftAfter != String::npos && q > shiftAfter ? q + 2 : q; };
  if ((p = format.find(u"MM")) != String::npos) month = DatePart(text, at(p), 2);
  if ((p = format.find(u"DD")) != String::npos) day = DatePart(text, at(p), 2);
  if (fullYear) {
    // A year written in full is that year.
    if (month < 0 || day < 0 || year < 1 || month > 12 || day > 31)
      throw EConvertError(SDateEncodeError);
    TDateTime date = 0;
    // The test above sets only rough limits; a day the month does not have, such as 30 February,
    // is refused here.
    if (!TryEncodeDate(Word(year), Word(month), Word(day), date)) throw EConvertError(SDateEncodeError);
    return date;
  }
  // A missing part (-1) or an impossible date raises EConvertError.
  return ZtMakeDateNearCentury(year, month, day);
}

// ===========================================================================
// Mutable iterator

TZtCSVMutableIterator::TZtCSVMutableIterator() { fComposer.SetDelimiter(Delimiter()); }

// The composer has its own delimiter, which must match the parser's, or committed lines would be
// joined with another character than they are split at.
void TZtCSVMutableIterator::SetDelimiter(Char value) {
  TZtCSVIterator::SetDelimiter(value);
  fComposer.SetDelimiter(value);
}

void TZtCSVMutableIterator::SetNeverQuoteString(bool value) {
  // Never quoting and always quoting exclude each other, and each setter checks the other flag. To
  // change from one to the other, switch the old one off first.
  ZT_ASSERT_MSG(!(value && fAllwaysQuoteString), SZtCSVQuotingConflict);
  TZtCSVIterator::SetNeverQuoteString(value);
}

void TZtCSVMutableIterator::SetAllwaysQuoteString(bool value) {
  ZT_ASSERT_MSG(!(value && NeverQuoteString()), SZtCSVQuotingConflict);
  fAllwaysQuoteString = value;
}

// Changed values live only in fValues until they are composed into the list here, so whatever
// leaves the line or writes the list out has to call this first.
void TZtCSVMutableIterator::CommitLine() {
  if (HasCurrentLine()) fLines.Put(fCurrentLine, fComposer.Compose(fValues));
}

void TZtCSVMutableIterator::Append() {
  // Must come before the insertion and the clearing of fValues, which would otherwise lose the
  // edits of the current line.
  CommitLine();
  const Integer index = fCurrentLine + 1;
  fLines.Insert(index, String());
  fCurrentLine = index;
  fValues.clear();
}

void TZtCSVMutableIterator::Insert() {
  CommitLine();
  // fCurrentLine keeps its number and thereby names the new line; the former current line now
  // follows it.
  fLines.Insert(fCurrentLine, String());
  fValues.clear();
}

void TZtCSVMutableIterator::Prepend() {
  CommitLine();
  const Integer index = fCurrentLine - 1;
  fLines.Insert(index, String());
  fCurrentLine = index;
  fValues.clear();
}

void TZtCSVMutableIterator::Clear() {
  fLines.Clear();
  fCurrentLine = -1;
}

namespace {

// Appends the value as it is stored: quoted when `force` or when it holds a
// blank, TAB, CR, LF, the delimiter or the quote character `q`; quoting
// doubles every quote character and encloses the value.
void AppendQuoted(String& out, StringView text, bool force, Char delimiter, Char q) {
  bool quote = force;
  if (!quote) {
    // An empty value contains none of these characters and stays unquoted unless `force` is set.
    for (const Char c : text) {
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == delimiter || c == q) {
        quote = true;
        break;
      }
    }
  }
  if (!quote) {
    out += text;
    return;
  }
  // The value as given, quotes and all: a reader gets back exactly it.
  out += q;
  // a"b is stored as "a""b", which UnquoteValue turns back into a"b.
  for (const Char c : text) {
    out += c;
    if (c == q) out += q;
  }
  out += q;
}

}  // namespace

String TZtCSVMutableIterator::QuoteValue(StringView text, bool force) const {
  ZT_ASSERT_MSG(!(NeverQuoteString() && force), SZtCSVQuotingConflict);
  // Under this setting the text goes out raw, so a value that contains the delimiter is read back
  // as several values.
  if (NeverQuoteString()) return String(text);
  String out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text, force, Delimiter(), QuoteChar());
  return out;
}

void TZtCSVMutableIterator::StoreValue(Integer index, String stored) {
  // A negative index raises the string list's index error.
  if (index < 0)
    throw EStringListError(
        Format(SListIndexErrorExt, {index, Integer(fValues.size()) - 1, String(u"TStringList")}));
  // Missing places are filled with empty values: storing at index 4 in a line of two values makes
  // five, with 2 and 3 empty.
  if (fValues.size() <= size_t(index)) fValues.resize(size_t(index) + 1);
  fValues[size_t(index)] = std::move(stored);
}

void TZtCSVMutableIterator::ValueFromString(Integer index, StringView value) {
  StoreValue(index, QuoteValue(value, fAllwaysQuoteString));
}

void TZtCSVMutableIterator::ValueFromInteger(Integer index, Integer value) {
  // Numbers are not subject to the always-quote setting; they get quotes only when their
  // characters call for it.
  StoreValue(index, QuoteValue(ZRLString::IntToStr(value), false));
}

void TZtCSVMutableIterator::ValueFromInt64(Integer index, Int64 value) {
  StoreValue(index, QuoteValue(ZRLString::IntToStr(value), false));
}

void TZtCSVMutableIterator::ValueFromFloat(Integer index, double value) {
  // With a comma as both decimal separator and delimiter, 3.5 is stored as "3,5" in quotes and so
  // remains one value.
  StoreValue(index, QuoteValue(CFxFloat::FloatToStr(value, DecimalSeparator()), false));
}

void TZtCSVMutableIterator::ValueFromFloat(Integer index, double value, Integer decimals) {
  // Two decimals give the format 0.00; a negative number counts as none.
  const String format = u"0." + String(size_t(std::max<Integer>(decimals, 0)), u'0');
  StoreValue(index, QuoteValue(CFxFloat::FormatFloat(format, value, DecimalSeparator()), false));
}

void TZtCSVMutableIterator::ValueFromDate(Integer index, TDateTime value) {
  // Dates follow the always-quote setting like strings, unlike the numbers above.
  StoreValue(index,
             QuoteValue(CFxDateTime::FormatDateTime(DateFormat(), value), fAllwaysQuoteString));
}

void TZtCSVMutableIterator::SetLineData(StringView rowData) {
  fValues.clear();
  const Char delimiter = Delimiter();
  size_t start = 0;
  // Running one step past the end closes the last piece, which has no delimiter after it. Unlike
  // NextToken, this split pays no heed to quotes, and empty pieces are left out: a;;b gives a and
  // b.
  for (size_t i = 0; i <= rowData.size(); ++i) {
    if (i < rowData.size() && rowData[i] != delimiter) continue;
    if (i > start) fValues.emplace_back(rowData.substr(start, i - start));
    start = i + 1;
  }
}

void TZtCSVMutableIterator::SaveToFile(StringView fileName) {
  rtl::TReplacingFileStream stream(fileName);
  SaveToStream(&stream);
  // Reached only after everything was written; an exception from SaveToStream skips the commit.
  stream.Commit();
}

void TZtCSVMutableIterator::SaveToStream(TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  // Brings pending edits of the current line into the list, which is all that gets written.
  CommitLine();
  fLines.SaveToStream(stream, Encoding());
}

// ===========================================================================
// Text writer

void TZtCSVTextWriter::Value(StringView text) {
  // A flag rather than a test for empty text, because the first value may itself be empty: an
  // empty value followed by a must give ;a.
  if (fLineStarted) fText += fDelimiter;
  fLineStarted = true;
  AppendQuoted(fText, text, false, fDelimiter, fQuote);
}

}  // namespace zt
