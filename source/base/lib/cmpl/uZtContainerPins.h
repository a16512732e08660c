// Container pins: a site keeps its controls and its menu on its own form;
// while it is shown in a container, a pin carries one such piece into the
// container's window. An active pin has moved its piece into the host (a
// control re-parented into a host panel, a menu merged into the host's
// main menu); an inactive one has taken it back. Pins never own what they
// carry. A pin list switches, resets and searches the pins of one
// container together.
#pragma once

#include <vector>

#include "platform/rtl/RtlObject.h"

namespace vcl {
class TMenu;
class TControl;
class TWinControl;
}  // namespace vcl

namespace zt {

class TZtMainMenu;

class TZtCustomContainerPin : public rtl::TObject {
 public:
  // Resets the pin first (an active pin takes its piece back); each class
  // that switches pieces resets in its own destructor, while it can.
  ~TZtCustomContainerPin() override;

  bool Active() const { return fActive; }
  // A change stores the state, then applies it (DoSetActive); a switch
  // that fails leaves the state as it was.
  void SetActive(bool value);

  // Inactive, and the piece forgotten.
  virtual void Reset();
  virtual bool ContainsObject(rtl::TObject* object);
  virtual bool ContainsControl(vcl::TControl* control);

 protected:
  virtual void DoSetActive(bool active) = 0;

  // Descendants' destructors reset while their own parts still exist.
  void ResetOnce();

 private:
  bool fActive = false;
  bool fResetDone = false;
};

class TZtContainerPinList : public TZtCustomContainerPin {
 public:
  // `autoDelete`: Reset frees the pins (else each is reset and kept).
  explicit TZtContainerPinList(bool autoDelete) : fAutoDelete(autoDelete) {}
  // Pins still listed are not freed (their owner deletes them first).
  ~TZtContainerPinList() override;

  rtl::Integer Add(TZtCustomContainerPin* pin);
  // Out of the list, not freed.
  void Release(TZtCustomContainerPin* pin);
  TZtCustomContainerPin* GetPin(rtl::Integer index) const;
  rtl::Integer Count() const { return rtl::Integer(fPins.size()); }
  // Frees the pin at `index` and removes the entry.
  void Delete(rtl::Integer index);
  // From the last entry to the first.
  void DeleteAll();

  void Reset() override;
  bool ContainsObject(rtl::TObject* object) override;
  bool ContainsControl(vcl::TControl* control) override;

 protected:
  void DoSetActive(bool active) override;

 private:
  std::vector<TZtCustomContainerPin*> fPins;
  bool fAutoDelete;
  bool fDestroying = false;
};

class TZtCustomMenuContainerPin : public TZtCustomContainerPin {
 public:
  explicit TZtCustomMenuContainerPin(vcl::TMenu* hostMenu) : fHostMenu(hostMenu) {}
  ~TZtCustomMenuContainerPin() override;

  vcl::TMenu* HostMenu() const { return fHostMenu; }
  vcl::TMenu* Menu() const { return fMenu; }
  // A change takes the old menu back first.
  void SetMenu(vcl::TMenu* value);

  void Reset() override;
  // The menu's root item or any item below it.
  bool ContainsObject(rtl::TObject* object) override;

 private:
  vcl::TMenu* fHostMenu;
  vcl::TMenu* fMenu = nullptr;
};

// Merges the pinned menu into a framework main menu while active (the host
// menu must be a TZtMainMenu: anything else fails when a menu is switched).
class TZtMenuContainerPin : public TZtCustomMenuContainerPin {
 public:
  explicit TZtMenuContainerPin(vcl::TMenu* hostMenu) : TZtCustomMenuContainerPin(hostMenu) {}
  ~TZtMenuContainerPin() override;

 protected:
  void DoSetActive(bool active) override;
};

// Re-parents the pinned control into the host control while active, and
// back to the parent it had when pinned.
class TZtControlContainerPin : public TZtCustomContainerPin {
 public:
  explicit TZtControlContainerPin(vcl::TWinControl* hostControl) : fHostControl(hostControl) {}
  ~TZtControlContainerPin() override;

  vcl::TWinControl* HostControl() const { return fHostControl; }
  vcl::TControl* Control() const { return fControl; }
  // A change takes the old control back first, then keeps the new one's
  // current parent.
  void SetControl(vcl::TControl* value);

  void Reset() override;
  // The control or any control below it.
  bool ContainsObject(rtl::TObject* object) override;
  bool ContainsControl(vcl::TControl* control) override;

 protected:
  void DoSetActive(bool active) override;

 private:
  vcl::TWinControl* fHostControl;
  vcl::TControl* fControl = nullptr;
  vcl::TWinControl* fParent = nullptr;
};

}  // namespace zt
