/*
 * Hosts a site inside a form. The container pins the site's menu, client control and status bar
 * into the form's own parts, and the form passes its show, hide, close and key events to the site
 * through the container. Linking a site connects the two and loads the form's stored properties;
 * unlinking saves them and closes the form unless it is already closing. The container is
 * reference counted and can outlive the form, so the form detaches it before it goes, and
 * `fClosing` keeps the two closing paths from calling each other in a circle.
 */
#include "base/lib/cmpl/uZtFormSiteContainer.h"

#include "base/lib/Core/iContextualObject.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uCtlFunc.h"
#include "base/lib/cmpl/uZtContainerPins.h"
#include "base/lib/cmpl/uZtMainMenu.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace zt {

// --- the container -------------------------------------------------------------------------

TZtFormSiteContainer::TZtFormSiteContainer(TSiteContainerForm* form)
    : fForm(form),
      fMenu(new TZtMenuContainerPin(form->mnuMenu)),
      fPanel(new TZtControlContainerPin(form->pnPanel)),
      fStatusbar(new TZtControlContainerPin(form->pnStatusbar)) {
  SetPins({fMenu, fPanel, fStatusbar});
}

// SetSite is called here and not left to the base destructor, where virtual calls would no longer
// reach this class's overrides. An exception leaving a destructor would end the program, so it is
// swallowed.
TZtFormSiteContainer::~TZtFormSiteContainer() {
  // The site leaves while the pins and the form's parts still exist.
  try {
    SetSite(nullptr);
  } catch (...) {
  }
}

// Called by the form when it lets go of this container. The pins refer to the form's parts and go
// first; afterwards the methods find `fForm` null and leave the form alone.
void TZtFormSiteContainer::DetachForm() {
  ClearPins();
  fMenu = nullptr;
  fPanel = nullptr;
  fStatusbar = nullptr;
  fForm = nullptr;
}

// A component of the wrong class becomes null in the cast, so the pin is given null as it is for a
// null component. Unknown types are ignored.
void TZtFormSiteContainer::PinComponent(Integer type, vcl::TComponent* component) {
  if (!fForm) return;
  switch (type) {
    case ZtSiteComponentMenu: fMenu->SetMenu(dynamic_cast<vcl::TMenu*>(component)); break;
    case ZtSiteComponentClient: fPanel->SetControl(dynamic_cast<vcl::TControl*>(component)); break;
    case ZtSiteComponentStatusBar: fStatusbar->SetControl(dynamic_cast<vcl::TControl*>(component)); break;
    default: break;
  }
}

// The base links first, because ConnectContainer loads properties under a key made from the site's
// class id and so needs the site in place.
void TZtFormSiteContainer::LinkSite() {
  TZtCustomSiteContainer::LinkSite();
  if (fForm) fForm->ConnectContainer(this);
}

// The reverse order of LinkSite: the form saves its properties through this container before the
// base undoes the link.
void TZtFormSiteContainer::UnlinkSite() {
  if (fForm) fForm->DisconnectContainer(this);
  TZtCustomSiteContainer::UnlinkSite();
}

// The status panel takes the height of the pinned status bar, or shrinks to 0 when the container
// is hidden or has none, so that no empty strip stays at the bottom.
void TZtFormSiteContainer::BeginVisibilityChange() {
  if (!fForm) return;
  if (Visible() && fStatusbar->Control())
    fForm->pnStatusbar->SetHeight(fStatusbar->Control()->Height());
  else
    fForm->pnStatusbar->SetHeight(0);
}

vcl::TWinControl* TZtFormSiteContainer::GetHostActiveControl() { return fForm ? fForm->ActiveControl() : nullptr; }

vcl::TControl* TZtFormSiteContainer::FindHostControl(const String& name, vcl::TPersistentClass cls) {
  return fForm ? ZtFindChildControl(fForm, name, cls) : nullptr;
}

// The site's own menu is searched first while it is not merged, then the form's menu; null when
// neither has the item.
vcl::TMenuItem* TZtFormSiteContainer::MenuItemByName(const String& name) {
  vcl::TMenuItem* item = nullptr;
  // A visible container's menu is merged into the form's.
  if (!Visible() && fMenu && fMenu->Menu()) item = ZtSearchMenuItem(name, fMenu->Menu()->Items());
  if (!item && fForm) item = ZtSearchMenuItem(name, fForm->mnuMenu->Items());
  return item;
}

