// The framework's edit, drop-down combo box and memo bound to a data set on
// a real X11 display (Xvfb of the test's own), typed into with xdotool as a
// person would, characters beyond the basic plane and Backspace among the
// keys: the fields get whole characters only. Beside them two combo boxes
// of the program's yellow: one made read-only and free again, which is
// yellow once more, and one read-only still. The form is drawn as PNG in
// the system look and the framework's style. Skipped, with the reason,
// without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLComboBox.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtMemo.h"

namespace {

using namespace zt;

class ZclBoundTextXcb : public zcltest::StyledX11Test {
 protected:
  static vcl::TPoint Middle(vcl::TControl* c) { return c->ClientToScreen(vcl::TPoint(c->Width() / 2, c->Height() / 2)); }
  template <class C>
  static C* Place(vcl::TForm* form, Integer top, Integer height = 23) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(12, top, 260, height);
    return c;
  }
};

TEST_F(ZclBoundTextXcb, TypedCharactersBeyondTheBasicPlaneAndBackspaceStoreWholeCharacters) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string suffix = Look(styled);
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"NAME", vcl::ftWideString, 30);
    data.FieldDefs()->Add(u"CITY", vcl::ftWideString, 30);
    data.FieldDefs()->Add(u"NOTE", vcl::ftWideString, 60);
    data.Open();
    data.AppendRecord({rtl::Variant(u"Meno"), rtl::Variant(u"Mesto"), rtl::Variant(u"Poznámka")});
    data.First();
    vcl::TDataSource source;
    source.SetDataSet(&data);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZnakyStyled" : "Znaky";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 300, 300);
    auto* edit = Place<TZtEdit>(form.get(), 12);
    edit->SetDataSource(&source);
    edit->SetDataField(u"NAME");
    auto* combo = Place<TZtComboBox>(form.get(), 44);
    for (const char16_t* item : {u"Bratislava", u"Košice"}) combo->Items()->Add(item);
    combo->SetDataSource(&source);
    combo->SetDataField(u"CITY");
    auto* memo = Place<TZtMemo>(form.get(), 76, 60);
    memo->SetDataSource(&source);
    memo->SetDataField(u"NOTE");
    // The program's yellow, out of the tab order: read-only and free again,
    // and read-only still.
    auto* freed = Place<TZtComboBox>(form.get(), 148);
    freed->SetText(u"Žltý");
    freed->SetColor(vcl::clYellow);
    freed->SetTabStop(false);
    freed->SetReadOnly(true);
    freed->SetReadOnly(false);
    auto* locked = Place<TZtComboBox>(form.get(), 180);
    locked->SetText(u"Zamknutý");
    locked->SetColor(vcl::clYellow);
    locked->SetReadOnly(true);
    auto* other = Place<vcl::TEdit>(form.get(), 220);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    EXPECT_EQ(freed->Color(), vcl::clYellow);
    EXPECT_FALSE(freed->TabStop());
    EXPECT_TRUE(freed->Enabled());
    EXPECT_EQ(locked->Color(), vcl::cl3DLight);

    // In each: " 😀x😀", Backspace takes the last 😀 whole; Left steps
    // over x, Backspace takes the first 😀 whole. Each piece is typed once
    // the control shows the one before. The emoji has a key of its own on
    // the display's keyboard, so that every press types it; a press that
    // is lost all the same types nothing (never half a character), and the
    // piece is typed again.
    ASSERT_TRUE(BindCharacter(U'\U0001F600'));
    const struct {
      vcl::TWinControl* Control;
      const char16_t* Field;
      const char16_t* Start;
    } controls[] = {
        {edit, u"NAME", u"Meno"},
        {combo, u"CITY", u"Mesto"},
        {memo, u"NOTE", u"Poznámka"},
    };
    const String emoji = u"\U0001F600";
    for (const auto& c : controls) {
      SCOPED_TRACE(rtl::StringToUtf8(c.Field));
      const String start = c.Start;
      ASSERT_TRUE(ClickAt(Middle(c.Control)));
      ASSERT_TRUE(Keys({"ctrl+End"}));
      const struct {
        const char* Typed;
        String Shown;
      } pieces[] = {
          {" ", start + u" "},
          {"\xF0\x9F\x98\x80", start + u" " + emoji},
          {"x", start + u" " + emoji + u"x"},
          {"\xF0\x9F\x98\x80", start + u" " + emoji + u"x" + emoji},
      };
      for (const auto& piece : pieces) {
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
          const String before = c.Control->Text();
          ASSERT_TRUE(Xdotool({"type", piece.Typed}));
          shown = vcl::Application->ProcessMessagesUntil([&] { return c.Control->Text() == piece.Shown; }, 10000);
          if (!shown) {
            ASSERT_EQ(c.Control->Text(), before) << "a lost press types nothing";
          }
        }
        ASSERT_TRUE(shown) << rtl::StringToUtf8(c.Control->Text());
      }
      ASSERT_TRUE(Keys({"BackSpace", "Left", "BackSpace"}));
      ASSERT_TRUE(Until([&] { return c.Control->Text() == start + u" x"; })) << rtl::StringToUtf8(c.Control->Text());
      ASSERT_TRUE(ClickAt(Middle(other)));
      ASSERT_TRUE(Until([&] { return data.FieldByName(c.Field)->AsString() == start + u" x"; }))
          << rtl::StringToUtf8(data.FieldByName(c.Field)->AsString());
    }
    data.Post();
    EXPECT_EQ(edit->Text(), u"Meno x");
    EXPECT_EQ(combo->Text(), u"Mesto x");
    EXPECT_EQ(memo->Text(), u"Poznámka x");
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-bound-text" + suffix))));
    form.reset();
    vcl::Application->ProcessMessages();
  }
}

