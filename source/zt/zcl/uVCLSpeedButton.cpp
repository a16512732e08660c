/*
 * Paints a speed button's face, glyph and caption, and keeps the glyph images cut for it in image
 * lists that its painters share. On a paint the button hands its current glyph to its painter,
 * draws the face with the style engine or with plain edges, and then lets the painter lay out
 * glyph and caption in the area left. The painter cuts a state's image when it is first wanted and
 * puts it in the shared cache's list for that size; a changed glyph or a destroyed painter gives
 * the images back, and a list left empty is freed. SetGlyph has to come before drawing, because
 * the painter works from the glyph kept there.
 */
#include "zt/zcl/uVCLSpeedButton.h"

#include <algorithm>

#include "platform/graphics/GfxBitmap.h"
#include "platform/styles/StyleServices.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

using namespace vcl;

namespace {

// A Windows version before 6.0 (this platform reports none: not old).
bool SpeedButtonOldWindows() {
  const auto version = ZRLSystem::GetWindowsVersion();
  return version != ZRLSystem::wvUnknown && version < ZRLSystem::wvWinVista;
}

// Drops contradicting DT_ flags, in the order the style's text drawing
// wants them checked.
Cardinal SpeedButtonCleanFlags(Cardinal flags) {
  // Centring wins over left and right, right over left, vertical centring over top and bottom,
  // bottom over top, and word wrap over a single line. So DT_CENTER with DT_RIGHT leaves
  // DT_CENTER, and DT_WORDBREAK with DT_SINGLELINE leaves DT_WORDBREAK.
  if ((flags & DT_CENTER) && (flags & (DT_LEFT | DT_RIGHT))) flags &= ~(DT_LEFT | DT_RIGHT);
  if ((flags & DT_RIGHT) && (flags & DT_LEFT)) flags &= ~DT_RIGHT;
  if ((flags & DT_VCENTER) && (flags & (DT_TOP | DT_BOTTOM))) flags &= ~(DT_TOP | DT_BOTTOM);
  if ((flags & DT_BOTTOM) && (flags & DT_TOP)) flags &= ~DT_BOTTOM;
  if ((flags & DT_WORDBREAK) && (flags & DT_SINGLELINE)) flags &= ~DT_SINGLELINE;
  return flags;
}

}  // namespace

// --- TVCLGlyphList ----------------------------------------------------------------

TVCLGlyphList::TVCLGlyphList(Integer width, Integer height) : TImageList(width, height) {}

Integer TVCLGlyphList::AddMasked(TBitmap* image, TColor maskColor) {
  // The lowest index marked free is taken: with used, free, used the new image goes to 1. With no
  // free mark the search ends at the size of fUsed.
  Integer index = 0;
  while (index < Integer(fUsed.size()) && fUsed[size_t(index)]) ++index;
  // The base class's Count is the number of image slots, freed ones included, while this class's
  // Count is the number in use. An index below the slot count is overwritten in place, so no other
  // image moves.
  if (index < TImageList::Count()) {
    ReplaceMasked(index, image, maskColor);
  } else {
    index = TImageList::AddMasked(image, maskColor);
    // A failed add leaves the marks and the count as they were, and the caller gets the negative
    // index.
    if (index < 0) return index;
  }
  if (index >= Integer(fUsed.size())) fUsed.resize(size_t(index) + 1, false);
  fUsed[size_t(index)] = true;
  ++fCount;
  return index;
}

void TVCLGlyphList::Delete(Integer index) {
  // The image itself stays in the base list until AddMasked overwrites it; removing it would shift
  // the indexes other painters hold. An index already free is ignored, so a second Delete cannot
  // lower the count twice.
  if (index < 0 || index >= Integer(fUsed.size()) || !fUsed[size_t(index)]) return;
  fUsed[size_t(index)] = false;
  --fCount;
}

// --- TVCLGlyphCache ---------------------------------------------------------------

TVCLGlyphCache* TVCLGlyphCache::fShared = nullptr;
Integer TVCLGlyphCache::fPainters = 0;

