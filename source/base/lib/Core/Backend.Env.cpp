/*
 * Answers variable lookups by name through a tree of environments. A nested level strips one
 * prefix and asks inward, an extension asks its two parts in order, and the empty variant stands
 * for not found all the way up.
 */
#include "base/lib/Core/Backend.Env.h"

namespace zt {

Variant TEmptyEnv::Apply(StringView) { return Variant(); }

Variant TValueEnv::Apply(StringView name) { return name == fName ? fValue : Variant(); }

// For "Orders.Total" dot is 6: six characters are compared and "Total" goes inward. A longer own
// name such as "OrdersOld" matches too.
Variant TNestedEnv::Apply(StringView name) {
  const size_t dot = name.find(u'.');
  if (dot == StringView::npos) return Variant();
  // Only the first dot - 1 characters of the own name take part.
  if (fName.size() < dot || StringView(fName).substr(0, dot) != name.substr(0, dot)) return Variant();
  return fEnv ? fEnv->Apply(name.substr(dot + 1)) : Variant();
}

Variant TExtendedEnv::Apply(StringView name) {
  Variant value = fExt ? fExt->Apply(name) : Variant();
  if (!value.IsEmpty()) return value;
  return fOrig ? fOrig->Apply(name) : Variant();
}

namespace New {

IPtr<IEnv> Empty() { return IPtr<IEnv>(NewObject<TEmptyEnv>()); }

IPtr<IEnv> Value(String name, Variant value) {
  return IPtr<IEnv>(NewObject<TValueEnv>(std::move(name), std::move(value)));
}

IPtr<IEnv> Nested(String name, IPtr<IEnv> env) {
  return IPtr<IEnv>(NewObject<TNestedEnv>(std::move(name), std::move(env)));
}

IPtr<IEnv> Extend(IPtr<IEnv> ext, IPtr<IEnv> orig) {
  return IPtr<IEnv>(NewObject<TExtendedEnv>(std::move(ext), std::move(orig)));
}

}  // namespace New

}  // namespace zt
