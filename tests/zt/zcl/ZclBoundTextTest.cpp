// The framework's text controls bound to a data set keep exactly what a
// person types: the edit, the edit behind an edit mask, the drop-down
// combo box and the memo, each
// typed, deleted and pasted into with keys on a form of the headless
// back-end, and the stored field read afterwards. Whole characters (a
// surrogate pair, a letter with its marks) go in and out together; a text
// field takes no more than its size; a data set that refuses editing
// keeps its record and the control shows it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtMemo.h"

namespace {

using namespace zcltest;
using vcltest::TRefDataSet;

enum class TTextKind { Edit, MaskedEdit, Combo, Memo };

const char* KindName(TTextKind kind) {
  switch (kind) {
    case TTextKind::Edit: return "edit";
    case TTextKind::MaskedEdit: return "masked edit";
    case TTextKind::Combo: return "combo box";
    case TTextKind::Memo: return "memo";
  }
  return "";
}

// A key with its modifiers, text typed, or text pasted with Ctrl+V.
struct TStep {
  Word Key = 0;
  vcl::TShiftState Shift{};
  const char16_t* Typed = nullptr;
  const char16_t* Pasted = nullptr;
};
TStep K(Word key, vcl::TShiftState shift = {}) { return {key, shift, nullptr, nullptr}; }
TStep T(const char16_t* text) { return {0, {}, text, nullptr}; }
TStep P(const char16_t* text) { return {0, {}, nullptr, text}; }

class ZclBoundText : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Data.FieldDefs()->Add(u"NAME", vcl::ftWideString, 30);
    Data.FieldDefs()->Add(u"SHORT", vcl::ftWideString, 4);
    Data.FieldDefs()->Add(u"NUM", vcl::ftInteger);
    Data.FieldDefs()->Add(u"CODE", vcl::ftWideString, 10);
    Data.FieldDefs()->Add(u"LATIN", vcl::ftString, 10);  // 8-bit, code page 1250
    Data.FieldDefs()->Add(u"LATINMEMO", vcl::ftMemo);    // 8-bit text in a blob
    Data.Open();
    Data.AppendRecord(
        {rtl::Variant(u"Name 1"), rtl::Variant(u""), rtl::Variant(15), rtl::Variant(u""), rtl::Variant(u"abc")});
    Data.First();
    Source.SetDataSet(&Data);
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

  // The control of the kind on the form, with MaxLength `maxLength` (0:
  // none), bound to `field`. The masked edit's fields have edit masks of
  // places for any character: 30 for NAME, 6 for SHORT (which holds 4
  // units) and CODE (10), 10 for LATIN; the other kinds' fields have none.
  vcl::TWinControl* MakeControl(TTextKind kind, const char16_t* field, Integer maxLength = 0) {
    const bool masked = kind == TTextKind::MaskedEdit;
    Data.FieldByName(u"NAME")->SetEditMask(masked ? String(30, u'c') + u";0;_" : String());
    Data.FieldByName(u"SHORT")->SetEditMask(masked ? u"cccccc;0;_" : u"");
    Data.FieldByName(u"CODE")->SetEditMask(masked ? u"cccccc;0;_" : u"");
    Data.FieldByName(u"LATIN")->SetEditMask(masked ? u"cccccccccc;0;_" : u"");
    vcl::TWinControl* c = nullptr;
    switch (kind) {
      case TTextKind::Edit:
      case TTextKind::MaskedEdit: {
        auto* e = rtl::NewObject<TZtEdit>(Form.get());
        e->SetMaxLength(maxLength);
        e->SetDataSource(&Source);
        e->SetDataField(field);
        c = e;
        break;
      }
      case TTextKind::Combo: {
        auto* b = rtl::NewObject<TZtComboBox>(Form.get());
        for (const char16_t* item : {u"Tuzemská", u"Zahraničná"}) b->Items()->Add(item);
        b->SetMaxLength(maxLength);
        b->SetDataSource(&Source);
        b->SetDataField(field);
        c = b;
        break;
      }
      case TTextKind::Memo: {
        auto* m = rtl::NewObject<TZtMemo>(Form.get());
        m->SetMaxLength(maxLength);
        m->SetDataSource(&Source);
        m->SetDataField(field);
        c = m;
        break;
      }
    }
    c->SetParent(Form.get());
    c->SetBounds(10, 10, 300, kind == TTextKind::Memo ? 80 : 23);
    Pump();
    return c;
  }
  // Focuses the control with a click, the caret at the end of its text
  // (behind a mask: after what is typed, before the blank places).
  void Enter(vcl::TWinControl* control) {
    vcl::MouseClick(vcl::WindowCenter(control->Handle()));
    Pump();
    auto* edit = dynamic_cast<TZtEdit*>(control);
    if (!edit || !edit->IsMasked()) {
      Key(vcl::VK_END, {vcl::ssCtrl});
      return;
    }
    Key(vcl::VK_HOME);
    const String text = edit->Text();
    for (size_t i = 0; i < text.size(); i = rtl::ClusterEndAfter(text, i)) Key(vcl::VK_RIGHT);
  }
  void Do(const std::vector<TStep>& steps) {
    for (const TStep& s : steps) {
      if (s.Typed) {
        Type(s.Typed);
      } else if (s.Pasted) {
        vcl::Clipboard()->SetAsText(s.Pasted);
        Key(u'V', {vcl::ssCtrl});
      } else {
        Key(s.Key, s.Shift);
      }
    }
  }
  void Leave() {
    Other->SetFocus();
    Pump();
  }
  // Starts the record's field with `value`.
  void Store(const char16_t* field, const char16_t* value) {
    Data.Edit();
    Data.FieldByName(field)->SetAsString(value);
    Data.Post();
  }

