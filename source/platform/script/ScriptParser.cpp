/*
 * Checks program files, units and plain scripts by recursive descent: a production tests the
 * current token, consumes what belongs to it and leaves the first token that does not. No tree is
 * built here; mistakes are counted and, if OnMessage is set, reported. An error does not stop the
 * parse, so loops that could stall compare ReadPos before and after a round and force a token
 * forward. TDepthGuard bounds the recursion, and the flags fInInterface and fStandsAlone tell
 * ProcedureDeclSection whether a heading is followed by a body. Run resets this state before it
 * reads the first token.
 */
#include "platform/script/ScriptParser.h"

#include <array>
#include <utility>

namespace script {

// Index of this file:
//   [SECTION] Driving: tokens, errors, depth
//   [SECTION] Files and sections
//   [SECTION] Declarations
//   [SECTION] Classes
//   [SECTION] Routines
//   [SECTION] Statements
//   [SECTION] Expressions

namespace {

// Searched one by one, so the order is free. `inline` and `library` are also reserved words to the
// lexer, which is why Directives admits these two beside identifiers.
constexpr std::array<StringView, 28> kDirectives = {
    u"abstract", u"assembler", u"cdecl",    u"deprecated", u"dispid",     u"dynamic",  u"export",
    u"external", u"far",       u"final",    u"forward",    u"inline",     u"library",  u"local",
    u"message",  u"near",      u"overload", u"override",   u"pascal",     u"platform", u"register",
    u"reintroduce", u"safecall", u"static", u"stdcall",    u"varargs",    u"virtual",  u"experimental",
};

// Names a kind for Expected when no particular text was asked for: `uses A in B;` reports "string
// constant expected but 'B' found".
String KindName(TScriptTokenKind kind) {
  switch (kind) {
    case TScriptTokenKind::Eof: return u"end of text";
    case TScriptTokenKind::Identifier: return u"identifier";
    case TScriptTokenKind::Keyword: return u"reserved word";
    case TScriptTokenKind::Number: return u"number";
    case TScriptTokenKind::String: return u"string constant";
    case TScriptTokenKind::Symbol: return u"symbol";
    case TScriptTokenKind::Unknown: return u"character";
  }
  return u"token";
}

}  // namespace

// =============================================================================
// [SECTION] Driving: tokens, errors, depth
// =============================================================================

// Counts a production's nesting; past MaxDepth the production is skipped
// (one token consumed, so that its caller's loop progresses).
class TScriptParser::TDepthGuard {
 public:
  explicit TDepthGuard(TScriptParser& parser) : fParser(parser), fEntered(parser.EnterProduction()) {}
  // Leaves even when entry was refused, because EnterProduction raises the depth before it tests
  // the limit.
  ~TDepthGuard() { fParser.LeaveProduction(); }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
  explicit operator bool() const { return fEntered; }

