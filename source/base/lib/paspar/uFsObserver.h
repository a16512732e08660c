// Event chains of the script interpreter: several scripts may attach their
// own handlers to the same event of the same object. The event-property
// object (`TfsEventHelper`, one per event property of a registered class)
// keeps one observer (`TZtFsObserver`) per object: the chain of that
// object's custom events, one per script, in the order the scripts
// attached. The first custom event is installed in the event property and
// keeps the handler the property held before; the chain is undone handler
// by handler when a script detaches, when all handlers are cleared, or when
// the object dies.
//
// A component's death is noticed through a notifier component it owns
// (`TZtFsObServerDestroyNotify`): the notifier only queues the observer on
// its event-property object's delete list, and the observer is freed at
// that object's next attachment or clearing, without touching the dead
// component.
#pragma once

#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/script/ScriptEvents.h"

namespace zt {

class TfsEventHelper;
class TZtFsObServerDestroyNotify;

// The text that keys a script's handler in a chain: the decimal identity of
// the program two levels below the top of its chain of nested programs (a
// program with fewer than two ancestors is its own).
String ZtFsScriptID(script::TfsScript* aProgram);

class TZtFsObserver : public TStringList {
 public:
  TZtFsObserver(TObject* aInstance, const String& aEventName, TfsEventHelper* aEventHelper);
  // Frees every custom event (first to last) and unlinks the notifier.
  ~TZtFsObserver() override;

  TObject* Instance() const { return fInstance; }
  void SetInstance(TObject* value) { fInstance = value; }
  const String& EventName() const { return fEventName; }
  TZtFsObServerDestroyNotify* DestroyNotifier() const { return fDestroyNotifier; }
  void SetDestroyNotifier(TZtFsObServerDestroyNotify* value) { fDestroyNotifier = value; }

  // The custom event of the item named `aIndex`; nil when there is none.
  script::TfsCustomEvent* GetCustomevent(const String& aIndex) const;
  script::TfsCustomEvent* LastEvent() const;
  script::TfsCustomEvent* EventAt(Integer aIndex) const;
  // Takes over `aEvent` as the item `aScriptID`.
  void AddEvent(const String& aScriptID, script::TfsCustomEvent* aEvent);
  // Removes one script's handler from the chain; nothing when it has none.
  void DeleteCustomEvent(const String& aScriptID);
  // The notifier's notice that the instance is being destroyed.
  void InstanceDestroyed();

 private:
  void InstallHandler(const rtl::TMethodValue& aValue);

  TObject* fInstance;
  String fEventName;
  TfsEventHelper* fEventHelper;
  TZtFsObServerDestroyNotify* fDestroyNotifier = nullptr;
};

class TZtFsObServerDestroyNotify : public vcl::TComponent {
 public:
  explicit TZtFsObServerDestroyNotify(vcl::TComponent* aOwner);
  // Tells the linked observer that its component is gone.
  ~TZtFsObServerDestroyNotify() override;

  TZtFsObserver* ObServer() const { return fObServer; }
  void SetObServer(TZtFsObserver* value) { fObServer = value; }

 private:
  TZtFsObserver* fObServer = nullptr;
};

// The event-property object of one event property.
class TfsEventHelper {
 public:
  explicit TfsEventHelper(const String& aEventName);
  ~TfsEventHelper();
  TfsEventHelper(const TfsEventHelper&) = delete;
  TfsEventHelper& operator=(const TfsEventHelper&) = delete;

  const String& EventName() const { return fEventName; }
  // A script assigns `aValue` to the event property of `aInstance`: a
  // value whose text is "0" detaches the script's handler, any other names
  // a procedure of `aProgram` to attach ("Event handler must be a
  // procedure" otherwise).
  void SetValue(TObject* aInstance, script::TfsScript* aProgram, const Variant& aValue);
  // Undoes every chain, which restores the properties' previous handlers.
  void ClearAll();

  TZtFsObserver* FindObserver(TObject* aInstance) const;
  void RekeyInstance(TObject* aOldInstance, TObject* aNewInstance);
  bool HasObservers() const;
  bool HasObserversFor(TObject* aInstance) const;
  void DropInstance(TObject* aInstance);
  // Takes every handler of `aProgram` out of the chains (a program that
  // ends must leave no event behind that would call it).
  void DetachProgram(script::TfsScript* aProgram);
  Integer ObserverCount() const { return fObservers.Count(); }

  // Queued by an observer whose instance died.
  void QueueForDelete(TZtFsObserver* aObserver) { fDeleteList.push_back(aObserver); }

 private:
  void DrainDeleteList();
  void ReleaseObserver(TZtFsObserver* aObserver);
  void Attach(TObject* aInstance, script::TfsScript* aProgram, const String& aHandler);
  void Detach(TObject* aInstance, script::TfsScript* aProgram);

  String fEventName;
  TStringList fObservers;  // key: the instance's identity; object: its observer
  std::vector<TZtFsObserver*> fDeleteList;
};

}  // namespace zt
