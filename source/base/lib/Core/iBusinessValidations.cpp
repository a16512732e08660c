// The parameters of a field's roll.
#include "base/lib/Core/iBusinessValidations.h"

#include <algorithm>

#include "platform/rtl/RtlHash.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

namespace {

// Held objects are freed as their owner frees them.
template <class T>
RcPtr<T> Owned(T* object) {
  // The releaser calls FreeObject, so an object passed in here belongs to the reference and must
  // not be freed anywhere else.
  return TRc<T>::New(object, [](T* o) { FreeObject(o); });
}

// Each call makes a separate flag object. Copies of the RcPtr share it, so values that must not
// influence each other need a call each.
RcPtr<TZtBooleanParameter> NewFlag(bool value) {
  RcPtr<TZtBooleanParameter> flag = Owned(NewObject<TZtBooleanParameter>());
  flag->Get()->SetAsBoolean(value);
  return flag;
}

// The running hash is the seed of the next step, so the order of calls matters: the same pieces
// hashed in another order generally give another result.
void HashBytes(Integer& hash, const void* data, size_t size) {
  hash = Integer(HashLittle(data, size, Cardinal(hash)));
}

}  // namespace

// All four references are filled here because the accessors dereference them without a null check.
// The flags need two objects: with a shared one, SetExistFilter would also turn on RelatedFilter.
TZtBOFieldRollParams::TZtBOFieldRollParams()
    : InternalParams(Owned(NewObject<TZtParameters>())),
      InternalDependsOn(CFxHashSetFactory<Integer>::New(0)),
      RelatedFilter(NewFlag(false)),
      ExistFilter(NewFlag(false)) {}

// The result starts with its own empty set, and its list and flags are replaced by new objects, so
// later additions to one value don't reach the other. A foreign list in `source` becomes an owned
// clone, which no longer needs the caller's list.
TZtBOFieldRollParams TZtBOFieldRollParams::Create(const TZtBOFieldRollParams& source) {
  TZtBOFieldRollParams result;
  result.InternalParams = Owned(source.Params()->Clone());
  for (Integer code : source.InternalDependsOn->ToArray()) result.InternalDependsOn->Add(code);
  result.RelatedFilter = NewFlag(source.IsRelatedFilter());
  result.ExistFilter = NewFlag(source.IsExistFilter());
  return result;
}

std::vector<Integer> TZtBOFieldRollParams::DependsOn() const {
  std::vector<Integer> codes = InternalDependsOn->ToArray();
  // The set promises no order. Sorting makes the result depend on the contents alone, which
  // GetHashCode relies on: 7, 3 and 3, 7 both come out as 3, 7.
  std::sort(codes.begin(), codes.end());
  return codes;
}

void TZtBOFieldRollParams::SetForeignInternalParams(TZtParameters* params) {
  // The empty releaser leaves ownership with the caller. Only this value's reference is replaced:
  // copies made earlier keep the former list but still share the set and the flags.
  InternalParams = TRc<TZtParameters>::New(params, [](TZtParameters*) {});
}

// This writes into the shared flag object instead of replacing it, so all copies of the value see
// the change.
void TZtBOFieldRollParams::SetRelatedFilter() { RelatedFilter->Get()->SetAsBoolean(true); }
void TZtBOFieldRollParams::SetExistFilter() { ExistFilter->Get()->SetAsBoolean(true); }

// Kinds add up over several calls: pkUnrelated and then pkRelated leaves both flags on, and a
// later pkNonFilter doesn't clear them.
void TZtBOFieldRollParams::ApplyKind(TZtBOFieldRollParamKind kind) {
  switch (kind) {
    case pkRelated:
      SetRelatedFilter();
      SetExistFilter();
      break;
    case pkUnrelated:
      SetExistFilter();
      break;
    case pkNonFilter:
      break;
  }
}

void TZtBOFieldRollParams::AddDependsOn(const std::vector<Integer>& codes) {
  if (codes.empty()) AssertFailed({}, kZtBusinessValidationsSource, kZtEmptyDependsOnLine);
  // Repeated calls build a union: 3, 7 followed by 7, 9 leaves 3, 7, 9.
  for (Integer code : codes) InternalDependsOn->Add(code);
}

TZtParameter* TZtBOFieldRollParams::Param(TZtDataType dataType, StringView paramName,
                                          TZtBOFieldRollParamKind kind) {
  // The flags are raised before the lookup, so they stay raised if getting the parameter or
  // setting its value fails.
  ApplyKind(kind);
  return Params()->GetOrCreateParam(dataType, paramName);
}

// --- with a kind -------------------------------------------------------------

void TZtBOFieldRollParams::Add(StringView paramName, StringView value, TZtBOFieldRollParamKind kind) {
  Param(dtString, paramName, kind)->SetAsString(value);
}

