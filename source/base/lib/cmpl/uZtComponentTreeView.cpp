/*
 * Shows a component hierarchy as a tree and carries the user's changes back into the components.
 * Load fixes the node data size and the root first; a node then holds one component pointer, and
 * child nodes are made from the component when their parent expands. A move runs in two steps:
 * DoNodeMoving asks the components for permission and remembers both nodes, then DoNodeMoved
 * repeats the finished node move on the components. fMovedMethod links the two and has to be set
 * before a move starts.
 */
#include "base/lib/cmpl/uZtComponentTreeView.h"

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt {

using namespace vcl;

TZtComponentTreeView::TZtComponentTreeView(TComponent* owner) : TZALVirtualStringTree(owner) {
  OnDragAllowed = MethodOf<&TZtComponentTreeView::TreeDragAllowed>(this);
  OnDragDrop = MethodOf<&TZtComponentTreeView::TreeDragDrop>(this);
}

TZtHierarchicalComponent* TZtComponentTreeView::ComponentOf(PVirtualNode node) const {
  auto* data = GetNodeData<TZtHierarchicalComponent*>(node);
  // The data area has room for a component pointer only once its size is set, so the size is
  // checked before the pointer is read.
  return data && NodeDataSize() >= Integer(sizeof(void*)) ? *data : nullptr;
}

bool TZtComponentTreeView::ChildHidden(TZtHierarchicalComponent* child) {
  bool hidden = false;
  if (OnNodeIsHidden) OnNodeIsHidden(this, child, hidden);
  return hidden;
}

// Five children of which two are hidden give 3. OnNodeHasChildren can only bring the count down to
// 0: answering true for an empty component still gives 0.
Integer TZtComponentTreeView::VisibleChildCount(TZtHierarchicalComponent* component) {
  bool hasChildren = true;
  if (OnNodeHasChildren) OnNodeHasChildren(this, component, hasChildren);
  if (!hasChildren) return 0;
  Integer count = component->Count();
  if (OnNodeIsHidden)
    for (Integer i = 0; i < component->Count(); ++i)
      if (ChildHidden(component->GetItem(i))) --count;
  return count;
}

void TZtComponentTreeView::FocusOnly(PVirtualNode node) {
  ClearSelection();
  SetFocusedNode(node);
  AddToSelection(node);
}

// [SECTION] hooks

void TZtComponentTreeView::DoGetImageIndex(PVirtualNode node, TVTImageKind kind, TColumnIndex column, bool& ghosted,
                                           Integer& index) {
  TZALVirtualStringTree::DoGetImageIndex(node, kind, column, ghosted, index);
  // Column 0 and NoColumn (-1) show the component's images; further columns keep what the base
  // chose.
  if (column > 0) return;
  TZtHierarchicalComponent* component = ComponentOf(node);
  if (component && (kind == ikNormal || kind == ikSelected)) index = component->GetImageIndex();
  else if (component && kind == ikState) index = component->GetStateIndex();
  else index = -1;
}

void TZtComponentTreeView::DoInitChildren(PVirtualNode node, Cardinal& childCount) {
  TZALVirtualStringTree::DoInitChildren(node, childCount);
  TZtHierarchicalComponent* component = ComponentOf(node);
  if (!component) return;
  childCount = Cardinal(VisibleChildCount(component));
  if (childCount == 0) {
    node->States.Exclude(vsHasChildren);
    return;
  }
  // The loop has to skip the same children the count left out, so OnNodeIsHidden must answer alike
  // in both passes: four children with one hidden give a count of 3 and three nodes.
  for (Integer i = 0; i < component->Count(); ++i) {
    TZtHierarchicalComponent* child = component->GetItem(i);
    if (ChildHidden(child)) continue;
    PVirtualNode childNode = AddChild(node, child);
    // Marked as initialized, the node skips DoInitNode, so its vsHasChildren is set by hand below.
    childNode->States.Include(vsInitialized);
    if (VisibleChildCount(child) > 0) childNode->States.Include(vsHasChildren);
  }
}

void TZtComponentTreeView::DoInitNode(PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& initStates) {
  TZALVirtualStringTree::DoInitNode(parent, node, initStates);
  // Drops child nodes, not components, so that a reinitialized node builds them again from its
  // component.
  DeleteChildren(node);
  TZtHierarchicalComponent* component = ComponentOf(node);
  if (!component) return;
  if (VisibleChildCount(component) > 0) initStates.Include(ivsHasChildren);
  else initStates.Exclude(ivsHasChildren);
}

bool TZtComponentTreeView::DoNodeMoving(PVirtualNode node, PVirtualNode target) {
  TZtHierarchicalComponent* component = ComponentOf(node);
  bool result = component && component->CanChangePosition();
  if (result) {
    TZtHierarchicalComponent* newParent = ComponentOf(target);
    // For a place beside the target the new parent is the target's parent; for a place under it,
    // the target itself.
    if (newParent && (fMovedMethod == amInsertBefore || fMovedMethod == amInsertAfter)) newParent = newParent->Parent();
    // The tree has one top-level node: nothing goes beside it.
    result = newParent && component->CanMove(newParent);
    // Reordering under the same parent needs CanMove alone.
    if (result && newParent != component->Parent()) result = component->CanAcceptParent(newParent);
    fMovedNode = node;
    fMovedToNode = target;
  }
  // MoveNode reads the verdict from this field.
  fNodeMoved = result;
  return result;
}

void TZtComponentTreeView::DoNodeMoved(PVirtualNode node) {
  TZALVirtualStringTree::DoNodeMoved(node);
  if (!fMovedNode || !fMovedToNode || node != fMovedNode) return;
  TZtHierarchicalComponent* component = ComponentOf(node);
  TZtHierarchicalComponent* target = ComponentOf(fMovedToNode);
  fMovedNode = fMovedToNode = nullptr;
  if (!component || !target) return;
  // Moving A after C in A, B, C: the removal drops C's index from 2 to 1, and A goes in at 2,
  // giving B, C, A. Index 3, counted before the removal, would lie past the end. Remove must
  // detach the component without freeing it.
  if (TZtHierarchicalComponent* parent = component->Parent()) parent->Remove(component);
  // The indexes are taken after the removal.
  switch (fMovedMethod) {
    case amInsertBefore:
      if (target->Parent()) target->Parent()->Insert(target->ItemIndex(), component);
      break;
    case amInsertAfter:
      if (target->Parent()) target->Parent()->Insert(target->ItemIndex() + 1, component);
      break;
    case amAddChildFirst: target->Insert(0, component); break;
    case amAddChildLast: target->Add(component); break;
    default: break;
  }
}

void TZtComponentTreeView::InternalConnectNode(PVirtualNode node, PVirtualNode destination, TBaseVirtualTree* target,
                                               TVTNodeAttachMode mode) {
  // Linking a newly added node overwrites the mode too, so MoveNode and TreeDragDrop set it afresh
  // for their moves.
  fMovedMethod = mode;
  TZALVirtualStringTree::InternalConnectNode(node, destination, target, mode);
}

void TZtComponentTreeView::DoGetText(PVirtualNode node, TColumnIndex column, TVSTTextType textType, String& text) {
  TZALVirtualStringTree::DoGetText(node, column, textType, text);
  // With real columns the base's text stands; the display name serves a tree without columns.
  if (column != NoColumn) return;
  if (TZtHierarchicalComponent* component = ComponentOf(node)) text = component->GetDisplayName();
}

void TZtComponentTreeView::DoAfterAddComponent(PVirtualNode& node) {
  if (AfterAddComponent) AfterAddComponent(this, node);
  TZtHierarchicalComponent* component = ComponentOf(node);
  if (!component) return;
  TZtHierarchicalComponentClassArray classes;
  component->AppendChildComponents(classes);
  if (classes.empty()) return;
  // Each child goes through AddComponentToNode and so back into this method, which means a class
  // must not list itself, directly or through its children. Each addition also moves the focus,
  // hence the FocusOnly afterwards.
  for (const TZtHierarchicalComponentClass& cls : classes) AddComponentToNode(node, cls);
  FocusOnly(node);
}

void TZtComponentTreeView::DoAfterCreateComponent(TZtHierarchicalComponent*& component) {
  if (AfterCreateComponent) AfterCreateComponent(this, component);
}

// [SECTION] operations

void TZtComponentTreeView::Load(TZtHierarchicalComponent* rootComponent) {
  Clear();
  fMovedNode = fMovedToNode = nullptr;
  // Nodes are allocated with this data size, so it is set while the tree is empty.
  SetNodeDataSize(Integer(sizeof(void*)));
  fRootComponent = rootComponent;
  if (!rootComponent) return;
  PVirtualNode node = AddChild(nullptr, rootComponent);
  // Initializing sets the has-children state that the expansion needs; expanding then makes the
  // child nodes.
  ReinitNode(node, false);
  SetExpanded(node, true);
  Invalidate();
}

PVirtualNode TZtComponentTreeView::AddComponentToNode(PVirtualNode node, TZtHierarchicalComponentClass cls) {
  ZT_ASSERT(node != nullptr && cls.Class() != nullptr);
  if (fReadOnly) return nullptr;
  TZtHierarchicalComponent* parent = ComponentOf(node);
  ZT_ASSERT(parent != nullptr);
  // Whether the class accepts the parent is a question of its items: one is
  // made to answer it and freed again when the answer is no.
  TZtHierarchicalComponent* item = cls.Create(fRootComponent);
  if (!item->CanAcceptParent(parent)) {
    rtl::FreeObject(item);
    throw ZtError::CreateFmt(ZtErrComponentTreeClassRefused, SZtComponentTreeClassRefused, esFatal,
                             {cls->ClassName(), parent->ClassType()->ClassName()});
  }
  // Expanding must come before parent->Add, because it makes nodes for the component children
  // already present. With two children it makes two nodes and AddChild the third; were the new
  // item added first, it would get one node from each.
  SetExpanded(node, true);
  DoAfterCreateComponent(item);
  parent->Add(item);
  PVirtualNode child = AddChild(node, item);
  FocusOnly(child);
  fLastInsertedClass = cls;
  DoAfterAddComponent(child);
  return child;
}

PVirtualNode TZtComponentTreeView::AddComponentToFocusedNode(TZtHierarchicalComponentClass cls) {
  ZT_ASSERT(cls.Class() != nullptr);
  if (fReadOnly || !FocusedNode()) return nullptr;
  return AddComponentToNode(FocusedNode(), cls);
}

void TZtComponentTreeView::DeleteFocusedNode() {
  PVirtualNode node = FocusedNode();
  if (fReadOnly || !node || node->Parent == RootNode()) return;
  TZtHierarchicalComponent* component = ComponentOf(node);
  if (!component || !component->CanDelete()) return;
  // The node goes first, as its data still points at the component; the pointer was read earlier
  // because the data goes with the node.
  DeleteNode(node);
  rtl::FreeObject(component);
}

bool TZtComponentTreeView::MoveNode(PVirtualNode node, PVirtualNode target, TVTNodeAttachMode mode) {
  fMovedMethod = mode;
  // Reset first, so that a MoveTo ending before DoNodeMoving is asked counts as refused.
  fNodeMoved = false;
  MoveTo(node, target, mode, false);
  return fNodeMoved;
}

bool TZtComponentTreeView::MoveFocusedNode(TZtMoveDirection direction) {
  bool result = false;
  PVirtualNode node = FocusedNode();
  TZtHierarchicalComponent* component = ComponentOf(node);
  if (!fReadOnly && node && component && component->CanChangePosition()) {
    switch (direction) {
      case mdUp:
        // Siblings here are nodes, so hidden components are passed over: in A, H, B with H hidden,
        // B moved up takes A's index and gives B, A, H.
        if (PVirtualNode prev = node->PrevSibling()) result = MoveNode(node, prev, amInsertBefore);
        break;
      case mdDown:
        if (PVirtualNode next = node->NextSibling()) result = MoveNode(node, next, amInsertAfter);
        break;
      case mdLeft:
        // Level 0 is the top-level node and nothing may stand beside it, so a node needs at least
        // level 2 to move out.
        if (GetNodeLevel(node) > 1) result = MoveNode(node, node->Parent, amInsertAfter);
        break;
      case mdRight:
        if (PVirtualNode prev = node->PrevSibling()) result = MoveNode(node, prev, amAddChildLast);
        break;
    }
    FocusOnly(node);
  }
  // Read-only mode and a missing focus end here too, with the same warning as a refused move.
  if (!result)
    ZtNotifyMessage(SZtComponentTreeMoveCaption, SZtComponentTreeMoveRefused, mdWarning, GetParentForm(this, true),
                    false, 0);
  return result;
}

// [SECTION] dragging

void TZtComponentTreeView::TreeDragAllowed(TBaseVirtualTree*, PVirtualNode node, TColumnIndex, bool& allowed) {
  allowed = !fReadOnly && ComponentOf(node) != fRootComponent;
}

void TZtComponentTreeView::TreeDragDrop(TBaseVirtualTree*, TObject* source, TVTDragDataObject* data, TShiftState,
                                        TPoint, Integer& effect, TDropMode mode) {
  PVirtualNode target = DropTargetNode();
  if (!data || source != this || !target) return;
  effect = DROPEFFECT_MOVE;
  TVTNodeAttachMode attach = mode == dmAbove    ? amInsertBefore
                             : mode == dmOnNode ? amAddChildLast
                             : mode == dmBelow  ? amInsertAfter
                                                : amNoWhere;
  // There is no place beside the top-level node, so a drop above it becomes its first child and
  // any other drop on it the last.
  if (ComponentOf(target) == fRootComponent) attach = attach == amInsertBefore ? amAddChildFirst : amAddChildLast;
  if (!data->HasTreeFormat) return;
  // The move check reads the mode: it is set before the nodes move.
  fMovedMethod = attach;
  ProcessDrop(data, target, effect, attach);
}

void InitializeZtComponentTreeView() {
  rtl::RegisterPublishedClass<TZtComponentTreeView, TZALVirtualStringTree>()
      .Property(u"ReadOnly", &TZtComponentTreeView::ReadOnly, &TZtComponentTreeView::SetReadOnly)
      .Default(false);
  vcl::RegisterClass(TZtComponentTreeView::StaticClass());
}

void FinalizeZtComponentTreeView() {
  // Reverses the order of the registration: the class is withdrawn before its published
  // properties.
  vcl::UnRegisterClass(TZtComponentTreeView::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtComponentTreeView));
}

}  // namespace zt
