// The virtual tree: its nodes, options, colours, header and painting.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Nodes, options, colours
//   Header and columns
//   TBaseVirtualTree: nodes
//   TBaseVirtualTree: rows
//   TBaseVirtualTree: focus, selection, moving
//   TBaseVirtualTree: hooks
//   TBaseVirtualTree: input
//   TBaseVirtualTree: painting
//   TCustomVirtualStringTree
#include "platform/vcl/VclVirtualTrees.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/ClassesMessages.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

namespace {

// Space left and right of the text in a cell, in rows and header alike. PaintRow adds it twice to
// the measured text width, so the selection box grows with it.
constexpr Integer kVTCellMargin = 4;
// Pixels on either side of a column's right edge that still count as its divider: an edge at 100
// is caught from 97 to 103.
constexpr Integer kVTDividerReach = 3;
// A press becomes a drag once the pointer is this many pixels away from it in either direction, so
// a slightly shaky click still just selects.
constexpr Integer kVTDragThreshold = 5;
// Pixels moved by one horizontal line scroll, and by Left or Right when the focused node has
// nothing to expand, collapse or step to.
constexpr Integer kVTScrollStep = 8;
constexpr TCursor kVTSizeColumnCursor = -14;
constexpr char16_t SVTDataSizeInUse[] = u"The node data size cannot change while the tree has nodes";

// Declared as not returning because its callers index the column list straight after their range
// check.
[[noreturn]] void VTIndexError(Integer index) {
  throw rtl::EListError(rtl::Format(String(rtl::SListIndexError), {index}));
}

// Measures on a device of its own rather than the window's, so heights can be asked for before the
// tree has a handle. The sample has a capital and a descender. The canvas lets go of the context
// before both leave scope.
Integer VTFontHeight(TFont* font) {
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(font);
  const Integer h = canvas.TextHeight(u"Wy");
  canvas.SetHandle(nullptr);
  return h;
}

}  // namespace

// =============================================================================
// [SECTION] Nodes, options, colours

TVirtualNode* TVirtualNode::NextSibling() const {
  // Relies on Index being the node's true place in Parent->Children, which Renumber restores after
  // an insertion or removal. The root has no parent and so no siblings.
  if (!Parent || Index + 1 >= Parent->ChildCount()) return nullptr;
  return Parent->Children[Index + 1].get();
}

TVirtualNode* TVirtualNode::PrevSibling() const {
  // The test for 0 must come before the subtraction: Index is unsigned, and 0 - 1 would wrap to a
  // huge position.
  if (!Parent || Index == 0) return nullptr;
  return Parent->Children[Index - 1].get();
}

TCustomVirtualTreeOptions::TCustomVirtualTreeOptions(TBaseVirtualTree* owner) : fOwner(owner) {}

void TCustomVirtualTreeOptions::SetPaintOptions(TVTPaintOptions value) {
  if (fPaintOptions == value) return;
  fPaintOptions = value;
  // The scroll bars are brought up to date before the repaint, since the options may be changed
  // while the tree is on screen. Options made without an owner are just stored.
  if (fOwner) {
    fOwner->UpdateScrollBars();
    fOwner->Invalidate();
  }
}

void TCustomVirtualTreeOptions::SetSelectionOptions(TVTSelectionOptions value) {
  if (fSelectionOptions == value) return;
  const bool wasMulti = fSelectionOptions.Contains(toMultiSelect);
  fSelectionOptions = value;
  // Leaving multi-selection keeps the focused node's selection only.
  if (fOwner && wasMulti && !value.Contains(toMultiSelect) && fOwner->SelectedCount() > 1) {
    // The focused node's state is read before ClearSelection wipes it. With nodes 2, 5 and 9
    // selected and the focus on 5, node 5 alone stays selected; with the focus on an unselected
    // node, nothing does. DoChange runs for the clearing with null and again for the node put
    // back.
    PVirtualNode keep = fOwner->FocusedNode();
    const bool keepSelected = fOwner->Selected(keep);
    fOwner->ClearSelection();
    if (keepSelected) fOwner->AddToSelection(keep);
  }
  if (fOwner) fOwner->Invalidate();
}

void TCustomVirtualTreeOptions::Assign(TPersistent* source) {
  if (auto* options = dynamic_cast<TCustomVirtualTreeOptions*>(source)) {
    AssignOptions(options);
    return;
  }
  TPersistent::Assign(source);
}

TPersistent* TCustomVirtualTreeOptions::GetOwner() const { return fOwner; }

// Goes through the setters of `dest`, so the tree that owns it trims its selection and repaints as
// if the options had been set one by one. A null destination or the object itself is left alone.
void TCustomVirtualTreeOptions::AssignOptionsTo(TCustomVirtualTreeOptions* dest) const {
  if (!dest || dest == this) return;
  dest->SetPaintOptions(fPaintOptions);
  dest->SetSelectionOptions(fSelectionOptions);
  dest->SetMiscOptions(fMiscOptions);
  dest->SetAutoOptions(fAutoOptions);
}

void TStringTreeOptions::AssignOptionsTo(TCustomVirtualTreeOptions* dest) const {
  // The base part goes first; the string options follow when the destination has them too, so a
  // plain options object still receives what it can hold.
  TCustomVirtualTreeOptions::AssignOptionsTo(dest);
  if (auto* strings = dynamic_cast<TStringTreeOptions*>(dest); strings && strings != this)
    strings->SetStringOptions(fStringOptions);
}

// The defaults are system colours rather than fixed values. They are written straight into the
// array, without SetColor, because the owner need not be repainted while it is being set up.
TVTColors::TVTColors(TBaseVirtualTree* owner) : fOwner(owner) {
  fColors[DisabledColorIndex] = clBtnShadow;
  fColors[DropMarkColorIndex] = clHighlight;
  fColors[DropTargetColorIndex] = clHighlight;
  fColors[FocusedSelectionColorIndex] = clHighlight;
  fColors[GridLineColorIndex] = clBtnFace;
  fColors[TreeLineColorIndex] = clBtnShadow;
  fColors[UnfocusedSelectionColorIndex] = clBtnFace;
  fColors[BorderColorIndex] = clBtnFace;
  fColors[HotColorIndex] = clWindowText;
  fColors[FocusedSelectionBorderColorIndex] = clHighlight;
  fColors[UnfocusedSelectionBorderColorIndex] = clBtnFace;
  fColors[DropTargetBorderColorIndex] = clHighlight;
  fColors[SelectionRectangleBlendColorIndex] = clHighlight;
  fColors[SelectionRectangleBorderColorIndex] = clHighlight;
  fColors[HeaderHotColorIndex] = clBtnShadow;
  fColors[SelectionTextColorIndex] = clHighlightText;
  fColors[UnfocusedColorIndex] = clWindowText;
}

// An index out of range gives clNone here, and SetColor ignores it, so neither touches memory
// outside the array.
TColor TVTColors::GetColor(Integer index) {
  return index >= 0 && index < ColorCount ? fColors[index] : clNone;
}

void TVTColors::SetColor(Integer index, TColor value) {
  if (index < 0 || index >= ColorCount || fColors[index] == value) return;
  fColors[index] = value;
  if (fOwner) fOwner->Invalidate();
}

// =============================================================================
// [SECTION] Header and columns

void TVirtualTreeColumn::SetText(StringView value) {
  if (fText == value) return;
  fText = String(value);
  fOwner->Changed();
}

// The minimum wins over the wanted width, and the comparison is made after that: with a minimum of
// 10 and a width of 10, asking for 3 changes nothing and causes no repaint.
void TVirtualTreeColumn::SetWidth(Integer value) {
  value = std::max(fMinWidth, value);
  if (fWidth == value) return;
  fWidth = value;
  fOwner->Changed();
}

void TVirtualTreeColumn::SetOptions(TVTColumnOptions value) {
  if (fOptions == value) return;
  fOptions = value;
  fOwner->Changed();
}

void TVirtualTreeColumn::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  fOwner->Changed();
}

Integer TVirtualTreeColumn::Index() const { return fOwner->IndexOf(this); }

// Adds up the visible columns before this one, in content coordinates: the horizontal scroll is
// not taken off, so callers subtract fOffsetX for a place in the window. A hidden column takes no
// room, though it keeps its index.
Integer TVirtualTreeColumn::Left() const {
  Integer x = 0;
  for (Integer i = 0; i < Index(); ++i) {
    const TVirtualTreeColumn* c = fOwner->Items(i);
    if (c->Visible()) x += c->Width();
  }
  return x;
}

TVirtualTreeColumn* TVirtualTreeColumns::Add() {
  fColumns.push_back(std::make_unique<TVirtualTreeColumn>(this));
  Changed();
  return fColumns.back().get();
}

TVirtualTreeColumn* TVirtualTreeColumns::Items(Integer index) const {
  if (index < 0 || index >= Count()) VTIndexError(index);
  return fColumns[size_t(index)].get();
}

// The column object is destroyed here, so pointers to it end with the call, and the columns after
// it move down by one index. Indexes held elsewhere, such as the main or focused column, are not
// adjusted.
void TVirtualTreeColumns::Delete(Integer index) {
  if (index < 0 || index >= Count()) VTIndexError(index);
  fColumns.erase(fColumns.begin() + index);
  Changed();
}

void TVirtualTreeColumns::Clear() {
  fColumns.clear();
  Changed();
}

Integer TVirtualTreeColumns::IndexOf(const TVirtualTreeColumn* column) const {
  for (size_t i = 0; i < fColumns.size(); ++i)
    if (fColumns[i].get() == column) return Integer(i);
  return -1;
}

Integer TVirtualTreeColumns::TotalWidth() const {
  Integer w = 0;
  for (const auto& c : fColumns)
    if (c->Visible()) w += c->Width();
  return w;
}

// Expects content coordinates, so callers add fOffsetX to a window x. The left edge belongs to the
// column and the right edge to the next: with widths 100, 50 (hidden) and 80, x = 99 gives 0 and x
// = 100 gives 2. Beyond the last column it is NoColumn.
TColumnIndex TVirtualTreeColumns::ColumnFromPosition(Integer x) const {
  Integer left = 0;
  for (size_t i = 0; i < fColumns.size(); ++i) {
    if (!fColumns[i]->Visible()) continue;
    if (x >= left && x < left + fColumns[i]->Width()) return TColumnIndex(i);
    left += fColumns[i]->Width();
  }
  return NoColumn;
}

// The common end of the column and header setters: widths decide the horizontal range and the
// header decides how many rows fit, so the bars are computed again before the repaint.
void TVirtualTreeColumns::Changed() {
  TBaseVirtualTree* tree = fHeader->Treeview();
  if (!tree) return;
  tree->UpdateScrollBars();
  tree->Invalidate();
}

TVTHeader::TVTHeader(TBaseVirtualTree* owner)
    : fOwner(owner), fColumns(std::make_unique<TVirtualTreeColumns>(this)) {}

void TVTHeader::SetOptions(TVTHeaderOptions value) {
  if (fOptions == value) return;
  fOptions = value;
  fColumns->Changed();
}

// A stored height of 0 means automatic: the tree's font height plus 8, measured at the time of the
// call, so it follows a font change with no notice. SetHeight turns negative values into 0 and so
// back to automatic.
Integer TVTHeader::Height() const {
  return fHeight > 0 ? fHeight : VTFontHeight(fOwner->Font()) + 8;
}

void TVTHeader::SetHeight(Integer value) {
  value = std::max<Integer>(0, value);
  if (fHeight == value) return;
  fHeight = value;
  fColumns->Changed();
}

// The index is stored without a range check, so it can be set before the columns exist.
// MainColumnIndex falls back to the first column while it does not fit.
void TVTHeader::SetMainColumn(TColumnIndex value) {
  if (fMainColumn == value) return;
  fMainColumn = value;
  fColumns->Changed();
}

// An empty column list hides the header even with hoVisible set. HeaderHeight is then 0 and the
// rows start at the top of the window.
bool TVTHeader::Shown() const { return fOptions.Contains(hoVisible) && fColumns->Count() > 0; }

// =============================================================================
// [SECTION] TBaseVirtualTree: nodes

TBaseVirtualTree::TBaseVirtualTree(TComponent* owner)
    : TCustomControl(owner), fRoot(std::make_unique<TVirtualNode>()), fHeader(std::make_unique<TVTHeader>(this)) {
  // The root is a permanent, expanded node that is not itself a row. It counts as initialised, so
  // the owner is not asked to initialise it.
  fRoot->States = {vsInitialized, vsExpanded, vsHasChildren, vsChildrenInitialized};
  // An ordinary node's total includes its own row; the root's must not. With 0 here the root's
  // total is exactly the number of rows that show, which NodeAtRow uses as its limit.
  fRoot->fTotal = 0;
  SetBounds(0, 0, 200, 100);
  SetColor(clWindow);
  fParentColor = false;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  fControlStyle.Include(csDoubleClicks);
}

