/*
 * Draws controls in the active visual style in place of their own painting. HandleMessage runs a
 * message through the virtual WndProc and reports in Handled whether it is finished, while
 * PaintControl wraps a device context in a canvas and calls PaintBackground, then Paint.
 * Constructors set the Override flags that decide whether client area, frame or background erasing
 * is taken over. The mouse-tracking base keeps fMouseInControl, from which derived hooks choose
 * hot and pressed elements, and a change of such state invalidates the window so that the next
 * paint shows it. RegisterStandardControlHooks ties control classes to hooks.
 */
#include "platform/styles/StyleHooks.h"

#include <algorithm>

#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenuBarPaint.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

namespace {

// A canvas over a device context with the control's font.
class THookCanvas {
 public:
  THookCanvas(HDC dc, TWinControl* control) {
    fCanvas.SetHandle(dc);
    if (control) fCanvas.SetFont(control->Font());
  }
  // Detaches the context before the canvas is destroyed. The context belongs to whoever obtained
  // it, so the canvas has to be gone before that code releases it.
  ~THookCanvas() { fCanvas.SetHandle(nullptr); }
  TCanvas* Get() { return &fCanvas; }

 private:
  TCanvas fCanvas;
};

// Where the client area lies in the window: the negative distances of the
// window's left and top edges from the client area's corner.
TRect FrameOffsets(HWND wnd) {
  // With the window at (100, 100) and the client corner at (108, 130) on screen the result is (-8,
  // -30, 0, 0). Callers negate it to get the client corner in window coordinates, here (8, 30).
  TRect window;
  GetWindowRect(wnd, window);
  TPoint origin(0, 0);
  ClientToScreen(wnd, origin);
  return TRect(window.Left - origin.X, window.Top - origin.Y, 0, 0);
}

String WindowText(TWinControl* control) { return control ? control->Caption() : String(); }

}  // namespace

// --- TStyleHook -----------------------------------------------------------------

TStyleHook::TStyleHook(TWinControl* control) : fControl(control), fBrush(std::make_unique<TBrush>()) {
  fBrush->SetColor(clBtnFace);
}

TStyleHook::~TStyleHook() = default;

// Gives 0 while the control has no window. The frame and scroll bar methods test for that before
// they make window calls.
HWND TStyleHook::Handle() const { return fControl && fControl->HandleAllocated() ? fControl->Handle() : 0; }

bool TStyleHook::StyleActive() { return TStyleManager::IsCustomStyleActive() && StyleServices()->Available(); }

bool TStyleHook::Focused() const { return fControl && fControl->HandleAllocated() && GetFocus() == fControl->Handle(); }

bool TStyleHook::HandleMessage(TMessage& message) {
  // While CallDefaultProc runs, messages are declined so that the control's own code gets them;
  // otherwise the hook would catch the message it has just passed on, without end. Returning
  // before Handled is touched also keeps the outer message's result intact.
  if (fInDefaultProc) return false;
  // WndProc overrides just set Handled to true, so it must be cleared for each message.
  Handled = false;
  WndProc(message);
  return Handled;
}

void TStyleHook::CallDefaultProc(TMessage& message) {
  // Restores the former value instead of clearing the flag, so a nested call does not switch the
  // hook back on while the outer one is still running. An exception restores it as well.
  const bool was = fInDefaultProc;
  fInDefaultProc = true;
  try {
    fControl->WindowProc()(message);
  } catch (...) {
    fInDefaultProc = was;
    throw;
  }
  fInDefaultProc = was;
}

bool TStyleHook::PaintControl(HDC dc) {
  // False tells the caller that nothing was drawn here. A hook whose PaintsSystemStyle is true
  // goes on even when no custom style is active.
  if (!OverridePaint || !dc) return false;
  if (!PaintsSystemStyle() && !StyleActive()) return false;
  THookCanvas canvas(dc, fControl);
  // The background fills the whole client area, so it has to come before Paint.
  PaintBackground(canvas.Get());
  Paint(canvas.Get());
  return true;
}

void TStyleHook::PaintBackground(TCanvas* canvas) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fBrush->Color());
  canvas->FillRect(fControl->ClientRect());
}

void TStyleHook::WndProc(TMessage& message) {
  if (!PaintsSystemStyle() && !StyleActive()) return;
  switch (message.Msg) {
    // TEditStyleHook and its descendants answer these two messages; for another hook, or without a
    // device context in WParam, Handled stays false and the control goes its usual way.
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
      // An edit's (or memo's) text and background in the hook's colours.
      if (dynamic_cast<TEditStyleHook*>(this))
        if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
          // SetTextColor and SetBkColor expect plain RGB values, so system colour constants are
          // resolved first.
          SetTextColor(dc, ColorToRGB(fFontColor));
          SetBkColor(dc, ColorToRGB(fBrush->Color()));
          message.Result = 1;
          Handled = true;
        }
      break;
    case WM_ERASEBKGND:
      // With OverridePaint the erase is claimed without drawing, because PaintControl fills the
      // background right before Paint; filling here too would paint twice and flicker. With
      // OverrideEraseBkgnd alone, this is the place where the background is painted.
      if (OverrideEraseBkgnd || OverridePaint) {
        if (!OverridePaint) {
          if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
            THookCanvas canvas(dc, fControl);
            PaintBackground(canvas.Get());
          }
        }
        message.Result = 1;
        Handled = true;
      }
      break;
    case WM_NCPAINT:
      if (OverridePaintNC && Handle()) {
        // The window context covers frame and client area, with its origin at the window's top
        // left corner. PaintNC overrides therefore work in window coordinates and not in client
        // ones.
        if (HDC dc = GetWindowDC(Handle())) {
          try {
            THookCanvas canvas(dc, fControl);
            PaintNC(canvas.Get());
          } catch (...) {
            // The canvas lives inside the try block, so it has let go of the context before the
            // release here or below.
            ReleaseDC(Handle(), dc);
            throw;
          }
          ReleaseDC(Handle(), dc);
        }
        message.Result = 0;
        Handled = true;
      }
      break;
    default: break;
  }
}

void TStyleHook::Invalidate() {
  if (HWND h = Handle()) InvalidateRect(h, nullptr, true);
}