 private:
  TScriptParser& fParser;
  bool fEntered;
};

TScriptParser::TScriptParser() = default;
TScriptParser::~TScriptParser() = default;

// The text must be set before NextToken, and the first token loaded before Goal, since productions
// start by testing the current token. The counters and flags are cleared so that a parser can run
// again on another text.
void TScriptParser::Run(String text) {
  fLexer.SetText(std::move(text));
  fDepth = 0;
  fErrorCount = 0;
  fInInterface = false;
  fStandsAlone = false;
  NextToken();
  Goal();
}

void TScriptParser::NextToken() { fLexer.Next(); }

// Consumes the token only when it matches. On a mismatch the token stays where it is, so that a
// caller can still recognise it as the start of something else; loops therefore need their own
// check for progress.
void TScriptParser::Expected(TScriptTokenKind kind, StringView text) {
  const TScriptToken& t = Token();
  if (t.Kind == kind && (text.empty() || t.Is(text))) {
    NextToken();
    return;
  }
  if (!OnMessage) {  // counted only: no text to build
    ++fErrorCount;
    return;
  }
  String message = text.empty() ? KindName(kind) : u"'" + String(text) + u"'";
  message += u" expected but ";
  // The end token has an empty text and would otherwise show as a pair of quotes.
  message += t.Kind == TScriptTokenKind::Eof ? String(u"end of text") : u"'" + t.Text + u"'";
  message += u" found";
  SyntaxError(message);
}

// The message takes its position from the current token, so report before skipping anything.
void TScriptParser::SyntaxError(StringView text) {
  ++fErrorCount;
  if (!OnMessage) return;
  TScriptMessage m;
  m.Text = String(text);
  m.Line = Token().Line;
  m.Column = Token().Column();
  m.Pos = Token().Pos;
  OnMessage(m);
}

void TScriptParser::Unexpected() {
  if (!OnMessage) {
    ++fErrorCount;
    return;
  }
  SyntaxError(u"Unexpected '" + TokenText() + u"'");
}

// A refusal still leaves fDepth raised and consumes one token, after the message has taken its
// position from it. A production that gets false must return at once without reading further.
bool TScriptParser::EnterProduction() {
  ++fDepth;
  if (fDepth <= MaxDepth) return true;
  SyntaxError(u"Nesting too deep");
  if (!AtEnd()) NextToken();
  return false;
}

// These words double as recovery points: SkipToSemicolon, StatementList, RecordType and
// CaseStatement stop at them, so one broken construct does not swallow the next section. `uses`
// and `class` are not among them.
bool TScriptParser::StartsDeclaration() const {
  for (StringView w : {u"const", u"type", u"var", u"threadvar", u"resourcestring", u"label", u"procedure",
                       u"function", u"constructor", u"destructor", u"implementation", u"initialization",
                       u"finalization"})
    if (IsWord(w)) return true;
  return false;
}

// Words that close a list without belonging to it. StatementList stops at any of them and leaves
// the word for its caller, which checks that it is the one it needs.
bool TScriptParser::EndsStatementList() const {
  return IsWord(u"end") || IsWord(u"until") || IsWord(u"except") || IsWord(u"finally") || IsWord(u"else");
}

bool TScriptParser::IsClassWord() const {
  return IsWord(u"class") || IsWord(u"object") || IsWord(u"interface") || IsWord(u"dispinterface");
}

// Stops in front of the semicolon without consuming it. Brackets are counted so that inner
// semicolons are passed: from the start of `(X: 1; Y: 2);` the one after 1 is met at level 1 and
// skipped, the last one at level 0 ends the search. A closing bracket at level 0 belongs to an
// enclosing construct and also ends it.
void TScriptParser::SkipToSemicolon() {
  Integer level = 0;
  while (!AtEnd()) {
    if (level == 0 && (IsSymbol(u";") || StartsDeclaration() || IsWord(u"begin") || IsWord(u"end"))) return;
    if (IsSymbol(u"(") || IsSymbol(u"[")) {
      ++level;
    } else if (IsSymbol(u")") || IsSymbol(u"]")) {
      if (level == 0) return;
      --level;
    }
    NextToken();
  }
}

// Expects to stand on the opening bracket and consumes everything through its partner: `(a, (b))`
// reaches level 2, falls to 1 at the first `)` and to 0 at the second. Round and square brackets
// share one counter, so their kinds are not compared.
void TScriptParser::SkipBalanced() {
  Integer level = 0;
  while (!AtEnd()) {
    // A bracket left open must not swallow the blocks after it.
    if (IsWord(u"begin") || IsWord(u"end") || IsWord(u"implementation") || IsWord(u"type") ||
        IsWord(u"initialization") || IsWord(u"finalization"))
      return;
    if (IsSymbol(u"(") || IsSymbol(u"[")) {
      ++level;
    } else if (IsSymbol(u")") || IsSymbol(u"]")) {
      --level;
      if (level <= 0) {
        NextToken();
        return;
      }
    }
    NextToken();
  }
}

void TScriptParser::SkipQualifiedName() {
  ExpectedIdentifier();
  // The look-ahead keeps a point that no identifier follows out of the name, leaving it for the
  // caller.
  while (IsSymbol(u".") && LookAhead().Kind == TScriptTokenKind::Identifier) {
    NextToken();
    ExpectedIdentifier();
  }
}

// =============================================================================
// [SECTION] Files and sections
// =============================================================================

void TScriptParser::Goal() {
  // The first word alone decides the form; a text with neither heading is read as a script of
  // mixed declarations and statements.
  if (IsWord(u"program") || IsWord(u"library"))
    ProgramFile();
  else if (IsWord(u"unit"))
    UnitFile();
  else
    ScriptFile();
}

void TScriptParser::MainLoop() {
  while (!AtEnd()) {
    // An unchanged ReadPos means that the round consumed nothing. The last token and the end of
    // text share one ReadPos, so for the text `x` it is 1 both before and after; the AtEnd test
    // below keeps that from counting as a standstill.
    const Integer before = ReadPos();
    if (DeclSection()) {
    } else if (IsWord(u"uses")) {
      UsesClause();
    } else if (IsWord(u"begin")) {
      CompoundStatement();
      // The point after a main block is consumed here and the loop goes on, so text behind it is
      // still parsed.
      if (IsSymbol(u".")) NextToken();
    } else {
      Statement();
    }
    if (IsSymbol(u";")) NextToken();
    if (ReadPos() == before && !AtEnd()) {
      Unexpected();
      NextToken();
    }
  }
}

void TScriptParser::ProgramFile() {
  NextToken();
  SkipQualifiedName();
  // The file parameters of an old-style heading, as in `program P(Input, Output);`, are passed
  // over unread.
  if (IsSymbol(u"(")) SkipBalanced();
  ExpectedSymbol(u";");
  if (IsWord(u"uses")) UsesClause();
  // With InterfaceOnly set, a program gives no more than its name and its uses clause.
  if (InterfaceOnly) {
    SkipToEnd();
    return;
  }
  MainLoop();
}

void TScriptParser::UnitFile() {
  NextToken();
  SkipQualifiedName();
  ExpectedSymbol(u";");
  if (IsWord(u"interface"))
    InterfaceSection();
  else
    ExpectedWord(u"interface");
  if (InterfaceOnly) {
    SkipToEnd();
    return;
  }
  if (IsWord(u"implementation")) ImplementationSection();
  // A text that runs out here ends the parse without asking for the closing `end` and point.
  if (AtEnd()) return;
  // A unit closes with an initialization part, to which a finalization part may be added, or with
  // a plain `begin` block. The three share the single `end.` below, so StatementList is called
  // directly instead of CompoundStatement, which would consume the `end` itself.
  if (IsWord(u"initialization")) {
    NextToken();
    StatementList();
    if (IsWord(u"finalization")) {
      NextToken();
      StatementList();
    }
  } else if (IsWord(u"begin")) {
    NextToken();
    StatementList();
  }
  ExpectedWord(u"end");
  ExpectedSymbol(u".");
  // What follows the final point is not part of the unit.
}

void TScriptParser::ScriptFile() {
  if (IsWord(u"uses")) UsesClause();
  MainLoop();
}

void TScriptParser::UsesClause() {
  NextToken();
  UsedUnitName();
  while (IsSymbol(u",")) {
    NextToken();
    UsedUnitName();
  }
  ExpectedSymbol(u";");
}

// Accepts a string constant by itself, a plain or dotted name, or a name with its file, as in
// `Forms in 'Forms.pas'`.
void TScriptParser::UsedUnitName() {
  if (TokenKind() == TScriptTokenKind::String) {
    NextToken();
    return;
  }
  SkipQualifiedName();
  if (IsWord(u"in")) {
    NextToken();
    Expected(TScriptTokenKind::String);
  }
}

void TScriptParser::InterfaceSection() {
  NextToken();
  // While this is set, ProcedureDeclSection returns after a heading and its directives. It has to
  // be cleared before the implementation section, where the same headings are followed by bodies.
  fInInterface = true;
  if (IsWord(u"uses")) UsesClause();
  while (!AtEnd() && !IsWord(u"implementation")) {
    const Integer before = ReadPos();
    if (IsWord(u"procedure") || IsWord(u"function") || IsWord(u"constructor") || IsWord(u"destructor")) {
      ExportedHeading();
    } else if (IsWord(u"end") && LookAhead().IsSymbol(u".")) {
      // `end.` here closes a unit that has no implementation; UnitFile consumes both tokens.
      break;
    } else {
      DeclSection();
    }
    if (ReadPos() == before && !AtEnd()) {
      Unexpected();
      NextToken();
    }
  }
  fInInterface = false;
}

void TScriptParser::ExportedHeading() { ProcedureDeclSection(); }

void TScriptParser::ImplementationSection() {
  if (InterfaceOnly) {
    SkipToEnd();
    return;
  }
  NextToken();
  if (IsWord(u"uses")) UsesClause();
  while (!AtEnd()) {
    // These words open the unit's closing part and are left for UnitFile.
    if (IsWord(u"initialization") || IsWord(u"finalization") || IsWord(u"begin")) break;
    // Only an `end` with a point behind it closes the unit. A stray `end;` starts no declaration,
    // so it is reported below and skipped.
    if (IsWord(u"end") && LookAhead().IsSymbol(u".")) break;
    const Integer before = ReadPos();
    DeclSection();
    if (ReadPos() == before && !AtEnd()) {
      Unexpected();
      NextToken();
    }
  }
}

// =============================================================================
// [SECTION] Declarations
// =============================================================================

bool TScriptParser::DeclSection() {
  // Returns false with nothing consumed when the token starts no declaration; MainLoop and Block
  // rely on this to move on to statements. `class` alone is not enough, so the look-ahead must
  // show a routine word after it.
  if (IsWord(u"label")) {
    LabelDeclSection();
  } else if (IsWord(u"const") || IsWord(u"resourcestring")) {
    ConstSection();
  } else if (IsWord(u"type")) {
    TypeSection();
  } else if (IsWord(u"var") || IsWord(u"threadvar")) {
    VarSection();
  } else if (IsWord(u"procedure") || IsWord(u"function") || IsWord(u"constructor") || IsWord(u"destructor") ||
             (IsWord(u"class") &&
              (LookAhead().IsKeyword(u"procedure") || LookAhead().IsKeyword(u"function")))) {
    ProcedureDeclSection();
  } else {
    return false;
  }
  return true;
}

void TScriptParser::LabelDeclSection() {
  NextToken();
  SkipToSemicolon();
  ExpectedSymbol(u";");
}

void TScriptParser::ConstSection() {
  NextToken();
  // A section has no closing word: it lasts as long as an identifier follows the semicolon, and a
  // reserved word or symbol ends it. TypeSection and VarSection work the same way.
  while (IsIdentifier()) {
    ConstantDecl();
    ExpectedSymbol(u";");
  }
}

// The colon separates the two forms: `Max: Integer = 10` names a type and goes through
// TypedConstant, `Max = 10` goes straight to an expression.
void TScriptParser::ConstantDecl() {
  ConstName();
  if (IsSymbol(u":")) {
    NextToken();
    TypeKind();
    ExpectedSymbol(u"=");
    TypedConstant();
  } else {
    ExpectedSymbol(u"=");
    ConstValue();
  }
}

void TScriptParser::ConstName() { ExpectedIdentifier(); }

void TScriptParser::ConstValue() { Expression(); }

void TScriptParser::TypedConstant() {
  // A value in parentheses may be an array or record constant, whose `(X: 1; Y: 2)` is no
  // expression, so whatever starts with a parenthesis is skipped up to the semicolon without being
  // checked.
  if (IsSymbol(u"("))
    SkipToSemicolon();
  else
    Expression();
}

void TScriptParser::TypeSection() {
  NextToken();
  while (IsIdentifier()) {
    TypeDecl();
    ExpectedSymbol(u";");
  }
}

void TScriptParser::TypeDecl() {
  TypeName();
  if (IsSymbol(u"<")) {  // generic parameters: not used by the language, skipped
    while (!AtEnd() && !IsSymbol(u">") && !IsSymbol(u"=") && !IsSymbol(u";")) NextToken();
    if (IsSymbol(u">")) NextToken();
  }
  ExpectedSymbol(u"=");
  if (IsWord(u"type")) NextToken();
  if (IsWord(u"packed")) NextToken();
  // `class of TBase` is a reference type without a body or an `end`, so it has to go to TypeKind;
  // ClassType would look for members.
  if (IsClassWord() && !LookAhead().IsKeyword(u"of"))
    ClassType();
  else
    TypeKind();
}

void TScriptParser::TypeName() { ExpectedIdentifier(); }

void TScriptParser::TypeKind() {
  // Types nest through arrays, sets and records, so each level is counted here. `array of array of
  // Integer` enters this production three times.
  TDepthGuard guard(*this);
  if (!guard) return;
  // Describes the token after the current one only until a branch consumes something, so the tests
  // read it before that.
  const TScriptToken& next = LookAhead();
  if (IsSymbol(u"(")) {
    EnumeratedType();
  } else if (IsWord(u"packed")) {
    NextToken();
    TypeKind();
  } else if (IsWord(u"array")) {
    ArrayType();
  } else if (IsWord(u"record")) {
    RecordType();
  } else if (IsWord(u"set")) {
    SetType();
  } else if (IsWord(u"file")) {
    FileType();
  } else if (IsSymbol(u"^")) {
    PointerType();
  } else if (IsWord(u"procedure") || IsWord(u"function")) {
    ProceduralType();
  } else if (IsWord(u"class") && next.IsKeyword(u"of")) {
    ClassReferenceType();
  } else if (IsClassWord()) {
    ClassType();
  } else if (TokenKind() == TScriptTokenKind::Number || TokenKind() == TScriptTokenKind::String ||
             IsSymbol(u"-") || IsSymbol(u"+") || (IsIdentifier() && next.IsSymbol(u".."))) {
    // A number, string or sign can only begin a range such as `1..10` or `-5..5`. An identifier
    // needs the look-ahead, because `Low..High` and a plain type name begin alike.
    SubrangeType();
  } else if (IsIdentifier()) {
    TypeId();
  } else {
    // Nothing is consumed, so the caller sees the same token and recovers from it.
    SyntaxError(u"Type expected but '" + TokenText() + u"' found");
  }
}

void TScriptParser::TypeId() {
  SkipQualifiedName();
  if (IsSymbol(u"[")) {  // String[20]
    NextToken();
    Expression();
    ExpectedSymbol(u"]");
  }
}

void TScriptParser::QualifiedIdentifier() { SkipQualifiedName(); }

void TScriptParser::EnumeratedType() {
  NextToken();
  IdentList();
  ExpectedSymbol(u")");
}

void TScriptParser::IdentList() {
  ExpectedIdentifier();
  while (IsSymbol(u",")) {
    NextToken();
    ExpectedIdentifier();
  }
}

void TScriptParser::ArrayType() {
  NextToken();
  if (IsSymbol(u"[")) {
    NextToken();
    // Takes dimensions separated by commas. Expression stops at `..` because that is no operator,
    // so `0..9, Boolean` reads as a range and then a single index type.
    for (;;) {
      Expression();
      if (IsSymbol(u"..")) {
        NextToken();
        Expression();
      }
      if (!IsSymbol(u",")) break;
      NextToken();
    }
    ExpectedSymbol(u"]");
  }
  ExpectedWord(u"of");
  // `array of const` names no element type.
  if (IsWord(u"const"))
    NextToken();
  else
    TypeKind();
}

void TScriptParser::RecordType() {
  // TypeKind has already counted one level on the way here, so a nested record uses two.
  TDepthGuard guard(*this);
  if (!guard) return;
  NextToken();
  while (!AtEnd() && !IsWord(u"end")) {
    const Integer before = ReadPos();
    if (IsWord(u"case")) {
      // The variant part runs to the record's own END.
      Integer level = 0;
      // Variant fields stand in parentheses, and an `end` inside them closes a nested record: in
      // `0: (A: record X: Integer; end); end` the first is met at level 1 and passed, the second
      // at level 0 stops the loop. The fields themselves are not parsed.
      while (!AtEnd() && !(level == 0 && IsWord(u"end"))) {
        if (IsSymbol(u"(")) ++level;
        if (IsSymbol(u")") && level > 0) --level;
        NextToken();
      }
    } else if (IsIdentifier()) {
      FieldDecl();
    } else if (IsSymbol(u";")) {
      NextToken();
    } else if (StartsDeclaration() || IsWord(u"begin")) {
      // The record was never closed; the loop leaves the word to the section it starts, and the
      // missing `end` is reported below.
      break;
    }
    if (ReadPos() == before && !AtEnd()) {
      Unexpected();
      NextToken();
    }
  }
  ExpectedWord(u"end");
}

void TScriptParser::FieldDecl() {
  FieldName();
  while (IsSymbol(u",")) {
    NextToken();
    FieldName();
  }
  ExpectedSymbol(u":");
  FieldType();
  // The semicolon is optional because the last field may stand directly before `end`.
  if (IsSymbol(u";")) NextToken();
}

void TScriptParser::FieldName() { ExpectedIdentifier(); }

void TScriptParser::FieldType() { TypeKind(); }

void TScriptParser::SetType() {
  NextToken();
  ExpectedWord(u"of");
  TypeKind();
}

void TScriptParser::FileType() {
  NextToken();
  if (IsWord(u"of")) {
    NextToken();
    TypeKind();
  }
}

void TScriptParser::PointerType() {
  NextToken();
  TypeId();
}

// Remembers the opening word before consuming it, since only a function may name a result.
// Parameters are skipped as a bracketed group, and a closing `of object` is accepted for both
// kinds.
void TScriptParser::ProceduralType() {
  const bool function = IsWord(u"function");
  NextToken();
  if (IsSymbol(u"(")) SkipBalanced();
  if (function && IsSymbol(u":")) {
    NextToken();
    SkipQualifiedName();
  }
  if (IsWord(u"of")) {
    NextToken();
    if (IsWord(u"object")) NextToken();
  }
}

void TScriptParser::ClassReferenceType() {
  // Steps over `class` and `of`, both of which TypeKind has already tested.
  NextToken();
  NextToken();
  TypeId();
}

void TScriptParser::SubrangeType() {
  Expression();
  ExpectedSymbol(u"..");
  Expression();
}

// =============================================================================
// [SECTION] Classes
// =============================================================================

void TScriptParser::ClassType() {
  TDepthGuard guard(*this);
  if (!guard) return;
  NextToken();
  // The semicolon stays unread here and after a bare heritage, because TypeSection expects it
  // after the declaration.
  if (IsSymbol(u";")) return;  // forward declaration
  if (IsDirective(u"abstract") || IsDirective(u"sealed")) NextToken();
  if (IsSymbol(u"(")) ClassHeritage();
  if (IsSymbol(u";")) return;  // class(TBase);
  if (IsSymbol(u"[")) SkipBalanced();  // an interface's GUID
  ClassBody();
  ExpectedWord(u"end");
}

void TScriptParser::ClassHeritage() {
  NextToken();
  // An empty pair of parentheses is accepted.
  if (!IsSymbol(u")")) {
    QualifiedIdentifier();
    while (IsSymbol(u",")) {
      NextToken();
      QualifiedIdentifier();
    }
  }
  ExpectedSymbol(u")");
}

void TScriptParser::ClassBody() {
  while (!AtEnd() && !IsWord(u"end")) {
    const Integer before = ReadPos();
    if (IsDirective(u"private") || IsDirective(u"protected") || IsDirective(u"public") ||
        IsDirective(u"published") || IsDirective(u"automated")) {
      // The visibility words are ordinary identifiers to the lexer, so they are tested before the
      // IsIdentifier branch, which would read them as field names.
      NextToken();
    } else if (IsDirective(u"strict")) {
      // Takes `strict` and the visibility word behind it, whatever that word is.
      NextToken();
      NextToken();
    } else if (IsWord(u"property") || IsWord(u"function") || IsWord(u"procedure") || IsWord(u"constructor") ||
               IsWord(u"destructor") ||
               (IsWord(u"class") && (LookAhead().IsKeyword(u"function") || LookAhead().IsKeyword(u"procedure") ||
                                     LookAhead().IsKeyword(u"property")))) {
      ClassMethodOrProperty();
    } else if (IsWord(u"class") && LookAhead().IsKeyword(u"var")) {
      // Only the words `class var` are consumed; the names that follow are read as fields in later
      // rounds.
      NextToken();
      NextToken();
    } else if (IsWord(u"var")) {
      NextToken();
    } else if (IsIdentifier()) {
      ClassField();
    } else if (IsSymbol(u";")) {
      NextToken();
    } else if (IsWord(u"begin") || IsWord(u"implementation")) {
      break;  // the class was never closed
    }
    if (ReadPos() == before && !AtEnd()) {
      Unexpected();
      NextToken();
    }
  }
}

void TScriptParser::ClassMethodOrProperty() {
  if (IsWord(u"class")) NextToken();
  if (IsWord(u"property"))
    ClassProperty();
  else
    ClassMethodHeading();
}

void TScriptParser::ClassMethodHeading() {
  if (IsWord(u"constructor")) {
    NextToken();
    ConstructorName();
  } else if (IsWord(u"destructor")) {
    NextToken();
    DestructorName();
  } else {
    const bool function = IsWord(u"function");
    if (function || IsWord(u"procedure"))
      NextToken();
    else
      ExpectedWord(u"procedure");
    ClassMethodName();
  }
  if (IsSymbol(u"(")) FormalParameterList();
  // A result type is taken after any kind of heading, not just a function's.
  if (IsSymbol(u":")) {
    NextToken();
    FunctionResultType();
  }
  if (IsSymbol(u"=")) {  // method resolution clause
    NextToken();
    SkipQualifiedName();
  }
  ExpectedSymbol(u";");
  Directives();
}

void TScriptParser::ClassMethodName() { ExpectedIdentifier(); }
void TScriptParser::ConstructorName() { ExpectedIdentifier(); }
void TScriptParser::DestructorName() { ExpectedIdentifier(); }

void TScriptParser::ClassProperty() {
  NextToken();
  PropertyName();
  if (IsSymbol(u"[")) SkipBalanced();
  // The type may be missing, as in `property Caption;`, which repeats an inherited property.
  if (IsSymbol(u":")) {
    NextToken();
    TypeId();
  }
  SkipToSemicolon();  // read, write, stored, default, index ...
  ExpectedSymbol(u";");
  // The trailing `default;` of an indexed property comes after the first semicolon. The look-ahead
  // tells it from a field of that name, which would be followed by a colon or comma.
  if (IsDirective(u"default") && LookAhead().IsSymbol(u";")) {
    NextToken();
    NextToken();
  }
}

void TScriptParser::PropertyName() { ExpectedIdentifier(); }

void TScriptParser::ClassField() { FieldDecl(); }

void TScriptParser::VarSection() {
  NextToken();
  while (IsIdentifier()) {
    VarDecl();
    ExpectedSymbol(u";");
  }
}

// Reads names that share one type, then at most one addition: an initial value, as in `A: Integer
// = 5`, or an `absolute` expression. The closing semicolon is left to VarSection.
void TScriptParser::VarDecl() {
  VarName();
  while (IsSymbol(u",")) {
    NextToken();
    VarName();
  }
  ExpectedSymbol(u":");
  TypeKind();
  if (IsSymbol(u"=")) {
    NextToken();
    TypedConstant();
  } else if (IsDirective(u"absolute")) {
    NextToken();
    Expression();
  }
}

void TScriptParser::VarName() { ExpectedIdentifier(); }

// =============================================================================
// [SECTION] Routines
// =============================================================================

void TScriptParser::ProcedureDeclSection() {
  // Bodies may contain further routines, since Block calls DeclSection, which returns here; the
  // guard bounds that nesting.
  TDepthGuard guard(*this);
  if (!guard) return;
  if (IsWord(u"class")) NextToken();
  if (IsWord(u"function"))
    FunctionHeading();
  else
    ProcedureHeading();
  ExpectedSymbol(u";");
  Directives();
  if (fInInterface || fStandsAlone) {
    // Directives sets this flag for `forward` and `external`. It is cleared at once so that it
    // covers this heading only and the next routine has its body read.
    fStandsAlone = false;
    HeadingWithoutBody();
    return;
  }
  Block();
  ExpectedSymbol(u";");
}

void TScriptParser::FunctionHeading() {
  NextToken();
  FunctionProcedureName();
  // A method's heading in the implementation is qualified, as in `TFoo.Bar`, so names are read
  // until no point follows.
  while (IsSymbol(u".")) {
    NextToken();
    FunctionProcedureName();
  }
  if (IsSymbol(u"(")) FormalParameterList();
  if (IsSymbol(u":")) {
    NextToken();
    FunctionResultType();
  }
}

void TScriptParser::ProcedureHeading() {
  // Skips the opening word without testing it, because procedures, constructors and destructors
  // all come through here.
  NextToken();
  FunctionProcedureName();
  while (IsSymbol(u".")) {
    NextToken();
    FunctionProcedureName();
  }
  if (IsSymbol(u"(")) FormalParameterList();
}

void TScriptParser::FunctionProcedureName() { ExpectedIdentifier(); }

void TScriptParser::FormalParameterList() {
  NextToken();
  if (!IsSymbol(u")")) {
    FormalParameter();
    while (IsSymbol(u";")) {
      NextToken();
      FormalParameter();
    }
  }
  ExpectedSymbol(u")");
}

void TScriptParser::FormalParameter() {
  if (IsWord(u"var") || IsWord(u"const") || IsDirective(u"out")) NextToken();
  ParameterNameList();
  // Type and default value are both optional: `var Buffer` has neither, `Count: Integer = 1` has
  // both.
  if (IsSymbol(u":")) {
    NextToken();
    FormalParameterType();
  }
  if (IsSymbol(u"=")) {
    NextToken();
    Expression();
  }
}

void TScriptParser::ParameterNameList() {
  ParameterName();
  while (IsSymbol(u",")) {
    NextToken();
    ParameterName();
  }
}

void TScriptParser::ParameterName() { ExpectedIdentifier(); }

void TScriptParser::FormalParameterType() {
  if (IsWord(u"array")) {
    NextToken();
    ExpectedWord(u"of");
    // `array of const` is complete at this point, while other open arrays go on to a type name.
    if (IsWord(u"const")) {
      NextToken();
      return;
    }
  }
  TypeId();
}

void TScriptParser::FunctionResultType() { TypeId(); }

// There is nothing left to consume: ProcedureDeclSection calls this after the heading, its
// semicolon and its directives have been read.
void TScriptParser::HeadingWithoutBody() {}

void TScriptParser::Directives() {
  for (;;) {
    if (!IsIdentifier() && !IsWord(u"inline") && !IsWord(u"library")) return;
    bool known = false;
    for (StringView d : kDirectives)
      if (Token().Is(d)) known = true;
    // An identifier outside the table ends the list unread, since it may begin what follows, such
    // as a class field.
    if (!known) return;
    // Both this and the forward test look at the current token, so they must run before NextToken.
    // For `external 'lib' name 'F';` the flag is set, the word is consumed and SkipToSemicolon
    // passes the arguments.
    const bool withArguments = IsDirective(u"external") || IsDirective(u"message") ||
                               IsDirective(u"dispid") || IsDirective(u"deprecated");
    if (IsDirective(u"forward") || IsDirective(u"external")) fStandsAlone = true;
    NextToken();
    if (withArguments) SkipToSemicolon();
    ExpectedSymbol(u";");
  }
}

void TScriptParser::Block() {
  TDepthGuard guard(*this);
  if (!guard) return;
  // The work happens in the condition: declarations, nested routines included, are consumed until
  // DeclSection finds none.
  while (DeclSection()) {
  }
  // Assembler text follows other rules, so its tokens are dropped up to the first `end`.
  if (IsWord(u"asm")) {
    while (!AtEnd() && !IsWord(u"end")) NextToken();
    ExpectedWord(u"end");
    return;
  }
  CompoundStatement();
}

// =============================================================================
// [SECTION] Statements
// =============================================================================

void TScriptParser::CompoundStatement() {
  if (!IsWord(u"begin")) {
    // Nothing is consumed: the token may start the next declaration.
    ExpectedWord(u"begin");
    return;
  }
  NextToken();
  StatementList();
  ExpectedWord(u"end");
}

// Reads at least one statement, which may be empty, so `begin end` and a semicolon before `end`
// both pass.
void TScriptParser::StatementList() {
  for (;;) {
    const Integer before = ReadPos();
    Statement();
    if (IsSymbol(u";")) {
      NextToken();
      continue;
    }
    if (AtEnd() || EndsStatementList() || StartsDeclaration()) return;
    // A missing semicolon is reported and parsing goes on: for `a := 1 b := 2` the next round
    // starts at `b`. When the statement consumed nothing, as at a stray `)`, the token is dropped
    // so that the loop advances.
    ExpectedSymbol(u";");
    if (ReadPos() == before) NextToken();
  }
}

void TScriptParser::Statement() {
  TDepthGuard guard(*this);
  if (!guard) return;
  // A label needs the colon as a symbol of its own. The lexer joins `:=` into one token, so `x :=
  // 1` is not taken for a label.
  if ((IsIdentifier() || TokenKind() == TScriptTokenKind::Number) && LookAhead().IsSymbol(u":")) {
    NextToken();  // a label
    NextToken();
  }
  if (IsWord(u"begin"))
    CompoundStatement();
  else if (IsWord(u"if"))
    IfStatement();
  else if (IsWord(u"case"))
    CaseStatement();
  else if (IsWord(u"repeat"))
    RepeatStatement();
  else if (IsWord(u"while"))
    WhileStatement();
  else if (IsWord(u"for"))
    ForStatement();
  else if (IsWord(u"with"))
    WithStatement();
  else if (IsWord(u"try"))
    TryStatement();
  else if (IsWord(u"raise"))
    RaiseStatement();
  else if (IsWord(u"goto")) {
    NextToken();
    if (IsIdentifier() || TokenKind() == TScriptTokenKind::Number)
      NextToken();
    else
      ExpectedIdentifier();
  } else if (IsWord(u"asm")) {
    while (!AtEnd() && !IsWord(u"end")) NextToken();
    ExpectedWord(u"end");
  } else if (IsIdentifier() || IsSymbol(u"(") || IsSymbol(u"@") || IsWord(u"inherited"))
    SimpleStatement();
  // Anything else is the empty statement.
}

void TScriptParser::IfStatement() {
  NextToken();
  Expression();
  ExpectedWord(u"then");
  Statement();
  // The inner statement is read first and takes an `else` that follows it, so in `if a then if b
  // then x else y` the `else` belongs to the second `if`.
  if (IsWord(u"else")) {
    NextToken();
    Statement();
  }
}

void TScriptParser::CaseStatement() {
  NextToken();
  Expression();
  ExpectedWord(u"of");
  while (!AtEnd() && !IsWord(u"end") && !IsWord(u"else")) {
    const Integer before = ReadPos();
    // A declaration word means that the case was never closed; the missing `end` is reported after
    // the loop.
    if (StartsDeclaration()) break;
    // Reads the selectors of one branch, as in `1, 3..5:`, where each part is a value or a range.
    for (;;) {
      Expression();
      if (IsSymbol(u"..")) {
        NextToken();
        Expression();
      }
      if (!IsSymbol(u",")) break;
      NextToken();
    }
    ExpectedSymbol(u":");
    Statement();
    if (IsSymbol(u";")) NextToken();
    if (ReadPos() == before && !AtEnd()) {
      Unexpected();
      NextToken();
    }
  }
  if (IsWord(u"else")) {
    NextToken();
    // The part after `else` may hold several statements without `begin`, unlike the branches
    // above.
    StatementList();
  }
  ExpectedWord(u"end");
}

void TScriptParser::RepeatStatement() {
  NextToken();
  StatementList();
  ExpectedWord(u"until");
  Expression();
}

void TScriptParser::WhileStatement() {
  NextToken();
  Expression();
  ExpectedWord(u"do");
  Statement();
}

void TScriptParser::ForStatement() {
  NextToken();
  if (IsWord(u"var")) NextToken();
  ExpectedIdentifier();
  // The token after the variable selects the form: `:=` for a counted loop, `in` for one over a
  // collection. With neither, the error is reported and the parser still looks for `do`.
  if (IsSymbol(u":=")) {
    NextToken();
    Expression();
    if (IsWord(u"to") || IsWord(u"downto"))
      NextToken();
    else
      ExpectedWord(u"to");
    Expression();
  } else if (IsWord(u"in")) {
    NextToken();
    Expression();
  } else {
    ExpectedSymbol(u":=");
  }
  ExpectedWord(u"do");
  Statement();
}

void TScriptParser::WithStatement() {
  NextToken();
  ExpressionList();
  ExpectedWord(u"do");
  Statement();
}

void TScriptParser::TryStatement() {
  NextToken();
  StatementList();
  if (IsWord(u"except")) {
    NextToken();
    // `on` is an identifier to the lexer, so the handler form is recognised by its text; otherwise
    // the part is a plain statement list.
    if (IsDirective(u"on")) {
      while (IsDirective(u"on")) {
        NextToken();
        // The look-ahead separates `on E: EError do`, which names the exception, from `on EError
        // do`, which gives only its type.
        if (IsIdentifier() && LookAhead().IsSymbol(u":")) {
          NextToken();
          NextToken();
        }
        SkipQualifiedName();
        ExpectedWord(u"do");
        Statement();
        if (IsSymbol(u";")) NextToken();
      }
      if (IsWord(u"else")) {
        NextToken();
        StatementList();
      }
    } else {
      StatementList();
    }
  } else if (IsWord(u"finally")) {
    NextToken();
    StatementList();
  } else {
    ExpectedWord(u"except");
  }
  ExpectedWord(u"end");
}

void TScriptParser::RaiseStatement() {
  NextToken();
  // A bare `raise` has no operand, and calling Expression here would report an error.
  if (IsSymbol(u";") || AtEnd() || EndsStatementList()) return;
  Expression();
  if (IsDirective(u"at")) {
    NextToken();
    Expression();
  }
}

void TScriptParser::SimpleStatement() {
  // Calls and assignments begin alike, so the left side is read as an expression first and a `:=`
  // behind it makes the statement an assignment.
  Expression();
  if (IsSymbol(u":=")) {
    NextToken();
    Expression();
  }
}

// =============================================================================
// [SECTION] Expressions
// =============================================================================

void TScriptParser::Expression() {
  TDepthGuard guard(*this);
  if (!guard) return;
  // The call order sets the precedence: comparisons bind loosest, then SimpleExpression's
  // additions, then Term's products, then Factor. As `and` ranks with `*`, `a = 1 and b = 2`
  // groups `1 and b` first, and comparing twice needs parentheses.
  SimpleExpression();
  while (IsSymbol(u"=") || IsSymbol(u"<>") || IsSymbol(u"<") || IsSymbol(u">") || IsSymbol(u"<=") ||
         IsSymbol(u">=") || IsWord(u"in") || IsWord(u"is")) {
    NextToken();
    SimpleExpression();
  }
}

void TScriptParser::SimpleExpression() {
  // One leading sign is taken here; further signs are handled by Factor.
  if (IsSymbol(u"+") || IsSymbol(u"-")) NextToken();
  Term();
  while (IsSymbol(u"+") || IsSymbol(u"-") || IsWord(u"or") || IsWord(u"xor")) {
    NextToken();
    Term();
  }
}

void TScriptParser::Term() {
  Factor();
  while (IsSymbol(u"*") || IsSymbol(u"/") || IsWord(u"div") || IsWord(u"mod") || IsWord(u"and") ||
         IsWord(u"shl") || IsWord(u"shr") || IsWord(u"as")) {
    NextToken();
    Factor();
  }
}

void TScriptParser::Factor() {
  // Parentheses pass through both Expression and Factor, so each pair uses two levels, while a run
  // of `not` or signs uses one each.
  TDepthGuard guard(*this);
  if (!guard) return;
  if (TokenKind() == TScriptTokenKind::Number || TokenKind() == TScriptTokenKind::String || IsWord(u"nil")) {
    NextToken();
  } else if (IsSymbol(u"(")) {
    NextToken();
    Expression();
    ExpectedSymbol(u")");
    // (x as TFoo).Bar
    while (IsSymbol(u".") || IsSymbol(u"[") || IsSymbol(u"^")) {
      if (IsSymbol(u".")) {
        NextToken();
        if (TokenKind() == TScriptTokenKind::Keyword)
          NextToken();
        else
          ExpectedIdentifier();
      } else if (IsSymbol(u"[")) {
        NextToken();
        ExpressionList();
        ExpectedSymbol(u"]");
      } else {
        NextToken();
      }
    }
  } else if (IsSymbol(u"[")) {
    SetConstructor();
  } else if (IsWord(u"not") || IsSymbol(u"@") || IsSymbol(u"-") || IsSymbol(u"+")) {
    NextToken();
    Factor();
  } else if (IsWord(u"inherited")) {
    NextToken();
    // `inherited` may stand alone; a name after it is read with its arguments and members.
    if (IsIdentifier()) Designator();
  } else if (IsIdentifier()) {
    Designator();
  } else {
    // The token stays unread, so a caller waiting for `then` or `)` can still match it.
    SyntaxError(u"Expression expected but '" + TokenText() + u"' found");
  }
}

void TScriptParser::Designator() {
  ExpectedIdentifier();
  // Suffixes are taken in a loop, not by recursion, so a long chain such as `A.B[1].C(x)^` adds
  // depth only for the expressions inside its brackets.
  for (;;) {
    if (IsSymbol(u".")) {
      NextToken();
      // Members may be spelled like reserved words (x.Type, x.End).
      if (TokenKind() == TScriptTokenKind::Keyword)
        NextToken();
      else
        ExpectedIdentifier();
    } else if (IsSymbol(u"[")) {
      NextToken();
      ExpressionList();
      ExpectedSymbol(u"]");
    } else if (IsSymbol(u"(")) {
      NextToken();
      // A call may have empty parentheses, while an index needs at least one expression.
      if (!IsSymbol(u")")) ExpressionList();
      ExpectedSymbol(u")");
    } else if (IsSymbol(u"^")) {
      NextToken();
    } else {
      return;
    }
  }
}

void TScriptParser::SetConstructor() {
  NextToken();
  // Accepts the empty set `[]` as well as single elements and ranges, as in `[1, 3..5]`.
  if (!IsSymbol(u"]")) {
    for (;;) {
      Expression();
      if (IsSymbol(u"..")) {
        NextToken();
        Expression();
      }
      if (!IsSymbol(u",")) break;
      NextToken();
    }
  }
  ExpectedSymbol(u"]");
}

void TScriptParser::ExpressionList() {
  Expression();
  while (IsSymbol(u",")) {
    NextToken();
    Expression();
  }
}

}  // namespace script
