// The tree view: nodes in a tree, shown row by row with their expanded
// children indented, buttons to expand and collapse, lines between
// siblings, images, and one selected node.
//
// Nodes (`TTreeNode`) belong to the view's `Items()`: `Add` and `Insert`
// make siblings, `AddChild` children, `Delete` frees a node with its
// children (OnDeletion for each, the children first). A node shows a
// button when it has children or `HasChildren` says it will have them (a
// tree filled on demand from OnExpanding).
//
// Expanding and collapsing ask OnExpanding / OnCollapsing first (they may
// refuse) and tell OnExpanded / OnCollapsed afterwards. Selecting asks
// OnChanging (it may refuse) and tells OnChange; a selected node inside a
// collapsed one passes the selection to the collapsing node.
//
// Keys: Up and Down move among the visible nodes, PgUp and PgDn by a page,
// Home and End to the first and last; Right expands (or moves to the
// first child), Left collapses (or moves to the parent); "+" and "-"
// expand and collapse, "*" expands the whole branch. The mouse: a click on
// a button toggles it, a click on a row selects it, a double click
// toggles the node. The rows scroll by whole rows (`TopItem`); the wheel
// scrolls three. The window's own scroll bars scroll the rows and, when
// the widest row does not fit, the columns (by pixels, `HorzScrollPos`).
//
// State images: with `StateImages`, a node whose `StateIndex` is above 0
// shows that image left of its image (index 0 and -1 show none; the space
// is kept for every node).
//
// Window styles: the view's window carries the TVS_ styles of its
// properties (CreateParams); the lines are drawn as the window's
// TVS_HASLINES says, so a descendant that takes it out of its parameters
// has none.
//
// Drawing by the program: when `IsCustomDrawn` says so for an item and a
// stage, `CustomDrawItem` is called before each item is drawn (with the
// canvas set for it; returning false skips the item's drawing, clearing
// `paintImages` its images) and after it. By default items are custom
// drawn before painting while OnCustomDrawItem is assigned, which it calls.
//
// Editing: unless `ReadOnly`, F2, `TTreeNode::EditText` or a click on the
// text of the node that was already selected (once the double-click time
// passed without a second click) opens an edit over the node's text, if
// OnEditing allows. Enter or the loss of the focus ends it: OnEdited may
// change the text, which then becomes the node's; Esc ends it without a
// change.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclCustomDraw.h"

namespace vcl {

class TCustomTreeView;
class TTreeNodes;

// The window styles of a tree view.
inline constexpr Cardinal TVS_HASBUTTONS = 0x0001;
inline constexpr Cardinal TVS_HASLINES = 0x0002;
inline constexpr Cardinal TVS_LINESATROOT = 0x0004;
inline constexpr Cardinal TVS_EDITLABELS = 0x0008;
inline constexpr Cardinal TVS_SHOWSELALWAYS = 0x0020;
inline constexpr Cardinal TVS_FULLROWSELECT = 0x1000;
class TCustomImageList;

class TTreeNode : public TObject {
 public:
  TTreeNode(TTreeNodes* owner, TTreeNode* parent);
  ~TTreeNode() override;

  const String& Text() const { return fText; }
  void SetText(StringView value);
  void* Data() const { return fData; }
  void SetData(void* value) { fData = value; }
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value);
  Integer SelectedIndex() const { return fSelectedIndex; }
  void SetSelectedIndex(Integer value);
  // The image of the view's StateImages shown before the node's (-1, 0: none).
  Integer StateIndex() const { return fStateIndex; }
  void SetStateIndex(Integer value);
  // A button even without children (filled when it expands).
  bool HasChildren() const { return fHasChildren || !fChildren.empty(); }
  void SetHasChildren(bool value);