TBaseVirtualTree::~TBaseVirtualTree() {
  // The nodes go without events.
  OnFreeNode = {};
  // Through the setters, so that the image lists forget this tree; otherwise a list freed later
  // would notify a destroyed object.
  SetImages(nullptr);
  SetStateImages(nullptr);
  fFocusedNode = nullptr;
  fRoot.reset();
}

// Made on first use, not in the constructor: a virtual call from there would not reach a
// descendant's CreateOptions, and a string tree would get the plain options. Const code has to
// allow for fOptions still being null, as ButtonLeft does. Colors works the same way.
TCustomVirtualTreeOptions* TBaseVirtualTree::TreeOptions() {
  if (!fOptions) fOptions.reset(CreateOptions());
  return fOptions.get();
}

TVTColors* TBaseVirtualTree::Colors() {
  if (!fColors) fColors.reset(CreateColors());
  return fColors.get();
}

TCustomVirtualTreeOptions* TBaseVirtualTree::CreateOptions() { return new TCustomVirtualTreeOptions(this); }

TVTColors* TBaseVirtualTree::CreateColors() { return new TVTColors(this); }

void TBaseVirtualTree::SetNodeDataSize(Integer value) {
  value = std::max<Integer>(0, value);
  if (value == fNodeDataSize) return;
  // Each node's data block is allocated with the size in force when the node is made. Changing it
  // under existing nodes would leave blocks of the old size behind the new number, so the tree
  // must be empty.
  if (fNodeCount > 0) throw rtl::EInvalidOperation(String(SVTDataSizeInUse));
  fNodeDataSize = value;
}

void* TBaseVirtualTree::GetNodeData(PVirtualNode node) const {
  // The root carries no data, so it gets null like a missing node or a data size of 0. Callers
  // have to check before they use the pointer.
  if (!node || node == fRoot.get() || fNodeDataSize <= 0) return nullptr;
  return node->fData.get();
}

// Makes one uninitialised node with zeroed data and puts it into the list and the row sums. It
// neither repaints nor moves the scroll bars: AddChild and InsertNode call StructureChanged
// afterwards. `index` must lie between 0 and the child count.
PVirtualNode TBaseVirtualTree::MakeNode(PVirtualNode parent, Cardinal index) {
  auto node = std::make_unique<TVirtualNode>();
  node->Parent = parent;
  if (fNodeDataSize > 0) {
    node->fData = std::make_unique<std::byte[]>(size_t(fNodeDataSize));
    std::memset(node->fData.get(), 0, size_t(fNodeDataSize));
  }
  PVirtualNode result = node.get();
  parent->Children.insert(parent->Children.begin() + index, std::move(node));
  ++fNodeCount;
  Renumber(parent, index);
  parent->States.Include(vsHasChildren);
  // The new node counts one row in its parent whether the parent is expanded or not. The parent's
  // own total, and those above it, grow just when it is expanded; a collapsed parent adds the row
  // when it opens.
  parent->fChildRows += 1;
  parent->fPrefix.reset();
  if (parent->States.Contains(vsExpanded)) AdjustTotal(parent, 1);
  return result;
}

// Index is stored so that siblings and rows are found without a search. After an insertion or
// removal at `from`, the nodes from there on have moved and must be numbered again before anything
// relies on them.
void TBaseVirtualTree::Renumber(PVirtualNode parent, Cardinal from) {
  for (Cardinal i = from; i < parent->ChildCount(); ++i) parent->Children[i]->Index = i;
}

// The node's rows changed by `delta`: its own total, then the parents' sums
// up to the first collapsed parent.
void TBaseVirtualTree::AdjustTotal(PVirtualNode node, Integer delta) {
  // fTotal is the node's own row plus what shows below it; fChildRows is the sum of the children's
  // totals, kept even while the node is collapsed. Example: a grandchild gains 2 rows under an
  // expanded child of a collapsed node. The child's total and the node's fChildRows grow by 2, and
  // the walk stops there.
  if (delta == 0) return;
  node->fTotal = Cardinal(Integer(node->fTotal) + delta);
  for (PVirtualNode p = node->Parent; p; p = p->Parent) {
    p->fChildRows = Cardinal(Integer(p->fChildRows) + delta);
    p->fPrefix.reset();
    if (!p->States.Contains(vsExpanded)) break;
    p->fTotal = Cardinal(Integer(p->fTotal) + delta);
  }
}

// For each child, the number of rows in front of it within the parent: child totals 1, 3, 1 give
// 0, 1, 4. Built when first needed and kept until a change of the sums resets it, so code that
// alters a child's total or the order of the children must reset fPrefix too. The reference lasts
// no longer than that.
const std::vector<Cardinal>& TBaseVirtualTree::Prefix(PVirtualNode parent) {
  if (!parent->fPrefix) {
    auto prefix = std::make_unique<std::vector<Cardinal>>(parent->Children.size());
    Cardinal sum = 0;
    for (size_t i = 0; i < parent->Children.size(); ++i) {
      (*prefix)[i] = sum;
      sum += parent->Children[i]->fTotal;
    }
    parent->fPrefix = std::move(prefix);
  }
  return *parent->fPrefix;
}

void TBaseVirtualTree::SetRootNodeCount(Cardinal value) { SetChildCount(fRoot.get(), value); }

