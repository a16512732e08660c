// The framework's regular expressions: `TZtRegEx` (pattern, subject and
// options; match, match again, groups, replacement templates) and the
// one-shot helpers of `ZRLRegEx`. Errors are `EZtRegex` (zt/zrl/iRegex.h).
//
// The engine is PCRE2 in its 16-bit code-unit build, loaded at run time by
// file name with the dynamic loader: "libpcre2-16.so.0" unless the
// environment variable PLAVEX_PCRE2_LIBRARY names another file, or
// `ZtSetRegExLibraryName` was called. The library is loaded at the first
// compilation; when it cannot be loaded (or lacks an entry this unit needs)
// every compilation raises EZtRegex "PCRE library not loaded", and the load
// is not tried again until `ZtSetRegExLibraryName` is called.
//
// Subjects and patterns are sequences of UTF-16 code units, never checked
// for validity: a surrogate pair counts as two characters. Positions handed
// out are 1-based indexes into the subject in code units. Every pattern is
// compiled with Unicode properties deciding \d, \w, \s and the POSIX classes,
// every Unicode line end (CR, LF, CR LF, VT, FF, U+0085, U+2028, U+2029)
// counting as a newline, and matching never accepts an empty match. Compiled
// patterns are JIT-compiled when the library can; otherwise, or when a JIT
// match runs out of stack, the interpreter matches.
//
// Limits: a `TZtRegEx` is used by one thread at a time; different objects
// may work in parallel.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iRegex.h"

namespace zt {

// The library's file name now in force (see the unit comment).
String ZtRegExLibraryName();
// Sets the library's file name ("" returns to the environment variable or
// the default) and drops the loaded library; the next compilation loads the
// named one. Patterns already compiled keep the library they were compiled
// with until they are compiled again or freed.
void ZtSetRegExLibraryName(StringView fileName);
// Loads the library when it is not loaded; False when it cannot be (the
// loader's text is then in ZRLDllFunc::GetLoadErrorString).
bool ZtRegExLibraryLoaded();

// Group texts of `ZRLRegEx::FindAll`.
using TZtRegExFuncFindResult = std::vector<String>;

class TZtRegEx : public TObject {
 public:
  // The options a caller can set.
  enum TZtPerlRegExOptions : Byte {
    preCaseLess,       // letters match either case
    preMultiLine,      // ^ and $ also match at line ends inside the subject
    preSingleLine,     // . matches line ends as well
    preExtended,       // blanks and #-comments in the pattern are ignored
    preAnchored,       // the match must start where matching starts
    preUnGreedy,       // quantifiers are lazy unless followed by ?
    preNoAutoCapture,  // plain (...) groups do not capture; named ones do
  };
  class TZtPerlRegExOption {
   public:
    constexpr TZtPerlRegExOption() = default;
    constexpr TZtPerlRegExOption(std::initializer_list<TZtPerlRegExOptions> options) {
      for (auto o : options) Include(o);
    }
    constexpr bool Contains(TZtPerlRegExOptions o) const { return (fBits & Bit(o)) != 0; }
    constexpr void Include(TZtPerlRegExOptions o) { fBits = Byte(fBits | Bit(o)); }
    constexpr void Exclude(TZtPerlRegExOptions o) { fBits = Byte(fBits & ~Bit(o)); }
    constexpr bool Empty() const { return fBits == 0; }
    friend constexpr bool operator==(TZtPerlRegExOption a, TZtPerlRegExOption b) = default;

   private:
    static constexpr Byte Bit(TZtPerlRegExOptions o) { return Byte(1u << o); }
    Byte fBits = 0;
  };

  // The engine's option words (PCRE2 option bits, pcre2.h), as they go to
  // the compilation: `Compile` to pcre2_compile, `Match` to pcre2_match,
  // `Newline` the newline convention (a PCRE2_NEWLINE_ value, 0 for the
  // library's default).
  struct TEngineOptions {
    Cardinal Compile = 0;
    Cardinal Match = 0;
    Cardinal Newline = 0;
  };

  TZtRegEx();
  ~TZtRegEx() override;
  TZtRegEx(const TZtRegEx&) = delete;
  TZtRegEx& operator=(const TZtRegEx&) = delete;

  const String& RegEx() const { return fRegEx; }
  // A text different from the current one discards the compiled pattern and
  // the last match; the same text keeps them.
  void SetRegEx(StringView value);
  const String& Subject() const { return fSubject; }
  // Stores the subject and sets Start to 1; the compiled pattern and the
  // groups of the last match (which belong to that match's subject) stay.
  void SetSubject(StringView value);
  const String& Replacement() const { return fReplacement; }
  void SetReplacement(StringView value) { fReplacement = String(value); }
  TZtPerlRegExOption Options() const { return fOptions; }
  // Takes effect at the next compilation: after a new pattern or a
  // replacement.
  void SetOptions(TZtPerlRegExOption value) { fOptions = value; }
  // Where MatchAgain starts (1-based): 0 before the first subject, 1 after
  // each new subject; a value below 1 is stored as 1.
  Integer Start() const { return fStart; }
  void SetStart(Integer value) { fStart = value < 1 ? 1 : value; }

