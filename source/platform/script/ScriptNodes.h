// The parts of the script interpreter that additions to it build on:
// expression nodes, each with the type of the value it gives and that
// type's name, and the set constructor ("[a, b]"), whose value is a
// zero-based array of its elements' values. Parsing and running scripts
// is the interpreter's own business (the script host); these classes only
// describe a node and evaluate it.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/RtlVariant.h"

namespace script {

using rtl::Integer;
using rtl::String;

// The type of the value an expression node gives.
enum TfsVarType : unsigned char {
  fvtVariant,  // not known before evaluation
  fvtInt,
  fvtBool,
  fvtFloat,
  fvtString,
  fvtArray,
  fvtClass,
  fvtEnum,  // an enumeration, or a set of one, held as an integer
};

class TfsExpressionNode {
 public:
  explicit TfsExpressionNode(TfsVarType valueType = fvtVariant, String typeName = String());
  virtual ~TfsExpressionNode();
  TfsExpressionNode(const TfsExpressionNode&) = delete;
  TfsExpressionNode& operator=(const TfsExpressionNode&) = delete;

  TfsVarType ValueType() const { return fValueType; }
  void SetValueType(TfsVarType value) { fValueType = value; }
  // The declared type's name ("TFontStyles"); empty when it has none.
  const String& TypeName() const { return fTypeName; }
  void SetTypeName(String value) { fTypeName = std::move(value); }

  // Evaluates the node; errors are the interpreter's exceptions.
  virtual rtl::Variant Value() = 0;

 private:
  TfsVarType fValueType;
  String fTypeName;
};

// A set constructor: its value is a zero-based array of its elements'
// values, in the order written.
class TfsSetNode : public TfsExpressionNode {
 public:
  TfsSetNode();
  ~TfsSetNode() override;

  void Add(std::unique_ptr<TfsExpressionNode> element);
  Integer Count() const { return Integer(fElements.size()); }
  rtl::Variant Value() override;

 private:
  std::vector<std::unique_ptr<TfsExpressionNode>> fElements;
};

}  // namespace script
