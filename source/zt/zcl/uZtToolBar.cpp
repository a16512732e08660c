#include "zt/zcl/uZtToolBar.h"

#include "platform/rtl/RtlTypInfo.h"

namespace zt {

using namespace vcl;

void TZtToolBar::SetImageListName(StringView value) {
  fImageListName = String(value);
  if (!fImageListName.empty() && ComponentState().Contains(csDesigning)) SetImages(nullptr);
}

void TZtToolBar::SetDisableImageListName(StringView value) {
  fDisableImageListName = String(value);
  if (!fDisableImageListName.empty() && ComponentState().Contains(csDesigning)) SetDisabledImages(nullptr);
}

void InitializeZtToolBar() {
  rtl::RegisterPublishedClass<TZtToolBar, TZCLToolBar>()
      .Property(u"ImageListName", &TZtToolBar::ImageListName, &TZtToolBar::SetImageListName)
      .Property(u"DisableImageListName", &TZtToolBar::DisableImageListName, &TZtToolBar::SetDisableImageListName);
  RegisterZCLToolBarStyleHook(TZtToolBar::StaticClass());
  RegisterClass(TZtToolBar::StaticClass());
}

void FinalizeZtToolBar() {
  UnRegisterClass(TZtToolBar::StaticClass());
  UnregisterZCLToolBarStyleHook(TZtToolBar::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtToolBar));
}

}  // namespace zt
