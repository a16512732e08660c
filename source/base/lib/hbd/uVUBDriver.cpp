#include "base/lib/hbd/uVUBDriver.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/lib/Core/uCSV.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uHBDBanks.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/hbd/fHBPropertiesDialog.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr Integer kCandidates = 1000;
constexpr char16_t SZtVUBBadAmount[] = u"Suma \"%s\" (položka č.5) na riadku %d nie je číslo.";
constexpr StringView kDateFormat = u"DD.MM.YY";

// Whether the text holds a line break or ESC.
bool HoldsBreaks(StringView text) {
  for (const Char c : text)
    if (c == u'\r' || c == u'\n' || c == u'\x1B') return true;
  return false;
}

// The text as one line of one value: each line break (CR LF, CR or LF)
// becomes one blank, and so does ESC, which separates sub-fields. A line
// of the file can hold neither.
String Flat(StringView text) {
  if (!HoldsBreaks(text)) return String(text);
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += c == u'\r' || c == u'\n' || c == u'\x1B' ? u' ' : c;
  }
  return out;
}

// [first..first+count-1] of the text made one line (Flat), 1-based; fewer
// at its end.
String TextPart(StringView text, size_t first, size_t count) {
  if (!HoldsBreaks(text)) {
    if (first < 1 || first > text.size()) return String();
    return String(text.substr(first - 1, count));
  }
  const String flat = Flat(text);
  if (first < 1 || first > flat.size()) return String();
  return flat.substr(first - 1, count);
}

// Post code and city joined by one blank, or the one that is not empty.
String Place(const TZtHBDAddress* address) {
  const String& post = address->PostCode();
  const String& city = address->City();
  if (post.empty()) return city;
  if (city.empty()) return post;
  return post + u" " + city;
}

String OwnAccount(const TZtHBDPaymentOrder* order) {
  const String& account = order->BankAccount()->BankAccount();
  return ZtAccountNumberPiece(account, ibpPrefix) + u"-" + ZtAccountNumberPiece(account, ibpNumber);
}

String JoinSubFields(std::initializer_list<String> parts) {
  String out;
  bool first = true;
  for (const String& p : parts) {
    if (!first) out += ZtVUBSubFieldSeparator;
    first = false;
    out += p;
  }
  return out;
}

void SetupWriter(TZtCSVMutableIterator& writer) {
  writer.SetDecimalSeparator(u',');
  writer.SetDateFormat(kDateFormat);
  writer.SetAllwaysQuoteString(false);
}

// --- one-pass statement reading -----------------------------------------

constexpr Integer kStatementValues = 12;

// The values of one line, as views into the text (quotes still on).
class TLineValues {
 public:
  void Clear() { fCount = 0; }
  // Splits a line by itself (the scan below does it for whole pieces).
  void Split(StringView line, Char delimiter, Char quote) {
    fCount = 0;
    if (line.empty()) return;
    size_t start = 0;
    int quotes = 0;
    bool quoted = false;
    for (size_t p = 0; p < line.size(); ++p) {
      const Char c = line[p];
      if (c == quote) {
        quoted = !quoted;
        ++quotes;
      }
      if (c == delimiter && !quoted) {
        Add(line.substr(start, p - start), quotes);
        start = p + 1;
        quotes = 0;
      }
    }
    Add(line.substr(start), quotes);
  }
  // A value and the number of quote characters in it.
  void Add(StringView v, int quotes) {
    // Only the first values are read; the rest only count.
    if (fCount < kStatementValues) {
      fValues[size_t(fCount)] = v;
      fQuotes[size_t(fCount)] = quotes;
    }
    ++fCount;
  }
  Integer Count() const { return fCount; }
  StringView Stored(Integer index) const { return fValues[size_t(index)]; }
  int Quotes(Integer index) const { return fQuotes[size_t(index)]; }

 private:
  StringView fValues[kStatementValues];
  int fQuotes[kStatementValues];
  Integer fCount = 0;
};

