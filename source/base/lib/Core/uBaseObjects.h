// Two small components of the business-object layer:
//
// - `TZtHierarchicalComponent`: an item of a tree. It keeps its child items
//   in order, each knowing its parent; the parent frees its children (Clear,
//   destruction). The component owner relation is separate: whichever side
//   frees an item first, the item leaves the other side. The tree streams
//   as nested components, copies itself deeply with `Assign`, and answers
//   the questions a tree editor asks before it lets the user create, move or
//   delete an item (the list operations themselves never ask them).
// - `TZtComponentHolder`: holds a reference to another component, learns
//   when that component is freed (the reference is cleared and
//   `OnFreeNotify` told), and remembers its name and class.
//
// Failures (ZtError, severity esSerious; the tree is left unchanged):
// 1753 "Chybný index pre určenie položky" for Delete outside the children
// and GetItem without any children list; 1754 "Položku nie je možné
// opakovane vložiť" for inserting an item that already has a parent, or
// the item itself or one of its ancestors under it; 1755 "Položka nebola
// nájdená" for removing an item that is not a child. An index outside an
// existing list in Insert and GetItem raises EListError "List index out of
// bounds (%d)".
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlEvents.h"
#include "zt/zrl/uError.h"

namespace zt {

inline constexpr char16_t SZtHierarchicalBadIndex[] = u"Chybný index pre určenie položky";
inline constexpr char16_t SZtHierarchicalInsertedTwice[] = u"Položku nie je možné opakovane vložiť";
inline constexpr char16_t SZtHierarchicalItemNotFound[] = u"Položka nebola nájdená";

class TZtHierarchicalComponent;
using TZtHierarchicalComponentClass = vcl::TClassOf<TZtHierarchicalComponent>;
using TZtHierarchicalComponentClassArray = std::vector<TZtHierarchicalComponentClass>;

class TZtHierarchicalComponent : public vcl::TComponent {
  VCL_CLASS(TZtHierarchicalComponent, vcl::TComponent)

  explicit TZtHierarchicalComponent(vcl::TComponent* owner = nullptr);
  // Leaves its parent, then frees its children, last first.
  ~TZtHierarchicalComponent() override;

  // The number of children (0 before the first insertion).
  Integer Count() const { return fItems ? Integer(fItems->size()) : 0; }
  // The position within the parent; -1 without a parent.
  Integer ItemIndex() const;
  // Moves the item within its parent: clamped to 0 .. Count - 1, taken out
  // and inserted again there (the parent changes to nil and back). Nothing
  // without a parent or at the present position.
  void SetItemIndex(Integer value);
  TZtHierarchicalComponent* Parent() const { return fParent; }

  // Puts `item` at `index` (0 .. Count) among the children (see the top
  // for the refusals).
  void Insert(Integer index, TZtHierarchicalComponent* item);
  void Add(TZtHierarchicalComponent* item) { Insert(Count(), item); }
  // Takes the child at `index` out (it is not freed: it has no parent then).
  void Delete(Integer index);
  // Takes `item` out (ZtError 1755 when it is not a child).
  void Remove(TZtHierarchicalComponent* item);
  // The child's position; -1 when it is not a child.
  Integer IndexOf(const TZtHierarchicalComponent* item) const;
  TZtHierarchicalComponent* GetItem(Integer index) const;

  // Frees the children, last first.
  virtual void Clear();
  // From another hierarchical component: the children are replaced by deep
  // copies, each a new object of its source's own class (which must declare
  // VCL_CLASS) made without owner. Copying an item of the same tree (the
  // item itself, an ancestor or a descendant) goes through a detached copy
  // first, so nothing is freed while it is read; a source below this item
  // is freed with the old children, so overrides read their source before
  // calling this. Other sources are refused (EConvertError "Cannot assign
  // a ...").
  void Assign(vcl::TPersistent* source) override;

  // The editor's questions and hooks.
  virtual void ParentChanging(TZtHierarchicalComponent* newParent) {}
  virtual void ParentChanged() {}
  virtual String GetDisplayName() const = 0;
  // Whether items of this class may be placed under `parent` (True here).
  virtual bool CanAcceptParent(TZtHierarchicalComponent* parent) const { return true; }
  // -1 here.
  virtual Integer GetImageIndex() const { return -1; }
  // Adds the classes of the children that may be created below this item
  // (none here).
  virtual void AppendChildComponents(TZtHierarchicalComponentClassArray& classes) {}
  virtual bool CanChangePosition() const { return true; }
  virtual bool CanMove(TZtHierarchicalComponent* newParent) const { return true; }
  virtual bool CanDelete() const { return true; }
  virtual Integer GetStateIndex() const { return -1; }

  // Streaming: the children in order; the parent is the parent component.
  void GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) override;
  vcl::TComponent* GetParentComponent() const override;
  bool HasParent() const override;
  // Leaves the present parent; joins `value` when it is a hierarchical
  // component.
  void SetParentComponent(vcl::TComponent* value) override;
  // Sets the child's ItemIndex (so clamping applies).
  void SetChildOrder(vcl::TComponent* child, Integer order) override;

 private:
  void SetParent(TZtHierarchicalComponent* value);
  bool IsInSubtree(const TZtHierarchicalComponent* item) const;

  std::unique_ptr<std::vector<TZtHierarchicalComponent*>> fItems;
  TZtHierarchicalComponent* fParent = nullptr;
};

// Called with the holder and the held component when that component is
// freed.
using TZtFreeNotifyEvent = TMethod<void(TObject*, vcl::TComponent*)>;

class TZtComponentHolder : public vcl::TComponent {
  VCL_CLASS(TZtComponentHolder, vcl::TComponent)

  explicit TZtComponentHolder(vcl::TComponent* owner = nullptr) : vcl::TComponent(owner) {}
  // Lets go of the held component first.
  ~TZtComponentHolder() override;

  vcl::TComponent* Component() const { return fComponent; }
  // Holds `value` (nil: nothing) and asks it for its free notification.
  // The name is the component's, or for an unnamed control the name of its
  // nearest named parent control; the class is that component's.
  void SetComponent(vcl::TComponent* value);
  const String& ComponentName() const { return fComponentName; }
  vcl::TComponentClass ComponentClass() const { return fComponentClass; }
  TZtFreeNotifyEvent OnFreeNotify() const { return fOnFreeNotify; }
  void SetOnFreeNotify(TZtFreeNotifyEvent value) { fOnFreeNotify = value; }

 protected:
  // The held component freed: OnFreeNotify, then the reference is cleared
  // (name and class stay).
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  vcl::TComponent* fComponent = nullptr;
  String fComponentName;
  vcl::TComponentClass fComponentClass;
  TZtFreeNotifyEvent fOnFreeNotify;
};

}  // namespace zt