void TZtFormSiteContainer::PostCloseSiteMessage() { PostNotify(ZtSiteNotifyClose); }

// Posted, not sent: the form handles the code in WndProc from the message loop, after the caller
// has returned, so a site can ask for its own closing from inside one of its methods. Without a
// form the request is dropped.
void TZtFormSiteContainer::PostNotify(Integer code) {
  if (fForm) vcl::PostMessage(fForm->Handle(), ZtWinMsgSiteNotify, vcl::WPARAM(code), 0);
}

void TZtFormSiteContainer::UpdateContainer() {
  if (fForm && GetSite()) fForm->SetHelpContext(GetSite()->GetHelpContext());
}

// Disables the dock host and both panels, remembering how each stood, so that UnFreeze does not
// enable one that was disabled before. A second freeze would overwrite those remembered states
// with false, hence the error.
void TZtFormSiteContainer::Freeze(const String&, const rtl::TNotifyEvent&) {
  if (fFrozen)
    throw ZtError::Create(ZtSiteContainerAlreadyFrozenCode, SZtSiteContainerAlreadyFrozen, esSerious);
  // Set before the form is tested, so a detached container counts as frozen too.
  fFrozen = true;
  if (!fForm) return;
  // The control the form is docked in stands for its dock host.
  if (vcl::TWinControl* dock = fForm->Parent()) {
    fFormHostDockSiteEnabled = dock->Enabled();
    dock->SetEnabled(false);
  }
  fPanelHostControlEnabled = fForm->pnPanel->Enabled();
  fForm->pnPanel->SetEnabled(false);
  fStatusbarHostControlEnabled = fForm->pnStatusbar->Enabled();
  fForm->pnStatusbar->SetEnabled(false);
}

void TZtFormSiteContainer::UnFreeze() {
  if (fForm) {
    if (vcl::TWinControl* dock = fForm->Parent()) dock->SetEnabled(fFormHostDockSiteEnabled);
    fForm->pnPanel->SetEnabled(fPanelHostControlEnabled);
    fForm->pnStatusbar->SetEnabled(fStatusbarHostControlEnabled);
  }
  fFrozen = false;
}

// --- the form ------------------------------------------------------------------------------

TSiteContainerForm::TSiteContainerForm(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetCaption(u"SiteContainerForm");
  SetClientWidth(366);
  SetClientHeight(309);
  // The form sees keys before the focused control does, which the key handlers below need in order
  // to pass them to the site.
  SetKeyPreview(true);
  Font()->SetName(u"MS Shell Dlg 2");
  // A negative height measures the characters without the internal leading: 11 pixels are about 8
  // points at 96 dpi.
  Font()->SetHeight(-11);
  mnuMenu = new TZtMainMenu(this);
  mnuMenu->SetName(u"mnuMenu");
  SetMenu(mnuMenu);
  pnPanel = new TZtPanel(this);
  pnPanel->SetName(u"pnPanel");
  pnPanel->SetCaption(u"");
  pnPanel->SetBevelOuter(vcl::bvNone);
  pnPanel->SetParent(this);
  pnPanel->SetAlign(vcl::alClient);
  pnPanel->SetTabOrder(0);
  pnStatusbar = new TZtPanel(this);
  pnStatusbar->SetName(u"pnStatusbar");
  pnStatusbar->SetCaption(u"");
  pnStatusbar->SetBevelOuter(vcl::bvNone);
  pnStatusbar->SetParent(this);
  pnStatusbar->SetAlign(vcl::alBottom);
  // Only a starting height; BeginVisibilityChange replaces it.
  pnStatusbar->SetHeight(19);
  pnStatusbar->SetTabOrder(1);
  OnCreate = rtl::MethodOf<&TSiteContainerForm::FormCreate>(this);
  OnShow = rtl::MethodOf<&TSiteContainerForm::FormShow>(this);
  OnHide = rtl::MethodOf<&TSiteContainerForm::FormHide>(this);
  OnCloseQuery = rtl::MethodOf<&TSiteContainerForm::FormCloseQuery>(this);
  OnKeyPress = rtl::MethodOf<&TSiteContainerForm::FormKeyPress>(this);
  OnKeyDown = rtl::MethodOf<&TSiteContainerForm::FormKeyDown>(this);
  OnKeyUp = rtl::MethodOf<&TSiteContainerForm::FormKeyUp>(this);
  OnShortCut = rtl::MethodOf<&TSiteContainerForm::FormShortCut>(this);
}

