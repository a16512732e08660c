// The masked edit on a form of the headless back-end: typing into a mask,
// the text with and without literals, validation, reset and the clipboard.
#include "platform/vcl/VclMask.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

class MaskEditTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    Form = new TForm;
    Mask = new TMaskEdit(Form);
    Mask->SetName(u"Mask");
    Mask->SetParent(Form);
    Other = new TEdit(Form);
    Other->SetName(u"Other");
    Other->SetTop(40);
    Other->SetParent(Form);
    Form->Show();
    Mask->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override { rtl::FreeObject(Form); }
  TForm* Form = nullptr;
  TMaskEdit* Mask = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(MaskEditTest, TypingFollowsTheMask) {
  struct TCase {
    const char16_t* EditMask;
    const char16_t* Typed;
    const char16_t* EditText;
    const char16_t* Text;
    Cardinal Beeps;
  };
  const TCase cases[] = {
      {u"00/00/0000;1;_", u"24122026", u"24.12.2026", u"24.12.2026", 0},  // the date separator of the settings
      {u"00/00/0000;1;_", u"2412", u"24.12.____", u"24.12.    ", 0},
      {u"00/00/0000;0;_", u"2412", u"24.12.____", u"2412", 0},
      {u"00/00/0000;1;_", u"2x4", u"24.__.____", u"24.  .    ", 1},      // a letter does not fit a digit
      {u">LL-000;0;*", u"sk-123", u"SK-123", u"SK123", 0},              // upper case, a typed literal skips it
      {u"<LLL;1;_", u"ABC", u"abc", u"abc", 0},
      {u"(999) 000;1; ", u"12345", u"(123) 45 ", u"(123) 45 ", 0},
      {u"\\A00;1;_", u"12", u"A12", u"A12", 0},                          // an escaped literal
      {u"#00;1;_", u"-12", u"-12", u"-12", 0},
      {u"99:99;1;_", u"0930", u"09:30", u"09:30", 0},
  };
  for (const TCase& c : cases) {
    Mask->SetEditMask(u"");
    Mask->SetText(u"");
    Mask->SetEditMask(c.EditMask);
    Mask->SetFocus();
    Mask->SetSelStart(0);
    const Cardinal beeps = MessageBeepCount();
    Type(c.Typed);
    EXPECT_EQ(U8(Mask->EditText()), U8(c.EditText)) << U8(c.EditMask);
    EXPECT_EQ(U8(Mask->Text()), U8(c.Text)) << U8(c.EditMask);
    EXPECT_EQ(MessageBeepCount() - beeps, c.Beeps) << U8(c.EditMask);
  }
}

TEST_F(MaskEditTest, TextIsFormattedIntoTheMask) {
  Mask->SetEditMask(u"00/00/0000;0;_");
  Mask->SetText(u"01022026");
  EXPECT_EQ(Mask->EditText(), u"01.02.2026");
  EXPECT_EQ(Mask->Text(), u"01022026");
  Mask->SetEditMask(u"00/00/0000;1;_");
  Mask->SetText(u"03.04.2027");
  EXPECT_EQ(Mask->EditText(), u"03.04.2027");
  Mask->SetEditText(u"05.0");
  EXPECT_EQ(Mask->EditText(), u"05.0_.____");
  EXPECT_EQ(Mask->MaxLength(), 10);
  // Without a mask the edit is a plain one again.
  Mask->SetEditMask(u"");
  EXPECT_FALSE(Mask->IsMasked());
  Mask->SetText(u"free text");
  EXPECT_EQ(Mask->Text(), u"free text");
  EXPECT_EQ(Mask->MaxLength(), 0);
}

// A shown text set from a value that holds no literals (a field whose mask
// saves none) fills the places in order: no literal covers a character.
TEST_F(MaskEditTest, AShownTextWithoutLiteralsFillsThePlacesInOrder) {
  struct TCase {
    const char16_t* Mask;
    const char16_t* Value;
    const char16_t* Shown;
  };
  const TCase cases[] = {
      {u"000-000;0;_", u"123456", u"123-456"},
      {u"000-000;0;_", u"12345", u"123-45_"},
      {u"000-000;0;_", u"123-456", u"123-456"},
      {u"000-000;1;_", u"123456", u"123-456"},
      {u"000-000;1;_", u"123-45", u"123-45_"},
      {u"00/00/0000;0;_", u"01022026", u"01.02.2026"},
      // What the places cannot take follows them, never dropped.
      {u"000-000;0;_", u"1234567", u"123-4567"},
      {u"000-000;1;_", u"123-4567", u"123-4567"},
      {u"000-000;1;_", u"1234567", u"123-4567"},
      // A dash in a digit place of a value that saves none stays where it is.
      {u"999-999;0;_", u"123-45", u"123--45"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(String(c.Mask) + u" " + c.Value));
    Mask->SetEditMask(c.Mask);
    Mask->SetEditText(c.Value);
    EXPECT_EQ(Mask->EditText(), c.Shown);
  }
}

