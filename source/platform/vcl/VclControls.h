// The platform's controls over the window kernel (VclWindows): a control
// is a component placed in a parent control; a window control
// (`TWinControl`) has a window handle and child controls, a graphic
// control (`TGraphicControl`) draws on its parent's window.
//
// State lives in the control, not in its window: bounds, text, visibility,
// enabling, tab order, styles. A window handle is made when it is first
// needed (`Handle`, or when the control starts showing inside a showing
// parent) from `CreateParams`, and mirrors that state; `RecreateWnd`
// destroys the handles of the control and its children and makes them
// again with nothing lost. A control leaves its parent when it is freed; a
// parent frees its child controls (last first) before the component part
// of it goes, so a child owned by another component leaves that owner too.
//
// Messages: `Perform` hands a message to `WindowProc` (by default the
// virtual `WndProc`, replaceable by hooks, which call the procedure they
// replaced), then `Dispatch` finds the handler registered for the class
// (ClassesMessages.h) and `DefaultHandler` what nobody handles (the window's
// default procedure). Messages that reach a window handle go the same way;
// an exception raised while one is handled goes to
// `Application->HandleException` (VclForms.h).
//
// Layout: `Align` places a control along an edge of its parent's client
// area (less its `Padding`, and the control's `Margins` when
// `AlignWithMargins`), in the order top, bottom, left, right, client;
// controls of one alignment go by their position, the control being placed
// first among equals. A control without alignment keeps the distances its
// `Anchors` name to its parent's edges as the parent is resized (right and
// bottom anchors keep the distance to the right and bottom edge; both
// anchors of an axis stretch; neither keeps the centre in proportion); the
// distances are taken whenever the control's bounds are set from outside
// the layout. `Constraints` bound every size; `AutoSize` fits a window
// control around its children.
//
// Keyboard (the path of one key, see also TApplication): the parent form's
// KeyPreview (`KeyDown` of the form), then the shortcuts of the popup menus
// of the control and of each parent in turn, nearest first, then the form's
// and the application's shortcuts, then CM_CHILDKEY up the parents, then
// for Tab, arrows, Enter and Esc, unless the control wants them
// (CM_WANTSPECIALKEY, WM_GETDLGCODE), CM_DIALOGKEY to the form (Tab moves
// the focus, Enter and Esc reach the default and cancel buttons); only then
// WM_KEYDOWN (`KeyDown`) and the typed characters
// (WM_CHAR, `KeyPress`, again the form's first with KeyPreview).
//
// Threads: controls are used on the main thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlSet.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;

using rtl::TNotifyEvent;

