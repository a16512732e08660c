// The timer, the containers and the display controls of the platform:
// panel, bevel, image, splitter, group box, radio group and scroll bar.
// Each paints itself through the canvas in the platform's default look.
//
// Timer: OnTimer every Interval milliseconds while Enabled, on the main
// thread when the message pump runs (a WM_TIMER of the window kernel, so it
// follows the kernel's clock). Interval 0, Enabled off or no OnTimer: no
// timer runs.
//
// Panel: an outer bevel, a border of BorderWidth in the panel's colour and
// an inner bevel frame the client area (children go inside them); the
// caption is drawn by Alignment and VerticalAlignment.
//
// Radio group: a group box with one radio button per item, laid out in
// Columns; exactly one item (ItemIndex) or none is checked. A click on an
// item, or an arrow key moving the focus to it, checks it when CanModify
// allows; every change of ItemIndex, also one made by the program, fires
// OnClick. Only the checked item is a tab stop.
//
// Splitter: dragged with the mouse, it resizes the control aligned to the
// same edge just before it (never below MinSize, nor leaving the other
// side less than MinSize); OnMoved follows the drag.
//
// Scroll bar: the platform's scroll-bar control. Its state follows the
// kernel's rules (VclWindows.h); presses and keys move Position by
// SmallChange or LargeChange (OnScroll may change the new position), the
// thumb follows the mouse; OnChange follows every change of Position.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

class TTimer : public TComponent {
  VCL_CLASS(TTimer, TComponent)
  explicit TTimer(TComponent* owner = nullptr);
  ~TTimer() override;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  Cardinal Interval() const { return fInterval; }
  void SetInterval(Cardinal value);
  const rtl::TNotifyEvent& OnTimer() const { return fOnTimer; }
  void SetOnTimer(rtl::TNotifyEvent value);

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& m);

  bool fEnabled = true;
  Cardinal fInterval = 1000;
  rtl::TNotifyEvent fOnTimer;
  HWND fWindow = 0;
};

// ---------------------------------------------------------------------------
// Panel

