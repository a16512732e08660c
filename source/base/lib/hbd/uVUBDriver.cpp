#include "base/lib/hbd/uVUBDriver.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/lib/Core/uBankCodes.h"
#include "base/lib/Core/uCSV.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uHBDBanks.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/hbd/fVUBProperties.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocks.h"
#include "platform/rtl/RtlPages.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/uThreadVars.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr Integer kCandidates = 1000;
constexpr char16_t SZtVUBBadAmount[] = u"Suma \"%s\" (položka č.5) na riadku %d nie je číslo.";
constexpr char16_t SZtVUBLineAmountDecimals[] =
    u"Suma \"%s\" (položka č.5) na riadku %d má viac ako dve desatinné miesta.";
constexpr char16_t SZtVUBLineAmountTooLarge[] =
    u"Suma \"%s\" (položka č.5) na riadku %d je v absolútnej hodnote väčšia ako 9999999999999,99.";
// Statement lines whose amount is empty, read as 0.
constexpr char16_t SZtVUBEmptyAmounts[] = u"Upozornenie: prázdna suma (položka č.5) bola načítaná ako 0: %s.";
constexpr char16_t SZtVUBLineNamed[] = u"riadok %d";
constexpr char16_t SZtVUBLineNoOwnAccount[] = u"Vlastný účet (položka č.1) na riadku %d je prázdny.";
// Followed by what is wrong with it (AccountFaultText).
constexpr char16_t SZtVUBLineOwnAccount[] = u"Vlastný účet \"%s\" (položka č.1) na riadku %d";
constexpr char16_t SZtVUBLineOwnBankCode[] =
    u"Vlastný účet \"%s\" (položka č.1) na riadku %d má kód banky %s; výpis je výpisom banky s kódom %s.";
constexpr char16_t SZtVUBLineTwoBankCodes[] =
    u"Účet \"%s\" (položka č.3) na riadku %d má kód banky %s, kód banky \"%s\" (položka č.4) je iný.";
constexpr char16_t SZtVUBLineOwnIBANCountry[] =
    u"Vlastný účet \"%s\" (položka č.1) na riadku %d je IBAN krajiny %s; výpis je výpisom banky s kódom %s na "
    u"Slovensku.";
constexpr char16_t SZtVUBLineBadBankCode[] =
    u"Kód banky \"%s\" (položka č.4) na riadku %d nie je kód banky zo štyroch číslic.";
constexpr char16_t SZtVUBLineBadAccountBankCode[] =
    u"Kód banky \"%s\" za lomkou účtu \"%s\" (položka č.3) na riadku %d nie je kód banky zo štyroch číslic.";
constexpr char16_t SZtVUBBadDate[] =
    u"Dátum \"%s\" (položka č.%d) na riadku %d nie je platný dátum v tvare DD.MM.RR alebo DD.MM.RRRR.";
// A line whose quotes are not closed on it (a line break inside a quoted
// value, or a stray quote), and a line of more values than the bank's
// layout has: either would move values into other items.
constexpr char16_t SZtVUBLineUnclosedQuote[] =
    u"Riadok %d výpisu má úvodzovky, ktoré sa na ňom neuzatvárajú: hodnota v úvodzovkách nemôže pokračovať na "
    u"ďalšom riadku a úvodzovka v hodnote sa zdvojuje.";
constexpr char16_t SZtVUBLineTooManyValues[] =
    u"Riadok %d výpisu má %d položiek; riadok výpisu banky má 12 položiek (č.0 až č.11), ďalšia položka by posunula "
    u"hodnoty (napríklad čiarka v texte bez úvodzoviek).";

// Refusals of an order (rows counted from 0).
constexpr char16_t SZtVUBOrderRefused[] = u"Platobný príkaz nie je možné exportovať, nebol zapísaný žiadny súbor:";
constexpr char16_t SZtVUBNoDueDate[] = u"Platobný príkaz nemá dátum splatnosti (DueDate).";
constexpr char16_t SZtVUBOwnAccount[] = u"Vlastný účet \"%s\" (BankAccount)";
constexpr char16_t SZtVUBNoOwnAccount[] = u"Platobný príkaz nemá vlastný účet (BankAccount).";
constexpr char16_t SZtVUBOwnAccountElsewhere[] =
    u"je účet banky s kódom %s; súbory banky s kódom %s zapisujú vlastný účet bez kódu banky, banka by ho čítala ako "
    u"svoj účet.";
constexpr char16_t SZtVUBTargetAccount[] = u"Účet príjemcu \"%s\" (TargetBankAccount) na riadku %d platobného príkazu";
constexpr char16_t SZtVUBNoTargetAccount[] = u"Na riadku %d platobného príkazu chýba účet príjemcu (TargetBankAccount).";
constexpr char16_t SZtVUBNotAnAccount[] = u"nie je číslo účtu v tvare [predčíslie-]číslo/kód banky ani IBAN.";
constexpr char16_t SZtVUBBankCode[] = u"nemá kód banky zo štyroch číslic.";
constexpr char16_t SZtVUBAmbiguous[] =
    u"je nejednoznačný: tri číslice za pomlčkou by sa čítali ako časť čísla; doplňte číslo účtu nulami na "
    u"desať číslic.";
constexpr char16_t SZtVUBBadIBAN[] = u"nie je platný IBAN (nesprávny kód krajiny alebo kontrolné číslice).";
constexpr char16_t SZtVUBIBANCharacter[] =
    u"nie je platný IBAN: obsahuje znak \"%s\" (IBAN má len písmená a číslice, medzery sa vynechávajú).";
constexpr char16_t SZtVUBIBANCountry[] = u"nie je platný IBAN: kód krajiny \"%s\" nie je v registri krajín IBAN.";
constexpr char16_t SZtVUBIBANLength[] = u"nie je platný IBAN: má %d znakov, IBAN krajiny %s má %d znakov.";
constexpr char16_t SZtVUBIBANNationalCheck[] =
    u"nie je platný IBAN krajiny %s: číslo účtu v ňom nevyhovuje kontrolným čísliciam tejto krajiny.";
constexpr char16_t SZtVUBIBANForm[] = u"nie je platný IBAN krajiny %s: %d. znak \"%s\" má byť %s.";
constexpr char16_t SZtVUBNotDomesticIBAN[] = u"je IBAN, z ktorého nie je možné zostaviť tuzemský účet.";
constexpr char16_t SZtVUBPrefixCheck[] = u"má predčíslie, ktoré nevyhovuje kontrole čísla účtu (modulo 11).";
constexpr char16_t SZtVUBNumberCheck[] = u"má číslo, ktoré nevyhovuje kontrole čísla účtu (modulo 11).";
constexpr char16_t SZtVUBAmountNotPositive[] =
    u"Suma \"%s\" (Amount) na riadku %d platobného príkazu nie je väčšia ako nula.";
constexpr char16_t SZtVUBAmountDecimals[] =
    u"Suma \"%s\" (Amount) na riadku %d platobného príkazu má viac ako dve desatinné miesta.";
constexpr char16_t SZtVUBAmountTooLarge[] =
    u"Suma \"%s\" (Amount) na riadku %d platobného príkazu je väčšia ako 9999999999999,99.";
constexpr char16_t SZtVUBBadSymbol[] =
    u"%s \"%s\" (%s) na riadku %d platobného príkazu nie je číslo s najviac %d číslicami.";
constexpr char16_t SZtVUBBadCurrency[] =
    u"Mena \"%s\" (CurrencyCode) na riadku %d platobného príkazu nie je kód z troch veľkých písmen.";
constexpr char16_t SZtVUBNotISOCurrency[] =
    u"Mena \"%s\" (CurrencyCode) na riadku %d platobného príkazu nie je kód meny podľa ISO 4217.";
constexpr char16_t SZtVUBDateOutOfRange[] =
    u"Dátum %s \"%s\" (%s) platobného príkazu nie je z rokov 2000 až 2099 (banka ho zapisuje dvoma číslicami roka).";
constexpr char16_t SZtVUBNoDocDate[] =
    u"Platobný príkaz nemá dátum dokladu (DocDate), ktorý sa zapisuje do zahraničnej platby na riadku %d.";
constexpr char16_t SZtVUBRepeatedInOrder[] = u"Prvok %s je v platobnom príkaze viac ako raz%s; platil by len prvý.";
constexpr char16_t SZtVUBRepeatedInRow[] =
    u"Prvok %s je na riadku %d platobného príkazu viac ako raz%s; platil by len prvý.";
constexpr char16_t SZtVUBRepeatedValues[] = u" (\"%s\", \"%s\")";
constexpr char16_t SZtVUBBadPaymentType[] =
    u"Druh platby \"%s\" (PaymentType) na riadku %d platobného príkazu nie je 0, 1 ani 2.";
constexpr char16_t SZtVUBBadForeignIssue[] =
    u"Platiteľ poplatkov \"%s\" (ForeignIssue) na riadku %d platobného príkazu nie je 0 (OUR), 1 (BEN) ani 2 (SHA).";
constexpr char16_t SZtVUBBadUrgent[] =
    u"Naliehavosť \"%s\" (Urgent) na riadku %d platobného príkazu nie je 0 (bežná) ani 1 (naliehavá).";
constexpr char16_t SZtVUBRowDateOutOfRange[] =
    u"Dátum splatnosti \"%s\" (DueDate) na riadku %d platobného príkazu nie je z rokov 2000 až 2099 (banka ho "
    u"zapisuje dvoma číslicami roka).";
// Countries (rows counted from 0).
constexpr char16_t SZtVUBOwnCountry[] =
    u"Krajina vlastného účtu \"%s\" (BankAccount/BankCountryCode, inak LocalCountryCode) nie je kód krajiny podľa "
    u"ISO 3166 (dve písmená).";
constexpr char16_t SZtVUBOwnCountryElsewhere[] =
    u"Krajina vlastného účtu %s (BankAccount/BankCountryCode, inak LocalCountryCode) nie je SK: vlastný účet je účet "
    u"tejto banky na Slovensku.";
constexpr char16_t SZtVUBOwnIBANElsewhere[] = u"je IBAN krajiny %s: vlastný účet je účet tejto banky na Slovensku (SK).";
constexpr char16_t SZtVUBBadCountry[] =
    u"Krajina \"%s\" (%s) na riadku %d platobného príkazu nie je kód krajiny podľa ISO 3166 (dve písmená).";
constexpr char16_t SZtVUBNoCountry[] =
    u"Na riadku %d platobného príkazu chýba krajina banky príjemcu (TargetBankCountryCode alebo CountryCode): bez "
    u"nej nie je známe, či ide o tuzemskú platbu (SK) alebo o zahraničnú; tuzemskú platbu určí aj PaymentType 1.";
constexpr char16_t SZtVUBNoForeignCountry[] =
    u"Zahraničná platba na riadku %d platobného príkazu nemá krajinu príjemcu ani jeho banky (CountryCode, "
    u"TargetBankCountryCode).";
constexpr char16_t SZtVUBDomesticElsewhere[] =
    u"Tuzemská platba (PaymentType 1) na riadku %d platobného príkazu ide do banky v krajine %s "
    u"(TargetBankCountryCode): súbor tuzemských platieb nesie len účty bánk na Slovensku.";
constexpr char16_t SZtVUBDomesticIBANElsewhere[] =
    u"je IBAN krajiny %s: súbor tuzemských platieb nesie len účty bánk na Slovensku (zahraničná platba: PaymentType 2).";
// A payee's account of Slovakia or the Czech Republic whose bank code no
// bank of that country has.
constexpr char16_t SZtVUBUnknownBankCode[] =
    u"má kód banky %s, ktorý nemá žiadna banka v krajine %s (zoznam kódov bánk národnej banky).";
