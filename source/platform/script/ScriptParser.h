// `TScriptParser`: a recursive-descent parser of the Pascal-like script
// language whose grammar productions are virtual operations. It builds
// nothing itself: a subclass overrides the productions it cares about, does
// its own work before or after calling the inherited production, and leaves
// the rest of the parsing to this class. The productions are called in the
// fixed order of the grammar below.
//
// Grammar (upper case: reserved words; [ ] optional; { } repeated):
//   Goal            = ProgramFile | UnitFile | ScriptFile
//   ProgramFile     = PROGRAM name [ "(" names ")" ] ";" [UsesClause] Block "."
//   UnitFile        = UNIT name ";" InterfaceSection [ImplementationSection]
//                     [INITIALIZATION StatementList [FINALIZATION StatementList]
//                      | BEGIN StatementList] END "."
//   ScriptFile      = [UsesClause] { DeclSection | CompoundStatement ["."] | Statement }
//   UsesClause      = USES UsedUnitName { "," UsedUnitName } ";"
//   UsedUnitName    = name { "." name } [IN string] | string
//   InterfaceSection      = INTERFACE [UsesClause] { ConstSection | TypeSection
//                           | VarSection | ExportedHeading }
//   ImplementationSection = IMPLEMENTATION [UsesClause] { DeclSection }
//   DeclSection     = LabelDeclSection | ConstSection | TypeSection | VarSection
//                     | ProcedureDeclSection
//   ConstSection    = (CONST | RESOURCESTRING) ConstantDecl ";" { ConstantDecl ";" }
//   ConstantDecl    = ConstName ( "=" ConstValue | ":" TypeKind "=" TypedConstant )
//   TypeSection     = TYPE TypeDecl ";" { TypeDecl ";" }
//   TypeDecl        = TypeName "=" [TYPE] ( ClassType | TypeKind )
//   TypeKind        = EnumeratedType | ArrayType | RecordType | SetType | FileType
//                     | PointerType | ProceduralType | ClassReferenceType
//                     | SubrangeType | TypeId
//   EnumeratedType  = "(" IdentList ")"
//   ClassType       = (CLASS | OBJECT | INTERFACE) [ClassHeritage] [ClassBody END]
//   ClassHeritage   = "(" QualifiedIdentifier { "," QualifiedIdentifier } ")"
//   ClassBody       = { visibility | ClassMethodOrProperty | ClassField }
//   ClassField      = FieldDecl
//   FieldDecl       = FieldName { "," FieldName } ":" FieldType [";"]
//                     (FieldType: TypeKind; records' fields too)
//   ClassMethodOrProperty = ClassMethodHeading | ClassProperty
//   ClassMethodHeading    = [CLASS] (FUNCTION | PROCEDURE) ClassMethodName
//                           | CONSTRUCTOR ConstructorName | DESTRUCTOR DestructorName,
//                           then [FormalParameterList] [":" FunctionResultType] ";" Directives
//   ClassProperty   = PROPERTY PropertyName [ "[" ... "]" ] [":" TypeId] specifiers ";"
//   VarSection      = (VAR | THREADVAR) VarDecl ";" { VarDecl ";" }
//   VarDecl         = VarName { "," VarName } ":" TypeKind [ "=" expression ]
//   ProcedureDeclSection = FunctionHeading | ProcedureHeading, then ";" Directives
//                          and a Block ";" unless the heading stands alone
//                          (interface section, FORWARD or EXTERNAL:
//                          HeadingWithoutBody)
//   FunctionHeading  = FUNCTION FunctionProcedureName { "." FunctionProcedureName }
//                      [FormalParameterList] [":" FunctionResultType]
//   ProcedureHeading = (PROCEDURE | CONSTRUCTOR | DESTRUCTOR) FunctionProcedureName ...
//   FormalParameterList = "(" [FormalParameter { ";" FormalParameter }] ")"
//   FormalParameter = [VAR | CONST | OUT] ParameterNameList [":" FormalParameterType]
//                     [ "=" expression ]
//   ParameterNameList = ParameterName { "," ParameterName }
//   Block           = { DeclSection } CompoundStatement
//   Statements: compound, IF, CASE, REPEAT, WHILE, FOR (":=" and IN), WITH,
//   TRY (EXCEPT with ON handlers, FINALLY), RAISE, GOTO, assignments and
//   calls; expressions with the usual four levels of operators.
//
// Required tokens are consumed by `Expected`, which reports a missing token
// through `OnMessage` and consumes nothing; every loop of the grammar that
// makes no progress skips one token; productions nested deeper than
// `MaxDepth` are skipped a token at a time. So any text is parsed to its
// end in time linear in its length (times the depth bound), and whatever
// was recognised before and after an error has gone through its productions.
#pragma once