// The places of the characters that split a statement text - the
// delimiter ',', the quote '"', CR and LF - in a piece of text, in order.
class TSplitters {
 public:
  TSplitters(const Char* text, size_t size) : fText(text), fSize(size) { Load(); }
  // The next place, or the size at the end.
  size_t Next() {
    while (fMask == 0) {
      fBase += kStep;
      if (fBase >= fSize) return fSize;
      Load();
    }
    const int bit = std::countr_zero(fMask);
    fMask &= fMask - 1;
    return fBase + size_t(bit);
  }

 private:
  static constexpr size_t kStep = 16;

  static bool IsSplitter(Char c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; }

  void Load() {
    fMask = 0;
#if defined(__SSE2__)
    if (fBase + kStep <= fSize) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fText + fBase));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fText + fBase + 8));
      const auto hits = [](__m128i v) {
        __m128i m = _mm_cmpeq_epi16(v, _mm_set1_epi16(','));
        m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
        m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16('\r')));
        return _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16('\n')));
      };
      fMask = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(hits(a), hits(b))));
      return;
    }
#endif
    const size_t end = std::min(fBase + kStep, fSize);
    for (size_t i = fBase; i < end; ++i)
      if (IsSplitter(fText[i])) fMask |= uint32_t(1) << (i - fBase);
  }

  const Char* fText;
  size_t fSize;
  size_t fBase = 0;
  uint32_t fMask = 0;
};

// The value unquoted as the CSV iterator reads it.
String Unquoted(StringView v, Char quote) {
  if (v.size() < 2 || v.front() != quote || v.back() != quote) return String(v);
  const StringView inner = v.substr(1, v.size() - 2);
  String out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ++i;
  }
  return out;
}

// Dates read by the statement's format, each text read once: short texts
// (all dates of the format) are remembered in a small table, any other
// text is read every time. A text that is no date raises TextToDate's
// failure every time.
class TDateReader {
 public:
  TDateTime Read(StringView text) {
    if (text.size() > kLongest) return TZtCSVIterator::TextToDate(kDateFormat, text);
    uint32_t h = uint32_t(text.size());
    for (const Char c : text) h = h * 0x01000193u ^ c;
    TEntry& e = fTable[(h ^ (h >> 15)) % kEntries];
    if (e.Used && e.Length == text.size() && std::equal(text.begin(), text.end(), e.Text)) return e.Date;
    const TDateTime date = TZtCSVIterator::TextToDate(kDateFormat, text);
    e.Used = true;
    e.Length = Byte(text.size());
    std::copy(text.begin(), text.end(), e.Text);
    e.Date = date;
    return date;
  }

 private:
  static constexpr size_t kLongest = 12;
  static constexpr size_t kEntries = 509;
  struct TEntry {
    bool Used = false;
    Byte Length = 0;
    Char Text[kLongest];
    TDateTime Date;
  };
  TEntry fTable[kEntries];
};

bool IsDigitChar(Char c) { return c >= u'0' && c <= u'9'; }

// `piece` cut or padded with leading "0" to `length` characters, appended.
void AppendPadded(String& out, StringView piece, size_t length) {
  if (piece.size() < length) out.append(length - piece.size(), u'0');
  out += piece.substr(0, length);
}

