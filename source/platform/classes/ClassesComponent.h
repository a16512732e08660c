// Components: persistent objects with an owner, a name, a tag, a state and
// free notifications.
//
// Ownership. `TComponent(owner)` inserts the new component among the
// owner's components (the owner's notification of it comes while only its
// TComponent part is built); the owner frees what it owns when it is
// freed, last added first. A component freed by anyone leaves its owner's list first
// (the owner and its other components hear Notification(c, opRemove)).
// Owned components must be allocated with new (`NewObject`); they are freed
// with `rtl::FreeObject`.
//
// Free notifications. `a->FreeNotification(b)` links a and b, whoever owns
// them: whichever is freed first tells the other Notification(it,
// opRemove). Only linked components hear of each other; the owner hears of
// the components it takes and lets go (and passes nothing on), so a
// component costs the same to insert, find by name and free among any
// number of siblings. A `Notification` override passes the call on to
// `TComponent::Notification`, which drops the link; a receiver that does
// not is unlinked all the same, so a destruction never loops. A receiver
// may free itself, or other components, from its notification.
//
// Destruction, in this order: csDestroying is set on the component and
// everything it owns; every linked component hears Notification(this,
// opRemove); the owned components are freed, last first (the owner hears
// of those that have free notifications, the others go silently); the
// component leaves its owner. This
// happens in the destructor of TComponent, after the derived classes'
// destructors: receivers may compare the address of the component being
// freed, but not use its derived parts. A derived class whose own
// overrides must see its owned components go calls `DestroyComponents()`
// at the start of its destructor.
//
// Names. A name is empty or an identifier (a letter or "_", then letters,
// digits or "_") and unique among the owner's components, ignoring the case
// of A-Z. A refused name raises EComponentError ("'%s' is not a valid
// component name", "A component named %s already exists") and leaves the
// name as it was.
//
// Interfaces. A component answers interface queries like every interfaced
// object of the framework (descendants add ZT_INTERFACE_TABLE), but is not
// reference-counted: `_AddRef` and `_Release` answer -1 and never free it.
//
// Threads: none of their own; a component tree is used on one thread.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypInfo.h"

namespace vcl {

enum TOperation : rtl::Byte { opInsert, opRemove };
RTL_ENUM_TYPEINFO(TOperation, u"opInsert", u"opRemove")
// "opInsert", "opRemove".
String OperationName(TOperation operation);

// What a component is going through. csLoading from the start of its
// reading until `Loaded`; csReading while its own properties are read;
// csDestroying from the start of its destruction (and its owner's);
// csDesigning in a designer; csUpdating between `Updating` and `Updated`.
enum TComponentStateItem : rtl::Byte {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
RTL_ENUM_TYPEINFO(TComponentStateItem, u"csLoading", u"csReading", u"csWriting", u"csDestroying",
                  u"csDesigning", u"csAncestor", u"csUpdating", u"csFixups",
                  u"csFreeNotification", u"csInline", u"csDesignInstance")
using TComponentState = rtl::TSet<TComponentStateItem>;

class TComponent;
class TBasicAction;
using TComponentClass = TClassOf<TComponent>;

// Components in the order they came, without repeats: membership, adding
// and removing in constant time (amortised), positions after a compaction
// that a removal in the middle leaves for the next positional access.
class TComponentSet {
 public:
  size_t Count() const { return fItems.size() - fHoles; }
  bool Empty() const { return Count() == 0; }
  bool Contains(const TComponent* c) const { return fPositions.count(c) != 0; }
  // At the end; nothing when it is there.
  void Add(TComponent* c);
  // False when it is not there.
  bool Remove(const TComponent* c);
  // The last one; nil when empty.
  TComponent* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
  TComponent* At(size_t index);
  // SIZE_MAX when it is not there.
  size_t IndexOf(const TComponent* c);
  // Moves a member to `index` (< Count).
  void Move(const TComponent* c, size_t index);
  void Clear();
  // Each member in order; `f` must not change the set.
  template <class F>
  void ForEach(F&& f) const {
    for (TComponent* c : fItems)
      if (c) f(c);
  }