  vcl::TTestFontScope Font;
  TRefDataSet Data;
  vcl::TDataSource Source;
  TOwned<vcl::TForm> Form;
  vcl::TEdit* Other = nullptr;
};

constexpr TTextKind kTextKinds[] = {TTextKind::Edit, TTextKind::MaskedEdit, TTextKind::Combo, TTextKind::Memo};

// Typed, deleted and pasted text with surrogate pairs and combining marks
// reaches the field as the person sees it in the control. Behind an edit
// mask a place takes a whole character: Backspace and Delete blank it
// (the text keeps its places, the field gets the blank as a space and
// loses the blanks at the end), the mask's places bound the length.
TEST_F(ZclBoundText, WholeCharactersGoInAndOutTogether) {
  struct TCase {
    const char* Name;
    const char16_t* Field;
    const char16_t* Start;  // the field's value before
    Integer MaxLength;
    std::vector<TStep> Steps;
    const char16_t* Stored;
    const char16_t* MaskedStored = nullptr;  // behind the mask, where it differs
  };
  using vcl::VK_BACK, vcl::VK_DELETE, vcl::VK_LEFT, vcl::VK_HOME, vcl::ssCtrl, vcl::ssShift;
  const String fifty(50, u'x');
  const TCase cases[] = {
      {"Backspace after a pair", u"NAME", u"Name 1", 0, {T(u"x\U0001F600"), K(VK_BACK)}, u"Name 1x"},
      {"Left, then Backspace", u"NAME", u"Name 1", 0, {T(u"x\U0001F600"), K(VK_LEFT), K(VK_BACK)},
       u"Name 1\U0001F600", u"Name 1 \U0001F600"},
      {"Backspace after a letter with its mark", u"NAME", u"Name 1", 0, {T(u" e\u0301"), K(VK_BACK)}, u"Name 1 ",
       u"Name 1"},
      {"Ctrl+Backspace takes a word with its marks", u"NAME", u"Name 1", 0, {T(u" cafe\u0301"), K(VK_BACK, {ssCtrl})},
       u"Name 1 ", u"Name 1"},
      {"Shift+Left takes a pair whole", u"NAME", u"Name 1", 0, {T(u"\U0001F600"), K(VK_LEFT, {ssShift}), T(u"y")},
       u"Name 1y"},
      {"Delete before a pair", u"NAME", u"\U0001F600ab", 0, {K(VK_HOME), K(VK_DELETE)}, u"ab", u" ab"},
      {"Delete before a pair and a letter", u"CODE", u"\U0001F600z", 0, {K(VK_HOME), K(VK_DELETE)}, u"z", u" z"},
      {"Ctrl+Delete before a word", u"CODE", u"ab\U0001F600 cd", 0, {K(VK_HOME), K(VK_DELETE, {ssCtrl})}, u"\U0001F600 cd",
       u"  \U0001F600 cd"},
      {"a paste with pairs and marks", u"NAME", u"Name 1", 0, {P(u"a\U0001F600e\u0301")}, u"Name 1a\U0001F600e\u0301"},
      {"MaxLength counts characters", u"NAME", u"Name 1", 8, {T(u"\U0001F600\U0001F600\U0001F600")},
       u"Name 1\U0001F600\U0001F600", u"Name 1\U0001F600\U0001F600\U0001F600"},  // the mask's 30 places
      {"five letters and a pair typed into six places", u"CODE", u"", 0, {T(u"abcde\U0001F600")}, u"abcde\U0001F600"},
      {"five letters and a pair pasted into six places", u"CODE", u"", 0, {P(u"abcde\U0001F600")},
       u"abcde\U0001F600"},
      {"a pair typed past the last place", u"CODE", u"", 0, {T(u"abcdef\U0001F600")}, u"abcdef\U0001F600",
       u"abcdef"},
      {"a lone half in a paste is dropped", u"CODE", u"", 0, {P(u"a\xD83D" u"b\xDE00" u"c")}, u"abc"},
      {"a flag pasted after five letters", u"CODE", u"", 0, {P(u"abcde\U0001F1F8\U0001F1F0")},
       u"abcde\U0001F1F8\U0001F1F0"},
      {"a letter with its mark pasted, a letter after", u"CODE", u"", 0, {P(u"e\u0301a")}, u"e\u0301a"},
      {"a flag typed key by key", u"CODE", u"", 0, {T(u"\U0001F1F8\U0001F1F0z")}, u"\U0001F1F8\U0001F1F0z"},
      {"a flag typed key by key whose second half does not fit", u"SHORT", u"", 0, {T(u"ab\U0001F1F8\U0001F1F0")},
       u"ab"},
      // A joiner goes with the character before it; a letter after it is
      // a character (a place) of its own.
      {"a joiner between letters typed key by key", u"CODE", u"", 0, {T(u"a\u200Db")}, u"a\u200Db"},
      {"a letter and a joiner typed key by key", u"CODE", u"", 0, {T(u"a\u200D")}, u"a\u200D"},
      // The field holds 4 UTF-16 units.
      {"typed past the field's size", u"SHORT", u"", 0, {T(u"abc\U0001F600")}, u"abc"},
      // Behind a mask a paste goes in whole or not at all (named).
      {"pasted past the field's size", u"SHORT", u"", 0, {P(u"ab\U0001F600cd")}, u"ab\U0001F600", u""},
      {"fifty typed into thirty", u"NAME", u"Name 1", 0, {T(fifty.c_str())}, nullptr},
  };
  for (const TTextKind kind : kTextKinds) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ": " + c.Name);
      Store(c.Field, c.Start);
      vcl::TWinControl* control = MakeControl(kind, c.Field, c.MaxLength);
      Enter(control);
      Do(c.Steps);
      Leave();
      if (Data.State() != vcl::dsBrowse) Data.Post();
      const String stored = Data.FieldByName(c.Field)->AsString();
      const char16_t* want = kind == TTextKind::MaskedEdit && c.MaskedStored ? c.MaskedStored : c.Stored;
      const String expected = want ? String(want) : (u"Name 1" + fifty).substr(0, 30);
      EXPECT_EQ(stored, expected) << rtl::StringToUtf8(stored);
      EXPECT_EQ(control->Text(), expected) << "the control shows what was stored";
      rtl::FreeObject(control);
    }
  }
}

