// The headless back-end and the seams tests drive the window kernel with.
//
// Headless, windows live only in memory: nothing is shown, the screen is a
// fake one (by default one monitor of 1920 x 1080 pixels at 96 pixels per
// inch with a 40-pixel task bar at the bottom), and input comes from the
// functions of VclSimulatedInput.h, which queue it as a display would; it
// is dispatched when the message pump runs. A fake clock makes timers deterministic: they
// fire only when the clock has been advanced past them and the pump runs.
#pragma once

#include <atomic>

#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclSimulatedInput.h"

namespace vcl {

class THeadlessBackend : public TWindowBackend {
 public:
  THeadlessBackend();
  explicit THeadlessBackend(TScreenInfo screen);

  String Name() const override { return u"headless"; }
  TScreenInfo Screen() override { return fScreen; }
  // Windows get pixels (and so paint through the canvas) when asked to.
  bool WantsPixels() const override { return fPixels; }
  void SetWantsPixels(bool on) { fPixels = on; }

  void SetScreen(TScreenInfo screen);

 private:
  TScreenInfo fScreen;
  bool fPixels = false;
};

// One monitor of 1920 x 1080 at (0, 0), its work area without the bottom
// 40 pixels, 96 pixels per inch.
TScreenInfo DefaultHeadlessScreen();

// Makes the kernel headless with `screen` (a fresh back-end, so the
// windows that exist stay unshown). With `pixels`, windows keep their
// pixels, so that tests can look at what was painted.
void UseHeadlessBackend(TScreenInfo screen = DefaultHeadlessScreen(), bool pixels = false);

// The kernel's clock while the object lives: it starts at `start`
// milliseconds and moves only by `Advance`.
class TFakeClock {
 public:
  explicit TFakeClock(UInt64 start = 1000);
  ~TFakeClock();
  TFakeClock(const TFakeClock&) = delete;
  TFakeClock& operator=(const TFakeClock&) = delete;

  UInt64 Now() const { return fNow->load(); }
  void Advance(UInt64 ms) { fNow->fetch_add(ms); }
  void Set(UInt64 ms) { fNow->store(ms); }

 private:
  std::shared_ptr<std::atomic<UInt64>> fNow;
};

// Writes the pixels of a top-level window's surface (its menu bar and
// client area), as painted, to a PNG file; false when the window has no pixels (a back-end that does not
// ask for them, or nothing painted yet).
bool SaveWindowToPng(HWND top, StringView fileName);
// Writes what the display shows in `screenRect` (a screen shot: every
// window, stacked as the display stacks them) to a PNG file; false when
// the back-end cannot tell (headless).
bool SaveScreenToPng(const TRect& screenRect, StringView fileName);

}  // namespace vcl
