// The host stand-in's roll site: the host screen that lists a roll's
// records and lets the user pick one, as the roll service shows it (in a
// modal roll form, or docked in the host's main window, HostSiteDock.h).
//
// The site keeps its pieces on a form of its own, which the container
// carries into its window: a client panel with the list of records (kinds
// 1 and 4), a status bar with their count (kind 2) and a menu "&Záznam"
// with "&Vybrať" (kind 0). Typing in the list moves to the first record
// whose text begins with what was typed (the typed letters add up while
// the pauses between them stay under a second); the arrows move too. Enter
// or a double click on a record picks it (a double click below the last
// record picks nothing), Escape gives up. Picking answers the request the roll service gave the
// site ("_ID" and the roll's texts of the record, result True); giving up
// cancels it. A modal form is then closed through the container; a site
// in asynchronous mode (docked) instead sends the answer to whoever waits
// for it: the site-request messenger delivers the queue of the host's dock
// slot (message 1690 to the control that asked).
//
// A new site shows its detailed view when the host says the user's roll
// sites do (`THost::RollSitesDetailed`); the roll service docks a detailed
// site when the host has a dock. Leaving a container (SetContainer with
// nil) takes the site out of it.
//
// The site is the host's object for a class of its own per roll
// (`HostRollSiteClass`), made by the user's context
// (`CreateContextualObject`). Every call of the framework is recorded in
// `Calls` ("SetContainer", "Show", "KeyDown 13" ...).
#pragma once

#include <vector>

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/iContextualObject.h"
#include "base/lib/Core/iZtSite.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "zt/zrl/uZtObjects.h"

namespace vcl {
class TForm;
class TPanel;
class TListBox;
class TMainMenu;
}  // namespace vcl

namespace zt::host {

class THost;

// The site class of a roll's class (a fixed transformation of its ID).
TGUID HostRollSiteClass(const TGUID& rollClassID);

class THostRollSite : public TZtInterfacedObject,
                      public virtual IZtSite,
                      public virtual IZtWindowEvents,
                      public virtual IZtRollSite,
                      public virtual IZtSiteFormClass,
                      public virtual IZtCOMObject,
                      public virtual IZtContextualObject,
                      public virtual IZtSiteDockingNotification {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtSite, IZtWindowEvents, IZtRollSite, IZtSiteFormClass, IZtCOMObject,
                     IZtContextualObject, IZtSiteDockingNotification)
  THostRollSite(THost* host, IZtRoll* roll, IZtContext* context);
  ~THostRollSite() override;

  // --- what a test sees and does ---
  std::vector<String>& Calls() { return fCalls; }
  vcl::TForm* SiteForm() const { return fForm; }
  vcl::TListBox* List() const { return fList; }
  vcl::TPanel* ClientPanel() const { return fClient; }
  vcl::TPanel* StatusBar() const { return fStatus; }
  vcl::TMainMenu* SiteMenu() const { return fMenu; }
  IPtr<IZtValidateRequest> Request() const { return fRequest; }
  // Picks the selected record (nothing without one) / gives up.
  void Choose();
  void GiveUp();
  // The answer to CloseQuery (True).
  bool AllowClose = true;
  // The sizes the site asks for.
  Integer DefaultWidth = 520, DefaultHeight = 360, SmallWidth = 420, SmallHeight = 300;

  // --- IZtSite ---
  String GetCaption() override;
  void GetConstraints(Integer& minWidth, Integer& minHeight, Integer& maxWidth, Integer& maxHeight) override;
  IPtr<IZtSiteContainer> GetContainer() override { return fContainer; }
  Integer GetHelpContext() override { return 0; }
  void SetContainer(IZtSiteContainer* value) override;
  void EnumComponents(Integer type, const TZtEnumComponentsProc& proc) override;
  void AfterContainerLink() override { Record(u"AfterContainerLink"); }
  void BeforeContainerUnlink() override { Record(u"BeforeContainerUnlink"); }
  void Close() override;
  void InitRequest(IZtSiteRequest* request) override;
  void GetDefaultSize(Integer& width, Integer& height) override;
  void DestroyForm(bool onlyDestroy) override;
  void ApplySiteCommand(const String& siteCommand) override;
  void VerifyFormExists() override;
  void OpenDone() override { Record(u"OpenDone"); }

  // --- IZtWindowEvents ---
  void CloseQuery(bool& canClose) override;
  void Show() override { Record(u"Show"); }
  void Hide() override { Record(u"Hide"); }
  void Activate() override;
  void Deactivate() override { Record(u"Deactivate"); }
  void Resize() override {}
  void KeyPress(rtl::Char&) override {}
  // Enter picks, Escape gives up.
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyUp(Word&, vcl::TShiftState) override {}
  bool WantKeyEvents() override { return true; }
  void GotFocus() override {}
  void LostFocus() override {}
  bool DoNotConfirmWhenClose() override { return false; }
  bool IsShortCut(vcl::TMessage&) override { return false; }
  bool HandleExtendedShortCuts(vcl::TMessage&) override { return false; }

  // --- IZtRollSite ---
  bool GetDetailed() override { return fDetailed; }
  void SetDetailed(bool value) override;
  void SetRolled(bool value) override;
  void StartAsyncMode() override;
  void DisableCommand() override { Record(u"DisableCommand"); }
  bool GetAsyncMode() override { return fAsyncMode; }
  void StopDetailed() override;
  void GetDefaultSmallSize(Integer& width, Integer& height) override;
  void DetailedChanged() override { Record(u"DetailedChanged"); }

  // --- the rest ---
  TObject* GetForm() override { return reinterpret_cast<TObject*>(fForm); }
  String GetFormClassName() override { return u"THostRollSiteForm"; }
  TGUID GetCOMCLSID() override;
  IPtr<IZtContext> GetContext() override { return fContext; }
  void BeforeDocking() override { Record(u"BeforeDocking"); }
  void AfterDocking() override { Record(u"AfterDocking"); }

 private:
  void Record(StringView call);
  void MakeForm();
  void Fill();
  void Finish();
  // A double click picks the record under the mouse, nothing elsewhere.
  void ListMouseDown(TObject*, vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y);
  // Typed characters look the record up by the beginning of its text.
  void ListKeyPress(TObject*, rtl::Char& key);
  void ChooseClick(TObject*) { Choose(); }

  THost* fHost;
  IPtr<IZtRoll> fRoll;
  IPtr<IZtContext> fContext;
  IPtr<IZtSiteContainer> fContainer;
  IPtr<IZtValidateRequest> fRequest;
  std::vector<String> fCalls;
  std::vector<String> fIds;
  vcl::TForm* fForm = nullptr;
  vcl::TPanel* fClient = nullptr;
  vcl::TPanel* fStatus = nullptr;
  vcl::TListBox* fList = nullptr;
  vcl::TMainMenu* fMenu = nullptr;
  bool fDetailed = false;
  bool fAsyncMode = false;
  bool fRolled = true;
  // What was typed in the list so far and when the last letter came.
  String fTyped;
  Cardinal fTypedAt = 0;
};

}  // namespace zt::host
