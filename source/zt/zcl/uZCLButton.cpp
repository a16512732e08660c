/*
 * Measures, sizes and paints a push button that can also look like a link, and tracks the mouse
 * and focus state its painting needs. A new caption leads to AdjustSize, which under auto size
 * takes the optimal width for the active style. A focus change sends BM_SETSTYLE to the window;
 * the hook catches it, remembers whether the button is the default one and repaints. The base
 * hook's message handler sets the pressed, mouse-down and drop-down flags, and Paint in the
 * derived hook reads them. Start-up registers the messages, the style hook and the published
 * class; shutdown takes them back.
 */
#include "zt/zcl/uZCLButton.h"

#include <algorithm>

#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using namespace vcl;

namespace {

// Both variants count, plain and default, because the focus switches a button between them without
// changing its kind.
bool ZclIsCommandLinkStyle(Cardinal style) { return style == BS_COMMANDLINK || style == BS_DEFCOMMANDLINK; }
bool ZclIsSplitStyle(Cardinal style) { return style == BS_SPLITBUTTON || style == BS_DEFSPLITBUTTON; }

// DT_ flag of a horizontal alignment.
Cardinal ZclAlignmentFlag(rtl::TAlignment alignment) {
  switch (alignment) {
    case rtl::taLeftJustify: return DT_LEFT;
    case rtl::taRightJustify: return DT_RIGHT;
    default: return DT_CENTER;
  }
}

// The background the control stands on: the colour its parent reports
// (framework panels), else the parent's colour as the style paints it.
TColor ZclParentBackground(TControl* control) {
  // Without a parent there is no colour to take over, so the style's button face stands in. The
  // panel interface is asked before the plain Color, since a panel may report a background that
  // differs from its Color property.
  TWinControl* parent = control->Parent();
  if (!parent) return StyleServices()->GetSystemColor(clBtnFace);
  IPtr<IZCLCustPanelBackgroundColor> panel;
  if (Supports<IZCLCustPanelBackgroundColor>(static_cast<IInterface*>(parent), panel))
    return panel->GetBackgroundColor();
  return StyleServices()->GetSystemColor(parent->Color());
}

}  // namespace

// --- TZCLCustButton ------------------------------------------------------------

TZCLCustButton::TZCLCustButton(TComponent* owner) : TCustomButton(owner) {}

void TZCLCustButton::SetCaptionAlignment(rtl::TAlignment value) {
  fCaptionAlignment = value;
  Invalidate();
}

void TZCLCustButton::SetDrawTransparentBorder(bool value) {
  if (fDrawTransparentBorder == value) return;
  fDrawTransparentBorder = value;
  Invalidate();
}

void TZCLCustButton::SetPaintStyle(TZCLPaintStyle value) {
  fPaintStyle = value;
  if (value == bpsLinkStyle) SetCursor(crHandPoint);
}

Integer TZCLCustButton::GetCaptionLeft() {
  // With the default offset of 10 a left-justified caption starts at 12, any other at 2. Both
  // getters are virtual, so a descendant can move the margin that Paint uses.
  return fCaptionAlignment != rtl::taLeftJustify ? 2 : LeftJustifyCaptionOffset() + 2;
}

Integer TZCLCustButton::GetCaptionRight() { return Width() - 2; }

Integer TZCLCustButton::GetPlainOptimalWidth() {
  TControlCanvas canvas;
  canvas.SetControl(this);
  canvas.SetFont(Font());
  // The text is measured with the button's own font on a canvas tied to the control, and the
  // handle is given back before returning. A caption 60 pixels wide gives 80.
  const Integer width = canvas.TextWidth(Caption());
  canvas.FreeHandle();
  return width + 20;
}

