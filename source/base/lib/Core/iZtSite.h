// A host screen ("site"): an agenda form or the list of a roll, shown in a
// site container. The host implements the site (`IZtSite`, and with it
// `IZtWindowEvents`; a roll's site also `IZtRollSite`); the framework's
// site containers and roll service drive it. A container is the object
// that hosts one site at a time (`IZtSiteContainer`); a provider
// (`IZtSiteContainerProvider`) is the host's service that places a site
// into a container of the host's own choosing (docked in its main window).
//
// The host's services the roll service asks for are known by their GUIDs:
// the context's service look-up (`IZtContextServices`), the provider
// (`ZtSiteContainerProviderService`) and the dock slot (`IZtSiteDockSlot`,
// under `ZtSiteDockSlotService`) whose queue receives asynchronous answers.
#pragma once

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlSet.h"
#include "platform/vcl/VclMessages.h"

namespace vcl {
class TComponent;
class TMenuItem;
class TWinControl;
}  // namespace vcl

namespace zt {

using rtl::Integer;
using rtl::String;
using rtl::TGUID;
using rtl::Word;

struct IZtSite;
struct IZtSiteContainer;
struct IZtSiteContainerProvider;
struct IZtSiteRequest;

// What a container reports of itself (the module's containers report the
// first three).
enum TZtSiteContainerStatusItem : rtl::Byte { scActive, scVisible, scFocused, scPushed, scOverlaped };
using TZtSiteContainerStatus = rtl::TSet<TZtSiteContainerStatusItem, rtl::Byte>;

// The kinds of components a site hands its container.
inline constexpr Integer ZtSiteComponentMenu = 0;
inline constexpr Integer ZtSiteComponentClient = 1;
inline constexpr Integer ZtSiteComponentStatusBar = 2;
inline constexpr Integer ZtSiteComponentRollClient = 4;
// Asks a site for all of its components.
inline constexpr Integer ZtSiteComponentsAll = -1;

// Called by a site once per component it wants shown: the kind and the
// component.
using TZtEnumComponentsProc = rtl::TMethod<void(Integer, vcl::TComponent*)>;

struct IZtSite : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{380BE4E1-BC43-11D2-A712-006008A9D450}");
  virtual String GetCaption() = 0;
  // In and out: the container's size limits, which the site may change.
  virtual void GetConstraints(Integer& minWidth, Integer& minHeight, Integer& maxWidth, Integer& maxHeight) = 0;
  virtual rtl::IPtr<IZtSiteContainer> GetContainer() = 0;
  virtual Integer GetHelpContext() = 0;
  // The container the site is in from now on (nil: it leaves). A site may
  // answer a new container by calling its SetSite with itself.
  virtual void SetContainer(IZtSiteContainer* value) = 0;
  virtual void EnumComponents(Integer type, const TZtEnumComponentsProc& proc) = 0;
  virtual void AfterContainerLink() = 0;
  virtual void BeforeContainerUnlink() = 0;
  virtual void Close() = 0;
  virtual void InitRequest(IZtSiteRequest* request) = 0;
  virtual void GetDefaultSize(Integer& width, Integer& height) = 0;
  // Frees the site's form (`onlyDestroy`: without further questions).
  virtual void DestroyForm(bool onlyDestroy) = 0;
  virtual void ApplySiteCommand(const String& siteCommand) = 0;
  virtual void VerifyFormExists() = 0;
  virtual void OpenDone() = 0;
};

// The site's window events, forwarded by its container.
struct IZtWindowEvents : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{071B2D20-CB41-11D2-A712-006008A9D450}");
  virtual void CloseQuery(bool& canClose) = 0;
  virtual void Close() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void Resize() = 0;
  virtual void KeyPress(rtl::Char& key) = 0;
  virtual void KeyDown(Word& key, vcl::TShiftState shift) = 0;
  virtual void KeyUp(Word& key, vcl::TShiftState shift) = 0;
  virtual bool WantKeyEvents() = 0;
  virtual void GotFocus() = 0;
  virtual void LostFocus() = 0;
  virtual bool DoNotConfirmWhenClose() = 0;
  // A key message (WM_KEYDOWN or WM_SYSKEYDOWN); true when it was a
  // shortcut of the site.
  virtual bool IsShortCut(vcl::TMessage& msg) = 0;
  virtual bool HandleExtendedShortCuts(vcl::TMessage& msg) = 0;
};

