/*
 * Ties a three-state check box to a data field and paints the box under custom styles. Field
 * changes arrive through LinkDataChange, which turns the value into checked, unchecked or grayed;
 * user changes pass through Toggle and Click, and LinkUpdateData puts the state into the field. A
 * flag raised during a field change keeps Click from writing that value straight back. The data
 * link is made on first need, so it can be null. The requested read-only and enabled states and
 * the field's accessibility are stored apart and together decide whether the box is enabled.
 */
#include "zt/zcl/uZCLCheckBox.h"

#include <algorithm>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtDataLinkChoice.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

using namespace vcl;

namespace {

// Does `text` match one of the ";"-separated entries (blanks around them
// ignored, case ignored)?
bool MatchesEntry(StringView entries, StringView text) {
  size_t start = 0;
  // The bound includes the end of the string, so an empty last entry is compared too: "Yes;" also
  // matches an empty text, as does an empty list. For "Y;Yes" and the text "yes", "Y" fails, start
  // becomes 2 and "Yes" matches. After the last entry start is one past the size, which ends the
  // loop.
  while (start <= entries.size()) {
    size_t end = entries.find(u';', start);
    if (end == StringView::npos) end = entries.size();
    if (rtl::SameText(rtl::Trim(entries.substr(start, end - start)), rtl::Trim(text))) return true;
    start = end + 1;
  }
  return false;
}

String FirstEntry(StringView entries) {
  // Without a separator the whole string is the entry, because substr accepts npos as "to the
  // end". "Y;Yes" gives "Y", the text that is written to a field.
  const size_t end = entries.find(u';');
  return rtl::Trim(entries.substr(0, end));
}

}  // namespace

// [SECTION] construction and the data link --------------------------------------------------------

TZCLCustCheckBox::TZCLCustCheckBox(TComponent* owner) : TCustomCheckBox(owner) {
  // Marks the box as a control whose picture may be drawn repeatedly for several records, as
  // control grids do.
  fControlStyle.Include(csReplicatable);
}

TZCLCustCheckBox::~TZCLCustCheckBox() {
  // The box owns its link. It is null when neither a field nor a source was ever set, and deleting
  // null does nothing.
  delete fDataLink;
  fDataLink = nullptr;
}

void TZCLCustCheckBox::EnsureDataLink() {
  if (fDataLink) return;
  // The handlers are attached before a field name or source is set, so the first change already
  // reaches the box.
  fDataLink = new TZtFieldDataLink;
  fDataLink->SetControl(this);
  fDataLink->OnDataChange = rtl::MethodOf<&TZCLCustCheckBox::LinkDataChange>(this);
  fDataLink->OnUpdateData = rtl::MethodOf<&TZCLCustCheckBox::LinkUpdateData>(this);
}

bool TZCLCustCheckBox::Bound() const { return TComponentHelper::DataLinkUsable(fDataLink); }
String TZCLCustCheckBox::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

void TZCLCustCheckBox::SetDataField(StringView value) {
  EnsureDataLink();
  fDataLink->SetFieldName(value);
  // Another field may have other access rights, so the read-only state is checked again after the
  // name has changed.
  FollowProtection();
}

TDataSource* TZCLCustCheckBox::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLCustCheckBox::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  // The old source is told to stop notifying before the link lets go of it; setting the same
  // source again skips this. The new source gets a free notification, so that Notification can
  // detach the box when the source is destroyed. Null simply detaches.
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  FollowProtection();
}

TField* TZCLCustCheckBox::Field() const { return Bound() ? fDataLink->Field() : nullptr; }
bool TZCLCustCheckBox::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLCustCheckBox::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

