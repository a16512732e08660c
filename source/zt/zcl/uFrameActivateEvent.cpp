/*
 * Records requests made to a frame before they can be carried out and replays them later on the
 * frame passed in. A Switch or Turn method raises a flag and keeps the value, if there is one; the
 * matching replay method tests the flag, lowers it and calls the frame. Repeated requests thus
 * collapse into one call with the last value. No replay starts another, so their order is the
 * caller's choice.
 */
#include "zt/zcl/uFrameActivateEvent.h"

#include "base/lib/Core/uParams.h"

namespace zt {

void TZtFrameActivateEvent::TFreeParameters::operator()(TZtParameters* p) const { rtl::FreeObject(p); }

TZtFrameActivateEvent::TZtFrameActivateEvent() = default;
TZtFrameActivateEvent::~TZtFrameActivateEvent() = default;

void TZtFrameActivateEvent::SwitchRefreshOn() {
  fRefreshIsOn = true;
  // A refresh drops a resync recorded before it; a resync recorded afterwards stays, and both are
  // replayed.
  fResyncIsOn = false;
}

void TZtFrameActivateEvent::Refresh(IZtFrame* frame) {
  if (!fRefreshIsOn) return;
  // Lowered before the call, so a request recorded while the frame refreshes is not lost.
  fRefreshIsOn = false;
  frame->Refresh();
}

void TZtFrameActivateEvent::SwitchLoadPropertiesOn(TZtParameters* crate) {
  fLoadPropertiesIsOn = true;
  // A null crate drops the earlier copy but still counts as a recorded load.
  fLoadCrate.reset(crate ? crate->Clone() : nullptr);
}

void TZtFrameActivateEvent::LoadProperties(IZtFrame* frame) {
  if (!fLoadPropertiesIsOn) return;
  fLoadPropertiesIsOn = false;
  frame->LoadProperties(fLoadCrate.get());
}

void TZtFrameActivateEvent::SaveProperties(TZtParameters* crate) {
  if (fLoadCrate) crate->Assign(fLoadCrate.get());
}

// A reset is a recorded load with a null crate, so SaveProperties then leaves its target
// untouched.
void TZtFrameActivateEvent::ResetToDefault() { SwitchLoadPropertiesOn(nullptr); }

void TZtFrameActivateEvent::SwitchSetNameOn(const String& name) {
  fSetNameIsOn = true;
  fName = name;
}

void TZtFrameActivateEvent::SetName(IZtFrame* frame) {
  if (!fSetNameIsOn) return;
  fSetNameIsOn = false;
  frame->SetName(fName);
}

void TZtFrameActivateEvent::TurnSetReadOnlyOn(bool readOnly) {
  fTurnReadOnlyOn = true;
  fReadOnly = readOnly;
}

void TZtFrameActivateEvent::SetReadOnly(IZtFrame* frame) {
  if (!fTurnReadOnlyOn) return;
  fTurnReadOnlyOn = false;
  frame->SetReadOnly(fReadOnly);
}

void TZtFrameActivateEvent::Resync(IZtFrame* frame) {
  if (!fResyncIsOn) return;
  fResyncIsOn = false;
  frame->Resync();
}

void TZtFrameActivateEvent::SetFirstFocus(IZtFrame* frame) {
  if (!fSetFocusIsOn) return;
  fSetFocusIsOn = false;
  frame->SetFirstFocus();
}

}  // namespace zt