TVCLGlyphCache::~TVCLGlyphCache() {
  // The cache owns the lists it made, so painters must not free the pointer GetList gives them.
  for (TVCLGlyphList* list : fLists) rtl::FreeObject(list);
}

TVCLGlyphList* TVCLGlyphCache::GetList(Integer width, Integer height) {
  // Both measures have to match: glyphs of 16 by 16 and of 16 by 32 go to different lists.
  for (TVCLGlyphList* list : fLists)
    if (list->Width() == width && list->Height() == height) return list;
  auto* list = rtl::NewObject<TVCLGlyphList>(width, height);
  fLists.push_back(list);
  return list;
}

void TVCLGlyphCache::ReturnList(TVCLGlyphList* list) {
  // A list in which another painter still has images stays. A null list is accepted and ignored.
  if (!list || list->Count() != 0) return;
  auto it = std::find(fLists.begin(), fLists.end(), list);
  if (it == fLists.end()) return;
  // The list leaves the vector before it is freed, so GetList cannot hand out a dangling pointer.
  // One that is not in this cache is not freed at all.
  fLists.erase(it);
  rtl::FreeObject(list);
}

// --- TVCLButtonGlyph ---------------------------------------------------------------

TVCLButtonGlyph::TVCLButtonGlyph() {
  if (!TVCLGlyphCache::fShared) TVCLGlyphCache::fShared = new TVCLGlyphCache();
  ++TVCLGlyphCache::fPainters;
}

TVCLButtonGlyph::~TVCLButtonGlyph() {
  // The images go back first, because that may free the last list and so decide whether the cache
  // is empty below.
  Invalidate();
  --TVCLGlyphCache::fPainters;
  if (TVCLGlyphCache::fShared && TVCLGlyphCache::fShared->Empty()) {
    delete TVCLGlyphCache::fShared;
    TVCLGlyphCache::fShared = nullptr;
  }
}

void TVCLButtonGlyph::Invalidate() {
  if (fGlyphList) {
    // The indexes are freed before the list is returned, since ReturnList keeps a list whose count
    // is not zero. The pointer is cleared afterwards because the list may be gone.
    for (Integer& index : fIndexs) {
      if (index >= 0) fGlyphList->Delete(index);
      index = -1;
    }
    if (TVCLGlyphCache::fShared) TVCLGlyphCache::fShared->ReturnList(fGlyphList);
    fGlyphList = nullptr;
  }
  // A cut count of 0 means that nothing is cut. SetGlyph keeps the cell count at 1 or more, so the
  // two cannot match until StateImageIndex records a new cut.
  fCutFrom = TPixelBuffer();
  fCutNumGlyphs = 0;
}

void TVCLButtonGlyph::SetGlyph(TBitmap* glyph, Integer numGlyphs) {
  fGlyph = glyph;
  // GlyphSize divides by this number, so it must be at least 1.
  fNumGlyphs = numGlyphs < 1 ? 1 : numGlyphs;
  // The images are cut again when the glyph's pixels, cells or transparent
  // colour changed since.
  const bool same = fGlyph && fCutNumGlyphs == fNumGlyphs && fCutTransparentColor == fGlyph->TransparentColor() &&
                    fCutFrom == fGlyph->PixelData();
  // This runs on each paint, so an unchanged glyph keeps its images. A null glyph counts as
  // changed and gives back what was cut from the former one.
  if (!same && (fGlyphList || fCutNumGlyphs != 0)) Invalidate();
}