enum TBevelCut : Byte { bvNone, bvLowered, bvRaised, bvSpace };
RTL_ENUM_TYPEINFO(TBevelCut, u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace")
enum TVerticalAlignment : Byte { taAlignTop, taAlignBottom, taVerticalCenter };
RTL_ENUM_TYPEINFO(TVerticalAlignment, u"taAlignTop", u"taAlignBottom", u"taVerticalCenter")

// A 3-D frame `width` pixels wide: `topLeft` on the top and left edges,
// `bottomRight` on the others; `rect` shrinks by it.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topLeft, TColor bottomRight, Integer width);

class TCustomPanel : public TCustomControl {
  VCL_CLASS(TCustomPanel, TCustomControl)
  explicit TCustomPanel(TComponent* owner = nullptr);

  TBevelCut BevelInner() const { return fBevelInner; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  Integer BevelWidth() const { return fBevelWidth; }
  // Below 1: 1.
  void SetBevelWidth(Integer value);
  Integer BorderWidth() const { return fBorderWidth; }
  // Below 0: 0.
  void SetBorderWidth(Integer value);
  rtl::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(rtl::TAlignment value);
  TVerticalAlignment VerticalAlignment() const { return fVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment value);
  bool ShowCaption() const { return fShowCaption; }
  void SetShowCaption(bool value);
  bool FullRepaint() const { return fFullRepaint; }
  void SetFullRepaint(bool value) { fFullRepaint = value; }
  bool Locked() const { return fLocked; }
  void SetLocked(bool value) { fLocked = value; }
  bool ParentBackground() const { return fParentBackground; }
  void SetParentBackground(bool value);
  void WndProc(TMessage& message) override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  // The frame the bevels and the border take on each side.
  Integer FrameWidth() const;

 private:
  TBevelCut fBevelInner = bvNone;
  TBevelCut fBevelOuter = bvRaised;
  Integer fBevelWidth = 1;
  Integer fBorderWidth = 0;
  rtl::TAlignment fAlignment = rtl::taCenter;
  TVerticalAlignment fVerticalAlignment = taVerticalCenter;
  bool fShowCaption = true;
  bool fFullRepaint = true;
  bool fLocked = false;
  bool fParentBackground = true;
};

class TPanel : public TCustomPanel {
  VCL_CLASS(TPanel, TCustomPanel)
  explicit TPanel(TComponent* owner = nullptr) : TCustomPanel(owner) {}
};

// ---------------------------------------------------------------------------
// Bevel

enum TBevelShape : Byte { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
RTL_ENUM_TYPEINFO(TBevelShape, u"bsBox", u"bsFrame", u"bsTopLine", u"bsBottomLine", u"bsLeftLine",
                  u"bsRightLine", u"bsSpacer")
enum TBevelStyle : Byte { bsLowered, bsRaised };
RTL_ENUM_TYPEINFO(TBevelStyle, u"bsLowered", u"bsRaised")

class TBevel : public TGraphicControl {
  VCL_CLASS(TBevel, TGraphicControl)
  explicit TBevel(TComponent* owner = nullptr);

  TBevelShape Shape() const { return fShape; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return fStyle; }
  void SetStyle(TBevelStyle value);

 protected:
  void Paint() override;

 private:
  TBevelShape fShape = bsBox;
  TBevelStyle fStyle = bsLowered;
};

// ---------------------------------------------------------------------------
// Image

class TImage : public TGraphicControl {
  VCL_CLASS(TImage, TGraphicControl)
  explicit TImage(TComponent* owner = nullptr);
  ~TImage() override;

  TPicture* Picture() const { return fPicture.get(); }
  void SetPicture(TPicture* value);
  // The picture's bitmap canvas (the picture becomes a bitmap of the
  // control's size when it is empty; other pictures: EInvalidOperation
  // "Can only modify an image if it contains a bitmap").
  TCanvas* Canvas();
  bool Stretch() const { return fStretch; }
  void SetStretch(bool value);
  bool Center() const { return fCenter; }
  void SetCenter(bool value);
  bool Proportional() const { return fProportional; }
  void SetProportional(bool value);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value);
  // Where the picture is drawn in the client area.
  TRect DestRect();
  void AdjustSize() override;

 protected:
  void Paint() override;
  bool CanAutoSize(Integer& newWidth, Integer& newHeight) override;

 private:
  void PictureChanged(TObject*);
  std::unique_ptr<TPicture> fPicture;
  bool fStretch = false;
  bool fCenter = false;
  bool fProportional = false;
  bool fTransparent = false;
};

// ---------------------------------------------------------------------------
// Splitter

enum TResizeStyle : Byte { rsNone, rsLine, rsUpdate, rsPattern };
RTL_ENUM_TYPEINFO(TResizeStyle, u"rsNone", u"rsLine", u"rsUpdate", u"rsPattern")
using TCanResizeSplitEvent = rtl::TMethod<void(TObject*, Integer&, bool&)>;

class TSplitter : public TGraphicControl {
  VCL_CLASS(TSplitter, TGraphicControl)
  explicit TSplitter(TComponent* owner = nullptr);

  Integer MinSize() const { return fMinSize; }
  void SetMinSize(Integer value) { fMinSize = std::max<Integer>(1, value); }
  bool AutoSnap() const { return fAutoSnap; }
  void SetAutoSnap(bool value) { fAutoSnap = value; }
  bool Beveled() const { return fBeveled; }
  void SetBeveled(bool value);
  // rsUpdate resizes while dragging; the others when the mouse goes up.
  TResizeStyle ResizeStyle() const { return fResizeStyle; }
  void SetResizeStyle(TResizeStyle value) { fResizeStyle = value; }
  // The control it resizes (found at each press); nil when none.
  TControl* FindControl();

  TCanResizeSplitEvent OnCanResize;
  TNotifyEvent OnMoved;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // A splitter between rows shows the up-and-down cursor, one between
  // columns the left-and-right one (unless given a cursor of its own).
  void RequestAlign() override;

 private:
  bool Horizontal() const { return Align() == alTop || Align() == alBottom; }
  void UpdateSize();
  void ApplySize();

  Integer fMinSize = 30;
  bool fAutoSnap = true;
  bool fBeveled = false;
  TResizeStyle fResizeStyle = rsPattern;
  TControl* fControl = nullptr;
  TPoint fDownPos;  // on the screen
  Integer fOldSize = 0, fNewSize = 0, fMaxSize = 0;
  bool fDragging = false;
};

// ---------------------------------------------------------------------------
// Group box and radio group

class TCustomGroupBox : public TCustomControl {
  VCL_CLASS(TCustomGroupBox, TCustomControl)
  explicit TCustomGroupBox(TComponent* owner = nullptr);
  void WndProc(TMessage& message) override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  // The height of a line of the caption's font.
  Integer CaptionHeight();
};

class TGroupBox : public TCustomGroupBox {
  VCL_CLASS(TGroupBox, TCustomGroupBox)
  explicit TGroupBox(TComponent* owner = nullptr) : TCustomGroupBox(owner) {}
};

class TCustomRadioGroup;

// One item of a radio group: a radio button whose check the group keeps.
class TGroupButton : public TButtonControl {
  VCL_CLASS(TGroupButton, TButtonControl)
  explicit TGroupButton(TCustomRadioGroup* group);

  bool Checked() const { return fChecked; }
  // Checking one item unchecks the others.
  void SetChecked(bool value);
  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;

 private:
  friend class TCustomRadioGroup;
  TCustomRadioGroup* fGroup;
  bool fChecked = false;
  bool fSpaceDown = false;
};

class TCustomRadioGroup : public TCustomGroupBox {
  VCL_CLASS(TCustomRadioGroup, TCustomGroupBox)
  explicit TCustomRadioGroup(TComponent* owner = nullptr);
  ~TCustomRadioGroup() override;

  rtl::TStrings* Items() const;
  void SetItems(rtl::TStrings* value);
  Integer ItemIndex() const { return fItemIndex; }
  // -1 .. item count - 1 (beyond: the nearest); OnClick when it changes.
  void SetItemIndex(Integer value);
  Integer Columns() const { return fColumns; }
  // 1 .. 16, else EInvalidOperation "Property value out of range".
  void SetColumns(Integer value);
  Integer ButtonCount() const { return Integer(fButtons.size()); }
  TGroupButton* Buttons(Integer index) const;
  void WndProc(TMessage& message) override;

 protected:
  // Asked before the user checks an item; true here.
  virtual bool CanModify() { return true; }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TGroupButton;
  void ItemsChanged(TObject*);
  void RebuildButtons();
  void ArrangeButtons();
  // A button was checked by the user.
  void ButtonChecked(TGroupButton* button);

  rtl::TStringList* fItems;
  std::vector<TGroupButton*> fButtons;
  Integer fItemIndex = -1;
  Integer fColumns = 1;
  bool fUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  VCL_CLASS(TRadioGroup, TCustomRadioGroup)
  explicit TRadioGroup(TComponent* owner = nullptr) : TCustomRadioGroup(owner) {}
};

// ---------------------------------------------------------------------------
// Scroll bar

enum TScrollBarKind : Byte { sbHorizontal, sbVertical };
RTL_ENUM_TYPEINFO(TScrollBarKind, u"sbHorizontal", u"sbVertical")
enum TScrollCode : Byte { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
                          scEndScroll };
RTL_ENUM_TYPEINFO(TScrollCode, u"scLineUp", u"scLineDown", u"scPageUp", u"scPageDown", u"scPosition",
                  u"scTrack", u"scTop", u"scBottom", u"scEndScroll")
using TScrollEvent = rtl::TMethod<void(TObject*, TScrollCode, Integer&)>;

class TScrollBar : public TCustomControl {
  VCL_CLASS(TScrollBar, TCustomControl)
  explicit TScrollBar(TComponent* owner = nullptr);

  TScrollBarKind Kind() const { return fKind; }
  void SetKind(TScrollBarKind value);
  Integer Min() const { return fInfo.nMin; }
  Integer Max() const { return fInfo.nMax; }
  Integer PageSize() const { return Integer(fInfo.nPage); }
  Integer Position() const { return fInfo.nPos; }
  void SetMin(Integer value) { SetParams(Position(), value, Max()); }
  void SetMax(Integer value) { SetParams(Position(), Min(), value); }
  void SetPosition(Integer value) { SetParams(value, Min(), Max()); }
  // A maximum below the minimum raises EInvalidOperation "%s property out
  // of range" and changes nothing.
  void SetParams(Integer position, Integer min, Integer max);
  void SetPageSize(Integer value);
  SmallInt SmallChange() const { return fSmallChange; }
  void SetSmallChange(SmallInt value) { fSmallChange = value; }
  SmallInt LargeChange() const { return fLargeChange; }
  void SetLargeChange(SmallInt value) { fLargeChange = value; }

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;
  void WndProc(TMessage& message) override;

 protected:
  virtual void Change();
  virtual void Scroll(TScrollCode code, Integer& position);
  void Paint() override;

 private:
  // A scroll request (SB_ code) as the platform's control handles it.
  void DoScroll(Integer code, Integer trackPos);
  TScrollBarLayout BarLayout();

  TScrollBarKind fKind = sbHorizontal;
  TScrollInfo fInfo;
  SmallInt fSmallChange = 1;
  SmallInt fLargeChange = 1;
  Integer fPressed = -1;  // the SB_ request of the part held down
  Integer fGrab = 0;
  Integer fTrackPos = 0;
};

void InitializeVclExtCtrls();
void FinalizeVclExtCtrls();

}  // namespace vcl
