/*
 * Reads script text in one pass and acts on it as it goes. Run takes one statement at a time from
 * a lexer; for an assignment it lends that lexer to an expression builder, which makes a tree of
 * nodes and stops on the first token it can't use, so the caller must check that token. The tree
 * is then evaluated through Value, and RunStatement puts the result into a variable or an event
 * property. Procedures are stored as text and come back through CallProcedure into Run, sharing
 * the step and depth counters of the run that is under way.
 */
#include "host/HostScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/lib/paspar/uFsObserver.h"
#include "base/lib/paspar/uFsSetOperations.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/script/ScriptLexer.h"

namespace zt::host {

namespace {

using script::TfsExpressionNode;
using script::TfsVarType;
using script::TScriptLexer;
using script::TScriptToken;
using script::TScriptTokenKind;

[[noreturn]] void ScriptError(const String& message) { throw EHostScript(message); }

// Goes by the Variant's type tag, not its value: 3.0 held as a double is no integer here, and
// neither is a boolean.
bool HsIsInteger(const Variant& v) {
  switch (v.VarType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}

// Includes the integers, so callers test HsIsInteger first; otherwise 64-bit values would pass
// through double, where 9007199254740993 can't be held exactly.
bool HsIsNumber(const Variant& v) {
  return HsIsInteger(v) || v.VarType() == varDouble || v.VarType() == varSingle || v.VarType() == varCurrency;
}

class THsConstNode : public TfsExpressionNode {
 public:
  THsConstNode(Variant value, TfsVarType type) : TfsExpressionNode(type), fValue(std::move(value)) {}
  Variant Value() override { return fValue; }

 private:
  Variant fValue;
};

// Takes the variable's type when the tree is built but its value at evaluation, by name. The
// script is held by reference and must outlive the node.
class THsVariableNode : public TfsExpressionNode {
 public:
  THsVariableNode(const THostScript& script, String name, const THostScript::TVariable& declared)
      : TfsExpressionNode(declared.Type, declared.TypeName), fScript(script), fName(std::move(name)) {}
  Variant Value() override { return fScript.Variable(fName); }

 private:
  const THostScript& fScript;
  String fName;
};

class THsUnaryNode : public TfsExpressionNode {
 public:
  // The base class is initialised before the members, so the operand's type is read while
  // `operand` still owns the node.
  THsUnaryNode(String op, std::unique_ptr<TfsExpressionNode> operand)
      : TfsExpressionNode(operand->ValueType()), fOp(std::move(op)), fOperand(std::move(operand)) {}
  Variant Value() override {
    const Variant v = fOperand->Value();
    // A boolean is negated logically, an integer bit by bit: not 0 gives -1. A float falls through
    // to the error below.
    if (fOp == u"not") {
      if (v.VarType() == varBoolean) return Variant(!v.AsBoolean());
      if (HsIsInteger(v)) return Variant(~v.AsInt64());
    } else if (HsIsInteger(v)) {
      return Variant(-v.AsInt64());
    } else if (HsIsNumber(v)) {
      return Variant(-v.AsDouble());
    }
    ScriptError(u"The operand does not fit the operator '" + fOp + u"'");
  }

 private:
  String fOp;
  std::unique_ptr<TfsExpressionNode> fOperand;
};

// Chooses between set and ordinary meaning once, from the operand nodes at construction; the
// ordinary meaning is then picked from the operands' values at each evaluation.
class THsBinaryNode : public TfsExpressionNode {
 public:
  THsBinaryNode(String op, std::unique_ptr<TfsExpressionNode> left, std::unique_ptr<TfsExpressionNode> right)
      : fOp(std::move(op)), fLeft(std::move(left)), fRight(std::move(right)) {
    // Other operators, such as "<=" or "and", take the ordinary path even between sets. The
    // parameters are already moved from here, so the members must be used.
    const bool setOperator = fOp == u"=" || fOp == u"<>" || fOp == u"+" || fOp == u"-" || fOp == u"*";
    fSets = setOperator && CFxSetOperations::CanProcess(fLeft.get(), fRight.get());
    // A union, difference or intersection is a set of the operands' type.
    if (fSets && fOp != u"=" && fOp != u"<>") {
      // "=" and "<>" are left out because their result is a boolean. The type name travels up with
      // the node, to an enclosing operator or to the variable that RunStatement declares.
      SetValueType(script::fvtEnum);
      SetTypeName(!fLeft->TypeName().empty() ? fLeft->TypeName() : fRight->TypeName());
    }
  }

  Variant Value() override {
    // Both sides are evaluated before the operator is looked at, so "and" and "or" don't
    // short-circuit: (1 = 2) and (1 div 0 = 1) raises the division error.
    const Variant l = fLeft->Value();
    const Variant r = fRight->Value();
    if (fSets) {
      if (fOp == u"=") return CFxSetOperations::Same(l, r);
      if (fOp == u"<>") return Variant(!CFxSetOperations::Same(l, r).AsBoolean());
      if (fOp == u"+") return CFxSetOperations::Union(l, r);
      if (fOp == u"-") return CFxSetOperations::Difference(l, r);
      return CFxSetOperations::Intersection(l, r);
    }
    return Ordinary(l, r);
  }

 private:
  // Picks a family of operators by the type tags of both values. An operator the family lacks,
  // such as "*" between strings, or a mix such as a string with a number, ends at the error at the
  // bottom.
  Variant Ordinary(const Variant& l, const Variant& r) const {
    const bool strings = l.VarType() == varUString && r.VarType() == varUString;
    const bool booleans = l.VarType() == varBoolean && r.VarType() == varBoolean;
    if (strings) {
      const String a = l.AsString();
      const String b = r.AsString();
      if (fOp == u"+") return Variant(a + b);
      if (fOp == u"=") return Variant(a == b);
      if (fOp == u"<>") return Variant(a != b);
      if (fOp == u"<") return Variant(a < b);
      if (fOp == u">") return Variant(a > b);
      if (fOp == u"<=") return Variant(a <= b);
      if (fOp == u">=") return Variant(a >= b);
    } else if (booleans) {
      const bool a = l.AsBoolean();
      const bool b = r.AsBoolean();
      if (fOp == u"and") return Variant(a && b);
      if (fOp == u"or") return Variant(a || b);
      if (fOp == u"=") return Variant(a == b);
      if (fOp == u"<>") return Variant(a != b);
    } else if (HsIsInteger(l) && HsIsInteger(r) && fOp != u"/") {
      // "/" is kept out of this branch, so 7 / 2 is worked out in double and gives 3.5, while 7
      // div 2 gives 3.
      const Int64 a = l.AsInt64();
      const Int64 b = r.AsInt64();
      // Goes through unsigned arithmetic because signed overflow is undefined in C++; the result
      // wraps, so 9223372036854775807 + 1 gives the lowest Int64.
      if (fOp == u"+") return Variant(Int64(UInt64(a) + UInt64(b)));
      if (fOp == u"-") return Variant(Int64(UInt64(a) - UInt64(b)));
      if (fOp == u"*") return Variant(Int64(UInt64(a) * UInt64(b)));
      if (fOp == u"div" || fOp == u"mod") {
        if (b == 0) ScriptError(u"Division by zero");
        // The quotient 2^63 doesn't fit an Int64 and the C++ division would be undefined, so div
        // gives the wrapped value, which is `a` itself, and mod gives 0.
        if (a == INT64_MIN && b == -1) return Variant(fOp == u"div" ? a : Int64(0));
        // C++ rounds toward zero and the remainder takes the sign of the dividend: -7 div 2 is -3
        // and -7 mod 2 is -1.
        return Variant(fOp == u"div" ? a / b : a % b);
      }
      // Between integers these work on bits: 6 and 3 is 2, 6 or 3 is 7.
      if (fOp == u"and") return Variant(a & b);
      if (fOp == u"or") return Variant(a | b);
      if (fOp == u"=") return Variant(a == b);
      if (fOp == u"<>") return Variant(a != b);
      if (fOp == u"<") return Variant(a < b);
      if (fOp == u">") return Variant(a > b);
      if (fOp == u"<=") return Variant(a <= b);
      if (fOp == u">=") return Variant(a >= b);
    } else if (HsIsNumber(l) && HsIsNumber(r)) {
      // Reached when at least one side is not an integer, or for "/" between integers. "div",
      // "mod", "and" and "or" have no meaning here and raise.
      const double a = l.AsDouble();
      const double b = r.AsDouble();
      if (fOp == u"+") return Variant(a + b);
      if (fOp == u"-") return Variant(a - b);
      if (fOp == u"*") return Variant(a * b);
      if (fOp == u"/") {
        if (b == 0) ScriptError(u"Division by zero");
        return Variant(a / b);
      }
      if (fOp == u"=") return Variant(a == b);
      if (fOp == u"<>") return Variant(a != b);
      if (fOp == u"<") return Variant(a < b);
      if (fOp == u">") return Variant(a > b);
      if (fOp == u"<=") return Variant(a <= b);
      if (fOp == u">=") return Variant(a >= b);
    }
    ScriptError(u"The operands do not fit the operator '" + fOp + u"'");
  }

  String fOp;
  std::unique_ptr<TfsExpressionNode> fLeft;
  std::unique_ptr<TfsExpressionNode> fRight;
  bool fSets = false;
};

// Builds the node tree of one expression from the lexer's tokens.
class THsExpressionBuilder {
 public:
  // `aSteps`: the steps of the run so far, which the expression's operators
  // add to.
  THsExpressionBuilder(const THostScript& script, TScriptLexer& lexer, Integer& aSteps)
      : fScript(script), fLexer(lexer), fSteps(aSteps) {}

  // The loosest of four levels: comparisons over Simple, Term and Factor. Needs the lexer on the
  // expression's first token. Operators of one level group to the left, so 1 < 2 = true is (1 < 2)
  // = true.
  std::unique_ptr<TfsExpressionNode> Expression() {
    Enter();
    auto left = Simple();
    while (IsSymbol(u"=") || IsSymbol(u"<>") || IsSymbol(u"<") || IsSymbol(u">") || IsSymbol(u"<=") ||
           IsSymbol(u">=")) {
      // Taken in a statement of its own, because it moves the lexer on and the right operand must
      // be read after it.
      const String op = Take();
      left = Binary(op, std::move(left), Simple());
    }
    // Skipped when parsing raises, which does no harm because a builder serves a single expression
    // and is dropped with the error.
    --fDepth;
    return left;
  }

 private:
  // Bounds the recursion of the parser itself, while Nested bounds that of the finished tree.
  // Expression and Factor both count, so a pair of parentheses costs two levels: 49 pairs around a
  // number reach 2 + 2 * 49 = 100 and pass, 50 raise.
  void Enter() {
    if (++fDepth > THostScript::MaxDepth) ScriptError(u"Expression nested too deep");
  }
  // How deep a node's evaluation (and its freeing) recurses: 0 for a leaf.
  Integer Height(const TfsExpressionNode* node) const {
    // Leaves are not entered in the map. Parentheses make no node, so their content keeps its own
    // height.
    const auto it = fHeights.find(node);
    return it == fHeights.end() ? 0 : it->second;
  }
  // A node over operands as high as `operands`.
  std::unique_ptr<TfsExpressionNode> Nested(std::unique_ptr<TfsExpressionNode> node, Integer operands) {
    // In 1 + 1 + 1 the inner node has height 1 and the outer 2. A chain of 100 operators still
    // passes; the 101st sees operands of height 100 and raises.
    if (operands + 1 > THostScript::MaxDepth) ScriptError(u"Expression nested too deep");
    fHeights[node.get()] = operands + 1;
    return node;
  }
  // An operator's node: a chain of operators nests its nodes as deep as it
  // is long, so each counts against the depth, and against the run's steps.
  std::unique_ptr<TfsExpressionNode> Operator(std::unique_ptr<TfsExpressionNode> node, Integer operands) {
    // Counted while the tree is built, so an expression with too many operators raises before any
    // part of it is evaluated.
    if (++fSteps > THostScript::MaxSteps) ScriptError(u"Too many operations");
    return Nested(std::move(node), operands);
  }
  std::unique_ptr<TfsExpressionNode> Binary(const String& op, std::unique_ptr<TfsExpressionNode> left,
                                            std::unique_ptr<TfsExpressionNode> right) {
    // Must be read before the operands are moved into the new node, since afterwards the pointers
    // are null.
    const Integer operands = std::max(Height(left.get()), Height(right.get()));
    return Operator(std::make_unique<THsBinaryNode>(op, std::move(left), std::move(right)), operands);
  }
  const TScriptToken& Token() const { return fLexer.Token(); }
  bool IsSymbol(StringView s) const { return Token().IsSymbol(s); }
  bool IsWord(StringView w) const { return Token().IsKeyword(w); }
  // The operator's text; reserved words in lower case.
  String Take() {
    // Copied before Next moves the lexer on. The lower case matters because the nodes compare the
    // operator exactly: "AND" left as written would match nothing in Ordinary.
    String text = Token().Text;
    if (Token().Kind == TScriptTokenKind::Keyword)
      for (auto& c : text) c = (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
    fLexer.Next();
    return text;
  }
  void Expect(StringView symbol) {
    if (!IsSymbol(symbol)) ScriptError(u"'" + String(symbol) + u"' expected but '" + Token().Text + u"' found");
    fLexer.Next();
  }

  // "or" binds tighter than a comparison, as in Pascal: a = 1 or b = 2 reads as (a = (1 or b)) =
  // 2, so conditions joined by it need parentheses.
  std::unique_ptr<TfsExpressionNode> Simple() {
    auto left = Term();
    while (IsSymbol(u"+") || IsSymbol(u"-") || IsWord(u"or")) {
      const String op = Take();
      left = Binary(op, std::move(left), Term());
    }
    return left;
  }

  // "and" stands on the level of "*", above "+" and the comparisons: 2 + 3 * 4 gives 14, and 8 / 4
  // / 2 groups to the left and gives 1.
  std::unique_ptr<TfsExpressionNode> Term() {
    auto left = Factor();
    while (IsSymbol(u"*") || IsSymbol(u"/") || IsWord(u"div") || IsWord(u"mod") || IsWord(u"and")) {
      const String op = Take();
      left = Binary(op, std::move(left), Factor());
    }
    return left;
  }

  // Reads one operand with its prefix operators, which bind tighter than any binary operator: not
  // a = b is (not a) = b. On return the lexer stands behind the operand.
  std::unique_ptr<TfsExpressionNode> Factor() {
    Enter();
    std::unique_ptr<TfsExpressionNode> node;
    // A reference to the lexer's current token, so the branches below use its text before they
    // call Next.
    const TScriptToken& t = Token();
    if (t.Kind == TScriptTokenKind::Number) {
      node = NumberNode(t.Text);
      fLexer.Next();
    } else if (t.Kind == TScriptTokenKind::String) {
      if (t.Unterminated) ScriptError(u"Unterminated string");
      node = std::make_unique<THsConstNode>(Variant(TScriptLexer::StringValue(t.Text)), script::fvtString);
      fLexer.Next();
    } else if (t.Kind == TScriptTokenKind::Identifier) {
      // Tested before the variables, so a variable named like one of these constants can't be read
      // in an expression.
      if (t.Is(u"true") || t.Is(u"false")) {
        node = std::make_unique<THsConstNode>(Variant(t.Is(u"true")), script::fvtBool);
      } else {
        // Names are resolved while the tree is built, so X := X + 1 raises when X was not declared
        // before.
        const THostScript::TVariable* v = fScript.FindVariable(t.Text);
        if (!v) ScriptError(u"Unknown name '" + t.Text + u"'");
        node = std::make_unique<THsVariableNode>(fScript, t.Text, *v);
      }
      fLexer.Next();
    } else if (IsSymbol(u"(")) {
      fLexer.Next();
      node = Expression();
      Expect(u")");
    } else if (IsSymbol(u"[")) {
      fLexer.Next();
      auto set = std::make_unique<script::TfsSetNode>();
      Integer elements = 0;
      // "[]" is accepted as the empty set. After a comma another element must follow: [1,] raises
      // at the "]".
      if (!IsSymbol(u"]")) {
        for (;;) {
          auto element = Expression();
          elements = std::max(elements, Height(element.get()));
          set->Add(std::move(element));
          if (IsSymbol(u"..")) ScriptError(u"Ranges in set constructors are not supported");
          if (!IsSymbol(u",")) break;
          fLexer.Next();
        }
      }
      Expect(u"]");
      // A set constructor adds one level of depth over its deepest element, but no step, unlike an
      // operator.
      node = Nested(std::move(set), elements);
    } else if (IsSymbol(u"-") || IsWord(u"not")) {
      const String op = Take();
      // Calls itself, so prefix operators may be stacked: not not x applies the inner one first.
      auto operand = Factor();
      const Integer operands = Height(operand.get());
      node = Operator(std::make_unique<THsUnaryNode>(op, std::move(operand)), operands);
    } else {
      ScriptError(t.Kind == TScriptTokenKind::Eof ? String(u"Expression expected") : u"Unexpected '" + t.Text + u"'");
    }
    --fDepth;
    return node;
  }

  static std::unique_ptr<TfsExpressionNode> NumberNode(const String& text) {
    const std::string ascii = StringToUtf8(text);
    // The "$" is tested first because "E" is also a hexadecimal digit: $1E is the integer 30, not
    // a float with an exponent.
    if (ascii[0] == '$' || ascii.find_first_of(".eE") == std::string::npos) {
      // strtoull sets errno on overflow but doesn't clear it on success, so an older error would
      // otherwise be taken for its own.
      errno = 0;
      char* end = nullptr;
      const unsigned long long value =
          std::strtoull(ascii.c_str() + (ascii[0] == '$' ? 1 : 0), &end, ascii[0] == '$' ? 16 : 10);
      // ERANGE covers what exceeds 64 bits, the comparison what exceeds Int64. The sign is applied
      // later by a unary node, so -9223372036854775808 raises too, as does $FFFFFFFFFFFFFFFF.
      if (errno == ERANGE || value > 0x7FFFFFFFFFFFFFFFull) ScriptError(u"Number out of range: " + text);
      return std::make_unique<THsConstNode>(Variant(Int64(value)), script::fvtInt);
    }
    return std::make_unique<THsConstNode>(Variant(std::strtod(ascii.c_str(), nullptr)), script::fvtFloat);
  }

  const THostScript& fScript;
  TScriptLexer& fLexer;
  Integer& fSteps;
  Integer fDepth = 0;
  std::unordered_map<const TfsExpressionNode*, Integer> fHeights;
};

// The key form for objects, events, variables and procedures. Folds A-Z alone; other letters stay
// distinct by case.
String FoldName(const String& name) {
  String out = name;
  for (auto& c : out) c = (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
  return out;
}

}  // namespace

THostScriptRegistry::THostScriptRegistry() = default;
THostScriptRegistry::~THostScriptRegistry() = default;

// A later object of the same folded name replaces the earlier one. Registering null makes
// FindObject answer as for an unknown name.
void THostScriptRegistry::RegisterObject(const String& name, TObject* object) { fObjects[FoldName(name)] = object; }

TObject* THostScriptRegistry::FindObject(const String& name) const {
  const auto it = fObjects.find(FoldName(name));
  return it == fObjects.end() ? nullptr : it->second;
}

// Made on first use and then kept for the registry's lifetime, so the reference stays valid when
// helpers for other events are added. Objects with an event of the same name share one helper.
TfsEventHelper& THostScriptRegistry::EventHelper(const String& eventName) {
  auto& helper = fHelpers[FoldName(eventName)];
  if (!helper) helper = std::make_unique<TfsEventHelper>(eventName);
  return *helper;
}

void THostScriptRegistry::DetachProgram(script::TfsScript* program) {
  for (auto& [name, helper] : fHelpers) helper->DetachProgram(program);
}

THostScript::THostScript(THostScript* parent)
    : TfsScript(parent), fRegistry(parent ? parent->fRegistry : std::make_shared<THostScriptRegistry>()) {}

// A null registry is replaced by a new one, so that fRegistry can be dereferenced without a check.
THostScript::THostScript(std::shared_ptr<THostScriptRegistry> registry)
    : TfsScript(nullptr), fRegistry(registry ? std::move(registry) : std::make_shared<THostScriptRegistry>()) {}

THostScript::~THostScript() {
  try {
    // The registry may be shared and outlive this program, so its helpers must let go of the
    // program here, while its members still exist. An exception leaving a destructor would end the
    // process, hence the catch.
    fRegistry->DetachProgram(this);
  } catch (...) {
    // An event property that refuses its previous handler: nothing more
    // to give back.
  }
}

bool THostScript::IsProcedure(const String& name) const { return fProcedures.count(FoldName(name)) != 0; }

void THostScript::CallProcedure(const String& name, TObject* sender) {
  const auto it = fProcedures.find(FoldName(name));
  if (it == fProcedures.end()) ScriptError(u"Unknown procedure '" + name + u"'");
  // Stops procedures that set off one another, or themselves, through events. Run raises
  // fRunDepth, so the test comes before it.
  if (fRunDepth >= MaxDepth) ScriptError(u"Procedures nested too deep");
  const String body = it->second;  // the map may change while it runs
  Run(body);
}

// Declaring a known name again overwrites its value, type and type name.
void THostScript::DeclareVariable(const String& name, script::TfsVarType type, const String& typeName,
                                  const Variant& value) {
  TVariable& v = fVariables[FoldName(name)];
  v.Value = value;
  v.Type = type;
  v.TypeName = typeName;
}

// The pointer stays valid while other variables are added, because std::map doesn't move its
// entries.
const THostScript::TVariable* THostScript::FindVariable(const String& name) const {
  const auto it = fVariables.find(FoldName(name));
  return it == fVariables.end() ? nullptr : &it->second;
}

// Changes the value and leaves the declared type and type name, so a set variable is still known
// as one after an assignment. A new name starts as fvtVariant.
THostScript::TVariable& THostScript::SetVariable(const String& name, const Variant& value) {
  TVariable& v = fVariables[FoldName(name)];
  v.Value = value;
  return v;
}

Variant THostScript::Variable(const String& name) const {
  const TVariable* v = FindVariable(name);
  if (!v) ScriptError(u"Unknown name '" + name + u"'");
  return v->Value;
}

Variant THostScript::Evaluate(const String& expression) {
  TScriptLexer lexer(expression);
  lexer.Next();
  // Counts for this expression alone; the steps of a run under way are not touched.
  Integer steps = 0;
  THsExpressionBuilder builder(*this, lexer, steps);
  auto node = builder.Expression();
  // Without this test "1 2" would quietly give 1, because the builder just stops at a token it
  // can't use.
  if (lexer.Token().Kind != TScriptTokenKind::Eof) ScriptError(u"Unexpected '" + lexer.Token().Text + u"'");
  return node->Value();
}

void THostScript::RunStatement(const String& target, const String& member, const Variant& value,
                               script::TfsVarType type, const String& typeName) {
  if (member.empty()) {
    // A new name takes type and type name from its first expression. Later assignments keep them:
    // after X := 1; X := 'a' the value is a string and the declared type still fvtInt.
    if (!FindVariable(target)) DeclareVariable(target, type, typeName, Variant());
    SetVariable(target, value);
    return;
  }
  TObject* object = fRegistry->FindObject(target);
  if (!object) ScriptError(u"Unknown object '" + target + u"'");
  PPropInfo prop = GetPropInfo(object, member);
  // Restricts members to event properties; assigning to a property of another kind raises.
  if (!prop || !prop->PropType || prop->PropType->Kind != tkMethod)
    ScriptError(u"'" + member + u"' is no event of '" + target + u"'");
  // Passes the value on as evaluated, a procedure's name or 0, with this program as the owner of
  // the handler.
  fRegistry->EventHelper(prop->Name).SetValue(object, this, value);
}

void THostScript::Run(const String& statements) {
  // Restores the depth also when a statement raises. Only the outermost run clears the steps, so
  // procedures fired during it draw on the same allowance.
  struct TRunDepth {
    Integer& Depth;
    Integer& Steps;
    explicit TRunDepth(Integer& depth, Integer& steps) : Depth(depth), Steps(steps) {
      if (Depth++ == 0) Steps = 0;
    }
    ~TRunDepth() { --Depth; }
  } runDepth(fRunDepth, fSteps);
  TScriptLexer lexer(statements);
  lexer.Next();
  while (lexer.Token().Kind != TScriptTokenKind::Eof) {
    if (lexer.Token().IsSymbol(u";")) {
      lexer.Next();
      continue;
    }
    // Statements and operators share the counter: X := 1 + 2 + 3 costs three steps. Empty
    // statements were skipped above and cost nothing.
    if (++fSteps > MaxSteps) ScriptError(u"Too many statements");
    if (lexer.Token().IsKeyword(u"procedure")) {
      // procedure Name; begin ... end;
      lexer.Next();
      if (lexer.Token().Kind != TScriptTokenKind::Identifier) ScriptError(u"A procedure name expected");
      const String name = lexer.Token().Text;
      lexer.Next();
      if (lexer.Token().IsSymbol(u";")) lexer.Next();
      if (!lexer.Token().IsKeyword(u"begin")) ScriptError(u"'begin' expected but '" + lexer.Token().Text + u"' found");
      const Integer bodyStart = lexer.ReadPos();
      // Finds the matching "end" by counting nested "begin" words. Going by tokens rather than
      // searching the text keeps an 'end' inside a string literal from closing the body.
      Integer level = 1;
      Integer bodyEnd = bodyStart;
      while (level > 0) {
        lexer.Next();
        if (lexer.Token().Kind == TScriptTokenKind::Eof) ScriptError(u"'end' expected but end of text found");
        if (lexer.Token().IsKeyword(u"begin")) ++level;
        if (lexer.Token().IsKeyword(u"end")) --level;
        bodyEnd = lexer.Token().Pos;
      }
      // Stops before the closing "end". The body is stored without being parsed, so mistakes in it
      // show when the procedure is called. A later declaration of the same name replaces it.
      fProcedures[FoldName(name)] = statements.substr(size_t(bodyStart), size_t(bodyEnd - bodyStart));
      lexer.Next();
      continue;
    }
    if (lexer.Token().Kind != TScriptTokenKind::Identifier)
      ScriptError(u"A name expected but '" + lexer.Token().Text + u"' found");
    const String target = lexer.Token().Text;
    String member;
    lexer.Next();
    if (lexer.Token().IsSymbol(u".")) {
      lexer.Next();
      if (lexer.Token().Kind != TScriptTokenKind::Identifier) ScriptError(u"A member name expected");
      member = lexer.Token().Text;
      lexer.Next();
    }
    if (!lexer.Token().IsSymbol(u":=")) ScriptError(u"':=' expected but '" + lexer.Token().Text + u"' found");
    lexer.Next();
    THsExpressionBuilder builder(*this, lexer, fSteps);
    auto node = builder.Expression();
    // Tested before the value is worked out, so a malformed statement has no effect of its own;
    // the statements before it have already run and are not undone.
    if (lexer.Token().Kind != TScriptTokenKind::Eof && !lexer.Token().IsSymbol(u";"))
      ScriptError(u"';' expected but '" + lexer.Token().Text + u"' found");
    RunStatement(target, member, node->Value(), node->ValueType(), node->TypeName());
  }
}

}  // namespace zt::host
