// Locale-aware comparison and case mapping over ICU, with the Slovak
// collation. ICU is reached through its lazily loaded tables (RtlIcu.h).
//
// Each thread keeps its own two collators (case-sensitive and case-blind),
// opened on first use and closed when the thread ends, so no lock is taken.
//
// Texts made only of printable ASCII characters (U+0020..U+007E) are
// compared and case-mapped without ICU: names, keys and options, which the
// framework sorts and looks up from its start on, then cost neither the
// libraries' loading nor a collator. The comparison gives exactly what the
// Slovak collator gives for such texts (the tests set the two against each
// other): every character has a primary weight of its own (white space and
// punctuation, then digits, then letters with their case folded), "ch" is
// one letter between "h" and "i", shorter texts sort before longer ones
// they begin, and only then does case count, lower case first, from the
// left (ch < cH < Ch < CH). Equal texts are answered at once.
#include "platform/rtl/RtlLocale.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <unicode/utf16.h>

#include <array>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlIcu.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

UCollator* OpenSlovakCollator(UCollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = IcuI18n().ucol_open("sk", &status);
  // A missing tailoring comes back as the root collation with a warning;
  // that would sort "ch" wrongly, so it counts as a failure too.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) {
    if (c) IcuI18n().ucol_close(c);
    throw ENotSupportedException(S("The Slovak collation is not available (ICU: ") +
                                 S(IcuUc().u_errorName(status)) + u")");
  }
  IcuI18n().ucol_setStrength(c, strength);
  return c;
}

struct TThreadCollators {
  UCollator* exact = nullptr;   // tertiary: case counts
  UCollator* folded = nullptr;  // secondary: accents count, case does not
  TThreadCollators() = default;
  TThreadCollators(const TThreadCollators&) = delete;
  TThreadCollators& operator=(const TThreadCollators&) = delete;
  ~TThreadCollators() {
    if (exact) IcuI18n().ucol_close(exact);
    if (folded) IcuI18n().ucol_close(folded);
  }
};

thread_local TThreadCollators* tCollators = nullptr;

