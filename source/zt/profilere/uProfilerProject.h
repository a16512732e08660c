// `TZtProfilerProject`, the project extension that switches the profiler on:
// in the register phase it registers the profiler service in the top
// application context; in the initialise phase it registers the area
// helpers, creates the record store and hands it to the service, starts
// profiling at once when the command line holds "ProfilingAutoStart", and
// binds Ctrl+Shift+Alt+F12 to the profiling window. At shutdown it drops the
// shortcut and disposes the record store, whose temporary file is deleted.
//
// The module's project adds it as the last of its extensions. The shortcut
// arrives through `fAppEvents`, a listener of the platform's application
// events (VclAppEvnts.h): every key a focused control of the process offers
// to the application's shortcuts (its own forms' and the module's dialogs'
// alike) passes its OnShortCut, and the keys held are the window kernel's
// at that moment. The window it opens is the profiling window
// (fProfilingHandler).
//
// Used on the thread that drives the project's phases; the shortcut on the
// application's main thread.
#pragma once

#include <memory>
#include <vector>

#include "zt/profilere/iProfiler.h"
#include "zt/zrl/uProjectExtension.h"

namespace vcl {
class TApplicationEvents;
struct TMessage;
}  // namespace vcl

namespace zt {

inline constexpr char16_t SZtProfilingAutoStartSwitch[] = u"ProfilingAutoStart";

class TZtProfilerProject : public TZtProjectExtension {
 public:
  using inherited = TZtProjectExtension;

  // Virtual key codes the shortcut tests.
  static constexpr Integer VK_SHIFT = 0x10;
  static constexpr Integer VK_CONTROL = 0x11;
  static constexpr Integer VK_MENU = 0x12;
  static constexpr Integer VK_F12 = 0x7B;

  // Makes an idle extension: no service, no record store, no shortcut. The
  // module's project registers it (last) with its extensions and drives its
  // phases; until the initialise phase has run, every handle a caller gets
  // is a no-op, and afterwards handles are live but record only once
  // profiling has been started (the switch, or the profiling window).
  TZtProfilerProject();
  ~TZtProfilerProject() override;

  // Makes the record store, hands it to the service and starts profiling
  // when the command line asks for it, inside the project-log section
  // "InitStore".
  void InitStore(IZtProject* aProject, IZtProfilerACe* aProfilerACe);
  // Opens the profiling window when Ctrl is down, the key (the message's
  // WParam) is F12, and Shift and Alt are down, tested in this order;
  // `aHandled` is left as it is, so the key goes on to its own handling.
  void AppEventsShortCut(vcl::TMessage& aMsg, bool& aHandled);
  // The profiling window of the connected context's profiler service;
  // nothing when the context has none. Not connected: EProjectException.
  void ShowProfiler();

  // True when one of `aParams`, after a leading "--", "-" or "/", equals
  // `aName` ignoring case; parameters without such a prefix are skipped.
  static bool CmdLineHasOption(const std::vector<String>& aParams, StringView aName);
  // The process's command-line parameters after the program name.
  static std::vector<String> ProcessParams();

  IPtr<IZtProfilerDataStore> ProfilerDataStore() const { return fProfilerDataStore; }
  // The application-events listener (nil before the initialise phase and
  // after disposal).
  vcl::TApplicationEvents* AppEvents() const { return fAppEvents.get(); }

 protected:
  void DoDispose() override;
  // Registers a new profiler service in the top context.
  void DoRegisterAplicationContextExtensions(IZtProject* aProject,
                                             IZtApplicationContext* aTopContext) override;
  void DoInitializeAplicationContextExtensions(IZtProject* aProject,
                                               IZtApplicationContext* aContext) override;
  // The platform's key-state query: negative while the key is down.
  virtual SmallInt GetKeyState(Integer aVirtualKey);
  // The parameters the switch is looked for in: the process's.
  virtual std::vector<String> CommandLineParams();

 private:
  IPtr<IZtProfilerDataStore> fProfilerDataStore;
  std::unique_ptr<vcl::TApplicationEvents> fAppEvents;
};

}  // namespace zt
