// The product's tool bar: the framework's, with the names of registered
// image lists for its images. Naming a list at design time clears the
// bar's own list of that kind; the bar does not look the names up itself.
#pragma once

#include "zt/zcl/uZCLToolBar.h"

namespace zt {

class TZtToolBar : public TZCLToolBar {
  VCL_CLASS(TZtToolBar, TZCLToolBar)
  explicit TZtToolBar(vcl::TComponent* owner = nullptr) : TZCLToolBar(owner) {}

  const String& ImageListName() const { return fImageListName; }
  void SetImageListName(StringView value);
  const String& DisableImageListName() const { return fDisableImageListName; }
  void SetDisableImageListName(StringView value);

 private:
  String fImageListName;
  String fDisableImageListName;
};

void InitializeZtToolBar();
void FinalizeZtToolBar();

}  // namespace zt