// A character typed key by key whose second part does not fit (a letter
// and its mark, an emoji and its skin tone, a sequence of emoji joined by
// a joiner) takes back what the keys typed of it, as a paste of it is
// refused whole: "e" and its mark typed into the last place never leave
// "e", nor a sequence a joiner at its end; what goes on such a character
// after it is refused too. A character the field held before stays. (The
// masked edit's places are its own test's.)
TEST_F(ZclBoundText, ACharacterThatDoesNotFitTakesBackWhatItsKeysBegan) {
  struct TCase {
    const char* Name;
    const char16_t* Field;  // SHORT holds 4 units, CODE 10
    const char16_t* Start;
    Integer MaxLength;
    std::vector<TStep> Steps;
    const char16_t* Stored;
  };
  const TCase cases[] = {
      {"a letter and its mark", u"SHORT", u"", 0, {T(u"abce\u0301")}, u"abc"},
      {"a letter and two marks", u"SHORT", u"", 0, {T(u"abce\u0301\u0323")}, u"abc"},
      {"a letter after the letter taken back", u"SHORT", u"", 0, {T(u"abce\u0301x")}, u"abcx"},
      {"a letter and its mark that fit", u"SHORT", u"", 0, {T(u"abe\u0301")}, u"abe\u0301"},
      {"a mark after a letter the field held", u"SHORT", u"abce", 0, {T(u"\u0301")}, u"abce"},
      {"MaxLength: a letter and its mark", u"NAME", u"", 4, {T(u"abce\u0301")}, u"abc"},
      {"an emoji and its skin tone", u"SHORT", u"", 0, {T(u"ab\U0001F44D\U0001F3FD")}, u"ab"},
      {"a joined sequence whose second emoji does not fit", u"CODE", u"", 0,
       {T(u"abcdef\U0001F468\u200D\U0001F469")}, u"abcdef"},
      {"the rest of a refused sequence", u"CODE", u"", 0,
       {T(u"abcdef\U0001F468\u200D\U0001F469\u200D\U0001F467")}, u"abcdef"},
      {"a joiner after an emoji the field held", u"CODE", u"abcdef\U0001F468", 0,
       {T(u"\u200D\U0001F469\u200D")}, u"abcdef\U0001F468"},
      {"a joined sequence that fits", u"CODE", u"", 0, {T(u"ab\U0001F468\u200D\U0001F469")},
       u"ab\U0001F468\u200D\U0001F469"},
  };
  for (const TTextKind kind : {TTextKind::Edit, TTextKind::Combo, TTextKind::Memo}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ": " + c.Name);
      Store(c.Field, c.Start);
      vcl::TWinControl* control = MakeControl(kind, c.Field, c.MaxLength);
      Enter(control);
      Do(c.Steps);
      EXPECT_EQ(control->Text(), c.Stored) << rtl::StringToUtf8(control->Text());
      Leave();
      if (Data.State() != vcl::dsBrowse) Data.Post();
      const String stored = Data.FieldByName(c.Field)->AsString();
      EXPECT_EQ(stored, c.Stored) << rtl::StringToUtf8(stored);
      rtl::FreeObject(control);
    }
  }
}

