// Regular expressions over PCRE2 (16-bit code units) loaded at run time.
#include "zt/zrl/uRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLDllFunc.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

// ---------------------------------------------------------------------------
// The library

namespace {

constexpr char16_t kPcreDefaultLibrary[] = u"libpcre2-16.so.0";
constexpr char kPcreLibraryVariable[] = "PLAVEX_PCRE2_LIBRARY";

// The entry points used, resolved by name; only the JIT compiler may be
// missing.
struct TPcreLib {
  HMODULE Handle = 0;
  decltype(&::pcre2_compile_16) Compile = nullptr;
  decltype(&::pcre2_code_free_16) CodeFree = nullptr;
  decltype(&::pcre2_compile_context_create_16) ContextCreate = nullptr;
  decltype(&::pcre2_compile_context_free_16) ContextFree = nullptr;
  decltype(&::pcre2_set_newline_16) SetNewline = nullptr;
  decltype(&::pcre2_pattern_info_16) PatternInfo = nullptr;
  decltype(&::pcre2_match_data_create_16) MatchDataCreate = nullptr;
  decltype(&::pcre2_match_data_free_16) MatchDataFree = nullptr;
  decltype(&::pcre2_get_ovector_pointer_16) Ovector = nullptr;
  decltype(&::pcre2_match_16) Match = nullptr;
  decltype(&::pcre2_substring_number_from_name_16) NumberFromName = nullptr;
  decltype(&::pcre2_get_error_message_16) ErrorMessage = nullptr;
  decltype(&::pcre2_jit_compile_16) JitCompile = nullptr;  // optional
  // Optional: the offset limit of a match.
  decltype(&::pcre2_match_context_create_16) MatchContextCreate = nullptr;
  decltype(&::pcre2_match_context_free_16) MatchContextFree = nullptr;
  decltype(&::pcre2_set_offset_limit_16) SetOffsetLimit = nullptr;

  ~TPcreLib() {
    if (Handle) ZRLDllFunc::FreeLibrary(Handle);
  }

  template <class F>
  bool Resolve(F& fn, const char16_t* name) {
    fn = reinterpret_cast<F>(ZRLDllFunc::GetProcAddress(Handle, name));
    return fn != nullptr;
  }

  bool ResolveAll() {
    Resolve(JitCompile, u"pcre2_jit_compile_16");
    if (!Resolve(MatchContextCreate, u"pcre2_match_context_create_16") ||
        !Resolve(MatchContextFree, u"pcre2_match_context_free_16") ||
        !Resolve(SetOffsetLimit, u"pcre2_set_offset_limit_16"))
      SetOffsetLimit = nullptr;
    return Resolve(Compile, u"pcre2_compile_16") && Resolve(CodeFree, u"pcre2_code_free_16") &&
           Resolve(ContextCreate, u"pcre2_compile_context_create_16") &&
           Resolve(ContextFree, u"pcre2_compile_context_free_16") &&
           Resolve(SetNewline, u"pcre2_set_newline_16") &&
           Resolve(PatternInfo, u"pcre2_pattern_info_16") &&
           Resolve(MatchDataCreate, u"pcre2_match_data_create_16") &&
           Resolve(MatchDataFree, u"pcre2_match_data_free_16") &&
           Resolve(Ovector, u"pcre2_get_ovector_pointer_16") && Resolve(Match, u"pcre2_match_16") &&
           Resolve(NumberFromName, u"pcre2_substring_number_from_name_16") &&
           Resolve(ErrorMessage, u"pcre2_get_error_message_16");
  }

  String MessageOf(int code) const {
    PCRE2_UCHAR16 buffer[256];
    const int n = ErrorMessage(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
    if (n < 0) return Format(u"error %d", {code});
    return String(reinterpret_cast<const Char*>(buffer), size_t(n));
  }
};

std::mutex gLibLock;
String gLibName;  // set by ZtSetRegExLibraryName; "" = variable or default
std::shared_ptr<TPcreLib> gLib;
bool gLibFailed = false;  // the current name failed to load; not tried again

String LibraryNameLocked() {
  if (!gLibName.empty()) return gLibName;
  const char* env = std::getenv(kPcreLibraryVariable);
  if (env && *env) return Utf8ToString(env);
  return kPcreDefaultLibrary;
}

std::shared_ptr<TPcreLib> Library() {
  std::lock_guard lk(gLibLock);
  if (gLib || gLibFailed) return gLib;
  auto lib = std::make_shared<TPcreLib>();
  lib->Handle = ZRLDllFunc::LoadLibrary(LibraryNameLocked());
  if (lib->Handle && lib->ResolveAll()) {
    gLib = std::move(lib);
  } else {
    gLibFailed = true;
  }
  return gLib;
}

}  // namespace

String ZtRegExLibraryName() {
  std::lock_guard lk(gLibLock);
  return LibraryNameLocked();
}

void ZtSetRegExLibraryName(StringView fileName) {
  std::lock_guard lk(gLibLock);
  gLibName = String(fileName);
  gLib.reset();
  gLibFailed = false;
}

bool ZtRegExLibraryLoaded() { return Library() != nullptr; }

// ---------------------------------------------------------------------------
// The engine object: compiled pattern, match data, the last match and its
// subject.

class TZtRegEx::TEngine {
 public:
  ~TEngine() { Free(); }