UCollator* Collator(bool ignoreCase) {
  TThreadCollators& collators = ThreadObject(tCollators);
  UCollator*& c = ignoreCase ? collators.folded : collators.exact;
  if (!c) c = OpenSlovakCollator(ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  return c;
}

// The primary weight of each printable ASCII character (index c - 0x20):
// white space and punctuation in the collation's order, digits, letters.
// "ch" weighs kChWeight.
constexpr char kPrimaryOrder[] = " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789abcdefghijklmnopqrstuvwxyz";
static_assert(sizeof(kPrimaryOrder) == 95 - 26 + 1);

constexpr std::array<Byte, 95> MakePrimaryWeights() {
  std::array<Byte, 95> w{};
  Byte next = 1;
  for (const char c : kPrimaryOrder) {
    if (c == 0) break;
    w[size_t(c - 0x20)] = next;
    // Room after "h" for "ch".
    next = Byte(next + (c == 'h' ? 2 : 1));
    if (c >= 'a' && c <= 'z') w[size_t(c - 'a' + 'A' - 0x20)] = w[size_t(c - 0x20)];
  }
  return w;
}
constexpr std::array<Byte, 95> kPrimary = MakePrimaryWeights();
constexpr Byte kChWeight = Byte(kPrimary['h' - 0x20] + 1);

bool IsPrintableAscii(StringView s) {
  for (const Char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The collation elements of a printable ASCII text, one at a time.
class TAsciiElements {
 public:
  explicit TAsciiElements(StringView s) : fS(s) {}
  // The next element's primary weight and its case (0 lower or caseless,
  // higher for upper-case letters; for "ch" 0..3 in the order ch, cH, Ch,
  // CH); false at the end.
  bool Next(Byte& primary, Byte& tertiary) {
    if (fAt >= fS.size()) return false;
    const Char c = fS[fAt++];
    const bool upper = c >= 'A' && c <= 'Z';
    if ((c == 'c' || c == 'C') && fAt < fS.size() && (fS[fAt] == 'h' || fS[fAt] == 'H')) {
      tertiary = Byte((upper ? 2 : 0) + (fS[fAt] == 'H' ? 1 : 0));
      ++fAt;
      primary = kChWeight;
      return true;
    }
    primary = kPrimary[c - 0x20];
    tertiary = upper ? 1 : 0;
    return true;
  }

 private:
  StringView fS;
  size_t fAt = 0;
};

int CollateAscii(StringView a, StringView b, bool ignoreCase) {
  // Primary level: the letters, case folded; a text that begins the other
  // sorts first.
  {
    TAsciiElements x(a), y(b);
    for (;;) {
      Byte px, tx, py, ty;
      const bool hx = x.Next(px, tx), hy = y.Next(py, ty);
      if (!hx || !hy) {
        if (hx != hy) return hx ? 1 : -1;
        break;
      }
      if (px != py) return px < py ? -1 : 1;
    }
  }
  if (ignoreCase) return 0;
  // Tertiary level: the cases from the left (the elements match now).
  TAsciiElements x(a), y(b);
  Byte px, tx, py, ty;
  while (x.Next(px, tx) && y.Next(py, ty))
    if (tx != ty) return tx < ty ? -1 : 1;
  return 0;
}

int Collate(StringView a, StringView b, bool ignoreCase) {
  if (a == b) return 0;
  if (IsPrintableAscii(a) && IsPrintableAscii(b)) return CollateAscii(a, b, ignoreCase);
  const UCollationResult r = IcuI18n().ucol_strcoll(Collator(ignoreCase), a.data(), int32_t(a.size()),
                                                    b.data(), int32_t(b.size()));
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

template <class Map>
String MapCodePoints(StringView s, Map map) {
  String out;
  out.reserve(s.size());
  const int32_t n = int32_t(s.size());
  for (int32_t i = 0; i < n;) {
    UChar32 cp;
    U16_NEXT(s.data(), i, n, cp);
    const UChar32 m = map(cp);
    if (U_IS_BMP(m)) {
      out.push_back(Char(m));
    } else {
      out.push_back(Char(U16_LEAD(m)));
      out.push_back(Char(U16_TRAIL(m)));
    }
  }
  return out;
}

}  // namespace

int AnsiCompareStr(StringView a, StringView b) { return Collate(a, b, false); }

int AnsiCompareText(StringView a, StringView b) { return Collate(a, b, true); }

bool AnsiSameStr(StringView a, StringView b) { return AnsiCompareStr(a, b) == 0; }

void AppendSortKey(std::string& out, StringView s, bool ignoreCase) {
  UCollator* collator = Collator(ignoreCase);
  const size_t at = out.size();
  size_t room = s.size() * 3 + 16;
  for (;;) {
    out.resize(at + room);
    const int32_t n = IcuI18n().ucol_getSortKey(collator, s.data(), int32_t(s.size()),
                                                reinterpret_cast<uint8_t*>(out.data() + at), int32_t(room));
    if (n <= int32_t(room)) {
      // The key ends with its terminating zero byte, which is dropped.
      out.resize(at + (n > 0 ? size_t(n - 1) : 0));
      return;
    }
    room = size_t(n);
  }
}

std::string AnsiStrSortKey(StringView s) {
  std::string key;
  AppendSortKey(key, s, false);
  return key;
}

std::string AnsiTextSortKey(StringView s) {
  std::string key;
  AppendSortKey(key, s, true);
  return key;
}

bool AnsiSameText(StringView a, StringView b) { return AnsiCompareText(a, b) == 0; }

String AnsiUpperCase(StringView s) {
  if (IsPrintableAscii(s)) {
    String out(s);
    for (Char& c : out)
      if (c >= 'a' && c <= 'z') c = Char(c - 'a' + 'A');
    return out;
  }
  const auto upper = IcuUc().u_toupper;
  return MapCodePoints(s, [upper](UChar32 c) { return upper(c); });
}

String AnsiLowerCase(StringView s) {
  if (IsPrintableAscii(s)) {
    String out(s);
    for (Char& c : out)
      if (c >= 'A' && c <= 'Z') c = Char(c - 'A' + 'a');
    return out;
  }
  const auto lower = IcuUc().u_tolower;
  return MapCodePoints(s, [lower](UChar32 c) { return lower(c); });
}

}  // namespace rtl
