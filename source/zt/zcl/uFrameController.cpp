/*
 * Holds a tree of controllers with frames at each level and passes each form-level call down it.
 * Most operations check that the controller is not disposed, then walk copies of the two lists,
 * frames before children; a child repeats the same walk over its own lists. New frames and child
 * controllers come from a registry that must be initialised first. Dispose detaches the controller
 * from its parent, empties both lists and raises the first error at the end.
 */
#include "zt/zcl/uFrameController.h"

#include "base/lib/Core/uSimpleIOC.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zcl/uFrame.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

namespace {

// Set by InitializeFrameController and cleared by FinalizeFrameController; in between it creates
// the frames and child controllers.
IPtr<IZtSimpleIOC> gFrameControllerRegistry;

// Turns a registry that is not there into EFrameController, where Registry() just returns null.
IZtSimpleIOC* CheckedControllerRegistry() {
  if (!gFrameControllerRegistry) throw EFrameController(u"The frame controller unit is not initialised");
  return gFrameControllerRegistry.get();
}

// Whether the frame is docked on a page the user can see.
bool FrameIsOnVisiblePage(IZtFrame* frame) {
  IPtr<IZtFrameSetup> setup;
  // A frame without IZtFrameSetup, or without a dock, counts as not visible.
  if (!Supports(frame, setup)) return false;
  const IPtr<IZtWinControl> dock = setup->GetDock();
  return dock && dock->IsOnVisiblePage();
}

}  // namespace

IZtSimpleIOC* TZtFrameController::Registry() { return gFrameControllerRegistry.get(); }

TZtFrameController::TZtFrameController()
    : fControllers(CFxCollectionsFactory<IPtr<IZtFrameController>>::NewList()),
      fFrames(CFxCollectionsFactory<IPtr<IZtFrame>>::NewList()) {}

// The destructor runs only when nobody (the parent included) holds the
// controller, so it does not ask the parent to let it go; nothing it
// disposes may raise out of it.
TZtFrameController::~TZtFrameController() { DoDispose(true); }

// One null list is enough. DoDispose clears fFrames before it disposes the children, so guarded
// calls already raise while the children are going.
void TZtFrameController::CheckNotDisposed() const {
  if (!fFrames || !fControllers) throw EFrameController(SZtFrameControllerDisposed);
}

// Empty once the list is gone, so a walk during which the controller is disposed ends instead of
// raising.
std::vector<IPtr<IZtFrame>> TZtFrameController::FramesNow() const {
  return fFrames ? fFrames->ToArray() : std::vector<IPtr<IZtFrame>>();
}

std::vector<IPtr<IZtFrameController>> TZtFrameController::ControllersNow() const {
  return fControllers ? fControllers->ToArray() : std::vector<IPtr<IZtFrameController>>();
}

// The walks run over the lists as they were when the walk reached them, so
// a frame that leaves or is disposed meanwhile is still safely held.
template <class Fn>
void TZtFrameController::ForAll(Fn fn) {
  // The child list is copied only after the frames are done: a child added by a frame's call is
  // still visited, while a frame added during the frame walk is not.
  for (const IPtr<IZtFrame>& frame : FramesNow()) fn(frame.get());
  for (const IPtr<IZtFrameController>& child : ControllersNow()) fn(IntfCast<IZtFrame>(child).get());
}

void TZtFrameController::Activate() {
  CheckNotDisposed();
  // The flag holds back only this controller's own frames.
  if (fIsInteractive) {
    for (const IPtr<IZtFrame>& frame : FramesNow())
      if (FrameIsOnVisiblePage(frame.get())) frame->Activate();
  }
  for (const IPtr<IZtFrameController>& child : ControllersNow()) IntfCast<IZtFrame>(child)->Activate();
}

void TZtFrameController::Deactivate() {
  CheckNotDisposed();
  ForAll([](IZtFrame* f) { f->Deactivate(); });
}

bool TZtFrameController::GetActivated() { throw EFrame(SZtFrameMethodNotIntended); }

void TZtFrameController::Refresh() {
  CheckNotDisposed();
  ForAll([](IZtFrame* f) { f->Refresh(); });
}

void TZtFrameController::LoadProperties(TZtParameters* crate) {
  CheckNotDisposed();
  // Every frame and child gets the same crate in turn.
  ForAll([crate](IZtFrame* f) { f->LoadProperties(crate); });
}

void TZtFrameController::SaveProperties(TZtParameters* crate) {
  CheckNotDisposed();
  ForAll([crate](IZtFrame* f) { f->SaveProperties(crate); });
}

void TZtFrameController::ResetToDefault() {
  CheckNotDisposed();
  ForAll([](IZtFrame* f) { f->ResetToDefault(); });
}

bool TZtFrameController::GetReadOnly() { throw EFrame(SZtFrameMethodNotIntended); }

void TZtFrameController::SetReadOnly(bool readOnly) {
  CheckNotDisposed();
  // The value is not kept here, so a frame added later does not receive it.
  ForAll([readOnly](IZtFrame* f) { f->SetReadOnly(readOnly); });
}

