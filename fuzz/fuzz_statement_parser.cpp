// Arbitrary bytes as the content of a bank statement file, parsed by the
// bank driver and written as the statement document. The first byte chooses
// the statement settings (trimmed zeros, own account, book date); the rest
// is the text as UTF-16 code units.
//
// The driver's one-pass parser is checked against the statement read the
// plain way, line by line through the framework's CSV iterator (values,
// amounts and dates as the iterator reads them): both fail with the same
// message, or both give the same document; and so against its own parse of
// the text handed out a line at a time (a file read while it is parsed).
// The parse may only fail with an error the import reports (missing values,
// unreadable dates or amounts); an assertion or any other error, a crash, a
// leak or a hang is a finding, and the directly written document must equal
// what the XML facade saves.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzDriverSupport.h"
#include "base/lib/Core/uCSV.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uHBDBanks.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLStrings.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;
using namespace fuzzdriver;

// The driver's reports of an amount that is not a number, of one with more
// than two decimals and of a date that is no date.
constexpr char16_t kBadAmount[] = u"Suma \"%s\" (položka č.5) na riadku %d nie je číslo.";
constexpr char16_t kAmountDecimals[] = u"Suma \"%s\" (položka č.5) na riadku %d má viac ako dve desatinné miesta.";
constexpr char16_t kBadDate[] =
    u"Dátum \"%s\" (položka č.%d) na riadku %d nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR.";
// Its reports of a line whose quotes are not closed on it and of a line of
// more than 12 values.
constexpr char16_t kUnclosedQuote[] =
    u"Riadok %d výpisu má úvodzovky, ktoré sa na ňom neuzatvárajú: hodnota v úvodzovkách nemôže pokračovať na "
    u"ďalšom riadku a úvodzovka v hodnote sa zdvojuje.";
constexpr char16_t kTooManyValues[] =
    u"Riadok %d výpisu má %d položiek; riadok výpisu banky má 12 položiek (č.0 až č.11), ďalšia položka by posunula "
    u"hodnoty (napríklad čiarka v texte bez úvodzoviek).";

