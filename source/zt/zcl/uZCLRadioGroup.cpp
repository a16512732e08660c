/*
 * Keeps a radio group and a data-set field in step, and paints the group's frame under a custom
 * style. A record change arrives in LinkDataChange, which refreshes the protection state and
 * passes the field's text to SetValue, where the matching button is chosen. A user's choice goes
 * the other way, from Click through SetValue to the data link, and CMExit posts what is still
 * pending when the focus leaves. fValue holds the bound value even when no button matches, and
 * fInSetValue keeps choices made by code from being taken for clicks.
 */
#include "zt/zcl/uZCLRadioGroup.h"

#include <algorithm>

#include "base/lib/cmpl/uHelperTField.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZtDataLinkChoice.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

using namespace vcl;

// [SECTION] construction and the data link --------------------------------------------------------

TZCLRadioGroup::TZCLRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) { fValues = new rtl::TStringList; }

// The link goes first, while fValues still exists, because its events reach that list through
// SetValue and ButtonValue.
TZCLRadioGroup::~TZCLRadioGroup() {
  delete fDataLink;
  fDataLink = nullptr;
  rtl::FreeObject(fValues);
  fValues = nullptr;
}

// The link is created on the first binding, so fDataLink stays null in a group that was never
// bound and its users must allow for that.
void TZCLRadioGroup::EnsureDataLink() {
  if (fDataLink) return;
  fDataLink = new TZtFieldDataLink;
  fDataLink->SetControl(this);
  fDataLink->OnDataChange = rtl::MethodOf<&TZCLRadioGroup::LinkDataChange>(this);
  fDataLink->OnUpdateData = rtl::MethodOf<&TZCLRadioGroup::LinkUpdateData>(this);
}

bool TZCLRadioGroup::Bound() const { return TComponentHelper::DataLinkUsable(fDataLink); }
String TZCLRadioGroup::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

void TZCLRadioGroup::SetDataField(StringView value) {
  EnsureDataLink();
  fDataLink->SetFieldName(value);
  // The new field may be hidden where the old one was not, so the read-only state is checked
  // again.
  FollowProtection();
}

TDataSource* TZCLRadioGroup::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLRadioGroup::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  // Setting the same source again must not drop its notification. The source reports its
  // destruction through Notification, which then unbinds the group.
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  FollowProtection();
}

TField* TZCLRadioGroup::Field() const { return Bound() ? fDataLink->Field() : nullptr; }
bool TZCLRadioGroup::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLRadioGroup::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

void TZCLRadioGroup::Notification(TComponent* component, TOperation operation) {
  TCustomRadioGroup::Notification(component, operation);
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TZCLRadioGroup::ChangeName(StringView newName) {
  // Asked before the base call, since afterwards the control already carries the new name and the
  // old default caption could not be recognised.
  const bool followName = TComponentHelper::IsDefaultCaption(this, fDataLink, Caption());
  TCustomRadioGroup::ChangeName(newName);
  if (followName) SetCaption(newName);
}

void TZCLRadioGroup::Loaded() {
  Items()->BeginUpdate();
  Items()->EndUpdate();
  TCustomRadioGroup::Loaded();
  // While a form loads, ReadOnly can be set before the link exists, so the state is handed to the
  // link once loading is done.
  TComponentHelper::SetDataLinkReadOnly(fDataLink, fReadOnly);
}

bool TZCLRadioGroup::ReadOnly() const { return TComponentHelper::DataLinkReadOnly(fDataLink, fReadOnly); }

void TZCLRadioGroup::SetReadOnly(bool value) {
  // Three states are kept apart: the request, whether the field is hidden, and the effective
  // result. With a request of false and a hidden field, fReadOnly becomes true and the group is
  // disabled; once the field is visible again, ReapplyReadOnly passes the remembered false and the
  // group is enabled.
  fBaseReadOnly = value;
  fHiddenApplied = !TComponentHelper::DataLinkAccessible(fDataLink);
  fReadOnly = value || fHiddenApplied;
  if (fReadOnly) FocusNextBeforeDisabling(this);
  // The base setter is called directly, because the group's own SetEnabled would overwrite
  // fBaseEnabled with the effective state.
  TCustomRadioGroup::SetEnabled(fBaseEnabled && !fReadOnly);
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, fReadOnly);
}

