// The simple standard controls: buttons, label, check box and radio
// button, and the owner-draw flags the item controls share. The edit and
// memo, the list box and the combo box have units of their own
// (VclStdCtrlsEdit.cpp, VclStdCtrlsListBox.cpp, VclStdCtrlsComboBox.cpp).
#include "platform/vcl/VclStdCtrls.h"

#include <algorithm>
#include <array>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"

namespace vcl {

// Draws push buttons, labels, check boxes and radio buttons on their own canvases and turns
// messages into clicks, checks and focus moves; it also maps owner-draw states to window flags and
// back. Buttons get their messages through handler tables, the label, check box and radio button
// through WndProc. Setters store a field and ask for a repaint, and Paint reads the fields. Space
// presses are remembered in fSpaceDown and mouse presses in csLButtonDown, and the action follows
// on release. InitializeVclStdCtrls must run before the handlers and published properties work,
// and FinalizeVclStdCtrls removes them.
Cardinal OwnerDrawStateToFlags(TOwnerDrawState state) {
  Cardinal flags = 0;
  if (state.Contains(odSelected)) flags |= ODS_SELECTED;
  if (state.Contains(odGrayed)) flags |= ODS_GRAYED;
  if (state.Contains(odDisabled)) flags |= ODS_DISABLED;
  if (state.Contains(odChecked)) flags |= ODS_CHECKED;
  if (state.Contains(odFocused)) flags |= ODS_FOCUS;
  if (state.Contains(odDefault)) flags |= ODS_DEFAULT;
  if (state.Contains(odComboBoxEdit)) flags |= ODS_COMBOBOXEDIT;
  return flags;
}

// The inverse of OwnerDrawStateToFlags: a state survives the trip through flags and back, while
// bits other than these seven are dropped. A state added to one function needs its line in the
// other.
TOwnerDrawState FlagsToOwnerDrawState(Cardinal flags) {
  TOwnerDrawState state;
  if (flags & ODS_SELECTED) state.Include(odSelected);
  if (flags & ODS_GRAYED) state.Include(odGrayed);
  if (flags & ODS_DISABLED) state.Include(odDisabled);
  if (flags & ODS_CHECKED) state.Include(odChecked);
  if (flags & ODS_FOCUS) state.Include(odFocused);
  if (flags & ODS_DEFAULT) state.Include(odDefault);
  if (flags & ODS_COMBOBOXEDIT) state.Include(odComboBoxEdit);
  return state;
}

// ===========================================================================
// Buttons

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {}

void TButtonControl::WMLButtonDown(TMessage& m) {
  // A click focuses the button first; one that refuses the focus is not
  // clicked.
  if (!Focused() && CanFocus()) {
    // Moving the focus runs code of other controls, which may send it elsewhere, so the focus is
    // asked for again. On a refusal the base class does not see the press. A button that cannot
    // take the focus at all skips this block and goes straight to the base class.
    SetFocus();
    if (!Focused()) return;
  }
  TControl::WMLButtonDown(m);
}

void TButtonControl::RegisterMessages() {
  // A second press soon after the first is a click of its own, not a
  // double click.
  RegisterMessageHandlers<TButtonControl, TCustomControl>()
      .Handler(WM_LBUTTONDOWN, &TButtonControl::WMLButtonDown)
      .Handler(WM_LBUTTONDBLCLK, &TButtonControl::WMLButtonDown);
}

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner) {
  // With csClickEvents the base class raises Click when the mouse is released. The check box and
  // the radio button leave it out, because they act on WM_LBUTTONUP themselves and would otherwise
  // click twice.
  fControlStyle = {csSetCaption, csDoubleClicks, csClickEvents, csCaptureMouse, csOpaque};
  SetParentColor(false);
  SetColor(clBtnFace);
  fWidth = 75;
  fHeight = 25;
  SetTabStop(true);
}

TCustomButton::~TCustomButton() {
  // The link leaves the list before it is freed, so the list keeps no pointer to a dead link. The
  // list itself belongs to someone else and is not freed; fStateImages is the button's own copy
  // and is.
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink);
  fImages = nullptr;
  rtl::FreeObject(fImageChangeLink);
  rtl::FreeObject(fStateImages);
}

// The button type is a number in the low style bits, not a set of flags, so exactly one constant
// is added. The default variant is picked from fDefault as it stands when the window is created.
void TCustomButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  switch (fStyle) {
    case bsCommandLink: params.Style |= fDefault ? BS_DEFCOMMANDLINK : BS_COMMANDLINK; break;
    case bsSplitButton: params.Style |= fDefault ? BS_DEFSPLITBUTTON : BS_SPLITBUTTON; break;
    default: params.Style |= fDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; break;
  }
  params.WinClassName = u"BUTTON";
}

void TCustomButton::SetStyle(TButtonStyle value) {
  if (fStyle == value) return;
  fStyle = value;
  // CreateParams turns fStyle into window style bits only at creation, so a new style needs a new
  // window.
  RecreateWnd();
}

// The hint is stored for any style but repainted only for a command link, the one style whose
// Paint shows it.
void TCustomButton::SetCommandLinkHint(StringView value) {
  if (fCommandLinkHint == value) return;
  fCommandLinkHint = String(value);
  if (fStyle == bsCommandLink) Invalidate();
}

