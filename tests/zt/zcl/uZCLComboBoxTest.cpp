// The framework combo box's values behind its items, the radio group's
// values behind its buttons, and the check box's optimal width, on a form
// of the headless back-end; the choice controls bound to fields and used
// through their keys, clicks and clipboard messages as a person uses them.
#include "zt/zcl/uZCLComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclProtectionTestSupport.h"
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
      {vcl::csDropDownList, u"7", -1, u"7", u""},  // not among the values: shown as it stands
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

// The choice controls on a shown form, used through keys and clicks.
class ZCLChoiceControlsInUse : public ZCLChoiceControls, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    ZCLChoiceControls::SetUp();
    Other = Add<vcl::TEdit>();
    Other->SetBounds(10, 200, 100, 23);
    Form->Show();
    Pump();
  }
  template <class C>
  C* Bind(C* control, vcl::TDataSet* data, const char16_t* field) {
    Source.SetDataSet(data);
    control->SetDataSource(&Source);
    control->SetDataField(field);
    return control;
  }
  void Click(vcl::TWinControl* control) {
    vcl::MouseClick(vcl::WindowCenter(control->Handle()));
    Pump();
  }
  void Leave() {
    Other->SetFocus();
    Pump();
  }
  vcl::TDataSource Source;
  vcl::TEdit* Other = nullptr;
};

// Sorting keeps each item with its value: the item chosen is the value
// written.
TEST_F(ZCLChoiceControlsInUse, SortedItemsKeepTheirValues) {
  TRecordProtectingDataSet data(1, {}, {});
  auto* combo = Add<TZtComboBox>();
  combo->SetBounds(10, 10, 200, 23);
  combo->SetStyle(vcl::csDropDownList);
  Fill(combo->Items(), {u"Zahraničná", u"Interná", u"Tuzemská"});
  rtl::TStringList values;
  Fill(&values, {u"1", u"2", u"0"});
  combo->SetValues(&values);
  Bind(combo, &data, u"TYP");
  combo->SortItems();
  EXPECT_EQ(combo->Items()->Text(), u"Interná\r\nTuzemská\r\nZahraničná\r\n");
  EXPECT_EQ(combo->ItemValue(0) + combo->ItemValue(1) + combo->ItemValue(2), u"201");
  EXPECT_EQ(combo->Values()->Text(), u"1\r\n2\r\n0\r\n") << "the values keep the program's order";
  EXPECT_EQ(combo->Text(), u"Zahraničná");  // TYP 1 still shows its item

  combo->SetFocus();
  Key(vcl::VK_UP);
  EXPECT_EQ(combo->Text(), u"Tuzemská");
  EXPECT_EQ(data.FieldByName(u"TYP")->AsString(), u"0");
  Key(vcl::VK_UP);
  EXPECT_EQ(combo->Text(), u"Interná");
  EXPECT_EQ(data.FieldByName(u"TYP")->AsString(), u"2");
}

// Sorted keeps each value with its item, whether the box is sorted after
// it was filled or filled (items and values in turn) while sorted: the
// item chosen with the keys is the value written, the chosen item stays
// chosen, and the stream gives the same pairs back.
TEST_F(ZCLChoiceControlsInUse, ASortedBoxKeepsEachValueWithItsItem) {
  const char16_t* const items[] = {u"Zahraničná", u"Interná", u"Tuzemská"};
  const char16_t* const values[] = {u"1", u"2", u"0"};
  for (const bool sortedFirst : {false, true}) {
    SCOPED_TRACE(sortedFirst ? "filled while sorted" : "sorted after filling");
    TRecordProtectingDataSet data(1, {}, {});  // TYP 1
    auto* combo = Add<TZtComboBox>();
    combo->SetName(u"Typ");
    combo->SetBounds(10, 10, 200, 23);
    combo->SetStyle(vcl::csDropDownList);
    if (sortedFirst) combo->SetSorted(true);
    for (size_t i = 0; i < 3; ++i) {
      combo->Items()->Add(items[i]);
      combo->Values()->Add(values[i]);
    }
    Bind(combo, &data, u"TYP");
    if (!sortedFirst) combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->Text(), u"Interná\r\nTuzemská\r\nZahraničná\r\n");
    EXPECT_EQ(combo->ItemValue(0) + combo->ItemValue(1) + combo->ItemValue(2), u"201");
    EXPECT_EQ(combo->Text(), u"Zahraničná") << "TYP 1 shows its own item";
    combo->SetFocus();
    Key(vcl::VK_HOME);
    EXPECT_EQ(combo->Text(), u"Interná");
    EXPECT_EQ(data.FieldByName(u"TYP")->AsString(), u"2");
    Key(vcl::VK_DOWN);
    EXPECT_EQ(combo->Text(), u"Tuzemská");
    EXPECT_EQ(data.FieldByName(u"TYP")->AsString(), u"0");
    data.Post();
    // Read back from the stream: the same pairs.
    combo->SetDataSource(nullptr);
    Other->SetName(u"Other");
    Form->SetName(u"Root");
    TOwned<vcl::TForm> copy = StreamedCopy(Form.get());
    auto* read = dynamic_cast<TZtComboBox*>(copy->FindComponent(u"Typ"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Sorted());
    EXPECT_EQ(read->Items()->Text(), combo->Items()->Text());
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(read->ItemValue(i), combo->ItemValue(i));
    Form->SetName(u"");
    rtl::FreeObject(combo);
  }
}