void TBaseVirtualTree::SetChildCount(PVirtualNode node, Cardinal count) {
  if (!node) node = fRoot.get();
  // Marked even when the count stays the same: a count set by the program replaces the question to
  // the owner, so InitChildren will not ask for this node any more.
  node->States.Include(vsChildrenInitialized);
  const Cardinal old = node->ChildCount();
  if (count == old) return;
  BeginUpdate();
  try {
    // Shrinking takes the last child each time, so no siblings have to be numbered again. The
    // update lock holds the repaint back until the count is reached, and the catch block releases
    // it if a handler throws.
    if (count < old) {
      while (node->ChildCount() > count) DeleteNode(node->LastChild(), false);
    } else {
      // Made in one go: the sums change once, not once per node.
      node->Children.reserve(count);
      for (Cardinal i = old; i < count; ++i) {
        auto child = std::make_unique<TVirtualNode>();
        child->Parent = node;
        child->Index = i;
        if (fNodeDataSize > 0) {
          child->fData = std::make_unique<std::byte[]>(size_t(fNodeDataSize));
          std::memset(child->fData.get(), 0, size_t(fNodeDataSize));
        }
        node->Children.push_back(std::move(child));
      }
      fNodeCount += count - old;
      const Integer added = Integer(count - old);
      // The new nodes are one row each, so the sum grows by their count. Going from 2 to 1002
      // children adds 1000 once to the node and, if it is expanded, once to its ancestors.
      node->fChildRows += Cardinal(added);
      node->fPrefix.reset();
      if (node->States.Contains(vsExpanded)) AdjustTotal(node, added);
      else for (PVirtualNode p = node->Parent; p; p = p->Parent) p->fPrefix.reset();
      node->States.Include(vsHasChildren);
    }
    if (node != fRoot.get() && count == 0) {
      node->States.Exclude(vsHasChildren);
      if (node->States.Contains(vsExpanded)) {
        node->States.Exclude(vsExpanded);
        AdjustTotal(node, -Integer(node->fTotal - 1));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Asks the owner for the children first, so it can create nodes and run events. The node's own
// ChildCount, used inside the tree code, just counts what has been made so far.
Cardinal TBaseVirtualTree::ChildCount(PVirtualNode node) {
  if (!node) node = fRoot.get();
  InitChildren(node);
  return node->ChildCount();
}

// Adds at the end; a null parent means the top level. The node is not initialised yet: DoInitNode
// runs when it is first reached. `userData` is copied as a pointer into the start of the node's
// data, and is dropped without notice when the data size is too small to hold a pointer.
PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode parent, void* userData) {
  if (!parent) parent = fRoot.get();
  // The children the owner would give come first.
  if (!parent->States.Contains(vsChildrenInitialized) && parent->States.Contains(vsHasChildren)) InitChildren(parent);
  parent->States.Include(vsChildrenInitialized);
  PVirtualNode node = MakeNode(parent, parent->ChildCount());
  if (userData && fNodeDataSize >= Integer(sizeof(void*))) std::memcpy(node->fData.get(), &userData, sizeof(void*));
  StructureChanged();
  return node;
}

// Null `node` stands for the root: the two child modes then add at the top level, while before and
// after have no meaning there and return null. Callers must be ready for null.
PVirtualNode TBaseVirtualTree::InsertNode(PVirtualNode node, TVTNodeAttachMode mode, void* userData) {
  if (mode == amNoWhere) return nullptr;
  if (!node) node = fRoot.get();
  PVirtualNode parent = nullptr;
  Cardinal index = 0;
  switch (mode) {
    case amInsertBefore:
    case amInsertAfter:
      if (node == fRoot.get()) return nullptr;
      parent = node->Parent;
      index = node->Index + (mode == amInsertAfter ? 1 : 0);
      break;
    case amAddChildFirst:
    case amAddChildLast:
      // The children promised by the owner are made first, as otherwise the later request would
      // find this one already there and the order would be different. After that the node counts
      // as filled.
      if (!node->States.Contains(vsChildrenInitialized) && node->States.Contains(vsHasChildren)) InitChildren(node);
      node->States.Include(vsChildrenInitialized);
      parent = node;
      index = mode == amAddChildFirst ? 0 : node->ChildCount();
      break;
    default: return nullptr;
  }
  PVirtualNode result = MakeNode(parent, index);
  if (userData && fNodeDataSize >= Integer(sizeof(void*))) std::memcpy(result->fData.get(), &userData, sizeof(void*));
  StructureChanged();
  return result;
}

// Clears what the tree remembers about a node before its memory goes: focus, press, drop target,
// hot row and selection. A new member that holds a node pointer needs its line here. No events are
// raised; DeleteNode reports the lost focus itself.
void TBaseVirtualTree::ForgetNode(PVirtualNode node) {
  if (fFocusedNode == node) fFocusedNode = nullptr;
  if (fPressNode == node) fPressNode = nullptr;
  if (fDropTarget == node) fDropTarget = nullptr;
  if (fHotNode == node) {
    fHotNode = nullptr;
    fHotButton = false;
  }
  if (node->States.Contains(vsSelected)) {
    node->States.Exclude(vsSelected);
    --fSelectedCount;
  }
}

// Frees from the bottom up and the last child first, so the owner's handler sees a node while its
// parents still exist but its children are gone. Each child is taken off fNodeCount here; the node
// itself is left to the caller. Row sums are not touched, so the node must have been detached
// before.
void TBaseVirtualTree::FreeNode(PVirtualNode node) {
  // Set before any handler runs: if OnFreeNode deletes the same node, DeleteNode sees the mark and
  // returns.
  node->States.Include(vsDeleting);
  while (!node->Children.empty()) {
    PVirtualNode child = node->Children.back().get();
    FreeNode(child);
    node->Children.pop_back();
    --fNodeCount;
  }
  ForgetNode(node);
  // A node that was never reached was never given to the owner to fill, so there is nothing for
  // the owner to release and no event.
  if (node->States.Contains(vsInitialized)) DoFreeNode(node);
}

void TBaseVirtualTree::DeleteNode(PVirtualNode node, bool) {
  if (!node || node == fRoot.get() || node->States.Contains(vsDeleting)) return;
  PVirtualNode parent = node->Parent;
  // Must be read before FreeNode, which clears fFocusedNode on the way. It also covers a focused
  // node anywhere inside the branch that goes.
  const bool focusLost = fFocusedNode && (fFocusedNode == node || HasAsParent(fFocusedNode, node));
  // Order matters: the rows leave the parents' sums while the node's total is still right, then
  // the branch is freed, then the list entry is erased, which destroys the node itself.
  Detach(node);
  FreeNode(node);
  const Cardinal index = node->Index;
  parent->Children.erase(parent->Children.begin() + index);
  --fNodeCount;
  // The indexes are kept right either way: finding rows relies on them.
  Renumber(parent, index);
  if (parent != fRoot.get() && parent->ChildCount() == 0 && parent->States.Contains(vsChildrenInitialized)) {
    // The last child is gone, so the button goes and the parent is no longer expanded. The sums
    // need no change: Detach has already brought the parent's total down to its own row.
    parent->States.Exclude(vsHasChildren);
    if (parent->States.Contains(vsExpanded)) parent->States.Exclude(vsExpanded);
  }
  if (focusLost) DoFocusChange(nullptr, fFocusedColumn);
  StructureChanged();
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode node, bool resetHasChildren) {
  if (!node) node = fRoot.get();
  if (node->ChildCount() > 0) {
    BeginUpdate();
    while (node->ChildCount() > 0) DeleteNode(node->LastChild(), false);
    EndUpdate();
  }
  if (resetHasChildren && node != fRoot.get()) node->States.Exclude(vsHasChildren);
  // InitChildren may now run again for this node. It asks the owner just if vsHasChildren is still
  // set by then, for instance by SetHasChildren.
  node->States.Exclude(vsChildrenInitialized);
}

void TBaseVirtualTree::Clear() {
  BeginUpdate();
  while (fRoot->ChildCount() > 0) DeleteNode(fRoot->LastChild(), false);
  // Set directly, not through SetTopRow: nothing is left to show, and EndUpdate refreshes the bars
  // and the picture when it is the outermost one.
  fTopRow = 0;
  fOffsetX = 0;
  EndUpdate();
}

// Takes the node out of its parent's sums (it stays in the children list).
void TBaseVirtualTree::Detach(PVirtualNode node) {
  PVirtualNode parent = node->Parent;
  // The node keeps its own total, so that Attach can add the same number of rows in the new place.
  // A branch of 4 rows leaves 4 here and brings 4 there.
  const Integer rows = Integer(node->fTotal);
  parent->fChildRows -= Cardinal(rows);
  parent->fPrefix.reset();
  // A collapsed parent counts its children's rows without showing them, so nothing above it
  // changes. Otherwise each ancestor loses the rows, up to and including the child sum of the
  // first collapsed one.
  if (parent->States.Contains(vsExpanded)) {
    for (PVirtualNode p = parent; p; p = p->Parent) {
      if (p != parent) {
        p->fChildRows -= Cardinal(rows);
        p->fPrefix.reset();
      }
      if (!p->States.Contains(vsExpanded)) break;
      p->fTotal -= Cardinal(rows);
    }
  }
}

// Second half of a move; Detach must have run just before. `index` is the place in the new parent
// after the node has been taken out, which matters when both parents are the same. The pointer to
// the node stays valid: ownership moves, the object does not.
void TBaseVirtualTree::Attach(PVirtualNode node, PVirtualNode parent, Cardinal index) {
  std::unique_ptr<TVirtualNode> owned;
  PVirtualNode old = node->Parent;
  auto& siblings = old->Children;
  owned = std::move(siblings[node->Index]);
  siblings.erase(siblings.begin() + node->Index);
  Renumber(old, node->Index);
  // The old parent lost its last child, so its button and expanded state go, as in DeleteNode.
  // When it is also the new parent, it gets its button back below but stays collapsed.
  if (old != fRoot.get() && old->ChildCount() == 0) {
    old->States.Exclude(vsHasChildren);
    if (old->States.Contains(vsExpanded)) {
      old->States.Exclude(vsExpanded);
      AdjustTotal(old, -Integer(old->fTotal - 1));
    }
  }
  index = std::min(index, parent->ChildCount());
  node->Parent = parent;
  parent->Children.insert(parent->Children.begin() + index, std::move(owned));
  Renumber(parent, index);
  parent->States.Include(vsHasChildren);
  parent->States.Include(vsChildrenInitialized);
  const Integer rows = Integer(node->fTotal);
  // AdjustTotal adds a difference, so the total is set to 0 and the full number is added: the node
  // ends with the total it had, and its new ancestors gain the same rows.
  node->fTotal = 0;
  AdjustTotal(node, rows);
}

// Gives the owner its one chance to fill a node, when the node is first reached. Null, the root
// and initialised nodes pass through unharmed, so callers need not check.
void TBaseVirtualTree::InitNode(PVirtualNode node) {
  if (!node || node == fRoot.get() || node->States.Contains(vsInitialized)) return;
  // Marked before the handler runs, so that a handler which asks the tree about this same node
  // does not start its initialisation again.
  node->States.Include(vsInitialized);
  TVirtualNodeInitStates states;
  if (node->States.Contains(vsHasChildren)) states.Include(ivsHasChildren);
  DoInitNode(node->Parent == fRoot.get() ? nullptr : node->Parent, node, states);
  // The owner's answer decides about the button in both directions, but a node that already has
  // children keeps it whatever the answer was.
  if (states.Contains(ivsHasChildren)) node->States.Include(vsHasChildren);
  else if (node->ChildCount() == 0) node->States.Exclude(vsHasChildren);
  // Selecting and expanding come last, because both can raise events and expanding needs the
  // button state just settled.
  if (states.Contains(ivsSelected)) AddToSelection(node);
  if (states.Contains(ivsExpanded)) SetExpanded(node, true);
}

// Runs DoInitNode again for the node, and with `recursive` for its existing children first. Nodes
// that were not made yet are not created for it. A null node with `recursive` covers the whole
// tree; without it nothing happens.
void TBaseVirtualTree::ReinitNode(PVirtualNode node, bool recursive) {
  if (!node || node == fRoot.get()) {
    if (recursive)
      for (Cardinal i = 0; i < fRoot->ChildCount(); ++i) ReinitNode(fRoot->Children[i].get(), true);
    return;
  }
  if (recursive)
    for (Cardinal i = 0; i < node->ChildCount(); ++i) ReinitNode(node->Children[i].get(), true);
  node->States.Exclude(vsInitialized);
  InitNode(node);
  InvalidateNode(node);
}

// Asks the owner how many children a node has, once, and makes that many uninitialised nodes. This
// is what keeps a large tree cheap: a level exists from the moment somebody looks into it.
void TBaseVirtualTree::InitChildren(PVirtualNode node) {
  if (!node) node = fRoot.get();
  InitNode(node);
  if (node->States.Contains(vsChildrenInitialized)) return;
  // Set before the question, so that a handler which adds children or walks the tree does not come
  // back here for the same node.
  node->States.Include(vsChildrenInitialized);
  if (!node->States.Contains(vsHasChildren)) return;
  // The handler starts from the number already there, so an owner that does not answer leaves the
  // children as they are, and an owner that answers 0 removes them and the button.
  Cardinal count = node->ChildCount();
  DoInitChildren(node, count);
  SetChildCount(node, count);
  if (count == 0) node->States.Exclude(vsHasChildren);
}

// Calls nest; each needs its EndUpdate, also when something throws. While the count is above 0 the
// sums stay current, but Paint, the scroll bars and InvalidateNode do nothing.
void TBaseVirtualTree::BeginUpdate() { ++fUpdateCount; }

void TBaseVirtualTree::EndUpdate() {
  // The refresh comes with the outermost call. A surplus EndUpdate finds 0 and is ignored, so the
  // count does not go negative.
  if (fUpdateCount > 0 && --fUpdateCount == 0) StructureChanged();
}

void TBaseVirtualTree::StructureChanged() {
  if (fUpdateCount > 0) return;
  // Looks pointless but clamps the old top row again: with 50 rows, 10 in view and top row 40,
  // losing 20 rows brings it back to 20.
  SetTopRow(fTopRow);
  UpdateScrollBars();
  Invalidate();
}

// Initialises the node first, since the owner says there whether a button belongs to it. True does
// not mean that the children exist yet; they may still turn out to be none.
bool TBaseVirtualTree::HasChildren(PVirtualNode node) {
  if (!node) return false;
  InitNode(node);
  return node->States.Contains(vsHasChildren);
}

void TBaseVirtualTree::SetHasChildren(PVirtualNode node, bool value) {
  if (!node || node == fRoot.get()) return;
  if (value) {
    node->States.Include(vsHasChildren);
    // With no children made, the mark is dropped so that the next expansion asks OnInitChildren
    // again. This is how a node can be offered for refilling after DeleteChildren.
    if (node->ChildCount() == 0) node->States.Exclude(vsChildrenInitialized);
  } else if (node->ChildCount() == 0) {
    node->States.Exclude(vsHasChildren);
  }
  InvalidateNode(node);
}

void TBaseVirtualTree::SetExpanded(PVirtualNode node, bool value) {
  if (!node || node == fRoot.get() || Expanded(node) == value) return;
  if (value) {
    InitNode(node);
    // OnExpanding comes before the children are asked for: a handler may refuse and save that
    // work, or add the children itself.
    if (!node->States.Contains(vsHasChildren) || !DoExpanding(node)) return;
    InitChildren(node);
    if (node->ChildCount() == 0) {
      // Nothing came on demand: the button goes.
      node->States.Exclude(vsHasChildren);
      InvalidateNode(node);
      return;
    }
    node->States.Include(vsExpanded);
    // The child sum was kept while the node was collapsed, so branches opened earlier come back
    // with their rows: three children, one showing two of its own, add 5, and the node's total
    // goes from 1 to 6. The cost depends on the depth, not on the number of rows.
    AdjustTotal(node, Integer(node->fChildRows));
    StructureChanged();
    DoExpanded(node);
  } else {
    if (!DoCollapsing(node)) return;
    // The state changes before the sums: AdjustTotal looks at the parents' states, and the focus
    // change below must already find this node collapsed. The nodes inside keep their expanded
    // state for the next opening.
    node->States.Exclude(vsExpanded);
    AdjustTotal(node, -Integer(node->fChildRows));
    // A focused node inside passes the focus here.
    if (fFocusedNode && HasAsParent(fFocusedNode, node)) SetFocusedNode(node);
    StructureChanged();
    DoCollapsed(node);
  }
}

void TBaseVirtualTree::ToggleNode(PVirtualNode node) {
  if (node) SetExpanded(node, !Expanded(node));
}

void TBaseVirtualTree::FullExpand(PVirtualNode node) {
  BeginUpdate();
  try {
    PVirtualNode stop = node ? GetNextSibling(node) : nullptr;
    // GetNext asks for children as it goes, so the walk builds an on-demand branch while it
    // expands it. That includes children of a node whose expansion a handler refused; for a big
    // tree this can be a lot of nodes.
    for (PVirtualNode n = node ? node : GetFirst(); n && n != stop; n = GetNext(n)) {
      if (HasChildren(n)) SetExpanded(n, true);
      if (node && n != node && !HasAsParent(n, node)) break;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TBaseVirtualTree::FullCollapse(PVirtualNode node) {
  BeginUpdate();
  PVirtualNode from = node ? node : fRoot.get();
  // Collapses from the deepest up, so that no expanded row is counted twice.
  std::vector<PVirtualNode> stack{from};
  std::vector<PVirtualNode> order;
  // Descends through expanded children alone, so a branch lying open inside a collapsed node keeps
  // its state and shows again when that node opens. Parents enter `order` before their children;
  // reading it backwards closes the children first.
  while (!stack.empty()) {
    PVirtualNode n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (auto& c : n->Children)
      if (c->States.Contains(vsExpanded)) stack.push_back(c.get());
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (*it != fRoot.get()) SetExpanded(*it, false);
  EndUpdate();
}

// Top-level nodes are level 0, as the root is not counted. Walks the parents, so the cost is the
// depth.
Cardinal TBaseVirtualTree::GetNodeLevel(PVirtualNode node) const {
  Cardinal level = 0;
  if (!node || node == fRoot.get()) return 0;
  for (PVirtualNode p = node->Parent; p && p != fRoot.get(); p = p->Parent) ++level;
  return level;
}

// Looks at the whole chain of parents, the root included; a node is not its own parent. MoveTo
// depends on this to keep a node out of its own branch.
bool TBaseVirtualTree::HasAsParent(PVirtualNode node, PVirtualNode parent) const {
  if (!node || !parent) return false;
  for (PVirtualNode p = node->Parent; p; p = p->Parent)
    if (p == parent) return true;
  return false;
}

PVirtualNode TBaseVirtualTree::GetFirst() { return GetFirstChild(fRoot.get()); }

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode node) {
  if (!node) node = fRoot.get();
  InitChildren(node);
  PVirtualNode child = node->FirstChild();
  InitNode(child);
  return child;
}

PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode node) {
  if (!node) node = fRoot.get();
  InitChildren(node);
  PVirtualNode child = node->LastChild();
  InitNode(child);
  return child;
}

// Follows the last child down, making and initialising nodes on the way, whether they show or not.
// A node that promises children but gets none ends the search.
PVirtualNode TBaseVirtualTree::GetLast(PVirtualNode node) {
  PVirtualNode n = GetLastChild(node ? node : fRoot.get());
  while (n && HasChildren(n)) {
    PVirtualNode c = GetLastChild(n);
    if (!c) break;
    n = c;
  }
  return n;
}

// Depth first through the whole tree, collapsed branches included: first child, else the next
// sibling of the node or of its nearest ancestor that has one. Children are created on demand, so
// a full walk realises the tree; GetNextVisible stays within what shows.
PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode node) {
  if (!node) return nullptr;
  if (HasChildren(node)) {
    if (PVirtualNode c = GetFirstChild(node)) return c;
  }
  for (PVirtualNode n = node; n && n != fRoot.get(); n = n->Parent) {
    if (PVirtualNode s = n->NextSibling()) {
      InitNode(s);
      return s;
    }
  }
  return nullptr;
}

// The mirror of GetNext: the deepest last node under the previous sibling, else the parent. The
// first top-level node gives null instead of the hidden root.
PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode node) {
  if (!node || node == fRoot.get()) return nullptr;
  PVirtualNode prev = node->PrevSibling();
  if (!prev) return node->Parent == fRoot.get() ? nullptr : node->Parent;
  InitNode(prev);
  while (HasChildren(prev)) {
    PVirtualNode c = GetLastChild(prev);
    if (!c) break;
    prev = c;
  }
  return prev;
}

// Says that all ancestors are expanded, not that the row is scrolled into the window.
bool TBaseVirtualTree::IsVisible(PVirtualNode node) const {
  if (!node || node == fRoot.get()) return false;
  for (PVirtualNode p = node->Parent; p && p != fRoot.get(); p = p->Parent)
    if (!p->States.Contains(vsExpanded)) return false;
  return true;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible() { return NodeAtRow(0); }

PVirtualNode TBaseVirtualTree::GetLastVisible() { return NodeAtRow(Integer(VisibleCount()) - 1); }

PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode node) {
  if (!node || node == fRoot.get()) return nullptr;
  // Looks at the state already there and does not ask the owner: an expanded node had its children
  // made when it opened. The node returned is initialised, since Paint draws it next.
  if (node->States.Contains(vsExpanded) && node->ChildCount() > 0) {
    PVirtualNode c = node->FirstChild();
    InitNode(c);
    return c;
  }
  for (PVirtualNode n = node; n && n != fRoot.get(); n = n->Parent) {
    if (PVirtualNode s = n->NextSibling()) {
      InitNode(s);
      return s;
    }
  }
  return nullptr;
}

// Goes down through expanded nodes to the row just above. Those passed on the way are not
// initialised here; the result is.
PVirtualNode TBaseVirtualTree::GetPreviousVisible(PVirtualNode node) {
  if (!node || node == fRoot.get()) return nullptr;
  PVirtualNode prev = node->PrevSibling();
  if (!prev) return node->Parent == fRoot.get() ? nullptr : node->Parent;
  while (prev->States.Contains(vsExpanded) && prev->ChildCount() > 0) prev = prev->LastChild();
  InitNode(prev);
  return prev;
}

// Goes down from the root, one level per turn, with `r` as the row counted from the parent's first
// child. Example: A, B (open, with B0 and B1), C have prefixes 0, 1, 4. Row 2 falls to B with 1
// left over; B's own row takes that, and 0 within B is B0.
PVirtualNode TBaseVirtualTree::NodeAtRow(Integer row) {
  if (row < 0 || Cardinal(row) >= fRoot->fTotal) return nullptr;
  PVirtualNode parent = fRoot.get();
  Cardinal r = Cardinal(row);
  for (;;) {
    Cardinal index;
    if (parent->fChildRows == parent->ChildCount()) {
      // No child is expanded: one row each.
      index = r;
      r = 0;
    } else {
      const auto& prefix = Prefix(parent);
      // upper_bound finds the first child that starts after row `r`, so the one before it contains
      // the row. Prefixes start at 0, so there is always one before.
      index = Cardinal(std::upper_bound(prefix.begin(), prefix.end(), r) - prefix.begin()) - 1;
      r -= prefix[index];
    }
    if (index >= parent->ChildCount()) return nullptr;
    PVirtualNode node = parent->Children[index].get();
    if (r == 0) {
      InitNode(node);
      return node;
    }
    // The row of the node itself is passed before its children are looked at.
    --r;
    parent = node;
  }
}

// The reverse of NodeAtRow: at each level, the rows of the siblings in front plus one for the
// parent's own row. B1 of A, B (B0, B1), C is 1 + 1 inside B and 1 in front of B, so row 3. A node
// inside a collapsed one gives -1.
Integer TBaseVirtualTree::RowOfNode(PVirtualNode node) {
  if (!IsVisible(node)) return -1;
  Integer row = 0;
  for (PVirtualNode n = node; n != fRoot.get(); n = n->Parent) {
    PVirtualNode parent = n->Parent;
    if (parent->fChildRows == parent->ChildCount()) row += Integer(n->Index);
    else row += Integer(Prefix(parent)[n->Index]);
    if (parent != fRoot.get()) row += 1;
  }
  return row;
}

// =============================================================================
// [SECTION] TBaseVirtualTree: rows

Integer TBaseVirtualTree::DefaultNodeHeight() {
  // 0 means not computed yet; the setters of images and the font change put it back to 0. A font
  // 13 pixels high gives 17 and so the minimum of 18; an image list 24 high raises that to 26.
  if (fNodeHeight == 0) {
    fNodeHeight = std::max<Integer>(VTFontHeight(Font()) + 4, 18);
    if (fImages) fNodeHeight = std::max(fNodeHeight, fImages->Height() + 2);
    if (fStateImages) fNodeHeight = std::max(fNodeHeight, fStateImages->Height() + 2);
  }
  return fNodeHeight;
}

void TBaseVirtualTree::SetDefaultNodeHeight(Integer value) {
  value = std::max<Integer>(0, value);
  if (fNodeHeight == value) return;
  // A value of 0 returns to the computed height. The button images are as high as a row, so they
  // are made again as well.
  fNodeHeight = value;
  ResetButtonImages();
  StructureChanged();
}

void TBaseVirtualTree::SetIndent(Integer value) {
  if (value < 0 || fIndent == value) return;
  fIndent = value;
  ResetButtonImages();
  StructureChanged();
}

Integer TBaseVirtualTree::HeaderHeight() { return fHeader->Shown() ? fHeader->Height() : 0; }

Integer TBaseVirtualTree::VisibleRowCount() {
  // Counts whole rows: with 80 pixels below the header and rows of 18, that is 4, and a partly
  // shown fifth is left out. It can be 0 in a small window, so callers that page or divide raise
  // it to 1.
  return std::max(0, (ClientHeight() - HeaderHeight()) / std::max(1, DefaultNodeHeight()));
}

void TBaseVirtualTree::SetTopRow(Integer row) {
  // The last page stays full: 50 rows with 10 in view allow a top row of at most 40. As any value
  // is clamped, callers may pass rows out of range, such as -1 or the row count itself.
  const Integer maxTop = std::max(0, Integer(VisibleCount()) - VisibleRowCount());
  row = std::clamp(row, 0, maxTop);
  if (row == fTopRow) return;
  fTopRow = row;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_VERT, fTopRow, true);
  Invalidate();
}

void TBaseVirtualTree::SetTopNode(PVirtualNode node) {
  if (!node) return;
  // Opens the collapsed parents first; without that the node would have no row to put at the top.
  ScrollIntoView(node);
  SetTopRow(RowOfNode(node));
}

void TBaseVirtualTree::SetOffsetX(Integer value) {
  // Without columns the content is taken to be as wide as the window, so the offset is held at 0.
  const Integer content = fHeader->Columns()->Count() > 0 ? fHeader->Columns()->TotalWidth() : ClientWidth();
  value = std::clamp(value, 0, std::max(0, content - ClientWidth()));
  if (value == fOffsetX) return;
  fOffsetX = value;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_HORZ, fOffsetX, true);
  Invalidate();
}

void TBaseVirtualTree::ScrollIntoView(PVirtualNode node, bool center) {
  if (!node || node == fRoot.get()) return;
  // Opening several parents under one update lock gives a single refresh instead of one per level.
  BeginUpdate();
  for (PVirtualNode p = node->Parent; p && p != fRoot.get(); p = p->Parent)
    if (!Expanded(p)) SetExpanded(p, true);
  EndUpdate();
  const Integer row = RowOfNode(node);
  // A handler may have refused to open one of the parents; the node then has no row and the view
  // stays where it is.
  if (row < 0) return;
  // The least scrolling that shows the row: with top row 0 and 10 rows in view, row 12 makes 3 the
  // top row, so 12 is the last one in view.
  const Integer rows = std::max(1, VisibleRowCount());
  if (center) SetTopRow(row - rows / 2);
  else if (row < fTopRow) SetTopRow(row);
  else if (row >= fTopRow + rows) SetTopRow(row - rows + 1);
}

// Window coordinates. The header, the area outside the left and right edges and the space below
// the last row give null. A partly shown last row does count.
PVirtualNode TBaseVirtualTree::GetNodeAt(Integer x, Integer y) {
  const Integer header = HeaderHeight();
  if (x < 0 || y < header || x >= ClientWidth()) return nullptr;
  return NodeAtRow(fTopRow + (y - header) / std::max(1, DefaultNodeHeight()));
}

// Window coordinates, with both scroll positions taken off, so a row out of view gives a rectangle
// outside the window. A node without a row, null included, gives an empty rectangle, which lets
// InvalidateNode take any node.
TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode node, TColumnIndex column) {
  const Integer row = RowOfNode(node);
  if (row < 0) return TRect();
  const Integer top = HeaderHeight() + (row - fTopRow) * DefaultNodeHeight();
  TRect r(-fOffsetX, top, ClientWidth(), top + DefaultNodeHeight());
  TVirtualTreeColumns* columns = fHeader->Columns();
  if (columns->Count() > 0) r.Right = r.Left + columns->TotalWidth();
  if (column >= 0 && column < columns->Count()) {
    TVirtualTreeColumn* c = columns->Items(column);
    r.Left = c->Left() - fOffsetX;
    // A hidden column gives a width of 0 at the place where it would start.
    r.Right = r.Left + (c->Visible() ? c->Width() : 0);
  }
  return r;
}