void TZCLCustCheckBox::Notification(TComponent* component, TOperation operation) {
  TCustomCheckBox::Notification(component, operation);
  // Without this the link would keep pointing to a destroyed source. SetDataSource also brings the
  // protection up to date.
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TZCLCustCheckBox::ChangeName(StringView newName) {
  // Must be tested before the inherited call: afterwards the component already has the new name,
  // and a caption equal to the old one could no longer be recognised as the default.
  const bool followName = TComponentHelper::IsDefaultCaption(this, fDataLink, Caption());
  TCustomCheckBox::ChangeName(newName);
  if (followName) SetCaption(newName);
}

void TZCLCustCheckBox::Loaded() {
  TCustomCheckBox::Loaded();
  // The link may have been created only after ReadOnly was read from the form, so the value is
  // handed to it once loading is complete.
  TComponentHelper::SetDataLinkReadOnly(fDataLink, fReadOnly);
}

void TZCLCustCheckBox::ActionChange(rtl::TObject* sender, bool checkDefaults) {
  TCustomCheckBox::ActionChange(sender, checkDefaults);
  TControlHelper::SyncEnabledFromAction(this, sender, checkDefaults);
}

bool TZCLCustCheckBox::ReadOnly() const { return TComponentHelper::DataLinkReadOnly(fDataLink, fReadOnly); }

void TZCLCustCheckBox::SetReadOnly(bool value) {
  // The request is kept apart from what is in force. With value false and an inaccessible field,
  // fBaseReadOnly is false but fHiddenApplied and fReadOnly are true, so the box is disabled; the
  // stored request makes it possible to undo that later.
  fBaseReadOnly = value;
  fHiddenApplied = !TComponentHelper::DataLinkAccessible(fDataLink);
  fReadOnly = value || fHiddenApplied;
  // The focus moves on first, because a disabled window cannot take keyboard input and the user
  // would be left without a focused control.
  if (fReadOnly) FocusNextBeforeDisabling(this);
  // Calls the inherited setter, not the own one, which would overwrite fBaseEnabled with the
  // combined result.
  TCustomCheckBox::SetEnabled(fBaseEnabled && !fReadOnly);
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, fReadOnly);
}

void TZCLCustCheckBox::SetEnabled(bool value) {
  // Remembers the wish even when it cannot take effect yet. SetEnabled(true) on a read-only box
  // leaves it disabled, but a later SetReadOnly(false) on an accessible field enables it through
  // fBaseEnabled.
  fBaseEnabled = value;
  if (!value || fReadOnly) FocusNextBeforeDisabling(this);
  TCustomCheckBox::SetEnabled(value && !fReadOnly);
}

void TZCLCustCheckBox::FollowProtection() {
  // Acts only when the accessibility differs from what was last applied. This runs at each field
  // change, so without the comparison the focus and enabled handling would be repeated for each
  // record.
  if (!TComponentHelper::DataLinkAccessible(fDataLink) != fHiddenApplied) ReapplyReadOnly();
}

void TZCLCustCheckBox::SetValueChecked(StringView value) {
  fValueCheck = String(value);
  // The new text can change how the current field value reads, so the state is worked out again as
  // if the field had changed.
  LinkDataChange(this);
}

void TZCLCustCheckBox::SetValueUnchecked(StringView value) {
  fValueUncheck = String(value);
  LinkDataChange(this);
}

void TZCLCustCheckBox::SetTransparent(bool value) {
  if (fTransparent == value) return;
  fTransparent = value;
  Invalidate();
}

bool TZCLCustCheckBox::ReadsIntegerValue(const TField& field) const {
  // Applies only while both texts are exactly the default ones. As soon as either is changed, an
  // integer field is compared by its text, for instance with "1;2".
  return field.DataType() == ftInteger && fValueCheck == SZCLCheckBoxValueChecked &&
         fValueUncheck == SZCLCheckBoxValueUnchecked;
}