// The value always follows its item: a sorted box with values, given its
// items and values in every order (whole, one by one, in turn, inserted,
// deleted, given again after sorting, renamed, exchanged, streamed, read
// from a form in an odd order), stores the code of the item a person
// chooses with the keys, and shows a field's code as that code's item.
TEST_F(ZCLChoiceControlsInUse, ASortedBoxStoresTheCodeOfTheItemChosenOnEveryRoad) {
  const std::vector<const char16_t*> items = {u"Zahraničná", u"Interná", u"Tuzemská"};
  const std::vector<const char16_t*> values = {u"1", u"2", u"0"};
  auto list = [](const std::vector<const char16_t*>& lines) {
    auto l = std::make_unique<rtl::TStringList>();
    for (const char16_t* line : lines) l->Add(line);
    return l;
  };
  auto addAll = [](rtl::TStrings* to, const std::vector<const char16_t*>& lines) {
    for (const char16_t* line : lines) to->Add(line);
  };
  // Items and values whole, sorted at the end: the start of several roads.
  auto filled = [&](TZtComboBox* c) {
    c->SetItems(list(items).get());
    c->SetValues(list(values).get());
    c->SetSorted(true);
  };
  std::vector<TOwned<vcl::TForm>> readForms;
  // Reads the form text `text` (the combo box named "Typ") into a new form
  // that is shown; the box read.
  auto fromText = [&](const String& text) -> TZtComboBox* {
    readForms.emplace_back(dynamic_cast<vcl::TForm*>(vcl::ComponentFromText(text, nullptr)));
    vcl::TForm* read = readForms.back().get();
    EXPECT_NE(read, nullptr);
    if (!read) return nullptr;
    read->SetBounds(10, 10, 400, 300);
    read->Show();
    Pump();
    return dynamic_cast<TZtComboBox*>(read->FindComponent(u"Typ"));
  };
  auto quoted = [](const std::vector<const char16_t*>& lines) {
    String out;
    for (const char16_t* line : lines) {
      out += u"      '";
      for (const char16_t* p = line; *p; ++p)
        out += *p < 128 ? String(1, *p) : u"'#" + rtl::IntToStr(Integer(*p)) + u"'";
      out += u"'\n";
    }
    return out;
  };
  struct TRoad {
    const char* what;
    std::function<TZtComboBox*(TZtComboBox*)> build;  // gets a new box; the box to use
    std::vector<const char16_t*> shown;               // the items shown, in order
  };
  const std::vector<const char16_t*> three = {u"Interná", u"Tuzemská", u"Zahraničná"};
  const std::vector<const char16_t*> four = {u"Interná", u"Ostatná", u"Tuzemská", u"Zahraničná"};
  const TRoad roads[] = {
      {"sorted, items, values", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetItems(list(items).get());
         c->SetValues(list(values).get());
         return c;
       }, three},
      {"items, sorted, values", [&](TZtComboBox* c) {
         c->Items()->Assign(list(items).get());
         c->SetSorted(true);
         c->Values()->Assign(list(values).get());
         return c;
       }, three},
      {"items, values, sorted", [&](TZtComboBox* c) { filled(c); return c; }, three},
      {"sorted, values, items", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetValues(list(values).get());
         c->Items()->Assign(list(items).get());
         return c;
       }, three},
      {"values, items, sorted", [&](TZtComboBox* c) {
         c->SetValues(list(values).get());
         c->SetItems(list(items).get());
         c->SetSorted(true);
         return c;
       }, three},
      {"sorted, items one by one, then values one by one", [&](TZtComboBox* c) {
         c->SetSorted(true);
         addAll(c->Items(), items);
         addAll(c->Values(), values);
         return c;
       }, three},
      {"sorted, values one by one, then items one by one", [&](TZtComboBox* c) {
         c->SetSorted(true);
         addAll(c->Values(), values);
         addAll(c->Items(), items);
         return c;
       }, three},
      {"sorted, an item and its value in turn", [&](TZtComboBox* c) {
         c->SetSorted(true);
         for (size_t i = 0; i < items.size(); ++i) {
           c->Items()->Add(items[i]);
           c->Values()->Add(values[i]);
         }
         return c;
       }, three},
      {"values cleared and given again after sorting", [&](TZtComboBox* c) {
         filled(c);
         c->Values()->Clear();
         addAll(c->Values(), values);
         return c;
       }, three},
      {"items cleared and given again after sorting", [&](TZtComboBox* c) {
         filled(c);
         c->Items()->Clear();
         addAll(c->Items(), items);
         return c;
       }, three},
      {"both given again after sorting, values first", [&](TZtComboBox* c) {
         filled(c);
         c->SetValues(list(values).get());
         c->SetItems(list(items).get());
         return c;
       }, three},
      {"an item added later, then its value", [&](TZtComboBox* c) {
         filled(c);
         c->Items()->Add(u"Ostatná");
         c->Values()->Add(u"3");
         return c;
       }, four},
      {"a value added later, then its item", [&](TZtComboBox* c) {
         filled(c);
         c->Values()->Add(u"3");
         c->Items()->Add(u"Ostatná");
         return c;
       }, four},
      {"an item and its value inserted in front", [&](TZtComboBox* c) {
         filled(c);
         c->Items()->Insert(0, u"Ostatná");
         c->Values()->Insert(0, u"3");
         return c;
       }, four},
      {"a value and its item inserted in the middle", [&](TZtComboBox* c) {
         filled(c);
         c->Values()->Insert(1, u"3");
         c->Items()->Insert(1, u"Ostatná");
         return c;
       }, four},
      {"a pair deleted, the item first", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetItems(list({u"Zahraničná", u"Ostatná", u"Interná", u"Tuzemská"}).get());
         c->SetValues(list({u"1", u"3", u"2", u"0"}).get());
         c->Items()->Delete(c->Items()->IndexOf(u"Ostatná"));
         c->Values()->Delete(c->Values()->IndexOf(u"3"));
         return c;
       }, three},
      {"a pair deleted, the value first", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetItems(list({u"Zahraničná", u"Ostatná", u"Interná", u"Tuzemská"}).get());
         c->SetValues(list({u"1", u"3", u"2", u"0"}).get());
         c->Values()->Delete(c->Values()->IndexOf(u"3"));
         c->Items()->Delete(c->Items()->IndexOf(u"Ostatná"));
         return c;
       }, three},
      {"an item deleted alone: the others keep theirs", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetItems(list({u"Ostatná", u"Zahraničná", u"Interná", u"Tuzemská"}).get());
         c->SetValues(list({u"3", u"1", u"2", u"0"}).get());
         c->Items()->Delete(c->Items()->IndexOf(u"Ostatná"));
         return c;
       }, three},
      {"an item renamed", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetItems(list({u"Zahraničná", u"Interná", u"Domáca"}).get());
         c->SetValues(list(values).get());
         c->Items()->Put(c->Items()->IndexOf(u"Domáca"), u"Tuzemská");
         return c;
       }, three},
      {"items exchanged by the program", [&](TZtComboBox* c) {
         filled(c);
         c->Items()->Exchange(0, 2);
         return c;
       }, three},
      {"unsorted, the item list sorted by the program", [&](TZtComboBox* c) {
         c->SetItems(list(items).get());
         c->SetValues(list(values).get());
         dynamic_cast<rtl::TStringList*>(c->Items())->Sort();
         return c;
       }, three},
      {"Sorted switched off and on", [&](TZtComboBox* c) {
         filled(c);
         c->SetSorted(false);
         c->SetSorted(true);
         return c;
       }, three},
      {"streamed from a form", [&](TZtComboBox* c) {
         c->SetSorted(true);
         c->SetItems(list(items).get());
         c->SetValues(list(values).get());
         c->Items()->Add(u"Ostatná");
         c->Values()->Add(u"3");
         Form->SetName(u"Root");
         Other->SetName(u"Other");
         const String text = vcl::ComponentToText(Form.get());
         Form->SetName(u"");
         return fromText(text);
       }, four},
      {"read from a form with the values before the items and Sorted last", [&](TZtComboBox*) {
         return fromText(u"object Root: TForm\n  Left = 10\n  Top = 10\n  Width = 400\n  Height = 300\n"
                         u"  object Typ: TZtComboBox\n    Left = 10\n    Top = 10\n    Width = 200\n    Height = 23\n"
                         u"    Values.Strings = (\n" + quoted(values) + u"      )\n    Style = csDropDownList\n"
                         u"    Items.Strings = (\n" + quoted(items) + u"      )\n    Sorted = True\n  end\n"
                         u"  object Other: TEdit\n    Left = 10\n    Top = 200\n    Width = 100\n    Height = 23\n  end\n"
                         u"end\n");
       }, three},
  };
  auto codeOf = [](const String& item) -> String {
    if (item == u"Zahraničná") return u"1";
    if (item == u"Interná") return u"2";
    if (item == u"Tuzemská") return u"0";
    if (item == u"Ostatná") return u"3";
    return u"?";
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.what);
    TRecordProtectingDataSet data(1, {}, {});  // TYP 1
    auto* made = Add<TZtComboBox>();
    made->SetName(u"Typ");
    made->SetBounds(10, 10, 200, 23);
    made->SetStyle(vcl::csDropDownList);
    TZtComboBox* combo = road.build(made);
    ASSERT_NE(combo, nullptr);
    String shown;
    for (const char16_t* item : road.shown) shown += String(item) + u"\r\n";
    EXPECT_EQ(combo->Items()->Text(), shown);
    Bind(combo, &data, u"TYP");
    EXPECT_EQ(combo->Text(), u"Zahraničná") << "TYP 1 shows its own item";
    combo->SetFocus();
    Pump();
    Key(vcl::VK_HOME);
    for (size_t i = 0; i < road.shown.size(); ++i) {
      if (i > 0) Key(vcl::VK_DOWN);
      EXPECT_EQ(combo->Text(), road.shown[i]);
      EXPECT_EQ(data.FieldByName(u"TYP")->AsString(), codeOf(combo->Text())) << rtl::StringToUtf8(combo->Text());
    }
    // A person types the first letter of the item.
    Type(u"t");
    EXPECT_EQ(combo->Text(), u"Tuzemská");
    EXPECT_EQ(data.FieldByName(u"TYP")->AsString(), u"0");
    data.Post();
    data.Edit();
    data.FieldByName(u"TYP")->SetAsInteger(2);
    EXPECT_EQ(combo->Text(), u"Interná");
    data.Cancel();
    combo->SetDataSource(nullptr);
    Source.SetDataSet(nullptr);
    Other->SetFocus();
    rtl::FreeObject(made);
    readForms.clear();
    Pump();
  }
}

