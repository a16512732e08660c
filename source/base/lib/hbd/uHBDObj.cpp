// The bank-neutral payment-order and bank-statement model: reading the
// host's payment-order XML and writing the statement XML, through the XML
// facade or directly as the bytes the facade would save.
#include "base/lib/hbd/uHBDObj.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

// An integer read from the document as the ordinal of a one-byte
// enumeration. A number outside the enumeration is kept as an ordinal no
// enumerator has (255), so that it never passes for a valid one.
template <class E>
E OrdinalOf(Integer value, Integer count) {
  return E(value >= 0 && value < count ? Byte(value) : Byte(255));
}

// Reads "UserFields" below the current element of `xml`: each child element
// adds a string member named after it, with the text of the first child of
// that name. Children that are not elements (comments, text) are skipped.
void LoadUserFields(const IPtr<IZtXMLDOMDocument>& xml, TZtParameters* fields) {
  IPtr<IZtXMLDOMDocument> c = xml->Clone();
  if (!c->OpenElement(u"UserFields")) return;
  const Integer count = c->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZtXMLDOMDocument> child = c->Clone();
    if (!child->OpenElement(i) || child->GetElementType() != xeSubElement) continue;
    const String name = child->GetElementName();
    fields->New<TZtStringParameter>(name)->SetAsString(c->ReadAsString(name, u""));
  }
}

constexpr TDateTime kNullDate = 0;

constexpr char16_t SZtHBDBadAmount[] = u"Suma \"%s\" na riadku %d platobného príkazu nie je číslo.";
constexpr char16_t SZtHBDBadDate[] = u"Hodnota \"%s\" prvku %s nie je dátum v tvare RRRRMMDD.";
constexpr char16_t SZtHBDBadRowDate[] =
    u"Hodnota \"%s\" prvku %s na riadku %d platobného príkazu nie je dátum v tvare RRRRMMDD.";

// The amount of the element "Amount" as the facade reads it ("." as
// decimal separator, else the process's one); a missing or blank element
// gives 0. Any other text that is not a finite number raises.
double ReadAmount(const IPtr<IZtXMLDOMDocument>& xml, Integer row) {
  const String text = xml->ReadAsString(u"Amount", u"");
  if (ZRLString::IsBlank(text)) return 0;
  TFormatSettings dot = FormatSettings;
  dot.DecimalSeparator = u'.';
  double value = 0;
  if (TryStrToFloat(text, value, dot) || TryStrToFloat(text, value, FormatSettings)) return value;
  throw EConvertError(Format(SZtHBDBadAmount, {text, row}));
}

// The date of the element as "yyyymmdd"; a missing or blank element gives
// the null date, any other text that is no such date raises (`row` 0: a
// date of the order itself).
TDateTime ReadDate(const IPtr<IZtXMLDOMDocument>& xml, const char16_t* name, Integer row) {
  const String text = xml->ReadAsString(name, u"");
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
  if (row > 0) throw EConvertError(Format(SZtHBDBadRowDate, {text, name, row}));
  throw EConvertError(Format(SZtHBDBadDate, {text, name}));
}

}  // namespace

// ---------------------------------------------------------------------------
// Payment order

TZtHBDPaymentOrderRow::TZtHBDPaymentOrderRow(TZtHBDPaymentOrder* owner) : FOwner(owner) {
  ZT_ASSERT(owner != nullptr);
  FTargetBankAddress = std::make_unique<TZtHBDAddress>();
  FTargetCompanyAddress = std::make_unique<TZtHBDAddress>();
  FTargetBankAccount = std::make_unique<TZtHBDBankAccount>();
  FUserFields.reset(NewObject<TZtParameters>());
}

TZtHBDPaymentOrderRow::~TZtHBDPaymentOrderRow() {
  FUserFields.reset();
  FTargetBankAccount.reset();
  FTargetCompanyAddress.reset();
  FTargetBankAddress.reset();
}

