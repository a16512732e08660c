// The base of the objects that make framework data sets for the datasets of
// one dynamic SQL. The factory never holds the dynamic SQL: it asks its
// handler on every use, so that the owner may swap the dynamic SQL at any
// time. It finds the SQL action that serves a data set and turns field
// values into input parameters for such an action.
#pragma once

#include "base/lib/Core/iDynamicSQL.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlFormatSettings.h"

namespace zt {

class TZtCustomDataSet;
class TZtInputRowBuffer;

using TZtOnGetDynamicSQLEvent = rtl::TMethod<IPtr<IZtDynamicSQL>(TObject* sender)>;

inline constexpr char16_t SZtFactoryWithoutDynSQLHandler[] =
    u"The data-set factory has no handler that gives its dynamic SQL";
inline constexpr char16_t SZtFactoryHandlerAnsweredNoDynSQL[] =
    u"The data-set factory's handler answered no dynamic SQL";

class TZtDynamicSQLDataSetFactory : public TObject {
 public:
  // A factory without handler and with empty format settings.
  TZtDynamicSQLDataSetFactory() = default;
  // Keeps the handler and takes the framework's format settings.
  explicit TZtDynamicSQLDataSetFactory(const TZtOnGetDynamicSQLEvent& onGetDynamicSQL);
  ~TZtDynamicSQLDataSetFactory() override = default;

  // What the handler answers now (called with a nil sender); nil without a
  // handler.
  IPtr<IZtDynamicSQL> DynSQL() const;
  // The action of the data set's index among the dynamic SQL's datasets
  // (the handler is asked once for each step). Without a handler, or when
  // it answers no dynamic SQL, the database error names what is missing.
  IPtr<IZtPersistAction> GetAction(TZtCustomDataSet* dataSet) const;
  // Appends one input parameter named `name` with the field's value: texts
  // as texts, Integer and Largeint as integers, Float, Date, Time and
  // DateTime as floating-point numbers; any other type is an assertion.
  static void FieldDataToPsaInputParams(const vcl::TField* field, StringView name,
                                        TZtInputRowBuffer* inputParams);
  // A new data set of the derived factory's kind.
  virtual TZtCustomDataSet* CreateDataset() = 0;

 protected:
  const TFormatSettings& FS() const { return fFS; }

 private:
  // What the handler answers now; EDatabaseError when there is nothing.
  IPtr<IZtDynamicSQL> CheckedDynSQL() const;

  TZtOnGetDynamicSQLEvent fOnGetDynamicSQL;
  TFormatSettings fFS{};
};

}  // namespace zt
