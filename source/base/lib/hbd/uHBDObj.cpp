// The bank-neutral payment-order and bank-statement model: reading the
// host's payment-order XML and writing the statement XML, through the XML
// facade or directly as the bytes the facade would save.
#include "base/lib/hbd/uHBDObj.h"

#include <sys/mman.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uZRLXml.h"
#include "platform/rtl/RtlPages.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlLocks.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

// Reads "UserFields" below the current element of `xml`: each child element
// adds a string member named after it, with the text of the first child of
// that name, to the parameters `fields` gives. Children that are not
// elements (comments, text) are skipped.
template <class TFields>
void LoadUserFields(const IPtr<IZtXMLDOMDocument>& xml, TFields fieldsOf) {
  IPtr<IZtXMLDOMDocument> c = xml->Clone();
  if (!c->OpenElement(u"UserFields")) return;
  TZtParameters* fields = fieldsOf();
  const Integer count = c->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZtXMLDOMDocument> child = c->Clone();
    if (!child->OpenElement(i) || child->GetElementType() != xeSubElement) continue;
    const String name = child->GetElementName();
    fields->New<TZtStringParameter>(name)->SetAsString(c->ReadAsString(name, u""));
  }
}

constexpr TDateTime kNullDate = 0;

constexpr char16_t SZtHBDNestedInOrder[] =
    u"Prvok %s platobného príkazu obsahuje ďalšie prvky: jeho hodnota je len text (prvky v ňom by sa vynechali).";
constexpr char16_t SZtHBDNestedInRow[] =
    u"Prvok %s na riadku %d platobného príkazu obsahuje ďalšie prvky: jeho hodnota je len text (prvky v ňom by sa "
    u"vynechali).";
constexpr char16_t SZtHBDBadAmount[] = u"Suma \"%s\" na riadku %d platobného príkazu nie je číslo.";
constexpr char16_t SZtHBDBadDate[] = u"Hodnota \"%s\" prvku %s nie je dátum v tvare RRRRMMDD.";
constexpr char16_t SZtHBDBadRowDate[] =
    u"Hodnota \"%s\" prvku %s na riadku %d platobného príkazu nie je dátum v tvare RRRRMMDD.";

// A number written plainly - an optional "-", digits, at most six decimals
// after a "." and at most 15 digits in all - as TryStrToFloat reads it with
// "." as decimal separator: the digits as a whole number divided by a power
// of ten is the correctly rounded value; `decimals` the digits after the
// ".". False for any other text.
bool PlainDotNumber(StringView t, double& value, size_t& decimals) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == u'-';
  if (negative) ++i;
  uint64_t n = 0;
  const size_t intStart = i;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') n = n * 10 + uint64_t(t[i++] - u'0');
  const size_t digits = i - intStart;
  decimals = 0;
  if (digits == 0) return false;
  if (i < t.size() && t[i] == u'.') {
    const size_t fracStart = ++i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') n = n * 10 + uint64_t(t[i++] - u'0');
    decimals = i - fracStart;
    if (decimals == 0 || decimals > 6) return false;
  }
  if (i != t.size() || digits + decimals > 15) return false;
  const double v = double(n) / kPowers[decimals];
  value = negative ? -v : v;
  return true;
}

