// The tree view, its nodes and their painting.
//
// Index of this file (each section opens with "// [SECTION]"):
//   TTreeNode
//   TTreeNodes
//   TCustomTreeView
//   TCustomTreeView: events
//   TCustomTreeView: input
//   TCustomTreeView: painting
#include "platform/vcl/VclTreeView.h"

#include <algorithm>

#include "platform/classes/ClassesMessages.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/vcl/VclCaptionEdit.h"
#include "platform/vcl/VclDragDrop.h"

namespace vcl {

namespace {

constexpr char16_t STreeIndexError[] = u"List index out of bounds (%d)";
// Identifies the timer behind the slow second click that edits a caption: MouseUp starts it,
// WMTimer stops it when it fires and DblClick stops it early.
constexpr NativeUInt kTreeEditTimer = 1;
constexpr Integer kTreeScrollLine = 8;

[[noreturn]] void TreeIndexError(Integer index) {
  throw rtl::EListError(rtl::Format(String(STreeIndexError), {index}));
}

}  // namespace

// =============================================================================
// [SECTION] TTreeNode

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : fOwner(owner), fParent(parent) {}

TTreeNode::~TTreeNode() = default;

TCustomTreeView* TTreeNode::TreeView() const { return fOwner->Owner(); }

// A shown node has its width entered in the view's width table, so the old entry is taken out
// before the text changes and the new one is measured afterwards. Without the first step the old
// width would stay counted and could keep the scroll range too wide. A node inside a collapsed
// branch has no entry, and nothing is measured for it.
void TTreeNode::SetText(StringView value) {
  if (fText == value) return;
  TCustomTreeView* view = TreeView();
  const bool counted = view->fCountsValid && IsVisible();
  if (counted) view->UncountWidth(this);
  fText = String(value);
  if (counted) view->CountWidth(this);
  view->Invalidate();
  view->UpdateScrollBars();
}

void TTreeNode::SetStateIndex(Integer value) {
  if (fStateIndex == value) return;
  fStateIndex = value;
  TreeView()->Invalidate();
}

bool TTreeNode::EditText() { return TreeView()->StartEdit(this); }

// Does nothing unless this very node is being edited. Finish takes "accept", the opposite of
// cancel, hence the negation.
void TTreeNode::EndEdit(bool cancel) {
  TCustomTreeView* view = TreeView();
  if (view->fEditNode == this && view->fEdit) view->fEdit->Finish(!cancel);
}

void TTreeNode::SetImageIndex(Integer value) {
  if (fImageIndex == value) return;
  fImageIndex = value;
  TreeView()->Invalidate();
}

void TTreeNode::SetSelectedIndex(Integer value) {
  if (fSelectedIndex == value) return;
  fSelectedIndex = value;
  TreeView()->Invalidate();
}

// Lets a node without children offer a button, so an OnExpanding handler can add them when the
// user first opens it. Expand clears the flag again if none arrive.
void TTreeNode::SetHasChildren(bool value) {
  if (fHasChildren == value) return;
  fHasChildren = value;
  TreeView()->Invalidate();
}

TTreeNode* TTreeNode::Item(Integer index) const {
  if (index < 0 || index >= Count()) TreeIndexError(index);
  return fChildren[size_t(index)].get();
}

// The stored number is only a hint: it counts when the sibling at that position really is this
// node. Otherwise the parent renumbers its stale children and the test runs once more. This way
// inserts and deletes need not touch the siblings after them. The hidden root, which has no
// parent, gives -1.
Integer TTreeNode::Index() const {
  if (!fParent) return -1;
  const auto& siblings = fParent->fChildren;
  const auto here = [&] { return size_t(fIndex) < siblings.size() && siblings[size_t(fIndex)].get() == this; };
  if (here()) return fIndex;
  fParent->RenumberChildren();
  return here() ? fIndex : -1;
}

// Children before fRenumberFrom have correct numbers, so the work starts there. With five numbered
// children, an insert at 2 sets fRenumberFrom to 3, and the next pass rewrites positions 3 to 5.
void TTreeNode::RenumberChildren() {
  for (size_t i = size_t(fRenumberFrom); i < fChildren.size(); ++i) fChildren[i]->fIndex = Integer(i);
  fRenumberFrom = Integer(fChildren.size());
}

// Counting starts at -1 because the hidden root is an ancestor too: a top node has one ancestor
// and gets 0, its child gets 1, and the root itself stays at -1.
Integer TTreeNode::Level() const {
  Integer level = -1;
  for (const TTreeNode* p = fParent; p; p = p->fParent) ++level;
  return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const Integer i = Index();
  return i >= 0 && i + 1 < fParent->Count() ? fParent->fChildren[size_t(i) + 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const Integer i = Index();
  return i > 0 ? fParent->fChildren[size_t(i) - 1].get() : nullptr;
}

// Walks the whole tree in reading order, whether branches are open or not: the first child if
// there is one, else the next sibling of the nearest ancestor-or-self that has one. The climb ends
// at the hidden root, which is never returned.
TTreeNode* TTreeNode::GetNext() const {
  if (!fChildren.empty()) return fChildren.front().get();
  for (const TTreeNode* n = this; n && n->fParent; n = n->fParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The mirror of GetNext: the node before this one is the last, deepest descendant of the previous
// sibling, or the parent when there is no such sibling. A first top node gives null, since its
// parent is the hidden root.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return fParent && fParent->fParent ? fParent : nullptr;
  while (!prev->fChildren.empty()) prev = prev->fChildren.back().get();
  return prev;
}

// True when each ancestor below the hidden root is expanded. The node's own flag does not matter,
// and neither does scrolling: a node far outside the client area is still visible in this sense.
bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = fParent; p && p->fParent; p = p->fParent)
    if (!p->fExpanded) return false;
  return true;
}

// The order of the rows on screen: like GetNext, but it enters a branch only when that is
// expanded. Started at a hidden node it still walks on from there, so callers begin at a shown
// one.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (fExpanded && !fChildren.empty()) return fChildren.front().get();
  for (const TTreeNode* n = this; n && n->fParent; n = n->fParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return fParent && fParent->fParent ? fParent : nullptr;
  while (prev->fExpanded && !prev->fChildren.empty()) prev = prev->fChildren.back().get();
  return prev;
}

// Counts by walking from the first node, so the cost grows with the node's position; avoid calling
// it for each node in a loop.
Integer TTreeNode::AbsoluteIndex() const {
  Integer index = 0;
  for (TTreeNode* n = fOwner->GetFirstNode(); n; n = n->GetNext(), ++index)
    if (n == this) return index;
  return -1;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  for (const TTreeNode* p = fParent; p; p = p->fParent)
    if (p == node) return true;
  return false;
}

void TTreeNode::SetExpanded(bool value) {
  if (value) Expand(false);
  else Collapse(false);
}

// CanExpand raises OnExpanding, which may refuse or may add the children, so the child list is
// looked at only after it returns. With recurse the children are expanded even when this node was
// already open or refused. The loops use indexes and reread the size because handlers can add
// nodes meanwhile.
void TTreeNode::Expand(bool recurse) {
  TCustomTreeView* view = TreeView();
  if (!fExpanded && HasChildren() && view->CanExpand(this)) {
    if (fChildren.empty()) {
      // Nothing came on demand: the button goes.
      fHasChildren = false;
    } else {
      fExpanded = true;
      view->BranchShown(this, true);
      view->Expanded(this);
    }
  }
  if (recurse)
    for (size_t i = 0; i < fChildren.size(); ++i) fChildren[i]->Expand(true);
}

// With recurse the descendants close first, and they stay closed even if this node then refuses.
void TTreeNode::Collapse(bool recurse) {
  TCustomTreeView* view = TreeView();
  if (recurse)
    for (size_t i = 0; i < fChildren.size(); ++i) fChildren[i]->Collapse(true);
  if (!fExpanded || !view->CanCollapse(this)) return;
  fExpanded = false;
  // A selected node inside passes the selection here.
  if (view->fSelected && view->fSelected->HasAsParent(this)) {
    // The selection is set directly, without CanChange, because the old selected node is about to
    // lose its row and a refusal could not be honoured. OnChange is still raised.
    view->fSelected = this;
    view->Change(this);
  }
  view->BranchShown(this, false);
  view->Collapsed(this);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool value) {
  if (value) TreeView()->SetSelected(this);
  else if (Selected()) TreeView()->SetSelected(nullptr);
}

bool TTreeNode::Focused() const { return Selected() && TreeView()->Focused(); }

// Opens the ancestors from the nearest outwards, so the inner ones add no rows to the counts until
// the outermost opens. A handler can refuse, in which case the node has no row and nothing
// scrolls. Otherwise the view moves as little as needed: with 10 rows in view from row 0, row 12
// makes row 3 the top one.
void TTreeNode::MakeVisible() {
  for (TTreeNode* p = fParent; p && p->fParent; p = p->fParent)
    if (!p->fExpanded) p->Expand(false);
  TCustomTreeView* view = TreeView();
  const Integer row = view->RowOf(this);
  if (row < 0) return;
  const Integer rows = std::max(1, view->VisibleRowCount());
  if (row < view->fTopRow) view->SetTopRow(row);
  else if (row >= view->fTopRow + rows) view->SetTopRow(row - rows + 1);
  // The text's start comes into view across too.
  const Integer left = view->TextLeft(this);
  if (left < view->fScrollX || left >= view->fScrollX + view->ClientWidth())
    view->SetHorzScrollPos(view->ButtonLeft(this));
}

// Client coordinates, with the scroll position already taken off, so the result can lie outside
// the client area for a row scrolled away. A node in a collapsed branch gives an empty rectangle.
// The text part is 4 pixels wider than the text, as in DrawNode.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  TCustomTreeView* view = TreeView();
  const Integer row = view->RowOf(this);
  if (row < 0) return TRect();
  TRect r = view->RowRect(row);
  if (textOnly) {
    r.Left = view->TextLeft(this) - view->fScrollX;
    r.Right = r.Left + view->TextWidth(fText) + 4;
  }
  return r;
}

