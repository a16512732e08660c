/*
 * Carries the chosen item of a combo box over a window recreation: DestroyWnd stores the index in
 * fRestoreItemIndex and the next CreateWnd sets it again.
 */
#include "zt/zcl/uZtComboBox.h"

namespace zt {

using namespace vcl;

void TZtComboBox::DestroyWnd() {
  // Cleared first, so a teardown that does not qualify leaves -1 and CreateWnd restores nothing.
  fRestoreItemIndex = -1;
  const TComponentState state = ComponentState();
  if (ControlState().Contains(csRecreating) && !state.Contains(csLoading) && !state.Contains(csDesigning) &&
      Style() != csDropDown && ItemIndex() >= 0)
    fRestoreItemIndex = ItemIndex();
  // The index is read before this call, while the window still exists; with item 2 chosen, 2 is
  // stored.
  TZCLComboBox::DestroyWnd();
}

void TZtComboBox::CreateWnd() {
  TZCLComboBox::CreateWnd();
  if (fRestoreItemIndex >= 0) SetItemIndex(fRestoreItemIndex);
}

void InitializeZtComboBox() {
  TStyleManager::RegisterStyleHook(TZtComboBox::StaticClass(),
                                   StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
  RegisterClass(TZtComboBox::StaticClass());
}

void FinalizeZtComboBox() {
  UnRegisterClass(TZtComboBox::StaticClass());
  TStyleManager::UnRegisterStyleHook(TZtComboBox::StaticClass(),
                                     StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
}

}  // namespace zt
