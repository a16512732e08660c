// Business-object structures: the clone filter and the name check.
#include "base/lib/Core/iStructures.h"

namespace zt {

bool TZtStructureCloneRecord::Accepts(const TZtBusinessFieldDescRecord& field) const {
  if (!IncludedKinds.Empty() && !field.Kind.ContainsAll(IncludedKinds)) return false;
  // The Empty test matters: any set contains all of an empty one, so without it a filter with no
  // exclusions would reject every field.
  if (!ExcludedKinds.Empty() && field.Kind.ContainsAll(ExcludedKinds)) return false;
  if (FldCodes.FromCode == 0 && FldCodes.ToCode == 0) return true;
  // With 100 and 200, codes 100 to 199 pass and 200 does not.
  return FldCodes.FromCode <= field.Code && field.Code < FldCodes.ToCode;
}

bool CFxStructure::ValidateNameForSQL(StringView name) {
  auto letter = [](Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
  auto digit = [](Char c) { return c >= u'0' && c <= u'9'; };
  // The empty test must come first, as it guards `name[0]`.
  if (name.empty() || !letter(name[0])) return false;
  for (Char c : name.substr(1))
    if (!letter(c) && !digit(c) && c != u'$') return false;
  return true;
}

}  // namespace zt
