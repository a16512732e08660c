// Shared helpers of the GUI-service tests: forms freed as their owners free
// them, services put into the top context for one test, client settings
// with chosen answers, fake screens, and forms written to a component
// stream and read back.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "platform/classes/ClassesFiler.h"
#include "platform/rtl/RtlClasses.h"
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

// An empty form named "Root", the root of a streaming test's form.
inline TOwned<vcl::TForm> NewStreamRoot() {
  auto form = Make<vcl::TForm>(nullptr);
  form->SetName(u"Root");
  return form;
}

// `root` written to a component stream and read into a new "Root" form.
inline TOwned<vcl::TForm> StreamedCopy(vcl::TForm* root) {
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, root);
  auto read = NewStreamRoot();
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, read.get());
  return read;
}

// Each of `parts` occurs in `text` (a form's text); a failure names the
// missing part and shows the text.
inline void ExpectTextHolds(const String& text, std::initializer_list<const char16_t*> parts) {
  for (const char16_t* part : parts)
    EXPECT_NE(text.find(part), String::npos) << rtl::StringToUtf8(part) << "\n" << rtl::StringToUtf8(text);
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
