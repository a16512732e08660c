// The lexer of the Pascal-like script language: splits a script text into
// significant tokens (identifiers, reserved words, numbers, string
// constants, symbols) and skips blanks and the three kinds of comments
// ("{ ... }", "(* ... *)" and "// ..." to the end of the line; compiler
// directives "{$ ... }" are comments too).
//
// Positions are offsets in UTF-16 code units from the start of the text.
// Every token carries its 0-based line and the offset where that line
// starts; a line ends at CR LF, at a lone CR or at a lone LF.
//
// Bad input never stops the lexer: an unterminated string ends at the end of
// its line, an unterminated comment at the end of the text (both marked
// `Unterminated`), and a character that starts no token is a token of kind
// `Unknown` of its own. Scanning is linear in the text and keeps no more
// than the current token and one token of look-ahead.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace script {

using rtl::Char;
using rtl::Integer;
using rtl::String;
using rtl::StringView;

enum class TScriptTokenKind : unsigned char {
  Eof,         // the end of the text (an empty token)
  Identifier,  // a name that is not a reserved word
  Keyword,     // a reserved word (any letter case)
  Number,      // 12, 1.5, 2e10, $FF
  String,      // 'text', #13, 'a'#13#10'b' (one token; Text is the source)
  Symbol,      // := .. <= >= <> ( ) [ ] , ; : . + - * / = < > ^ @
  Unknown,     // one character that starts no token
};

struct TScriptToken {
  TScriptTokenKind Kind = TScriptTokenKind::Eof;
  Integer Pos = 0;        // offset of the first character
  Integer Length = 0;     // in code units
  Integer Line = 0;       // 0-based line of the first character
  Integer LineStart = 0;  // offset of the first character of that line
  String Text;            // the token as it stands in the source
  bool Unterminated = false;  // a string constant without its closing quote

  // Whether the token's text equals `word`, ASCII letter case aside (for
  // reserved words, identifiers and symbols alike).
  bool Is(StringView word) const;
  bool IsKeyword(StringView word) const { return Kind == TScriptTokenKind::Keyword && Is(word); }
  bool IsSymbol(StringView symbol) const { return Kind == TScriptTokenKind::Symbol && Text == symbol; }
  Integer Column() const { return Pos - LineStart; }
};

class TScriptLexer {
 public:
  TScriptLexer() = default;
  explicit TScriptLexer(String text);

  // Starts over on a new text; the current token becomes the empty token
  // before the first one.
  void SetText(String text);
  const String& Text() const { return fText; }

  // Moves to the next significant token and returns it; at the end of the
  // text the token stays `Eof`.
  const TScriptToken& Next();
  const TScriptToken& Token() const { return fToken; }
  // The significant token after the current one, without moving.
  const TScriptToken& Peek();

  // Where scanning goes on after the current token.
  Integer ReadPos() const { return fTokenEnd; }
  // The current token's line (0-based) and the offset where it starts.
  Integer Line() const { return fToken.Line; }
  Integer LineStartPos() const { return fToken.LineStart; }
  // Comments skipped so far, and how many of them were not closed.
  Integer CommentCount() const { return fCommentCount; }
  Integer UnterminatedComments() const { return fUnterminatedComments; }

  // Makes the current token the end of the text.
  void SkipToEnd();

  // Whether `word` is a reserved word of the language (any letter case).
  static bool IsReservedWord(StringView word);
  // The value of a string constant's source text: quotes removed, doubled
  // quotes halved, #n and #$h character codes resolved (codes above $FFFF
  // and malformed codes give nothing).
  static String StringValue(StringView source);

 private:
  struct TScanState {
    Integer Pos = 0;
    Integer Line = 0;
    Integer LineStart = 0;
  };
  TScriptToken Scan(TScanState& state);
  void SkipBlanksAndComments(TScanState& state);
  void LineBreakAt(TScanState& state);  // at CR or LF: steps over it and counts the line

  String fText;
  TScanState fState;  // after the current token
  TScriptToken fToken;
  Integer fTokenEnd = 0;
  bool fHasPeek = false;
  TScriptToken fPeek;
  TScanState fPeekState;
  Integer fCommentCount = 0;
  Integer fUnterminatedComments = 0;
};

}  // namespace script
