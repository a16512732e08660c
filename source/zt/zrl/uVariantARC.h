// Scripting instance variants: a custom variant type whose values carry an
// object instance with a tracking record (`TARCInfo`) that counts the
// variant copies and frees the instance when the last copy goes, unless
// somebody else owns it (it was expropriated). Freeing can be observed, and
// use of a copy after its instance was released elsewhere raises.
//
// Components get a guard component (`TARCGuardComponent`) that asks for the
// component's free notification: a component with an owner (or a control
// with a parent) is left to its owner when the last copy goes, and a
// component destroyed elsewhere while copies remain marks its record
// released. Collection items belong to their collection and are never freed
// here. What happens is written to the named log "ARCScripting".
//
// A new record remembers the calling thread's scripting call stack and the
// script type last created, and, when the client settings ask for it, the
// native call stack; these texts end up in the message of a use after
// release. Without the client-settings service in the top context the
// record is made all the same, with those texts empty.
//
// Threads: none of its own; a variant and its record are used on one thread
// (the one that runs the script). The type is registered by the unit's
// initialisation and taken out by its finalisation; variants of the type
// must be gone by then.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/vcl/VclControls.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EVariantARC, Exception)
RTL_DECLARE_EXCEPTION(EVariantARCUnsupportedCastTo, EVariantARC)
RTL_DECLARE_EXCEPTION(EVariantARCInvalidUse, EVariantARC)
RTL_DECLARE_EXCEPTION(EVariantARCUseAfterScriptingFreeCall, EVariantARCInvalidUse)
RTL_DECLARE_EXCEPTION(EVariantARCUseAfterInstanceRelease, EVariantARCInvalidUse)

inline constexpr char16_t SVariantARCUnsupportedCastTo[] =
    u"Konverzia z variantov ARC typu do variantov typu %0:d nie je podporovaná";
inline constexpr char16_t SVariantARCUseAfterScriptingFreeCall[] =
    u"Objekt je použitý potom, čo sa na ňom v skriptingu zavolala metóda Free";
inline constexpr char16_t SVariantARCUseAfterInstanceRelease[] = u"Objekt je použitý po svojom uvoľnení";
// The platform's invalid variant operation (comparisons the type does not
// support).
inline constexpr char16_t SVariantARCInvalidOp[] = u"Invalid variant operation";

// The process-wide switches (fixed values, read on every use).
inline bool ZtARCSwitch() { return true; }
inline bool ZtARCUseAfterScriptingFreeCheck() { return false; }

using TARCFreeProc = std::function<void(TObject*)>;
using TARCObserverNotify = std::function<void(TObject*)>;

class TARCObserver;

// The observers of one record's freeing. Destroying it frees every observer
// still attached.
class TARCObservers : public TObject {
 public:
  TARCObservers() = default;
  ~TARCObservers() override;
  // Adds an observer not yet in the list / removes one that is.
  void Attach(TARCObserver* observer);
  void Detach(TARCObserver* observer);
  // A new observer attached to this list; the caller owns it.
  TARCObserver* New(TARCObserverNotify onNotify);
  // Calls every observer in list order; their exceptions are swallowed.
  void Notify(TObject* instance);
  Integer Count() const { return Integer(fObservers.size()); }

 private:
  std::vector<TARCObserver*> fObservers;
};

class TARCObserver : public TObject {
 public:
  // Attaches itself to `owner`.
  TARCObserver(TARCObservers* owner, TARCObserverNotify onNotify);
  // Detaches itself.
  ~TARCObserver() override;

 private:
  friend class TARCObservers;
  TARCObservers* fOwner;
  TARCObserverNotify fOnNotify;
};

struct TARCInfo;
using PARCInfo = TARCInfo*;

// Watches one component for its record: when the component is destroyed
// while the guard still has the record, the record hears of it
// (`TARCInfo::ReleasedByARCGuard`) and the guard joins the component's owned
// components, so that it goes together with it.
class TARCGuardComponent : public vcl::TComponent {
 public:
  // A guard without owner that asks `guarded` for its free notification.
  TARCGuardComponent(vcl::TComponent* guarded, PARCInfo info);
  ~TARCGuardComponent() override;

