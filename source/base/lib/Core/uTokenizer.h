// Tokenizers over regular expressions.
//
// `TZtCustomTokenizer` is a pull tokenizer over a table of token records
// (a name and a pattern each; a token's code is its index in the table)
// that a derived class fills. Index 0 is the end-of-text code and the last
// index the code of text that no pattern matches.
//
// `TZtTokenizer<T>` is a generic tokenizer over a token-kind enumeration T:
// an ordered list of rules (`InitRules` of a derived class adds them) reads
// the text one token at a time as the caller advances, and the tokens read
// so far stay linked as a chain. It is handed out as `IZtTokenizer<T>`.
//
// Both match every pattern case-insensitively and anchored at the read
// position: the first pattern (in table or list order) that matches there
// with a non-empty match wins, not the longest. The regular expressions are
// `TZtRegEx` (zt/zrl/uRegex.h), whose errors pass on unchanged.
//
// Tokenizers are used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uRegex.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

// ---------------------------------------------------------------------------
// Errors

RTL_DECLARE_EXCEPTION(ETokenizer, Exception)
RTL_DECLARE_EXCEPTION(ENotMatched, ETokenizer)
RTL_DECLARE_EXCEPTION(EEmptyValue, ETokenizer)
RTL_DECLARE_EXCEPTION(ENilRule, ETokenizer)
RTL_DECLARE_EXCEPTION(ENilChain, ETokenizer)
RTL_DECLARE_EXCEPTION(ENilCurrent, ETokenizer)
RTL_DECLARE_EXCEPTION(ETokenizerChainNotAssignedToken, ETokenizer)
// The custom tokenizer's errors.
RTL_DECLARE_EXCEPTION(EZtTokenError, Exception)

inline constexpr char16_t SZtTokenizerNotMatched[] = u"Dáta neboli rozpoznané žiadnym pravidlom. Časť dát: %s";
inline constexpr char16_t SZtTokenizerEmptyValue[] = u"Value nemôže byť prázdny reťazec.";
inline constexpr char16_t SZtTokenizerNilRule[] = u"Pravidlo nemôže byť nil.";
inline constexpr char16_t SZtTokenizerNilChain[] = u"Reťaz nemôže byť nil.";
inline constexpr char16_t SZtTokenizerNilCurrent[] = u"Aktuálna pozícia nie je definovaná";
inline constexpr char16_t SZtTokenizerChainNotAssignedToken[] = u"Parameter AToken musí byť vyplnený.";

inline constexpr char16_t SZtTokenUnexpectedExpected[] =
    u"Bol očakávaný symbol \"%s\", ale vrátený bol symbol \"%s\" s hodnotou \"%s\" - riadok %d, stĺpec %d.\r\n\r\n%s";
inline constexpr char16_t SZtTokenUnexpected[] =
    u"Symbol \"%s\" s hodnotou \"%s\" nebol očakávaný - riadok %d, stĺpec %d.\r\n\r\n%s";
inline constexpr char16_t SZtTokenUnknown[] = u"Neznámy symbol \"%s\" - riadok %d, stĺpec %d\r\n\r\n%s";

// ---------------------------------------------------------------------------
// The custom tokenizer

struct TZtTokenRec {
  String Name;   // shown in error messages
  String RegEx;  // the pattern; an empty one is never tried
};

class TZtCustomTokenizer : public TObject {
 public:
  // The derived constructor fills the table after this one has run.
  explicit TZtCustomTokenizer(const String& text);
  ~TZtCustomTokenizer() override;
  TZtCustomTokenizer(const TZtCustomTokenizer&) = delete;
  TZtCustomTokenizer& operator=(const TZtCustomTokenizer&) = delete;

  // The next token's code and text. A pushed-back token comes again. At the
  // end of the text: 0 and "" (every time). Text that no pattern matches:
  // the last code and "", the read position unchanged. Codes for which
  // `IsSkipToken` answers True are read over.
  Integer Next(String& value);
  // `Next`; another code than `token` raises `UnexpectedToken(token)`.
  void CheckNext(Integer token, String& value);
  // The last token comes again at the next `Next`; pushing back twice
  // without a `Next` between is an assertion failure.
  void PushLastTokenBack();
  // Raise EZtTokenError naming the last token, its line and column.
  [[noreturn]] void UnknownToken();
  [[noreturn]] void UnexpectedToken(Integer expectedToken);
  [[noreturn]] void UnexpectedToken();

  // 1 + the CR LF pairs whose CR lies before the read position (a lone CR
  // or LF does not count).
  Integer Line() const;
  // The 1-based column of the next unread character on its line.
  Integer Column() const;
  const String& Text() const { return fText; }
  // The 1-based start of the last match.
  Integer ActualOffset() const { return fActualOffset; }
  // From ActualOffset while a token is pushed back, else from the read
  // position, to the end.
  String RemainingText() const;
  // The 1-based index of the next unread character.
  Integer ReadPosition() const { return fPos; }

