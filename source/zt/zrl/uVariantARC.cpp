// Scripting instance variants: the tracking record, the observers, the
// guard component and the variant type.
#include "zt/zrl/uVariantARC.h"

#include <pthread.h>

#include <algorithm>

#include "platform/classes/ClassesCollection.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uScriptingContext.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

// A line of the "ARCScripting" log; the text is built only when the log
// takes the line.
void LogARC(TZtFineLogLevel kind, const CFxLog::TGetText& text) { CFxLog::Log(LogARCScripting, kind, text); }

String DescribeInstance(NativeInt address, StringView className) {
  // Address 0 covers both a record made for a nil instance and a guard made without a component;
  // the class name is ignored then.
  if (address == 0) return u"nil";
  return Format(u"instance %0:x of type %1:s", {Int64(address), className});
}

// The scripting call stack and type of the calling thread and, when the
// client settings ask for it, its native call stack. Without the settings
// service the texts stay empty; a failing call-stack provider leaves its
// text empty.
void CaptureCallstacks(TARCInfo& info) {
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  IPtr<IZtZantorClientACe> settings;
  // This early return skips all three texts, although the setting read below governs only the
  // native call stack.
  if (!top || !Supports(top, settings)) return;
  const TScriptingContext* context = ZtScriptStateForThread();
  info.fScriptingCallstack = context->Callstack();
  info.fScriptingType = context->LastNewType();
  if (settings->GetScriptingARCELogCallstackWhenCreated()) {
    try {
      info.fCallstack = ZRLSystem::GetCallstack(NativeUInt(::pthread_self()));
    } catch (const Exception&) {
      info.fCallstack.clear();
    }
  }
}

