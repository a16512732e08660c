// The framework's data controls follow the data protection of their field
// from record to record without anybody asking them: on a record that
// hides the field they show it hidden, are read-only and disabled, and take
// nothing a person clicks or types there; on the next record that shows the
// field they are as the program left them (its own ReadOnly and Enabled).
// Driven on a form of the headless back-end by clicks and keys.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclProtectionTestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtMemo.h"
#include "zt/zcl/uZtRadioGroup.h"

namespace {

using namespace zcltest;

// One kind of data control: how the test makes and binds it, reads what
// it shows and its read-only state, and what a person does with it.
struct TControlKind {
  const char* Name;
  const char16_t* Field;
  std::function<vcl::TWinControl*(vcl::TForm*, vcl::TDataSource*)> Make;
  std::function<String(vcl::TWinControl*)> Shown;
  std::function<bool(vcl::TWinControl*)> ReadOnly;
  std::function<void(vcl::TWinControl*, bool)> SetReadOnly;
  // Clicks the control and types into it (or clicks its first item).
  std::function<void(vcl::TWinControl*)> Use;
  const char16_t* HiddenShows;  // what it shows on a hidden record
  const char16_t* Written;      // the field's text after Use on record 2
  bool Disables = true;         // a hidden field disables it (the memo stays enabled)
  // The program changes what the control shows (and the control marks its
  // link modified where such a change is the control's value).
  std::function<void(vcl::TWinControl*)> Program = nullptr;
};

template <class C>
C* Bound(vcl::TForm* form, vcl::TDataSource* source, const char16_t* field, Integer height = 23) {
  auto* c = rtl::NewObject<C>(form);
  c->SetParent(form);
  c->SetBounds(10, 10, 200, height);
  c->SetDataSource(source);
  c->SetDataField(field);
  return c;
}

void Pump() { vcl::Application->ProcessMessages(); }

void ClickOn(vcl::TWinControl* control) {
  vcl::MouseClick(vcl::WindowCenter(control->Handle()));
  Pump();
}

// Three items standing for the values 0, 1 and 2.
void FillTypes(rtl::TStrings* items, rtl::TStrings* values) {
  for (const char16_t* item : {u"Tuzemská", u"Zahraničná", u"Interná"}) items->Add(item);
  for (const char16_t* value : {u"0", u"1", u"2"}) values->Add(value);
}

const TControlKind kKinds[] = {
    {"edit", u"NAME",
     [](vcl::TForm* f, vcl::TDataSource* s) { return Bound<TZtEdit>(f, s, u"NAME"); },
     [](vcl::TWinControl* c) { return c->Text(); },
     [](vcl::TWinControl* c) { return static_cast<TZtEdit*>(c)->ReadOnly(); },
     [](vcl::TWinControl* c, bool v) { static_cast<TZtEdit*>(c)->SetReadOnly(v); },
     [](vcl::TWinControl* c) {
       ClickOn(c);
       vcl::TypeKey(vcl::VK_END);
       vcl::TypeText(u"x");
       Pump();
     },
     u"*****", u"Name 2x", true, [](vcl::TWinControl* c) { c->SetText(u"Program"); }},
    {"memo", u"NAME",
     [](vcl::TForm* f, vcl::TDataSource* s) { return Bound<TZtMemo>(f, s, u"NAME", 60); },
     [](vcl::TWinControl* c) { return c->Text(); },
     [](vcl::TWinControl* c) { return static_cast<TZtMemo*>(c)->ReadOnly(); },
     [](vcl::TWinControl* c, bool v) { static_cast<TZtMemo*>(c)->SetReadOnly(v); },
     [](vcl::TWinControl* c) {
       ClickOn(c);
       vcl::TypeKey(vcl::VK_END, {vcl::ssCtrl});
       vcl::TypeText(u"x");
       Pump();
     },
     u"*****", u"Name 2x", false, [](vcl::TWinControl* c) { c->SetText(u"Program"); }},
    {"drop-down combo box", u"NAME",
     [](vcl::TForm* f, vcl::TDataSource* s) { return Bound<TZtComboBox>(f, s, u"NAME"); },
     [](vcl::TWinControl* c) { return c->Text(); },
     [](vcl::TWinControl* c) { return static_cast<TZtComboBox*>(c)->ReadOnly(); },
     [](vcl::TWinControl* c, bool v) { static_cast<TZtComboBox*>(c)->SetReadOnly(v); },
     [](vcl::TWinControl* c) {
       ClickOn(c);
       vcl::TypeKey(vcl::VK_END);
       vcl::TypeText(u"x");
       Pump();
     },
     u"*****", u"Name 2x", true, [](vcl::TWinControl* c) { c->SetText(u"Program"); }},
    {"list combo box with values", u"TYP",
     [](vcl::TForm* f, vcl::TDataSource* s) {
       auto* c = rtl::NewObject<TZtComboBox>(f);
       c->SetParent(f);
       c->SetBounds(10, 10, 200, 23);
       c->SetStyle(vcl::csDropDownList);
       rtl::TStringList values;
       FillTypes(c->Items(), &values);
       c->SetValues(&values);
       c->SetDataSource(s);
       c->SetDataField(u"TYP");
       return c;
     },
     [](vcl::TWinControl* c) { return c->Text(); },
     [](vcl::TWinControl* c) { return static_cast<TZtComboBox*>(c)->ReadOnly(); },
     [](vcl::TWinControl* c, bool v) { static_cast<TZtComboBox*>(c)->SetReadOnly(v); },
     [](vcl::TWinControl* c) {
       ClickOn(c);
       if (static_cast<TZtComboBox*>(c)->DroppedDown()) vcl::TypeKey(vcl::VK_ESCAPE);
       // The first item (a letter is no key for an integer field).
       vcl::TypeKey(vcl::VK_HOME);
       Pump();
     },
     u"*****", u"0", true, [](vcl::TWinControl* c) { static_cast<TZtComboBox*>(c)->SetItemIndex(2); }},
    {"check box", u"FLAG",
     [](vcl::TForm* f, vcl::TDataSource* s) { return Bound<TZtCheckBox>(f, s, u"FLAG"); },
     [](vcl::TWinControl* c) {
       const auto state = static_cast<TZtCheckBox*>(c)->State();
       return String(state == vcl::cbGrayed ? u"grayed" : state == vcl::cbChecked ? u"checked" : u"unchecked");
     },
     [](vcl::TWinControl* c) { return static_cast<TZtCheckBox*>(c)->ReadOnly(); },
     [](vcl::TWinControl* c, bool v) { static_cast<TZtCheckBox*>(c)->SetReadOnly(v); },
     [](vcl::TWinControl* c) { ClickOn(c); },
     u"grayed", u"True", true, [](vcl::TWinControl* c) { static_cast<TZtCheckBox*>(c)->SetChecked(false); }},
    {"radio group", u"TYP",
     [](vcl::TForm* f, vcl::TDataSource* s) {
       auto* c = rtl::NewObject<TZtRadioGroup>(f);
       c->SetParent(f);
       c->SetBounds(10, 10, 200, 100);
       rtl::TStringList values;
       FillTypes(c->Items(), &values);
       c->SetValues(&values);
       c->SetDataSource(s);
       c->SetDataField(u"TYP");
       return c;
     },
     [](vcl::TWinControl* c) { return static_cast<TZtRadioGroup*>(c)->Value(); },
     [](vcl::TWinControl* c) { return static_cast<TZtRadioGroup*>(c)->ReadOnly(); },
     [](vcl::TWinControl* c, bool v) { static_cast<TZtRadioGroup*>(c)->SetReadOnly(v); },
     [](vcl::TWinControl* c) { ClickOn(static_cast<TZtRadioGroup*>(c)->Buttons(0)); },
     u"*****", u"0", true, [](vcl::TWinControl* c) { static_cast<TZtRadioGroup*>(c)->SetItemIndex(2); }},
};

class ZclDataProtection : public ::testing::TestWithParam<TControlKind> {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Other = rtl::NewObject<vcl::TEdit>(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 200, 100, 23);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form.reset();
    Source.SetDataSet(nullptr);
  }
  // Leaves the control as a person does: the focus goes elsewhere.
  void Leave() {
    Other->SetFocus();
    Pump();
  }
  vcl::TTestFontScope Font;
  vcl::TDataSource Source;
  TOwned<vcl::TForm> Form;
  vcl::TEdit* Other = nullptr;
};