TEST_F(MaskEditTest, BackspaceDeleteAndTheClipboardKeepTheMask) {
  Mask->SetEditMask(u"000-000;1;_");
  Mask->SetSelStart(0);
  Type(u"123456");
  Key(VK_BACK);
  EXPECT_EQ(Mask->EditText(), u"123-45_");
  Key(VK_BACK);
  Key(VK_BACK);
  EXPECT_EQ(Mask->EditText(), u"123-___");
  Key(VK_BACK);  // over the literal onto the 3
  EXPECT_EQ(Mask->EditText(), u"12_-___");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Mask->EditText(), u"_2_-___");
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  Clipboard()->SetAsText(u"98x");
  Key(VK_HOME);
  Key('V', {ssCtrl});  // "x" fits no place: the paste is refused whole, and named
  EXPECT_EQ(Mask->EditText(), u"_2_-___");
  EXPECT_EQ(errors, std::vector<String>{SMaskEditErr});
  Clipboard()->SetAsText(u"98");
  Key(VK_HOME);
  Key('V', {ssCtrl});
  Application->OnException = nullptr;
  EXPECT_EQ(Mask->EditText(), u"98_-___");
  Mask->SetSelStart(0);
  Mask->SetSelLength(2);
  Key('X', {ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), u"98");
  EXPECT_EQ(Mask->EditText(), u"___-___");
  Mask->SetReadOnly(true);
  Type(u"1");
  Key('V', {ssCtrl});
  EXPECT_EQ(Mask->EditText(), u"___-___");
}

// A place takes what a person sees as one character, typed or pasted: a
// flag, a letter with its marks (a mark typed after its letter joins the
// letter's place); a digit place takes a digit alone, and a mark that
// fits no place refuses the paste instead of taking a place of its own.
TEST_F(MaskEditTest, APlaceTakesAWholeCharacterTypedOrPasted) {
  struct TCase {
    const char* Name;
    const char16_t* EditMask;
    const char16_t* Typed;
    const char16_t* Pasted;
    const char16_t* EditText;
    Cardinal Beeps;
  };
  const TCase cases[] = {
      {"a flag pasted into the last place", u"cccccc;0;_", nullptr, u"abcde\U0001F1F8\U0001F1F0",
       u"abcde\U0001F1F8\U0001F1F0", 0},
      {"a flag typed key by key", u"cccc;0;_", u"\U0001F1F8\U0001F1F0x", nullptr, u"\U0001F1F8\U0001F1F0x__", 0},
      {"a letter with its mark pasted", u"LLL;0;_", nullptr, u"e\u0301a", u"e\u0301a_", 0},
      {"a mark typed after its letter", u"LLL;0;_", u"e\u0301a", nullptr, u"e\u0301a_", 0},
      {"two marks on one letter", u"LL;0;_", nullptr, u"a\u0323\u0301b", u"a\u0323\u0301b", 0},
      {"a mark on a digit", u"000;0;_", u"1\u0301", nullptr, u"1__", 1},
      {"a digit with a mark pasted", u"000;0;_", nullptr, u"1\u03012", u"___", 1},
      {"a mark after a literal", u"\\-cc;0;_", u"\u0301", nullptr, u"-__", 1},
  };
  // A paste refused whole is named (see BackspaceDeleteAndTheClipboardKeepTheMask).
  struct TCatcher {
    void Handle(TObject*, const rtl::Exception&) {}
  } catcher;
  Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Mask->SetEditMask(u"");
    Mask->SetText(u"");
    Mask->SetEditMask(c.EditMask);
    Mask->SetFocus();
    Mask->SetSelStart(0);
    const Cardinal beeps = MessageBeepCount();
    if (c.Typed) Type(c.Typed);
    if (c.Pasted) {
      Clipboard()->SetAsText(c.Pasted);
      Key('V', {ssCtrl});
    }
    EXPECT_EQ(U8(Mask->EditText()), U8(c.EditText));
    EXPECT_EQ(MessageBeepCount() - beeps, c.Beeps);
  }
  Application->OnException = nullptr;
}

// Delete pressed again and again clears the text after the caret place by
// place, over the literals, as Backspace does from the end.
TEST_F(MaskEditTest, RepeatedDeleteClearsPlaceAfterPlace) {
  struct TCase {
    int Deletes;
    const char16_t* Shown;
  };
  const TCase cases[] = {{1, u"_23-456"}, {3, u"___-456"}, {4, u"___-_56"}, {7, u"___-___"}};
  Mask->SetEditMask(u"999-999;1;_");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Deletes);
    Mask->SetEditText(u"123-456");
    Key(VK_HOME);
    for (int i = 0; i < c.Deletes; ++i) Key(VK_DELETE);
    EXPECT_EQ(Mask->EditText(), c.Shown);
  }
}