 private:
  void Compact();
  std::vector<TComponent*> fItems;  // nil where one was removed
  std::unordered_map<const TComponent*, size_t> fPositions;
  size_t fHoles = 0;
};
// Called with each child a component streams (`GetChildren`).
using TGetChildProc = std::function<void(TComponent*)>;

class TComponent : public TPersistent, public virtual rtl::IInterface {
  VCL_CLASS(TComponent, TPersistent)
  // A component's virtual constructor takes its owner.
  using TCreateArg = TComponent*;

  // Inserted among `owner`'s components when an owner is given.
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return fOwner; }
  Integer ComponentCount() const { return Integer(fComponents.Count()); }
  // 0 .. ComponentCount - 1, else EListError "List index out of bounds (%d)".
  TComponent* Components(Integer index) const;
  // The position among the owner's components (-1 without an owner).
  Integer ComponentIndex() const;
  // Moves the component there (clamped to the owner's list).
  void SetComponentIndex(Integer value);

  const String& Name() const { return fName; }
  // Checked as described at the top; the name stays on failure.
  void SetName(StringView value);
  NativeInt Tag() const { return fTag; }
  void SetTag(NativeInt value) { fTag = value; }
  TComponentState ComponentState() const { return fComponentState; }

  // The owned component of that name (ignoring the case of A-Z); nil for
  // the empty name or when none. A look-up in the owner's name index.
  TComponent* FindComponent(StringView name) const;

  // Takes `component` over (from its previous owner, if any), then tells
  // itself and its components Notification(component, opInsert). A name
  // taken here raises EComponentError and changes nothing.
  void InsertComponent(TComponent* component);
  // Tells itself and its components Notification(component, opRemove),
  // then lets the component go without an owner. Nothing for a component
  // it does not own.
  void RemoveComponent(TComponent* component);
  // Frees the owned components, last first.
  void DestroyComponents();
  // Marks the component and everything it owns csDestroying.
  void Destroying();

  // Links this component and `component` (see the top). Nothing for nil,
  // itself, or while either is being destroyed.
  void FreeNotification(TComponent* component);
  // Drops the link both ways.
  void RemoveFreeNotification(TComponent* component);

  // Loading, as a reader drives it: `BeginLoading` sets csLoading and
  // csReading, `EndReading` clears csReading, and `Loaded` (when every
  // component of the stream is read) clears csLoading; descendants finish
  // their loading in `Loaded` and call the inherited one.
  void BeginLoading();
  void EndReading();
  virtual void Loaded();
  // csWriting on / off, while a stream writes the component.
  void BeginWriting();
  void EndWriting();
  // csUpdating on / off.
  virtual void Updating();
  virtual void Updated();
  // csDesigning on / off, for the owned components too when `setChildren`.
  void SetDesigning(bool value, bool setChildren = true);

  // The component's name.
  String GetNamePath() const override;

  // Action targets: when `action` handles this component (HandlesTarget)
  // it is run on it (ExecuteTarget) or updated from it (UpdateTarget) and
  // the answer is true; otherwise false. Descendants pass actions on to
  // what they stand for (a data-aware control to its data link, which
  // offers its data source); forms ask their focused control, themselves
  // and their visible controls (VclForms.h).
  virtual bool ExecuteAction(TBasicAction* action);
  virtual bool UpdateAction(TBasicAction* action);

  // Streaming of child components: `GetChildren` hands every child the
  // component streams to `proc` (none here); `GetParentComponent` is the
  // parent it is streamed under (nil here, `HasParent` False);
  // `SetParentComponent` puts it there and `SetChildOrder` moves a child to
  // a position (nothing here).
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  virtual TComponent* GetParentComponent() const;
  virtual bool HasParent() const;
  virtual void SetParentComponent(TComponent* value);
  virtual void SetChildOrder(TComponent* child, Integer order);

  // IInterface: the interfaces of the component; not counted.
  rtl::HResult QueryInterface(const rtl::TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }

  void BeforeDestruction() override;