// Appends the account's prefix (6 digits) and number (10 digits), what
// ZtAccountNumberPiece gives for ibpPrefix and ibpNumber. Domestic accounts
// "[prefix-]number[/bank code]" written in digits are split here without
// temporary strings; any other form (an IBAN, blanks, more separators, the
// number split by a dash before its last four digits) goes through
// ZtAccountNumberPiece.
void AppendPrefixAndNumber(StringView account, String& out) {
  const size_t dash = account.find(u'-'), slash = account.find(u'/');
  bool plain = !account.empty() && IsDigitChar(account.front());
  for (size_t i = 0; plain && i < account.size(); ++i)
    plain = IsDigitChar(account[i]) || (account[i] == u'-' && i == dash) || (account[i] == u'/' && i == slash);
  if (plain && dash != StringView::npos && slash != StringView::npos)
    plain = dash < slash && slash - dash != 4;
  if (!plain) {
    out += ZtAccountNumberPiece(account, ibpPrefix);
    out += ZtAccountNumberPiece(account, ibpNumber);
    return;
  }
  const size_t length = account.size();
  const size_t end = slash != StringView::npos ? slash : length;  // end of the number
  StringView prefix, number;
  if (dash != StringView::npos) {
    prefix = account.substr(0, dash);
    number = account.substr(dash + 1, end - dash - 1);
  } else {
    // Without a dash the number is the (at most) ten digits before the
    // slash or the end, the prefix what comes before them.
    const size_t from = end > 10 ? end - 10 : 0;
    prefix = account.substr(0, from);
    number = account.substr(from, end - from);
  }
  AppendPadded(out, prefix, 6);
  AppendPadded(out, number, 10);
}

}  // namespace

// ---------------------------------------------------------------------------

Integer TZtVUBDriver::GetBankInfo() { return Integer(hbbVUB_SK); }

TZtCustomHBPropertiesDialog* TZtVUBDriver::CreatePropertiesDialogForm() {
  return new TZtVUBPropertiesDialog();
}

String TZtVUBDriver::ExportFileName(TDateTime dueDate, bool foreign) {
  const String ext = ExportFileExt();
  if (!IsSafeFileNamePart(ext)) return String();
  const String stem = (foreign ? u"Z" : u"T") + FormatDateTime(u"ddmmyyyy", dueDate);
  const String folder = ExportFolder();
  for (Integer counter = 0; counter < kCandidates; ++counter) {
    String name = stem;
    if (counter > 0) name += Format(u"_%.3d", {counter});
    name += u".";
    name += ext;
    String path = ZtJoinPathParts({folder, name});
    // Any entry of that name - a file, a folder, a link - takes the name.
    struct stat st {};
    if (::lstat(StringToUtf8(ZRLFile::ToSystemPath(path)).c_str(), &st) != 0) return path;
  }
  return String();
}