Integer TVCLButtonGlyph::StateImageIndex(TButtonState state) {
  const TSize size = GlyphSize();
  if (size.cx <= 0 || size.cy <= 0) return -1;
  // The mask keeps the index inside the four slots, one for each button state.
  Integer& index = fIndexs[Integer(state) & 3];
  if (index >= 0 && fGlyphList) return index;
  std::unique_ptr<TBitmap> image = StateImage(state);
  if (!image) return -1;
  if (!fGlyphList) {
    // A painter destroyed while the cache is empty frees it even if other painters live on, so the
    // cache made by this painter's constructor may be gone by now.
    if (!TVCLGlyphCache::fShared) TVCLGlyphCache::fShared = new TVCLGlyphCache();
    fGlyphList = TVCLGlyphCache::fShared->GetList(size.cx, size.cy);
    // What the images are cut from is recorded along with the list, for SetGlyph to compare
    // against. Later states of the same glyph use this list and record.
    fCutFrom = fGlyph->PixelData();
    fCutNumGlyphs = fNumGlyphs;
    fCutTransparentColor = fGlyph->TransparentColor();
  }
  // A negative result is stored as well; it fails the test above, so the next call tries to cut
  // the image again.
  index = fGlyphList->AddMasked(image.get(), image->TransparentColor());
  return index;
}

TSize TVCLButtonGlyph::GlyphSize() const {
  if (!fGlyph || fGlyph->Width() == 0 || fGlyph->Height() == 0) return {0, 0};
  // The cells lie side by side. A bitmap 64 wide with 4 cells gives 16 for each; with a width of
  // 65 the division still gives 16 and the last column belongs to no cell.
  return {fGlyph->Width() / fNumGlyphs, fGlyph->Height()};
}

std::unique_ptr<TBitmap> TVCLButtonGlyph::StateImage(TButtonState state) const {
  const TSize size = GlyphSize();
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  // The cells stand in the order up, disabled, down, exclusive. With three cells of width 16,
  // bsDown takes cell 2, the columns 32 to 47, while bsExclusive has no cell of its own and falls
  // back to cell 0.
  Integer cell = 0;
  switch (state) {
    case bsDisabled: cell = fNumGlyphs > 1 ? 1 : 0; break;
    case bsDown: cell = fNumGlyphs >= 3 ? 2 : 0; break;
    case bsExclusive: cell = fNumGlyphs > 3 ? 3 : 0; break;
    default: break;
  }
  auto image = std::make_unique<TBitmap>();
  image->SetSize(size.cx, size.cy);
  image->Canvas()->CopyRect(TRect(0, 0, size.cx, size.cy), fGlyph->Canvas(),
                            TRect(cell * size.cx, 0, (cell + 1) * size.cx, size.cy));
  // Without a fixed transparent colour the bottom left pixel of the whole glyph decides, which is
  // in the up cell. The other cells are masked with that same colour, whatever their own corner
  // holds.
  if (fGlyph->TransparentMode() == tmFixed) {
    image->SetTransparentColor(fGlyph->TransparentColor());
  } else {
    image->SetTransparentColor(TColor(fGlyph->Canvas()->Pixels(0, size.cy - 1)));
  }
  image->SetTransparent(true);
  return image;
}

