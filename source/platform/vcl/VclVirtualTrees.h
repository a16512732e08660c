// The virtual tree: a tree control that holds no texts of its own. It keeps
// one small record per node (its place in the tree, its states, the rows
// it covers and, when `NodeDataSize` asks for it, a block of data the
// owner fills) and asks its owner through events for everything else:
// whether a node has children and how many (OnInitNode, OnInitChildren),
// a cell's text (OnGetText), its image (OnGetImageIndex). Nodes are
// initialised only when they are first needed (painted, walked over,
// expanded), children only when their parent expands.
//
// Each node counts the rows its expanded subtree shows, so the node at a
// row and the row of a node are found in steps of the depth, and a paint
// walks only the rows in view: the time to paint is the same for a
// thousand nodes and for a million.
//
// Keys as in a tree view: Up and Down move the focus among the visible
// nodes, PgUp and PgDn by a page, Home and End to the first and last; Right
// expands (or moves to the first child), Left collapses (or moves to the
// parent); "+" and "-" expand and collapse. The mouse: a click on a
// node's button toggles it, a click on a row focuses and selects it, a
// double click toggles it (toToggleOnDblClick). The wheel scrolls three
// rows.
//
// Columns: with header columns (`Header()->Columns()`) each row is cut into
// cells; the tree part (button, lines, images) stands in the main column.
// The header shows with hoVisible at the top of the client area: a click on
// a column tells OnHeaderClick, dragging the divider at a column's right
// edge sizes the column (hoColumnResize, coResizable). Painting uses the
// style services: the header items, and under a custom style the colours
// of the style (`VclStyleEnabled`).
//
// Moving: `MoveTo` re-attaches a node with its children before, after or
// under another (DoNodeMoving may refuse, DoNodeMoved tells it). Dragging
// inside the tree (a press on a node and a move of a few pixels) asks
// OnDragAllowed, shows the drop target and the drop mode while moving, and
// on release tells OnDragDrop with the tree's own data object; its default
// moves the selected nodes (`ProcessDrop`). Escape ends a drag without a
// drop.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclControls.h"

namespace vcl {

class TBaseVirtualTree;
class TCustomImageList;

// --- nodes -----------------------------------------------------------------------

enum TVirtualNodeState : Byte {
  vsInitialized,  // OnInitNode has been asked
  vsHasChildren,  // shows a button; children are asked for when it expands
  vsExpanded,
  vsSelected,
  vsDeleting,
  vsChildrenInitialized  // OnInitChildren has been asked (or children were added)
};
using TVirtualNodeStates = rtl::TSet<TVirtualNodeState>;

enum TVirtualNodeInitState : Byte { ivsHasChildren, ivsExpanded, ivsSelected, ivsReInit };
using TVirtualNodeInitStates = rtl::TSet<TVirtualNodeInitState>;

// How a node is attached to another.
enum TVTNodeAttachMode : Byte { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };
// Where a drag is over its target node.
enum TDropMode : Byte { dmNowhere, dmAbove, dmOnNode, dmBelow };
enum TVTImageKind : Byte { ikNormal, ikSelected, ikState, ikOverlay };
enum TVSTTextType : Byte { ttNormal, ttStatic };
// The look asked for the nodes' check boxes. The tree draws no check boxes:
// the choice is kept (and streamed) for those who read it.
enum TCheckImageKind : Byte {
  ckLightCheck, ckDarkCheck, ckLightTick, ckDarkTick, ckFlat, ckXP, ckCustom, ckSystemFlat, ckSystemDefault
};
RTL_ENUM_TYPEINFO(TCheckImageKind, u"ckLightCheck", u"ckDarkCheck", u"ckLightTick", u"ckDarkTick", u"ckFlat", u"ckXP",
                  u"ckCustom", u"ckSystemFlat", u"ckSystemDefault")

using TColumnIndex = Integer;
inline constexpr TColumnIndex NoColumn = -1;

// The move effect of a drop.
inline constexpr Integer DROPEFFECT_NONE = 0;
inline constexpr Integer DROPEFFECT_COPY = 1;
inline constexpr Integer DROPEFFECT_MOVE = 2;

class TVirtualNode {
 public:
  TVirtualNode* Parent = nullptr;
  Cardinal Index = 0;
  TVirtualNodeStates States;
  Cardinal ChildCount() const { return Cardinal(Children.size()); }
  TVirtualNode* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
  TVirtualNode* LastChild() const { return Children.empty() ? nullptr : Children.back().get(); }
  TVirtualNode* NextSibling() const;
  TVirtualNode* PrevSibling() const;

