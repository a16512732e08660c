// How the expression evaluators read a field of a data set's current record
// without knowing the data set's class: the data sets that expressions can
// read (the framework's common and memory data sets) answer
// `IZtDataSetToEvaluator` and hand out a field's value as a small record.
#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlInterface.h"

namespace vcl {
class TField;
}

namespace zt {

// One field's value, typed by the field's type. A record with DataType
// ftUnknown means "no such field" or "a type expressions cannot read".
struct TFieldToEvaluatorData {
  vcl::TFieldType DataType = vcl::ftUnknown;
  Int64 DataInt = 0;
  double DataDouble = 0;
  String DataString;
  bool DataBoolean = false;

  // By the field's type: ftString, ftVarBytes, ftMemo, ftWideString and
  // ftGuid the text (DataString); ftSmallint, ftInteger and ftWord the
  // integer (DataInt); ftBoolean DataBoolean; ftFloat, ftCurrency and ftBCD
  // DataDouble; ftDate, ftTime and ftDateTime both the display text
  // (DataString) and the date-time number (DataDouble). Any other type, and
  // a nil field, give a cleared record (ftUnknown).
  static TFieldToEvaluatorData Create(const vcl::TField* field);
};

struct IZtDataSetToEvaluator : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BEBF2688-BA69-4B4D-86DF-A0BEFAFC2970}");
  // The current record's value of the field of that name (found as the
  // data set's FindField finds it); cleared (ftUnknown) when there is none.
  virtual TFieldToEvaluatorData GetFieldToEvaluatorData(StringView fieldName) = 0;
};

}  // namespace zt