void TSiteContainerForm::BeforeDestruction() {
  // The site closes while the form still stands; a site that stays (it
  // refused, or it outlives the form in a roll) is unlinked now, so that the
  // container never reaches back into a freed form.
  if (TZtFormSiteContainer* container = fContainer) {
    // Closing the site can clear `fContainer` through DisconnectContainer and drop other
    // references, so the local pointer is used and this reference keeps the object alive to the
    // end of the block.
    IPtr<IZtSiteContainer> hold(static_cast<IZtSiteContainer*>(container));
    try {
      container->CloseSite();
    } catch (...) {
    }
    // Keeps DisconnectContainer, reached by the unlinking below, from calling Close on a form that
    // is being destroyed.
    fClosing = true;
    try {
      container->SetSite(nullptr);
    } catch (...) {
    }
  }
  // Goes through the hold because `fContainer` is already null when the site has left earlier,
  // while the container itself still points to this form.
  if (auto* own = dynamic_cast<TZtFormSiteContainer*>(fContainerHold.get())) own->DetachForm();
  fContainer = nullptr;
  fContainerHold = nullptr;
  vcl::TForm::BeforeDestruction();
}

// The pointer is set first, since LoadProperties finds the site and its cache through it.
void TSiteContainerForm::ConnectContainer(TZtFormSiteContainer* container) {
  fContainer = container;
  LoadProperties();
}

// Saving comes first because it needs `fContainer`. A site that leaves by itself takes the form
// with it; when the form's own closing caused the unlinking, `fClosing` stops a second Close.
void TSiteContainerForm::DisconnectContainer(TZtFormSiteContainer*) {
  SaveProperties();
  fContainer = nullptr;
  if (!fClosing && !ComponentState().Contains(vcl::csDestroying)) Close();
}

// Null as soon as a link is missing: container, site, contextual interface or context. Loading and
// saving then skip the cache.
IPtr<IZtCompanyCache> TSiteContainerForm::SiteCompanyCache() {
  if (!fContainer || !fContainer->GetSite()) return nullptr;
  IPtr<IZtContextualObject> contextual;
  if (!Supports(fContainer->GetSite().get(), contextual)) return nullptr;
  IPtr<IZtContext> context = contextual->GetContext();
  return context ? context->GetCompanyCache() : nullptr;
}

// Gives each site class its own key below the root. It needs a container with a site; both callers
// make sure of that by getting a cache from SiteCompanyCache first.
String TSiteContainerForm::GetPropertiesKey() {
  const TGUID cls = IntfCast<IZtCOMObject>(IPtr<IInterface>(fContainer->GetSite().get()))->GetCOMCLSID();
  return GetPropertiesRoot() + u"\\" + ZRLGuid::Pack(cls);
}

// PropertiesLoaded runs even without a cache, then with empty parameters, so it has to cope with
// missing values.
void TSiteContainerForm::LoadProperties() {
  TZtParameters params;
  if (IPtr<IZtCompanyCache> cache = SiteCompanyCache()) cache->LoadProperties(GetPropertiesKey(), &params);
  PropertiesLoaded(&params);
}

void TSiteContainerForm::SaveProperties() {
  TZtParameters params;
  SavingProperties(&params);
  if (fContainer)
    if (IPtr<IZtCompanyCache> cache = SiteCompanyCache()) cache->SaveProperties(GetPropertiesKey(), &params);
}

IPtr<IZtSiteContainer> TSiteContainerForm::CreateContainer() {
  return IPtr<IZtSiteContainer>(NewObject<TZtFormSiteContainer>(this));
}

void TSiteContainerForm::InitSite(IZtSite* site, const String& siteCommand) {
  if (fContainer) fContainer->SetSite(nullptr);
  IPtr<IZtSiteContainer> container = CreateContainer();
  // The form keeps its container alive while it exists.
  if (auto* previous = dynamic_cast<TZtFormSiteContainer*>(fContainerHold.get()); previous && previous != fContainer)
    previous->DetachForm();
  // Stored before the site is given the container, so that a reference of the form's own exists
  // during the linking.
  fContainerHold = container;
  site->SetContainer(container.get());
  // Only kept here; FormShow applies it each time the form is shown.
  fSiteCommand = siteCommand;
}

