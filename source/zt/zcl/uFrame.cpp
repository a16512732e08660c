/*
 * Runs a frame as a small state machine in front of a form that is created late. TZtFrame passes
 * operations to its current behaviour object together with the inner frame, at first a null frame,
 * and the companion swaps in the real form on the first Activate. The behaviours and the companion
 * share one activate event, through which Activate replays what was recorded earlier.
 * InitializeFrame must run before a frame is constructed, since the constructor takes its parts
 * from the registry.
 */
#include "zt/zcl/uFrame.h"

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/uDataSetEventHandlers.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uSimpleIOC.h"
#include "platform/db/DbDataLinks.h"
#include "zt/zcl/uFrameActivateEvent.h"
#include "zt/zcl/uFrameBehaviorNotCreated.h"
#include "zt/zcl/uFrameBehaviorNotVisible.h"
#include "zt/zcl/uFrameBehaviorVisible.h"
#include "zt/zcl/uFrameContextContainer.h"
#include "zt/zcl/uFrameNull.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

IPtr<IZtSimpleIOC> gFrameRegistry;
IPtr<IZtSimpleIOC> gFrameNewAndDockRegistry;

inline constexpr char16_t SZtFrameDisposed[] = u"Was disposed!";
inline constexpr char16_t SZtFrameNilCrate[] = u"Parameter ACrate is nil!";
inline constexpr char16_t SZtFrameNoAppContext[] = u"The application context is not set";

// Each call of the returned function makes a new C, so the factory itself shares no object between
// frames.
template <class I, class C>
TIOCFunc FrameFactory() {
  return [] { return IPtr<IInterface>(static_cast<I*>(NewObject<C>())); };
}

// Turns a use before InitializeFrame or after FinalizeFrame into EFrame instead of a call through
// nil. The global reference still owns the registry returned.
IZtSimpleIOC* CheckedRegistry(const IPtr<IZtSimpleIOC>& registry) {
  if (!registry) throw EFrame(u"The frame units are not initialised");
  return registry.get();
}

// A new object of the host class `clsid`, made by the class factory of the
// application context.
IPtr<IInterface> NewFrameHostObject(IZtApplicationContext* appContext, const TGUID& clsid) {
  if (!appContext) throw EFrame(SZtFrameNoAppContext);
  return ContextGet<IZtObjectFactoryACe>(appContext)->CreateObject(clsid);
}

}  // namespace

void ZtDisposeQuietly(IInterface* object, StringView owner) noexcept {
  try {
    IPtr<IZtDisposable> disposable;
    if (Supports(object, disposable)) disposable->Dispose();
  } catch (...) {
    // Reporting can raise too, for instance while the text is formatted. That error is swallowed,
    // because an exception leaving a noexcept function ends the program.
    try {
      const std::unique_ptr<Exception> error = AcquireCurrentException();
      ZRLSystem::ODS(u"Error in %s.Dispose\r\n%s", {String(owner), error->Message()});
    } catch (...) {
    }
  }
}

// --- TZtFrame -----------------------------------------------------------------------------------

IZtSimpleIOC* TZtFrame::Registry() { return gFrameRegistry.get(); }

TZtFrame::TZtFrame() {
  IZtSimpleIOC* const registry = CheckedRegistry(gFrameRegistry);
  fActivateEvent = registry->NewAs<IZtFrameActivateEvent>(u"ActivateEvent");
  fBehaviorNotCreated = registry->NewAs<IZtFrameBehavior>(u"BehaviorNotCreated");
  fBehaviorNotVisible = registry->NewAs<IZtFrameBehavior>(u"BehaviorNotVisible");
  fBehaviorVisible = registry->NewAs<IZtFrameBehavior>(u"BehaviorVisible");
  // The behaviours and the companion get the same event object that Activate replays from; with
  // separate ones, a value recorded before activation would not reach the form.
  fBehaviorNotCreated->SetActivateEvent(fActivateEvent.get());
  fBehaviorNotVisible->SetActivateEvent(fActivateEvent.get());
  fBehaviorVisible->SetActivateEvent(fActivateEvent.get());
  fBehavior = fBehaviorNotCreated;
  // The null frame gives the behaviours an inner frame to work on before the form exists, which
  // leaves a nil fFrame free to mean that this object was disposed.
  fFrame = registry->NewAs<IZtFrame>(u"NullFrame");
  fNewAndDock = registry->NewAs<INewAndDock>(u"NewAndDock");
  fNewAndDock->SetActivateEvent(fActivateEvent.get());
  // The handler is bound to this object, so it must not be called once the frame is gone;
  // DoDispose takes it out and disposes it.
  fHandlerOnAfterScroll = IPtr<IZtDataSetNotifyEventHandler>(
      NewObject<TZtDataSetNotifyEventHandler>(neAfterScroll, true, MethodOf<&TZtFrame::AfterScroll>(this)));
}