Integer TZCLCustButton::GetThemedOptimalWidth() {
  TControlCanvas canvas;
  canvas.SetControl(this);
  canvas.SetFont(Font());
  HDC dc = canvas.Handle();
  TCustomStyleServices* style = StyleServices();
  const TThemedElementDetails details = style->GetElementDetails(tbPushButtonDefaulted);
  TRect extent;
  const HResult result = CFxTheme::GetThemeTextExtent(details.Element, dc, details.Part, details.State, Caption(),
                                                      DT_SINGLELINE, nullptr, extent);
  // The canvas handle is released before the failure is reported, so that this path does not hold
  // on to the device context.
  if (result != S_OK) {
    canvas.FreeHandle();
    rtl::AssertFailed(u"The style gave no text extent", __FILE__, __LINE__);
  }
  Integer width = extent.Width();
  const TRect bounds(0, 0, Width(), Height());
  TRect content;
  // The style's content rectangle shows how far its border reaches in from the left; four times
  // that inset is added to the bare text extent. An extent of 60 with content starting at 3 gives
  // 60 + 4 * 3 = 72. When the style reports no content rectangle, the extent alone is the result.
  if (style->GetElementContentRect(dc, details, bounds, content)) width += 4 * (content.Left - bounds.Left);
  canvas.FreeHandle();
  return width;
}

Integer TZCLCustButton::GetStyledOptimalWidth() {
  // Builds on the virtual plain width, so an override of that also changes this result. A 60 pixel
  // caption gives 80, or 90 when left-justified with the default offset of 10.
  Integer width = GetPlainOptimalWidth();
  if (fCaptionAlignment == rtl::taLeftJustify) width += LeftJustifyCaptionOffset();
  return width;
}

Integer TZCLCustButton::GetOptimalWidth() {
  // The order matters: the system style is asked about only once the style engine is known to be
  // on. A custom style takes the last path, which measures the caption without asking the style
  // for an extent.
  if (!TStyleManager::Enabled()) return GetPlainOptimalWidth();
  if (StyleServices()->IsSystemStyle()) return GetThemedOptimalWidth();
  return GetStyledOptimalWidth();
}

void TZCLCustButton::AdjustSize() {
  TCustomButton::AdjustSize();
  // Runs after the inherited sizing, so the optimal width has the last word on the width; the
  // height stays as the inherited call left it.
  if (AutoSize()) SetWidth(GetOptimalWidth());
}

void TZCLCustButton::ActionChange(TObject* sender, bool checkDefaults) {
  TCustomButton::ActionChange(sender, checkDefaults);
  TControlHelper::SyncEnabledFromAction(this, sender, checkDefaults);
}

void TZCLCustButton::ChangeName(StringView newName) {
  TCustomButton::ChangeName(newName);
  if (TComponentHelper::IsDefaultCaption(this, nullptr, Caption())) SetCaption(Name());
}

void TZCLCustButton::CreateWnd() {
  TCustomButton::CreateWnd();
  // The engine is checked as well as the enabled state, because the hook is requested through the
  // engine object.
  if (TStyleManager::Enabled() && TStyleManager::Engine()) TStyleManager::Engine()->HookOf(this, true);
}

void TZCLCustButton::PaintWindow(HDC dc) {
  // The hook paints the system style too; the engine makes hooks only for
  // custom styles, so the button asks for its own.
  if (dc && TStyleManager::Enabled() && TStyleManager::Engine()) TStyleManager::Engine()->HookOf(this, true);
  TCustomButton::PaintWindow(dc);
}

void TZCLCustButton::CMFocusChanged(vcl::TMessage& m) {
  vcl::InheritedMessage<TZCLCustButton>(this, m);
  // Without a window there is no button style to read or change, and asking for Handle could
  // create one.
  if (!HandleAllocated()) return;
  const Cardinal current = Cardinal(GetWindowLong(Handle(), GWL_STYLE)) & BS_TYPEMASK;
  Cardinal wanted = current;
  // Each kind of button stays within its own pair of styles: an active split button goes from
  // BS_SPLITBUTTON to BS_DEFSPLITBUTTON, not to BS_DEFPUSHBUTTON. A type outside the three pairs
  // leaves wanted equal to current, so nothing is sent.
  const bool active = IsActiveDefault();
  if (current == BS_PUSHBUTTON || current == BS_DEFPUSHBUTTON) {
    wanted = active ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  } else if (ZclIsSplitStyle(current)) {
    wanted = active ? BS_DEFSPLITBUTTON : BS_SPLITBUTTON;
  } else if (ZclIsCommandLinkStyle(current)) {
    wanted = active ? BS_DEFCOMMANDLINK : BS_COMMANDLINK;
  }
  // Sent only on a real change, which spares needless repaints. The last argument, 1, asks for a
  // redraw. The message comes back through the style hook, which takes its default state from it.
  if (wanted != current) SendMessage(Handle(), BM_SETSTYLE, WPARAM(wanted), 1);
}