enum TAlign : Byte { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
RTL_ENUM_TYPEINFO(TAlign, u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom")
using TAlignSet = rtl::TSet<TAlign>;

enum TAnchorKind : Byte { akLeft, akTop, akRight, akBottom };
RTL_ENUM_TYPEINFO(TAnchorKind, u"akLeft", u"akTop", u"akRight", u"akBottom")
using TAnchors = rtl::TSet<TAnchorKind>;

// What a control class can do (set by the class).
enum TControlStyleItem : Byte {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground,
  csPannable, csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass, csOverrideStylePaint,
  csNeedsDesignHitTesting
};
using TControlStyle = rtl::TSet<TControlStyleItem>;

// What a control is going through.
enum TControlStateItem : Byte {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy,
  csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning, csRecreating, csAligning,
  csGlassPaint, csPrintClient
};
using TControlState = rtl::TSet<TControlStateItem>;

// Border styles; controls use bsNone and bsSingle, forms all of them.
enum TFormBorderStyle : Byte { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
RTL_ENUM_TYPEINFO(TFormBorderStyle, u"bsNone", u"bsSingle", u"bsSizeable", u"bsDialog", u"bsToolWindow",
                  u"bsSizeToolWin")
using TBorderStyle = TFormBorderStyle;

enum TBiDiMode : Byte { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
RTL_ENUM_TYPEINFO(TBiDiMode, u"bdLeftToRight", u"bdRightToLeft", u"bdRightToLeftNoAlign",
                  u"bdRightToLeftReadingOnly")

// The parts of a control a style paints.
enum TStyleElement : Byte { seFont, seClient, seBorder };
using TStyleElements = rtl::TSet<TStyleElement>;
inline constexpr TStyleElements AllStyleElements{seFont, seClient, seBorder};

// A mouse cursor by the platform's number; Screen->Cursors gives its shape.
using TCursor = SmallInt;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSize = -5;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// The shape of a cursor (the arrow for crDefault and numbers it does not
// know).
TCursorShape CursorShape(TCursor cursor);

using TTabOrder = SmallInt;

// The shift state of a key message's LParam with the current key state.
TShiftState KeyDataToShiftState(LPARAM keyData);
// The shift state from the key state (GetKeyState).
TShiftState KeyboardStateToShiftState();

using TWndMethod = rtl::TMethod<void(TMessage&)>;
using TMouseEvent = rtl::TMethod<void(TObject*, TMouseButton, TShiftState, Integer, Integer)>;
using TMouseMoveEvent = rtl::TMethod<void(TObject*, TShiftState, Integer, Integer)>;
using TKeyEvent = rtl::TMethod<void(TObject*, Word&, TShiftState)>;
using TKeyPressEvent = rtl::TMethod<void(TObject*, rtl::Char&)>;
using TContextPopupEvent = rtl::TMethod<void(TObject*, TPoint, bool&)>;

// Dragging inside the application (VclDragDrop.h): dmAutomatic starts a
// drag at a left press, dmManual only at BeginDrag.
enum TDragMode : Byte { dmManual, dmAutomatic };
RTL_ENUM_TYPEINFO(TDragMode, u"dmManual", u"dmAutomatic")
// What a drag does over a control: comes onto it, leaves it, moves on it.
enum TDragState : Byte { dsDragEnter, dsDragLeave, dsDragMove };
class TDragObject;
class TDragImageList;
// OnStartDrag may hand over a drag object of its own (nil: the control is
// the source).
using TStartDragEvent = rtl::TMethod<void(TObject*, TDragObject*&)>;
// (sender, source, x, y, state, accept): the handler says whether a drop
// would be taken there; x and y in the sender's client coordinates.
using TDragOverEvent = rtl::TMethod<void(TObject*, TObject*, Integer, Integer, TDragState, bool&)>;
using TDragDropEvent = rtl::TMethod<void(TObject*, TObject*, Integer, Integer)>;
// (sender, target, x, y): the target that took the drop, nil when none did.
using TEndDragEvent = rtl::TMethod<void(TObject*, TObject*, Integer, Integer)>;
using TCanResizeEvent = rtl::TMethod<void(TObject*, Integer&, Integer&, bool&)>;

// ---------------------------------------------------------------------------
// Sizes, margins, padding

class TControl;

// Bounds on a control's size (0: none).
class TSizeConstraints : public TPersistent {
  VCL_CLASS(TSizeConstraints, TPersistent)
  explicit TSizeConstraints(TControl* control = nullptr) : fControl(control) {}

  Integer MinWidth() const { return fMinWidth; }
  Integer MinHeight() const { return fMinHeight; }
  Integer MaxWidth() const { return fMaxWidth; }
  Integer MaxHeight() const { return fMaxHeight; }
  // A maximum below the minimum moves the minimum down, and the other way
  // round; the control is resized into the new bounds.
  void SetMinWidth(Integer v);
  void SetMinHeight(Integer v);
  void SetMaxWidth(Integer v);
  void SetMaxHeight(Integer v);
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

 private:
  friend class TControl;
  void Change();
  TControl* fControl;
  Integer fMinWidth = 0, fMinHeight = 0, fMaxWidth = 0, fMaxHeight = 0;
};

// Space around a control (Margins, default 3) or inside a window control
// (Padding, default 0), used by the layout.
class TMargins : public TPersistent {
  VCL_CLASS(TMargins, TPersistent)
  explicit TMargins(TControl* control = nullptr, Integer initial = 3);

  Integer Left() const { return fLeft; }
  Integer Top() const { return fTop; }
  Integer Right() const { return fRight; }
  Integer Bottom() const { return fBottom; }
  void SetLeft(Integer v) { SetBounds(v, fTop, fRight, fBottom); }
  void SetTop(Integer v) { SetBounds(fLeft, v, fRight, fBottom); }
  void SetRight(Integer v) { SetBounds(fLeft, fTop, v, fBottom); }
  void SetBottom(Integer v) { SetBounds(fLeft, fTop, fRight, v); }
  void SetBounds(Integer left, Integer top, Integer right, Integer bottom);
  void Assign(TPersistent* source) override;
  TControl* Control() const { return fControl; }
  TNotifyEvent OnChange;

 private:
  friend class TControl;
  friend class TWinControl;
  TControl* fControl;
  Integer fLeft, fTop, fRight, fBottom;
};

class TPadding : public TMargins {
  VCL_CLASS(TPadding, TMargins)
  explicit TPadding(TControl* control = nullptr) : TMargins(control, 0) {}
};

// ---------------------------------------------------------------------------
// TControl

class TControl : public TComponent {
  VCL_CLASS(TControl, TComponent)

  explicit TControl(TComponent* owner = nullptr);
  // Leaves its parent first.
  ~TControl() override;

  // --- parent -----------------------------------------------------------------
  TWinControl* Parent() const { return fParent; }
  // Moves the control into `parent`'s controls (nil: into none). A control
  // cannot be its own parent or the parent of one of its parents
  // (EInvalidOperation "Control cannot be a parent of itself").
  virtual void SetParent(TWinControl* parent);

  // --- bounds -------------------------------------------------------------------
  Integer Left() const { return fLeft; }
  Integer Top() const { return fTop; }
  Integer Width() const { return fWidth; }
  Integer Height() const { return fHeight; }
  void SetLeft(Integer v) { SetBounds(v, fTop, fWidth, fHeight); }
  void SetTop(Integer v) { SetBounds(fLeft, v, fWidth, fHeight); }
  void SetWidth(Integer v) { SetBounds(fLeft, fTop, v, fHeight); }
  void SetHeight(Integer v) { SetBounds(fLeft, fTop, fWidth, v); }
  // In the parent's client coordinates (the screen for forms). Sizes are
  // bounded by the constraints and never negative.
  virtual void SetBounds(Integer left, Integer top, Integer width, Integer height);
  TRect BoundsRect() const { return rtl::Bounds(fLeft, fTop, fWidth, fHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // (0, 0, client width, client height).
  virtual TRect ClientRect();
  Integer ClientWidth() { return ClientRect().Width(); }
  Integer ClientHeight() { return ClientRect().Height(); }
  void SetClientWidth(Integer v) { SetClientSize({v, ClientHeight()}); }
  void SetClientHeight(Integer v) { SetClientSize({ClientWidth(), v}); }
  virtual void SetClientSize(TSize size);
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(TPoint p) { return p + ClientOrigin(); }
  TPoint ScreenToClient(TPoint p) { return p - ClientOrigin(); }
  // From client coordinates to those of `parent` (nil: the direct parent),
  // which must be one of the parents (EInvalidOperation otherwise).
  TPoint ClientToParent(TPoint p, TWinControl* parent = nullptr);
  TPoint ParentToClient(TPoint p, TWinControl* parent = nullptr);

  // --- layout -------------------------------------------------------------------
  TAlign Align() const { return fAlign; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return fAnchors; }
  void SetAnchors(TAnchors value);
  bool AlignWithMargins() const { return fControlStyle.Contains(csAlignWithMargins); }
  void SetAlignWithMargins(bool value);
  TMargins* Margins() const { return fMargins; }
  TSizeConstraints* Constraints() const { return fConstraints; }
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool value);
  // Sizes the control to its content when AutoSize is on.
  virtual void AdjustSize();

  // --- visibility, enabling -------------------------------------------------------
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return fEnabled; }
  virtual void SetEnabled(bool value);
  // Visible with all its parents (a window control: its window shows).
  virtual bool IsShowing();

  // --- text and hints ----------------------------------------------------------------
  // Through WM_GETTEXT / WM_SETTEXT; setting a different text sends
  // CM_TEXTCHANGED.
  String Text();
  void SetText(StringView value);
  String Caption() { return Text(); }
  void SetCaption(StringView value) { SetText(value); }
  Integer GetTextLen();
  const String& Hint() const { return fHint; }
  void SetHint(StringView value) { fHint = String(value); }
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return fParentShowHint; }
  void SetParentShowHint(bool value);

  // --- colour and font --------------------------------------------------------------
  // Setting them ends taking them from the parent (ParentColor,
  // ParentFont); CM_COLORCHANGED / CM_FONTCHANGED follow every change, and
  // window controls pass them on to the children that take their parent's.
  TColor Color() const { return fColor; }
  virtual void SetColor(TColor value);
  bool ParentColor() const { return fParentColor; }
  void SetParentColor(bool value);
  TFont* Font() const { return fFont; }
  void SetFont(TFont* value);
  bool ParentFont() const { return fParentFont; }
  void SetParentFont(bool value);

  // --- reading order ------------------------------------------------------------------
  TBiDiMode BiDiMode() const { return fBiDiMode; }
  void SetBiDiMode(TBiDiMode value);
  bool ParentBiDiMode() const { return fParentBiDiMode; }
  void SetParentBiDiMode(bool value);
  bool IsRightToLeft() const { return fBiDiMode != bdLeftToRight; }
  virtual bool UseRightToLeftAlignment() const { return fBiDiMode == bdRightToLeft; }
  bool UseRightToLeftReading() const { return fBiDiMode != bdLeftToRight; }

  // --- menus, cursor, styles ------------------------------------------------------------
  TPopupMenu* PopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(TPopupMenu* value);
  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor value) { fCursor = value; }
  TControlStyle ControlStyle() const { return fControlStyle; }
  void SetControlStyle(TControlStyle value) { fControlStyle = value; }
  TControlState ControlState() const { return fControlState; }
  void SetControlState(TControlState value) { fControlState = value; }
  TStyleElements StyleElements() const { return fStyleElements; }
  // CM_STYLECHANGED when it changes.
  void SetStyleElements(TStyleElements value);

  // --- scaling ------------------------------------------------------------------------------
  // Scales bounds, constraints and margins by m / d (and the children's).
  void ScaleBy(Integer m, Integer d);
  // The pixel density the control's sizes are made for.
  Integer CurrentPPI() const { return fCurrentPPI; }
  // Scales to `newPPI` from CurrentPPI.
  virtual void ScaleForPPI(Integer newPPI);

  // --- painting -----------------------------------------------------------------------------
  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // --- z-order -----------------------------------------------------------------------------
  void BringToFront();
  void SendToBack();

  // --- messages ----------------------------------------------------------------------------
  LRESULT Perform(UINT msg, WPARAM w = 0, LPARAM l = 0);
  const TWndMethod& WindowProc() const { return fWindowProc; }
  void SetWindowProc(TWndMethod proc);
  virtual void WndProc(TMessage& message);
  // WM_GETTEXT, WM_SETTEXT and WM_GETTEXTLENGTH on the control's own text;
  // a window control passes everything to its window's default procedure.
  void DefaultHandler(TMessage& message) override;

  // --- actions -------------------------------------------------------------------------------
  // The action the control shows and runs (VclActnList.h): caption,
  // enabled state, hint and visibility follow it, and a click runs it
  // unless OnClick is a handler of the control's own.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* value);
  TControlActionLink* ActionLink() const { return fActionLink; }
  // Updates the linked action (the application calls it when idle).
  virtual void InitiateAction();

  // --- mouse ---------------------------------------------------------------------------------
  bool MouseCapture();
  void SetMouseCapture(bool value);
  virtual void Click();
  virtual void DblClick();

  // --- dragging (VclDragDrop.cpp) ---------------------------------------------------------
  TDragMode DragMode() const { return fDragMode; }
  void SetDragMode(TDragMode value) { fDragMode = value; }
  // The pointer over a target that accepts the drop (crNoDrop elsewhere).
  TCursor DragCursor() const { return fDragCursor; }
  void SetDragCursor(TCursor value) { fDragCursor = value; }
  // Starts dragging the control: at once, or once the mouse moved
  // `threshold` pixels (-1: the system's distance) with the button held.
  // The left button must be down; nothing happens while a drag runs.
  void BeginDrag(bool immediate, Integer threshold = -1);
  // Ends the control's drag: dropped where it is (when the target there
  // accepts) or cancelled.
  void EndDrag(bool drop);
  bool Dragging() const;
  // The target side: whether a drop of `source` at (x, y) would be taken
  // (OnDragOver decides; without it nothing is), and the drop itself
  // (OnDragDrop).
  virtual void DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, Integer x, Integer y);
  // The image shown under the pointer while the control is dragged (over
  // targets with csDisplayDragImage); nil: none.
  virtual TDragImageList* GetDragImages() { return nullptr; }

  // --- events --------------------------------------------------------------------------------
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TContextPopupEvent OnContextPopup;
  TCanResizeEvent OnCanResize;

  // --- streaming ----------------------------------------------------------------------------
  TComponent* GetParentComponent() const override;
  bool HasParent() const override;
  void SetParentComponent(TComponent* value) override;

  // The window handle the control draws on and gets its input from (its
  // own, or its parent's for a graphic control); 0 when none.
  virtual HWND EffectiveHandle();

  static void RegisterMessages();

 protected:
  friend class TWinControl;
  friend class TCustomForm;
  friend class TDragRun;
  friend class TSizeConstraints;
  friend class TMargins;

  void ChangeName(StringView newName) override;
  void Notification(TComponent* component, TOperation operation) override;
  // Scaling of this control (and, in window controls, its children).
  virtual void ChangeScale(Integer m, Integer d, bool isDpiChange);
  // The size the control would take; true when it may change.
  virtual bool CanAutoSize(Integer& newWidth, Integer& newHeight);
  virtual bool CanResize(Integer& newWidth, Integer& newHeight);
  virtual void ConstrainedResize(Integer& minW, Integer& minH, Integer& maxW, Integer& maxH) {}
  virtual void Resize();
  // Asks the parent to lay its controls out again.
  virtual void RequestAlign();
  // Keeps the anchor distances of the current bounds.
  void UpdateAnchorRules();
  virtual void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y);
  virtual void MouseMove(TShiftState shift, Integer x, Integer y);
  virtual void DoContextPopup(TPoint mousePos, bool& handled);
  // A drag of the control starts (OnStartDrag) and ends (OnEndDrag).
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DoEndDrag(TObject* target, Integer x, Integer y);
  // The link a newly linked action gets (a TControlActionLink here).
  virtual TControlActionLink* CreateActionLink();
  // Takes the action's properties; with `checkDefaults` only those the
  // control still has at their defaults.
  virtual void ActionChange(TObject* sender, bool checkDefaults);
  // Invalidates the control's rectangle on its parent's window.
  void InvalidateControl(bool isVisible, bool isOpaque);