void TZCLRadioGroup::SetEnabled(bool value) {
  fBaseEnabled = value;
  // The focus has to move on while the group is still enabled; a disabled window no longer gets
  // the keyboard.
  if (!value || fReadOnly) FocusNextBeforeDisabling(this);
  TCustomRadioGroup::SetEnabled(value && !fReadOnly);
}

void TZCLRadioGroup::FollowProtection() {
  // Comparing with the state last applied spares a full reapply, with its focus and enabling
  // steps, on each record shown.
  if (!TComponentHelper::DataLinkAccessible(fDataLink) != fHiddenApplied) ReapplyReadOnly();
}

bool TZCLRadioGroup::CanModify() {
  // Edit() tries to put the data set into edit mode and tells whether that worked, so asking this
  // question can change the data set's state.
  if (Bound()) return fDataLink->Edit();
  return !ReadOnly();
}

// [SECTION] values ------------------------------------------------------------------------------

void TZCLRadioGroup::SetItems(rtl::TStrings* value) {
  TCustomRadioGroup::SetItems(value);
  LinkDataChange(this);
}

void TZCLRadioGroup::SetValues(rtl::TStrings* value) {
  fValues->Assign(value);
  LinkDataChange(this);
}

String TZCLRadioGroup::ButtonValue(Integer index) const {
  if (index >= 0 && index < fValues->Count() && !fValues->Strings(index).empty()) return fValues->Strings(index);
  if (index >= 0 && index < Items()->Count()) return Items()->Strings(index);
  return String();
}

String TZCLRadioGroup::Value() const {
  // Taken from fValue and not from the chosen button, so a field value that matches no item is
  // written back unchanged.
  if (Bound()) return fValue;
  const Integer i = ItemIndex();
  if (i < 0) return String();
  // Values with no entry at the chosen item fall back to its text.
  if (fValues->Count() > 0) return i < fValues->Count() ? fValues->Strings(i) : Items()->Strings(i);
  return Items()->Strings(i);
}

void TZCLRadioGroup::SetValue(StringView value) {
  // An equal value stops here, so OnChange fires only for a real change.
  if (value == fValue) return;
  // Choosing a button from code can raise Click, which returns at once while this flag is set;
  // otherwise showing a record would write to the data set.
  fInSetValue = true;
  try {
    const Integer old = ItemIndex();
    const bool hadFocus = old >= 0 && Buttons(old)->Focused();
    // The first match wins: with the values A, B, B, setting B chooses index 1 and never 2.
    // Without a match, -1 clears the choice.
    Integer found = -1;
    for (Integer i = 0; i < Items()->Count(); ++i)
      if (ButtonValue(i) == value) {
        found = i;
        break;
      }
    SetItemIndex(found);
    // If the old button had the focus, it moves along to the new one, so that the keyboard stays
    // with the choice.
    if (hadFocus && found >= 0 && Buttons(found)->CanFocus()) Buttons(found)->SetFocus();
  } catch (...) {
    // Left set, the flag would make the group ignore all later clicks. fValue still has its old
    // value here.
    fInSetValue = false;
    throw;
  }
  fInSetValue = false;
  // Stored before Change, so that an OnChange handler reading Value() of a bound group gets the
  // new value.
  fValue = String(value);
  Change();
}

void TZCLRadioGroup::Change() {
  if (OnChange) OnChange(this);
}

void TZCLRadioGroup::LinkDataChange(rtl::TObject*) {
  // Comes first so that the group is already enabled or disabled to suit the record when its text
  // is shown.
  FollowProtection();
  if (Bound() && fDataLink->Field()) SetValue(ProtectedText(*fDataLink->Field()));
  else SetValue(u"");
}

void TZCLRadioGroup::LinkUpdateData(rtl::TObject*) {
  if (Bound() && fDataLink->Field()) SetProtectedText(*fDataLink->Field(), Value());
}

