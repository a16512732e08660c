// The frame object the rest of the system holds: it answers the frame
// interfaces from the moment it exists, while its visual form is created,
// docked and filled only on the first activation. Until then (and while the
// frame is hidden) operations go to the current state object, which records
// what must reach the form later; activation replays the records in a fixed
// order (name, data-source activation, settings, read-only state, refresh,
// resync, first focus) before the form's own Activate.
//
// Frames, their companions and their parts are taken by name from the
// frame's registry ("NewAndDock", "NullFrame", "ActivateEvent",
// "BehaviorNotCreated", "BehaviorVisible", "BehaviorNotVisible") and the
// companion's ("FrameContext"), filled at unit start-up.
//
// Settings of a frame live in the settings list under "Frames", in an entry
// named by the dock's tabbed path, "." and the frame's name.
#pragma once

#include "base/lib/Core/iContextualObject.h"
#include "zt/zcl/iFrameActivateEvent.h"
#include "zt/zcl/iFrameBehavior.h"
#include "zt/zcl/iFrameController.h"
#include "zt/zcl/iFrameForms.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

struct IZtSimpleIOC;
struct IZtDataSetNotifyEventHandler;

class TZtFrame : public TZtInterfacedObject,
                 public virtual IZtFrame2,
                 public virtual IZtFrameControllerKeeper,
                 public virtual IZtFrameControllerInjection,
                 public virtual IZtContextualObject2,
                 public virtual IZtContextualObject,
                 public virtual IZtAppContext2,
                 public virtual IZtAppContext,
                 public virtual IZtDisposable,
                 public virtual IZtFrame,
                 public virtual IZtFrameSetup {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtFrame2, IZtFrameControllerKeeper, IZtFrameControllerInjection,
                     IZtContextualObject2, IZtContextualObject, IZtAppContext2, IZtAppContext, IZtDisposable,
                     IZtFrame, IZtFrameSetup)

  // The companion that keeps the setup values and creates the form.
  struct INewAndDock : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{6DE16FCF-490C-457D-86F4-68BC1EAB5C24}");
    // When `frame` is nil the form is created and docked and `frame`
    // becomes its IZtFrame; otherwise nothing.
    virtual void Execute(IPtr<IZtFrame>& frame) = 0;
    virtual IPtr<IZtFrameActivateEvent> GetActivateEvent() = 0;
    virtual void SetActivateEvent(IZtFrameActivateEvent* value) = 0;
  };
  class TNewAndDock;

  TZtFrame();
  ~TZtFrame() override;

  // The frame's registry (nil outside unit start-up and shut-down).
  static IZtSimpleIOC* Registry();

  // IZtFrame
  void Activate() override;
  void Deactivate() override;
  bool GetActivated() override;
  void Refresh() override;
  String GetName() override;
  void SetName(const String& value) override;
  void LoadProperties(TZtParameters* crate) override;
  void SaveProperties(TZtParameters* crate) override;
  void ResetToDefault() override;
  bool GetReadOnly() override;
  void SetReadOnly(bool readOnly) override;
  void FocusControl(vcl::TDataSource* dataSource, const String& fieldName, bool& focused) override;
  bool CanLeave() override;
  void Resync() override;
  void SetFirstFocus() override;
  // IZtFrame2
  void DatasetChangedOn(vcl::TDataSource* dataSource, IZtDatasetEvents* dataset) override;
  // IZtFrameSetup (the companion's, SetCLSID aside)
  IPtr<IZtWinControl> GetDock() override;
  void SetDock(IZtWinControl* value) override;
  vcl::TDataSource* GetDataSource() override;
  void SetDataSource(vcl::TDataSource* value) override;
  TGUID GetCLSID() override;
  // Another class ID returns the frame to its first state: the form is
  // disposed and the next activation creates the new one and replays
  // everything recorded.
  void SetCLSID(const TGUID& value) override;
  IPtr<IZtFrameContextContainer> GetFrameContext() override;
  TGUID GetDataConversionCLSID() override;
  void SetDataConversionCLSID(const TGUID& value) override;
  IPtr<IZtFrameDataStamp> GetDataStamp() override;
  void SetDataStamp(IZtFrameDataStamp* value) override;
  // Keeper and injection (the companion's).
  IPtr<IZtFrameController> GetFrameController() override;
  void SetFrameController(IZtFrameController* value) override;
  // Contexts: kept by the companion and passed to the inner frame.
  IPtr<IZtContext> GetContext() override;
  void InitContext(IZtContext* context) override;
  IPtr<IZtApplicationContext> GetAppContext() override;
  void ConnectToAppContext(IZtApplicationContext* context) override;
  // Breaks every reference (the form is disposed); may run more than once.
  void Dispose() override;

 private:
  void AfterScroll(vcl::TDataSet* dataSet);
  IPtr<IZtFrameSetup> Setup() const;
  // `quietly` (the destructor): a part that raises is logged and the rest
  // is still disposed.
  void DoDispose(bool quietly);

  IPtr<IZtFrame> fFrame;
  IPtr<INewAndDock> fNewAndDock;
  IPtr<IZtFrameActivateEvent> fActivateEvent;
  IPtr<IZtFrameBehavior> fBehavior;
  IPtr<IZtFrameBehavior> fBehaviorNotCreated;
  IPtr<IZtFrameBehavior> fBehaviorNotVisible;
  IPtr<IZtFrameBehavior> fBehaviorVisible;
  IPtr<IZtDataSetNotifyEventHandler> fHandlerOnAfterScroll;
};

