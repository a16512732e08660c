/*
 * Evaluates a set constructor by asking each element node for its value on every call and packing
 * the results into one array variant; nothing is cached, and the set owns its elements and
 * destroys them with itself.
 */
#include "platform/script/ScriptNodes.h"

#include <utility>

namespace script {

TfsExpressionNode::TfsExpressionNode(TfsVarType valueType, String typeName)
    : fValueType(valueType), fTypeName(std::move(typeName)) {}

TfsExpressionNode::~TfsExpressionNode() = default;

TfsSetNode::TfsSetNode() : TfsExpressionNode(fvtArray) {}

TfsSetNode::~TfsSetNode() = default;

void TfsSetNode::Add(std::unique_ptr<TfsExpressionNode> element) { fElements.push_back(std::move(element)); }

rtl::Variant TfsSetNode::Value() {
  std::vector<rtl::Variant> items;
  items.reserve(fElements.size());
  for (const auto& element : fElements) items.push_back(element->Value());
  return rtl::Variant::FromArray(std::move(items), 0);
}

}  // namespace script