void TZtHBDPaymentOrderRow::LoadFromXML(const IPtr<IZtXMLDOMDocument>& xml) {
  ZT_ASSERT(xml);
  IPtr<IZtXMLDOMDocument> x = xml->Clone();
  SetPosition(x->ReadAsInteger(u"Position", 0));
  SetDescription(x->ReadAsString(u"Description", u""));
  const Integer rowNumber = FOwner->RowCount();
  SetAmount(ReadAmount(x, rowNumber));
  SetCurrencyCode(x->ReadAsString(u"CurrencyCode", u""));
  SetCountryCode(x->ReadAsString(u"CountryCode", u""));
  SetForeignIssue(OrdinalOf<TZtHBDForeignIssue>(x->ReadAsInteger(u"ForeignIssue", 0), 3));
  SetUrgent(OrdinalOf<TZtHBDPaymentOrderType>(x->ReadAsInteger(u"Urgent", 0), 2));
  SetVarSymbol(x->ReadAsString(u"VarSymbol", u""));
  SetConstSymbolCode(x->ReadAsString(u"ConstSymbolCode", u""));
  SetSpecSymbol(x->ReadAsString(u"SpecSymbol", u""));

  TZtHBDBankAccount* target = TargetBankAccount();
  target->SetBankAccount(x->ReadAsString(u"TargetBankAccount", u""));
  target->SetName(x->ReadAsString(u"TargetBankName", u""));
  target->SetSwiftCode(x->ReadAsString(u"SwiftCode", u""));
  target->SetBankCountryCode(x->ReadAsString(u"TargetBankCountryCode", CountryCode()));

  SetDueDate(ReadDate(x, u"DueDate", rowNumber));

  if (ZtIBANCheckPasses(target->BankAccount()))
    target->SetIBANCode(target->BankAccount());
  else
    target->SetIBANCode(ZtAccountToIBAN(target->BankAccount(), target->BankCountryCode()));

  TZtHBDAddress* bank = TargetBankAddress();
  bank->SetStreet(x->ReadAsString(u"TargetBankStreet", u""));
  bank->SetCity(x->ReadAsString(u"TargetBankCity", u""));
  bank->SetPostCode(x->ReadAsString(u"TargetBankPostCode", u""));
  bank->SetCountry(x->ReadAsString(u"TargetBankCountry", u""));

  {
    IPtr<IZtXMLDOMDocument> company = x->Clone();
    if (company->OpenElement(u"TargetCompany")) {
      TZtHBDAddress* address = TargetCompanyAddress();
      SetTargetCompanyName(company->ReadAsString(u"Name", u""));
      address->SetStreet(company->ReadAsString(u"Street", u""));
      address->SetCity(company->ReadAsString(u"City", u""));
      address->SetPostCode(company->ReadAsString(u"PostCode", u""));
      address->SetCountry(company->ReadAsString(u"Country", u""));
    }
  }

  SetPDocumentsDisplayNames(x->ReadAsString(u"PDocumentsDisplayNames", u""));
  SetIsSEPAPayment(x->ReadAsBoolean(u"SEPAPayment", false));
  SetPaymentType(OrdinalOf<TZtPaymentOrderType>(x->ReadAsInteger(u"PaymentType", 0), 3));
  LoadUserFields(x, UserFields());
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
  FRows.clear();
}

TZtHBDPaymentOrderRow* TZtHBDPaymentOrder::GetRows(Integer index) const {
  ZT_ASSERT(index >= 0 && size_t(index) < FRows.size());
  return FRows[size_t(index)].get();
}

