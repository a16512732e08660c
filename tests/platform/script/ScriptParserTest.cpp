/*
 * Runs scripts through TScriptParser and checks which productions it calls, on which tokens, and
 * which errors it reports. A recording subclass overrides the declaration productions and
 * NextToken, notes the current token and forwards to the base class, so the parse itself is
 * unchanged. The tests compare the resulting trace, token list and messages with expected values.
 * Other tests cover stopping early with InterfaceOnly, and very deep or random input, which must
 * still return.
 */
#include "platform/script/ScriptParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace script;

// Logs "Production(token)" for the declaration productions, the token being
// the current one when the production starts, and every token the parser
// moves to.
class TScriptParserRecorder : public TScriptParser {
 public:
  // Entries are separated by one space. A production is logged before its base version runs, so
  // the productions it calls come after it.
  std::string Trace;
  std::vector<String> Moves;
  std::vector<TScriptMessage> Messages;

  // The handler captures this, so the recorder must stay at the same address while the handler is
  // installed; a copy's handler would still write to the original.
  TScriptParserRecorder() {
    OnMessage = [this](const TScriptMessage& m) { Messages.push_back(m); };
  }
  // The results are cleared first because one recorder parses many texts. Moves and Messages stay
  // readable until the next call.
  std::string Parse(const String& text) {
    Trace.clear();
    Moves.clear();
    Messages.clear();
    Run(text);
    return Trace;
  }