// A drop-down box with values writes the value of the item its text names
// (or a value typed as it stands); an empty text clears the field; a text
// that names no item is refused when the box is left, the focus staying
// and the field keeping its value, and Esc shows the field's value again.
TEST_F(ZCLChoiceControlsInUse, ADropDownBoxWithValuesRefusesTextThatIsNoItem) {
  TRecordProtectingDataSet data(1, {}, {});  // TYP 1
  auto* combo = Add<TZtComboBox>();
  combo->SetBounds(10, 10, 200, 23);
  rtl::TStringList values;
  Fill(combo->Items(), {u"Tuzemská", u"Zahraničná", u"Interná"});
  Fill(&values, {u"0", u"1", u"2"});
  combo->SetValues(&values);
  Bind(combo, &data, u"TYP");
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  vcl::TField* typ = data.FieldByName(u"TYP");
  EXPECT_EQ(combo->Text(), u"1");

  combo->SetFocus();
  Pump();
  Key(vcl::VK_END);
  Type(u"2");
  EXPECT_EQ(combo->Text(), u"12");
  Key(vcl::VK_TAB);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], rtl::Format(SZCLComboBoxNotAnItem, {String(u"12")}));
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(typ->AsString(), u"1");
  Key(vcl::VK_ESCAPE);
  EXPECT_EQ(combo->Text(), u"1");

  const struct {
    const char* Name;
    std::function<void()> Use;
    const char16_t* Written;  // nullptr: the field is null
  } uses[] = {
      {"an item's text typed", [&] { Type(u"interná"); }, u"2"},
      {"a value typed", [&] { Type(u"0"); }, u"0"},
      {"the text deleted", [&] { Key(vcl::VK_DELETE); }, nullptr},
      {"an item chosen", [&] { Key(vcl::VK_DOWN); }, u"0"},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.Name);
    combo->SetFocus();
    Pump();
    combo->SelectAll();
    use.Use();
    Leave();
    EXPECT_EQ(errors.size(), 1u);
    if (use.Written) {
      EXPECT_EQ(typ->AsString(), use.Written);
    }
    else EXPECT_TRUE(typ->IsNull());
    data.Post();
  }
  vcl::Application->OnException = nullptr;
}