void TBaseVirtualTree::InvalidateNode(PVirtualNode node) {
  // Nothing to do during an update, because the end of it repaints the whole window.
  if (!HandleAllocated() || fUpdateCount > 0) return;
  const TRect r = GetDisplayRect(node);
  if (r.IsEmpty()) return;
  // The full window width, not the columns' width: row backgrounds and grid lines may reach past
  // the last column.
  TRect full(0, r.Top, ClientWidth(), r.Bottom);
  InvalidateRect(Handle(), &full, false);
}

void TBaseVirtualTree::SetImages(TCustomImageList* value) {
  if (fImages == value) return;
  if (fImages) fImages->RemoveFreeNotification(this);
  fImages = value;
  if (fImages) fImages->FreeNotification(this);
  // The row height depends on the images and is computed again. A height set through
  // SetDefaultNodeHeight gives way here too, so it has to be set after the image lists.
  fNodeHeight = 0;
  if (!ComponentState().Contains(csDestroying)) StructureChanged();
}

void TBaseVirtualTree::SetStateImages(TCustomImageList* value) {
  if (fStateImages == value) return;
  if (fStateImages) fStateImages->RemoveFreeNotification(this);
  fStateImages = value;
  if (fStateImages) fStateImages->FreeNotification(this);
  fNodeHeight = 0;
  if (!ComponentState().Contains(csDestroying)) StructureChanged();
}

void TBaseVirtualTree::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  // The list is being destroyed, so the pointer is just dropped; there is no notification to take
  // back.
  if (component == fImages) fImages = nullptr;
  if (component == fStateImages) fStateImages = nullptr;
}

void TBaseVirtualTree::UpdateScrollBars() {
  // Setting a bar can show or hide it and so resize the window, which calls this again through
  // WMSize; fUpdatingBars stops that. fRoot is tested because the base class may still call during
  // destruction.
  if (!HandleAllocated() || fUpdatingBars || fUpdateCount > 0 || !fRoot) return;
  fUpdatingBars = true;
  try {
    // Twice: a bar that shows or hides changes the room the other has.
    for (int pass = 0; pass < 2; ++pass) {
      TScrollInfo vert;
      vert.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      // The range is inclusive, hence the - 1. With 50 rows and 10 in view, nMax is 49 and nPage
      // 10, which makes 40 the last position, the same limit that SetTopRow uses.
      vert.nMax = std::max(0, Integer(VisibleCount()) - 1);
      vert.nPage = UINT(std::max(1, VisibleRowCount()));
      vert.nPos = fTopRow;
      SetScrollInfo(Handle(), SB_VERT, vert, true);
      const Integer content = fHeader->Columns()->Count() > 0 ? fHeader->Columns()->TotalWidth() : 0;
      fOffsetX = std::clamp(fOffsetX, 0, std::max(0, content - ClientWidth()));
      TScrollInfo horz;
      horz.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      horz.nMax = std::max(0, content - 1);
      horz.nPage = UINT(std::max(1, ClientWidth()));
      horz.nPos = fOffsetX;
      SetScrollInfo(Handle(), SB_HORZ, horz, true);
    }
  } catch (...) {
    fUpdatingBars = false;
    throw;
  }
  fUpdatingBars = false;
}

void TBaseVirtualTree::WMVScroll(TMessage& m) {
  // One row less than fits, so the row at the edge stays in view as a link between two pages.
  const Integer page = std::max(1, VisibleRowCount() - 1);
  switch (LoWord(m.WParam)) {
    case SB_LINEUP: SetTopRow(fTopRow - 1); break;
    case SB_LINEDOWN: SetTopRow(fTopRow + 1); break;
    case SB_PAGEUP: SetTopRow(fTopRow - page); break;
    case SB_PAGEDOWN: SetTopRow(fTopRow + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The thumb position is read from the bar itself: the message carries 16 bits of it, too few
      // for a tree with more than 65535 rows.
      TScrollInfo info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, info);
      SetTopRow(info.nTrackPos);
      break;
    }
    case SB_TOP: SetTopRow(0); break;
    case SB_BOTTOM: SetTopRow(Integer(VisibleCount())); break;
    default: break;
  }
  m.Result = 0;
}

