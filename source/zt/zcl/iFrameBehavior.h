// A frame's state object: the frame hands every operation to its current
// behaviour together with its inner frame (the null frame or the form).
#pragma once

#include "zt/zcl/iFrameActivateEvent.h"

namespace zt {

struct IZtFrameBehavior : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E9919EB9-BCB6-4015-85B8-84E3D4936979}");
  virtual IPtr<IZtFrameActivateEvent> GetActivateEvent() = 0;
  virtual void SetActivateEvent(IZtFrameActivateEvent* value) = 0;
  virtual void Activate(IZtFrame* frame) = 0;
  // True: the frame is now hidden.
  virtual bool Deactivate(IZtFrame* frame) = 0;
  virtual void Refresh(IZtFrame* frame) = 0;
  virtual void LoadProperties(IZtFrame* frame, TZtParameters* crate) = 0;
  virtual void SaveProperties(IZtFrame* frame, TZtParameters* crate) = 0;
  virtual void ResetToDefault(IZtFrame* frame) = 0;
  virtual String GetName(IZtFrame* frame) = 0;
  virtual void SetName(IZtFrame* frame, const String& value) = 0;
  virtual bool GetReadOnly(IZtFrame* frame) = 0;
  virtual void SetReadOnly(IZtFrame* frame, bool readOnly) = 0;
  // `sender` is the outer frame, which a hidden frame activates to focus.
  virtual void FocusControl(IZtFrame* sender, IZtFrame* frame, vcl::TDataSource* dataSource,
                            const String& fieldName, bool& focused) = 0;
  virtual bool CanLeave(IZtFrame* frame) = 0;
  virtual void Resync(IZtFrame* frame) = 0;
  virtual void SetFirstFocus(IZtFrame* frame) = 0;
};

}  // namespace zt