// Destruction must not raise: what the form raises while it is disposed
// here is logged.
TZtFrame::~TZtFrame() { DoDispose(true); }

IPtr<IZtFrameSetup> TZtFrame::Setup() const {
  // An empty fNewAndDock marks a disposed frame, so the setup accessors that go through here raise
  // EFrame after Dispose.
  if (!fNewAndDock) throw EFrame(SZtFrameDisposed);
  return IntfCast<IZtFrameSetup>(fNewAndDock);
}

void TZtFrame::Activate() {
  if (!fNewAndDock || !fActivateEvent) throw EFrame(SZtFrameDisposed);
  // The local references keep the companion and the event alive to the end of the call, even if a
  // step below disposes this frame.
  const IPtr<INewAndDock> newAndDock = fNewAndDock;
  const IPtr<IZtFrameActivateEvent> event = fActivateEvent;
  // When the form cannot be set up this raises before the state changes, so a later Activate
  // starts over. On a repeated activation it creates nothing, but the replay below still runs on
  // the existing form.
  newAndDock->Execute(fFrame);
  // Switched before the replay, so a call that comes back into this frame meanwhile goes to the
  // visible behaviour and GetActivated already gives true.
  fBehavior = fBehaviorVisible;
  const IPtr<IZtFrame> frame = fFrame;
  event->SetName(frame.get());
  IntfCast<IZtFrameForm>(frame)->ActivateDataSource();
  event->LoadProperties(frame.get());
  event->SetReadOnly(frame.get());
  event->Refresh(frame.get());
  event->Resync(frame.get());
  event->SetFirstFocus(frame.get());
  // Read from the field again after the replay, so that a change of state made by one of its steps
  // counts.
  const IPtr<IZtFrameBehavior> behavior = fBehavior;
  behavior->Activate(frame.get());
}

void TZtFrame::Deactivate() {
  const IPtr<IZtFrameBehavior> behavior = fBehavior;
  const IPtr<IZtFrame> frame = fFrame;
  if (!frame) throw EFrame(SZtFrameDisposed);
  // The behaviour decides: on false the frame stays in its present state.
  if (behavior->Deactivate(frame.get())) fBehavior = fBehaviorNotVisible;
}

bool TZtFrame::GetActivated() { return fBehavior == fBehaviorVisible; }

// The current state and inner frame, held for the length of one call.
#define ZT_FRAME_STATE                                 \
  const IPtr<IZtFrameBehavior> behavior = fBehavior; \
  const IPtr<IZtFrame> frame = fFrame;               \
  if (!frame) throw EFrame(SZtFrameDisposed)

void TZtFrame::Refresh() {
  ZT_FRAME_STATE;
  behavior->Refresh(frame.get());
}

String TZtFrame::GetName() {
  ZT_FRAME_STATE;
  return behavior->GetName(frame.get());
}

void TZtFrame::SetName(const String& value) {
  ZT_FRAME_STATE;
  behavior->SetName(frame.get(), value);
}

void TZtFrame::ResetToDefault() {
  ZT_FRAME_STATE;
  behavior->ResetToDefault(frame.get());
}

bool TZtFrame::GetReadOnly() {
  ZT_FRAME_STATE;
  return behavior->GetReadOnly(frame.get());
}

void TZtFrame::SetReadOnly(bool readOnly) {
  ZT_FRAME_STATE;
  behavior->SetReadOnly(frame.get(), readOnly);
}

void TZtFrame::FocusControl(vcl::TDataSource* dataSource, const String& fieldName, bool& focused) {
  ZT_FRAME_STATE;
  behavior->FocusControl(static_cast<IZtFrame*>(this), frame.get(), dataSource, fieldName, focused);
}

bool TZtFrame::CanLeave() {
  ZT_FRAME_STATE;
  return behavior->CanLeave(frame.get());
}

void TZtFrame::Resync() {
  ZT_FRAME_STATE;
  behavior->Resync(frame.get());
}

void TZtFrame::SetFirstFocus() {
  ZT_FRAME_STATE;
  behavior->SetFirstFocus(frame.get());
}