void TBaseVirtualTree::WMHScroll(TMessage& m) {
  const Integer page = std::max(1, ClientWidth());
  switch (LoWord(m.WParam)) {
    case SB_LINEUP: SetOffsetX(fOffsetX - kVTScrollStep); break;
    case SB_LINEDOWN: SetOffsetX(fOffsetX + kVTScrollStep); break;
    case SB_PAGEUP: SetOffsetX(fOffsetX - page); break;
    case SB_PAGEDOWN: SetOffsetX(fOffsetX + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      TScrollInfo info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_HORZ, info);
      SetOffsetX(info.nTrackPos);
      break;
    }
    case SB_TOP: SetOffsetX(0); break;
    case SB_BOTTOM: SetOffsetX(fHeader->Columns()->TotalWidth()); break;
    default: break;
  }
  m.Result = 0;
}

void TBaseVirtualTree::WMSize(TMessage& m) {
  TWinControl::WMSize(m);
  // A taller window may leave room below the last row, so the top row is clamped again before the
  // bars are set.
  SetTopRow(fTopRow);
  UpdateScrollBars();
  Invalidate();
}

// The button area is the whole indent column of the node, over the full row height, not just the
// drawn box. It starts at ButtonLeft within the main column and is fIndent wide. With toShowRoot
// off, top-level nodes have no such column.
bool TBaseVirtualTree::OverButton(PVirtualNode node, Integer x) {
  if (!node || !TreeOptions()->PaintOptions().Contains(toShowButtons) || !HasChildren(node)) return false;
  if (!TreeOptions()->PaintOptions().Contains(toShowRoot) && GetNodeLevel(node) == 0) return false;
  const TColumnIndex main = MainColumnIndex();
  const Integer mainLeft = (main == NoColumn ? 0 : fHeader->Columns()->Items(main)->Left()) - fOffsetX;
  const Integer left = mainLeft + ButtonLeft(node);
  return x >= left && x < left + fIndent;
}

void TBaseVirtualTree::SetHot(PVirtualNode node, bool button) {
  // Called on each mouse move with hot tracking on; repainting starts when the row or the button
  // under the pointer really changes, and covers the old and the new row.
  if (node == fHotNode && button == fHotButton) return;
  PVirtualNode old = fHotNode;
  fHotNode = node;
  fHotButton = node && button;
  if (old) InvalidateNode(old);
  if (node && node != old) InvalidateNode(node);
}

void TBaseVirtualTree::CMMouseLeave(TMessage& m) {
  TCustomControl::CMMouseLeave(m);
  SetHot(nullptr, false);
}

void TBaseVirtualTree::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  fNodeHeight = 0;
  ResetButtonImages();
  StructureChanged();
}

// =============================================================================
// [SECTION] TBaseVirtualTree: focus, selection, moving

void TBaseVirtualTree::SetFocusedNode(PVirtualNode node) {
  if (node == fRoot.get()) node = nullptr;
  if (node == fFocusedNode) return;
  PVirtualNode old = fFocusedNode;
  // Set before ScrollIntoView, which can expand parents and run handlers; these then see the new
  // focus. OnFocusChanged comes last, with the node already in view.
  fFocusedNode = node;
  if (node) ScrollIntoView(node);
  InvalidateNode(old);
  InvalidateNode(node);
  DoFocusChange(node, fFocusedColumn);
}

void TBaseVirtualTree::SetFocusedColumn(TColumnIndex value) {
  if (fFocusedColumn == value) return;
  fFocusedColumn = value;
  Invalidate();
  DoFocusChange(fFocusedNode, value);
}

void TBaseVirtualTree::SetSelected(PVirtualNode node, bool value) {
  if (value) AddToSelection(node);
  else RemoveFromSelection(node);
}

void TBaseVirtualTree::AddToSelection(PVirtualNode node) {
  if (!node || node == fRoot.get() || node->States.Contains(vsSelected)) return;
  // Single selection: the node takes the place of the others.
  if (!TreeOptions()->SelectionOptions().Contains(toMultiSelect) && fSelectedCount > 0) {
    // The others lose their selection without an event of their own: a change of a single
    // selection reports once, with the new node.
    for (PVirtualNode n : GetSortedSelection()) {
      n->States.Exclude(vsSelected);
      --fSelectedCount;
      InvalidateNode(n);
    }
  }
  node->States.Include(vsSelected);
  ++fSelectedCount;
  InvalidateNode(node);
  DoChange(node);
}

void TBaseVirtualTree::RemoveFromSelection(PVirtualNode node) {
  if (!node || !node->States.Contains(vsSelected)) return;
  node->States.Exclude(vsSelected);
  --fSelectedCount;
  InvalidateNode(node);
  DoChange(node);
}

void TBaseVirtualTree::ClearSelection() {
  if (fSelectedCount == 0) return;
  for (PVirtualNode n : GetSortedSelection()) {
    n->States.Exclude(vsSelected);
    InvalidateNode(n);
  }
  fSelectedCount = 0;
  // Null tells the handler that the selection as a whole went. FocusRow and MouseDown clear and
  // then select, so over an existing selection the handler is called twice: with null, then with
  // the node.
  DoChange(nullptr);
}

std::vector<PVirtualNode> TBaseVirtualTree::GetSortedSelection() {
  std::vector<PVirtualNode> result;
  if (fSelectedCount == 0) return result;
  // Walks the nodes made so far without initialising any.
  std::vector<PVirtualNode> stack;
  // Pushed in reverse so that the stack yields them in tree order, a parent before its children.
  // The walk ends as soon as fSelectedCount nodes are found, so that count must match the
  // vsSelected marks exactly.
  for (auto it = fRoot->Children.rbegin(); it != fRoot->Children.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty() && result.size() < fSelectedCount) {
    PVirtualNode n = stack.back();
    stack.pop_back();
    if (n->States.Contains(vsSelected)) result.push_back(n);
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
  }
  return result;
}

PVirtualNode TBaseVirtualTree::GetFirstSelected() {
  auto all = GetSortedSelection();
  return all.empty() ? nullptr : all.front();
}

// Collects the selection anew on each call, so a loop over many selected nodes is cheaper with one
// GetSortedSelection. An unselected node gives null.
PVirtualNode TBaseVirtualTree::GetNextSelected(PVirtualNode node) {
  auto all = GetSortedSelection();
  auto it = std::find(all.begin(), all.end(), node);
  return it == all.end() || it + 1 == all.end() ? nullptr : *(it + 1);
}

void TBaseVirtualTree::MoveTo(PVirtualNode source, PVirtualNode target, TVTNodeAttachMode mode, bool childrenOnly) {
  if (!source || source == fRoot.get() || mode == amNoWhere) return;
  // No target means the top level: before becomes its start and after becomes its end.
  if (!target) {
    target = fRoot.get();
    if (mode == amInsertBefore) mode = amAddChildFirst;
    else if (mode == amInsertAfter) mode = amAddChildLast;
  }
  // A node cannot go into itself or its own branch: that would cut the branch off from the root.
  if (target == source || HasAsParent(target, source)) return;
  if ((mode == amInsertBefore || mode == amInsertAfter) && target == fRoot.get()) return;
  if (childrenOnly) {
    // Copied first, because each move takes a node out of source->Children. Each child is asked
    // about and reported separately.
    std::vector<PVirtualNode> children;
    for (auto& c : source->Children) children.push_back(c.get());
    for (PVirtualNode c : children) MoveTo(c, target, mode, false);
    return;
  }
  if (!DoNodeMoving(source, target)) return;
  InternalConnectNode(source, target, this, mode);
  StructureChanged();
  DoNodeMoved(source);
}

void TBaseVirtualTree::InternalConnectNode(PVirtualNode node, PVirtualNode destination, TBaseVirtualTree* target,
                                           TVTNodeAttachMode mode) {
  if (target != this || !node || !destination) return;
  PVirtualNode parent;
  Cardinal index;
  switch (mode) {
    case amInsertBefore:
    case amInsertAfter:
      parent = destination->Parent;
      // Example among A to E: B (1) moved before E (4) starts with 4 and is corrected to 3. With B
      // out, E stands at 3, so inserting there gives A, C, D, B, E.
      index = destination->Index + (mode == amInsertAfter ? 1 : 0);
      // Taken out before the destination, the node shifts its index by one.
      if (node->Parent == parent && node->Index < index) --index;
      break;
    case amAddChildFirst:
    case amAddChildLast:
      if (!destination->States.Contains(vsChildrenInitialized) && destination->States.Contains(vsHasChildren))
        InitChildren(destination);
      parent = destination;
      index = mode == amAddChildFirst ? 0 : destination->ChildCount();
      if (node->Parent == parent && node->Index < index) --index;
      break;
    default: return;
  }
  // The two belong together: between them the node is still in the old list but missing from the
  // sums, so no code that looks up rows may run there.
  Detach(node);
  Attach(node, parent, index);
}

