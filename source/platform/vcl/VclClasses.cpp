// The platform's components, controls and collections.
#include "platform/vcl/VclClasses.h"

#include <algorithm>

#include "platform/rtl/RtlException.h"

namespace vcl {

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// An item that is not in the list is left alone, so unlinking a pair that was never linked is
// harmless.
template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

String OperationName(TOperation operation) {
  return operation == opInsert ? String(u"opInsert") : String(u"opRemove");
}

// ---------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* owner) {
  // The owner announces opInsert from here, while the new component is still only a TComponent:
  // its derived constructors have not run yet.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  fDestroying = true;
  try {
    RemoveFreeNotifications();
    DestroyComponents();
    if (fOwner) fOwner->RemoveComponent(this);
  } catch (...) {
    // A notification that raises cannot stop a destructor; what it left
    // linked is dropped below.
  }
  // Normally both lists are already empty here. After an exception, these steps clear the pointers
  // that other components still hold to this one; leftover owned components are not freed, they
  // only lose their owner.
  for (TComponent* other : fFreeNotifies) Erase(other->fFreeNotifies, this);
  fFreeNotifies.clear();
  if (fOwner) fOwner->Remove(this);
  for (TComponent* c : fComponents) c->fOwner = nullptr;
}

TComponent* TComponent::Components(Integer index) const {
  ZT_ASSERT(index >= 0 && index < ComponentCount());
  return fComponents[size_t(index)];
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
  // The previous owner announces opRemove before this one announces opInsert.
  if (component->fOwner) component->fOwner->RemoveComponent(component);
  Insert(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->fOwner != this) return;
  // The component is still in the list during the notification, so it hears of its own removal
  // too.
  Notification(component, opRemove);
  Remove(component);
}

void TComponent::DestroyComponents() {
  while (!fComponents.empty()) {
    TComponent* instance = fComponents.back();
    // Detached first, so the child's destructor finds no owner and does not call back into
    // RemoveComponent. The list is read afresh each round because a destructor may change it.
    Remove(instance);
    rtl::FreeObject(instance);
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Two components without an owner do not count as having the same one, so they are linked.
  if (fOwner && component->fOwner == fOwner) return;
  if (fDestroying || component->fDestroying) return;
  // Links are kept in both lists, so whichever side is destroyed first can find the other and
  // erase itself there.
  if (!Contains(fFreeNotifies, component)) fFreeNotifies.push_back(component);
  if (!Contains(component->fFreeNotifies, this)) component->fFreeNotifies.push_back(this);
}

void TComponent::Unlink(TComponent* component) {
  Erase(fFreeNotifies, component);
  Erase(component->fFreeNotifies, this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component) Unlink(component);
}

// A receiver that passes the call on reaches Unlink through RemoveFreeNotification, which shortens
// this list. With links A and B, B is told and dropped first, then A.
void TComponent::RemoveFreeNotifications() {
  while (!fFreeNotifies.empty()) {
    TComponent* other = fFreeNotifies.back();
    other->Notification(this, opRemove);
    // A receiver that did not pass the call on is unlinked here.
    if (!fFreeNotifies.empty() && fFreeNotifies.back() == other) Unlink(other);
  }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // A copy: a receiver may change this component's list.
  const std::vector<TComponent*> owned = fComponents;
  // The check against the live list comes before the pointer is used, since an earlier receiver
  // may have freed or removed a later one.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    if (Contains(fComponents, *it)) (*it)->Notification(component, operation);
}

// ---------------------------------------------------------------------------
// Controls

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  ZT_ASSERT(parent != this);
  if (parent == fParent) return;
  if (fParent) Erase(fParent->fControls, this);
  fParent = parent;
  if (fParent) fParent->fControls.push_back(this);
}

// Runs before the owned components are destroyed. A child that this control also owns leaves the
// owner's list in its own destructor, so it is not freed twice.
TWinControl::~TWinControl() {
  while (!fControls.empty()) {
    TControl* instance = fControls.back();
    instance->SetParent(nullptr);
    rtl::FreeObject(instance);
  }
}

TControl* TWinControl::Controls(Integer index) const {
  ZT_ASSERT(index >= 0 && index < ControlCount());
  return fControls[size_t(index)];
}

// ---------------------------------------------------------------------------
// Collections

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// The item goes to the end of the new collection, and those behind it in the old one move down by
// one index.
void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == fCollection) return;
  if (fCollection) Erase(fCollection->fItems, this);
  fCollection = collection;
  if (fCollection) fCollection->fItems.push_back(this);
}

// Searched on each call, so the cost grows with the collection.
Integer TCollectionItem::Index() const {
  if (!fCollection) return -1;
  const auto& items = fCollection->fItems;
  return Integer(std::find(items.begin(), items.end(), this) - items.begin());
}

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Items(Integer index) const {
  ZT_ASSERT(index >= 0 && index < Count());
  return fItems[size_t(index)];
}

void TCollection::Clear() {
  while (!fItems.empty()) {
    TCollectionItem* item = fItems.back();
    // Detaching first shortens the list, which ends the loop, and leaves the item's destructor
    // nothing to undo.
    item->SetCollection(nullptr);
    rtl::FreeObject(item);
  }
}

}  // namespace vcl
