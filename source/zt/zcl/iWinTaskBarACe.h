// The task-bar progress service: the progress the application shows on its
// task-bar button, per window or for all of them.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

enum TZtTaskBarProgressState : Byte { tbpsNone, tbpsIndeterminate, tbpsNormal, tbpsError, tbpsPaused };

// Handles are window handles.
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

}  // namespace zt