void TZtVUBDriver::ComposeExportTexts(TZtHBDPaymentOrder* order, String& domestic, String& foreign) {
  TZtCSVMutableIterator local, abroad;
  SetupWriter(local);
  SetupWriter(abroad);
  const String own = Flat(OwnAccount(order));
  for (Integer i = 0; i < order->RowCount(); ++i) {
    const TZtHBDPaymentOrderRow* row = order->GetRows(i);
    const TZtHBDBankAccount* target = row->TargetBankAccount();
    if (IsLocalPayment(row)) {
      local.Append();
      const String& account = target->BankAccount();
      local.ValueFromInteger(0, 1);
      local.ValueFromDate(1, order->DueDate());
      local.ValueFromString(2, own);
      local.ValueFromString(3, Flat(ZtAccountNumberPiece(account, ibpPrefix) + u"-" +
                                    ZtAccountNumberPiece(account, ibpNumber)));
      local.ValueFromString(4, Flat(ZtAccountNumberPiece(account, ibpBankCode)));
      local.ValueFromFloat(5, row->Amount(), 2);
      local.ValueFromString(6, Flat(row->CurrencyCode()));
      local.ValueFromString(7, Flat(row->VarSymbol()));
      local.ValueFromString(8, Flat(row->ConstSymbolCode()));
      local.ValueFromString(9, Flat(row->SpecSymbol()));
      local.ValueFromString(10, TextPart(row->Description(), 1, 35));
    } else {
      abroad.Append();
      const TZtHBDAddress* company = row->TargetCompanyAddress();
      const TZtHBDAddress* bank = row->TargetBankAddress();
      const String& name = row->TargetCompanyName();
      const String& description = row->Description();
      abroad.ValueFromString(0, TextPart(name, 1, 20));
      abroad.ValueFromString(1, JoinSubFields({TextPart(name, 1, 35), TextPart(company->Street(), 1, 35),
                                               TextPart(Place(company), 1, 35),
                                               TextPart(company->Country(), 1, 35)}));
      abroad.ValueFromString(
          2, Flat(ZRLString::IsBlank(target->IBANCode()) ? target->BankAccount() : target->IBANCode()));
      abroad.ValueFromString(3, JoinSubFields({TextPart(target->Name(), 1, 35), TextPart(bank->Street(), 1, 35),
                                               TextPart(Place(bank), 1, 35), TextPart(bank->Country(), 1, 35)}));
      abroad.ValueFromString(4, Flat(target->SwiftCode()));
      abroad.ValueFromString(5, Flat(row->CurrencyCode()));
      abroad.ValueFromFloat(6, row->Amount(), 2);
      String constant = TextPart(row->ConstSymbolCode(), 1, 3);
      if (constant.size() < 3) constant.insert(0, 3 - constant.size(), u'0');
      abroad.ValueFromString(7, constant);
      abroad.ValueFromString(8, TextPart(row->CountryCode(), 1, 2));
      switch (row->ForeignIssue()) {
        case hfiOUR: abroad.ValueFromString(9, u"1"); break;
        case hfiBEN: abroad.ValueFromString(9, u"2"); break;
        case hfiSHA: abroad.ValueFromString(9, u"3"); break;
        default: abroad.ValueFromString(9, u""); break;
      }
      abroad.ValueFromInteger(10, 1);
      abroad.ValueFromString(11, own);
      abroad.ValueFromString(12, JoinSubFields({TextPart(description, 1, 35), TextPart(description, 36, 35),
                                                TextPart(description, 71, 35), TextPart(description, 106, 35)}));
      abroad.ValueFromDate(13, order->DueDate());
      abroad.ValueFromDate(14, order->DocDate());
      for (Integer v = 15; v <= 19; ++v) abroad.ValueFromString(v, u"");
    }
  }
  domestic = local.First() ? local.Text() : String();
  foreign = abroad.First() ? abroad.Text() : String();
}

void TZtVUBDriver::ExportPaymentOrder(TZtHBDPaymentOrder* order) {
  String domestic, foreign;
  ComposeExportTexts(order, domestic, foreign);
  const auto save = [&](const String& text, bool isForeign) {
    if (text.empty()) return;
    const String path = ExportFileName(order->DueDate(), isForeign);
    if (path.empty()) {
      const String name = (isForeign ? u"Z" : u"T") + FormatDateTime(u"ddmmyyyy", order->DueDate()) +
                          u"." + ExportFileExt();
      ReportExportFileFailure(Format(SZtHBDBadExportFileName, {ZtJoinPathParts({ExportFolder(), name})}));
      return;
    }
    SavePaymentOrderFile(path, text);
  };
  save(domestic, false);
  save(foreign, true);
}

// ---------------------------------------------------------------------------
// Statement

void TZtVUBDriver::ParseBankStatement(StringView content, TZtHBDBankStatement* statement) {
  TZtWholeStatementText text(content);
  ParseBankStatementText(text, statement);
}

namespace {

// An amount in the plain form bank files use - an optional "-", digits and
// at most six decimals after a ",", at most 15 digits in all - read
// exactly as TryStrToFloat reads it: the digits as a whole number divided
// by a power of ten is the correctly rounded value, as the platform's
// reading gives. `decimals` tells how many decimals the text has. False
// for any other text (left to TryStrToFloat).
bool PlainAmount(StringView t, double& value, size_t& decimals) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == u'-';
  if (negative) ++i;
  uint64_t n = 0;
  size_t digits = 0;
  decimals = 0;
  const size_t intStart = i;
  while (i < t.size() && IsDigitChar(t[i])) n = n * 10 + uint64_t(t[i++] - u'0');
  digits = i - intStart;
  if (digits == 0) return false;
  if (i < t.size() && t[i] == u',') {
    const size_t fracStart = ++i;
    while (i < t.size() && IsDigitChar(t[i])) n = n * 10 + uint64_t(t[i++] - u'0');
    decimals = i - fracStart;
    if (decimals == 0 || decimals > 6) return false;
  }
  if (i != t.size() || digits + decimals > 15) return false;
  const double v = double(n) / kPowers[decimals];
  value = negative ? -v : v;
  return true;
}