void TTreeNode::Delete() { fOwner->Delete(this); }

void TTreeNode::DeleteChildren() {
  while (!fChildren.empty()) fOwner->Delete(fChildren.back().get());
}

// =============================================================================
// [SECTION] TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : fOwner(owner), fRoot(std::make_unique<TTreeNode>(this, nullptr)) {
  // The root is never shown: it only holds the top nodes as children. Having no parent is what
  // marks it, and the walks and level tests stop where fParent is null.
  fRoot->fExpanded = true;
}

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::GetFirstNode() const { return fRoot->GetFirstChild(); }

// Steps through the nodes from the start for each call, so a loop over all indexes takes quadratic
// time; following GetNext is the cheaper way through the tree.
TTreeNode* TTreeNodes::Item(Integer index) const {
  if (index < 0 || index >= fCount) TreeIndexError(index);
  TTreeNode* n = GetFirstNode();
  for (Integer i = 0; i < index && n; ++i) n = n->GetNext();
  return n;
}

Integer TTreeNodes::RootCount() const { return fRoot->Count(); }

TTreeNode* TTreeNodes::Root(Integer index) const { return fRoot->Item(index); }

// All the adding methods end here. A null parent means the top level. The index must lie between 0
// and the parent's child count, which is not checked here. The parent's list owns the node; the
// returned pointer is valid until the node is deleted.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, Integer index, StringView text) {
  if (!parent) parent = fRoot.get();
  auto node = std::make_unique<TTreeNode>(this, parent);
  node->fText = String(text);
  TTreeNode* result = node.get();
  parent->fChildren.insert(parent->fChildren.begin() + index, std::move(node));
  // The siblings before it keep their numbers, those after it are stale.
  result->fIndex = index;
  // An append to five numbered children (index 5, mark 5) moves the mark to 6, so nothing becomes
  // stale and building a list in order needs no renumbering. A mark already below the index stays,
  // as earlier children are still stale.
  if (parent->fRenumberFrom >= index) parent->fRenumberFrom = index + 1;
  ++fCount;
  fOwner->NodeInserted(result);
  return result;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, StringView text) {
  TTreeNode* parent = sibling ? sibling->fParent : fRoot.get();
  return InsertAt(parent, parent->Count(), text);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, StringView text, void* data) {
  TTreeNode* node = Add(sibling, text);
  // The data arrives after the insertion has been worked into the rows, so code that runs during
  // the insertion still finds the node without it.
  node->fData = data;
  return node;
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, StringView text) {
  return InsertAt(sibling ? sibling->fParent : fRoot.get(), 0, text);
}

// The new node takes the sibling's place and pushes it down by one. Without a sibling it goes to
// the end of the top level.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, StringView text) {
  if (!sibling) return Add(nullptr, text);
  return InsertAt(sibling->fParent, sibling->Index(), text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, StringView text) {
  return InsertAt(parent, parent ? parent->Count() : fRoot->Count(), text);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, StringView text, void* data) {
  TTreeNode* node = AddChild(parent, text);
  node->fData = data;
  return node;
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, StringView text) { return InsertAt(parent, 0, text); }