TEST_P(ZclDataProtection, AHiddenFieldIsLockedOnItsRecordsAndNothingTypedThereReachesIt) {
  const TControlKind& kind = GetParam();
  // The field is hidden on records 1 and 3.
  TRecordProtectingDataSet data(3, {kind.Field}, {1, 3});
  Source.SetDataSet(&data);
  vcl::TWinControl* control = kind.Make(Form.get(), &Source);
  vcl::TField* field = data.FieldByName(kind.Field);
  const String first = field->Text();

  // Bound on a hidden record: locked at once.
  EXPECT_EQ(kind.Shown(control), kind.HiddenShows);
  EXPECT_TRUE(kind.ReadOnly(control));
  EXPECT_EQ(control->Enabled(), !kind.Disables);
  kind.Use(control);
  Leave();
  EXPECT_EQ(field->Text(), first);
  EXPECT_EQ(data.State(), vcl::dsBrowse);

  // The next record shows the field: the control is free again and what
  // the person does reaches the field.
  data.Next();
  EXPECT_FALSE(kind.ReadOnly(control));
  EXPECT_TRUE(control->Enabled());
  kind.Use(control);
  Leave();
  if (data.State() != vcl::dsBrowse) data.Post();
  EXPECT_EQ(field->Text(), kind.Written);

  // Record 3 hides it again, and the edit made there is dropped.
  data.Next();
  EXPECT_EQ(kind.Shown(control), kind.HiddenShows);
  EXPECT_TRUE(kind.ReadOnly(control));
  EXPECT_EQ(control->Enabled(), !kind.Disables);
  const String third = field->Text();
  kind.Use(control);
  Leave();
  EXPECT_EQ(field->Text(), third);
  EXPECT_EQ(data.State(), vcl::dsBrowse);
}