void TBaseVirtualTree::ProcessDrop(TVTDragDataObject* data, PVirtualNode target, Integer& effect,
                                   TVTNodeAttachMode mode) {
  // The drop handled here is a move within the same tree; anything else reports DROPEFFECT_NONE
  // and changes nothing.
  if (!data || !data->HasTreeFormat || data->Source != this || mode == amNoWhere) {
    effect = DROPEFFECT_NONE;
    return;
  }
  BeginUpdate();
  try {
    // In tree order; for "after" the last goes first, so that they keep it.
    std::vector<PVirtualNode> nodes = data->Nodes;
    if (mode == amInsertAfter || mode == amAddChildFirst) std::reverse(nodes.begin(), nodes.end());
    for (PVirtualNode n : nodes) MoveTo(n, target, mode, false);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// =============================================================================
// [SECTION] TBaseVirtualTree: hooks

bool TBaseVirtualTree::VclStyleEnabled() { return TStyleManager::IsCustomStyleActive(); }

void TBaseVirtualTree::PrepareBitmaps(TBitmap*, TBitmap*, TBitmap*, TBitmap*) {}

void TBaseVirtualTree::DoInitNode(PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& initStates) {
  if (OnInitNode) OnInitNode(this, parent, node, initStates);
}

void TBaseVirtualTree::DoInitChildren(PVirtualNode node, Cardinal& childCount) {
  if (OnInitChildren) OnInitChildren(this, node, childCount);
}

void TBaseVirtualTree::DoFreeNode(PVirtualNode node) {
  if (OnFreeNode) OnFreeNode(this, node);
}

void TBaseVirtualTree::DoGetImageIndex(PVirtualNode node, TVTImageKind kind, TColumnIndex column, bool& ghosted,
                                       Integer& index) {
  if (OnGetImageIndex) OnGetImageIndex(this, node, kind, column, ghosted, index);
}

bool TBaseVirtualTree::DoExpanding(PVirtualNode node) {
  bool allowed = true;
  if (OnExpanding) OnExpanding(this, node, allowed);
  return allowed;
}

void TBaseVirtualTree::DoExpanded(PVirtualNode node) {
  if (OnExpanded) OnExpanded(this, node);
}

bool TBaseVirtualTree::DoCollapsing(PVirtualNode node) {
  bool allowed = true;
  if (OnCollapsing) OnCollapsing(this, node, allowed);
  return allowed;
}

void TBaseVirtualTree::DoCollapsed(PVirtualNode node) {
  if (OnCollapsed) OnCollapsed(this, node);
}

void TBaseVirtualTree::DoChange(PVirtualNode node) {
  if (OnChange) OnChange(this, node);
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode node, TColumnIndex column) {
  if (OnFocusChanged) OnFocusChanged(this, node, column);
}

void TBaseVirtualTree::DoHeaderClick(const TVTHeaderHitInfo& info) {
  if (OnHeaderClick) OnHeaderClick(fHeader.get(), info);
}

bool TBaseVirtualTree::DoNodeMoving(PVirtualNode node, PVirtualNode target) {
  bool allowed = true;
  if (OnNodeMoving) OnNodeMoving(this, node, target, allowed);
  return allowed;
}

void TBaseVirtualTree::DoNodeMoved(PVirtualNode node) {
  if (OnNodeMoved) OnNodeMoved(this, node);
}

bool TBaseVirtualTree::DoDragAllowed(PVirtualNode node, TColumnIndex column) {
  // Unlike the other questions to the owner, this one starts with no: without an OnDragAllowed
  // handler that agrees, nodes cannot be dragged.
  bool allowed = false;
  if (OnDragAllowed) OnDragAllowed(this, node, column, allowed);
  return allowed;
}

void TBaseVirtualTree::DoDragDrop(TObject* source, TVTDragDataObject* data, TShiftState shift, TPoint pt,
                                  Integer& effect, TDropMode mode) {
  // A handler takes over the drop completely. Without one, the nodes are moved to fDropTarget,
  // which is why EndDrag clears that member after this call and not before.
  if (OnDragDrop) {
    OnDragDrop(this, source, data, shift, pt, effect, mode);
    return;
  }
  const TVTNodeAttachMode attach = mode == dmAbove    ? amInsertBefore
                                   : mode == dmOnNode ? amAddChildLast
                                   : mode == dmBelow  ? amInsertAfter
                                                      : amNoWhere;
  ProcessDrop(data, fDropTarget, effect, attach);
}

void TBaseVirtualTree::PaintCellContent(TCanvas*, PVirtualNode, TColumnIndex, const TRect&, bool) {}

Integer TBaseVirtualTree::CellContentWidth(TCanvas*, PVirtualNode, TColumnIndex) { return 0; }

// =============================================================================
// [SECTION] TBaseVirtualTree: input

TColumnIndex TBaseVirtualTree::MainColumnIndex() const {
  TVirtualTreeColumns* columns = fHeader->Columns();
  if (columns->Count() == 0) return NoColumn;
  const TColumnIndex main = fHeader->MainColumn();
  return main >= 0 && main < columns->Count() ? main : 0;
}

Integer TBaseVirtualTree::ButtonLeft(PVirtualNode node) const {
  // The options are made on first use, which a const method cannot do; until then the root level
  // counts as shown.
  const bool root = fOptions ? fOptions->PaintOptions().Contains(toShowRoot) : true;
  // With the root level hidden, the button column of top-level nodes lies one indent left of the
  // cell. At an indent of 18 it starts at -18, and their content, one column further, starts at 0.
  Integer level = Integer(GetNodeLevel(node)) + (root ? 0 : -1);
  return level * fIndent;
}

// The width of the tree part of a row: the indentation, the button column
// and the images.
Integer TBaseVirtualTree::TreePartWidth(PVirtualNode node) const {
  Integer x = ButtonLeft(node) + fIndent;
  // Room for an image is kept in all rows, whether a node has an image or not, so texts of one
  // level line up. Level 1 with an indent of 18 and one list 16 wide gives 18 + 18 + 18 = 54.
  // PaintRow finds the images by going back from this value.
  if (fStateImages) x += fStateImages->Width() + 2;
  if (fImages) x += fImages->Width() + 2;
  return x;
}

void TBaseVirtualTree::FocusRow(Integer row) {
  const Integer count = Integer(VisibleCount());
  if (count == 0) return;
  // Clamped, so the keys may pass a row before the first or after the last one. A move past the
  // end stays on the last row.
  PVirtualNode node = NodeAtRow(std::clamp(row, 0, count - 1));
  if (!node) return;
  SetFocusedNode(node);
  if (!Selected(node)) {
    ClearSelection();
    AddToSelection(node);
  }
  if (TreeOptions()->AutoOptions().Contains(toAutoExpand) && HasChildren(node)) SetExpanded(node, true);
}

void TBaseVirtualTree::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (fDragging) {
    // During a drag Esc ends it without a drop, and other keys are left alone, so the focus and
    // the rows do not move under the pointer.
    if (key == VK_ESCAPE) {
      EndDrag(false);
      key = 0;
    }
    return;
  }
  // -1 without a focus, so that Down goes to the first row by the same sum as everywhere else.
  const Integer row = fFocusedNode ? RowOfNode(fFocusedNode) : -1;
  const Integer page = std::max(1, VisibleRowCount() - 1);
  switch (key) {
    case VK_DOWN: FocusRow(row + 1); break;
    case VK_UP: FocusRow(row < 0 ? 0 : row - 1); break;
    case VK_NEXT: FocusRow(row + page); break;
    case VK_PRIOR: FocusRow(row - page); break;
    case VK_HOME: FocusRow(0); break;
    case VK_END: FocusRow(Integer(VisibleCount()) - 1); break;
    // Right opens a closed node, then steps to its first child, which is the next row. On a node
    // with nothing to open it scrolls sideways. Left does the same backwards: close, go to the
    // parent, scroll.
    case VK_RIGHT:
      if (!fFocusedNode) FocusRow(0);
      else if (HasChildren(fFocusedNode) && !Expanded(fFocusedNode)) SetExpanded(fFocusedNode, true);
      else if (Expanded(fFocusedNode)) FocusRow(row + 1);
      else SetOffsetX(fOffsetX + kVTScrollStep);
      break;
    case VK_LEFT:
      if (!fFocusedNode) FocusRow(0);
      else if (Expanded(fFocusedNode)) SetExpanded(fFocusedNode, false);
      else if (fFocusedNode->Parent != fRoot.get()) FocusRow(RowOfNode(fFocusedNode->Parent));
      else SetOffsetX(fOffsetX - kVTScrollStep);
      break;
    case VK_ADD:
      if (fFocusedNode) SetExpanded(fFocusedNode, true);
      break;
    case VK_SUBTRACT:
      if (fFocusedNode) SetExpanded(fFocusedNode, false);
      break;
    default: return;
  }
  // Marks the key as used. Keys not listed above return earlier and keep their value for others to
  // handle.
  key = 0;
}

void TBaseVirtualTree::KeyPress(rtl::Char& key) {
  TCustomControl::KeyPress(key);
  // "+" and "-" typed from the main keys act like the keypad's.
  if (!fFocusedNode) return;
  if (key == u'+') SetExpanded(fFocusedNode, true);
  else if (key == u'-') SetExpanded(fFocusedNode, false);
  else return;
  key = 0;
}

// Inside a dialog the arrow keys would otherwise move between controls. Tab is not asked for and
// still leaves the tree.
void TBaseVirtualTree::WMGetDlgCode(TMessage& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TBaseVirtualTree::CMMouseWheel(TMessage& m) {
  // The upper word is signed; without the SmallInt a turn towards the user would look like a large
  // positive step.
  const Integer delta = SmallInt((m.WParam >> 16) & 0xFFFF);
  // Multiplied before dividing, so that fine wheels count too: a full notch of 120 moves 3 rows
  // and a step of 40 moves 1, while the other order would give 0.
  SetTopRow(fTopRow - 3 * delta / WHEEL_DELTA);
  m.Result = 1;
}

TColumnIndex TBaseVirtualTree::DividerAt(Integer x, Integer y) {
  if (!fHeader->Shown() || y < 0 || y >= HeaderHeight()) return NoColumn;
  if (!fHeader->Options().Contains(hoColumnResize)) return NoColumn;
  TVirtualTreeColumns* columns = fHeader->Columns();
  // Runs along the right edges in window coordinates. A column that cannot be resized is passed
  // over, and where two edges lie close together the left one is taken.
  Integer edge = -fOffsetX;
  for (Integer i = 0; i < columns->Count(); ++i) {
    TVirtualTreeColumn* c = columns->Items(i);
    if (!c->Visible()) continue;
    edge += c->Width();
    if (std::abs(x - edge) <= kVTDividerReach && c->Options().Contains(coResizable)) return i;
  }
  return NoColumn;
}

void TBaseVirtualTree::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Focus comes first, so the press is handled with the tree already active.
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  fPressNode = nullptr;
  // The header: a divider starts sizing, a column is clicked.
  if (fHeader->Shown() && y < HeaderHeight()) {
    const TColumnIndex divider = DividerAt(x, y);
    if (divider != NoColumn && button == mbLeft) {
      fSizingColumn = divider;
      fSizingStartX = x;
      fSizingStartWidth = fHeader->Columns()->Items(divider)->Width();
      // The capture keeps mouse moves coming when the pointer leaves the header or the window;
      // MouseUp and WMCancelMode release it.
      SetMouseCapture(true);
      return;
    }
    const TColumnIndex column = fHeader->Columns()->ColumnFromPosition(x + fOffsetX);
    if (column != NoColumn && fHeader->Columns()->Items(column)->Options().Contains(coAllowClick)) {
      TVTHeaderHitInfo info;
      info.Column = column;
      info.Button = button;
      info.Shift = shift;
      info.X = x;
      info.Y = y;
      DoHeaderClick(info);
    }
    return;
  }
  if (button != mbLeft && !(button == mbRight && TreeOptions()->SelectionOptions().Contains(toRightClickSelect)))
    return;
  PVirtualNode node = GetNodeAt(x, y);
  if (!node) return;
  // The button column of the node toggles it.
  if (button == mbLeft && OverButton(node, x) && !shift.Contains(ssDouble)) {
    ToggleNode(node);
    return;
  }
  const TColumnIndex column = fHeader->Columns()->Count() > 0 ? fHeader->Columns()->ColumnFromPosition(x + fOffsetX)
                                                              : NoColumn;
  // Before the node, so that the focus event for the node already carries the new column.
  if (column != NoColumn && column != fFocusedColumn) SetFocusedColumn(column);
  if (TreeOptions()->SelectionOptions().Contains(toMultiSelect) && shift.Contains(ssCtrl)) {
    SetFocusedNode(node);
    SetSelected(node, !Selected(node));
  } else {
    SetFocusedNode(node);
    // A press on the one selected node changes nothing and raises no selection event. One of
    // several selected nodes becomes the only one.
    if (!Selected(node) || fSelectedCount > 1) {
      ClearSelection();
      AddToSelection(node);
    }
  }
  if (button == mbLeft && !shift.Contains(ssDouble)) {
    // A possible start of a drag: MouseMove decides once the pointer has moved far enough, and the
    // release of the button forgets it.
    fPressNode = node;
    fPressPoint = TPoint(x, y);
  }
}

void TBaseVirtualTree::MouseMove(TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseMove(shift, x, y);
  if (fSizingColumn != NoColumn) {
    TVirtualTreeColumns* columns = fHeader->Columns();
    if (fSizingColumn < columns->Count()) {
      // Computed from the width and position at the press, not from the last move, so rounding and
      // the minimum width leave no error behind: 100 wide, pressed at 200 and now at 230, gives
      // 130.
      columns->Items(fSizingColumn)->SetWidth(std::max(0, fSizingStartWidth + x - fSizingStartX));
      if (OnColumnResize) OnColumnResize(fHeader.get(), fSizingColumn);
    }
    return;
  }
  SetCursor(DividerAt(x, y) != NoColumn ? kVTSizeColumnCursor : crDefault);
  if (TreeOptions()->PaintOptions().Contains(toHotTrack)) {
    PVirtualNode hot = GetNodeAt(x, y);
    SetHot(hot, hot && OverButton(hot, x));
  }
  if (fPressNode && !fDragging && shift.Contains(ssLeft) &&
      (std::abs(x - fPressPoint.X) >= kVTDragThreshold || std::abs(y - fPressPoint.Y) >= kVTDragThreshold)) {
    const TColumnIndex column = fHeader->Columns()->Count() > 0 ? fHeader->Columns()->ColumnFromPosition(fPressPoint.X + fOffsetX)
                                                                : NoColumn;
    // Asked once per press: a refusal clears fPressNode, so further movement does not ask again.
    // The column is that of the press, not of the present position.
    if (DoDragAllowed(fPressNode, column)) {
      fDragging = true;
      SetMouseCapture(true);
    } else {
      fPressNode = nullptr;
    }
  }
  if (!fDragging) return;
  // The target and where on it: the upper quarter above, the lower
  // quarter below, between them on the node.
  PVirtualNode target = GetNodeAt(x, y);
  TDropMode mode = dmNowhere;
  if (target) {
    const TRect r = GetDisplayRect(target);
    const Integer h = std::max(1, r.Height());
    const Integer at = y - r.Top;
    // In a row 20 high, 0 to 4 is above, 5 to 14 on the node and 15 to 19 below. In rows under 4
    // pixels the quarters are 0 and each point is on the node.
    mode = at < h / 4 ? dmAbove : at >= h - h / 4 ? dmBelow : dmOnNode;
  }
  Integer effect = DROPEFFECT_MOVE;
  bool accept = target != nullptr;
  if (OnDragOver) OnDragOver(this, this, shift, TPoint(x, y), mode, effect, accept);
  if (!accept) {
    target = nullptr;
    mode = dmNowhere;
  }
  // Both drop marks are drawn inside the target's own row, so repainting the old and the new
  // target row is enough.
  if (target != fDropTarget || mode != fDropMode) {
    InvalidateNode(fDropTarget);
    fDropTarget = target;
    fDropMode = mode;
    InvalidateNode(fDropTarget);
  }
}

void TBaseVirtualTree::EndDrag(bool drop) {
  const bool wasDragging = fDragging;
  // Cleared at the start: giving up the capture or showing a dialog in a handler can lead back
  // here through WMCancelMode or DoExit, and that inner call must find no drag to end.
  fDragging = false;
  fPressNode = nullptr;
  if (!wasDragging) return;
  if (MouseCapture()) SetMouseCapture(false);
  PVirtualNode target = fDropTarget;
  const TDropMode mode = fDropMode;
  if (drop && target && mode != dmNowhere) {
    TVTDragDataObject data;
    data.Source = this;
    data.Nodes = GetSortedSelection();
    // A selected node inside another selected one travels with it.
    data.Nodes.erase(std::remove_if(data.Nodes.begin(), data.Nodes.end(),
                                    [&](PVirtualNode n) {
                                      for (PVirtualNode o : data.Nodes)
                                        if (o != n && HasAsParent(n, o)) return true;
                                      return false;
                                    }),
                     data.Nodes.end());
    Integer effect = DROPEFFECT_MOVE;
    TPoint pt;
    GetCursorPos(pt);
    // The cursor position is in screen coordinates and the drop wants the window's.
    DoDragDrop(this, &data, TShiftState(), ScreenToClient(pt), effect, mode);
  }
  InvalidateNode(fDropTarget);
  fDropTarget = nullptr;
  fDropMode = dmNowhere;
  Invalidate();
}

void TBaseVirtualTree::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (fSizingColumn != NoColumn && button == mbLeft) {
    fSizingColumn = NoColumn;
    SetMouseCapture(false);
  } else if (button == mbLeft) {
    // Also called without a drag: it then just forgets the pressed node.
    EndDrag(fDragging);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TBaseVirtualTree::WMCancelMode(TMessage& m) {
  if (fSizingColumn != NoColumn) {
    fSizingColumn = NoColumn;
    SetMouseCapture(false);
  }
  EndDrag(false);
  DefaultHandler(m);
}

void TBaseVirtualTree::DblClick() {
  TCustomControl::DblClick();
  // Works on the focused node, as the press before it has already moved the focus to the node
  // under the pointer.
  if (fFocusedNode && TreeOptions()->MiscOptions().Contains(toToggleOnDblClick) && HasChildren(fFocusedNode))
    ToggleNode(fFocusedNode);
}

void TBaseVirtualTree::DoEnter() {
  TCustomControl::DoEnter();
  Invalidate();
}

void TBaseVirtualTree::DoExit() {
  TCustomControl::DoExit();
  // A drag cannot go on without the focus, so it is dropped. The repaint is needed because the
  // selection colours and the focus rectangle depend on it.
  EndDrag(false);
  Invalidate();
}

// =============================================================================
// [SECTION] TBaseVirtualTree: painting

TColor TBaseVirtualTree::BackColor() {
  if (VclStyleEnabled()) return StyleServices()->GetStyleColor(scTreeView);
  return Color();
}

TColor TBaseVirtualTree::TextColor() {
  if (VclStyleEnabled()) return StyleServices()->GetStyleFontColor(sfTreeItemTextNormal);
  return Font()->Color();
}

// The four button images: a box with a minus, and a plus for a collapsed
// node; the hot ones in the hot colour. A descendant may paint them anew.
void TBaseVirtualTree::MakeButtonImages() {
  const Integer h = DefaultNodeHeight();
  const TColor back = BackColor();
  for (int i = 0; i < 4; ++i) {
    // Places in the array: 0 collapsed, 1 expanded, 2 and 3 the same when hot. PaintTreePart
    // computes its index by this order.
    const bool expanded = i == 1 || i == 3;
    const bool hot = i >= 2;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(fIndent, h);
    TCanvas* c = bitmap->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(back);
    c->FillRect(TRect(0, 0, fIndent, h));
    // An odd size gives the box a middle pixel for the sign. Lines stop one pixel before their end
    // point, so the stroke from 2 to 7 covers pixels 2 to 6, centred on 4.
    const Integer size = 9;
    const Integer x0 = (fIndent - size) / 2, y0 = (h - size) / 2;
    const TRect box(x0, y0, x0 + size, y0 + size);
    c->Brush()->SetColor(Colors()->TreeLineColor());
    c->FrameRect(box);
    const TColor sign = hot ? Colors()->HotColor() : TextColor();
    c->Pen()->SetColor(sign);
    c->MoveTo(box.Left + 2, y0 + size / 2);
    c->LineTo(box.Right - 2, y0 + size / 2);
    if (!expanded) {
      c->MoveTo(x0 + size / 2, box.Top + 2);
      c->LineTo(x0 + size / 2, box.Bottom - 2);
    }
    fButtons[i] = std::move(bitmap);
  }
  // The descendant's hook runs before the transparent colour is picked, so it is taken from the
  // final picture. Its upper left pixel has to be background.
  PrepareBitmaps(fButtons[0].get(), fButtons[1].get(), fButtons[2].get(), fButtons[3].get());
  // Whatever is left of the background shows the row under it.
  for (auto& b : fButtons) {
    if (b->Width() > 0 && b->Height() > 0) {
      b->SetTransparentColor(b->Canvas()->Pixels(0, 0));
      b->SetTransparent(true);
    }
  }
  fButtonsReady = true;
}

void TBaseVirtualTree::PaintHeader(TCanvas* c) {
  const Integer header = HeaderHeight();
  TVirtualTreeColumns* columns = fHeader->Columns();
  TCustomStyleServices* style = StyleServices();
  Integer x = -fOffsetX;
  const TRect clientRect = ClientRect();
  for (Integer i = 0; i < columns->Count(); ++i) {
    TVirtualTreeColumn* col = columns->Items(i);
    if (!col->Visible()) continue;
    TRect cell(x, 0, x + col->Width(), header);
    x += col->Width();
    // Columns scrolled out on either side are skipped, but `x` has moved on already, so the next
    // ones keep their places.
    if (cell.Right <= 0 || cell.Left >= clientRect.Right) continue;
    const TThemedElementDetails details = style->GetElementDetails(thHeaderItemNormal);
    HDC dc = c->Handle();
    // The style draws on the device context behind the canvas's back: the saved state is put back,
    // and Refresh makes the canvas select its own pen, brush and font again.
    const Integer saved = SaveDC(dc);
    style->DrawElement(dc, details, cell, &clientRect);
    RestoreDC(dc, saved);
    c->Refresh();
    TColor text = clBtnText;
    TColor styled;
    if (style->GetElementColor(details, ecTextColor, styled) && styled != clNone) text = styled;
    TRect textRect(cell.Left + kVTCellMargin, cell.Top, cell.Right - kVTCellMargin, cell.Bottom);
    String caption = col->Text();
    c->Font()->Assign(Font());
    c->Font()->SetColor(text);
    c->Brush()->SetStyle(bsClear);
    TTextFormat format{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
    format.Include(col->Alignment() == rtl::taRightJustify ? tfRight
                   : col->Alignment() == rtl::taCenter     ? tfCenter
                                                           : tfLeft);
    c->TextRect(textRect, caption, format);
  }
  if (x < clientRect.Right) {
    const TThemedElementDetails details = style->GetElementDetails(thHeaderItemNormal);
    // Fills the header to the right of the last column. The start is kept from going negative when
    // the columns are scrolled out.
    TRect rest(std::max<Integer>(x, 0), 0, clientRect.Right, header);
    HDC dc = c->Handle();
    const Integer saved = SaveDC(dc);
    style->DrawElement(dc, details, rest, &clientRect);
    RestoreDC(dc, saved);
    c->Refresh();
  }
}

void TBaseVirtualTree::Paint() {
  // The end of the update repaints the window, so drawing a half-changed tree is skipped.
  if (fUpdateCount > 0) return;
  if (!fButtonsReady) MakeButtonImages();
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(BackColor());
  c->FillRect(client);
  const Integer header = HeaderHeight();
  if (header > 0) PaintHeader(c);
  const Integer rowHeight = std::max(1, DefaultNodeHeight());
  const TRect clip = c->ClipRect();
  // Just the rows inside the area to be repainted: with a header of 20 and rows of 18, an area
  // starting at 60 begins 2 rows below the top row. The last row may be partly visible.
  const Integer firstRow = fTopRow + std::max(0, (clip.Top - header) / rowHeight);
  const Integer lastRow = std::min(Integer(VisibleCount()) - 1, fTopRow + (clip.Bottom - header) / rowHeight);
  // The first row is looked up from the root once; the others follow by GetNextVisible. The work
  // depends on the rows drawn and not on the size of the tree. The lookup also initialises the
  // nodes, so OnInitNode can run during painting.
  PVirtualNode node = firstRow <= lastRow ? NodeAtRow(firstRow) : nullptr;
  const Integer width = fHeader->Columns()->Count() > 0 ? fHeader->Columns()->TotalWidth() : client.Width();
  for (Integer r = firstRow; node && r <= lastRow; ++r) {
    const Integer top = header + (r - fTopRow) * rowHeight;
    const TRect row(-fOffsetX, top, -fOffsetX + std::max(width, client.Width()), top + rowHeight);
    // Rows are clipped below the header.
    if (row.Bottom > header) PaintRow(c, node, row);
    ++fPaintedRows;
    node = GetNextVisible(node);
  }
}

void TBaseVirtualTree::PaintRow(TCanvas* c, PVirtualNode node, const TRect& row) {
  TCustomVirtualTreeOptions* options = TreeOptions();
  const TVTPaintOptions paint = options->PaintOptions();
  const bool focused = Focused();
  // With toHideSelection the selection shows while the tree has the focus; without that option it
  // stays, in the unfocused colours.
  const bool showSelection = !paint.Contains(toHideSelection) || focused;
  const bool selected = showSelection && Selected(node);
  // Just a drop onto the node colours it; above and below are shown by the bar at the end of this
  // method.
  const bool dropTarget = fDragging && node == fDropTarget && fDropMode == dmOnNode;
  TVTColors* colors = Colors();
  TVirtualTreeColumns* columns = fHeader->Columns();
  const TColumnIndex main = MainColumnIndex();
  // A tree without columns still makes one pass, with the whole row as its cell and NoColumn
  // passed to the hooks.
  const Integer columnCount = std::max<Integer>(1, columns->Count());
  const Integer header = HeaderHeight();
  const TColor back = BackColor();
  const TColor text = Enabled() ? TextColor() : colors->DisabledColor();
  const TColor selectionBack = dropTarget ? colors->DropTargetColor()
                               : focused  ? colors->FocusedSelectionColor()
                                          : colors->UnfocusedSelectionColor();
  const TColor selectionText = focused || dropTarget ? colors->SelectionTextColor() : colors->UnfocusedColor();
  const bool fullRow = options->SelectionOptions().Contains(toFullRowSelect);
  for (TColumnIndex col = 0; col < columnCount; ++col) {
    TRect cell = row;
    const bool hasColumns = columns->Count() > 0;
    if (hasColumns) {
      TVirtualTreeColumn* column = columns->Items(col);
      if (!column->Visible()) continue;
      cell.Left = column->Left() - fOffsetX;
      cell.Right = cell.Left + column->Width();
    }
    if (cell.Right <= 0 || cell.Left >= ClientWidth()) continue;
    const bool isMain = !hasColumns || col == main;
    const TColumnIndex eventColumn = hasColumns ? col : NoColumn;
    const Integer saved = SaveDC(c->Handle());
    // Keeps long text and images inside their cell and a partly scrolled row out of the header.
    // The canvas must refresh after such a direct change, and the matching RestoreDC lifts the
    // clip for the next cell.
    IntersectClipRect(c->Handle(), std::max(cell.Left, 0), std::max(cell.Top, header), cell.Right, cell.Bottom);
    c->Refresh();
    Integer contentLeft = cell.Left + 2;
    if (isMain) {
      PaintTreePart(c, node, row, cell.Left);
      contentLeft = cell.Left + TreePartWidth(node);
      // Images of the node.
      if (fStateImages) {
        bool ghosted = false;
        Integer index = -1;
        DoGetImageIndex(node, ikState, eventColumn, ghosted, index);
        // contentLeft lies behind both images, so the state image is found by going back over
        // them. With an indent of 18 and two lists 16 wide, content starts at 54, the state image
        // at 18 and the normal one at 36.
        const Integer x = contentLeft - (fImages ? fImages->Width() + 2 : 0) - fStateImages->Width() - 2;
        if (index >= 0 && index < fStateImages->Count())
          fStateImages->Draw(c, x, row.Top + (row.Height() - fStateImages->Height()) / 2, index, Enabled());
      }
      if (fImages) {
        bool ghosted = false;
        Integer index = -1;
        DoGetImageIndex(node, Selected(node) ? ikSelected : ikNormal, eventColumn, ghosted, index);
        // An owner that gives no picture for the selected state is asked again for the normal one,
        // so it need not handle both.
        if (index < 0 && Selected(node)) DoGetImageIndex(node, ikNormal, eventColumn, ghosted, index);
        const Integer x = contentLeft - fImages->Width() - 2;
        if (index >= 0 && index < fImages->Count())
          fImages->Draw(c, x, row.Top + (row.Height() - fImages->Height()) / 2, index, Enabled() && !ghosted);
      }
    }
    // The selection: the whole cell in a full-row selection, else the text.
    const bool markCell = (selected || dropTarget) && (fullRow || isMain);
    const bool focusRect = node == fFocusedNode && focused && !paint.Contains(toHideFocusRect) && isMain;
    // Must come before the measuring below: CellContentWidth uses the canvas font as it stands.
    c->Font()->Assign(Font());
    TRect mark(contentLeft, cell.Top, cell.Right, cell.Bottom);
    // The content is measured only for a box around it.
    if (!fullRow && (markCell || focusRect))
      mark.Right = std::min(cell.Right, contentLeft + CellContentWidth(c, node, eventColumn) + 2 * kVTCellMargin);
    // In the other columns of a full-row selection the mark begins at the cell's edge, so the
    // colour runs on from column to column. In the main column it begins after the lines and
    // images.
    if (fullRow && !isMain) mark.Left = cell.Left;
    if (markCell) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(selectionBack);
      c->FillRect(mark);
    }
    c->Font()->SetColor(markCell ? selectionText : text);
    // Text is drawn with a clear brush so that it does not paint over the selection colour just
    // filled in.
    c->Brush()->SetStyle(bsClear);
    PaintCellContent(c, node, eventColumn, TRect(contentLeft + kVTCellMargin, cell.Top, cell.Right - kVTCellMargin, cell.Bottom),
                     markCell);
    if (focusRect) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(markCell ? selectionBack : back);
      c->Font()->SetColor(markCell ? selectionText : text);
      c->DrawFocusRect(mark);
    }
    if (paint.Contains(toShowVertGridLines) && hasColumns) {
      c->Pen()->SetColor(colors->GridLineColor());
      c->MoveTo(cell.Right - 1, cell.Top);
      c->LineTo(cell.Right - 1, cell.Bottom);
    }
    RestoreDC(c->Handle(), saved);
    c->Refresh();
  }
  if (paint.Contains(toShowHorzGridLines)) {
    c->Pen()->SetColor(colors->GridLineColor());
    c->MoveTo(row.Left, row.Bottom - 1);
    c->LineTo(row.Right, row.Bottom - 1);
  }
  // The drop mark above or below the target.
  if (fDragging && node == fDropTarget && (fDropMode == dmAbove || fDropMode == dmBelow) &&
      paint.Contains(toShowDropmark)) {
    // The bar is 2 pixels thick and stays inside the target row, so it vanishes with a repaint of
    // that row alone.
    const Integer y = fDropMode == dmAbove ? row.Top : row.Bottom - 2;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors->DropMarkColor());
    c->FillRect(TRect(std::max(row.Left, 0), y, row.Right, y + 2));
  }
}