// Removes the branch from the bottom up. OnDeletion runs while the node is still linked, so a
// handler can read its parent, text and data. Null, the hidden root and a node already being
// deleted are ignored.
void TTreeNodes::Delete(TTreeNode* node) {
  if (!node || node == fRoot.get() || node->fDeleting) return;
  node->fDeleting = true;
  // The children go first, each told to OnDeletion.
  while (!node->fChildren.empty()) Delete(node->fChildren.back().get());
  fOwner->Delete(node);
  // An open edit is cancelled and the selection dropped before the node is destroyed, as both hold
  // plain pointers to it. The selection is cleared without OnChange.
  if (fOwner->fEditNode == node) node->EndEdit(true);
  if (fOwner->fSelected == node) fOwner->fSelected = nullptr;
  // The rows and widths must be taken out while the node is still in the tree, because whether it
  // shows is read from its ancestors. The erase below destroys the node, so its index is fetched
  // first.
  fOwner->NodeRemoving(node);
  TTreeNode* parent = node->fParent;
  const Integer index = node->Index();
  --fCount;
  parent->fChildren.erase(parent->fChildren.begin() + index);
  parent->fRenumberFrom = std::min(parent->fRenumberFrom, index);
  if (fUpdateCount == 0) fOwner->RowsChanged();
}

// Deletes from the back, so no remaining sibling ever has to move, and inside an update, so rows
// and scroll bars are worked out once at the end.
void TTreeNodes::Clear() {
  BeginUpdate();
  while (fRoot->Count() > 0) Delete(fRoot->fChildren.back().get());
  EndUpdate();
}

void TTreeNodes::BeginUpdate() { ++fUpdateCount; }

// Updates nest, and the outermost end refreshes the view. An end without a matching begin is
// ignored, so the count cannot go below zero.
void TTreeNodes::EndUpdate() {
  if (fUpdateCount > 0 && --fUpdateCount == 0) fOwner->NodesChanged();
}

// =============================================================================
// [SECTION] TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TCustomControl(owner), fNodes(std::make_unique<TTreeNodes>(this)) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  fParentColor = false;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  fControlStyle.Include(csDoubleClicks);
}

TCustomTreeView::~TCustomTreeView() {
  // The edit is let go and fEditNode cleared before the nodes go: EditDone compares its node with
  // fEditNode and so writes nothing for a late answer. The image lists are released through their
  // setters to end the free notifications.
  if (fEdit) fEdit->Abandon();
  fEditNode = nullptr;
  SetImages(nullptr);
  SetStateImages(nullptr);
  fSelected = nullptr;
  // The nodes go without events.
  OnDeletion = {};
  fNodes.reset();
}

// Drops both caches: fVisible, the list of shown nodes in row order, and the counts (fRowCount
// with the width table fWidths). Each is rebuilt when next asked for. During an update it stops
// there, and EndUpdate calls it again to refresh the window.
void TCustomTreeView::NodesChanged() {
  fVisibleValid = false;
  fCountsValid = false;
  if (!fNodes || fNodes->fUpdateCount > 0) return;
  RowsChanged();
}

void TCustomTreeView::RowsChanged() {
  // Setting the same top row again clamps it to the present row count. With 10 rows in view and
  // the top at 90, a drop from 100 rows to 50 moves the top to 40.
  SetTopRow(fTopRow);
  Invalidate();
  UpdateScrollBars();
}

namespace {

// Calls `f` for each node below `node` that shows while `node` shows
// expanded (whatever its own flag says), in the order of the rows.
template <class F>
void ForEachShownBelow(const TTreeNode* node, F&& f) {
  for (Integer i = 0; i < node->Count(); ++i) {
    TTreeNode* child = node->Item(i);
    f(child);
    // GetNextVisible runs on past the end of the child's branch, so the ancestor test ends the
    // walk there.
    for (TTreeNode* n = child->GetNextVisible(); n && n->HasAsParent(child); n = n->GetNextVisible()) f(n);
  }
}

}  // namespace

// While the counts are valid, one new node costs one measurement rather than a full recount. A
// node in a collapsed branch changes no row and no width.
void TCustomTreeView::NodeInserted(TTreeNode* node) {
  if (!fCountsValid || fNodes->fUpdateCount > 0) {
    NodesChanged();
    return;
  }
  if (node->IsVisible()) {
    Shown(node);
    // A node after the last row is listed at once; elsewhere the rows are
    // listed again when next asked for.
    if (fVisibleValid && !node->GetNextVisible()) {
      node->fRow = Integer(fVisible.size());
      fVisible.push_back(node);
    } else {
      fVisibleValid = false;
    }
  }
  RowsChanged();
}

// Called before the node leaves the tree. When counts are stale or an update is open, marking both
// caches invalid is enough. Otherwise the node and any descendants still showing are taken out one
// by one.
void TCustomTreeView::NodeRemoving(TTreeNode* node) {
  if (!fCountsValid || fNodes->fUpdateCount > 0) {
    fVisibleValid = false;
    fCountsValid = false;
    return;
  }
  if (!node->IsVisible()) return;
  // The node with whatever of its branch still shows.
  size_t rows = 1;
  Unshown(node);
  if (node->Expanded())
    ForEachShownBelow(node, [&](TTreeNode* n) {
      Unshown(n);
      ++rows;
    });
  // Removing the last row keeps the list usable, so deleting from the end stays cheap. Anywhere
  // else the list is marked invalid: it holds plain pointers, and the rebuild makes sure the
  // destroyed node is not read through it.
  if (fVisibleValid && rows == 1 && !fVisible.empty() && fVisible.back() == node) {
    fVisible.pop_back();
    fRowsFrom = std::min(fRowsFrom, fVisible.size());
  } else {
    fVisibleValid = false;
  }
}

// Called after the node's expanded flag has changed. The walk ignores that flag, so the same code
// finds the rows to add after an expand and those to remove after a collapse. If the node itself
// is hidden, no row changes.
void TCustomTreeView::BranchShown(TTreeNode* node, bool shown) {
  fVisibleValid = false;
  if (!fCountsValid || fNodes->fUpdateCount > 0) {
    NodesChanged();
    return;
  }
  if (node->IsVisible()) ForEachShownBelow(node, [&](TTreeNode* n) { shown ? Shown(n) : Unshown(n); });
  RowsChanged();
}

void TCustomTreeView::Shown(TTreeNode* node) {
  ++fRowCount;
  CountWidth(node);
}

void TCustomTreeView::Unshown(TTreeNode* node) {
  --fRowCount;
  UncountWidth(node);
}

// Rebuilds the row count and the width table. The valid flag is set before the loop because
// CountWidth returns at once while it is false. A row list that is still good is reused, as after
// a font or indent change, which alters widths but not rows.
void TCustomTreeView::Recount() {
  if (fCountsValid) return;
  fWidths.clear();
  fRowCount = 0;
  fCountsValid = true;
  if (fVisibleValid) {
    for (TTreeNode* n : fVisible) Shown(n);
  } else {
    for (TTreeNode* n = fNodes->GetFirstNode(); n; n = n->GetNextVisible()) Shown(n);
  }
}

Integer TCustomTreeView::RowCount() {
  Recount();
  return fRowCount;
}

