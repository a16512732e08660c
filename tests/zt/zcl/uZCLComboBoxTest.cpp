// The framework combo box's values behind its items, the radio group's
// values behind its buttons, and the check box's optimal width, on a form
// of the headless back-end.
#include "zt/zcl/uZCLComboBox.h"

#include <gtest/gtest.h>

#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtRadioGroup.h"

namespace {

using namespace zcltest;

class ZCLChoiceControls : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(10, 10, 400, 300);
  }
  void TearDown() override { Form.reset(); }
  template <class C>
  C* Add() {
    auto* c = new C(Form.get());
    c->SetParent(Form.get());
    c->SetBounds(10, 10, 200, 80);
    return c;
  }
  static void Fill(rtl::TStrings* list, std::initializer_list<const char16_t*> items) {
    list->Clear();
    for (const char16_t* i : items) list->Add(i);
  }
  vcl::TTestFontScope Font;
  TOwned<vcl::TForm> Form;
};

TEST_F(ZCLChoiceControls, ComboBoxShowsAndGivesTheValueBehindTheItem) {
  struct Case {
    vcl::TComboBoxStyle Style;
    const char16_t* Value;
    Integer ItemIndex;  // after SetComboText
    const char16_t* Text;
    const char16_t* ComboText;
  } cases[] = {
      {vcl::csDropDownList, u"1", 1, u"Second", u"1"},
      {vcl::csDropDownList, u"2", 2, u"Third", u"2"},
      {vcl::csDropDownList, u"7", -1, u"", u""},  // not among the values
      {vcl::csDropDownList, u"", -1, u"", u""},
      {vcl::csDropDown, u"1", -1, u"1", u""},  // the edit shows the value itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Value));
    auto* combo = Add<TZtComboBox>();
    combo->SetStyle(c.Style);
    Fill(combo->Items(), {u"First", u"Second", u"Third"});
    rtl::TStringList values;
    Fill(&values, {u"0", u"1", u"2"});
    combo->SetValues(&values);
    EXPECT_TRUE(combo->EnableValues());
    combo->SetComboText(c.Value, false);
    EXPECT_EQ(combo->ItemIndex(), c.ItemIndex);
    EXPECT_EQ(combo->Text(), c.Text);
    EXPECT_EQ(combo->GetComboText(), c.ComboText);
    rtl::FreeObject(combo);
  }
}

TEST_F(ZCLChoiceControls, ComboBoxItemIndexByProgramFiresValueChangedOnly) {
  auto* combo = Add<TZtComboBox>();
  combo->SetStyle(vcl::csDropDownList);
  Fill(combo->Items(), {u"a", u"b"});
  struct TCount {
    int Changes = 0, Values = 0;
    void Change(rtl::TObject*) { ++Changes; }
    void Value(rtl::TObject*) { ++Values; }
  } count;
  combo->OnChange = rtl::MethodOf<&TCount::Change>(&count);
  combo->OnValueChanged = rtl::MethodOf<&TCount::Value>(&count);
  combo->SetItemIndex(1);
  EXPECT_EQ(count.Values, 1);
  EXPECT_EQ(count.Changes, 0);
  // Read-only: disabled, no tab stop, the read-only colour.
  combo->SetReadOnly(true);
  EXPECT_TRUE(combo->ReadOnly());
  EXPECT_FALSE(combo->Enabled());
  EXPECT_FALSE(combo->TabStop());
  EXPECT_EQ(combo->Color(), vcl::cl3DLight);
}

TEST_F(ZCLChoiceControls, RadioGroupValuesFallBackToTheItemText) {
  auto* group = Add<TZtRadioGroup>();
  Fill(group->Items(), {u"A", u"B", u"C"});
  rtl::TStringList values;
  Fill(&values, {u"x", u"", u"z"});
  group->SetValues(&values);
  struct TCount {
    int Changes = 0;
    void Change(rtl::TObject*) { ++Changes; }
  } count;
  group->OnChange = rtl::MethodOf<&TCount::Change>(&count);
  const struct {
    const char16_t* Value;
    Integer ItemIndex;
  } cases[] = {{u"B", 1}, {u"x", 0}, {u"z", 2}, {u"y", -1}};
  for (const auto& c : cases) {
    group->SetValue(c.Value);
    EXPECT_EQ(group->ItemIndex(), c.ItemIndex) << rtl::StringToUtf8(c.Value);
  }
  EXPECT_EQ(count.Changes, 4);
  group->SetValue(u"y");  // the same value again: no change
  EXPECT_EQ(count.Changes, 4);
  group->SetValue(u"z");
  group->SetItemEnabled(2, false);  // disabling the chosen item clears the choice
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_FALSE(group->GetItemEnabled(2));
}

TEST_F(ZCLChoiceControls, CheckBoxOptimalWidthIsTheCaptionAndTheBox) {
  auto* box = Add<TZtCheckBox>();
  box->SetCaption(u"Preberať dátum účtovania");
  vcl::TControlCanvas canvas;
  canvas.SetControl(box);
  canvas.SetFont(box->Font());
  EXPECT_EQ(box->GetOptimalWidth(), canvas.TextWidth(box->Caption()) + 18);
  EXPECT_TRUE(box->Transparent());
  EXPECT_EQ(box->ValueChecked(), u"True");
  EXPECT_EQ(box->ValueUnchecked(), u"False");
}

}  // namespace