// Goes by the style bits of the live window rather than fStyle, because BM_SETSTYLE can change the
// type without touching fStyle. Without a window the type is 0 and the answer is false.
bool TCustomButton::IsCommandLinkWindow() const {
  // Asked only while the window exists, so taking the handle makes none.
  const Cardinal type =
      HandleAllocated() ? Cardinal(GetWindowLong(const_cast<TCustomButton*>(this)->Handle(), GWL_STYLE)) & BS_TYPEMASK
                        : 0;
  return type == BS_COMMANDLINK || type == BS_DEFCOMMANDLINK;
}

// One change link is made on first use and then moved from list to list, so it must leave the old
// list before fImages is overwritten. The free notification lets Notification drop the pointer
// when the list is destroyed first. Null is allowed and removes the images.
void TCustomButton::SetImages(TCustomImageList* value) {
  if (fImages == value) return;
  if (fImages) {
    fImages->UnRegisterChanges(fImageChangeLink);
    fImages->RemoveFreeNotification(this);
  }
  fImages = value;
  if (fImages) {
    if (!fImageChangeLink) {
      fImageChangeLink = rtl::NewObject<TChangeLink>();
      fImageChangeLink->SetOnChange(rtl::MethodOf<&TCustomButton::ImageListChange>(this));
    }
    fImages->RegisterChanges(fImageChangeLink);
    fImages->FreeNotification(this);
  }
  UpdateImageList();
}

// `state` must be an index of fImageIndexes, numbered as Paint picks them: 0 normal, 1 mouse
// inside, 2 pressed, 3 disabled, 4 active or focused.
void TCustomButton::SetStateImageIndex(Integer state, Integer value) {
  if (fImageIndexes[state] == value) return;
  fImageIndexes[state] = value;
  UpdateImageList();
}

void TCustomButton::SetImageAlignment(TImageAlignment value) {
  if (fImageAlignment == value) return;
  fImageAlignment = value;
  Invalidate();
}

void TCustomButton::ImageListChange(TObject*) { UpdateImageList(); }

void TCustomButton::Notification(TComponent* component, TOperation operation) {
  TButtonControl::Notification(component, operation);
  if (operation == opRemove && component == fImages) {
    // The pointer is cleared first, so that UpdateImageList does not read from the list being
    // destroyed and only drops the copies.
    fImages = nullptr;
    UpdateImageList();
  }
}

// Rebuilds the button's own strip, one image per entry of fImageIndexes in the same order, so
// Paint can use the state number as the image index. An index outside the list falls back to the
// normal image: indexes starting 2, -1, 5 with a list of 6 images give images 2, 2, 5. Without a
// valid normal image there is no strip at all. The old strip is freed, so a pointer handed out
// earlier by BCM_GETIMAGELIST is no longer valid.
void TCustomButton::UpdateImageList() {
  rtl::FreeObject(fStateImages);
  fStateImages = nullptr;
  const Integer normal = fImageIndexes[0];
  if (fImages && normal >= 0 && normal < fImages->Count()) {
    const Integer w = fImages->Width(), h = fImages->Height();
    fStateImages = new TImageList(w, h);
    TBitmap copy(w, h);
    for (Integer index : fImageIndexes) {
      // Through a bitmap on fuchsia, the mask colour of the copy.
      copy.Canvas()->Brush()->SetColor(clFuchsia);
      // One bitmap serves all states, so this fill also wipes the previous image; without it the
      // old one would show through the transparent parts of the next.
      copy.Canvas()->FillRect(TRect(0, 0, w, h));
      fImages->Draw(copy.Canvas(), 0, 0, index >= 0 && index < fImages->Count() ? index : normal);
      fStateImages->AddMasked(&copy, clFuchsia);
    }
  }
  Invalidate();
}

// With a form, fActive is not set here: the form is told of a focus change with its present
// control, and CMFocusChanged works out which button is active. Without a form nobody would send
// that message, so the flag follows the value directly.
void TCustomButton::SetDefault(bool value) {
  fDefault = value;
  if (TCustomForm* form = GetParentForm(this)) {
    form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
  } else {
    fActive = value;
  }
}

void TCustomButton::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  Invalidate();
}

void TCustomButton::Click() {
  // The form gets the modal result before the click event runs, so a handler can still change it,
  // for instance to keep the dialog open.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(fModalResult);
  TButtonControl::Click();
}