class TZtFrame::TNewAndDock : public TZtInterfacedObject,
                              public virtual IZtFrameControllerKeeper,
                              public virtual IZtFrameControllerInjection,
                              public virtual IZtFrameSetup,
                              public virtual IZtContextualObject2,
                              public virtual IZtContextualObject,
                              public virtual IZtAppContext2,
                              public virtual IZtAppContext,
                              public virtual IZtDisposable,
                              public virtual TZtFrame::INewAndDock {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtFrameControllerKeeper, IZtFrameControllerInjection, IZtFrameSetup,
                     IZtContextualObject2, IZtContextualObject, IZtAppContext2, IZtAppContext, IZtDisposable,
                     TZtFrame::INewAndDock)

  TNewAndDock();
  ~TNewAndDock() override;

  // The companion's registry (nil outside unit start-up and shut-down).
  static IZtSimpleIOC* Registry();

  // ENewAndDock without a class ID; the interface-cast error when the
  // created object is not a frame form or cannot be given its controller.
  void Execute(IPtr<IZtFrame>& frame) override;
  IPtr<IZtFrameActivateEvent> GetActivateEvent() override { return fActivateEvent; }
  void SetActivateEvent(IZtFrameActivateEvent* value) override { fActivateEvent = value; }

  IPtr<IZtWinControl> GetDock() override { return fDock; }
  void SetDock(IZtWinControl* value) override { fDock = value; }
  vcl::TDataSource* GetDataSource() override { return fDataSource; }
  void SetDataSource(vcl::TDataSource* value) override { fDataSource = value; }
  TGUID GetCLSID() override { return fCLSID; }
  // Another class ID disposes the form first.
  void SetCLSID(const TGUID& value) override;
  IPtr<IZtFrameContextContainer> GetFrameContext() override { return fFrameContext; }
  TGUID GetDataConversionCLSID() override { return fDataConversionCLSID; }
  void SetDataConversionCLSID(const TGUID& value) override { fDataConversionCLSID = value; }
  IPtr<IZtFrameDataStamp> GetDataStamp() override { return fDataStamp; }
  void SetDataStamp(IZtFrameDataStamp* value) override { fDataStamp = value; }
  IPtr<IZtFrameController> GetFrameController() override { return fFrameController; }
  void SetFrameController(IZtFrameController* value) override { fFrameController = value; }
  IPtr<IZtContext> GetContext() override { return fContext; }
  void InitContext(IZtContext* context) override { fContext = context; }
  IPtr<IZtApplicationContext> GetAppContext() override { return fAppContext; }
  void ConnectToAppContext(IZtApplicationContext* context) override { fAppContext = context; }
  void Dispose() override;

 private:
  void DisposeForm();

  IPtr<IZtFrameForm> fFrame;
  IPtr<IZtApplicationContext> fAppContext;
  IPtr<IZtContext> fContext;
  IPtr<IZtWinControl> fDock;
  IPtr<IZtFrameActivateEvent> fActivateEvent;
  vcl::TDataSource* fDataSource = nullptr;
  IPtr<IZtFrameController> fFrameController;
  TGUID fCLSID{};
  IPtr<IZtFrameContextContainer> fFrameContext;
  TGUID fDataConversionCLSID{};
  IPtr<IZtFrameDataStamp> fDataStamp;
};

// Disposes `object` when it supports IZtDisposable, raising nothing: an
// error is written to the debugger output, naming `owner` (the class whose
// destruction disposes it), and goes no further. For destructor paths, where
// an error cannot leave.
void ZtDisposeQuietly(IInterface* object, StringView owner) noexcept;

// Unit start-up and shut-down: the two registries.
void InitializeFrame();
void FinalizeFrame();

}  // namespace zt