namespace {

// The key of a frame's entry under "Frames".
String FrameSettingsKey(IZtFrameSetup* setup, const String& name) {
  // With the path Orders and the name Items the key is Orders.Items; without a dock it is .Items.
  // A frame that is renamed or docked elsewhere therefore looks for a different entry.
  const IPtr<IZtWinControl> dock = setup->GetDock();
  return (dock ? dock->TabbedParentPath() : String()) + u"." + name;
}

}  // namespace

void TZtFrame::LoadProperties(TZtParameters* crate) {
  TZtParameters* entry = nullptr;
  if (crate) {
    const IPtr<IZtFrameSetup> setup = Setup();
    TZtParameters* const frames = crate->GetOrCreateParam(dtList, u"Frames")->AsList();
    const String key = FrameSettingsKey(setup.get(), GetName());
    // An entry that is found is used as it stands. The conversion runs just for a newly created
    // one, so it does not overwrite settings stored under this key before.
    if (TZtParameter* const found = frames->ParamByName(key)) {
      entry = found->AsList();
    } else {
      entry = frames->NewFromDataType(dtList, key)->AsList();
      const TGUID conversion = setup->GetDataConversionCLSID();
      if (!conversion.IsNull()) {
        // The converter is made through the application context, so a frame with a conversion
        // class must be connected to one before its first load; otherwise EFrame is raised.
        const IPtr<IInterface> converter = NewFrameHostObject(GetAppContext().get(), conversion);
        IntfCast<IZtFrameDataConversion>(converter)->Convert(crate, entry);
      }
    }
  }
  // Taken after the steps above, because the converter is outside code and may have changed the
  // state or the inner frame.
  ZT_FRAME_STATE;
  behavior->LoadProperties(frame.get(), entry);
}

void TZtFrame::SaveProperties(TZtParameters* crate) {
  // Unlike LoadProperties, which passes nil on to the behaviour, saving needs a list to write to.
  if (!crate) throw EFrame(SZtFrameNilCrate);
  const IPtr<IZtFrameSetup> setup = Setup();
  TZtParameters* const frames = crate->GetOrCreateParam(dtList, u"Frames")->AsList();
  // An entry created here is not converted, and a later LoadProperties finds it and skips the
  // conversion as well.
  TZtParameters* const entry = frames->GetOrCreateParam(dtList, FrameSettingsKey(setup.get(), GetName()))->AsList();
  ZT_FRAME_STATE;
  behavior->SaveProperties(frame.get(), entry);
}

#undef ZT_FRAME_STATE

void TZtFrame::DatasetChangedOn(vcl::TDataSource* dataSource, IZtDatasetEvents* dataset) {
  // The handler is tested before GetDataSource is called, because that call raises on a disposed
  // frame while this notification is meant to pass over it. Changes of other data sources are
  // ignored.
  if (!dataSource || !dataset || !fHandlerOnAfterScroll || dataSource != GetDataSource()) return;
  // With a dataset present, scrolling to another record leads to AfterScroll and so to a refresh;
  // once the data source has lost its dataset, the handler is taken off again.
  if (dataSource->DataSet())
    dataset->AddEvent(fHandlerOnAfterScroll.get());
  else
    dataset->RemoveEvent(fHandlerOnAfterScroll.get());
}

void TZtFrame::AfterScroll(vcl::TDataSet*) {
  const IPtr<IZtFrameBehavior> behavior = fBehavior;
  const IPtr<IZtFrame> frame = fFrame;
  // A disposed frame is passed over here, where Refresh would raise EFrame into the dataset's
  // scrolling.
  if (behavior && frame) behavior->Refresh(frame.get());
}

IPtr<IZtWinControl> TZtFrame::GetDock() { return Setup()->GetDock(); }
void TZtFrame::SetDock(IZtWinControl* value) { Setup()->SetDock(value); }
vcl::TDataSource* TZtFrame::GetDataSource() { return Setup()->GetDataSource(); }
void TZtFrame::SetDataSource(vcl::TDataSource* value) { Setup()->SetDataSource(value); }
TGUID TZtFrame::GetCLSID() { return Setup()->GetCLSID(); }

void TZtFrame::SetCLSID(const TGUID& value) {
  const IPtr<IZtFrameSetup> setup = Setup();
  if (setup->GetCLSID() == value) return;
  // The frame returns to the null frame before the companion disposes the old form, so neither a
  // call arriving meanwhile nor an error from that disposal leaves this object using a disposed
  // form.
  fBehavior = fBehaviorNotCreated;
  fFrame = CheckedRegistry(gFrameRegistry)->NewAs<IZtFrame>(u"NullFrame");
  setup->SetCLSID(value);
}