  // Message handlers.
  void WMMouseMove(TMessage& m);
  void WMLButtonDown(TMessage& m);
  void WMLButtonUp(TMessage& m);
  void WMLButtonDblClk(TMessage& m);
  void WMRButtonDown(TMessage& m);
  void WMRButtonUp(TMessage& m);
  void WMMButtonDown(TMessage& m);
  void WMMButtonUp(TMessage& m);
  void WMContextMenu(TMessage& m);
  // The linked action may change or refuse the hint (DoShowHint).
  void CMHintShow(TMessage& m);
  void CMVisibleChanged(TMessage& m);
  void CMEnabledChanged(TMessage& m);
  void CMTextChanged(TMessage& m);
  void CMParentShowHintChanged(TMessage& m);
  void CMParentBiDiModeChanged(TMessage& m);
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void CMHitTest(TMessage& m) { m.Result = 1; }
  void CMColorChanged(TMessage& m);
  void CMFontChanged(TMessage& m);
  void CMParentColorChanged(TMessage& m);
  void CMParentFontChanged(TMessage& m);
  void FontChanged(TObject* sender);

  TWinControl* fParent = nullptr;
  Integer fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
  String fText;
  bool fVisible = true;
  bool fEnabled = true;
  TControlStyle fControlStyle;
  TControlState fControlState;
  Integer fCurrentPPI = 96;
  TColor fColor = clWindow;
  bool fParentColor = true;
  bool fParentFont = true;
  TFont* fFont;

