// Unicode character facts over ICU (reached through its lazily loaded
// tables, RtlIcu.h).
#include "platform/rtl/RtlCharacter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlIcu.h"

namespace rtl {

namespace {

static_assert(sizeof(UChar) == sizeof(Char));

const UNormalizer2* NormalizerFor(TNormalizationForm form, UErrorCode& status) {
  const TIcuUcApi& icu = IcuUc();
  switch (form) {
    case TNormalizationForm::nfC: return icu.unorm2_getNFCInstance(&status);
    case TNormalizationForm::nfD: return icu.unorm2_getNFDInstance(&status);
    case TNormalizationForm::nfKC: return icu.unorm2_getNFKCInstance(&status);
    case TNormalizationForm::nfKD: return icu.unorm2_getNFKDInstance(&status);
  }
  status = U_ILLEGAL_ARGUMENT_ERROR;
  return nullptr;
}

// ICU refuses a lone surrogate only in some entry points; check up front so
// that every form fails alike.
bool IsWellFormed(StringView s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

TUnicodeCategory GetUnicodeCategory(Char c) { return GetCodePointCategory(char32_t(c)); }

TUnicodeCategory GetCodePointCategory(char32_t c) {
  switch (IcuUc().u_charType(UChar32(c))) {
    case U_UNASSIGNED: return TUnicodeCategory::ucUnassigned;
    case U_UPPERCASE_LETTER: return TUnicodeCategory::ucUppercaseLetter;
    case U_LOWERCASE_LETTER: return TUnicodeCategory::ucLowercaseLetter;
    case U_TITLECASE_LETTER: return TUnicodeCategory::ucTitlecaseLetter;
    case U_MODIFIER_LETTER: return TUnicodeCategory::ucModifierLetter;
    case U_OTHER_LETTER: return TUnicodeCategory::ucOtherLetter;
    case U_NON_SPACING_MARK: return TUnicodeCategory::ucNonSpacingMark;
    case U_ENCLOSING_MARK: return TUnicodeCategory::ucEnclosingMark;
    case U_COMBINING_SPACING_MARK: return TUnicodeCategory::ucCombiningMark;
    case U_DECIMAL_DIGIT_NUMBER: return TUnicodeCategory::ucDecimalNumber;
    case U_LETTER_NUMBER: return TUnicodeCategory::ucLetterNumber;
    case U_OTHER_NUMBER: return TUnicodeCategory::ucOtherNumber;
    case U_SPACE_SEPARATOR: return TUnicodeCategory::ucSpaceSeparator;
    case U_LINE_SEPARATOR: return TUnicodeCategory::ucLineSeparator;
    case U_PARAGRAPH_SEPARATOR: return TUnicodeCategory::ucParagraphSeparator;
    case U_CONTROL_CHAR: return TUnicodeCategory::ucControl;
    case U_FORMAT_CHAR: return TUnicodeCategory::ucFormat;
    case U_PRIVATE_USE_CHAR: return TUnicodeCategory::ucPrivateUse;
    case U_SURROGATE: return TUnicodeCategory::ucSurrogate;
    case U_DASH_PUNCTUATION: return TUnicodeCategory::ucDashPunctuation;
    case U_START_PUNCTUATION: return TUnicodeCategory::ucOpenPunctuation;
    case U_END_PUNCTUATION: return TUnicodeCategory::ucClosePunctuation;
    case U_CONNECTOR_PUNCTUATION: return TUnicodeCategory::ucConnectPunctuation;
    case U_OTHER_PUNCTUATION: return TUnicodeCategory::ucOtherPunctuation;
    case U_MATH_SYMBOL: return TUnicodeCategory::ucMathSymbol;
    case U_CURRENCY_SYMBOL: return TUnicodeCategory::ucCurrencySymbol;
    case U_MODIFIER_SYMBOL: return TUnicodeCategory::ucModifierSymbol;
    case U_OTHER_SYMBOL: return TUnicodeCategory::ucOtherSymbol;
    case U_INITIAL_PUNCTUATION: return TUnicodeCategory::ucInitialPunctuation;
    case U_FINAL_PUNCTUATION: return TUnicodeCategory::ucFinalPunctuation;
    default: return TUnicodeCategory::ucUnassigned;
  }
}

// ---------------------------------------------------------------------------
// Whole characters and clusters

namespace {

bool IsHigh(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The code point joins the character before it: a combining mark (also a
// variation selector), a zero-width non-joiner or joiner, an emoji skin
// tone, a tag. Below U+0300 nothing does, so plain Latin text asks nothing
// of the Unicode tables.
bool Extends(char32_t c) {
  if (c < 0x300) return false;
  if (c == 0x200C || c == kZeroWidthJoiner) return true;
  if (c >= 0x1F3FB && c <= 0x1F3FF) return true;
  if (c >= 0xE0020 && c <= 0xE007F) return true;
  switch (GetCodePointCategory(c)) {
    case TUnicodeCategory::ucNonSpacingMark:
    case TUnicodeCategory::ucCombiningMark:
    case TUnicodeCategory::ucEnclosingMark: return true;
    default: return false;
  }
}

// An emoji or another pictograph: after a zero-width joiner that follows
// one, the next pictograph joins the sequence (a family, a profession);
// any other character after a joiner starts a character of its own.
bool IsPictographic(char32_t c) {
  return c >= 0xA9 && IcuUc().u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC) != 0;
}

// A line break or another control character: nothing joins it (CR LF
// apart).
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

// The cluster that holds the unit at `position` (position < size): its
// start and end.
std::pair<size_t, size_t> ClusterAround(StringView text, size_t position) {
  size_t start = ClusterAnchorAtOrBefore(text, position);
  while (true) {
    const size_t end = ClusterEndAfter(text, start);
    if (end > position) return {start, end};
    start = end;
  }
}

}  // namespace

size_t ClusterAnchorAtOrBefore(StringView text, size_t position) {
  if (position >= text.size()) return text.size();
  // Back to a character that surely starts a cluster: one that joins
  // nothing before it, after no joiner, not a regional indicator (whose
  // pairs are counted from the start of their run), not the LF of CR LF.
  size_t safe = position;
  if (safe > 0 && IsLow(text[safe]) && IsHigh(text[safe - 1])) --safe;
  while (safe > 0) {
    const char32_t c = CodePointAt(text, safe);
    const size_t before = CharStartBefore(text, safe);
    const char32_t previous = CodePointAt(text, before);
    const bool joins = (!IsControl(previous) && (Extends(c) || previous == kZeroWidthJoiner)) ||
                       IsRegionalIndicator(c) || (previous == u'\r' && c == u'\n');
    if (!joins) break;
    safe = before;
  }
  return safe;
}

char32_t CodePointAt(StringView text, size_t i, size_t* units) {
  if (i >= text.size()) {
    if (units) *units = 0;
    return 0;
  }
  const Char c = text[i];
  if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
    if (units) *units = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
  }
  if (units) *units = 1;
  return c;
}

size_t CharStartBefore(StringView text, size_t position) {
  position = std::min(position, text.size());
  if (position == 0) return 0;
  return position >= 2 && IsLow(text[position - 1]) && IsHigh(text[position - 2]) ? position - 2 : position - 1;
}

size_t CharEndAfter(StringView text, size_t position) {
  if (position >= text.size()) return text.size();
  return IsHigh(text[position]) && position + 1 < text.size() && IsLow(text[position + 1]) ? position + 2
                                                                                          : position + 1;
}

size_t CharCount(StringView text) {
  size_t count = text.size();
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (IsHigh(text[i]) && IsLow(text[i + 1])) {
      --count;
      ++i;
    }
  return count;
}

String WithoutLoneHalves(StringView text) {
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      out += c;
      out += text[++i];
    } else if (!IsHigh(c) && !IsLow(c)) {
      out += c;
    }
  }
  return out;
}

size_t UnitsOfChars(StringView text, size_t chars) {
  size_t i = 0;
  for (; chars > 0 && i < text.size(); --chars) i = CharEndAfter(text, i);
  return i;
}

size_t ClusterEndAfter(StringView text, size_t position) {
  const size_t n = text.size();
  if (position >= n) return n;
  size_t units = 1;
  const char32_t first = CodePointAt(text, position, &units);
  size_t i = position + units;
  if (first == u'\r' && i < n && text[i] == u'\n') return i + 1;
  if (IsControl(first)) return i;
  bool flagOpen = IsRegionalIndicator(first);
  // Only a pictograph's joiner joins the next pictograph: "a", a joiner
  // and "b" are two characters, the joiner going with the "a".
  const bool pictographic = IsPictographic(first);
  char32_t previous = first;
  while (i < n) {
    const char32_t c = CodePointAt(text, i, &units);
    if (flagOpen && IsRegionalIndicator(c)) {
      flagOpen = false;
    } else if (IsControl(c) ||
               !(Extends(c) || (previous == kZeroWidthJoiner && pictographic && IsPictographic(c)))) {
      break;
    }
    i += units;
    previous = c;
  }
  return i;
}

size_t ClusterStartBefore(StringView text, size_t position) {
  position = std::min(position, text.size());
  if (position == 0) return 0;
  return ClusterAround(text, position - 1).first;
}

size_t ClusterBoundaryAtOrBefore(StringView text, size_t position) {
  if (position == 0 || position >= text.size()) return std::min(position, text.size());
  const auto [start, end] = ClusterAround(text, position);
  return start;
}

Integer NormalizeString(TNormalizationForm form, StringView source, String& dest) {
  dest.clear();
  if (source.empty()) return 0;
  if (!IsWellFormed(source)) return -Integer(U_INVALID_CHAR_FOUND);
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* n = NormalizerFor(form, status);
  if (U_FAILURE(status)) return -Integer(status);
  const auto* src = reinterpret_cast<const UChar*>(source.data());
  const auto srcLen = int32_t(source.size());
  // Decomposition may take up to 3x (NFKD more); size once, then convert.
  String out(source.size() * 2 + 16, Char(0));
  const auto normalize = IcuUc().unorm2_normalize;
  int32_t len = normalize(n, src, srcLen, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(size_t(len), Char(0));
    len = normalize(n, src, srcLen, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
  }
  if (U_FAILURE(status)) return -Integer(status);
  out.resize(size_t(len));
  dest = std::move(out);
  return Integer(dest.size());
}

String FoldComposite(StringView source) {
  String out;
  if (source.empty()) return out;
  if (NormalizeString(TNormalizationForm::nfD, source, out) <= 0) RaiseLastOSError(EINVAL);
  return out;
}

namespace {

// The invariant collators, one per strength, opened on first use and shared
// by all threads (ucol_strcoll is thread-safe on a shared collator).
std::mutex gInvariantLock;
std::atomic<UCollator*> gInvariant[2] = {nullptr, nullptr};

UCollator* InvariantCollator(bool ignoreCase) {
  std::atomic<UCollator*>& slot = gInvariant[ignoreCase ? 1 : 0];
  if (UCollator* c = slot.load(std::memory_order_acquire)) return c;
  // The library first (it may be opened now), then the lock.
  const TIcuI18nApi& icu = IcuI18n();
  std::lock_guard lk(gInvariantLock);
  if (UCollator* c = slot.load(std::memory_order_relaxed)) return c;
  // They go before the library does, however it is closed.
  IcuI18nLibrary().SetBeforeUnload([](TLazyLibrary&) { CloseInvariantCollators(); });
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = icu.ucol_open("", &status);
  if (U_FAILURE(status)) {
    if (c) icu.ucol_close(c);
    return nullptr;
  }
  // Secondary: accents count, case does not.
  icu.ucol_setStrength(c, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  slot.store(c, std::memory_order_release);
  return c;
}

}  // namespace

Integer CompareStringInvariant(StringView a, StringView b, bool ignoreCase) {
  UCollator* const c = InvariantCollator(ignoreCase);
  if (!c) return -2;
  switch (IcuI18n().ucol_strcoll(c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                 reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()))) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
  }
}

void CloseInvariantCollators() {
  std::lock_guard lk(gInvariantLock);
  for (std::atomic<UCollator*>& slot : gInvariant)
    if (UCollator* c = slot.exchange(nullptr)) IcuI18n().ucol_close(c);
}

TSysCharSet MakeCharSet(std::string_view members) {
  TSysCharSet set;
  for (char c : members) set.set(static_cast<unsigned char>(c));
  return set;
}

TSysCharSet MakeCharRange(Byte first, Byte last) {
  TSysCharSet set;
  for (unsigned c = first; c <= last; ++c) set.set(c);
  return set;
}

}  // namespace rtl