 private:
  friend class TBaseVirtualTree;
  std::vector<std::unique_ptr<TVirtualNode>> Children;
  // Rows the node shows: itself and, expanded, its children's rows.
  Cardinal fTotal = 1;
  // The sum of the children's rows, expanded or not.
  Cardinal fChildRows = 0;
  // The rows before each child (built when asked, dropped on a change).
  std::unique_ptr<std::vector<Cardinal>> fPrefix;
  std::unique_ptr<std::byte[]> fData;
};
using PVirtualNode = TVirtualNode*;

// --- options -----------------------------------------------------------------------

enum TVTPaintOption : Byte {
  toShowButtons, toShowRoot, toShowTreeLines, toShowHorzGridLines, toShowVertGridLines, toHideFocusRect,
  toHideSelection, toHotTrack, toShowDropmark
};
using TVTPaintOptions = rtl::TSet<TVTPaintOption>;
enum TVTSelectionOption : Byte { toFullRowSelect, toMultiSelect, toRightClickSelect, toExtendedFocus };
using TVTSelectionOptions = rtl::TSet<TVTSelectionOption>;
enum TVTMiscOption : Byte { toReadOnly, toToggleOnDblClick, toAcceptOLEDrop, toFullRepaintOnResize };
using TVTMiscOptions = rtl::TSet<TVTMiscOption>;
enum TVTAutoOption : Byte { toAutoScroll, toAutoDeleteMovedNodes, toAutoExpand };
using TVTAutoOptions = rtl::TSet<TVTAutoOption>;
enum TVTStringOption : Byte { toSaveCaptions, toShowStaticText, toAutoAcceptEditChange };
using TVTStringOptions = rtl::TSet<TVTStringOption>;

// The tree's option sets, a persistent sub-object of the tree: a component
// stream writes and reads its sets in place under the property that holds
// it ("TreeOptions.PaintOptions"). Assigning another options object (of
// any class) copies the sets both have.
class TCustomVirtualTreeOptions : public TPersistent {
  VCL_CLASS(TCustomVirtualTreeOptions, TPersistent)
  explicit TCustomVirtualTreeOptions(TBaseVirtualTree* owner);
  TBaseVirtualTree* Owner() const { return fOwner; }
  TVTPaintOptions PaintOptions() const { return fPaintOptions; }
  void SetPaintOptions(TVTPaintOptions value);
  TVTSelectionOptions SelectionOptions() const { return fSelectionOptions; }
  void SetSelectionOptions(TVTSelectionOptions value);
  TVTMiscOptions MiscOptions() const { return fMiscOptions; }
  void SetMiscOptions(TVTMiscOptions value) { fMiscOptions = value; }
  TVTAutoOptions AutoOptions() const { return fAutoOptions; }
  void SetAutoOptions(TVTAutoOptions value) { fAutoOptions = value; }
  // Options objects copy their sets; anything else as a persistent.
  void Assign(TPersistent* source) override;
  void AssignOptions(const TCustomVirtualTreeOptions* source) {
    if (source) source->AssignOptionsTo(this);
  }

  // The sets a new options object has.
  static constexpr TVTPaintOptions DefaultPaintOptions{toShowButtons, toShowRoot, toShowTreeLines, toShowDropmark};
  static constexpr TVTMiscOptions DefaultMiscOptions{toToggleOnDblClick, toAcceptOLEDrop};
  static constexpr TVTAutoOptions DefaultAutoOptions{toAutoScroll, toAutoDeleteMovedNodes};

 protected:
  // Copies the sets into `dest` (of any options class).
  virtual void AssignOptionsTo(TCustomVirtualTreeOptions* dest) const;
  // The tree (the path of the object is the tree's).
  TPersistent* GetOwner() const override;