  // --- the tree ----------------------------------------------------------------------
  TTreeNode* Parent() const { return fParent; }
  Integer Count() const { return Integer(fChildren.size()); }
  // 0 .. Count - 1, else EListError.
  TTreeNode* Item(Integer index) const;
  // The position among the siblings (-1 for none); constant time.
  Integer Index() const;
  // 0 for top-level nodes.
  Integer Level() const;
  TTreeNodes* Owner() const { return fOwner; }
  TCustomTreeView* TreeView() const;
  TTreeNode* GetFirstChild() const { return fChildren.empty() ? nullptr : fChildren.front().get(); }
  TTreeNode* GetLastChild() const { return fChildren.empty() ? nullptr : fChildren.back().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // Depth first: the first child, else the next sibling of the node or of
  // the nearest parent that has one.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The same among the nodes that show (all parents expanded).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool IsVisible() const;
  // The position in depth-first order among all nodes (a walk from the
  // first node).
  Integer AbsoluteIndex() const;
  bool HasAsParent(const TTreeNode* node) const;

  // --- state --------------------------------------------------------------------------
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool value);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool value);
  bool Focused() const;
  // Expands the parents and scrolls the node into view.
  void MakeVisible();
  // The node's row (or its text only) in the view's client coordinates.
  TRect DisplayRect(bool textOnly) const;

  // Opens the edit over the node's text (false when the view refuses).
  bool EditText();
  // Ends an edit of this node (with the text unless `cancel`).
  void EndEdit(bool cancel);

  // Frees the node with its children.
  void Delete();
  void DeleteChildren();

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  // The children from `fRenumberFrom` on have their fIndex set again.
  void RenumberChildren();
  TTreeNodes* fOwner;
  TTreeNode* fParent;
  std::vector<std::unique_ptr<TTreeNode>> fChildren;
  // The position among the siblings; trusted only where the parent's list
  // confirms it (an insertion or deletion before it leaves it stale until
  // the parent renumbers from `fRenumberFrom`).
  Integer fIndex = 0;
  Integer fRenumberFrom = 0;
  // The row among the visible nodes, trusted the same way (the view's list
  // confirms it).
  Integer fRow = -1;
  // The right edge of the node's text that the view counts towards its
  // content width (-1 while not counted).
  Integer fWidth = -1;
  String fText;
  void* fData = nullptr;
  Integer fImageIndex = -1;
  Integer fSelectedIndex = -1;
  Integer fStateIndex = -1;
  bool fHasChildren = false;
  bool fExpanded = false;
  bool fDeleting = false;
};

class TTreeNodes : public TObject {
 public:
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  TCustomTreeView* Owner() const { return fOwner; }
  // Every node.
  Integer Count() const { return fCount; }
  // By depth-first position (EListError outside; a walk from the first
  // node).
  TTreeNode* Item(Integer index) const;
  TTreeNode* GetFirstNode() const;
  // Top-level nodes.
  Integer RootCount() const;
  TTreeNode* Root(Integer index) const;

  // A sibling of `sibling` at the end of its level (nil: a top-level node).
  TTreeNode* Add(TTreeNode* sibling, StringView text);
  TTreeNode* AddObject(TTreeNode* sibling, StringView text, void* data);
  TTreeNode* AddFirst(TTreeNode* sibling, StringView text);
  // Before `sibling` (nil: at the end of the top level).
  TTreeNode* Insert(TTreeNode* sibling, StringView text);
  // The last (first) child of `parent` (nil: a top-level node).
  TTreeNode* AddChild(TTreeNode* parent, StringView text);
  TTreeNode* AddChildObject(TTreeNode* parent, StringView text, void* data);
  TTreeNode* AddChildFirst(TTreeNode* parent, StringView text);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InsertAt(TTreeNode* parent, Integer index, StringView text);
  TCustomTreeView* fOwner;
  std::unique_ptr<TTreeNode> fRoot;  // holds the top-level nodes
  Integer fCount = 0;
  Integer fUpdateCount = 0;
};