void TStyleHook::InvalidateNC() {
  // RDW_FRAME together with RDW_INVALIDATE makes the system send WM_NCPAINT, which ends in
  // PaintNC; plain InvalidateRect covers the client area alone.
  if (HWND h = Handle()) RedrawWindow(h, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// --- TMouseTrackControlStyleHook ------------------------------------------------

TMouseTrackControlStyleHook::TMouseTrackControlStyleHook(TWinControl* control) : TStyleHook(control) {}

bool TMouseTrackControlStyleHook::MouseInClient() const {
  if (!Control() || !Control()->HandleAllocated()) return false;
  TPoint p;
  if (!GetCursorPos(p)) return false;
  // Asks the system where the cursor is at this moment, independently of fMouseInControl. A child
  // window under the cursor gives false; the control's own frame counts as inside.
  return WindowFromPoint(p) == Control()->Handle();
}

void TMouseTrackControlStyleHook::MouseEnter() { Invalidate(); }
void TMouseTrackControlStyleHook::MouseLeave() { Invalidate(); }

// The flag is kept up to date even when no style is active, so it is right if a style is switched
// on with the mouse over the control. Just the reactions depend on the style. Handled is not set,
// so the control sees these messages too.
void TMouseTrackControlStyleHook::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      if (!fMouseInControl) {
        fMouseInControl = true;
        if (StyleActive() || PaintsSystemStyle()) MouseEnter();
      }
      break;
    case CM_MOUSELEAVE:
      if (fMouseInControl) {
        fMouseInControl = false;
        if (StyleActive() || PaintsSystemStyle()) MouseLeave();
      }
      break;
    default: break;
  }
  TStyleHook::WndProc(message);
}

// --- TButtonStyleHook ---------------------------------------------------------------

TButtonStyleHook::TButtonStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaint = true;
}

bool TButtonStyleHook::Pressed() {
  // A button held down but dragged off the control shows as released, and shows pressed again when
  // the mouse returns.
  return Control()->ControlState().Contains(csLButtonDown) && (fMouseInControl || MouseInClient());
}

// The order of the tests is the order of precedence: a focused button under the mouse shows hot
// and not defaulted, and a disabled one ignores everything else.
TThemedButton TButtonStyleHook::ButtonState() {
  if (!Control()->Enabled()) return tbPushButtonDisabled;
  if (Pressed()) return tbPushButtonPressed;
  if (fMouseInControl) return tbPushButtonHot;
  auto* button = dynamic_cast<TCustomButton*>(Control());
  if (Focused() || (button && button->IsActiveDefault())) return tbPushButtonDefaulted;
  return tbPushButtonNormal;
}

void TButtonStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  const TRect r = Control()->ClientRect();
  const TThemedElementDetails details = style->GetElementDetails(ButtonState());
  HDC dc = canvas->Handle();
  style->DrawElement(dc, details, r);
  TRect content;
  style->GetElementContentRect(dc, details, r, content);
  // A pressed button's caption moves one pixel right and down.
  if (ButtonState() == tbPushButtonPressed) content.Offset(1, 1);
  style->DrawText(dc, details, WindowText(Control()), content, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  if (Focused()) {
    TRect focus = r;
    // Keeps the focus rectangle three pixels inside the button's edge.
    focus.Inflate(-3, -3);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(style->GetSystemColor(clBtnFace));
    canvas->Font()->SetColor(style->GetStyleFontColor(sfButtonTextNormal));
    canvas->DrawFocusRect(focus);
  }
}

// --- TEditStyleHook --------------------------------------------------------------

TEditStyleHook::TEditStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaintNC = true;
  // Reads the control's enabled state, so this hook cannot be built without a control.
  UpdateColors();
}

// The brush and font colours stored here are what the base WndProc hands to the system in the
// CN_CTLCOLOR messages. They have to be refreshed whenever the enabled state changes.
void TEditStyleHook::UpdateColors() {
  TCustomStyleServices* style = StyleServices();
  const bool enabled = Control()->Enabled();
  Brush()->SetColor(style->GetStyleColor(enabled ? scEdit : scEditDisabled));
  SetFontColor(style->GetStyleFontColor(enabled ? sfEditBoxTextNormal : sfEditBoxTextDisabled));
}

void TEditStyleHook::WndProc(TMessage& message) {
  // Enabling or disabling switches between the normal and the disabled
  // colours; the control handles the message too.
  if (message.Msg == CM_ENABLEDCHANGED && (StyleActive() || PaintsSystemStyle())) {
    // The colours change before the two invalidations, so the repaint they cause already uses the
    // new ones.
    UpdateColors();
    InvalidateNC();
    Invalidate();
  }
  TMouseTrackControlStyleHook::WndProc(message);
}

void TEditStyleHook::PaintNC(TCanvas* canvas) {
  if (!Handle()) return;
  TRect r;
  GetWindowRect(Handle(), r);
  // Moves the screen rectangle to (0, 0), because the window context counts from the window's
  // corner.
  r.Offset(-r.Left, -r.Top);
  TCustomStyleServices* style = StyleServices();
  // Focus comes before hot here, so a focused edit keeps its look when the mouse passes over it.
  const TThemedEdit state = !Control()->Enabled() ? teEditBorderNoScrollDisabled
                            : Focused()           ? teEditBorderNoScrollFocused
                            : fMouseInControl     ? teEditBorderNoScrollHot
                                                  : teEditBorderNoScrollNormal;
  HDC dc = canvas->Handle();
  // Only the frame: the client area is the control's.
  const TRect frame = FrameOffsets(Handle());
  const Integer saved = SaveDC(dc);
  // With a frame two pixels wide and a client area of 100 by 20 this cuts out (2, 2) to (102, 22).
  // DrawElement gets the whole window rectangle and would otherwise paint over the text. SaveDC
  // and RestoreDC take the cut back, since the context is used further.
  ExcludeClipRect(dc, -frame.Left, -frame.Top, -frame.Left + Control()->ClientWidth(),
                  -frame.Top + Control()->ClientHeight());
  style->DrawElement(dc, style->GetElementDetails(state), r);
  RestoreDC(dc, saved);
}

// --- TCheckBoxStyleHook ------------------------------------------------------------

TCheckBoxStyleHook::TCheckBoxStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaint = true;
}

// 1 is checked, 2 is grayed, 0 is unchecked. A control of neither type counts as unchecked.
Integer TCheckBoxStyleHook::CheckState() {
  if (auto* box = dynamic_cast<TCustomCheckBox*>(Control())) return box->State() == cbChecked ? 1 : box->State() == cbGrayed ? 2 : 0;
  if (auto* radio = dynamic_cast<TGroupButton*>(Control())) return radio->Checked() ? 1 : 0;
  return 0;
}