TCheckBoxState TZCLCustCheckBox::FieldState() {
  TField* field = fDataLink ? fDataLink->Field() : nullptr;
  // A missing field and a null value both show as grayed, before any attempt to read a value.
  if (!field || field->IsNull()) return cbGrayed;
  const bool accessible = TComponentHelper::DataLinkAccessible(fDataLink);
  if (accessible && field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
  // With the default texts an integer of 5 is checked and 0 unchecked.
  if (accessible && ReadsIntegerValue(*field)) return field->AsInteger() != 0 ? cbChecked : cbUnchecked;
  if (!accessible) return cbGrayed;
  const String text = field->Text();
  // The checked entries come first, so a text found in both lists counts as checked; one found in
  // neither shows as grayed.
  if (MatchesEntry(fValueCheck, text)) return cbChecked;
  if (MatchesEntry(fValueUncheck, text)) return cbUnchecked;
  return cbGrayed;
}

void TZCLCustCheckBox::LinkDataChange(rtl::TObject*) {
  // Protection is settled before the value is shown. The flag then marks the state change as
  // coming from the field, and Click looks at it. It is also removed when an exception passes
  // through; if it stayed set, later user clicks would no longer be written.
  FollowProtection();
  fDataLinkEventStates.Add(TZtDataLinkEventStates::desDataChange);
  try {
    DataChange();
  } catch (...) {
    fDataLinkEventStates.Remove(TZtDataLinkEventStates::desDataChange);
    throw;
  }
  fDataLinkEventStates.Remove(TZtDataLinkEventStates::desDataChange);
}

void TZCLCustCheckBox::DataChange() {
  if (!TComponentHelper::DataLinkAccessible(fDataLink)) {
    SetState(cbGrayed);
    return;
  }
  // An unbound box keeps the state it has; there is no field to take one from.
  SetState(Bound() ? FieldState() : State());
}

void TZCLCustCheckBox::LinkUpdateData(rtl::TObject*) {
  if (!Bound() || !fDataLink->Field() || !TComponentHelper::DataLinkAccessible(fDataLink)) return;
  TField* field = fDataLink->Field();
  // Grayed is written as null, the counterpart of FieldState, which shows null as grayed. A text
  // field receives the first entry of the list: with "Y;Yes" a checked box writes "Y", whichever
  // of the two was there before.
  if (State() == cbGrayed) field->Clear();
  else if (field->DataType() == ftBoolean) field->SetAsBoolean(Checked());
  // An integer read by its value gets one back (1 or 0): the words "True"
  // and "False" are no integer.
  else if (ReadsIntegerValue(*field)) field->SetAsInteger(Checked() ? 1 : 0);
  else field->SetText(FirstEntry(Checked() ? fValueCheck : fValueUncheck));
}

// [SECTION] user changes ------------------------------------------------------------------------

void TZCLCustCheckBox::Toggle() {
  if (!Bound()) {
    TCustomCheckBox::Toggle();
    return;
  }
  // The state changes only if the dataset agrees to be edited; a refusal leaves box and field as
  // they were. Modified comes after the toggle, so the link is marked as changed once the new
  // state is in place.
  if (fDataLink->Edit()) {
    TCustomCheckBox::Toggle();
    fDataLink->Modified();
  }
}

void TZCLCustCheckBox::Click() {
  // The choice is written before the inherited Click, so an OnClick handler runs after the write.
  // Changes that come from the field itself are left out, as are datasets that are not being
  // edited.
  if (Bound() && fDataLink->Editing() &&
      !fDataLinkEventStates.State().Contains(TZtDataLinkEventStates::desDataChange))
    ZtWriteChoice(fDataLink);
  TCustomCheckBox::Click();
}

void TZCLCustCheckBox::KeyPress(rtl::Char& key) {
  // The inherited call comes first and gets the key by reference, so a handler that clears the key
  // also prevents the actions below.
  TCustomCheckBox::KeyPress(key);
  if (!Bound()) return;
  // Space and Backspace start editing; Escape drops the pending change and shows the field's value
  // again.
  if (key == u'\b' || key == u' ') fDataLink->Edit();
  else if (key == u'\x1B') fDataLink->Reset();
}

void TZCLCustCheckBox::CMExit(vcl::TMessage& message) {
  if (Bound()) {
    TDataSet* ds = fDataLink->DataSet();
    // Leaving the box writes pending data only in the states where a record or search key is being
    // entered. A missing dataset counts as inactive.
    const TDataSetState state = ds ? ds->State() : dsInactive;
    if ((state == dsEdit || state == dsInsert || state == dsSetKey) && !ReadOnly()) {
      try {
        fDataLink->UpdateRecord();
      } catch (const rtl::EAbort&) {
      } catch (...) {
        if (CanFocus()) SetFocus();
        throw;
      }
    }
  }
  // Goes straight to the inherited handler. The own WndProc would send CM_EXIT back here without
  // end.
  TCustomCheckBox::WndProc(message);
}

Integer TZCLCustCheckBox::GetOptimalWidth() {
  TControlCanvas canvas;
  canvas.SetControl(this);
  canvas.SetFont(Font());
  // The 18 pixels cover the mark and its gap: ZCLMarkCaptionRect starts the caption at 17. A
  // caption of 60 gives 78.
  return canvas.TextWidth(Caption()) + 18;
}

void TZCLCustCheckBox::Paint() {
  // Transparent: the parent's effective background behind the caption.
  if (fTransparent && !ComponentState().Contains(csDesigning) && Parent()) {
    TColor background = Parent()->Color();
    IPtr<IZCLCustPanelBackgroundColor> panel;
    if (rtl::Supports(static_cast<rtl::TObject*>(Parent()), panel)) background = panel->GetBackgroundColor();
    // The colour field is swapped directly for the time of the painting, since going through the
    // setter could trigger another repaint. The own colour returns on both ways out, normal and by
    // exception.
    const TColor own = fColor;
    fColor = background;
    try {
      TCustomCheckBox::Paint();
    } catch (...) {
      fColor = own;
      throw;
    }
    fColor = own;
    return;
  }
  TCustomCheckBox::Paint();
}

void TZCLCustCheckBox::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case CM_GETDATALINK:
      // The pointer is converted to the base type before it becomes a number, so that a receiver
      // can turn it back into a TDataLink. Unbound boxes answer 0.
      message.Result = Bound() ? LRESULT(static_cast<TDataLink*>(fDataLink)) : 0;
      return;
    case CM_EXIT:
      CMExit(message);
      return;
    case CN_CTLCOLORSTATIC:
      if (fTransparent && !ComponentState().Contains(csDesigning)) {
        SetBkMode(HDC(message.WParam), TRANSPARENT);
        message.Result = 0;  // no brush: nothing is filled
        return;
      }
      break;
    default:
      break;
  }
  TCustomCheckBox::WndProc(message);
  // Tested after the inherited handling, when the new enabled state is in force; a custom style
  // draws a disabled caption in another colour.
  if (message.Msg == CM_ENABLEDCHANGED && TStyleManager::IsCustomStyleActive()) Invalidate();
}