void TZCLCustButton::CMTextChanged(vcl::TMessage& m) {
  vcl::InheritedMessage<TZCLCustButton>(this, m);
  // The optimal width depends on the caption, so it is worked out again here; without auto size
  // the width is not touched by that step.
  AdjustSize();
}

void TZCLCustButton::RegisterMessages() {
  RegisterMessageHandlers<TZCLCustButton, TCustomButton>()
      .Handler(CM_FOCUSCHANGED, &TZCLCustButton::CMFocusChanged)
      .Handler(CM_TEXTCHANGED, &TZCLCustButton::CMTextChanged);
}

// --- TVclButtonStyleHook -------------------------------------------------------

TVclButtonStyleHook::TVclButtonStyleHook(TWinControl* control) : TMouseTrackControlStyleHook(control) {
  // Makes the hook's own Paint draw the control in place of the window's normal painting.
  OverridePaint = true;
}

Cardinal TVclButtonStyleHook::ButtonStyle() const {
  // The mask keeps just the type bits, so the result can be compared with the BS_ constants
  // directly. Without a window the button counts as a plain push button.
  return Handle() ? Cardinal(GetWindowLong(Handle(), GWL_STYLE)) & BS_TYPEMASK : BS_PUSHBUTTON;
}

void TVclButtonStyleHook::WndProc(vcl::TMessage& message) {
  // The flags are kept only while this hook does the painting. Whatever happens here, the message
  // still goes on to the inherited handler at the end.
  if (PaintsSystemStyle() || StyleActive()) {
    switch (message.Msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        FMouseDown = true;
        FPressed = true;
        // The rightmost 15 pixels of a split button are its drop-down part: on a button 100 wide,
        // a click at x = 85 or more sets FDropDown. Paint reserves the same 15 pixels, so both
        // places must change together.
        FDropDown = ZclIsSplitStyle(ButtonStyle()) && XFromLParam(message.LParam) >= Control()->Width() - 15;
        Invalidate();
        break;
      case WM_LBUTTONUP:
        // The flags are tested before they are cleared; a release that ends no tracked press
        // causes no repaint.
        if (FMouseDown || FPressed || FDropDown) Invalidate();
        FMouseDown = false;
        FPressed = false;
        FDropDown = false;
        break;
      case WM_MOUSEMOVE:
        // Only FPressed follows the pointer here. FMouseDown stays set while the button is held,
        // so dragging off the control lifts the pressed look and dragging back restores it. The
        // point is turned into screen coordinates because WindowFromPoint expects those.
        if (FMouseDown) {
          // The pressed look follows whether the point is over the button.
          const TPoint at =
              Control()->ClientToScreen(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam)));
          const bool over = Handle() && WindowFromPoint(at) == Handle();
          FOldMouseInControl = fMouseInControl;
          fMouseInControl = over;
          if (over != FPressed) {
            FPressed = over;
            Invalidate();
          }
        }
        break;
      case WM_SETFOCUS: Invalidate(); break;
      // Losing the focus ends a press in progress, since the matching button release may never
      // reach this window.
      case WM_KILLFOCUS:
        FMouseDown = false;
        FPressed = false;
        FDropDown = false;
        Invalidate();
        break;
      case WM_ENABLE: Invalidate(); break;
      default: break;
    }
  }
  TMouseTrackControlStyleHook::WndProc(message);
}