// Two bound combo boxes used as a person uses them: a list box refuses a
// city longer than its field (Down on the closed box, and Alt+Down, Down,
// Enter in the list) and keeps showing the city stored; a drop-down box
// with values shows nothing over the next record's null field (not the
// last record's "1"), and text typed there and taken back with Escape
// gives way to it again. Drawn as PNG after each record, in both looks.
TEST_F(ZclBoundTextXcb, ComboBoxesShowWhatTheRecordHolds) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    errors.clear();
    const std::string suffix = Look(styled);
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"CITY", vcl::ftWideString, 10);
    data.FieldDefs()->Add(u"KIND", vcl::ftWideString, 5);
    data.Open();
    data.AppendRecord({rtl::Variant(u"Nitra"), rtl::Variant(u"1")});
    data.AppendRecord({rtl::Variant(u"Bratislava"), rtl::Variant()});
    data.First();
    vcl::TDataSource source;
    source.SetDataSet(&data);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "VyberStyled" : "Vyber";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 300, 200);
    auto* city = Place<TZtComboBox>(form.get(), 12);
    city->SetStyle(vcl::csDropDownList);
    for (const char16_t* item : {u"Bratislava", u"Nitra", u"Banská Bystrica a okolie"}) city->Items()->Add(item);
    city->SetDataSource(&source);
    city->SetDataField(u"CITY");
    auto* kind = Place<TZtComboBox>(form.get(), 44);
    for (const char16_t* item : {u"Tuzemská", u"Zahraničná"}) kind->Items()->Add(item);
    for (const char16_t* value : {u"1", u"2"}) kind->Values()->Add(value);
    kind->SetDataSource(&source);
    kind->SetDataField(u"KIND");
    auto* other = Place<vcl::TEdit>(form.get(), 100);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    // A click drops the list of a list style; Escape closes it unchosen.
    ASSERT_TRUE(ClickAt(Middle(city)));
    ASSERT_TRUE(Until([&] { return city->Focused() && city->DroppedDown(); }));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !city->DroppedDown(); }));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(Until([&] { return errors.size() == 1; }));
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(Until([&] { return city->DroppedDown(); }));
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(Until([&] { return errors.size() == 2 && !city->DroppedDown(); }));
    EXPECT_NE(errors[0].find(u"Banská Bystrica a okolie"), String::npos) << rtl::StringToUtf8(errors[0]);
    EXPECT_EQ(city->Text(), u"Nitra");
    EXPECT_EQ(kind->Text(), u"1");
    ASSERT_TRUE(ClickAt(Middle(other)));
    ASSERT_TRUE(Until([&] { return other->Focused(); }));
    EXPECT_EQ(data.FieldByName(u"CITY")->AsString(), u"Nitra");
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-combo-refused" + suffix))));

    if (data.State() != vcl::dsBrowse) data.Post();
    data.Next();
    EXPECT_EQ(city->Text(), u"Bratislava");
    EXPECT_EQ(kind->Text(), u"") << "the null field";
    ASSERT_TRUE(ClickAt(Middle(kind)));
    ASSERT_TRUE(Until([&] { return kind->Focused(); }));
    ASSERT_TRUE(Xdotool({"type", "xyz"}));
    ASSERT_TRUE(Until([&] { return kind->Text() == u"xyz"; })) << rtl::StringToUtf8(kind->Text());
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return kind->Text().empty(); })) << rtl::StringToUtf8(kind->Text());
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(Until([&] { return !kind->Focused(); }));
    EXPECT_EQ(kind->Text(), u"");
    if (data.State() != vcl::dsBrowse) data.Post();
    EXPECT_TRUE(data.FieldByName(u"KIND")->IsNull());
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-combo-null" + suffix))));
    form.reset();
    vcl::Application->ProcessMessages();
  }
  vcl::Application->OnException = nullptr;
}

