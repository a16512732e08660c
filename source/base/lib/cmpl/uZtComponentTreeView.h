// The component tree view: a tree of hierarchical components (one node per
// component, the root component as the single top-level node) that the user
// rearranges by commands, keys and dragging. Every structural rule (which
// class may go under which, what may move or be deleted) is asked of the
// components; the tree mirrors the component structure in its nodes and
// keeps both in step. The tree owns no component: new ones are owned by the
// root component.
//
// Children are shown on demand: a node asks its component for its children
// when it expands. `OnNodeHasChildren` may say that a component shows no
// children at all, `OnNodeIsHidden` hides single children.
//
// Refusals: adding a class the target's component does not accept raises
// ZtError 2603 "Triedu %s nie je možné zaradiť do triedy %s!" (nothing is
// created); a keyboard move that cannot be done shows the warning
// "Požadovaný presun nie je možné vykonať."; a refused drag leaves the
// nodes where they were. `ReadOnly` blocks adding, deleting, moving and
// dragging.
#pragma once

#include "adopted/zal/uZALVirtualStringTree.h"
#include "base/lib/Core/uBaseObjects.h"

namespace zt {

inline constexpr Integer ZtErrComponentTreeClassRefused = 2603;
inline constexpr char16_t SZtComponentTreeClassRefused[] = u"Triedu %s nie je možné zaradiť do triedy %s!";
inline constexpr char16_t SZtComponentTreeMoveCaption[] = u"Upozornenie";
inline constexpr char16_t SZtComponentTreeMoveRefused[] = u"Požadovaný presun nie je možné vykonať.";

using TZtAfterAddComponentEvent = TMethod<void(vcl::TCustomVirtualStringTree*, vcl::PVirtualNode&)>;
using TZtAfterCreateComponentEvent = TMethod<void(vcl::TCustomVirtualStringTree*, TZtHierarchicalComponent*&)>;
using TZtComponentTreeViewNodeTestEvent =
    TMethod<void(vcl::TCustomVirtualStringTree*, TZtHierarchicalComponent*, bool&)>;

enum TZtMoveDirection : Byte { mdUp, mdDown, mdLeft, mdRight };

class TZtComponentTreeView : public TZALVirtualStringTree {
  VCL_CLASS(TZtComponentTreeView, TZALVirtualStringTree)
  explicit TZtComponentTreeView(vcl::TComponent* owner = nullptr);

  // Shows the structure under `rootComponent` (nil: an empty tree).
  void Load(TZtHierarchicalComponent* rootComponent);
  // A new component of `cls` under the node's component, its node focused
  // and selected; nil with ReadOnly.
  vcl::PVirtualNode AddComponentToNode(vcl::PVirtualNode node, TZtHierarchicalComponentClass cls);
  // The same under the focused node; nil with ReadOnly or without one.
  vcl::PVirtualNode AddComponentToFocusedNode(TZtHierarchicalComponentClass cls);
  // Deletes the focused node and frees its component when the component
  // allows it; never the top-level node.
  void DeleteFocusedNode();
  // Moves the focused node among its siblings (up, down), out to its
  // parent's level (left) or into its previous sibling (right); false, after
  // the warning, when the move cannot be done.
  bool MoveFocusedNode(TZtMoveDirection direction);

  // The component of a node (nil for none).
  TZtHierarchicalComponent* ComponentOf(vcl::PVirtualNode node) const;
  TZtHierarchicalComponent* RootComponent() const { return fRootComponent; }
  TZtHierarchicalComponentClass LastInsertedClass() const { return fLastInsertedClass; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }

  TZtAfterAddComponentEvent AfterAddComponent;
  TZtAfterCreateComponentEvent AfterCreateComponent;
  TZtComponentTreeViewNodeTestEvent OnNodeHasChildren;
  TZtComponentTreeViewNodeTestEvent OnNodeIsHidden;

 protected:
  void DoGetImageIndex(vcl::PVirtualNode node, vcl::TVTImageKind kind, vcl::TColumnIndex column, bool& ghosted,
                       Integer& index) override;
  void DoInitChildren(vcl::PVirtualNode node, Cardinal& childCount) override;
  void DoInitNode(vcl::PVirtualNode parent, vcl::PVirtualNode node, vcl::TVirtualNodeInitStates& initStates) override;
  void DoNodeMoved(vcl::PVirtualNode node) override;
  bool DoNodeMoving(vcl::PVirtualNode node, vcl::PVirtualNode target) override;
  void InternalConnectNode(vcl::PVirtualNode node, vcl::PVirtualNode destination, vcl::TBaseVirtualTree* target,
                           vcl::TVTNodeAttachMode mode) override;
  void DoGetText(vcl::PVirtualNode node, vcl::TColumnIndex column, vcl::TVSTTextType textType,
                 String& text) override;
  virtual void DoAfterAddComponent(vcl::PVirtualNode& node);
  virtual void DoAfterCreateComponent(TZtHierarchicalComponent*& component);

 private:
  bool ChildHidden(TZtHierarchicalComponent* child);
  Integer VisibleChildCount(TZtHierarchicalComponent* component);
  void FocusOnly(vcl::PVirtualNode node);
  bool MoveNode(vcl::PVirtualNode node, vcl::PVirtualNode target, vcl::TVTNodeAttachMode mode);
  void TreeDragAllowed(vcl::TBaseVirtualTree* sender, vcl::PVirtualNode node, vcl::TColumnIndex column,
                       bool& allowed);
  void TreeDragDrop(vcl::TBaseVirtualTree* sender, vcl::TObject* source, vcl::TVTDragDataObject* data,
                    vcl::TShiftState shift, vcl::TPoint pt, Integer& effect, vcl::TDropMode mode);

  TZtHierarchicalComponent* fRootComponent = nullptr;
  TZtHierarchicalComponentClass fLastInsertedClass;
  vcl::PVirtualNode fMovedNode = nullptr;
  vcl::PVirtualNode fMovedToNode = nullptr;
  vcl::TVTNodeAttachMode fMovedMethod = vcl::amNoWhere;
  bool fReadOnly = false;
  bool fNodeMoved = false;
};

void InitializeZtComponentTreeView();
void FinalizeZtComponentTreeView();

}  // namespace zt
