// The platform's component classes, headless and reduced to what the
// framework relies on: components with an owner that frees the components
// it owns, free notifications between components, controls with a parent
// that frees its child controls, and collections that own their items.
//
// Components: `TComponent(owner)` inserts the new component among the
// owner's components. Destroying a component, in this order: every
// component that asked for a free notification hears
// Notification(this, opRemove); the owned components are destroyed (last
// first); the component leaves its owner, which tells itself and its other
// components Notification(this, opRemove). A `Notification` override must
// pass the call on to `TComponent::Notification`, which drops the two
// components' mutual notification links (a receiver that does not is
// unlinked anyway, so the destruction cannot loop).
//
// During a component's destructor its derived parts are already gone:
// receivers of its notifications may compare its address but must not use
// it. Not here: names and their uniqueness, streaming, design state.
//
// Threads: none of their own; a component tree is used on one thread.
#pragma once

#include <vector>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Integer;
using rtl::String;

enum TOperation : rtl::Byte { opInsert, opRemove };
// "opInsert", "opRemove".
String OperationName(TOperation operation);

class TComponent : public rtl::TObject {
 public:
  // Inserted among `owner`'s components when an owner is given.
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return fOwner; }
  Integer ComponentCount() const { return Integer(fComponents.size()); }
  // 0 .. ComponentCount - 1 (not checked beyond an assertion).
  TComponent* Components(Integer index) const;
  // True from the start of the destructor on.
  bool IsDestroying() const { return fDestroying; }

  // Takes `component` over from its previous owner (if any), then tells
  // itself and its components Notification(component, opInsert).
  void InsertComponent(TComponent* component);
  // Tells itself and its components Notification(component, opRemove),
  // then lets the component go without an owner. Nothing for a component
  // it does not own.
  void RemoveComponent(TComponent* component);
  // Destroys the owned components, last first.
  void DestroyComponents();

  // `component` hears Notification(this, opRemove) when this component is
  // destroyed, and this one hears of `component`'s destruction as well.
  // Two components of the same owner hear of each other through the owner
  // and are not linked. Nothing while either is being destroyed.
  void FreeNotification(TComponent* component);
  // Drops the link both ways.
  void RemoveFreeNotification(TComponent* component);

 protected:
  // Drops the notification link of a removed component and passes the
  // notification on to the owned components.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void Unlink(TComponent* component);
  void RemoveFreeNotifications();

  TComponent* fOwner = nullptr;
  std::vector<TComponent*> fComponents;
  std::vector<TComponent*> fFreeNotifies;
  bool fDestroying = false;
};

class TWinControl;

// A control: a component that may sit in a parent control.
class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  // Leaves its parent first.
  ~TControl() override;

  TWinControl* Parent() const { return fParent; }
  // Moves the control into `parent`'s controls (nil: into none).
  void SetParent(TWinControl* parent);

 private:
  friend class TWinControl;
  TWinControl* fParent = nullptr;
};

// A control that holds child controls and destroys them with itself.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  Integer ControlCount() const { return Integer(fControls.size()); }
  TControl* Controls(Integer index) const;

 private:
  friend class TControl;
  std::vector<TControl*> fControls;
};

class TCollection;

// An item of a collection; the collection owns it.
class TCollectionItem : public rtl::TObject {
 public:
  // Added to `collection` when one is given.
  explicit TCollectionItem(TCollection* collection = nullptr);
  // Leaves its collection.
  ~TCollectionItem() override;

  TCollection* Collection() const { return fCollection; }
  // Moves the item to another collection (nil: into none; the caller then
  // owns it).
  void SetCollection(TCollection* collection);
  // The item's position in its collection, -1 without one.
  Integer Index() const;

 private:
  TCollection* fCollection = nullptr;
};

class TCollection : public rtl::TObject {
 public:
  TCollection() = default;
  // Destroys the items.
  ~TCollection() override;

  Integer Count() const { return Integer(fItems.size()); }
  TCollectionItem* Items(Integer index) const;
  // A new item of class C (constructed with this collection).
  template <class C, class... Args>
  C* Add(Args&&... args) {
    return rtl::NewObject<C>(this, static_cast<Args&&>(args)...);
  }
  // Destroys every item.
  void Clear();

 private:
  friend class TCollectionItem;
  std::vector<TCollectionItem*> fItems;
};

}  // namespace vcl
