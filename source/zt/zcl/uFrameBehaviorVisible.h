// The state of a shown frame: every operation goes to the form at once.
#pragma once

#include "zt/zcl/uFrameBehavior.h"

namespace zt {

// Forwards each call to the inner frame and records nothing, so fActivateEvent is not used here.
// Results and exceptions of the inner frame reach the caller unchanged.
class TZtFrameBehaviorVisible : public TZtFrameBehavior {
 public:
  void Activate(IZtFrame* frame) override { frame->Activate(); }
  // True tells the caller that a shown frame was really deactivated; the base answers False. When
  // the inner Deactivate raises, no answer is given.
  bool Deactivate(IZtFrame* frame) override {
    frame->Deactivate();
    return true;
  }
  void Refresh(IZtFrame* frame) override { frame->Refresh(); }
  void LoadProperties(IZtFrame* frame, TZtParameters* crate) override { frame->LoadProperties(crate); }
  void SaveProperties(IZtFrame* frame, TZtParameters* crate) override { frame->SaveProperties(crate); }
  void ResetToDefault(IZtFrame* frame) override { frame->ResetToDefault(); }
  String GetName(IZtFrame* frame) override { return frame->GetName(); }
  void SetName(IZtFrame* frame, const String& value) override { frame->SetName(value); }
  bool GetReadOnly(IZtFrame* frame) override { return frame->GetReadOnly(); }
  void SetReadOnly(IZtFrame* frame, bool readOnly) override { frame->SetReadOnly(readOnly); }
  // The first, unnamed frame is the outer one. It needs no activation here, so the request skips
  // ActivateAndFocus and `focused` is left to the inner frame.
  void FocusControl(IZtFrame*, IZtFrame* frame, vcl::TDataSource* dataSource, const String& fieldName,
                    bool& focused) override {
    frame->FocusControl(dataSource, fieldName, focused);
  }
  bool CanLeave(IZtFrame* frame) override { return frame->CanLeave(); }
  void Resync(IZtFrame* frame) override { frame->Resync(); }
  void SetFirstFocus(IZtFrame* frame) override { frame->SetFirstFocus(); }
};

}  // namespace zt