// A code's text (an amount, a date, a symbol, a currency, an account, a
// number of an enumeration) without the blanks, tabs and line breaks
// around it: a padded column or a value on a line of its own is the code
// it holds. What it holds inside stays, for the checks to refuse.
String CodeText(String text) {
  const auto around = [](Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t from = 0, to = text.size();
  while (from < to && around(text[from])) ++from;
  while (to > from && around(text[to - 1])) --to;
  if (from == 0 && to == text.size()) return text;
  return text.substr(from, to - from);
}

// The digits written right after the first `separator` of the text.
size_t DecimalsAfter(StringView text, Char separator) {
  const size_t at = text.find(separator);
  if (at == StringView::npos) return 0;
  size_t end = at + 1;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return end - at - 1;
}

// The amount in the text of "Amount" as the facade reads it ("." as
// decimal separator, else the process's one, a comma), without an
// exponent; a missing or blank element gives 0. `decimals` is the number of
// digits written after the separator. Any other text raises.
double AmountOf(const String& text, Integer row, size_t& decimals) {
  double value = 0;
  if (PlainDotNumber(text, value, decimals)) return value;
  decimals = 0;
  if (ZRLString::IsBlank(text)) return 0;
  if (text.find_first_of(u"eE") == String::npos) {
    TFormatSettings dot = FormatSettings;
    dot.DecimalSeparator = u'.';
    if (TryStrToFloat(text, value, dot)) {
      decimals = DecimalsAfter(text, u'.');
      return value;
    }
    if (TryStrToFloat(text, value, FormatSettings)) {
      decimals = DecimalsAfter(text, FormatSettings.DecimalSeparator);
      return value;
    }
  }
  throw EConvertError(Format(SZtHBDBadAmount, {text, row}));
}

// The date in the text of the element `name` as "yyyymmdd"; a missing or
// blank element gives the null date, any other text that is no such date
// raises (`row` -1: a date of the order itself; rows count from 0).
TDateTime DateOf(const String& text, const char16_t* name, Integer row) {
  if (ZRLString::IsBlank(text)) return kNullDate;
  TDateTime date = kNullDate;
  bool ok = text.size() == 8 &&
            std::all_of(text.begin(), text.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
  if (ok) {
    const auto num = [&](size_t from, size_t len) {
      Word v = 0;
      for (size_t i = from; i < from + len; ++i) v = Word(v * 10 + (text[i] - u'0'));
      return v;
    };
    ok = TryEncodeDate(num(0, 4), num(4, 2), num(6, 2), date);
  }
  if (ok) return date;
  if (row >= 0) throw EConvertError(Format(SZtHBDBadRowDate, {text, name, row}));
  throw EConvertError(Format(SZtHBDBadDate, {text, name}));
}

// The children of a row that are read, and of its "TargetCompany".
enum TRowText : size_t {
  vPosition, vDescription, vAmount, vCurrencyCode, vCountryCode, vForeignIssue, vUrgent, vVarSymbol,
  vConstSymbolCode, vSpecSymbol, vTargetBankAccount, vTargetBankName, vSwiftCode, vTargetBankCountryCode,
  vDueDate, vTargetBankStreet, vTargetBankCity, vTargetBankPostCode, vTargetBankCountry,
  vPDocumentsDisplayNames, vSEPAPayment, vPaymentType, vTargetCompany, vUserFields, kRowTexts
};
constexpr StringView kRowNameList[kRowTexts] = {
    u"Position",          u"Description",     u"Amount",         u"CurrencyCode",       u"CountryCode",
    u"ForeignIssue",      u"Urgent",          u"VarSymbol",      u"ConstSymbolCode",    u"SpecSymbol",
    u"TargetBankAccount", u"TargetBankName",  u"SwiftCode",      u"TargetBankCountryCode",
    u"DueDate",           u"TargetBankStreet", u"TargetBankCity", u"TargetBankPostCode", u"TargetBankCountry",
    u"PDocumentsDisplayNames", u"SEPAPayment", u"PaymentType",  u"TargetCompany",      u"UserFields"};
constexpr size_t kCompanyTexts = 5;
constexpr StringView kCompanyNameList[kCompanyTexts] = {u"Name", u"Street", u"City", u"PostCode", u"Country"};

// The order's own texts, and those of its "BankAccount" and
// "CompanyAddress".
enum TOrderText : size_t {
  oCompanyName, oDueDate, oSentDate, oDocDate, oOrdNumber, oLocalCurrencyCode, oLocalCurrencyBankCode,
  oLocalCountryCode, oBankAccount, oCompanyAddress, oUserFields, oRows, kOrderTexts
};
constexpr StringView kOrderNameList[kOrderTexts] = {
    u"CompanyName",   u"DueDate",        u"SentDate",   u"DocDate", u"OrdNumber", u"LocalCurrencyCode",
    u"LocalCurrencyBankCode", u"LocalCountryCode", u"BankAccount", u"CompanyAddress", u"UserFields", u"Rows"};
constexpr size_t kBankTexts = 8;
constexpr StringView kBankNameList[kBankTexts] = {u"Name",     u"BankAccount",      u"SpecSymbol", u"CurrencyCode",
                                                  u"CurrencyBankCode", u"SwiftCode", u"IBANCode",  u"BankCountryCode"};
constexpr size_t kAddressTexts = 6;
constexpr StringView kAddressNameList[kAddressTexts] = {u"Street",   u"City",           u"Country",
                                                        u"PostCode", u"OrgIdentNumber", u"VATIdentNumber"};

// The name set of a list of names, made once.
template <size_t N>
TZtXMLNameSet MakeNameSet(const StringView (&names)[N]) {
  return [&]<size_t... I>(std::index_sequence<I...>) { return TZtXMLNameSet{names[I]...}; }(
      std::make_index_sequence<N>());
}
const TZtXMLNameSet& RowNames() {
  static const TZtXMLNameSet set = MakeNameSet(kRowNameList);
  return set;
}
const TZtXMLNameSet& CompanyNames() {
  static const TZtXMLNameSet set = MakeNameSet(kCompanyNameList);
  return set;
}

// The names of a list that hold elements, not a text.
constexpr uint32_t kRowElements = (uint32_t(1) << vTargetCompany) | (uint32_t(1) << vUserFields);
constexpr uint32_t kOrderElements = (uint32_t(1) << oBankAccount) | (uint32_t(1) << oCompanyAddress) |
                                    (uint32_t(1) << oUserFields) | (uint32_t(1) << oRows);

// A read fault for each name of `names` that more than one child of `v`
// has ("parent/name" below a parent); the texts of both for names that are
// no elements of `elements`.
template <class TTexts, size_t N>
void NoteRepeated(TZtHBDPaymentOrder* order, const TTexts& v, const StringView (&names)[N], StringView parent,
                  Integer row, uint32_t elements) {
  for (size_t i = 0; i < N; ++i) {
    if (!v.Repeated(i)) continue;
    TZtHBDOrderFault fault;
    fault.Kind = TZtHBDOrderFault::ofRepeated;
    fault.Row = row;
    fault.Element = parent.empty() ? String(names[i]) : String(parent) + u"/" + String(names[i]);
    if (!((elements >> i) & 1)) {
      fault.Text = v.Text(i);
      fault.Second = v.RepeatedText(i);
    }
    order->AddReadFault(std::move(fault));
  }
}

// Refuses (EConvertError) the first child of `v` among `names` that is a
// text (not in `elements`) and holds elements: its value would be read
// without them ("10<b>0</b>.5" as 10.5).
template <class TTexts, size_t N>
void RefuseNested(const TTexts& v, const StringView (&names)[N], StringView parent, Integer row, uint32_t elements) {
  for (size_t i = 0; i < N; ++i) {
    if (((elements >> i) & 1) || !v.HoldsElements(i)) continue;
    const String name = parent.empty() ? String(names[i]) : String(parent) + u"/" + String(names[i]);
    if (row < 0) throw EConvertError(Format(SZtHBDNestedInOrder, {name}));
    throw EConvertError(Format(SZtHBDNestedInRow, {name, row}));
  }
}

// The ordinal of a one-byte enumeration of `count` values in the text of
// the element `index` of `v`; a missing or blank element gives 0. Any
// other text - no number, or none of the values - gives 255 (no value of
// the enumeration) and a read fault naming the element and the text.
template <class E, class TTexts>
E DefinedOrdinal(TZtHBDPaymentOrder* order, const TTexts& v, size_t index, Integer count, Integer row) {
  if (!v.Found(index)) return E(0);
  const String text = CodeText(v.Text(index));
  if (text.empty()) return E(0);
  Integer value = 0;
  if (TryStrToInt(text, value) && value >= 0 && value < count) return E(Byte(value));
  TZtHBDOrderFault fault;
  fault.Kind = TZtHBDOrderFault::ofUndefined;
  fault.Row = row;
  fault.Element = String(kRowNameList[index]);
  fault.Text = text;
  order->AddReadFault(std::move(fault));
  return E(Byte(255));
}

// Fills `row` from the texts of its children `v` (a TZtXMLChildTexts or
// the stored texts of a document read without a tree); `company()` gives
// the texts of "TargetCompany", `userFields()` reads "UserFields".
template <class TTexts, class TCompany, class TUserFields>
void FillRow(TZtHBDPaymentOrderRow* row, const TTexts& v, TCompany company, TUserFields userFields) {
  TZtHBDPaymentOrder* order = row->Owner();
  // The row is the last of its order already; rows count from 0.
  const Integer rowNumber = order->RowCount() - 1;
  RefuseNested(v, kRowNameList, u"", rowNumber, kRowElements);
  if (v.Found(vTargetCompany)) RefuseNested(company(), kCompanyNameList, u"TargetCompany", rowNumber, 0);
  const auto code = [&](size_t index) { return CodeText(v.AsString(index, u"")); };
  row->SetPosition(v.AsInteger(vPosition, 0));
  row->SetDescription(v.AsString(vDescription, u""));
  {
    const String amount = CodeText(v.Text(vAmount));
    size_t decimals = 0;
    row->SetAmount(AmountOf(amount, rowNumber, decimals));
    if (decimals > 2) {
      TZtHBDOrderFault fault;
      fault.Kind = TZtHBDOrderFault::ofDecimals;
      fault.Row = rowNumber;
      fault.Element = u"Amount";
      fault.Text = amount;
      order->AddReadFault(std::move(fault));
    }
  }
  row->SetCurrencyCode(code(vCurrencyCode));
  // Country codes and the bank identifier code as the codes they stand for
  // (a padded column, small letters); what is no code stays as written.
  row->SetCountryCode(ZtNormalCountryCode(v.AsString(vCountryCode, u"")));
  row->SetForeignIssue(DefinedOrdinal<TZtHBDForeignIssue>(order, v, vForeignIssue, 3, rowNumber));
  row->SetUrgent(DefinedOrdinal<TZtHBDPaymentOrderType>(order, v, vUrgent, 2, rowNumber));
  row->SetVarSymbol(code(vVarSymbol));
  row->SetConstSymbolCode(code(vConstSymbolCode));
  row->SetSpecSymbol(code(vSpecSymbol));

  TZtHBDBankAccount* target = row->TargetBankAccount();
  target->SetBankAccount(code(vTargetBankAccount));
  target->SetName(v.AsString(vTargetBankName, u""));
  target->SetSwiftCode(ZtNormalBIC(v.AsString(vSwiftCode, u"")));
  // A blank bank country is no country given: the payee's stands for it.
  const String bankCountry = ZtNormalCountryCode(v.AsString(vTargetBankCountryCode, u""));
  target->SetBankCountryCode(ZRLString::IsBlank(bankCountry) ? row->CountryCode() : bankCountry);

  row->SetDueDate(DateOf(CodeText(v.Text(vDueDate)), u"DueDate", rowNumber));

  // The IBAN of the payee's account: the account itself when it is a valid
  // IBAN, the one a Slovak or Czech domestic account makes, else none (a
  // text that only looks like an IBAN is none).
  if (ZtIBANCheckPasses(target->BankAccount())) {
    target->SetIBANCode(target->BankAccount());
  } else {
    const String iban = ZtAccountToIBAN(target->BankAccount(), target->BankCountryCode());
    target->SetIBANCode(ZtIBANCheckPasses(iban) ? iban : String());
  }

  TZtHBDAddress* bank = row->TargetBankAddress();
  bank->SetStreet(v.AsString(vTargetBankStreet, u""));
  bank->SetCity(v.AsString(vTargetBankCity, u""));
  bank->SetPostCode(v.AsString(vTargetBankPostCode, u""));
  bank->SetCountry(v.AsString(vTargetBankCountry, u""));

  if (v.Found(vTargetCompany)) {
    const auto c = company();
    TZtHBDAddress* address = row->TargetCompanyAddress();
    row->SetTargetCompanyName(c.AsString(0, u""));
    address->SetStreet(c.AsString(1, u""));
    address->SetCity(c.AsString(2, u""));
    address->SetPostCode(c.AsString(3, u""));
    address->SetCountry(c.AsString(4, u""));
    NoteRepeated(order, c, kCompanyNameList, u"TargetCompany", rowNumber, 0);
  }

  row->SetPDocumentsDisplayNames(v.AsString(vPDocumentsDisplayNames, u""));
  row->SetIsSEPAPayment(v.AsBoolean(vSEPAPayment, false));
  row->SetPaymentType(DefinedOrdinal<TZtPaymentOrderType>(order, v, vPaymentType, 3, rowNumber));
  if (v.Found(vUserFields)) userFields();
  NoteRepeated(order, v, kRowNameList, u"", rowNumber, kRowElements);
}

// Fills the order from the texts of its document element's children `o`;
// `bank()` and `address()` give the texts of "BankAccount" and
// "CompanyAddress", `userFields()` reads "UserFields", `rows()` the rows.
template <class TTexts, class TBank, class TAddress, class TUserFields, class TRows>
void FillOrder(TZtHBDPaymentOrder* order, const TTexts& o, TBank bank, TAddress address, TUserFields userFields,
               TRows rows) {
  RefuseNested(o, kOrderNameList, u"", -1, kOrderElements);
  if (o.Found(oBankAccount)) RefuseNested(bank(), kBankNameList, u"BankAccount", -1, 0);
  if (o.Found(oCompanyAddress)) RefuseNested(address(), kAddressNameList, u"CompanyAddress", -1, 0);
  order->SetCompanyName(o.AsString(oCompanyName, u""));
  order->SetDueDate(DateOf(CodeText(o.Text(oDueDate)), u"DueDate", -1));
  order->SetSentDate(DateOf(CodeText(o.Text(oSentDate)), u"SentDate", -1));
  order->SetDocDate(DateOf(CodeText(o.Text(oDocDate)), u"DocDate", -1));
  order->SetOrdNumber(o.AsInteger(oOrdNumber, 0));
  order->SetLocalCurrencyCode(CodeText(o.AsString(oLocalCurrencyCode, u"")));
  order->SetLocalCurrencyBankCode(o.AsString(oLocalCurrencyBankCode, u""));
  order->SetLocalCountryCode(ZtNormalCountryCode(o.AsString(oLocalCountryCode, u"")));
  NoteRepeated(order, o, kOrderNameList, u"", -1, kOrderElements);
  if (o.Found(oBankAccount)) {
    const auto c = bank();
    NoteRepeated(order, c, kBankNameList, u"BankAccount", -1, 0);
    TZtHBDBankAccount* a = order->BankAccount();
    a->SetName(c.AsString(0, u""));
    a->SetBankAccount(CodeText(c.AsString(1, u"")));
    a->SetSpecSymbol(CodeText(c.AsString(2, u"")));
    a->SetCurrencyCode(CodeText(c.AsString(3, u"")));
    a->SetCurrencyBankCode(CodeText(c.AsString(4, u"")));
    a->SetSwiftCode(ZtNormalBIC(c.AsString(5, u"")));
    a->SetIBANCode(CodeText(c.AsString(6, u"")));
    const String bankCountry = ZtNormalCountryCode(c.AsString(7, u""));
    a->SetBankCountryCode(ZRLString::IsBlank(bankCountry) ? order->LocalCountryCode() : bankCountry);
  }
  if (o.Found(oCompanyAddress)) {
    const auto c = address();
    NoteRepeated(order, c, kAddressNameList, u"CompanyAddress", -1, 0);
    TZtHBDAddress* a = order->CompanyAddress();
    a->SetStreet(c.AsString(0, u""));
    a->SetCity(c.AsString(1, u""));
    a->SetCountry(c.AsString(2, u""));
    a->SetPostCode(c.AsString(3, u""));
    a->SetOrgIdentNumber(c.AsString(4, u""));
    a->SetVATIdentNumber(c.AsString(5, u""));
  }
  if (o.Found(oUserFields)) userFields();
  if (o.Found(oRows)) rows();
}

// ---------------------------------------------------------------------------
// Reading an order without the document's tree: the texts the order takes
// are gathered as the parser goes, all of them into one store, and the
// order is filled from them afterwards exactly as from the tree (the
// order's own values first, then the rows, so that the same failure comes
// first).

// Where a text lies in the reader's store.
struct TTextSpan {
  uint32_t Offset = 0;
  uint32_t Length = 0;
};

// The texts found for a list of N names among one element's children, and
// the names more than one child has.
template <size_t N>
struct TChildSpans {
  uint32_t Found = 0;
  uint32_t Repeated = 0;
  // The texts that hold elements.
  uint32_t Nested = 0;
  std::array<TTextSpan, N> Spans{};
};

// The second child of a name that more than one child has: the element
// (-1: the order itself), the list of names and the name's index in it,
// and its text.
struct TRepeatedSpan {
  int Row = -1;
  int List = 0;
  int Index = 0;
  TTextSpan Second;
};

// Stored texts read as TZtXMLChildTexts reads them from the tree, with the
// repeated names found (the second texts among `repeats`, by row and list).
class TStoredTexts {
 public:
  TStoredTexts(const std::string& store, uint32_t found, const TTextSpan* spans, uint32_t repeated = 0,
               const std::vector<TRepeatedSpan>* repeats = nullptr, int row = -1, int list = 0,
               uint32_t nested = 0)
      : fStore(store), fFound(found), fSpans(spans), fRepeated(repeated), fRepeats(repeats), fRow(row),
        fList(list), fNested(nested) {}
  bool Found(size_t index) const { return (fFound >> index) & 1; }
  bool HoldsElements(size_t index) const { return (fNested >> index) & 1; }
  String Text(size_t index) const {
    if (!Found(index)) return String();
    return Utf8ToString(std::string_view(fStore).substr(fSpans[index].Offset, fSpans[index].Length));
  }
  bool Repeated(size_t index) const { return (fRepeated >> index) & 1; }
  String RepeatedText(size_t index) const {
    if (!Repeated(index) || fRepeats == nullptr) return String();
    for (const TRepeatedSpan& r : *fRepeats)
      if (r.Row == fRow && r.List == fList && r.Index == int(index))
        return Utf8ToString(std::string_view(fStore).substr(r.Second.Offset, r.Second.Length));
    return String();
  }
  String AsString(size_t index, StringView defaultValue) const {
    return Found(index) ? Text(index) : String(defaultValue);
  }
  Integer AsInteger(size_t index, Integer defaultValue) const {
    if (!Found(index)) return defaultValue;
    Integer value = 0;
    return TryStrToInt(Text(index), value) ? value : 0;
  }
  // "A" or "a" is true, as the document reads a Boolean.
  bool AsBoolean(size_t index, bool defaultValue) const {
    if (!Found(index)) return defaultValue;
    const String text = Text(index);
    return text == u"A" || text == u"a";
  }

 private:
  const std::string& fStore;
  uint32_t fFound;
  const TTextSpan* fSpans;
  uint32_t fRepeated;
  const std::vector<TRepeatedSpan>* fRepeats;
  int fRow;
  int fList;
  uint32_t fNested;
};

constexpr char LowerAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// The index of `name` in `names` compared ignoring ASCII letter case (the
// reader sees only names of ASCII characters); -1 when it is none of them.
bool NameIs(StringView n, std::string_view name) {
  if (n.size() != name.size()) return false;
  size_t k = 0;
  while (k < n.size() && LowerAsciiLetter(char(n[k])) == LowerAsciiLetter(name[k])) ++k;
  return k == n.size();
}

template <size_t N>
int NameIndex(std::string_view name, const StringView (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (NameIs(names[i], name)) return int(i);
  return -1;
}

}  // namespace

// The texts of an order document read without its tree.
class TZtHBDOrderTexts final : public TZRLXmlEventReader {
 public:
  struct TRow {
    TChildSpans<kRowTexts> Texts;
    TChildSpans<kCompanyTexts> Company;
    int UserFields = -1;
  };
  // A "UserFields" element: the names and texts of its children.
  using TUserFields = std::vector<std::pair<TTextSpan, TTextSpan>>;

  std::string Store;
  TChildSpans<kOrderTexts> Order;
  TChildSpans<kBankTexts> Bank;
  TChildSpans<kAddressTexts> Address;
  int OrderUserFields = -1;
  // In blocks: growing moves no row (a row's text being gathered stays
  // where it is) and costs no second copy of the rows.
  std::deque<TRow> Rows;
  std::vector<TUserFields> UserFieldLists;
  // The second children of names more than one child has.
  std::vector<TRepeatedSpan> Repeats;
  // The lists of names, as Repeats and Texts know them.
  enum TList : int { lOrder, lBank, lAddress, lRow, lCompany };
  // Something only the tree reads alike: a "UserFields" element holding
  // more than elements (its texts are then looked for among all its
  // children).
  bool Unreadable = false;
  // "Rows" holds more than ZtHBDOrderMaxRows rows (the first are kept).
  bool TooManyRows = false;

  template <size_t N>
  TStoredTexts Texts(const TChildSpans<N>& spans, int row, TList list) const {
    return TStoredTexts(Store, spans.Found, spans.Spans.data(), spans.Repeated, &Repeats, row, list, spans.Nested);
  }

  // As LoadUserFields reads the tree: each child adds a member named after
  // it with the text of the first child of that name.
  void LoadUserFields(int index, TZtParameters* fields) const {
    if (index < 0) return;
    const TUserFields& list = UserFieldLists[size_t(index)];
    const auto view = [&](TTextSpan t) { return std::string_view(Store).substr(t.Offset, t.Length); };
    for (const auto& [name, text] : list) {
      TTextSpan value = text;
      for (const auto& [other, otherText] : list) {
        if (SameAsciiText(view(other), view(name))) {
          value = otherText;
          break;
        }
      }
      fields->New<TZtStringParameter>(Utf8ToString(view(name)))->SetAsString(Utf8ToString(view(value)));
    }
  }

  bool StartElement(std::string_view prefix, std::string_view name) override {
    // Names with a prefix or beyond ASCII compare otherwise in the tree.
    if (!prefix.empty()) return false;
    for (const char c : name)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    TRole role = rIgnored;
    // An element inside a text: the text holds elements.
    if (!fStack.empty() && fStack.back() == rText && fOpenNested != nullptr) *fOpenNested |= fOpenBit;
    switch (fStack.empty() ? rNone : fStack.back()) {
      case rNone: role = rRoot; break;
      case rRoot: {
        const int i = Take(Order, name, kOrderNameList);
        if (i <= kRepeat) {
          role = Repeat(Order, -1, lOrder, kRepeat - i, !((kOrderElements >> (kRepeat - i)) & 1));
        } else if (i == oBankAccount) {
          role = rBank;
        } else if (i == oCompanyAddress) {
          role = rAddress;
        } else if (i == oUserFields) {
          OrderUserFields = NewUserFields();
          role = rUserFields;
        } else if (i == oRows) {
          role = rRows;
        } else if (i >= 0) {
          role = OpenText(Order, size_t(i));
        }
        break;
      }
      case rBank:
        if (const int i = Take(Bank, name, kBankNameList); i >= 0)
          role = OpenText(Bank, size_t(i));
        else if (i <= kRepeat)
          role = Repeat(Bank, -1, lBank, kRepeat - i, true);
        break;
      case rAddress:
        if (const int i = Take(Address, name, kAddressNameList); i >= 0)
          role = OpenText(Address, size_t(i));
        else if (i <= kRepeat)
          role = Repeat(Address, -1, lAddress, kRepeat - i, true);
        break;
      case rRows:
        // Beyond the limit no row is kept: the document is read to its end
        // (so that a document that is no XML fails as such) and refused.
        if (Rows.size() >= size_t(ZtHBDOrderMaxRows)) {
          TooManyRows = true;
          break;
        }
        Rows.emplace_back();
        role = rRow;
        break;
      case rRow: {
        TRow& row = Rows.back();
        const int i = Take(row.Texts, name, kRowNameList);
        if (i <= kRepeat) {
          role = Repeat(row.Texts, int(Rows.size() - 1), lRow, kRepeat - i, !((kRowElements >> (kRepeat - i)) & 1));
        } else if (i == vTargetCompany) {
          role = rCompany;
        } else if (i == vUserFields) {
          row.UserFields = NewUserFields();
          role = rUserFields;
        } else if (i >= 0) {
          role = OpenText(row.Texts, size_t(i));
        }
        break;
      }
      case rCompany: {
        TRow& row = Rows.back();
        if (const int i = Take(row.Company, name, kCompanyNameList); i >= 0)
          role = OpenText(row.Company, size_t(i));
        else if (i <= kRepeat)
          role = Repeat(row.Company, int(Rows.size() - 1), lCompany, kRepeat - i, true);
        break;
      }
      case rUserFields: {
        TUserFields& list = UserFieldLists.back();
        TTextSpan nameSpan{Offset(), uint32_t(name.size())};
        Store += name;
        list.emplace_back(nameSpan, TTextSpan{});
        role = OpenText(list.back().second);
        break;
      }
      case rText:
      case rIgnored: break;
    }
    fStack.push_back(role);
    return true;
  }

  void EndElement() override {
    if (fStack.back() == rText) {
      fOpen->Length = Offset() - fOpen->Offset;
      fOpen = nullptr;
    }
    fStack.pop_back();
  }

  void Text(std::string_view text) override {
    if (fStack.empty()) return;
    if (fStack.back() == rText) Store += text;
    if (fStack.back() == rUserFields) Unreadable = true;
  }

  // Comments and processing instructions come outside the document element
  // too.
  void OtherNode() override {
    if (!fStack.empty() && fStack.back() == rUserFields) Unreadable = true;
  }

 private:
  // What an open element is to the reader.
  enum TRole : Byte { rNone, rRoot, rRows, rRow, rBank, rAddress, rCompany, rUserFields, rText, rIgnored };

  uint32_t Offset() const { return uint32_t(Store.size()); }

  static bool SameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (LowerAsciiLetter(a[i]) != LowerAsciiLetter(b[i])) return false;
    return true;
  }

  // Take's answer for a name a child before had: kRepeat - its index.
  static constexpr int kRepeat = -2;

  // The index of the name among `names` when no child of that name came
  // before (the first one counts); kRepeat - the index when one did; -1
  // for a name not among them.
  template <size_t N>
  int Take(TChildSpans<N>& spans, std::string_view name, const StringView (&names)[N]) {
    // The children of the elements of one kind mostly come in one order:
    // the name after the one found last is tried first (no two names of a
    // list are the same ignoring case, so any match is the match).
    size_t& hint = fHints[fStack.back()];
    const int i = hint < N && NameIs(names[hint], name) ? int(hint) : NameIndex(name, names);
    if (i >= 0) hint = size_t(i) + 1;
    if (i < 0) return -1;
    if ((spans.Found >> i) & 1) return kRepeat - i;
    spans.Found |= uint32_t(1) << i;
    return i;
  }

  // A child whose name a child before had: the first such child of each
  // name is kept, with its text when the name is a text's.
  template <size_t N>
  TRole Repeat(TChildSpans<N>& spans, int row, TList list, int index, bool text) {
    const uint32_t bit = uint32_t(1) << index;
    if (spans.Repeated & bit) return rIgnored;
    spans.Repeated |= bit;
    Repeats.push_back({row, int(list), index, {}});
    return text ? OpenText(Repeats.back().Second) : rIgnored;
  }

  TRole OpenText(TTextSpan& span) {
    span.Offset = Offset();
    fOpen = &span;
    fOpenNested = nullptr;
    return rText;
  }
  // The text of a name of a list, whose elements inside are noted.
  template <size_t N>
  TRole OpenText(TChildSpans<N>& spans, size_t index) {
    OpenText(spans.Spans[index]);
    fOpenNested = &spans.Nested;
    fOpenBit = uint32_t(1) << index;
    return rText;
  }

  int NewUserFields() {
    UserFieldLists.emplace_back();
    return int(UserFieldLists.size() - 1);
  }

  std::vector<TRole> fStack;
  // By the role of the parent: where the next child's name is looked for
  // first.
  std::array<size_t, rIgnored + 1> fHints{};
  // The text being gathered (of the innermost element in the rText role).
  TTextSpan* fOpen = nullptr;
  // Where an element inside that text is noted (null: not noted).
  uint32_t* fOpenNested = nullptr;
  uint32_t fOpenBit = 0;
};

// ---------------------------------------------------------------------------
// Payment order

TZtHBDPaymentOrderRow::TZtHBDPaymentOrderRow(TZtHBDPaymentOrder* owner) : FOwner(owner) {
  ZT_ASSERT(owner != nullptr);
}

TZtHBDPaymentOrderRow::~TZtHBDPaymentOrderRow() = default;

TZtParameters* TZtHBDPaymentOrderRow::UserFields() const {
  if (!FUserFields) FUserFields.reset(NewObject<TZtParameters>());
  return FUserFields.get();
}

void TZtHBDPaymentOrderRow::LoadFromXML(const IPtr<IZtXMLDOMDocument>& xml) {
  ZT_ASSERT(xml);
  // The row's values in one pass over its children (the caller's cursor
  // does not move).
  const TZtXMLChildTexts v(xml, RowNames(), true);
  FillRow(this, v, [&] { return TZtXMLChildTexts(v, vTargetCompany, CompanyNames(), true); },
          [&] { LoadUserFields(xml, [this] { return UserFields(); }); });
}

TZtHBDPaymentOrder::TZtHBDPaymentOrder() {
  FCompanyAddress = std::make_unique<TZtHBDAddress>();
  FBankAccount = std::make_unique<TZtHBDBankAccount>();
  FUserFields.reset(NewObject<TZtParameters>());
}

TZtHBDPaymentOrder::~TZtHBDPaymentOrder() {
  FUserFields.reset();
  FBankAccount.reset();
  FCompanyAddress.reset();
  for (TZtHBDPaymentOrderRow* row : FRows) row->~TZtHBDPaymentOrderRow();
  FRows.clear();
  FRowBlocks.clear();
}

TZtHBDPaymentOrderRow* TZtHBDPaymentOrder::GetRows(Integer index) const {
  ZT_ASSERT(index >= 0 && size_t(index) < FRows.size());
  return FRows[size_t(index)];
}

TZtHBDPaymentOrderRow* TZtHBDPaymentOrder::AddRow() {
  static_assert(alignof(TZtHBDPaymentOrderRow) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                sizeof(TZtHBDPaymentOrderRow) % alignof(TZtHBDPaymentOrderRow) == 0);
  // Room first, so that nothing can fail once the row is made.
  if (FRows.size() == FRows.capacity()) FRows.reserve(std::max<size_t>(8, FRows.size() * 2));
  if (FRowRoom == 0) {
    // Blocks grow with the order, up to kLargestRowBlock rows.
    constexpr size_t kLargestRowBlock = 64;
    const size_t rows = std::clamp<size_t>(FRows.size(), 4, kLargestRowBlock);
    FRowBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(rows * sizeof(TZtHBDPaymentOrderRow)));
    FRowNext = FRowBlocks.back().get();
    FRowRoom = rows;
  }
  auto* row = new (FRowNext) TZtHBDPaymentOrderRow(this);
  FRowNext += sizeof(TZtHBDPaymentOrderRow);
  --FRowRoom;
  FRows.push_back(row);
  return row;
}