 private:
  void DoMouseDown(TMessage& m, TMouseButton button, TShiftState extra);
  void DoActionChange(TObject* sender);
  void DoMouseUp(TMessage& m, TMouseButton button);
  void ApplyAnchors(TSize parentSize);

  TAlign fAlign = alNone;
  TAnchors fAnchors{akLeft, akTop};
  // The bounds and the parent's client size the anchors keep to.
  TRect fAnchorBounds;
  TSize fAnchorParentSize;
  bool fAnchorsValid = false;
  TMargins* fMargins;
  TSizeConstraints* fConstraints;
  bool fAutoSize = false;
  String fHint;
  bool fShowHint = false;
  bool fParentShowHint = true;
  TBiDiMode fBiDiMode = bdLeftToRight;
  bool fParentBiDiMode = true;
  TPopupMenu* fPopupMenu = nullptr;
  TCursor fCursor = crDefault;
  TDragMode fDragMode = dmManual;
  TCursor fDragCursor = crDrag;
  TStyleElements fStyleElements = AllStyleElements;
  TWndMethod fWindowProc;
  TControlActionLink* fActionLink = nullptr;
};

// ---------------------------------------------------------------------------
// TWinControl

// What a window control's window is made from.
struct TCreateParams {
  String Caption;
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  LPARAM Param = 0;
  Cardinal WindowClassStyle = 0;
  // The pointer over the window's client area when no control sets one.
  TCursorShape WindowClassCursor = TCursorShape::Arrow;
  String WinClassName;
};