#include <functional>

#include "platform/script/ScriptLexer.h"

namespace script {

// A syntax error: its text and where the token it found stands.
struct TScriptMessage {
  String Text;
  Integer Line = 0;    // 0-based
  Integer Column = 0;  // 0-based, in code units
  Integer Pos = 0;
};

class TScriptParser {
 public:
  static constexpr Integer MaxDepth = 200;

  TScriptParser();
  virtual ~TScriptParser();
  TScriptParser(const TScriptParser&) = delete;
  TScriptParser& operator=(const TScriptParser&) = delete;

  // Parses the whole text from the start production. Never raises for bad
  // script text; exceptions of overridden productions pass through.
  void Run(String text);

  // Told of each syntax error; unassigned, errors are only counted.
  std::function<void(const TScriptMessage&)> OnMessage;
  // When set, only the heading (and uses clause) of a program text and only
  // the interface section of a unit text are parsed; a script without a
  // heading is parsed whole.
  bool InterfaceOnly = false;
  Integer ErrorCount() const { return fErrorCount; }

 protected:
  // Frees the text of the last Run, and the token with it: for a parser
  // that keeps only what it gathered.
  void ReleaseText() { fLexer.SetText(String()); }
  // --- The current token and the lexer --------------------------------
  const TScriptToken& Token() const { return fLexer.Token(); }
  const String& TokenText() const { return fLexer.Token().Text; }
  TScriptTokenKind TokenKind() const { return fLexer.Token().Kind; }
  const TScriptToken& LookAhead() { return fLexer.Peek(); }
  // The current token's line (0-based), its line's start offset, and where
  // scanning goes on after it.
  Integer CurrentLine() const { return fLexer.Line(); }
  Integer LineStartPos() const { return fLexer.LineStartPos(); }
  Integer ReadPos() const { return fLexer.ReadPos(); }
  bool AtEnd() const { return TokenKind() == TScriptTokenKind::Eof; }
  bool IsWord(StringView word) const { return fLexer.Token().IsKeyword(word); }
  bool IsSymbol(StringView symbol) const { return fLexer.Token().IsSymbol(symbol); }
  bool IsIdentifier() const { return TokenKind() == TScriptTokenKind::Identifier; }
  // An identifier spelled `word` (a directive such as "forward" or "read").
  bool IsDirective(StringView word) const { return IsIdentifier() && fLexer.Token().Is(word); }

  // Moves to the next significant token. Every move of the parser goes
  // through here (look-ahead does not).
  virtual void NextToken();
  // Consumes a required token: of kind `kind`, and spelled `text` when that
  // is not empty (letter case aside). A different token is reported and
  // left in place.
  virtual void Expected(TScriptTokenKind kind, StringView text = {});
  void ExpectedSymbol(StringView symbol) { Expected(TScriptTokenKind::Symbol, symbol); }
  void ExpectedWord(StringView word) { Expected(TScriptTokenKind::Keyword, word); }
  void ExpectedIdentifier() { Expected(TScriptTokenKind::Identifier); }
  // Reports a syntax error at the current token.
  void SyntaxError(StringView text);
  // Reports the current token as one that has no place here.
  void Unexpected();
  // Ends the parse: the current token becomes the end of the text without
  // passing through NextToken.
  void SkipToEnd() { fLexer.SkipToEnd(); }

