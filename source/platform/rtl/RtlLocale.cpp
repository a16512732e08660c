// Locale-aware comparison and case mapping over ICU, with the Slovak
// collation. ICU stays inside this file.
//
// Each thread keeps its own two collators (case-sensitive and case-blind),
// opened on first use and closed when the thread ends, so no lock is taken.
//
// No shortcut of our own for ASCII text: the collator has a Latin fast path,
// and a table-driven shortcut measured no faster (about 45 ns per typical
// key either way). Equal texts are answered without the collator.
#include "platform/rtl/RtlLocale.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf16.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

UCollator* OpenSlovakCollator(UCollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open("sk", &status);
  // A missing tailoring comes back as the root collation with a warning;
  // that would sort "ch" wrongly, so it counts as a failure too.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) {
    if (c) ucol_close(c);
    throw ENotSupportedException(S("The Slovak collation is not available (ICU: ") +
                                 S(u_errorName(status)) + u")");
  }
  ucol_setStrength(c, strength);
  return c;
}

struct TThreadCollators {
  UCollator* exact = nullptr;   // tertiary: case counts
  UCollator* folded = nullptr;  // secondary: accents count, case does not
  TThreadCollators() = default;
  TThreadCollators(const TThreadCollators&) = delete;
  TThreadCollators& operator=(const TThreadCollators&) = delete;
  ~TThreadCollators() {
    if (exact) ucol_close(exact);
    if (folded) ucol_close(folded);
  }
};

thread_local TThreadCollators* tCollators = nullptr;

UCollator* Collator(bool ignoreCase) {
  TThreadCollators& collators = ThreadObject(tCollators);
  UCollator*& c = ignoreCase ? collators.folded : collators.exact;
  if (!c) c = OpenSlovakCollator(ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  return c;
}

int Collate(StringView a, StringView b, bool ignoreCase) {
  if (a == b) return 0;
  const UCollationResult r = ucol_strcoll(Collator(ignoreCase), a.data(), int32_t(a.size()),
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

std::string AnsiTextSortKey(StringView s) {
  UCollator* collator = Collator(true);
  std::string key(s.size() * 2 + 16, '\0');
  for (;;) {
    const int32_t n = ucol_getSortKey(collator, s.data(), int32_t(s.size()),
                                      reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (n <= int32_t(key.size())) {
      // The key ends with its terminating zero byte, which is dropped.
      key.resize(n > 0 ? size_t(n - 1) : 0);
      return key;
    }
    key.assign(size_t(n), '\0');
  }
}

bool AnsiSameText(StringView a, StringView b) { return AnsiCompareText(a, b) == 0; }

String AnsiUpperCase(StringView s) {
  return MapCodePoints(s, [](UChar32 c) { return u_toupper(c); });
}

String AnsiLowerCase(StringView s) {
  return MapCodePoints(s, [](UChar32 c) { return u_tolower(c); });
}

}  // namespace rtl