// The returned reference is to the view's own list: a later change to the tree can mark it stale
// and a later call can refill it, so do not hold it across events.
const std::vector<TTreeNode*>& TCustomTreeView::VisibleNodes() {
  if (!fVisibleValid) {
    fVisible.clear();
    fVisible.reserve(size_t(fCountsValid ? fRowCount : 0));
    for (TTreeNode* n = fNodes->GetFirstNode(); n; n = n->GetNextVisible()) fVisible.push_back(n);
    fRowsFrom = 0;
    RenumberRows();
    fVisibleValid = true;
  }
  return fVisible;
}

void TCustomTreeView::RenumberRows() {
  for (size_t i = fRowsFrom; i < fVisible.size(); ++i) fVisible[i]->fRow = Integer(i);
  fRowsFrom = fVisible.size();
}

// Works like TTreeNode::Index: the stored row counts only if the list really has the node there,
// and numbers are refreshed once when some may be stale. A node in a collapsed branch gives -1, as
// does null.
Integer TCustomTreeView::RowOf(const TTreeNode* node) {
  const auto& rows = VisibleNodes();
  if (!node) return -1;
  const auto here = [&] { return node->fRow >= 0 && size_t(node->fRow) < rows.size() && rows[size_t(node->fRow)] == node; };
  if (here()) return node->fRow;
  if (fRowsFrom >= rows.size()) return -1;
  RenumberRows();
  return here() ? node->fRow : -1;
}

// Zero means not measured yet; the setters of fonts and image lists reset it. The measuring device
// needs no window, so heights are known before a handle exists. Text 13 pixels high gives 17, and
// images 16 pixels high raise that to 18.
Integer TCustomTreeView::RowHeight() {
  if (fRowHeight == 0) {
    TMeasureDevice device;
    TDeviceContext context(&device);
    TCanvas canvas;
    canvas.SetHandle(&context);
    canvas.SetFont(Font());
    fRowHeight = std::max<Integer>(canvas.TextHeight(u"Wy") + 4, 16);
    canvas.SetHandle(nullptr);
    if (fImages) fRowHeight = std::max(fRowHeight, fImages->Height() + 2);
    if (fStateImages) fRowHeight = std::max(fRowHeight, fStateImages->Height() + 2);
  }
  return fRowHeight;
}

// Counts whole rows only: 100 pixels with rows of 17 give 5. Paint also draws the partly shown
// sixth.
Integer TCustomTreeView::VisibleRowCount() { return std::max(0, ClientHeight() / std::max(1, RowHeight())); }

TRect TCustomTreeView::RowRect(Integer row) {
  const Integer top = (row - fTopRow) * RowHeight();
  return TRect(0, top, ClientWidth(), top + RowHeight());
}

// Content coordinates, before scrolling. With an indent of 20, a level 2 node gives 40 with root
// lines and 20 without; a top node without them gives -20.
Integer TCustomTreeView::ButtonLeft(const TTreeNode* node) const {
  return (node->Level() + (fShowRoot ? 0 : -1)) * fIndent;
}

// Right of the button column; without root lines the top nodes have none
// (it lies left of the client area), so they start at the left edge.
Integer TCustomTreeView::StateLeft(const TTreeNode* node) const { return ButtonLeft(node) + fIndent; }

// The image columns are reserved for each node once the view has the lists, whether or not the
// node has an image, so texts of one level line up.
Integer TCustomTreeView::TextLeft(const TTreeNode* node) const {
  Integer x = StateLeft(node);
  if (fStateImages) x += fStateImages->Width();
  if (fImages) x += fImages->Width() + 2;
  return x;
}

Integer TCustomTreeView::TextWidth(const String& text) {
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  const Integer w = canvas.TextWidth(text);
  canvas.SetHandle(nullptr);
  return w;
}

// The table maps each width to the number of shown rows that have it, in ascending order, so the
// last key is the widest. Widths 80, 120 and 120 give 120; removing one of the wide rows leaves
// 120, removing both gives 80.
Integer TCustomTreeView::ContentWidth() {
  Recount();
  return fWidths.empty() ? 0 : fWidths.rbegin()->first;
}

// Does nothing while the counts are invalid, as Recount will measure the row anyway. The width is
// kept in the node so UncountWidth can find the same entry even after the text or indent has
// changed.
void TCustomTreeView::CountWidth(TTreeNode* node) {
  if (!fCountsValid) return;
  node->fWidth = TextLeft(node) + TextWidth(node->Text()) + 6;
  ++fWidths[node->fWidth];
}

void TCustomTreeView::UncountWidth(TTreeNode* node) {
  if (!fCountsValid || node->fWidth < 0) return;
  const auto it = fWidths.find(node->fWidth);
  if (it != fWidths.end() && --it->second == 0) fWidths.erase(it);
  node->fWidth = -1;
}

// Leaves the row list alone: positions and widths have changed, but not which nodes show.
void TCustomTreeView::WidthsChanged() { fCountsValid = false; }

void TCustomTreeView::UpdateScrollBars() {
  // Setting a bar can show or hide it, which resizes the client area and can bring WMSize back
  // here; fUpdatingBars stops that nesting. The catch block clears it again, or an exception would
  // leave the bars frozen for good.
  if (!fHandle || fUpdatingBars || !fNodes || fNodes->fUpdateCount > 0) return;
  fUpdatingBars = true;
  try {
    // Twice: a bar that shows or hides changes the room the other has.
    for (int pass = 0; pass < 2; ++pass) {
      TScrollInfo vert;
      vert.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      // The range is inclusive and the page is taken off by the scroll bar itself: 100 rows with
      // 10 in view give a maximum of 99 and a page of 10, so the thumb ends at 90, the same limit
      // SetTopRow uses.
      vert.nMax = std::max(0, RowCount() - 1);
      vert.nPage = UINT(std::max(1, VisibleRowCount()));
      vert.nPos = fTopRow;
      SetScrollInfo(fHandle, SB_VERT, vert, true);
      const Integer content = ContentWidth();
      fScrollX = std::clamp(fScrollX, 0, std::max(0, content - ClientWidth()));
      TScrollInfo horz;
      horz.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      horz.nMax = std::max(0, content - 1);
      horz.nPage = UINT(std::max(1, ClientWidth()));
      horz.nPos = fScrollX;
      SetScrollInfo(fHandle, SB_HORZ, horz, true);
    }
  } catch (...) {
    fUpdatingBars = false;
    throw;
  }
  fUpdatingBars = false;
}

void TCustomTreeView::SetHorzScrollPos(Integer value) {
  const Integer maxX = std::max(0, ContentWidth() - ClientWidth());
  value = std::clamp(value, 0, maxX);
  if (value == fScrollX) return;
  fScrollX = value;
  if (fHandle) SetScrollPos(fHandle, SB_HORZ, fScrollX, true);
  // The edit box stands at fixed client coordinates and would not move with its node, so scrolling
  // ends the edit and accepts its text.
  if (IsEditing()) fEdit->Finish(true);
  Invalidate();
}

