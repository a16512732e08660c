// The host stand-in's main window with its dock: the host's site-container
// provider and dock slot, which the user's context hands out as services
// once a test (or the host tool) opens the dock. A site pushed to the
// provider is shown in a site container form docked into the window's
// main slot; a pinned site goes into the other slot at the right. Answers
// of docked sites are delivered under the dock's queue
// (`HostSiteDockQueue`, the site-request messenger).
#pragma once

#include <vector>

#include "base/lib/Core/iZtSite.h"
#include "zt/zrl/uZtObjects.h"

namespace vcl {
class TForm;
class TPanel;
}  // namespace vcl

namespace zt {
class TSiteContainerForm;
}

namespace zt::host {

inline constexpr TGUID HostSiteDockQueue = TGUID::Parse("{6B1A2E7C-3D94-4F0B-8C5E-2A7D9F41C3B8}");

class THostSiteDock : public TZtInterfacedObject,
                      public virtual IZtSiteContainerProvider,
                      public virtual IZtSiteDockSlot {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtSiteContainerProvider, IZtSiteDockSlot)
  // The main window, not shown yet.
  THostSiteDock();
  // Frees the window with the docked forms.
  ~THostSiteDock() override;

  vcl::TForm* MainWindow() const { return fWindow; }
  vcl::TPanel* MainSlot() const { return fMainSlot; }
  vcl::TPanel* PinnedSlot() const { return fPinnedSlot; }
  // The forms docked so far, oldest first (freed with the window).
  const std::vector<TSiteContainerForm*>& Docked() const { return fDocked; }

  void PushSite(IZtSite* site) override;
  void PinSite(IZtSite* site) override;
  TGUID GetRequestQueueID() override { return HostSiteDockQueue; }

 private:
  void Dock(IZtSite* site, vcl::TPanel* slot);

  vcl::TForm* fWindow = nullptr;
  vcl::TPanel* fMainSlot = nullptr;
  vcl::TPanel* fPinnedSlot = nullptr;
  std::vector<TSiteContainerForm*> fDocked;
};

}  // namespace zt::host
