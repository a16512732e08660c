// The base of a frame's three state objects. The base answers: Deactivate
// False, GetName empty, GetReadOnly True, CanLeave True, FocusControl passed
// to the inner frame; everything else does nothing. The states override.
#pragma once

#include "zt/zcl/iFrameBehavior.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

class TZtFrameBehavior : public TZtInterfacedObject, public virtual IZtFrameBehavior {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtFrameBehavior)

  IPtr<IZtFrameActivateEvent> GetActivateEvent() override { return fActivateEvent; }
  void SetActivateEvent(IZtFrameActivateEvent* value) override { fActivateEvent = value; }
  void Activate(IZtFrame*) override {}
  bool Deactivate(IZtFrame*) override { return false; }
  void Refresh(IZtFrame*) override {}
  void LoadProperties(IZtFrame*, TZtParameters*) override {}
  void SaveProperties(IZtFrame*, TZtParameters*) override {}
  void ResetToDefault(IZtFrame*) override {}
  String GetName(IZtFrame*) override { return String(); }
  void SetName(IZtFrame*, const String&) override {}
  bool GetReadOnly(IZtFrame*) override { return true; }
  void SetReadOnly(IZtFrame*, bool) override {}
  void FocusControl(IZtFrame* sender, IZtFrame* frame, vcl::TDataSource* dataSource, const String& fieldName,
                    bool& focused) override;
  bool CanLeave(IZtFrame*) override { return true; }
  void Resync(IZtFrame*) override {}
  void SetFirstFocus(IZtFrame*) override {}

 protected:
  // For a frame without a shown form: unless already focused, the outer
  // frame is activated and asked to focus; when the screen's active control
  // did not change, it is deactivated again (also when focusing raised).
  static void ActivateAndFocus(IZtFrame* sender, vcl::TDataSource* dataSource, const String& fieldName,
                               bool& focused);

  IPtr<IZtFrameActivateEvent> fActivateEvent;
};

}  // namespace zt
