// The task-bar progress service. Linux desktops offer no task-bar list
// object the service could drive, so it always works without one: every
// operation reports False (or does nothing), as it does on a machine where
// the object cannot be created.
#pragma once

#include "zt/zrl/uAppContext.h"

namespace zt {

enum TZtTaskBarProgressState : Byte { tbpsNone, tbpsIndeterminate, tbpsNormal, tbpsError, tbpsPaused };

struct IZtWinTaskBarACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{DD1DA14A-2BBC-4FCD-AAEA-73530431AD23}");
  virtual bool SetProgressState(NativeUInt window, TZtTaskBarProgressState state) = 0;
  virtual void SetProgressStateAll(TZtTaskBarProgressState state) = 0;
  virtual bool SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) = 0;
  virtual void SetProgressValueAll(UInt64 completed, UInt64 total) = 0;
  virtual bool AddTab(NativeUInt window) = 0;
  virtual bool DeleteTab(NativeUInt window) = 0;
  virtual bool RegisterTab(NativeUInt tab, NativeUInt mainWindow) = 0;
  virtual bool UnregisterTab(NativeUInt tab) = 0;
};

// The task-bar flag of a progress state (0, 1, 2, 4, 8).
Cardinal ZtTaskBarProgressFlag(TZtTaskBarProgressState state);

class TZtWinTaskBarACe : public TZtApplicationContextExtension, public virtual IZtWinTaskBarACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtWinTaskBarACe)

  bool SetProgressState(NativeUInt window, TZtTaskBarProgressState state) override;
  void SetProgressStateAll(TZtTaskBarProgressState state) override;
  bool SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) override;
  void SetProgressValueAll(UInt64 completed, UInt64 total) override;
  bool AddTab(NativeUInt window) override;
  bool DeleteTab(NativeUInt window) override;
  bool RegisterTab(NativeUInt tab, NativeUInt mainWindow) override;
  bool UnregisterTab(NativeUInt tab) override;

  // Whether a task-bar object was obtained at initialisation.
  bool HasTaskBarList() const { return fHasTaskBarList; }

 protected:
  void DoInitialize() override;
  void DoFinalize() override;
  // Whether a task-bar object can be had here; never on this platform.
  virtual bool CreateTaskBarList();

 private:
  bool fHasTaskBarList = false;
};

}  // namespace zt