// Enter goes to the active button, not simply to the default one: while another button has the
// focus, that one takes it. Escape goes to the cancel button. A held modifier leaves the key to
// the base class, and a result of 1 marks it as used.
void TCustomButton::CMDialogKey(TMessage& m) {
  const Word key = Word(m.WParam);
  if (((key == VK_RETURN && fActive) || (key == VK_ESCAPE && fCancel)) && KeyDataToShiftState(m.LParam).Empty() &&
      CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(m);
}

// The accelerator clicks at once and leaves the focus where it is, unlike the check box and radio
// button, which take the focus first.
void TCustomButton::CMDialogChar(TMessage& m) {
  if (IsAccel(rtl::Char(m.WParam), Caption()) && CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogChar(m);
}

// LParam is the control that now has the focus. If it is a button, it alone becomes active;
// otherwise, null included, the default button does. With OK as default, focusing Cancel makes
// Cancel active and OK not, and moving on to an edit makes OK active again.
void TCustomButton::CMFocusChanged(TMessage& m) {
  auto* sender = reinterpret_cast<TWinControl*>(m.LParam);
  const bool active = dynamic_cast<TCustomButton*>(sender) ? sender == this : fDefault;
  if (active != fActive) {
    fActive = active;
    Invalidate();
  }
  TButtonControl::CMFocusChanged(m);
}

void TCustomButton::WMGetDlgCode(TMessage& m) {
  m.Result = DLGC_BUTTON | (fActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TCustomButton::WMKeyDown(TMessage& m) {
  TWinControl::WMKeyDown(m);
  // A held key repeats WM_KEYDOWN; the flag keeps the repeats from repainting.
  if (m.WParam == VK_SPACE && !fSpaceDown) {
    fSpaceDown = true;
    Invalidate();
  }
}

void TCustomButton::WMKeyUp(TMessage& m) {
  // Whether the space bar was pressed here is noted before the flag is cleared. A release whose
  // press went to another control therefore does not click. Click comes last, when the button is
  // already up again, and no field is used after it.
  const bool space = m.WParam == VK_SPACE && fSpaceDown;
  if (fSpaceDown) Invalidate();
  fSpaceDown = false;
  TWinControl::WMKeyUp(m);
  if (space) Click();
}

void TCustomButton::BMClick(TMessage& m) {
  Click();
  m.Result = 0;
}

void TCustomButton::WMFocusChanged(TMessage& m) {
  // Losing the focus while the space bar is down cancels the press, so the later release does not
  // click. The repaint shows or removes the focus rectangle.
  fSpaceDown = false;
  Invalidate();
  DefaultHandler(m);
}

// While the left button is held, the button looks pushed only with the mouse inside, so crossing
// the edge repaints it. The flag is also kept up to date between presses, since Paint picks the
// image by it.
void TCustomButton::WMMouseMove(TMessage& m) {
  const bool inside = ClientRect().Contains(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)));
  if (inside != fMouseInside) {
    fMouseInside = inside;
    if (fControlState.Contains(csLButtonDown)) Invalidate();
  }
  TControl::WMMouseMove(m);
}

// Replaces only the type bits and keeps the rest of the window style. fStyle and fDefault are left
// alone, so a recreated window gets its type from those fields again.
void TCustomButton::BMSetStyle(TMessage& m) {
  if (HandleAllocated()) {
    const Cardinal style = Cardinal(GetWindowLong(Handle(), GWL_STYLE));
    SetWindowLong(Handle(), GWL_STYLE, NativeInt((style & ~BS_TYPEMASK) | (Cardinal(m.WParam) & BS_TYPEMASK)));
    if (m.LParam) Invalidate();
  }
  m.Result = 0;
}

// Answers 0 and changes nothing when the window is not a command link or the text is null. The
// text must end with a null character, as no length comes with it.
void TCustomButton::BCMSetNote(TMessage& m) {
  const auto* text = reinterpret_cast<const char16_t*>(m.LParam);
  if (!IsCommandLinkWindow() || !text) {
    m.Result = 0;
    return;
  }
  SetCommandLinkHint(text);
  Invalidate();
  m.Result = 1;
}

// The size counts characters with the closing null. If the buffer is missing or too small, the
// needed size is written back and the result is 0, so a caller can ask once for the size and again
// for the text. For the note "Open" 5 are needed: a size of 4 comes back as 5 with nothing copied.
void TCustomButton::BCMGetNote(TMessage& m) {
  auto* size = reinterpret_cast<Cardinal*>(m.WParam);
  auto* buffer = reinterpret_cast<char16_t*>(m.LParam);
  m.Result = 0;
  if (!IsCommandLinkWindow() || !size) return;
  const Cardinal needed = Cardinal(fCommandLinkHint.size()) + 1;
  if (!buffer || *size < needed) {
    *size = needed;
    return;
  }
  std::copy(fCommandLinkHint.begin(), fCommandLinkHint.end(), buffer);
  buffer[needed - 1] = u'\0';
  m.Result = 1;
}

// The length leaves out the closing null: 4 for "Open", where BCM_GETNOTE needs room for 5.
void TCustomButton::BCMGetNoteLength(TMessage& m) {
  m.Result = IsCommandLinkWindow() ? LRESULT(fCommandLinkHint.size()) : 0;
}

void TCustomButton::BCMGetImageList(TMessage& m) {
  auto* info = reinterpret_cast<TButtonImageList*>(m.LParam);
  m.Result = 0;
  if (!info) return;
  // The list stays the button's property and the caller must not free it. It is null when the
  // button has no normal image, and the result is still 1.
  info->ImageList = fStateImages;
  info->Margin = TRect();
  info->Align = fImageAlignment;
  m.Result = 1;
}

void TCustomButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // The space bar holds the button down wherever the mouse is; a mouse press shows only while the
  // mouse is inside.
  const bool pressed = fSpaceDown || (fControlState.Contains(csLButtonDown) && fMouseInside);
  HDC dc = c->Handle();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  if (fActive && Enabled()) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    // The active button has a one-pixel frame around it, and everything after this line, the focus
    // rectangle included, is laid out inside that frame.
    r.Inflate(-1, -1);
  }
  DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  TRect text = r;
  // Only the content moves by a pixel when pushed; `r` stays, so the frame and the focus rectangle
  // do not jump.
  if (pressed) text.Offset(1, 1);
  String caption = Caption();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
  // The image of the button's state.
  const Integer stateImage = !Enabled() ? 3 : pressed ? 2 : fMouseInside ? 1 : (fActive || Focused()) ? 4 : 0;
  const bool commandLink = fStyle == bsCommandLink;
  if (fStateImages) {
    const Integer w = fStateImages->Width(), h = fStateImages->Height();
    // Starts as a left-aligned image, four pixels in and centred vertically; the branches below
    // change what differs. A 16-pixel image in 25 pixels of height starts at 4, since 9 / 2 rounds
    // down.
    Integer x = text.Left + 4, y = text.Top + (text.Height() - h) / 2;
    if (commandLink) {
      y = text.Top + 10;
    } else if (fImageAlignment == iaRight) {
      x = text.Right - 4 - w;
    } else if (fImageAlignment == iaCenter || fImageAlignment == iaTop || fImageAlignment == iaBottom) {
      x = text.Left + (text.Width() - w) / 2;
      if (fImageAlignment == iaTop) y = text.Top + 4;
      if (fImageAlignment == iaBottom) y = text.Bottom - 4 - h;
    }
    fStateImages->Draw(c, x, y, stateImage, Enabled());
    // The caption gets only the space beside the image and is centred there: with a 16-pixel image
    // at the left of a 75-pixel button, x is 4 and the caption uses 20 to 75. With iaCenter
    // nothing is cut off and the caption lies over the image. A command link has a fixed text
    // column instead.
    if (!commandLink) {
      switch (fImageAlignment) {
        case iaLeft: text.Left = x + w; break;
        case iaRight: text.Right = x; break;
        case iaTop: text.Top = y + h; break;
        case iaBottom: text.Bottom = y; break;
        default: break;
      }
    }
  }
  if (commandLink) {
    // An arrow (or the image) at the left, the caption in a larger font
    // and the note below it.
    if (!fStateImages) {
      const Integer x = text.Left + 10, y = text.Top + 14;
      c->Pen()->SetColor(Enabled() ? clHotLight : clGrayText);
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(Enabled() ? clHotLight : clGrayText);
      c->Polygon({TPoint(x, y), TPoint(x + 8, y + 6), TPoint(x, y + 12)});
      // The polygon needed a solid brush, but text needs a clear one again, or its background
      // would be painted over the button face.
      c->Brush()->SetStyle(bsClear);
    }
    // The size is put back at the end, since the changes below are made on the canvas's own font.
    const Integer saved = c->Font()->Size();
    TRect head(text.Left + 40, text.Top + 8, text.Right - 4, text.Bottom);
    c->Font()->SetSize(12);
    if (fActive) c->Font()->SetStyle(c->Font()->Style() + TFontStyles{fsBold});
    c->TextRect(head, caption, {tfLeft, tfSingleLine, tfEndEllipsis});
    // Measured while the heading font is still set, because the note starts below that height. The
    // sample has both a tall letter and one with a descender, and the height does not depend on
    // the caption.
    const Integer headHeight = c->TextHeight(u"Wq");
    c->Font()->SetStyle(c->Font()->Style() - TFontStyles{fsBold});
    c->Font()->SetSize(8);
    TRect note(head.Left, head.Top + headHeight + 2, head.Right, text.Bottom - 2);
    String noteText = fCommandLinkHint;
    c->TextRect(note, noteText, {tfLeft, tfWordBreak, tfEndEllipsis});
    c->Font()->SetSize(saved);
  } else if (fWordWrap) {
    // Several lines, centred as a block.
    TRect measured = text;
    String copy = caption;
    c->TextRect(measured, copy, {tfCenter, tfWordBreak, tfCalcRect});
    TRect block = text;
    // Vertical centring in the text format works for single lines only, so the block is measured
    // and moved by hand: 26 pixels of text in 40 start 7 down. Text taller than the button gives a
    // negative offset and overhangs top and bottom about equally.
    block.Top = text.Top + (text.Height() - measured.Height()) / 2;
    c->TextRect(block, caption, {tfCenter, tfWordBreak});
  } else {
    c->TextRect(text, caption, {tfCenter, tfVerticalCenter, tfSingleLine});
  }
  if (Focused()) {
    TRect focus = r;
    focus.Inflate(-3, -3);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->Font()->SetColor(clBtnText);
    c->DrawFocusRect(focus);
  }
}

