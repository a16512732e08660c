/*
 * Gets the order-by dialog from the top context's object factory and hands each request to it,
 * returning its answer. All three hooks go through MakeOrderByDialog and so share its failures: a
 * missing factory or interface raises in the casts before any dialog is shown.
 */
#include "base/lib/cmpl/iOrderByDialog.h"

#include "base/lib/Core/Backend.Types.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

namespace {

IPtr<IZtOrderByDialog> MakeOrderByDialog() {
  const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(ZtTopContext());
  return IntfCast<IZtOrderByDialog>(factory->CreateObject(CLSID_ZtOrderByDialog));
}

}  // namespace

bool CFxOrderByDialog::Execute(IZtDynamicSQL* dynSQL, vcl::TForm* parentForm, vcl::TWinControl* parentControl,
                               rtl::TStrings* reportOrderParams, StringView sortKeysSource) {
  // The temporary pointer holds its reference until the whole expression ends, so the dialog
  // outlives the call.
  return MakeOrderByDialog()->Execute(dynSQL, parentForm, parentControl, reportOrderParams, sortKeysSource);
}

bool CFxOrderByDialog::Execute(IZtDatasetProvider* provider, IZtObjectSpace* objectSpace, vcl::TForm* parentForm,
                               vcl::TWinControl* parentControl, rtl::TStrings* reportOrderParams,
                               StringView sortKeysSource) {
  return MakeOrderByDialog()->Execute(provider, objectSpace, parentForm, parentControl, reportOrderParams,
                                      sortKeysSource);
}

bool CFxOrderByDialog::ExecuteMemoryDialog(IZtContext* context, String& sortedColumns, bool& descending,
                                           rtl::TStrings* allColumns, vcl::TWinControl* parent) {
  // sortedColumns and descending go on by reference, so what the dialog writes lands directly in
  // the caller's variables.
  return MakeOrderByDialog()->ExecuteMemoryDialog(context, sortedColumns, descending, allColumns, parent);
}

}  // namespace zt