  PARCInfo ARCInfo() const { return fARCInfo; }
  void SetARCInfo(PARCInfo value) { fARCInfo = value; }
  vcl::TComponent* GuardedComponent() const { return fGuardedComponent; }
  // The guarded component has an owner, or is a control with a parent.
  bool IsOwned() const;

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  // "instance %0:x of type %1:s" of the guarded component (taken at
  // creation, so it can be written after the component is gone) or "nil".
  String Describe() const;

  PARCInfo fARCInfo;
  vcl::TComponent* fGuardedComponent;
  String fGuardedClassName;
};

struct TARCInfo {
  TARCFreeProc fARCFreeProc;
  String fClassName;
  std::unique_ptr<TARCObservers> fFreeObservers;
  bool fExpropriated = false;
  bool fInstanceIsReleased = false;
  bool fScriptingFreeCalled = false;
  Integer fRefCounter = 1;
  // Owned; none for objects that are no components.
  TARCGuardComponent* fARCGuard = nullptr;
  NativeInt fInstance = 0;
  PARCInfo fGroupInfo = nullptr;
  String fScriptingCallstack;
  String fScriptingType;
  String fCallstack;

  // A record with one reference for the instance (which may be nil), with
  // the call-stack texts of the moment, a guard for a component, and
  // expropriated at once for a collection item.
  static PARCInfo New(TObject* instance, TARCFreeProc freeProc);
  // Change the count of this record and of every record up its group chain.
  void IncRefCounter();
  void DecRefCounter();
  // Releases one reference as a variant's Clear does.
  static void Release(PARCInfo info);
  // Frees the instance (unless released or expropriated) and disposes the
  // record; a grouped record drops its group first. A component its guard
  // reports as owned is left alone: the record waits for the guard.
  static void Drop(PARCInfo info);
  // Disposes the record only (with its observers and its guard).
  static void DropInfo(PARCInfo info);
  void Expropriate() { fExpropriated = true; }
  void MarkAsReleased() { fInstanceIsReleased = true; }
  void MarkAsFreeByScripting() { fScriptingFreeCalled = true; }
  // Notifies the observers (when there are any).
  void NotifyFree(TObject* instance);
  // The instance was freed elsewhere (its guard saw it go): the record
  // forgets its guard, observers are notified; marked released while copies
  // remain, disposed otherwise.
  static void ReleasedByARCGuard(PARCInfo info, TObject* instance);
  // "ARC: class: %0:s, rc: %1:d, owned: %2:s" and the marks.
  String DebugInfo() const;
  // "Scripting type: %0:s", then the scripting call stack.
  String ScriptingInfo() const;
  // The use checks run before a conversion (EVariantARCInvalidUse family).
  void CheckUse() const;
  // The root of the group chain (this record without a group).
  TARCInfo* GroupRoot();
};

// Frees the instance unless it is a counted object still referenced.
void ZtARCDefaultFree(TObject* instance);

// A variant wrapping the instance (the default free procedure, or `freeProc`);
// with the switch off the instance address as a 64-bit integer variant.
Variant ZtARCVariant(TObject* instance);
Variant ZtARCVariant(TObject* instance, TARCFreeProc freeProc);
// Marks the record of an ARC variant as expropriated (nothing for others).
void ZtARCExpropriate(const Variant& value);
// The reference count of the variant's record (its group root); 0 for a
// variant of another type.
Integer ZtARCRefCount(const Variant& value);
// A new observer of the record's freeing (the caller owns it); nil for a
// variant of another type.
TARCObserver* ZtARCObserveFree(const Variant& value, TARCObserverNotify onNotify);
// The record of an ARC variant, or nil.
PARCInfo ZtARCInfo(const Variant& value);
// The type code of the ARC variants (0 before the unit's initialisation).
Word ZtARCVarType();

void InitializeVariantARC();
void FinalizeVariantARC();

}  // namespace zt