// A bound combo box left by Tab stores what it showed, road by road as a
// person takes it (a table: the box's style, items and values, the field's
// value, the keys): a value shown as it stands and typed back is that value
// also where it is an item's text too; Esc with the list open only closes
// the list, the next Esc takes the typing back; a completed item is stored
// as listed; an item without a value is refused with a word. Each road is
// drawn as PNG before Tab, in both looks.
TEST_F(ZclBoundTextXcb, AComboBoxLeftStoresWhatItShowed) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  struct TStep {
    bool Typed;  // typed text (xdotool type), else a key
    const char* Text;
  };
  const struct TRoad {
    const char* Name;
    vcl::TComboBoxStyle Style;
    std::vector<const char16_t*> Items, Values;
    const char16_t* Held;
    std::vector<TStep> Steps;
    const char16_t* Shown;   // before Tab
    const char16_t* Stored;  // after Tab and Post
    bool Refused;            // an error message came
  } roads[] = {
      {"a value that is another item's text, typed at and taken back", vcl::csDropDown, {u"1", u"2"}, {u"2", u"1"},
       u"1", {{false, "End"}, {true, "x"}, {false, "BackSpace"}}, u"1", u"1", false},
      {"a held text that is an item's but not its value", vcl::csDropDown, {u"One", u"Two", u"Three"},
       {u"1", u"2", u"3"}, u"Two", {{false, "End"}, {true, "x"}, {false, "BackSpace"}}, u"Two", u"Two", false},
      {"Esc with the list open keeps the typing", vcl::csDropDown, {u"One", u"Two", u"Three"}, {}, u"One",
       {{false, "End"}, {true, "x"}, {false, "alt+Down"}, {false, "Down"}, {false, "Escape"}}, u"Onex", u"Onex", false},
      {"the next Esc takes the typing back", vcl::csDropDown, {u"One", u"Two", u"Three"}, {}, u"One",
       {{false, "End"}, {true, "x"}, {false, "alt+Down"}, {false, "Down"}, {false, "Escape"}, {false, "Escape"}},
       u"One", u"One", false},
      {"a completed item as listed", vcl::csDropDown, {u"EUR", u"USD", u"CZK"}, {}, u"USD",
       {{false, "ctrl+a"}, {true, "eu"}}, u"EUR", u"EUR", false},
      {"a completed item as listed, with values", vcl::csDropDown, {u"Zeta", u"Alpha", u"Mid"}, {u"Z", u"A", u"M"},
       u"Z", {{false, "ctrl+a"}, {true, "al"}}, u"Alpha", u"A", false},
      {"typed on past a completion, in the person's own letters", vcl::csDropDown, {u"EUR", u"USD", u"CZK"}, {},
       u"USD", {{false, "ctrl+a"}, {true, "eux"}}, u"eux", u"eux", false},
      {"a completion taken back by BackSpace", vcl::csDropDown, {u"EUR", u"USD", u"CZK"}, {}, u"USD",
       {{false, "ctrl+a"}, {true, "eu"}, {false, "BackSpace"}}, u"eu", u"eu", false},
      {"the whole item typed in other letters", vcl::csDropDown, {u"EUR", u"USD", u"CZK"}, {}, u"USD",
       {{false, "ctrl+a"}, {true, "czk"}}, u"CZK", u"CZK", false},
      {"the whole item typed in other letters, with values", vcl::csDropDown, {u"EUR", u"USD", u"CZK"},
       {u"978", u"840", u"203"}, u"840", {{false, "ctrl+a"}, {true, "eur"}}, u"EUR", u"978", false},
      {"a Slovak capital completed from its small letter", vcl::csDropDown, {u"Zvolen", u"Žilina", u"Ľubochňa"},
       {}, u"Zvolen", {{false, "ctrl+a"}, {true, "ži"}}, u"Žilina", u"Žilina", false},
      {"an item without a value, by End", vcl::csDropDownList, {u"One", u"Two", u"Three"}, {u"1", u"2"}, u"1",
       {{false, "Escape"}, {false, "End"}}, u"One", u"1", true},
      {"an item without a value, from the list", vcl::csDropDownList, {u"One", u"Two", u"Three"}, {u"1", u"2"}, u"1",
       {{false, "Escape"}, {false, "alt+Down"}, {false, "End"}, {false, "Return"}}, u"One", u"1", true},
      {"an item without a value, completed", vcl::csDropDown, {u"One", u"Two", u"Three"}, {u"1", u"2"}, u"1",
       {{false, "ctrl+a"}, {true, "thr"}}, u"Three", u"1", true},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "UlozeneStyled" : "Ulozene";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 300, 160);
    auto* other = Place<vcl::TEdit>(form.get(), 60);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    int n = 0;
    for (const TRoad& road : roads) {
      SCOPED_TRACE(road.Name);
      ++n;
      errors.clear();
      vcltest::TRefDataSet data;
      data.FieldDefs()->Add(u"C", vcl::ftWideString, 20);
      data.Open();
      data.AppendRecord({rtl::Variant(road.Held)});
      data.First();
      vcl::TDataSource source;
      source.SetDataSet(&data);
      auto* combo = Place<TZtComboBox>(form.get(), 12);
      combo->SetStyle(road.Style);
      for (const char16_t* item : road.Items) combo->Items()->Add(item);
      for (const char16_t* value : road.Values) combo->Values()->Add(value);
      combo->SetDataSource(&source);
      combo->SetDataField(u"C");
      ASSERT_TRUE(ClickAt(Middle(combo)));
      ASSERT_TRUE(Until([&] { return combo->Focused(); }));
      for (const TStep& step : road.Steps)
        ASSERT_TRUE(step.Typed ? Xdotool({"type", "--delay", "60", step.Text}) : Keys({step.Text})) << step.Text;
      ASSERT_TRUE(Until([&] { return !combo->DroppedDown(); }));
      vcl::Application->ProcessMessages();
      EXPECT_EQ(combo->Text(), road.Shown) << rtl::StringToUtf8(combo->Text());
      form->Update();
      vcl::Application->ProcessMessages();
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                       rtl::Utf8ToString(Png("zcl-combo-stores-" + std::to_string(n) + Look(styled)))));
      const size_t before = errors.size();
      ASSERT_TRUE(Keys({"Tab"}));
      ASSERT_TRUE(Until([&] { return other->Focused() || errors.size() > before; }));
      if (data.State() != vcl::dsBrowse) {
        try {
          data.Post();
        } catch (const rtl::Exception& e) {
          errors.push_back(e.Message());
          data.Cancel();
        }
      }
      EXPECT_EQ(data.FieldByName(u"C")->AsString(), road.Stored)
          << rtl::StringToUtf8(data.FieldByName(u"C")->AsString());
      EXPECT_EQ(!errors.empty(), road.Refused) << (errors.empty() ? std::string() : rtl::StringToUtf8(errors[0]));
      if (road.Refused && !errors.empty()) {
        EXPECT_NE(errors[0].find(u"Three"), String::npos) << "the message names the item";
      }
      delete combo;
      vcl::Application->ProcessMessages();
    }
    form.reset();
    vcl::Application->ProcessMessages();
  }
  vcl::Application->OnException = nullptr;
}

