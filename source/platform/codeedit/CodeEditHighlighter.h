// Highlighters of the code editor: they cut one line at a time into tokens
// and give each token an attribute (colours and font style).
//
// A line is tokenised on its own, starting in the range (the open comment,
// if any) that the line before it ended in: `SetRange` before `SetLine`,
// `GetRange` after the last token. The editor keeps the range at the start
// of each line, so that a change needs only the lines from the changed one
// down to the first whose starting range stays the same. Within a long
// line it keeps where the tokeniser stood at points along it
// (`SaveState`), and goes on from the one before the part it paints
// (`ResumeLine`) instead of from the line's start.
//
// Two languages: the script language (`TSynScriptSyn`: "{ }", "(* *)" and
// "//" comments, '...' strings with #nn character codes, $hex numbers, the
// reserved words) and SQL (`TSynSQLSyn`: "--" and "/* */" comments, '...'
// strings, "..." quoted names, the SQL reserved words). Unterminated
// strings end with their line; unterminated comments go on to the next.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/graphics/GfxTypes.h"

namespace vcl {

class TSynHighlighterAttributes : public TObject {
 public:
  TSynHighlighterAttributes(String name, TColor foreground, TFontStyles style = {})
      : fName(std::move(name)), fForeground(foreground), fStyle(style) {}
  const String& Name() const { return fName; }
  // clNone: the editor's own colour.
  TColor Foreground() const { return fForeground; }
  void SetForeground(TColor value) { fForeground = value; }
  TColor Background() const { return fBackground; }
  void SetBackground(TColor value) { fBackground = value; }
  TFontStyles Style() const { return fStyle; }
  void SetStyle(TFontStyles value) { fStyle = value; }

 private:
  String fName;
  TColor fForeground;
  TColor fBackground = clNone;
  TFontStyles fStyle;
};

enum class TSynTokenKind : Byte { Space, Identifier, Key, Number, String, Comment, Symbol, Unknown };

// Where the tokeniser stands in a line: the current token ([TokenPos,
// Run), of its kind) and the range after it.
struct TSynTokenState {
  Integer TokenPos = 0;
  Integer Run = 0;
  Integer Range = 0;
  TSynTokenKind Kind = TSynTokenKind::Space;
};

class TSynCustomHighlighter : public TComponent {
  VCL_CLASS(TSynCustomHighlighter, TComponent)
  explicit TSynCustomHighlighter(TComponent* owner = nullptr);
  ~TSynCustomHighlighter() override;

  // --- tokenising ------------------------------------------------------------
  // Range 0: outside any comment.
  void ResetRange() { fRange = 0; }
  Integer GetRange() const { return fRange; }
  void SetRange(Integer value) { fRange = value; }
  // Starts a line (the text is copied) and reads its first token.
  void SetLine(StringView line);
  // The same without a copy: the text must stay as it is while it is
  // tokenised.
  void SetLineView(StringView line);
  // Where the tokeniser stands (the current token and the range after it).
  TSynTokenState SaveState() const { return {fTokenPos, fRun, fRange, fKind}; }
  // Goes on in `line` (not copied, as SetLineView) from where SaveState
  // said it stood in the same text: that token is the current one.
  void ResumeLine(StringView line, const TSynTokenState& state);
  // The same where an edit changed the line from `knownTo` on, inside or
  // right after the state's token: a run of one character class (blanks,
  // a word) that starts before the edit still starts there, and its end is
  // looked for from `knownTo` on instead of from its start. False for a
  // token of another kind, which must be read again from before it. A
  // quoted name (of the Identifier kind) is read again whole from its
  // start by ResumeEditedToken.
  static bool EndFoundAgain(TSynTokenKind kind) {
    return kind == TSynTokenKind::Space || kind == TSynTokenKind::Identifier || kind == TSynTokenKind::Key;
  }
  void ResumeEditedToken(StringView line, const TSynTokenState& state, Integer knownTo);
  bool GetEol() const { return fTokenPos >= Integer(fLine.size()); }
  // Reads the next token.
  void Next();
  // 0-based position and text of the current token.
  Integer GetTokenPos() const { return fTokenPos; }
  Integer GetTokenLength() const { return fRun - fTokenPos; }
  String GetToken() const { return String(fLine.substr(size_t(fTokenPos), size_t(fRun - fTokenPos))); }
  TSynTokenKind GetTokenKind() const { return fKind; }
  TSynHighlighterAttributes* GetTokenAttribute() const;

  // --- attributes ------------------------------------------------------------
  TSynHighlighterAttributes* CommentAttribute() const { return fComment.get(); }
  TSynHighlighterAttributes* IdentifierAttribute() const { return fIdentifier.get(); }
  TSynHighlighterAttributes* KeyAttribute() const { return fKey.get(); }
  TSynHighlighterAttributes* NumberAttribute() const { return fNumber.get(); }
  TSynHighlighterAttributes* StringAttribute() const { return fString.get(); }
  TSynHighlighterAttributes* SymbolAttribute() const { return fSymbol.get(); }
  TSynHighlighterAttributes* WhitespaceAttribute() const { return fSpace.get(); }
  // Every attribute, in the order above.
  std::vector<TSynHighlighterAttributes*> Attributes() const;
  // The language's name ("Script", "SQL").
  virtual String LanguageName() const = 0;

  // Letters, digits and "_" (any letter of the alphabet, not only A-Z).
  virtual bool IsIdentChar(rtl::Char c) const;
  // Characters read into tokens by Next since the highlighter was made (the
  // work the editor's painting asks of it).
  Int64 TokenisedChars() const { return fTokenisedChars; }

  // The word is one of the language's reserved words (any letter case); a
  // word longer than the longest of them is none, without a look.
  bool IsKeyword(StringView word) const;

 protected:
  // The language: set by a descendant's constructor.
  struct TBlockComment {
    String Open, Close;
  };
  String fLineComment;                      // "//" or "--"
  std::vector<TBlockComment> fBlockComments;  // range i + 1 = inside comment i
  rtl::Char fQuoteName = 0;                      // a quoted-name delimiter ('"' in SQL)
  bool fCharCodes = false;                  // #13 continues a string
  bool fHexNumbers = false;                 // $FF
  void SetKeywords(std::initializer_list<const char16_t*> words);

 private:
  bool StartsAt(Integer pos, StringView text) const;
  void ReadComment(Integer block);
  // The token at fRun (Next without its count).
  void ReadToken();

  // The line being tokenised: fOwnLine (SetLine) or the caller's text.
  StringView fLine;
  String fOwnLine;
  Integer fRun = 0;
  Integer fTokenPos = 0;
  Int64 fTokenisedChars = 0;
  Integer fRange = 0;
  TSynTokenKind fKind = TSynTokenKind::Space;
  std::unordered_set<String> fKeywords;  // upper-cased
  size_t fLongestKeyword = 0;
  std::unique_ptr<TSynHighlighterAttributes> fComment, fIdentifier, fKey, fNumber, fString, fSymbol, fSpace;
};

class TSynScriptSyn : public TSynCustomHighlighter {
  VCL_CLASS(TSynScriptSyn, TSynCustomHighlighter)
  explicit TSynScriptSyn(TComponent* owner = nullptr);
  String LanguageName() const override { return u"Script"; }
};

class TSynSQLSyn : public TSynCustomHighlighter {
  VCL_CLASS(TSynSQLSyn, TSynCustomHighlighter)
  explicit TSynSQLSyn(TComponent* owner = nullptr);
  String LanguageName() const override { return u"SQL"; }
};

}  // namespace vcl
