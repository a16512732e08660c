// Shared helpers of the GUI-service tests: forms freed as their owners free
// them, services put into the top context for one test, client settings
// with chosen answers, and fake screens.
#pragma once

#include <memory>

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uZantorClientACe.h"

namespace zcltest {

using namespace zt;

struct TFreeControl {
  void operator()(TObject* o) const { rtl::FreeObject(o); }
};
template <class C>
using TOwned = std::unique_ptr<C, TFreeControl>;

template <class C, class... A>
TOwned<C> Make(A&&... args) {
  return TOwned<C>(rtl::NewObject<C>(std::forward<A>(args)...));
}

// A service registered in the top context while the object lives.
class TTopService {
 public:
  TTopService(const TGUID& iid, IInterface* service) : fIID(iid) {
    Internals()->RegisterExtension(iid, service);
  }
  ~TTopService() { Internals()->UnregisterExtension(fIID, true); }
  TTopService(const TTopService&) = delete;
  TTopService& operator=(const TTopService&) = delete;

 private:
  static IPtr<IZtApplicationContextInternals> Internals() {
    return IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  }
  TGUID fIID;
};

// Client settings whose veil and scaling switches the test chooses.
class TChosenClientSettings : public TZtZantorClientACE {
 public:
  TChosenClientSettings(bool veil, bool scaleUI) : fVeil(veil), fScaleUI(scaleUI) {}
  bool GetModalDialogVeil() override { return fVeil; }
  bool GetScaleUI() override { return fScaleUI; }

 private:
  bool fVeil, fScaleUI;
};

inline IPtr<IInterface> ChosenClientSettings(bool veil, bool scaleUI) {
  return IPtr<IInterface>(static_cast<IZtZantorClientACe*>(rtl::NewObject<TChosenClientSettings>(veil, scaleUI)));
}

// One monitor of 1920 x 1080 (task bar at the bottom) at `ppi`.
inline vcl::TScreenInfo OneMonitor(Integer ppi = 96) {
  vcl::TScreenInfo screen = vcl::DefaultHeadlessScreen();
  screen.PixelsPerInch = ppi;
  return screen;
}

// Two monitors side by side: the primary 1920 x 1080 with a 40-pixel task
// bar at the bottom, the second 1280 x 1024 at its right with a 60-pixel
// task bar at its left.
inline vcl::TScreenInfo TwoMonitors() {
  vcl::TScreenInfo screen;
  vcl::TScreenMonitor first;
  first.Bounds = TRect(0, 0, 1920, 1080);
  first.WorkArea = TRect(0, 0, 1920, 1040);
  first.Primary = true;
  vcl::TScreenMonitor second;
  second.Bounds = TRect(1920, 0, 3200, 1024);
  second.WorkArea = TRect(1980, 0, 3200, 1024);
  screen.Monitors = {first, second};
  return screen;
}

}  // namespace zcltest
