// A pick list dropped below an editor, built on the list box the way the
// grids build theirs: a list box child of the editor whose window is taken
// out of the editor's (a floating tool window that is never activated),
// shown and hidden with SetWindowPos only, drawn as focused while the keys
// stay with the editor, which hands them on; typing searches the items
// (LB_SELECTSTRING); a release inside the list picks, Esc, a release outside,
// a press elsewhere in the form (CM_CANCELMODE) and the loss of the focus
// close it without a choice.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclPopupListTestSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace {

using namespace vcl;
using namespace vcltest;

// The dialog the pick list tests share. Its children belong to the form, and the default OK button
// lets a final Enter close it with mrOk once the list no longer takes the key.
class TPickForm : public TForm {
 public:
  TPickForm() : TForm(nullptr) {
    SetName(u"Picks");
    SetBounds(100, 100, 320, 200);
    Editor = new TTestPickEdit(this);
    Editor->SetName(u"Editor");
    Editor->SetParent(this);
    Editor->SetBounds(10, 10, 150, 21);
    Editor->SetText(u"");
    // The words are chosen for the search: "b" finds beta (1), "br" finds bravo (2), "bro" finds
    // brown (3) and "g" finds gamma (4).
    for (const char16_t* s : {u"alpha", u"beta", u"bravo", u"brown", u"gamma"}) Editor->PickList()->Items()->Add(s);
    Other = new TEdit(this);
    Other->SetName(u"Other");
    Other->SetParent(this);
    Other->SetBounds(10, 120, 150, 21);
    Ok = new TButton(this);
    Ok->SetName(u"OK");
    Ok->SetCaption(u"OK");
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->SetParent(this);
    Ok->SetBounds(200, 150, 75, 25);
  }
  TTestPickEdit* Editor;
  TEdit* Other;
  TButton* Ok;
};

class PopupListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    // The test owns the time: it stands still unless Clock is changed, so the pause that restarts
    // the search can be set exactly and does not depend on how fast the machine is.
    SetClockSource([this] { return Clock; }, false);
  }
  void TearDown() override {
    // Messages still queued are handled while the test clock is in place. The clock source refers
    // to this fixture, so it must be removed before the fixture is destroyed.
    Application->ProcessMessages();
    SetClockSource(nullptr, true);
  }
  // Puts the failure text after the steps, so a failed check shows both how far the script came
  // and why it stopped.
  static std::string Transcript(const TScriptedResponder& r) {
    std::string t;
    for (const String& line : r.Transcript()) t += U8(line) + "\n";
    return t + U8(r.Failure());
  }
  UInt64 Clock = 1000000;
  TInteractiveScope Interactive{true};
};