IPtr<IZtFrameContextContainer> TZtFrame::GetFrameContext() { return Setup()->GetFrameContext(); }
TGUID TZtFrame::GetDataConversionCLSID() { return Setup()->GetDataConversionCLSID(); }
void TZtFrame::SetDataConversionCLSID(const TGUID& value) { Setup()->SetDataConversionCLSID(value); }
IPtr<IZtFrameDataStamp> TZtFrame::GetDataStamp() { return Setup()->GetDataStamp(); }
void TZtFrame::SetDataStamp(IZtFrameDataStamp* value) { Setup()->SetDataStamp(value); }

IPtr<IZtFrameController> TZtFrame::GetFrameController() {
  // On a disposed frame this getter and the two context getters below answer nil, while their
  // setters raise EFrame.
  return fNewAndDock ? IntfCast<IZtFrameControllerKeeper>(fNewAndDock)->GetFrameController() : nullptr;
}

void TZtFrame::SetFrameController(IZtFrameController* value) {
  if (!fNewAndDock) throw EFrame(SZtFrameDisposed);
  IntfCast<IZtFrameControllerInjection>(fNewAndDock)->SetFrameController(value);
}

IPtr<IZtContext> TZtFrame::GetContext() {
  return fNewAndDock ? IntfCast<IZtContextualObject>(fNewAndDock)->GetContext() : nullptr;
}

void TZtFrame::InitContext(IZtContext* context) {
  if (!fNewAndDock) throw EFrame(SZtFrameDisposed);
  // The companion keeps the context for a form still to be created, which receives it in Execute;
  // the present inner frame gets it directly below.
  IntfCast<IZtContextualObject2>(fNewAndDock)->InitContext(context);
  const IPtr<IZtFrame> frame = fFrame;
  IntfCast<IZtContextualObject2>(frame)->InitContext(context);
}

IPtr<IZtApplicationContext> TZtFrame::GetAppContext() {
  return fNewAndDock ? IntfCast<IZtAppContext>(fNewAndDock)->GetAppContext() : nullptr;
}

void TZtFrame::ConnectToAppContext(IZtApplicationContext* context) {
  if (!fNewAndDock) throw EFrame(SZtFrameDisposed);
  // Needed before the first Activate: the companion creates the form through this context's class
  // factory and raises EFrame without one.
  IntfCast<IZtAppContext2>(fNewAndDock)->ConnectToAppContext(context);
  const IPtr<IZtFrame> frame = fFrame;
  IntfCast<IZtAppContext2>(frame)->ConnectToAppContext(context);
}

void TZtFrame::Dispose() { DoDispose(false); }

void TZtFrame::DoDispose(bool quietly) {
  fActivateEvent = nullptr;
  fFrame = nullptr;
  // The references leave the members before anything is disposed, so a second call, or one made
  // from within a disposal, finds them empty.
  IPtr<IZtDataSetNotifyEventHandler> handler = std::move(fHandlerOnAfterScroll);
  IPtr<INewAndDock> newAndDock = std::move(fNewAndDock);
  if (quietly) {
    ZtDisposeQuietly(handler.get(), ClassName());
    ZtDisposeQuietly(newAndDock.get(), ClassName());
    return;
  }
  // The companion is disposed even when the handler raises; the first
  // error then passes on.
  try {
    if (handler) IntfCast<IZtDisposable>(handler)->Dispose();
  } catch (...) {
    ZtDisposeQuietly(newAndDock.get(), ClassName());
    throw;
  }
  if (newAndDock) IntfCast<IZtDisposable>(newAndDock)->Dispose();
}

// --- TZtFrame::TNewAndDock ----------------------------------------------------------------------

IZtSimpleIOC* TZtFrame::TNewAndDock::Registry() { return gFrameNewAndDockRegistry.get(); }

TZtFrame::TNewAndDock::TNewAndDock()
    : fFrameContext(CheckedRegistry(gFrameNewAndDockRegistry)->NewAs<IZtFrameContextContainer>(u"FrameContext")) {}

TZtFrame::TNewAndDock::~TNewAndDock() {
  // A form that raises here is logged; the references go in any case.
  if (IPtr<IZtFrameForm> form = std::move(fFrame)) ZtDisposeQuietly(form.get(), ClassName());
  // The form was moved out above, so this call only clears the remaining references.
  Dispose();
}