// The index goes to Buttons unchecked, here and in the two methods below; it must lie between 0
// and the item count less one.
bool TZCLRadioGroup::GetItemEnabled(Integer index) const { return Buttons(index)->Enabled(); }

void TZCLRadioGroup::SetItemEnabled(Integer index, bool value) {
  if (!value && index == ItemIndex()) SetItemIndex(-1);
  Buttons(index)->SetEnabled(value);
}

void TZCLRadioGroup::SetItemFocus(Integer index) { Buttons(index)->SetFocus(); }

// [SECTION] user changes ------------------------------------------------------------------------

void TZCLRadioGroup::Click() {
  if (fInSetValue) return;
  if (ItemIndex() >= 0) SetValue(ButtonValue(ItemIndex()));
  // Runs after SetValue, when fValue is already the new choice. Outside edit mode nothing is
  // written.
  if (Bound() && fDataLink->Editing()) ZtWriteChoice(fDataLink);
  TCustomRadioGroup::Click();
}

void TZCLRadioGroup::KeyPress(rtl::Char& key) {
  TCustomRadioGroup::KeyPress(key);
  if (!Bound()) return;
  // Backspace and space start editing, and Escape has the link show the field's value again.
  if (key == u'\b' || key == u' ') {
    fDataLink->Edit();
  } else if (key == u'\x1B') {
    fDataLink->Reset();
  } else if (fDataLink->Editing()) {
    ZtWriteChoice(fDataLink);
  }
}

void TZCLRadioGroup::CMExit(vcl::TMessage& message) {
  if (Bound()) {
    TDataSet* ds = fDataLink->DataSet();
    // No data set counts as inactive, so nothing is written.
    const TDataSetState state = ds ? ds->State() : dsInactive;
    if ((state == dsEdit || state == dsInsert || state == dsSetKey) && !ReadOnly()) {
      try {
        fDataLink->UpdateRecord();
      } catch (const rtl::EAbort&) {
      }
    }
  }
  // Goes to the base directly; the group's own WndProc would lead back here without end.
  TCustomRadioGroup::WndProc(message);
}

void TZCLRadioGroup::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case CM_GETDATALINK:
      // The receiver gets a bare number, so the pointer must be converted to TDataLink* before its
      // type is lost.
      message.Result = Bound() ? LRESULT(static_cast<TDataLink*>(fDataLink)) : 0;
      return;
    case CM_EXIT:
      CMExit(message);
      return;
    default:
      break;
  }
  TCustomRadioGroup::WndProc(message);
}

// [SECTION] style hook --------------------------------------------------------------------------

TRect TZCLRadioGrouptStyleHook::GetCaptionRect(TCanvas* canvas) {
  canvas->SetFont(Control()->Font());
  const String caption = Control()->Caption();
  Integer width = 0, height = 0;
  if (!caption.empty() || DrawFrameFromTop()) {
    const TSize s = canvas->TextExtent(caption);
    width = s.cx;
    height = s.cy;
  } else {
    // An empty caption still gets the height of a text line, from which Paint places the frame.
    height = canvas->TextHeight(u"Wy");
  }
  // Right to left, a caption 60 wide in a group 200 wide spans 130 to 190, which mirrors the left
  // margin of 10.
  if (Control()->UseRightToLeftAlignment())
    return TRect(Control()->Width() - width - 10, 0, Control()->Width() - 10, height);
  return TRect(10, 0, 10 + width, height);
}

