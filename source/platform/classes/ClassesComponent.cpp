// Components: ownership, names, state and free notifications.
#include "platform/classes/ClassesComponent.h"

#include <algorithm>

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

constexpr char16_t SInvalidName[] = u"'%s' is not a valid component name";
constexpr char16_t SDuplicateName[] = u"A component named %s already exists";

// Searched from the end: lists lose their last entries most often.
template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.rbegin(), list.rend(), item) != list.rend();
}

template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  const auto it = std::find(list.rbegin(), list.rend(), item);
  if (it != list.rend()) list.erase(std::next(it).base());
}

bool IsIdentStart(rtl::Char c) {
  if (c == u'_') return true;
  if (c < 0x80) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  switch (rtl::GetUnicodeCategory(c)) {
    case rtl::TUnicodeCategory::ucLowercaseLetter:
    case rtl::TUnicodeCategory::ucModifierLetter:
    case rtl::TUnicodeCategory::ucOtherLetter:
    case rtl::TUnicodeCategory::ucTitlecaseLetter:
    case rtl::TUnicodeCategory::ucUppercaseLetter:
      return true;
    default:
      return false;
  }
}

bool IsIdentPart(rtl::Char c) {
  if (c >= u'0' && c <= u'9') return true;
  return IsIdentStart(c) || (c >= 0x80 && rtl::IsDecimalDigit(c));
}

}  // namespace

String OperationName(TOperation operation) {
  return operation == opInsert ? String(u"opInsert") : String(u"opRemove");
}

bool IsValidIdent(StringView name) {
  if (name.empty() || !IsIdentStart(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(), IsIdentPart);
}

void InitializeClassesComponent() {
  rtl::RegisterPublishedClass<TComponent, TPersistent>()
      .Property(u"Name", &TComponent::Name, &TComponent::SetName)
      .Stored(false)
      .Property(u"Tag", &TComponent::Tag, &TComponent::SetTag)
      .Default(0);
}

void FinalizeClassesComponent() { rtl::UnregisterPublishedClass(typeid(TComponent)); }

// ---------------------------------------------------------------------------
// Life

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  try {
    RemoveFreeNotifications();
    DestroyComponents();
    if (fOwner) fOwner->RemoveComponent(this);
  } catch (...) {
    // A notification that raises cannot stop a destructor; what it left
    // linked is dropped below.
  }
  for (TComponent* other : fFreeNotifies) Erase(other->fFreeNotifies, this);
  fFreeNotifies.clear();
  if (fOwner) fOwner->Remove(this);
  for (TComponent* c : fComponents) c->fOwner = nullptr;
}

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  Destroying();
}

void TComponent::Destroying() {
  if (fComponentState.Contains(csDestroying)) return;
  fComponentState.Include(csDestroying);
  for (TComponent* c : fComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!fComponents.empty()) {
    TComponent* instance = fComponents.back();
    if (instance->fComponentState.Contains(csFreeNotification)) {
      // Its watchers hear of it through this component; a receiver may
      // take it elsewhere or free it, and then it is no longer freed here
      // (the pointer is only compared).
      Notification(instance, opRemove);
      if (!Contains(fComponents, instance)) continue;
    }
    Remove(instance);
    rtl::FreeObject(instance);
  }
}

// ---------------------------------------------------------------------------
// Owner and owned components

TComponent* TComponent::Components(Integer index) const {
  if (index < 0 || index >= ComponentCount())
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
  return fComponents[size_t(index)];
}

Integer TComponent::ComponentIndex() const {
  if (!fOwner) return -1;
  const auto& list = fOwner->fComponents;
  return Integer(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(Integer value) {
  if (!fOwner) return;
  auto& list = fOwner->fComponents;
  const Integer current = ComponentIndex();
  value = std::clamp(value, Integer(0), Integer(list.size()) - 1);
  if (value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + value, this);
}

void TComponent::Insert(TComponent* component) {
  fComponents.push_back(component);
  component->fOwner = this;
}

void TComponent::Remove(TComponent* component) {
  component->fOwner = nullptr;
  Erase(fComponents, component);
}

void TComponent::InsertComponent(TComponent* component) {
  ZT_ASSERT(component != nullptr && component != this);
  if (component->fOwner == this) return;
  // The name must be free here before anything moves.
  if (FindComponent(component->fName))
    throw rtl::EComponentError(rtl::Format(SDuplicateName, {component->fName}));
  ValidateRename(component, String(), component->fName);
  if (component->fOwner) component->fOwner->RemoveComponent(component);
  Insert(component);
  if (fComponentState.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->fOwner != this) return;
  Notification(component, opRemove);
  if (component->fOwner == this) Remove(component);
}

TComponent* TComponent::FindComponent(StringView name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : fComponents)
    if (rtl::SameText(c->fName, name)) return c;
  return nullptr;
}

TPersistent* TComponent::GetOwner() const { return fOwner; }

// ---------------------------------------------------------------------------
// Names

void TComponent::SetName(StringView value) {
  if (fName == value) return;
  if (!value.empty() && !IsValidIdent(value))
    throw rtl::EComponentError(rtl::Format(SInvalidName, {value}));
  if (fOwner) {
    fOwner->ValidateRename(this, fName, value);
  } else {
    ValidateRename(nullptr, fName, value);
  }
  ChangeName(value);
}

void TComponent::ValidateRename(TComponent* component, StringView curName, StringView newName) {
  // Renaming a component to its own name in other letter case is allowed.
  if (component && component->fOwner == this && !rtl::SameText(curName, newName) &&
      FindComponent(newName))
    throw rtl::EComponentError(rtl::Format(SDuplicateName, {newName}));
  if (fComponentState.Contains(csDesigning) && fOwner) fOwner->ValidateRename(component, curName, newName);
}

void TComponent::ChangeName(StringView newName) { fName = String(newName); }

String TComponent::GetNamePath() const { return fName; }

// ---------------------------------------------------------------------------
// Free notifications

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (fComponentState.Contains(csDestroying) || component->fComponentState.Contains(csDestroying))
    return;
  if (!fOwner || component->fOwner != fOwner) {
    if (!Contains(fFreeNotifies, component)) fFreeNotifies.push_back(component);
    if (!Contains(component->fFreeNotifies, this)) component->fFreeNotifies.push_back(this);
    component->fComponentState.Include(csFreeNotification);
  }
  fComponentState.Include(csFreeNotification);
}