  // Compiles unless the same pattern was compiled with the same options by
  // the current library. A compilation error is kept, not raised: the next
  // Exec reports it. A missing library raises.
  void Compile(const String& pattern, const TEngineOptions& options) {
    auto lib = Library();
    if (!lib) throw EZtRegex(SZtRegexLibraryNotLoaded);
    if (lib == fLib && fHaveCompiled && pattern == fPattern && options.Compile == fOptions.Compile &&
        options.Newline == fOptions.Newline) {
      fOptions.Match = options.Match;
      return;
    }
    Free();
    fLib = std::move(lib);
    fPattern = pattern;
    fOptions = options;
    fHaveCompiled = true;
    pcre2_compile_context_16* context = fLib->ContextCreate(nullptr);
    if (context && options.Newline) fLib->SetNewline(context, options.Newline);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    fCode = fLib->Compile(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(),
                          options.Compile, &error, &errorOffset, context);
    if (context) fLib->ContextFree(context);
    if (!fCode) {
      fCompileError = Format(SZtRegexCompileError, {fLib->MessageOf(error), Int64(errorOffset)});
      return;
    }
    if (fLib->JitCompile) fLib->JitCompile(fCode, PCRE2_JIT_COMPLETE);  // failure: interpreter
    uint32_t count = 0;
    fLib->PatternInfo(fCode, PCRE2_INFO_CAPTURECOUNT, &count);
    fMatchData = fLib->MatchDataCreate(count + 1, nullptr);
  }