double TZtHBDPaymentOrder::TotalAmount() const {
  double sum = 0;
  for (const auto& row : FRows) sum += row->Amount();
  return sum;
}

void TZtHBDPaymentOrder::LoadFromXML(const IPtr<IZtXMLDOMDocument>& xml) {
  ZT_ASSERT(xml);
  SetXML(xml);
  IPtr<IZtXMLDOMDocument> x = xml->Clone();
  static const TZtXMLNameSet kOrderNames = MakeNameSet(kOrderNameList);
  static const TZtXMLNameSet kBankNames = MakeNameSet(kBankNameList);
  static const TZtXMLNameSet kAddressNames = MakeNameSet(kAddressNameList);
  const TZtXMLChildTexts o(x, kOrderNames, true);
  FillOrder(
      this, o, [&] { return TZtXMLChildTexts(o, oBankAccount, kBankNames, true); },
      [&] { return TZtXMLChildTexts(o, oCompanyAddress, kAddressNames, true); },
      [&] { LoadUserFields(x, [this] { return UserFields(); }); },
      [&] {
        IPtr<IZtXMLDOMDocument> rows = x->Clone();
        if (!rows->OpenElement(u"Rows") || !rows->HasSubElements()) return;
        // The limit holds before any row is made.
        {
          IPtr<IZtXMLDOMDocument> counter = rows->Clone();
          counter->OpenFirstChild();
          Integer count = 0;
          do {
            if (counter->GetElementType() == xeSubElement && ++count > ZtHBDOrderMaxRows)
              throw EConvertError(Format(SZtHBDTooManyRows, {ZtHBDOrderMaxRows, ZtHBDOrderMaxRows}));
          } while (counter->NextElement());
        }
        rows->OpenFirstChild();
        do {
          // Any element below "Rows" is a row, whatever its name; comments
          // and text between them are not.
          if (rows->GetElementType() == xeSubElement) AddRow()->LoadFromXML(rows);
        } while (rows->NextElement());
      });
}