void TZCLRadioGrouptStyleHook::Paint(TCanvas* canvas) {
  if (!TStyleManager::Enabled()) return;
  TCustomStyleServices* style = StyleServices();
  PaintBackground(canvas);
  const TRect caption = GetCaptionRect(canvas);
  // The top line runs through the middle of the caption: a height of 16 puts it at 9. Without a
  // caption it moves to 17, or to 0 when DrawFrameFromTop is true.
  TRect frame(0, caption.Height() / 2 + 1, Control()->Width(), Control()->Height());
  const TThemedElementDetails details =
      style->GetElementDetails(Control()->Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
  const String text = Control()->Caption();
  HDC dc = canvas->Handle();
  // The caption's area is cut out only for the frame; without restoring the context, the text
  // drawn later would be clipped away too.
  const Integer saved = SaveDC(dc);
  // A caption of blanks leaves no gap. One from 10 to 70 opens the frame from 5 to 75, kept inside
  // the group's edges.
  if (!rtl::Trim(text).empty())
    ExcludeClipRect(dc, std::max(0, caption.Left - 5), caption.Top, std::min(caption.Right + 5, frame.Right - 5),
                    caption.Bottom);
  if (text.empty() && !DrawFrameFromTop()) frame.Top += caption.Height() / 2;
  if (text.empty() && DrawFrameFromTop()) frame.Top = 0;
  style->DrawElement(dc, details, frame);
  RestoreDC(dc, saved);
  if (text.empty()) return;
  canvas->SetFont(Control()->Font());
  canvas->Font()->SetColor(ZtNamedColor(Control()->Enabled() ? u"qcl_StyleFontColor" : u"qcl_GlyphFaceEnabled",
                                        Control()->Enabled() ? clWindowText : clGrayText));
  canvas->Brush()->SetStyle(bsClear);
  // Drawn in two passes: first the text without its accelerator underline, then the underline
  // alone. The second pass works on copies, as TextRect may change its arguments.
  CFxCanvas::TextRectCondens(canvas, caption, text, TTextFormat{tfCenter, tfSingleLine, tfHidePrefix});
  String s = text;
  TRect r = caption;
  canvas->TextRect(r, s, TTextFormat{tfCenter, tfSingleLine, tfPrefixOnly});
}

// [SECTION] unit start-up -----------------------------------------------------------------------

void InitializeZCLRadioGroup() {
  TStyleManager::RegisterStyleHook(TZCLRadioGroup::StaticClass(),
                                   StyleHookClass<TZCLRadioGrouptStyleHook>(u"TZCLRadioGrouptStyleHook"));
  // The caption only when it is the group's own; the items and their
  // values before the chosen one.
  rtl::RegisterPublishedClass<TZCLRadioGroup, TCustomGroupBox>()
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Stored([](TZCLRadioGroup* g) {
        return TComponentHelper::HasOwnCaption(g, nullptr, g->Caption()) && TControlHelper::CaptionNotLinked(g);
      })
      .Property(u"Columns", &TZCLRadioGroup::Columns, &TZCLRadioGroup::SetColumns)
      .Default(1)
      .Property(u"Items", &TZCLRadioGroup::Items, &TZCLRadioGroup::SetItems)
      .Property(u"Values", &TZCLRadioGroup::Values, &TZCLRadioGroup::SetValues)
      .Property(u"ItemIndex", &TZCLRadioGroup::ItemIndex, &TZCLRadioGroup::SetItemIndex)
      .Default(-1)
      .Property(u"Enabled", &TZCLRadioGroup::RequestedEnabled, &TZCLRadioGroup::SetEnabled)
      .Default(true)
      .Property(u"ReadOnly", &TZCLRadioGroup::ReadOnly, &TZCLRadioGroup::SetReadOnly)
      .Default(false)
      .Property(u"DataField", &TZCLRadioGroup::DataField, &TZCLRadioGroup::SetDataField)
      .Property(u"DataSource", &TZCLRadioGroup::DataSource, &TZCLRadioGroup::SetDataSource);
  RegisterClass(TZCLRadioGroup::StaticClass());
}

void FinalizeZCLRadioGroup() {
  // Undoes the start-up registrations; the style hook is taken out with the same pair of classes
  // it was registered with.
  UnRegisterClass(TZCLRadioGroup::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLRadioGroup));
  TStyleManager::UnRegisterStyleHook(TZCLRadioGroup::StaticClass(),
                                     StyleHookClass<TZCLRadioGrouptStyleHook>(u"TZCLRadioGrouptStyleHook"));
}

}  // namespace zt