// The same in the masked edit's places (SHORT: six places on 4 units,
// CODE: six places on 10 units): a character typed key by key whose second
// part does not fit takes back what the keys typed into its place, and
// what goes on it after is refused too; a character the place held stays.
TEST_F(ZclBoundText, AMaskedPlaceTakesBackWhatItsKeysBegan) {
  struct TCase {
    const char* Name;
    const char16_t* Field;
    const char16_t* Start;
    const char16_t* Typed;
    const char16_t* Stored;
  };
  const TCase cases[] = {
      {"a letter and its mark", u"SHORT", u"", u"abce\u0301", u"abc"},
      {"a letter and two marks", u"SHORT", u"", u"abce\u0301\u0323", u"abc"},
      {"a letter after the letter taken back", u"SHORT", u"", u"abce\u0301x", u"abcx"},
      {"a letter and its mark that fit", u"SHORT", u"", u"abe\u0301", u"abe\u0301"},
      {"a mark after a letter the field held", u"SHORT", u"abce", u"\u0301", u"abce"},
      {"an emoji and its skin tone", u"SHORT", u"", u"ab\U0001F44D\U0001F3FD", u"ab"},
      {"a joined sequence whose third emoji does not fit", u"CODE", u"",
       u"abcd\U0001F468\u200D\U0001F469\u200D\U0001F467", u"abcd"},
      {"the rest of a refused sequence", u"CODE", u"",
       u"abcd\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", u"abcd"},
      {"a joined sequence that fits", u"CODE", u"", u"ab\U0001F468\u200D\U0001F469", u"ab\U0001F468\u200D\U0001F469"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Store(c.Field, c.Start);
    vcl::TWinControl* control = MakeControl(TTextKind::MaskedEdit, c.Field);
    Enter(control);
    Do({T(c.Typed)});
    Leave();
    if (Data.State() != vcl::dsBrowse) Data.Post();
    const String stored = Data.FieldByName(c.Field)->AsString();
    EXPECT_EQ(stored, c.Stored) << rtl::StringToUtf8(stored);
    rtl::FreeObject(control);
  }
}

// An 8-bit text field holds only what its code page holds: a character it
// lacks (an emoji, a flag, a lone combining mark) is refused when typed,
// with a beep, and a pasted text holding one is refused when written, with
// a message naming the character; the field keeps its value and the
// control keeps the focus. It never stores "?" or another letter. A memo
// on an 8-bit memo field follows the same rule (it stored "x?é" for a
// pasted "x😀é").
TEST_F(ZclBoundText, AnEightBitFieldKeepsOnlyWhatItsCodePageHolds) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    const char16_t* Stored;
    const char16_t* Refused = nullptr;  // the character the message names
    const char16_t* Shown = nullptr;    // before it is written, when not Stored
  };
  const TCase cases[] = {
      {"typed: an emoji and a lone mark are refused", {T(u"x😀ž́é")}, u"abcxžé"},
      {"a flag typed", {T(u"🇸🇰")}, u"abc"},
      {"letters of the code page pasted", {P(u"ťžé")}, u"abcťžé"},
      {"an emoji pasted", {P(u"x😀")}, u"abc", u"😀"},
      // Written as a letter and its mark, it is the code page's letter.
      {"a letter with its mark pasted", {P(u"dé")}, u"abcdé", nullptr, u"abcdé"},
      {"a flag pasted", {P(u"🇸🇰")}, u"abc", u"🇸🇰"},
  };
  std::vector<std::pair<TTextKind, const char16_t*>> roads;
  for (const TTextKind kind : kTextKinds) roads.emplace_back(kind, u"LATIN");
  roads.emplace_back(TTextKind::Memo, u"LATINMEMO");
  for (const auto& [kind, field] : roads) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + " on " + rtl::StringToUtf8(field) + ": " + c.Name);
      Store(field, u"abc");
      errors.clear();
      vcl::TWinControl* control = MakeControl(kind, field);
      Enter(control);
      const Cardinal beeps = vcl::MessageBeepCount();
      Do(c.Steps);
      if (!c.Refused) {
        EXPECT_EQ(control->Text(), c.Shown ? c.Shown : c.Stored) << "what was typed is shown";
        EXPECT_EQ(vcl::MessageBeepCount() > beeps, String(c.Stored) == u"abc" || c.Steps[0].Typed != nullptr);
      }
      Key(vcl::VK_TAB);
      if (c.Refused) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(String(u"Pole „") + field + u"“ nemôže obsahovať znak „" + c.Refused + u"“."),
                  String::npos)
            << rtl::StringToUtf8(errors[0]);
        EXPECT_TRUE(control->Focused());
        Data.Cancel();
      } else {
        EXPECT_TRUE(errors.empty());
        if (Data.State() != vcl::dsBrowse) Data.Post();
      }
      EXPECT_EQ(Data.FieldByName(field)->AsString(), c.Stored) << rtl::StringToUtf8(Data.FieldByName(field)->AsString());
      Leave();
      rtl::FreeObject(control);
    }
  }
  vcl::Application->OnException = nullptr;
}