// --- TZCLButtonStyleHook -------------------------------------------------------

TZCLButtonStyleHook::TZCLButtonStyleHook(TWinControl* control) : TVclButtonStyleHook(control) {}

void TZCLButtonStyleHook::WndProc(vcl::TMessage& message) {
  // The default procedure runs first, so the window already carries the new style when the repaint
  // reads it through ButtonStyle. The message ends here: it is marked handled and does not reach
  // the inherited hook.
  if (message.Msg == BM_SETSTYLE) {
    CallDefaultProc(message);
    Handled = true;
    if (StyleServices()->Available()) {
      // The value stays -1 for a button type outside the six listed, which sends Paint back to the
      // Default property. BS_DEFSPLITBUTTON gives 1 and BS_SPLITBUTTON gives 0.
      Integer value = -1;
      switch (Cardinal(message.WParam) & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_SPLITBUTTON:
        case BS_COMMANDLINK: value = 0; break;
        case BS_DEFPUSHBUTTON:
        case BS_DEFSPLITBUTTON:
        case BS_DEFCOMMANDLINK: value = 1; break;
        default: break;
      }
      if (value != fDefaultByStyle) Invalidate();
      fDefaultByStyle = value;
    }
    return;
  }
  TVclButtonStyleHook::WndProc(message);
}

void TZCLButtonStyleHook::PaintBackground(TCanvas* canvas) {
  // The whole client area is filled first, so the parts the face leaves open, such as the
  // one-pixel border or a link's surroundings, show the parent's colour.
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(ZclParentBackground(Control()));
  canvas->FillRect(Control()->ClientRect());
}