// [SECTION] style hook --------------------------------------------------------------------------

TRect ZCLMarkCaptionRect(TCanvas* canvas, TWinControl* control, StringView caption, bool wordWrap, TSize mark,
                         TRect& boxRect) {
  const Integer w = control->Width(), h = control->Height();
  const bool rtl = control->UseRightToLeftAlignment();
  // The mark goes to the right for right-to-left layouts or when the window has BS_LEFTTEXT. The
  // window style is read only if a window exists.
  const bool right = rtl || (control->HandleAllocated() && (GetWindowLong(control->Handle(), GWL_STYLE) & BS_LEFTTEXT));
  // On the right the mark gets a strip 15 wide over the full height. On the left it is centred: a
  // 14 pixel mark in a height of 17 starts at (17 - 14) / 2 = 1.
  if (right) boxRect = TRect(w - 15, 0, w, h);
  else boxRect = rtl::Bounds(0, (h - mark.cy) / 2, mark.cx, mark.cy);
  // This pass only measures: tfCalcRect fits the rectangle to the text and draws nothing. The
  // caption may use the width less 24 pixels, and not less than 0 for very narrow controls.
  TRect text(0, 0, std::max(0, w - 24), h);
  String s(caption);
  TTextFormat calc{tfCalcRect, tfExpandTabs};
  if (wordWrap) calc.Include(tfWordBreak);
  canvas->TextRect(text, s, calc);
  const Integer tw = text.Width(), th = text.Height();
  const Integer top = (h - th) / 2;
  TRect placed;
  // The text stands 17 from the left beside a left mark, 3 from the left with BS_LEFTTEXT, and
  // ends 17 before the right edge in right-to-left layouts: width 100 and text 40 give 43 to 83.
  if (!right) placed = rtl::Bounds(17, top, tw, th);
  else if (!rtl) placed = rtl::Bounds(3, top, tw, th);
  else placed = rtl::Bounds(w - 17 - tw, top, tw, th);
  // Only the top moves, so the rectangle grows by one pixel. Text 13 high in a height of 17 runs
  // from 1 to 15 instead of from 2.
  placed.Top -= 1;
  return placed;
}