void TZtFrameController::FocusControl(vcl::TDataSource* dataSource, const String& fieldName, bool& focused) {
  // Tested before the disposed check: a request already met returns quietly even on a disposed
  // controller.
  if (focused) return;
  CheckNotDisposed();
  for (const IPtr<IZtFrame>& frame : FramesNow()) {
    // Tested before each call, so the walk stops at the first frame that sets `focused`.
    if (focused) return;
    frame->FocusControl(dataSource, fieldName, focused);
  }
  for (const IPtr<IZtFrameController>& child : ControllersNow()) {
    if (focused) return;
    IntfCast<IZtFrame>(child)->FocusControl(dataSource, fieldName, focused);
  }
}

bool TZtFrameController::CanLeave() {
  CheckNotDisposed();
  for (const IPtr<IZtFrame>& frame : FramesNow())
    if (!frame->CanLeave()) return false;
  for (const IPtr<IZtFrameController>& child : ControllersNow())
    if (!IntfCast<IZtFrame>(child)->CanLeave()) return false;
  return true;
}

void TZtFrameController::Resync() {
  CheckNotDisposed();
  ForAll([](IZtFrame* f) { f->Resync(); });
}

void TZtFrameController::SetFirstFocus() {
  CheckNotDisposed();
  // Every frame and child is asked; unlike FocusControl, the walk has no early end.
  ForAll([](IZtFrame* f) { f->SetFirstFocus(); });
}

void TZtFrameController::DatasetChangedOn(vcl::TDataSource* dataSource, IZtDatasetEvents* dataset) {
  CheckNotDisposed();
  ForAll([&](IZtFrame* f) {
    IPtr<IZtFrame2> frame2;
    // IZtFrame2 is optional: frames that do not answer it are passed over.
    if (Supports(f, frame2)) frame2->DatasetChangedOn(dataSource, dataset);
  });
}

void TZtFrameController::InitContext(IZtContext* context) {
  CheckNotDisposed();
  // Kept before the walk, so that a frame added later gets the same context from Add.
  fContext = context;
  ForAll([context](IZtFrame* f) { IntfCast<IZtContextualObject2>(f)->InitContext(context); });
}

void TZtFrameController::ConnectToAppContext(IZtApplicationContext* context) {
  CheckNotDisposed();
  fAppContext = context;
  ForAll([context](IZtFrame* f) { IntfCast<IZtAppContext2>(f)->ConnectToAppContext(context); });
}

void TZtFrameController::SetIsInteractive(bool value) {
  CheckNotDisposed();
  fIsInteractive = value;
  for (const IPtr<IZtFrameController>& child : ControllersNow()) child->SetIsInteractive(value);
}

void TZtFrameController::FormShow() {
  CheckNotDisposed();
  for (const IPtr<IZtFrame>& frame : FramesNow())
    if (FrameIsOnVisiblePage(frame.get()) && !frame->GetActivated()) frame->Activate();
  // Children are asked through FormShow and not tested for activation, because GetActivated raises
  // on a controller.
  for (const IPtr<IZtFrameController>& child : ControllersNow()) child->FormShow();
}

IPtr<IZtFrame> TZtFrameController::FindFrame(const String& frameName) {
  CheckNotDisposed();
  // Looks only at this controller's own frames, so a child controller may hold a frame of the same
  // name.
  for (const IPtr<IZtFrame>& frame : FramesNow())
    if (frame->GetName() == frameName) return frame;
  return nullptr;
}

IPtr<IZtFrame> TZtFrameController::FrameByName(const String& frameName) {
  IPtr<IZtFrame> frame = FindFrame(frameName);
  if (!frame) throw EFrameController(Format(SZtFrameControllerNotFound, {frameName}));
  return frame;
}

IPtr<IZtFrameController> TZtFrameController::New() {
  CheckNotDisposed();
  const IPtr<IZtFrameController> child = CheckedControllerRegistry()->NewAs<IZtFrameController>(u"FrameController");
  // A new child gets the application context at once; the context and the interactive flag reach
  // it with the next InitContext and SetIsInteractive.
  IntfCast<IZtAppContext2>(child)->ConnectToAppContext(fAppContext.get());
  IntfCast<IZtFrameControllerInjection>(child)->SetFrameController(this);
  fControllers->Add(child);
  return child;
}

IPtr<IZtFrameController> TZtFrameController::New(const String& name) {
  IPtr<IZtFrameController> child = New();
  IntfCast<IZtFrame>(child)->SetName(name);
  return child;
}

void TZtFrameController::Remove(IZtFrameController* controller) {
  // Drops the list entry without disposing the controller. After disposal it does nothing, so a
  // late call is harmless.
  if (fControllers) fControllers->Remove(IPtr<IZtFrameController>(controller));
}

void TZtFrameController::Remove(IZtFrame* frame) {
  if (fFrames) fFrames->Remove(IPtr<IZtFrame>(frame));
}

