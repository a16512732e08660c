// The form site container: a site shown in a window of its own. The form
// (`TSiteContainerForm`) has a client panel, a status-bar panel and a main
// menu, into which the site's client control, status-bar control and menu
// are carried by pins; the container object (`TZtFormSiteContainer`)
// connects the site to it. The form forwards its keys, shortcuts and help
// to the site, shows and hides the container with itself, asks the site
// before it closes, and keeps the site's settings per user under
// "SiteContainers\" and the site class's packed ID in the company cache of
// the site's context. The roll forms (uZtRollForms.h) derive from it.
//
// A site comes to the form through `InitSite`: the form makes a container
// and tells the site about it; the site answers by calling the container's
// SetSite with itself, which links it.
#pragma once

#include "base/lib/cmpl/uZtSiteContainer.h"
#include "platform/vcl/VclForms.h"

namespace zt {

class TZtMainMenu;
class TZtPanel;
class TZtMenuContainerPin;
class TZtControlContainerPin;
class TZtParameters;
class TSiteContainerForm;

// Posted by PostNotify (WParam: the code; 1 closes the form).
inline constexpr rtl::Cardinal ZtWinMsgSiteNotify = 1579;
inline constexpr Integer ZtSiteNotifyClose = 1;
inline constexpr char16_t SZtSiteContainerAlreadyFrozen[] = u"SiteContainerAlreadyFrozen";
inline constexpr Integer ZtSiteContainerAlreadyFrozenCode = 4700;

class TZtFormSiteContainer : public TZtCustomSiteContainer {
 public:
  // The three pins over the form's menu, client panel and status bar.
  explicit TZtFormSiteContainer(TSiteContainerForm* form);
  ~TZtFormSiteContainer() override;
  // The form is going: the pins are dropped and the form forgotten.
  void DetachForm();

  TSiteContainerForm* Form() const { return fForm; }
  TZtControlContainerPin* Panel() const { return fPanel; }
  TZtControlContainerPin* Statusbar() const { return fStatusbar; }
  TZtMenuContainerPin* MenuPin() const { return fMenu; }

  vcl::TMenuItem* MenuItemByName(const String& name) override;
  void PostCloseSiteMessage() override;
  void PostNotify(Integer code) override;
  void UpdateContainer() override;
  bool GetFrozen() override { return fFrozen; }
  // Disables the form's client and status-bar panels (and the control it
  // is docked in); a second Freeze raises error 4700.
  void Freeze(const String& userCaption, const rtl::TNotifyEvent& userEvent) override;
  void UnFreeze() override;

 protected:
  void PinComponent(Integer type, vcl::TComponent* component) override;
  void LinkSite() override;
  void UnlinkSite() override;
  void BeginVisibilityChange() override;
  vcl::TWinControl* GetHostActiveControl() override;
  vcl::TControl* FindHostControl(const String& name, vcl::TPersistentClass cls) override;

 private:
  TSiteContainerForm* fForm;
  TZtMenuContainerPin* fMenu;
  TZtControlContainerPin* fPanel;
  TZtControlContainerPin* fStatusbar;
  bool fFrozen = false;
  bool fFormHostDockSiteEnabled = true;
  bool fPanelHostControlEnabled = true;
  bool fStatusbarHostControlEnabled = true;
};

class TSiteContainerForm : public vcl::TForm {
 public:
  explicit TSiteContainerForm(vcl::TComponent* owner);
  // A connected container closes its site first.
  void BeforeDestruction() override;

  TZtFormSiteContainer* Container() const { return fContainer; }
  TZtMainMenu* mnuMenu = nullptr;
  TZtPanel* pnPanel = nullptr;
  TZtPanel* pnStatusbar = nullptr;

  virtual void ConnectContainer(TZtFormSiteContainer* container);
  // Saves the settings and closes the form, unless its own close query
  // runs.
  virtual void DisconnectContainer(TZtFormSiteContainer* container);
  virtual String GetPropertiesKey();
  virtual String GetPropertiesRoot() { return u"SiteContainers"; }
  virtual void LoadProperties();
  virtual void SaveProperties();
  virtual void PropertiesLoaded(TZtParameters*) {}
  virtual void SavingProperties(TZtParameters*) {}
  virtual IPtr<IZtSiteContainer> CreateContainer();
  // A new container for the site; `siteCommand` goes to the site when the
  // form shows.
  virtual void InitSite(IZtSite* site, const String& siteCommand);

  void WndProc(vcl::TMessage& message) override;

 protected:
  // The form's event handlers; descendants extend them.
  virtual void FormCreate(TObject*) {}
  virtual void FormShow(TObject* sender);
  virtual void FormHide(TObject* sender);
  virtual void FormCloseQuery(TObject* sender, bool& canClose);
  void FormKeyPress(TObject* sender, rtl::Char& key);
  void FormKeyDown(TObject* sender, Word& key, vcl::TShiftState shift);
  void FormKeyUp(TObject* sender, Word& key, vcl::TShiftState shift);
  void FormShortCut(vcl::TMessage& msg, bool& handled);
  // The site's window events while a site is held and the container is not
  // frozen; nil otherwise.
  IPtr<IZtWindowEvents> ActiveSiteEvents();
  // The company cache of the site's context (nil without one).
  IPtr<IZtCompanyCache> SiteCompanyCache();

 private:
  TZtFormSiteContainer* fContainer = nullptr;
  // The container the form made last, kept alive while the form exists.
  IPtr<IZtSiteContainer> fContainerHold;
  bool fClosing = false;
  String fSiteCommand;
};

}  // namespace zt