// Lines and the button of a node in its main cell that starts at `left`.
void TBaseVirtualTree::PaintTreePart(TCanvas* c, PVirtualNode node, const TRect& row, Integer left) {
  const TVTPaintOptions paint = TreeOptions()->PaintOptions();
  const bool showRoot = paint.Contains(toShowRoot);
  const Cardinal level = GetNodeLevel(node);
  const bool buttonColumn = showRoot || level > 0;
  const Integer x = left + ButtonLeft(node);
  const Integer midY = (row.Top + row.Bottom) / 2;
  if (paint.Contains(toShowTreeLines)) {
    const TColor lines = Colors()->TreeLineColor();
    auto dotsV = [&](Integer lx, Integer y1, Integer y2) {
      // Dots sit where x + y is even: for x = 9 and y1 = 20 the first is at 21. Since that rule
      // does not depend on the row's start, lines of neighbouring rows and the horizontal ones
      // join without gaps or doubled dots.
      for (Integer y = y1 + ((y1 + lx) & 1); y < y2; y += 2) c->SetPixels(lx, y, lines);
    };
    auto dotsH = [&](Integer x1, Integer x2, Integer y) {
      for (Integer lx = x1 + ((x1 + y) & 1); lx < x2; lx += 2) c->SetPixels(lx, y, lines);
    };
    if (buttonColumn) {
      const Integer lx = x + fIndent / 2;
      const bool first = !node->PrevSibling() && node->Parent == fRoot.get();
      // The very first node has nothing above it, so its line starts in the middle; the last
      // sibling's ends there, one pixel further so that the corner is included.
      dotsV(lx, first ? midY : row.Top, node->NextSibling() ? row.Bottom : midY + 1);
      dotsH(lx, x + fIndent, midY);
    }
    for (PVirtualNode p = node->Parent; p && p != fRoot.get(); p = p->Parent) {
      if (!showRoot && p->Parent == fRoot.get()) break;
      // An ancestor with siblings still to come has its line pass through this row; one that was
      // the last of its level leaves its column empty.
      if (p->NextSibling()) dotsV(left + ButtonLeft(p) + fIndent / 2, row.Top, row.Bottom);
    }
  }
  // Reads the state instead of calling HasChildren: Paint gets its nodes already initialised, so
  // no event has to run here.
  if (paint.Contains(toShowButtons) && buttonColumn && node->States.Contains(vsHasChildren)) {
    const bool hot = node == fHotNode && fHotButton && paint.Contains(toHotTrack);
    TBitmap* image = fButtons[(Expanded(node) ? 1 : 0) + (hot ? 2 : 0)].get();
    if (image) c->Draw(x, row.Top + (row.Height() - image->Height()) / 2, image);
  }
}