// A site that shows a roll.
struct IZtRollSite : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{EA0A0820-D705-11D2-9915-00E0ED0111A9}");
  virtual bool GetDetailed() = 0;
  virtual void SetDetailed(bool value) = 0;
  virtual void SetRolled(bool value) = 0;
  virtual void StartAsyncMode() = 0;
  virtual void DisableCommand() = 0;
  virtual bool GetAsyncMode() = 0;
  virtual void StopDetailed() = 0;
  virtual void GetDefaultSmallSize(Integer& width, Integer& height) = 0;
  virtual void DetailedChanged() = 0;
};

// The class of a site's form, for the logs.
struct IZtSiteFormClass : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C3EDB8CA-AD29-4BA6-99E3-8615B53676A5}");
  virtual rtl::TObject* GetForm() = 0;
  virtual String GetFormClassName() = 0;
};

struct IZtSiteContainer : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{28B1CC20-C19E-11D2-A712-006008A9D450}");
  virtual vcl::TMenuItem* MenuItemByName(const String& name) = 0;
  virtual vcl::TWinControl* GetActiveControl() = 0;
  virtual void SetActiveControl(vcl::TWinControl* value) = 0;
  virtual TZtSiteContainerStatus GetStatus() = 0;
  virtual rtl::IPtr<IZtSiteContainerProvider> CreateProvider() = 0;
  virtual rtl::IPtr<IZtSite> GetSite() = 0;
  virtual void PostCloseSiteMessage() = 0;
  virtual void PostNotify(Integer code) = 0;
  virtual void MakeVisible() = 0;
  virtual void SetSite(IZtSite* value) = 0;
  virtual void UpdateContainer() = 0;
  virtual bool GetFrozen() = 0;
  virtual void Freeze(const String& userCaption, const rtl::TNotifyEvent& userEvent) = 0;
  virtual void UnFreeze() = 0;
};

// Places a site into a container the provider chooses (`PushSite`) or
// into its other, pinned slot (`PinSite`).
struct IZtSiteContainerProvider : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C1498FA0-E835-11D2-A0FB-006008ABDC8E}");
  virtual void PushSite(IZtSite* site) = 0;
  virtual void PinSite(IZtSite* site) = 0;
};

// The context's look-up of the host's services by service ID (nil when the
// host has none).
struct IZtContextServices : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CFEBCB58-8F27-4E41-B6A6-E5D5789E5C2F}");
  virtual rtl::IPtr<rtl::IInterface> GetService(const TGUID& serviceID) = 0;
};

inline constexpr TGUID ZtSiteContainerProviderService = TGUID::Parse("{C01BD842-03C4-11D3-A0FC-006008ABDC8E}");
inline constexpr TGUID ZtSiteDockSlotService = TGUID::Parse("{C01BD841-03C4-11D3-A0FC-006008ABDC8E}");

// The host's dock slot: the queue under which the answers of docked sites
// are delivered (SiteRequestMessenger()->Proceed with that ID).
struct IZtSiteDockSlot : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C01BD840-03C4-11D3-A0FC-006008ABDC8E}");
  virtual TGUID GetRequestQueueID() = 0;
};

// Told by the roll service around docking a site (asked of the site).
struct IZtSiteDockingNotification : virtual rtl::IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8368548F-C1A9-4632-A947-6001FB150FA1}");
  virtual void BeforeDocking() = 0;
  virtual void AfterDocking() = 0;
};

}  // namespace zt
