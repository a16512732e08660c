// The framework combo box's values behind its items, the radio group's
// values behind its buttons, and the check box's optimal width, on a form
// of the headless back-end.
#include "zt/zcl/uZCLComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/db/DbTestSupport.h"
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

// What the component stream keeps of the choice controls: a text or
// caption only when it is the control's own, the chosen item and the check
// state only while unbound (a bound control shows its field), the values
// only when there are any, the check box's state texts only when they
// differ from the default ones ignoring case. What is written reads back.
TEST_F(ZCLChoiceControls, TheStreamKeepsWhatTheStoringRulesSay) {
  Form->SetName(u"Root");
  auto ds = vcltest::MakeNumbered(1);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  const auto combo = [&](bool bound) {
    auto* c = Add<TZtComboBox>();
    c->SetName(u"Ctl");
    Fill(c->Items(), {u"Name 1", u"Iné"});
    c->SetItemIndex(1);
    if (bound) {
      c->SetDataSource(&source);
      c->SetDataField(u"NAME");
    }
    return c;
  };
  const auto check = [&](bool bound) {
    auto* c = Add<TZtCheckBox>();
    c->SetName(u"Ctl");
    c->SetValueChecked(u"Name 1");
    c->SetChecked(true);
    if (bound) {
      c->SetDataSource(&source);
      c->SetDataField(u"NAME");
    }
    return c;
  };
  struct TCase {
    const char* what;
    std::function<void()> make;
    const char16_t* property;
    bool written;
  };
  const TCase cases[] = {
      {"combo: chosen item while unbound", [&] { combo(false); }, u"ItemIndex", true},
      {"combo: nothing chosen, own text",
       [&] {
         TZtComboBox* c = combo(false);
         c->SetText(u"Vlastný");
         ASSERT_EQ(c->ItemIndex(), -1);
       },
       u"ItemIndex", false},
      // Reading the text alone would choose the item of that text.
      {"combo: nothing chosen, the text of an item", [&] { combo(false)->SetItemIndex(-1); }, u"ItemIndex", true},
      {"combo: bound, chosen item", [&] { combo(true); }, u"ItemIndex", false},
      {"combo: own text", [&] { combo(false); }, u"Text", true},
      {"combo: bound text", [&] { combo(true); }, u"Text", false},
      {"combo: no values", [&] { combo(false); }, u"Values.Strings", false},
      {"combo: values", [&] { Fill(combo(false)->Values(), {u"1", u"2"}); }, u"Values.Strings", true},
      {"combo: items", [&] { combo(false); }, u"Items.Strings", true},
      {"check: checked while unbound", [&] { check(false); }, u"Checked", true},
      {"check: state while unbound", [&] { check(false); }, u"State", true},
      {"check: bound and checked", [&] { ASSERT_TRUE(check(true)->Checked()); }, u"Checked", false},
      {"check: bound state", [&] { check(true); }, u"State", false},
      {"check: own checked text", [&] { check(false); }, u"ValueChecked", true},
      {"check: the default text in capitals", [&] { check(false)->SetValueChecked(u"TRUE"); }, u"ValueChecked", false},
      {"check: unchecked text", [&] { check(false)->SetValueUnchecked(u"nie"); }, u"ValueUnchecked", true},
      {"check: caption is the name", [&] { check(false)->SetCaption(u"ctl"); }, u"Caption", false},
      {"check: own caption", [&] { check(false)->SetCaption(u"Súhlas"); }, u"Caption", true},
      {"group: caption is the name",
       [&] {
         auto* g = Add<TZtRadioGroup>();
         g->SetName(u"Ctl");
         g->SetCaption(u"CTL");
       },
       u"Caption", false},
      {"group: chosen item",
       [&] {
         auto* g = Add<TZtRadioGroup>();
         g->SetName(u"Ctl");
         Fill(g->Items(), {u"A", u"B"});
         g->SetItemIndex(1);
       },
       u"ItemIndex", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    while (Form->ComponentCount() > 0) rtl::FreeObject(Form->Components(0));
    c.make();
    rtl::TMemoryStream stream;
    vcl::WriteComponentToStream(&stream, Form.get());
    const std::vector<String> written = filertest::WrittenProperties(stream, u"Ctl");
    EXPECT_EQ(std::find(written.begin(), written.end(), String(c.property)) != written.end(), c.written);
    // Read back into a new form, the control writes the very same stream.
    stream.SetPosition(0);
    vcl::TComponent* read = vcl::ReadComponentFromStream(&stream, nullptr);
    rtl::TMemoryStream again;
    vcl::WriteComponentToStream(&again, read);
    EXPECT_EQ(filertest::StreamBytes(again), filertest::StreamBytes(stream));
    rtl::FreeObject(read);
  }
}

}  // namespace