 private:
  TBaseVirtualTree* fOwner;
  TVTPaintOptions fPaintOptions = DefaultPaintOptions;
  TVTSelectionOptions fSelectionOptions;
  TVTMiscOptions fMiscOptions = DefaultMiscOptions;
  TVTAutoOptions fAutoOptions = DefaultAutoOptions;
};

class TStringTreeOptions : public TCustomVirtualTreeOptions {
  VCL_CLASS(TStringTreeOptions, TCustomVirtualTreeOptions)
  explicit TStringTreeOptions(TBaseVirtualTree* owner) : TCustomVirtualTreeOptions(owner) {}
  TVTStringOptions StringOptions() const { return fStringOptions; }
  void SetStringOptions(TVTStringOptions value) { fStringOptions = value; }

  static constexpr TVTStringOptions DefaultStringOptions{toSaveCaptions, toAutoAcceptEditChange};

 protected:
  void AssignOptionsTo(TCustomVirtualTreeOptions* dest) const override;

 private:
  TVTStringOptions fStringOptions = DefaultStringOptions;
};

// --- colours -----------------------------------------------------------------------

// The colours the tree paints with, by index (`GetColor`); a descendant
// answers other colours by overriding it.
class TVTColors : public TObject {
 public:
  enum : Integer {
    DisabledColorIndex, DropMarkColorIndex, DropTargetColorIndex, FocusedSelectionColorIndex, GridLineColorIndex,
    TreeLineColorIndex, UnfocusedSelectionColorIndex, BorderColorIndex, HotColorIndex,
    FocusedSelectionBorderColorIndex, UnfocusedSelectionBorderColorIndex, DropTargetBorderColorIndex,
    SelectionRectangleBlendColorIndex, SelectionRectangleBorderColorIndex, HeaderHotColorIndex,
    SelectionTextColorIndex, UnfocusedColorIndex, ColorCount
  };
  explicit TVTColors(TBaseVirtualTree* owner);
  TBaseVirtualTree* Owner() const { return fOwner; }
  // The colour of an index (clNone outside the table).
  virtual TColor GetColor(Integer index);
  void SetColor(Integer index, TColor value);

  TColor DisabledColor() { return GetColor(DisabledColorIndex); }
  TColor DropMarkColor() { return GetColor(DropMarkColorIndex); }
  TColor DropTargetColor() { return GetColor(DropTargetColorIndex); }
  TColor FocusedSelectionColor() { return GetColor(FocusedSelectionColorIndex); }
  TColor GridLineColor() { return GetColor(GridLineColorIndex); }
  TColor TreeLineColor() { return GetColor(TreeLineColorIndex); }
  TColor UnfocusedSelectionColor() { return GetColor(UnfocusedSelectionColorIndex); }
  TColor HotColor() { return GetColor(HotColorIndex); }
  TColor HeaderHotColor() { return GetColor(HeaderHotColorIndex); }
  TColor SelectionTextColor() { return GetColor(SelectionTextColorIndex); }
  TColor UnfocusedColor() { return GetColor(UnfocusedColorIndex); }

 private:
  TBaseVirtualTree* fOwner;
  TColor fColors[ColorCount];
};

// --- header --------------------------------------------------------------------

enum TVTColumnOption : Byte { coAllowClick, coEnabled, coResizable, coVisible, coParentColor };
using TVTColumnOptions = rtl::TSet<TVTColumnOption>;
enum TVTHeaderOption : Byte { hoVisible, hoColumnResize, hoHotTrack, hoShowSortGlyphs };
using TVTHeaderOptions = rtl::TSet<TVTHeaderOption>;

class TVTHeader;
class TVirtualTreeColumns;

class TVirtualTreeColumn {
 public:
  explicit TVirtualTreeColumn(TVirtualTreeColumns* owner) : fOwner(owner) {}
  const String& Text() const { return fText; }
  void SetText(StringView value);
  Integer Width() const { return fWidth; }
  void SetWidth(Integer value);
  Integer MinWidth() const { return fMinWidth; }
  void SetMinWidth(Integer value) { fMinWidth = std::max<Integer>(0, value); }
  TVTColumnOptions Options() const { return fOptions; }
  void SetOptions(TVTColumnOptions value);
  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  Integer Index() const;
  // The column's left edge and width in the row (not scrolled); hidden
  // columns have width 0.
  Integer Left() const;
  bool Visible() const { return fOptions.Contains(coVisible); }

