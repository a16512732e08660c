// Key values compared by the general data type of a field or parameter
// (`TZtDataType`) rather than by key data type: Boolean values by their
// truth, GUID texts ignoring case, every other type through the key data
// type it maps to (iBusinessKeys.h). Also the mapping between the two type
// enumerations.
//
// Nothing here raises on a value text; a parameter whose value cannot be
// read as text raises what its `AsString` raises.
#pragma once

#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/Core/uParams.h"

namespace zt {

struct CfxBusinessKeyTyped {
  CfxBusinessKeyTyped() = delete;

  // Negative, 0 or positive:
  // - dtString, dtGuid: Slovak collation ignoring case;
  // - dtBoolean: true (A, ANO, Y, YES, T, TRUE, 1, + in any case of a-z)
  //   sorts before false (every other text), equal truth gives 0;
  // - any other type: CfxBusinessKey::CompareTakeIntoAccountKeyType with
  //   KeyDataTypeFromDataType(dataType).
  static Integer Compare(TZtDataType dataType, StringView string1, StringView string2);
  // -1 for a nil parameter; else Compare of its data type, its AsString and
  // `string`.
  static Integer CompareParameterWithString(const TZtParameter* param, StringView string);
  static TZtKeyDataType KeyDataTypeFromDataType(TZtDataType dt);
  static TZtDataType DataTypeFromKeyDataType(TZtKeyDataType dt);
};

}  // namespace zt