// The text without the lines at its end that hold only blanks and tabs,
// the other lines joined by CR LF.
String WithoutBlankLinesAtTheEnd(StringView content, std::vector<StringView>& lines) {
  lines.clear();
  size_t start = 0;
  while (start < content.size()) {
    size_t end = start;
    while (end < content.size() && content[end] != u'\r' && content[end] != u'\n') ++end;
    lines.push_back(content.substr(start, end - start));
    start = end;
    if (start < content.size()) start += content.substr(start, 2) == u"\r\n" ? 2 : 1;
  }
  while (!lines.empty() && lines.back().find_first_not_of(u" \t") == StringView::npos) lines.pop_back();
  String text;
  for (const StringView line : lines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

// The statement read through the CSV iterator, value by value, in the order
// the rows are filled.
void ReadWithIterator(const TZtParameters& settings, StringView content, TZtHBDBankStatement& statement) {
  const bool trimZeros = settings.ParamAsBoolean(u"TrimZeros", false);
  const bool recogniseOwn = settings.ParamAsBoolean(u"RecogniseOwnBankAccount", true);
  const bool useBookDate = settings.ParamAsBoolean(u"UseBookDate", false);
  const String bankCode = CFxHBDBank::BankCode(hbbVUB_SK);
  TFormatSettings numbers = ZRLFormatSettings::New();
  numbers.DecimalSeparator = u',';
  TZtCSVIterator csv;
  csv.SetDecimalSeparator(u',');
  csv.SetDateFormat(u"DD.MM.YY");
  std::vector<StringView> lines;
  csv.SetText(WithoutBlankLinesAtTheEnd(content, lines));
  std::vector<TDateTime> dates;
  TDateTime lastDate = CFxDate::NullDate();
  // A missing value fails as the iterator says; a value that is no date
  // names itself, its index and its line.
  const auto date = [&](Integer index) {
    const String text = csv.ValueToString(index);
    // The format's points are part of it, as the driver reads it.
    if (text.size() < 6 || text[2] != u'.' || text[5] != u'.')
      throw EConvertError(Format(kBadDate, {ZtVUBShown(text), index, csv.CurrentLine()}));
    try {
      return csv.ValueToDate(index);
    } catch (const Exception&) {
      throw EConvertError(Format(kBadDate, {ZtVUBShown(text), index, csv.CurrentLine()}));
    }
  };
  while (csv.Next()) {
    const StringView line = lines[size_t(csv.CurrentLine())];
    if (std::count(line.begin(), line.end(), u'"') % 2 != 0)
      throw EConvertError(Format(kUnclosedQuote, {csv.CurrentLine()}));
    if (csv.ValueCount() > 12) throw EConvertError(Format(kTooManyValues, {csv.CurrentLine(), csv.ValueCount()}));
    TZtHBDBankStatementRow* row = statement.AddRow();
    row->SetTrimZeroes(trimZeros);
    {
      // The own account is checked with the setting on or off: the setting
      // only decides whether the rows get it.
      String own, iban;
      if (const String fault = ZtVUBStatementAccountFault(csv.ValueToString(1), bankCode, true, csv.CurrentLine());
          !fault.empty())
        throw EConvertError(fault);
      ZtVUBStatementAccount(csv.ValueToString(1), bankCode, true, own, iban);
      if (recogniseOwn) row->SetOwnBankAccount(own);
    }
    const String first = csv.ValueToString(2);
    row->SetDescription(ZtAppendCommaItem(first, csv.ValueToString(11)));
    // How an account's text maps to the statement's account is the driver's
    // own rule (tested apart): the same function here, so that what is
    // compared is how the values were read.
    String counter, iban;
    if (const String fault =
            ZtVUBStatementAccountFault(csv.ValueToString(3), csv.ValueToString(4), false, csv.CurrentLine());
        !fault.empty())
      throw EConvertError(fault);
    if (ZtVUBStatementAccount(csv.ValueToString(3), csv.ValueToString(4), false, counter, iban)) row->SetIBANCode(iban);
    row->SetBankAccount(counter);
    // An empty amount is 0; any other text must be a number written
    // without an exponent, with at most two decimals after its comma.
    double amount = 0;
    const String amountText = csv.ValueToString(5);
    if (!ZRLString::IsBlank(amountText)) {
      if (amountText.find_first_of(u"eE") != String::npos || !TryStrToFloat(amountText, amount, numbers))
        throw EConvertError(Format(kBadAmount, {ZtVUBShown(amountText), csv.CurrentLine()}));
      size_t decimals = 0;
      if (const size_t comma = amountText.find(u','); comma != String::npos)
        while (comma + 1 + decimals < amountText.size() && amountText[comma + 1 + decimals] >= u'0' &&
               amountText[comma + 1 + decimals] <= u'9')
          ++decimals;
      if (decimals > 2) throw EConvertError(Format(kAmountDecimals, {ZtVUBShown(amountText), csv.CurrentLine()}));
      amount = csv.ValueToFloat(5);
    }
    row->SetAmount(std::fabs(amount));
    row->SetCredit(CFxFloat::Compare(amount, 0, 2) > 0);
    row->SetCurrencyCode(csv.ValueToString(6));
    row->SetVarSymbol(csv.ValueToString(7));
    row->SetConstSymbolCode(csv.ValueToString(8));
    row->SetSpecSymbol(csv.ValueToString(9));
    const TDateTime booked = date(0);
    if (booked != lastDate) {
      lastDate = booked;
      dates.push_back(booked);
    }
    if (!useBookDate && !ZRLString::IsBlank(csv.ValueToString(10)))
      row->SetDocDate(date(10));
    else
      row->SetDocDate(booked);
  }
  if (dates.size() == 1) statement.SetDocDate(dates.front());
}

// The text handed out one line at a time, as a file read in pieces hands
// it out at its seams (a piece ends after a line break, CR LF together).
class TLinePieces : public TZtStatementText {
 public:
  explicit TLinePieces(StringView text) : fText(text) {}
  bool Next(StringView& piece) override {
    if (fAt >= fText.size()) return false;
    size_t end = fAt;
    while (end < fText.size() && fText[end] != u'\r' && fText[end] != u'\n') ++end;
    if (end < fText.size()) end += fText.substr(end, 2) == u"\r\n" ? 2 : 1;
    piece = fText.substr(fAt, end - fAt);
    fAt = end;
    return true;
  }

 private:
  StringView fText;
  size_t fAt = 0;
};

// The message of the error `work` raised ("" when none); an error the
// import does not report is a finding.
template <class F>
std::string FailureOf(F&& work) {
  std::string message;
  try {
    work();
  } catch (const std::exception& e) {
    if (!ReportedToHost(e)) Finding("an error the import does not report", &e);
    message = StringToUtf8(static_cast<const rtl::Exception&>(e).Message());
    if (message.empty()) message = "(no message)";
  }
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static TZtVUBDriver driver;
  const uint8_t mode = data[0];
  TZtParameters* settings = driver.Settings();
  settings->Clear();
  settings->GetOrCreateParam(dtBoolean, u"TrimZeros")->SetAsBoolean(mode & 1);
  settings->GetOrCreateParam(dtBoolean, u"RecogniseOwnBankAccount")->SetAsBoolean(mode & 2);
  settings->GetOrCreateParam(dtBoolean, u"UseBookDate")->SetAsBoolean(mode & 4);
  String content((size - 1) / 2, u'\0');
  if (!content.empty()) std::memcpy(content.data(), data + 1, content.size() * 2);

  TZtHBDBankStatement statement;
  const std::string failed = FailureOf([&] { driver.ParseBankStatement(content, &statement); });
  TZtHBDBankStatement reference;
  const std::string referenceFailed = FailureOf([&] { ReadWithIterator(*settings, content, reference); });
  if (failed != referenceFailed) {
    std::fprintf(stderr, "parser: \"%s\"\niterator: \"%s\"\n", failed.c_str(), referenceFailed.c_str());
    Finding("the parser and the CSV iterator disagree about failing");
  }
  // The same text in pieces (a file read while it is parsed).
  TZtHBDBankStatement pieced;
  const std::string piecedFailed = FailureOf([&] {
    TLinePieces pieces(content);
    driver.ParseBankStatementText(pieces, &pieced);
  });
  if (failed != piecedFailed) {
    std::fprintf(stderr, "whole: \"%s\"\nin pieces: \"%s\"\n", failed.c_str(), piecedFailed.c_str());
    Finding("the text whole and in pieces disagree about failing");
  }
  if (!failed.empty()) return 0;

  TBytes direct;
  statement.SaveToUtf16Bytes(ZtHBDStatementRootName, direct);
  TBytes piecedBytes;
  pieced.SaveToUtf16Bytes(ZtHBDStatementRootName, piecedBytes);
  if (direct != piecedBytes) Finding("the text whole and in pieces give different statements");
  TBytes referenceBytes;
  reference.SaveToUtf16Bytes(ZtHBDStatementRootName, referenceBytes);
  if (direct != referenceBytes) Finding("the parser and the CSV iterator give different statements");
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(ZtHBDStatementRootName, u"");
  statement.SaveToXML(doc);
  TBytes viaFacade;
  doc->SaveToBytes(viaFacade, 1200);
  if (direct != viaFacade) Finding("the direct document differs from the facade's");
  return 0;
}
