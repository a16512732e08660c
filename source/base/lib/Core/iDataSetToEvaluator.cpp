/*
 * Copies a data set field's value into a record tagged with the field's type, so that a reader
 * switches on DataType and takes the member that goes with it, while the other members keep their
 * defaults.
 */
#include "base/lib/Core/iDataSetToEvaluator.h"

#include "platform/db/DbFields.h"

namespace zt {

TFieldToEvaluatorData TFieldToEvaluatorData::Create(const vcl::TField* field) {
  TFieldToEvaluatorData r;
  if (!field) return r;
  r.DataType = field->DataType();
  switch (r.DataType) {
    case vcl::ftString:
    case vcl::ftVarBytes:
    case vcl::ftMemo:
    case vcl::ftWideString:
    case vcl::ftGuid:
      r.DataString = field->AsString();
      break;
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
      r.DataInt = field->AsInteger();
      break;
    case vcl::ftBoolean:
      r.DataBoolean = field->AsBoolean();
      break;
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD:
      r.DataDouble = field->AsFloat();
      break;
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
      r.DataString = field->DisplayText();
      r.DataDouble = field->AsDateTime();
      break;
    default:
      // DataType was set before the switch, so it is taken back here; otherwise the record would
      // name a type whose value was not copied.
      r.DataType = vcl::ftUnknown;
      break;
  }
  return r;
}

}  // namespace zt
