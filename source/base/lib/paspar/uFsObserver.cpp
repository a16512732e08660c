/*
 * Chains script handlers onto an object's event property and takes them off again. SetValue leads
 * to Attach or Detach; Attach finds or creates the object's observer, and DeleteCustomEvent takes
 * single events out, relinking the neighbours or rewriting the property. A dying component only
 * gets its observer queued in fDeleteList, so Attach, ClearAll and DetachProgram drain that queue
 * before they use fObservers.
 */
#include "base/lib/paspar/uFsObserver.h"

#include <algorithm>
#include <cstdint>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypInfo.h"

namespace zt {

namespace {

// The key is the address in decimal, "0" for null. It is unique only among live objects: an
// address may be reused after its object is freed.
String FsIdentity(const void* p) { return UIntToStr(UInt64(reinterpret_cast<std::uintptr_t>(p))); }

constexpr const Char* kFsNotifierPrefix = u"ObServerDestroyNotifier_";

}  // namespace

String ZtFsScriptID(script::TfsScript* aProgram) {
  // With nested programs A > B > C > D (A on top), D climbs to C, where no third ancestor is left,
  // so C and D share one ID. A and B keep their own.
  script::TfsScript* p = aProgram;
  if (p && p->Parent() && p->Parent()->Parent())
    while (p->Parent() && p->Parent()->Parent() && p->Parent()->Parent()->Parent()) p = p->Parent();
  return FsIdentity(p);
}

// =============================================================================
// The observer
// =============================================================================

TZtFsObserver::TZtFsObserver(TObject* aInstance, const String& aEventName, TfsEventHelper* aEventHelper)
    : fInstance(aInstance), fEventName(aEventName), fEventHelper(aEventHelper) {}

TZtFsObserver::~TZtFsObserver() {
  for (Integer i = 0; i < Count(); ++i) delete EventAt(i);
  // The notifier may outlive the observer, as the component owns it; a link left in place would
  // make its destructor call a freed observer.
  if (fDestroyNotifier) fDestroyNotifier->SetObServer(nullptr);
}

script::TfsCustomEvent* TZtFsObserver::EventAt(Integer aIndex) const {
  return static_cast<script::TfsCustomEvent*>(GetObject(aIndex));
}

script::TfsCustomEvent* TZtFsObserver::GetCustomevent(const String& aIndex) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Get(i) == aIndex) return EventAt(i);
  return nullptr;
}

script::TfsCustomEvent* TZtFsObserver::LastEvent() const { return Count() > 0 ? EventAt(Count() - 1) : nullptr; }

void TZtFsObserver::AddEvent(const String& aScriptID, script::TfsCustomEvent* aEvent) { AddObject(aScriptID, aEvent); }

void TZtFsObserver::InstallHandler(const rtl::TMethodValue& aValue) {
  rtl::SetMethodProp(fInstance, rtl::GetPropInfo(fInstance, fEventName), aValue);
}

void TZtFsObserver::DeleteCustomEvent(const String& aScriptID) {
  Integer i = -1;
  for (Integer k = 0; k < Count(); ++k)
    if (Get(k) == aScriptID) {
      i = k;
      break;
    }
  if (i < 0) return;
  script::TfsCustomEvent* event = EventAt(i);
  // In a chain A, B, C, removing B links A to C, and removing C ends the chain at B. The property
  // holds the head, so it stays as it is.
  if (i > 0) {
    EventAt(i - 1)->fNext = i + 1 < Count() ? EventAt(i + 1) : nullptr;
  } else if (Count() == 1) {
    InstallHandler(event->fOriginal);
  } else {
    // The new head inherits the handler saved from before the chain; otherwise it would be lost
    // with the removed event and could not be restored when the last script detaches.
    script::TfsCustomEvent* second = EventAt(1);
    second->fOriginal = event->fOriginal;
    InstallHandler(second->MethodValue());
  }
  delete event;
  Delete(i);
}

void TZtFsObserver::InstanceDestroyed() {
  // The notifier is already being destroyed, so the pointer must go. Its absence also tells
  // ReleaseObserver not to write to the dead component's property.
  fDestroyNotifier = nullptr;
  if (fEventHelper) fEventHelper->QueueForDelete(this);
}

