// The extended search syntax of dynamic-SQL conditions turned into SQL.
//
// A user types words, quoted phrases, AND, OR, NOT, "+" and "-" before a
// word, "&&", "||", "|" and parentheses. The word parser cuts the text at
// delimiter words; the automaton checks the order of the pieces, puts the
// implied AND between neighbouring words and turns each word into a copy of
// an SQL template with the word filled in as a string literal; the final-SQL
// object ties them together and places the result between two
// "/*FULLTEXT*/" markers of the condition's SQL.
//
// Parser and automaton live for one call on one thread.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

using namespace rtl;

// A cut point of the parsed text: its 1-based position and the index of the
// delimiter word in the parser's sorted list; -1 for a word start or the end
// of the text, -2 for a phrase mark while parsing.
struct TZtDelimPoint {
  Integer fPos = 0;
  Integer DelimIndex = -1;
};

class TZtDelimPointList {
 public:
  Integer Count() const { return Integer(fPoints.size()); }
  void AddValue(const TZtDelimPoint& value) { fPoints.push_back(value); }
  void InsertValue(Integer index, const TZtDelimPoint& value);
  // An index outside the list raises the assertion failure (a programming
  // error).
  const TZtDelimPoint& Point(Integer index) const;
  void DeleteAndFree(Integer index);
  void Clear() { fPoints.clear(); }
  // By position, then by delimiter index.
  void Sort();

 private:
  std::vector<TZtDelimPoint> fPoints;
};

class TZtWordParser : public TObject {
 public:
  TZtWordParser() = default;

  Char EscapeChar() const { return fEscapeChar; }
  void SetEscapeChar(Char value) { fEscapeChar = value; }
  Char PhraseChar() const { return fPhraseChar; }
  void SetPhraseChar(Char value) { fPhraseChar = value; }

  // A delimiter word (compared ignoring case against the ones there);
  // `whiteSpaceBeforeWord`: it counts only where a separator stands before
  // it.
  void AddDelimWord(StringView delimWord, bool whiteSpaceBeforeWord);
  void ClearDelimWords() { fDelimWords.clear(); }

  // Finds the cut points of `text` and positions on the first.
  void Parse(StringView text);

  bool Bof() const { return fPointPos < 0; }
  // At or beyond the last point: the end of the text is never a token.
  bool Eof() const { return fPointPos >= fPoints.Count() - 1; }
  void First() { fPointPos = fPoints.Count() > 0 ? 0 : -1; }
  void Last() { fPointPos = fPoints.Count() - 1; }
  void Next() {
    if (!Eof()) ++fPointPos;
  }
  void Previous() {
    if (!Bof()) --fPointPos;
  }

  // The delimiter word of the current point; empty for a word start and at
  // Bof or Eof.
  String Token() const;
  // The text after the current delimiter up to the next point, without the
  // escape characters and phrase marks; empty at Bof or Eof.
  String TokenText() const;
  Integer TokenPos() const;

 private:
  struct TDelimWord {
    String Word;
    bool WhiteBefore = false;
  };

  void FindOccurrences(StringView delim, Integer index, bool whiteBefore, bool isPhrase);
  Integer DelimLength(const TZtDelimPoint& point) const;

  TZtDelimPointList fPoints;
  std::vector<TDelimWord> fDelimWords;
  Char fEscapeChar = 0;
  Char fPhraseChar = 0;
  std::vector<Integer> fEscPoss;  // sorted before use
  String fText;
  Integer fPointPos = -1;
};

struct IZtFullTextConditionOnWord : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{96EF0B3C-022C-4DC8-8756-40C222F3E88D}");
  // The template with every replace mark (ignoring case) replaced by the
  // word as a string literal.
  virtual String Complete(const String& word) = 0;
  virtual String GetTemplate() = 0;
  virtual void SetTemplate(const String& value) = 0;
  virtual String GetReplaceMark() = 0;
  virtual void SetReplaceMark(const String& value) = 0;
};

struct IZtFullTextConditionFinalSQL : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B452DBB9-6176-4A12-9A0A-14EA0D2F1E97}");
  // Turns `fullTextCond` into SQL by `templ` (see the unit's top); True with
  // the SQL in `parsed`, or False with the parser's message in `error`.
  // `escape` and `phrase` give the escape and phrase characters (their first
  // character; none when empty); `doUpper` upper-cases the words.
  virtual bool Process(const String& templ, const String& fullTextCond, const String& escape,
                       const String& phrase, String& parsed, String& error, bool doUpper) = 0;
  virtual IPtr<IZtFullTextConditionOnWord> GetOnWord() = 0;
  virtual void SetOnWord(const IPtr<IZtFullTextConditionOnWord>& value) = 0;
};

enum TfaState : Byte {
  asBegin,
  asEnd,
  asWord,
  asBlockIn,
  asBlockOut,
  asBinOper,
  asUnOper,
  asUnModif,
  asEmpty,
  asEmptyWaitingExpress,
};

// Checks the order of the tokens and builds the SQL. A step that does not
// fit raises ZtError 2918; Result of an incomplete expression raises 2917.
class TFulltextAutomat : public TObject {
 public:
  TFulltextAutomat() = default;

  void Step(const String& token, const String& tokenText);
  // " ( " + the SQL + " ) ".
  String Result() const;
  TfaState State() const { return fState; }

  const IPtr<IZtFullTextConditionOnWord>& OnWord() const { return fOnWord; }
  void SetOnWord(const IPtr<IZtFullTextConditionOnWord>& value) { fOnWord = value; }

 private:
  void Move(TfaState to);

  TfaState fState = asBegin;
  String fResult;
  String fOriginal;
  String fToken;
  String fTokenText;
  Integer fBlockLevel = 0;
  IPtr<IZtFullTextConditionOnWord> fOnWord;
};

class TZtFullTextConditionOnWord : public TInterfacedObject,
                                   public virtual IZtFullTextConditionOnWord {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFullTextConditionOnWord)

  String Complete(const String& word) override;
  String GetTemplate() override { return fTemplate; }
  void SetTemplate(const String& value) override { fTemplate = value; }
  String GetReplaceMark() override { return fReplaceMark; }
  void SetReplaceMark(const String& value) override { fReplaceMark = value; }

 private:
  String fTemplate;
  String fReplaceMark;
};

class TZtFullTextConditionFinalSQL : public TInterfacedObject,
                                     public virtual IZtFullTextConditionFinalSQL {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFullTextConditionFinalSQL)

  bool Process(const String& templ, const String& fullTextCond, const String& escape,
               const String& phrase, String& parsed, String& error, bool doUpper) override;
  IPtr<IZtFullTextConditionOnWord> GetOnWord() override { return fOnWord; }
  void SetOnWord(const IPtr<IZtFullTextConditionOnWord>& value) override { fOnWord = value; }

 private:
  IPtr<IZtFullTextConditionOnWord> fOnWord;
};

// The column type code whose national string-literal prefix the words and
// values of conditions take.
inline constexpr Byte ZtTextColumnTypeCode = 11;

// The marker that encloses the word template inside a condition's SQL.
inline constexpr char16_t ZtFullTextMarker[] = u"/*FULLTEXT*/";

}  // namespace zt
