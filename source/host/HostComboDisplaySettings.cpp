/*
 * Builds and runs a small modal form that edits how a roll combo edit is displayed. The
 * constructor loads the edit's current settings into the controls, and nothing goes back until the
 * form closes with OK. Apply then reads the settings afresh, replaces those the form has a usable
 * value for and hands all five over in one call. The form holds a plain pointer to the edit, so
 * the edit must outlive it.
 */
#include "host/HostComboDisplaySettings.h"

#include "base/lib/Core/Roll.Interfaces.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/iDPIScaling.h"

namespace zt::host {

namespace {

constexpr Integer kHostDisplayLabelLeft = 12, kHostDisplayBoxLeft = 170, kHostDisplayBoxWidth = 180;

// The value the edit keeps when the text is not a number above 0.
Integer HostDisplayNumber(vcl::TEdit* edit, Integer current) {
  // Unreadable text becomes 0 and fails the same test as zero or a negative number: with a current
  // value of 100, "abc" and "-5" give 100, while " 120 " gives 120.
  const Integer value = rtl::StrToIntDef(rtl::Trim(edit->Text()), 0);
  return value > 0 ? value : current;
}

}  // namespace

THostComboDisplayForm::THostComboDisplayForm(TZtCustRollComboEdit* edit) : vcl::TForm(nullptr), fEdit(edit) {
  SetCaption(SHostDisplayCaption);
  SetBorderStyle(vcl::bsDialog);
  SetClientWidth(362);
  SetClientHeight(196);
  String textField, connectedField;
  Integer width = 0, connectedLeft = 0, connectedWidth = 0;
  edit->GetExtraProperties(textField, connectedField, width, connectedLeft, connectedWidth);
  fTextField = NewFieldBox(u"TextField", SHostDisplayTextField, 12, textField, false);
  fConnectedField = NewFieldBox(u"ConnectedField", SHostDisplayConnectedField, 41, connectedField, true);
  fWidth = NewNumberEdit(u"FieldWidth", SHostDisplayWidth, 70, width);
  fConnectedLeft = NewNumberEdit(u"ConnectedLeft", SHostDisplayConnectedLeft, 99, connectedLeft);
  fConnectedWidth = NewNumberEdit(u"ConnectedWidth", SHostDisplayConnectedWidth, 128, connectedWidth);
  // Only an edit with a connected control has its field and place to set.
  const bool connected = edit->ConnectedControl() != nullptr;
  // Apply reads the disabled controls too, so without a connected control they hand back the
  // values loaded above.
  fConnectedField->SetEnabled(connected);
  fConnectedLeft->SetEnabled(connected);
  fConnectedWidth->SetEnabled(connected);
  const auto button = [this](StringView name, StringView caption, vcl::TModalResult result, Integer left) {
    auto* b = new vcl::TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetModalResult(result);
    b->SetBounds(left, 162, 75, 25);
    return b;
  };
  button(u"OK", u"OK", vcl::mrOk, 194)->SetDefault(true);
  button(u"Cancel", u"Storno", vcl::mrCancel, 275)->SetCancel(true);
  fTextField->SetTabOrder(0);
}

vcl::TComboBox* THostComboDisplayForm::NewFieldBox(StringView name, StringView caption, Integer top,
                                                   const String& current, bool blank) {
  auto* label = new vcl::TLabel(this);
  label->SetParent(this);
  label->SetCaption(caption);
  label->SetLeft(kHostDisplayLabelLeft);
  label->SetTop(top + 3);
  auto* box = new vcl::TComboBox(this);
  box->SetName(name);
  box->SetStyle(vcl::csDropDownList);
  box->SetParent(this);
  box->SetBounds(kHostDisplayBoxLeft, top, kHostDisplayBoxWidth, 21);
  // Makes the caption's "&" letter move the focus to the box, as a label cannot take it itself.
  label->SetFocusControl(box);
  // The blank entry lets the person choose no field. It comes first, and an empty current name
  // finds it in the search below.
  if (blank) box->Items()->Add(u"");
  rtl::TStringList names;
  if (IPtr<IZtRoll> roll = fEdit->Roll()) roll->EditableFields(&names, nullptr);
  for (Integer i = 0; i < names.Count(); ++i) box->Items()->Add(names.Strings(i));
  // The edit's own field, also when the roll does not offer it.
  Integer index = -1;
  // Compares without regard to case and stops at the first match. With entries A and B, a current
  // "b" gives index 1, and an unlisted "C" is appended as index 2. An empty name in a box without
  // the blank entry leaves -1, nothing chosen, and Apply then keeps the edit's own field.
  for (Integer i = 0; i < box->Items()->Count() && index < 0; ++i)
    if (rtl::SameText(box->Items()->Strings(i), current)) index = i;
  if (index < 0 && !current.empty()) index = box->Items()->Add(current);
  box->SetItemIndex(index);
  return box;
}

vcl::TEdit* THostComboDisplayForm::NewNumberEdit(StringView name, StringView caption, Integer top, Integer value) {
  auto* label = new vcl::TLabel(this);
  label->SetParent(this);
  label->SetCaption(caption);
  label->SetLeft(kHostDisplayLabelLeft);
  label->SetTop(top + 3);
  auto* edit = new vcl::TEdit(this);
  edit->SetName(name);
  edit->SetParent(this);
  edit->SetBounds(kHostDisplayBoxLeft, top, 80, 21);
  edit->SetText(rtl::IntToStr(value));
  label->SetFocusControl(edit);
  return edit;
}

void THostComboDisplayForm::Apply() {
  String textField, connectedField;
  Integer width = 0, connectedLeft = 0, connectedWidth = 0;
  // The values read here are the fallbacks for a box with no choice and for numbers that are not
  // usable.
  fEdit->GetExtraProperties(textField, connectedField, width, connectedLeft, connectedWidth);
  if (fTextField->ItemIndex() >= 0) textField = fTextField->Items()->Strings(fTextField->ItemIndex());
  if (fConnectedField->ItemIndex() >= 0) connectedField = fConnectedField->Items()->Strings(fConnectedField->ItemIndex());
  // The edit reports its sizes at 96 pixels per inch but takes them at the screen's density, so
  // kept numbers are scaled as well as typed ones. At 144 pixels per inch a width of 200 goes in
  // as 300; unscaled, each OK would shrink the edit.
  fEdit->SetExtraProperties(textField, connectedField, CFxDPIScaling::Scale(HostDisplayNumber(fWidth, width)),
                            CFxDPIScaling::Scale(HostDisplayNumber(fConnectedLeft, connectedLeft)),
                            CFxDPIScaling::Scale(HostDisplayNumber(fConnectedWidth, connectedWidth)));
}

void THostComboDisplaySettings::Show(IZtContext*, TZtCustRollComboEdit* edit) {
  if (!edit) return;
  auto* form = new THostComboDisplayForm(edit);
  try {
    // Under the edit, over it when the screen ends there.
    rtl::TPoint at = edit->ClientToScreen(rtl::TPoint(0, edit->Height() + 4));
    // Leaves the same gap of 4 pixels above the edit as below it. With a top of 900, a form height
    // of 230 and a screen height of 1080, the bottom would be 1130, so the form moves above.
    if (at.Y + form->Height() > vcl::Screen->Height()) at = edit->ClientToScreen(rtl::TPoint(0, -form->Height() - 4));
    form->SetLeft(at.X);
    form->SetTop(at.Y);
    // Apply reads the form's controls, so it has to run before the form is freed.
    if (form->ShowModal() == vcl::mrOk) form->Apply();
  } catch (...) {
    // The form has no owner that would free it, so an exception from showing or applying must free
    // it here before it travels on.
    rtl::FreeObject(form);
    throw;
  }
  rtl::FreeObject(form);
}

}  // namespace zt::host