TZtHBDPaymentOrderRow* TZtHBDPaymentOrder::AddRow() {
  FRows.push_back(std::make_unique<TZtHBDPaymentOrderRow>(this));
  return FRows.back().get();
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
  SetCompanyName(x->ReadAsString(u"CompanyName", u""));
  SetDueDate(ReadDate(x, u"DueDate", 0));
  SetSentDate(ReadDate(x, u"SentDate", 0));
  SetDocDate(ReadDate(x, u"DocDate", 0));
  SetOrdNumber(x->ReadAsInteger(u"OrdNumber", 0));
  SetLocalCurrencyCode(x->ReadAsString(u"LocalCurrencyCode", u""));
  SetLocalCurrencyBankCode(x->ReadAsString(u"LocalCurrencyBankCode", u""));
  SetLocalCountryCode(x->ReadAsString(u"LocalCountryCode", u""));

  {
    IPtr<IZtXMLDOMDocument> c = x->Clone();
    if (c->OpenElement(u"BankAccount")) {
      TZtHBDBankAccount* a = BankAccount();
      a->SetName(c->ReadAsString(u"Name", u""));
      a->SetBankAccount(c->ReadAsString(u"BankAccount", u""));
      a->SetSpecSymbol(c->ReadAsString(u"SpecSymbol", u""));
      a->SetCurrencyCode(c->ReadAsString(u"CurrencyCode", u""));
      a->SetCurrencyBankCode(c->ReadAsString(u"CurrencyBankCode", u""));
      a->SetSwiftCode(c->ReadAsString(u"SwiftCode", u""));
      a->SetIBANCode(c->ReadAsString(u"IBANCode", u""));
      a->SetBankCountryCode(c->ReadAsString(u"BankCountryCode", LocalCountryCode()));
    }
  }
  {
    IPtr<IZtXMLDOMDocument> c = x->Clone();
    if (c->OpenElement(u"CompanyAddress")) {
      TZtHBDAddress* a = CompanyAddress();
      a->SetStreet(c->ReadAsString(u"Street", u""));
      a->SetCity(c->ReadAsString(u"City", u""));
      a->SetCountry(c->ReadAsString(u"Country", u""));
      a->SetPostCode(c->ReadAsString(u"PostCode", u""));
      a->SetOrgIdentNumber(c->ReadAsString(u"OrgIdentNumber", u""));
      a->SetVATIdentNumber(c->ReadAsString(u"VATIdentNumber", u""));
    }
  }
  LoadUserFields(x, UserFields());

  IPtr<IZtXMLDOMDocument> rows = x->Clone();
  if (!rows->OpenElement(u"Rows") || !rows->HasSubElements()) return;
  rows->OpenFirstChild();
  do {
    // Any element below "Rows" is a row, whatever its name; comments and
    // text between them are not.
    if (rows->GetElementType() == xeSubElement) AddRow()->LoadFromXML(rows);
  } while (rows->NextElement());
}

// ---------------------------------------------------------------------------
// Bank statement

void TZtHBDBankStatementRow::SetVarSymbol(String value) {
  // Trimmed in place, as Trim trims (characters up to the blank).
  size_t b = 0, e = value.size();
  while (b < e && value[b] <= u' ') ++b;
  while (e > b && value[e - 1] <= u' ') --e;
  if (FTrimZeroes)
    while (b < e && value[b] == u'0') ++b;
  value.erase(e);
  value.erase(0, b);
  FVarSymbol = std::move(value);
}

namespace {
void AdviseLargePages(void* start, size_t size);
// Row blocks start on a large-page boundary (2 MB), so that all of a block,
// not only the large pages that happen to fit inside it, can be backed by
// large pages.
constexpr std::align_val_t kRowAlign{size_t(2) << 20};
static_assert(size_t(kRowAlign) % alignof(TZtHBDBankStatementRow) == 0);
static_assert(alignof(TZtHBDBankStatementRow) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}  // namespace

TZtHBDBankStatement::~TZtHBDBankStatement() {
  for (size_t i = 0; i < FRowCount; ++i) Slot(i)->~TZtHBDBankStatementRow();
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    if (b == 0 && FFirstBlockRows < kRowBlock)
      ::operator delete(FBlocks[b]);
    else
      ::operator delete(FBlocks[b], kRowAlign);
  }
}