 protected:
  virtual bool IsSkipToken(Integer /*token*/) { return false; }
  // Case-insensitive and anchored: {preCaseLess, preAnchored}.
  virtual TZtRegEx::TZtPerlRegExOption GetRegExOptions();

  // Matches one token at the read position: its code, the matched text in
  // `value` ("" when nothing matched).
  Integer MatchToken(String& value);
  String TokenName(Integer token) const;

  String fText;
  Integer fBracketLevel = 0;
  Integer fLastToken = 0;
  String fLastValue;
  bool fReturnLastToken = false;
  std::vector<TZtTokenRec> fTokens;

 private:
  TZtRegEx* RegExOf(size_t index);

  // One compiled pattern per record, made on first use over the whole text.
  std::vector<std::unique_ptr<TZtRegEx>> fRegExes;
  Integer fPos = 1;
  Integer fActualOffset = 1;
};

// ---------------------------------------------------------------------------
// The generic tokenizer's interfaces (one identifier each for every T)

template <class T>
struct IZtTokenizerToken : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C6279022-4F25-4083-AC6C-C7996BEC40D5}");
  virtual T GetToken() = 0;
  // Never empty.
  virtual const String& GetValue() = 0;
};

template <class T>
struct IZtTokenizerChain : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{43369B57-1238-49E6-8CA3-D9C1786F3C98}");
  virtual IPtr<IZtTokenizerToken<T>> GetToken() = 0;
  virtual IPtr<IZtTokenizerChain<T>> GetNext() = 0;
  virtual void SetNext(IZtTokenizerChain<T>* next) = 0;
};

template <class T>
struct IZtTokenizerRule : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{62DD71B4-46F9-4745-8DE9-085673117396}");
  // Tries the rule at `pos` (1-based); on success `pos` moves past the match.
  virtual bool Match(Integer& pos) = 0;
  virtual T GetToken() = 0;
  virtual String GetValue() = 0;
};

template <class T>
struct IZtTokenizer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E6E5E4DD-9F30-404A-B27B-16D248109A1F}");
  // Back to the first token read; `Next` then walks the tokens already read
  // before it reads further.
  virtual void First() = 0;
  // One token on: the next token already read, or a newly read one; at the
  // end of the text the tokenizer reaches Eof. Errors: ENotMatched and the
  // others of the unit, the position unchanged.
  virtual void Next() = 0;
  // ENilCurrent at Eof.
  virtual IPtr<IZtTokenizerToken<T>> GetCurrent() = 0;
  virtual bool IsReady() = 0;
  virtual bool Eof() = 0;
  virtual String GetData() = 0;
  // 0 before any token was read; else 1 + the lengths of the tokens before
  // the current one (at Eof: 1 + the length of all tokens).
  virtual Integer GetPosition() = 0;
};

// The context of ENotMatched: up to 15 characters before `pos` (1-based),
// "^^^", up to 15 characters from `pos` on.
String ZtTokenizerContextText(const String& data, Integer pos);

// ---------------------------------------------------------------------------
// The generic tokenizer's classes

template <class T>
class TZtTokenizerToken : public TZRLInterfacedObject, public virtual IZtTokenizerToken<T> {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtTokenizerToken<T>)
  TZtTokenizerToken(T token, String value) : fToken(token), fValue(std::move(value)) {}
  T GetToken() override { return fToken; }
  const String& GetValue() override { return fValue; }

 private:
  T fToken;
  String fValue;
};

template <class T>
class TZtTokenizerChain : public TZRLInterfacedObject, public virtual IZtTokenizerChain<T> {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtTokenizerChain<T>)
  // A nil token raises ETokenizerChainNotAssignedToken.
  explicit TZtTokenizerChain(IZtTokenizerToken<T>* token) : fToken(token) {
    if (!token) throw ETokenizerChainNotAssignedToken(SZtTokenizerChainNotAssignedToken);
  }
  IPtr<IZtTokenizerToken<T>> GetToken() override { return fToken; }
  IPtr<IZtTokenizerChain<T>> GetNext() override { return fNext; }
  void SetNext(IZtTokenizerChain<T>* next) override { fNext = next; }

 private:
  IPtr<IZtTokenizerToken<T>> fToken;
  IPtr<IZtTokenizerChain<T>> fNext;
};

template <class T>
class TZtTokenizerRule : public TZRLInterfacedObject, public virtual IZtTokenizerRule<T> {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtTokenizerRule<T>)
  explicit TZtTokenizerRule(T token) : fToken(token) {}
  T GetToken() override { return fToken; }

 protected:
  T fToken;
};

// Rewrites a matched text before it becomes the token's value.
using TZtTokenizerCorrectValue = std::function<String(const String&)>;

template <class T>
class TZtRegExTokenizerRule : public TZtTokenizerRule<T> {
 public:
  // `pattern` over the whole text `data`, case-insensitive and anchored;
  // `correctValue` may be empty.
  TZtRegExTokenizerRule(const String& data, T token, const String& pattern,
                        TZtTokenizerCorrectValue correctValue = nullptr)
      : TZtTokenizerRule<T>(token), fRegEx(std::make_unique<TZtRegEx>()), fCorrectValue(std::move(correctValue)) {
    fRegEx->SetOptions({TZtRegEx::preCaseLess, TZtRegEx::preAnchored});
    fRegEx->SetSubject(data);
    fRegEx->SetRegEx(pattern);
  }