void TCustomButton::RegisterMessages() {
  RegisterMessageHandlers<TCustomButton, TButtonControl>()
      .Handler(CM_DIALOGKEY, &TCustomButton::CMDialogKey)
      .Handler(CM_DIALOGCHAR, &TCustomButton::CMDialogChar)
      .Handler(CM_FOCUSCHANGED, &TCustomButton::CMFocusChanged)
      .Handler(WM_GETDLGCODE, &TCustomButton::WMGetDlgCode)
      .Handler(WM_KEYDOWN, &TCustomButton::WMKeyDown)
      .Handler(WM_KEYUP, &TCustomButton::WMKeyUp)
      .Handler(BM_CLICK, &TCustomButton::BMClick)
      .Handler(WM_SETFOCUS, &TCustomButton::WMFocusChanged)
      .Handler(WM_KILLFOCUS, &TCustomButton::WMFocusChanged)
      .Handler(WM_MOUSEMOVE, &TCustomButton::WMMouseMove)
      .Handler(BM_SETSTYLE, &TCustomButton::BMSetStyle)
      .Handler(BCM_SETNOTE, &TCustomButton::BCMSetNote)
      .Handler(BCM_GETNOTE, &TCustomButton::BCMGetNote)
      .Handler(BCM_GETNOTELENGTH, &TCustomButton::BCMGetNoteLength)
      .Handler(BCM_GETIMAGELIST, &TCustomButton::BCMGetImageList);
}