void TZCLButtonStyleHook::Paint(TCanvas* canvas) {
  TCustomStyleServices* style = StyleServices();
  // Draws in a fixed order: face, icon, then the caption. Command links and split buttons finish
  // in their own branches and return early; the others go on to the frame and the link or button
  // caption. The rectangle r shrinks on the way, so each step depends on those before it.
  if (!style->Available()) return;
  TWinControl* control = Control();
  auto* zclButton = dynamic_cast<TZCLCustButton*>(control);
  auto* button = dynamic_cast<TCustomButton*>(control);
  const bool linkLook = zclButton && zclButton->PaintStyle() == bpsLinkStyle;
  // The condition groups as (style unknown and a real button) ? Default() : (style says default).
  // A control that is no TCustomButton therefore counts as not default until BM_SETSTYLE arrives.
  const bool isDefault = fDefaultByStyle == -1 && button ? button->Default() : fDefaultByStyle == 1;
  const rtl::TAlignment alignment = zclButton ? zclButton->CaptionAlignment() : rtl::taCenter;
  const Cardinal alignFlag = ZclAlignmentFlag(alignment);
  const String text = control->Caption();
  const bool enabled = control->Enabled();
  const bool focused = Focused();
  const bool wordWrap = button && button->WordWrap();
  const Cardinal buttonStyle = ButtonStyle();
  HDC dc = canvas->Handle();
  TRect r = control->ClientRect();
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);

  // The face.
  if (linkLook) {
    canvas->FillRect(r);
  } else {
    // The first match wins: pressed, then hot, then focused, then enabled. The disabled look is
    // what remains when none of them applies.
    TThemedButton state = tbPushButtonDisabled;
    if (FPressed) state = tbPushButtonPressed;
    else if (fMouseInControl) state = tbPushButtonHot;
    else if (focused) state = tbPushButtonDefaulted;
    else if (enabled) state = tbPushButtonNormal;
    // Shrinking r leaves one pixel of background visible on each side. It also moves everything
    // placed from r later on: a button of 100 by 30 gets a face of 98 by 28 starting at (1, 1).
    if (zclButton && zclButton->DrawTransparentBorder() && !style->IsSystemStyle()) r.Inflate(-1, -1);
    style->DrawElement(dc, style->GetElementDetails(state), r);
  }

  const bool commandLink = ZclIsCommandLinkStyle(buttonStyle);
  const bool split = !commandLink && ZclIsSplitStyle(buttonStyle);

  // The icon: the first image of the button's image list.
  TButtonImageList imageList;
  if (Handle()) SendMessage(Handle(), BCM_GETIMAGELIST, 0, LPARAM(&imageList));
  TCustomImageList* images = imageList.ImageList;
  // A list without pictures or without a size is treated as no list, so it neither shifts the
  // caption nor suppresses the command link's arrow.
  if (images && (images->Width() <= 0 || images->Height() <= 0 || images->Count() == 0)) images = nullptr;
  if (images) {
    // A command link's image sits 15 pixels down, level with its caption; otherwise it is centred,
    // a 16 pixel image in a height of 28 starting 6 below r.Top. Afterwards r.Left moves on by the
    // image width plus 3, so a 16 pixel image takes 19.
    const Integer y = commandLink ? r.Top + 15 : r.Top + (r.Height() - images->Height()) / 2;
    images->Draw(canvas, r.Left + 3, y, 0, enabled);
    r.Left += images->Width() + 3;
  }

  if (commandLink) {
    // Without an image 35 pixels are kept free for the arrow, which is drawn further down in the
    // rectangle from 3 to 35.
    if (!images) r.Left += 35;
    r.Top += 15;
    r.Left += 5;
    const TThemedElementDetails details =
        style->GetElementDetails(enabled ? tbCommandLinkNormal : tbCommandLinkDisabled);
    canvas->Font()->Assign(control->Font());
    canvas->Font()->SetSize(12);
    if (isDefault) canvas->Font()->SetStyle(canvas->Font()->Style() + TFontStyles{fsBold});
    TColor textColor;
    // The style's colour is taken only when it names a real one; otherwise the control's own font
    // colour, copied above, stays in use.
    if (style->GetElementColor(details, ecTextColor, textColor) && textColor != clNone)
      canvas->Font()->SetColor(textColor);
    // A copy is passed for drawing, so r keeps its position for the note below the caption.
    TRect captionRect = r;
    style->DrawText(canvas->RequiredHandle(), details, text, captionRect, alignFlag, TStyleTextOptions{{stfTextColor},
                                                                                              canvas->Font()->Color()});
    const Integer noteLength = Integer(SendMessage(Handle(), BCM_GETNOTELENGTH, 0, 0));
    // The reported length does not count the closing null, so the buffer and the size passed on
    // have one character more. After the call the string is cut at the first null.
    std::u16string note(size_t(noteLength) + 1, u'\0');
    Cardinal size = Cardinal(noteLength + 1);
    if (SendMessage(Handle(), BCM_GETNOTE, WPARAM(&size), LPARAM(note.data())) != 0) {
      note.resize(std::char_traits<char16_t>::length(note.c_str()));
      // The caption's height must be measured before the font shrinks to 8, otherwise the note
      // would move up into the 12 point caption.
      r.Top += canvas->TextHeight(u"Wq") + 2;
      canvas->Font()->SetSize(8);
      TRect noteRect = r;
      style->DrawText(canvas->RequiredHandle(), details, note, noteRect, alignFlag | DT_WORDBREAK,
                      TStyleTextOptions{{stfTextColor}, canvas->Font()->Color()});
    }
    if (!images) {
      TThemedButton glyph = tbCommandLinkGlyphDisabled;
      if (FPressed) glyph = tbCommandLinkGlyphPressed;
      else if (fMouseInControl) glyph = tbCommandLinkGlyphHot;
      else if (enabled) glyph = tbCommandLinkGlyphNormal;
      style->DrawElement(canvas->Handle(), style->GetElementDetails(glyph), TRect(3, 10, 35, 42));
    }
    return;
  }
  if (split) {
    // Keeps the caption out of the 15 pixel drop-down part. With r from 1 to 99 the caption gets
    // 11 to 84.
    r.Right -= 15;
    r.Left += 10;
    const TThemedElementDetails details =
        style->GetElementDetails(enabled ? tbPushButtonNormal : tbPushButtonDisabled);
    TRect captionRect = r;
    style->DrawText(canvas->RequiredHandle(), details, text, captionRect, alignFlag | DT_VCENTER | DT_SINGLELINE);
    if (FDropDown) {
      const Integer w = control->Width(), h = control->Height();
      // The pressed element is drawn 30 pixels wide but clipped to the right half, so its left
      // edge stays hidden. At a width of 100 it spans 70 to 100 and shows from 85.
      const TRect clip(w - 15, 0, w, h);
      style->DrawElement(dc, style->GetElementDetails(tbPushButtonPressed), TRect(w - 30, 0, w, h), &clip);
    }
    return;
  }

  // The frame of a default or focused button.
  const bool markDefault = (zclButton && enabled && isDefault) || focused;
  if (linkLook) {
    if (markDefault || fMouseInControl) {
      canvas->Pen()->SetStyle(psSolid);
      // With only the mouse over the link, pen and brush share the blank colour, so a plain filled
      // patch appears and no visible frame.
      canvas->Pen()->SetColor(focused || isDefault ? ZtNamedColor(u"qcl_ControlSecondaryColorFull", clHotLight)
                                                     : ZtNamedColor(u"qcl_BlankColor", clBtnFace));
      canvas->Brush()->SetColor(ZtNamedColor(u"qcl_BlankColor", clBtnFace));
      canvas->Brush()->SetStyle(bsSolid);
      TRect frame = r;
      frame.Inflate(-1, -1);
      canvas->RoundRect(frame, 2, 2);
    }
  } else {
    canvas->Pen()->SetStyle(psSolid);
    if (markDefault) {
      canvas->Pen()->SetColor(ZtNamedColor(u"qcl_ControlSecondaryColorFull", clHotLight));
      // A clear brush keeps the face already drawn; RoundRect would otherwise fill over it. The
      // solid style is put back for later drawing.
      canvas->Brush()->SetStyle(bsClear);
      canvas->RoundRect(r, 2, 2);
      canvas->Brush()->SetStyle(bsSolid);
    }
  }

  if (linkLook) {
    canvas->Font()->SetColor(enabled ? ZtNamedColor(u"qcl_ControlSecondaryColorFull", clHotLight)
                                     : ZtNamedColor(u"qcl_ControlSecondaryColorLight", clGrayText));
    canvas->Brush()->SetStyle(bsClear);
  }
  // The caption margins replace the sides of r. With a 16 pixel icon r.Left is 20 under a custom
  // style with the border, and the larger of 20 and a left-justified margin of 12 is used, so the
  // text starts at 20.
  if (zclButton) {
    // The caption keeps clear of the icon.
    r.Left = images ? std::max(r.Left, zclButton->CaptionLeft()) : zclButton->CaptionLeft();
    r.Right = zclButton->CaptionRight();
  }

  if (linkLook) {
    canvas->Font()->SetStyle(canvas->Font()->Style() + TFontStyles{fsUnderline});
    const Integer textHeight = canvas->TextHeight(text);
    // The rectangle is exactly one text height tall and centred in r: with r 28 high and text 13
    // high it starts 7 below r.Top.
    TRect r2(r.Left, r.Top + (r.Height() - textHeight) / 2, r.Right, 0);
    r2.Bottom = r2.Top + textHeight;
    TTextFormat align;
    if (!zclButton) {
      align = {tfCenter};
      r2.Left = 10;
    } else if (alignment == rtl::taLeftJustify) {
      align = {tfLeft};
      r2.Left = zclButton->LeftJustifyCaptionOffset();
    } else if (alignment == rtl::taRightJustify) {
      align = {tfRight};
      r2.Right -= zclButton->LeftJustifyCaptionOffset();
    } else {
      align = {tfCenter};
      r2.Left += 2;
    }
    // The link caption is drawn in two passes: the first draws the text without the accelerator's
    // mark, the second draws only that mark. Both need the same alignment and wrapping, or the
    // mark would end up under the wrong letter.
    TTextFormat first = align + TTextFormat{tfEndEllipsis, tfVerticalCenter, tfHidePrefix};
    TTextFormat second = align + TTextFormat{tfPrefixOnly, tfVerticalCenter};
    if (wordWrap) {
      first.Include(tfWordBreak);
      second.Include(tfWordBreak);
    } else {
      first.Include(tfSingleLine);
      second.Include(tfSingleLine);
    }
    String s = text;
    TRect textRect = r2;
    canvas->TextRect(textRect, s, first);
    // The accelerator's mark again two pixels higher, above the link's
    // underline.
    textRect = r2;
    textRect.Top -= 2;
    canvas->TextRect(textRect, s, second);
    return;
  }

  // Uses the same order as the face, so the text takes the colour belonging to the state that was
  // drawn under it.
  TThemedButton state = tbPushButtonDisabled;
  if (FPressed) state = tbPushButtonPressed;
  else if (fMouseInControl) state = tbPushButtonHot;
  else if (focused) state = tbPushButtonDefaulted;
  else if (enabled) state = tbPushButtonNormal;
  const Cardinal flags = wordWrap ? (DT_WORDBREAK | DT_VCENTER) : (alignFlag | DT_VCENTER | DT_SINGLELINE);
  TRect captionRect = r;
  style->DrawText(canvas->RequiredHandle(), style->GetElementDetails(state), text, captionRect, flags);
}

