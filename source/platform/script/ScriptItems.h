// What a script program has registered for its scripts to use: types,
// enumerations and sets of them, variables, classes with their properties,
// events and methods, and macros. The completion of the script editor
// lists them; running scripts is the interpreter's business.
//
// A method carries its syntax text as the interpreter shows it
// ("function Max(a, b: Integer): Integer", "function Create(AOwner:
// TComponent): Constructor").
#pragma once

#include <vector>

#include "platform/script/ScriptNodes.h"

namespace script {

enum class TfsItemKind : unsigned char {
  Macro,        // a conditional symbol ("DEBUG"), no name to complete
  Type,         // a type name ("Integer")
  Enumeration,  // an enumeration type with its value names
  EnumSet,      // a set of an enumeration, with the enumeration's value names
  Variable,     // a variable or constant, of `ValueType` and `TypeName`
  Class,        // a class: `TypeName` its name, `AncestorName`, `Members`
  Property,     // a property of a class, of `TypeName`
  Event,        // an event of a class, of `TypeName`
  Method,       // a routine (of a class, or global), `Syntax` its heading
  Other,        // anything else the interpreter keeps
};

struct TfsItem {
  TfsItemKind Kind = TfsItemKind::Other;
  String Name;
  String TypeName;
  String Syntax;
  std::vector<String> ValueNames;
  String AncestorName;
  TfsVarType ValueType = fvtVariant;
  std::vector<TfsItem> Members;
};

}  // namespace script