class TWinControl : public TControl {
  VCL_CLASS(TWinControl, TControl)

  explicit TWinControl(TComponent* owner = nullptr);
  ~TWinControl() override;

  // --- children --------------------------------------------------------------------
  Integer ControlCount() const { return Integer(fControls.size()); }
  // 0 .. ControlCount - 1, else EListError "List index out of bounds (%d)".
  TControl* Controls(Integer index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // True when `control` is this control or sits in it at any depth.
  bool ContainsControl(TControl* control) const;
  // The visible child control at a client point (graphic controls first,
  // then window controls when asked); nil when none.
  TControl* ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls = false);
  // The direct child of that name (ignoring case); nil when none.
  TControl* FindChildControl(StringView name) const;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, Integer order) override;

  // --- the window ----------------------------------------------------------------------
  // Makes the handle when there is none (and the parents' first). A control
  // without parent, parent window or a top-level style raises
  // EInvalidOperation "Control '%s' has no parent window".
  HWND Handle();
  bool HandleAllocated() const { return fHandle != 0; }
  void HandleNeeded() { Handle(); }
  HWND EffectiveHandle() override { return Handle(); }
  // A window outside the control tree to live in (a control without parent).
  HWND ParentWindow() const { return fParentWindow; }
  void SetParentWindow(HWND value);
  // Destroys the handles of this control and its children and makes them
  // again (csRecreating meanwhile); text, bounds, children and focus stay.
  void RecreateWnd();
  // Destroys the handles of this control and its children.
  void DestroyHandle();

  // --- showing --------------------------------------------------------------------------
  // The control and all its parents are visible (and the handle exists).
  bool Showing() const;
  bool IsShowing() override { return Showing(); }
  // Shows or hides the window to match the control's state.
  void UpdateControlState();

  // --- focus and tab order ------------------------------------------------------------
  bool Focused();
  // Visible and enabled up to its form, which must exist.
  virtual bool CanFocus();
  // Through the parent form (EInvalidOperation "Control '%s' has no parent
  // window" without one).
  virtual void SetFocus();
  TTabOrder TabOrder() const;
  // -1 (or beyond the end): last.
  void SetTabOrder(TTabOrder value);
  bool TabStop() const { return fTabStop; }
  virtual void SetTabStop(bool value);
  // Window controls inside in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list);
  // The control after (or before) `current` in the tab order of this
  // control's descendants that can take the focus (and is a tab stop when
  // `checkTabStop`, a direct child when `checkParent`); nil when none.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  // Focuses the next control (FindNextControl, wrapping).
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  void SelectFirst();

  // --- layout ----------------------------------------------------------------------------
  void DisableAlign();
  // Realigns when the last DisableAlign is undone and a layout was asked.
  void EnableAlign();
  bool AlignDisabled() const { return fAlignLevel > 0; }
  void Realign();
  TPadding* Padding() const { return fPadding; }
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;

  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // The brush the background is erased with (the control's colour).
  TBrush* Brush() const { return fBrush; }
  // Paints the control and its children into `dc` at (x, y).
  void PaintTo(HDC dc, Integer x, Integer y);

  // --- messages to children ---------------------------------------------------------------
  // Hands the message to each child until one answers (Result != 0).
  void Broadcast(TMessage& message);
  void NotifyControls(UINT msg);

  // --- events -----------------------------------------------------------------------------
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void DefaultHandler(TMessage& message) override;
  void WndProc(TMessage& message) override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;

  static void RegisterMessages();

 protected:
  friend class TControl;
  friend class TCustomForm;

  virtual void CreateParams(TCreateParams& params);
  // True while CreateParams is asked only for the frame of the window (to
  // know the client area): it must then make no window handles.
  static bool MeasuringParams();
  // The height of the menu bar the window would have above its client
  // area at that client width (0 here; forms with a main menu).
  virtual Integer MenuBarHeightFor(Integer /*clientWidth*/) { return 0; }
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  void CreateHandle();
  // Shows or hides the window of a showing control and makes the handles of
  // showing children.
  virtual void UpdateShowing();
  virtual void AlignControls(TControl* control, TRect& rect);
  // Places child `c` by alignment `align` in `rect`, and takes what it
  // fills from an edge of `rect`.
  void PlaceAligned(TControl* c, TAlign align, TRect& rect);
  // Runs `step` in the aligning state (csAligning), which a child's own
  // moves leave as they are meanwhile.
  template <class F>
  void WhileAligning(F&& step) {
    fControlState.Include(csAligning);
    try {
      step();
    } catch (...) {
      fControlState.Exclude(csAligning);
      throw;
    }
    fControlState.Exclude(csAligning);
  }
  virtual void AdjustClientRect(TRect& rect);
  // Positions an alCustom control (nothing here).
  virtual void CustomAlignPosition(TControl*, Integer&, Integer&, Integer&, Integer&, TRect&) {}
  bool CanAutoSize(Integer& newWidth, Integer& newHeight) override;
  void ChangeScale(Integer m, Integer d, bool isDpiChange) override;
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void KeyPress(rtl::Char& key);
  virtual void DoEnter();
  virtual void DoExit();
  // Paints the window (WM_PAINT): graphic children over it.
  virtual void PaintHandler(TMessage& message);
  virtual void PaintWindow(HDC dc);
  void PaintControls(HDC dc, TControl* first);
  // The window procedure given to the kernel.
  LRESULT MainWndProc(HWND wnd, UINT msg, WPARAM w, LPARAM l);
  void SetZOrderOfHandle();
  // Removes the focus from this control and its children (to the form).
  void RemoveFocus(bool removing);
  void UpdateBounds();

  // Message handlers.
  void WMPaint(TMessage& m);
  void WMEraseBkgnd(TMessage& m);
  void WMSize(TMessage& m);
  void WMMove(TMessage& m);
  void WMWindowPosChanged(TMessage& m);
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  void WMChar(TMessage& m);
  void WMSysKeyDown(TMessage& m);
  void WMSysKeyUp(TMessage& m);
  void WMNCDestroy(TMessage& m);
  void WMSetCursor(TMessage& m);
  void WMMouseWheel(TMessage& m);
  void CNKeyDown(TMessage& m);
  void CNChar(TMessage& m);
  void CNSysChar(TMessage& m);
  void CMChildKey(TMessage& m);
  void CMDialogKey(TMessage& m);
  void CMDialogChar(TMessage& m);
  void CMFocusChanged(TMessage& m);
  void CMEnter(TMessage& m);
  void CMExit(TMessage& m);
  void CMEnabledChanged(TMessage& m);
  void CMVisibleChanged(TMessage& m);
  void CMShowingChanged(TMessage& m);
  void CMRecreateWnd(TMessage& m);
  void CMInvalidate(TMessage& m);
  void CMBorderChanged(TMessage& m);
  void CMColorChanged(TMessage& m);
  void CMFontChanged(TMessage& m);

  // The key handling of WM_KEYDOWN, WM_KEYUP and WM_CHAR (the form first
  // with KeyPreview, then the control); true when the key was consumed
  // (set to 0), and the message carries the key as changed.
  bool DoKeyDown(TMessage& m);
  bool DoKeyUp(TMessage& m);
  bool DoKeyPress(TMessage& m);

  HWND fHandle = 0;
  bool fShowing = false;

 private:
  void DoAlign(TControl* control, TAlign align, TRect& rect);
  void AlignControl(TControl* control);
  void DestroyChildHandles();

  std::vector<TControl*> fControls;
  std::vector<TWinControl*> fTabList;
  HWND fParentWindow = 0;
  bool fTabStop = false;
  Integer fAlignLevel = 0;
  TPadding* fPadding;
  TBorderStyle fBorderStyle = bsNone;
  TBrush* fBrush;
};