// Only the first single "&" counts: in "&File &Open" just F matches. In "Save && E&xit" the pair
// is stepped over and x is the key. Letters a to z match in either case, other characters only
// exactly. The loop stops one short of the end, so a final "&" has no key and an empty caption
// gives false.
bool IsAccel(rtl::Char ch, StringView caption) {
  auto upper = [](rtl::Char c) { return (c >= u'a' && c <= u'z') ? rtl::Char(c - 32) : c; };
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;  // "&&" is a literal "&"
      continue;
    }
    return upper(caption[i + 1]) == upper(ch);
  }
  return false;
}

// ===========================================================================
// Label

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  fControlStyle = {csSetCaption, csReplicatable, csClickEvents, csDoubleClicks};
  SetAutoSize(true);
  // Written straight to the fields after AutoSize is turned on, so a new label starts at this size
  // whatever that call did.
  fWidth = 65;
  fHeight = 17;
}

// Used for measuring in AdjustSize as well as for drawing in Paint, so that lines break at the
// same places in both. With tfNoPrefix an "&" is printed as it stands instead of underlining the
// next character.
TTextFormat TCustomLabel::Format() const {
  TTextFormat format{tfExpandTabs};
  if (fWordWrap) format.Include(tfWordBreak);
  if (!fShowAccelChar) format.Include(tfNoPrefix);
  switch (fAlignment) {
    case rtl::taRightJustify: format.Include(tfRight); break;
    case rtl::taCenter: format.Include(tfCenter); break;
    default: format.Include(tfLeft); break;
  }
  return format;
}

void TCustomLabel::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  // Wrapping changes the height the text needs, so the size is worked out again before the
  // repaint. Alignment, layout and ellipsis do not change the measured size and only repaint.
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (fShowAccelChar == value) return;
  fShowAccelChar = value;
  // An "&" takes up room only when it is printed, so this switch can change the width of the text.
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition value) {
  if (fEllipsisPosition == value) return;
  fEllipsisPosition = value;
  Invalidate();
}

void TCustomLabel::SetLayout(TVerticalLayout value) {
  if (fLayout == value) return;
  fLayout = value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  if (fTransparent == value) return;
  fTransparent = value;
  Invalidate();
}

// The label does not own the control it points to. The free notification makes Notification clear
// the pointer when that control is destroyed, so an accelerator cannot reach a dead one.
void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (fFocusControl == value) return;
  if (fFocusControl) fFocusControl->RemoveFreeNotification(this);
  fFocusControl = value;
  if (value) value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == fFocusControl) fFocusControl = nullptr;
}

// Measures on a device of its own, so it works without a window. While a form is loading nothing
// is measured, as the properties may not all have been read yet.
void TCustomLabel::AdjustSize() {
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  // A wrapping label keeps its width and finds only its height; the minimum of 1 leaves some width
  // to wrap in when the label has none. Otherwise the width is so large that only line breaks in
  // the text end a line.
  TRect r(0, 0, fWordWrap ? std::max<Integer>(fWidth, 1) : 0x7FFF, 0);
  String text = GetLabelText();
  // An empty label is measured as a space and so keeps the height of one line instead of shrinking
  // to nothing.
  if (text.empty()) text = u" ";
  TTextFormat format = Format();
  format.Include(tfCalcRect);
  canvas.TextRect(r, text, format);
  // The canvas only borrows the context, so it lets go before the locals are destroyed.
  canvas.SetHandle(nullptr);
  SetBounds(fLeft, fTop, fWordWrap ? fWidth : r.Width(), r.Height());
}

void TCustomLabel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The base class handles the change first, so that the measuring sees the new text or font.
      TGraphicControl::WndProc(message);
      AdjustSize();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      // A label cannot take the focus itself, so its accelerator moves it to the linked control.
      // If any condition fails, the character goes on to the base class.
      if (fFocusControl && fShowAccelChar && Enabled() && IsAccel(rtl::Char(message.WParam), Caption()) &&
          fFocusControl->CanFocus()) {
        fFocusControl->SetFocus();
        message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(message);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!fTransparent) {
    c->Brush()->SetColor(fColor);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  String text = GetLabelText();
  if (fLayout != tlTop) {
    TRect measured = r;
    String copy = text;
    TTextFormat calc = Format();
    calc.Include(tfCalcRect);
    c->TextRect(measured, copy, calc);
    // The room left over goes above the text: a label 50 high with 13 pixels of text has 37 free,
    // so centred text starts at 18 and bottom text at 37. When the text is too tall it stays at
    // the top and its first line remains visible.
    const Integer free = r.Height() - measured.Height();
    if (free > 0) r.Top += fLayout == tlCenter ? free / 2 : free;
  }
  // The dots only where the text is drawn: measuring (AutoSize) keeps the
  // whole text.
  TTextFormat format = Format();
  switch (fEllipsisPosition) {
    case epPathEllipsis: format.Include(tfPathEllipsis); break;
    case epEndEllipsis: format.Include(tfEndEllipsis); break;
    case epWordEllipsis: format.Include(tfWordEllipsis); break;
    default: break;
  }
  c->TextRect(r, text, format);
}