void TZtFrame::TNewAndDock::Execute(IPtr<IZtFrame>& frame) {
  // The companion's own form decides, not the frame passed in, which holds the null frame on the
  // first activation. When a form exists, the caller's reference stays as it is.
  if (fFrame) return;
  if (fCLSID.IsNull()) throw ENewAndDock(SZtFrameCLSIDMissing);
  const IPtr<IInterface> created = NewFrameHostObject(fAppContext.get(), fCLSID);
  IPtr<IZtFrame> asFrame;
  const IPtr<IZtFrameForm> form = IntfCast<IZtFrameForm>(created);
  try {
    // The controller interface is required of a form and a failed cast ends the set-up, whereas
    // the two context interfaces below are optional.
    IntfCast<IZtFrameControllerInjection>(form)->SetFrameController(fFrameController.get());
    form->SetFrameContext(fFrameContext.get());
    IPtr<IZtAppContext2> appContextual;
    if (Supports(form, appContextual)) appContextual->ConnectToAppContext(fAppContext.get());
    IPtr<IZtContextualObject2> contextual;
    if (Supports(form, contextual)) contextual->InitContext(fContext.get());
    form->Dock(fDock.get());
    form->SetDataSource(fDataSource);
    // Called last, when the form already has its controller, contexts, dock and data source.
    form->AfterDocked();
    asFrame = IntfCast<IZtFrame>(form);
  } catch (...) {
    // A form that could not be set up is not kept: the next activation
    // tries again.
    ZtDisposeQuietly(form.get(), ClassName());
    throw;
  }
  // Stored only after the whole set-up and the cast to IZtFrame have succeeded, so a form that
  // failed is not taken for a finished one by the test at the top.
  fFrame = form;
  if (fActivateEvent) fActivateEvent->SwitchRefreshOn();
  frame = asFrame;
}

void TZtFrame::TNewAndDock::SetCLSID(const TGUID& value) {
  if (fCLSID == value) return;
  // If the disposal raises, the old class ID stays in place, so setting the new one again is not
  // mistaken for no change.
  DisposeForm();
  fCLSID = value;
}

void TZtFrame::TNewAndDock::DisposeForm() {
  // Moved out first, so the companion has let go of the form even when its Dispose raises or calls
  // back in here.
  if (IPtr<IZtFrameForm> form = std::move(fFrame)) IntfCast<IZtDisposable>(form)->Dispose();
}

void TZtFrame::TNewAndDock::Dispose() {
  // The form goes first; the references are cleared even when it raises.
  struct TClear {
    TNewAndDock* self;
    ~TClear() {
      self->fDataStamp = nullptr;
      self->fFrameContext = nullptr;
      self->fFrameController = nullptr;
      // A plain pointer that is not owned: the data source must outlive its use here, and clearing
      // it releases nothing.
      self->fDataSource = nullptr;
      self->fActivateEvent = nullptr;
      self->fDock = nullptr;
      self->fContext = nullptr;
      self->fAppContext = nullptr;
    }
  } clear{this};
  // The references are cleared after this call, so a form being disposed can still reach its dock,
  // data source and contexts through the companion.
  DisposeForm();
}

// --- unit start-up -------------------------------------------------------------------------------

void InitializeFrame() {
  // The TZtFrame constructor asks for these names, and building the companion asks the second
  // registry for FrameContext, so a name changed here must change there too.
  gFrameRegistry = ZtNewSimpleIOC();
  gFrameRegistry->RegisterType(u"NewAndDock", FrameFactory<TZtFrame::INewAndDock, TZtFrame::TNewAndDock>());
  gFrameRegistry->RegisterType(u"NullFrame", FrameFactory<IZtFrame, TZtNullFrame>());
  gFrameRegistry->RegisterType(u"ActivateEvent", FrameFactory<IZtFrameActivateEvent, TZtFrameActivateEvent>());
  gFrameRegistry->RegisterType(u"BehaviorNotCreated", FrameFactory<IZtFrameBehavior, TZtFrameBehaviorNotCreated>());
  gFrameRegistry->RegisterType(u"BehaviorVisible", FrameFactory<IZtFrameBehavior, TZtFrameBehaviorVisible>());
  gFrameRegistry->RegisterType(u"BehaviorNotVisible", FrameFactory<IZtFrameBehavior, TZtFrameBehaviorNotVisible>());
  gFrameNewAndDockRegistry = ZtNewSimpleIOC();
  gFrameNewAndDockRegistry->RegisterType(u"FrameContext",
                                         FrameFactory<IZtFrameContextContainer, TZtFrameContextContainer>());
}

void FinalizeFrame() {
  // Existing frames keep the parts they hold. Constructing a frame, or giving one another class
  // ID, raises EFrame from here on.
  gFrameNewAndDockRegistry = nullptr;
  gFrameRegistry = nullptr;
}

}  // namespace zt
