/*
 * Builds a host window with two slots, a main one and a pinned one on the right, and shows each
 * site in a borderless container form that fills its slot. PushSite and PinSite differ only in the
 * slot they pass to Dock. The window owns the panels and forms; fDocked only points to them.
 */
#include "host/HostSiteDock.h"

#include "base/lib/cmpl/uZtFormSiteContainer.h"
#include "platform/vcl/VclExtCtrls.h"

namespace zt::host {

THostSiteDock::THostSiteDock() {
  // Has no owner, so the destructor must free it.
  fWindow = NewObject<vcl::TForm>(nullptr);
  fWindow->SetName(u"HostMainWindow");
  fWindow->SetCaption(u"Hostiteľ");
  fWindow->SetBounds(40, 40, 760, 480);
  fPinnedSlot = new vcl::TPanel(fWindow);
  fPinnedSlot->SetName(u"pnPinnedSlot");
  fPinnedSlot->SetCaption(u"");
  fPinnedSlot->SetParent(fWindow);
  fPinnedSlot->SetAlign(vcl::alRight);
  fPinnedSlot->SetWidth(240);
  fMainSlot = new vcl::TPanel(fWindow);
  fMainSlot->SetName(u"pnMainSlot");
  fMainSlot->SetCaption(u"");
  fMainSlot->SetParent(fWindow);
  fMainSlot->SetAlign(vcl::alClient);
}

// The pointers are cleared first, so nothing running during the teardown finds them. Freeing the
// window frees what it owns.
THostSiteDock::~THostSiteDock() {
  vcl::TForm* window = fWindow;
  fWindow = nullptr;
  fDocked.clear();
  rtl::FreeObject(window);
}

void THostSiteDock::PushSite(IZtSite* site) { Dock(site, fMainSlot); }
void THostSiteDock::PinSite(IZtSite* site) { Dock(site, fPinnedSlot); }

void THostSiteDock::Dock(IZtSite* site, vcl::TPanel* slot) {
  // One site per slot: the one docked there before goes.
  for (auto it = fDocked.begin(); it != fDocked.end();)
    if ((*it)->Parent() == slot) {
      TSiteContainerForm* old = *it;
      // Removed from the list before it is freed, so the list does not hold a dead form.
      it = fDocked.erase(it);
      rtl::FreeObject(old);
    } else {
      ++it;
    }
  auto* form = NewObject<TSiteContainerForm>(fWindow);
  form->SetBorderStyle(vcl::bsNone);
  form->SetParent(slot);
  form->SetAlign(vcl::alClient);
  fDocked.push_back(form);
  form->InitSite(site, u"");
  form->Show();
}

}  // namespace zt::host