void TZtBOFieldRollParams::Add(StringView paramName, bool value, TZtDataType paramType,
                               TZtBOFieldRollParamKind kind) {
  Param(paramType, paramName, kind)->SetAsBoolean(value);
}

void TZtBOFieldRollParams::AddDateTime(StringView paramName, TDateTime value,
                                       TZtBOFieldRollParamKind kind) {
  // A date passed to the double form of Add would be stored as dtFloat, apart from a dtDateTime
  // parameter of the same name.
  Param(dtDateTime, paramName, kind)->SetAsDateTime(value);
}

void TZtBOFieldRollParams::Add(StringView paramName, Integer value, TZtDataType paramType,
                               TZtBOFieldRollParamKind kind) {
  Param(paramType, paramName, kind)->SetAsInteger(value);
}

void TZtBOFieldRollParams::Add(StringView paramName, double value, TZtBOFieldRollParamKind kind) {
  Param(dtFloat, paramName, kind)->SetAsFloat(value);
}

void TZtBOFieldRollParams::Add(StringView paramName, TObject* value, TZtBOFieldRollParamKind kind) {
  Param(dtObject, paramName, kind)->SetAsObject(value);
}

void TZtBOFieldRollParams::Add(StringView paramName, const TGUID& value, TZtBOFieldRollParamKind kind) {
  Param(dtGuid, paramName, kind)->SetAsGuid(value);
}

TZtParameter* TZtBOFieldRollParams::Add(TZtDataType dataType, StringView paramName,
                                        TZtBOFieldRollParamKind kind) {
  // No value is set here: a parameter that already existed still holds its earlier value until the
  // caller changes it.
  return Param(dataType, paramName, kind);
}

// --- depending on codes --------------------------------------------------------

void TZtBOFieldRollParams::Add(StringView paramName, StringView value, const std::vector<Integer>& dependsOn) {
  // The codes go first, here and in the overloads below, so an empty list stops the call before a
  // flag or parameter is touched.
  AddDependsOn(dependsOn);
  Add(paramName, value, pkUnrelated);
}

void TZtBOFieldRollParams::Add(StringView paramName, bool value, TZtDataType paramType,
                               const std::vector<Integer>& dependsOn) {
  AddDependsOn(dependsOn);
  Add(paramName, value, paramType, pkUnrelated);
}

void TZtBOFieldRollParams::AddDateTime(StringView paramName, TDateTime value,
                                       const std::vector<Integer>& dependsOn) {
  AddDependsOn(dependsOn);
  AddDateTime(paramName, value, pkUnrelated);
}

void TZtBOFieldRollParams::Add(StringView paramName, Integer value, const std::vector<Integer>& dependsOn) {
  AddDependsOn(dependsOn);
  Add(paramName, value, dtInteger, pkUnrelated);
}

void TZtBOFieldRollParams::Add(StringView paramName, double value, const std::vector<Integer>& dependsOn) {
  AddDependsOn(dependsOn);
  Add(paramName, value, pkUnrelated);
}

void TZtBOFieldRollParams::Add(StringView paramName, TObject* value, const std::vector<Integer>& dependsOn) {
  AddDependsOn(dependsOn);
  Add(paramName, value, pkUnrelated);
}

void TZtBOFieldRollParams::Add(StringView paramName, const TGUID& value, const std::vector<Integer>& dependsOn) {
  AddDependsOn(dependsOn);
  Add(paramName, value, pkUnrelated);
}

// --- depending on another object -------------------------------------------------

namespace {
template <class Fields>
TZtBOFieldRollParamKind ClassifyBy(IZtBusinessMoniker* dependOn, const Fields& fields) {
  ZT_ASSERT(dependOn);
  // A null or unbound moniker is a normal case and is answered without asking for its object.
  if (dependOn->GetIsNull() || !dependOn->GetBinded()) return pkUnrelated;
  const IPtr<IZtBusinessObject> object = dependOn->GetBusinessObject();
  // The moniker has just reported that it is bound, so a missing object is an error and not
  // pkUnrelated. Without this check the next line would call through null.
  if (!object) ThrowIntfCastError();
  // The answer holds for the moment of the call. Fields that change later don't raise
  // RelatedFilter until something is classified and added again.
  return object->IsFieldChange(fields) ? pkRelated : pkUnrelated;
}
}  // namespace

TZtBOFieldRollParamKind TZtBOFieldRollParams::Classify(IZtBusinessMoniker* dependOn,
                                                       const std::vector<Integer>& fieldCodes) {
  return ClassifyBy(dependOn, fieldCodes);
}

TZtBOFieldRollParamKind TZtBOFieldRollParams::Classify(IZtBusinessMoniker* dependOn,
                                                       const std::vector<String>& fieldNames) {
  return ClassifyBy(dependOn, fieldNames);
}

void TZtBOFieldRollParams::Add(StringView paramName, StringView value, IZtBusinessMoniker* dependOn,
                               const std::vector<Integer>& fieldCodes) {
  // Classify finishes before Add starts, so if it fails, the flags and the list are unchanged.
  Add(paramName, value, Classify(dependOn, fieldCodes));
}

