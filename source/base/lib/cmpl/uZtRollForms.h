// The roll forms: the modal windows in which the roll service shows a
// roll's site. `TRollForm` is the large form (the site's detailed view),
// `TRollPopupForm` the small one (a sizeable tool window with the site's
// roll list only). Both are site container forms (uZtFormSiteContainer.h)
// that keep their size per user: the large one its place, size and state
// under "RollFormContainers\", the small one its size under
// "RollPopupContainers\", each followed by the site class's packed ID.
// While a roll form is up, the calling thread's wait window shows in its
// caption.
#pragma once

#include "base/lib/cmpl/uZtFormSiteContainer.h"
#include "zt/zcl/iControls.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uWaitWin.h"

namespace zt {

class TRollForm : public TSiteContainerForm {
 public:
  explicit TRollForm(vcl::TComponent* owner);
  ~TRollForm() override;

  IPtr<IZtRoll> Roll() const { return fRoll; }
  void SetRoll(IZtRoll* roll) { fRoll = roll; }
  // The form's place: next to `rect` (the calling control on the screen),
  // wholly on a monitor.
  void NormalizePosition(const TRect& rect);

  void ConnectContainer(TZtFormSiteContainer* container) override;
  String GetPropertiesRoot() override { return u"RollFormContainers"; }
  void LoadProperties() override;
  void PropertiesLoaded(TZtParameters* params) override;
  void SavingProperties(TZtParameters* params) override;
  IPtr<IZtSiteContainer> CreateContainer() override;
  virtual IPtr<IZtWaitWinBoard> CreateWaitWinBoard();
  // Takes the thread's wait window over (once the form's messages run).
  virtual void SetWaitWinBoard();

  void WndProc(vcl::TMessage& message) override;

  // The placement the form keeps.
  Integer PlacementLeft() const { return fLeft; }
  Integer PlacementTop() const { return fTop; }
  Integer PlacementWidth() const { return fWidth; }
  Integer PlacementHeight() const { return fHeight; }
  Integer PlacementState() const { return fState; }

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void FormCreate(TObject* sender) override;
  void FormShow(TObject* sender) override;
  void FormActivate(TObject* sender);
  void FormClose(TObject* sender, vcl::TCloseAction& action);
  void FormResize(TObject* sender);

  bool fLoading = false;
  IPtr<IZtRoll> fRoll;
  Integer fLeft = 0, fTop = 0, fWidth = 600, fHeight = 400, fState = 1;

 private:
  void TakeWaitWinBoard();

  IPtr<IZtWaitWinBoard> fWaitWinBoard;
  bool fWaitWinBoardExchanged = false;
  IPtr<IZtWaitWinBoard> fOldWaitWinBoard;
};

// Pins only the roll site's list (kind 4); the site's menu and status bar
// are not shown.
class TZtRollPopupContainer : public TZtFormSiteContainer {
 public:
  using TZtFormSiteContainer::TZtFormSiteContainer;
  // The site's small size.
  void GetDefaultSize(Integer& width, Integer& height) override;

 protected:
  void PinComponent(Integer type, vcl::TComponent* component) override;
};

class TRollPopupForm : public TRollForm, public virtual IZtModalDialogLook, public virtual IZCLRollPopupForm {
 public:
  ZT_INTERFACE_TABLE(TRollForm, IZtModalDialogLook, IZCLRollPopupForm)
  explicit TRollPopupForm(vcl::TComponent* owner);

  TZtRollPopupContainer* PopupContainer() const { return dynamic_cast<TZtRollPopupContainer*>(Container()); }
  String GetPropertiesRoot() override { return u"RollPopupContainers"; }
  void PropertiesLoaded(TZtParameters* params) override;
  void SavingProperties(TZtParameters* params) override;
  IPtr<IZtSiteContainer> CreateContainer() override;

 protected:
  void FormCreate(TObject* sender) override;
};

}  // namespace zt