  // --- Files --------------------------------------------------------------
  virtual void Goal();
  virtual void ProgramFile();
  virtual void UnitFile();
  virtual void ScriptFile();
  virtual void UsesClause();
  virtual void UsedUnitName();
  virtual void InterfaceSection();
  virtual void ImplementationSection();
  virtual void ExportedHeading();

  // --- Declarations -------------------------------------------------------
  // Parses one declaration section when the current token starts one;
  // false (nothing consumed) otherwise.
  virtual bool DeclSection();
  virtual void LabelDeclSection();
  virtual void ConstSection();
  virtual void ConstantDecl();
  virtual void ConstName();
  virtual void ConstValue();
  virtual void TypedConstant();
  virtual void TypeSection();
  virtual void TypeDecl();
  virtual void TypeName();
  virtual void TypeKind();
  virtual void TypeId();
  virtual void QualifiedIdentifier();
  virtual void EnumeratedType();
  virtual void IdentList();
  virtual void ArrayType();
  virtual void RecordType();
  virtual void FieldDecl();
  // The parts of a field declaration: each name, then its type.
  virtual void FieldName();
  virtual void FieldType();
  virtual void SetType();
  virtual void FileType();
  virtual void PointerType();
  virtual void ProceduralType();
  virtual void ClassReferenceType();
  virtual void SubrangeType();
  virtual void ClassType();
  virtual void ClassHeritage();
  virtual void ClassBody();
  virtual void ClassMethodOrProperty();
  virtual void ClassMethodHeading();
  virtual void ClassMethodName();
  virtual void ConstructorName();
  virtual void DestructorName();
  virtual void ClassProperty();
  virtual void PropertyName();
  virtual void ClassField();
  virtual void VarSection();
  virtual void VarDecl();
  virtual void VarName();
  virtual void ProcedureDeclSection();
  virtual void FunctionHeading();
  virtual void ProcedureHeading();
  virtual void FunctionProcedureName();
  virtual void FormalParameterList();
  virtual void FormalParameter();
  virtual void ParameterNameList();
  virtual void ParameterName();
  virtual void FormalParameterType();
  virtual void FunctionResultType();
  // After a routine heading that has no block of its own (interface
  // section, FORWARD, EXTERNAL); the default does nothing.
  virtual void HeadingWithoutBody();
  virtual void Directives();
  virtual void Block();

  // --- Statements and expressions ----------------------------------------
  virtual void CompoundStatement();
  virtual void StatementList();
  virtual void Statement();
  virtual void IfStatement();
  virtual void CaseStatement();
  virtual void RepeatStatement();
  virtual void WhileStatement();
  virtual void ForStatement();
  virtual void WithStatement();
  virtual void TryStatement();
  virtual void RaiseStatement();
  virtual void SimpleStatement();
  virtual void Expression();
  virtual void SimpleExpression();
  virtual void Term();
  virtual void Factor();
  virtual void Designator();
  virtual void SetConstructor();
  virtual void ExpressionList();

 private:
  class TDepthGuard;
  bool EnterProduction();
  void LeaveProduction() { --fDepth; }
  // Skips tokens up to (not including) a ";" or a stop word at bracket
  // level 0, or the end.
  void SkipToSemicolon();
  bool StartsDeclaration() const;
  bool EndsStatementList() const;
  bool IsClassWord() const;
  void SkipQualifiedName();
  void SkipBalanced();  // at "(" or "[": up to and over the matching closer
  void MainLoop();

  TScriptLexer fLexer;
  Integer fDepth = 0;
  Integer fErrorCount = 0;
  bool fInInterface = false;
  bool fStandsAlone = false;  // the last Directives held FORWARD or EXTERNAL
};

}  // namespace script