void ZCLDrawMarkCaption(TCanvas* canvas, TStyleHook*, TWinControl* control, const TThemedElementDetails& details,
                        StringView caption, TRect textRect, bool wordWrap, bool emphasised, bool focused,
                        bool ownFontColour) {
  TCustomStyleServices* style = StyleServices();
  canvas->SetFont(control->Font());
  // A font colour counts as chosen only when it differs from clWindowText; otherwise the style's
  // named colours for enabled and disabled text apply.
  const bool ownColor = ownFontColour && control->Font()->Color() != clWindowText;
  if (ownColor) {
    TTextFormat f{tfExpandTabs, tfVerticalCenter};
    if (wordWrap) f.Include(tfWordBreak);
    style->DrawText(canvas->Handle(), details, caption, textRect, f, control->Font()->Color());
  } else {
    canvas->Font()->SetColor(ZtNamedColor(control->Enabled() ? u"qcl_StyleFontColor" : u"qcl_GlyphFaceEnabled",
                                          control->Enabled() ? clWindowText : clGrayText));
    canvas->Brush()->SetStyle(bsClear);
    if (!emphasised) {
      TTextFormat f{tfExpandTabs, tfVerticalCenter};
      if (wordWrap) f.Include(tfWordBreak);
      style->DrawText(canvas->Handle(), details, caption, textRect, f, canvas->Font()->Color());
    } else {
      // Emphasised text takes two passes: the condensed text without the accelerator's mark, then
      // the mark alone. Both must wrap alike for the mark to meet its letter.
      TTextFormat first{tfLeft, tfHidePrefix};
      TTextFormat second{tfLeft, tfPrefixOnly};
      if (wordWrap) {
        first.Include(tfWordBreak);
        second.Include(tfWordBreak);
      }
      CFxCanvas::TextRectCondens(canvas, textRect, caption, first);
      String s(caption);
      TRect r = textRect;
      canvas->TextRect(r, s, second);
    }
  }
  // An empty caption gets no focus frame. The frame reaches 2 pixels beyond the text sideways and
  // 1 up and down, but is held inside the control's height: a text top of 0 would give -1 and
  // becomes 0.
  if (focused && !textRect.IsEmpty()) {
    TRect f = textRect;
    f.Inflate(2, 1);
    f.Top = std::max(0, f.Top);
    f.Bottom = std::min(control->Height(), f.Bottom);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(style->GetSystemColor(clBtnFace));
    canvas->DrawFocusRect(f);
  }
}

TZCLCustCheckBoxStyleHook::TZCLCustCheckBoxStyleHook(TWinControl* control) : TCheckBoxStyleHook(control) {
  DoubleBuffered = false;
}

void TZCLCustCheckBoxStyleHook::Paint(TCanvas* canvas) {
  // Without a custom style the inherited hook does the painting; everything below relies on an
  // active custom style.
  if (!TStyleManager::Enabled() || !TStyleManager::IsCustomStyleActive()) {
    TCheckBoxStyleHook::Paint(canvas);
    return;
  }
  TCustomStyleServices* style = StyleServices();
  const TThemedElementDetails details = style->GetElementDetails(MarkDetail());
  auto* box = dynamic_cast<TCustomCheckBox*>(Control());
  const bool wordWrap = box && box->WordWrap();
  canvas->SetFont(Control()->Font());
  const String caption = Control()->Caption();
  TRect boxRect;
  // The caption is measured first because the same call also yields the place of the mark, which
  // is drawn before the text.
  const TRect text = ZCLMarkCaptionRect(canvas, Control(), caption, wordWrap, TSize{14, 14}, boxRect);
  style->DrawElement(canvas->Handle(), details, boxRect);
  // Other controls that use this hook get just the mark here; the caption is drawn for
  // TZCLCheckBox and its descendants.
  if (!dynamic_cast<TZCLCheckBox*>(Control())) return;
  // A check state of 1 is checked; a box under the mouse gets the same emphasis.
  const bool emphasised = CheckState() == 1 || fMouseInControl;
  ZCLDrawMarkCaption(canvas, this, Control(), details, caption, text, wordWrap, emphasised, Focused());
}

// [SECTION] unit start-up -----------------------------------------------------------------------

TMenuItem* TZCLCustSeparatorAction::CreateMenuItem() {
  // The action becomes the item's owner, so the item is freed with it at the latest. The line
  // caption makes the menu show a separator.
  auto* item = new TMenuItem(this);
  item->SetCaption(cLineCaption);
  return item;
}