// ===========================================================================
// Check box

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  // Without csClickEvents a mouse click does not raise Click by itself; it comes from SetState,
  // once per change of state.
  fControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  fWidth = 97;
  fHeight = 17;
  SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // BS_3STATE is the type that does not change its mark by itself: Toggle decides the next state
  // here.
  params.Style |= BS_3STATE;
  if (fAlignment == rtl::taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (fWordWrap) params.Style |= BS_MULTILINE;
  params.WinClassName = u"BUTTON";
}

// Each real change raises Click, also one made by code or by BM_SETCHECK; setting the same state
// does nothing. Click comes after the state is stored, so a handler reads the new one. Callers
// must not call Click as well.
void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (fState == value) return;
  fState = value;
  Invalidate();
  Click();
}

void TCustomCheckBox::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TCustomCheckBox::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  Invalidate();
}

// With grayed allowed the order is unchecked, grayed, checked and back to unchecked. Without it a
// grayed state set from code still moves on to checked, but clicking does not return to it.
void TCustomCheckBox::Toggle() {
  switch (fState) {
    case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    default: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONUP: {
      // Read before the base class runs, because handling the release clears csLButtonDown. A
      // release outside the box still ends the press but does not toggle.
      const bool pressed = fControlState.Contains(csLButtonDown);
      TButtonControl::WndProc(message);
      if (pressed && ClientRect().Contains(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam))))
        Toggle();
      return;
    }
    case WM_KEYDOWN:
      TButtonControl::WndProc(message);
      if (message.WParam == VK_SPACE) fSpaceDown = true;
      return;
    case WM_KEYUP: {
      // As with the push button, only a space bar pressed while this control had the focus counts
      // on release; WM_SETFOCUS and WM_KILLFOCUS below clear the flag.
      const bool space = message.WParam == VK_SPACE && fSpaceDown;
      fSpaceDown = false;
      TButtonControl::WndProc(message);
      if (space) Toggle();
      return;
    }
    case WM_GETDLGCODE:
      message.Result = DLGC_BUTTON;
      return;
    case BM_GETCHECK:
      message.Result = fState;
      return;
    case BM_SETCHECK:
      // cbGrayed is the highest state, so larger values are ignored rather than cast to a state
      // that does not exist.
      if (message.WParam <= cbGrayed) SetState(TCheckBoxState(message.WParam));
      message.Result = 0;
      return;
    case BM_CLICK:
      Toggle();
      message.Result = 0;
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(rtl::Char(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // SetFocus may fail because another control holds on to the focus; the box then stays as
        // it was, though the accelerator still counts as used.
        if (Focused()) Toggle();
        message.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      fSpaceDown = false;
      Invalidate();
      break;
    default:
      break;
  }
  TButtonControl::WndProc(message);
}

namespace {

// A box or circle with its caption: the mark at the left (or at the right
// for a caption on the left), the caption beside it, a focus rectangle
// around the caption.
void PaintCheckMark(TCanvas* c, TControl* control, const TRect& r, Cardinal mark, bool leftText, bool wordWrap,
                    bool focused) {
  // `r` is taken to start at 0, 0, as a client rectangle does. In one 97 by 17 the box is 2 pixels
  // down; the caption runs from 17 to 97, or with the caption on the left it runs from 0 to 80 and
  // the box starts at 84.
  const Integer box = 13;
  const Integer boxLeft = leftText ? r.Right - box : 0;
  DrawFrameControl(c->Handle(), rtl::Bounds(boxLeft, (r.Height() - box) / 2, box, box), DFC_BUTTON, mark);
  TRect text = leftText ? TRect(0, 0, r.Right - box - 4, r.Bottom) : TRect(box + 4, 0, r.Right, r.Bottom);
  String caption = control->Caption();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(control->Enabled() ? control->Font()->Color() : clGrayText);
  TTextFormat format = wordWrap ? TTextFormat{tfWordBreak} : TTextFormat{tfSingleLine, tfVerticalCenter};
  format.Include(leftText ? tfRight : tfLeft);
  TRect measured = text;
  String copy = caption;
  TTextFormat calc = format;
  calc.Include(tfCalcRect);
  // Only the width and height of `measured` are used below, so vertical centring has no place in
  // the measuring.
  calc.Exclude(tfVerticalCenter);
  c->TextRect(measured, copy, calc);
  // Wrapped text is centred by hand, because vertical centring works for single lines only. The
  // limit of 0 keeps the first line visible when the text is too tall.
  if (wordWrap) text.Top = std::max<Integer>(0, (r.Height() - measured.Height()) / 2);
  c->TextRect(text, caption, format);
  // The focus rectangle hugs the text, not the whole caption area, and sits on the side the text
  // is aligned to. A 40-pixel caption on the left with its area ending at 80 gives 40 to 80, then
  // one pixel more all round. Without a caption there is nothing to frame.
  if (focused && !caption.empty()) {
    TRect focus = measured;
    const Integer width = std::min(measured.Width(), text.Width());
    focus.Left = leftText ? text.Right - width : text.Left;
    focus.Right = focus.Left + width;
    focus.Top = std::max<Integer>(0, (r.Height() - measured.Height()) / 2);
    focus.Bottom = std::min(r.Bottom, focus.Top + measured.Height());
    focus.Inflate(1, 1);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(focus);
  }
}

}  // namespace

void TCustomCheckBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  // The frame drawing has no separate grayed mark here: that state is drawn as a check mark in the
  // inactive look.
  const Cardinal mark = DFCS_BUTTONCHECK | (fState == cbChecked ? DFCS_CHECKED : 0) |
                        (fState == cbGrayed ? DFCS_CHECKED | DFCS_INACTIVE : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
  PaintCheckMark(c, this, r, mark, fAlignment == rtl::taLeftJustify, fWordWrap, Focused());
}