constexpr char16_t SZtVUBNotIBANOfCountry[] =
    u"nie je IBAN krajiny %s (TargetBankCountryCode): platby do tejto krajiny idú na IBAN, ktorý sa začína kódom "
    u"krajiny (bez slova \"IBAN\").";
constexpr char16_t SZtVUBIBANElsewhere[] =
    u"je IBAN krajiny %s, banka príjemcu je však v krajine %s (TargetBankCountryCode).";
constexpr char16_t SZtVUBAccountCharacter[] =
    u"obsahuje znak \"%s\": účet mimo krajín IBAN sa zapisuje len písmenami bez diakritiky, číslicami, medzerami a "
    u"znakmi \"-\", \"/\" a \".\".";
constexpr char16_t SZtVUBBadBIC[] =
    u"Kód banky \"%s\" (SwiftCode) na riadku %d platobného príkazu nie je kód BIC (8 alebo 11 znakov: 4 písmená "
    u"banky, kód krajiny podľa ISO 3166, 2 a prípadne ďalšie 3 písmená alebo číslice).";
constexpr char16_t SZtVUBBICElsewhere[] =
    u"Kód banky \"%s\" (SwiftCode) na riadku %d platobného príkazu je kód banky v krajine %s, banka príjemcu je "
    u"však v krajine %s (TargetBankCountryCode).";
constexpr char16_t SZtVUBBICOtherBank[] =
    u"Kód banky \"%s\" (SwiftCode) na riadku %d platobného príkazu je kód inej banky, ako vedie účet príjemcu: "
    u"kód banky %s v krajine %s má banka s kódom BIC %s.";
constexpr char16_t SZtVUBForeignMissing[] =
    u"Zahraničnej platbe na riadku %d platobného príkazu chýba %s: banka ju bez toho nevykoná.";
constexpr char16_t SZtVUBForeignAccountLength[] =
    u"má %d znakov: účet zahraničnej platby má v súbore banky najviac %d znakov.";
constexpr char16_t SZtVUBForeignConstant[] =
    u"Konštantný symbol \"%s\" (ConstSymbolCode) na riadku %d platobného príkazu má viac ako tri platné číslice: "
    u"zahraničná platba ho nesie tromi číslicami.";
// The bank's country: that of the own account and of domestic payments.
constexpr char16_t kBankCountry[] = u"SK";
// Rows beyond those named in a refusal.
constexpr char16_t SZtVUBMoreRefusedRows[] =
    u"Ďalšie riadky platobného príkazu, ktoré nie je možné exportovať: %d (prvý z nich je riadok %d).";
// At most this many rows are named with their reasons in a refusal.
constexpr size_t kRefusedRowsNamed = 20;
// The warning about a due date before the day of the export.
constexpr char16_t SZtVUBDueDatePast[] =
    u"Upozornenie: dátum splatnosti %s (DueDate) platobného príkazu (%s) je pred dňom exportu %s.";
// The warning about rows marked urgent.
constexpr char16_t SZtVUBUrgentRows[] =
    u"Upozornenie: súbory banky nenesú naliehavosť platby; platby označené ako naliehavé (Urgent 1) banka spracuje "
    u"ako bežné: %s.";
// The warning about characters the export encoding lacks.
constexpr char16_t SZtVUBCharactersLacking[] =
    u"Upozornenie: kódovanie súboru platobného príkazu (%s) nemá niektoré znaky textov platobného príkazu; boli "
    u"zapísané ako \"?\" alebo ako podobný znak: %s.";
// The warning about texts cut to the bank's fields.
constexpr char16_t SZtVUBTextsCut[] =
    u"Upozornenie: texty platobného príkazu boli skrátené na šírku polí banky (meno príjemcu na 20 znakov, "
    u"popis zahraničnej platby na 4 × 35 znakov, ostatné texty na 35 znakov): %s.";
constexpr char16_t SZtVUBTextsCutRow[] = u"riadok %d (%s)";
constexpr char16_t SZtVUBTextsCutMore[] = u"a ďalšie riadky (%d)";
// At most this many rows are named in the warning.
constexpr size_t kCutRowsNamed = 20;
constexpr StringView kDateFormat = u"DD.MM.YY";

// Whether the text holds a line break or ESC.
bool HoldsBreaks(StringView text) {
  for (const Char c : text)
    if (c == u'\r' || c == u'\n' || c == u'\x1B') return true;
  return false;
}

// The text as one line of one value: each line break (CR LF, CR or LF)
// becomes one blank, and so does ESC, which separates sub-fields. A line
// of the file can hold neither. The view is of the text itself or, when it
// changes, of `scratch`.
StringView Flat(StringView text, String& scratch) {
  if (!HoldsBreaks(text)) return text;
  scratch.clear();
  scratch.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    scratch += c == u'\r' || c == u'\n' || c == u'\x1B' ? u' ' : c;
  }
  return scratch;
}

// The end of at most `count` units of the text from `from`, before a
// character written as two UTF-16 units rather than through it: half of
// one is no character in any encoding of the bank's files.
size_t WholeEnd(StringView text, size_t from, size_t count) {
  size_t end = std::min(text.size(), from + std::min(count, text.size()));
  if (end > from && end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF &&
      text[end] >= 0xDC00 && text[end] <= 0xDFFF)
    --end;
  return end;
}

// [first..first+count-1] of the text made one line (Flat), 1-based; fewer
// at its end, and one fewer where the last would be half a character.
StringView TextPart(StringView text, size_t first, size_t count, String& scratch) {
  const StringView flat = Flat(text, scratch);
  if (first < 1 || first > flat.size()) return {};
  return flat.substr(first - 1, WholeEnd(flat, first - 1, count) - (first - 1));
}

// Post code and city joined by one blank, or the one that is not empty.
StringView Place(const TZtHBDAddress* address, String& scratch) {
  const String& post = address->PostCode();
  const String& city = address->City();
  if (post.empty()) return city;
  if (city.empty()) return post;
  scratch.assign(post);
  scratch += u' ';
  scratch += city;
  return scratch;
}

String OwnAccount(const TZtHBDPaymentOrder* order) {
  const String& account = order->BankAccount()->BankAccount();
  return ZtAccountNumberPiece(account, ibpPrefix) + u"-" + ZtAccountNumberPiece(account, ibpNumber);
}

// Sub-fields of one value: each part after the first behind the separator.
class TSubFields {
 public:
  explicit TSubFields(String& out) : fOut(out) { fOut.clear(); }
  TSubFields& operator<<(StringView part) {
    if (!fFirst) fOut += ZtVUBSubFieldSeparator;
    fFirst = false;
    fOut += part;
    return *this;
  }

 private:
  String& fOut;
  bool fFirst = true;
};

// --- one-pass statement reading -----------------------------------------

constexpr Integer kStatementValues = 12;

// The values of one line, as views into the text (quotes still on).
class TLineValues {
 public:
  void Clear() {
    fCount = 0;
    fUnclosed = false;
  }
  // Splits a line by itself (the scan below does it for whole pieces).
  void Split(StringView line, Char delimiter, Char quote) {
    Clear();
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
    fUnclosed = quoted;
  }
  // The line ended inside quotes (an odd number of quote characters).
  void SetUnclosed() { fUnclosed = true; }
  bool Unclosed() const { return fUnclosed; }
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
  bool fUnclosed = false;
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

// The value unquoted as the CSV iterator reads it, as a view into
// `scratch`: the scratch keeps its memory from value to value, and only the
// characters of the value unquoted are written - the text up to each quote
// at once - so that a long value with quotes costs its own characters once,
// on large pages when it is long.
StringView Unquoted(StringView v, Char quote, String& scratch) {
  if (v.size() < 2 || v.front() != quote || v.back() != quote) return v;
  const StringView inner = v.substr(1, v.size() - 2);
  scratch.clear();
  if (scratch.capacity() < inner.size()) {
    scratch.reserve(inner.size());
    rtl::AdviseLargePages(scratch.data(), scratch.capacity() * sizeof(Char), 2 * rtl::kLargePageSize);
  }
  for (size_t from = 0; from < inner.size();) {
    const size_t q = inner.find(quote, from);
    if (q == StringView::npos) {
      scratch.append(inner.substr(from));
      break;
    }
    // The text and its quote; the quote doubling it is dropped.
    scratch.append(inner.substr(from, q + 1 - from));
    from = q + 1 < inner.size() && inner[q + 1] == quote ? q + 2 : q + 1;
  }
  return scratch;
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

// Appends (and says true) the account's prefix (6 digits) and number (10 digits) of a
// domestic account "[prefix-]number[/bank code]" written in digits (blanks
// around it are no part of it), as ZtAccountNumberPiece gives them for
// ibpPrefix and ibpNumber, without temporary strings. Any other text - a
// prefix of more than 6 digits or a number of more than 10, which the
// pieces would cut, letters or other signs, more separators, three digits
// between the dash and the slash - is appended as written, so that the
// statement keeps the account the bank wrote rather than another one.
bool AppendPrefixAndNumber(StringView account, String& out) {
  while (!account.empty() && account.front() == u' ') account.remove_prefix(1);
  while (!account.empty() && account.back() == u' ') account.remove_suffix(1);
  const size_t dash = account.find(u'-'), slash = account.find(u'/');
  bool plain = !account.empty() && IsDigitChar(account.front());
  for (size_t i = 0; plain && i < account.size(); ++i)
    plain = IsDigitChar(account[i]) || (account[i] == u'-' && i == dash) || (account[i] == u'/' && i == slash);
  if (plain && dash != StringView::npos && slash != StringView::npos)
    plain = dash < slash && slash - dash != 4;
  if (plain) {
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
    if (prefix.size() <= 6 && !number.empty() && number.size() <= 10) {
      AppendPadded(out, prefix, 6);
      AppendPadded(out, number, 10);
      return true;
    }
  }
  out += account;
  return false;
}

// The bank code an account of a statement line names after its last "/"
// (blanks around it dropped); empty when it names none.
StringView NamedBankCode(StringView account) {
  const size_t slash = account.rfind(u'/');
  if (slash == StringView::npos) return {};
  StringView code = account.substr(slash + 1);
  while (!code.empty() && code.front() == u' ') code.remove_prefix(1);
  while (!code.empty() && code.back() == u' ') code.remove_suffix(1);
  return code;
}

// --- what the bank would misread ---------------------------------------

// A value as a message shows it: on one line (a line break as one blank),
// at most 40 characters, each other control character - ESC too, which
// the bank's files read as a separator - written as "\xHH" (a character 0
// would end the message where a host reads it as a C string).
String Shown(StringView value) {
  String scratch;
  StringView flat = value;
  if (std::any_of(value.begin(), value.end(), [](Char c) { return c == u'\r' || c == u'\n'; })) {
    scratch.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') continue;
      scratch += value[i] == u'\r' || value[i] == u'\n' ? u' ' : value[i];
    }
    flat = scratch;
  }
  const bool cut = flat.size() > 40;
  if (cut) flat = flat.substr(0, WholeEnd(flat, 0, 40));
  String shown;
  shown.reserve(flat.size() + 3);
  for (const Char c : flat) {
    if (c < 0x20 || c == 0x7F) {
      static constexpr char16_t kHex[] = u"0123456789ABCDEF";
      shown += u"\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += c;
    }
  }
  if (cut) shown += u"...";
  return shown;
}

// The predicate of an account's fault; empty for afNone and afEmpty. The
// faults of an IBAN name what is wrong where (ZtCheckIBAN of the account).
String AccountFaultText(TZtAccountFault fault, StringView account) {
  const auto iban = [&] { return ZtCheckIBAN(account); };
  switch (fault) {
    case afNotAnAccount: return SZtVUBNotAnAccount;
    case afBankCode: return SZtVUBBankCode;
    case afAmbiguous: return SZtVUBAmbiguous;
    case afIBANCheckDigits: return SZtVUBBadIBAN;
    case afNotDomesticIBAN: return SZtVUBNotDomesticIBAN;
    case afPrefixCheck: return SZtVUBPrefixCheck;
    case afNumberCheck: return SZtVUBNumberCheck;
    case afIBANCharacter: {
      // A space that is no blank (a copy from a printed statement) would
      // look like the blanks the text says are dropped: named.
      const Char c = iban().Character;
      return Format(SZtVUBIBANCharacter, {c == u'\u00A0'   ? String(u"pevná medzera U+00A0")
                                          : c == u'\u202F' ? String(u"úzka pevná medzera U+202F")
                                          : c == u'\u2007' ? String(u"medzera číslic U+2007")
                                                           : Shown(String(1, c))});
    }
    case afIBANCountry: {
      String compact;
      for (const Char c : account)
        if (c != u' ' && compact.size() < 2) compact += c;
      return Format(SZtVUBIBANCountry, {compact});
    }
    case afIBANLength: {
      const TZtIBANCheck check = iban();
      return Format(SZtVUBIBANLength,
                    {check.Length, ZtIBANCountries[check.Country].Code,
                     Integer(StringView(ZtIBANCountries[check.Country].Pattern).size())});
    }
    case afIBANNationalCheck: return Format(SZtVUBIBANNationalCheck, {ZtIBANCountries[iban().Country].Code});
    case afIBANForm: {
      const TZtIBANCheck check = iban();
      const char16_t* expected = check.Expected == u'n'   ? u"číslica"
                                 : check.Expected == u'a' ? u"písmeno"
                                                          : u"písmeno alebo číslica";
      return Format(SZtVUBIBANForm, {ZtIBANCountries[check.Country].Code, check.Position,
                                     String(1, check.Character), String(expected)});
    }
    default: return String();
  }
}

// The largest amount whose hundredths a double still holds exactly.
constexpr double kAmountLimit = 1e13;

// The amount is written as it stands: two decimals hold all of it.
bool HasAtMostTwoDecimals(double amount) {
  return double(std::llround(amount * 100)) / 100 == amount;
}

// Empty, or digits only and at most `length` of them.
bool IsSymbol(StringView value, size_t length) {
  return value.size() <= length && std::all_of(value.begin(), value.end(), IsDigitChar);
}

bool IsCurrencyCode(StringView value) {
  return value.size() == 3 && std::all_of(value.begin(), value.end(), [](Char c) { return c >= u'A' && c <= u'Z'; });
}

// The length of the text made one line (Flat).
size_t FlatLength(StringView text) {
  String scratch;
  return Flat(text, scratch).size();
}

}  // namespace