TZtHBDBankStatementRow* TZtHBDBankStatement::Slot(size_t index) const {
  if (index < FFirstBlockRows) return &FBlocks[0][index];
  index -= FFirstBlockRows;
  return &FBlocks[1 + index / kRowBlock][index % kRowBlock];
}

TZtHBDBankStatementRow* TZtHBDBankStatement::GetRows(Integer index) const {
  ZT_ASSERT(index >= 0 && size_t(index) < FRowCount);
  return Slot(size_t(index));
}

void TZtHBDBankStatement::ReserveRows(size_t count) {
  if (FRowCount == 0 && FBlocks.empty()) FFirstBlockRows = std::clamp<size_t>(count, 1, kRowBlock);
}

TZtHBDBankStatementRow* TZtHBDBankStatement::AddRow() {
  ZT_ASSERT(FRowCount < size_t(std::numeric_limits<Integer>::max()));
  const bool first = FRowCount == 0;
  if (first || (FRowCount >= FFirstBlockRows && (FRowCount - FFirstBlockRows) % kRowBlock == 0)) {
    // The block list grows first, so that a failure leaves nothing behind.
    FBlocks.reserve(FBlocks.size() + 1);
    void* block;
    if (first && FFirstBlockRows < kRowBlock) {
      // A small first block needs no large-page alignment.
      block = ::operator new(FFirstBlockRows * sizeof(TZtHBDBankStatementRow));
    } else {
      const size_t bytes = kRowBlock * sizeof(TZtHBDBankStatementRow);
      block = ::operator new(bytes, kRowAlign);
      AdviseLargePages(block, bytes);
    }
    FBlocks.push_back(static_cast<TZtHBDBankStatementRow*>(block));
  }
  TZtHBDBankStatementRow* row = new (Slot(FRowCount)) TZtHBDBankStatementRow();
  ++FRowCount;
  return row;
}

namespace {

// --- the texts of the statement's values -----------------------------------

// An amount in the pattern "#.##" with "." as decimal separator, into `out`
// (at least 24 characters); the length, or -1 when the value is left to the
// framework's formatter (values that are not a whole number of hundredths
// within 1e-7, or beyond 1e12, or rounding to 0 without being 0). Values
// that are such a number of hundredths give the text the formatter gives.
int FastAmount(double value, char* out) {
  if (!(std::fabs(value) < 1e12)) return -1;
  const double hundredths = value * 100;
  const double whole = std::nearbyint(hundredths);
  if (std::fabs(hundredths - whole) > 1e-7) return -1;
  long long n = (long long)whole;
  if (n == 0) return value == 0 ? 0 : -1;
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
  DecodeDate(value, y, m, d);
  const unsigned v[] = {unsigned(y) / 1000, unsigned(y) / 100 % 10, unsigned(y) / 10 % 10,
                        unsigned(y) % 10,    unsigned(m) / 10,       unsigned(m) % 10,
                        unsigned(d) / 10,    unsigned(d) % 10};
  for (int i = 0; i < 8; ++i) out[i] = char16_t(u'0' + v[i]);
  return 8;
}

}  // namespace