TThemedButton TCheckBoxStyleHook::MarkDetail() {
  const Integer check = CheckState();
  // The offset is added to the "Normal" element, so the enumeration must list normal, hot, pressed
  // and disabled in this order for each mark. A grayed box under the mouse gives
  // tbCheckBoxMixedNormal + 1.
  Integer offset = 0;  // normal
  if (!Control()->Enabled()) offset = 3;
  else if (Control()->ControlState().Contains(csLButtonDown) && fMouseInControl) offset = 2;
  else if (fMouseInControl) offset = 1;
  if (IsRadio()) return TThemedButton((check == 1 ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal) + offset);
  const TThemedButton base = check == 1 ? tbCheckBoxCheckedNormal : check == 2 ? tbCheckBoxMixedNormal : tbCheckBoxUncheckedNormal;
  return TThemedButton(base + offset);
}

void TCheckBoxStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  const TRect r = Control()->ClientRect();
  HDC dc = canvas->Handle();
  const TThemedElementDetails details = style->GetElementDetails(MarkDetail());
  // This size stands if GetElementSize leaves it as it is.
  TSize box{13, 13};
  style->GetElementSize(dc, details, esActual, box);
  // Centres the box vertically: in a control 17 pixels high, a 13 pixel box starts at 2.
  const TRect boxRect = rtl::Bounds(0, (r.Height() - box.cy) / 2, box.cx, box.cy);
  style->DrawElement(dc, details, boxRect);
  TRect text(box.cx + 4, 0, r.Right, r.Bottom);
  String caption = WindowText(Control());
  style->DrawText(dc, details, caption, text, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
  if (Focused()) {
    TRect focus = text;
    // With tfCalcRect the call measures and does not draw: it shrinks the rectangle to the
    // caption's width. Top and bottom are then set from the line height, to match the vertically
    // centred text.
    canvas->TextRect(focus, caption, {tfLeft, tfSingleLine, tfCalcRect});
    focus.Top = (r.Height() - canvas->TextHeight(u"Ag")) / 2;
    focus.Bottom = focus.Top + canvas->TextHeight(u"Ag");
    focus.Inflate(1, 1);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Brush()->Color());
    canvas->DrawFocusRect(focus);
  }
}

// --- TComboBoxStyleHook -------------------------------------------------------------

TComboBoxStyleHook::TComboBoxStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaint = true;
}

TRect TComboBoxStyleHook::ButtonRect() {
  const TRect r = Control()->ClientRect();
  // The button takes the right 17 pixels, or the whole width of a narrower control, so its left
  // edge does not fall outside.
  const Integer w = std::min<Integer>(17, r.Width());
  return TRect(r.Right - w, r.Top, r.Right, r.Bottom);
}

String TComboBoxStyleHook::DisplayText() {
  if (auto* combo = dynamic_cast<TCustomComboBox*>(Control()))
    return combo->ItemIndex() >= 0 ? combo->Items()->Strings(combo->ItemIndex()) : combo->Text();
  return WindowText(Control());
}

void TComboBoxStyleHook::DrawItem(TCanvas* canvas, const TRect& rect, const String& text) {
  TCustomStyleServices* style = StyleServices();
  const bool focused = Focused();
  // The highlight goes under the text and the focus rectangle over it, so the drawing order
  // matters.
  if (focused) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(style->GetSystemColor(clHighlight));
    canvas->FillRect(rect);
  }
  TRect inner = rect;
  inner.Left += 1;
  const TColor color = !Control()->Enabled() ? style->GetStyleFontColor(sfComboBoxItemDisabled)
                       : focused             ? style->GetSystemColor(clHighlightText)
                                             : style->GetStyleFontColor(sfComboBoxItemNormal);
  // tfNoPrefix shows an "&" in an item as it is, and the colour passed at the end takes the
  // highlight into account.
  style->DrawText(canvas->Handle(), style->GetElementDetails(tcBorderNormal), text, inner,
                  TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis}, color);
  if (focused) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->DrawFocusRect(rect);
  }
}

void TComboBoxStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  const TRect r = Control()->ClientRect();
  HDC dc = canvas->Handle();
  const bool enabled = Control()->Enabled();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(style->GetStyleColor(enabled ? scComboBox : scComboBoxDisabled));
  canvas->FillRect(r);
  const TRect button = ButtonRect();
  // Both conditions are needed: holding the button down and moving off the control lets the arrow
  // spring back.
  const bool pressed = Control()->ControlState().Contains(csLButtonDown) && fMouseInControl;
  const TThemedComboBox state = !enabled ? tcDropDownButtonDisabled
                                : pressed ? tcDropDownButtonPressed
                                : fMouseInControl ? tcDropDownButtonHot
                                                  : tcDropDownButtonNormal;
  style->DrawElement(dc, style->GetElementDetails(state), button);
  // Leaves a small margin, and one pixel free before the arrow button, so the highlight does not
  // touch it.
  TRect text(r.Left + 2, r.Top + 1, button.Left - 1, r.Bottom - 1);
  DrawItem(canvas, text, DisplayText());
}

// --- TListBoxStyleHook --------------------------------------------------------------

TListBoxStyleHook::TListBoxStyleHook(TWinControl* control) : TStyleHook(control) {
  OverridePaintNC = true;
  Brush()->SetColor(StyleServices()->GetStyleColor(scListBox));
}

void TListBoxStyleHook::PaintNC(TCanvas* canvas) {
  if (!Handle()) return;
  TRect r;
  GetWindowRect(Handle(), r);
  r.Offset(-r.Left, -r.Top);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(StyleServices()->GetStyleColor(scBorder));
  // Draws a one-pixel outline along the window's edge and leaves the interior alone.
  canvas->FrameRect(r);
}

// --- TGroupBoxStyleHook --------------------------------------------------------------

TGroupBoxStyleHook::TGroupBoxStyleHook(TWinControl* control) : TStyleHook(control) { OverridePaint = true; }