// ---------------------------------------------------------------------------

Integer TZtVUBDriver::GetBankInfo() { return Integer(hbbVUB_SK); }

bool TZtVUBDriver::IsLocalPayment(const TZtHBDPaymentOrderRow* row) {
  bool local = false;
  if (!CFxHBDriverCommon::LocalPaymentAccordingDriver(row->PaymentType(), local)) return local;
  return ZtNormalCountryCode(row->TargetBankAccount()->BankCountryCode()) == kBankCountry;
}

TZtCustomHBPropertiesDialog* TZtVUBDriver::CreatePropertiesDialogForm() {
  return NewObject<TZtVUBPropertiesDialog>(nullptr);
}

String TZtVUBDriver::ExportFileCandidate(TDateTime dueDate, bool foreign, Integer counter) {
  const String ext = ExportFileExt();
  if (counter < 0 || counter >= kCandidates || !IsSafeFileNamePart(ext)) return String();
  String name = (foreign ? u"Z" : u"T") + FormatDateTime(u"ddmmyyyy", dueDate);
  if (counter > 0) name += Format(u"_%.3d", {counter});
  name += u".";
  name += ext;
  return ZtJoinPathParts({ExportFolder(), name});
}

String TZtVUBDriver::ExportFileName(TDateTime dueDate, bool foreign) {
  for (Integer counter = 0;; ++counter) {
    String path = ExportFileCandidate(dueDate, foreign, counter);
    if (path.empty()) return path;
    // Any entry of that name - a file, a folder, a link - takes the name.
    struct stat st {};
    if (::lstat(rtl::StringToFileName(ZRLFile::ToSystemPath(path)).c_str(), &st) != 0) return path;
  }
}

void TZtVUBDriver::ComposeExportTexts(TZtHBDPaymentOrder* order, String& domestic, String& foreign) {
  // The lines are written as the CSV writer quotes values ("," between
  // them, '"' around those that need it), amounts with "," and two
  // decimals, dates as "DD.MM.YY".
  TZtCSVTextWriter local, abroad;
  TFormatSettings amountSettings = ZRLFormatSettings::Current();
  amountSettings.DecimalSeparator = u',';
  const auto amount = [&](double value) { return FormatFloat(u"0.00", value, amountSettings); };
  // The order's dates, each written once, when a line first needs it.
  std::optional<String> dueText, docText, rowDueText;
  const auto date = [](std::optional<String>& text, TDateTime value) -> const String& {
    if (!text) text = CFxDateTime::FormatDateTime(kDateFormat, value);
    return *text;
  };
  // The due date of a row's line: its own when it has one, else the order's.
  TDateTime rowDue = CFxDate::NullDate();
  const auto due = [&](const TZtHBDPaymentOrderRow* row) -> const String& {
    const TDateTime own = row->DueDate();
    if (own == CFxDate::NullDate() || own == order->DueDate()) return date(dueText, order->DueDate());
    if (own != rowDue) {
      rowDue = own;
      rowDueText.reset();
    }
    return date(rowDueText, own);
  };
  String flatOwn;
  const String ownText = OwnAccount(order);
  const StringView own = Flat(ownText, flatOwn);
  // Texts reused from row to row.
  String account, value, part1, part2, part3, part4, place;
  for (Integer i = 0; i < order->RowCount(); ++i) {
    const TZtHBDPaymentOrderRow* row = order->GetRows(i);
    const TZtHBDBankAccount* target = row->TargetBankAccount();
    if (IsLocalPayment(row)) {
      const String& targetAccount = target->BankAccount();
      local.Value(u"1");
      local.Value(due(row));
      local.Value(own);
      account.clear();
      ZtAppendAccountNumberPiece(targetAccount, ibpPrefix, account);
      account += u'-';
      ZtAppendAccountNumberPiece(targetAccount, ibpNumber, account);
      local.Value(Flat(account, value));
      account.clear();
      ZtAppendAccountNumberPiece(targetAccount, ibpBankCode, account);
      local.Value(Flat(account, value));
      local.Value(amount(row->Amount()));
      local.Value(Flat(row->CurrencyCode(), value));
      local.Value(Flat(row->VarSymbol(), value));
      local.Value(Flat(row->ConstSymbolCode(), value));
      local.Value(Flat(row->SpecSymbol(), value));
      local.Value(TextPart(row->Description(), 1, 35, value));
      local.EndLine();
    } else {
      const TZtHBDAddress* company = row->TargetCompanyAddress();
      const TZtHBDAddress* bank = row->TargetBankAddress();
      const String& name = row->TargetCompanyName();
      const String& description = row->Description();
      abroad.Value(TextPart(name, 1, 20, value));
      TSubFields(account) << TextPart(name, 1, 35, part1) << TextPart(company->Street(), 1, 35, part2)
                          << TextPart(Place(company, place), 1, 35, part3)
                          << TextPart(company->Country(), 1, 35, part4);
      abroad.Value(account);
      // An IBAN as the bank reads it: without blanks, in capitals.
      if (ZRLString::IsBlank(target->IBANCode())) {
        abroad.Value(Flat(target->BankAccount(), value));
      } else {
        value = ZtIBANCompact(target->IBANCode());
        abroad.Value(value);
      }
      TSubFields(account) << TextPart(target->Name(), 1, 35, part1) << TextPart(bank->Street(), 1, 35, part2)
                          << TextPart(Place(bank, place), 1, 35, part3) << TextPart(bank->Country(), 1, 35, part4);
      abroad.Value(account);
      abroad.Value(Flat(target->SwiftCode(), value));
      abroad.Value(Flat(row->CurrencyCode(), value));
      abroad.Value(amount(row->Amount()));
      // The constant symbol in three digits: its leading zeros give way
      // (0308 is 308); a symbol of more is refused (CanExport).
      StringView constant = Flat(row->ConstSymbolCode(), value);
      while (constant.size() > 3 && constant.front() == u'0') constant.remove_prefix(1);
      account.assign(3 - std::min<size_t>(constant.size(), 3), u'0');
      account += constant;
      abroad.Value(account);
      abroad.Value(Flat(row->CountryCode(), value));
      switch (row->ForeignIssue()) {
        case hfiOUR: abroad.Value(u"1"); break;
        case hfiBEN: abroad.Value(u"2"); break;
        case hfiSHA: abroad.Value(u"3"); break;
        default: abroad.Value(u""); break;
      }
      abroad.Value(u"1");
      abroad.Value(own);
      // The description in four sub-fields of 35 characters (one flat copy
      // serves them all).
      const StringView flat = Flat(description, part1);
      size_t from = 0;
      const auto slice = [&] {
        const size_t end = WholeEnd(flat, from, 35);
        const StringView piece = flat.substr(from, end - from);
        from = end;
        return piece;
      };
      TSubFields(account) << slice() << slice() << slice() << slice();
      abroad.Value(account);
      abroad.Value(due(row));
      abroad.Value(date(docText, order->DocDate()));
      for (Integer v = 15; v <= 19; ++v) abroad.Value(u"");
      abroad.EndLine();
    }
  }
  domestic = local.TakeText();
  foreign = abroad.TakeText();
}