void RegisterZCLButtonStyleHook() {
  TStyleManager::RegisterStyleHook(TZCLButton::StaticClass(),
                                   StyleHookClass<TZCLButtonStyleHook>(u"TZCLButtonStyleHook"));
}

namespace {

rtl::PTypeInfo PaintStyleType() {
  // Static, because the property keeps using the returned pointer. The names stand in the order of
  // the enum's values: 0 is the button style, 1 the link style.
  static const rtl::TTypeInfo info = rtl::MakeEnumTypeInfo(u"TZCLPaintStyle", {u"bpsButtonStyle", u"bpsLinkStyle"});
  return &info;
}

}  // namespace

void InitializeZCLButton() {
  TZCLCustButton::RegisterMessages();
  RegisterZCLButtonStyleHook();
  // The caption is stored only when it is the button's own.
  rtl::RegisterPublishedClass<TZCLButton, TCustomButton>()
      .Property(u"Caption", &TZCLButton::Caption, &TZCLButton::SetCaption)
      .Stored([](TZCLButton* b) {
        return TComponentHelper::HasOwnCaption(b, nullptr, b->Caption()) && TControlHelper::CaptionNotLinked(b);
      })
      .Property(u"CaptionAlignment", &TZCLButton::CaptionAlignment, &TZCLButton::SetCaptionAlignment)
      .Default(rtl::taCenter)
      .Property(
          u"PaintStyle", [](TZCLButton* b) { return Int64(b->PaintStyle()); },
          [](TZCLButton* b, Int64 v) { b->SetPaintStyle(TZCLPaintStyle(v)); }, PaintStyleType())
      .Default(Int64(bpsButtonStyle));
  RegisterClass(TZCLButton::StaticClass());
}

void FinalizeZCLButton() {
  // Unregisters only what is still registered, since the style manager may have been reset in the
  // meantime. The hook class is built with the same name as in the registration, so that the two
  // match.
  if (TStyleManager::StyleHookRegistrations(TZCLButton::StaticClass(),
                                            StyleHookClass<TZCLButtonStyleHook>(u"TZCLButtonStyleHook")) > 0)
    TStyleManager::UnRegisterStyleHook(TZCLButton::StaticClass(),
                                       StyleHookClass<TZCLButtonStyleHook>(u"TZCLButtonStyleHook"));
  UnregisterMessageHandlers(typeid(TZCLCustButton));
  UnRegisterClass(TZCLButton::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLButton));
}

}  // namespace zt