namespace {

rtl::PTypeInfo CheckBoxStateTypeInfo() {
  // Static, so the pointer stays valid after the call. The names follow the enum's numeric order,
  // on which the Int64 conversion of the State property relies.
  static const rtl::TTypeInfo info = rtl::MakeEnumTypeInfo(u"TCheckBoxState", {u"cbUnchecked", u"cbChecked", u"cbGrayed"});
  return &info;
}

}  // namespace

void InitializeZCLCheckBox() {
  // One hook value serves both classes, each registered on its own. Shutdown builds it again with
  // the same name to remove the same registrations.
  const TStyleHookClass hook = StyleHookClass<TZCLCustCheckBoxStyleHook>(u"TZCLCustCheckBoxStyleHook");
  TStyleManager::RegisterStyleHook(TZCLCustCheckBox::StaticClass(), hook);
  TStyleManager::RegisterStyleHook(TZCLCheckBox::StaticClass(), hook);
  // The caption only when it is the box's own; the check state only while
  // unbound (a bound box shows its field); the texts of the two states
  // only when they differ from the default ones ignoring case.
  rtl::RegisterPublishedClass<TZCLCheckBox, TCustomCheckBox>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Stored([](TZCLCheckBox* c) {
        return TComponentHelper::HasOwnCaption(c, nullptr, c->Caption()) && TControlHelper::CaptionNotLinked(c);
      })
      .Property(u"Checked", &TZCLCheckBox::Checked, &TZCLCheckBox::SetChecked)
      .Default(false)
      .Stored([](TZCLCheckBox* c) { return !c->Bound(); })
      .Property(u"Alignment", &TZCLCheckBox::Alignment, &TZCLCheckBox::SetAlignment)
      .Default(rtl::taRightJustify)
      .Property(u"AllowGrayed", &TZCLCheckBox::AllowGrayed, &TZCLCheckBox::SetAllowGrayed)
      .Default(false)
      .Property(
          u"State", [](TZCLCheckBox* c) { return Int64(c->State()); },
          [](TZCLCheckBox* c, Int64 v) { c->SetState(TCheckBoxState(v)); }, CheckBoxStateTypeInfo())
      .Default(Int64(cbUnchecked))
      .Stored([](TZCLCheckBox* c) { return !c->Bound(); })
      .Property(u"Enabled", &TZCLCheckBox::RequestedEnabled, &TZCLCheckBox::SetEnabled)
      .Default(true)
      .Property(u"ReadOnly", &TZCLCheckBox::ReadOnly, &TZCLCheckBox::SetReadOnly)
      .Default(false)
      .Property(u"ValueChecked", &TZCLCheckBox::ValueChecked, &TZCLCheckBox::SetValueChecked)
      .Stored([](TZCLCheckBox* c) { return !rtl::SameText(c->ValueChecked(), SZCLCheckBoxValueChecked); })
      .Property(u"ValueUnchecked", &TZCLCheckBox::ValueUnchecked, &TZCLCheckBox::SetValueUnchecked)
      .Stored([](TZCLCheckBox* c) { return !rtl::SameText(c->ValueUnchecked(), SZCLCheckBoxValueUnchecked); })
      .Property(u"WordWrap", &TZCLCheckBox::WordWrap, &TZCLCheckBox::SetWordWrap)
      .Default(false)
      .Property(u"Transparent", &TZCLCheckBox::Transparent, &TZCLCheckBox::SetTransparent)
      .Default(true)
      .Property(u"PageHeader", &TZCLCheckBox::PageHeader, &TZCLCheckBox::SetPageHeader)
      .Default(false)
      .Property(u"DataField", &TZCLCheckBox::DataField, &TZCLCheckBox::SetDataField)
      .Property(u"DataSource", &TZCLCheckBox::DataSource, &TZCLCheckBox::SetDataSource);
  RegisterClass(TZCLCheckBox::StaticClass());
}

void FinalizeZCLCheckBox() {
  // Takes back what start-up registered: the class first, then its published properties, then the
  // hooks of both classes.
  UnRegisterClass(TZCLCheckBox::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLCheckBox));
  const TStyleHookClass hook = StyleHookClass<TZCLCustCheckBoxStyleHook>(u"TZCLCustCheckBoxStyleHook");
  TStyleManager::UnRegisterStyleHook(TZCLCheckBox::StaticClass(), hook);
  TStyleManager::UnRegisterStyleHook(TZCLCustCheckBox::StaticClass(), hook);
}

}  // namespace zt