 protected:
  // Reads the current token, so it must run before the production moves on. The token is written
  // as it is, even a bracket: "TypeKind(()" is TypeKind at "(" and "TypeId())" is TypeId at ")".
  void Log(const char* name) {
    if (!Trace.empty()) Trace += ' ';
    Trace += name;
    Trace += '(';
    Trace += rtl::StringToUtf8(TokenText());
    Trace += ')';
  }
  // The base call comes first, so the text stored is that of the token moved to, not the one left
  // behind. At the end of the text this is an empty string.
  void NextToken() override {
    TScriptParser::NextToken();
    Moves.push_back(TokenText());
  }
// The qualified call runs the base production; an unqualified one would call this override again
// without end. The override keyword stops the build if the base class no longer has a matching
// virtual method.
#define SCRIPT_PARSER_RECORD(name) \
  void name() override {           \
    Log(#name);                    \
    TScriptParser::name();         \
  }
  // A production not listed here leaves no entry in the trace. An expected trace therefore changes
  // when a name is added or removed.
  SCRIPT_PARSER_RECORD(UsedUnitName)
  SCRIPT_PARSER_RECORD(ImplementationSection)
  SCRIPT_PARSER_RECORD(ConstantDecl)
  SCRIPT_PARSER_RECORD(ConstName)
  SCRIPT_PARSER_RECORD(ConstValue)
  SCRIPT_PARSER_RECORD(TypeDecl)
  SCRIPT_PARSER_RECORD(TypeName)
  SCRIPT_PARSER_RECORD(TypeKind)
  SCRIPT_PARSER_RECORD(TypeId)
  SCRIPT_PARSER_RECORD(QualifiedIdentifier)
  SCRIPT_PARSER_RECORD(IdentList)
  SCRIPT_PARSER_RECORD(ClassType)
  SCRIPT_PARSER_RECORD(ClassMethodHeading)
  SCRIPT_PARSER_RECORD(ClassMethodName)
  SCRIPT_PARSER_RECORD(ConstructorName)
  SCRIPT_PARSER_RECORD(DestructorName)
  SCRIPT_PARSER_RECORD(ClassProperty)
  SCRIPT_PARSER_RECORD(PropertyName)
  SCRIPT_PARSER_RECORD(VarDecl)
  SCRIPT_PARSER_RECORD(VarName)
  SCRIPT_PARSER_RECORD(FunctionHeading)
  SCRIPT_PARSER_RECORD(ProcedureHeading)
  SCRIPT_PARSER_RECORD(FunctionProcedureName)
  SCRIPT_PARSER_RECORD(FormalParameterList)
  SCRIPT_PARSER_RECORD(ParameterNameList)
  SCRIPT_PARSER_RECORD(ParameterName)
  SCRIPT_PARSER_RECORD(FunctionResultType)
  SCRIPT_PARSER_RECORD(HeadingWithoutBody)
#undef SCRIPT_PARSER_RECORD
};

struct ScriptParserCase {
  const char16_t* Text;
  const char* Trace;
  // False asks for at least one error, not for an exact number.
  bool Clean;  // parsed without a syntax error
};

TEST(ScriptParser, CallsTheProductionsInGrammarOrder) {
  // The token in brackets shows how far the parser had read. After "procedure P; forward;" it
  // already stands on the next routine, hence HeadingWithoutBody(procedure). An untyped constant
  // reaches ConstValue, while the typed "Y: Integer = 3" goes through TypeKind and logs no
  // ConstValue.
  const ScriptParserCase cases[] = {
      {u"var a, b: Integer;", "VarDecl(a) VarName(a) VarName(b) TypeKind(Integer) TypeId(Integer)", true},
      {u"type TColor = (Red, Green, Blue);", "TypeDecl(TColor) TypeName(TColor) TypeKind(() IdentList(Red)", true},
      {u"type TFoo = class(TBase, IBar) procedure P; property Q: Integer read GetQ; end;",
       "TypeDecl(TFoo) TypeName(TFoo) ClassType(class) QualifiedIdentifier(TBase) QualifiedIdentifier(IBar) "
       "ClassMethodHeading(procedure) ClassMethodName(P) ClassProperty(property) PropertyName(Q) TypeId(Integer)",
       true},
      // The "class" prefix is consumed before the heading starts.
      {u"type T = class private F: Integer; public class function G: Integer; constructor Create(a: Integer); "
       u"destructor Destroy; override; end;",
       "TypeDecl(T) TypeName(T) ClassType(class) TypeKind(Integer) TypeId(Integer) ClassMethodHeading(function) "
       "ClassMethodName(G) FunctionResultType(Integer) TypeId(Integer) ClassMethodHeading(constructor) "
       "ConstructorName(Create) FormalParameterList(() ParameterNameList(a) ParameterName(a) TypeId(Integer) "
       "ClassMethodHeading(destructor) DestructorName(Destroy)",
       true},
      {u"function F(a, b: Integer; const c: String): Boolean; begin Result := a > b; end;",
       "FunctionHeading(function) FunctionProcedureName(F) FormalParameterList(() ParameterNameList(a) "
       "ParameterName(a) ParameterName(b) TypeId(Integer) ParameterNameList(c) ParameterName(c) TypeId(String) "
       "FunctionResultType(Boolean) TypeId(Boolean)",
       true},
      {u"procedure TFoo.P; var x: Integer; begin end;",
       "ProcedureHeading(procedure) FunctionProcedureName(TFoo) FunctionProcedureName(P) VarDecl(x) VarName(x) "
       "TypeKind(Integer) TypeId(Integer)",
       true},
      {u"const X = 5; Y: Integer = 3;",
       "ConstantDecl(X) ConstName(X) ConstValue(5) ConstantDecl(Y) ConstName(Y) TypeKind(Integer) TypeId(Integer)",
       true},
      {u"procedure P; forward; procedure Q; begin end;",
       "ProcedureHeading(procedure) FunctionProcedureName(P) HeadingWithoutBody(procedure) "
       "ProcedureHeading(procedure) FunctionProcedureName(Q)",
       true},
      {u"unit U; interface uses A, 'b.pas'; procedure P; implementation procedure P; begin end; end.",
       "UsedUnitName(A) UsedUnitName('b.pas') ProcedureHeading(procedure) FunctionProcedureName(P) "
       "HeadingWithoutBody(implementation) ImplementationSection(implementation) ProcedureHeading(procedure) "
       "FunctionProcedureName(P)",
       true},
      {u"program X; uses A; var v: TA; begin v.Run([1, 2], 'x'); end.",
       "UsedUnitName(A) VarDecl(v) VarName(v) TypeKind(TA) TypeId(TA)", true},
      // Statements of every kind go through without touching declarations.
      {u"begin if a then b else c; case x of 1, 2..3: y; else z; end; repeat i := i + 1 until i > 3; "
       u"while a do b; for i := 1 to 10 do ; for s in l do ; with a, b do c; "
       u"try x except on E: Exception do y; end; try x finally y end; raise E.Create('m'); "
       u"x := (a as T).Field[1]^ + -b * not c; goto 10; end.",
       "", true},
      // Recovery: a missing type, a broken parameter and broken statements
      // do not lose the declarations after them.
      {u"var a: ; b: Integer; procedure P(x: ); begin x := ; if then end; var c: Integer;",
       "VarDecl(a) VarName(a) TypeKind(;) VarDecl(b) VarName(b) TypeKind(Integer) TypeId(Integer) "
       "ProcedureHeading(procedure) FunctionProcedureName(P) FormalParameterList(() ParameterNameList(x) "
       "ParameterName(x) TypeId()) VarDecl(c) VarName(c) TypeKind(Integer) TypeId(Integer)",
       false},
      // A body left open ends where the next routine starts.
      {u"procedure A; begin x := 1; procedure B; begin end;",
       "ProcedureHeading(procedure) FunctionProcedureName(A) ProcedureHeading(procedure) FunctionProcedureName(B)",
       false},
      {u"end end ) ; type T = ; var v: T;",
       "TypeDecl(T) TypeName(T) TypeKind(;) VarDecl(v) VarName(v) TypeKind(T) TypeId(T)", false},
  };
  TScriptParserRecorder parser;
  for (const auto& c : cases) {
    EXPECT_EQ(parser.Parse(c.Text), c.Trace) << rtl::StringToUtf8(c.Text);
    EXPECT_EQ(parser.ErrorCount() == 0, c.Clean) << rtl::StringToUtf8(c.Text);
    // Messages is emptied for each case, so this also fails if the error count carries over from
    // an earlier run.
    EXPECT_EQ(parser.Messages.size(), size_t(parser.ErrorCount()));
  }
}

TEST(ScriptParser, InterfaceOnlyStopsAfterTheInterfaceOrHeading) {
  TScriptParserRecorder parser;
  // The setting stays in force for all three parses below.
  parser.InterfaceOnly = true;
  EXPECT_EQ(parser.Parse(u"unit U; interface var a: Integer; implementation var b: Integer; end."),
            "VarDecl(a) VarName(a) TypeKind(Integer) TypeId(Integer)");
  // Stopping early is not an error, although the rest of the text is never parsed.
  EXPECT_EQ(parser.ErrorCount(), 0);
  // The uses clause still counts as part of the heading; the trace ends before VarDecl(b).
  EXPECT_EQ(parser.Parse(u"program P; uses A; var b: Integer; begin end."), "UsedUnitName(A)");
  EXPECT_EQ(parser.ErrorCount(), 0);
  // A script without a heading is parsed whole.
  EXPECT_EQ(parser.Parse(u"var b: Integer; begin end."), "VarDecl(b) VarName(b) TypeKind(Integer) TypeId(Integer)");
}

TEST(ScriptParser, EveryTokenOfAValidTextPassesNextTokenOnceInOrder) {
  const String text =
      u"unit U;\ninterface\nuses A;\ntype\n  T = class(TObject)\n    procedure P(a: Integer);\n  end;\n"
      u"implementation\nprocedure T.P(a: Integer);\nbegin\n  case a of 1: ; end;\nend;\nend.";
  TScriptParserRecorder parser;
  parser.Parse(text);
  EXPECT_EQ(parser.ErrorCount(), 0);
  std::vector<String> tokens;
  // A separate lexer supplies the expected tokens, so a token the parser skips or visits twice
  // makes the lists differ.
  TScriptLexer lexer(text);
  while (lexer.Next().Kind != TScriptTokenKind::Eof) tokens.push_back(lexer.Token().Text);
  // The loop above stops before storing the end token, but the parser moves onto it once.
  tokens.push_back(u"");  // the end of the text
  EXPECT_EQ(parser.Moves, tokens);
}

TEST(ScriptParser, MessagesNameTheTokenAndItsPlace) {
  TScriptParserRecorder parser;
  parser.Parse(u"begin\n  x := );\nend.");
  // Must stop the test here, since front() on an empty vector is undefined.
  ASSERT_FALSE(parser.Messages.empty());
  const TScriptMessage& m = parser.Messages.front();
  // Line and column count from zero. The second line starts at position 6 and ")" is at 13, so the
  // column is 13 - 6 = 7.
  EXPECT_EQ(m.Line, 1);
  EXPECT_EQ(m.Column, 7);
  EXPECT_EQ(m.Pos, 13);
  EXPECT_NE(m.Text.find(u"')'"), String::npos) << rtl::StringToUtf8(m.Text);

  // Without a handler the errors are only counted.
  TScriptParser plain;
  plain.Run(u"begin x := ); end.");
  EXPECT_GT(plain.ErrorCount(), 0);
}

TEST(ScriptParser, DeepNestingAndGarbageEndWithoutExhaustingTheStack) {
  struct Case {
    String Text;
  };
  String parens(20000, u'(');
  String begins;
  String types = u"type T = ";
  // Each pass opens a block and an if inside it, so begins ends up 10,000 statements deep, with
  // none of them closed.
  for (int i = 0; i < 5000; ++i) {
    begins += u"begin if a then ";
    types += u"array of ";
  }
  std::vector<String> texts = {u"x := " + parens, begins, types, String(30000, u'['), String(30000, u'.')};
  // Pseudo-random token soup from the language's own words.
  const char16_t* words[] = {u"begin", u"end", u"(", u")", u"procedure", u"class", u"var", u"x", u":", u";",
                             u"type", u"=", u"case", u"of", u"try", u"unit", u"interface", u"property", u"[", u","};
  // A fixed seed gives the same texts on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps at 32 bits by definition.
  std::uint32_t seed = 12345;
  for (int t = 0; t < 50; ++t) {
    String soup;
    for (int i = 0; i < 400; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat after short
      // cycles. The first seed becomes 3554416254; shifted it is 54236, and modulo 20 that is 16,
      // "interface". The 20 must match the number of words.
      soup += words[(seed >> 16) % 20];
      // Without the space, neighbours such as "x" and "begin" would join into one identifier.
      soup += u' ';
    }
    texts.push_back(soup);
  }
  TScriptParser parser;
  for (const auto& text : texts) {
    parser.Run(text);  // returns: no hang, no stack overflow
    // Reaching this line is the check; a hang or a crash would end the test program instead.
    SUCCEED();
  }
  // Parsed again because the count left by the loop belongs to its last text.
  parser.Run(u"x := " + parens);
  EXPECT_GT(parser.ErrorCount(), 0);
}

}  // namespace