void TCustomTreeView::WMHScroll(TMessage& m) {
  const Integer page = std::max(1, ClientWidth());
  switch (LoWord(m.WParam)) {
    case SB_LINEUP: SetHorzScrollPos(fScrollX - kTreeScrollLine); break;
    case SB_LINEDOWN: SetHorzScrollPos(fScrollX + kTreeScrollLine); break;
    case SB_PAGEUP: SetHorzScrollPos(fScrollX - page); break;
    case SB_PAGEDOWN: SetHorzScrollPos(fScrollX + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The position is read from the bar because the scroll message carries just 16 bits of it,
      // too few for long contents.
      TScrollInfo info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(fHandle, SB_HORZ, info);
      SetHorzScrollPos(info.nTrackPos);
      break;
    }
    case SB_TOP: SetHorzScrollPos(0); break;
    case SB_BOTTOM: SetHorzScrollPos(ContentWidth()); break;
    default: break;
  }
  m.Result = 0;
}

void TCustomTreeView::WMVScroll(TMessage& m) {
  // One row less than fits, so that a row from the old page stays in view for orientation.
  const Integer page = std::max(1, VisibleRowCount() - 1);
  switch (LoWord(m.WParam)) {
    case SB_LINEUP: SetTopRow(fTopRow - 1); break;
    case SB_LINEDOWN: SetTopRow(fTopRow + 1); break;
    case SB_PAGEUP: SetTopRow(fTopRow - page); break;
    case SB_PAGEDOWN: SetTopRow(fTopRow + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      TScrollInfo info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(fHandle, SB_VERT, info);
      SetTopRow(info.nTrackPos);
      break;
    }
    case SB_TOP: SetTopRow(0); break;
    case SB_BOTTOM: SetTopRow(RowCount()); break;
    default: break;
  }
  m.Result = 0;
}

void TCustomTreeView::WMSize(TMessage& m) {
  TWinControl::WMSize(m);
  // A taller window lowers the highest allowed top row, so the old one is clamped again and no
  // empty space opens below the last row.
  SetTopRow(fTopRow);
  UpdateScrollBars();
  Invalidate();
}

void TCustomTreeView::SetTopRow(Integer row) {
  const Integer maxTop = std::max(0, RowCount() - VisibleRowCount());
  row = std::clamp(row, 0, maxTop);
  if (row == fTopRow) return;
  fTopRow = row;
  if (fHandle) SetScrollPos(fHandle, SB_VERT, fTopRow, true);
  if (IsEditing()) fEdit->Finish(true);
  Invalidate();
}

TTreeNode* TCustomTreeView::TopItem() {
  const auto& rows = VisibleNodes();
  return fTopRow < Integer(rows.size()) ? rows[size_t(fTopRow)] : nullptr;
}

// The ancestors have to be open before the node has a row to scroll to. Near the end of the tree
// SetTopRow clamps, and the node then shows further down instead of at the top.
void TCustomTreeView::SetTopItem(TTreeNode* node) {
  if (!node) return;
  node->MakeVisible();
  SetTopRow(RowOf(node));
}

void TCustomTreeView::SetIndent(Integer value) {
  if (fIndent == value || value < 0) return;
  fIndent = value;
  WidthsChanged();
  Invalidate();
  UpdateScrollBars();
}

// Puts the options into the window style at creation; SetTreeStyle keeps it in step afterwards.
// ReadOnly and HideSelection are stored the other way round from their style bits, hence the
// negations.
void TCustomTreeView::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (fShowButtons) params.Style |= TVS_HASBUTTONS;
  if (fShowLines) params.Style |= TVS_HASLINES;
  if (fShowRoot) params.Style |= TVS_LINESATROOT;
  if (!fReadOnly) params.Style |= TVS_EDITLABELS;
  if (!fHideSelection) params.Style |= TVS_SHOWSELALWAYS;
  if (fRowSelect) params.Style |= TVS_FULLROWSELECT;
}

void TCustomTreeView::SetTreeStyle(Cardinal bit, bool on) {
  if (fHandle) {
    const NativeInt style = GetWindowLong(fHandle, GWL_STYLE);
    SetWindowLong(fHandle, GWL_STYLE, on ? style | NativeInt(bit) : style & ~NativeInt(bit));
  }
  Invalidate();
}

// The live style decides once a window exists, so lines also follow a TVS_HASLINES bit changed
// straight on the window. Before that the field answers.
bool TCustomTreeView::DrawsLines() {
  return fHandle ? (GetWindowLong(fHandle, GWL_STYLE) & TVS_HASLINES) != 0 : fShowLines;
}

void TCustomTreeView::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  SetTreeStyle(TVS_EDITLABELS, !value);
}

void TCustomTreeView::SetShowButtons(bool value) {
  if (fShowButtons == value) return;
  fShowButtons = value;
  SetTreeStyle(TVS_HASBUTTONS, value);
}

void TCustomTreeView::SetShowLines(bool value) {
  if (fShowLines == value) return;
  fShowLines = value;
  SetTreeStyle(TVS_HASLINES, value);
}

void TCustomTreeView::SetShowRoot(bool value) {
  if (fShowRoot == value) return;
  fShowRoot = value;
  // Every node moves by one indent, so the recorded widths no longer hold.
  WidthsChanged();
  SetTreeStyle(TVS_LINESATROOT, value);
  UpdateScrollBars();
}

void TCustomTreeView::SetHideSelection(bool value) {
  if (fHideSelection == value) return;
  fHideSelection = value;
  SetTreeStyle(TVS_SHOWSELALWAYS, !value);
}

void TCustomTreeView::SetRowSelect(bool value) {
  if (fRowSelect == value) return;
  fRowSelect = value;
  SetTreeStyle(TVS_FULLROWSELECT, value);
}

void TCustomTreeView::SetImages(TCustomImageList* value) {
  if (fImages == value) return;
  // The view does not own the list. The free notification makes Notification clear the pointer if
  // the list is destroyed first. Row height and widths both depend on the image size and are
  // reset; during destruction the window is left alone.
  if (fImages) fImages->RemoveFreeNotification(this);
  fImages = value;
  if (fImages) fImages->FreeNotification(this);
  fRowHeight = 0;
  WidthsChanged();
  if (!ComponentState().Contains(csDestroying)) {
    Invalidate();
    UpdateScrollBars();
  }
}

void TCustomTreeView::SetStateImages(TCustomImageList* value) {
  if (fStateImages == value) return;
  if (fStateImages) fStateImages->RemoveFreeNotification(this);
  fStateImages = value;
  if (fStateImages) fStateImages->FreeNotification(this);
  fRowHeight = 0;
  WidthsChanged();
  if (!ComponentState().Contains(csDestroying)) {
    Invalidate();
    UpdateScrollBars();
  }
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == fImages) {
    fImages = nullptr;
    fRowHeight = 0;
    WidthsChanged();
  }
  // A separate test, not an else: one list may serve as both the images and the state images, and
  // then both pointers must be cleared.
  if (operation == opRemove && component == fStateImages) {
    fStateImages = nullptr;
    fRowHeight = 0;
    WidthsChanged();
  }
}