TRect TGroupBoxStyleHook::GetCaptionRect(TCanvas* canvas) {
  const String caption = WindowText(Control());
  // The empty rectangle tells DrawFrame to leave no gap and Paint to draw no text.
  if (caption.empty()) return TRect();
  const TSize size = canvas->TextExtent(caption);
  // Four pixels more than the text is wide; Paint centres the text, which leaves two pixels on
  // each side between it and the frame line.
  return rtl::Bounds(8, 0, size.cx + 4, size.cy);
}

void TGroupBoxStyleHook::DrawFrame(TCanvas* canvas, const TRect& captionRect) {
  TCustomStyleServices* style = StyleServices();
  TRect r = Control()->ClientRect();
  // Lowers the frame so that its top line runs through the middle of the caption: a caption 13
  // pixels high moves it down by 6.
  r.Top += std::max<Integer>(captionRect.Height() / 2, 0);
  HDC dc = canvas->Handle();
  const Integer saved = SaveDC(dc);
  // Keeps the line out of the caption's rectangle. The clip is undone below, before Paint draws
  // the text in that very place.
  if (!captionRect.IsEmpty()) ExcludeClipRect(dc, captionRect.Left, captionRect.Top, captionRect.Right, captionRect.Bottom);
  style->DrawElement(dc, style->GetElementDetails(Control()->Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled), r);
  RestoreDC(dc, saved);
}

void TGroupBoxStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  const TRect caption = GetCaptionRect(canvas);
  DrawFrame(canvas, caption);
  if (caption.IsEmpty()) return;
  TRect text = caption;
  style->DrawText(canvas->Handle(),
                  style->GetElementDetails(Control()->Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled),
                  WindowText(Control()), text, TTextFormat{tfCenter, tfSingleLine});
}

// --- TTabControlStyleHook ------------------------------------------------------------

TTabControlStyleHook::TTabControlStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaint = true;
}

void TTabControlStyleHook::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSEMOVE && StyleActive()) {
    const TPoint p(XFromLParam(message.LParam), YFromLParam(message.LParam));
    Integer hot = -1;
    for (Integer i = 0; i < TabCount(); ++i)
      if (TabRect(i).Contains(p)) hot = i;
    // Repaints when the mouse crosses into another tab, not on every move. -1 stands for no tab
    // under the mouse.
    if (hot != fHotTabIndex) {
      fHotTabIndex = hot;
      Invalidate();
    }
  } else if (message.Msg == CM_MOUSELEAVE && fHotTabIndex != -1) {
    // Needs no Invalidate of its own: for a mouse tracked as inside, the base class called below
    // repaints through MouseLeave.
    fHotTabIndex = -1;
  }
  TMouseTrackControlStyleHook::WndProc(message);
}

Integer TTabControlStyleHook::TabCount() {
  auto* tabs = dynamic_cast<TCustomTabControl*>(Control());
  // This and the next three methods give a neutral answer for a control that is not a
  // TCustomTabControl: no tabs, empty text, an empty rectangle, index -1.
  return tabs ? tabs->Tabs()->Count() : 0;
}

String TTabControlStyleHook::TabText(Integer index) {
  auto* tabs = dynamic_cast<TCustomTabControl*>(Control());
  return tabs && index >= 0 && index < tabs->Tabs()->Count() ? tabs->Tabs()->Strings(index) : String();
}

TRect TTabControlStyleHook::TabRect(Integer index) {
  auto* tabs = dynamic_cast<TCustomTabControl*>(Control());
  return tabs ? tabs->TabRect(index) : TRect();
}

Integer TTabControlStyleHook::TabIndex() {
  auto* tabs = dynamic_cast<TCustomTabControl*>(Control());
  return tabs ? tabs->TabIndex() : -1;
}

namespace {

// Whether the tabs lie on one line across the control: in order, and level.
bool OneLineAcross(const TCustomTabControl* tabs) {
  return tabs && !tabs->MultiLine() && (tabs->TabPosition() == tpTop || tabs->TabPosition() == tpBottom);
}

}  // namespace

TRect TTabControlStyleHook::DisplayRect() {
  // The pane begins under the lowest tab: rows of tabs ending at 20 and 40 give a top of 40, and
  // without tabs it takes the whole client area.
  TRect r = Control()->ClientRect();
  Integer bottom = 0;
  // The tabs of one line lie level: the first tells for all.
  const Integer count = OneLineAcross(dynamic_cast<TCustomTabControl*>(Control())) ? std::min(TabCount(), 1) : TabCount();
  for (Integer i = 0; i < count; ++i) bottom = std::max(bottom, TabRect(i).Bottom);
  r.Top = bottom;
  return r;
}

void TTabControlStyleHook::PaintBackground(TCanvas* canvas) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(StyleServices()->GetStyleColor(scWindow));
  canvas->FillRect(Control()->ClientRect());
}

void TTabControlStyleHook::DrawTab(TCanvas* canvas, Integer index) {
  TCustomStyleServices* style = StyleServices();
  const bool selected = index == TabIndex();
  const TThemedTab state = !Control()->Enabled() ? ttTabItemDisabled
                           : selected             ? ttTabItemSelected
                           : index == fHotTabIndex ? ttTabItemHot
                                                   : ttTabItemNormal;
  TRect r = TabRect(index);
  // The selected tab grows by two pixels to the left, right and top and so overlaps its
  // neighbours. Paint therefore draws it after the others.
  if (selected) {
    r.Left -= 2;
    r.Top -= 2;
    r.Right += 2;
  }
  const TThemedElementDetails details = style->GetElementDetails(state);
  style->DrawElement(canvas->Handle(), details, r);
  TRect content;
  style->GetElementContentRect(canvas->Handle(), details, r, content);
  style->DrawText(canvas->Handle(), details, TabText(index), content,
                  TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
}

void TTabControlStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  HDC dc = canvas->Handle();
  // The pane goes first, so the tabs lie over its upper edge.
  style->DrawElement(dc, style->GetElementDetails(ttPane), DisplayRect());
  // Tabs that do not fit scroll: only those wholly left of the two arrows show.
  const Integer width = Control()->ClientWidth();
  auto* tabs = dynamic_cast<TCustomTabControl*>(Control());
  const Integer count = TabCount();
  const TRect first = TabRect(0);
  bool overflow = false;
  if (OneLineAcross(tabs)) {
    // One line lies in order: its ends tell.
    overflow = count > 0 && (first.Left < 0 || TabRect(count - 1).Right > width);
  } else {
    for (Integer i = 0; i < count; ++i) {
      const TRect r = TabRect(i);
      overflow = overflow || r.Left < 0 || r.Right > width;
    }
  }
  // Two arrows of 17 pixels stand at the right: in a width of 300, tabs must end at 266 or before.
  // Without overflow the whole width is open to them.
  const Integer arrows = overflow ? width - 2 * 17 : width;
  // A tab cut off at either side is left out entirely and not drawn in part.
  auto shown = [&](Integer i) {
    const TRect r = TabRect(i);
    return !r.IsEmpty() && r.Left >= 0 && r.Right <= arrows;
  };
  // Only the tabs that may be seen are looked at.
  const auto [from, to] = tabs ? tabs->TabsInView() : std::pair<Integer, Integer>(0, count);
  // The range is half-open, so `to` itself is not drawn. The selected tab waits for the line after
  // the loop and must pass the same tests.
  for (Integer i = from; i < to; ++i)
    if (i != TabIndex() && shown(i)) DrawTab(canvas, i);
  if (TabIndex() >= from && TabIndex() < to && shown(TabIndex())) DrawTab(canvas, TabIndex());
  if (overflow) {
    // The cleared strip is at least as high as an arrow, even when the tabs are lower: tabs from 2
    // to 15 give a strip from 2 to 19.
    const Integer top = first.Top, bottom = std::max(first.Top + 17, first.Bottom);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(style->GetStyleColor(scWindow));
    canvas->FillRect(TRect(arrows, top, width, bottom));
    style->DrawElement(dc, style->GetElementDetails(tsArrowBtnLeftNormal), TRect(arrows, top, arrows + 17, top + 17));
    style->DrawElement(dc, style->GetElementDetails(tsArrowBtnRightNormal),
                       TRect(arrows + 17, top, arrows + 34, top + 17));
  }
}