// =============================================================================
// The notifier
// =============================================================================

TZtFsObServerDestroyNotify::TZtFsObServerDestroyNotify(vcl::TComponent* aOwner) : vcl::TComponent(aOwner) {}

TZtFsObServerDestroyNotify::~TZtFsObServerDestroyNotify() {
  if (fObServer) {
    TZtFsObserver* observer = fObServer;
    fObServer = nullptr;
    observer->InstanceDestroyed();
  }
}

// =============================================================================
// The event-property object
// =============================================================================

TfsEventHelper::TfsEventHelper(const String& aEventName) : fEventName(aEventName) {}

TfsEventHelper::~TfsEventHelper() {
  fDeleteList.clear();  // the queued observers are in the list below
  // Queued observers have lost their notifier, so ReleaseObserver frees them without touching
  // their instances.
  for (Integer i = 0; i < fObservers.Count(); ++i) ReleaseObserver(static_cast<TZtFsObserver*>(fObservers.Objects(i)));
  fObservers.Clear();
}

// An observer whose component still lives gives the component its previous
// handler back before its custom events are freed: the property must not
// keep an event that no longer exists.
void TfsEventHelper::ReleaseObserver(TZtFsObserver* aObserver) {
  if (aObserver->DestroyNotifier())
    for (Integer k = aObserver->Count() - 1; k >= 0; --k) aObserver->DeleteCustomEvent(aObserver->Get(k));
  delete aObserver;
}

void TfsEventHelper::DrainDeleteList() {
  std::vector<TZtFsObserver*> queued;
  // The queue is emptied before anything is freed, so no pointer to a deleted observer stays in
  // it.
  queued.swap(fDeleteList);
  for (TZtFsObserver* observer : queued) {
    const Integer at = fObservers.IndexOfObject(observer);
    // The search compares pointers only, so an entry that has left fObservers is skipped without
    // being dereferenced, and one queued twice is freed once.
    if (at < 0) continue;  // dropped meanwhile
    fObservers.Delete(at);
    delete observer;
  }
}

TZtFsObserver* TfsEventHelper::FindObserver(TObject* aInstance) const {
  const Integer at = fObservers.IndexOf(FsIdentity(aInstance));
  return at < 0 ? nullptr : static_cast<TZtFsObserver*>(fObservers.Objects(at));
}

void TfsEventHelper::SetValue(TObject* aInstance, script::TfsScript* aProgram, const Variant& aValue) {
  // The comparison is made on text, so the number 0 and the string "0" both detach.
  const String text = VarToStr(aValue);
  if (text == u"0")
    Detach(aInstance, aProgram);
  else
    Attach(aInstance, aProgram, text);
}

