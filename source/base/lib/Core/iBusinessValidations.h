// The parameters of a field's roll (the pick list a user opens on a
// business-object field): a typed parameter list taken from the edited
// object, the field codes the parameters depend on, and two flags: whether
// the parameters filter the roll (`ExistFilter`) and whether that filter
// relates to the edited object (`RelatedFilter`). Each parameter is added
// with a kind that sets the flags; flags never return to False.
//
// `TZtBOFieldRollParams` is a value of four shared references: copying it
// shares the list, the set and the flags; `Clone` makes an independent
// copy. `TZtBOFieldRollParams::TEC` compares and hashes values so that they
// can key dictionaries.
#pragma once

#include <vector>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlGenerics.h"
#include "zt/zrl/Rc.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

enum TZtBOFieldRollParamKind : Byte { pkRelated = 0, pkUnrelated = 1, pkNonFilter = 2 };

// The assertion for an empty list of depends-on codes names this source at
// the line support staff know it by.
inline constexpr char kZtBusinessValidationsSource[] = "iBusinessValidations.h";
inline constexpr int kZtEmptyDependsOnLine = 341;

struct TZtBOFieldRollParams {
  RcPtr<TZtParameters> InternalParams;
  IPtr<IZtHashSet<Integer>> InternalDependsOn;
  RcPtr<TZtBooleanParameter> RelatedFilter;
  RcPtr<TZtBooleanParameter> ExistFilter;

  using TParamsProc = TProcRef<TZtBOFieldRollParams>;
  using TKindFunc = TFuncRef<TZtBOFieldRollParamKind>;

  // An empty list, an empty set and both flags False (there is no unusable
  // zeroed value).
  TZtBOFieldRollParams();
  explicit TZtBOFieldRollParams(TVoid) : TZtBOFieldRollParams() {}
  // An independent copy of `source`.
  static TZtBOFieldRollParams Create(const TZtBOFieldRollParams& source);
  TZtBOFieldRollParams Clone() const { return Create(*this); }

  TZtParameters* Params() const { return InternalParams->Get(); }
  bool IsRelatedFilter() const { return RelatedFilter->Get()->AsBoolean(); }
  bool IsExistFilter() const { return ExistFilter->Get()->AsBoolean(); }
  // The depends-on codes in ascending order.
  std::vector<Integer> DependsOn() const;

  // Uses the caller's list from now on, never freeing it: the caller keeps
  // it alive while the value is used.
  void SetForeignInternalParams(TZtParameters* params);
  void SetRelatedFilter();
  void SetExistFilter();

  // Adding with a kind: the kind's flags first (pkRelated: both;
  // pkUnrelated: ExistFilter; pkNonFilter: none), then the first parameter
  // of that name (ignoring ASCII case) and data type, or a new one, gets the
  // value. Dates and floats are both doubles here, so the date form has a
  // name of its own.
  void Add(StringView paramName, StringView value, TZtBOFieldRollParamKind kind);
  void Add(StringView paramName, bool value, TZtDataType paramType, TZtBOFieldRollParamKind kind);
  void AddDateTime(StringView paramName, TDateTime value, TZtBOFieldRollParamKind kind);
  void Add(StringView paramName, Integer value, TZtDataType paramType, TZtBOFieldRollParamKind kind);
  void Add(StringView paramName, double value, TZtBOFieldRollParamKind kind);
  void Add(StringView paramName, TObject* value, TZtBOFieldRollParamKind kind);
  void Add(StringView paramName, const TGUID& value, TZtBOFieldRollParamKind kind);
  // The parameter, for the caller to fill.
  TZtParameter* Add(TZtDataType dataType, StringView paramName, TZtBOFieldRollParamKind kind);

  // Depending on field codes (at least one: an empty list is an assertion
  // failure before anything changes): the codes join the set, then the
  // parameter is added as pkUnrelated.
  void Add(StringView paramName, StringView value, const std::vector<Integer>& dependsOn);
  void Add(StringView paramName, bool value, TZtDataType paramType, const std::vector<Integer>& dependsOn);
  void AddDateTime(StringView paramName, TDateTime value, const std::vector<Integer>& dependsOn);
  void Add(StringView paramName, Integer value, const std::vector<Integer>& dependsOn);
  void Add(StringView paramName, double value, const std::vector<Integer>& dependsOn);
  void Add(StringView paramName, TObject* value, const std::vector<Integer>& dependsOn);
  void Add(StringView paramName, const TGUID& value, const std::vector<Integer>& dependsOn);

  // Depending on another object's fields: pkRelated when the moniker is
  // bound to an object whose fields changed, else pkUnrelated.
  void Add(StringView paramName, StringView value, IZtBusinessMoniker* dependOn,
           const std::vector<Integer>& fieldCodes);
  void Add(StringView paramName, StringView value, IZtBusinessMoniker* dependOn,
           const std::vector<String>& fieldNames);
  void Add(StringView paramName, bool value, IZtBusinessMoniker* dependOn,
           const std::vector<String>& fieldNames);
  void Add(StringView paramName, Integer value, IZtBusinessMoniker* dependOn,
           const std::vector<String>& fieldNames);
  void Add(StringView paramName, TObject* value, IZtBusinessMoniker* dependOn,
           const std::vector<String>& fieldNames);

  // A procedure that adds parameters itself, called with this value after
  // the kind is applied (or the codes added, or the moniker classified).
  void Add(const TParamsProc& params, TZtBOFieldRollParamKind kind);
  void Add(const TParamsProc& params, const std::vector<Integer>& dependsOn);
  void Add(const TParamsProc& params, const TKindFunc& funcKind);
  void Add(const TParamsProc& params, IZtBusinessMoniker* dependOn, const std::vector<Integer>& fieldCodes);
  void Add(const TParamsProc& params, IZtBusinessMoniker* dependOn, const std::vector<String>& fieldNames);

  // The kind a moniker dependency gives.
  static TZtBOFieldRollParamKind Classify(IZtBusinessMoniker* dependOn, const std::vector<Integer>& fieldCodes);
  static TZtBOFieldRollParamKind Classify(IZtBusinessMoniker* dependOn, const std::vector<String>& fieldNames);

  // Equality: the lists the same (IsSame ckBasic), the same set of codes,
  // equal flags. Hash: lookup3 chained from 0 over the list's own hash, the
  // codes ascending (4 bytes each, little-endian), then the two flags (a
  // byte each).
  class TEC : public TInterfacedObject, public virtual IEqualityComparer<TZtBOFieldRollParams> {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IEqualityComparer<TZtBOFieldRollParams>)
    bool Equals(const TZtBOFieldRollParams& left, const TZtBOFieldRollParams& right) override;
    Integer GetHashCode(const TZtBOFieldRollParams& value) override;
  };
  static IPtr<IEqualityComparer<TZtBOFieldRollParams>> EqualityComparer();

 private:
  void ApplyKind(TZtBOFieldRollParamKind kind);
  void AddDependsOn(const std::vector<Integer>& codes);
  TZtParameter* Param(TZtDataType dataType, StringView paramName, TZtBOFieldRollParamKind kind);
};

struct ZtBOFieldRollParams {
  ZtBOFieldRollParams() = delete;
  static TZtBOFieldRollParams New() { return TZtBOFieldRollParams(); }
  // A new value over the caller's list (see SetForeignInternalParams).
  static TZtBOFieldRollParams New(TZtParameters* internalParams);
};

}  // namespace zt