// The canvas of a control: during a paint it draws with the paint's
// context; otherwise it takes a context of the control's window when it
// draws, which the application frees after the message being handled.
class TControlCanvas : public TCanvas {
  VCL_CLASS(TControlCanvas, TCanvas)
  TControlCanvas();
  ~TControlCanvas() override;

  TControl* Control() const { return fControl; }
  void SetControl(TControl* control);
  // Frees a context it took itself.
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TControl* fControl = nullptr;
  HWND fWindow = 0;
  HDC fOwnDC = nullptr;
};

// Frees the contexts control canvases took outside a paint.
void FreeDeviceContexts();

// A window control that paints itself (`Paint`) on its `Canvas`.
class TCustomControl : public TWinControl {
  VCL_CLASS(TCustomControl, TWinControl)
  explicit TCustomControl(TComponent* owner = nullptr);
  ~TCustomControl() override;

  TCanvas* Canvas() const;

 protected:
  // Paints the control (nothing here); the canvas has the control's font
  // and brush.
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

 private:
  TControlCanvas* fCanvas;
};

// A control without a window, painted by its parent (`Paint`) on its
// `Canvas`, which is made when first asked for (a form of many labels
// that are never painted holds none).
class TGraphicControl : public TControl {
  VCL_CLASS(TGraphicControl, TControl)
  explicit TGraphicControl(TComponent* owner = nullptr);
  ~TGraphicControl() override;

