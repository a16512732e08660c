// The profiling window `TZtProfilingForm`, as far as this system has it so
// far: the profiler service creates it once, connects it to its context,
// initialises it and shows it. There is no window layer yet, so the form
// draws nothing: it takes the service's control interface from the context
// and remembers that it was shown. The window's commands, pages and profile
// files come with the window layer.
#pragma once

#include "platform/rtl/RtlObject.h"
#include "zt/profilere/iProfiler.h"

namespace zt {

class TZtProfilingForm : public TObject {
 public:
  // `aOwner` is the component that frees the form (none here: the service
  // owns it).
  explicit TZtProfilingForm(TObject* aOwner) : fOwner(aOwner) {}

  void ConnectToAppContext(IZtApplicationContext* aContext) { fAppContext = aContext; }
  // Takes the profiler service's IZtProfilingHandler from the connected
  // context; a context without the service raises EIntfCastError /
  // EApplicationContext.
  void Initialize();
  // Shows the form (non-modal); showing it again brings it back.
  void Show();

  bool Visible() const { return fVisible; }
  Integer ShowCount() const { return fShowCount; }
  TObject* Owner() const { return fOwner; }
  IPtr<IZtProfilingHandler> ProfilerHandler() const { return fProfilerHandler; }

 private:
  TObject* fOwner;
  IPtr<IZtApplicationContext> fAppContext;
  IPtr<IZtProfilingHandler> fProfilerHandler;
  bool fVisible = false;
  Integer fShowCount = 0;
};

}  // namespace zt