TZtHBDPaymentOrderDocument::TZtHBDPaymentOrderDocument(std::span<const Byte> bytes)
    : fTexts(std::make_unique<TZtHBDOrderTexts>()) {
  if (ReadXmlEvents(bytes, false, *fTexts) && !fTexts->Unreadable) {
    if (fTexts->TooManyRows)
      throw EConvertError(Format(SZtHBDTooManyRows, {ZtHBDOrderMaxRows, ZtHBDOrderMaxRows}));
    return;
  }
  // Only the tree reads this document alike.
  fTexts.reset();
  fXML = ZtNewXMLDOMDocument();
  fXML->LoadFromBytes(TBytes(bytes.begin(), bytes.end()), true);
}

TZtHBDPaymentOrderDocument::~TZtHBDPaymentOrderDocument() = default;

void TZtHBDPaymentOrder::LoadFromDocument(const TZtHBDPaymentOrderDocument& document) {
  if (!document.fTexts) {
    LoadFromXML(document.fXML);
    return;
  }
  const TZtHBDOrderTexts& texts = *document.fTexts;
  SetXML(nullptr);
  using T = TZtHBDOrderTexts;
  FillOrder(
      this, texts.Texts(texts.Order, -1, T::lOrder), [&] { return texts.Texts(texts.Bank, -1, T::lBank); },
      [&] { return texts.Texts(texts.Address, -1, T::lAddress); },
      [&] { texts.LoadUserFields(texts.OrderUserFields, UserFields()); },
      [&] {
        FRows.reserve(texts.Rows.size());
        for (const TZtHBDOrderTexts::TRow& r : texts.Rows) {
          TZtHBDPaymentOrderRow* row = AddRow();
          const int index = RowCount() - 1;
          FillRow(row, texts.Texts(r.Texts, index, T::lRow), [&] { return texts.Texts(r.Company, index, T::lCompany); },
                  [&] { texts.LoadUserFields(r.UserFields, row->UserFields()); });
        }
      });
}

// ---------------------------------------------------------------------------
// Bank statement: the store of the rows' records

namespace {

// The slots of a row's record: the texts first, then the seldom numbers.
enum TSlot : int {
  sCurrencyCode,
  sOwnBankAccount,
  sVarSymbol,
  sCurrencyBankCode,
  sConstSymbolCode,
  sBankAccount,
  sDescription,
  sSpecSymbol,
  sIBANCode,
  sFirmName,
  kTextSlots,
  sLocalAmount = kTextSlots,
  sTAmount,
  sExternalNumber,
  sLegalSeqNumber,
  kSlots
};

// How an entry holds its value (the low two bits of its tag byte; the
// slot is above them). Narrow texts hold one byte a character (all of
// them below U+0100); a plain one holds nothing the document escapes or
// drops.
enum TKind : Byte { kNarrowPlain = 0, kNarrow = 1, kWide = 2, kNumber = 3 };

constexpr bool BannedInXml(Char c) {
  return (c <= 0x1F && c != u'\r' && c != u'\n') || c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 ||
         c == 0x98;
}

// Characters that a narrow text may hold and still be written as it is.
struct TPlainTable {
  bool Plain[256];
  constexpr TPlainTable() : Plain() {
    for (int c = 0; c < 256; ++c)
      Plain[c] = c >= 0x20 && c != '&' && c != '<' && c != '>' && !BannedInXml(Char(c));
  }
};
constexpr TPlainTable kPlain;

struct TTextClass {
  bool Narrow;  // every character below U+0100
  bool Plain;   // narrow, and nothing the document escapes or drops
};

TTextClass Classify(const Char* s, size_t n) {
  size_t i = 0;
  bool wide = false, special = false;
#if defined(__SSE2__)
  // Eight characters at a time: any above U+00FF, any below U+0020 or one
  // of "&", "<", ">" and the dropped U+0081, U+0083, U+0088, U+0090,
  // U+0098.
  __m128i high = _mm_setzero_si128(), odd = _mm_setzero_si128();
  const __m128i highBits = _mm_set1_epi16(short(0xFF00));
  const __m128i below20 = _mm_set1_epi16(0x1F);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    high = _mm_or_si128(high, _mm_and_si128(v, highBits));
    __m128i m = _mm_cmpeq_epi16(_mm_subs_epu16(v, below20), zero);
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16('<')));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16('>')));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x81)));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x83)));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x88)));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x90)));
    m = _mm_or_si128(m, _mm_cmpeq_epi16(v, _mm_set1_epi16(0x98)));
    odd = _mm_or_si128(odd, m);
  }
  wide = _mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF;
  special = _mm_movemask_epi8(odd) != 0;
#endif
  for (; i < n; ++i) {
    const Char c = s[i];
    wide |= c > 0xFF;
    special |= !kPlain.Plain[c & 0xFF];
  }
  return {!wide, !wide && !special};
}

// The characters (all below U+0100) as bytes.
void NarrowCopy(Byte* out, const Char* s, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, a));
  }
#endif
  for (; i < n; ++i) out[i] = Byte(s[i]);
}

int FastAmount(double value, char* out);

// An amount of a row and its text as FastAmount gives it (Length -1: left
// to the formatter), made once for every pass over the row.
struct TAmountText {
  double Value = 0;
  int Length = 0;
  char Text[24];
  void Set(double value) {
    Value = value;
    Length = FastAmount(value, Text);
  }
};

// What ParseRecord finds in a record: every slot's value (texts as their
// stored bytes, empty and 0 where the record has no entry), and the texts
// of the row's amounts (Amount, TAmount, LocalAmount) for the writers.
struct TRowView {
  const Byte* Text[kTextSlots];
  uint32_t Length[kTextSlots];
  Byte Kind[kTextSlots];
  double LocalAmount = 0;
  double TAmount = 0;
  Integer ExternalNumber = 0;
  Integer LegalSeqNumber = 0;
  TAmountText Amounts[3];
};

size_t PutVarint(Byte* p, uint64_t v) {
  size_t n = 0;
  while (v >= 0x80) {
    p[n++] = Byte(v | 0x80);
    v >>= 7;
  }
  p[n++] = Byte(v);
  return n;
}

uint64_t GetVarint(const Byte*& p) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const Byte b = *p++;
    v |= uint64_t(b & 0x7F) << shift;
    if (b < 0x80) return v;
  }
}

// The size of the entry at `p` (tag byte included).
size_t EntrySize(const Byte* p) {
  const Byte tag = p[0];
  const int slot = tag >> 2;
  if ((tag & 3) == kNumber) return 1 + (slot == sLocalAmount || slot == sTAmount ? 8 : 4);
  const Byte* q = p + 1;
  const uint64_t length = GetVarint(q);
  return size_t(q - p) + size_t(length) * ((tag & 3) == kWide ? 2 : 1);
}

void ParseRecord(const Byte* p, uint32_t size, TRowView& v) {
  std::memset(v.Length, 0, sizeof v.Length);
  v.LocalAmount = v.TAmount = 0;
  v.ExternalNumber = v.LegalSeqNumber = 0;
  const Byte* const end = p + size;
  while (p < end) {
    const Byte tag = *p++;
    const int slot = tag >> 2;
    const Byte kind = tag & 3;
    if (kind == kNumber) {
      switch (slot) {
        case sLocalAmount: std::memcpy(&v.LocalAmount, p, 8); p += 8; break;
        case sTAmount: std::memcpy(&v.TAmount, p, 8); p += 8; break;
        case sExternalNumber: std::memcpy(&v.ExternalNumber, p, 4); p += 4; break;
        default: std::memcpy(&v.LegalSeqNumber, p, 4); p += 4; break;
      }
      continue;
    }
    const uint64_t length = GetVarint(p);
    v.Text[slot] = p;
    v.Length[slot] = uint32_t(length);
    v.Kind[slot] = kind;
    p += length * (kind == kWide ? 2 : 1);
  }
}

String TextOfEntry(const Byte* data, uint32_t length, Byte kind) {
  String s(length, u'\0');
  if (kind == kWide) {
    if (length) std::memcpy(s.data(), data, size_t(length) * 2);
  } else {
    for (uint32_t i = 0; i < length; ++i) s[i] = Char(data[i]);
  }
  return s;
}

constexpr size_t kFirstChunk = 512;
constexpr size_t kLargestChunk = size_t(4) << 20;
// Chunks of the largest size start on a large-page boundary.
constexpr std::align_val_t kChunkAlign{size_t(2) << 20};


}  // namespace

// The records of a statement's rows, in chunks: a chunk is filled record
// after record, and a record never spans two chunks. A record's position is
// its chunk's index (high 32 bits) and its offset in the chunk (low 32
// bits). A record grows in place while it is the last one of the last chunk
// and the chunk has room; the last chunk, when it holds that record alone,
// is made larger; otherwise the record is copied to the end first (the old
// bytes stay unused). A record too large for a chunk of the usual size gets
// a chunk with an eighth more room, so that a row whose long text is
// followed by others is not copied once for each of them.
class TZtHBDStatementStore {
 public:
  TZtHBDStatementStore() = default;
  TZtHBDStatementStore(const TZtHBDStatementStore&) = delete;
  TZtHBDStatementStore& operator=(const TZtHBDStatementStore&) = delete;
  ~TZtHBDStatementStore() {
    for (const TChunk& c : fChunks) Free(c);
  }

