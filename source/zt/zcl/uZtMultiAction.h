// The product multi-action (see uZCLMultiAction.h): its executions are
// measured by the profiler's action-list area when the application has a
// profiler, and its menu's choice entry opens the choice dialog with the
// action's items, hint and preselected item.
#pragma once

#include "zt/profilere/iProfiler.h"
#include "zt/zcl/uZCLMultiAction.h"

namespace zt {

class TZtMultiMenuControl : public TZCLMultiMenuControl {
  VCL_CLASS(TZtMultiMenuControl, TZCLMultiMenuControl)
 public:
  explicit TZtMultiMenuControl(vcl::TComponent* owner = nullptr) : TZCLMultiMenuControl(owner) {}
  // The choice dialog over the control's parent form; a chosen item runs.
  void Choice() override;
};

class TZtMultiAction : public TZCLMultiAction {
  VCL_CLASS(TZtMultiAction, TZCLMultiAction)
 public:
  explicit TZtMultiAction(vcl::TComponent* owner = nullptr) : TZCLMultiAction(owner) {}

  TZCLMultiMenuControl* CreateMultiMenuControl(vcl::TComponent* owner) override;
  void ExecuteItem(Integer index, bool withoutActionListCheck) override;
  bool Execute() override;

 private:
  IPtr<IZtProfiler> Profiler();
  IPtr<IInterface> fProfiler;
  bool fProfilerAsked = false;
};

// Registers the product menu control by name (its published properties are
// the framework control's).
void InitializeZtMultiAction();
void FinalizeZtMultiAction();

}  // namespace zt