// A list box whose record holds a value that is none of its items (written
// by a program, an import or an older list) shows the value as the edit
// would, with or without values: the box is never empty over a value. Its
// text is drawn (ink beside the null record's empty box), the list opens
// with nothing marked and Escape closes it, and the value left untouched
// stays. Drawn as PNG, in both looks.
TEST_F(ZclBoundTextXcb, AListBoxShowsAValueThatIsNoneOfItsItems) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"C", vcl::ftWideString, 20);
    data.FieldDefs()->Add(u"V", vcl::ftWideString, 20);
    data.Open();
    data.AppendRecord({rtl::Variant(u"Zeta"), rtl::Variant(u"Zeta")});
    data.AppendRecord({rtl::Variant(), rtl::Variant()});
    data.First();
    vcl::TDataSource source;
    source.SetDataSet(&data);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZoznamStyled" : "Zoznam";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 300, 160);
    auto* items = Place<TZtComboBox>(form.get(), 12);
    auto* values = Place<TZtComboBox>(form.get(), 44);
    for (TZtComboBox* box : {items, values}) {
      box->SetStyle(vcl::csDropDownList);
      for (const char16_t* item : {u"One", u"Two", u"Banská Bystrica a okolie"}) box->Items()->Add(item);
      box->SetDataSource(&source);
    }
    for (const char16_t* value : {u"1", u"2", u"3"}) values->Values()->Add(value);
    items->SetDataField(u"C");
    values->SetDataField(u"V");
    auto* other = Place<vcl::TEdit>(form.get(), 100);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    // The pixels of the box's text area (its left half within its frame)
    // that are not its background, the colour most of the area has.
    const auto ink = [](TZtComboBox* box) {
      vcl::Application->ProcessMessages();
      vcl::TBitmap picture;
      picture.SetSize(box->Width(), box->Height());
      box->PaintTo(picture.Canvas()->Handle(), 0, 0);
      std::map<vcl::TColorRef, Integer> colours;
      for (Integer y = 4; y < box->Height() - 4; ++y)
        for (Integer x = 4; x < box->Width() / 2; ++x) ++colours[vcl::ColorToRGB(picture.Canvas()->Pixels(x, y))];
      Integer n = 0, most = 0;
      for (const auto& [colour, count] : colours) {
        n += count;
        most = std::max(most, count);
      }
      return n - most;
    };
    EXPECT_EQ(items->Text(), u"Zeta");
    EXPECT_EQ(values->Text(), u"Zeta");
    const Integer shown = ink(items), shownWithValues = ink(values);
    data.Next();
    EXPECT_EQ(items->Text(), u"");
    const Integer empty = ink(items), emptyWithValues = ink(values);
    EXPECT_GT(shown, empty) << "the value is drawn";
    EXPECT_GT(shownWithValues, emptyWithValues) << "the value is drawn, with values";
    data.First();
    // Opened by a click, closed by Escape, left: the value stays.
    ASSERT_TRUE(ClickAt(Middle(items)));
    ASSERT_TRUE(Until([&] { return items->Focused() && items->DroppedDown(); }));
    EXPECT_EQ(items->List()->ItemIndex(), -1) << "nothing marked in the list";
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !items->DroppedDown(); }));
    EXPECT_EQ(items->Text(), u"Zeta");
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-list-value" + Look(styled)))));
    ASSERT_TRUE(ClickAt(Middle(other)));
    ASSERT_TRUE(Until([&] { return other->Focused(); }));
    if (data.State() != vcl::dsBrowse) data.Post();
    EXPECT_EQ(data.FieldByName(u"C")->AsString(), u"Zeta");
    EXPECT_EQ(data.FieldByName(u"V")->AsString(), u"Zeta");
    form.reset();
    vcl::Application->ProcessMessages();
  }
}