TEST_F(MaskEditTest, ValidationAndReset) {
  Mask->SetEditMask(u"00-99;1;_");
  Mask->SetText(u"12-34");
  Other->SetFocus();
  Mask->SetFocus();
  Mask->SetSelStart(0);
  Type(u"5");
  EXPECT_TRUE(Mask->Modified());
  Key(VK_ESCAPE);  // back to the text from entering
  EXPECT_EQ(Mask->EditText(), u"12-34");
  EXPECT_FALSE(Mask->Modified());
  // Blank required positions fail validation once changed; the optional
  // ones do not.
  Mask->SetSelStart(0);
  Mask->SetSelLength(5);
  Key(VK_DELETE);
  EXPECT_EQ(Mask->EditText(), u"__-__");
  EXPECT_THROW(Mask->ValidateEdit(), EDBEditError);
  EXPECT_EQ(Mask->SelStart(), 0);
  Type(u"77");
  EXPECT_NO_THROW(Mask->ValidateEdit());
  Mask->SetModified(false);
  Mask->SetEditText(u"1_-__");
  EXPECT_NO_THROW(Mask->ValidateEdit()) << "an unchanged text is not validated";
  // Leaving an invalid edit raises and keeps the focus there.
  Mask->SetSelStart(0);
  Type(u"3");
  Mask->SetSelStart(1);
  Key(VK_DELETE);
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  Key(VK_TAB);
  Application->OnException = nullptr;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], SMaskEditErr);
  EXPECT_TRUE(Mask->Focused());
}

// A refusal leaves nothing to store and nothing to undo. The focus given
// back by the refusal's box finds the refused text: leaving refuses it
// again, and Esc puts back the text from before the change. A paste the
// mask refuses whole leaves no part of it for Ctrl+Z to bring back; a
// paste taken is undone whole.
TEST_F(MaskEditTest, ARefusalLeavesNothingToStoreOrUndo) {
  std::vector<String> errors;
  struct TCatcher {
    std::vector<String>* Errors;
    void Handle(TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
  } catcher{&errors};
  Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
  Mask->SetEditMask(u"000-000;0;_");
  Mask->SetText(u"123456");
  Other->SetFocus();
  Mask->SetFocus();
  Key(VK_HOME);
  Key(VK_DELETE);
  ASSERT_EQ(Mask->EditText(), u"_23-456");
  Key(VK_TAB);
  ASSERT_EQ(errors.size(), 1u);
  Mask->Perform(CM_ENTER, 0, 0);  // the box gives the focus back
  Key(VK_TAB);
  EXPECT_EQ(errors.size(), 2u) << "the refused text left on the second try";
  EXPECT_TRUE(Mask->Focused());
  Key(VK_ESCAPE);
  EXPECT_EQ(Mask->EditText(), u"123-456");
  Key(VK_TAB);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(Other->Focused());

  Mask->SetEditMask(u"999-999;0;_");
  Mask->SetText(u"111111");
  Mask->SetFocus();
  struct TPaste {
    const char16_t* Pasted;
    const char16_t* Shown;  // after the paste
    size_t Errors;
  };
  for (const TPaste& p : {TPaste{u"12a456", u"111-111", 3}, TPaste{u"654321", u"654-321", 2}}) {
    SCOPED_TRACE(rtl::StringToUtf8(p.Pasted));
    errors.resize(2);
    Mask->SetText(u"111111");
    Clipboard()->SetAsText(p.Pasted);
    Mask->SelectAll();
    Key('V', {ssCtrl});
    EXPECT_EQ(Mask->EditText(), p.Shown);
    EXPECT_EQ(errors.size(), p.Errors);
    Key('Z', {ssCtrl});
    EXPECT_EQ(Mask->EditText(), u"111-111") << "Ctrl+Z brought back a part of the paste";
  }
  Application->OnException = nullptr;
}

// A descendant refuses changes (as a data-aware edit does when its data set
// cannot edit): nothing typed, deleted or pasted reaches the text.
class TRefusingMaskEdit : public TMaskEdit {
 public:
  using TMaskEdit::TMaskEdit;
  bool EditCanModify() override {
    ++Asked;
    return false;
  }
  Integer Asked = 0;
};

TEST_F(MaskEditTest, EditCanModifyGuardsEveryChange) {
  auto* edit = new TRefusingMaskEdit(Form);
  edit->SetParent(Form);
  edit->SetTop(80);
  edit->SetText(u"keep");
  edit->SetFocus();
  Application->ProcessMessages();
  Type(u"x");
  Key(VK_BACK);
  Clipboard()->SetAsText(u"ab");  // a paste that would change the text
  Key('V', {ssCtrl});
  edit->SetEditMask(u"LLLL;1;_");
  edit->SetFocus();
  Type(u"y");
  Key(VK_DELETE);
  EXPECT_EQ(edit->Text(), u"keep");
  EXPECT_GE(edit->Asked, 5);
}

}  // namespace