using TTVChangedEvent = rtl::TMethod<void(TObject*, TTreeNode*)>;
using TTVChangingEvent = rtl::TMethod<void(TObject*, TTreeNode*, bool&)>;
using TTVExpandingEvent = rtl::TMethod<void(TObject*, TTreeNode*, bool&)>;
using TTVExpandedEvent = rtl::TMethod<void(TObject*, TTreeNode*)>;
using TTVCustomDrawItemEvent = rtl::TMethod<void(TCustomTreeView*, TTreeNode*, bool, bool&)>;
using TTVEditingEvent = rtl::TMethod<void(TObject*, TTreeNode*, bool&)>;
using TTVEditedEvent = rtl::TMethod<void(TObject*, TTreeNode*, String&)>;
class TCaptionEdit;

class TCustomTreeView : public TCustomControl {
  VCL_CLASS(TCustomTreeView, TCustomControl)
  explicit TCustomTreeView(TComponent* owner = nullptr);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return fNodes.get(); }
  TTreeNode* Selected() const { return fSelected; }
  // While the view is dragged: the node's image and text, held where the
  // press took the node.
  TDragImageList* GetDragImages() override { return fDragImages; }
  // Asks OnChanging; the node's parents expand.
  void SetSelected(TTreeNode* node);
  TTreeNode* TopItem();
  void SetTopItem(TTreeNode* node);
  Integer Indent() const { return fIndent; }
  void SetIndent(Integer value);
  bool ShowButtons() const { return fShowButtons; }
  void SetShowButtons(bool value);
  bool ShowLines() const { return fShowLines; }
  void SetShowLines(bool value);
  bool ShowRoot() const { return fShowRoot; }
  void SetShowRoot(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool value);
  bool RowSelect() const { return fRowSelect; }
  void SetRowSelect(bool value);
  bool AutoExpand() const { return fAutoExpand; }
  void SetAutoExpand(bool value) { fAutoExpand = value; }
  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);
  TCustomImageList* StateImages() const { return fStateImages; }
  void SetStateImages(TCustomImageList* value);
  // Pixels scrolled out at the left.
  Integer HorzScrollPos() const { return fScrollX; }
  void SetHorzScrollPos(Integer value);
  // An edit of a node's text is open.
  bool IsEditing() const;
  TTreeNode* EditingNode() const { return fEditNode; }

  void FullExpand();
  void FullCollapse();
  // The node whose row is at a client point (nil when none).
  TTreeNode* GetNodeAt(Integer x, Integer y);
  Integer RowHeight();
  Integer VisibleRowCount();
  // The nodes that show, in order.
  const std::vector<TTreeNode*>& VisibleNodes();

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVExpandingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVChangedEvent OnDeletion;
  // (view, node, selected, default drawing): may set the canvas's colours.
  TTVCustomDrawItemEvent OnCustomDrawItem;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;

  static void RegisterMessages();

 protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DblClick() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void DoEnter() override;
  void DoExit() override;
  virtual bool CanExpand(TTreeNode* node);
  virtual void Expanded(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Collapsed(TTreeNode* node);
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  virtual void Delete(TTreeNode* node);
  // OnEditing (and not ReadOnly).
  virtual bool CanEdit(TTreeNode* node);
  // OnEdited, then the node takes the text.
  virtual void Edit(TTreeNode* node, String& text);
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void CreateParams(TCreateParams& params) override;
  // The node under the press (else the selected one) makes the drag image.
  void DoStartDrag(TDragObject*& dragObject) override;
  void DoEndDrag(TObject* target, Integer x, Integer y) override;
  // Whether CustomDrawItem is called for `target` at `stage`.
  virtual bool IsCustomDrawn(TCustomDrawTarget target, TCustomDrawStage stage);
  // Before (cdPrePaint) and after (cdPostPaint) an item is drawn; false
  // before it skips its drawing. Here: OnCustomDrawItem before it.
  virtual bool CustomDrawItem(TTreeNode* node, TCustomDrawState state, TCustomDrawStage stage, bool& paintImages);
  void WMHScroll(TMessage& m);
  void WMVScroll(TMessage& m);
  void WMSize(TMessage& m);
  void WMTimer(TMessage& m);
  void WMGetDlgCode(TMessage& m);
  void CMMouseWheel(TMessage& m);
  void CMFontChanged(TMessage& m);
  // The tree changed: the visible rows are counted again.
  void NodesChanged();
  // A node came in or is about to go, or a node's branch came into view
  // (`shown`, after an expansion) or went out of it (after a collapse):
  // while no update runs, the count of rows and their widths follow it
  // (a node costs the same in a tree of any size); the list of rows is
  // made again when next asked for, unless the node is the last row.
  void NodeInserted(TTreeNode* node);
  void NodeRemoving(TTreeNode* node);
  void BranchShown(TTreeNode* node, bool shown);
  // A row comes or goes: counted.
  void Shown(TTreeNode* node);
  void Unshown(TTreeNode* node);
  // The count of rows and their widths, counted again when they are not
  // kept.
  void Recount();
  Integer RowCount();
  // The node's visible row, -1 when it does not show.
  Integer RowOf(const TTreeNode* node);
  TRect RowRect(Integer row);
  // The left edge of a node's button column (not scrolled).
  Integer ButtonLeft(const TTreeNode* node) const;
  // Where the node's state image, image and text start (not scrolled).
  Integer StateLeft(const TTreeNode* node) const;
  Integer TextLeft(const TTreeNode* node) const;
  // The bars follow the rows and the widest row.
  void UpdateScrollBars();

 private:
  void SetTopRow(Integer row);
  void SelectRow(Integer row);
  void DrawNode(TCanvas* c, TTreeNode* node, const TRect& row);
  // The window's style bit, set or cleared (and the view repainted).
  void SetTreeStyle(Cardinal bit, bool on);
  bool DrawsLines();
  Integer TextWidth(const String& text);
  // The right edge of the widest visible row's text (for the horizontal
  // bar), kept as a count of rows per width while rows come and go.
  Integer ContentWidth();
  void CountWidth(TTreeNode* node);
  void UncountWidth(TTreeNode* node);
  // The view's look changed: every row's width is measured again.
  void WidthsChanged();
  // The rows from fRowsFrom on have their fRow set again.
  void RenumberRows();
  // After a change of the rows: the top row, the picture and the bars.
  void RowsChanged();
  bool StartEdit(TTreeNode* node);
  void EditDone(TTreeNode* node, const String& text, bool accepted);

  std::unique_ptr<TTreeNodes> fNodes;
  TTreeNode* fSelected = nullptr;
  std::vector<TTreeNode*> fVisible;
  bool fVisibleValid = false;
  size_t fRowsFrom = 0;
  // The count of visible rows and the count of them per right edge of
  // their texts; valid while fCountsValid (whether fVisible is or not).
  Integer fRowCount = 0;
  std::map<Integer, Integer> fWidths;
  bool fCountsValid = false;
  Integer fTopRow = 0;
  Integer fIndent = 19;
  bool fShowButtons = true;
  bool fShowLines = true;
  bool fShowRoot = true;
  bool fReadOnly = false;
  bool fHideSelection = true;
  bool fRowSelect = false;
  bool fAutoExpand = false;
  TCustomImageList* fImages = nullptr;
  TCustomImageList* fStateImages = nullptr;
  Integer fRowHeight = 0;
  Integer fScrollX = 0;
  bool fUpdatingBars = false;
  TCaptionEdit* fEdit = nullptr;
  TTreeNode* fEditNode = nullptr;
  // The press was on the text of the node selected before it.
  bool fPressedSelected = false;
  TDragImageList* fDragImages = nullptr;  // owned, while dragged
};

class TTreeView : public TCustomTreeView {
  VCL_CLASS(TTreeView, TCustomTreeView)
  explicit TTreeView(TComponent* owner = nullptr) : TCustomTreeView(owner) {}
};

// Unit start-up: the message tables of the tree view.
void InitializeVclTreeView();
void FinalizeVclTreeView();

}  // namespace vcl