  TCanvas* Canvas() const;
  static void RegisterMessages();

 protected:
  virtual void Paint() {}
  void WMPaint(TMessage& m);

 private:
  mutable TControlCanvas* fCanvas = nullptr;
};

// The window control that owns a handle (nil when none does).
TWinControl* FindControl(HWND wnd);
// The control under a screen point: the window control there, or its
// visible graphic child under the point.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled);

// A window that hands its messages to `proc` (a message-only window); for
// timers and other helpers. `DeallocateHWnd` destroys it.
HWND AllocateHWnd(std::function<void(TMessage&)> proc);
void DeallocateHWnd(HWND wnd);

// One line per control, indented two spaces per level: name, ":", class,
// the bounds as (left, top, width, height), "visible" or "hidden", and the
// text in quotes when it has one.
String DumpControlTree(TControl* root);

// The style engine's way into window controls (set by the style manager,
// platform/styles; nil entries do nothing): `HandleMessage` sees every
// message of a window control before the control does and answers true
// when a style hook handled it; `PaintControl` paints the control's own
// face on `dc` instead of the control (true) or leaves it to the control
// (false); `ControlDestroyed` is told when a window control goes.
struct TStyleEngineEntry {
  bool (*HandleMessage)(TWinControl* control, TMessage& message) = nullptr;
  bool (*PaintControl)(TWinControl* control, HDC dc) = nullptr;
  void (*ControlDestroyed)(TWinControl* control) = nullptr;
};
void SetStyleEngineEntry(const TStyleEngineEntry& entry);

// Unit start-up: the message tables of the control classes.
void InitializeVclControls();
void FinalizeVclControls();

}  // namespace vcl