// --- TTabSheetStyleHook ----------------------------------------------------------------

TTabSheetStyleHook::TTabSheetStyleHook(TWinControl* control) : TStyleHook(control) { OverrideEraseBkgnd = true; }

void TTabSheetStyleHook::PaintBackground(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  // The window colour is the starting value and is kept when GetElementColor leaves it unchanged.
  TColor color = style->GetStyleColor(scWindow);
  style->GetElementColor(style->GetElementDetails(ttBody), ecFillColor, color);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(Control()->ClientRect());
}

// --- TScrollingStyleHook --------------------------------------------------------------

TScrollingStyleHook::TScrollingStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaintNC = true;
}

// Reports no scroll data by default. ThumbRect then gives an empty rectangle and DrawBar shows
// disabled arrows, until a derived hook supplies the position, range and page.
bool TScrollingStyleHook::ScrollInfo(Integer, Integer&, Integer&, Integer&, Integer&) { return false; }

TRect TScrollingStyleHook::HorzScrollRect() {
  // The window's style bits tell whether the bar exists; an empty rectangle makes DrawBar do
  // nothing.
  if (!Handle() || !(GetWindowLong(Handle(), GWL_STYLE) & WS_HSCROLL)) return TRect();
  const TRect frame = FrameOffsets(Handle());
  // Window coordinates: the bar lies right below the client area, as wide as it and 17 pixels
  // high.
  const Integer left = -frame.Left, top = -frame.Top + Control()->ClientHeight();
  return TRect(left, top, left + Control()->ClientWidth(), top + 17);
}

TRect TScrollingStyleHook::VertScrollRect() {
  if (!Handle() || !(GetWindowLong(Handle(), GWL_STYLE) & WS_VSCROLL)) return TRect();
  const TRect frame = FrameOffsets(Handle());
  const Integer left = -frame.Left + Control()->ClientWidth(), top = -frame.Top;
  return TRect(left, top, left + 17, top + Control()->ClientHeight());
}

// Places the thumb between the arrows. A vertical bar 134 high with range 0 to 99, page 10 and
// position 45 has arrows of 17, a track of 100 and a thumb of 100 * 10 / 100 = 10. The last
// reachable position is 90, so the offset is 90 * 45 / 90 = 45 and the thumb runs from 62 to 72
// below the bar's top.
TRect TScrollingStyleHook::ThumbRect(Integer bar, const TRect& r, bool horz) {
  Integer pos = 0, mn = 0, mx = 0, page = 0;
  if (!ScrollInfo(bar, pos, mn, mx, page) || mx <= mn) return TRect();
  // A bar shorter than two full arrows is shared equally between them. DrawBar uses the same rule,
  // and the two must agree or the thumb would run into an arrow.
  const Integer arrow = horz ? std::min<Integer>(17, r.Width() / 2) : std::min<Integer>(17, r.Height() / 2);
  const Integer track = (horz ? r.Width() : r.Height()) - 2 * arrow;
  const Integer range = mx - mn + 1;
  // The product is taken in 64 bits, because track times page may exceed a 32-bit number for large
  // ranges. The thumb is at least 8 pixels long; without a page size it is 17.
  const Integer size = std::max<Integer>(8, page > 0 ? Integer(Int64(track) * page / range) : 17);
  if (track <= size) return TRect();
  // Highest offset of the position from the minimum, since the last page fills the end of the
  // range. At least 1, because it is the divisor below when the page covers the whole range.
  const Integer span = std::max<Integer>(1, range - std::max<Integer>(page, 1));
  const Integer offset = Integer(Int64(track - size) * std::clamp(pos - mn, 0, span) / span);
  return horz ? TRect(r.Left + arrow + offset, r.Top, r.Left + arrow + offset + size, r.Bottom)
              : TRect(r.Left, r.Top + arrow + offset, r.Right, r.Top + arrow + offset + size);
}

void TScrollingStyleHook::DrawBorder(TCanvas* canvas) {
  if (!Handle()) return;
  TRect r;
  GetWindowRect(Handle(), r);
  r.Offset(-r.Left, -r.Top);
  const TRect frame = FrameOffsets(Handle());
  // When the client corner coincides with the window corner there is no frame, and an outline
  // would be drawn over the client area.
  if (frame.Left == 0 && frame.Top == 0) return;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(StyleServices()->GetStyleColor(scBorder));
  canvas->FrameRect(r);
}

