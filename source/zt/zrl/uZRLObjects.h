// The run-time library's reference-counted base classes.
//
// `TZRLInterfacedObject` guards its last release: the thread whose release
// brings the count to 0 destroys the object, and a release that reaches the
// object while it is being destroyed (a back reference dropped by its own
// destructor) returns 0 and does nothing, whichever threads dropped the last
// references; a failing destruction is traced to the debugger output and
// raised again. An instance may also be freed
// directly by its owner while references remain; those must not be used
// afterwards. `TZRLInterfacedObject2` adds the application-context connection
// and disposal; `TZRLCOMObject` gives COM server objects the same guard.
#pragma once

#include <atomic>

#include "platform/rtl/RtlShortString.h"
#include "platform/winapi/WinComObj.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLObjects.h"

namespace zt {

class TZRLInterfacedObject : public TInterfacedObject {
 public:
  using inherited = TInterfacedObject;
  Integer _Release() override;

  // "<class name> (<address>)", the address as 16 upper-case hex digits.
  virtual String GetDescription() const;
  virtual bool IsTracked() const { return true; }
  bool Destroying() const { return fDestroying.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> fDestroying{false};
};

class TZRLInterfacedObject2 : public TZRLInterfacedObject,
                              public virtual IZtAppContext2,
                              public virtual IZtAppContext,
                              public virtual IZtDisposable {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtAppContext2, IZtAppContext, IZtDisposable)
  // Destruction disposes first (so DisposeResources runs once more).
  void BeforeDestruction() override;

  // Stores the context (releasing an earlier one), then AfterConnectToAppContext.
  void ConnectToAppContext(IZtApplicationContext* context) override;
  IPtr<IZtApplicationContext> GetAppContext() override { return fAppContext; }
  // DisposeResources, then the context is dropped; may run more than once.
  void Dispose() override;

 protected:
  virtual void DisposeResources() {}
  virtual void AfterConnectToAppContext() {}

 private:
  IPtr<IZtApplicationContext> fAppContext;
};

class TZRLCOMObject : public winapi::TComObject {
 public:
  using inherited = winapi::TComObject;
  using inherited::inherited;
  Integer ObjRelease() override;
  virtual String GetDescription() const;
  virtual bool IsTracked() const { return true; }
  // True only for the exact class name: same length byte, same bytes.
  bool FastClassNameIs(const ShortString* className) const;

 private:
  std::atomic<bool> fDestroying{false};
};

// "Error in %s.ObjRelease()\r\n%s" to the debugger output.
void ZtTraceReleaseError(const String& className, const String& message);

}  // namespace zt