// ===========================================================================
// Radio button

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  fWidth = 113;
  fHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_RADIOBUTTON;
  if (fAlignment == rtl::taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (fWordWrap) params.Style |= BS_MULTILINE;
  params.WinClassName = u"BUTTON";
}

void TRadioButton::SetAlignment(rtl::TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  Invalidate();
}

void TRadioButton::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  Invalidate();
}

// The group is the radio buttons directly on the same parent, in tab order, which is also the
// order the arrow keys follow. The parent is compared because the tab order list can also hold
// controls nested deeper. A button without a parent is a group of its own.
std::vector<TRadioButton*> TRadioButton::Group() {
  std::vector<TRadioButton*> group;
  if (!fParent) return {this};
  std::vector<TWinControl*> order;
  fParent->GetTabOrderList(order);
  for (TWinControl* c : order)
    if (auto* r = dynamic_cast<TRadioButton*>(c); r && r->Parent() == fParent) group.push_back(r);
  return group;
}

// Checking one button unchecks the rest of its group. The calls for the others go in with false
// and return before the loop, so the recursion is one level deep. Click is raised only by the
// button that becomes checked, after the others are cleared, so its handler sees a single checked
// button.
void TRadioButton::SetChecked(bool value) {
  if (fChecked == value) return;
  fChecked = value;
  // Only the checked button is a tab stop, so Tab enters the group there and the arrow keys move
  // within it.
  SetTabStop(value);
  Invalidate();
  if (!value) return;
  for (TRadioButton* other : Group())
    if (other != this) other->SetChecked(false);
  Click();
}

void TRadioButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONUP: {
      const bool pressed = fControlState.Contains(csLButtonDown);
      TButtonControl::WndProc(message);
      if (pressed && ClientRect().Contains(TPoint(XFromLParam(message.LParam), YFromLParam(message.LParam))))
        SetChecked(true);
      return;
    }
    case WM_KEYDOWN: {
      TButtonControl::WndProc(message);
      const Word key = Word(message.WParam);
      if (key == VK_SPACE) fSpaceDown = true;
      if (key == VK_UP || key == VK_LEFT || key == VK_DOWN || key == VK_RIGHT) {
        // The next enabled button of the group, wrapping.
        const std::vector<TRadioButton*> group = Group();
        const auto it = std::find(group.begin(), group.end(), this);
        // A button missing from the tab order list, or alone in its group, has nowhere to go.
        if (it == group.end() || group.size() < 2) return;
        const Integer n = Integer(group.size()), at = Integer(it - group.begin());
        const Integer step = (key == VK_UP || key == VK_LEFT) ? -1 : 1;
        for (Integer k = 1; k < n; ++k) {
          // Adding n * k keeps the sum from going negative, since % would keep the minus sign.
          // With three buttons, going back from 0 gives (0 - 1 + 3) % 3 = 2, then (0 - 2 + 6) % 3
          // = 1. The loop ends before it comes round to this button.
          TRadioButton* next = group[size_t((at + step * k + n * k) % n)];
          if (next->CanFocus()) {
            next->SetFocus();
            // The check follows the focus only if the move succeeded, so the checked button and
            // the focused one do not part.
            if (next->Focused()) next->SetChecked(true);
            return;
          }
        }
      }
      return;
    }
    case WM_KEYUP: {
      const bool space = message.WParam == VK_SPACE && fSpaceDown;
      fSpaceDown = false;
      TButtonControl::WndProc(message);
      if (space) SetChecked(true);
      return;
    }
    case WM_GETDLGCODE:
      // DLGC_WANTARROWS brings the arrow keys to WM_KEYDOWN above instead of letting the form use
      // them to move the focus.
      message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS;
      return;
    case BM_GETCHECK:
      message.Result = fChecked ? 1 : 0;
      return;
    case BM_SETCHECK:
      // A value of 0 unchecks this button and checks no other, so the group can end up with none
      // checked.
      SetChecked(message.WParam != 0);
      message.Result = 0;
      return;
    case BM_CLICK:
      SetChecked(true);
      message.Result = 0;
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(rtl::Char(message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        if (Focused()) SetChecked(true);
        message.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      fSpaceDown = false;
      Invalidate();
      break;
    default:
      break;
  }
  TButtonControl::WndProc(message);
}

void TRadioButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetColor(fColor);
  c->FillRect(r);
  const Cardinal mark = DFCS_BUTTONRADIO | (fChecked ? DFCS_CHECKED : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
  PaintCheckMark(c, this, r, mark, fAlignment == rtl::taLeftJustify, fWordWrap, Focused());
}

// ===========================================================================
// Unit

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 8> StdCtrlsStreamedClasses() {
  // Registering and unregistering both take their list from here, so they cannot drift apart. The
  // array size must match the number of entries: a larger one would leave null classes at the end.
  return {TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass(), TLabel::StaticClass()};
}