 private:
  TVirtualTreeColumns* fOwner;
  String fText;
  Integer fWidth = 50;
  Integer fMinWidth = 10;
  TVTColumnOptions fOptions{coAllowClick, coEnabled, coResizable, coVisible, coParentColor};
  rtl::TAlignment fAlignment = rtl::taLeftJustify;
};

class TVirtualTreeColumns {
 public:
  explicit TVirtualTreeColumns(TVTHeader* header) : fHeader(header) {}
  TVTHeader* Header() const { return fHeader; }
  TVirtualTreeColumn* Add();
  Integer Count() const { return Integer(fColumns.size()); }
  // 0 .. Count - 1, else EListError.
  TVirtualTreeColumn* Items(Integer index) const;
  void Delete(Integer index);
  void Clear();
  Integer IndexOf(const TVirtualTreeColumn* column) const;
  // The sum of the visible columns' widths.
  Integer TotalWidth() const;
  // The column at x of a row (not scrolled); NoColumn when none.
  TColumnIndex ColumnFromPosition(Integer x) const;
  void Changed();

 private:
  TVTHeader* fHeader;
  std::vector<std::unique_ptr<TVirtualTreeColumn>> fColumns;
};

class TVTHeader {
 public:
  explicit TVTHeader(TBaseVirtualTree* owner);
  TBaseVirtualTree* Treeview() const { return fOwner; }
  TVirtualTreeColumns* Columns() const { return fColumns.get(); }
  TVTHeaderOptions Options() const { return fOptions; }
  void SetOptions(TVTHeaderOptions value);
  // 0: from the font.
  Integer Height() const;
  void SetHeight(Integer value);
  // The column the tree part (button, lines, images) stands in.
  TColumnIndex MainColumn() const { return fMainColumn; }
  void SetMainColumn(TColumnIndex value);
  // The header shows: hoVisible and at least one column.
  bool Shown() const;

 private:
  TBaseVirtualTree* fOwner;
  std::unique_ptr<TVirtualTreeColumns> fColumns;
  TVTHeaderOptions fOptions{hoColumnResize};
  Integer fHeight = 0;
  TColumnIndex fMainColumn = 0;
};

struct TVTHeaderHitInfo {
  TColumnIndex Column = NoColumn;
  TMouseButton Button = mbLeft;
  TShiftState Shift;
  Integer X = 0;
  Integer Y = 0;
};

// What a drag inside the tree carries: the tree it came from and the nodes
// it moves. `HasTreeFormat` says the data is in the tree's own format.
class TVTDragDataObject : public TObject {
 public:
  TBaseVirtualTree* Source = nullptr;
  std::vector<PVirtualNode> Nodes;
  bool HasTreeFormat = true;
};

// --- events ----------------------------------------------------------------------

using TVTInitNodeEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates&)>;
using TVTInitChildrenEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, Cardinal&)>;
using TVTChangeEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode)>;
using TVTChangingEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, bool&)>;
using TVTFocusChangeEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex)>;
using TVTGetTextEvent =
    rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVSTTextType, String&)>;
using TVTGetImageEvent =
    rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, TVTImageKind, TColumnIndex, bool&, Integer&)>;
using TVTHeaderClickEvent = rtl::TMethod<void(TVTHeader*, const TVTHeaderHitInfo&)>;
using TVTColumnResizeEvent = rtl::TMethod<void(TVTHeader*, TColumnIndex)>;
using TVTDragAllowedEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool&)>;
using TVTDragOverEvent =
    rtl::TMethod<void(TBaseVirtualTree*, TObject*, TShiftState, TPoint, TDropMode, Integer&, bool&)>;
using TVTDragDropEvent = rtl::TMethod<void(TBaseVirtualTree*, TObject*, TVTDragDataObject*, TShiftState, TPoint,
                                           Integer&, TDropMode)>;
using TVTFreeNodeEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode)>;
using TVTNodeMovingEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode, PVirtualNode, bool&)>;
using TVTNodeMovedEvent = rtl::TMethod<void(TBaseVirtualTree*, PVirtualNode)>;

// --- the tree --------------------------------------------------------------------

class TBaseVirtualTree : public TCustomControl {
  VCL_CLASS(TBaseVirtualTree, TCustomControl)
  explicit TBaseVirtualTree(TComponent* owner = nullptr);
  ~TBaseVirtualTree() override;
  // The options, colours and header objects are made by the class hooks
  // (CreateOptions, CreateColors) when first asked for.
  TCustomVirtualTreeOptions* TreeOptions();
  TVTColors* Colors();
  TVTHeader* Header() const { return fHeader.get(); }

  // --- the nodes -----------------------------------------------------------------
  PVirtualNode RootNode() const { return fRoot.get(); }
  Cardinal RootNodeCount() const { return fRoot->ChildCount(); }
  void SetRootNodeCount(Cardinal value);
  // Every node made so far (initialised or not).
  Cardinal TotalCount() const { return fNodeCount; }
  // Bytes of data each node carries (GetNodeData); set while the tree is empty.
  Integer NodeDataSize() const { return fNodeDataSize; }
  void SetNodeDataSize(Integer value);
  // The node's data block (nil without NodeDataSize or for nil / the root).
  void* GetNodeData(PVirtualNode node) const;
  template <class T>
  T* GetNodeData(PVirtualNode node) const {
    return static_cast<T*>(GetNodeData(node));
  }
  // Sets the number of children; new ones come uninitialised at the end,
  // gone ones are deleted from the end.
  void SetChildCount(PVirtualNode node, Cardinal count);
  Cardinal ChildCount(PVirtualNode node);
  // A new last child of `parent` (nil: a top-level node); with a data size
  // of a pointer or more, `userData` is its data. Initialised when first
  // needed, like every node.
  PVirtualNode AddChild(PVirtualNode parent, void* userData = nullptr);
  // A new node attached to `node` as `mode` says.
  PVirtualNode InsertNode(PVirtualNode node, TVTNodeAttachMode mode, void* userData = nullptr);
  // Deletes the node with its children (OnFreeNode for each initialised
  // one, the children first); the siblings' indexes are always kept.
  void DeleteNode(PVirtualNode node, bool reindex = true);
  void DeleteChildren(PVirtualNode node, bool resetHasChildren = false);
  void Clear();
  // Asks OnInitNode once (ReinitNode asks again).
  void InitNode(PVirtualNode node);
  void ReinitNode(PVirtualNode node, bool recursive);
  // Asks for the children (OnInitChildren) of a node that says it has some.
  void InitChildren(PVirtualNode node);
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return fUpdateCount > 0; }

  bool HasChildren(PVirtualNode node);
  void SetHasChildren(PVirtualNode node, bool value);
  bool Expanded(PVirtualNode node) const { return node && node->States.Contains(vsExpanded); }
  void SetExpanded(PVirtualNode node, bool value);
  void ToggleNode(PVirtualNode node);
  void FullExpand(PVirtualNode node = nullptr);
  void FullCollapse(PVirtualNode node = nullptr);
  // The node at depth 0 is a top-level node.
  Cardinal GetNodeLevel(PVirtualNode node) const;
  bool HasAsParent(PVirtualNode node, PVirtualNode parent) const;
  // Walking (uninitialised nodes are initialised on the way).
  PVirtualNode GetFirst();
  PVirtualNode GetLast(PVirtualNode node = nullptr);
  PVirtualNode GetNext(PVirtualNode node);
  PVirtualNode GetPrevious(PVirtualNode node);
  PVirtualNode GetFirstChild(PVirtualNode node);
  PVirtualNode GetLastChild(PVirtualNode node);
  PVirtualNode GetNextSibling(PVirtualNode node) const { return node ? node->NextSibling() : nullptr; }
  PVirtualNode GetPrevSibling(PVirtualNode node) const { return node ? node->PrevSibling() : nullptr; }
  // Among the nodes that show (all parents expanded).
  PVirtualNode GetFirstVisible();
  PVirtualNode GetNextVisible(PVirtualNode node);
  PVirtualNode GetPreviousVisible(PVirtualNode node);
  PVirtualNode GetLastVisible();
  bool IsVisible(PVirtualNode node) const;
  // The rows that show.
  Cardinal VisibleCount() const { return fRoot->fTotal; }
  // The node at a row (0 .. VisibleCount - 1; nil outside) and back (-1 for
  // a node that does not show).
  PVirtualNode NodeAtRow(Integer row);
  Integer RowOfNode(PVirtualNode node);

  // --- focus and selection ----------------------------------------------------------
  PVirtualNode FocusedNode() const { return fFocusedNode; }
  void SetFocusedNode(PVirtualNode node);
  TColumnIndex FocusedColumn() const { return fFocusedColumn; }
  void SetFocusedColumn(TColumnIndex value);
  bool Selected(PVirtualNode node) const { return node && node->States.Contains(vsSelected); }
  void SetSelected(PVirtualNode node, bool value);
  Cardinal SelectedCount() const { return fSelectedCount; }
  PVirtualNode GetFirstSelected();
  PVirtualNode GetNextSelected(PVirtualNode node);
  std::vector<PVirtualNode> GetSortedSelection();
  void ClearSelection();
  void AddToSelection(PVirtualNode node);
  void RemoveFromSelection(PVirtualNode node);

  // --- moving ---------------------------------------------------------------------
  // Moves `source` (with its children) to `target` as `mode` says; nothing
  // when DoNodeMoving refuses, the target is the node or inside it, or mode
  // is amNoWhere. `childrenOnly` moves the children of `source` instead.
  void MoveTo(PVirtualNode source, PVirtualNode target, TVTNodeAttachMode mode, bool childrenOnly);
  // Moves the nodes of a drop in the tree's own format to `target`.
  void ProcessDrop(TVTDragDataObject* data, PVirtualNode target, Integer& effect, TVTNodeAttachMode mode);
  PVirtualNode DropTargetNode() const { return fDropTarget; }
  TDropMode LastDropMode() const { return fDropMode; }
  bool Dragging() const { return fDragging; }

  // --- rows and scrolling -------------------------------------------------------------
  Integer DefaultNodeHeight();
  void SetDefaultNodeHeight(Integer value);
  Integer Indent() const { return fIndent; }
  void SetIndent(Integer value);
  TCheckImageKind CheckImageKind() const { return fCheckImageKind; }
  void SetCheckImageKind(TCheckImageKind value) { fCheckImageKind = value; }
  // The first row in view.
  Integer TopRow() const { return fTopRow; }
  void SetTopRow(Integer row);
  PVirtualNode TopNode() { return NodeAtRow(fTopRow); }
  void SetTopNode(PVirtualNode node);
  Integer OffsetX() const { return fOffsetX; }
  void SetOffsetX(Integer value);
  // Whole rows that fit below the header.
  Integer VisibleRowCount();
  // Expands the parents and scrolls the node into view.
  void ScrollIntoView(PVirtualNode node, bool center = false);
  // The node at a client point (nil over the header or below the rows).
  PVirtualNode GetNodeAt(Integer x, Integer y);
  // The node's row (or its cell in `column`) in client coordinates; empty
  // when it does not show.
  TRect GetDisplayRect(PVirtualNode node, TColumnIndex column = NoColumn);
  // Repaints a node's row.
  void InvalidateNode(PVirtualNode node);
  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);
  TCustomImageList* StateImages() const { return fStateImages; }
  void SetStateImages(TCustomImageList* value);
  // With toHotTrack: the node under the mouse (nil when none) and whether
  // the mouse is over its expand button, which then shows its hot image.
  PVirtualNode HotNode() const { return fHotNode; }
  bool HotButton() const { return fHotButton; }
  // Counts of what was asked while painting (for tests and benchmarks).
  Int64 PaintedRows() const { return fPaintedRows; }

  TVTInitNodeEvent OnInitNode;
  TVTInitChildrenEvent OnInitChildren;
  TVTFreeNodeEvent OnFreeNode;
  TVTChangeEvent OnChange;
  TVTFocusChangeEvent OnFocusChanged;
  TVTChangingEvent OnExpanding;
  TVTChangeEvent OnExpanded;
  TVTChangingEvent OnCollapsing;
  TVTChangeEvent OnCollapsed;
  TVTGetImageEvent OnGetImageIndex;
  TVTHeaderClickEvent OnHeaderClick;
  TVTColumnResizeEvent OnColumnResize;
  TVTDragAllowedEvent OnDragAllowed;
  TVTDragOverEvent OnDragOver;
  TVTDragDropEvent OnDragDrop;
  TVTNodeMovingEvent OnNodeMoving;
  TVTNodeMovedEvent OnNodeMoved;

  static void RegisterMessages();

 protected:
  friend class TVTHeader;
  friend class TVirtualTreeColumns;
  friend class TCustomVirtualTreeOptions;
  // --- hooks a descendant overrides -------------------------------------------------
  virtual TCustomVirtualTreeOptions* CreateOptions();
  virtual TVTColors* CreateColors();
  // Whether the tree paints in the active custom style's colours.
  virtual bool VclStyleEnabled();
  // Called after the tree has drawn its four button images (collapsed,
  // expanded, hot collapsed, hot expanded); may paint them otherwise.
  virtual void PrepareBitmaps(TBitmap* collapsed, TBitmap* expanded, TBitmap* hotCollapsed, TBitmap* hotExpanded);
  virtual void DoInitNode(PVirtualNode parent, PVirtualNode node, TVirtualNodeInitStates& initStates);
  virtual void DoInitChildren(PVirtualNode node, Cardinal& childCount);
  virtual void DoFreeNode(PVirtualNode node);
  virtual void DoGetImageIndex(PVirtualNode node, TVTImageKind kind, TColumnIndex column, bool& ghosted,
                               Integer& index);
  virtual bool DoExpanding(PVirtualNode node);
  virtual void DoExpanded(PVirtualNode node);
  virtual bool DoCollapsing(PVirtualNode node);
  virtual void DoCollapsed(PVirtualNode node);
  virtual void DoChange(PVirtualNode node);
  virtual void DoFocusChange(PVirtualNode node, TColumnIndex column);
  virtual void DoHeaderClick(const TVTHeaderHitInfo& info);
  virtual bool DoNodeMoving(PVirtualNode node, PVirtualNode target);
  virtual void DoNodeMoved(PVirtualNode node);
  // Attaches a node that was taken out (or is new) to `destination`.
  virtual void InternalConnectNode(PVirtualNode node, PVirtualNode destination, TBaseVirtualTree* target,
                                   TVTNodeAttachMode mode);
  virtual bool DoDragAllowed(PVirtualNode node, TColumnIndex column);
  virtual void DoDragDrop(TObject* source, TVTDragDataObject* data, TShiftState shift, TPoint pt, Integer& effect,
                          TDropMode mode);
  // Paints the content of a cell (text and the like) after the tree part;
  // `rect` is where it goes. Nothing here.
  virtual void PaintCellContent(TCanvas* c, PVirtualNode node, TColumnIndex column, const TRect& rect,
                                bool selected);
  // The width the content of a cell takes (for the focus and selection box).
  virtual Integer CellContentWidth(TCanvas* c, PVirtualNode node, TColumnIndex column);

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DblClick() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void DoEnter() override;
  void DoExit() override;
  void WMVScroll(TMessage& m);
  void WMHScroll(TMessage& m);
  void WMSize(TMessage& m);
  void WMGetDlgCode(TMessage& m);
  void WMCancelMode(TMessage& m);
  void CMMouseWheel(TMessage& m);
  void CMFontChanged(TMessage& m);
  void CMMouseLeave(TMessage& m);

  // The header's height in the client area (0 when it does not show).
  Integer HeaderHeight();
  // The four button images (made and prepared when first painted; made
  // again after a style change).
  void ResetButtonImages() { fButtonsReady = false; }
  // The colour of the tree's background and text in the current look.
  TColor BackColor();
  TColor TextColor();
  void UpdateScrollBars();
  void StructureChanged();

 private:
  PVirtualNode MakeNode(PVirtualNode parent, Cardinal index);
  void AdjustTotal(PVirtualNode node, Integer delta);
  void Renumber(PVirtualNode parent, Cardinal from);
  const std::vector<Cardinal>& Prefix(PVirtualNode parent);
  void Detach(PVirtualNode node);
  void Attach(PVirtualNode node, PVirtualNode parent, Cardinal index);
  void FreeNode(PVirtualNode node);
  void ForgetNode(PVirtualNode node);
  Integer ButtonLeft(PVirtualNode node) const;
  Integer TreePartWidth(PVirtualNode node) const;
  void MakeButtonImages();
  void PaintHeader(TCanvas* c);
  void PaintRow(TCanvas* c, PVirtualNode node, const TRect& row);
  void PaintTreePart(TCanvas* c, PVirtualNode node, const TRect& row, Integer left);
  void FocusRow(Integer row);
  TColumnIndex DividerAt(Integer x, Integer y);
  TColumnIndex MainColumnIndex() const;
  void EndDrag(bool drop);
  // The node's expand button lies under client point (x, y).
  bool OverButton(PVirtualNode node, Integer x);
  void SetHot(PVirtualNode node, bool button);

  std::unique_ptr<TVirtualNode> fRoot;
  std::unique_ptr<TCustomVirtualTreeOptions> fOptions;
  std::unique_ptr<TVTColors> fColors;
  std::unique_ptr<TVTHeader> fHeader;
  Cardinal fNodeCount = 0;
  Integer fNodeDataSize = 0;
  Integer fUpdateCount = 0;
  PVirtualNode fFocusedNode = nullptr;
  TColumnIndex fFocusedColumn = NoColumn;
  Cardinal fSelectedCount = 0;
  Integer fTopRow = 0;
  Integer fOffsetX = 0;
  Integer fIndent = 18;
  TCheckImageKind fCheckImageKind = ckSystemDefault;
  Integer fNodeHeight = 0;
  TCustomImageList* fImages = nullptr;
  TCustomImageList* fStateImages = nullptr;
  bool fUpdatingBars = false;
  bool fButtonsReady = false;
  std::unique_ptr<TBitmap> fButtons[4];
  // Sizing a column from the header.
  TColumnIndex fSizingColumn = NoColumn;
  Integer fSizingStartX = 0;
  Integer fSizingStartWidth = 0;
  // A press that may become a drag, and the drag.
  PVirtualNode fPressNode = nullptr;
  TPoint fPressPoint;
  bool fDragging = false;
  PVirtualNode fDropTarget = nullptr;
  TDropMode fDropMode = dmNowhere;
  Int64 fPaintedRows = 0;
  PVirtualNode fHotNode = nullptr;
  bool fHotButton = false;
};