void TBaseVirtualTree::RegisterMessages() {
  RegisterMessageHandlers<TBaseVirtualTree, TCustomControl>()
      .Handler(WM_GETDLGCODE, &TBaseVirtualTree::WMGetDlgCode)
      .Handler(WM_HSCROLL, &TBaseVirtualTree::WMHScroll)
      .Handler(WM_VSCROLL, &TBaseVirtualTree::WMVScroll)
      .Handler(WM_SIZE, &TBaseVirtualTree::WMSize)
      .Handler(WM_CANCELMODE, &TBaseVirtualTree::WMCancelMode)
      .Handler(CM_MOUSEWHEEL, &TBaseVirtualTree::CMMouseWheel)
      .Handler(CM_FONTCHANGED, &TBaseVirtualTree::CMFontChanged)
      .Handler(CM_MOUSELEAVE, &TBaseVirtualTree::CMMouseLeave);
}

// =============================================================================
// [SECTION] TCustomVirtualStringTree

TCustomVirtualTreeOptions* TCustomVirtualStringTree::CreateOptions() { return new TStringTreeOptions(this); }

void TCustomVirtualStringTree::DoGetText(PVirtualNode node, TColumnIndex column, TVSTTextType textType,
                                         String& text) {
  if (OnGetText) OnGetText(this, node, column, textType, text);
}

String TCustomVirtualStringTree::Text(PVirtualNode node, TColumnIndex column) {
  String text;
  if (!node || node == RootNode()) return text;
  // The owner may set up the node's data in OnInitNode, so that has to run before OnGetText reads
  // it. Text is asked for on each call and not stored, which also means once for measuring and
  // once for drawing a marked cell.
  InitNode(node);
  DoGetText(node, column, ttNormal, text);
  return text;
}

void TCustomVirtualStringTree::PaintCellContent(TCanvas* c, PVirtualNode node, TColumnIndex column, const TRect& rect,
                                                bool) {
  String text = Text(node, column);
  if (text.empty()) return;
  rtl::TAlignment align = rtl::taLeftJustify;
  // NoColumn and indexes out of range keep the left alignment, so a tree without columns needs no
  // case of its own.
  if (column >= 0 && column < Header()->Columns()->Count()) align = Header()->Columns()->Items(column)->Alignment();
  TTextFormat format{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
  format.Include(align == rtl::taRightJustify ? tfRight : align == rtl::taCenter ? tfCenter : tfLeft);
  // A copy, as the rectangle comes in as const and TextRect is given one it may change.
  TRect r = rect;
  c->TextRect(r, text, format);
}

Integer TCustomVirtualStringTree::CellContentWidth(TCanvas* c, PVirtualNode node, TColumnIndex column) {
  return c->TextWidth(Text(node, column));
}

namespace {

// A set property of an options class, by its reader and writer.
template <class C, class S>
auto VtOptionSet(S (C::*get)() const, void (C::*set)(S)) {
  // A set travels as its bits in an integer. Writing goes through the ordinary setter, so a value
  // read from a stream has the same effects on the tree as one set in code.
  return std::pair{[get](C* o) { return rtl::Int64((o->*get)().Bits()); },
                   [set](C* o, rtl::Int64 v) { (o->*set)(S::FromBits(rtl::UInt64(v))); }};
}

}  // namespace

void InitializeVclVirtualTrees() {
  TBaseVirtualTree::RegisterMessages();
  RegisterClass(TVirtualStringTree::StaticClass());
  // The option sets by name, so that a component stream keeps them.
  static const rtl::TTypeInfo paint = rtl::MakeEnumTypeInfo(
      u"TVTPaintOption", {u"toShowButtons", u"toShowRoot", u"toShowTreeLines", u"toShowHorzGridLines",
                          u"toShowVertGridLines", u"toHideFocusRect", u"toHideSelection", u"toHotTrack",
                          u"toShowDropmark"});
  static const rtl::TTypeInfo selection = rtl::MakeEnumTypeInfo(
      u"TVTSelectionOption", {u"toFullRowSelect", u"toMultiSelect", u"toRightClickSelect", u"toExtendedFocus"});
  static const rtl::TTypeInfo misc = rtl::MakeEnumTypeInfo(
      u"TVTMiscOption", {u"toReadOnly", u"toToggleOnDblClick", u"toAcceptOLEDrop", u"toFullRepaintOnResize"});
  static const rtl::TTypeInfo autoOption =
      rtl::MakeEnumTypeInfo(u"TVTAutoOption", {u"toAutoScroll", u"toAutoDeleteMovedNodes", u"toAutoExpand"});
  static const rtl::TTypeInfo stringOption = rtl::MakeEnumTypeInfo(
      u"TVTStringOption", {u"toSaveCaptions", u"toShowStaticText", u"toAutoAcceptEditChange"});
  // The set types keep pointers to the element types, and the registration below is given pointers
  // to the set types. Being static, they outlive this function; locals would leave those pointers
  // dangling.
  static const rtl::TTypeInfo paintSet = rtl::MakeSetTypeInfo(u"TVTPaintOptions", &paint);
  static const rtl::TTypeInfo selectionSet = rtl::MakeSetTypeInfo(u"TVTSelectionOptions", &selection);
  static const rtl::TTypeInfo miscSet = rtl::MakeSetTypeInfo(u"TVTMiscOptions", &misc);
  static const rtl::TTypeInfo autoSet = rtl::MakeSetTypeInfo(u"TVTAutoOptions", &autoOption);
  static const rtl::TTypeInfo stringSet = rtl::MakeSetTypeInfo(u"TVTStringOptions", &stringOption);
  using O = TCustomVirtualTreeOptions;
  const auto [getPaint, setPaint] = VtOptionSet(&O::PaintOptions, &O::SetPaintOptions);
  const auto [getSelection, setSelection] = VtOptionSet(&O::SelectionOptions, &O::SetSelectionOptions);
  const auto [getMisc, setMisc] = VtOptionSet(&O::MiscOptions, &O::SetMiscOptions);
  const auto [getAuto, setAuto] = VtOptionSet(&O::AutoOptions, &O::SetAutoOptions);
  const auto [getString, setString] =
      VtOptionSet(&TStringTreeOptions::StringOptions, &TStringTreeOptions::SetStringOptions);
  rtl::RegisterPublishedClass<O, TPersistent>()
      .Property(u"AutoOptions", getAuto, setAuto, &autoSet)
      .Default(rtl::Int64(O::DefaultAutoOptions.Bits()))
      .Property(u"MiscOptions", getMisc, setMisc, &miscSet)
      .Default(rtl::Int64(O::DefaultMiscOptions.Bits()))
      .Property(u"PaintOptions", getPaint, setPaint, &paintSet)
      .Default(rtl::Int64(O::DefaultPaintOptions.Bits()))
      .Property(u"SelectionOptions", getSelection, setSelection, &selectionSet)
      .Default(rtl::Int64(0));
  rtl::RegisterPublishedClass<TStringTreeOptions, O>()
      .Property(u"StringOptions", getString, setString, &stringSet)
      .Default(rtl::Int64(TStringTreeOptions::DefaultStringOptions.Bits()));
}

void FinalizeVclVirtualTrees() {
  UnRegisterClass(TVirtualStringTree::StaticClass());
  // The derived options class goes before its base, the reverse of the order in which they were
  // registered.
  rtl::UnregisterPublishedClass(typeid(TStringTreeOptions));
  rtl::UnregisterPublishedClass(typeid(TCustomVirtualTreeOptions));
  UnregisterMessageHandlers(typeid(TBaseVirtualTree));
}

}  // namespace vcl