  // The last Match or MatchAgain found a match, and no new pattern and no
  // replacement came since.
  bool FoundMatch() const { return fFoundMatch; }
  // The whole last match: its text, 1-based start and length ("", 0 and 0
  // when the engine holds no match).
  String MatchedExpression() const;
  Integer MatchedOffset() const;
  Integer MatchedLength() const;
  // The number of the highest group that took part in the last match.
  // Raises EZtRegex "Zistenie počtu nájdených skupín je možné po
  // predchádzajúcom nájdení zhody" unless FoundMatch.
  Integer SubExpressionCount() const;

  // Compile (when needed) and match from the subject's first character /
  // from Start. A blank pattern raises EZtRegex "Nie je zadaný regulárny
  // výraz"; a missing library EZtRegex "PCRE library not loaded"; an engine
  // error (a pattern that did not compile included) EZtRegex "Chyba pri
  // uskutočňovaní regulárneho výrazu (<engine's text>)". No match: False,
  // Start unchanged. A Start past the end of the subject finds nothing.
  bool Match();
  bool MatchAgain();
  // Replaces the last match in the subject by the expanded Replacement
  // template and returns the expansion; Start moves past the inserted text.
  // Without a found match raises EZtRegex "Pre nahradenie je vyžadované
  // predchádzajúce nájdenie zhody". Afterwards FoundMatch is False.
  String Replace();
  // Replaces every match; True when there was at least one.
  bool ReplaceAll();
  // Compiles now (the errors of Match).
  void Study();
  // Matches as Match does, trying the starts `aFrom` .. `aLastStart`
  // (0-based code units) only; a match found may reach past aLastStart. The
  // limit holds when the pattern was compiled with PCRE2_USE_OFFSET_LIMIT
  // (AdjustEngineOptions) and the library sets offset limits; otherwise
  // every start from aFrom is tried. A caller that steps through a long
  // subject this way may stop between the steps.
  bool MatchStarts(Integer aFrom, Integer aLastStart);

  // The text of group `index` of the last match (0 = the whole match); ""
  // for a group that did not take part. An index outside 0 ..
  // SubExpressionCount raises EZtRegex "Invalid subexpression index %d".
  String GetSubExpressions(Integer index) const;
  // The group's 1-based first and last position; (0, -1) for a group that
  // did not take part. Index errors as GetSubExpressions.
  std::pair<Integer, Integer> GetSubExpressionOffsets(Integer index) const;

  // `s` with each of $ ( ) * + . ? [ \ ] ^ { | } behind a backslash and a
  // NUL written as "\0".
  static String EscapeRegExChars(StringView s);

 protected:
  // Called just before each compilation with the options made from
  // Options(); the base adds Unicode properties, any-newline and
  // not-empty, and removes UTF mode. An override calls the base.
  virtual void AdjustEngineOptions(TEngineOptions& options);

 private:
  class TEngine;

  void Compile();
  bool ExecFrom(Integer offset, Int64 lastStart = -1);
  // Whether ReplaceAll may take its matches from the unchanged subject.
  bool OnePassReplaceable() const;
  String ExpandTemplate();

  std::unique_ptr<TEngine> fRE;
  String fRegEx;
  String fSubject;
  TZtPerlRegExOption fOptions;
  bool fCompiled = false;
  bool fFoundMatch = false;
  Integer fStart = 0;
  String fReplacement;
};

// One-shot uses, each on a temporary TZtRegEx (its errors pass on).
struct ZRLRegEx {
  ZRLRegEx() = delete;

  // The pattern matches somewhere in the subject.
  static bool Match(StringView subject, StringView regExpression);
  // The texts of groups 1 .. SubExpressionCount of the first match; empty
  // without a match.
  static TZtRegExFuncFindResult FindAll(StringView subject, StringView regEx);
  // Group 1 of the first match; "" without a match or without group 1.
  static String FindFirst(StringView subject, StringView regEx);
  // Every match of `from` replaced by the template `to` (options set only
  // when `options` is not empty); True and `subject` changed when there was
  // a match, else False and `subject` untouched.
  static bool Replace(String& subject, StringView from, StringView to,
                      TZtRegEx::TZtPerlRegExOption options = {});
};

}  // namespace zt