// Base classes are registered before the classes derived from them, for messages and for
// properties. The label, check box and radio button have no message table here because they
// override WndProc.
void InitializeVclStdCtrls() {
  TButtonControl::RegisterMessages();
  TCustomButton::RegisterMessages();
  TCustomEdit::RegisterMessages();
  TCustomMemo::RegisterMessages();

  // Published properties: captions of the buttons and labels, the text and
  // settings of the edits, the memo's lines.
  rtl::RegisterPublishedClass<TButtonControl, TCustomControl>().Property(u"Caption", &TControl::Caption,
                                                                          &TControl::SetCaption);
  // A property equal to its Default is left out when a form is stored, so each default must be the
  // value a newly made control has; otherwise the setting would be lost on reading back.
  rtl::RegisterPublishedClass<TCustomButton, TButtonControl>()
      .Property(u"Images", &TCustomButton::Images, &TCustomButton::SetImages)
      .Property(u"ImageIndex", &TCustomButton::ImageIndex, &TCustomButton::SetImageIndex)
      .Default(-1)
      .Property(u"HotImageIndex", &TCustomButton::HotImageIndex, &TCustomButton::SetHotImageIndex)
      .Default(-1)
      .Property(u"PressedImageIndex", &TCustomButton::PressedImageIndex, &TCustomButton::SetPressedImageIndex)
      .Default(-1)
      .Property(u"DisabledImageIndex", &TCustomButton::DisabledImageIndex, &TCustomButton::SetDisabledImageIndex)
      .Default(-1)
      .Property(u"SelectedImageIndex", &TCustomButton::SelectedImageIndex, &TCustomButton::SetSelectedImageIndex)
      .Default(-1)
      .Property(u"ImageAlignment", &TCustomButton::ImageAlignment, &TCustomButton::SetImageAlignment)
      .Default(iaLeft)
      .Property(u"Style", &TCustomButton::Style, &TCustomButton::SetStyle)
      .Default(bsPushButton)
      .Property(u"CommandLinkHint", &TCustomButton::CommandLinkHint, &TCustomButton::SetCommandLinkHint);
  rtl::RegisterPublishedClass<TCustomCheckBox, TButtonControl>().Property(u"Checked", &TCustomCheckBox::Checked,
                                                                           &TCustomCheckBox::SetChecked);
  rtl::RegisterPublishedClass<TRadioButton, TButtonControl>().Property(u"Checked", &TRadioButton::Checked,
                                                                        &TRadioButton::SetChecked);
  rtl::RegisterPublishedClass<TCustomLabel, TGraphicControl>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Property(u"EllipsisPosition", &TCustomLabel::EllipsisPosition, &TCustomLabel::SetEllipsisPosition)
      .Default(epNone);
  rtl::RegisterPublishedClass<TCustomEdit, TCustomControl>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Property(u"ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
      .Default(false)
      .Property(u"MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
      .Default(0)
      .Property(u"PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
      .Default(rtl::Char(0))
      .Property(u"AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
      .Default(true)
      .Property(u"CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
      .Default(ecNormal)
      .Property(u"HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
      .Default(true)
      .Property(u"Alignment", &TCustomEdit::Alignment, &TCustomEdit::SetAlignment)
      .Default(rtl::taLeftJustify)
      .Property(u"TextHint", &TCustomEdit::TextHint, &TCustomEdit::SetTextHint);
  // A memo keeps its text as its lines: the text is not stored beside
  // them (it would read back with a line break after the last line).
  rtl::RegisterPublishedClass<TCustomMemo, TCustomEdit>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Stored(false)
      .Property(u"Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
      .Property(u"WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
      .Default(true)
      .Property(u"ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars)
      .Default(TScrollStyle::ssNone)
      .Property(u"WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
      .Default(true)
      .Property(u"WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
      .Default(false);
  rtl::RegisterPublishedClass<TCustomListBox, TCustomControl>();
  // The style and the items before the text, which may be one of them.
  static const rtl::TTypeInfo comboStyle = rtl::MakeEnumTypeInfo(
      u"TComboBoxStyle", {u"csDropDown", u"csSimple", u"csDropDownList", u"csOwnerDrawFixed", u"csOwnerDrawVariable"});
  rtl::RegisterPublishedClass<TCustomComboBox, TCustomControl>()
      .Property(
          u"Style", [](TCustomComboBox* c) { return rtl::Int64(c->Style()); },
          [](TCustomComboBox* c, rtl::Int64 v) { c->SetStyle(TComboBoxStyle(v)); }, &comboStyle)
      .Default(rtl::Int64(csDropDown))
      .Property(u"Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
      .Default(false)
      .Property(u"Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
      .Property(u"Text", &TControl::Text, &TControl::SetText);
  RegisterClasses(StdCtrlsStreamedClasses());
}

// Undoes InitializeVclStdCtrls: the streamed classes go first, then the properties and the message
// tables, each in the reverse of their registration, so a derived class goes before its base. A
// class registered there needs its entry here too.
void FinalizeVclStdCtrls() {
  UnRegisterClasses(StdCtrlsStreamedClasses());
  for (const std::type_info* c : {&typeid(TCustomComboBox), &typeid(TCustomListBox), &typeid(TCustomMemo),
                                  &typeid(TCustomEdit), &typeid(TCustomLabel), &typeid(TRadioButton),
                                  &typeid(TCustomCheckBox), &typeid(TCustomButton), &typeid(TButtonControl)})
    rtl::UnregisterPublishedClass(*c);
  UnregisterMessageHandlers(typeid(TCustomMemo));
  UnregisterMessageHandlers(typeid(TCustomEdit));
  UnregisterMessageHandlers(typeid(TCustomButton));
  UnregisterMessageHandlers(typeid(TButtonControl));
}

}  // namespace vcl