void TCustomTreeView::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  fRowHeight = 0;
  WidthsChanged();
  Invalidate();
  UpdateScrollBars();
}

// The update keeps each expanded node from recounting and scrolling; EndUpdate does both once for
// the whole tree.
void TCustomTreeView::FullExpand() {
  fNodes->BeginUpdate();
  for (Integer i = 0; i < fNodes->RootCount(); ++i) fNodes->Root(i)->Expand(true);
  fNodes->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  fNodes->BeginUpdate();
  for (Integer i = 0; i < fNodes->RootCount(); ++i) fNodes->Root(i)->Collapse(true);
  fNodes->EndUpdate();
}

// Any point across a row's width hits its node, not just the text. With top row 10 and rows of 17
// pixels, y = 40 gives row 12. Below the last row and outside the client width the result is null.
TTreeNode* TCustomTreeView::GetNodeAt(Integer x, Integer y) {
  if (x < 0 || y < 0 || x >= ClientWidth()) return nullptr;
  const Integer row = fTopRow + y / std::max(1, RowHeight());
  const auto& rows = VisibleNodes();
  return row < Integer(rows.size()) ? rows[size_t(row)] : nullptr;
}

// =============================================================================
// [SECTION] TCustomTreeView: events

bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, node, allow);
  return allow;
}

void TCustomTreeView::Expanded(TTreeNode* node) {
  if (OnExpanded) OnExpanded(this, node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, node, allow);
  return allow;
}

void TCustomTreeView::Collapsed(TTreeNode* node) {
  if (OnCollapsed) OnCollapsed(this, node);
}

bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

void TCustomTreeView::Delete(TTreeNode* node) {
  if (OnDeletion) OnDeletion(this, node);
}

// OnCustomDrawItem needs only the stage before painting. DrawNode asks for the later stage too,
// which a descendant can switch on by overriding this.
bool TCustomTreeView::IsCustomDrawn(TCustomDrawTarget target, TCustomDrawStage stage) {
  return target == dtItem && stage == cdPrePaint && bool(OnCustomDrawItem);
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* node, TCustomDrawState state, TCustomDrawStage stage, bool&) {
  bool defaultDraw = true;
  if (stage == cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, node, state.Contains(cdsSelected), defaultDraw);
  return defaultDraw;
}

bool TCustomTreeView::CanEdit(TTreeNode* node) {
  if (fReadOnly) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}

// The handler receives the text by reference, and whatever it leaves there becomes the caption.
void TCustomTreeView::Edit(TTreeNode* node, String& text) {
  if (OnEdited) OnEdited(this, node, text);
  node->SetText(text);
}

bool TCustomTreeView::IsEditing() const { return fEdit && fEdit->Editing(); }

// An edit already open is accepted first. OnEditing may refuse, and the node must have a row after
// MakeVisible, which fails if an ancestor's expansion was refused. The edit control is created on
// first use and kept for later edits.
bool TCustomTreeView::StartEdit(TTreeNode* node) {
  if (!node || node->TreeView() != this || !HandleAllocated() || !CanFocus()) return false;
  if (IsEditing()) fEdit->Finish(true);
  if (!CanEdit(node)) return false;
  node->MakeVisible();
  if (node->fOwner != fNodes.get() || RowOf(node) < 0) return false;
  if (!fEdit) fEdit = new TCaptionEdit(this);
  const TRect text = node->DisplayRect(true);
  const Integer left = std::max(0, text.Left);
  // Leaves room to type: a text of 100 pixels gets 124, one of 30 the minimum of 60. The right end
  // is cut at the client edge.
  const Integer width = std::max(TextWidth(node->Text()) + 24, 60);
  const TRect bounds(left, text.Top, std::min(ClientWidth(), left + width), text.Bottom);
  fEditNode = node;
  fEdit->SetFont(Font());
  fEdit->Start(bounds, node->Text(), [this, node](const String& value, bool accepted) { EditDone(node, value, accepted); });
  return true;
}

void TCustomTreeView::EditDone(TTreeNode* node, const String& text, bool accepted) {
  if (fEditNode != node) return;
  // Cleared before the handler runs, so an edit that OnEdited starts on another node keeps its own
  // fEditNode.
  fEditNode = nullptr;
  if (!accepted) return;
  String value = text;
  Edit(node, value);
}

// OnChanging comes first and can refuse, leaving everything as it was. OnChange comes last, with
// the node already selected and its ancestors opened. Null clears the selection.
void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node == fSelected) return;
  if (!CanChange(node)) return;
  fSelected = node;
  if (node) node->MakeVisible();
  Invalidate();
  Change(node);
}

void TCustomTreeView::SelectRow(Integer row) {
  const auto& rows = VisibleNodes();
  if (rows.empty()) return;
  row = std::clamp(row, 0, Integer(rows.size()) - 1);
  // The node is copied out of the list first, because the events raised by SetSelected can rebuild
  // it. AutoExpand applies only if the selection was not refused.
  TTreeNode* node = rows[size_t(row)];
  SetSelected(node);
  if (fSelected == node && fAutoExpand) node->Expand(false);
}

// =============================================================================
// [SECTION] TCustomTreeView: input

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft && button != mbRight) return;
  TTreeNode* node = GetNodeAt(x, y);
  if (!node) return;
  const Integer left = ButtonLeft(node) - fScrollX;
  // A left click in the button column toggles the branch and leaves the selection alone. Top nodes
  // have no such column without root lines, so they are left out.
  if (button == mbLeft && fShowButtons && node->HasChildren() && x >= left && x < left + fIndent &&
      (fShowRoot || node->Level() > 0)) {
    node->SetExpanded(!node->Expanded());
    return;
  }
  const TRect text = node->DisplayRect(true);
  // Must be worked out before SetSelected: afterwards the node would count as selected on its
  // first click, and that click would already start an edit. The second press of a double click is
  // excluded too.
  fPressedSelected = button == mbLeft && node == fSelected && !shift.Contains(ssDouble) && x >= text.Left &&
                     x < text.Right;
  SetSelected(node);
}

void TCustomTreeView::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseUp(button, shift, x, y);
  // A click on the text of the selected node edits it, unless a second
  // click makes it a double click in time.
  const bool edit = fPressedSelected && button == mbLeft && !fReadOnly && fSelected &&
                    fSelected->DisplayRect(true).Contains(TPoint(x, y));
  fPressedSelected = false;
  // The edit waits for the double click time, so DblClick can still stop the timer and expand or
  // collapse the node instead.
  if (edit && fHandle) SetTimer(fHandle, kTreeEditTimer, GetDoubleClickTime());
}