// Enter writes the record before the form's default button acts, in the
// combo box as in the edit: the button's handler sees the typed value. A
// field check that refuses a value silently (an abort) makes the control
// show the field's value again, whether Enter or leaving the control asked
// for the write, in every kind alike (the edit and the combo box kept the
// refused text on screen, the memo did not), and Enter then ends there:
// the default button does not act on a value the record refused.
TEST_F(ZclBoundText, EnterWritesFirstAndARefusedValueGivesWayToTheFields) {
  struct TSeen {
    vcl::TField* Name = nullptr;
    std::vector<String> AtClick;
    void Click(rtl::TObject*) { AtClick.push_back(Name->AsString()); }
    void Validate(vcl::TField* f) {
      if (f->AsString().find(u"zlé") != String::npos) rtl::Abort();
    }
  } seen;
  seen.Name = Data.FieldByName(u"NAME");
  seen.Name->OnValidate = rtl::MethodOf<&TSeen::Validate>(&seen);
  auto* ok = rtl::NewObject<vcl::TButton>(Form.get());
  ok->SetParent(Form.get());
  ok->SetBounds(200, 200, 80, 25);
  ok->SetCaption(u"OK");
  ok->SetDefault(true);
  ok->OnClick = rtl::MethodOf<&TSeen::Click>(&seen);
  struct TCase {
    const char* Name;
    const char16_t* Typed;
    bool Enter;  // else the control is left
    const char16_t* Stored;
    std::vector<String> AtClick;
  };
  const TCase cases[] = {
      {"Enter", u"x", true, u"Name 1x", {u"Name 1x"}},
      {"Enter, refused", u" zlé", true, u"Name 1", {}},
      {"left, refused", u" zlé", false, u"Name 1", {}},
  };
  for (const TTextKind kind : kTextKinds) {
    for (const TCase& c : cases) {
      if (kind == TTextKind::Memo && c.Enter) continue;  // Enter is a new line there
      SCOPED_TRACE(std::string(KindName(kind)) + ": " + c.Name);
      Store(u"NAME", u"Name 1");
      seen.AtClick.clear();
      vcl::TWinControl* control = MakeControl(kind, u"NAME");
      Enter(control);
      Type(c.Typed);
      if (c.Enter) {
        Key(vcl::VK_RETURN);
        EXPECT_EQ(control->Text(), c.Stored) << rtl::StringToUtf8(control->Text());
        EXPECT_TRUE(control->Focused());
      }
      Leave();
      EXPECT_EQ(seen.AtClick, c.AtClick);
      EXPECT_EQ(control->Text(), c.Stored) << rtl::StringToUtf8(control->Text());
      if (Data.State() != vcl::dsBrowse) Data.Post();
      EXPECT_EQ(Data.FieldByName(u"NAME")->AsString(), c.Stored);
      rtl::FreeObject(control);
    }
  }
  seen.Name->OnValidate = nullptr;
}

// Esc in an edit or a combo box with typed text takes the typing back and
// leaves the form open; the next Esc is the form's (its Cancel button).
// (The memo keeps what was typed on Esc, by its own rule.)
TEST_F(ZclBoundText, EscTakesTypingBackBeforeItReachesTheForm) {
  vcltest::TRecorder clicks;
  auto* cancel = rtl::NewObject<vcl::TButton>(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetBounds(200, 240, 80, 25);
  cancel->SetCaption(u"Storno");
  cancel->SetCancel(true);
  cancel->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&clicks);
  for (const TTextKind kind : {TTextKind::Edit, TTextKind::MaskedEdit, TTextKind::Combo}) {
    SCOPED_TRACE(KindName(kind));
    Store(u"NAME", u"Name 1");
    clicks.Log.clear();
    vcl::TWinControl* control = MakeControl(kind, u"NAME");
    Enter(control);
    Type(u" zmena");
    ASSERT_EQ(control->Text(), u"Name 1 zmena");
    Key(vcl::VK_ESCAPE);
    Pump();
    EXPECT_EQ(control->Text(), u"Name 1");
    EXPECT_TRUE(clicks.Log.empty()) << "the first Esc reached the form";
    EXPECT_TRUE(control->Focused());
    Key(vcl::VK_ESCAPE);
    Pump();
    EXPECT_EQ(clicks.Log.size(), 1u) << "the second Esc did not reach the form";
    if (Data.State() != vcl::dsBrowse) Data.Cancel();
    EXPECT_EQ(Data.FieldByName(u"NAME")->AsString(), u"Name 1");
    rtl::FreeObject(control);
  }
}

