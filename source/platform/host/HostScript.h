// The script host stand-in's interpreter of the script language's
// expressions: numbers, strings, variables, set constructors "[a, b]",
// parentheses, unary minus and "not", and the operators "*", "/", "div",
// "mod", "and", "+", "-", "or", "=", "<>", "<", ">", "<=", ">=". Its
// operator nodes give "=", "<>", "+", "-" and "*" their set meaning through
// the framework's set operations whenever those accept the two operand
// nodes. Statements are assignments "name := expression", separated by ";".
//
// Variables are declared with a value type and a type name (an
// enumeration-typed set variable holds its bits as an integer); assigning
// to an undeclared name declares it untyped.
//
// Bad text, unknown names and operands that do not fit an operator raise
// EHostScript with a message; nesting deeper than MaxDepth and more than
// MaxSteps statements in one run raise it too.
#pragma once

#include <map>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/script/ScriptNodes.h"

namespace zt::host {

using namespace rtl;

RTL_DECLARE_EXCEPTION(EHostScript, Exception)

class THostScript {
 public:
  static constexpr Integer MaxDepth = 100;
  static constexpr Integer MaxSteps = 10000;

  void DeclareVariable(const String& name, script::TfsVarType type, const String& typeName, const Variant& value);
  // The variable's value; an unknown name raises EHostScript.
  Variant Variable(const String& name) const;
  Variant Evaluate(const String& expression);
  void Run(const String& statements);

  struct TVariable {
    Variant Value;
    script::TfsVarType Type = script::fvtVariant;
    String TypeName;
  };
  // Names are found letter case aside.
  const TVariable* FindVariable(const String& name) const;
  TVariable& SetVariable(const String& name, const Variant& value);

 private:
  std::map<String, TVariable> fVariables;  // by the folded name
};

}  // namespace zt::host