void TComponent::Unlink(TComponent* component) {
  Erase(fFreeNotifies, component);
  Erase(component->fFreeNotifies, this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component) Unlink(component);
}

void TComponent::RemoveFreeNotifications() {
  while (!fFreeNotifies.empty()) {
    TComponent* other = fFreeNotifies.back();
    other->Notification(this, opRemove);
    // A receiver that did not pass the call on is unlinked here (the
    // pointer is only compared: the receiver may have freed itself).
    if (!fFreeNotifies.empty() && fFreeNotifies.back() == other) Unlink(other);
  }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Receivers may change the list: walk it from the end, staying inside.
  Integer i = ComponentCount() - 1;
  while (i >= 0) {
    fComponents[size_t(i)]->Notification(component, operation);
    --i;
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

// ---------------------------------------------------------------------------
// State

void TComponent::BeginLoading() {
  fComponentState.Include(csLoading);
  fComponentState.Include(csReading);
}

void TComponent::EndReading() { fComponentState.Exclude(csReading); }

void TComponent::Loaded() { fComponentState.Exclude(csLoading); }

void TComponent::BeginWriting() { fComponentState.Include(csWriting); }

void TComponent::EndWriting() { fComponentState.Exclude(csWriting); }

void TComponent::Updating() { fComponentState.Include(csUpdating); }

void TComponent::Updated() { fComponentState.Exclude(csUpdating); }

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) {
    fComponentState.Include(csDesigning);
  } else {
    fComponentState.Exclude(csDesigning);
  }
  if (setChildren)
    for (TComponent* c : fComponents) c->SetDesigning(value);
}

// ---------------------------------------------------------------------------
// Streaming hooks

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TComponent* TComponent::GetParentComponent() const { return nullptr; }

bool TComponent::HasParent() const { return false; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

// ---------------------------------------------------------------------------
// Interfaces

rtl::HResult TComponent::QueryInterface(const rtl::TGUID& iid, void** obj) noexcept {
  if (iid == rtl::IInterface::IID) {
    *obj = static_cast<rtl::IInterface*>(this);
    return rtl::S_OK;
  }
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

// ===========================================================================
// TBasicActionLink, TBasicAction

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* value) {
  if (value == fAction) return;
  if (fAction) {
    auto& clients = fAction->fClients;
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
  }
  fAction = value;
  if (fAction) fAction->fClients.push_back(this);
}

namespace {

// Hears whether an action is freed while it runs (its handler may free
// the form that owns it).
class TActionLifeGuard : public TComponent {
 public:
  explicit TActionLifeGuard(TBasicAction* action) : Action(action) { action->FreeNotification(this); }
  ~TActionLifeGuard() override {
    if (Action) Action->RemoveFreeNotification(this);
  }
  TBasicAction* Action;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == Action) Action = nullptr;
  }
};

}  // namespace

bool TBasicActionLink::Execute(TComponent* target) {
  if (!fAction) return false;
  TActionLifeGuard guard(fAction);
  struct TReset {
    TActionLifeGuard& Guard;
    ~TReset() {
      if (Guard.Action) Guard.Action->SetActionComponent(nullptr);
    }
  } reset{guard};
  guard.Action->SetActionComponent(target);
  return guard.Action->Execute();
}

bool TBasicActionLink::Update() { return fAction && fAction->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(fAction);
}

TBasicAction::~TBasicAction() {
  // The clients hear of it through their free notification; links still
  // attached (clients that are no components) are cut here.
  const std::vector<TBasicActionLink*> clients = fClients;
  for (TBasicActionLink* l : clients) l->fAction = nullptr;
  fClients.clear();
  SetActionComponent(nullptr);
}

bool TBasicAction::Execute() {
  if (!fOnExecute) return false;
  fOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::SetActionComponent(TComponent* value) {
  if (fActionComponent == value) return;
  if (fActionComponent) fActionComponent->RemoveFreeNotification(this);
  fActionComponent = value;
  if (fActionComponent) fActionComponent->FreeNotification(this);
}

void TBasicAction::SetOnExecute(const rtl::TNotifyEvent& value) {
  if (fOnExecute == value) return;
  const std::vector<TBasicActionLink*> clients = fClients;
  for (TBasicActionLink* l : clients) l->SetOnExecute(value);
  fOnExecute = value;
  Change();
}

void TBasicAction::Change() {
  const std::vector<TBasicActionLink*> clients = fClients;
  for (TBasicActionLink* l : clients)
    if (std::find(fClients.begin(), fClients.end(), l) != fClients.end()) l->Change();
}

void TBasicAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fActionComponent) fActionComponent = nullptr;
}

// ===========================================================================
// Action targets

bool TComponent::ExecuteAction(TBasicAction* action) {
  if (!action || !action->HandlesTarget(this)) return false;
  action->ExecuteTarget(this);
  return true;
}

bool TComponent::UpdateAction(TBasicAction* action) {
  if (!action || !action->HandlesTarget(this)) return false;
  action->UpdateTarget(this);
  return true;
}

}  // namespace vcl