// Read-only (the program's or data protection's) shows the box in
// cl3DLight and out of the tab order, over the program's own colour and
// tab stop, which come back when it ends and are what the stream keeps.
TEST_F(ZCLChoiceControlsInUse, ReadOnlyKeepsTheProgramsColourAndTabStop) {
  // The name is hidden on record 1.
  TRecordProtectingDataSet data(2, {u"NAME"}, {1});
  auto* combo = Add<TZtComboBox>();
  combo->SetName(u"Box");
  combo->SetBounds(10, 10, 200, 23);
  combo->SetColor(vcl::clYellow);
  combo->SetTabStop(false);
  const auto expect = [&](bool readOnly, vcl::TColor color, bool tabStop) {
    EXPECT_EQ(combo->ReadOnly(), readOnly);
    EXPECT_EQ(combo->Color(), color);
    EXPECT_EQ(combo->TabStop(), tabStop);
    EXPECT_EQ(combo->Enabled(), !readOnly);
  };
  combo->SetReadOnly(true);
  expect(true, vcl::cl3DLight, false);
  combo->SetReadOnly(false);
  expect(false, vcl::clYellow, false);

  // A colour and tab stop set while read-only wait for its end.
  combo->SetReadOnly(true);
  combo->SetColor(vcl::clAqua);
  combo->SetTabStop(true);
  expect(true, vcl::cl3DLight, false);
  // The stream keeps the program's values.
  Other->SetName(u"Other");
  Form->SetName(u"Root");
  {
    TOwned<vcl::TForm> copy = StreamedCopy(Form.get());
    auto* read = dynamic_cast<TZtComboBox*>(copy->FindComponent(u"Box"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->RequestedColor(), vcl::clAqua);
    EXPECT_TRUE(read->RequestedTabStop());
    EXPECT_EQ(read->Color(), vcl::cl3DLight);
    read->SetReadOnly(false);
    EXPECT_EQ(read->Color(), vcl::clAqua);
    EXPECT_TRUE(read->TabStop());
  }
  Form->SetName(u"");
  combo->SetReadOnly(false);
  expect(false, vcl::clAqua, true);

  // Data protection: locked on record 1, the program's look on record 2.
  Bind(combo, &data, u"NAME");
  expect(true, vcl::cl3DLight, false);
  data.Next();
  expect(false, vcl::clAqua, true);
  data.Prior();
  expect(true, vcl::cl3DLight, false);
}

// Typing into a combo box: the platform's completion, or with
// CorrectCaseByList the list entry's own letter case; Backspace takes
// whole characters; Esc gives the bound field's value back.
TEST_F(ZCLChoiceControlsInUse, TypedTextCompletesFromTheList) {
  struct TCase {
    const char* Name;
    vcl::TComboBoxStyle Style;
    bool CorrectCase;
    std::vector<const char16_t*> Typed;  // texts typed, with Backspace between them
    const char16_t* Text;
    Integer SelStart, SelLength, ItemIndex;
  };
  const TCase cases[] = {
      {"completion keeps the typed case", vcl::csDropDown, false, {u"tuz"}, u"tuzemská", 3, 5, 0},
      {"the list's case", vcl::csDropDown, true, {u"tuz"}, u"Tuzemská", 3, 5, 0},
      {"the list's case, in the middle of a word", vcl::csDropDown, true, {u"zahr"}, u"Zahraničná", 4, 6, 1},
      {"nothing in the list", vcl::csDropDown, true, {u"qx"}, u"qx", 2, 0, -1},
      {"Backspace takes the selection", vcl::csDropDown, true, {u"tuz", u""}, u"Tuz", 3, 0, -1},
      {"Backspace takes a whole character", vcl::csDropDown, true, {u"x😀", u""}, u"x", 1, 0, -1},
      // The two share the first half of their surrogate pairs.
      {"a character beyond the basic plane", vcl::csDropDownList, true, {u"😃"}, u"😃 Úsmev", 0, 0, 2},
      {"Backspace takes it whole from the search", vcl::csDropDownList, true, {u"😃", u"😀"}, u"😀 Smajlík", 0, 0, 3},
      {"list style, the search goes on", vcl::csDropDownList, true, {u"in"}, u"Interná", 0, 0, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* combo = Add<TZtComboBox>();
    combo->SetBounds(10, 10, 200, 23);
    combo->SetStyle(c.Style);
    combo->SetCorrectCaseByList(c.CorrectCase);
    Fill(combo->Items(), {u"Tuzemská", u"Zahraničná", u"😃 Úsmev", u"😀 Smajlík", u"Interná"});
    combo->SetFocus();
    Pump();
    for (size_t i = 0; i < c.Typed.size(); ++i) {
      if (i > 0) Key(vcl::VK_BACK);
      Type(c.Typed[i]);
    }
    EXPECT_EQ(combo->Text(), c.Text) << rtl::StringToUtf8(combo->Text());
    if (c.Style == vcl::csDropDown) {
      EXPECT_EQ(combo->SelStart(), c.SelStart);
      EXPECT_EQ(combo->SelLength(), c.SelLength);
    }
    EXPECT_EQ(combo->ItemIndex(), c.ItemIndex);
    rtl::FreeObject(combo);
  }
}

// Backspace after a character beyond the basic plane takes it whole: the
// field never gets half of it.

// Typing completes an item only when the item fits what the box may hold
// (the bound field's size, MaxLength): a longer item would be shown but
// stored cut. With either case correction, the typed text stays as typed,
// and leaving stores it.
TEST_F(ZCLChoiceControlsInUse, TypingCompletesNoItemLongerThanTheFieldHolds) {
  for (const bool correctCase : {false, true}) {
    for (const bool bound : {true, false}) {
      SCOPED_TRACE(std::string(correctCase ? "the list's case" : "the typed case") + (bound ? ", bound" : ", MaxLength"));
      TRecordProtectingDataSet data(1, {}, {});  // NAME of 30
      auto* combo = Add<TZtComboBox>();
      combo->SetBounds(10, 10, 200, 23);
      combo->SetCorrectCaseByList(correctCase);
      Fill(combo->Items(), {u"Bratislava - mestská časť Petržalka, Námestie", u"Brezno"});
      if (bound)
        Bind(combo, &data, u"NAME");
      else
        combo->SetMaxLength(30);
      combo->SetFocus();
      Pump();
      combo->SelectAll();
      Type(u"Bra");
      EXPECT_EQ(combo->Text(), u"Bra");
      Type(u"t");
      EXPECT_EQ(combo->Text(), u"Brat");
      Key(vcl::VK_BACK);
      Key(vcl::VK_BACK);
      Key(vcl::VK_BACK);
      Type(u"e");
      EXPECT_EQ(combo->Text().substr(0, 2), u"Be") << "a miss";
      Key(vcl::VK_BACK);
      Type(u"re");
      EXPECT_EQ(combo->Text(), u"Brezno") << "an item that fits is completed";
      Key(vcl::VK_BACK);  // the completed part
      Key(vcl::VK_BACK);
      Type(u"a");
      EXPECT_EQ(combo->Text(), u"Bra");
      Leave();
      if (bound) {
        EXPECT_EQ(data.FieldByName(u"NAME")->AsString(), u"Bra");
      }
      rtl::FreeObject(combo);
      Source.SetDataSet(nullptr);
    }
  }
}
TEST_F(ZCLChoiceControlsInUse, ABoundBoxWritesWholeCharacters) {
  auto data = vcltest::MakeNumbered(1);
  auto* combo = Add<TZtComboBox>();
  combo->SetBounds(10, 10, 200, 23);
  combo->SetCorrectCaseByList(true);
  Fill(combo->Items(), {u"Tuzemská"});
  Bind(combo, data.get(), u"NAME");
  combo->SetFocus();
  Pump();
  Key(vcl::VK_END);
  Type(u"x😀");
  Key(vcl::VK_BACK);
  Leave();
  EXPECT_EQ(data->FieldByName(u"NAME")->AsString(), u"Name 1x");
}

// A combo box whose paste hook fails, with the framework's exception or a
// standard one.
// An item longer than the bound field holds is refused on every road of
// choosing (a key on the closed box, the dropped list by keys or by a
// click, a letter of a list style): the field, the shown text and the
// chosen item stay, and an error names the item. Stored, it was cut
// ("Banská Bystrica a okolie" became "Banská Bys"), and a list style then
// showed nothing. An item that fits is still taken.
TEST_F(ZCLChoiceControlsInUse, AnItemTheFieldCannotHoldWholeIsRefusedOnEveryRoad) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  const String longItem = u"Banská Bystrica a okolie";
  struct TRoad {
    const char* What;
    std::function<void(TZtComboBox*)> Choose;  // the long item, the one after the field's value
    bool ListStyleOnly;
  };
  const TRoad roads[] = {
      {"Down on the closed box", [&](TZtComboBox*) { Key(vcl::VK_DOWN); }, false},
      {"Alt+Down, Down, Enter", [&](TZtComboBox*) {
         Key(vcl::VK_DOWN, {vcl::ssAlt});
         Key(vcl::VK_DOWN);
         Key(vcl::VK_RETURN);
       }, false},
      {"F4, a click on the item", [&](TZtComboBox* combo) {
         Key(vcl::VK_F4);
         ASSERT_TRUE(combo->DroppedDown());
         const vcl::TRect r = combo->List()->ItemRect(2);
         vcl::MouseClick(combo->List()->ClientToScreen(vcl::TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
         Pump();
       }, false},
      {"its first letter", [&](TZtComboBox*) { Type(u"b"); }, true},
  };
  for (const vcl::TComboBoxStyle style : {vcl::csDropDown, vcl::csDropDownList}) {
    for (const TRoad& road : roads) {
      if (road.ListStyleOnly && style != vcl::csDropDownList) continue;
      SCOPED_TRACE(std::string(style == vcl::csDropDown ? "drop-down: " : "list: ") + road.What);
      errors.clear();
      vcltest::TRefDataSet data;
      data.FieldDefs()->Add(u"CITY", vcl::ftWideString, 10);
      data.Open();
      data.AppendRecord({rtl::Variant(u"Nitra")});
      data.First();
      auto* combo = Add<TZtComboBox>();
      combo->SetBounds(10, 10, 200, 23);
      combo->SetStyle(style);
      Fill(combo->Items(), {u"Bratislava", u"Nitra", longItem.c_str()});
      Bind(combo, &data, u"CITY");
      combo->SetFocus();
      Pump();
      ASSERT_EQ(combo->ItemIndex(), 1);
      road.Choose(combo);
      Pump();
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(longItem), String::npos) << rtl::StringToUtf8(errors[0]);
      EXPECT_EQ(combo->Text(), u"Nitra");
      EXPECT_EQ(combo->ItemIndex(), 1);
      EXPECT_FALSE(combo->DroppedDown());
      Leave();
      EXPECT_EQ(data.FieldByName(u"CITY")->AsString(), u"Nitra");
      EXPECT_EQ(combo->Text(), u"Nitra");
      // An item that fits is taken.
      combo->SetFocus();
      Pump();
      Key(vcl::VK_UP);
      Leave();
      EXPECT_EQ(data.FieldByName(u"CITY")->AsString(), u"Bratislava");
      EXPECT_EQ(combo->Text(), u"Bratislava");
      EXPECT_EQ(errors.size(), 1u);
      rtl::FreeObject(combo);
      Source.SetDataSet(nullptr);
    }
  }
  vcl::Application->OnException = nullptr;
}

// A drop-down box with values shows the field's value whenever what it
// shows stands for another: a record whose value is null shows nothing
// (not the last record's "1"), so does a new record, which posted untouched
// keeps its null; a text typed and taken back with Esc gives way to the
// field's value, also over a null field, and leaving stores nothing.
TEST_F(ZCLChoiceControlsInUse, ADropDownBoxWithValuesShowsWhatTheRecordHolds) {
  vcltest::TRefDataSet data;
  data.FieldDefs()->Add(u"KIND", vcl::ftWideString, 5);
  data.Open();
  data.AppendRecord({rtl::Variant(u"1")});
  data.AppendRecord({rtl::Variant()});
  data.First();
  auto* combo = Add<TZtComboBox>();
  combo->SetBounds(10, 10, 200, 23);
  Fill(combo->Items(), {u"Tuzemská", u"Zahraničná"});
  Fill(combo->Values(), {u"1", u"2"});
  Bind(combo, &data, u"KIND");
  EXPECT_EQ(combo->Text(), u"1") << "a value with no item selected";
  data.Next();
  EXPECT_TRUE(data.FieldByName(u"KIND")->IsNull());
  EXPECT_EQ(combo->Text(), u"") << "the null record";
  data.First();
  EXPECT_EQ(combo->Text(), u"1");
  data.Append();
  EXPECT_EQ(combo->Text(), u"") << "a new record";
  data.Post();
  EXPECT_TRUE(data.FieldByName(u"KIND")->IsNull()) << "posted untouched";
  for (const bool null : {false, true}) {
    SCOPED_TRACE(null ? "over a null field" : "over 1");
    if (null) data.Last();
    else data.First();
    const String shown = null ? String() : String(u"1");
    ASSERT_EQ(combo->Text(), shown);
    Click(combo);
    combo->SelectAll();
    Type(u"xyz");
    EXPECT_EQ(combo->Text(), u"xyz");
    Key(vcl::VK_ESCAPE);
    EXPECT_EQ(combo->Text(), shown);
    Key(vcl::VK_TAB);
    EXPECT_FALSE(combo->Focused());
    EXPECT_EQ(combo->Text(), shown);
    if (data.State() != vcl::dsBrowse) data.Post();
    EXPECT_EQ(data.FieldByName(u"KIND")->IsNull(), null);
    EXPECT_EQ(combo->Text(), shown);
  }
  // A choice from the list shows its item and stores its value.
  data.First();
  Click(combo);
  Key(vcl::VK_DOWN);
  EXPECT_EQ(combo->Text(), u"Tuzemská");
  Leave();
  EXPECT_EQ(data.FieldByName(u"KIND")->AsString(), u"1");
  EXPECT_EQ(combo->Text(), u"Tuzemská");
}

// Typing an item's whole text in other letters chooses the item, and the
// box shows and stores it as the list holds it ("czk" typed with the item
// CZK stored "czk" while CZK was chosen); a completion ignores the case of
// every letter ("ži" completes Žilina, "ľ" chooses Ľubochňa in a list
// style), not only of ASCII. Typed on past an item, or taken back, the
// letters stay as typed and no item is chosen.
TEST_F(ZCLChoiceControlsInUse, AnItemTypedInOtherLettersIsChosenAsListed) {
  struct TCase {
    const char* Name;
    vcl::TComboBoxStyle Style;
    std::vector<const char16_t*> Items, Values;
    std::vector<const char16_t*> Typed;  // texts typed, with Backspace between them
    const char16_t* Shown;
    const char16_t* Stored;
  };
  const std::vector<const char16_t*> money{u"EUR", u"USD", u"CZK"}, towns{u"Zvolen", u"Žilina", u"Ľubochňa"};
  const TCase cases[] = {
      {"the whole item in small letters", vcl::csDropDown, money, {}, {u"czk"}, u"CZK", u"CZK"},
      {"the whole item, mixed letters", vcl::csDropDown, money, {}, {u"eUr"}, u"EUR", u"EUR"},
      {"the whole item, with values", vcl::csDropDown, money, {u"978", u"840", u"203"}, {u"eur"}, u"EUR", u"978"},
      {"a Slovak capital completed", vcl::csDropDown, towns, {}, {u"ži"}, u"Žilina", u"Žilina"},
      {"a Slovak item typed whole in small letters", vcl::csDropDown, towns, {}, {u"ľubochňa"}, u"Ľubochňa",
       u"Ľubochňa"},
      {"a Slovak capital in a list style", vcl::csDropDownList, towns, {}, {u"ľ"}, u"Ľubochňa", u"Ľubochňa"},
      {"typed on past the item", vcl::csDropDown, money, {}, {u"eurx"}, u"eurx", u"eurx"},
      {"the completion taken back", vcl::csDropDown, money, {}, {u"eu", u""}, u"eu", u"eu"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"C", vcl::ftWideString, 20);
    data.Open();
    data.AppendRecord({rtl::Variant(c.Values.empty() ? u"USD" : u"840")});
    data.First();
    auto* combo = Add<TZtComboBox>();
    combo->SetBounds(10, 10, 200, 23);
    combo->SetStyle(c.Style);
    for (const char16_t* item : c.Items) combo->Items()->Add(item);
    for (const char16_t* value : c.Values) combo->Values()->Add(value);
    Bind(combo, &data, u"C");
    Click(combo);
    if (c.Style == vcl::csDropDownList) Key(vcl::VK_ESCAPE);  // the click dropped the list
    else Key(u'A', {vcl::ssCtrl});
    for (size_t i = 0; i < c.Typed.size(); ++i) {
      if (i > 0) Key(vcl::VK_BACK);
      Type(c.Typed[i]);
    }
    if (combo->DroppedDown()) Key(vcl::VK_RETURN);
    EXPECT_EQ(combo->Text(), c.Shown) << rtl::StringToUtf8(combo->Text());
    Leave();
    if (data.State() != vcl::dsBrowse) data.Post();
    EXPECT_EQ(data.FieldByName(u"C")->AsString(), c.Stored) << rtl::StringToUtf8(data.FieldByName(u"C")->AsString());
    EXPECT_EQ(combo->Text(), c.Shown) << "the box shows what it stored";
    Source.SetDataSet(nullptr);
    rtl::FreeObject(combo);
  }
}

// A list style box whose record holds a value that is none of its items
// (written by a program, an import or an older list) shows the value as
// it stands, as the edit would, never an empty box over it, with or
// without values; an item's value shows its item, a null field nothing.
// Left untouched, the value stays; a choice from the list replaces it.
TEST_F(ZCLChoiceControlsInUse, AListBoxShowsAValueThatIsNoneOfItsItems) {
  for (const bool values : {false, true}) {
    SCOPED_TRACE(values ? "with values" : "items only");
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"C", vcl::ftWideString, 20);
    data.Open();
    data.AppendRecord({rtl::Variant(u"Zeta")});
    data.AppendRecord({rtl::Variant(values ? u"2" : u"Two")});
    data.AppendRecord({rtl::Variant()});
    data.First();
    auto* combo = Add<TZtComboBox>();
    combo->SetBounds(10, 10, 200, 23);
    combo->SetStyle(vcl::csDropDownList);
    Fill(combo->Items(), {u"One", u"Two", u"Three"});
    if (values) Fill(combo->Values(), {u"1", u"2", u"3"});
    Bind(combo, &data, u"C");
    EXPECT_EQ(combo->Text(), u"Zeta");
    EXPECT_EQ(combo->ItemIndex(), -1);
    data.Next();
    EXPECT_EQ(combo->Text(), u"Two");
    data.Next();
    EXPECT_EQ(combo->Text(), u"") << "the null field";
    data.First();
    EXPECT_EQ(combo->Text(), u"Zeta") << "back on the value";
    // Opened and closed unchosen, left: the value stays.
    Click(combo);
    EXPECT_TRUE(combo->DroppedDown());
    Key(vcl::VK_ESCAPE);
    EXPECT_EQ(combo->Text(), u"Zeta");
    Leave();
    if (data.State() != vcl::dsBrowse) data.Post();
    EXPECT_EQ(data.FieldByName(u"C")->AsString(), u"Zeta");
    // A choice replaces it.
    Click(combo);
    Key(vcl::VK_DOWN);
    Key(vcl::VK_RETURN);
    EXPECT_EQ(combo->Text(), u"One");
    Leave();
    if (data.State() != vcl::dsBrowse) data.Post();
    EXPECT_EQ(data.FieldByName(u"C")->AsString(), values ? u"1" : u"One");
    Source.SetDataSet(nullptr);
    rtl::FreeObject(combo);
  }
}

class TFailingPasteCombo : public TZtComboBox {
 public:
  using TZtComboBox::TZtComboBox;
  void AfterPaste() override {
    if (Fail == 1) throw rtl::Exception(u"paste failed");
    if (Fail == 2) throw std::runtime_error("paste failed");
  }
  void AfterClipboardFailure() override { ++Failures; }
  int Fail = 0;
  int Failures = 0;
};

TEST_F(ZCLChoiceControlsInUse, APasteThatFailsPutsTheTextBackWhateverItRaises) {
  auto data = vcltest::MakeNumbered(1);
  auto* combo = Add<TFailingPasteCombo>();
  combo->SetBounds(10, 10, 200, 23);
  Bind(combo, data.get(), u"NAME");
  for (const int fail : {1, 2}) {
    SCOPED_TRACE(fail);
    combo->Fail = fail;
    combo->Failures = 0;
    vcl::Clipboard()->SetAsText(u"XY");
    combo->SetFocus();
    Pump();
    combo->SelectAll();
    Key(u'V', {vcl::ssCtrl});
    EXPECT_EQ(combo->Text(), u"Name 1");
    EXPECT_EQ(combo->SelLength(), 6);
    EXPECT_EQ(combo->Failures, 1);
  }
  combo->Fail = 0;
  combo->SelectAll();
  Key(u'V', {vcl::ssCtrl});
  EXPECT_EQ(combo->Text(), u"XY");
}

// The list is as wide as its widest item with the thumb (and the scroll
// bar when not all items fit), never narrower than the box; a set width
// takes the place of the measured one.
TEST_F(ZCLChoiceControlsInUse, TheDroppedListIsAsWideAsItsItems) {
  struct TCase {
    const char* Name;
    Integer Items, DroppedWidth, BoxWidth;
    bool ScrollBar;
  };
  const TCase cases[] = {
      {"all fit", 20, -1, 60, false},
      {"more than DropDownCount", 40, -1, 60, true},
      {"a wide box", 40, -1, 400, false},
      {"a set width", 40, 300, 60, false},
      {"a set width below the box's", 40, 20, 60, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* combo = Add<TZtComboBox>();
    combo->SetBounds(10, 10, c.BoxWidth, 23);
    combo->SetDroppedWidth(c.DroppedWidth);
    for (Integer i = 0; i < c.Items; ++i) combo->Items()->Add(u"Položka číslo " + rtl::IntToStr(i));
    combo->SetFocus();
    Pump();
    Key(vcl::VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    Integer widest = 0;
    for (Integer i = 0; i < c.Items; ++i) widest = std::max(widest, combo->Canvas()->TextWidth(combo->Items()->Strings(i)));
    Integer expected = c.DroppedWidth >= 0
                           ? c.DroppedWidth
                           : widest + vcl::GetSystemMetrics(vcl::SM_CYVTHUMB) +
                                 (c.ScrollBar ? vcl::GetSystemMetrics(vcl::SM_CXVSCROLL) : 0);
    expected = std::max(expected, c.BoxWidth);
    vcl::TRect list;
    vcl::GetWindowRect(combo->ListHandle(), list);
    EXPECT_EQ(list.Width(), expected);
    Key(vcl::VK_ESCAPE);
    rtl::FreeObject(combo);
  }
}

// A list-style box keeps its choice over a new window; a drop-down box
// keeps its text.
TEST_F(ZCLChoiceControlsInUse, TheChoiceOutlivesANewWindow) {
  for (const vcl::TComboBoxStyle style : {vcl::csDropDownList, vcl::csDropDown}) {
    SCOPED_TRACE(int(style));
    auto* combo = Add<TZtComboBox>();
    combo->SetBounds(10, 10, 200, 23);
    combo->SetStyle(style);
    Fill(combo->Items(), {u"Tuzemská", u"Zahraničná", u"Interná"});
    combo->SetFocus();
    Pump();
    Key(vcl::VK_DOWN);
    Key(vcl::VK_DOWN);
    ASSERT_EQ(combo->ItemIndex(), 1);
    const vcl::HWND before = combo->Handle();
    combo->RecreateWnd();
    Pump();
    EXPECT_NE(combo->Handle(), before);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), u"Zahraničná");
    rtl::FreeObject(combo);
  }
}

// What a bound check box shows for its field and what a click writes.
TEST_F(ZCLChoiceControlsInUse, ACheckBoxShowsAndWritesItsField) {
  struct TCase {
    const char* Name;
    vcl::TFieldType Type;
    rtl::Variant Value;
    const char16_t* Checked;    // ValueChecked ("": the default)
    const char16_t* Unchecked;  // ValueUnchecked ("": the default)
    vcl::TCheckBoxState Shown;
    const char16_t* Written;  // the field's text after one click
  };
  using vcl::cbChecked, vcl::cbGrayed, vcl::cbUnchecked;
  const TCase cases[] = {
      {"Boolean true", vcl::ftBoolean, rtl::Variant(true), u"", u"", cbChecked, u"False"},
      {"Boolean false", vcl::ftBoolean, rtl::Variant(false), u"", u"", cbUnchecked, u"True"},
      {"Boolean null", vcl::ftBoolean, rtl::Variant(), u"", u"", cbGrayed, u"True"},
      // Read by its value, an integer field is written a value too.
      {"integer 5", vcl::ftInteger, rtl::Variant(5), u"", u"", cbChecked, u"0"},
      {"integer 0", vcl::ftInteger, rtl::Variant(0), u"", u"", cbUnchecked, u"1"},
      {"integer by text", vcl::ftInteger, rtl::Variant(5), u"5", u"0", cbChecked, u"0"},
      {"integer not among the texts", vcl::ftInteger, rtl::Variant(7), u"5", u"0", cbGrayed, u"5"},
      {"text, second entry", vcl::ftWideString, rtl::Variant(u"b"), u"A; B", u"N", cbChecked, u"N"},
      {"text unchecked", vcl::ftWideString, rtl::Variant(u"n"), u"A;B", u"N", cbUnchecked, u"A"},
      {"text of neither", vcl::ftWideString, rtl::Variant(u"x"), u"A;B", u"N", cbGrayed, u"A"},
      {"null text", vcl::ftWideString, rtl::Variant(), u"A;B", u"N", cbGrayed, u"A"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"F", c.Type, c.Type == vcl::ftWideString ? 10 : 0);
    data.Open();
    data.AppendRecord({c.Value});
    data.First();
    auto* box = Add<TZtCheckBox>();
    box->SetBounds(10, 10, 150, 21);
    box->SetCaption(u"Aktívny");
    if (*c.Checked) box->SetValueChecked(c.Checked);
    if (*c.Unchecked) box->SetValueUnchecked(c.Unchecked);
    Bind(box, &data, u"F");
    EXPECT_EQ(box->State(), c.Shown);
    EXPECT_EQ(data.State(), vcl::dsBrowse) << "showing the record marks nothing modified";
    Click(box);
    EXPECT_EQ(data.FieldByName(u"F")->Text(), c.Written);
    rtl::FreeObject(box);
    Source.SetDataSet(nullptr);
  }
}

// What a bound radio group shows for its field and what a click writes.
TEST_F(ZCLChoiceControlsInUse, ARadioGroupShowsAndWritesItsField) {
  struct TCase {
    const char16_t* Value;
    Integer Shown;
    Integer Clicked;
    const char16_t* Written;
  };
  const TCase cases[] = {
      {u"x", 0, 2, u"z"},
      {u"B", 1, 0, u"x"},  // an empty value stands for the item's text
      {u"y", -1, 1, u"B"},
      {u"", -1, 2, u"z"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Value));
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"F", vcl::ftWideString, 10);
    data.Open();
    data.AppendRecord({rtl::Variant(c.Value)});
    data.First();
    auto* group = Add<TZtRadioGroup>();
    group->SetBounds(10, 10, 200, 100);
    Fill(group->Items(), {u"A", u"B", u"C"});
    rtl::TStringList values;
    Fill(&values, {u"x", u"", u"z"});
    group->SetValues(&values);
    Bind(group, &data, u"F");
    EXPECT_EQ(group->ItemIndex(), c.Shown);
    EXPECT_EQ(group->Value(), c.Value);
    Click(group->Buttons(c.Clicked));
    EXPECT_EQ(data.FieldByName(u"F")->Text(), c.Written);
    rtl::FreeObject(group);
    Source.SetDataSet(nullptr);
  }
}

