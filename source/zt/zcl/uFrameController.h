// The frame controller: keeps the frames of one form (or of one part of a
// form) by name, with child controllers for nested parts, and passes the
// form-level events to all of them, frames first (in the order they were
// added), then children (in creation order). It answers IZtFrame itself, so
// a parent treats a child like a frame.
//
// A child holds its parent and every frame holds its controller, so the
// owner ends a controller with Dispose: the controller leaves its parent and
// disposes its frames and children. After that every guarded operation
// raises EFrameController "Was disposed!".
//
// New controllers and frames are taken from the registry ("FrameController",
// "Frame"), filled at unit start-up.
#pragma once

#include "base/lib/Core/iContextualObject.h"
#include "zt/zcl/iFrameController.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

struct IZtSimpleIOC;

class TZtFrameController : public TZtInterfacedObject,
                           public virtual IZtFrame2,
                           public virtual IZtFrameControllerInjection,
                           public virtual IZtFrame,
                           public virtual IZtContextualObject2,
                           public virtual IZtContextualObject,
                           public virtual IZtAppContext2,
                           public virtual IZtAppContext,
                           public virtual IZtDisposable,
                           public virtual IZtFrameController {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtFrame2, IZtFrameControllerInjection, IZtFrame, IZtContextualObject2,
                     IZtContextualObject, IZtAppContext2, IZtAppContext, IZtDisposable, IZtFrameController)

  TZtFrameController();
  ~TZtFrameController() override;

  // The registry (nil outside unit start-up and shut-down).
  static IZtSimpleIOC* Registry();

  // IZtFrame. When interactive, Activate activates the frames docked on a
  // visible page; children are always asked (they check their own flag).
  void Activate() override;
  void Deactivate() override;
  // Not answered by a controller: EFrame.
  bool GetActivated() override;
  void Refresh() override;
  String GetName() override { return fName; }
  void SetName(const String& value) override { fName = value; }
  void LoadProperties(TZtParameters* crate) override;
  void SaveProperties(TZtParameters* crate) override;
  void ResetToDefault() override;
  // Not answered by a controller: EFrame.
  bool GetReadOnly() override;
  void SetReadOnly(bool readOnly) override;
  // Frames, then children, until one focuses the field.
  void FocusControl(vcl::TDataSource* dataSource, const String& fieldName, bool& focused) override;
  // The first False (frames first) ends the walk.
  bool CanLeave() override;
  void Resync() override;
  void SetFirstFocus() override;
  // IZtFrame2
  void DatasetChangedOn(vcl::TDataSource* dataSource, IZtDatasetEvents* dataset) override;
  // Contexts: kept, then passed to every frame and child.
  IPtr<IZtContext> GetContext() override { return fContext; }
  void InitContext(IZtContext* context) override;
  IPtr<IZtApplicationContext> GetAppContext() override { return fAppContext; }
  void ConnectToAppContext(IZtApplicationContext* context) override;
  // The parent controller.
  void SetFrameController(IZtFrameController* value) override { fParentController = value; }
  void Dispose() override;
  // IZtFrameController
  IPtr<IZtFrameController> New() override;
  IPtr<IZtFrameController> New(const String& name) override;
  void Remove(IZtFrameController* controller) override;
  void Remove(IZtFrame* frame) override;
  // EFrameController for nil or a name already present; the frame must
  // answer the context interfaces and the controller injection.
  void Add(IZtFrame* frame) override;
  IPtr<IZtFrame> Add(const String& frameName, IZtWinControl* dock, const TGUID& clsid,
                     std::span<const IPtr<IInterface>> contexts, vcl::TDataSource* dataSource,
                     const TGUID& dataConversionCLSID, IZtFrameDataStamp* dataStamp) override;
  bool GetIsInteractive() override { return fIsInteractive; }
  void SetIsInteractive(bool value) override;
  // Activates the frames on a visible page that are not active yet, whatever
  // the interactive flag; then every child's FormShow.
  void FormShow() override;
  IPtr<IZtFrame> FindFrame(const String& frameName) override;
  IPtr<IZtFrame> FrameByName(const String& frameName) override;

 private:
  void CheckNotDisposed() const;
  // The destructor passes `fromDestructor`: the parent is not asked to
  // let go, and errors of the frames and children are logged, not raised.
  void DoDispose(bool fromDestructor);
  std::vector<IPtr<IZtFrame>> FramesNow() const;
  std::vector<IPtr<IZtFrameController>> ControllersNow() const;
  // Every frame, then every child (as IZtFrame).
  template <class Fn>
  void ForAll(Fn fn);

  String fName;
  IPtr<IZtList<IPtr<IZtFrameController>>> fControllers;
  IPtr<IZtList<IPtr<IZtFrame>>> fFrames;
  IPtr<IZtApplicationContext> fAppContext;
  IPtr<IZtContext> fContext;
  bool fIsInteractive = false;
  IPtr<IZtFrameController> fParentController;
};

// Unit start-up and shut-down: the registry.
void InitializeFrameController();
void FinalizeFrameController();

}  // namespace zt
