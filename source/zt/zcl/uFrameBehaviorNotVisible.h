// The state of a frame whose form exists but is hidden: refreshes, resyncs,
// settings loads, resets, read-only changes and the first focus are recorded
// for the next activation; the name and saving go to the form.
#pragma once

#include "zt/zcl/uFrameBehavior.h"

namespace zt {

class TZtFrameBehaviorNotVisible : public TZtFrameBehavior {
 public:
  void Refresh(IZtFrame*) override { fActivateEvent->SwitchRefreshOn(); }
  void LoadProperties(IZtFrame*, TZtParameters* crate) override { fActivateEvent->SwitchLoadPropertiesOn(crate); }
  void SaveProperties(IZtFrame* frame, TZtParameters* crate) override { frame->SaveProperties(crate); }
  void ResetToDefault(IZtFrame*) override { fActivateEvent->ResetToDefault(); }
  String GetName(IZtFrame* frame) override { return frame->GetName(); }
  void SetName(IZtFrame* frame, const String& value) override { frame->SetName(value); }
  // The value last recorded, not the form's.
  bool GetReadOnly(IZtFrame*) override { return fActivateEvent->GetReadOnly(); }
  void SetReadOnly(IZtFrame*, bool readOnly) override { fActivateEvent->TurnSetReadOnlyOn(readOnly); }
  void FocusControl(IZtFrame* sender, IZtFrame*, vcl::TDataSource* dataSource, const String& fieldName,
                    bool& focused) override {
    ActivateAndFocus(sender, dataSource, fieldName, focused);
  }
  void Resync(IZtFrame*) override { fActivateEvent->SwitchResyncOn(); }
  void SetFirstFocus(IZtFrame*) override { fActivateEvent->SwitchSetFirstFocusOn(); }
};

}  // namespace zt
