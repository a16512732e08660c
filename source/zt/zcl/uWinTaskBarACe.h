// The task-bar progress service.
//
// The service drives a task-bar list object through `IZtTaskbarList3`, the
// operations of the operating system's task-bar list. Linux desktops have
// no such object, so the object the service makes is a stand-in that
// answers like one and records every call (window, operation and its
// values; the progress flags 0, 1, 2, 4, 8 as numbers), for the code and
// tests that look at what the application told its task bar. A process
// may replace the object (`ZtSetTaskbarListFactory`); one whose `HrInit`
// fails, or a factory that raises or gives none, leaves the service without
// an object: every operation then reports False or does nothing.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "zt/zcl/iWinTaskBarACe.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

// The task-bar list flags of the progress states.
inline constexpr Cardinal TBPF_NOPROGRESS = 0;
inline constexpr Cardinal TBPF_INDETERMINATE = 1;
inline constexpr Cardinal TBPF_NORMAL = 2;
inline constexpr Cardinal TBPF_ERROR = 4;
inline constexpr Cardinal TBPF_PAUSED = 8;

// The operations of the task-bar list the service calls; each answers an
// HRESULT (S_OK = 0 on success).
struct IZtTaskbarList3 : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}");
  virtual HResult HrInit() = 0;
  virtual HResult AddTab(NativeUInt window) = 0;
  virtual HResult DeleteTab(NativeUInt window) = 0;
  virtual HResult SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) = 0;
  virtual HResult SetProgressState(NativeUInt window, Cardinal flags) = 0;
  virtual HResult RegisterTab(NativeUInt tab, NativeUInt mainWindow) = 0;
  virtual HResult UnregisterTab(NativeUInt tab) = 0;
};

// One call the stand-in took.
struct TZtTaskbarCall {
  String Operation;  // "SetProgressState", "SetProgressValue", "AddTab", ...
  NativeUInt Window = 0;
  UInt64 Value1 = 0;  // the flags; the completed part; the main window
  UInt64 Value2 = 0;  // the total
  friend bool operator==(const TZtTaskbarCall&, const TZtTaskbarCall&) = default;
};

// The stand-in: answers S_OK (HrInit: what it was made with) and keeps the
// last 1000 calls.
class TZtRecordingTaskbarList : public TZRLInterfacedObject, public virtual IZtTaskbarList3 {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtTaskbarList3)
  explicit TZtRecordingTaskbarList(HResult initResult = S_OK) : fInitResult(initResult) {}

  HResult HrInit() override { return fInitResult; }
  HResult AddTab(NativeUInt window) override;
  HResult DeleteTab(NativeUInt window) override;
  HResult SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) override;
  HResult SetProgressState(NativeUInt window, Cardinal flags) override;
  HResult RegisterTab(NativeUInt tab, NativeUInt mainWindow) override;
  HResult UnregisterTab(NativeUInt tab) override;

  std::vector<TZtTaskbarCall> Calls() const;
  void ClearCalls();

 private:
  HResult Record(StringView operation, NativeUInt window, UInt64 v1, UInt64 v2);
  HResult fInitResult;
  mutable std::mutex fLock;
  std::vector<TZtTaskbarCall> fCalls;
};

// Makes the task-bar list object of new services (nil: the recording
// stand-in). Returns the factory it replaces.
using TZtTaskbarListFactory = std::function<IPtr<IZtTaskbarList3>()>;
TZtTaskbarListFactory ZtSetTaskbarListFactory(TZtTaskbarListFactory factory);

// The task-bar flag of a progress state (0, 1, 2, 4, 8).
Cardinal ZtTaskBarProgressFlag(TZtTaskBarProgressState state);

class TZtWinTaskBarACe : public TZtApplicationContextExtension, public virtual IZtWinTaskBarACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtWinTaskBarACe)

  bool SetProgressState(NativeUInt window, TZtTaskBarProgressState state) override;
  // The application's task-bar window first, then every visible form with
  // a window (forms only on the main thread); results are dropped.
  void SetProgressStateAll(TZtTaskBarProgressState state) override;
  bool SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) override;
  void SetProgressValueAll(UInt64 completed, UInt64 total) override;
  bool AddTab(NativeUInt window) override;
  bool DeleteTab(NativeUInt window) override;
  bool RegisterTab(NativeUInt tab, NativeUInt mainWindow) override;
  bool UnregisterTab(NativeUInt tab) override;

  // The object obtained at initialisation (nil when none).
  IPtr<IZtTaskbarList3> TaskBarList() const { return fTaskBarList3; }

 protected:
  void DoInitialize() override;
  void DoFinalize() override;
  // The object when its HrInit succeeds; nil otherwise and on any error.
  virtual IPtr<IZtTaskbarList3> CreateTaskBarList();
  virtual IPtr<IZtTaskbarList3> CreateTaskBarListInstance();

 private:
  // The windows the "All" operations reach, in their order.
  std::vector<NativeUInt> AllWindows();
  IPtr<IZtTaskbarList3> fTaskBarList3;
};

}  // namespace zt
