// The hierarchical component and the component holder.
#include "base/lib/Core/uBaseObjects.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclControls.h"

namespace zt {

namespace {

[[noreturn]] void RaiseTreeError(Integer code, const char16_t* message) {
  throw ZtError::Create(code, String(message), esSerious);
}

[[noreturn]] void RaiseListIndexError(Integer index) {
  throw EListError(Format(SListIndexError, {index}));
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtHierarchicalComponent

TZtHierarchicalComponent::TZtHierarchicalComponent(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TZtHierarchicalComponent::~TZtHierarchicalComponent() {
  if (fParent) fParent->Remove(this);
  TZtHierarchicalComponent::Clear();
}

Integer TZtHierarchicalComponent::IndexOf(const TZtHierarchicalComponent* item) const {
  if (!fItems) return -1;
  const auto it = std::find(fItems->begin(), fItems->end(), item);
  return it == fItems->end() ? -1 : Integer(it - fItems->begin());
}

TZtHierarchicalComponent* TZtHierarchicalComponent::GetItem(Integer index) const {
  if (!fItems) RaiseTreeError(1753, SZtHierarchicalBadIndex);
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return (*fItems)[size_t(index)];
}

Integer TZtHierarchicalComponent::ItemIndex() const { return fParent ? fParent->IndexOf(this) : -1; }

void TZtHierarchicalComponent::SetItemIndex(Integer value) {
  TZtHierarchicalComponent* parent = fParent;
  if (!parent) return;
  value = std::clamp(value, Integer(0), parent->Count() - 1);
  if (value == ItemIndex()) return;
  parent->Remove(this);
  parent->Insert(value, this);
}

void TZtHierarchicalComponent::SetParent(TZtHierarchicalComponent* value) {
  if (value == fParent) return;
  ParentChanging(value);
  fParent = value;
  ParentChanged();
}

bool TZtHierarchicalComponent::IsInSubtree(const TZtHierarchicalComponent* item) const {
  // `item` is this component or lies below it: this one is among its
  // ancestors.
  for (const TZtHierarchicalComponent* p = item; p; p = p->fParent)
    if (p == this) return true;
  return false;
}

void TZtHierarchicalComponent::Insert(Integer index, TZtHierarchicalComponent* item) {
  ZT_ASSERT(item != nullptr);
  if (item->fParent) RaiseTreeError(1754, SZtHierarchicalInsertedTwice);
  // Under itself or one of its descendants the item would form a cycle.
  if (item->IsInSubtree(this)) RaiseTreeError(1754, SZtHierarchicalInsertedTwice);
  if (!fItems) fItems = std::make_unique<std::vector<TZtHierarchicalComponent*>>();
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  fItems->insert(fItems->begin() + index, item);
  item->SetParent(this);
}

void TZtHierarchicalComponent::Delete(Integer index) {
  if (index < 0 || !fItems || index >= Count()) RaiseTreeError(1753, SZtHierarchicalBadIndex);
  TZtHierarchicalComponent* item = (*fItems)[size_t(index)];
  fItems->erase(fItems->begin() + index);
  item->SetParent(nullptr);
}

void TZtHierarchicalComponent::Remove(TZtHierarchicalComponent* item) {
  const Integer index = IndexOf(item);
  if (index < 0) RaiseTreeError(1755, SZtHierarchicalItemNotFound);
  Delete(index);
}

void TZtHierarchicalComponent::Clear() {
  while (fItems && !fItems->empty()) FreeObject(fItems->back());
}

void TZtHierarchicalComponent::Assign(vcl::TPersistent* source) {
  auto* other = dynamic_cast<TZtHierarchicalComponent*>(source);
  if (!other) {
    vcl::TComponent::Assign(source);
    return;
  }
  if (other == this) return;
  if (IsInSubtree(other) || other->IsInSubtree(this)) {
    // The same tree: read everything into a detached copy first.
    TZtHierarchicalComponentClass cls(vcl::ExactClassType(other));
    std::unique_ptr<TZtHierarchicalComponent, void (*)(TZtHierarchicalComponent*)> copy(
        cls.Create(nullptr), [](TZtHierarchicalComponent* c) { FreeObject(c); });
    copy->Assign(other);
    Assign(copy.get());
    return;
  }
  Clear();
  for (Integer i = 0; i < other->Count(); ++i) {
    TZtHierarchicalComponent* sourceChild = other->GetItem(i);
    TZtHierarchicalComponentClass cls(vcl::ExactClassType(sourceChild));
    TZtHierarchicalComponent* child = cls.Create(nullptr);
    Add(child);
    child->Assign(sourceChild);
  }
}

void TZtHierarchicalComponent::GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent*) {
  for (Integer i = 0; i < Count(); ++i) proc((*fItems)[size_t(i)]);
}

vcl::TComponent* TZtHierarchicalComponent::GetParentComponent() const { return fParent; }

bool TZtHierarchicalComponent::HasParent() const { return fParent != nullptr; }

void TZtHierarchicalComponent::SetParentComponent(vcl::TComponent* value) {
  if (fParent) fParent->Remove(this);
  if (auto* parent = dynamic_cast<TZtHierarchicalComponent*>(value)) parent->Add(this);
}

void TZtHierarchicalComponent::SetChildOrder(vcl::TComponent* child, Integer order) {
  if (auto* item = dynamic_cast<TZtHierarchicalComponent*>(child)) item->SetItemIndex(order);
}

// ---------------------------------------------------------------------------
// TZtComponentHolder

TZtComponentHolder::~TZtComponentHolder() { SetComponent(nullptr); }

void TZtComponentHolder::SetComponent(vcl::TComponent* value) {
  if (value == fComponent) return;
  if (fComponent) fComponent->RemoveFreeNotification(this);
  fComponentName.clear();
  fComponent = value;
  fComponentClass = nullptr;
  if (!value) return;
  value->FreeNotification(this);
  fComponentName = value->Name();
  fComponentClass = vcl::TComponentClass(value->ClassType());
  if (auto* control = dynamic_cast<vcl::TControl*>(value)) {
    while (fComponentName.empty()) {
      control = control->Parent();
      if (!control) break;
      fComponentName = control->Name();
      fComponentClass = vcl::TComponentClass(control->ClassType());
    }
  }
}

void TZtComponentHolder::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  if (operation == vcl::opRemove && component && component == fComponent) {
    if (fOnFreeNotify) fOnFreeNotify(this, component);
    fComponent = nullptr;
  }
  vcl::TComponent::Notification(component, operation);
}

}  // namespace zt