TEST_P(ZclDataProtection, OnARecordThatShowsTheFieldTheControlIsAsTheProgramLeftIt) {
  const TControlKind& kind = GetParam();
  TRecordProtectingDataSet data(2, {kind.Field}, {1});
  Source.SetDataSet(&data);
  vcl::TWinControl* control = kind.Make(Form.get(), &Source);
  data.Next();
  ASSERT_TRUE(control->Enabled());

  // Disabled by the program: back on a shown record it stays disabled.
  control->SetEnabled(false);
  data.Prior();
  data.Next();
  EXPECT_FALSE(control->Enabled());
  EXPECT_FALSE(kind.ReadOnly(control));
  control->SetEnabled(true);
  EXPECT_TRUE(control->Enabled());

  // Read-only by the program: the same.
  kind.SetReadOnly(control, true);
  data.Prior();
  data.Next();
  EXPECT_TRUE(kind.ReadOnly(control));
  kind.SetReadOnly(control, false);
  EXPECT_FALSE(kind.ReadOnly(control));
  EXPECT_TRUE(control->Enabled());

  // Asked editable on a hidden record, it stays locked.
  data.Prior();
  kind.SetReadOnly(control, false);
  control->SetEnabled(true);
  EXPECT_TRUE(kind.ReadOnly(control));
  EXPECT_EQ(control->Enabled(), !kind.Disables);
}

// Posting writes no hidden field, whatever the program made the control
// show meanwhile.
TEST_P(ZclDataProtection, APostNeverWritesAHiddenField) {
  const TControlKind& kind = GetParam();
  TRecordProtectingDataSet data(1, {kind.Field}, {1});
  Source.SetDataSet(&data);
  vcl::TWinControl* control = kind.Make(Form.get(), &Source);
  vcl::TField* field = data.FieldByName(kind.Field);
  const String before = field->Text();
  data.Edit();
  kind.Program(control);
  data.Post();
  EXPECT_EQ(field->Text(), before);
}

// A control that has the focus when a record hides its field and disables
// it hands the focus on to the next control; the memo, which stays
// enabled, keeps it.
TEST_P(ZclDataProtection, TheFocusMovesOnFromAControlARecordDisables) {
  const TControlKind& kind = GetParam();
  TRecordProtectingDataSet data(2, {kind.Field}, {2});
  Source.SetDataSet(&data);
  vcl::TWinControl* control = kind.Make(Form.get(), &Source);
  control->SetFocus();
  Pump();
  ASSERT_EQ(Form->ActiveControl(), control);
  data.Next();
  Pump();
  EXPECT_EQ(control->Enabled(), !kind.Disables);
  EXPECT_EQ(Form->ActiveControl(), kind.Disables ? static_cast<vcl::TWinControl*>(Other) : control);
  EXPECT_TRUE(Other->Focused() || !kind.Disables);
  EXPECT_EQ(data.State(), vcl::dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(Controls, ZclDataProtection, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TControlKind>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