TRect TVCLButtonGlyph::Draw(TCanvas* canvas, const TRect& client, const TPoint& offset, StringView caption,
                            TButtonLayout layout, Integer margin, Integer spacing, TButtonState state,
                            bool transparent, Cardinal textFlags, bool themed) {
  const TSize glyph = GlyphSize();
  // Without a caption the text takes no room: a glyph alone is centred.
  TRect textSize;
  if (!caption.empty()) {
    String s(caption);
    // The client width is the limit at which a wrapped caption breaks. DT_CALCRECT draws nothing
    // and only sets the rectangle to the size needed.
    textSize = TRect(0, 0, client.Width(), 0);
    DrawText(canvas->RequiredHandle(), s, textSize, DT_CALCRECT | textFlags);
    textSize = TRect(0, 0, textSize.Width(), textSize.Height());
  }
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  // The spacing counts only between a glyph and a caption; with one of them missing it would push
  // the other off centre.
  const Integer gap = glyph.cx > 0 && !caption.empty() ? spacing : 0;
  const Integer total = horizontal ? glyph.cx + gap + textSize.Width() : glyph.cy + gap + textSize.Height();
  const Integer room = horizontal ? client.Width() : client.Height();
  // A negative margin centres glyph, gap and caption as one block. In a room of 100, a glyph of
  // 16, a gap of 4 and a caption of 40 make 60, so the glyph starts at 20 and the text at 40. A
  // block larger than the room gets a negative start and sticks out on both sides.
  const Integer start = margin < 0 ? (room - total) / 2 : margin;
  const Integer midX = client.Left + (client.Width() - glyph.cx) / 2;
  const Integer midY = client.Top + (client.Height() - glyph.cy) / 2;
  const Integer textMidX = client.Left + (client.Width() - textSize.Width()) / 2;
  const Integer textMidY = client.Top + (client.Height() - textSize.Height()) / 2;
  TPoint glyphAt, textAt;
  switch (layout) {
    case blGlyphLeft:
      glyphAt = TPoint(client.Left + start, midY);
      textAt = TPoint(glyphAt.X + glyph.cx + gap, textMidY);
      break;
    case blGlyphRight:
      textAt = TPoint(client.Left + start, textMidY);
      glyphAt = TPoint(textAt.X + textSize.Width() + gap, midY);
      break;
    case blGlyphTop:
      glyphAt = TPoint(midX, client.Top + start);
      textAt = TPoint(textMidX, glyphAt.Y + glyph.cy + gap);
      break;
    case blGlyphBottom:
      textAt = TPoint(textMidX, client.Top + start);
      glyphAt = TPoint(midX, textAt.Y + textSize.Height() + gap);
      break;
  }
  glyphAt = glyphAt + offset;
  textAt = textAt + offset;
  // The index is asked for before fGlyphList is used, because this call may be the one that
  // creates the list.
  if (const Integer index = StateImageIndex(state); index >= 0) {
    if (!themed && !transparent && state != bsExclusive) {
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(clBtnFace);
      canvas->FillRect(TRect(glyphAt.X, glyphAt.Y, glyphAt.X + glyph.cx, glyphAt.Y + glyph.cy));
    }
    fGlyphList->Draw(canvas, glyphAt.X, glyphAt.Y, index);
  }
  // An empty caption still gives a rectangle, of size zero at the place the text would have had.
  const TRect textRect(textAt.X, textAt.Y, textAt.X + textSize.Width(), textAt.Y + textSize.Height());
  if (!caption.empty()) DrawCaption(canvas, caption, textRect, state, textFlags, themed);
  return textRect;
}

void TVCLButtonGlyph::DrawCaption(TCanvas* canvas, StringView caption, TRect rect, TButtonState state,
                                  Cardinal textFlags, bool themed) {
  canvas->Brush()->SetStyle(bsClear);
  // The rectangle has the measured size, so centring keeps the text where the layout put it, and
  // DT_NOCLIP lets a glyph edge reach past it.
  const Cardinal flags = textFlags | DT_CENTER | DT_VCENTER | DT_NOCLIP;
  if (themed) {
    TCustomStyleServices* style = StyleServices();
    // The link colours come first. The font's own colour stays for an enabled button under the
    // system style; in the other cases the style is asked, and its answer is dropped when it fails
    // or gives clNone.
    TColor color = canvas->Font()->Color();
    if (fDrawAsLink) {
      color = state == bsDisabled ? fDrawAsLinkDisabledColor : fDrawAsLinkEnabledColor;
    } else if (!(state != bsDisabled && style->IsSystemStyle())) {
      const TThemedElementDetails details = style->GetElementDetails(
          state == bsDisabled ? tbPushButtonDisabled : state == bsDown || state == bsExclusive ? tbPushButtonPressed
                                                                                               : tbPushButtonNormal);
      TColor styled;
      if (style->GetElementColor(details, ecTextColor, styled) && styled != clNone) color = styled;
    }
    TStyleTextOptions options;
    options.Flags.Include(stfTextColor);
    options.TextColor = color;
    // The element passed is the normal push button for every state, so the state shows in the
    // colour from the options alone.
    style->DrawText(canvas->RequiredHandle(), style->GetElementDetails(tbPushButtonNormal), caption, rect,
                    SpeedButtonCleanFlags(flags), options);
    return;
  }
  String s(caption);
  if (fDrawAsLink) {
    canvas->Font()->SetColor(state == bsDisabled ? fDrawAsLinkDisabledColor : fDrawAsLinkEnabledColor);
  } else if (state == bsDisabled) {
    // Disabled text looks engraved: a light copy one pixel down and to the right goes first, and
    // the dark text is drawn over it. A disabled link skips this and uses its single colour.
    canvas->Font()->SetColor(clBtnHighlight);
    TRect shadow = rect;
    shadow.Offset(1, 1);
    DrawText(canvas->RequiredHandle(), s, shadow, flags);
    canvas->Font()->SetColor(clBtnShadow);
  }
  DrawText(canvas->RequiredHandle(), s, rect, flags);
}