void TfsEventHelper::Attach(TObject* aInstance, script::TfsScript* aProgram, const String& aHandler) {
  // This must precede the search: a new object may have the address of a dead one and would
  // otherwise be given the dead object's observer.
  DrainDeleteList();
  TZtFsObserver* observer = FindObserver(aInstance);
  if (!observer) {
    observer = new TZtFsObserver(aInstance, fEventName, this);
    if (auto* component = dynamic_cast<vcl::TComponent*>(aInstance)) {
      // A notifier left from an observer dropped earlier is linked again.
      const String name = String(kFsNotifierPrefix) + fEventName;
      auto* notifier = dynamic_cast<TZtFsObServerDestroyNotify*>(component->FindComponent(name));
      // A notifier serves one observer. If the one found is already linked, another is created,
      // and it stays unnamed because an owner cannot hold two components of the same name.
      if (!notifier || notifier->ObServer()) {
        notifier = new TZtFsObServerDestroyNotify(component);
        if (!component->FindComponent(name)) notifier->SetName(name);
      }
      notifier->SetObServer(observer);
      observer->SetDestroyNotifier(notifier);
    }
    fObservers.AddObject(FsIdentity(aInstance), observer);
  }
  // The observer is registered by now, so a refused handler leaves it with an empty chain, which
  // the next attachment reuses.
  if (!aProgram || !aProgram->IsProcedure(aHandler)) throw Exception(u"Event handler must be a procedure");

  const String scriptID = ZtFsScriptID(aProgram);
  PPropInfo prop = GetPropInfo(aInstance, fEventName);
  if (!prop) throw EPropertyError(u"Property " + fEventName + u" does not exist");
  const rtl::TMethodValue current = GetMethodProp(aInstance, prop);
  // The first event of a chain saves the property's present handler, possibly an empty one, and
  // takes its place.
  if (current.IsEmpty() || observer->Count() == 0) {
    auto* event = new script::TfsCustomEvent(aInstance, aProgram, aHandler);
    if (observer->Count() == 0)
      event->fOriginal = current;
    else
      observer->LastEvent()->fNext = event;
    observer->AddEvent(scriptID, event);
    SetMethodProp(aInstance, prop, event->MethodValue());
  } else if (script::TfsCustomEvent* own = observer->GetCustomevent(scriptID)) {
    // A script that attaches again keeps its event and its position in the chain; only the
    // procedure changes.
    own->SetHandler(aHandler);
  } else {
    auto* event = new script::TfsCustomEvent(aInstance, aProgram, aHandler);
    // Later scripts are reached through fNext, so the property is not written here.
    observer->LastEvent()->fNext = event;
    observer->AddEvent(scriptID, event);
  }
}

void TfsEventHelper::Detach(TObject* aInstance, script::TfsScript* aProgram) {
  PPropInfo prop = GetPropInfo(aInstance, fEventName);
  if (!prop || GetMethodProp(aInstance, prop).IsEmpty()) return;
  TZtFsObserver* observer = FindObserver(aInstance);
  const String scriptID = ZtFsScriptID(aProgram);
  if (observer && observer->GetCustomevent(scriptID)) observer->DeleteCustomEvent(scriptID);
}

void TfsEventHelper::ClearAll() {
  DrainDeleteList();
  for (Integer i = 0; i < fObservers.Count(); ++i) {
    auto* observer = static_cast<TZtFsObserver*>(fObservers.Objects(i));
    // Going from last to first, the property is written only once, when the remaining head
    // restores the saved handler. The observers stay registered with empty chains.
    for (Integer k = observer->Count() - 1; k >= 0; --k) observer->DeleteCustomEvent(observer->Get(k));
  }
}

void TfsEventHelper::DetachProgram(script::TfsScript* aProgram) {
  DrainDeleteList();
  for (Integer i = 0; i < fObservers.Count(); ++i) {
    auto* observer = static_cast<TZtFsObserver*>(fObservers.Objects(i));
    // Counting down keeps the remaining indexes valid while entries are deleted. The match is on
    // the event's own program, because nested programs can share a script ID.
    for (Integer k = observer->Count() - 1; k >= 0; --k)
      if (k < observer->Count() && observer->EventAt(k)->Program() == aProgram)
        observer->DeleteCustomEvent(observer->Get(k));
  }
}

void TfsEventHelper::RekeyInstance(TObject* aOldInstance, TObject* aNewInstance) {
  const Integer at = fObservers.IndexOf(FsIdentity(aOldInstance));
  if (at >= 0) fObservers.Put(at, FsIdentity(aNewInstance));
}

// Observers with empty chains count too, so this can still be true after ClearAll.
bool TfsEventHelper::HasObservers() const { return fObservers.Count() > 0; }

bool TfsEventHelper::HasObserversFor(TObject* aInstance) const { return FindObserver(aInstance) != nullptr; }

void TfsEventHelper::DropInstance(TObject* aInstance) {
  const Integer at = fObservers.IndexOf(FsIdentity(aInstance));
  if (at < 0) return;
  auto* observer = static_cast<TZtFsObserver*>(fObservers.Objects(at));
  fObservers.Delete(at);
  // A stale queue entry could later match a new observer allocated at the same address and free it
  // by mistake.
  fDeleteList.erase(std::remove(fDeleteList.begin(), fDeleteList.end(), observer), fDeleteList.end());
  ReleaseObserver(observer);
}

}  // namespace zt