namespace {

// A date of the order as the order gives it ("yyyymmdd").
String OrderDateText(TDateTime date) { return FormatDateTime(u"yyyymmdd", date); }

// The bank's files carry two digits of a year.
bool InTwoDigitYears(TDateTime date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return year >= 2000 && year <= 2099;
}

// The bank code an account names: an IBAN's, or the one after the slash
// of the domestic form; empty when it names none.
String OwnAccountBankCode(const String& account) {
  if (ZtLooksLikeIBAN(account)) return ZtAccountNumberPiece(account, ibpBankCode);
  if (account.find(u'/') == String::npos) return String();
  return ZtAccountNumberPiece(account, ibpBankCode);
}

// The country of an account written as an IBAN (its first two letters, in
// capitals); empty for any other account.
String IBANCountryOf(StringView account) {
  if (!ZtLooksLikeIBAN(account)) return String();
  String country;
  for (const Char c : account) {
    if (c == u' ') continue;
    country += c >= u'a' && c <= u'z' ? Char(c - u'a' + u'A') : c;
    if (country.size() == 2) break;
  }
  return country;
}

// Why the bank code of a payee's account (the domestic form's after the
// slash, or a Slovak or Czech IBAN's) is none of `country`'s, whose list of
// codes is kept; empty when it is one, or when no code or no list is there.
String UnknownBankCodeFault(const String& account, const String& country) {
  if (!ZtHasBankCodeList(country)) return String();
  const String code = OwnAccountBankCode(account);
  if (code.empty() || ZtIsKnownBankCode(country, code)) return String();
  return Format(SZtVUBUnknownBankCode, {code, country});
}

// Why the row's bank identifier code `bic` (of the payee's bank's country)
// names another bank than the one that keeps the payee's Slovak or Czech
// account: an IBAN, or a domestic account an IBAN of `iban`'s country is
// made of, whose bank code has known BICs none of which has the bank and
// country letters (the first six) of `bic`. Empty when it names that bank,
// or when the account's bank has no known BIC.
String OtherBankBICFault(const String& bic, const String& account, const String& iban, Integer row) {
  String country = IBANCountryOf(account);
  if (country.empty()) country = IBANCountryOf(iban);
  const String code = OwnAccountBankCode(account);
  const StringView known = ZtBankCodeBICs(country, code);
  if (known.empty()) return String();
  String listed;
  for (size_t at = 0; at < known.size(); at += 9) {
    const StringView one = known.substr(at, 8);
    if (StringView(bic).substr(0, 6) == one.substr(0, 6)) return String();
    listed += (listed.empty() ? u"" : u" alebo ") + String(one);
  }
  return Format(SZtVUBBICOtherBank, {Shown(bic), row, code, country, listed});
}

// The account without its blanks starts with the country code (in either
// case).
bool CompactStartsWith(StringView account, StringView country) {
  size_t n = 0;
  for (const Char c : account) {
    if (c == u' ') continue;
    if (n == country.size()) return true;
    const Char upper = c >= u'a' && c <= u'z' ? Char(c - u'a' + u'A') : c;
    if (upper != country[n++]) return false;
  }
  return n == country.size();
}

// The most characters the bank's foreign file holds for the payee's account
// (value 2): the longest IBAN's.
constexpr size_t kForeignAccountWidth = 34;

// The first character an account of a country without IBANs may not hold
// (letters of ASCII, digits, blanks, "-", "/" and "." only); 0 when none.
Char ForeignAccountCharacter(StringView account) {
  for (const Char c : account) {
    const bool fits = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' ||
                      c == u'-' || c == u'/' || c == u'.';
    if (!fits) return c;
  }
  return 0;
}

// A row whose kind its country decides and which names none: it is
// refused for that, and the checks of either kind wait until it names one
// (a domestic account is no fault of a foreign payment, nor the other way
// round).
bool Undecided(const TZtHBDPaymentOrderRow* row) {
  return row->PaymentType() != potLocal && row->PaymentType() != potForeign &&
         ZRLString::IsBlank(row->TargetBankAccount()->BankCountryCode());
}

// The reason a repeated element gives.
String RepeatedReason(const TZtHBDOrderFault& fault) {
  const String values =
      fault.Text.empty() && fault.Second.empty() ? String() : Format(SZtVUBRepeatedValues, {Shown(fault.Text), Shown(fault.Second)});
  return fault.Row < 0 ? Format(SZtVUBRepeatedInOrder, {fault.Element, values})
                       : Format(SZtVUBRepeatedInRow, {fault.Element, fault.Row, values});
}

}  // namespace

bool TZtVUBDriver::CanExport(TZtHBDPaymentOrder* order) {
  // An order without rows writes nothing, so nothing can be misread.
  if (order->RowCount() == 0) return true;
  const std::vector<TZtHBDOrderFault>& faults = order->ReadFaults();
  size_t nextFault = 0;
  // The order's own reasons.
  std::vector<String> reasons;
  if (order->DueDate() == CFxDate::NullDate())
    reasons.emplace_back(SZtVUBNoDueDate);
  else if (!InTwoDigitYears(order->DueDate()))
    reasons.push_back(Format(SZtVUBDateOutOfRange, {u"splatnosti", OrderDateText(order->DueDate()), u"DueDate"}));
  // The document date is written into the foreign lines.
  for (Integer i = 0; i < order->RowCount(); ++i) {
    if (IsLocalPayment(order->GetRows(i)) || Undecided(order->GetRows(i))) continue;
    if (order->DocDate() == CFxDate::NullDate())
      reasons.push_back(Format(SZtVUBNoDocDate, {i}));
    else if (!InTwoDigitYears(order->DocDate()))
      reasons.push_back(Format(SZtVUBDateOutOfRange, {u"dokladu", OrderDateText(order->DocDate()), u"DocDate"}));
    break;
  }
  const String& own = order->BankAccount()->BankAccount();
  const TZtAccountFault ownFault = ZtCheckDomesticAccount(own, false);
  if (ownFault == afEmpty)
    reasons.emplace_back(SZtVUBNoOwnAccount);
  else if (const String text = AccountFaultText(ownFault, own); !text.empty())
    reasons.push_back(Format(SZtVUBOwnAccount, {Shown(own)}) + u" " + text);
  else if (const String code = OwnAccountBankCode(own); !code.empty() && code != CFxHBDBank::BankCode(hbbVUB_SK))
    // The lines carry the own account without its bank code: the bank
    // would take the payments from its own account of that number.
    reasons.push_back(Format(SZtVUBOwnAccount, {Shown(own)}) + u" " +
                      Format(SZtVUBOwnAccountElsewhere, {code, CFxHBDBank::BankCode(hbbVUB_SK)}));
  else if (const String country = IBANCountryOf(own); !country.empty() && country != kBankCountry)
    reasons.push_back(Format(SZtVUBOwnAccount, {Shown(own)}) + u" " + Format(SZtVUBOwnIBANElsewhere, {country}));
  // The own account's country, when one is given, is this bank's.
  if (const String& country = order->BankAccount()->BankCountryCode(); !ZRLString::IsBlank(country)) {
    if (!ZtIsISOCountryCode(country))
      reasons.push_back(Format(SZtVUBOwnCountry, {Shown(country)}));
    else if (country != kBankCountry)
      reasons.push_back(Format(SZtVUBOwnCountryElsewhere, {country}));
  }
  for (; nextFault < faults.size() && faults[nextFault].Row < 0; ++nextFault)
    reasons.push_back(RepeatedReason(faults[nextFault]));

  // Each row's reasons: those of the first rows named in full, the rest
  // counted.
  TFormatSettings point = ZRLFormatSettings::New();
  point.DecimalSeparator = u'.';
  size_t refusedRows = 0;
  Integer firstUnnamed = -1;
  std::vector<String> rowReasons;
  for (Integer i = 0; i < order->RowCount(); ++i) {
    const TZtHBDPaymentOrderRow* row = order->GetRows(i);
    const TZtHBDBankAccount* target = row->TargetBankAccount();
    const String& account = target->BankAccount();
    const bool local = IsLocalPayment(row), undecided = Undecided(row);
    rowReasons.clear();
    // What the reader found.
    const TZtHBDOrderFault* decimals = nullptr;
    const TZtHBDOrderFault* foreignIssue = nullptr;
    for (; nextFault < faults.size() && faults[nextFault].Row == i; ++nextFault) {
      const TZtHBDOrderFault& fault = faults[nextFault];
      if (fault.Kind == TZtHBDOrderFault::ofRepeated)
        rowReasons.push_back(RepeatedReason(fault));
      else if (fault.Kind == TZtHBDOrderFault::ofDecimals)
        decimals = &fault;
      else if (fault.Element == u"PaymentType")
        rowReasons.push_back(Format(SZtVUBBadPaymentType, {Shown(fault.Text), i}));
      else if (fault.Element == u"ForeignIssue")
        foreignIssue = &fault;
      else if (fault.Element == u"Urgent")
        rowReasons.push_back(Format(SZtVUBBadUrgent, {Shown(fault.Text), i}));
    }
    // The countries: codes of ISO 3166; a row names one unless PaymentType
    // 1 makes it domestic, and a domestic row's bank is in Slovakia.
    const String& country = row->CountryCode();
    const String& bankCountry = target->BankCountryCode();
    const bool countryGiven = !ZRLString::IsBlank(country), bankCountryGiven = !ZRLString::IsBlank(bankCountry);
    const bool countryKnown = ZtIsISOCountryCode(country), bankCountryKnown = ZtIsISOCountryCode(bankCountry);
    if (countryGiven && !countryKnown)
      rowReasons.push_back(Format(SZtVUBBadCountry, {Shown(country), u"CountryCode", i}));
    if (bankCountryGiven && !bankCountryKnown && bankCountry != country)
      rowReasons.push_back(Format(SZtVUBBadCountry, {Shown(bankCountry), u"TargetBankCountryCode", i}));
    if (!bankCountryGiven && row->PaymentType() == potForeign)
      rowReasons.push_back(Format(SZtVUBNoForeignCountry, {i}));
    else if (!bankCountryGiven && row->PaymentType() != potLocal)
      rowReasons.push_back(Format(SZtVUBNoCountry, {i}));
    else if (local && bankCountryKnown && bankCountry != kBankCountry)
      rowReasons.push_back(Format(SZtVUBDomesticElsewhere, {i, bankCountry}));
    if (row->DueDate() != CFxDate::NullDate() && !InTwoDigitYears(row->DueDate()))
      rowReasons.push_back(Format(SZtVUBRowDateOutOfRange, {OrderDateText(row->DueDate()), i}));
    // The payee's account. A domestic one is written in its pieces; a
    // foreign one as an IBAN where the bank's country has IBANs, else as
    // it stands.
    TZtAccountFault fault = afNone;
    String otherFault;
    if (undecided) {
      // Checked once the row names its country.
    } else if (local) {
      fault = ZtCheckDomesticAccount(account);
      if (fault == afNone)
        if (const String iban = IBANCountryOf(account); !iban.empty() && iban != kBankCountry)
          otherFault = Format(SZtVUBDomesticIBANElsewhere, {iban});
      if (fault == afNone && otherFault.empty()) otherFault = UnknownBankCodeFault(account, kBankCountry);
    } else if (ZRLString::IsBlank(account)) {
      fault = afEmpty;
    } else if (ZtLooksLikeIBAN(account)) {
      fault = ZtCheckIBANAccount(account);
      if (fault == afNone && bankCountryKnown)
        if (const String iban = IBANCountryOf(account); iban != bankCountry)
          otherFault = Format(SZtVUBIBANElsewhere, {iban, bankCountry});
      if (fault == afNone && otherFault.empty()) otherFault = UnknownBankCodeFault(account, IBANCountryOf(account));
    } else if (!ZRLString::IsBlank(target->IBANCode())) {
      // An IBAN made of a domestic account carries what the account says,
      // its bank code one of the IBAN's country.
      fault = ZtCheckDomesticAccount(account);
      if (fault == afNone) otherFault = UnknownBankCodeFault(account, IBANCountryOf(target->IBANCode()));
    } else if (bankCountryKnown && ZtIBANCountryIndex(bankCountry) > 0) {
      // Written from the row's country on, the text is checked as the IBAN
      // it was meant to be (a letter O for a zero, a letter too many);
      // otherwise it is no IBAN of that country at all.
      if (CompactStartsWith(account, bankCountry)) fault = ZtCheckIBANAccount(account);
      if (fault == afNone) otherFault = Format(SZtVUBNotIBANOfCountry, {bankCountry});
    } else if (const Char c = ForeignAccountCharacter(account); c != 0) {
      otherFault = Format(SZtVUBAccountCharacter, {Shown(String(1, c))});
    } else if (account.size() > kForeignAccountWidth) {
      otherFault = Format(SZtVUBForeignAccountLength, {Integer(account.size()), Integer(kForeignAccountWidth)});
    }
    if (fault == afEmpty)
      rowReasons.push_back(Format(SZtVUBNoTargetAccount, {i}));
    else if (const String text = AccountFaultText(fault, account); !text.empty())
      rowReasons.push_back(Format(SZtVUBTargetAccount, {Shown(account), i}) + u" " + text);
    else if (!otherFault.empty())
      rowReasons.push_back(Format(SZtVUBTargetAccount, {Shown(account), i}) + u" " + otherFault);
    // What the bank needs to carry out a foreign payment: whom it goes to
    // and the bank that takes it (once the row's kind is known: a row of
    // PaymentType 0 with a country of no code may be meant as domestic).
    if (!local && !undecided && (row->PaymentType() == potForeign || bankCountryKnown)) {
      String missing;
      const auto need = [&](const String& value, const char16_t* what) {
        if (ZRLString::IsBlank(value)) missing += (missing.empty() ? u"" : u", ") + String(what);
      };
      need(row->TargetCompanyName(), u"meno príjemcu (TargetCompany/Name)");
      need(target->Name(), u"názov banky príjemcu (TargetBankName)");
      need(target->SwiftCode(), u"kód BIC banky príjemcu (SwiftCode)");
      if (!missing.empty()) rowReasons.push_back(Format(SZtVUBForeignMissing, {i, missing}));
    }
    // The payee's bank identifier code, written as it stands.
    if (!local && !undecided && !ZRLString::IsBlank(target->SwiftCode())) {
      const String& bic = target->SwiftCode();
      const StringView bicCountry = StringView(bic).substr(std::min<size_t>(4, bic.size()), 2);
      if (!(ZtIsBICShaped(bic) && ZtIsISOCountryCode(bicCountry)))
        rowReasons.push_back(Format(SZtVUBBadBIC, {Shown(bic), i}));
      else if (bankCountryKnown && bicCountry != bankCountry)
        // The bank routes the payment by the code: to a bank of another
        // country than the one the row names (and its IBAN is of).
        rowReasons.push_back(Format(SZtVUBBICElsewhere, {Shown(bic), i, String(bicCountry), bankCountry}));
      else if (fault == afNone && otherFault.empty())
        // Or to another bank of that country than the one that keeps the
        // account.
        if (String other = OtherBankBICFault(bic, account, target->IBANCode(), i); !other.empty())
          rowReasons.push_back(std::move(other));
    }
    // The amount: what is written, no rounding.
    const double amount = row->Amount();
    const String amountText = Shown(FloatToStr(amount, point));
    if (!(amount > 0))
      rowReasons.push_back(Format(SZtVUBAmountNotPositive, {amountText, i}));
    else if (!(amount < kAmountLimit))
      rowReasons.push_back(Format(SZtVUBAmountTooLarge, {amountText, i}));
    else if (decimals != nullptr || !HasAtMostTwoDecimals(amount))
      rowReasons.push_back(Format(SZtVUBAmountDecimals, {decimals ? Shown(decimals->Text) : amountText, i}));
    if (!IsCurrencyCode(row->CurrencyCode()))
      rowReasons.push_back(Format(SZtVUBBadCurrency, {Shown(row->CurrencyCode()), i}));
    else if (!ZtIsISOCurrencyCode(row->CurrencyCode()))
      rowReasons.push_back(Format(SZtVUBNotISOCurrency, {row->CurrencyCode(), i}));
    // The symbols the line carries.
    const auto symbol = [&](const char16_t* what, const char16_t* element, const String& value, Integer length) {
      if (!IsSymbol(value, size_t(length)))
        rowReasons.push_back(Format(SZtVUBBadSymbol, {what, Shown(value), element, i, length}));
    };
    if (undecided) {
      // Checked once the row names its country.
    } else if (local) {
      symbol(u"Variabilný symbol", u"VarSymbol", row->VarSymbol(), 10);
      symbol(u"Konštantný symbol", u"ConstSymbolCode", row->ConstSymbolCode(), 4);
      symbol(u"Špecifický symbol", u"SpecSymbol", row->SpecSymbol(), 10);
    } else {
      const String& constant = row->ConstSymbolCode();
      if (!IsSymbol(constant, 4))
        symbol(u"Konštantný symbol", u"ConstSymbolCode", constant, 4);
      else if (constant.size() == 4 && constant[0] != u'0')
        rowReasons.push_back(Format(SZtVUBForeignConstant, {constant, i}));
      // Who bears the fees is written into a foreign line only.
      if (foreignIssue != nullptr)
        rowReasons.push_back(Format(SZtVUBBadForeignIssue, {Shown(foreignIssue->Text), i}));
    }
    if (rowReasons.empty()) continue;
    if (++refusedRows <= kRefusedRowsNamed) {
      for (String& reason : rowReasons) reasons.push_back(std::move(reason));
    } else if (firstUnnamed < 0) {
      firstUnnamed = i;
    }
  }
  if (refusedRows > kRefusedRowsNamed)
    reasons.push_back(Format(SZtVUBMoreRefusedRows, {Integer(refusedRows - kRefusedRowsNamed), firstUnnamed}));
  if (reasons.empty()) return true;
  String text = SZtVUBOrderRefused;
  for (const String& reason : reasons) text += u"\r\n" + reason;
  Report(text, mdError, true);
  return false;
}

