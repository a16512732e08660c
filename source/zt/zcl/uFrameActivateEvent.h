// The recorder of a frame's deferred operations (see iFrameActivateEvent.h).
#pragma once

#include <memory>

#include "zt/zcl/iFrameActivateEvent.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

// Holds one pending flag per operation beside the value it needs. Flags are cleared by the replay,
// while the name, the read-only state and the settings copy remain readable until the next request
// replaces them.
class TZtFrameActivateEvent : public TZtInterfacedObject, public virtual IZtFrameActivateEvent {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtFrameActivateEvent)
  TZtFrameActivateEvent();
  ~TZtFrameActivateEvent() override;

  void SwitchRefreshOn() override;
  void Refresh(IZtFrame* frame) override;
  void SwitchLoadPropertiesOn(TZtParameters* crate) override;
  // The copy stays after the replay (it is what a later save gives back).
  void LoadProperties(IZtFrame* frame) override;
  void SaveProperties(TZtParameters* crate) override;
  void ResetToDefault() override;
  void SwitchSetNameOn(const String& name) override;
  void SetName(IZtFrame* frame) override;
  String GetName() override { return fName; }
  bool GetReadOnly() override { return fReadOnly; }
  void TurnSetReadOnlyOn(bool readOnly) override;
  void SetReadOnly(IZtFrame* frame) override;
  void SwitchResyncOn() override { fResyncIsOn = true; }
  void Resync(IZtFrame* frame) override;
  void SwitchSetFirstFocusOn() override { fSetFocusIsOn = true; }
  void SetFirstFocus(IZtFrame* frame) override;

 private:
  // Lets the unique_ptr release the copy through rtl::FreeObject instead of delete.
  struct TFreeParameters {
    void operator()(TZtParameters* p) const;
  };
  bool fRefreshIsOn = false;
  // Kept apart from fLoadCrate because a null crate is a valid request: the flag alone tells
  // whether a load is due.
  bool fLoadPropertiesIsOn = false;
  std::unique_ptr<TZtParameters, TFreeParameters> fLoadCrate;
  bool fSetNameIsOn = false;
  String fName;
  bool fTurnReadOnlyOn = false;
  // False until a request is recorded, and GetReadOnly reports it whether or not fTurnReadOnlyOn
  // is set.
  bool fReadOnly = false;
  bool fResyncIsOn = false;
  bool fSetFocusIsOn = false;
};

}  // namespace zt