  const Byte* At(uint64_t pos) const { return fChunks[pos >> 32].Data + uint32_t(pos); }
  Byte* At(uint64_t pos) { return fChunks[pos >> 32].Data + uint32_t(pos); }

  // Room for `n` more bytes at the end of the record [pos, pos + size);
  // the record may move (pos changes). The new bytes are not yet counted
  // in `size`.
  Byte* Extend(uint64_t& pos, uint32_t size, size_t n) {
    if (n > size_t(UINT32_MAX) - size) throw EOutOfMemory(SOutOfMemory);
    if (size > 0 && IsLast(pos, size) && fChunks.back().Used + n <= fChunks.back().Size) {
      fChunks.back().Used += n;
      return fChunks.back().Data + uint32_t(pos) + size;
    }
    if (size > 0 && IsLast(pos, size) && uint32_t(pos) == 0) {
      // The record alone in the last chunk: the chunk grows.
      TChunk& c = fChunks.back();
      const TChunk larger = NewChunk(std::max(size_t(size) + n, c.Size) + (size_t(size) + n) / 8);
      std::memcpy(larger.Data, c.Data, size);
      Free(c);
      c = {larger.Data, larger.Size, size_t(size) + n};
      return c.Data + size;
    }
    const uint64_t moved = Reserve(size_t(size) + n);
    Byte* to = fChunks.back().Data + uint32_t(moved);
    if (size > 0) std::memcpy(to, At(pos), size);
    pos = moved;
    return to + size;
  }

  // Replaces the record [pos, pos + size) by `bytes` (of at most its
  // size), in place when it is the last record, else at the end.
  void Rewrite(uint64_t& pos, uint32_t size, const Byte* bytes, size_t n) {
    if (IsLast(pos, size)) {
      fChunks.back().Used -= size;
      if (n) std::memmove(fChunks.back().Data + uint32_t(pos), bytes, n);
      fChunks.back().Used += n;
      return;
    }
    if (n == 0) return;
    pos = Reserve(n);
    std::memcpy(fChunks.back().Data + uint32_t(pos), bytes, n);
  }

  size_t Allocated() const {
    size_t total = fChunks.capacity() * sizeof(TChunk);
    for (const TChunk& c : fChunks) total += c.Size;
    return total;
  }

 private:
  struct TChunk {
    Byte* Data;
    size_t Size;
    size_t Used;
  };

  bool IsLast(uint64_t pos, uint32_t size) const {
    return !fChunks.empty() && (pos >> 32) == fChunks.size() - 1 && uint32_t(pos) + size == fChunks.back().Used;
  }

  // `n` bytes at the end of the last chunk, a new chunk when they do not
  // fit; their position.
  uint64_t Reserve(size_t n) {
    if (fChunks.empty() || fChunks.back().Size - fChunks.back().Used < n) {
      size_t size = fChunks.empty() ? kFirstChunk : std::min(fChunks.back().Size * 2, kLargestChunk);
      if (n > size) size = n + n / 8;
      if (fChunks.size() >= UINT32_MAX) throw EOutOfMemory(SOutOfMemory);
      fChunks.reserve(fChunks.size() + 1);
      fChunks.push_back(NewChunk(size));
    }
    TChunk& c = fChunks.back();
    const uint64_t pos = (uint64_t(fChunks.size() - 1) << 32) | c.Used;
    c.Used += n;
    return pos;
  }

  static TChunk NewChunk(size_t size) {
    Byte* data;
    if (size >= kLargestChunk) {
      data = static_cast<Byte*>(::operator new(size, kChunkAlign));
      rtl::AdviseLargePages(data, size, rtl::kLargePageSize);
    } else {
      data = static_cast<Byte*>(::operator new(size));
    }
    return {data, size, 0};
  }

  static void Free(const TChunk& c) {
    if (c.Size >= kLargestChunk)
      ::operator delete(c.Data, kChunkAlign);
    else
      ::operator delete(c.Data);
  }

  std::vector<TChunk> fChunks;
};

// ---------------------------------------------------------------------------
// Bank statement rows

TZtHBDBankStatementRow::TZtHBDBankStatementRow() = default;

TZtHBDBankStatementRow::~TZtHBDBankStatementRow() {
  if (FSlots & kOwnsStore) delete FStore;
}

TZtHBDStatementStore& TZtHBDBankStatementRow::Store() {
  if (!FStore) {
    FStore = new TZtHBDStatementStore();
    FSlots |= kOwnsStore;
  }
  return *FStore;
}

namespace {

// The entry of `slot` in the record, or null.
const Byte* FindEntry(const Byte* p, uint32_t size, int slot) {
  const Byte* const end = p + size;
  while (p < end) {
    if ((p[0] >> 2) == slot) return p;
    p += EntrySize(p);
  }
  return nullptr;
}

}  // namespace

String TZtHBDBankStatementRow::Text(int slot) const {
  if (!(FSlots & (1u << slot))) return String();
  const Byte* e = FindEntry(FStore->At(FRecord), FRecordSize, slot);
  if (!e) return String();
  const Byte kind = e[0] & 3;
  const Byte* p = e + 1;
  const uint64_t length = GetVarint(p);
  return TextOfEntry(p, uint32_t(length), kind);
}

namespace {

// The entry of a slot and a value, written by the caller into its room.
struct TEntry {
  Byte Head[12];
  size_t HeadSize = 0;
  const void* Data = nullptr;
  size_t DataSize = 0;
  size_t Size() const { return HeadSize + DataSize; }
  void WriteTo(Byte* p) const {
    std::memcpy(p, Head, HeadSize);
    if (DataSize) std::memcpy(p + HeadSize, Data, DataSize);
  }
};

}  // namespace

void TZtHBDBankStatementRow::SetText(int slot, StringView value) { SetText(slot, &value, 1); }

void TZtHBDBankStatementRow::SetText(int slot, const StringView* parts, size_t count) {
  TZtHBDStatementStore& store = Store();
  if (FSlots & (1u << slot)) Remove(slot);
  size_t length = 0;
  bool narrow = true, plain = true;
  for (size_t i = 0; i < count; ++i) {
    const TTextClass cls = Classify(parts[i].data(), parts[i].size());
    narrow = narrow && cls.Narrow;
    plain = plain && cls.Plain;
    length += parts[i].size();
  }
  if (length == 0) return;
  const Byte kind = plain ? kNarrowPlain : narrow ? kNarrow : kWide;
  Byte head[12];
  head[0] = Byte(slot << 2 | kind);
  const size_t headSize = 1 + PutVarint(head + 1, length);
  const size_t dataSize = length * (kind == kWide ? 2 : 1);
  Byte* p = store.Extend(FRecord, FRecordSize, headSize + dataSize);
  std::memcpy(p, head, headSize);
  p += headSize;
  for (size_t i = 0; i < count; ++i) {
    const StringView part = parts[i];
    if (kind == kWide) {
      if (!part.empty()) std::memcpy(p, part.data(), 2 * part.size());
      p += 2 * part.size();
    } else {
      NarrowCopy(p, part.data(), part.size());
      p += part.size();
    }
  }
  FRecordSize += uint32_t(headSize + dataSize);
  FSlots |= uint16_t(1u << slot);
}

void TZtHBDBankStatementRow::SetDescription(StringView first, StringView second) {
  if (second.empty()) return SetText(sDescription, first);
  if (first.empty()) return SetText(sDescription, second);
  const StringView parts[] = {first, u", ", second};
  SetText(sDescription, parts, std::size(parts));
}

void TZtHBDBankStatementRow::Remove(int slot) {
  TZtHBDStatementStore& store = *FStore;
  const Byte* record = store.At(FRecord);
  const Byte* old = FindEntry(record, FRecordSize, slot);
  const size_t at = size_t(old - record), n = EntrySize(old);
  std::vector<Byte> rest(record, record + FRecordSize);
  rest.erase(rest.begin() + std::ptrdiff_t(at), rest.begin() + std::ptrdiff_t(at + n));
  store.Rewrite(FRecord, FRecordSize, rest.data(), rest.size());
  FRecordSize = uint32_t(rest.size());
  FSlots &= uint16_t(~(1u << slot));
}

namespace {

template <class T>
T NumberOf(const TZtHBDStatementStore* store, uint64_t pos, uint32_t size, uint16_t slots, int slot) {
  T value{};
  if (!(slots & (1u << slot))) return value;
  if (const Byte* e = FindEntry(store->At(pos), size, slot)) std::memcpy(&value, e + 1, sizeof(T));
  return value;
}

}  // namespace

#define ZT_HBD_ROW_NUMBER(Type, Name, Slot)                                   \
  Type TZtHBDBankStatementRow::Name() const {                                \
    return NumberOf<Type>(FStore, FRecord, FRecordSize, FSlots, Slot);       \
  }                                                                          \
  void TZtHBDBankStatementRow::Set##Name(Type value) {                       \
    TZtHBDStatementStore& store = Store();                                   \
    if (FSlots & (1u << Slot)) {                                             \
      Byte* record = store.At(FRecord);                                      \
      const Byte* old = FindEntry(record, FRecordSize, Slot);                \
      std::memcpy(record + (old - record) + 1, &value, sizeof(Type));        \
      return;                                                                \
    }                                                                        \
    const Type zero{};                                                       \
    if (std::memcmp(&value, &zero, sizeof(Type)) == 0) return;               \
    Byte* p = store.Extend(FRecord, FRecordSize, 1 + sizeof(Type));          \
    p[0] = Byte(Slot << 2 | kNumber);                                        \
    std::memcpy(p + 1, &value, sizeof(Type));                                \
    FRecordSize += uint32_t(1 + sizeof(Type));                               \
    FSlots |= uint16_t(1u << Slot);                                          \
  }

ZT_HBD_ROW_NUMBER(double, LocalAmount, sLocalAmount)
ZT_HBD_ROW_NUMBER(double, TAmount, sTAmount)
ZT_HBD_ROW_NUMBER(Integer, ExternalNumber, sExternalNumber)
ZT_HBD_ROW_NUMBER(Integer, LegalSeqNumber, sLegalSeqNumber)
#undef ZT_HBD_ROW_NUMBER

