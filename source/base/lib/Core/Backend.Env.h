// Backend environments: what a command's answer offers the next command as
// named variables. Four immutable kinds, made through `New`: the empty
// environment, one value, a named nesting level ("Orders.Total" asks the
// environment nested as "Orders" for "Total") and an extension of one
// environment by another (the first asked first; only the empty variant
// falls through, a Null is an answer). Names compare exactly.
//
// Environments never change after construction and may be read from any
// thread; chains share their parts.
#pragma once

#include "base/lib/Core/Backend.Types.h"

namespace zt {

class TEmptyEnv : public TInterfacedObject, public virtual IEnv {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
  Variant Apply(StringView name) override;
};

class TValueEnv : public TInterfacedObject, public virtual IEnv {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
  TValueEnv(String name, Variant value) : fName(std::move(name)), fValue(std::move(value)) {}
  // The value for exactly its name.
  Variant Apply(StringView name) override;

 private:
  String fName;
  Variant fValue;
};

class TNestedEnv : public TInterfacedObject, public virtual IEnv {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
  TNestedEnv(String name, IPtr<IEnv> env) : fName(std::move(name)), fEnv(std::move(env)) {}
  // With the first "." at position p (from 1): when the p - 1 characters
  // before it equal the first p - 1 characters of the name, the inner
  // environment's answer for the rest after the dot.
  Variant Apply(StringView name) override;

 private:
  String fName;
  IPtr<IEnv> fEnv;
};

class TExtendedEnv : public TInterfacedObject, public virtual IEnv {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
  TExtendedEnv(IPtr<IEnv> ext, IPtr<IEnv> orig) : fExt(std::move(ext)), fOrig(std::move(orig)) {}
  // The extension's answer unless it is the empty variant.
  Variant Apply(StringView name) override;

 private:
  IPtr<IEnv> fExt;
  IPtr<IEnv> fOrig;
};

// The factory of the four kinds.
namespace New {
IPtr<IEnv> Empty();
IPtr<IEnv> Value(String name, Variant value);
IPtr<IEnv> Nested(String name, IPtr<IEnv> env);
IPtr<IEnv> Extend(IPtr<IEnv> ext, IPtr<IEnv> orig);
}  // namespace New

}  // namespace zt
