// The timer, panel, bevel, image, splitter, group box, radio group and
// scroll bar.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Panel
//   Bevel
//   Image
//   Splitter
//   Group box
//   Radio group
//   Scroll bar
#include "platform/vcl/VclExtCtrls.h"

#include <algorithm>
#include <array>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

namespace {
// Timer ids are counted per window. Each TTimer has a window of its own and the scroll bar sets
// its timer on its own handle, so this id and the next can share a value without clashing.
constexpr NativeUInt kTimerId = 1;
constexpr NativeUInt kScrollBarRepeatTimer = 1;
constexpr char16_t SExtCtrlsPropertyOutOfRange[] = u"%s property out of range";
constexpr char16_t SExtCtrlsValueOutOfRange[] = u"Property value out of range";
constexpr char16_t SExtCtrlsImageCanvasNeedsBitmap[] = u"Can only modify an image if it contains a bitmap";
constexpr char16_t SExtCtrlsListIndexError[] = u"List index out of bounds (%d)";

// Text metrics of a font without any window.
Integer ExtCtrlsTextHeight(TFont* font, StringView text) {
  // Measures on a device made just for this call, so the layout code can ask for the text height
  // before a control has a window. The canvas lets go of the context before the locals go out of
  // scope.
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(font);
  const Integer h = canvas.TextHeight(text);
  canvas.SetHandle(nullptr);
  return h;
}

// Leaves the pen in the given colour and moves the pen position. LineTo stops short of its end
// point, which is why callers pass an end one pixel past the last pixel they want drawn.
void ExtCtrlsLine(TCanvas* c, TColor color, Integer x0, Integer y0, Integer x1, Integer y1) {
  c->Pen()->SetColor(color);
  c->MoveTo(x0, y0);
  c->LineTo(x1, y1);
}
}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

// The window is made on demand by UpdateTimer, so a timer that was never started has none to give
// back.
TTimer::~TTimer() {
  fEnabled = false;
  if (fWindow) DeallocateHWnd(fWindow);
  fWindow = 0;
}

// The one place that starts and stops the system timer; the setters store their value and come
// here. It kills before it sets, so a change of interval or handler begins a full new interval.
// The timer runs only with a nonzero interval, fEnabled and a handler all present. The window is
// allocated at the first start and then kept until the destructor, so switching on and off does
// not recreate it.
void TTimer::UpdateTimer() {
  if (fWindow) KillTimer(fWindow, kTimerId);
  if (fInterval == 0 || !fEnabled || !fOnTimer) return;
  if (!fWindow) fWindow = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  SetTimer(fWindow, kTimerId, fInterval);
}

void TTimer::WndProc(TMessage& m) {
  if (m.Msg == WM_TIMER) {
    // An exception from the handler is reported here, because it must not travel out through the
    // window procedure into the message loop.
    try {
      Timer();
    } catch (...) {
      ApplicationHandleException(this);
    }
    m.Result = 0;
    return;
  }
  m.Result = DefWindowProc(fWindow, m.Msg, m.WParam, m.LParam);
}

void TTimer::Timer() {
  // Tests fEnabled again: KillTimer does not take back a WM_TIMER already in the queue, so one can
  // still arrive after the timer was disabled.
  if (fEnabled && fOnTimer) fOnTimer(this);
}

void TTimer::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal value) {
  if (fInterval == value) return;
  fInterval = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(rtl::TNotifyEvent value) {
  fOnTimer = value;
  // Assigning a handler can start the timer and clearing it stops the timer, since UpdateTimer
  // counts a missing handler as a reason not to run.
  UpdateTimer();
}

// =============================================================================
// [SECTION] Panel

void Frame3D(TCanvas* c, TRect& rect, TColor topLeft, TColor bottomRight, Integer width) {
  for (Integer i = 0; i < width && rect.Width() > 0 && rect.Height() > 0; ++i) {
    const Integer L = rect.Left, T = rect.Top, R = rect.Right - 1, B = rect.Bottom - 1;
    ExtCtrlsLine(c, topLeft, L, B, L, T);
    ExtCtrlsLine(c, topLeft, L, T, R, T);
    ExtCtrlsLine(c, bottomRight, R, T, R, B);
    // Drawn last and carried on to L - 1 so that pixel L is covered; the bottom left corner
    // therefore ends in the bottomRight colour.
    ExtCtrlsLine(c, bottomRight, R, B, L - 1, B);
    rect.Inflate(-1, -1);
  }
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable, csParentBackground};
  fWidth = 185;
  fHeight = 41;
  SetParentColor(false);
  SetColor(clBtnFace);
}