// A masked edit whose record holds what its mask refuses (a letter where
// the mask now has a digit place, put there by a program, an import or an
// older mask) shows the value as the record holds it; left untouched, in
// every state of the record, it writes nothing and raises nothing. Typed
// over, the refused place is named on leaving, and Esc then puts the
// record's value back and lets the person leave.
TEST_F(ZclBoundText, AnUntouchedMaskedValueNeverHoldsThePersonInTheEdit) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  enum class TState { Browse, Edit, Insert };
  struct TCase {
    const char* Name;
    const char16_t* Mask;
    const char16_t* Start;  // nullptr: null
    TState State;
    std::vector<TStep> Steps;  // after the click into the edit; Tab leaves
    const char16_t* Stored;    // nullptr: null
    size_t Errors;
  };
  using vcl::VK_HOME, vcl::VK_TAB, vcl::VK_ESCAPE, vcl::VK_RIGHT;
  const TCase cases[] = {
      {"untouched, the record in edit", u"000-000;0;_", u"12a456", TState::Edit, {K(VK_TAB)}, u"12a456", 0},
      {"untouched, the record browsed", u"000-000;0;_", u"12a456", TState::Browse, {K(VK_TAB)}, u"12a456", 0},
      {"untouched, literals saved", u"000-000;1;_", u"12a-456", TState::Edit, {K(VK_TAB)}, u"12a-456", 0},
      {"an empty new record, untouched", u"000-000;1;_", nullptr, TState::Insert, {K(VK_TAB)}, nullptr, 0},
      {"typed over, then Esc", u"000-000;0;_", u"12a456", TState::Edit, {K(VK_HOME), T(u"9"), K(VK_ESCAPE), K(VK_TAB)},
       u"12a456", 0},
      {"typed over, refused on leaving, then Esc", u"000-000;0;_", u"12a456", TState::Edit,
       {K(VK_HOME), T(u"9"), K(VK_TAB), K(VK_ESCAPE), K(VK_TAB)}, u"12a456", 1},
      {"the refused place typed over", u"000-000;0;_", u"12a456", TState::Edit,
       {K(VK_HOME), K(VK_RIGHT), K(VK_RIGHT), T(u"3"), K(VK_TAB)}, u"123456", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    Data.Edit();
    Data.FieldByName(u"CODE")->SetEditMask(u"");
    if (c.Start) Data.FieldByName(u"CODE")->SetAsString(c.Start);
    else Data.FieldByName(u"CODE")->Clear();
    Data.Post();
    auto* edit = rtl::NewObject<TZtEdit>(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 300, 23);
    edit->SetDataSource(&Source);
    edit->SetDataField(u"CODE");
    Data.FieldByName(u"CODE")->SetEditMask(c.Mask);
    Pump();
    if (c.State == TState::Edit) {
      Data.Edit();  // another field typed into
      Data.FieldByName(u"NUM")->SetAsInteger(16);
    } else if (c.State == TState::Insert) {
      Data.Append();
    }
    vcl::MouseClick(vcl::WindowCenter(edit->Handle()));
    Pump();
    ASSERT_TRUE(edit->Focused());
    // A null value reads as an empty text, with or without literals.
    const String null;
    EXPECT_EQ(edit->Text(), c.Start ? String(c.Start) : null) << "the value as the record holds it";
    Do(c.Steps);
    Pump();
    EXPECT_EQ(errors.size(), c.Errors);
    EXPECT_FALSE(edit->Focused()) << "the person is held in the edit";
    vcl::TField* field = Data.FieldByName(u"CODE");
    if (c.Stored) {
      EXPECT_EQ(field->AsString(), c.Stored) << rtl::StringToUtf8(field->AsString());
    } else {
      EXPECT_TRUE(field->IsNull()) << rtl::StringToUtf8(field->AsString());
    }
    EXPECT_EQ(edit->Text(), c.Stored ? String(c.Stored) : null) << "left, the edit shows what the record holds";
    if (Data.State() == vcl::dsInsert) Data.Cancel();
    else if (Data.State() != vcl::dsBrowse) Data.Post();
    rtl::FreeObject(edit);
  }
  vcl::Application->OnException = nullptr;
}

