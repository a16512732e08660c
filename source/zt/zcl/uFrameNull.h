// The null frame: the inner frame of a frame whose form does not exist yet.
// It accepts every call and does nothing.
#pragma once

#include "base/lib/Core/iContextualObject.h"
#include "zt/zcl/iFrame.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

// Lets a caller use an inner frame without testing for null. It keeps no state, so what is set
// here cannot be read back, and its answers let callers carry on.
class TZtNullFrame : public TZtInterfacedObject,
                     public virtual IZtDisposable,
                     public virtual IZtContextualObject2,
                     public virtual IZtAppContext2,
                     public virtual IZtFrame {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtDisposable, IZtContextualObject2, IZtAppContext2, IZtFrame)

  void Dispose() override {}
  void InitContext(IZtContext*) override {}
  void ConnectToAppContext(IZtApplicationContext*) override {}
  void Activate() override {}
  void Deactivate() override {}
  bool GetActivated() override { return false; }
  void Refresh() override {}
  // Empty even after SetName.
  String GetName() override { return String(); }
  void SetName(const String&) override {}
  void LoadProperties(TZtParameters*) override {}
  // The crate is left as the caller passed it.
  void SaveProperties(TZtParameters*) override {}
  void ResetToDefault() override {}
  // False, whereas the base frame state answers True.
  bool GetReadOnly() override { return false; }
  void SetReadOnly(bool) override {}
  // `focused` stays as it was, so a search for the field goes on elsewhere.
  void FocusControl(vcl::TDataSource*, const String&, bool&) override {}
  // True, so a missing form never blocks leaving.
  bool CanLeave() override { return true; }
  void Resync() override {}
  void SetFirstFocus() override {}
};

}  // namespace zt
