/*
 * Every call reaches the dynamic SQL through the stored handler, so nothing here keeps it between
 * calls. `GetAction` goes through `CheckedDynSQL` and fails with a database error, while `DynSQL`
 * lets its caller deal with nil. The conversion to input parameters is static and uses no factory
 * state.
 */
#include "base/lib/cmpl/uDynamicSQLDataSetFactory.h"

#include "base/lib/Core/uData.h"
#include "zt/zrl/iFormatSettings.h"

namespace zt {

TZtDynamicSQLDataSetFactory::TZtDynamicSQLDataSetFactory(const TZtOnGetDynamicSQLEvent& onGetDynamicSQL)
    : fOnGetDynamicSQL(onGetDynamicSQL), fFS(ZRLFormatSettings::New()) {}

IPtr<IZtDynamicSQL> TZtDynamicSQLDataSetFactory::DynSQL() const {
  return fOnGetDynamicSQL ? fOnGetDynamicSQL(nullptr) : IPtr<IZtDynamicSQL>();
}

// The two failures have separate messages, so a missing handler can be told from a handler that
// answered nil.
IPtr<IZtDynamicSQL> TZtDynamicSQLDataSetFactory::CheckedDynSQL() const {
  if (!fOnGetDynamicSQL) vcl::DatabaseError(SZtFactoryWithoutDynSQLHandler);
  IPtr<IZtDynamicSQL> dynSQL = fOnGetDynamicSQL(nullptr);
  if (!dynSQL) vcl::DatabaseError(SZtFactoryHandlerAnsweredNoDynSQL);
  return dynSQL;
}

IPtr<IZtPersistAction> TZtDynamicSQLDataSetFactory::GetAction(TZtCustomDataSet* dataSet) const {
  const Integer index = CheckedDynSQL()->IndexOfDataSet(dataSet);
  return CheckedDynSQL()->GetSQLAction(index);
}

void TZtDynamicSQLDataSetFactory::FieldDataToPsaInputParams(const vcl::TField* field, StringView name,
                                                            TZtInputRowBuffer* inputParams) {
  switch (field->DataType()) {
    case vcl::ftString:
    case vcl::ftWideString: inputParams->NewStrData(name, field->AsString()); break;
    case vcl::ftInteger: inputParams->NewIntData(name, field->AsInteger()); break;
    case vcl::ftFloat:
    // Date and time fields keep their value as a day number with a fraction, so noon adds 0.5 and
    // a float parameter holds it whole.
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime: inputParams->NewFloatData(name, field->AsFloat(), dtFloat); break;
    // Kept apart from Integer because values above 2147483647 do not fit 32 bits.
    case vcl::ftLargeint: inputParams->NewInt64Data(name, field->AsLargeInt()); break;
    default: ZT_ASSERT_MSG(false, u"Unsupported field type for an input parameter");
  }
}

}  // namespace zt