void TCustomTreeView::WMTimer(TMessage& m) {
  if (m.WParam != kTreeEditTimer) return;
  // A window timer repeats until stopped, and one firing is enough. The selection and focus are
  // tested afresh, as both may have changed during the wait.
  KillTimer(fHandle, kTreeEditTimer);
  if (fSelected && Focused()) StartEdit(fSelected);
}

void TCustomTreeView::DblClick() {
  if (fHandle) KillTimer(fHandle, kTreeEditTimer);
  TCustomControl::DblClick();
  if (fSelected && fSelected->HasChildren()) fSelected->SetExpanded(!fSelected->Expanded());
}

// A key that is acted on is set to 0 to mark it used. Unknown keys, and F2 when no edit starts,
// return early and keep their value. With nothing selected the row is -1, so Down leads to row 0.
void TCustomTreeView::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const Integer row = fSelected ? RowOf(fSelected) : -1;
  const Integer page = std::max(1, VisibleRowCount() - 1);
  switch (key) {
    case VK_DOWN: SelectRow(row + 1); break;
    case VK_UP: SelectRow(row < 0 ? 0 : row - 1); break;
    case VK_NEXT: SelectRow(row + page); break;
    case VK_PRIOR: SelectRow(row - page); break;
    case VK_HOME: SelectRow(0); break;
    case VK_END: SelectRow(RowCount() - 1); break;
    case VK_RIGHT:
      // Right first opens a closed branch and then, on the next press, moves to the first child.
      // Left does the reverse: it closes an open branch, else moves to the parent, where the
      // second Parent test keeps the hidden root from being selected.
      if (!fSelected) SelectRow(0);
      else if (fSelected->HasChildren() && !fSelected->Expanded()) fSelected->Expand(false);
      else if (fSelected->GetFirstChild()) SetSelected(fSelected->GetFirstChild());
      break;
    case VK_LEFT:
      if (!fSelected) SelectRow(0);
      else if (fSelected->Expanded()) fSelected->Collapse(false);
      else if (fSelected->Parent() && fSelected->Parent()->Parent()) SetSelected(fSelected->Parent());
      break;
    case VK_ADD:
      if (fSelected) fSelected->Expand(false);
      break;
    case VK_SUBTRACT:
      if (fSelected) fSelected->Collapse(false);
      break;
    case VK_MULTIPLY:
      if (fSelected) fSelected->Expand(true);
      break;
    case VK_F2:
      if (!fSelected || !shift.Empty() || !StartEdit(fSelected)) return;
      break;
    default: return;
  }
  key = 0;
}

void TCustomTreeView::KeyPress(rtl::Char& key) {
  TCustomControl::KeyPress(key);
  // "+", "-" and "*" typed from the main keys act like the keypad's.
  if (!fSelected) return;
  if (key == u'+') fSelected->Expand(false);
  else if (key == u'-') fSelected->Collapse(false);
  else if (key == u'*') fSelected->Expand(true);
  else return;
  key = 0;
}