// What a masked edit stores is what it shows and what the person typed:
// a record value written without the mask's literals, with literals the
// mask does not save, or longer than the mask keeps every character when
// one place is typed over (a value the mask cannot hold is named on
// leaving, never stored cut); a mask longer than its field stops typing at
// the field's size; an emptied edit stores an empty value, not the mask's
// literals; Ctrl+Z back to the record's value leaves without a word; a
// paste goes in whole or is refused whole and named.
TEST_F(ZclBoundText, AMaskedEditStoresWhatItShowsAndWhatWasTyped) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  struct TCase {
    const char* Name;
    const char16_t* Field;
    const char16_t* Mask;
    const char16_t* Start;  // nullptr: null
    const char16_t* Shown;  // the edit's text once entered
    std::vector<TStep> Steps;  // after the click into the edit; Tab leaves
    const char16_t* Stored;
    size_t Errors;
  };
  using vcl::VK_HOME, vcl::VK_END, vcl::VK_TAB, vcl::VK_ESCAPE, vcl::VK_BACK, vcl::VK_DELETE, vcl::ssCtrl,
      vcl::ssShift;
  const TCase cases[] = {
      {"no literals in the value, literals saved", u"CODE", u"999-999;1;_", u"123456", u"123-456",
       {K(VK_HOME), T(u"9"), K(VK_TAB)}, u"923-456", 0},
      {"no literals in the value, required places", u"CODE", u"000-000;1;_", u"123456", u"123-456",
       {K(VK_HOME), T(u"9"), K(VK_TAB)}, u"923-456", 0},
      {"no literals, a refused letter, the last digit taken back", u"CODE", u"999-999;1;_", u"12a456", u"12a-456",
       {K(VK_END), K(VK_BACK), K(VK_TAB), K(VK_ESCAPE), K(VK_TAB)}, u"12a456", 1},
      {"literals in the value, none saved", u"CODE", u"999-999;0;_", u"123-456", u"123456",
       {K(VK_HOME), T(u"9"), K(VK_TAB)}, u"923456", 0},
      {"a value longer than the mask, untouched", u"CODE", u"000-000;0;_", u"1234567", u"1234567", {K(VK_TAB)},
       u"1234567", 0},
      {"a value longer than the mask, typed over: named, Esc", u"CODE", u"000-000;0;_", u"1234567", u"1234567",
       {K(VK_HOME), T(u"9"), K(VK_TAB), K(VK_ESCAPE), K(VK_TAB)}, u"1234567", 1},
      {"a value longer than the mask, the rest taken away", u"CODE", u"000-000;0;_", u"1234567", u"1234567",
       {K(VK_HOME), T(u"9"), K(VK_END), K(VK_BACK), K(VK_TAB)}, u"923456", 0},
      {"a mask longer than its field stops at the field's size", u"SHORT", u"99-99;1;_", nullptr, u"",
       {T(u"1234"), K(VK_TAB)}, u"12-3", 0},
      {"emptied, literals saved", u"CODE", u"999-999;1;_", u"123-456", u"123-456",
       {K(VK_HOME), K(VK_END, {ssShift}), K(VK_DELETE), K(VK_TAB)}, u"", 0},
      {"Ctrl+Z back to the record's value", u"CODE", u"000-000;0;_", u"12a456", u"12a456",
       {K(VK_HOME), T(u"9"), K(u'Z', {ssCtrl}), K(VK_TAB)}, u"12a456", 0},
      {"a paste with a group space is refused whole", u"CODE", u"999-999;0;_", u"111111", u"111111",
       {K(VK_HOME), K(VK_END, {ssShift}), P(u"123 456"), K(VK_TAB)}, u"111111", 1},
      {"a paste with a letter is refused whole", u"CODE", u"999-999;0;_", u"111111", u"111111",
       {K(VK_HOME), K(VK_END, {ssShift}), P(u"12a456"), K(VK_TAB)}, u"111111", 1},
      {"a paste longer than the places is refused whole", u"CODE", u"999-999;0;_", u"111111", u"111111",
       {K(VK_HOME), K(VK_END, {ssShift}), P(u"123-4567"), K(VK_TAB)}, u"111111", 1},
      {"a paste with the literal and a line end", u"CODE", u"999-999;0;_", u"111111", u"111111",
       {K(VK_HOME), K(VK_END, {ssShift}), P(u"123-456\r\n"), K(VK_TAB)}, u"123456", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    vcl::TField* field = Data.FieldByName(c.Field);
    Data.Edit();
    field->SetEditMask(u"");
    if (c.Start) field->SetAsString(c.Start);
    else field->Clear();
    Data.Post();
    auto* edit = rtl::NewObject<TZtEdit>(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 300, 23);
    field->SetEditMask(c.Mask);
    edit->SetDataSource(&Source);
    edit->SetDataField(c.Field);
    Pump();
    vcl::MouseClick(vcl::WindowCenter(edit->Handle()));
    Pump();
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), rtl::StringToUtf8(c.Shown)) << "the value as the record holds it";
    Do(c.Steps);
    Pump();
    EXPECT_EQ(errors.size(), c.Errors);
    EXPECT_FALSE(edit->Focused()) << "the person is held in the edit";
    if (Data.State() != vcl::dsBrowse) Data.Post();
    EXPECT_EQ(rtl::StringToUtf8(field->AsString()), rtl::StringToUtf8(c.Stored));
    rtl::FreeObject(edit);
    field->SetEditMask(u"");
  }
  vcl::Application->OnException = nullptr;
}

// A data set that refuses editing (read-only, or one whose BeforeEdit
// aborts) keeps its record: no key, cut or paste changes the control's
// text, before or after the control is left and entered again.
TEST_F(ZclBoundText, ARefusingDataSetKeepsItsRecordAndTheControlShowsIt) {
  struct TAbortEdit {
    void BeforeEdit(vcl::TDataSet*) { rtl::Abort(); }
  } abort;
  struct TRefusal {
    const char* Name;
    std::function<void()> Apply;
  };
  const TRefusal refusals[] = {
      {"read-only", [&] { Data.SetReadOnly(true); }},
      {"BeforeEdit aborts", [&] { Data.BeforeEdit = rtl::MethodOf<&TAbortEdit::BeforeEdit>(&abort); }},
  };
  using vcl::VK_BACK, vcl::VK_DELETE, vcl::VK_HOME, vcl::VK_INSERT, vcl::VK_LEFT, vcl::ssCtrl, vcl::ssShift;
  const struct {
    const char* Name;
    std::vector<TStep> Steps;
  } uses[] = {
      {"Delete", {K(VK_HOME), K(VK_DELETE)}},
      {"Backspace", {K(VK_BACK)}},
      {"Ctrl+Backspace", {K(VK_BACK, {ssCtrl})}},
      {"Shift+Insert", {K(VK_INSERT, {ssShift})}},
      {"Shift+Delete", {K(VK_LEFT, {ssShift}), K(VK_LEFT, {ssShift}), K(VK_DELETE, {ssShift})}},
      {"Ctrl+X", {K(VK_LEFT, {ssShift}), K(u'X', {ssCtrl})}},
      {"Ctrl+V", {K(u'V', {ssCtrl})}},
      {"typing", {T(u"x\U0001F600")}},
  };
  for (const TRefusal& refusal : refusals) {
    refusal.Apply();
    for (const TTextKind kind : kTextKinds) {
      vcl::TWinControl* control = MakeControl(kind, u"NAME");
      for (const auto& use : uses) {
        SCOPED_TRACE(std::string(refusal.Name) + ", " + KindName(kind) + ": " + use.Name);
        vcl::Clipboard()->SetAsText(u"VLOZENE");
        Enter(control);
        Do(use.Steps);
        EXPECT_EQ(control->Text(), u"Name 1");
        Leave();
        EXPECT_EQ(control->Text(), u"Name 1");
        EXPECT_EQ(Data.State(), vcl::dsBrowse);
        EXPECT_EQ(Data.FieldByName(u"NAME")->AsString(), u"Name 1");
        Enter(control);
        EXPECT_EQ(control->Text(), u"Name 1") << "coming back";
        Leave();
      }
      rtl::FreeObject(control);
    }
    Data.SetReadOnly(false);
    Data.BeforeEdit = nullptr;
  }
}