// The string tree: cells show the texts OnGetText answers.
class TCustomVirtualStringTree : public TBaseVirtualTree {
  VCL_CLASS(TCustomVirtualStringTree, TBaseVirtualTree)
  explicit TCustomVirtualStringTree(TComponent* owner = nullptr) : TBaseVirtualTree(owner) {}

  // The text of a cell (NoColumn: the main column's).
  String Text(PVirtualNode node, TColumnIndex column = NoColumn);
  TVTGetTextEvent OnGetText;

 protected:
  TCustomVirtualTreeOptions* CreateOptions() override;
  virtual void DoGetText(PVirtualNode node, TColumnIndex column, TVSTTextType textType, String& text);
  void PaintCellContent(TCanvas* c, PVirtualNode node, TColumnIndex column, const TRect& rect,
                        bool selected) override;
  Integer CellContentWidth(TCanvas* c, PVirtualNode node, TColumnIndex column) override;
};

class TVirtualStringTree : public TCustomVirtualStringTree {
  VCL_CLASS(TVirtualStringTree, TCustomVirtualStringTree)
  explicit TVirtualStringTree(TComponent* owner = nullptr) : TCustomVirtualStringTree(owner) {}
};

// Unit start-up: the message tables of the virtual tree.
void InitializeVclVirtualTrees();
void FinalizeVclVirtualTrees();

}  // namespace vcl