// --- TVCLCustomSpeedButton -------------------------------------------------------

TVCLCustomSpeedButton::TVCLCustomSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

TVCLCustomSpeedButton::~TVCLCustomSpeedButton() = default;

void TVCLCustomSpeedButton::SetDrawTransparentBorder(bool value) {
  if (fDrawTransparentBorder == value) return;
  fDrawTransparentBorder = value;
  Invalidate();
}

void TVCLCustomSpeedButton::SetDrawAsLink(bool value) {
  if (fDrawAsLink == value) return;
  fDrawAsLink = value;
  // The painter keeps its own copy of the link settings, so each setter has to write both, or the
  // caption would be drawn with the former value.
  fGlyphPainter.fDrawAsLink = value;
  if (value) SetCursor(crHandPoint);
}

void TVCLCustomSpeedButton::SetDrawAsLinkEnabledColor(TColor value) {
  if (fDrawAsLinkEnabledColor == value) return;
  fDrawAsLinkEnabledColor = value;
  fGlyphPainter.fDrawAsLinkEnabledColor = value;
}

void TVCLCustomSpeedButton::SetDrawAsLinkDisabledColor(TColor value) {
  if (fDrawAsLinkDisabledColor == value) return;
  fDrawAsLinkDisabledColor = value;
  fGlyphPainter.fDrawAsLinkDisabledColor = value;
}

TRect TVCLCustomSpeedButton::GetGlyphAndCaptionRect(const TRect& rect) { return rect; }

void TVCLCustomSpeedButton::ActionChange(TObject* sender, bool checkDefaults) {
  TSpeedButton::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // With checkDefaults on, a group or Down state already set on the button wins over the action's.
  // The group goes first, because in the VCL a button of group 0 cannot stay down.
  if (!checkDefaults || GroupIndex() == 0) SetGroupIndex(action->GroupIndex());
  if (!checkDefaults || !Down()) SetDown(action->Checked());
}

// --- TVCLSpeedButtonActionLink -----------------------------------------------------

bool TVCLSpeedButtonActionLink::IsCheckedLinked() {
  auto* button = dynamic_cast<TSpeedButton*>(ClientControl());
  auto* action = dynamic_cast<TCustomAction*>(Action());
  // Linked means that button and action agree at this moment. SetChecked asks before it writes, so
  // a button whose Down was changed on its own no longer follows the action.
  return button && action && button->Down() == action->Checked();
}

bool TVCLSpeedButtonActionLink::IsGroupIndexLinked() {
  auto* button = dynamic_cast<TSpeedButton*>(ClientControl());
  auto* action = dynamic_cast<TCustomAction*>(Action());
  return button && action && button->GroupIndex() == action->GroupIndex();
}

void TVCLSpeedButtonActionLink::SetChecked(bool value) {
  if (!IsCheckedLinked()) return;
  if (auto* button = dynamic_cast<TSpeedButton*>(ClientControl())) button->SetDown(value);
}

void TVCLSpeedButtonActionLink::SetGroupIndex(Integer value) {
  if (!IsGroupIndexLinked()) return;
  if (auto* button = dynamic_cast<TSpeedButton*>(ClientControl())) button->SetGroupIndex(value);
}

