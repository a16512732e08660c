#include "base/lib/hbd/uVUBDriver.h"

#include <sys/stat.h>

#include <cmath>
#include <unordered_map>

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

// The text as one line of one value: each line break (CR LF, CR or LF)
// becomes one blank, and so does ESC, which separates sub-fields. A line
// of the file can hold neither.
String Flat(StringView text) {
  if (text.find_first_of(u"\r\n\x1B") == StringView::npos) return String(text);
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
String Part(StringView text, size_t first, size_t count) {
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
  void Split(StringView line, Char delimiter, Char quote) {
    fCount = 0;
    if (line.empty()) return;
    size_t start = 0;
    bool quoted = false;
    for (size_t p = 0; p < line.size(); ++p) {
      const Char c = line[p];
      if (c == quote) quoted = !quoted;
      if (c == delimiter && !quoted) {
        Add(line.substr(start, p - start));
        start = p + 1;
      }
    }
    Add(line.substr(start));
  }
  Integer Count() const { return fCount; }
  StringView Stored(Integer index) const { return fValues[size_t(index)]; }

 private:
  void Add(StringView v) {
    // Only the first values are read; the rest only count.
    if (fCount < kStatementValues) fValues[size_t(fCount)] = v;
    ++fCount;
  }
  StringView fValues[kStatementValues];
  Integer fCount = 0;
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

// Dates read by the statement's format, each text read once (a statement
// holds few distinct dates; at most kMaxDates texts are remembered). A text that is no date raises
// TextToDate's failure every time.
class TDateReader {
 public:
  TDateTime Read(StringView text) {
    const auto found = fDates.find(text);
    if (found != fDates.end()) return found->second;
    const TDateTime date = TZtCSVIterator::TextToDate(kDateFormat, text);
    // Kept small whatever the file holds.
    if (fDates.size() >= kMaxDates) fDates.clear();
    fDates.emplace(String(text), date);
    return date;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(StringView s) const { return std::hash<StringView>{}(s); }
  };
  static constexpr size_t kMaxDates = 4096;
  std::unordered_map<String, TDateTime, Hash, std::equal_to<>> fDates;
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
      local.ValueFromString(10, Part(row->Description(), 1, 35));
    } else {
      abroad.Append();
      const TZtHBDAddress* company = row->TargetCompanyAddress();
      const TZtHBDAddress* bank = row->TargetBankAddress();
      const String& name = row->TargetCompanyName();
      const String& description = row->Description();
      abroad.ValueFromString(0, Part(name, 1, 20));
      abroad.ValueFromString(1, JoinSubFields({Part(name, 1, 35), Part(company->Street(), 1, 35),
                                               Part(Place(company), 1, 35),
                                               Part(company->Country(), 1, 35)}));
      abroad.ValueFromString(
          2, Flat(ZRLString::IsBlank(target->IBANCode()) ? target->BankAccount() : target->IBANCode()));
      abroad.ValueFromString(3, JoinSubFields({Part(target->Name(), 1, 35), Part(bank->Street(), 1, 35),
                                               Part(Place(bank), 1, 35), Part(bank->Country(), 1, 35)}));
      abroad.ValueFromString(4, Flat(target->SwiftCode()));
      abroad.ValueFromString(5, Flat(row->CurrencyCode()));
      abroad.ValueFromFloat(6, row->Amount(), 2);
      String constant = Part(row->ConstSymbolCode(), 1, 3);
      if (constant.size() < 3) constant.insert(0, 3 - constant.size(), u'0');
      abroad.ValueFromString(7, constant);
      abroad.ValueFromString(8, Part(row->CountryCode(), 1, 2));
      switch (row->ForeignIssue()) {
        case hfiOUR: abroad.ValueFromString(9, u"1"); break;
        case hfiBEN: abroad.ValueFromString(9, u"2"); break;
        case hfiSHA: abroad.ValueFromString(9, u"3"); break;
        default: abroad.ValueFromString(9, u""); break;
      }
      abroad.ValueFromInteger(10, 1);
      abroad.ValueFromString(11, own);
      abroad.ValueFromString(12, JoinSubFields({Part(description, 1, 35), Part(description, 36, 35),
                                                Part(description, 71, 35), Part(description, 106, 35)}));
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
  const Char delimiter = u',', quote = u'"';
  const bool trimZeros = TrimZerosSetting();
  const bool recogniseOwn = Settings()->ParamAsBoolean(u"RecogniseOwnBankAccount", true);
  const bool useBookDate = Settings()->ParamAsBoolean(u"UseBookDate", false);
  const String bankCode = CFxHBDBank::BankCode(hbbVUB_SK);
  // Amounts are read as CFxFloat::StrToFloatDef reads them with ',' as
  // decimal separator; the settings are made once for the whole statement.
  TFormatSettings amountSettings = ZRLFormatSettings::New();
  amountSettings.DecimalSeparator = u',';

  TLineValues values;
  Integer lineIndex = -1;
  // The value unquoted, as a view into the line or into `scratch`; a
  // missing value raises the CSV layer's failure for this index and line.
  const auto view = [&](Integer index, String& scratch) -> StringView {
    if (index >= values.Count())
      throw ZtError::CreateFmt(ZtCSVValueAccessError, SZtCSVValueAccess, esFatal, {index, lineIndex});
    const StringView v = values.Stored(index);
    if (v.size() < 2 || v.front() != quote || v.back() != quote) return v;
    scratch = Unquoted(v, quote);
    return scratch;
  };

  TDateReader dates;
  TDateTime lastDate = CFxDate::NullDate();
  TDateTime firstDate = 0;
  Integer dateChanges = 0;
  String lastOwnText, lastOwn;
  bool haveOwn = false;
  String s1, s2, s3;

  // Blank lines at the end (editors add them) are no rows; the line break
  // after the last line that holds anything ends the statement, and a text
  // of blank lines only has none.
  size_t n = content.size();
  {
    size_t last = n;
    while (last > 0 && (content[last - 1] == u' ' || content[last - 1] == u'\t' ||
                        content[last - 1] == u'\r' || content[last - 1] == u'\n'))
      --last;
    if (last > 0)
      while (last < n && content[last] != u'\r' && content[last] != u'\n') ++last;
    n = last;
  }
  // The first block of rows holds as many rows as the text has lines (each
  // line break may start one), up to a whole block: a statement of a few
  // lines costs little.
  size_t lines = 1;
  for (size_t i = 0; i < n && lines < TZtHBDBankStatement::kRowBlock; ++i)
    lines += content[i] == u'\n' || content[i] == u'\r';
  statement->ReserveRows(lines);

  size_t start = 0;
  while (start < n) {
    // The next line: up to CR LF, CR or LF (a final break adds no line).
    size_t end = start;
    while (end < n && content[end] != u'\r' && content[end] != u'\n') ++end;
    const StringView line = content.substr(start, end - start);
    start = end;
    if (start < n) {
      if (content[start] == u'\r' && start + 1 < n && content[start + 1] == u'\n') ++start;
      ++start;
    }
    ++lineIndex;
    values.Split(line, delimiter, quote);

    TZtHBDBankStatementRow* row = statement->AddRow();
    row->SetTrimZeroes(trimZeros);
    if (recogniseOwn) {
      const StringView own = view(1, s1);
      if (!haveOwn || own != lastOwnText) {
        lastOwn.clear();
        AppendPrefixAndNumber(own, lastOwn);
        lastOwn += bankCode;
        lastOwnText = String(own);
        haveOwn = true;
      }
      row->SetOwnBankAccount(lastOwn);
    }
    {
      const StringView first = view(2, s1);
      const StringView second = view(11, s2);
      String description;
      description.reserve(first.size() + second.size() + 2);
      description += first;
      if (!first.empty() && !second.empty()) description += u", ";
      description += second;
      row->SetDescription(std::move(description));
    }
    {
      const StringView counter = view(3, s1);
      const StringView bank = view(4, s2);
      String account;
      account.reserve(16 + bank.size());
      AppendPrefixAndNumber(counter, account);
      account += bank;
      row->SetBankAccount(std::move(account));
    }
    double amount = 0;
    {
      // An empty amount is 0; any other text must be a number.
      const StringView text = view(5, s1);
      if (!ZRLString::IsBlank(text) && !TryStrToFloat(text, amount, amountSettings))
        throw EConvertError(Format(SZtVUBBadAmount, {text, lineIndex}));
    }
    row->SetAmount(std::fabs(amount));
    row->SetCredit(CFxFloat::Compare(amount, 0, 2) > 0);
    row->SetCurrencyCode(String(view(6, s1)));
    row->SetVarSymbol(String(view(7, s1)));
    row->SetConstSymbolCode(String(view(8, s1)));
    row->SetSpecSymbol(String(view(9, s1)));
    const TDateTime booked = dates.Read(view(0, s1));
    if (booked != lastDate) {
      lastDate = booked;
      if (dateChanges == 0) firstDate = booked;
      ++dateChanges;
    }
    const StringView due = view(10, s3);
    if (!useBookDate && !ZRLString::IsBlank(due))
      row->SetDocDate(dates.Read(due));
    else
      row->SetDocDate(booked);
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
