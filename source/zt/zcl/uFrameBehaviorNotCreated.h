// The state of a frame whose form does not exist yet: settings, name,
// read-only state, resets and the first focus are recorded for the first
// activation; a focus request activates the frame.
#pragma once

#include "zt/zcl/uFrameBehavior.h"

namespace zt {

class TZtFrameBehaviorNotCreated : public TZtFrameBehavior {
 public:
  void LoadProperties(IZtFrame*, TZtParameters* crate) override { fActivateEvent->SwitchLoadPropertiesOn(crate); }
  // Gives back the settings it was given (nothing when none).
  void SaveProperties(IZtFrame*, TZtParameters* crate) override { fActivateEvent->SaveProperties(crate); }
  void ResetToDefault(IZtFrame*) override { fActivateEvent->ResetToDefault(); }
  String GetName(IZtFrame*) override { return fActivateEvent->GetName(); }
  void SetName(IZtFrame*, const String& value) override { fActivateEvent->SwitchSetNameOn(value); }
  bool GetReadOnly(IZtFrame*) override { return fActivateEvent->GetReadOnly(); }
  void SetReadOnly(IZtFrame*, bool readOnly) override { fActivateEvent->TurnSetReadOnlyOn(readOnly); }
  void FocusControl(IZtFrame* sender, IZtFrame*, vcl::TDataSource* dataSource, const String& fieldName,
                    bool& focused) override {
    ActivateAndFocus(sender, dataSource, fieldName, focused);
  }
  void SetFirstFocus(IZtFrame*) override { fActivateEvent->SwitchSetFirstFocusOn(); }
};

}  // namespace zt