void TZtVUBDriver::ReportCutTexts(TZtHBDPaymentOrder* order) {
  String named;
  size_t rows = 0;
  for (Integer i = 0; i < order->RowCount(); ++i) {
    const TZtHBDPaymentOrderRow* row = order->GetRows(i);
    String fields;
    const auto field = [&](const char16_t* name, StringView value, size_t width) {
      if (FlatLength(value) > width) fields += (fields.empty() ? u"" : u", ") + String(name);
    };
    if (IsLocalPayment(row)) {
      field(u"Description", row->Description(), 35);
    } else {
      const TZtHBDAddress* company = row->TargetCompanyAddress();
      const TZtHBDAddress* bank = row->TargetBankAddress();
      String place;
      field(u"TargetCompany/Name", row->TargetCompanyName(), 20);
      field(u"TargetCompany/Street", company->Street(), 35);
      field(u"TargetCompany/PostCode, City", Place(company, place), 35);
      field(u"TargetCompany/Country", company->Country(), 35);
      field(u"TargetBankName", row->TargetBankAccount()->Name(), 35);
      field(u"TargetBankStreet", bank->Street(), 35);
      field(u"TargetBankPostCode, TargetBankCity", Place(bank, place), 35);
      field(u"TargetBankCountry", bank->Country(), 35);
      field(u"Description", row->Description(), 4 * 35);
    }
    if (fields.empty()) continue;
    if (++rows <= kCutRowsNamed) named += (named.empty() ? u"" : u", ") + Format(SZtVUBTextsCutRow, {i, fields});
  }
  if (rows == 0) return;
  if (rows > kCutRowsNamed) named += u", " + Format(SZtVUBTextsCutMore, {Integer(rows - kCutRowsNamed)});
  Report(Format(SZtVUBTextsCut, {named}), mdWarning, false);
}

void TZtVUBDriver::ReportLackingCharacters(TZtHBDPaymentOrder* order) {
  Char table[256];
  String encoding;
  if (!OneByteExportTable(table, encoding)) return;
  std::vector<bool> has(0x10000, false);
  for (const Char c : table) has[c] = true;
  String named, scratch, place;
  size_t rows = 0;
  for (Integer i = 0; i < order->RowCount(); ++i) {
    const TZtHBDPaymentOrderRow* row = order->GetRows(i);
    String fields;
    // The part of the text the line carries.
    const auto field = [&](const char16_t* name, StringView value, size_t width) {
      const StringView written = TextPart(value, 1, width, scratch);
      if (std::any_of(written.begin(), written.end(), [&](Char c) { return !has[c]; }))
        fields += (fields.empty() ? u"" : u", ") + String(name);
    };
    if (IsLocalPayment(row)) {
      field(u"Description", row->Description(), 35);
    } else {
      const TZtHBDAddress* company = row->TargetCompanyAddress();
      const TZtHBDAddress* bank = row->TargetBankAddress();
      const TZtHBDBankAccount* target = row->TargetBankAccount();
      field(u"TargetCompany/Name", row->TargetCompanyName(), 35);
      field(u"TargetCompany/Street", company->Street(), 35);
      field(u"TargetCompany/PostCode, City", Place(company, place), 35);
      field(u"TargetCompany/Country", company->Country(), 35);
      if (ZRLString::IsBlank(target->IBANCode())) field(u"TargetBankAccount", target->BankAccount(), String::npos);
      field(u"TargetBankName", target->Name(), 35);
      field(u"TargetBankStreet", bank->Street(), 35);
      field(u"TargetBankPostCode, TargetBankCity", Place(bank, place), 35);
      field(u"TargetBankCountry", bank->Country(), 35);
      field(u"SwiftCode", target->SwiftCode(), String::npos);
      field(u"CountryCode", row->CountryCode(), 2);
      field(u"Description", row->Description(), 4 * 35);
    }
    if (fields.empty()) continue;
    if (++rows <= kCutRowsNamed) named += (named.empty() ? u"" : u", ") + Format(SZtVUBTextsCutRow, {i, fields});
  }
  if (rows == 0) return;
  if (rows > kCutRowsNamed) named += u", " + Format(SZtVUBTextsCutMore, {Integer(rows - kCutRowsNamed)});
  Report(Format(SZtVUBCharactersLacking, {encoding, named}), mdWarning, false);
}

namespace {

// Rows named in a warning: "riadok 3", "riadky 0 až 9" for all rows of an
// order, else the first ones listed and the rest counted.
String RowsNamed(const std::vector<Integer>& rows, Integer rowCount) {
  if (rows.size() == 1) return Format(u"riadok %d", {rows[0]});
  if (Integer(rows.size()) == rowCount) return Format(u"riadky 0 až %d", {rowCount - 1});
  String named = u"riadky ";
  for (size_t k = 0; k < rows.size() && k < kCutRowsNamed; ++k)
    named += (k == 0 ? u"" : u", ") + Format(u"%d", {rows[k]});
  if (rows.size() > kCutRowsNamed) named += u", " + Format(SZtVUBTextsCutMore, {Integer(rows.size() - kCutRowsNamed)});
  return named;
}

}  // namespace

void TZtVUBDriver::ReportPastDueDate(TZtHBDPaymentOrder* order) {
  const TDateTime today = ExportDay();
  // The rows of each due date of a line that lies in the past.
  std::map<TDateTime, std::vector<Integer>> past;
  for (Integer i = 0; i < order->RowCount(); ++i) {
    const TDateTime own = order->GetRows(i)->DueDate();
    const TDateTime due = own == CFxDate::NullDate() ? order->DueDate() : own;
    if (due < today) past[due].push_back(i);
  }
  for (const auto& [due, rows] : past)
    Report(Format(SZtVUBDueDatePast, {FormatDateTime(u"dd.mm.yyyy", due), RowsNamed(rows, order->RowCount()),
                                      FormatDateTime(u"dd.mm.yyyy", today)}),
           mdWarning, false);
}

void TZtVUBDriver::ReportUrgentRows(TZtHBDPaymentOrder* order) {
  std::vector<Integer> rows;
  for (Integer i = 0; i < order->RowCount(); ++i)
    if (order->GetRows(i)->Urgent() == hptURG) rows.push_back(i);
  if (!rows.empty()) Report(Format(SZtVUBUrgentRows, {RowsNamed(rows, order->RowCount())}), mdWarning, false);
}