// A letter and its combining mark typed key by key into a field's last
// unit: the mark that does not fit takes its letter back, in the edit, the
// combo box and the memo, so the field keeps "abc" and never the bare "e"
// in place of the person's "é". Drawn as PNG, in both looks.
TEST_F(ZclBoundTextXcb, ALetterWhoseMarkDoesNotFitIsTakenBack) {
  ASSERT_TRUE(BindCharacter(U'\u0301'));
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    vcltest::TRefDataSet data;
    for (const char16_t* name : {u"E", u"C", u"M"}) data.FieldDefs()->Add(name, vcl::ftWideString, 4);
    data.Open();
    data.AppendRecord({rtl::Variant(u"abc"), rtl::Variant(u"abc"), rtl::Variant(u"abc")});
    data.First();
    vcl::TDataSource source;
    source.SetDataSet(&data);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "ZnamienkoStyled" : "Znamienko";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 300, 200);
    auto* edit = Place<TZtEdit>(form.get(), 12);
    edit->SetDataSource(&source);
    edit->SetDataField(u"E");
    auto* combo = Place<TZtComboBox>(form.get(), 44);
    combo->Items()->Add(u"Tuzemská");
    combo->SetDataSource(&source);
    combo->SetDataField(u"C");
    auto* memo = Place<TZtMemo>(form.get(), 76, 50);
    memo->SetDataSource(&source);
    memo->SetDataField(u"M");
    auto* other = Place<vcl::TEdit>(form.get(), 140);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    const struct {
      vcl::TWinControl* Control;
      const char16_t* Field;
    } controls[] = {{edit, u"E"}, {combo, u"C"}, {memo, u"M"}};
    for (const auto& c : controls) {
      SCOPED_TRACE(rtl::StringToUtf8(c.Field));
      ASSERT_TRUE(ClickAt(Middle(c.Control)));
      ASSERT_TRUE(Until([&] { return c.Control->Focused(); }));
      ASSERT_TRUE(Keys({"ctrl+End"}));
      ASSERT_TRUE(Xdotool({"type", "e"}));
      ASSERT_TRUE(Until([&] { return c.Control->Text() == u"abce"; })) << rtl::StringToUtf8(c.Control->Text());
      ASSERT_TRUE(Xdotool({"type", "\xCC\x81"}));  // the combining acute
      ASSERT_TRUE(Until([&] { return c.Control->Text() == u"abc"; })) << rtl::StringToUtf8(c.Control->Text());
    }
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-mark-taken-back" + Look(styled)))));
    ASSERT_TRUE(ClickAt(Middle(other)));
    ASSERT_TRUE(Until([&] { return other->Focused(); }));
    if (data.State() != vcl::dsBrowse) data.Post();
    for (const char16_t* name : {u"E", u"C", u"M"})
      EXPECT_EQ(data.FieldByName(name)->AsString(), u"abc") << rtl::StringToUtf8(data.FieldByName(name)->AsString());
    form.reset();
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