void TZtBOFieldRollParams::Add(StringView paramName, StringView value, IZtBusinessMoniker* dependOn,
                               const std::vector<String>& fieldNames) {
  Add(paramName, value, Classify(dependOn, fieldNames));
}

void TZtBOFieldRollParams::Add(StringView paramName, bool value, IZtBusinessMoniker* dependOn,
                               const std::vector<String>& fieldNames) {
  Add(paramName, value, dtBoolean, Classify(dependOn, fieldNames));
}

void TZtBOFieldRollParams::Add(StringView paramName, Integer value, IZtBusinessMoniker* dependOn,
                               const std::vector<String>& fieldNames) {
  Add(paramName, value, dtInteger, Classify(dependOn, fieldNames));
}

void TZtBOFieldRollParams::Add(StringView paramName, TObject* value, IZtBusinessMoniker* dependOn,
                               const std::vector<String>& fieldNames) {
  Add(paramName, value, Classify(dependOn, fieldNames));
}

// --- procedures ----------------------------------------------------------------

void TZtBOFieldRollParams::Add(const TParamsProc& params, TZtBOFieldRollParamKind kind) {
  // The kind takes effect even if the procedure adds nothing, and the procedure's own calls can
  // raise further flags.
  ApplyKind(kind);
  params.Invoke(*this);
}

void TZtBOFieldRollParams::Add(const TParamsProc& params, const std::vector<Integer>& dependsOn) {
  // No kind is applied in this form: ExistFilter changes only if the procedure raises it.
  AddDependsOn(dependsOn);
  params.Invoke(*this);
}

void TZtBOFieldRollParams::Add(const TParamsProc& params, const TKindFunc& funcKind) {
  // The function runs once, before the procedure, so its choice can't depend on what the procedure
  // adds.
  Add(params, funcKind.Invoke());
}

void TZtBOFieldRollParams::Add(const TParamsProc& params, IZtBusinessMoniker* dependOn,
                               const std::vector<Integer>& fieldCodes) {
  Add(params, Classify(dependOn, fieldCodes));
}

void TZtBOFieldRollParams::Add(const TParamsProc& params, IZtBusinessMoniker* dependOn,
                               const std::vector<String>& fieldNames) {
  Add(params, Classify(dependOn, fieldNames));
}

// --- comparing and hashing -------------------------------------------------------

bool TZtBOFieldRollParams::TEC::Equals(const TZtBOFieldRollParams& left, const TZtBOFieldRollParams& right) {
  if (!left.Params()->IsSame(right.Params(), ckBasic)) return false;
  // With equal counts, finding each left code on the right proves the sets equal. Without this
  // test, 3 would match 3, 7.
  if (left.InternalDependsOn->GetCount() != right.InternalDependsOn->GetCount()) return false;
  for (Integer code : left.InternalDependsOn->ToArray())
    if (!right.InternalDependsOn->Contains(code)) return false;
  return left.IsRelatedFilter() == right.IsRelatedFilter() && left.IsExistFilter() == right.IsExistFilter();
}

// A change made through any copy can alter the hash, so a value used as a dictionary key must stay
// unchanged while it is there; a Clone keeps it apart from later additions.
Integer TZtBOFieldRollParams::TEC::GetHashCode(const TZtBOFieldRollParams& value) {
  Integer hash = 0;
  value.Params()->UpdateHash(hash);
  for (Integer code : value.DependsOn()) {
    // The bytes are split by shifts, so the hash input doesn't depend on the machine's byte order:
    // 258 gives 2, 1, 0, 0. The cast to Cardinal makes the shifts work on unsigned bits, so -1
    // gives four bytes of 255.
    const Byte bytes[4] = {Byte(code), Byte(Cardinal(code) >> 8), Byte(Cardinal(code) >> 16),
                           Byte(Cardinal(code) >> 24)};
    HashBytes(hash, bytes, 4);
  }
  const Byte related = value.IsRelatedFilter() ? 1 : 0;
  HashBytes(hash, &related, 1);
  const Byte exist = value.IsExistFilter() ? 1 : 0;
  HashBytes(hash, &exist, 1);
  return hash;
}

IPtr<IEqualityComparer<TZtBOFieldRollParams>> TZtBOFieldRollParams::EqualityComparer() {
  // TEC has no fields of its own, so a new comparer for each call behaves the same as a shared
  // one.
  return IPtr<IEqualityComparer<TZtBOFieldRollParams>>(NewObject<TEC>());
}

TZtBOFieldRollParams ZtBOFieldRollParams::New(TZtParameters* internalParams) {
  TZtBOFieldRollParams result;
  // This drops the empty list the constructor made. Parameters added to the result from now on are
  // written into the caller's list.
  result.SetForeignInternalParams(internalParams);
  return result;
}

}  // namespace zt
