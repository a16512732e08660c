// The push button and the edit on a form of the headless back-end.
#include "platform/vcl/VclStdCtrls.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;
using vcltest::TRecorder;

class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    Form = new TForm;
    Edit = new TEdit(Form);
    Edit->SetName(u"Edit");
    Edit->SetParent(Form);
    Edit->OnChange = rtl::MethodOf<&TRecorder::Change>(&Events);
    Button = new TButton(Form);
    Button->SetName(u"Button");
    Button->SetCaption(u"&Save");
    Button->SetTop(40);
    Button->SetParent(Form);
    Button->OnClick = rtl::MethodOf<&TRecorder::Click>(&Events);
    Form->Show();
    Edit->SetFocus();
    Application->ProcessMessages();
    Events.Clear();
  }
  void TearDown() override { rtl::FreeObject(Form); }

  static void Type(StringView text) {
    TypeText(text);
    Application->ProcessMessages();
  }
  static void Key(Word key, TShiftState shift = {}) {
    TypeKey(key, shift);
    Application->ProcessMessages();
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TButton* Button = nullptr;
  TRecorder Events;
};

TEST_F(StdCtrlsTest, TypingEditsTheTextAtTheCaret) {
  struct TStep {
    const char16_t* Typed;  // typed text (nullptr: the key below)
    Word Key;
    TShiftState Shift;
    const char16_t* Text;
    Integer SelStart, SelLength;
  };
  const TStep steps[] = {
      {u"Hello", 0, {}, u"Hello", 5, 0},
      {nullptr, VK_LEFT, {}, u"Hello", 4, 0},
      {nullptr, VK_LEFT, {ssShift}, u"Hello", 3, 1},
      {u"L", 0, {}, u"HelLo", 4, 0},                  // replaces the selection
      {nullptr, VK_HOME, {ssShift}, u"HelLo", 0, 4},
      {nullptr, VK_DELETE, {}, u"o", 0, 0},
      {nullptr, VK_END, {}, u"o", 1, 0},
      {u"\b", 0, {}, u"", 0, 0},
      {nullptr, VK_BACK, {}, u"", 0, 0},              // nothing left to remove
      {u"Dobrý deň", 0, {}, u"Dobrý deň", 9, 0},       // characters of no US key
  };
  for (const TStep& s : steps) {
    if (s.Typed) Type(s.Typed);
    else Key(s.Key, s.Shift);
    EXPECT_EQ(Edit->Text(), s.Text) << rtl::StringToUtf8(s.Text);
    EXPECT_EQ(Edit->SelStart(), s.SelStart) << rtl::StringToUtf8(s.Text);
    EXPECT_EQ(Edit->SelLength(), s.SelLength) << rtl::StringToUtf8(s.Text);
  }
  EXPECT_TRUE(Edit->Modified());
}

TEST_F(StdCtrlsTest, LimitsReadOnlyUndoAndTheClipboard) {
  Edit->SetMaxLength(3);
  Type(u"abcdef");
  EXPECT_EQ(Edit->Text(), u"abc");
  Edit->SetMaxLength(0);
  Edit->SelectAll();
  Key('C', {ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), u"abc");
  Key(VK_END);
  Key('V', {ssCtrl});
  EXPECT_EQ(Edit->Text(), u"abcabc");
  Key('Z', {ssCtrl});
  EXPECT_EQ(Edit->Text(), u"abc");
  Edit->SetReadOnly(true);
  Type(u"x");
  Key(VK_BACK);
  Key('V', {ssCtrl});
  EXPECT_EQ(Edit->Text(), u"abc");
  Edit->SetReadOnly(false);
  // Pasted line breaks end the pasted text.
  Clipboard()->SetAsText(u"one\r\ntwo");
  Edit->SetSelStart(0);
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->Text(), u"oneabc");
  Edit->SetPasswordChar(u'*');
  Edit->SelectAll();
  Edit->CopyToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), u"one\r\ntwo") << "a password is not copied";
}

TEST_F(StdCtrlsTest, ProgramChangesAndMessagesReachTheEdit) {
  Edit->SetText(u"set");
  EXPECT_EQ(Events.Log, std::vector<std::string>{"change:Edit"});
  EXPECT_FALSE(Edit->Modified());
  EXPECT_EQ(GetWindowText(Edit->Handle()), u"set");
  SendMessage(Edit->Handle(), EM_SETSEL, 1, -1);
  EXPECT_EQ(Edit->SelText(), u"et");
  const rtl::String replacement = u"ome";
  SendMessage(Edit->Handle(), EM_REPLACESEL, 1, LPARAM(replacement.c_str()));
  EXPECT_EQ(Edit->Text(), u"some");
  Cardinal start = 0, end = 0;
  SendMessage(Edit->Handle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(end, 4u);
  EXPECT_EQ(SendMessage(Edit->Handle(), WM_GETDLGCODE) & DLGC_WANTCHARS, DLGC_WANTCHARS);
  SendMessage(Edit->Handle(), EM_SETREADONLY, 1);
  EXPECT_TRUE(Edit->ReadOnly());
}

TEST_F(StdCtrlsTest, ButtonsClickBySpaceAcceleratorAndMessage) {
  Button->SetFocus();
  Key(VK_SPACE);
  Edit->SetFocus();
  Key('S', {ssAlt});  // the accelerator
  SendMessage(Button->Handle(), BM_CLICK);
  Key('S');           // a plain key typed into the edit is no accelerator
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"click:Button", "click:Button", "click:Button", "change:Edit"}));
  EXPECT_TRUE(IsAccel(u's', u"&Save"));
  EXPECT_FALSE(IsAccel(u'a', u"Save && &Close"));
  EXPECT_TRUE(IsAccel(u'c', u"Save && &Close"));
}

}  // namespace