// Null while the container is frozen, which is how the key and shortcut handlers ignore input
// during a freeze.
IPtr<IZtWindowEvents> TSiteContainerForm::ActiveSiteEvents() {
  if (!fContainer || !fContainer->GetSite() || fContainer->GetFrozen()) return nullptr;
  return IntfCast<IZtWindowEvents>(IPtr<IInterface>(fContainer->GetSite().get()));
}

// The container becomes visible before the command is applied. The command may close the site and
// clear `fContainer`, so the reference keeps the container alive and the pointer is tested again
// before focusing.
void TSiteContainerForm::FormShow(TObject*) {
  if (!fContainer) return;
  IPtr<IZtSiteContainer> hold(static_cast<IZtSiteContainer*>(fContainer));
  fContainer->SetVisible(true);
  if (IPtr<IZtSite> site = fContainer->GetSite()) {
    site->ApplySiteCommand(fSiteCommand);
    site->OpenDone();
  }
  if (fContainer) fContainer->SetFocused(true);
}

// Undoes FormShow in reverse, focus before visibility. A frozen container keeps both states.
void TSiteContainerForm::FormHide(TObject*) {
  if (!fContainer || fContainer->GetFrozen()) return;
  fContainer->SetFocused(false);
  fContainer->SetVisible(false);
}

// A nested query returns at once and leaves `canClose` as it came, as does a form without a
// container. Otherwise the site decides, and is closed here when it agrees.
void TSiteContainerForm::FormCloseQuery(TObject*, bool& canClose) {
  if (fClosing) return;
  fClosing = true;
  // Clears the flag on every way out, an exception from the site included; left set, it would make
  // later queries skip the site.
  struct TEndClosing {
    bool& Flag;
    ~TEndClosing() { Flag = false; }
  } end{fClosing};
  if (!fContainer) return;
  IPtr<IZtSiteContainer> hold(static_cast<IZtSiteContainer*>(fContainer));
  canClose = fContainer->CanCloseSiteNow();
  if (canClose) fContainer->CloseSite();
}

void TSiteContainerForm::FormKeyPress(TObject*, rtl::Char& key) {
  if (IPtr<IZtWindowEvents> events = ActiveSiteEvents()) events->KeyPress(key);
}

void TSiteContainerForm::FormKeyDown(TObject*, Word& key, vcl::TShiftState shift) {
  if (IPtr<IZtWindowEvents> events = ActiveSiteEvents()) events->KeyDown(key, shift);
}

// The main form's handler runs first and shares `key` by reference, so the site sees any change it
// makes. Without the test against `this`, a main form of this class would call its own handler
// endlessly.
void TSiteContainerForm::FormKeyUp(TObject* sender, Word& key, vcl::TShiftState shift) {
  vcl::TForm* mainForm = vcl::Application ? vcl::Application->MainForm() : nullptr;
  if (mainForm && mainForm != this && mainForm->OnKeyUp && !(fContainer && fContainer->GetFrozen()))
    mainForm->OnKeyUp(sender, key, shift);
  if (IPtr<IZtWindowEvents> events = ActiveSiteEvents()) events->KeyUp(key, shift);
}

// `handled` keeps its incoming value when no site is active.
void TSiteContainerForm::FormShortCut(vcl::TMessage& msg, bool& handled) {
  if (IPtr<IZtWindowEvents> events = ActiveSiteEvents()) handled = events->IsShortCut(msg);
}

void TSiteContainerForm::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case ZtWinMsgRedrawAll:
      // Invalidates the frame and all child windows but does not paint at once; the painting comes
      // with the later paint messages.
      vcl::RedrawWindow(Handle(), nullptr,
                        vcl::RDW_FRAME | vcl::RDW_ALLCHILDREN | vcl::RDW_NOINTERNALPAINT | vcl::RDW_ERASE |
                            vcl::RDW_INVALIDATE);
      message.Result = 0;
      return;
    case ZtWinMsgSiteNotify:
      // Other notify codes are swallowed without effect.
      if (Integer(message.WParam) == ZtSiteNotifyClose) Close();
      message.Result = 0;
      return;
    case vcl::WM_HELP:
      // A help request ends here while frozen, so the inherited handling does not open help.
      if (fContainer && fContainer->GetFrozen()) {
        message.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  vcl::TForm::WndProc(message);
}

}  // namespace zt
