#include "base/lib/cmpl/iDBComboDialog.h"

#include "base/lib/Core/Backend.Types.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

void ZtShowComboDisplaySettings(IZtContext* context, TZtCustRollComboEdit* edit) {
  const IPtr<IZtClassFactory> factory = ContextQuery<IZtClassFactory>(ZtTopContext().get());
  if (!factory) return;
  IntfCast<IZtComboDisplaySettings>(factory->CreateInstance(CLSID_ZtComboDisplaySettings))->Show(context, edit);
}

}  // namespace zt