 protected:
  // Told when a component is inserted or removed among the owned ones, or
  // when a linked component is freed (see the top).
  virtual void Notification(TComponent* component, TOperation operation);
  // Refuses `newName` for `component` (nil: this component itself) when an
  // owned component already has it; a designing owner asks its own owner.
  virtual void ValidateRename(TComponent* component, StringView curName, StringView newName);
  // Stores the name (after the checks).
  virtual void ChangeName(StringView newName);
  TPersistent* GetOwner() const override;

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void Unlink(TComponent* component);
  void RemoveFreeNotifications();

  // Owned components by name, ignoring the case of A-Z; the keys are the
  // components' own names.
  struct TNameHash {
    size_t operator()(StringView name) const noexcept;
  };
  struct TNameEqual {
    bool operator()(StringView a, StringView b) const noexcept;
  };
  void IndexName(TComponent* component);
  void UnindexName(const TComponent* component);

  TComponent* fOwner = nullptr;
  mutable TComponentSet fComponents;
  TComponentSet fFreeNotifies;
  std::unordered_map<StringView, TComponent*, TNameHash, TNameEqual> fNames;
  String fName;
  NativeInt fTag = 0;
  TComponentState fComponentState;
};

// ---------------------------------------------------------------------------
// The roots of actions (VclActnList.h builds the action lists and the
// actions with captions on them): every component can be an action's
// target, so they live beside the component.

// The tie of one client (a control, a menu item) to an action.
class TBasicActionLink : public TObject {
 public:
  explicit TBasicActionLink(TObject* client) : fClient(client) {}
  // Leaves the action.
  ~TBasicActionLink() override;
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TObject* Client() const { return fClient; }
  TBasicAction* Action() const { return fAction; }
  // Leaves the old action's clients and joins the new one's.
  void SetAction(TBasicAction* value);
  // The action's Execute, with `target` as its ActionComponent meanwhile.
  virtual bool Execute(TComponent* target = nullptr);
  virtual bool Update();
  // Whether the client's click runs the action's OnExecute.
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const rtl::TNotifyEvent&) {}

  // Told of every change of the action (the client's ActionChange).
  rtl::TNotifyEvent OnChange;

 protected:
  friend class TBasicAction;
  virtual void Change();
  TObject* fClient;
  TBasicAction* fAction = nullptr;
};

class TBasicAction : public TComponent {
  VCL_CLASS(TBasicAction, TComponent)
  explicit TBasicAction(TComponent* owner = nullptr) : TComponent(owner) {}
  // Unlinks its clients (their action becomes nil).
  ~TBasicAction() override;

  // Whether the action acts on `target` (no here; the standard actions
  // name what they act on), and the action done to such a target: its
  // state updated from the target, or the action run on it.
  virtual bool HandlesTarget(TObject*) { return false; }
  virtual void UpdateTarget(TObject*) {}
  virtual void ExecuteTarget(TObject*) {}
  // OnExecute when set (true), else false.
  virtual bool Execute();
  // OnUpdate when set (true), else false.
  virtual bool Update();
  // The client the action runs for (set by the link while it executes).
  TComponent* ActionComponent() const { return fActionComponent; }
  void SetActionComponent(TComponent* value);

  const rtl::TNotifyEvent& OnExecute() const { return fOnExecute; }
  // Tells the links, which pass it on to their clients' click events.
  void SetOnExecute(const rtl::TNotifyEvent& value);
  rtl::TNotifyEvent OnUpdate;

  Integer ClientCount() const { return Integer(fClients.size()); }
  TBasicActionLink* Clients(Integer index) const { return fClients.at(size_t(index)); }

 protected:
  friend class TBasicActionLink;
  // Tells every client link (OnChange / its Change).
  virtual void Change();
  void Notification(TComponent* component, TOperation operation) override;

  std::vector<TBasicActionLink*> fClients;

 private:
  rtl::TNotifyEvent fOnExecute;
  TComponent* fActionComponent = nullptr;
};

// Unit start-up: the published properties of TComponent, `Name` (not
// stored: a stream writes the name by itself) and `Tag` (default 0); the
// finaliser removes them.
void InitializeClassesComponent();
void FinalizeClassesComponent();

// True for an identifier as component names must be (see the top).
bool IsValidIdent(StringView name);

}  // namespace vcl
