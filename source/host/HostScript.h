// The script host stand-in's interpreter of the script language's
// expressions: numbers, strings, variables, set constructors "[a, b]",
// parentheses, unary minus and "not", and the operators "*", "/", "div",
// "mod", "and", "+", "-", "or", "=", "<>", "<", ">", "<=", ">=". Its
// operator nodes give "=", "<>", "+", "-" and "*" their set meaning through
// the framework's set operations whenever those accept the two operand
// nodes. Statements are assignments "name := expression", separated by ";",
// and procedure declarations "procedure Name; begin statements end;" whose
// bodies run when an event fires.
//
// A script is a program: programs nest (one made with a parent shares the
// parent's objects and event-property objects). Objects registered under a
// name take assignments to their published event properties,
// "Button.OnClick := 'Click'" attaching the program's procedure and
// "Button.OnClick := 0" detaching it, through one event-property object per
// event name, which chains the handlers of several programs.
//
// Variables are declared with a value type and a type name (an
// enumeration-typed set variable holds its bits as an integer); assigning
// to an undeclared name declares it untyped.
//
// Bad text, unknown names and operands that do not fit an operator raise
// EHostScript with a message; so do expressions nested deeper than
// MaxDepth, and more than MaxSteps steps in one run (procedures run by
// events included). Nesting counts parentheses, set constructors and
// operators: a chain "1 + 1 + ... + 1" nests one node per operator. Steps
// are statements and operators.
#pragma once

#include <map>
#include <memory>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/script/ScriptEvents.h"
#include "platform/script/ScriptNodes.h"

namespace zt {
class TfsEventHelper;
}

namespace zt::host {

using namespace rtl;

RTL_DECLARE_EXCEPTION(EHostScript, Exception)

// What the interpreter knows beside the programs: the objects scripts reach
// by name (not owned) and one event-property object per event name.
class THostScriptRegistry {
 public:
  THostScriptRegistry();
  ~THostScriptRegistry();
  void RegisterObject(const String& name, TObject* object);
  TObject* FindObject(const String& name) const;
  TfsEventHelper& EventHelper(const String& eventName);
  // Takes the program's handlers out of every chain.
  void DetachProgram(script::TfsScript* program);

 private:
  std::map<String, TObject*> fObjects;  // by the folded name
  std::map<String, std::unique_ptr<TfsEventHelper>> fHelpers;
};

class THostScript : public script::TfsScript {
 public:
  static constexpr Integer MaxDepth = 100;
  static constexpr Integer MaxSteps = 10000;

  // A program nested in `parent` shares its registry; a top-level one makes
  // its own, or shares the one given.
  explicit THostScript(THostScript* parent = nullptr);
  explicit THostScript(std::shared_ptr<THostScriptRegistry> registry);
  // Detaches the program's event handlers.
  ~THostScript() override;

  THostScriptRegistry& Registry() const { return *fRegistry; }

  bool IsProcedure(const String& name) const override;
  void CallProcedure(const String& name, TObject* sender) override;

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
  void RunStatement(const String& target, const String& member, const Variant& value, script::TfsVarType type,
                    const String& typeName);

  std::shared_ptr<THostScriptRegistry> fRegistry;
  std::map<String, TVariable> fVariables;  // by the folded name
  std::map<String, String> fProcedures;    // folded name -> body text
  Integer fSteps = 0;                      // statements of the current run
  Integer fRunDepth = 0;
};

}  // namespace zt::host