Integer TCustomPanel::FrameWidth() const {
  // Must agree with what Paint draws, because AdjustClientRect keeps aligned children off the
  // frame by this amount. With both bevels on, a bevel width of 2 and a border of 3, it is 2 + 3 +
  // 2 = 7 on each side.
  return (fBevelOuter != bvNone ? fBevelWidth : 0) + fBorderWidth + (fBevelInner != bvNone ? fBevelWidth : 0);
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  const Integer f = FrameWidth();
  rect.Inflate(-f, -f);
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // These class styles would have the whole client area redrawn whenever the width or height
  // changes; without them, a resize does not repaint the entire panel.
  params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  fBevelInner = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
  fBevelOuter = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(Integer value) {
  // At least 1: a bevel is taken away with bvNone, not with a zero width. Like the other setters
  // that change FrameWidth, it realigns the children before repainting.
  fBevelWidth = std::max<Integer>(1, value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(Integer value) {
  fBorderWidth = std::max<Integer>(0, value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(rtl::TAlignment value) {
  fAlignment = value;
  Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TVerticalAlignment value) {
  fVerticalAlignment = value;
  Invalidate();
}

void TCustomPanel::SetShowCaption(bool value) {
  fShowCaption = value;
  Invalidate();
}

void TCustomPanel::SetParentBackground(bool value) {
  fParentBackground = value;
  Invalidate();
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Picks the edge colours for a cut: lowered is dark at the top left and light at the bottom
  // right, raised the other way round, and any other cut gets the face colour on both sides.
  auto colours = [](TBevelCut cut, TColor& tl, TColor& br, TColor face) {
    tl = cut == bvLowered ? clBtnShadow : cut == bvRaised ? clBtnHighlight : face;
    br = cut == bvLowered ? clBtnHighlight : cut == bvRaised ? clBtnShadow : face;
  };
  TColor tl, br;
  if (fBevelOuter != bvNone) {
    colours(fBevelOuter, tl, br, Color());
    Frame3D(c, r, tl, br, fBevelWidth);
  }
  // The border is a ring in the panel's own colour between the two bevels. Each Frame3D call
  // shrinks `r`, so the order outer, border, inner sets the nesting, and the fill and caption
  // below use only what remains.
  Frame3D(c, r, Color(), Color(), fBorderWidth);
  if (fBevelInner != bvNone) {
    colours(fBevelInner, tl, br, Color());
    Frame3D(c, r, tl, br, fBevelWidth);
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (!fShowCaption) return;
  String caption = Caption();
  if (caption.empty()) return;
  // A clear brush lets the caption's letters stand on the background just filled. The solid style
  // is set again at the next Paint, before the fill.
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  TTextFormat format{tfSingleLine, tfExpandTabs};
  format.Include(fAlignment == rtl::taLeftJustify ? tfLeft : fAlignment == rtl::taRightJustify ? tfRight : tfCenter);
  format.Include(fVerticalAlignment == taAlignTop ? tfTop : fVerticalAlignment == taAlignBottom ? tfBottom
                                                                                              : tfVerticalCenter);
  c->TextRect(r, caption, format);
}

void TCustomPanel::WndProc(TMessage& m) {
  // The base class handles the message first, so the repaint asked for below comes after it has
  // dealt with the new text or enabled state.
  TCustomControl::WndProc(m);
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_ENABLEDCHANGED) Invalidate();
}

// =============================================================================
// [SECTION] Bevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  fControlStyle.Include(csReplicatable);
  fWidth = 50;
  fHeight = 50;
}

void TBevel::SetShape(TBevelShape value) {
  fShape = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  fStyle = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  const TColor c1 = fStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor c2 = fStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  const Integer w = fWidth, h = fHeight;
  // Unlike Frame3D, this takes Right and Bottom as the last pixels to be drawn, not one past them;
  // hence the w - 1 and h - 1 at the calls.
  auto rect3d = [&](TRect r, TColor tl, TColor brc) {
    ExtCtrlsLine(c, tl, r.Left, r.Bottom, r.Left, r.Top);
    ExtCtrlsLine(c, tl, r.Left, r.Top, r.Right, r.Top);
    ExtCtrlsLine(c, brc, r.Right, r.Top, r.Right, r.Bottom);
    ExtCtrlsLine(c, brc, r.Right, r.Bottom, r.Left - 1, r.Bottom);
  };
  switch (fShape) {
    case bsBox: rect3d(TRect(0, 0, w - 1, h - 1), c1, c2); break;
    case bsFrame:
      // Two plain rectangles one pixel apart make an etched line. The c2 one goes first, so that
      // c1 wins on the pixels where the two cross.
      rect3d(TRect(1, 1, w - 1, h - 1), c2, c2);
      rect3d(TRect(0, 0, w - 2, h - 2), c1, c1);
      break;
    case bsTopLine:
      ExtCtrlsLine(c, c1, 0, 0, w, 0);
      ExtCtrlsLine(c, c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      ExtCtrlsLine(c, c1, 0, h - 2, w, h - 2);
      ExtCtrlsLine(c, c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      ExtCtrlsLine(c, c1, 0, 0, 0, h);
      ExtCtrlsLine(c, c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      ExtCtrlsLine(c, c1, w - 2, 0, w - 2, h);
      ExtCtrlsLine(c, c2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer: break;
  }
}

// =============================================================================
// [SECTION] Image

TImage::TImage(TComponent* owner) : TGraphicControl(owner), fPicture(std::make_unique<TPicture>()) {
  fControlStyle.Include(csReplicatable);
  fPicture->SetOnChange(rtl::MethodOf<&TImage::PictureChanged>(this));
  fWidth = 105;
  fHeight = 105;
}

// fPicture is destroyed only after this body has run; with the handler cleared, a change it
// reports on its way out cannot call into a control that is already being torn down.
TImage::~TImage() { fPicture->SetOnChange({}); }

void TImage::SetPicture(TPicture* value) { fPicture->Assign(value); }

// The canvas of the picture's bitmap, for drawing into the image itself; Paint uses
// TGraphicControl::Canvas() for the screen. With no graphic yet, a blank bitmap of the control's
// present size is installed first. A graphic of another kind cannot be drawn on and raises
// EInvalidOperation.
TCanvas* TImage::Canvas() {
  if (!fPicture->Graphic()) {
    TBitmap blank;
    blank.SetSize(fWidth, fHeight);
    fPicture->SetGraphic(&blank);
  }
  auto* bitmap = dynamic_cast<TBitmap*>(fPicture->Graphic());
  if (!bitmap) throw rtl::EInvalidOperation(String(SExtCtrlsImageCanvasNeedsBitmap));
  return bitmap->Canvas();
}

void TImage::SetStretch(bool value) {
  fStretch = value;
  Invalidate();
}

void TImage::SetCenter(bool value) {
  fCenter = value;
  Invalidate();
}

void TImage::SetProportional(bool value) {
  fProportional = value;
  Invalidate();
}

void TImage::SetTransparent(bool value) {
  fTransparent = value;
  if (TGraphic* g = fPicture->Graphic()) g->SetTransparent(value);
  Invalidate();
}

// Where the picture goes, in control coordinates. Proportional without stretch only ever shrinks a
// picture too large for the control; with stretch it enlarges as well. A 200 by 100 picture in a
// 100 by 100 control becomes 100 by 50, and centring moves it down by 25. An empty picture gives
// an empty rectangle, which also keeps the divisions below from a zero divisor.
TRect TImage::DestRect() {
  Integer w = fPicture->Width(), h = fPicture->Height();
  const Integer cw = fWidth, ch = fHeight;
  if (w <= 0 || h <= 0) return TRect(0, 0, 0, 0);
  if (fStretch || (fProportional && (w > cw || h > ch))) {
    if (fProportional) {
      // Compares the two aspect ratios by cross-multiplying, in 64 bits so that large sizes do not
      // overflow. If the control is relatively wider than the picture, the height is the limit;
      // otherwise the width is. The scaled side is worked out before the other one is overwritten.
      if (Int64(cw) * h > Int64(ch) * w) {
        w = Integer(Int64(w) * ch / h);
        h = ch;
      } else {
        h = Integer(Int64(h) * cw / w);
        w = cw;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r(0, 0, w, h);
  if (fCenter) r.Offset((cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TCanvas* c = TGraphicControl::Canvas();
  if (TGraphic* g = fPicture->Graphic()) {
    // Applied at each paint, because a graphic put in after SetTransparent ran has not been given
    // the flag.
    g->SetTransparent(fTransparent);
    c->StretchDraw(DestRect(), g);
  }
}

bool TImage::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  // On false the two sizes are left untouched, so an image without a picture keeps the bounds it
  // has.
  if (fPicture->Width() <= 0 || fPicture->Height() <= 0) return false;
  newWidth = fPicture->Width();
  newHeight = fPicture->Height();
  return true;
}

void TImage::AdjustSize() {
  Integer w = fWidth, h = fHeight;
  if (AutoSize() && CanAutoSize(w, h)) SetBounds(fLeft, fTop, w, h);
}

// Called by fPicture through the handler set in the constructor. The resize comes first so that
// the repaint is for the new bounds.
void TImage::PictureChanged(TObject*) {
  if (AutoSize()) AdjustSize();
  Invalidate();
}

// =============================================================================
// [SECTION] Splitter

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetAlign(alLeft);
  fWidth = 3;
  fHeight = 100;
  // RequestAlign reads the cursor as the record of the splitter's last direction, so it must match
  // the alLeft set above.
  SetCursor(crHSplit);
  SetParentColor(true);
}

// Example: the default 3 by 100 splitter, turned from alLeft to alTop, has crHSplit, so its height
// becomes 3 and its cursor crVSplit. When asked again it finds cursor and alignment in agreement
// and changes no size. A splitter given some other cursor gets neither the size swap nor a new
// cursor.
void TSplitter::RequestAlign() {
  // Its cursor tells how it stood before. Turned across (made for the left
  // edge, aligned to the top), it keeps its thickness: the side across it
  // takes the size the other side had, before the alignment stretches the
  // other.
  const bool wasRows = Cursor() == crVSplit, wasColumns = Cursor() == crHSplit;
  const TAlign a = Align();
  if (wasColumns && Horizontal())
    fHeight = fWidth;
  else if (wasRows && (a == alLeft || a == alRight))
    fWidth = fHeight;
  // The cursor first: the alignment that follows asks again.
  if (wasRows || wasColumns) SetCursor(Horizontal() ? crVSplit : crHSplit);
  TGraphicControl::RequestAlign();
}

void TSplitter::SetBeveled(bool value) {
  fBeveled = value;
  Invalidate();
}

void TSplitter::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // MouseDown asked for this notice. Clearing the pointer is what lets MouseMove, MouseUp and
  // ApplySize notice that the control was freed in the middle of a drag.
  if (operation == opRemove && component == fControl) fControl = nullptr;
}

// Tests one point just outside the splitter, on the side its alignment faces. A left splitter at X
// = 100 looks at X = 99, the last column of a panel that reaches from 0 to 100. Hidden and
// disabled controls do not count, and with an alignment other than the four edges there is nothing
// to resize.
TControl* TSplitter::FindControl() {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  // The control of the same alignment whose edge touches this splitter's.
  TPoint p;
  switch (Align()) {
    case alLeft: p = TPoint(fLeft - 1, fTop); break;
    case alRight: p = TPoint(fLeft + fWidth, fTop); break;
    case alTop: p = TPoint(fLeft, fTop - 1); break;
    case alBottom: p = TPoint(fLeft, fTop + fHeight); break;
    default: return nullptr;
  }
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || !c->Enabled() || c->Align() != Align()) continue;
    TRect r = c->BoundsRect();
    if (Horizontal()) r.Inflate(-0, 0);
    if (r.Width() == 0 && (Align() == alLeft || Align() == alRight)) r.Right = r.Left + 1;
    if (r.Height() == 0 && Horizontal()) r.Bottom = r.Top + 1;
    if (r.Contains(p)) return c;
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  TControl* control = FindControl();
  // The notice on the control of the last drag is given up before the pointer is replaced, so the
  // splitter stays registered with one control at most.
  if (fControl) fControl->RemoveFreeNotification(this);
  fControl = control;
  if (!fControl) return;
  fControl->FreeNotification(this);
  // The drag is measured on the screen: the splitter moves under the mouse.
  fDownPos = GetMessagePos();
  fOldSize = Horizontal() ? fControl->Height() : fControl->Width();
  fNewSize = fOldSize;
  // The other controls leave this much room.
  TWinControl* parent = Parent();
  // The parent is known to exist here, since FindControl returns a control only when there is one.
  // Example: in a client width of 400, the splitter (3) and a right-aligned panel (80) leave 317;
  // with fMinSize 30 kept for the rest, the control may grow to 287. The splitter is itself among
  // the controls subtracted.
  Integer room = Horizontal() ? parent->ClientHeight() : parent->ClientWidth();
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible() || c == fControl || c->Align() == alClient || c->Align() == alNone) continue;
    if (Horizontal() && (c->Align() == alTop || c->Align() == alBottom)) room -= c->Height();
    if (!Horizontal() && (c->Align() == alLeft || c->Align() == alRight)) room -= c->Width();
  }
  // Never below the present size, so a press in a parent already too small does not force the
  // control to shrink.
  fMaxSize = std::max<Integer>(fOldSize, room - fMinSize);
  fDragging = true;
}

// Turns the mouse position into fNewSize without touching the control. It starts from the size at
// the press, not from the last step, so clamping does not build up an error while the mouse moves
// back and forth.
void TSplitter::UpdateSize() {
  const TPoint now = GetMessagePos();
  Integer delta = Horizontal() ? now.Y - fDownPos.Y : now.X - fDownPos.X;
  // At the right and bottom edges the control lies beyond the splitter, so moving towards it makes
  // it smaller.
  if (Align() == alRight || Align() == alBottom) delta = -delta;
  Integer size = fOldSize + delta;
  // With fMinSize 30 and auto snap, a size of 14 closes the control to 0 while 20 is held at 30;
  // without auto snap both give 30.
  if (size < fMinSize) size = fAutoSnap && size < fMinSize / 2 ? 0 : fMinSize;
  size = std::min(size, fMaxSize);
  bool accept = true;
  if (OnCanResize) OnCanResize(this, size, accept);
  // If the handler refuses, the last accepted size stays in force, and that is the one ApplySize
  // uses.
  if (accept) fNewSize = size;
}

void TSplitter::ApplySize() {
  if (!fControl) return;
  const Integer now = Horizontal() ? fControl->Height() : fControl->Width();
  // Many mouse moves leave the size as it was; returning here spares the parent a needless
  // realignment.
  if (now == fNewSize) return;
  if (Horizontal()) fControl->SetHeight(fNewSize);
  else fControl->SetWidth(fNewSize);
  // Tested again because resizing can run handlers; if one of them frees the control, Notification
  // has set fControl to nil by now.
  if (fControl && fControl->Parent()) fControl->Parent()->Realign();
}

void TSplitter::MouseMove(TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!fDragging || !fControl) return;
  UpdateSize();
  if (fResizeStyle == rsUpdate) ApplySize();
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!fDragging || button != mbLeft) return;
  // Cleared before the test of fControl, so that the drag ends even when the control was freed
  // during it.
  fDragging = false;
  if (!fControl) return;
  // Measured once more, so the point of release counts. For styles other than rsUpdate, this is
  // the first time the control is resized.
  UpdateSize();
  ApplySize();
  if (OnMoved) OnMoved(this);
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (fBeveled) {
    if (Horizontal()) r.Inflate(0, -1);
    else r.Inflate(-1, 0);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  }
}

// =============================================================================
// [SECTION] Group box

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                   csReplicatable, csParentBackground};
  fWidth = 185;
  fHeight = 105;
}

// Measured from a fixed character rather than the caption, so the frame and the children stay
// where they are when the caption is emptied or changed.
Integer TCustomGroupBox::CaptionHeight() { return ExtCtrlsTextHeight(Font(), u"0"); }

void TCustomGroupBox::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  // Children start below the caption and 2 pixels inside the frame. With a text height of 13, a
  // box of 185 by 105 leaves 2, 15 to 183, 103.
  rect.Top += CaptionHeight();
  rect.Inflate(-2, -2);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  const Integer h = CaptionHeight();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  // The frame's top edge runs through the middle of the caption line. The highlight rectangle is
  // drawn one pixel down and right, then the shadow one over it, which gives the etched look.
  TRect r(0, h / 2 - 1, fWidth, fHeight);
  r.Left += 1;
  r.Top += 1;
  c->Brush()->SetColor(clBtnHighlight);
  c->FrameRect(r);
  r.Offset(-1, -1);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(r);
  String caption = Caption();
  if (caption.empty()) return;
  TRect t(8, 0, 0, h);
  // This first call only measures: tfCalcRect fits `t` to the text, and its width then sizes the
  // rectangle for the real drawing. The solid brush there makes the caption cover the piece of
  // frame behind it.
  c->TextRect(t, caption, {tfSingleLine, tfCalcRect});
  t = TRect(8, 0, 8 + t.Width(), h);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->TextRect(t, caption, {tfSingleLine});
}

void TCustomGroupBox::WndProc(TMessage& m) {
  // Alt and the caption's accelerator focuses the first control inside.
  if (m.Msg == CM_DIALOGCHAR && IsAccel(rtl::Char(m.WParam), Caption()) && CanFocus()) {
    SelectFirst();
    m.Result = 1;
    return;
  }
  TCustomControl::WndProc(m);
  switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    case CM_FONTCHANGED:
      // The caption height depends on the font, and the area left for the children depends on the
      // caption height.
      Realign();
      Invalidate();
      break;
    default:
      break;
  }
}

// =============================================================================
// [SECTION] Radio group

TGroupButton::TGroupButton(TCustomRadioGroup* group) : TButtonControl(group), fGroup(group) {
  fControlStyle = {csSetCaption, csClickEvents, csCaptureMouse, csDoubleClicks};
  SetParentColor(true);
  // The tab stop follows the check (see SetChecked), so Tab reaches the group at its checked
  // button and not at each button in turn.
  SetTabStop(false);
  SetParent(group);
}

// Keeps at most one button of the group checked. The others are cleared by writing their fields,
// not by calling their SetChecked. It neither changes the group's fItemIndex nor calls Click; that
// is left to ButtonChecked, SetItemIndex and RebuildButtons.
void TGroupButton::SetChecked(bool value) {
  if (fChecked == value) return;
  fChecked = value;
  SetTabStop(value);
  if (value && fGroup) {
    for (TGroupButton* other : fGroup->fButtons)
      if (other != this && other->fChecked) {
        other->fChecked = false;
        other->SetTabStop(false);
        other->Invalidate();
      }
  }
  Invalidate();
}

void TGroupButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  const Integer box = 13;
  const Integer top = (r.Height() - box) / 2;
  const bool pressed = fSpaceDown || fControlState.Contains(csLButtonDown);
  DrawFrameControl(c->Handle(), TRect(0, top, box, top + box), DFC_BUTTON,
                   DFCS_BUTTONRADIO | (fChecked ? DFCS_CHECKED : 0) | (pressed ? DFCS_PUSHED : 0) |
                       (Enabled() ? 0 : DFCS_INACTIVE));
  // DrawFrameControl draws on the handle behind the canvas's back, so the canvas is refreshed
  // before its brush and font are used again.
  c->Refresh();
  TRect t(box + 4, 0, r.Right, r.Bottom);
  String caption = Caption();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->TextRect(t, caption, {tfSingleLine, tfVerticalCenter});
  if (Focused()) {
    // The focus rectangle surrounds the measured text, not the whole button. For a text of 40 by
    // 13 in a button 21 high, it is 16, 3 to 58, 18.
    TRect calc(box + 4, 0, r.Right, 0);
    c->TextRect(calc, caption, {tfSingleLine, tfCalcRect});
    TRect f(box + 3, (r.Height() - calc.Height()) / 2 - 1, box + 5 + calc.Width(),
            (r.Height() + calc.Height()) / 2 + 1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->DrawFocusRect(f);
  }
}

void TGroupButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_RADIOBUTTON | DLGC_BUTTON;
      return;
    case BM_CLICK:
      if (fGroup) fGroup->ButtonChecked(this);
      return;
    case WM_KEYDOWN:
      if (Word(m.WParam) == VK_SPACE) {
        fSpaceDown = true;
        Invalidate();
      }
      break;
    case WM_KEYUP:
      // The check comes on release, and only if the key went down on this button; a Space pressed
      // elsewhere and released here does nothing.
      if (Word(m.WParam) == VK_SPACE && fSpaceDown) {
        fSpaceDown = false;
        Invalidate();
        if (fGroup) fGroup->ButtonChecked(this);
      }
      break;
    case CM_ENTER:
      // The arrow keys move the check with the focus.
      if (!fChecked && fGroup &&
          (GetKeyState(VK_UP) < 0 || GetKeyState(VK_DOWN) < 0 || GetKeyState(VK_LEFT) < 0 ||
           GetKeyState(VK_RIGHT) < 0))
        fGroup->ButtonChecked(this);
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(rtl::Char(m.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // Taking the focus can fail, so the check is made only if the button really has it.
        if (Focused() && fGroup) fGroup->ButtonChecked(this);
        m.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TButtonControl::WndProc(m);
  // Runs after the base class has handled the release. Letting go outside the button leaves the
  // check as it was, so a press can be taken back by moving off.
  if (m.Msg == WM_LBUTTONUP && fGroup && Focused()) {
    const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
    if (ClientRect().Contains(p)) fGroup->ButtonChecked(this);
  }
  // The second press is a press of its own for the button; the item is
  // told of the double click as well.
  if (m.Msg == WM_LBUTTONDBLCLK) DblClick();
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner) {
  // Replaces the style set by the group box: csAcceptsControls is left out here, as the buttons
  // inside are made by the group itself.
  fControlStyle = {csSetCaption, csDoubleClicks, csParentBackground};
  fItems = new rtl::TStringList();
  fItems->SetOnChange(rtl::MethodOf<&TCustomRadioGroup::ItemsChanged>(this));
}

TCustomRadioGroup::~TCustomRadioGroup() {
  fUpdating = true;
  // The buttons can outlive this body, because the base classes free them later. With fGroup nil,
  // they no longer reach into a group whose members are gone. The handler on fItems is taken off
  // for the same reason before the list is deleted.
  for (TGroupButton* b : fButtons) b->fGroup = nullptr;
  fButtons.clear();
  fItems->SetOnChange({});
  delete fItems;
  fItems = nullptr;
}

rtl::TStrings* TCustomRadioGroup::Items() const { return fItems; }

void TCustomRadioGroup::SetItems(rtl::TStrings* value) { fItems->Assign(value); }

TGroupButton* TCustomRadioGroup::Buttons(Integer index) const {
  if (index < 0 || index >= ButtonCount()) throw rtl::EListError(rtl::Format(SExtCtrlsListIndexError, {index}));
  return fButtons[size_t(index)];
}

void TCustomRadioGroup::SetColumns(Integer value) {
  // The lower limit matters to ArrangeButtons, which divides by fColumns.
  if (value < 1 || value > 16) throw rtl::EInvalidOperation(String(SExtCtrlsValueOutOfRange));
  fColumns = value;
  ArrangeButtons();
}

void TCustomRadioGroup::Notification(TComponent* component, TOperation operation) {
  TCustomGroupBox::Notification(component, operation);
  if (operation == opRemove) {
    // For a button freed by someone else; RebuildButtons takes its buttons out of the list before
    // deleting them, so they are not found here. The index follows the shift: with item 3 checked,
    // losing button 1 makes it 2, and losing button 3 itself makes it -1.
    auto it = std::find(fButtons.begin(), fButtons.end(), component);
    if (it != fButtons.end()) {
      const Integer index = Integer(it - fButtons.begin());
      fButtons.erase(it);
      if (fItemIndex == index) fItemIndex = -1;
      else if (fItemIndex > index) --fItemIndex;
    }
  }
}

void TCustomRadioGroup::ItemsChanged(TObject*) {
  if (fUpdating) return;
  RebuildButtons();
}

// Brings the buttons in line with fItems, reusing those there are and adding or deleting at the
// end. The selection stays with the position, not the text: with item 4 of five checked, cutting
// the list to three checks item 2, and an empty list gives -1. fUpdating keeps ButtonChecked quiet
// meanwhile, and Click is not called.
void TCustomRadioGroup::RebuildButtons() {
  fUpdating = true;
  const Integer count = fItems->Count();
  while (Integer(fButtons.size()) > count) {
    TGroupButton* b = fButtons.back();
    fButtons.pop_back();
    b->fGroup = nullptr;
    delete b;
  }
  while (Integer(fButtons.size()) < count) fButtons.push_back(new TGroupButton(this));
  for (Integer i = 0; i < count; ++i) {
    TGroupButton* b = fButtons[size_t(i)];
    b->SetCaption(fItems->Strings(i));
    // Written directly so that the SetChecked(true) below finds the button unchecked; otherwise it
    // would return at once and skip the tab stop.
    b->fChecked = false;
    b->SetTabStop(false);
  }
  if (fItemIndex >= count) fItemIndex = count - 1;
  if (fItemIndex >= 0) fButtons[size_t(fItemIndex)]->SetChecked(true);
  fUpdating = false;
  ArrangeButtons();
}

// Fills column by column. Five items in two columns give 3 per column; at 185 by 105 with a text
// height of 13, buttons are 87 wide and 29 high, and item 4 stands at 95, 43. The pixels left over
// from the division are split above and below through topMargin.
void TCustomRadioGroup::ArrangeButtons() {
  const Integer count = Integer(fButtons.size());
  if (count == 0) return;
  const Integer textH = ExtCtrlsTextHeight(Font(), u"0");
  const Integer perColumn = (count + fColumns - 1) / fColumns;
  const Integer buttonW = std::max<Integer>(0, (fWidth - 10) / fColumns);
  const Integer room = std::max<Integer>(0, fHeight - textH - 5);
  const Integer buttonH = room / perColumn;
  const Integer topMargin = textH + 1 + (room % perColumn) / 2;
  for (Integer i = 0; i < count; ++i)
    fButtons[size_t(i)]->SetBounds((i / perColumn) * buttonW + 8, (i % perColumn) * buttonH + topMargin, buttonW,
                                   buttonH);
}

void TCustomRadioGroup::SetItemIndex(Integer value) {
  // Out-of-range values are brought in, not refused: with three buttons, 10 selects the last and
  // -5 clears the selection. With no buttons, the result is -1.
  value = std::clamp(value, -1, Integer(fButtons.size()) - 1);
  if (value == fItemIndex) return;
  if (fItemIndex >= 0) {
    // Needed for a new index of -1, where no other button's SetChecked would clear the old one.
    fButtons[size_t(fItemIndex)]->SetChecked(false);
  }
  fItemIndex = value;
  if (fItemIndex >= 0) fButtons[size_t(fItemIndex)]->SetChecked(true);
  Invalidate();
  // Click is called for a change made by code as well as for one made by the user through
  // ButtonChecked.
  Click();
}

// The path for the user's choice by mouse, keyboard or accelerator. A button already checked
// causes no second Click, and CanModify can refuse the change. fItemIndex is set before Click, so
// that a handler reads the new choice.
void TCustomRadioGroup::ButtonChecked(TGroupButton* button) {
  if (fUpdating || button->fChecked) return;
  if (!CanModify()) return;
  const auto it = std::find(fButtons.begin(), fButtons.end(), button);
  if (it == fButtons.end()) return;
  button->SetChecked(true);
  fItemIndex = Integer(it - fButtons.begin());
  Click();
}

void TCustomRadioGroup::WndProc(TMessage& m) {
  TCustomGroupBox::WndProc(m);
  switch (m.Msg) {
    case WM_SIZE:
    case CM_FONTCHANGED:
      ArrangeButtons();
      break;
    case CM_ENABLEDCHANGED:
      // The buttons are controls of their own, so the group hands its enabled state on to them.
      for (TGroupButton* b : fButtons) b->SetEnabled(Enabled());
      break;
    default:
      break;
  }
}

// =============================================================================
// [SECTION] Scroll bar

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csFramed, csDoubleClicks, csOpaque, csCaptureMouse};
  fWidth = 121;
  fHeight = GetSystemMetrics(SM_CYHSCROLL);
  fInfo.nMin = 0;
  fInfo.nMax = 100;
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TScrollBar::SetKind(TScrollBarKind value) {
  if (fKind == value) return;
  fKind = value;
  // Width and height change places, so a bar of 121 by 17 becomes 17 by 121 and keeps its
  // thickness.
  SetBounds(fLeft, fTop, fHeight, fWidth);
  Invalidate();
}

void TScrollBar::SetParams(Integer position, Integer min, Integer max) {
  // Checked before anything is stored, so a refused range leaves the bar as it was. The mask names
  // only range and position; the page size is not part of this request.
  if (max < min) throw rtl::EInvalidOperation(rtl::Format(SExtCtrlsPropertyOutOfRange, {ClassName()}));
  TScrollInfo request;
  request.fMask = SIF_RANGE | SIF_POS;
  request.nMin = min;
  request.nMax = max;
  request.nPos = position;
  const Integer old = fInfo.nPos;
  ApplyScrollInfo(fInfo, request);
  Invalidate();
  // Compares the position actually stored, not the one asked for, so Change is called only if the
  // bar really moved.
  if (fInfo.nPos != old) Change();
}

void TScrollBar::SetPageSize(Integer value) {
  // The page can be at most the number of positions: 101 for a range of 0 to 100. The sum is done
  // in 64 bits, because a very wide range would overflow an Integer.
  if (value < 0 || Int64(value) > Int64(fInfo.nMax) - fInfo.nMin + 1)
    throw rtl::EInvalidOperation(rtl::Format(SExtCtrlsPropertyOutOfRange, {ClassName()}));
  TScrollInfo request;
  request.fMask = SIF_PAGE;
  request.nPage = UINT(value);
  const Integer old = fInfo.nPos;
  ApplyScrollInfo(fInfo, request);
  Invalidate();
  if (fInfo.nPos != old) Change();
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, Integer& position) {
  if (OnScroll) OnScroll(this, code, position);
}

// The common path for keys, mouse and repeat timer: works out the new position, shows it to
// OnScroll, then stores it with SetPosition. Codes without a case, such as SB_ENDSCROLL, keep the
// position but are still reported to OnScroll.
void TScrollBar::DoScroll(Integer code, Integer trackPos) {
  Integer pos = fInfo.nPos;
  const Integer page = std::max<Integer>(Integer(fInfo.nPage), 1);
  // The last position at which a full page still fits: with a range of 0 to 100 and a page of 10
  // it is 91, and without a page it is 100.
  const Integer maxPos = fInfo.nMax - std::max<Integer>(Integer(fInfo.nPage) - 1, 0);
  switch (code) {
    case SB_LINEUP: pos -= fSmallChange; break;
    case SB_LINEDOWN: pos += fSmallChange; break;
    case SB_PAGEUP: pos -= fInfo.nPage ? page : fLargeChange; break;
    case SB_PAGEDOWN: pos += fInfo.nPage ? page : fLargeChange; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = trackPos; break;
    case SB_TOP: pos = fInfo.nMin; break;
    case SB_BOTTOM: pos = maxPos; break;
    default: break;
  }
  // The inner max keeps the bounds in order when the page is larger than the range; std::clamp
  // must not be given an upper bound below the lower one.
  pos = std::clamp(pos, fInfo.nMin, std::max(fInfo.nMin, maxPos));
  Scroll(TScrollCode(code), pos);
  SetPosition(pos);
}

TScrollBarLayout TScrollBar::BarLayout() {
  TScrollInfo shown = fInfo;
  // While the thumb is dragged, it is shown at the tracked position, even if an OnScroll handler
  // keeps the stored position elsewhere.
  if (fPressed == SB_THUMBTRACK) shown.nPos = fTrackPos;
  return LayoutScrollBar(ClientRect(), fKind == sbVertical, shown);
}

void TScrollBar::Paint() {
  DrawScrollBar(Canvas()->Handle(), BarLayout(), Enabled() && ScrollInfoScrolls(fInfo), fPressed);
  Canvas()->Refresh();
  if (Focused()) {
    TRect f = BarLayout().Thumb;
    if (!f.IsEmpty()) {
      f.Inflate(-2, -2);
      Canvas()->Brush()->SetColor(clBtnFace);
      Canvas()->DrawFocusRect(f);
    }
  }
}

void TScrollBar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const TScrollInfo*>(m.LParam);
      if (info) {
        const Integer old = fInfo.nPos;
        ApplyScrollInfo(fInfo, *info);
        // WParam is the sender's redraw flag; the new values are stored either way.
        if (m.WParam) Invalidate();
        if (fInfo.nPos != old) Change();
      }
      m.Result = fInfo.nPos;
      return;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<TScrollInfo*>(m.LParam);
      if (!info) {
        m.Result = 0;
        return;
      }
      // Only the fields the caller named in fMask are written; the others keep what the caller had
      // in them.
      if (info->fMask & SIF_RANGE) {
        info->nMin = fInfo.nMin;
        info->nMax = fInfo.nMax;
      }
      if (info->fMask & SIF_PAGE) info->nPage = fInfo.nPage;
      if (info->fMask & SIF_POS) info->nPos = fInfo.nPos;
      if (info->fMask & SIF_TRACKPOS) info->nTrackPos = fPressed == SB_THUMBTRACK ? fTrackPos : fInfo.nPos;
      m.Result = 1;
      return;
    }
    case SBM_GETPOS:
      m.Result = fInfo.nPos;
      return;
    case SBM_SETPOS:
      SetPosition(Integer(m.WParam));
      m.Result = fInfo.nPos;
      return;
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS;
      return;
    case WM_KEYDOWN: {
      const bool vertical = fKind == sbVertical;
      // -1 stands for a key that is not the bar's, since SB_LINEUP is itself 0. Arrows that run
      // across the bar stay at -1 and go on to the base class.
      Integer code = -1;
      switch (Word(m.WParam)) {
        case VK_LEFT: code = vertical ? -1 : SB_LINEUP; break;
        case VK_RIGHT: code = vertical ? -1 : SB_LINEDOWN; break;
        case VK_UP: code = vertical ? SB_LINEUP : -1; break;
        case VK_DOWN: code = vertical ? SB_LINEDOWN : -1; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code >= 0) {
        DoScroll(code, 0);
        // A key press is reported as a complete scroll, with its step and its end, as a mouse
        // press is.
        DoScroll(SB_ENDSCROLL, 0);
        return;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press, so quick clicks on an arrow each make
    // a step.
    case WM_LBUTTONDBLCLK: {
      if (TabStop() && CanFocus() && !Focused()) SetFocus();
      const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
      if (!Enabled() || !ScrollInfoScrolls(fInfo)) break;
      const TScrollBarLayout l = BarLayout();
      const Integer code = ScrollBarHitTest(l, p);
      if (code < 0) break;
      SetMouseCapture(true);
      fPressed = code;
      fTrackPos = fInfo.nPos;
      // How far into the thumb the mouse took hold; moves subtract it, so the thumb does not jump
      // to bring its edge under the pointer.
      fGrab = fKind == sbVertical ? p.Y - l.Thumb.Top : p.X - l.Thumb.Left;
      if (code != SB_THUMBTRACK) {
        // The first step comes at once, the next after 400 ms; from then on, WM_TIMER sets the
        // same timer to 50 ms.
        DoScroll(code, 0);
        SetTimer(Handle(), kScrollBarRepeatTimer, 400);
      }
      Invalidate();
      return;
    }
    case WM_TIMER: {
      if (m.WParam != kScrollBarRepeatTimer) break;
      // A held arrow or page part repeats while the mouse stays on it.
      if (fPressed < 0 || fPressed == SB_THUMBTRACK || !HandleAllocated()) {
        KillTimer(Handle(), kScrollBarRepeatTimer);
        return;
      }
      TPoint cursor;
      GetCursorPos(cursor);
      // The layout is worked out afresh at each tick. Paging therefore pauses when the thumb
      // arrives under the pointer, and the timer keeps running so that it resumes if the pointer
      // returns to the pressed part.
      if (ScrollBarHitTest(BarLayout(), ScreenToClient(cursor)) == fPressed) DoScroll(fPressed, 0);
      SetTimer(Handle(), kScrollBarRepeatTimer, 50);
      return;
    }
    case WM_MOUSEMOVE:
      if (fPressed == SB_THUMBTRACK) {
        const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
        const TScrollBarLayout l = LayoutScrollBar(ClientRect(), fKind == sbVertical, fInfo);
        const Integer start = fKind == sbVertical ? p.Y - l.Track.Top : p.X - l.Track.Left;
        // With the pointer 60 pixels into the track and the thumb held 5 pixels in, the thumb's
        // leading edge belongs at 55, which is then turned into a position.
        const Integer pos = ScrollPosFromThumb(l, fInfo, start - fGrab);
        if (pos != fTrackPos) {
          fTrackPos = pos;
          DoScroll(SB_THUMBTRACK, pos);
          Invalidate();
        }
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (fPressed >= 0) {
        const Integer code = fPressed;
        // Cleared before the capture is released, because that brings WM_CAPTURECHANGED here; the
        // code pressed is kept in a local for the reports that follow.
        fPressed = -1;
        KillTimer(Handle(), kScrollBarRepeatTimer);
        SetMouseCapture(false);
        // A drag ends with its final position as SB_THUMBPOSITION, then SB_ENDSCROLL; for arrows
        // and page parts only the latter is left to send.
        if (code == SB_THUMBTRACK) DoScroll(SB_THUMBPOSITION, fTrackPos);
        DoScroll(SB_ENDSCROLL, 0);
        Invalidate();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // The press is dropped without moving the bar back: steps already made stay. A repeat timer
      // still running ends at its next tick.
      fPressed = -1;
      Invalidate();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 7> ExtCtrlsStreamedClasses() {
  // One list for both start-up and end, so what is registered is also what gets unregistered. A
  // change in the number of classes needs the array size changed as well.
  return {TPanel::StaticClass(), TGroupBox::StaticClass(), TRadioGroup::StaticClass(), TBevel::StaticClass(), TImage::StaticClass(), TSplitter::StaticClass(), TScrollBar::StaticClass()};
}

void InitializeVclExtCtrls() {
  // Published properties: the captions of panels and group boxes; the
  // others show what every control does.
  rtl::RegisterPublishedClass<TCustomPanel, TCustomControl>().Property(u"Caption", &TControl::Caption,
                                                                        &TControl::SetCaption);
  rtl::RegisterPublishedClass<TCustomGroupBox, TCustomControl>().Property(u"Caption", &TControl::Caption,
                                                                           &TControl::SetCaption);
  rtl::RegisterPublishedClass<TBevel, TGraphicControl>();
  rtl::RegisterPublishedClass<TImage, TGraphicControl>();
  rtl::RegisterPublishedClass<TSplitter, TGraphicControl>();
  rtl::RegisterPublishedClass<TScrollBar, TCustomControl>();
  RegisterClasses(ExtCtrlsStreamedClasses());
}

void FinalizeVclExtCtrls() {
  UnRegisterClasses(ExtCtrlsStreamedClasses());
  // The reverse of the order of registration above. A class added to the one list has to be added
  // to the other.
  for (const std::type_info* c : {&typeid(TScrollBar), &typeid(TSplitter), &typeid(TImage), &typeid(TBevel),
                                  &typeid(TCustomGroupBox), &typeid(TCustomPanel)})
    rtl::UnregisterPublishedClass(*c);
}

}  // namespace vcl