void TZtVUBDriver::ExportPaymentOrder(TZtHBDPaymentOrder* order) {
  ReportPastDueDate(order);
  ReportUrgentRows(order);
  ReportCutTexts(order);
  ReportLackingCharacters(order);
  String domestic, foreign;
  ComposeExportTexts(order, domestic, foreign);
  const TDateTime due = order->DueDate();
  if (!IsSafeFileNamePart(ExportFileExt())) {
    // No file of the order may be written: the name would leave the folder.
    const String name = u"T" + FormatDateTime(u"ddmmyyyy", due) + u"." + ExportFileExt();
    ReportExportFileFailure(Format(SZtHBDBadExportFileName, {ZtJoinPathParts({ExportFolder(), name})}));
    return;
  }
  // Both files of the order, published together or not at all.
  std::vector<TZtExportFile> files;
  for (const bool isForeign : {false, true}) {
    String& text = isForeign ? foreign : domestic;
    if (text.empty()) continue;
    files.push_back(TZtExportFile{std::move(text), [this, due, isForeign](Integer counter) {
                                    return ExportFileCandidate(due, isForeign, counter);
                                  }});
  }
  if (!files.empty()) SavePaymentOrderFiles(files);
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

// The digits written right after the first `separator` of the text.
size_t DecimalsWritten(StringView text, Char separator) {
  const size_t at = text.find(separator);
  if (at == StringView::npos) return 0;
  size_t end = at + 1;
  while (end < text.size() && IsDigitChar(text[end])) ++end;
  return end - at - 1;
}

// An account of a statement line written as a valid IBAN (blanks allowed;
// its first character is checked first, the common domestic form starting
// with a digit). A text that only looks like an IBAN is kept as written.
bool IsStatementIBAN(StringView account) {
  size_t i = 0;
  while (i < account.size() && account[i] == u' ') ++i;
  if (i == account.size()) return false;
  const Char c = account[i];
  return ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && ZtLooksLikeIBAN(account) &&
         ZtIBANCheckPasses(ZtIBANCompact(account));
}

// The account of a statement line's value 1 or 3 that is no IBAN, with its
// bank code written once: the code the account names after its "/", else
// `bankCode` (value 4, or this bank's for the own account). The prefix and
// number of the domestic form are padded (AppendPrefixAndNumber); any
// other text is kept as written, a code it names with it. `named` gets the
// code the account names.
void AppendStatementAccount(StringView account, StringView bankCode, String& out, StringView& named) {
  named = NamedBankCode(account);
  // No account: a bank code alone names none.
  if (ZRLString::IsBlank(account)) return;
  if (AppendPrefixAndNumber(account, out))
    out += named.empty() ? bankCode : named;
  else if (named.empty() && account.find(u'/') == StringView::npos)
    out += bankCode;
}

// The account of a statement line given as a valid IBAN: for a Slovak or
// Czech one its prefix (6), number (10) and bank code (4), as the domestic
// form gives them; for any other the IBAN whole (compact), so that nothing
// of it is lost. `iban` gets the compact IBAN.
void AppendIBANAccount(StringView account, String& iban, String& out) {
  iban = ZtIBANCompact(account);
  const StringView country = StringView(iban).substr(0, 2);
  if (country == u"SK" || country == u"CZ") {
    ZtAppendAccountNumberPiece(iban, ibpPrefix, out);
    ZtAppendAccountNumberPiece(iban, ibpNumber, out);
    ZtAppendAccountNumberPiece(iban, ibpBankCode, out);
  } else {
    out += iban;
  }
}

// The part of an account before its slash is of the domestic form: digits,
// at most one dash between them (blanks around it allowed).
bool IsDomesticHead(StringView head) {
  while (!head.empty() && head.back() == u' ') head.remove_suffix(1);
  if (head.empty() || !IsDigitChar(head.front()) || !IsDigitChar(head.back())) return false;
  size_t dashes = 0;
  for (const Char c : head)
    if (c == u'-')
      ++dashes;
    else if (!IsDigitChar(c) && c != u' ')
      return false;
  return dashes <= 1;
}

// Value 4 as a bank code: the blanks around it are no part of it.
StringView TrimmedBankCode(StringView code) {
  while (!code.empty() && (code.front() == u' ' || code.front() == u'\t')) code.remove_prefix(1);
  while (!code.empty() && (code.back() == u' ' || code.back() == u'\t')) code.remove_suffix(1);
  return code;
}

// What is wrong with the form of a statement's own account (value 1), as
// the predicate of a message (AccountFaultText), or "": it is an account of
// the domestic form - "[prefix-]number[/bank code]" in digits, a prefix of
// up to 6 and a number of up to 10 digits (or up to 16 digits without a
// dash, the last ten the number, as the bank pads it), a bank code of four
// digits - whose prefix and number pass the national check (a number of
// zeros does not), or a valid IBAN, a Slovak or Czech one passing the
// national check too. Blanks are dropped, except that a blank between two
// digits of the domestic form makes it no account. Its country and bank
// code are the caller's to check. `compact` gets the account without its
// blanks.
String OwnAccountFormFault(StringView account, String& compact) {
  compact.clear();
  for (const Char c : account)
    if (c != u' ') compact += c;
  if (ZtLooksLikeIBAN(compact)) {
    // In capitals, as the counter-party's IBAN is read (sk31 1200 ...).
    const String iban = ZtIBANCompact(compact);
    TZtAccountFault fault = ZtCheckIBAN(iban).Fault;
    const StringView country = StringView(iban).substr(0, 2);
    if (fault == afNone && (country == u"SK" || country == u"CZ")) fault = ZtCheckDomesticAccount(iban, false);
    return AccountFaultText(fault, account);
  }
  // A blank between two digits leaves open which digits belong together
  // ("19 123" may be "19-123"); blanks around the separators do not.
  for (size_t i = 1; i + 1 < account.size(); ++i) {
    if (account[i] != u' ' || !IsDigitChar(account[i - 1])) continue;
    size_t next = i;
    while (next < account.size() && account[next] == u' ') ++next;
    if (next < account.size() && IsDigitChar(account[next])) return AccountFaultText(afNotAnAccount, account);
  }
  const auto digits = [](StringView t) { return std::all_of(t.begin(), t.end(), IsDigitChar); };
  const size_t slash = compact.find(u'/');
  const StringView head = StringView(compact).substr(0, slash);
  const size_t dash = head.find(u'-');
  StringView prefix, number;
  if (dash != StringView::npos) {
    prefix = head.substr(0, dash);
    number = head.substr(dash + 1);
    if (prefix.empty() || prefix.size() > 6) return AccountFaultText(afNotAnAccount, account);
  } else {
    const size_t from = head.size() > 10 ? head.size() - 10 : 0;
    prefix = head.substr(0, from);
    number = head.substr(from);
    if (prefix.size() > 6) return AccountFaultText(afNotAnAccount, account);
  }
  if (number.empty() || number.size() > 10 || !digits(prefix) || !digits(number))
    return AccountFaultText(afNotAnAccount, account);
  if (slash != StringView::npos) {
    const StringView code = StringView(compact).substr(slash + 1);
    if (code.size() != 4 || !digits(code)) return AccountFaultText(afBankCode, account);
  }
  if (!prefix.empty() && !ZtAccountPrefixCheckPasses(prefix)) return AccountFaultText(afPrefixCheck, account);
  if (std::all_of(number.begin(), number.end(), [](Char c) { return c == u'0'; }) ||
      !ZtAccountNumberCheckPasses(number))
    return AccountFaultText(afNumberCheck, account);
  return String();
}

// The account of twenty digits and nothing else (blanks around it aside) -
// a prefix of 6, a number of 10 and a bank code of 4, the form this
// driver writes and banks write in padded fixed-width exports - in the
// form "prefix and number/bank code", so that its last four digits are
// read as the bank code it names; any other text comes back unchanged.
StringView TwentyDigitsSplit(StringView account, String& scratch) {
  StringView digits = account;
  while (!digits.empty() && (digits.front() == u' ' || digits.front() == u'\t')) digits.remove_prefix(1);
  while (!digits.empty() && (digits.back() == u' ' || digits.back() == u'\t')) digits.remove_suffix(1);
  if (digits.size() != 20 || !std::all_of(digits.begin(), digits.end(), IsDigitChar)) return account;
  scratch.assign(digits.substr(0, 16));
  scratch += u'/';
  scratch += digits.substr(16);
  return scratch;
}

// Reads the account of a statement line - value 1 (`own`, `code` this
// bank's code) or value 3 (`code` value 4 as written) - into `out` as the
// import writes it, `iban` getting the compact IBAN when it is a valid one
// (`isIBAN`). Returns why the line is refused, or "" when it is not: an own
// account that is blank, is no account (OwnAccountFormFault; its blanks are
// then dropped), names another bank code than this bank's or is an IBAN of
// another bank or country; a value 4 that is neither blank nor
// four digits (an account or an IBAN there would be lost or glued to the
// account); a counter-party account that names another bank code than
// value 4, in the domestic form or as a Slovak or Czech IBAN. An account
// of twenty digits names its bank code in the last four (TwentyDigitsSplit).
String ReadStatementAccount(StringView account, StringView code, bool own, Integer line, String& out, String& iban,
                            bool& isIBAN) {
  isIBAN = false;
  const StringView bankCode = TrimmedBankCode(code);
  const StringView written = account;
  String compact, split;
  // Twenty digits name their bank code in their last four.
  account = TwentyDigitsSplit(account, split);
  if (own) {
    if (ZRLString::IsBlank(account)) return Format(SZtVUBLineNoOwnAccount, {line});
    if (const String fault = OwnAccountFormFault(account, compact); !fault.empty())
      return Format(SZtVUBLineOwnAccount, {Shown(written), line}) + u" " + fault;
    account = compact;
  }
  if (!own && !bankCode.empty() &&
      (bankCode.size() != 4 || !std::all_of(bankCode.begin(), bankCode.end(), IsDigitChar)))
    return Format(SZtVUBLineBadBankCode, {Shown(code), line});
  if (IsStatementIBAN(account)) {
    isIBAN = true;
    const size_t from = out.size();
    AppendIBANAccount(account, iban, out);
    const StringView country = StringView(iban).substr(0, 2);
    if (own && country != u"SK")
      return Format(SZtVUBLineOwnIBANCountry, {Shown(written), line, String(country), String(code)});
    // The bank code a Slovak or Czech IBAN holds: the last four of the
    // account it gave.
    if ((country != u"SK" && country != u"CZ") || out.size() - from != 20) return String();
    const StringView named = StringView(out).substr(out.size() - 4);
    if (own && named != bankCode)
      return Format(SZtVUBLineOwnBankCode, {Shown(written), line, String(named), String(code)});
    if (!own && !bankCode.empty() && named != bankCode)
      return Format(SZtVUBLineTwoBankCodes, {Shown(written), line, String(named), Shown(code)});
    return String();
  }
  StringView named;
  AppendStatementAccount(account, bankCode, out, named);
  if (!named.empty() && !bankCode.empty() && named != bankCode)
    return own ? Format(SZtVUBLineOwnBankCode, {Shown(written), line, Shown(named), String(code)})
               : Format(SZtVUBLineTwoBankCodes, {Shown(written), line, Shown(named), Shown(code)});
  // What follows the slash of a counter-party account of the domestic form
  // is a bank code as value 4 is: four digits (or nothing, value 4 then
  // giving it), else it would be glued to the padded account at another
  // length (2000145399/020), kept with the account as no code (02a0,
  // 0200/0200), or the account would have no code at all (2000145399/ with
  // value 4 blank). The statement is the bank's own data: its codes are
  // checked for their form, never against a list of banks.
  if (!own) {
    const StringView trimmed = TrimmedBankCode(account);
    const size_t slash = trimmed.find(u'/');
    if (slash != StringView::npos && IsDomesticHead(trimmed.substr(0, slash))) {
      const StringView after = TrimmedBankCode(trimmed.substr(slash + 1));
      const bool code = after.size() == 4 && std::all_of(after.begin(), after.end(), IsDigitChar);
      if (!code && !(after.empty() && !bankCode.empty()))
        return Format(SZtVUBLineBadAccountBankCode, {Shown(after), Shown(written), line});
    }
  }
  return String();
}

bool IsBlankLine(StringView line) {
  for (const Char c : line)
    if (c != u' ' && c != u'\t') return false;
  return true;
}

// How the bank's statement lines are read: fixed for one statement, shared
// (read only) by every thread that reads its lines.
struct TLineRules {
  Char Delimiter = u',';
  Char Quote = u'"';
  bool TrimZeros = false;
  bool RecogniseOwn = true;
  bool UseBookDate = false;
  String BankCode;
  // Amounts are read as CFxFloat::StrToFloatDef reads them with ',' as
  // decimal separator.
  TFormatSettings AmountSettings;
};

// Reads whole lines of a statement text into rows of `rows`, piece after
// piece; the first line read has the index `firstLine` (the index its
// messages name). The first line that cannot be read raises its failure.
// Besides the rows, what the lines hold for the statement is kept: the
// booked dates' changes, the lines of empty amounts, and the lines of
// blanks waiting at the end.
class TLineReader {
 public:
  TLineReader(const TLineRules& rules, TDateReader& dates, TZtHBDBankStatement* rows, Integer firstLine)
      : fRules(rules), fDates(dates), fRows(rows), fFirstLine(firstLine), fLineIndex(firstLine - 1) {}

  // Lines read (blank ones among them).
  Integer Lines() const { return fLineIndex + 1 - fFirstLine; }
  // Whether a line that is not blank was read.
  bool Filled() const { return fFilled; }
  // The booked date of the first row and of the last, and how often it
  // changed from one row to the next (rows only: blank lines are none).
  bool HasRows() const { return fHasRows; }
  TDateTime FirstBooked() const { return fFirstBooked; }
  TDateTime LastBooked() const { return fLastBooked; }
  Integer DateChanges() const { return fDateChanges; }
  // Lines with an empty amount: how many, and the indexes of the first
  // kCutRowsNamed.
  size_t EmptyAmounts() const { return fEmptyAmounts; }
  const std::vector<Integer>& EmptyAmountLines() const { return fEmptyLines; }
  // The lines of blanks (or nothing) at the end: how many, the first one's
  // index and text.
  Integer BlankCount() const { return fBlankCount; }
  Integer BlankFirst() const { return fBlankFirst; }
  const String& BlankText() const { return fBlankText; }

  // Reads the lines of `piece` (see TZtStatementText).
  void Read(StringView piece) {
    const Char delimiter = fRules.Delimiter, quote = fRules.Quote;
    // Each piece is split into lines (at CR LF, CR or LF; a final break
    // adds no line) and values in one pass over the places of its
    // splitters.
    const Char* p = piece.data();
    const size_t n = piece.size();
    TSplitters splitters(p, n);
    size_t lineStart = 0, valueStart = 0;
    int quotes = 0;
    fValues.Clear();
    for (size_t i = splitters.Next(); i < n; i = splitters.Next()) {
      const Char c = p[i];
      if (c == quote) {
        ++quotes;
      } else if (c == delimiter) {
        if (quotes % 2 == 0) {  // not inside quotes
          fValues.Add(StringView(p + valueStart, i - valueStart), quotes);
          valueStart = i + 1;
          quotes = 0;
        }
      } else if (i >= lineStart) {  // not the LF of a CR LF
        if (i > lineStart) fValues.Add(StringView(p + valueStart, i - valueStart), quotes);
        if (quotes % 2 != 0) fValues.SetUnclosed();
        EndLine(StringView(p + lineStart, i - lineStart));
        lineStart = c == u'\r' && i + 1 < n && p[i + 1] == u'\n' ? i + 2 : i + 1;
        valueStart = lineStart;
        quotes = 0;
        fValues.Clear();
      }
    }
    if (lineStart < n) {
      fValues.Add(StringView(p + valueStart, n - valueStart), quotes);
      if (quotes % 2 != 0) fValues.SetUnclosed();
      EndLine(StringView(p + lineStart, n - lineStart));
    }
  }

  // Reads the line of blanks `text`, whose index is `line`, as a row, as
  // it is read when another line follows it: that raises its failure (a
  // line of blanks holds a single value).
  void ReadBlankAsRow(Integer line, StringView text) {
    fLineIndex = line;
    TLineValues values;
    values.Split(text, fRules.Delimiter, fRules.Quote);
    ParseLine(values);
  }

 private:
  // The value unquoted, as a view into the line or into `scratch`; a
  // missing value raises the CSV layer's failure for this index and line.
  StringView View(const TLineValues& values, Integer index, String& scratch) const {
    if (index >= values.Count())
      throw ZtError::CreateFmt(ZtCSVValueAccessError, SZtCSVValueAccess, esFatal, {index, fLineIndex});
    const Char quote = fRules.Quote;
    const StringView v = values.Stored(index);
    const int quotes = values.Quotes(index);
    if (quotes < 2 || v.size() < 2 || v.front() != quote || v.back() != quote) return v;
    // Quotes only at the ends: the text between them as it is.
    if (quotes == 2) return v.substr(1, v.size() - 2);
    return Unquoted(v, quote, scratch);
  }

  // A date value; one that is no date names itself, its index and the line.
  TDateTime ReadDate(const TLineValues& values, Integer index) {
    const StringView text = View(values, index, fS3);
    try {
      // The format's points are part of it: "03/01/24" or "01-03-24" is
      // no date of the bank's form (the first may be meant as 1 March).
      if (text.size() < 6 || text[2] != u'.' || text[5] != u'.') throw EConvertError(String(text));
      return fDates.Read(text);
    } catch (const Exception&) {
      throw EConvertError(Format(SZtVUBBadDate, {Shown(text), index, fLineIndex}));
    }
  }

  void ParseLine(const TLineValues& values) {
    // What the line's items are is settled before any is read.
    if (values.Unclosed()) throw EConvertError(Format(SZtVUBLineUnclosedQuote, {fLineIndex}));
    if (values.Count() > kStatementValues)
      throw EConvertError(Format(SZtVUBLineTooManyValues, {fLineIndex, values.Count()}));
    TZtHBDBankStatementRow* row = fRows->AddRow();
    row->SetTrimZeroes(fRules.TrimZeros);
    {
      // The own account is checked whether or not the rows get it: a line
      // of another bank's or of no account is no line of this statement.
      const StringView own = View(values, 1, fS1);
      if (!fHaveOwn || own != fLastOwnText) {
        fLastOwn.clear();
        bool isIBAN = false;
        if (String fault = ReadStatementAccount(own, fRules.BankCode, true, fLineIndex, fLastOwn, fIBAN, isIBAN);
            !fault.empty())
          throw EConvertError(fault);
        fLastOwnText.assign(own);
        fHaveOwn = true;
      }
      if (fRules.RecogniseOwn) row->SetOwnBankAccount(fLastOwn);
    }
    {
      // Value 2 first: a line short of both names item 2.
      const StringView first = View(values, 2, fS1);
      row->SetDescription(first, View(values, 11, fS2));
    }
    {
      const StringView counter = View(values, 3, fS1);
      const StringView bank = View(values, 4, fS2);
      fJoined.clear();
      // A Slovak or Czech IBAN gives its account and the bank code it
      // holds; any other IBAN is kept whole.
      bool isIBAN = false;
      if (String fault = ReadStatementAccount(counter, bank, false, fLineIndex, fJoined, fIBAN, isIBAN); !fault.empty())
        throw EConvertError(fault);
      if (isIBAN) row->SetIBANCode(fIBAN);
      row->SetBankAccount(fJoined);
    }
    {
      // An empty amount is 0 (named in a warning); any other text must be
      // a number with at most two decimals after its ",", written without
      // an exponent: nothing is rounded.
      const StringView text = View(values, 5, fS1);
      double amount = 0;
      size_t decimals = 0;
      if (ZRLString::IsBlank(text)) {
        if (fEmptyAmounts++ < kCutRowsNamed) fEmptyLines.push_back(fLineIndex);
      } else if (!PlainAmount(text, amount, decimals)) {
        if (text.find_first_of(u"eE") != StringView::npos || !TryStrToFloat(text, amount, fRules.AmountSettings))
          throw EConvertError(Format(SZtVUBBadAmount, {Shown(text), fLineIndex}));
        decimals = DecimalsWritten(text, u',');
      }
      if (decimals > 2) throw EConvertError(Format(SZtVUBLineAmountDecimals, {Shown(text), fLineIndex}));
      // Beyond it the hundredths are no longer held, and the statement
      // would carry another amount than the bank wrote.
      if (!(std::fabs(amount) < kAmountLimit))
        throw EConvertError(Format(SZtVUBLineAmountTooLarge, {Shown(text), fLineIndex}));
      // A whole number of hundredths: a credit when above 0.
      row->SetCredit(amount > 0);
      row->SetAmount(std::fabs(amount));
    }
    row->SetCurrencyCode(View(values, 6, fS1));
    row->SetVarSymbol(View(values, 7, fS1));
    row->SetConstSymbolCode(View(values, 8, fS1));
    row->SetSpecSymbol(View(values, 9, fS1));
    const TDateTime booked = ReadDate(values, 0);
    if (!fHasRows) {
      fHasRows = true;
      fFirstBooked = booked;
    } else if (booked != fLastBooked) {
      ++fDateChanges;
    }
    fLastBooked = booked;
    if (!fRules.UseBookDate && !ZRLString::IsBlank(View(values, 10, fS3)))
      row->SetDocDate(ReadDate(values, 10));
    else
      row->SetDocDate(booked);
  }

  // Lines of blanks and tabs (or nothing) wait: at the end of the text
  // (editors add them) they are no rows, before another line they are read
  // as the empty lines they are. The first one's index and text and their
  // count are kept: memory stays the same for any number of them (each
  // holds a single value, so the first already fails as a row).
  void EndLine(StringView line) {
    ++fLineIndex;
    if (line.empty() || ((line[0] == u' ' || line[0] == u'\t') && IsBlankLine(line))) {
      if (fBlankCount++ == 0) {
        fBlankFirst = fLineIndex;
        fBlankText.assign(line);
      }
      return;
    }
    fFilled = true;
    if (fBlankCount > 0) {
      const Integer at = fLineIndex;
      for (Integer k = 0; k < fBlankCount; ++k) {
        fLineIndex = fBlankFirst + k;
        fWaitingValues.Split(k == 0 ? StringView(fBlankText) : StringView(), fRules.Delimiter, fRules.Quote);
        ParseLine(fWaitingValues);
      }
      fBlankCount = 0;
      fLineIndex = at;
    }
    ParseLine(fValues);
  }

  const TLineRules& fRules;
  TDateReader& fDates;
  TZtHBDBankStatement* const fRows;
  const Integer fFirstLine;
  Integer fLineIndex;
  bool fFilled = false;
  bool fHasRows = false;
  TDateTime fFirstBooked = 0, fLastBooked = 0;
  Integer fDateChanges = 0;
  size_t fEmptyAmounts = 0;
  std::vector<Integer> fEmptyLines;
  Integer fBlankFirst = -1, fBlankCount = 0;
  String fBlankText;
  String fLastOwnText, fLastOwn;
  bool fHaveOwn = false;
  String fS1, fS2, fS3, fJoined, fIBAN;
  TLineValues fValues, fWaitingValues;
};

// Reads the lines of a statement text into a statement, in parts read on
// several threads when the text is large: the text is cut into parts of
// whole lines, each part is read into rows of its own (TLineReader,
// counting its lines from 0) on the first free thread, and the parts are
// taken over into the statement in their order, as the lines follow one
// another. What depends on the lines before a part - the lines' indexes,
// the lines of blanks one part leaves waiting for the next, the changes of
// the booked date - is settled when the part is taken over; a part that
// failed is read once more with its true first index, so that the failure
// raised is the one of the first line that cannot be read, with the words
// and the index that reading the text line by line gives. A small text
// (one part) is read on the calling thread, without threads.
class TStatementParts {
 public:
  TStatementParts(const TLineRules& rules, TZtHBDBankStatement* statement)
      : fRules(rules), fStatement(statement), fStore(TZtHBDBankStatement::NewStore()) {}
  ~TStatementParts() {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fStop = true;
    }
    fChanged.notify_all();
    for (std::thread& t : fThreads) t.join();
  }
  TStatementParts(const TStatementParts&) = delete;
  TStatementParts& operator=(const TStatementParts&) = delete;

  // A piece of the text (see TZtStatementText), cut into parts.
  void Add(StringView piece) {
    while (!piece.empty()) {
      const size_t cut = PartEnd(piece);
      AddPart(piece.substr(0, cut));
      piece.remove_prefix(cut);
    }
  }

  // Takes over every part; raises the first failure in the lines' order.
  void Finish() {
    if (fHeld) {
      // A single part: read here.
      std::unique_ptr<TPart> part = std::move(fHeld);
      ReadPart(*part, fStore, fDates);
      TakeOver(*part);
    }
    while (!fParts.empty()) TakeOverFront();
  }

  // What the lines held for the statement, once Finish is done: the
  // booked date when it is one for every row, else null.
  bool OneBookedDate(TDateTime& date) const {
    const Integer changes = (fHasRows && fFirstBooked != CFxDate::NullDate() ? 1 : 0) + fDateChanges;
    date = fLastBooked;
    return changes == 1;
  }
  size_t EmptyAmounts() const { return fEmptyAmounts; }
  const std::vector<Integer>& EmptyAmountLines() const { return fEmptyLines; }

 private:
  // Parts hold about this many characters (a longer line is a part of its
  // own); a part of more than kKeptAsIs characters is read from the piece
  // where it stands instead of from a copy, on the calling thread.
  static constexpr size_t kPartSize = size_t(1) << 17;
  static constexpr size_t kKeptAsIs = size_t(1) << 22;
  // At most this many threads read parts, and this many parts wait to be
  // taken over (their copies are the memory the parts cost).
  static constexpr unsigned kThreads = 8;
  static constexpr size_t kPartsWaiting = 4 * kThreads;

  struct TPart {
    String Copy;     // the part's text, when copied
    StringView Text;  // the part's text
    std::unique_ptr<TZtHBDBankStatement> Rows;
    std::unique_ptr<TLineReader> Reader;
    std::exception_ptr Failure;
    bool Done = false;
  };

  // The end of the first part of `piece`: after the first line break at
  // or past kPartSize characters (CR LF kept together), else its end.
  static size_t PartEnd(StringView piece) {
    if (piece.size() <= kPartSize) return piece.size();
    for (size_t i = kPartSize - 1; i < piece.size(); ++i) {
      const Char c = piece[i];
      if (c == u'\n') return i + 1;
      if (c == u'\r') return i + 1 < piece.size() && piece[i + 1] == u'\n' ? i + 2 : i + 1;
    }
    return piece.size();
  }

  // Reads a part's lines into rows of its own kept in `store`.
  void ReadPart(TPart& part, const std::shared_ptr<TZtHBDStatementStore>& store, TDateReader& dates) {
    try {
      part.Rows = std::make_unique<TZtHBDBankStatement>(store);
      part.Reader = std::make_unique<TLineReader>(fRules, dates, part.Rows.get(), 0);
      part.Reader->Read(part.Text);
    } catch (...) {
      part.Failure = std::current_exception();
    }
  }

  void AddPart(StringView text) {
    auto part = std::make_unique<TPart>();
    const bool here = text.size() > kKeptAsIs;
    if (here) {
      // Read here from where it stands, in its place among the parts.
      part->Text = text;
      ReadPart(*part, fStore, fDates);
      part->Done = true;
    } else {
      part->Copy.assign(text);
      part->Text = part->Copy;
    }
    if (fThreads.empty()) {
      if (!here && !fHeld && fParts.empty()) {
        // The first part waits: when it stays the only one, it is read here.
        fHeld = std::move(part);
        return;
      }
      if (!here) Start();
    }
    if (fParts.size() >= kPartsWaiting) TakeOverFront();
    {
      std::lock_guard<std::mutex> lock(fLock);
      if (fHeld) Queue(std::move(fHeld));
      Queue(std::move(part));
    }
    fChanged.notify_all();
    // What is read already is taken over now, so that its copy goes.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(fLock);
        if (fParts.empty() || !fParts.front()->Done) break;
      }
      TakeOverFront();
    }
  }

  // Called with the lock held.
  void Queue(std::unique_ptr<TPart> part) {
    if (!part->Done) fQueue.push_back(part.get());
    fParts.push_back(std::move(part));
  }

  void Start() {
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min({kThreads, cpus, rtl::HelperThreadLimit()});
    for (unsigned k = 0; k < threads; ++k) {
      try {
        fThreads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    // No thread at all: the parts are read as they are taken over.
  }

  void Work() {
    const std::shared_ptr<TZtHBDStatementStore> store = TZtHBDBankStatement::NewStore();
    auto dates = std::make_unique<TDateReader>();
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
      fChanged.wait(lock, [this] { return fStop || !fQueue.empty(); });
      if (fStop) break;
      TPart* part = fQueue.front();
      fQueue.pop_front();
      lock.unlock();
      ReadPart(*part, store, *dates);
      lock.lock();
      part->Done = true;
      fChanged.notify_all();
    }
    lock.unlock();
    FinalizeThreadVars();
  }

  // The first part waiting to be taken over, once it is read.
  TPart& WaitForFront() {
    std::unique_lock<std::mutex> lock(fLock);
    TPart* front = fParts.front().get();
    if (!front->Done && fThreads.empty()) {
      // No thread reads it: read here.
      fQueue.erase(std::find(fQueue.begin(), fQueue.end(), front));
      lock.unlock();
      ReadPart(*front, fStore, fDates);
      lock.lock();
      front->Done = true;
    }
    fChanged.wait(lock, [front] { return front->Done; });
    return *front;
  }

  // Takes over a part (read), the first of those not taken over: its rows
  // join the statement, and what it holds for the statement is added up.
  void TakeOver(TPart& part) {
    const TLineReader* read = part.Reader.get();
    // Lines of blanks waiting from the parts before, and a line that is not
    // blank in this one: the first of them is read as a row, which fails
    // (before the lines of this part are read).
    if (fBlankCount > 0 && (part.Failure || read->Filled())) {
      TZtHBDBankStatement scratch;
      TLineReader(fRules, fDates, &scratch, fLines).ReadBlankAsRow(fBlankFirst, fBlankText);
    }
    if (part.Failure) {
      // Read again where it stands among the lines: the same failure, with
      // the line's true index.
      TZtHBDBankStatement scratch;
      TLineReader(fRules, fDates, &scratch, fLines).Read(part.Text);
      std::rethrow_exception(part.Failure);
    }
    fStatement->TakeRows(*part.Rows);
    if (read->HasRows()) {
      if (!fHasRows) {
        fHasRows = true;
        fFirstBooked = read->FirstBooked();
      } else if (read->FirstBooked() != fLastBooked) {
        ++fDateChanges;
      }
      fDateChanges += read->DateChanges();
      fLastBooked = read->LastBooked();
    }
    for (const Integer line : read->EmptyAmountLines())
      if (fEmptyLines.size() < kCutRowsNamed) fEmptyLines.push_back(fLines + line);
    fEmptyAmounts += read->EmptyAmounts();
    if (read->BlankCount() > 0) {
      if (read->Filled() || fBlankCount == 0) {
        fBlankFirst = fLines + read->BlankFirst();
        fBlankText = read->BlankText();
        fBlankCount = read->BlankCount();
      } else {
        fBlankCount += read->BlankCount();
      }
    }
    fLines += read->Lines();
  }

  // Takes over the first part waiting, once it is read, and lets it go.
  void TakeOverFront() {
    TakeOver(WaitForFront());
    std::lock_guard<std::mutex> lock(fLock);
    fParts.pop_front();
  }

  const TLineRules& fRules;
  TZtHBDBankStatement* const fStatement;
  // The store and the date reader of the parts read on the calling thread.
  const std::shared_ptr<TZtHBDStatementStore> fStore;
  TDateReader fDates;
  // The first part, while it is the only one.
  std::unique_ptr<TPart> fHeld;
  // Parts handed out and not yet taken over, in their order; the ones no
  // thread has taken yet; the threads.
  std::mutex fLock;
  std::condition_variable fChanged;
  std::deque<std::unique_ptr<TPart>> fParts;
  std::deque<TPart*> fQueue;
  std::vector<std::thread> fThreads;
  bool fStop = false;
  // The parts taken over: their lines, booked dates, empty amounts and the
  // lines of blanks they leave waiting.
  Integer fLines = 0;
  bool fHasRows = false;
  TDateTime fFirstBooked = 0, fLastBooked = 0;
  Integer fDateChanges = 0;
  size_t fEmptyAmounts = 0;
  std::vector<Integer> fEmptyLines;
  Integer fBlankFirst = -1, fBlankCount = 0;
  String fBlankText;
};

}  // namespace