namespace {

void DrawBar(TCustomStyleServices* style, HDC dc, const TRect& r, bool horz, const TRect& thumb) {
  if (r.IsEmpty()) return;
  const Integer arrow = horz ? std::min<Integer>(17, r.Width() / 2) : std::min<Integer>(17, r.Height() / 2);
  // The track covers the whole bar and goes first; arrows and thumb are drawn over it.
  style->DrawElement(dc, style->GetElementDetails(horz ? tsUpperTrackHorzNormal : tsUpperTrackVertNormal), r);
  // An empty thumb doubles as the sign for a bar that cannot scroll: both arrows turn disabled and
  // no thumb is drawn.
  const bool disabled = thumb.IsEmpty();
  const TRect first = horz ? TRect(r.Left, r.Top, r.Left + arrow, r.Bottom) : TRect(r.Left, r.Top, r.Right, r.Top + arrow);
  const TRect second = horz ? TRect(r.Right - arrow, r.Top, r.Right, r.Bottom) : TRect(r.Left, r.Bottom - arrow, r.Right, r.Bottom);
  style->DrawElement(dc, style->GetElementDetails(horz ? (disabled ? tsArrowBtnLeftDisabled : tsArrowBtnLeftNormal)
                                                       : (disabled ? tsArrowBtnUpDisabled : tsArrowBtnUpNormal)),
                     first);
  style->DrawElement(dc, style->GetElementDetails(horz ? (disabled ? tsArrowBtnRightDisabled : tsArrowBtnRightNormal)
                                                       : (disabled ? tsArrowBtnDownDisabled : tsArrowBtnDownNormal)),
                     second);
  if (!disabled) style->DrawElement(dc, style->GetElementDetails(horz ? tsThumbBtnHorzNormal : tsThumbBtnVertNormal), thumb);
}

}  // namespace

void TScrollingStyleHook::DrawHorzScroll(HDC dc) {
  const TRect r = HorzScrollRect();
  DrawBar(StyleServices(), dc, r, true, ThumbRect(StyleBarHorz, r, true));
}

void TScrollingStyleHook::DrawVertScroll(HDC dc) {
  const TRect r = VertScrollRect();
  DrawBar(StyleServices(), dc, r, false, ThumbRect(StyleBarVert, r, false));
}

// Repaints the bars outside a WM_NCPAINT message, so it fetches a window context of its own and
// gives it back.
void TScrollingStyleHook::PaintScroll() {
  if (!Handle()) return;
  if (HDC dc = GetWindowDC(Handle())) {
    DrawHorzScroll(dc);
    DrawVertScroll(dc);
    ReleaseDC(Handle(), dc);
  }
}

void TScrollingStyleHook::PaintNC(TCanvas* canvas) {
  // The outline comes first and the bars over it. A bar the window does not have yields an empty
  // rectangle and draws nothing.
  DrawBorder(canvas);
  DrawHorzScroll(canvas->Handle());
  DrawVertScroll(canvas->Handle());
}

// --- TScrollBarStyleHook --------------------------------------------------------------

TScrollBarStyleHook::TScrollBarStyleHook(TWinControl* control) : TScrollingStyleHook(control) {
  OverridePaint = true;
  // A scroll bar control is client area throughout, so the base class's frame painting is switched
  // off again and Paint does the work.
  OverridePaintNC = false;
}

bool TScrollBarStyleHook::Horizontal() {
  if (auto* bar = dynamic_cast<TScrollBar*>(Control())) return bar->Kind() == sbHorizontal;
  // For another control type the longer side decides; a square counts as horizontal.
  return Control()->Width() >= Control()->Height();
}

bool TScrollBarStyleHook::ScrollInfo(Integer bar, Integer& position, Integer& minimum, Integer& maximum,
                                     Integer& page) {
  auto* control = dynamic_cast<TScrollBar*>(Control());
  // A disabled bar reports no data, which leads by way of an empty thumb to the disabled look.
  if (bar != StyleBarControl || !control || !control->Enabled()) return false;
  position = control->Position();
  minimum = control->Min();
  maximum = control->Max();
  page = control->PageSize();
  return true;
}

void TScrollBarStyleHook::Paint(TCanvas* canvas) {
  const bool horz = Horizontal();
  const TRect r = Control()->ClientRect();
  DrawBar(StyleServices(), canvas->Handle(), r, horz, ThumbRect(StyleBarControl, r, horz));
}

// --- TFormStyleHook --------------------------------------------------------------------

TFormStyleHook::TFormStyleHook(TWinControl* control)
    : TMouseTrackControlStyleHook(control), fMainMenuBarHook(std::make_unique<TMainMenuBarStyleHook>(this)) {
  OverrideEraseBkgnd = true;
}

TFormStyleHook::~TFormStyleHook() = default;

void TFormStyleHook::WndProc(TMessage& message) {
  // WParam carries a pointer to the paint data, valid for the length of the call. The message
  // stops here in both cases; with no active style Handled stays false.
  if (message.Msg == CM_MENUBARPAINT) {
    if (fMainMenuBarHook && StyleActive() && message.WParam) {
      fMainMenuBarHook->Paint(*reinterpret_cast<const TMenuBarPaint*>(message.WParam));
      message.Result = 1;
      Handled = true;
    }
    return;
  }
  TMouseTrackControlStyleHook::WndProc(message);
}

void TMainMenuBarStyleHook::Paint(const TMenuBarPaint& paint) {
  if (!paint.Bar || !paint.Canvas || paint.Width <= 0 || paint.Height <= 0) return;
  TCustomStyleServices* style = StyleServices();
  TCanvas* c = paint.Canvas;
  HDC dc = c->Handle();
  const TRect band = rtl::Bounds(paint.Origin.X, paint.Origin.Y, paint.Width, paint.Height);
  style->DrawElement(dc, style->GetElementDetails(tmMenuBarBackgroundActive), band);
  if (Screen) c->Font()->Assign(Screen->MenuFont());
  const auto& items = paint.Bar->Items();
  for (size_t i = 0; i < items.size(); ++i) {
    TMenuItem* item = items[i].Item;
    TRect r = items[i].Rect;
    // The stored rectangles are relative to the bar, so they are moved by its origin on the
    // canvas.
    r.Offset(paint.Origin.X, paint.Origin.Y);
    const bool hot = Integer(i) == paint.Bar->Hot();
    const TThemedMenu state = !item->Enabled() ? (hot ? tmMenuBarItemDisabledHot : tmMenuBarItemDisabled)
                              : hot           ? tmMenuBarItemHot
                                              : tmMenuBarItemNormal;
    const TThemedElementDetails details = style->GetElementDetails(state);
    style->DrawElement(dc, details, r);
    // The element's own text colour has precedence; if there is none, or it is clNone, the
    // system's menu colours stand in according to the item's state.
    TColor text = clNone;
    if (!style->GetElementColor(details, ecTextColor, text) || text == clNone)
      text = style->GetSystemColor(item->Enabled() ? (hot ? clHighlightText : clMenuText) : clGrayText);
    // Without the clear brush the text output would fill the rectangle and wipe out the element
    // just drawn.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(text);
    String caption = item->Caption();
    c->TextRect(r, caption, {tfCenter, tfSingleLine, tfVerticalCenter});
  }
}

