// The framework list box that keeps its multiple selection.
#include "zt/zvcl/uZtListBox.h"

#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleServices.h"

namespace zt {

// Carries a multiple selection over from one window to the next. DestroyWnd copies the selected
// indexes before the inherited call takes the window away, and only for a re-creation outside
// loading and design. CreateWnd applies them after the inherited call has made the new window.
// fRestoreSelectedList links the two and is emptied on success and on failure, so a copy serves
// one re-creation.
void TZtListBox::DestroyWnd() {
  fRestoreSelectedList.reset();
  const vcl::TComponentState state = ComponentState();
  if (ControlState().Contains(vcl::csRecreating) && !state.Contains(vcl::csLoading) &&
      !state.Contains(vcl::csDesigning) && MultiSelect() && SelCount() > 0) {
    std::vector<Integer> selected;
    for (Integer i = 0; i < Count(); ++i)
      if (Selected(i)) selected.push_back(i);
    fRestoreSelectedList = std::move(selected);
  }
  TZCLListBox::DestroyWnd();
}

void TZtListBox::CreateWnd() {
  try {
    TZCLListBox::CreateWnd();
    // Indexes past the new end are skipped: of 2 and 5 with four items, only 2 is selected.
    if (fRestoreSelectedList)
      for (const Integer index : *fRestoreSelectedList)
        if (index < Count()) SetSelected(index, true);
  } catch (...) {
    fRestoreSelectedList.reset();
    throw;
  }
  fRestoreSelectedList.reset();
}

void InitializeZtListBox() {
  vcl::TStyleManager::RegisterStyleHook(TZtListBox::StaticClass(),
                                        vcl::StyleHookClass<vcl::TListBoxStyleHook>(u"TListBoxStyleHook"));
  vcl::RegisterClasses({TZtListBox::StaticClass()});
}

void FinalizeZtListBox() {
  vcl::UnRegisterClass(TZtListBox::StaticClass());
  vcl::TStyleManager::UnRegisterStyleHook(TZtListBox::StaticClass(),
                                          vcl::StyleHookClass<vcl::TListBoxStyleHook>(u"TListBoxStyleHook"));
}

}  // namespace zt