void TZtVUBDriver::ParseBankStatementText(TZtStatementText& text, TZtHBDBankStatement* statement) {
  TLineRules rules;
  rules.TrimZeros = TrimZerosSetting();
  rules.RecogniseOwn = Settings()->ParamAsBoolean(u"RecogniseOwnBankAccount", true);
  rules.UseBookDate = Settings()->ParamAsBoolean(u"UseBookDate", false);
  rules.BankCode = CFxHBDBank::BankCode(hbbVUB_SK);
  rules.AmountSettings = ZRLFormatSettings::New();
  rules.AmountSettings.DecimalSeparator = u',';

  TStatementParts parts(rules, statement);
  StringView piece;
  while (text.Next(piece)) parts.Add(piece);
  parts.Finish();
  TDateTime booked = 0;
  if (parts.OneBookedDate(booked)) statement->SetDocDate(booked);
  if (parts.EmptyAmounts() > 0) {
    // Lines with an empty amount: how many, and the first ones named.
    String named;
    for (const Integer line : parts.EmptyAmountLines())
      named += (named.empty() ? u"" : u", ") + Format(SZtVUBLineNamed, {line});
    if (parts.EmptyAmounts() > kCutRowsNamed)
      named += u", " + Format(SZtVUBTextsCutMore, {Integer(parts.EmptyAmounts() - kCutRowsNamed)});
    AddImportWarning(Format(SZtVUBEmptyAmounts, {named}));
  }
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

bool ZtVUBStatementAccount(StringView account, StringView bankCode, bool own, String& joined, String& iban) {
  joined.clear();
  bool isIBAN = false;
  ReadStatementAccount(account, bankCode, own, 0, joined, iban, isIBAN);
  return isIBAN;
}

String ZtVUBShown(StringView value) { return Shown(value); }

String ZtVUBStatementAccountFault(StringView account, StringView bankCode, bool own, Integer line) {
  String joined, iban;
  bool isIBAN = false;
  return ReadStatementAccount(account, bankCode, own, line, joined, iban, isIBAN);
}

}  // namespace zt