  // The engine's count (1 + the highest group that took part) or a PCRE2
  // error; `message` receives the error's text.
  int Exec(const String& subject, size_t offset, String& message, Int64 lastStart = -1) {
    fCount = 0;
    if (!fCode) {
      message = fCompileError;
      return PCRE2_ERROR_NULL;
    }
    if (!fMatchData) {
      message = fLib->MessageOf(PCRE2_ERROR_NOMEMORY);
      return PCRE2_ERROR_NOMEMORY;
    }
    // Matched in place: the subject is not copied per match.
    fSubject = &subject;
    const auto* s = reinterpret_cast<PCRE2_SPTR16>(subject.data());
    pcre2_match_context_16* context = nullptr;
    if (lastStart >= 0 && (fOptions.Compile & PCRE2_USE_OFFSET_LIMIT) && fLib->SetOffsetLimit) {
      if (!fMatchContext) fMatchContext = fLib->MatchContextCreate(nullptr);
      if (fMatchContext) {
        fLib->SetOffsetLimit(fMatchContext, PCRE2_SIZE(lastStart));
        context = fMatchContext;
      }
    }
    int rc = fLib->Match(fCode, s, subject.size(), offset, fOptions.Match, fMatchData, context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
      rc = fLib->Match(fCode, s, subject.size(), offset, fOptions.Match | PCRE2_NO_JIT, fMatchData,
                       context);
    if (rc < 0) {
      if (rc != PCRE2_ERROR_NOMATCH) message = fLib->MessageOf(rc);
      return rc;
    }
    fOvector = fLib->Ovector(fMatchData);
    fCount = rc;
    return rc;
  }

  Integer Count() const { return fCount; }

  // Group offsets (0-based start, end) of the last match; -1 for a group
  // that did not take part. The index must be below Count().
  std::pair<Int64, Int64> Offsets(Integer index) const {
    const PCRE2_SIZE a = fOvector[2 * size_t(index)];
    const PCRE2_SIZE b = fOvector[2 * size_t(index) + 1];
    if (a == PCRE2_UNSET || b == PCRE2_UNSET) return {-1, -1};
    return {Int64(a), Int64(b)};
  }

  String Group(Integer index) const {
    const auto [a, b] = Offsets(index);
    if (a < 0 || b < a) return String();
    return fSubject->substr(size_t(a), size_t(b - a));
  }

  // Before the subject matched in place changes: the last match keeps a
  // copy of its own, so that its groups still read what was matched.
  void KeepSubject() {
    if (fCount == 0 || fSubject == &fKept) return;
    fKept = *fSubject;
    fSubject = &fKept;
  }

  // The longest lookbehind of the pattern in characters (\b and \A count
  // one); 0 without a compiled pattern.
  Cardinal MaxLookbehind() const {
    uint32_t n = 0;
    if (fCode) fLib->PatternInfo(fCode, PCRE2_INFO_MAXLOOKBEHIND, &n);
    return n;
  }

  void CheckIndex(Integer index) const {
    if (index < 0 || index >= fCount) throw EZtRegex(Format(SZtRegexBadIndex, {index}));
  }

  // The number of the named group, or -1.
  Integer NamedGroup(StringView name) const {
    if (!fCode) return -1;
    const String n(name);  // zero-terminated
    const int r = fLib->NumberFromName(fCode, reinterpret_cast<PCRE2_SPTR16>(n.c_str()));
    return r > 0 ? r : -1;
  }

  const String& MatchedSubject() const { return *fSubject; }

 private:
  void Free() {
    if (fLib) {
      if (fMatchData) fLib->MatchDataFree(fMatchData);
      if (fMatchContext) fLib->MatchContextFree(fMatchContext);
      if (fCode) fLib->CodeFree(fCode);
    }
    fMatchData = nullptr;
    fMatchContext = nullptr;
    fCode = nullptr;
    fOvector = nullptr;
    fCount = 0;
    fHaveCompiled = false;
    fCompileError.clear();
  }

  std::shared_ptr<TPcreLib> fLib;
  pcre2_code_16* fCode = nullptr;
  pcre2_match_data_16* fMatchData = nullptr;
  pcre2_match_context_16* fMatchContext = nullptr;
  PCRE2_SIZE* fOvector = nullptr;
  bool fHaveCompiled = false;
  String fPattern;
  TEngineOptions fOptions;
  String fCompileError;
  Integer fCount = 0;
  const String* fSubject = &fKept;  // the subject of the last Exec
  String fKept;
};

// ---------------------------------------------------------------------------
// TZtRegEx

TZtRegEx::TZtRegEx() : fRE(std::make_unique<TEngine>()) {}

TZtRegEx::~TZtRegEx() = default;

void TZtRegEx::SetRegEx(StringView value) {
  if (value == fRegEx) return;
  fRegEx = String(value);
  fRE = std::make_unique<TEngine>();
  fCompiled = false;
  fFoundMatch = false;
}

void TZtRegEx::SetSubject(StringView value) {
  fRE->KeepSubject();
  fSubject = String(value);
  fStart = 1;
}

void TZtRegEx::AdjustEngineOptions(TEngineOptions& options) {
  options.Compile |= PCRE2_UCP;
  options.Compile &= ~(PCRE2_UTF | PCRE2_MATCH_INVALID_UTF);
  options.Newline = PCRE2_NEWLINE_ANY;
  options.Match |= PCRE2_NOTEMPTY;
}

void TZtRegEx::Compile() {
  size_t first = 0, last = fRegEx.size();
  while (first < last && fRegEx[first] <= u' ') ++first;
  while (last > first && fRegEx[last - 1] <= u' ') --last;
  if (first == last) throw EZtRegex(SZtRegexEmpty);
  if (fCompiled) return;
  TEngineOptions options;
  static constexpr struct {
    TZtPerlRegExOptions Option;
    Cardinal Flag;
  } kMap[] = {
      {preCaseLess, PCRE2_CASELESS},   {preMultiLine, PCRE2_MULTILINE},
      {preSingleLine, PCRE2_DOTALL},   {preExtended, PCRE2_EXTENDED},
      {preAnchored, PCRE2_ANCHORED},   {preUnGreedy, PCRE2_UNGREEDY},
      {preNoAutoCapture, PCRE2_NO_AUTO_CAPTURE},
  };
  for (const auto& m : kMap)
    if (fOptions.Contains(m.Option)) options.Compile |= m.Flag;
  if (fOptions.Contains(preAnchored)) options.Match |= PCRE2_ANCHORED;
  AdjustEngineOptions(options);
  fRE->Compile(fRegEx, options);
  fCompiled = true;
}

bool TZtRegEx::ExecFrom(Integer offset, Int64 lastStart) {
  if (offset < 0) offset = 0;
  if (size_t(offset) > fSubject.size()) {
    fFoundMatch = false;
    return false;
  }
  String message;
  const int rc = fRE->Exec(fSubject, size_t(offset), message, lastStart);
  if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) {
    fFoundMatch = false;
    return false;
  }
  if (rc < 0) {
    fFoundMatch = false;
    throw EZtRegex(Format(SZtRegexExecError, {message}));
  }
  fFoundMatch = true;
  const auto [a, b] = fRE->Offsets(0);
  fStart = Integer(b) + 1;
  if (a == b) ++fStart;  // an empty match: move on one character
  return true;
}

bool TZtRegEx::Match() {
  Compile();
  return ExecFrom(0);
}

bool TZtRegEx::MatchAgain() {
  Compile();
  return ExecFrom(fStart - 1);
}

void TZtRegEx::Study() { Compile(); }

bool TZtRegEx::MatchStarts(Integer aFrom, Integer aLastStart) {
  Compile();
  return ExecFrom(aFrom, std::max<Int64>(aLastStart, aFrom < 0 ? 0 : aFrom));
}

String TZtRegEx::MatchedExpression() const {
  return fRE->Count() > 0 ? fRE->Group(0) : String();
}

Integer TZtRegEx::MatchedOffset() const {
  return fRE->Count() > 0 ? Integer(fRE->Offsets(0).first) + 1 : 0;
}

Integer TZtRegEx::MatchedLength() const {
  if (fRE->Count() == 0) return 0;
  const auto [a, b] = fRE->Offsets(0);
  return Integer(b - a);
}

Integer TZtRegEx::SubExpressionCount() const {
  if (!fFoundMatch) throw EZtRegex(SZtRegexNoMatchForCount);
  return fRE->Count() - 1;
}

String TZtRegEx::GetSubExpressions(Integer index) const {
  fRE->CheckIndex(index);
  return fRE->Group(index);
}

std::pair<Integer, Integer> TZtRegEx::GetSubExpressionOffsets(Integer index) const {
  fRE->CheckIndex(index);
  const auto [a, b] = fRE->Offsets(index);
  if (a < 0) return {0, -1};
  return {Integer(a) + 1, Integer(b)};
}

String TZtRegEx::Replace() {
  if (!fFoundMatch) throw EZtRegex(SZtRegexNoMatchForReplace);
  const String r = ExpandTemplate();
  const Integer offset = MatchedOffset();
  const Integer length = MatchedLength();
  fRE->KeepSubject();
  fSubject.erase(size_t(offset - 1), size_t(length));
  if (!r.empty()) fSubject.insert(size_t(offset - 1), r);
  fStart = fStart + Integer(r.size()) - length;
  fCompiled = false;
  fFoundMatch = false;
  return r;
}

bool TZtRegEx::ReplaceAll() {
  if (!Match()) return false;
  // Replace and MatchAgain in turn edit the subject in the middle and match
  // it again, which costs the whole subject per match. Where the next match
  // cannot see what the replacements changed (no lookbehind, no reference
  // to the subject before the match in the template, the same character
  // before the next start), the matches are taken from the unchanged
  // subject in one pass and the new text is built alongside: the same
  // result in linear time. Otherwise, from the first place where that does
  // not hold, the plain loop goes on.
  if (!OnePassReplaceable()) {
    do {
      Replace();
    } while (MatchAgain());
    return true;
  }
  const String& original = fSubject;  // matched in place, unchanged during the pass
  String result;
  result.reserve(original.size());
  size_t copied = 0;
  const bool multiLine = fOptions.Contains(preMultiLine);
  for (;;) {
    const String r = ExpandTemplate();
    const auto [a, b] = fRE->Offsets(0);
    result.append(original, copied, size_t(a) - copied);
    result += r;
    copied = size_t(b);
    const bool empty = a == b;
    fStart = Integer(result.size()) + 1 + (empty ? 1 : 0);
    // After an empty match the next start follows an unchanged character;
    // else the character before it must be the same in both texts.
    const bool sameContext =
        empty || (result.empty() == (b == 0) &&
                  (!multiLine || result.empty() || result.back() == original[size_t(b) - 1]));
    if (!sameContext) {
      result.append(original, copied, String::npos);
      fRE->KeepSubject();
      fSubject.swap(result);
      fCompiled = false;
      fFoundMatch = false;
      while (MatchAgain()) Replace();
      return true;
    }
    if (!ExecFrom(Integer(b) + (empty ? 1 : 0))) break;
  }
  result.append(original, copied, String::npos);
  fSubject.swap(result);  // fStart stays as the last replacement left it
  fCompiled = false;
  fFoundMatch = false;
  return true;
}

bool TZtRegEx::OnePassReplaceable() const {
  if (fRE->MaxLookbehind() != 0) return false;
  // $_ (the whole subject) and $` (the text before the match) would see
  // the replacements made so far.
  for (size_t i = 0; i + 1 < fReplacement.size(); ++i) {
    const Char c = fReplacement[i], next = fReplacement[i + 1];
    if ((c == u'$' || c == u'\\') && (next == u'`' || next == u'_')) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Replacement templates

namespace {

bool IsTemplateDigit(Char c) { return c >= u'0' && c <= u'9'; }
bool IsNameStart(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsGroupNameChar(Char c) { return IsNameStart(c) || IsTemplateDigit(c); }

// Separators of the title-case conversion.
bool IsTitleSeparator(Char c) {
  if (c <= 0x26) return true;
  switch (c) {
    case u'(': case u'*': case u'+': case u',': case u'-': case u'.':
    case u'<': case u'?': case u'[': case u'{': case u'\u00B7':
      return true;
    default:
      return false;
  }
}

String UpperChar(Char c) { return ZRLString::AnsiUpperCase(StringView(&c, 1)); }

// The case conversion of a case letter (F, I, L, U in either case); 0 = none.
String ConvertCase(const String& text, Char letter) {
  switch (letter) {
    case u'F': case u'f': {
      String t = ZRLString::AnsiLowerCase(text);
      if (!t.empty()) t = UpperChar(t[0]) + t.substr(1);
      return t;
    }
    case u'I': case u'i': {
      const String lower = ZRLString::AnsiLowerCase(text);
      String t;
      t.reserve(lower.size());
      bool pending = true;  // the first character follows a separator
      for (Char c : lower) {
        if (c == u'\'') {
          t.push_back(c);  // neither a separator nor the end of a pending capital
        } else if (IsTitleSeparator(c)) {
          t.push_back(c);
          pending = true;
        } else if (pending) {
          t += UpperChar(c);
          pending = false;
        } else {
          t.push_back(c);
        }
      }
      return t;
    }
    case u'L': case u'l':
      return ZRLString::AnsiLowerCase(text);
    case u'U': case u'u':
      return ZRLString::AnsiUpperCase(text);
    default:
      return text;
  }
}

bool IsCaseLetter(Char c) {
  switch (c) {
    case u'F': case u'I': case u'L': case u'U': case u'f': case u'i': case u'l': case u'u':
      return true;
    default:
      return false;
  }
}

}  // namespace

String TZtRegEx::ExpandTemplate() {
  const Integer groups = SubExpressionCount();
  const String& matched = fRE->MatchedSubject();
  const auto [matchStart, matchEnd] = fRE->Offsets(0);
  auto groupText = [&](Integer n) { return n <= groups ? fRE->Group(n) : String(); };

  String w = fReplacement;
  size_t i = 0;
  // The last character is never special: a reference needs one more.
  while (i + 1 < w.size()) {
    const Char c = w[i];
    const Char next = w[i + 1];
    if (c == u'$' && next == u'$') {
      w.erase(i + 1, 1);
      ++i;
      continue;
    }
    if (c == u'\\' && (next == u'$' || next == u'\\')) {
      w.erase(i, 1);
      ++i;
      continue;
    }
    if (c == u'\\' && next == u'g') {
      // \g<name>
      if (i + 3 < w.size() && w[i + 2] == u'<' && IsNameStart(w[i + 3])) {
        size_t k = i + 4;
        while (k < w.size() && IsGroupNameChar(w[k])) ++k;
        if (k < w.size() && w[k] == u'>') {
          const Integer n = fRE->NamedGroup(StringView(w).substr(i + 3, k - i - 3));
          w.erase(i, k + 1 - i);
          if (n > 0) {
            const String t = groupText(n);
            w.insert(i, t);
            i += t.size();
          }
        } else {
          i = k;  // no closing ">": the scanned text stays
        }
      } else {
        i += 2;
      }
      continue;
    }
    if (c != u'$' && c != u'\\') {
      ++i;
      continue;
    }

    // A reference: the dollar form, the backslash form, or a case letter
    // followed by a number only.
    const bool dollar = c == u'$';
    Char caseLetter = 0;
    size_t j = i + 1;
    if (!dollar && IsCaseLetter(next)) {
      caseLetter = next;
      j = i + 2;
    }
    Integer number = -1;
    bool haveInsert = false;
    String insert;
    if (j < w.size() && IsTemplateDigit(w[j])) {
      number = w[j] - u'0';
      ++j;
      if (j < w.size() && IsTemplateDigit(w[j]) && number * 10 + (w[j] - u'0') <= groups) {
        number = number * 10 + (w[j] - u'0');
        ++j;
      }
    } else if (caseLetter == 0 && j < w.size()) {
      const Char b = w[j];
      if (dollar && b == u'{') {
        size_t k = j + 1;
        if (k < w.size() && IsTemplateDigit(w[k])) {
          Int64 value = 0;
          while (k < w.size() && IsTemplateDigit(w[k])) {
            if (value < 1000000000) value = value * 10 + (w[k] - u'0');
            ++k;
          }
          if (k < w.size() && w[k] == u'}') {
            number = Integer(value);
            j = k + 1;
          }
        } else if (k < w.size() && IsNameStart(w[k])) {
          while (k < w.size() && IsGroupNameChar(w[k])) ++k;
          if (k < w.size() && w[k] == u'}') {
            const Integer n = fRE->NamedGroup(StringView(w).substr(j + 1, k - j - 1));
            if (n >= 0) {
              number = n;
              j = k + 1;
            }
          }
        }
      } else if (dollar && b == u'_') {
        insert = fSubject;
        haveInsert = true;
        ++j;
      } else if (b == u'&') {
        number = 0;
        ++j;
      } else if (b == u'`') {
        insert = matched.substr(0, size_t(matchStart));
        haveInsert = true;
        ++j;
      } else if (b == u'\'') {
        insert = matched.substr(size_t(matchEnd));
        haveInsert = true;
        ++j;
      } else if (b == u'+') {
        number = groups;
        ++j;
      }
    }

    if (haveInsert) {
      w.replace(i, j - i, insert);
      i += insert.size();
    } else if (number >= 0) {
      w.erase(i, j - i);
      const String t = groupText(number);
      if (!t.empty()) {
        const String converted = caseLetter ? ConvertCase(t, caseLetter) : t;
        w.insert(i, converted);
        i += converted.size();
      }
    } else {
      ++i;  // no reference: the characters stay
    }
  }
  return w;
}

String TZtRegEx::EscapeRegExChars(StringView s) {
  String r;
  r.reserve(s.size() * 2);
  for (Char c : s) {
    switch (c) {
      case u'$': case u'(': case u')': case u'*': case u'+': case u'.': case u'?':
      case u'[': case u'\\': case u']': case u'^': case u'{': case u'|': case u'}':
        r.push_back(u'\\');
        r.push_back(c);
        break;
      case 0:
        r += u"\\0";
        break;
      default:
        r.push_back(c);
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// ZRLRegEx

bool ZRLRegEx::Match(StringView subject, StringView regExpression) {
  TZtRegEx re;
  re.SetRegEx(regExpression);
  re.SetSubject(subject);
  return re.Match();
}

TZtRegExFuncFindResult ZRLRegEx::FindAll(StringView subject, StringView regEx) {
  TZtRegEx re;
  re.SetRegEx(regEx);
  re.SetSubject(subject);
  TZtRegExFuncFindResult result;
  if (!re.Match()) return result;
  const Integer n = re.SubExpressionCount();
  for (Integer g = 1; g <= n; ++g) result.push_back(re.GetSubExpressions(g));
  return result;
}

String ZRLRegEx::FindFirst(StringView subject, StringView regEx) {
  TZtRegEx re;
  re.SetRegEx(regEx);
  re.SetSubject(subject);
  if (!re.Match() || re.SubExpressionCount() < 1) return String();
  return re.GetSubExpressions(1);
}

bool ZRLRegEx::Replace(String& subject, StringView from, StringView to,
                       TZtRegEx::TZtPerlRegExOption options) {
  TZtRegEx re;
  if (!options.Empty()) re.SetOptions(options);
  re.SetRegEx(from);
  re.SetReplacement(to);
  re.SetSubject(subject);
  if (!re.ReplaceAll()) return false;
  subject = re.Subject();
  return true;
}

}  // namespace zt