  bool Match(Integer& pos) override {
    fRegEx->SetStart(pos);
    fMatchedValue.clear();
    if (!fRegEx->MatchAgain()) return false;
    pos = fRegEx->Start();
    fMatchedValue = fRegEx->MatchedExpression();
    if (fCorrectValue) fMatchedValue = fCorrectValue(fMatchedValue);
    return true;
  }
  String GetValue() override { return fMatchedValue; }

 private:
  std::unique_ptr<TZtRegEx> fRegEx;
  String fMatchedValue;
  TZtTokenizerCorrectValue fCorrectValue;
};

// The generic tokenizer. A derived class adds its rules in `InitRules`;
// it is made with `NewObject`, which runs `InitRules` and reads the first
// token (an error there frees the object and passes on).
template <class T>
class TZtTokenizer : public TZRLInterfacedObject, public virtual IZtTokenizer<T> {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtTokenizer<T>)
  using TToken = IZtTokenizerToken<T>;
  using TChain = IZtTokenizerChain<T>;
  using TRule = IZtTokenizerRule<T>;

  explicit TZtTokenizer(const String& data) : fRules(CFxCollectionsFactory<IPtr<TRule>>::NewList()), fData(data) {}

  // Frees the chain node by node, never by a deep chain of releases.
  ~TZtTokenizer() override {
    fCurrent = nullptr;
    IPtr<TChain> node = std::move(fFirst);
    while (node) {
      IPtr<TChain> next = node->GetNext();
      node = std::move(next);
    }
  }

  void AfterConstruction() override {
    fRules->Clear();
    InitRules(fData);
    IPtr<TChain> previous;
    ReadToken(previous);
    fCurrent = fFirst;
    inherited::AfterConstruction();
  }

  void First() override { fCurrent = fFirst; }

  void Next() override {
    if (!fCurrent) return;
    IPtr<TChain> next = fCurrent->GetNext();
    if (next) {
      fCurrent = std::move(next);
      return;
    }
    IPtr<TChain> previous = fCurrent;
    ReadToken(previous);
    fCurrent = fCurrent->GetNext();
  }

  IPtr<TToken> GetCurrent() override {
    if (!fCurrent) throw ENilCurrent(SZtTokenizerNilCurrent);
    return fCurrent->GetToken();
  }
  bool IsReady() override { return true; }
  bool Eof() override { return !fCurrent; }
  String GetData() override { return fData; }

  Integer GetPosition() override {
    if (!fFirst) return 0;
    Integer pos = 1;
    for (IPtr<TChain> node = fFirst; node && node.get() != fCurrent.get(); node = node->GetNext())
      pos += Integer(node->GetToken()->GetValue().size());
    return pos;
  }

  void AddRule(IZtTokenizerRule<T>* rule) { fRules->Add(IPtr<TRule>(rule)); }

 protected:
  virtual void InitRules(const String& /*data*/) {}
  virtual IPtr<TChain> CreateChain(IZtTokenizerToken<T>* token) {
    return IPtr<TChain>(NewObject<TZtTokenizerChain<T>>(token));
  }

 private:
  // Reads one token after `previous` (the first node when there is none
  // yet); `previous` becomes the new node, or nil at the end of the text.
  void ReadToken(IPtr<TChain>& previous) {
    if (fDataPos > Integer(fData.size())) {
      previous = nullptr;
      return;
    }
    Integer pos = fDataPos;
    IPtr<TRule> winner;
    const Integer count = fRules->GetCount();
    for (Integer i = 0; i < count; ++i) {
      IPtr<TRule> rule = fRules->GetItem(i);
      if (!rule) throw ENilRule(SZtTokenizerNilRule);
      pos = fDataPos;
      if (rule->Match(pos)) {
        winner = std::move(rule);
        break;
      }
    }
    if (!winner) throw ENotMatched(Format(SZtTokenizerNotMatched, {ZtTokenizerContextText(fData, fDataPos)}));
    String value = winner->GetValue();
    if (value.empty()) throw EEmptyValue(SZtTokenizerEmptyValue);
    IPtr<TToken> token(NewObject<TZtTokenizerToken<T>>(winner->GetToken(), std::move(value)));
    IPtr<TChain> node = CreateChain(token.get());
    if (fFirst) {
      if (!previous) throw ENilChain(SZtTokenizerNilChain);
      previous->SetNext(node.get());
    } else {
      fFirst = node;
    }
    fDataPos = pos;
    previous = std::move(node);
  }

  IPtr<IZtList<IPtr<TRule>>> fRules;
  IPtr<TChain> fFirst;
  IPtr<TChain> fCurrent;
  Integer fDataPos = 1;
  String fData;
};

}  // namespace zt
