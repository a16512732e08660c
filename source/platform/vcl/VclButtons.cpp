// The speed button.
#include "platform/vcl/VclButtons.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/styles/StyleServices.h"

namespace vcl {

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), fGlyph(std::make_unique<TBitmap>()) {
  fControlStyle = {csCaptureMouse, csDoubleClicks};
  // Edits made directly to the bitmap also reach `GlyphChanged`, which recounts the cells and
  // repaints.
  fGlyph->SetOnChange(rtl::MethodOf<&TSpeedButton::GlyphChanged>(this));
  fWidth = 23;
  fHeight = 22;
  SetParentFont(true);
  SetColor(clBtnFace);
}

// Unhooked first, so that nothing the bitmap does while it is torn down calls into a button being
// destroyed.
TSpeedButton::~TSpeedButton() { fGlyph->SetOnChange({}); }

void TSpeedButton::GlyphChanged(TObject*) {
  // A glyph made of square cells tells how many there are.
  if (fGlyph->Width() > 0 && fGlyph->Height() > 0 && fGlyph->Width() % fGlyph->Height() == 0) {
    // A 64x16 bitmap gives 4 cells and a 16x16 one gives 1. 80x16 would give 5, which is out of
    // range, so the earlier count stays. A recount replaces a number given to `SetNumGlyphs`.
    const Integer cells = fGlyph->Width() / fGlyph->Height();
    if (cells >= 1 && cells <= 4) fNumGlyphs = cells;
  }
  Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* value) {
  // The pixels are copied into the button's own bitmap, and the caller keeps `value`. Nil empties
  // the bitmap, and `Paint` then leaves the glyph out.
  if (value) fGlyph->Assign(value);
  else fGlyph->SetSize(0, 0);
  GlyphChanged(nullptr);
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs value) {
  // Kept within 1 to 4 because `Paint` divides the bitmap's width by it.
  fNumGlyphs = value >= 1 && value <= 4 ? value : 1;
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool value) {
  if (fAllowAllUp == value) return;
  fAllowAllUp = value;
  // The broadcast also carries the new setting to the other buttons of the group, which copy it in
  // `WndProc`.
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer value) {
  if (fGroupIndex == value) return;
  fGroupIndex = value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool value) {
  // A button outside a group cannot stay down, so a request for true becomes false here.
  if (fGroupIndex == 0) value = false;
  if (value == fDown) return;
  // Equal values have left already, so this is a request to release. Without `fAllowAllUp` it is
  // refused: the button comes up only when another one of its group goes down.
  if (fDown && !fAllowAllUp) return;
  fDown = value;
  fState = value ? bsExclusive : bsUp;
  Invalidate();
  if (value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool value) {
  fFlat = value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
  fLayout = value;
  Invalidate();
}

void TSpeedButton::SetMargin(Integer value) {
  // -1 stands for centring the content (see `Paint`); anything lower is raised to it.
  fMargin = std::max<Integer>(-1, value);
  Invalidate();
}

void TSpeedButton::SetSpacing(Integer value) {
  fSpacing = value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool value) {
  fTransparent = value;
  Invalidate();
}

// Tells the siblings under the same parent that this button's group state changed. Each receiver
// decides for itself in `WndProc`, so `fDown` and `fAllowAllUp` must hold their new values before
// this is called.
void TSpeedButton::UpdateExclusive() {
  if (fGroupIndex == 0 || !Parent()) return;
  TMessage m{CM_BUTTONPRESSED, WPARAM(fGroupIndex), LPARAM(this), 0};
  TWinControl* parent = Parent();
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c != this) c->Perform(m.Msg, m.WParam, m.LParam);
  }
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  // A button that is already down keeps its exclusive look while pressed.
  if (!fDown) {
    fState = bsDown;
    Invalidate();
  }
  // Marks a press in progress; without it `MouseMove` and `MouseUp` do nothing beyond the
  // inherited handling.
  fDragging = true;
}

void TSpeedButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!fDragging) return;
  TButtonState state = bsUp;
  // While the press lasts, the button rises when the pointer leaves it and sinks again when it
  // returns.
  if (!fDown) state = ClientRect().Contains(TPoint(x, y)) ? bsDown : bsUp;
  else state = bsExclusive;
  if (state != fState) {
    fState = state;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!fDragging || button != mbLeft) return;
  fDragging = false;
  const bool inside = ClientRect().Contains(TPoint(x, y));
  if (fGroupIndex == 0) {
    fState = bsUp;
    Invalidate();
    // Last in the method, so that the click handler finds the state already settled; the group
    // case below keeps the same order.
    if (inside) Click();
    return;
  }
  if (inside) {
    if (fDown) {
      // Without `fAllowAllUp` the pressed button of a group stays down, but `Click` still runs.
      if (fAllowAllUp) {
        fDown = false;
        fState = bsUp;
      }
    } else {
      // Set before the broadcast, because the siblings read the sender's `fDown` to decide whether
      // to rise.
      fDown = true;
      fState = bsExclusive;
      UpdateExclusive();
    }
    Invalidate();
    Click();
  } else {
    // Released outside: the look returns to what `fDown` says and no click follows.
    fState = fDown ? bsExclusive : bsUp;
    Invalidate();
  }
}

void TSpeedButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_BUTTONPRESSED: {
      // The cast relies on the sender being a speed button, as it is in `UpdateExclusive`.
      auto* sender = reinterpret_cast<TSpeedButton*>(m.LParam);
      if (Integer(m.WParam) == fGroupIndex && sender && sender != this) {
        // Only a sender that is down pushes this button up. With A down in group 1, a click on B
        // sets B's `fDown` and broadcasts, and A rises here. A message from a button that is up
        // only passes on its setting.
        if (sender->fDown && fDown) {
          fDown = false;
          fState = bsUp;
          Invalidate();
        }
        // Writes the field rather than calling the setter, so no further broadcast starts.
        fAllowAllUp = sender->fAllowAllUp;
      }
      return;
    }
    case CM_MOUSEENTER:
      fMouseInControl = true;
      if (fFlat && Enabled()) Invalidate();
      break;
    case CM_MOUSELEAVE:
      fMouseInControl = false;
      if (fFlat && Enabled()) Invalidate();
      break;
    // Only a repaint is needed for the enabled state, since `Paint` brings `fState` into line with
    // it.
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(m);
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Disabling is turned into a state here, not when it happens. It also ends a press in progress,
  // so a later release does not click. Once enabled again, the button takes its look from `fDown`.
  if (!Enabled()) {
    fState = bsDisabled;
    fDragging = false;
  } else if (fState == bsDisabled) {
    fState = fDown && fGroupIndex != 0 ? bsExclusive : bsUp;
  }
  const bool pushed = fState == bsDown || fState == bsExclusive;
  c->Brush()->SetStyle(bsSolid);
  if (TStyleManager::IsCustomStyleActive()) {
    // Under a style the face is the style's push button (a tool-bar button
    // when flat).
    TCustomStyleServices* style = StyleServices();
    const bool hot = fMouseInControl && Enabled();
    if (fFlat && !fTransparent) {
      c->Brush()->SetColor(Color());
      c->FillRect(r);
    }
    const TThemedElementDetails face =
        fFlat ? style->GetElementDetails(!Enabled()              ? ttbButtonDisabled
                                         : fState == bsExclusive ? ttbButtonChecked
                                         : pushed                ? ttbButtonPressed
                                         : hot                   ? ttbButtonHot
                                                                 : ttbButtonNormal)
              : style->GetElementDetails(!Enabled() ? tbPushButtonDisabled
                                         : pushed   ? tbPushButtonPressed
                                         : hot      ? tbPushButtonHot
                                                    : tbPushButtonNormal);
    style->DrawElement(c->Handle(), face, r);
    // The element was drawn through the raw handle; `Refresh` makes the canvas select its own
    // drawing objects again before it goes on.
    c->Refresh();
  } else if (fFlat) {
    // A transparent flat button that is not pushed fills nothing, so what lies behind it stays
    // visible.
    if (!fTransparent || pushed) {
      c->Brush()->SetColor(fState == bsExclusive && !fMouseInControl ? clBtnHighlight : Color());
      c->FillRect(r);
    }
    if (pushed || (fMouseInControl && Enabled())) {
      TRect e = r;
      DrawEdge(c->Handle(), e, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      c->Refresh();
    }
  } else {
    TRect e = r;
    DrawFrameControl(c->Handle(), e, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    c->Refresh();
    if (fState == bsExclusive) {
      // A button that stays down shows a lighter face.
      TRect face = r;
      // Leaves the two-pixel frame drawn above untouched.
      face.Inflate(-2, -2);
      c->Brush()->SetColor(clBtnHighlight);
      c->FillRect(face);
    }
  }
  // Glyph and caption.
  TRect content = r;
  content.Inflate(-2, -2);
  // Glyph and caption move one pixel right and down with the pushed face.
  if (pushed) content.Offset(1, 1);
  const Integer cellW = fGlyph->Width() > 0 ? fGlyph->Width() / fNumGlyphs : 0;
  const Integer cellH = fGlyph->Height();
  String caption = Caption();
  TRect textSize(0, 0, 0, 0);
  if (!caption.empty()) {
    c->Font()->Assign(Font());
    // `tfCalcRect` only measures: it sets `textSize` and draws nothing. The font has to be
    // assigned first, or the size would be that of another font.
    c->TextRect(textSize, caption, {tfSingleLine, tfCalcRect});
  }
  const bool horizontal = fLayout == blGlyphLeft || fLayout == blGlyphRight;
  const Integer gap = cellW > 0 && !caption.empty() ? fSpacing : 0;
  const Integer total = horizontal ? cellW + gap + textSize.Width() : cellH + gap + textSize.Height();
  const Integer room = horizontal ? content.Width() : content.Height();
  // At the default 23x22 the content is 19 wide. A 16-pixel glyph without caption gives (19 - 16)
  // / 2 = 1, so it starts at x = 3, or 4 when pushed. A margin of 0 or more is used as it is.
  const Integer start = fMargin < 0 ? (room - total) / 2 : fMargin;
  TPoint glyphAt, textAt;
  const Integer midX = content.Left + (content.Width() - cellW) / 2;
  const Integer midY = content.Top + (content.Height() - cellH) / 2;
  const Integer textMidX = content.Left + (content.Width() - textSize.Width()) / 2;
  const Integer textMidY = content.Top + (content.Height() - textSize.Height()) / 2;
  switch (fLayout) {
    case blGlyphLeft:
      glyphAt = TPoint(content.Left + start, midY);
      textAt = TPoint(glyphAt.X + cellW + gap, textMidY);
      break;
    case blGlyphRight:
      textAt = TPoint(content.Left + start, textMidY);
      glyphAt = TPoint(textAt.X + textSize.Width() + gap, midY);
      break;
    case blGlyphTop:
      glyphAt = TPoint(midX, content.Top + start);
      textAt = TPoint(textMidX, glyphAt.Y + cellH + gap);
      break;
    case blGlyphBottom:
      textAt = TPoint(textMidX, content.Top + start);
      glyphAt = TPoint(midX, textAt.Y + textSize.Height() + gap);
      break;
  }
  if (cellW > 0 && cellH > 0) {
    Integer cell = 0;
    // The cells are, in order, up, disabled, down and staying down. A state whose cell is absent
    // uses cell 0: with two cells a pressed button shows the up picture.
    switch (fState) {
      case bsDisabled: cell = fNumGlyphs > 1 ? 1 : 0; break;
      case bsDown: cell = fNumGlyphs > 2 ? 2 : 0; break;
      case bsExclusive: cell = fNumGlyphs > 3 ? 3 : 0; break;
      default: break;
    }
    TBitmap part;
    part.SetSize(cellW, cellH);
    part.Canvas()->CopyRect(TRect(0, 0, cellW, cellH), fGlyph->Canvas(),
                            TRect(cell * cellW, 0, (cell + 1) * cellW, cellH));
    // The bottom-left pixel of the first cell gives the transparent colour for whichever cell is
    // drawn.
    part.SetTransparentColor(TColor(fGlyph->Canvas()->Pixels(0, cellH - 1)));
    part.SetTransparent(true);
    c->Draw(glyphAt.X, glyphAt.Y, &part);
  }
  if (!caption.empty()) {
    // With a clear brush the text leaves the face and glyph behind it in place.
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(Font());
    TRect t(textAt.X, textAt.Y, textAt.X + textSize.Width(), textAt.Y + textSize.Height());
    // Disabled text is drawn twice, a light copy one pixel right and down and the grey text over
    // it, which looks engraved. The colours are set on the canvas font, so the control's own font
    // keeps its colour.
    if (fState == bsDisabled) {
      c->Font()->SetColor(clBtnHighlight);
      TRect shadow = t;
      shadow.Offset(1, 1);
      c->TextRect(shadow, caption, {tfSingleLine});
      c->Font()->SetColor(clBtnShadow);
    }
    c->TextRect(t, caption, {tfSingleLine});
  }
}

void InitializeVclButtons() {
  rtl::RegisterPublishedClass<TSpeedButton, TGraphicControl>().Property(u"Caption", &TControl::Caption,
                                                                         &TControl::SetCaption);
  RegisterClass(TSpeedButton::StaticClass());
}

void FinalizeVclButtons() {
  // Undoes the two registrations in reverse order.
  UnRegisterClass(TSpeedButton::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TSpeedButton));
}

}  // namespace vcl