#define ZT_HBD_ROW_TEXT(Name)                                                              \
  String TZtHBDBankStatementRow::Name() const { return Text(s##Name); }                    \
  void TZtHBDBankStatementRow::Set##Name(StringView value) { SetText(s##Name, value); }

ZT_HBD_ROW_TEXT(CurrencyCode)
ZT_HBD_ROW_TEXT(OwnBankAccount)
ZT_HBD_ROW_TEXT(CurrencyBankCode)
ZT_HBD_ROW_TEXT(ConstSymbolCode)
ZT_HBD_ROW_TEXT(BankAccount)
ZT_HBD_ROW_TEXT(Description)
ZT_HBD_ROW_TEXT(SpecSymbol)
ZT_HBD_ROW_TEXT(IBANCode)
ZT_HBD_ROW_TEXT(FirmName)
#undef ZT_HBD_ROW_TEXT

String TZtHBDBankStatementRow::VarSymbol() const { return Text(sVarSymbol); }

void TZtHBDBankStatementRow::SetVarSymbol(StringView value) {
  // Trimmed as Trim trims (characters up to the blank).
  size_t b = 0, e = value.size();
  while (b < e && value[b] <= u' ') ++b;
  while (e > b && value[e - 1] <= u' ') --e;
  // The leading zeros go with the blanks among them ("00 12" is 12, never
  // " 12").
  if (FTrimZeroes)
    while (b < e && (value[b] == u'0' || value[b] <= u' ')) ++b;
  SetText(sVarSymbol, value.substr(b, e - b));
}

// ---------------------------------------------------------------------------
// Bank statement

namespace {

// Blocks of rows grow from kFirstRows rows, doubling, to kRowBlock rows;
// all later blocks hold kRowBlock.
constexpr size_t kFirstRows = 16;
constexpr size_t kRowBlock = TZtHBDBankStatement::kRowBlock;
constexpr size_t kGrowingBlocks = std::bit_width(kRowBlock / kFirstRows);  // blocks 0 .. this-1 grow
constexpr size_t kGrowingRows = kFirstRows * ((size_t(1) << kGrowingBlocks) - 1);
static_assert(kFirstRows << (kGrowingBlocks - 1) == kRowBlock);

size_t BlockRows(size_t block) { return block < kGrowingBlocks ? kFirstRows << block : kRowBlock; }

// The block of a row and its place in it.
void Locate(size_t index, size_t& block, size_t& offset) {
  if (index < kGrowingRows) {
    block = size_t(std::bit_width(index / kFirstRows + 1)) - 1;
    offset = index - kFirstRows * ((size_t(1) << block) - 1);
  } else {
    block = kGrowingBlocks + (index - kGrowingRows) / kRowBlock;
    offset = (index - kGrowingRows) % kRowBlock;
  }
}

// Large blocks start on a large-page boundary (2 MB), so that all of a
// block, not only the large pages that happen to fit inside it, can be
// backed by large pages.
constexpr std::align_val_t kRowAlign{size_t(2) << 20};
static_assert(size_t(kRowAlign) % alignof(TZtHBDBankStatementRow) == 0);
static_assert(alignof(TZtHBDBankStatementRow) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

bool IsLargeBlock(size_t block) { return BlockRows(block) == kRowBlock; }

}  // namespace

TZtHBDBankStatement::TZtHBDBankStatement() : FStore(NewStore()) {}

TZtHBDBankStatement::TZtHBDBankStatement(std::shared_ptr<TZtHBDStatementStore> store) : FStore(std::move(store)) {
  ZT_ASSERT(FStore);
}

std::shared_ptr<TZtHBDStatementStore> TZtHBDBankStatement::NewStore() {
  return std::make_shared<TZtHBDStatementStore>();
}

TZtHBDBankStatement::~TZtHBDBankStatement() {
  for (size_t i = 0; i < FRowCount; ++i) GetRows(Integer(i))->~TZtHBDBankStatementRow();
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    if (IsLargeBlock(b))
      ::operator delete(FBlocks[b], kRowAlign);
    else
      ::operator delete(FBlocks[b]);
  }
}

TZtHBDBankStatementRow* TZtHBDBankStatement::GetRows(Integer index) const {
  ZT_ASSERT(index >= 0 && size_t(index) < FRowCount);
  size_t block, offset;
  Locate(size_t(index), block, offset);
  return &FBlocks[block][offset];
}

TZtHBDBankStatementRow* TZtHBDBankStatement::AddRow() {
  ZT_ASSERT(FRowCount < size_t(std::numeric_limits<Integer>::max()));
  size_t block, offset;
  Locate(FRowCount, block, offset);
  if (block == FBlocks.size()) {
    // The block list grows first, so that a failure leaves nothing behind.
    FBlocks.reserve(FBlocks.size() + 1);
    const size_t bytes = BlockRows(block) * sizeof(TZtHBDBankStatementRow);
    void* memory;
    if (IsLargeBlock(block)) {
      memory = ::operator new(bytes, kRowAlign);
      rtl::AdviseLargePages(memory, bytes, rtl::kLargePageSize);
    } else {
      memory = ::operator new(bytes);
    }
    FBlocks.push_back(static_cast<TZtHBDBankStatementRow*>(memory));
  }
  TZtHBDBankStatementRow* row = new (&FBlocks[block][offset]) TZtHBDBankStatementRow(FStore.get());
  ++FRowCount;
  return row;
}

void TZtHBDBankStatement::TakeRows(TZtHBDBankStatement& other) {
  if (&other == this || other.FRowCount == 0) return;
  const auto keep = [this](const std::shared_ptr<TZtHBDStatementStore>& store) {
    if (store != FStore && std::find(FTakenStores.begin(), FTakenStores.end(), store) == FTakenStores.end())
      FTakenStores.push_back(store);
  };
  keep(other.FStore);
  for (const std::shared_ptr<TZtHBDStatementStore>& store : other.FTakenStores) keep(store);
  for (size_t i = 0; i < other.FRowCount; ++i) {
    TZtHBDBankStatementRow& from = *other.GetRows(Integer(i));
    TZtHBDBankStatementRow& to = *AddRow();
    to.FStore = from.FStore;
    to.FRecord = from.FRecord;
    to.FRecordSize = from.FRecordSize;
    to.FSlots = from.FSlots;
    to.FTrimZeroes = from.FTrimZeroes;
    to.FCredit = from.FCredit;
    to.FAmount = from.FAmount;
    to.FDocDate = from.FDocDate;
  }
  // A row of a statement owns nothing: its record stays where it is.
  for (size_t i = 0; i < other.FRowCount; ++i) other.GetRows(Integer(i))->~TZtHBDBankStatementRow();
  other.FRowCount = 0;
}

size_t TZtHBDBankStatement::MemoryUsed() const {
  size_t total = FStore->Allocated() + FBlocks.capacity() * sizeof(void*);
  for (const std::shared_ptr<TZtHBDStatementStore>& store : FTakenStores) total += store->Allocated();
  for (size_t b = 0; b < FBlocks.size(); ++b) total += BlockRows(b) * sizeof(TZtHBDBankStatementRow);
  return total;
}

namespace {

// --- the texts of the statement's values -----------------------------------

// An amount in the pattern "#.##" with "." as decimal separator, into `out`
// (at least 24 characters); the length, or -1 when the value is left to the
// framework's formatter (values that are not a whole number of hundredths
// within 1e-7, or beyond 1e12, or rounding to 0 without being 0). Values
// that are such a number of hundredths give the text the formatter gives.
int FastAmount(double value, char* out) {
  if (value == 0) return 0;
  if (!(std::fabs(value) < 1e12)) return -1;
  const double hundredths = value * 100;
  // The nearest whole number (|hundredths| < 1e14 fits): where the value is
  // within 1e-7 of one, it is the one rounding to nearest gives; elsewhere
  // the text is left to the formatter either way.
  long long n = (long long)(hundredths + (hundredths < 0 ? -0.5 : 0.5));
  if (std::fabs(hundredths - double(n)) > 1e-7) return -1;
  if (n == 0) return -1;
  char* p = out;
  if (n < 0) {
    *p++ = '-';
    n = -n;
  }
  const long long units = n / 100;
  const int cents = int(n % 100);
  if (units != 0) p = std::to_chars(p, out + 24, units).ptr;
  if (cents != 0) {
    *p++ = '.';
    *p++ = char('0' + cents / 10);
    if (cents % 10 != 0) *p++ = char('0' + cents % 10);
  }
  return int(p - out);
}

String AmountText(double value) {
  char buf[24];
  const int n = FastAmount(value, buf);
  if (n >= 0) return String(buf, buf + n);
  return ZtFormatFloatWithSeparator(u"#.##", value, u'.', nullptr);
}

// "yyyymmdd"; the empty text for the date 0.
String DateText(TDateTime value) {
  return value == 0 ? String() : FormatDateTime(u"yyyymmdd", value);
}

// As DateText into `out` (at least 8 characters); the length, or -1 when the
// date is left to the platform's formatter (outside the years 1900-9999).
int FastDate(TDateTime value, char16_t* out) {
  if (value == 0) return 0;
  if (!(value >= 1 && value < 2958466)) return -1;
  Word y, m, d;
  if (const long long days = (long long)value; double(days) == value) {
    // A whole day (the statement's dates are): its civil date, counted in
    // eras of 400 years from 1 March 0000 (day 1 is 31 December 1899).
    const long long z = days + 693899;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = Word(doy - (153 * mp + 2) / 5 + 1);
    m = Word(mp < 10 ? mp + 3 : mp - 9);
    y = Word(yoe + era * 400 + (m <= 2 ? 1 : 0));
  } else {
    DecodeDate(value, y, m, d);
  }
  const unsigned v[] = {unsigned(y) / 1000, unsigned(y) / 100 % 10, unsigned(y) / 10 % 10,
                        unsigned(y) % 10,    unsigned(m) / 10,       unsigned(m) % 10,
                        unsigned(d) / 10,    unsigned(d) % 10};
  for (int i = 0; i < 8; ++i) out[i] = char16_t(u'0' + v[i]);
  return 8;
}

bool IsPlainXmlName(StringView name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const Char c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    if (!(letter || (i > 0 && other))) return false;
  }
  return true;
}

// --- the statement through the facade --------------------------------------

// The noncharacters U+FFFE and U+FFFF, which XML cannot hold either, become
// U+FFFD (as unpaired surrogates do on the way out).
void AddText(const IPtr<IZtXMLDOMDocument>& x, StringView name, StringView value) {
  String text = CFxString::RemoveXmlBannedChars(value);
  for (Char& c : text)
    if (c >= 0xFFFE) c = 0xFFFD;
  x->AddChildElementWithText(name, text);
}

void AddRowToFacade(const IPtr<IZtXMLDOMDocument>& x, const TZtHBDBankStatementRow& r) {
  x->CreateChildElement(u"Row");
  x->AddChildElementWithText(u"DocDate", DateText(r.DocDate()));
  x->AddChildElementWithText(u"Credit", r.Credit() ? u"A" : u"N");
  x->AddChildElementWithText(u"Amount", AmountText(r.Amount()));
  if (const String t = AmountText(r.TAmount()); !t.empty()) x->AddChildElementWithText(u"TAmount", t);
  if (const String t = AmountText(r.LocalAmount()); !t.empty())
    x->AddChildElementWithText(u"LocalAmount", t);
  AddText(x, u"CurrencyCode", r.CurrencyCode());
  AddText(x, u"CurrencyBankCode", r.CurrencyBankCode());
  AddText(x, u"VarSymbol", r.VarSymbol());
  if (const String own = r.OwnBankAccount(); !own.empty()) AddText(x, u"OwnBankAccount", own);
  AddText(x, u"BankAccount", r.BankAccount());
  AddText(x, u"SpecSymbol", r.SpecSymbol());
  AddText(x, u"ConstSymbolCode", r.ConstSymbolCode());
  AddText(x, u"Description", r.Description());
  x->AddChildElementWithText(u"ExternalNumber", IntToStr(r.ExternalNumber()));
  x->AddChildElementWithText(u"LegalSeqNumber", IntToStr(r.LegalSeqNumber()));
  AddText(x, u"IBANCode", r.IBANCode());
  AddText(x, u"FirmName", r.FirmName());
  x->OpenParent();
}

// --- the statement as UTF-16 text ------------------------------------------
//
// The document is produced by one routine (WriteDocument, WriteRow) over
// three kinds of sink, so that counting and writing can never disagree:
//  - TCounter counts code units;
//  - TDirect writes into memory known to be large enough (a row's room is
//    checked before it is written) and aligned for UTF-16;
//  - TWindow writes the bytes of a window of the document: what comes
//    before it is skipped, what comes after it dropped. It ends a row's
//    writing once the window is full, and keeps the last point of the row
//    at or before the window's end that writing can resume from (Mark), so
//    that the next window need not write the row again from its start.
// Text values go through what the facade does to them on the way: the
// characters XML may not hold are dropped, unpaired surrogates and the
// noncharacters U+FFFE and U+FFFF become U+FFFD, and "&", "<", ">" and CR
// are escaped as the serialiser escapes them.

// A point inside a row that its writing can resume from: the index of a
// text in the row's order (kStatementTexts below), how many of its characters are
// written, and a high surrogate among them still waiting for its partner.
struct TRowPoint {
  int Part = -1;  // -1: the row's start
  uint32_t Written = 0;
  Char High = 0;
};

class TCounter {
 public:
  static constexpr bool kResumable = false;
  Int64 Units() const { return fUnits; }
  void Raw(const char16_t*, size_t n) { fUnits += Int64(n); }
  void Narrow(const Byte*, size_t n) { fUnits += Int64(n); }
  void Ascii(const char*, size_t n) { fUnits += Int64(n); }
  void Put(Char) { ++fUnits; }
  bool Full() const { return false; }
  void Mark(const TRowPoint&) {}

 private:
  Int64 fUnits = 0;
};

// The characters (all below U+0100) as little-endian UTF-16 at `out`, at
// any alignment.
void WidenTo(Byte* out, const Byte* s, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(v, zero));
  }
  if (i + 8 <= n) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(v, zero));
    i += 8;
  }
