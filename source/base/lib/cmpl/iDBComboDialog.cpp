/*
 * Has the top context's class factory make the display settings dialog and shows it through
 * whichever of two interfaces it answers.
 */
#include "base/lib/cmpl/iDBComboDialog.h"

#include "base/lib/Core/Backend.Types.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

void ZtShowComboDisplaySettings(IZtContext* context, TZtCustRollComboEdit* edit) {
  const IPtr<IZtClassFactory> factory = ContextQuery<IZtClassFactory>(ZtTopContext().get());
  if (!factory) return;
  const auto object = factory->CreateInstance(CLSID_ZtComboDisplaySettings);
  IPtr<IZtComboDisplaySettings> settings;
  IPtr<IZtComboDisplaySettingsOld> old;
  // The old interface serves only when the new one is missing; with neither, the cast below
  // raises.
  if (!Supports(object, settings) && Supports(object, old)) {
    old->Show(context, edit);
    return;
  }
  IntfCast<IZtComboDisplaySettings>(object)->Show(context, edit);
}

}  // namespace zt