// A bound combo box writes typed text when it is left, as the edit does:
// the field's checks see the whole value, never half of it.
TEST_F(ZclBoundText, AComboBoxWritesTypedTextWhenLeft) {
  auto* num = static_cast<vcl::TIntegerField*>(Data.FieldByName(u"NUM"));
  num->SetMinValue(10);
  num->SetMaxValue(99);
  struct TSeen {
    std::vector<String> Validated, Changed;
    void Validate(vcl::TField* f) { Validated.push_back(f->AsString()); }
    void Change(vcl::TField* f) { Changed.push_back(f->AsString()); }
  } seen;
  num->OnValidate = rtl::MethodOf<&TSeen::Validate>(&seen);
  num->OnChange = rtl::MethodOf<&TSeen::Change>(&seen);
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);

  auto* combo = static_cast<TZtComboBox*>(MakeControl(TTextKind::Combo, u"NUM"));
  EXPECT_EQ(combo->Text(), u"15");
  Enter(combo);
  combo->SelectAll();
  Type(u"42");
  EXPECT_EQ(combo->Text(), u"42");
  EXPECT_EQ(num->AsInteger(), 15) << "nothing is written while typing";
  EXPECT_TRUE(seen.Validated.empty());
  Key(vcl::VK_TAB);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(num->AsInteger(), 42);
  EXPECT_EQ(seen.Validated, std::vector<String>{u"42"});
  EXPECT_EQ(seen.Changed, std::vector<String>{u"42"});
  Data.Post();

  // A value out of range is refused when the box is left: the focus stays,
  // Esc gives the field's value back.
  Enter(combo);
  combo->SelectAll();
  Type(u"4");
  Key(vcl::VK_TAB);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(num->AsInteger(), 42);
  Key(vcl::VK_ESCAPE);
  EXPECT_EQ(combo->Text(), u"42");
  vcl::Application->OnException = nullptr;
}

// A number's display format does not decide what is stored: entered, the
// edit shows the field's text to edit (in the edit format when there is
// one), so a person who types and takes it back stores the value as it
// was, whole; left, the edit shows the display format again, and a value
// typed is stored as typed.
TEST_F(ZclBoundText, AFormattedNumberIsStoredWholeUnlessRetyped) {
  for (const char16_t* editFormat : {u"", u"0.0000"}) {
    SCOPED_TRACE(rtl::StringToUtf8(editFormat));
    TRefDataSet amounts;
    amounts.FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
    amounts.Open();
    amounts.AppendRecord({rtl::Variant(1.2345)});
    amounts.First();
    auto* field = static_cast<vcl::TFloatField*>(amounts.FieldByName(u"AMOUNT"));
    field->SetDisplayFormat(u"0.00");
    field->SetEditFormat(editFormat);
    Source.SetDataSet(&amounts);
    auto* edit = MakeControl(TTextKind::Edit, u"AMOUNT");
    EXPECT_EQ(edit->Text(), field->DisplayText());
    Enter(edit);
    EXPECT_EQ(edit->Text(), field->Text()) << "the field's text to edit";
    Type(u"9");
    Key(vcl::VK_BACK);
    Key(vcl::VK_TAB);
    EXPECT_FALSE(edit->Focused());
    EXPECT_EQ(field->AsFloat(), 1.2345);
    EXPECT_EQ(edit->Text(), field->DisplayText()) << "left, the display format";
    amounts.Post();
    EXPECT_EQ(field->AsFloat(), 1.2345);
    Key(vcl::VK_TAB, {vcl::ssShift});  // back into the edit, its text chosen
    ASSERT_TRUE(edit->Focused());
    static_cast<TZtEdit*>(edit)->SelectAll();
    Type(u"2");
    Key(vcl::VK_TAB);
    EXPECT_EQ(field->AsFloat(), 2.0);
    amounts.Post();
    EXPECT_EQ(field->AsFloat(), 2.0);
    EXPECT_EQ(edit->Text(), field->DisplayText());
    rtl::FreeObject(edit);
    Source.SetDataSet(nullptr);
  }
}

}  // namespace