#endif
  for (; i < n; ++i) {
    out[2 * i] = s[i];
    out[2 * i + 1] = 0;
  }
}

class TDirect {
 public:
  static constexpr bool kResumable = false;
  explicit TDirect(char16_t* p) : fP(p) {}
  char16_t* Position() const { return fP; }
  void Raw(const char16_t* s, size_t n) {
    std::memcpy(fP, s, 2 * n);
    fP += n;
  }
  void Narrow(const Byte* s, size_t n) {
    WidenTo(reinterpret_cast<Byte*>(fP), s, n);
    fP += n;
  }
  void Ascii(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) fP[i] = char16_t(Byte(s[i]));
    fP += n;
  }
  void Put(Char c) { *fP++ = c; }
  bool Full() const { return false; }
  void Mark(const TRowPoint&) {}

 private:
  char16_t* fP;
};

// The bytes of the document from byte `from` on, at most `size` of them,
// written into `out`; `position` is the document byte the next unit starts at.
class TWindow {
 public:
  static constexpr bool kResumable = true;
  TWindow(Int64 position, Int64 from, Byte* out, size_t size)
      : fPos(position), fFrom(from), fEnd(from + Int64(size)), fOut(out) {}
  Int64 Position() const { return fPos; }
  // Every byte of the window is written.
  bool Full() const { return fPos >= fEnd; }
  // The point the writing stands at, kept while it lies at or before the
  // window's end.
  void Mark(const TRowPoint& point) {
    if (fPos > fEnd) return;
    fPoint = point;
    fPointAt = fPos;
  }
  // The last point kept (Part -1: none) and its document byte.
  const TRowPoint& Point() const { return fPoint; }
  Int64 PointAt() const { return fPointAt; }

  void Raw(const char16_t* s, size_t n) {
    const Int64 bytes = 2 * Int64(n);
    if (fPos >= fFrom && fPos + bytes <= fEnd) {
      std::memcpy(fOut + (fPos - fFrom), s, size_t(bytes));
      fPos += bytes;
      return;
    }
    if (fPos + bytes <= fFrom || fPos >= fEnd) {
      fPos += bytes;
      return;
    }
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Narrow(const Byte* s, size_t n) {
    const Int64 bytes = 2 * Int64(n);
    if (fPos >= fFrom && fPos + bytes <= fEnd) {
      WidenTo(fOut + (fPos - fFrom), s, n);
      fPos += bytes;
      return;
    }
    if (fPos + bytes <= fFrom || fPos >= fEnd) {
      fPos += bytes;
      return;
    }
    for (size_t i = 0; i < n; ++i) Put(Char(s[i]));
  }
  void Ascii(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(Char(Byte(s[i])));
  }
  void Put(Char c) {
    if (fPos >= fFrom && fPos + 2 <= fEnd) {
      Byte* const p = fOut + (fPos - fFrom);
      p[0] = Byte(c & 0xFF);
      p[1] = Byte(c >> 8);
      fPos += 2;
      return;
    }
    const Byte bytes[2] = {Byte(c & 0xFF), Byte(c >> 8)};
    for (int k = 0; k < 2; ++k, ++fPos)
      if (fPos >= fFrom && fPos < fEnd) fOut[fPos - fFrom] = bytes[k];
  }

 private:
  Int64 fPos;
  Int64 fFrom;
  Int64 fEnd;
  Byte* fOut;
  TRowPoint fPoint;
  Int64 fPointAt = -1;
};

template <class S, size_t N>
void Lit(S& s, const char16_t (&text)[N]) {
  s.Raw(text, N - 1);
}

// A text value, escaped and mended as the facade writes it, in pieces:
// `high` carries a high surrogate still waiting for its partner from one
// piece to the next; the caller ends the text with EndText.
template <class S>
void TextPiece(S& s, const Char* t, size_t n, Char& high) {
  for (size_t i = 0; i < n; ++i) {
    const Char c = t[i];
    if (BannedInXml(c)) continue;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (high) s.Put(0xFFFD);
      high = c;
      continue;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
      if (high) {
        s.Put(high);
        s.Put(c);
        high = 0;
      } else {
        s.Put(0xFFFD);
      }
      continue;
    }
    if (high) {
      s.Put(0xFFFD);
      high = 0;
    }
    switch (c) {
      case u'&': Lit(s, u"&amp;"); break;
      case u'<': Lit(s, u"&lt;"); break;
      case u'>': Lit(s, u"&gt;"); break;
      case u'\r': Lit(s, u"&#13;"); break;
      default: s.Put(c >= 0xFFFE ? Char(0xFFFD) : c); break;
    }
  }
}

template <class S>
void EndText(S& s, Char high) {
  if (high) s.Put(0xFFFD);
}

template <class S>
void Text(S& s, StringView t) {
  Char high = 0;
  TextPiece(s, t.data(), t.size(), high);
  EndText(s, high);
}

// Characters of a text written between two points that a window's writing
// can resume from (at most 5 code units each).
constexpr uint32_t kTextStep = 256;

// Stored characters of the narrow kind that needs escapes.
template <class S>
void NarrowEscaped(S& s, const Byte* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const Char c = p[i];
    if (BannedInXml(c)) continue;
    switch (c) {
      case u'&': Lit(s, u"&amp;"); break;
      case u'<': Lit(s, u"&lt;"); break;
      case u'>': Lit(s, u"&gt;"); break;
      case u'\r': Lit(s, u"&#13;"); break;
      default: s.Put(c); break;
    }
  }
}

// Stored UTF-16 units, copied out piece by piece: they need not be aligned.
template <class S>
void WideUnits(S& s, const Byte* p, uint32_t n, Char& high) {
  Char buf[256];
  for (uint32_t done = 0; done < n;) {
    const uint32_t k = std::min<uint32_t>(n - done, 256);
    std::memcpy(buf, p + 2 * size_t(done), 2 * size_t(k));
    TextPiece(s, buf, k, high);
    done += k;
  }
}

// A stored text value, from `at` on (its Written characters are written
// already). A resumable sink is told the point before every kTextStep
// characters, and once it is full the text is left there: False.
template <class S>
bool StoredText(S& s, const TRowView& v, int slot, TRowPoint at) {
  const uint32_t n = v.Length[slot];
  const Byte* const p = v.Text[slot];
  const Byte kind = n != 0 ? v.Kind[slot] : Byte(kNarrowPlain);
  uint32_t done = at.Written;
  Char high = at.High;
  while (done < n) {
    uint32_t k = n - done;
    if constexpr (S::kResumable) {
      at.Written = done;
      at.High = high;
      s.Mark(at);
      if (s.Full()) return false;
      k = std::min(k, kTextStep);
    }
    switch (kind) {
      case kNarrowPlain: s.Narrow(p + done, k); break;
      case kNarrow: NarrowEscaped(s, p + done, k); break;
      default: WideUnits(s, p + 2 * size_t(done), k, high); break;
    }
    done += k;
  }
  EndText(s, high);
  return true;
}

template <class S, size_t N>
void Open(S& s, const char16_t (&name)[N]) {
  s.Put(u'<');
  Lit(s, name);
  s.Put(u'>');
}
template <class S, size_t N>
void Close(S& s, const char16_t (&name)[N]) {
  Lit(s, u"</");
  Lit(s, name);
  s.Put(u'>');
}
template <class S, size_t N>
void AmountElement(S& s, const char16_t (&name)[N], const TAmountText& amount, bool optional) {
  const double value = amount.Value;
  if (const int n = amount.Length; n >= 0) {
    if (optional && n == 0) return;
    Open(s, name);
    s.Ascii(amount.Text, size_t(n));
    Close(s, name);
    return;
  }
  const String t = ZtFormatFloatWithSeparator(u"#.##", value, u'.', nullptr);
  if (optional && t.empty()) return;
  Open(s, name);
  s.Raw(t.data(), t.size());
  Close(s, name);
}
template <class S, size_t N>
void IntegerElement(S& s, const char16_t (&name)[N], Integer value) {
  char buf[16];
  const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  Open(s, name);
  s.Ascii(buf, size_t(end - buf));
  Close(s, name);
}

// The date texts of the rows, the last one kept (a statement's rows share
// few dates, often in runs).
class TDateTexts {
 public:
  template <class S>
  void Write(S& s, TDateTime value) {
    if constexpr (std::is_same_v<S, TCounter>) {
      // Counting needs the length only: FastDate's dates are 8 units.
      if (value == 0) return;
      if (value >= 1 && value < 2958466) return s.Raw(fText, 8);
    }
    if (value != fDate || fLength < 0) {
      fLength = FastDate(value, fText);
      fDate = value;
    }
    if (fLength >= 0) {
      s.Raw(fText, size_t(fLength));
    } else {
      const String t = DateText(value);
      s.Raw(t.data(), t.size());
    }
  }

 private:
  TDateTime fDate = 0;
  int fLength = 0;
  char16_t fText[8];
};

// The text elements of a row in the document's order.
struct TStatementText {
  constexpr TStatementText(const char16_t* name, int slot)
      : Name(name), Length(std::char_traits<char16_t>::length(name)), Slot(slot) {}
  const char16_t* Name;
  size_t Length;
  int Slot;
};
constexpr TStatementText kStatementTexts[] = {
    {u"CurrencyCode", sCurrencyCode}, {u"CurrencyBankCode", sCurrencyBankCode},
    {u"VarSymbol", sVarSymbol},       {u"OwnBankAccount", sOwnBankAccount},
    {u"BankAccount", sBankAccount},   {u"SpecSymbol", sSpecSymbol},
    {u"ConstSymbolCode", sConstSymbolCode}, {u"Description", sDescription},
    {u"IBANCode", sIBANCode},         {u"FirmName", sFirmName},
};
constexpr int kRowParts = int(std::size(kStatementTexts));

// The tags of the text element `I` ("<Name>" and "</Name>"), made when
// compiled, so that writing them copies a known number of units.
template <size_t I>
struct TTextTags {
  static constexpr size_t kLength = kStatementTexts[I].Length;
  static constexpr std::array<char16_t, kLength + 2> kOpen = [] {
    std::array<char16_t, kLength + 2> a{};
    a[0] = u'<';
    for (size_t i = 0; i < kLength; ++i) a[i + 1] = kStatementTexts[I].Name[i];
    a[kLength + 1] = u'>';
    return a;
  }();
  static constexpr std::array<char16_t, kLength + 3> kClose = [] {
    std::array<char16_t, kLength + 3> a{};
    a[0] = u'<';
    a[1] = u'/';
    for (size_t i = 0; i < kLength; ++i) a[i + 2] = kStatementTexts[I].Name[i];
    a[kLength + 2] = u'>';
    return a;
  }();
};