TButtonState TVCLCustomSpeedButton::PaintState() const {
  if (!Enabled()) return bsDisabled;
  // An enabled button can still carry the disabled state from before; the state is then worked out
  // from Down and the group instead.
  if (State() == bsDisabled) return Down() && GroupIndex() != 0 ? bsExclusive : bsUp;
  return State();
}

void TVCLCustomSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const TButtonState state = PaintState();
  const bool pushed = state == bsDown || state == bsExclusive;
  const bool hot = MouseInControl() && Enabled();
  fGlyphPainter.SetGlyph(Glyph(), NumGlyphs());
  c->Font()->Assign(Font());
  if (fDrawAsLink) c->Font()->SetStyle(c->Font()->Style() + TFontStyles{fsUnderline});

  TRect r = ClientRect();
  TPoint offset(0, 0);
  const bool themed = TStyleManager::Enabled();
  if (themed) {
    TCustomStyleServices* style = StyleServices();
    const bool custom = TStyleManager::IsCustomStyleActive();
    // Only the face shrinks by a pixel on each side. The background fill below covers the whole
    // client area, so the border shows the background.
    if (fDrawTransparentBorder && custom) r.Inflate(-1, -1);
    if (!Transparent()) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(style->GetSystemColor(Color()));
      c->FillRect(ClientRect());
    }
    TThemedElementDetails details;
    bool drawFace = false;
    // Flat buttons, and all buttons under a custom style, use the toolbar elements; a raised
    // button under the system style uses the push button ones.
    bool toolBar = Flat() || custom;
    if (toolBar) {
      details = style->GetElementDetails(!Enabled()              ? ttbButtonDisabled
                                         : state == bsExclusive ? ttbButtonChecked
                                         : pushed               ? ttbButtonPressed
                                         : hot                  ? ttbButtonHot
                                                                : ttbButtonNormal);
      // A flat button at rest has no face, so its surroundings or the fill above show through.
      drawFace = !Flat() || pushed || hot;
      if (custom) drawFace = drawFace && !fDrawAsLink && !fDrawHotAsExclusive;
    } else {
      details = style->GetElementDetails(!Enabled() ? tbPushButtonDisabled
                                         : pushed   ? tbPushButtonPressed
                                         : hot      ? tbPushButtonHot
                                                    : tbPushButtonNormal);
      drawFace = !fDrawAsLink;
    }
    if (drawFace) {
      style->DrawElement(c->Handle(), details, r);
      // The face was drawn through the raw handle, behind the canvas's back; Refresh makes the
      // canvas select its font, pen and brush again.
      c->Refresh();
    }
    TRect content;
    if (style->GetElementContentRect(c->Handle(), details, r, content)) r = content;
    if (pushed && toolBar && SpeedButtonOldWindows()) {
      c->Font()->SetColor(style->GetSystemColor(clHighlightText));
    } else if (pushed && Flat() && (!custom)) {
      offset = TPoint(1, 0);
    }
  } else {
    c->Brush()->SetStyle(bsSolid);
    if (Flat()) {
      // A transparent flat button is filled only while pushed; otherwise what lies behind it stays
      // visible.
      if (!Transparent() || pushed) {
        c->Brush()->SetColor(state == bsExclusive && !MouseInControl() ? clBtnHighlight : Color());
        c->FillRect(r);
      }
      if (pushed || hot) {
        TRect e = r;
        DrawEdge(c->Handle(), e, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        c->Refresh();
      }
    } else {
      TRect e = r;
      DrawFrameControl(c->Handle(), e, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
      c->Refresh();
    }
    // Two pixels are left for the frame, and a pushed button moves its content by one pixel each
    // way.
    r.Inflate(-2, -2);
    if (pushed) offset = TPoint(1, 1);
  }
  // The painter is told the mouse is not over the button; a hot button
  // drawn as exclusive shows the down state.
  const TButtonState glyphState = hot && fDrawHotAsExclusive ? bsDown : state;
  fGlyphPainter.Draw(c, GetGlyphAndCaptionRect(r), offset, Caption(), Layout(), Margin(), Spacing(), glyphState,
                     Transparent(), Cardinal(FDrawTextFlags), themed);
}

}  // namespace zt