// A choice the field refuses (its check raises) is reported and the
// control shows the field's value again, whether the choice was typed, made
// in the dropped list, clicked or pressed: leaving the control and posting
// then keep the record as it was.
TEST_F(ZCLChoiceControlsInUse, AChoiceTheFieldRefusesShowsTheFieldsValueAgain) {
  struct TChecks {
    void Typ(vcl::TField* f) {
      if (f->AsInteger() == 0) throw rtl::Exception(u"TYP 0 nie");
    }
    void Flag(vcl::TField* f) {
      if (!f->AsBoolean()) throw rtl::Exception(u"FLAG nie");
    }
  } checks;
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  enum TKind { Combo, Group, Check };
  struct TCase {
    const char* what;
    TKind kind;
    std::function<void(vcl::TWinControl*)> act;
  };
  const TCase cases[] = {
      {"combo: the item's first letter", Combo, [&](vcl::TWinControl*) { Type(u"t"); }},
      {"combo: the dropped list, Enter", Combo,
       [&](vcl::TWinControl*) {
         Key(vcl::VK_F4);
         Key(vcl::VK_UP);
         Key(vcl::VK_RETURN);
       }},
      {"group: a click on the button", Group,
       [&](vcl::TWinControl* c) { Click(dynamic_cast<TZtRadioGroup*>(c)->Buttons(0)); }},
      {"group: an arrow key", Group, [&](vcl::TWinControl*) { Key(vcl::VK_UP); }},
      {"check: a click", Check, [&](vcl::TWinControl* c) { Click(c); }},
      {"check: the space bar", Check, [&](vcl::TWinControl*) { Key(vcl::VK_SPACE); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    TRecordProtectingDataSet data(1, {}, {});  // TYP 1, FLAG true
    data.FieldByName(u"TYP")->OnValidate = rtl::MethodOf<&TChecks::Typ>(&checks);
    data.FieldByName(u"FLAG")->OnValidate = rtl::MethodOf<&TChecks::Flag>(&checks);
    vcl::TWinControl* control = nullptr;
    std::function<String()> shown;
    String field;
    if (c.kind == Combo) {
      auto* combo = Add<TZtComboBox>();
      combo->SetBounds(10, 10, 200, 23);
      combo->SetStyle(vcl::csDropDownList);
      combo->SetSorted(true);
      Fill(combo->Items(), {u"Zahraničná", u"Interná", u"Tuzemská"});
      Fill(combo->Values(), {u"1", u"2", u"0"});
      Bind(combo, &data, u"TYP");
      control = combo;
      shown = [combo] { return combo->Text(); };
      field = u"TYP";
    } else if (c.kind == Group) {
      auto* group = Add<TZtRadioGroup>();
      group->SetBounds(10, 10, 200, 100);
      Fill(group->Items(), {u"Tuzemská", u"Zahraničná", u"Interná"});
      Fill(group->Values(), {u"0", u"1", u"2"});
      Bind(group, &data, u"TYP");
      control = group;
      shown = [group] { return group->ItemIndex() >= 0 ? group->Items()->Strings(group->ItemIndex()) : String(); };
      field = u"TYP";
    } else {
      auto* check = Add<TZtCheckBox>();
      check->SetBounds(10, 10, 200, 23);
      check->SetCaption(u"Aktívny");
      Bind(check, &data, u"FLAG");
      control = check;
      shown = [check] { return check->Checked() ? String(u"checked") : String(u"unchecked"); };
      field = u"FLAG";
    }
    const String before = shown();
    const String value = data.FieldByName(field)->AsString();
    if (c.kind == Group)
      dynamic_cast<TZtRadioGroup*>(control)->Buttons(1)->SetFocus();
    else
      control->SetFocus();
    Pump();
    c.act(control);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(data.FieldByName(field)->AsString(), value);
    EXPECT_EQ(shown(), before) << "the control shows what the field holds";
    Leave();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(errors.size(), 1u) << "leaving writes nothing more";
    try {
      if (data.State() != vcl::dsBrowse) data.Post();
    } catch (const rtl::Exception& e) {
      ADD_FAILURE() << "the post raised " << rtl::StringToUtf8(e.Message());
      data.Cancel();
    }
    EXPECT_EQ(data.FieldByName(field)->AsString(), value);
    EXPECT_EQ(shown(), before);
    rtl::FreeObject(control);
    Source.SetDataSet(nullptr);
  }
  vcl::Application->OnException = nullptr;
}

}  // namespace