// The text element `I` of a row: nothing when `from` lies in a later one,
// its text from `from` on when `from` lies in it (the element is open),
// else the whole element. False once a resumable sink is full.
template <size_t I, class S>
bool WriteTextElement(S& s, const TRowView& v, const TRowPoint& from) {
  constexpr int part = int(I);
  constexpr int slot = kStatementTexts[I].Slot;
  if (from.Part > part) return true;
  TRowPoint at = from;
  if (from.Part < part) {
    if constexpr (S::kResumable)
      if (s.Full()) return false;
    // The own account is left out when empty.
    if constexpr (slot == sOwnBankAccount)
      if (v.Length[sOwnBankAccount] == 0) return true;
    if constexpr (slot == sIBANCode) {
      IntegerElement(s, u"ExternalNumber", v.ExternalNumber);
      IntegerElement(s, u"LegalSeqNumber", v.LegalSeqNumber);
    }
    s.Raw(TTextTags<I>::kOpen.data(), TTextTags<I>::kOpen.size());
    at = TRowPoint{part, 0, 0};
  }
  if (!StoredText(s, v, slot, at)) return false;
  s.Raw(TTextTags<I>::kClose.data(), TTextTags<I>::kClose.size());
  return true;
}

template <class S, size_t... I>
bool WriteTextElements(S& s, const TRowView& v, const TRowPoint& from, std::index_sequence<I...>) {
  return (WriteTextElement<I>(s, v, from) && ...);
}

// A row, from its start or from a point `from` inside it. A resumable sink
// is told the points that writing can resume from (StoredText), and once it
// is full the row is left there: False.
template <class S>
bool WriteRow(S& s, const TZtHBDBankStatementRow& r, const TRowView& v, TDateTexts& dates, TRowPoint from = {}) {
  if (from.Part < 0) {
    Lit(s, u"<Row><DocDate>");
    dates.Write(s, r.DocDate());
    if (r.Credit())
      Lit(s, u"</DocDate><Credit>A</Credit>");
    else
      Lit(s, u"</DocDate><Credit>N</Credit>");
    AmountElement(s, u"Amount", v.Amounts[0], false);
    AmountElement(s, u"TAmount", v.Amounts[1], true);
    AmountElement(s, u"LocalAmount", v.Amounts[2], true);
  }
  if (!WriteTextElements(s, v, from, std::make_index_sequence<size_t(kRowParts)>())) return false;
  Lit(s, u"</Row>");
  return true;
}

// More code units than WriteRow can give for a row whose amounts and date
// take the fast paths: the markup (about 450 units), 5 units a stored
// character (an escape), 24 an amount, 11 an integer and 8 the date.
constexpr size_t kRowMarkupUnits = 1024;
size_t RowUnitsBound(const TRowView& v) {
  size_t n = kRowMarkupUnits + 3 * 24 + 2 * 11 + 8;
  for (int slot = 0; slot < kTextSlots; ++slot) n += size_t(v.Length[slot]) * (v.Kind[slot] == kNarrowPlain ? 1 : 5);
  return n;
}

// Whether the row's amounts and date are all written by the fast paths
// (the bound above holds only then).
bool FastPathsOnly(const TZtHBDBankStatementRow& r, const TRowView& v) {
  const TDateTime d = r.DocDate();
  return v.Amounts[0].Length >= 0 && v.Amounts[1].Length >= 0 && v.Amounts[2].Length >= 0 &&
         (d == 0 || (d >= 1 && d < 2958466));
}

template <class S>
void WriteHead(S& s, StringView rootName, const TZtHBDBankStatement& st) {
  Lit(s, u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><");
  s.Raw(rootName.data(), rootName.size());
  s.Put(u'>');
  if (!CFxDate::IsNullDate(st.DocDate())) {
    Open(s, u"DocDate");
    const String d = DateText(st.DocDate());
    s.Raw(d.data(), d.size());
    Close(s, u"DocDate");
  }
  if (st.ExternalNumber() != u"-1") {
    Open(s, u"ExternalNumber");
    Text(s, st.ExternalNumber());
    Close(s, u"ExternalNumber");
  }
  if (st.RowCount() == 0)
    Lit(s, u"<Rows/>");
  else
    Lit(s, u"<Rows>");
}

template <class S>
void WriteTail(S& s, StringView rootName, const TZtHBDBankStatement& st) {
  if (st.RowCount() != 0) Lit(s, u"</Rows>");
  Lit(s, u"</");
  s.Raw(rootName.data(), rootName.size());
  s.Put(u'>');
}

}  // namespace

void TZtHBDBankStatement::SaveToXML(const IPtr<IZtXMLDOMDocument>& xml) const {
  ZT_ASSERT(xml);
  IPtr<IZtXMLDOMDocument> x = xml->Clone();
  if (!CFxDate::IsNullDate(FDocDate)) x->AddChildElementWithText(u"DocDate", DateText(FDocDate));
  if (FExternalNumber != u"-1") AddText(x, u"ExternalNumber", FExternalNumber);
  x->CreateChildElement(u"Rows");
  for (Integer i = 0; i < RowCount(); ++i) AddRowToFacade(x, *GetRows(i));
}

namespace {

// A statement of this many rows and more is counted on several threads,
// at most this many.
constexpr size_t kRowsAThread = size_t(1) << 16;
constexpr size_t kCountingThreads = 8;

}  // namespace

// Reads a row's record for the writers.
class TZtHBDStatementRows {
 public:
  static void View(const TZtHBDBankStatementRow& r, TRowView& v) {
    ParseRecord(r.FRecordSize ? r.FStore->At(r.FRecord) : nullptr, r.FRecordSize, v);
    v.Amounts[0].Set(r.Amount());
    v.Amounts[1].Set(v.TAmount);
    v.Amounts[2].Set(v.LocalAmount);
  }
};

Int64 TZtHBDBankStatement::Utf16XMLSize(StringView rootName) const {
  ZT_ASSERT(IsPlainXmlName(rootName));
  TCounter counter;
  WriteHead(counter, rootName, *this);
  WriteTail(counter, rootName, *this);
  // The rows [first, last) counted.
  const auto rows = [this](size_t first, size_t last) {
    TCounter units;
    TRowView v;
    TDateTexts dates;
    for (size_t i = first; i < last; ++i) {
      const TZtHBDBankStatementRow& r = *GetRows(Integer(i));
      TZtHBDStatementRows::View(r, v);
      WriteRow(units, r, v, dates);
    }
    return units.Units();
  };
  // A large statement is counted in parts on several threads, each part a
  // sum of its own; the parts only read the rows.
  const size_t threads = std::min<size_t>({kCountingThreads, FRowCount / kRowsAThread, rtl::HelperThreadLimit()});
  if (threads < 2) return 2 + 2 * (counter.Units() + rows(0, FRowCount));
  std::vector<Int64> parts(threads, 0);
  std::vector<std::exception_ptr> failures(threads);
  {
    std::vector<std::thread> started;
    const auto part = [&](size_t k) {
      try {
        parts[k] = Int64(rows(FRowCount * k / threads, FRowCount * (k + 1) / threads));
      } catch (...) {
        failures[k] = std::current_exception();
      }
    };
    for (size_t k = 1; k < threads; ++k) {
      try {
        started.emplace_back(part, k);
      } catch (const std::system_error&) {
        part(k);  // no thread for it: counted here
      }
    }
    part(0);
    for (std::thread& t : started) t.join();
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  Int64 units = Int64(counter.Units());
  for (const Int64 n : parts) units += n;
  return 2 + 2 * units;
}

void TZtHBDBankStatement::SaveToUtf16Bytes(StringView rootName, TBytes& bytes) const {
  const Int64 size = Utf16XMLSize(rootName);
  bytes.clear();
  bytes.shrink_to_fit();
  try {
    bytes.reserve(size_t(size));
    rtl::AdviseLargePages(bytes.data(), size_t(size), rtl::kLargePageSize);
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  WriteUtf16Bytes(rootName, bytes.data(), bytes.size());
}

void TZtHBDBankStatement::WriteUtf16Bytes(StringView rootName, Byte* out, size_t size) const {
  TZtHBDStatementCursor cursor;
  WriteUtf16Window(rootName, 0, out, size, cursor);
}

size_t TZtHBDBankStatement::WriteUtf16Window(StringView rootName, Int64 offset, Byte* out, size_t size,
                                             TZtHBDStatementCursor& cursor) const {
  ZT_ASSERT(IsPlainXmlName(rootName));
  if (out == nullptr || size == 0 || offset < 0) return 0;
  const Int64 end = offset + Int64(size);
  // The byte-order mark and the head.
  TCounter headUnits;
  WriteHead(headUnits, rootName, *this);
  const Int64 headEnd = 2 + 2 * headUnits.Units();
  const auto toRow = [&cursor](size_t row, Int64 start) {
    cursor = TZtHBDStatementCursor();
    cursor.Row = row;
    cursor.RowStart = start;
  };
  if (offset < headEnd) {
    TWindow head(0, offset, out, size);
    head.Put(u'\xFEFF');
    WriteHead(head, rootName, *this);
    toRow(0, headEnd);
  } else if (cursor.RowStart < headEnd || cursor.RowStart > offset || cursor.Row > FRowCount) {
    // No cursor at or before the window: from the first row.
    toRow(0, headEnd);
  }
  // The rows wholly before the window are counted, not written; a row's
  // end, once counted, stays in the cursor.
  TRowView v;
  TDateTexts dates;
  while (cursor.Row < FRowCount) {
    if (cursor.RowEnd < 0) {
      const TZtHBDBankStatementRow& r = *GetRows(Integer(cursor.Row));
      TZtHBDStatementRows::View(r, v);
      TCounter units;
      WriteRow(units, r, v, dates);
      cursor.RowEnd = cursor.RowStart + 2 * units.Units();
    }
    if (cursor.RowEnd > offset) break;
    toRow(cursor.Row + 1, cursor.RowEnd);
  }
  // The rows in the window: those that fit whole straight into it, the
  // ones at its edges through the window's clipping; a row the last window
  // ended in goes on from the point it left, when that lies at or before
  // this window.
  Int64 pos = cursor.RowStart;
  while (cursor.Row < FRowCount && pos < end) {
    const TZtHBDBankStatementRow& r = *GetRows(Integer(cursor.Row));
    TZtHBDStatementRows::View(r, v);
    Byte* const at = out + (pos - offset);
    if (pos >= offset && (reinterpret_cast<uintptr_t>(at) & 1) == 0 && (end - pos) / 2 >= Int64(RowUnitsBound(v)) &&
        FastPathsOnly(r, v)) {
      TDirect direct(reinterpret_cast<char16_t*>(at));
      WriteRow(direct, r, v, dates);
      pos += reinterpret_cast<Byte*>(direct.Position()) - at;
    } else {
      const bool resume = cursor.Part >= 0 && cursor.PartStart <= offset;
      TWindow window(resume ? cursor.PartStart : pos, offset, out, size);
      const bool whole =
          WriteRow(window, r, v, dates, resume ? TRowPoint{cursor.Part, cursor.Written, cursor.High} : TRowPoint{});
      if (!whole || window.Position() > end) {
        // The window ends inside the row: the next one goes on from the
        // last point at or before its end.
        if (whole) cursor.RowEnd = window.Position();
        if (window.Point().Part >= 0) {
          cursor.Part = window.Point().Part;
          cursor.Written = window.Point().Written;
          cursor.High = window.Point().High;
          cursor.PartStart = window.PointAt();
        }
        return size;
      }
      pos = window.Position();
    }
    toRow(cursor.Row + 1, pos);
  }
  if (cursor.Row >= FRowCount && pos < end) {
    TWindow tail(pos, offset, out, size);
    WriteTail(tail, rootName, *this);
    return size_t(std::max<Int64>(0, std::min(tail.Position(), end) - offset));
  }
  return size;
}

}  // namespace zt