namespace {

// Asks for large pages behind a big block that is about to be filled: a
// document of hundreds of megabytes is otherwise filled one small page
// fault at a time. Only advice; nothing happens where it is not supported.
void AdviseLargePages(void* start, size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr size_t kLarge = size_t(2) << 20;
  if (size < kLarge) return;
  const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t from = (uintptr_t(start) + page - 1) & ~(page - 1);
  const uintptr_t to = (uintptr_t(start) + size) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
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

void AddText(const IPtr<IZtXMLDOMDocument>& x, StringView name, StringView value) {
  x->AddChildElementWithText(name, CFxString::RemoveXmlBannedChars(value));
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
  if (!r.OwnBankAccount().empty()) AddText(x, u"OwnBankAccount", r.OwnBankAccount());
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

// Writes the UTF-16 code units of the document into [start, end), dropping
// what does not fit, and counts all of them (with a null start it only
// counts). Text values go through what the facade does to them on the way:
// the characters XML may not hold are dropped, unpaired surrogates become
// U+FFFD, and "&", "<", ">" and CR are escaped as the serialiser escapes
// them.
class TUtf16Writer {
 public:
  TUtf16Writer(Byte* start, Byte* end) : fP(start), fEnd(end) {}

  Int64 Units() const { return fUnits; }

  void Raw(const char16_t* s, size_t n) {
    if (fP) {
      const size_t k = std::min(2 * n, size_t(fEnd - fP));
      std::memcpy(fP, s, k);
      fP += k;
    }
    fUnits += Int64(n);
  }
  template <size_t N>
  void Lit(const char16_t (&s)[N]) {
    Raw(s, N - 1);
  }
  void Ascii(const char* s, size_t n) {
    if (fP)
      for (size_t i = 0; i < n; ++i) Put(char16_t(Byte(s[i])));
    else
      fUnits += Int64(n);
  }
  void Raw(StringView s) { Raw(s.data(), s.size()); }

  void Text(StringView s) {
    // Most values hold nothing to drop, escape or mend: one copy.
    bool plain = true;
    for (const Char c : s)
      plain &= !(c < 0x20 || c == u'&' || c == u'<' || c == u'>' || (c >= 0x81 && c <= 0x98) ||
                 (c >= 0xD800 && c <= 0xDFFF));
    if (plain) {
      Raw(s.data(), s.size());
      return;
    }
    Char high = 0;
    for (const Char c : s) {
      if (Banned(c)) continue;
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (high) Put(0xFFFD);
        high = c;
        continue;
      }
      if (c >= 0xDC00 && c <= 0xDFFF) {
        if (high) {
          Put(high);
          Put(c);
          high = 0;
        } else {
          Put(0xFFFD);
        }
        continue;
      }
      if (high) {
        Put(0xFFFD);
        high = 0;
      }
      switch (c) {
        case u'&': Lit(u"&amp;"); break;
        case u'<': Lit(u"&lt;"); break;
        case u'>': Lit(u"&gt;"); break;
        case u'\r': Lit(u"&#13;"); break;
        default: Put(c); break;
      }
    }
    if (high) Put(0xFFFD);
  }

 private:
  static bool Banned(Char c) {
    return (c <= 0x1F && c != u'\r' && c != u'\n') || c == 0x81 || c == 0x83 || c == 0x88 ||
           c == 0x90 || c == 0x98;
  }
  void Put(Char c) { Raw(&c, 1); }

  Byte* fP;
  Byte* fEnd;
  Int64 fUnits = 0;
};

// <name>value</name> with an element name given as a literal.
template <size_t N>
void Open(TUtf16Writer& w, const char16_t (&name)[N]) {
  w.Lit(u"<");
  w.Lit(name);
  w.Lit(u">");
}
template <size_t N>
void Close(TUtf16Writer& w, const char16_t (&name)[N]) {
  w.Lit(u"</");
  w.Lit(name);
  w.Lit(u">");
}
template <size_t N>
void TextElement(TUtf16Writer& w, const char16_t (&name)[N], StringView value) {
  Open(w, name);
  w.Text(value);
  Close(w, name);
}
template <size_t N>
void AmountElement(TUtf16Writer& w, const char16_t (&name)[N], double value, bool optional) {
  char buf[24];
  const int n = FastAmount(value, buf);
  if (n >= 0) {
    if (optional && n == 0) return;
    Open(w, name);
    w.Ascii(buf, size_t(n));
    Close(w, name);
    return;
  }
  const String t = ZtFormatFloatWithSeparator(u"#.##", value, u'.', nullptr);
  if (optional && t.empty()) return;
  Open(w, name);
  w.Raw(t);
  Close(w, name);
}
template <size_t N>
void IntegerElement(TUtf16Writer& w, const char16_t (&name)[N], Integer value) {
  char buf[16];
  const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  Open(w, name);
  w.Ascii(buf, size_t(end - buf));
  Close(w, name);
}

void WriteRow(TUtf16Writer& w, const TZtHBDBankStatementRow& r) {
  w.Lit(u"<Row>");
  {
    char16_t buf[8];
    const int n = FastDate(r.DocDate(), buf);
    Open(w, u"DocDate");
    if (n >= 0)
      w.Raw(buf, size_t(n));
    else
      w.Raw(DateText(r.DocDate()));
    Close(w, u"DocDate");
  }
  w.Lit(r.Credit() ? u"<Credit>A</Credit>" : u"<Credit>N</Credit>");
  AmountElement(w, u"Amount", r.Amount(), false);
  AmountElement(w, u"TAmount", r.TAmount(), true);
  AmountElement(w, u"LocalAmount", r.LocalAmount(), true);
  TextElement(w, u"CurrencyCode", r.CurrencyCode());
  TextElement(w, u"CurrencyBankCode", r.CurrencyBankCode());
  TextElement(w, u"VarSymbol", r.VarSymbol());
  if (!r.OwnBankAccount().empty()) TextElement(w, u"OwnBankAccount", r.OwnBankAccount());
  TextElement(w, u"BankAccount", r.BankAccount());
  TextElement(w, u"SpecSymbol", r.SpecSymbol());
  TextElement(w, u"ConstSymbolCode", r.ConstSymbolCode());
  TextElement(w, u"Description", r.Description());
  IntegerElement(w, u"ExternalNumber", r.ExternalNumber());
  IntegerElement(w, u"LegalSeqNumber", r.LegalSeqNumber());
  TextElement(w, u"IBANCode", r.IBANCode());
  TextElement(w, u"FirmName", r.FirmName());
  w.Lit(u"</Row>");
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

void WriteDocument(TUtf16Writer& w, StringView rootName, const TZtHBDBankStatement& s) {
  w.Lit(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><");
  w.Raw(rootName);
  w.Lit(u">");
  if (!CFxDate::IsNullDate(s.DocDate())) {
    Open(w, u"DocDate");
    w.Raw(DateText(s.DocDate()));
    Close(w, u"DocDate");
  }
  if (s.ExternalNumber() != u"-1") TextElement(w, u"ExternalNumber", s.ExternalNumber());
  if (s.RowCount() == 0) {
    w.Lit(u"<Rows/>");
  } else {
    w.Lit(u"<Rows>");
    for (Integer i = 0; i < s.RowCount(); ++i) WriteRow(w, *s.GetRows(i));
    w.Lit(u"</Rows>");
  }
  w.Lit(u"</");
  w.Raw(rootName);
  w.Lit(u">");
}

}  // namespace

Int64 TZtHBDBankStatement::Utf16XMLSize(StringView rootName) const {
  ZT_ASSERT(IsPlainXmlName(rootName));
  TUtf16Writer counter(nullptr, nullptr);
  WriteDocument(counter, rootName, *this);
  return 2 + 2 * counter.Units();
}

void TZtHBDBankStatement::SaveToUtf16Bytes(StringView rootName, TBytes& bytes) const {
  const Int64 size = Utf16XMLSize(rootName);
  bytes.clear();
  bytes.shrink_to_fit();
  try {
    bytes.reserve(size_t(size));
    AdviseLargePages(bytes.data(), size_t(size));
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  WriteUtf16Bytes(rootName, bytes.data(), bytes.size());
}

void TZtHBDBankStatement::WriteUtf16Bytes(StringView rootName, Byte* out, size_t size) const {
  ZT_ASSERT(IsPlainXmlName(rootName));
  if (out == nullptr || size == 0) return;
  out[0] = 0xFF;
  if (size == 1) return;
  out[1] = 0xFE;
  TUtf16Writer writer(out + 2, out + size);
  WriteDocument(writer, rootName, *this);
}

}  // namespace zt