void TFormStyleHook::PaintBackground(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  TColor color = Control()->Color();
  color = (color & clSystemColor) == clSystemColor ? style->GetSystemColor(color) : color;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color == clBtnFace ? style->GetStyleColor(scWindow) : color);
  canvas->FillRect(Control()->ClientRect());
}

TRect TFormStyleHook::CaptionBarRect() const {
  if (!Handle()) return TRect();
  const TRect frame = FrameOffsets(Handle());
  // A top edge barely thicker than the side edge means a window without a caption. With 8 pixels
  // at the left, a top of 8 gives none, while a top of 31 gives a caption bar 31 pixels high.
  if (-frame.Top <= -frame.Left + 2) return TRect();
  TRect r;
  GetWindowRect(Handle(), r);
  return TRect(0, 0, r.Width(), -frame.Top);
}

TRect TFormStyleHook::CaptionRect() const {
  TRect r = CaptionBarRect();
  // Insets the text from the left edge; an empty rectangle stays empty.
  if (!r.IsEmpty()) r.Left += 6;
  return r;
}

TRect TFormStyleHook::SysMenuButtonRect() const {
  const TRect bar = CaptionBarRect();
  return TRect(bar.Left, bar.Top, bar.Left, bar.Bottom);
}

void TFormStyleHook::PaintNC(TCanvas* canvas) {
  if (!Handle()) return;
  const TRect frame = FrameOffsets(Handle());
  if (frame.Left == 0 && frame.Top == 0) return;
  TRect r;
  GetWindowRect(Handle(), r);
  r.Offset(-r.Left, -r.Top);
  TCustomStyleServices* style = StyleServices();
  style->DrawElement(canvas->Handle(), style->GetElementDetails(twFrameLeftActive), r);
  if (const TRect caption = CaptionBarRect(); !caption.IsEmpty()) {
    // The frame element spans the whole window, so the caption is drawn after it and the title
    // text last.
    style->DrawElement(canvas->Handle(), style->GetElementDetails(twCaptionActive), caption);
    TRect text = CaptionRect();
    style->DrawText(canvas->Handle(), style->GetElementDetails(twCaptionActive), WindowText(Control()), text,
                    TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfEndEllipsis});
  }
}

// --- TToolBarStyleHook ----------------------------------------------------------

TToolBarStyleHook::TToolBarStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  OverridePaint = true;
  DoubleBuffered = true;
}

TToolBar* TToolBarStyleHook::ToolBar() const { return dynamic_cast<TToolBar*>(Control()); }

Integer TToolBarStyleHook::ButtonCount() const {
  TToolBar* bar = ToolBar();
  return bar ? bar->ButtonCount() : 0;
}

TRect TToolBarStyleHook::ItemRect(Integer index) const {
  // The bounds test also covers a control that is not a toolbar, for which ButtonCount is 0, so
  // ToolBar() is not null below.
  if (index < 0 || index >= ButtonCount()) return TRect();
  return ToolBar()->Buttons(index)->BoundsRect();
}

TToolBarStyleHook::TItemInfo TToolBarStyleHook::ItemInfo(Integer index) const {
  TItemInfo info;
  // An index out of range returns the default values of TItemInfo.
  if (index < 0 || index >= ButtonCount()) return info;
  TToolButton* b = ToolBar()->Buttons(index);
  info.Style = b->Style();
  info.Enabled = b->Enabled();
  info.Pressed = b->Pressed();
  info.Checked = b->Down();
  info.Hidden = !b->Visible();
  info.Indeterminate = b->Indeterminate();
  info.ImageIndex = b->ImageIndex();
  info.Text = b->Caption();
  return info;
}

Integer TToolBarStyleHook::DropDownWidth(Integer index) const {
  if (index < 0 || index >= ButtonCount() || ToolBar()->Buttons(index)->Style() != tbsDropDown) return 15;
  return 14;
}

Integer TToolBarStyleHook::ToolBarHotItem() const {
  TToolBar* bar = ToolBar();
  return bar ? bar->HotButton() : -1;
}

TCustomImageList* TToolBarStyleHook::ImageList() const {
  TToolBar* bar = ToolBar();
  return bar ? bar->Images() : nullptr;
}

Integer TToolBarStyleHook::ButtonAt(TPoint p) const {
  for (Integer i = 0; i < ButtonCount(); ++i) {
    const TItemInfo info = ItemInfo(i);
    // Disabled and hidden buttons are passed over, so the mouse cannot make them hot.
    if (info.Enabled && !info.Hidden && ItemRect(i).Contains(p)) return i;
  }
  return -1;
}

// Replaces the inherited repaint on every leave: here one is needed just when a button was hot.
void TToolBarStyleHook::MouseLeave() {
  if (fHotButtonIndex != -1) {
    fHotButtonIndex = -1;
    Invalidate();
  }
}

void TToolBarStyleHook::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      if (StyleActive()) {
        const Integer hot = ButtonAt(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)));
        if (hot != fHotButtonIndex) {
          fHotButtonIndex = hot;
          Invalidate();
        }
      }
      break;
    case CN_NOTIFY: {
      const auto* notify = reinterpret_cast<const TToolBarNotify*>(message.LParam);
      // Notifications of another kind, or from another window, go on to the base class below.
      if (!notify || notify->Code != TBN_DROPDOWN || notify->From != Handle()) break;
      // The arrow shows pressed while the menu is open.
      fArrowDownButtonIndex = notify->Item;
      fHotButtonIndex = -1;
      Invalidate();
      // Takes the pressed arrow back when the block is left, also when the default handling
      // throws; otherwise the arrow would stay down.
      struct TReset {
        TToolBarStyleHook* Hook;
        ~TReset() {
          Hook->fArrowDownButtonIndex = -1;
          Hook->Invalidate();
        }
      } reset{this};
      // Handled is set after this, so that HandleMessage reports the message as finished and it is
      // not processed a second time.
      CallDefaultProc(message);
      Handled = true;
      return;
    }
    case TB_SETHOTITEM:
      // The toolbar has to take over the new hot item first, because Paint asks for it through
      // ToolBarHotItem.
      CallDefaultProc(message);
      Invalidate();
      Handled = true;
      return;
    default: break;
  }
  TMouseTrackControlStyleHook::WndProc(message);
}

void TToolBarStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  TToolBar* bar = ToolBar();
  if (!bar) return;
  HDC dc = canvas->Handle();
  const TRect client(0, 0, Control()->Width(), Control()->Height());
  style->DrawElement(dc, style->GetElementDetails(ttbToolBarRoot), client);
  bar->SetFacePaintsButtons();
  TCustomImageList* images = ImageList();
  const bool mouseIn = MouseInClient();
  for (Integer i = 0; i < ButtonCount(); ++i) {
    const TItemInfo info = ItemInfo(i);
    if (info.Hidden) continue;
    TRect r = ItemRect(i);
    if (info.Style == tbsSeparator || info.Style == tbsDivider) {
      // A line one pixel wide in the middle of the button, three pixels short at top and bottom: a
      // separator from 10 to 18 gives 13 to 14.
      const TRect line(r.Left + r.Width() / 2 - 1, r.Top + 3, r.Left + r.Width() / 2, r.Bottom - 3);
      style->DrawElement(dc, style->GetElementDetails(ttbSeparatorNormal), line);
      continue;
    }
    // The stored index counts just while the mouse is really over the bar; the toolbar's own hot
    // item counts without the mouse.
    const bool hot = (i == fHotButtonIndex && mouseIn) || i == ToolBarHotItem();
    const bool arrow = i == fArrowDownButtonIndex;
    // While the drop-down menu is open the button's face shows hot instead of pressed, and the
    // pressed look is left to the arrow part.
    const TThemedToolBar state = !info.Enabled                 ? ttbButtonDisabled
                                 : info.Pressed && !arrow       ? ttbButtonPressed
                                 : info.Checked                 ? (hot ? ttbButtonCheckedHot : ttbButtonChecked)
                                 : hot || arrow                 ? ttbButtonHot
                                                                : ttbButtonNormal;
    const TThemedElementDetails details = style->GetElementDetails(state);
    if (info.Style == tbsDropDown) {
      const Integer w = DropDownWidth(i);
      style->DrawElement(dc, details, TRect(r.Left, r.Top, r.Right - w, r.Bottom));
      const TThemedToolBar part = arrow || info.Pressed ? ttbSplitButtonDropDownPressed
                                  : !info.Enabled       ? ttbSplitButtonDropDownDisabled
                                  : hot                 ? ttbSplitButtonDropDownHot
                                                        : ttbSplitButtonDropDownNormal;
      style->DrawElement(dc, style->GetElementDetails(part), TRect(r.Right - w, r.Top, r.Right, r.Bottom));
      // From here on the rectangle is the face alone, so image and caption are centred without the
      // arrow.
      r.Right -= w;
    } else {
      style->DrawElement(dc, details, r);
    }
    const bool hasImage = images && info.ImageIndex >= 0 && info.ImageIndex < images->Count();
    // A button without a usable image shows its text even when captions are off, so that it is not
    // blank.
    const bool caption = !info.Text.empty() && (bar->ShowCaptions() || info.Style == tbsTextButton || !hasImage);
    TRect image;
    if (hasImage) {
      image = TRect(0, 0, images->Width(), images->Height());
      image.Offset(r.Left + (r.Width() - image.Width()) / 2, r.Top + (r.Height() - image.Height()) / 2);
    }
    if (caption) {
      canvas->Font()->Assign(bar->Font());
      TRect text = r;
      if (hasImage && bar->List()) {
        // In list layout the image moves to 5 pixels from the left and the text starts 3 pixels
        // after it: a 16 pixel image lies at 5 to 21 and the text begins at 24.
        image.Offset(r.Left + 5 - image.Left, 0);
        text.Left = image.Right + 3;
        style->DrawText(dc, details, info.Text, text, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
      } else {
        if (hasImage) {
          const Integer textHeight = canvas->TextHeight(info.Text);
          text.Top += images->Height() / 2;
          image.Offset(0, -textHeight / 2);
        }
        style->DrawText(dc, details, info.Text, text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
      }
    }
    if (hasImage) images->Draw(canvas, image.Left, image.Top, info.ImageIndex, info.Enabled);
  }
}

// One hook class may serve several control classes, as the radio button hook does here, and the
// name passed with it is the hook's class name.
void RegisterStandardControlHooks() {
  TStyleManager::RegisterStyleHook(TToolBar::StaticClass(), StyleHookClass<TToolBarStyleHook>(u"TToolBarStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomGroupBox::StaticClass(),
                                   StyleHookClass<TGroupBoxStyleHook>(u"TGroupBoxStyleHook"));
  TStyleManager::RegisterStyleHook(TGroupButton::StaticClass(),
                                   StyleHookClass<TRadioButtonStyleHook>(u"TRadioButtonStyleHook"));
  TStyleManager::RegisterStyleHook(TScrollBar::StaticClass(),
                                   StyleHookClass<TScrollBarStyleHook>(u"TScrollBarStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomTabControl::StaticClass(),
                                   StyleHookClass<TTabControlStyleHook>(u"TTabControlStyleHook"));
  TStyleManager::RegisterStyleHook(TTabSheet::StaticClass(),
                                   StyleHookClass<TTabSheetStyleHook>(u"TTabSheetStyleHook"));
  TStyleManager::RegisterStyleHook(TRadioButton::StaticClass(),
                                   StyleHookClass<TRadioButtonStyleHook>(u"TRadioButtonStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomListBox::StaticClass(),
                                   StyleHookClass<TListBoxStyleHook>(u"TListBoxStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomMemo::StaticClass(), StyleHookClass<TMemoStyleHook>(u"TMemoStyleHook"));
  // The date-time picker has the frame of an edit.
  TStyleManager::RegisterStyleHook(TDateTimePicker::StaticClass(), StyleHookClass<TEditStyleHook>(u"TEditStyleHook"));
}

}  // namespace vcl
