/*
 * Moves a site's control or menu into a container's window while a pin is active, and back when it
 * is switched off. SetActive stores the state and hands the work to the class's DoSetActive;
 * changing or resetting what a pin carries goes through SetActive(false) first, while the old
 * piece and its old place are still known. A list is itself a pin, so one switch on it reaches the
 * pins it holds. Destructors go through ResetOnce, so that Reset runs a single time per pin.
 */
#include "base/lib/cmpl/uZtContainerPins.h"

#include <algorithm>

#include "base/lib/cmpl/uZtMainMenu.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zcl/uWmUser.h"

namespace zt {

namespace {

bool PinMenuHolds(vcl::TMenuItem* item, rtl::TObject* object) {
  if (item == object) return true;
  for (rtl::Integer i = 0; i < item->Count(); ++i)
    if (PinMenuHolds(item->Items(i), object)) return true;
  return false;
}

// The search descends through windowed controls only.
bool PinControlHolds(vcl::TControl* control, const rtl::TObject* object) {
  if (control == object) return true;
  if (auto* win = dynamic_cast<vcl::TWinControl*>(control))
    for (rtl::Integer i = 0; i < win->ControlCount(); ++i)
      if (PinControlHolds(win->Controls(i), object)) return true;
  return false;
}

// Children before their parent: each is told that its controls move, and a
// windowed control's window goes, to be made again under its right parent
// when next needed.
void PinReleaseWindows(vcl::TControl* control) {
  auto* win = dynamic_cast<vcl::TWinControl*>(control);
  if (win)
    for (rtl::Integer i = 0; i < win->ControlCount(); ++i) PinReleaseWindows(win->Controls(i));
  control->Perform(ZtWinMsgBeforeReparent, 0, 0);
  // csRecreating marks the loss of the window as temporary while DestroyHandle runs. A control
  // already in that state is left alone, and the mark comes off again when the destruction throws,
  // or the control would stay marked.
  if (win && win->HandleAllocated() && !win->ControlState().Contains(vcl::csRecreating)) {
    win->SetControlState(win->ControlState() + vcl::TControlState{vcl::csRecreating});
    try {
      win->DestroyHandle();
    } catch (...) {
      win->SetControlState(win->ControlState() - vcl::TControlState{vcl::csRecreating});
      throw;
    }
    win->SetControlState(win->ControlState() - vcl::TControlState{vcl::csRecreating});
  }
}

}  // namespace

// --- the base ------------------------------------------------------------------------------

TZtCustomContainerPin::~TZtCustomContainerPin() { ResetOnce(); }

void TZtCustomContainerPin::ResetOnce() {
  if (fResetDone) return;
  // Set before Reset runs: virtual calls in a destructor reach no further than the class being
  // destroyed, so the base destructors' later calls must find the work done and not try again with
  // less of the object left.
  fResetDone = true;
  try {
    Reset();
  } catch (...) {
    // A destructor takes back what it can and raises nothing.
  }
}

void TZtCustomContainerPin::SetActive(bool value) {
  if (value == fActive) return;
  fActive = value;
  try {
    DoSetActive(value);
  } catch (...) {
    // A switch that failed did not happen.
    fActive = !value;
    throw;
  }
}

void TZtCustomContainerPin::Reset() { SetActive(false); }
bool TZtCustomContainerPin::ContainsObject(rtl::TObject*) { return false; }
bool TZtCustomContainerPin::ContainsControl(vcl::TControl*) { return false; }

// --- the list ------------------------------------------------------------------------------

TZtContainerPinList::~TZtContainerPinList() {
  ResetOnce();
  fPins.clear();
  fDestroying = true;
}

rtl::Integer TZtContainerPinList::Add(TZtCustomContainerPin* pin) {
  fPins.push_back(pin);
  return rtl::Integer(fPins.size()) - 1;
}

void TZtContainerPinList::Release(TZtCustomContainerPin* pin) {
  const auto it = std::find(fPins.begin(), fPins.end(), pin);
  if (it != fPins.end()) fPins.erase(it);
}

TZtCustomContainerPin* TZtContainerPinList::GetPin(rtl::Integer index) const {
  if (index < 0 || index >= Count()) throw rtl::EListError(u"List index out of bounds (" + rtl::IntToStr(index) + u")");
  return fPins[size_t(index)];
}

void TZtContainerPinList::Delete(rtl::Integer index) {
  TZtCustomContainerPin* pin = GetPin(index);
  // The entry goes before the pin does, so a search started while the pin takes its piece back
  // can't reach a half-destroyed pin. GetPin has already refused an index out of range.
  fPins.erase(fPins.begin() + index);
  rtl::FreeObject(pin);
}

void TZtContainerPinList::DeleteAll() {
  while (!fPins.empty()) Delete(Count() - 1);
}

void TZtContainerPinList::DoSetActive(bool active) {
  for (size_t i = 0; i < fPins.size(); ++i) fPins[i]->SetActive(active);
}

void TZtContainerPinList::Reset() {
  // Switches the pins off together when the list was active. Pins activated one by one under an
  // inactive list are still taken back below, by their own destructor or Reset.
  TZtCustomContainerPin::Reset();
  if (fDestroying) return;
  if (fAutoDelete)
    DeleteAll();
  else
    for (size_t i = 0; i < fPins.size(); ++i) fPins[i]->Reset();
}

bool TZtContainerPinList::ContainsObject(rtl::TObject* object) {
  return std::any_of(fPins.begin(), fPins.end(), [object](TZtCustomContainerPin* p) { return p->ContainsObject(object); });
}

bool TZtContainerPinList::ContainsControl(vcl::TControl* control) {
  return std::any_of(fPins.begin(), fPins.end(),
                     [control](TZtCustomContainerPin* p) { return p->ContainsControl(control); });
}

// --- menus ---------------------------------------------------------------------------------

TZtCustomMenuContainerPin::~TZtCustomMenuContainerPin() { ResetOnce(); }

void TZtCustomMenuContainerPin::SetMenu(vcl::TMenu* value) {
  if (value == fMenu) return;
  // Must come before fMenu changes, since the host is unmerged only while Menu() still answers.
  // The new menu stays unmerged until the next SetActive(true).
  SetActive(false);
  fMenu = value;
}

void TZtCustomMenuContainerPin::Reset() {
  TZtCustomContainerPin::Reset();
  SetMenu(nullptr);
}

bool TZtCustomMenuContainerPin::ContainsObject(rtl::TObject* object) {
  return fMenu && PinMenuHolds(fMenu->Items(), object);
}

TZtMenuContainerPin::~TZtMenuContainerPin() { ResetOnce(); }

void TZtMenuContainerPin::DoSetActive(bool active) {
  if (!Menu()) return;
  auto* host = dynamic_cast<TZtMainMenu*>(HostMenu());
  if (!host) throw rtl::EInvalidCast(u"Invalid class typecast");
  if (active)
    host->Merge(Menu());
  else
    host->UnMerge();
}

// --- controls ------------------------------------------------------------------------------

TZtControlContainerPin::~TZtControlContainerPin() { ResetOnce(); }

void TZtControlContainerPin::SetControl(vcl::TControl* value) {
  if (value == fControl) return;
  // Takes the old control back while fControl and fParent still describe it. The new control's
  // parent is read as it stands now, and that is where a later switch-off puts it.
  SetActive(false);
  fParent = nullptr;
  fControl = value;
  if (fControl) fParent = fControl->Parent();
}

void TZtControlContainerPin::Reset() {
  TZtCustomContainerPin::Reset();
  SetControl(nullptr);
}

void TZtControlContainerPin::DoSetActive(bool active) {
  if (!fControl) return;
  if (active) {
    fControl->SetParent(fHostControl);
    return;
  }
  fControl->SetParent(fParent);
  // The whole subtree of the old parent is worked through, the returned control included, and not
  // just that control.
  if (fParent) PinReleaseWindows(fParent);
}

bool TZtControlContainerPin::ContainsObject(rtl::TObject* object) {
  return fControl && PinControlHolds(fControl, object);
}

bool TZtControlContainerPin::ContainsControl(vcl::TControl* control) { return ContainsObject(control); }

}  // namespace zt