TEST_F(PopupListTest, PicksByKeysTypingAndTheMouseUnderTheResponder) {
  struct TCase {
    const char* What;
    const char16_t* Script;
    const char16_t* Text;      // the editor's text at the end
    const char16_t* Stored;    // values stored, "|" between them
  };
  // While the list is open, Enter only accepts the item; it takes another Enter to reach the OK
  // button. That is why cases accepted by Enter end with two, while those closed by a click, Esc,
  // Alt+Up or Tab end with one. In "picked twice", #4 counts from zero and means gamma.
  const TCase cases[] = {
      {"Alt+Down, Down twice, Enter", u"key Alt+Down\nkey Down\nkey Down\nkey Enter\nkey Enter", u"beta", u"beta"},
      {"Esc closes without a choice", u"key Alt+Down\nkey Down\nkey Esc\nkey Enter", u"", u""},
      {"Alt+Up accepts", u"key Alt+Down\nkey End\nkey Alt+Up\nkey Enter", u"gamma", u"gamma"},
      {"typed letters search", u"key Alt+Down\ntype br\nkey Enter\nkey Enter", u"bravo", u"bravo"},
      {"typed letters go on", u"key Alt+Down\ntype bro\nkey Enter\nkey Enter", u"brown", u"brown"},
      {"backspace starts again", u"key Alt+Down\ntype br\nkey BkSp\ntype g\nkey Enter\nkey Enter", u"gamma",
       u"gamma"},
      {"picked by a click", u"key Alt+Down\npick Editor/List brown\nkey Enter", u"brown", u"brown"},
      {"picked twice", u"key Alt+Down\npick List beta\nkey Alt+Down\npick List #4\nkey Enter", u"gamma",
       u"beta|gamma"},
      {"the same value is not stored again",
       u"key Alt+Down\npick List beta\nkey Alt+Down\nkey Enter\nkey Enter", u"beta", u"beta"},
      {"the focus leaving closes", u"key Alt+Down\nkey Down\nkey Tab\nkey Enter", u"", u""},
      {"the button drops and a click picks", u"do button\npick List alpha\nkey Enter", u"alpha", u"alpha"},
  };
  for (const TCase& c : cases) {
    TPickForm* form = rtl::NewObject<TPickForm>();
    TScriptedResponder r;
    r.Expect(u"Picks");
    String script = c.Script;
    const String button = u"do button\n";
    // "do button" is not passed to the script reader: the test recognises it at the start of the
    // text, adds a callback that uses the mouse instead, and cuts it off before Load.
    if (script.starts_with(button)) {
      // A press and release on the button at the editor's right.
      r.Do(u"press the button", [form](TCustomForm*) {
        TTestPickEdit* e = form->Editor;
        // Three pixels in from the right edge at half height lies on the drop button. The point is
        // worked out when the step runs, with the form already on the screen.
        const TPoint p = e->ClientToScreen(TPoint(e->ClientWidth() - 3, e->ClientHeight() / 2));
        MouseMove(p);
        MouseClick(p);
      });
      script = script.substr(button.size());
    }
    r.Load(script);
    r.Install();
    EXPECT_EQ(form->ShowModal(), mrOk) << c.What << "\n" << Transcript(r);
    EXPECT_EQ(U8(form->Editor->Text()), U8(c.Text)) << c.What;
    EXPECT_EQ(U8(form->Editor->StoredText()), U8(c.Stored)) << c.What;
    EXPECT_FALSE(form->Editor->ListVisible()) << c.What;
    // Taken out before the form is freed and before r goes out of scope, so the next case installs
    // its own responder on a clean slate.
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST_F(PopupListTest, TheListFloatsBelowTheEditorWithoutTakingTheFocus) {
  TPickForm* form = rtl::NewObject<TPickForm>();
  form->Show();
  form->Editor->SetFocus();
  Application->ProcessMessages();
  TTestPickEdit* e = form->Editor;
  e->DropDown();
  Application->ProcessMessages();
  // Kept for the whole test. Closing the list only hides its window, so the handle can still be
  // asked about after the release outside.
  const HWND list = e->PickList()->Handle();
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(GetParent(list), HWND(0)) << "taken out of the editor's window";
  EXPECT_EQ(GetWindowLong(list, GWL_EXSTYLE), NativeInt(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_BORDER);
  EXPECT_EQ(GetClassStyle(list), Cardinal(CS_SAVEBITS));
  TRect editor, dropped;
  GetWindowRect(e->Handle(), editor);
  GetWindowRect(list, dropped);
  EXPECT_EQ(dropped.Left, editor.Left);
  EXPECT_EQ(dropped.Top, editor.Bottom);
  EXPECT_EQ(dropped.Width(), editor.Width());
  EXPECT_EQ(dropped.Height(), 5 * e->PickList()->ItemHeight() + 4) << "all five rows and the border";
  // The control's bounds follow its window on the screen.
  EXPECT_EQ(e->PickList()->Left(), dropped.Left);
  EXPECT_EQ(e->PickList()->Top(), dropped.Top);
  // The list is drawn as focused, yet the real focus and the activation must stay where they were,
  // or the keys would no longer reach the editor.
  EXPECT_EQ(GetFocus(), e->Handle());
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  EXPECT_TRUE(e->PickList()->DrawnFocused());

  // A click in the list neither activates it nor takes the focus.
  const TRect item = e->PickList()->ItemRect(1);
  const TPoint p = e->PickList()->ClientToScreen(TPoint(item.Left + 5, item.Top + 2));
  // The press lands on the second row, beta, but pressing alone chooses nothing: the list stays
  // open and captures the mouse until the release decides.
  MouseDown(p);
  Application->ProcessMessages();
  EXPECT_TRUE(e->ListVisible());
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  EXPECT_EQ(GetFocus(), e->Handle());
  EXPECT_EQ(GetCapture(), list) << "the list tracks the press";
  // Released outside: closed without a choice.
  MouseUp(form->ClientToScreen(TPoint(300, 100)));
  Application->ProcessMessages();
  EXPECT_FALSE(e->ListVisible());
  EXPECT_FALSE(IsWindowVisible(list));
  // The row pressed before must not have been taken over as the text.
  EXPECT_EQ(U8(e->Text()), "");

  // A press elsewhere in the form cancels the mode: the list closes.
  e->DropDown();
  Application->ProcessMessages();
  ASSERT_TRUE(e->ListVisible());
  // An empty spot of the form, right of both edits and above the button, so no other control takes
  // the focus and the editor still has it afterwards.
  MouseClick(form->ClientToScreen(TPoint(300, 60)));
  Application->ProcessMessages();
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(GetFocus(), e->Handle());
  rtl::FreeObject(form);
}

TEST_F(PopupListTest, PressingTheButtonAndDraggingIntoTheListPicksOnRelease) {
  TPickForm* form = rtl::NewObject<TPickForm>();
  form->Show();
  form->Editor->SetFocus();
  Application->ProcessMessages();
  TTestPickEdit* e = form->Editor;
  const TPoint button = e->ClientToScreen(TPoint(e->ClientWidth() - 3, e->ClientHeight() / 2));
  MouseMove(button);
  MouseDown(button);
  Application->ProcessMessages();
  ASSERT_TRUE(e->ListVisible());
  // While the button is held the editor has the capture, so it sees the mouse moving even when the
  // pointer has left it for the list.
  EXPECT_EQ(GetCapture(), e->Handle());
  // Into the list: the press goes on in the list.
  TTestPickList* list = e->PickList();
  const TRect third = list->ItemRect(2);
  const TPoint p = list->ClientToScreen(TPoint(third.Left + 10, third.Top + 3));
  MouseMove(p);
  Application->ProcessMessages();
  // On entering the list the capture passes from the editor to the list, which from then on
  // follows the pointer without a new press. Row 2 is selected at once.
  EXPECT_EQ(GetCapture(), list->Handle());
  EXPECT_EQ(list->ItemIndex(), 2);
  const TRect fourth = list->ItemRect(3);
  const TPoint q = list->ClientToScreen(TPoint(fourth.Left + 10, fourth.Top + 3));
  MouseMove(q);
  // The row under the pointer at the release counts, not the one where the list was entered: from
  // row 2 (bravo) to row 3 (brown).
  MouseUp(q);
  Application->ProcessMessages();
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(U8(e->Text()), "brown");
  EXPECT_EQ(GetCapture(), HWND(0));
  rtl::FreeObject(form);
}

TEST_F(PopupListTest, TheSearchRestartsAfterAPauseAndKeepsThirtyTwoCharacters) {
  TPickForm* form = rtl::NewObject<TPickForm>();
  form->Show();
  form->Editor->SetFocus();
  Application->ProcessMessages();
  TTestPickEdit* e = form->Editor;
  TTestPickList* list = e->PickList();
  e->DropDown();
  // The messages are handled before the call returns, so the selection can be checked at once. The
  // clock does not move within a call, so its characters belong to one search.
  auto type = [&](StringView text) {
    TypeText(text);
    Application->ProcessMessages();
  };
  // The search text grows from "b" (beta, 1) to "br" (bravo, 2). After 2001 it restarts with "g"
  // (gamma, 4); had it gone on, "brg" would match nothing and 2 would stay selected.
  type(u"b");
  EXPECT_EQ(list->ItemIndex(), 1);
  Clock += 2000;
  type(u"r");
  EXPECT_EQ(list->ItemIndex(), 2) << "two seconds still go on";
  Clock += 2001;
  type(u"g");
  EXPECT_EQ(list->ItemIndex(), 4) << "a longer pause starts again";
  EXPECT_EQ(U8(list->SearchText()), "g");
  // Together with the "g" already there this is longer than the limit, so the characters beyond
  // the 32nd are dropped. "gamma" is matched on the way, and the x's that follow match nothing.
  type(u"ammaxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  EXPECT_EQ(list->SearchText().size(), 32u);
  EXPECT_EQ(list->ItemIndex(), 4) << "no item found keeps the one selected";
  EXPECT_EQ(U8(e->Text()), "") << "the characters went to the list, not the editor";
  // Backspace drops the whole search text, not just its last character.
  TypeKey(VK_BACK);
  Application->ProcessMessages();
  EXPECT_EQ(U8(list->SearchText()), "") << "backspace empties the search";
  TypeKey(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(e->ListVisible());
  rtl::FreeObject(form);
}

TEST(PopupListMessages, SelectStringSearchesAfterTheStartAndWraps) {
  UseHeadlessBackend();
  TForm* form = rtl::NewObject<TForm>();
  TListBox* box = new TListBox(form);
  box->SetParent(form);
  for (const char16_t* s : {u"Abc", u"abd", u"b", u"ABX"}) box->Items()->Add(s);
  const HWND h = box->Handle();
  struct TCase {
    WPARAM Start;
    const char16_t* Text;
    LRESULT Found;
  };
  // The search compares beginnings without regard to case, starts at the item after Start and
  // wraps. From 1, "ab" passes over b and finds ABX at 3; from 3 it wraps to Abc at 0. Both 0xFFFF
  // and -1 mean from the top, a start past the end (99) does the same, and an empty text matches
  // the first item.
  const TCase cases[] = {
      {0xFFFF, u"ab", 0}, {WPARAM(-1), u"AB", 0}, {0, u"ab", 1}, {1, u"ab", 3}, {3, u"ab", 0},
      {99, u"b", 2},      {0xFFFF, u"abx", 3},   {0xFFFF, u"", 0}, {0xFFFF, u"c", LB_ERR},
  };
  for (const TCase& c : cases) {
    // Cleared before each search, so a selection from the previous case cannot pass for a result
    // and a failed search must leave -1.
    box->SetItemIndex(-1);
    const LRESULT r = SendMessage(h, LB_SELECTSTRING, c.Start, LPARAM(c.Text));
    EXPECT_EQ(r, c.Found) << U8(c.Text) << " from " << c.Start;
    EXPECT_EQ(box->ItemIndex(), c.Found == LB_ERR ? -1 : Integer(c.Found)) << U8(c.Text);
  }
  rtl::FreeObject(form);
}

class PopupListX11 : public vcltest::X11Test {};

TEST_F(PopupListX11, TheDroppedListIsARealWindowThatKeysAndTheMousePickFrom) {
  TPickForm* form = rtl::NewObject<TPickForm>();
  form->SetCaption(u"Výber");
  TTestPickEdit* e = form->Editor;
  form->Show();
  // On a real display activation and focus arrive as events some time after Show, so the test
  // waits for them before it sends any keys.
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active() && e->Focused(); }, 10000));
  ASSERT_TRUE(FocusWindow("Výber"));

  // Keys: Alt+Down drops the list, typed letters search, Return picks.
  ASSERT_TRUE(Keys({"alt+Down", "g", "a", "Return"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return e->Text() == u"gamma"; }, 10000)) << U8(e->Text());
  EXPECT_FALSE(e->ListVisible());

  // The mouse: Alt+Down, then a click on the third item of the list.
  ASSERT_TRUE(Keys({"alt+Down"}));
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return e->ListVisible(); }, 10000));
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  TTestPickList* list = e->PickList();

  // Row 2 is bravo. The text is still gamma from the keys, so the change can only come from this
  // click.
  const TRect third = list->ItemRect(2);
  ASSERT_TRUE(ClickAt(list->ClientToScreen(TPoint(third.Left + 10, (third.Top + third.Bottom) / 2))));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return e->Text() == u"bravo"; }, 10000)) << U8(e->Text());
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(GetActiveWindow(), form->Handle());

  rtl::FreeObject(form);
}

}  // namespace