bool IsBlankLine(StringView line) {
  for (const Char c : line)
    if (c != u' ' && c != u'\t') return false;
  return true;
}

}  // namespace

void TZtVUBDriver::ParseBankStatementText(TZtStatementText& text, TZtHBDBankStatement* statement) {
  const Char delimiter = u',', quote = u'"';
  const bool trimZeros = TrimZerosSetting();
  const bool recogniseOwn = Settings()->ParamAsBoolean(u"RecogniseOwnBankAccount", true);
  const bool useBookDate = Settings()->ParamAsBoolean(u"UseBookDate", false);
  const String bankCode = CFxHBDBank::BankCode(hbbVUB_SK);
  // Amounts are read as CFxFloat::StrToFloatDef reads them with ',' as
  // decimal separator; the settings are made once for the whole statement.
  TFormatSettings amountSettings = ZRLFormatSettings::New();
  amountSettings.DecimalSeparator = u',';

  Integer lineIndex = -1;
  // The value unquoted, as a view into the line or into `scratch`; a
  // missing value raises the CSV layer's failure for this index and line.
  const auto view = [&](const TLineValues& values, Integer index, String& scratch) -> StringView {
    if (index >= values.Count())
      throw ZtError::CreateFmt(ZtCSVValueAccessError, SZtCSVValueAccess, esFatal, {index, lineIndex});
    const StringView v = values.Stored(index);
    const int quotes = values.Quotes(index);
    if (quotes < 2 || v.size() < 2 || v.front() != quote || v.back() != quote) return v;
    // Quotes only at the ends: the text between them as it is.
    if (quotes == 2) return v.substr(1, v.size() - 2);
    scratch = Unquoted(v, quote);
    return scratch;
  };

  TDateReader dates;
  TDateTime lastDate = CFxDate::NullDate();
  TDateTime firstDate = 0;
  Integer dateChanges = 0;
  String lastOwnText, lastOwn;
  bool haveOwn = false;
  String s1, s2, s3, joined;

  const auto parseLine = [&](const TLineValues& values) {
    TZtHBDBankStatementRow* row = statement->AddRow();
    row->SetTrimZeroes(trimZeros);
    if (recogniseOwn) {
      const StringView own = view(values, 1, s1);
      if (!haveOwn || own != lastOwnText) {
        lastOwn.clear();
        AppendPrefixAndNumber(own, lastOwn);
        lastOwn += bankCode;
        lastOwnText.assign(own);
        haveOwn = true;
      }
      row->SetOwnBankAccount(lastOwn);
    }
    {
      const StringView first = view(values, 2, s1);
      const StringView second = view(values, 11, s2);
      if (second.empty()) {
        row->SetDescription(first);
      } else if (first.empty()) {
        row->SetDescription(second);
      } else {
        joined.assign(first);
        joined += u", ";
        joined += second;
        row->SetDescription(joined);
      }
    }
    {
      const StringView counter = view(values, 3, s1);
      const StringView bank = view(values, 4, s2);
      joined.clear();
      AppendPrefixAndNumber(counter, joined);
      joined += bank;
      row->SetBankAccount(joined);
    }
    {
      // An empty amount is 0; any other text must be a number.
      const StringView text = view(values, 5, s1);
      double amount = 0;
      size_t decimals = 0;
      const bool plain = PlainAmount(text, amount, decimals);
      if (!plain && !ZRLString::IsBlank(text) && !TryStrToFloat(text, amount, amountSettings))
        throw EConvertError(Format(SZtVUBBadAmount, {text, lineIndex}));
      // A whole number of hundredths is a credit when above 0, as the
      // comparison at two places finds.
      row->SetCredit(plain && decimals <= 2 ? amount > 0 : CFxFloat::Compare(amount, 0, 2) > 0);
      row->SetAmount(std::fabs(amount));
    }
    row->SetCurrencyCode(view(values, 6, s1));
    row->SetVarSymbol(view(values, 7, s1));
    row->SetConstSymbolCode(view(values, 8, s1));
    row->SetSpecSymbol(view(values, 9, s1));
    const TDateTime booked = dates.Read(view(values, 0, s1));
    if (booked != lastDate) {
      lastDate = booked;
      if (dateChanges == 0) firstDate = booked;
      ++dateChanges;
    }
    const StringView due = view(values, 10, s3);
    if (!useBookDate && !ZRLString::IsBlank(due))
      row->SetDocDate(dates.Read(due));
    else
      row->SetDocDate(booked);
  };

  // Lines of blanks and tabs (or nothing) wait here: at the end of the
  // text (editors add them) they are no rows, before another line they
  // are read as the empty lines they are.
  std::vector<std::pair<Integer, String>> blank;
  TLineValues values, waitingValues;
  const auto endLine = [&](StringView line) {
    ++lineIndex;
    if (line.empty() || ((line[0] == u' ' || line[0] == u'\t') && IsBlankLine(line))) {
      blank.emplace_back(lineIndex, String(line));
      return;
    }
    if (!blank.empty()) {
      const Integer at = lineIndex;
      for (const auto& [index, waiting] : blank) {
        lineIndex = index;
        waitingValues.Split(waiting, delimiter, quote);
        parseLine(waitingValues);
      }
      blank.clear();
      lineIndex = at;
    }
    parseLine(values);
  };

  // Each piece is split into lines (at CR LF, CR or LF; a final break adds
  // no line) and values in one pass over the places of its splitters.
  StringView piece;
  while (text.Next(piece)) {
    const Char* p = piece.data();
    const size_t n = piece.size();
    TSplitters splitters(p, n);
    size_t lineStart = 0, valueStart = 0;
    int quotes = 0;
    values.Clear();
    for (size_t i = splitters.Next(); i < n; i = splitters.Next()) {
      const Char c = p[i];
      if (c == quote) {
        ++quotes;
      } else if (c == delimiter) {
        if (quotes % 2 == 0) {  // not inside quotes
          values.Add(StringView(p + valueStart, i - valueStart), quotes);
          valueStart = i + 1;
          quotes = 0;
        }
      } else if (i >= lineStart) {  // not the LF of a CR LF
        if (i > lineStart) values.Add(StringView(p + valueStart, i - valueStart), quotes);
        endLine(StringView(p + lineStart, i - lineStart));
        lineStart = c == u'\r' && i + 1 < n && p[i + 1] == u'\n' ? i + 2 : i + 1;
        valueStart = lineStart;
        quotes = 0;
        values.Clear();
      }
    }
    if (lineStart < n) {
      values.Add(StringView(p + valueStart, n - valueStart), quotes);
      endLine(StringView(p + lineStart, n - lineStart));
    }
  }
  if (dateChanges == 1) statement->SetDocDate(firstDate);
}

// ---------------------------------------------------------------------------
// The module's driver object

namespace {
TZtHBDDriver* gDriver = nullptr;
}

TZtHBDDriver* ZtHBDDriverObject() { return gDriver; }

void InitializeVUBDriver() {
  if (gDriver == nullptr) gDriver = new TZtVUBDriver();
}

void FinalizeVUBDriver() {
  TZtHBDDriver* driver = gDriver;
  gDriver = nullptr;
  delete driver;
}

}  // namespace zt