// Frees the instance of a record that is not in a group, unless it was
// released elsewhere or is expropriated; the free procedure's exception is
// swallowed.
void FreeInstance(PARCInfo info) {
  // Tested first, because fInstance of a released record still holds the address of an object that
  // is gone and must not be touched.
  if (info->fInstanceIsReleased) {
    LogARC(llText, [info] {
      return Format(u"instance of type %0:s already released", {info->fClassName});
    });
    return;
  }
  // Returning here also skips NotifyFree, so observers hear nothing when the last copy of an
  // expropriated instance goes.
  if (info->fExpropriated) {
    LogARC(llText, [info] {
      return Format(u"instance of type %0:s is expropriated from freeing by ARC", {info->fClassName});
    });
    return;
  }
  auto* instance = reinterpret_cast<TObject*>(info->fInstance);
  // Observers run before the free procedure, while the instance is still whole.
  info->NotifyFree(instance);
  // The guard must forget the record before the component is destroyed. Otherwise its opRemove
  // notification would reach ReleasedByARCGuard, which disposes a record with count 0, and Drop
  // would then dispose the same record again.
  if (info->fARCGuard) info->fARCGuard->SetARCInfo(nullptr);
  LogARC(llText, [info] {
    return Format(u"arc free instance %0:x: %1:s", {Int64(info->fInstance), info->fClassName});
  });
  try {
    if (info->fARCFreeProc) info->fARCFreeProc(instance);
  } catch (...) {
    // a failing free procedure must not stop the release
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Observers

TARCObservers::~TARCObservers() {
  // Each observer detaches itself from this list as it goes.
  while (!fObservers.empty()) delete fObservers.back();
}

void TARCObservers::Attach(TARCObserver* observer) {
  // A second Attach of the same observer changes nothing, so each observer is notified once per
  // Notify and is erased by a single Detach.
  if (std::find(fObservers.begin(), fObservers.end(), observer) == fObservers.end())
    fObservers.push_back(observer);
}

void TARCObservers::Detach(TARCObserver* observer) {
  const auto it = std::find(fObservers.begin(), fObservers.end(), observer);
  if (it != fObservers.end()) fObservers.erase(it);
}

TARCObserver* TARCObservers::New(TARCObserverNotify onNotify) {
  return new TARCObserver(this, std::move(onNotify));
}

void TARCObservers::Notify(TObject* instance) {
  // A copy: an observer may detach itself (or another) while notified.
  const std::vector<TARCObserver*> observers = fObservers;
  for (TARCObserver* o : observers) {
    // Looks the pointer up in the live list before using it. With observers A and B, if A deletes
    // B while notified, the copy still holds B, but the search fails and B is skipped. An observer
    // attached during the round is not in the copy and waits for the next one.
    if (std::find(fObservers.begin(), fObservers.end(), o) == fObservers.end()) continue;
    try {
      if (o->fOnNotify) o->fOnNotify(instance);
    } catch (...) {
      // observers must not stop the freeing
    }
  }
}

TARCObserver::TARCObserver(TARCObservers* owner, TARCObserverNotify onNotify)
    : fOwner(owner), fOnNotify(std::move(onNotify)) {
  // An observer may be made without a list; it is then never notified, and its destructor has
  // nothing to leave.
  if (fOwner) fOwner->Attach(this);
}

TARCObserver::~TARCObserver() {
  if (fOwner) fOwner->Detach(this);
}

// ---------------------------------------------------------------------------
// The record

PARCInfo TARCInfo::New(TObject* instance, TARCFreeProc freeProc) {
  // Held by a unique_ptr so that the record is deleted if capturing the call stacks raises.
  std::unique_ptr<TARCInfo> info(new TARCInfo);
  info->fARCFreeProc = std::move(freeProc);
  info->fInstance = reinterpret_cast<NativeInt>(instance);
  CaptureCallstacks(*info);
  // For a nil instance the cast gives nil, so such a record has neither guard nor class name.
  if (auto* component = dynamic_cast<vcl::TComponent*>(instance))
    info->fARCGuard = NewObject<TARCGuardComponent>(component, info.get());
  if (instance) {
    info->fClassName = instance->ClassName();
    // Its collection owns a collection item.
    if (dynamic_cast<vcl::TCollectionItem*>(instance)) info->Expropriate();
  }
  return info.release();
}

void TARCInfo::IncRefCounter() {
  // A grouped record also counts on its parents: a member at 1 under a root at 2 becomes 2 under
  // 3. DecRefCounter must walk the same chain, or the root would never reach 0 at the right
  // moment.
  for (TARCInfo* i = this; i; i = i->fGroupInfo) ++i->fRefCounter;
}

void TARCInfo::DecRefCounter() {
  for (TARCInfo* i = this; i; i = i->fGroupInfo) --i->fRefCounter;
}

TARCInfo* TARCInfo::GroupRoot() {
  TARCInfo* i = this;
  while (i->fGroupInfo) i = i->fGroupInfo;
  return i;
}

void TARCInfo::Release(PARCInfo info) {
  info->DecRefCounter();
  // The root's count decides. A lone record is its own root, so going from 1 to 0 drops it. A
  // member going from 1 to 0 while its root goes from 2 to 1 loses only its record, and its
  // instance is not freed here. The record may be deleted on return, so callers must not use it
  // afterwards.
  if (info->GroupRoot()->fRefCounter == 0)
    Drop(info);
  else if (info->fRefCounter == 0 && info->fGroupInfo)
    DropInfo(info);
}

void TARCInfo::Drop(PARCInfo info) {
  if (info->fGroupInfo) {
    // The recursion reaches the root first, and only the root gets as far as FreeInstance; the
    // members on the way back are merely disposed.
    Drop(info->fGroupInfo);
    DropInfo(info);
    return;
  }
  // Its owner (or parent) destroys an owned component; the guard reports it.
  if (info->fARCGuard && info->fARCGuard->IsOwned()) return;
  if (info->fInstance != 0) FreeInstance(info);
  DropInfo(info);
}

void TARCInfo::DropInfo(PARCInfo info) {
  info->fClassName.clear();
  // Deletes the observers still attached, so a pointer obtained from ZtARCObserveFree must not be
  // used after the record is disposed.
  info->fFreeObservers.reset();
  // Both sides drop their pointer before the guard is freed, so nothing that runs during its
  // destruction can reach the record through it.
  if (TARCGuardComponent* guard = std::exchange(info->fARCGuard, nullptr)) {
    guard->SetARCInfo(nullptr);
    FreeObject(guard);
  }
  delete info;
}

void TARCInfo::NotifyFree(TObject* instance) {
  if (fFreeObservers) fFreeObservers->Notify(instance);
}

void TARCInfo::ReleasedByARCGuard(PARCInfo info, TObject* instance) {
  // The guard goes with the component.
  info->fARCGuard = nullptr;
  // Here the component is already being destroyed, unlike in FreeInstance, where observers are
  // told beforehand.
  info->NotifyFree(instance);
  // The count is 0 when Drop earlier left an owned component to its owner; nobody else holds the
  // record then, so it is disposed now. With copies remaining it must survive, since their
  // payloads point to it and CheckUse reads the mark.
  if (info->fRefCounter != 0)
    info->MarkAsReleased();
  else
    DropInfo(info);
}

String TARCInfo::DebugInfo() const {
  String s = Format(u"ARC: class: %0:s, rc: %1:d, owned: %2:s",
                    {fClassName, fRefCounter, String(u"-1")});
  if (fExpropriated) s += u", ownership expropriated";
  if (fInstanceIsReleased) s += u", already released !!!";
  if (!fCallstack.empty()) s += u"\r\ncallstack when created:\r\n" + fCallstack;
  return s;
}

String TARCInfo::ScriptingInfo() const {
  return Format(u"Scripting type: %0:s", {fScriptingType}) +
         u"\r\nScripting callstack when created:\r\n" + fScriptingCallstack;
}

void TARCInfo::CheckUse() const {
  // A lambda, so the long text is put together only when one of the checks raises.
  auto details = [this] { return u"\r\n\r\n" + ScriptingInfo() + u"\r\n\r\n" + DebugInfo(); };
  if (ZtARCUseAfterScriptingFreeCheck() && fScriptingFreeCalled)
    throw EVariantARCUseAfterScriptingFreeCall(SVariantARCUseAfterScriptingFreeCall + details());
  if (fInstanceIsReleased)
    throw EVariantARCUseAfterInstanceRelease(SVariantARCUseAfterInstanceRelease + details());
}

// ---------------------------------------------------------------------------
// The guard component

TARCGuardComponent::TARCGuardComponent(vcl::TComponent* guarded, PARCInfo info)
    : vcl::TComponent(nullptr), fARCInfo(info), fGuardedComponent(guarded) {
  if (guarded) {
    fGuardedClassName = guarded->ClassName();
    // Makes the component call this guard's Notification with opRemove when it is destroyed;
    // without it the record would never learn of a release elsewhere.
    guarded->FreeNotification(this);
  }
  LogARC(llSeriousText, [this] { return Format(u"create guard for %0:s", {Describe()}); });
}

TARCGuardComponent::~TARCGuardComponent() {
  LogARC(llSeriousText, [this] { return Format(u"guard destroyed %0:s", {Describe()}); });
}

String TARCGuardComponent::Describe() const {
  return DescribeInstance(reinterpret_cast<NativeInt>(fGuardedComponent), fGuardedClassName);
}

bool TARCGuardComponent::IsOwned() const {
  // Drop asks this at the time of the last release, so an owner or parent given after the record
  // was made counts, and one taken away no longer does.
  if (!fGuardedComponent) return false;
  if (fGuardedComponent->Owner()) return true;
  const auto* control = dynamic_cast<const vcl::TControl*>(fGuardedComponent);
  return control && control->Parent();
}

void TARCGuardComponent::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  LogARC(llSeriousText, [&] {
    // A component being destroyed can no longer tell its class. Another
    // component (the guard itself among them, when the guarded component
    // tells its components of the guard's insertion) can.
    String described;
    if (component == fGuardedComponent) {
      described = Describe();
    } else {
      const bool gone = !component || component->ComponentState().Contains(vcl::csDestroying);
      described = DescribeInstance(reinterpret_cast<NativeInt>(component),
                                   gone ? String(u"TComponent") : component->ClassName());
    }
    return Format(u"guard notification for %0:s, operation %1:s",
                  {described, vcl::OperationName(operation)});
  });
  vcl::TComponent::Notification(component, operation);
  // A guard whose record is already cleared, by FreeInstance or DropInfo, does nothing beyond the
  // inherited handling.
  if (operation == vcl::opRemove && component && component == fGuardedComponent && fARCInfo) {
    // The field is cleared before the call because the record may be deleted inside it; from here
    // on the guard uses only its own fields.
    TARCInfo::ReleasedByARCGuard(std::exchange(fARCInfo, nullptr), component);
    // Destroyed together with the component.
    component->InsertComponent(this);
    LogARC(llSeriousText, [this] { return Format(u"guard notified of freeing %0:s", {Describe()}); });
  }
}

// ---------------------------------------------------------------------------
// The variant type

namespace {

// The payload of each variant is a pointer to its TARCInfo, and every variant accounts for one
// reference. The type object keeps no state of its own, so all counting happens in the record.
class TARCDataVariantType : public TCustomVariantType {
 public:
  // Since the method is noexcept, an exception getting out of it would terminate the program.
  void Clear(void* payload) const noexcept override {
    try {
      TARCInfo::Release(static_cast<PARCInfo>(payload));
    } catch (...) {
      // a release never raises out of a variant
    }
  }
  // The copy shares the record instead of duplicating it: after one copy the count is 2, the first
  // Clear makes it 1 and the second makes it 0 and drops the record.
  void* Copy(void* payload) const override {
    static_cast<PARCInfo>(payload)->IncRefCounter();
    return payload;
  }
  Variant CastTo(const Variant& source, Word varType) const override {
    const auto* info = static_cast<const TARCInfo*>(source.CustomPayload());
    // Checked before the target type, so using a released instance is reported as such even when
    // the requested type is unsupported.
    info->CheckUse();
    if (varType != varInt64)
      throw EVariantARCUnsupportedCastTo(Format(SVariantARCUnsupportedCastTo, {Integer(varType)}));
    return Variant(static_cast<long long>(info->fInstance));
  }
  // Compares addresses, not records, so two separately wrapped variants of one instance are equal.
  // CheckUse is not called, so a variant whose instance was released can still be compared.
  // Against a Byte the address is compared as a number, for example a nil instance equals Byte 0;
  // other pairings raise.
  bool Equals(const Variant& left, const Variant& right) const override {
    const Word code = VarType();
    auto instance = [](const Variant& v) {
      return static_cast<const TARCInfo*>(v.CustomPayload())->fInstance;
    };
    if (left.VarType() == code && right.VarType() == code) return instance(left) == instance(right);
    if (left.VarType() == code && right.VarType() == varByte)
      return instance(left) == NativeInt(right.AsInteger());
    if (left.VarType() == varByte && right.VarType() == code)
      return instance(right) == NativeInt(left.AsInteger());
    throw EVariantError(SVariantARCInvalidOp);
  }
};

// Nil before InitializeVariantARC and after FinalizeVariantARC; the functions below treat nil as
// the type not being available.
TARCDataVariantType* gARCType = nullptr;

}  // namespace

void ZtARCDefaultFree(TObject* instance) {
  if (auto* counted = dynamic_cast<TInterfacedObject*>(instance))
    if (counted->RefCount() != 0) return;
  FreeObject(instance);
}

Variant ZtARCVariant(TObject* instance) { return ZtARCVariant(instance, ZtARCDefaultFree); }

Variant ZtARCVariant(TObject* instance, TARCFreeProc freeProc) {
  // Without a record nothing is counted and freeProc is dropped uncalled, so the instance stays
  // the caller's to free.
  if (!ZtARCSwitch() || !gARCType)
    return Variant(static_cast<long long>(reinterpret_cast<NativeInt>(instance)));
  PARCInfo info = TARCInfo::New(instance, std::move(freeProc));
  try {
    return Variant::FromCustom(gARCType->VarType(), info);
  } catch (...) {
    // Disposes the record but not the instance, which the caller still has when the exception
    // reaches it.
    TARCInfo::DropInfo(info);
    throw;
  }
}

PARCInfo ZtARCInfo(const Variant& value) {
  if (!gARCType || value.VarType() != gARCType->VarType()) return nullptr;
  return static_cast<PARCInfo>(value.CustomPayload());
}

void ZtARCExpropriate(const Variant& value) {
  // Counting goes on as before; the mark only takes effect in FreeInstance. There is no call here
  // that takes it back.
  if (PARCInfo info = ZtARCInfo(value)) info->Expropriate();
}

Integer ZtARCRefCount(const Variant& value) {
  if (PARCInfo info = ZtARCInfo(value)) return info->GroupRoot()->fRefCounter;
  return 0;
}

TARCObserver* ZtARCObserveFree(const Variant& value, TARCObserverNotify onNotify) {
  PARCInfo info = ZtARCInfo(value);
  if (!info) return nullptr;
  // The list is made with the first observer, which is why NotifyFree has to test for it.
  if (!info->fFreeObservers) info->fFreeObservers = std::make_unique<TARCObservers>();
  return info->fFreeObservers->New(std::move(onNotify));
}

Word ZtARCVarType() { return gARCType ? gARCType->VarType() : 0; }

void InitializeVariantARC() {
  // Repeated calls keep the existing type object, so its type code stays the same for variants
  // already made.
  if (!gARCType) gARCType = new TARCDataVariantType;
}

void FinalizeVariantARC() {
  // Clearing the pointer makes a second call harmless and turns ZtARCVariant back to plain integer
  // variants.
  delete gARCType;
  gARCType = nullptr;
}

}  // namespace zt