// Without this a dialog would use the arrow keys to move between controls. Tab and Enter are not
// asked for and keep their dialog meaning.
void TCustomTreeView::WMGetDlgCode(TMessage& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomTreeView::CMMouseWheel(TMessage& m) {
  // The high word is signed, and the cast keeps the sign: one notch away from the user is 120 and
  // moves up three rows, -120 moves down three.
  const Integer delta = SmallInt((m.WParam >> 16) & 0xFFFF);
  SetTopRow(fTopRow - 3 * delta / WHEEL_DELTA);
  m.Result = 1;
}

void TCustomTreeView::DoEnter() {
  TCustomControl::DoEnter();
  // The selected row has other colours with the focus than without, and may be hidden without it,
  // so both focus changes repaint.
  Invalidate();
}

void TCustomTreeView::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

// =============================================================================
// [SECTION] TCustomTreeView: painting

void TCustomTreeView::Paint() {
  // During an update the caches are stale, and painting would rebuild them in the middle of the
  // changes. EndUpdate invalidates the window, which brings the paint later.
  if (fNodes->fUpdateCount > 0) return;
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  const auto& rows = VisibleNodes();
  const Integer rowHeight = std::max(1, RowHeight());
  const TRect clip = c->ClipRect();
  // Only rows touching the clip rectangle are drawn. With top row 5, rows of 17 pixels and a clip
  // from 34 to 68, these are rows 7 to 9.
  const Integer first = fTopRow + std::max(0, clip.Top / rowHeight);
  const Integer last = std::min(Integer(rows.size()) - 1, fTopRow + clip.Bottom / rowHeight);
  for (Integer r = first; r <= last; ++r) DrawNode(c, rows[size_t(r)], RowRect(r));
}

void TCustomTreeView::DrawNode(TCanvas* c, TTreeNode* node, const TRect& row) {
  const Integer level = node->Level();
  const bool rootColumn = fShowRoot || level > 0;
  const Integer left = ButtonLeft(node) - fScrollX;
  const Integer midY = (row.Top + row.Bottom) / 2;
  // Decides the colours only. The state passed to a custom draw handler contains cdsSelected even
  // when HideSelection keeps the highlight from showing.
  const bool selected = node == fSelected && (!fHideSelection || Focused());
  TCustomDrawState state;
  if (node == fSelected) state.Include(cdsSelected);
  if (node == fSelected && Focused()) state.Include(cdsFocused);
  if (!Enabled()) state.Include(cdsDisabled);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  if (selected) {
    c->Brush()->SetColor(Focused() ? clHighlight : clBtnFace);
    c->Font()->SetColor(Focused() ? clHighlightText : clWindowText);
  }
  bool paintImages = true;
  // The colours are set before the call so a handler can replace them on the canvas. Returning
  // false leaves the whole node to the handler, lines, button and images included.
  if (IsCustomDrawn(dtItem, cdPrePaint) && !CustomDrawItem(node, state, cdPrePaint, paintImages)) return;
  // What the program chose for the text.
  const TColor textBrush = c->Brush()->Color();
  const TColor textColor = c->Font()->Color();
  // Lines: through the button column of each parent that has a next
  // sibling, and to this node.
  if (DrawsLines()) {
    c->Pen()->SetColor(clBtnShadow);
    auto dotsV = [&](Integer x, Integer y1, Integer y2) {
      // Dots fall where x + y is even, so the pattern runs on unbroken from row to row at any row
      // height. For x = 10 and y1 = 17 the sum is odd and the first dot is at 18.
      for (Integer y = y1 + ((y1 + x) & 1); y < y2; y += 2) c->SetPixels(x, y, clBtnShadow);
    };
    auto dotsH = [&](Integer x1, Integer x2, Integer y) {
      for (Integer x = x1 + ((x1 + y) & 1); x < x2; x += 2) c->SetPixels(x, y, clBtnShadow);
    };
    if (rootColumn) {
      const Integer x = left + fIndent / 2;
      const bool first = !node->GetPrevSibling() && level == 0;
      // The vertical line starts at the middle for the very first node and ends there for a last
      // sibling; otherwise it spans the row and meets the rows above and below.
      dotsV(x, first ? midY : row.Top, node->GetNextSibling() ? row.Bottom : midY + 1);
      dotsH(x, left + fIndent, midY);
    }
    // Each ancestor with a further sibling has a line passing through this row. The walk ends
    // below the hidden root, and skips the top level when that has no column.
    for (TTreeNode* p = node->Parent(); p && p->Parent(); p = p->Parent()) {
      if (!fShowRoot && p->Level() == 0) break;
      if (p->GetNextSibling()) dotsV(ButtonLeft(p) - fScrollX + fIndent / 2, row.Top, row.Bottom);
    }
  }
  // The button.
  if (fShowButtons && rootColumn && node->HasChildren()) {
    const Integer x = left + fIndent / 2, size = 9;
    // The size is odd so the sign has a middle pixel: for x = 30 the box runs from 26 up to 35.
    // The fill covers the dotted lines beneath. The horizontal stroke is drawn in both states, and
    // the vertical one makes it a plus when collapsed.
    const TRect box(x - size / 2, midY - size / 2, x - size / 2 + size, midY - size / 2 + size);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(box);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(box);
    c->Pen()->SetColor(clWindowText);
    c->MoveTo(box.Left + 2, midY);
    c->LineTo(box.Right - 2, midY);
    if (!node->Expanded()) {
      c->MoveTo(x, box.Top + 2);
      c->LineTo(x, box.Bottom - 2);
    }
  }
  Integer x = left + (rootColumn ? fIndent : 0);
  if (fStateImages) {
    const Integer index = node->StateIndex();
    // State image 0 means none, unlike the ordinary images below, where 0 is the first. The
    // column's width is added either way.
    if (paintImages && index > 0 && index < fStateImages->Count())
      fStateImages->Draw(c, x, row.Top + (row.Height() - fStateImages->Height()) / 2, index, Enabled());
    x += fStateImages->Width();
  }
  if (fImages) {
    const Integer index = node == fSelected && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
    if (paintImages && index >= 0 && index < fImages->Count())
      fImages->Draw(c, x, row.Top + (row.Height() - fImages->Height()) / 2, index, Enabled());
    x += fImages->Width() + 2;
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(textBrush);
  c->Font()->SetColor(textColor);
  const Integer textWidth = c->TextWidth(node->Text());
  TRect text(x, row.Top, fRowSelect ? row.Right : x + textWidth + 4, row.Bottom);
  // An unselected row with unchanged colour already has the right background from Paint, so
  // filling is needed only for a selection or a colour the handler chose.
  if (selected || textBrush != Color()) c->FillRect(text);
  c->Brush()->SetStyle(bsClear);
  String caption = node->Text();
  TRect textRect(text.Left + 2, text.Top, text.Right, text.Bottom);
  c->TextRect(textRect, caption, {tfSingleLine, tfVerticalCenter, tfNoPrefix, tfLeft});
  if (node == fSelected && Focused()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(textBrush);
    c->DrawFocusRect(text);
  }
  if (IsCustomDrawn(dtItem, cdPostPaint)) CustomDrawItem(node, state, cdPostPaint, paintImages);
}

// Builds a picture of the node's image and caption for the drag, taking the node under the mouse
// or else the selected one. It is made before the inherited call, so it is ready when the drag
// begins. With no node or an empty text rectangle there is no picture.
void TCustomTreeView::DoStartDrag(TDragObject*& dragObject) {
  TPoint p;
  GetCursorPos(p);
  p = ScreenToClient(p);
  TTreeNode* node = GetNodeAt(p.X, p.Y);
  if (!node) node = fSelected;
  rtl::FreeObject(fDragImages);
  fDragImages = nullptr;
  const TRect text = node ? node->DisplayRect(true) : TRect();
  if (!text.IsEmpty()) {
    const Integer imageWidth = fImages ? fImages->Width() + 2 : 0;
    const Integer width = imageWidth + text.Width(), height = text.Height();
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TCanvas* c = bitmap.Canvas();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->FillRect(TRect(0, 0, width, height));
    if (fImages && node->ImageIndex() >= 0 && node->ImageIndex() < fImages->Count())
      fImages->Draw(c, 0, (height - fImages->Height()) / 2, node->ImageIndex());
    c->Brush()->SetStyle(bsClear);
    String caption = node->Text();
    TRect textRect(imageWidth + 2, 0, width, height);
    c->TextRect(textRect, caption, {tfSingleLine, tfVerticalCenter, tfNoPrefix, tfLeft});
    fDragImages = new TDragImageList(width, height, this);
    fDragImages->Add(&bitmap, nullptr);
    // The hot spot is the mouse position inside the picture, which begins one image column left of
    // the text. With the text at 60, an image column of 18 and the mouse at 70, it is 28 pixels
    // in, so the picture stays where the node was grabbed.
    fDragImages->SetDragImage(0, p.X - (text.Left - imageWidth), p.Y - text.Top);
  }
  TCustomControl::DoStartDrag(dragObject);
}

void TCustomTreeView::DoEndDrag(TObject* target, Integer x, Integer y) {
  rtl::FreeObject(fDragImages);
  fDragImages = nullptr;
  TCustomControl::DoEndDrag(target, x, y);
}

void TCustomTreeView::RegisterMessages() {
  RegisterMessageHandlers<TCustomTreeView, TCustomControl>()
      .Handler(WM_GETDLGCODE, &TCustomTreeView::WMGetDlgCode)
      .Handler(WM_HSCROLL, &TCustomTreeView::WMHScroll)
      .Handler(WM_VSCROLL, &TCustomTreeView::WMVScroll)
      .Handler(WM_SIZE, &TCustomTreeView::WMSize)
      .Handler(WM_TIMER, &TCustomTreeView::WMTimer)
      .Handler(CM_MOUSEWHEEL, &TCustomTreeView::CMMouseWheel)
      .Handler(CM_FONTCHANGED, &TCustomTreeView::CMFontChanged);
}

void InitializeVclTreeView() {
  TCustomTreeView::RegisterMessages();
  rtl::RegisterPublishedClass<TCustomTreeView, TCustomControl>()
      .Property(u"ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly)
      .Default(false);
  RegisterClass(TTreeView::StaticClass());
}

// Undoes InitializeVclTreeView, starting with the class that was registered last.
void FinalizeVclTreeView() {
  UnRegisterClass(TTreeView::StaticClass());
  UnregisterMessageHandlers(typeid(TCustomTreeView));
  rtl::UnregisterPublishedClass(typeid(TCustomTreeView));
}

}  // namespace vcl
