// The site container: the object that hosts exactly one site (a host
// screen, iZtSite.h) at a time. It tells the site who its container is,
// takes the components the site hands over through pins (uZtContainerPins.h),
// forwards visibility, focus and closing to the site, remembers which
// control of the site was active, and knows whether the site may close
// now. `TZtCustomSiteContainer` holds the whole protocol with the site and
// leaves the host-window side (where the components go, how a close is
// posted, freezing) to descendants; the form site container
// (uZtFormSiteContainer.h) shows the site in a form of its own.
//
// A container serving a roll parks the site in the roll when it closes, so
// that the next opening of the roll finds it.
//
// Main thread only. A re-entrant SetSite (a site that answers its new
// container by calling SetSite back) is ignored while the exchange runs.
#pragma once

#include <initializer_list>
#include <memory>

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/iZtSite.h"
#include "zt/zrl/uZtObjects.h"

namespace vcl {
class TControl;
class TWinControl;
class TMenuItem;
}  // namespace vcl

namespace zt {

class TZtContainerPinList;
class TZtCustomContainerPin;
class TZtComponentHolder;

inline constexpr char16_t SZtSiteContainerEmptyCaption[] = u"Prázdny";

class TZtCustomSiteContainer : public TZtInterfacedObject,
                               public virtual IZtSiteContainer,
                               public virtual IZtRollKeeper,
                               public virtual IZtRollInjection {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtSiteContainer, IZtRollKeeper, IZtRollInjection)
  TZtCustomSiteContainer();
  // Leaves the site (errors swallowed), frees the pins.
  ~TZtCustomSiteContainer() override;

  // The site's caption, or "Prázdny" without a site.
  String Caption();
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool Focused() const { return fFocused; }
  void SetFocused(bool value);
  // The site may close now: its CloseQuery, and never while frozen.
  bool CanCloseSiteNow();
  void CloseSite();

  // --- IZtSiteContainer ---
  vcl::TMenuItem* MenuItemByName(const String& name) override = 0;
  vcl::TWinControl* GetActiveControl() override;
  void SetActiveControl(vcl::TWinControl* value) override;
  TZtSiteContainerStatus GetStatus() override;
  IPtr<IZtSiteContainerProvider> CreateProvider() override { return nullptr; }
  IPtr<IZtSite> GetSite() override { return fSite; }
  void PostCloseSiteMessage() override = 0;
  void PostNotify(Integer code) override = 0;
  void MakeVisible() override {}
  void SetSite(IZtSite* value) override;
  void UpdateContainer() override {}
  bool GetFrozen() override = 0;
  void Freeze(const String& userCaption, const rtl::TNotifyEvent& userEvent) override = 0;
  void UnFreeze() override = 0;

  // --- IZtRollKeeper, IZtRollInjection ---
  IPtr<IZtRoll> GetRoll() override { return fRoll; }
  void SetRoll(IZtRoll* roll) override { fRoll = roll; }

  virtual void GetDefaultSize(Integer& width, Integer& height);

 protected:
  // One component of the site, during LinkSite.
  virtual void PinComponent(Integer type, vcl::TComponent* component) = 0;
  // The site's components through PinComponent, then AfterContainerLink.
  virtual void LinkSite();
  virtual void UnlinkSite();
  virtual void BeginVisibilityChange() {}
  virtual void EndVisibilityChange() {}
  virtual vcl::TWinControl* GetHostActiveControl() { return nullptr; }
  virtual vcl::TControl* FindHostControl(const String& name, vcl::TPersistentClass cls);

  // Made on first use.
  TZtContainerPinList* Pins();
  void SetPins(std::initializer_list<TZtCustomContainerPin*> pins);
  void ClearPins();

 private:
  void PinComponentProc(Integer type, vcl::TComponent* component) { PinComponent(type, component); }
  IPtr<IZtWindowEvents> WindowEvents();

  std::unique_ptr<TZtContainerPinList> fPins;
  IPtr<IZtSite> fSite;
  bool fConnecting = false;
  bool fVisible = false;
  bool fFocused = false;
  bool fClosePrepared = false;
  std::unique_ptr<TZtComponentHolder> fActiveControl;
  IPtr<IZtRoll> fRoll;
};

}  // namespace zt
