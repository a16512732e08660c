// The recorder of a frame's deferred operations: while a frame's form is
// missing or hidden, operations are recorded here and replayed on the form
// when the frame is shown. Each record is single-shot.
#pragma once

#include "zt/zcl/iFrame.h"

namespace zt {

struct IZtFrameActivateEvent : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8E057A6C-3E01-4999-8C68-5E3E778F1912}");
  // Records a refresh (dropping a recorded resync) / replays it.
  virtual void SwitchRefreshOn() = 0;
  virtual void Refresh(IZtFrame* frame) = 0;
  // Records a load of a copy of the list (nil: the defaults) / replays it.
  virtual void SwitchLoadPropertiesOn(TZtParameters* crate) = 0;
  virtual void LoadProperties(IZtFrame* frame) = 0;
  // The list takes the recorded copy's contents (nothing without a copy).
  virtual void SaveProperties(TZtParameters* crate) = 0;
  // Records a load of the defaults.
  virtual void ResetToDefault() = 0;
  virtual void SwitchSetNameOn(const String& name) = 0;
  virtual void SetName(IZtFrame* frame) = 0;
  virtual String GetName() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void TurnSetReadOnlyOn(bool readOnly) = 0;
  virtual void SetReadOnly(IZtFrame* frame) = 0;
  virtual void SwitchResyncOn() = 0;
  virtual void Resync(IZtFrame* frame) = 0;
  virtual void SwitchSetFirstFocusOn() = 0;
  virtual void SetFirstFocus(IZtFrame* frame) = 0;
};

}  // namespace zt