void TZtFrameController::Add(IZtFrame* frame) {
  CheckNotDisposed();
  if (!frame) throw EFrameController(SZtFrameControllerNilFrame);
  // The name is read once, on joining, to reject duplicates; a later SetName on the frame is not
  // checked against the others.
  const String name = frame->GetName();
  if (FindFrame(name)) throw EFrameController(Format(SZtFrameControllerDuplicate, {name}));
  // Checked before the frame joins, so a frame that cannot be connected is
  // not kept half set up.
  const IPtr<IZtAppContext2> appContextual = IntfCast<IZtAppContext2>(frame);
  const IPtr<IZtContextualObject2> contextual = IntfCast<IZtContextualObject2>(frame);
  const IPtr<IZtFrameControllerInjection> injection = IntfCast<IZtFrameControllerInjection>(frame);
  fFrames->Add(IPtr<IZtFrame>(frame));
  appContextual->ConnectToAppContext(fAppContext.get());
  contextual->InitContext(fContext.get());
  injection->SetFrameController(this);
}

IPtr<IZtFrame> TZtFrameController::Add(const String& frameName, IZtWinControl* dock, const TGUID& clsid,
                                       std::span<const IPtr<IInterface>> contexts, vcl::TDataSource* dataSource,
                                       const TGUID& dataConversionCLSID, IZtFrameDataStamp* dataStamp) {
  const IPtr<IZtFrame> frame = CheckedControllerRegistry()->NewAs<IZtFrame>(u"Frame");
  // Must come before Add below, which reads the name to look for duplicates. With "A" already
  // present, a second "A" is created and set up here, refused by Add, disposed, and the first
  // stays in place.
  frame->SetName(frameName);
  const IPtr<IZtFrameSetup> setup = IntfCast<IZtFrameSetup>(frame);
  setup->SetDock(dock);
  setup->SetCLSID(clsid);
  setup->SetDataSource(dataSource);
  setup->GetFrameContext()->Add(contexts);
  setup->SetDataConversionCLSID(dataConversionCLSID);
  setup->SetDataStamp(dataStamp);
  try {
    Add(frame.get());
  } catch (...) {
    // The new frame is dropped: its companion lets go of what it was given.
    IPtr<IZtDisposable> disposable;
    if (Supports(frame, disposable)) disposable->Dispose();
    throw;
  }
  return frame;
}

void TZtFrameController::Dispose() { DoDispose(false); }

// Every frame and child is disposed even when one of them raises: the
// first error passes on once all are done (from the destructor, errors are
// logged instead).
void TZtFrameController::DoDispose(bool fromDestructor) {
  // The parent is moved into a local, which holds it during the call and leaves no parent to
  // notify if Dispose runs again.
  if (IPtr<IZtFrameController> parent = std::move(fParentController)) {
    if (!fromDestructor) parent->Remove(static_cast<IZtFrameController*>(this));
  }
  std::unique_ptr<Exception> firstError;
  const auto dispose = [&](IInterface* item) {
    if (fromDestructor) {
      ZtDisposeQuietly(item, ClassName());
      return;
    }
    try {
      IntfCast<IZtDisposable>(item)->Dispose();
    } catch (...) {
      if (!firstError) firstError = AcquireCurrentException();
    }
  };
  if (fFrames) {
    // The list is tested again on each round, because disposing an item may dispose this
    // controller too and clear the member.
    while (fFrames && fFrames->GetCount() > 0) {
      const IPtr<IZtFrame> frame = fFrames->GetItem(0);
      // Taken off the list before it is disposed, so a frame that calls Remove meanwhile finds
      // nothing to take out, and one that raises is not tried twice.
      fFrames->Delete(0);
      dispose(frame.get());
    }
    fFrames = nullptr;
  }
  if (fControllers) {
    while (fControllers && fControllers->GetCount() > 0) {
      const IPtr<IZtFrameController> child = fControllers->GetItem(0);
      fControllers->Delete(0);
      dispose(child.get());
    }
    fControllers = nullptr;
  }
  fAppContext = nullptr;
  fContext = nullptr;
  // Raised last, when lists and contexts are already released. If the first and third of three
  // frames fail, all three are disposed and the first one's error is raised.
  if (firstError) firstError->Raise();
}

// --- unit start-up -------------------------------------------------------------------------------

void InitializeFrameController() {
  gFrameControllerRegistry = ZtNewSimpleIOC();
  gFrameControllerRegistry->RegisterType(u"FrameController", [] {
    return IPtr<IInterface>(static_cast<IZtFrameController*>(NewObject<TZtFrameController>()));
  });
  gFrameControllerRegistry->RegisterType(
      u"Frame", [] { return IPtr<IInterface>(static_cast<IZtFrame*>(NewObject<TZtFrame>())); });
}

// From here on New and the Add that creates a frame raise EFrameController; adding an existing
// frame does not use the registry.
void FinalizeFrameController() { gFrameControllerRegistry = nullptr; }

}  // namespace zt
