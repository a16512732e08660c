// The standard controls on forms of the headless back-end: the push button,
// the edit, the combo box, the check box (also driven by the scripted
// responder), the radio button, the list box, the memo and the label.
#include "platform/vcl/VclStdCtrls.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <ctime>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;
using vcltest::TRecorder;

class StdCtrlsTest : public ::testing::Test, protected vcltest::TKeyTyping {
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

// A click into an edit that holds a long text places the caret at once
// (each click tried every caret position, measuring the text up to it: 34 s
// at 100,000 characters), where the pixels put the nearest one, also after
// the text has scrolled; the text shows as it did.
TEST_F(StdCtrlsTest, AClickIntoALongTextPlacesTheCaretAtOnce) {
  String text;
  while (text.size() < 200000) text += u"Slovo a ďalšie slovo. ";
  Edit->SetWidth(300);
  Edit->SetText(text);
  Application->ProcessMessages();
  const std::clock_t start = std::clock();
  // The text starts at the margins; each character is as wide as alone.
  const Integer origin = 2 + LoWord(Cardinal(Edit->Perform(EM_GETMARGINS, 0, 0)));
  const auto nearest = [&](Integer x, Integer from) {
    Integer best = from, bestDistance = 0x7FFFFFFF;
    Integer w = 0;
    for (Integer i = from; i <= from + 120 && i <= Integer(text.size()); ++i) {
      if (std::abs(origin + w - x) < bestDistance) {
        bestDistance = std::abs(origin + w - x);
        best = i;
      }
      if (i < Integer(text.size())) w += Edit->Canvas()->TextWidth(StringView(text).substr(size_t(i), 1));
    }
    return best;
  };
  const Integer y = Edit->ClientHeight() / 2;
  for (const Integer x : {origin + 3, origin + 37, origin + 150, origin + 251}) {
    MouseClick(Edit->ClientToScreen(TPoint(x, y)));
    Application->ProcessMessages();
    EXPECT_EQ(Edit->SelStart(), nearest(x, 0)) << x;
    EXPECT_EQ(Edit->SelLength(), 0) << x;
  }
  // At the end the text has scrolled: a click near the right edge lands
  // among the last characters, and Shift+click selects back to it.
  Key(VK_END);
  MouseClick(Edit->ClientToScreen(TPoint(Edit->ClientWidth() - 40, y)));
  Application->ProcessMessages();
  const Integer n = Integer(text.size());
  EXPECT_GT(Edit->SelStart(), n - 20);
  EXPECT_LT(Edit->SelStart(), n);
  const std::string png = testing::TempDir() + "edit-long-text.png";
  SaveControlToPng(Form, rtl::Utf8ToString(png));
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 5.0) << "five clicks into " << n << " characters";
  EXPECT_TRUE(PathExists(png));
}

TEST_F(StdCtrlsTest, WordKeysMoveSelectAndDeleteWholeWords) {
  struct TStep {
    Word Key;
    TShiftState Shift;
    const char16_t* Text;
    Integer SelStart, SelLength;
  };
  // Words are runs of letters and digits (accented ones too), or of other
  // characters; the blanks after a word belong to it.
  Type(u"Platba za faktúru č.17");
  const TStep steps[] = {
      {VK_LEFT, {ssCtrl}, u"Platba za faktúru č.17", 20, 0},              // before "17"
      {VK_LEFT, {ssCtrl}, u"Platba za faktúru č.17", 19, 0},              // before "."
      {VK_LEFT, {ssCtrl}, u"Platba za faktúru č.17", 18, 0},              // before "č"
      {VK_LEFT, {ssCtrl}, u"Platba za faktúru č.17", 10, 0},              // over the blank
      {VK_RIGHT, {ssCtrl, ssShift}, u"Platba za faktúru č.17", 10, 8},    // "faktúru " selected
      {VK_RIGHT, {ssCtrl}, u"Platba za faktúru č.17", 19, 0},
      {VK_BACK, {ssCtrl}, u"Platba za faktúru .17", 18, 0},               // "č" deleted
      {VK_HOME, {}, u"Platba za faktúru .17", 0, 0},
      {VK_DELETE, {ssCtrl}, u"za faktúru .17", 0, 0},                     // "Platba " deleted
      {'A', {ssCtrl}, u"za faktúru .17", 0, 14},
      {VK_BACK, {ssCtrl}, u"", 0, 0},                                    // the selection
      {VK_LEFT, {ssCtrl}, u"", 0, 0},
  };
  for (const TStep& s : steps) {
    Key(s.Key, s.Shift);
    EXPECT_EQ(Edit->Text(), s.Text) << rtl::StringToUtf8(s.Text);
    EXPECT_EQ(Edit->SelStart(), s.SelStart) << rtl::StringToUtf8(s.Text);
    EXPECT_EQ(Edit->SelLength(), s.SelLength) << rtl::StringToUtf8(s.Text);
  }
  // A password shows no words: Ctrl+Left goes to its start.
  Edit->SetPasswordChar(u'*');
  Type(u"tajne heslo");
  Key(VK_LEFT, {ssCtrl});
  EXPECT_EQ(Edit->SelStart(), 0);
  Key(VK_RIGHT, {ssCtrl});
  EXPECT_EQ(Edit->SelStart(), 11);
}

TEST_F(StdCtrlsTest, ADoubleClickSelectsAWordAndATripleClickTheText) {
  TFakeClock clock;
  Edit->SetText(u"Platba za faktúru");
  Edit->SetWidth(300);
  Application->ProcessMessages();
  // Between the "z" and the "a" of "za".
  const Integer x = 2 + Edit->Canvas()->TextWidth(u"Platba z");
  const TPoint p = Edit->ClientToScreen(TPoint(x, Edit->ClientHeight() / 2));
  auto click = [&] {
    MouseClick(p);
    Application->ProcessMessages();
  };
  click();
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_EQ(Edit->SelStart(), 8);
  clock.Advance(100);
  click();
  EXPECT_EQ(Edit->SelText(), u"za");
  clock.Advance(100);
  click();
  EXPECT_EQ(Edit->SelText(), u"Platba za faktúru") << "a third click soon after selects everything";
  clock.Advance(1000);
  click();
  EXPECT_EQ(Edit->SelLength(), 0) << "a click later places the caret";
  EXPECT_EQ(Edit->SelStart(), 8);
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

TEST_F(StdCtrlsTest, CommandLinksKeepTheirNoteThroughTheWindow) {
  Cardinal size = 0;
  char16_t buffer[16] = {};
  // A push button has no note.
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_SETNOTE, 0, LPARAM(u"Nie")), 0);
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_GETNOTELENGTH), 0);
  Button->SetCommandLinkHint(u"Uloží zmeny");
  Button->SetStyle(bsCommandLink);
  EXPECT_EQ(Cardinal(GetWindowLong(Button->Handle(), GWL_STYLE)) & BS_TYPEMASK, BS_COMMANDLINK);
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_GETNOTELENGTH), 11);
  size = 4;  // too small: the size needed comes back
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_GETNOTE, WPARAM(&size), LPARAM(buffer)), 0);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_GETNOTE, WPARAM(&size), LPARAM(buffer)), 1);
  EXPECT_EQ(String(buffer), u"Uloží zmeny");
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_SETNOTE, 0, LPARAM(u"")), 1);
  EXPECT_EQ(Button->CommandLinkHint(), u"");
  size = 1;  // an empty note reads too
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_GETNOTE, WPARAM(&size), LPARAM(buffer)), 1);
  // The default button's styles follow the kind.
  Button->SetDefault(true);
  Button->SetStyle(bsSplitButton);
  EXPECT_EQ(Cardinal(GetWindowLong(Button->Handle(), GWL_STYLE)) & BS_TYPEMASK, BS_DEFSPLITBUTTON);
  SendMessage(Button->Handle(), BM_SETSTYLE, BS_DEFCOMMANDLINK, 0);
  EXPECT_EQ(SendMessage(Button->Handle(), BCM_SETNOTE, 0, LPARAM(u"Áno")), 1);
  EXPECT_EQ(Button->CommandLinkHint(), u"Áno");
}

TEST_F(StdCtrlsTest, TheWindowsImageListHoldsTheStateImages) {
  // Four 4 x 4 images: a square of red, lime, blue and yellow.
  auto* images = new TImageList(4, 4, Form);
  const TColor colors[] = {clRed, clLime, clBlue, clYellow};
  for (TColor c : colors) {
    TBitmap b(4, 4);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect(0, 0, 4, 4));
    images->AddMasked(&b, clFuchsia);
  }
  auto stateImages = [&] {
    TButtonImageList info;
    EXPECT_EQ(SendMessage(Button->Handle(), BCM_GETIMAGELIST, 0, LPARAM(&info)), 1);
    std::vector<TColorRef> firstPixels;
    if (info.ImageList)
      for (Integer i = 0; i < info.ImageList->Count(); ++i)
        firstPixels.push_back(PixelToColorRef(info.ImageList->Image(i).Pixel(1, 1)));
    return firstPixels;
  };
  EXPECT_TRUE(stateImages().empty());
  Button->SetImages(images);
  EXPECT_TRUE(stateImages().empty());  // no normal image yet
  Button->SetImageIndex(1);
  Button->SetDisabledImageIndex(3);
  Button->SetPressedImageIndex(9);  // outside the list: the normal one
  const TColorRef lime = ColorToRGB(clLime), yellow = ColorToRGB(clYellow);
  // Normal, hot, pressed, disabled, selected.
  EXPECT_EQ(stateImages(), (std::vector<TColorRef>{lime, lime, lime, yellow, lime}));
  images->Delete(1);  // the list changed: the images follow it (index 3 is gone too)
  EXPECT_EQ(stateImages(), std::vector<TColorRef>(5, ColorToRGB(clBlue)));
  rtl::FreeObject(images);  // freed: the button forgets it
  EXPECT_EQ(Button->Images(), nullptr);
  EXPECT_TRUE(stateImages().empty());
  Button->Repaint();
}

// ---------------------------------------------------------------------------
// The controls on a modal form answered by the scripted responder.

// Edit, Combo (a drop-down list of "alpha", "beta", "bravo", "gamma"), Box
// (a check box that allows grayed) and OK (the default button), in this tab
// order, the edit focused first.
class TStdCtrlsForm : public TForm {
 public:
  TStdCtrlsForm() : TForm(nullptr) {
    SetName(u"Controls");
    SetBounds(0, 0, 320, 200);
    Edit = new TEdit(this);
    Edit->SetName(u"Edit");
    Edit->SetParent(this);
    Edit->SetBounds(10, 10, 200, 21);
    Combo = new TComboBox(this);
    Combo->SetName(u"Combo");
    Combo->SetStyle(csDropDownList);
    Combo->SetParent(this);
    Combo->SetBounds(10, 40, 200, 21);
    for (const char16_t* s : {u"alpha", u"beta", u"bravo", u"gamma"}) Combo->Items()->Add(s);
    Box = new TCheckBox(this);
    Box->SetName(u"Box");
    Box->SetCaption(u"&Grayed too");
    Box->SetAllowGrayed(true);
    Box->SetParent(this);
    Box->SetBounds(10, 70, 200, 17);
    Ok = new TButton(this);
    Ok->SetName(u"OK");
    Ok->SetCaption(u"OK");
    Ok->SetModalResult(mrOk);
    Ok->SetDefault(true);
    Ok->SetParent(this);
    Ok->SetBounds(10, 100, 75, 25);
  }
  TEdit* Edit;
  TComboBox* Combo;
  TCheckBox* Box;
  TButton* Ok;
};

class StdCtrlsResponderTest : public ::testing::Test {
 protected:
  void SetUp() override { UseHeadlessBackend(); }
  void TearDown() override { Application->ProcessMessages(); }
  vcltest::TInteractiveScope Interactive{true};
};

std::string StdTranscript(const TScriptedResponder& r) {
  std::string t;
  for (const String& line : r.Transcript()) t += U8(line) + "\n";
  return t + U8(r.Failure());
}

TEST_F(StdCtrlsResponderTest, TypingIntoTheEdit) {
  struct TCase {
    const char* What;
    std::function<void(TEdit*)> Setup;
    const char16_t* Script;
    const char16_t* Text;
    const char16_t* ClipboardAfter;  // nullptr: not checked
  };
  const TCase cases[] = {
      {"selection replaced", nullptr, u"type Hello\nkey Left\nkey Shift+Left\ntype L\nkey Enter", u"HelLo", nullptr},
      {"selection to the start", nullptr, u"type abc def\nkey Shift+Home\ntype x\nkey Enter", u"x", nullptr},
      {"delete and backspace", nullptr, u"type abcd\nkey Home\nkey Del\nkey End\nkey BkSp\nkey Enter", u"bc",
       nullptr},
      {"max length", [](TEdit* e) { e->SetMaxLength(5); }, u"type abcdefgh\nkey Enter", u"abcde", nullptr},
      {"max length over a selection", [](TEdit* e) { e->SetMaxLength(4); },
       u"type abcd\nkey Shift+Left\nkey Shift+Left\ntype xyz\nkey Enter", u"abxy", nullptr},
      {"password is not copied", [](TEdit* e) { e->SetPasswordChar(u'*'); },
       u"type secret\nkey Shift+Home\nkey Ctrl+C\nkey Ctrl+X\nkey Enter", u"secret", u"before"},
      {"undo and undo the undo", nullptr, u"type abc\nkey Ctrl+Z\nkey Enter", u"ab", nullptr},
      {"undo twice", nullptr, u"type abc\nkey Ctrl+Z\nkey Ctrl+Z\nkey Enter", u"abc", nullptr},
      {"cut and paste", nullptr, u"type abc\nkey Shift+Left\nkey Ctrl+X\nkey Home\nkey Ctrl+V\nkey Enter", u"cab",
       u"c"},
      {"paste takes one line", [](TEdit*) { Clipboard()->SetAsText(u"12\r\n34"); }, u"type a\nkey Ctrl+V\nkey Enter",
       u"a12", nullptr},
      {"read-only", [](TEdit* e) { e->SetText(u"fixed"); e->SetReadOnly(true); },
       u"type x\nkey BkSp\nkey Ctrl+V\nkey Enter", u"fixed", nullptr},
      // Whole characters: a surrogate pair, a letter with its marks, an
      // emoji sequence is one for the caret, deleting and the limits.
      {"backspace takes a pair whole", nullptr, u"type x\U0001F600\nkey BkSp\nkey Enter", u"x", nullptr},
      {"left steps over a pair", nullptr, u"type x\U0001F600y\nkey Left\nkey Left\nkey BkSp\nkey Enter",
       u"\U0001F600y", nullptr},
      {"delete takes a letter with its marks", nullptr, u"type ae\u0301\u0323b\nkey Home\nkey Right\nkey Del\nkey Enter",
       u"ab", nullptr},
      {"backspace takes an emoji with its skin tone", nullptr,
       u"type a\U0001F44D\U0001F3FD\nkey BkSp\nkey Enter", u"a", nullptr},
      {"shift+left selects a pair whole", nullptr, u"type ab\U0001F600\nkey Shift+Left\ntype c\nkey Enter", u"abc",
       nullptr},
      {"ctrl+backspace takes a word with its marks", nullptr, u"type ab cafe\u0301\nkey Ctrl+BkSp\nkey Enter",
       u"ab ", nullptr},
      {"ctrl+backspace takes a symbol with its selector", nullptr, u"type ab \u2764\uFE0F\nkey Ctrl+BkSp\nkey Enter",
       u"ab ", nullptr},
      {"max length counts characters", [](TEdit* e) { e->SetMaxLength(4); },
       u"type abc\U0001F600d\nkey Enter", u"abc\U0001F600", nullptr},
      {"max length never parts a letter from its marks", [](TEdit* e) {
         e->SetMaxLength(3);
         Clipboard()->SetAsText(u"ae\u0301");
       },
       u"type x\nkey Ctrl+V\nkey Enter", u"xa", nullptr},
      {"typed past the capacity, never half", [](TEdit* e) { e->SetTextCapacity(4); },
       u"type abc\U0001F600\nkey Enter", u"abc", nullptr},
      {"pasted past the capacity, never half", [](TEdit* e) {
         e->SetTextCapacity(4);
         Clipboard()->SetAsText(u"ab\U0001F600cd");
       },
       u"type x\nkey Ctrl+V\nkey Enter", u"xab", nullptr},
  };
  for (const TCase& c : cases) {
    Clipboard()->SetAsText(u"before");
    TStdCtrlsForm* form = rtl::NewObject<TStdCtrlsForm>();
    if (c.Setup) c.Setup(form->Edit);
    TScriptedResponder r;
    r.Expect(u"Controls").Load(c.Script);
    r.Install();
    EXPECT_EQ(form->ShowModal(), mrOk) << c.What << "\n" << StdTranscript(r);
    EXPECT_EQ(U8(form->Edit->Text()), U8(c.Text)) << c.What;
    if (c.ClipboardAfter) {
      EXPECT_EQ(U8(Clipboard()->AsText()), U8(c.ClipboardAfter)) << c.What;
    }
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST_F(StdCtrlsResponderTest, PickingComboItemsByKeysAndByTheList) {
  struct TCase {
    const char* What;
    const char16_t* Script;
    Integer Index;
    Integer Selects;  // OnSelect calls
  };
  const TCase cases[] = {
      {"arrows on the closed box", u"key Tab\nkey Down\nkey Down\nkey Enter", 1, 2},
      {"end and home", u"key Tab\nkey End\nkey Home\nkey Enter", 0, 2},
      {"typed letter", u"key Tab\ntype g\nkey Enter", 3, 1},
      {"typed letters in a row", u"key Tab\ntype br\nkey Enter", 2, 2},
      {"same letter steps on", u"key Tab\ntype b\ntype b\nkey Enter", 2, 2},
      {"list by keys, Enter picks", u"key Tab\nkey Alt+Down\nkey Down\nkey Down\nkey Down\nkey Enter\nkey Enter", 2, 1},
      {"list by keys, Esc keeps", u"key Tab\nkey Down\nkey F4\nkey Down\nkey Esc\nkey Enter", 0, 1},
      {"responder pick", u"pick Combo gamma\nkey Enter", 3, 1},
  };
  for (const TCase& c : cases) {
    TStdCtrlsForm* form = rtl::NewObject<TStdCtrlsForm>();
    Integer selects = 0;
    struct TCounter {
      Integer* Count;
      void Selected(TObject*) { ++*Count; }
    } counter{&selects};
    form->Combo->OnSelect = rtl::MethodOf<&TCounter::Selected>(&counter);
    TScriptedResponder r;
    r.Expect(u"Controls").Load(c.Script);
    r.Install();
    EXPECT_EQ(form->ShowModal(), mrOk) << c.What << "\n" << StdTranscript(r);
    EXPECT_EQ(form->Combo->ItemIndex(), c.Index) << c.What;
    EXPECT_EQ(selects, c.Selects) << c.What;
    EXPECT_FALSE(form->Combo->DroppedDown()) << c.What;
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

TEST_F(StdCtrlsResponderTest, PickingFromTheDroppedListWithTheMouse) {
  TStdCtrlsForm* form = rtl::NewObject<TStdCtrlsForm>();
  TScriptedResponder r;
  TRect listBounds;
  r.Expect(u"Controls")
      .Click(u"Combo")
      .Do(u"click the third item", [&](TCustomForm*) {
        ASSERT_TRUE(form->Combo->DroppedDown());
        const HWND list = form->Combo->ListHandle();
        ASSERT_NE(list, 0u);
        ASSERT_TRUE(IsWindowVisible(list));
        GetWindowRect(list, listBounds);
        TRect item = form->Combo->List()->ItemRect(2);
        TPoint p((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
        ClientToScreen(list, p);
        MouseMove(p);
        MouseClick(p);
      })
      .Do(u"closed", [&](TCustomForm*) { EXPECT_FALSE(form->Combo->DroppedDown()); })
      .Click(u"Combo")
      .Do(u"click outside", [&](TCustomForm*) {
        ASSERT_TRUE(form->Combo->DroppedDown());
        TPoint p(300, 190);
        form->ClientToScreen(p);
        MouseClick(form->ClientToScreen(TPoint(300, 180)));
      })
      .Key(u"Enter");
  r.Install();
  EXPECT_EQ(form->ShowModal(), mrOk) << StdTranscript(r);
  EXPECT_EQ(form->Combo->ItemIndex(), 2);
  EXPECT_EQ(form->Combo->Text(), u"bravo");
  TRect box;
  GetWindowRect(form->Combo->Handle(), box);
  EXPECT_EQ(listBounds.Top, box.Bottom) << "the list drops below the box";
  EXPECT_EQ(listBounds.Left, box.Left);
  r.Uninstall();
  rtl::FreeObject(form);
}

TEST_F(StdCtrlsResponderTest, CheckBoxCyclesThroughGrayed) {
  struct TCase {
    const char* What;
    bool AllowGrayed;
    const char16_t* Script;
    std::vector<TCheckBoxState> States;  // after each toggle
  };
  const TCase cases[] = {
      {"space with grayed", true, u"key Tab\nkey Tab\nkey Space\nkey Space\nkey Space\nkey Space\nkey Enter",
       {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
      {"space without grayed", false, u"key Tab\nkey Tab\nkey Space\nkey Space\nkey Space\nkey Enter",
       {cbChecked, cbUnchecked, cbChecked}},
      {"clicks", true, u"click Box\nclick Box\nclick Box\nkey Enter", {cbGrayed, cbChecked, cbUnchecked}},
      {"accelerator", true, u"key Alt+G\nkey Alt+G\nkey Enter", {cbGrayed, cbChecked}},
  };
  for (const TCase& c : cases) {
    TStdCtrlsForm* form = rtl::NewObject<TStdCtrlsForm>();
    form->Box->SetAllowGrayed(c.AllowGrayed);
    std::vector<TCheckBoxState> seen;
    struct TWatch {
      std::vector<TCheckBoxState>* Seen;
      void Clicked(TObject* s) { Seen->push_back(static_cast<TCheckBox*>(s)->State()); }
    } watch{&seen};
    form->Box->OnClick = rtl::MethodOf<&TWatch::Clicked>(&watch);
    TScriptedResponder r;
    r.Expect(u"Controls").Load(c.Script);
    r.Install();
    EXPECT_EQ(form->ShowModal(), mrOk) << c.What << "\n" << StdTranscript(r);
    EXPECT_EQ(seen, c.States) << c.What;
    r.Uninstall();
    rtl::FreeObject(form);
  }
}

// ---------------------------------------------------------------------------
// Combo box, list box, memo, radio buttons and label on a plain form.

class StdListsTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    Form = new TForm;
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  template <class C>
  C* Add(StringView name, Integer top, Integer height = 0) {
    auto* c = new C(Form);
    c->SetName(name);
    c->SetParent(Form);
    c->SetTop(top);
    c->SetLeft(10);
    if (height) c->SetHeight(height);
    return c;
  }
  static TPoint ScreenCenterOfItem(TCustomListBox* list, Integer index) {
    const TRect r = list->ItemRect(index);
    return list->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  TForm* Form = nullptr;
};

// A word move, a word deletion and a double click walk the text once: one
// Ctrl+Left at the end of 10,000 flags took 6 s when each step back looked
// for the start of the run of flags again (flags pair up from there). The
// edit, the combo box's edit and the memo, at 10,000 and 100,000 flags
// (about 0.02 s and 0.2 s of processor time for all of it in each).
TEST_F(StdListsTest, WordMovesOverALongRunOfFlagsWalkItOnce) {
  TFakeClock clock;
  const String flag = u"\U0001F1F8\U0001F1F0";  // one flag: two regional indicators
  for (const Integer count : {10000, 100000}) {
    String flags;
    flags.reserve(size_t(count) * flag.size());
    for (Integer i = 0; i < count; ++i) flags += flag;
    const String text = u"Účet " + flags;
    const Integer n = Integer(text.size());
    for (const char* kind : {"edit", "combo box", "memo"}) {
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(count) + " flags");
      TWinControl* control = nullptr;
      TCustomEdit* edit = nullptr;
      if (kind == std::string("edit")) {
        edit = Add<TEdit>(u"Edit", 10);
        control = edit;
      } else if (kind == std::string("combo box")) {
        auto* combo = Add<TComboBox>(u"Combo", 10);
        control = combo;
        edit = combo->Edit();
      } else {
        edit = Add<TMemo>(u"Memo", 10, 60);
        control = edit;
      }
      control->SetWidth(300);
      control->SetText(text);
      control->SetFocus();
      Pump();
      Key(VK_END, {ssCtrl});
      ASSERT_EQ(edit->CaretPos(), n);
      const std::clock_t start = std::clock();
      Key(VK_LEFT, {ssCtrl});
      EXPECT_EQ(edit->CaretPos(), 5) << "before the flags, after the blank";
      Key(VK_RIGHT, {ssCtrl});
      EXPECT_EQ(edit->CaretPos(), n);
      Key(VK_LEFT, {ssCtrl, ssShift});
      EXPECT_EQ(edit->SelStart(), 5);
      EXPECT_EQ(edit->SelLength(), n - 5);
      if (kind != std::string("memo")) {
        // A double click among the flags takes them all, whole (a memo's
        // double click places the caret).
        Key(VK_HOME, {ssCtrl});
        const TPoint p = edit->ClientToScreen(TPoint(edit->ClientWidth() - 20, 8));
        MouseClick(p);
        Pump();
        clock.Advance(100);
        MouseClick(p);
        Pump();
        EXPECT_EQ(edit->SelStart(), 5);
        EXPECT_EQ(edit->SelLength(), n - 5);
      }
      Key(VK_END, {ssCtrl});
      Key(VK_BACK, {ssCtrl});
      EXPECT_EQ(control->Text(), u"Účet ");
      const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
      std::printf("%s, %d flags: %.3f s of processor time\n", kind, int(count), seconds);
      EXPECT_LT(seconds, count > 10000 ? 5.0 : 0.5);
      rtl::FreeObject(control);
      clock.Advance(1000);
    }
  }
}

TEST_F(StdListsTest, ComboItemIndexSurvivesRecreateWnd) {
  for (TComboBoxStyle style : {csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable}) {
    auto* combo = Add<TComboBox>(u"Combo", 10);
    combo->SetStyle(style);
    auto* object = new TObject;
    combo->Items()->Add(u"one");
    combo->Items()->AddObject(u"two", object);
    combo->Items()->Add(u"three");
    combo->SetItemIndex(1);
    const HWND before = combo->Handle();
    combo->RecreateWnd();
    EXPECT_NE(combo->Handle(), before) << int(style);
    EXPECT_EQ(combo->ItemIndex(), 1) << int(style);
    EXPECT_EQ(combo->Text(), u"two") << int(style);
    EXPECT_EQ(combo->Items()->Objects(1), object) << int(style);
    EXPECT_EQ(SendMessage(combo->Handle(), CB_GETCURSEL), 1) << int(style);
    // The inner edit is made again with the window, holding the text.
    if (style == csDropDown || style == csSimple) {
      ASSERT_NE(combo->EditHandle(), 0u) << int(style);
      EXPECT_EQ(GetParent(combo->EditHandle()), combo->Handle());
      EXPECT_EQ(GetWindowText(combo->EditHandle()), u"two");
    } else {
      EXPECT_EQ(combo->EditHandle(), 0u) << int(style);
    }
    // Changing the style re-creates the window too.
    combo->SetStyle(style == csDropDownList ? csDropDown : csDropDownList);
    EXPECT_EQ(combo->ItemIndex(), 1) << int(style);
    rtl::FreeObject(combo);
    delete object;
  }
}

TEST_F(StdListsTest, DropDownComboEditsAndCompletesText) {
  auto* combo = Add<TComboBox>(u"Combo", 10);
  for (const char16_t* s : {u"Bratislava", u"Brno", u"Banská Bystrica"}) combo->Items()->Add(s);
  TRecorder events;
  combo->OnChange = rtl::MethodOf<&TRecorder::Change>(&events);
  combo->SetFocus();
  Pump();
  Type(u"br");
  // The first item starting with the typed text completes it; the added
  // part is selected, so typing on replaces it.
  EXPECT_EQ(combo->Text(), u"bratislava");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->SelStart(), 2);
  EXPECT_EQ(combo->SelLength(), 8);
  Type(u"n");
  EXPECT_EQ(combo->Text(), u"brno");
  EXPECT_EQ(combo->ItemIndex(), 1);
  Type(u"x");  // replaces the completed part
  EXPECT_EQ(combo->Text(), u"brnx");
  EXPECT_EQ(combo->ItemIndex(), -1);
  Key(VK_BACK);
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(combo->Text(), u"rn");
  EXPECT_FALSE(events.Log.empty());
  // The inner edit answers the edit messages sent to its window.
  const HWND edit = combo->EditHandle();
  SendMessage(edit, EM_SETSEL, 0, -1);
  Cardinal start = 9, end = 9;
  SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(end, 2u);
  SendMessage(edit, EM_SETREADONLY, 1);
  Type(u"z");
  EXPECT_EQ(combo->Text(), u"rn");
  SendMessage(edit, EM_SETREADONLY, 0);
  Clipboard()->SetAsText(u"Nitra");
  combo->SelectAll();
  Key('V', {ssCtrl});
  EXPECT_EQ(combo->Text(), u"Nitra");
  // Without auto-complete the text is just what is typed.
  combo->SetAutoComplete(false);
  combo->SetText(u"");
  Type(u"br");
  EXPECT_EQ(combo->Text(), u"br");
  // The program sets a text: the item of that text is chosen.
  combo->SetText(u"brno");
  EXPECT_EQ(combo->ItemIndex(), 1);
  // A click into the edit places the caret there, the focus staying with
  // the combo box.
  combo->SetText(u"Nitra");
  MouseClick(combo->ClientToScreen(TPoint(4, combo->ClientHeight() / 2)));
  Pump();
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(combo->SelStart(), 0);
  EXPECT_EQ(combo->SelLength(), 0);
  // A list style takes only the text of an item.
  combo->SetStyle(csDropDownList);
  combo->SetText(u"Brno");
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetText(u"Prešov");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), u"Brno");
}

// Every message the inner edit gets passes the combo box's ComboWndProc.
class TWatchingComboBox : public TComboBox {
 public:
  using TComboBox::TComboBox;
  std::vector<UINT> Seen;

 protected:
  void ComboWndProc(TMessage& message, HWND child, const TWndMethod& proc) override {
    if (child == EditHandle()) Seen.push_back(message.Msg);
    TComboBox::ComboWndProc(message, child, proc);
  }
};

TEST_F(StdListsTest, TheInnerEditsMessagesPassComboWndProc) {
  auto* combo = new TWatchingComboBox(Form);
  combo->SetParent(Form);
  combo->SetFocus();
  Pump();
  combo->Seen.clear();
  Type(u"a");
  Clipboard()->SetAsText(u"b");
  Key('V', {ssCtrl});
  SendMessage(combo->EditHandle(), WM_UNDO);
  const auto has = [&](UINT m) { return std::find(combo->Seen.begin(), combo->Seen.end(), m) != combo->Seen.end(); };
  EXPECT_TRUE(has(WM_CHAR));
  EXPECT_TRUE(has(WM_PASTE));
  EXPECT_TRUE(has(WM_UNDO));
  EXPECT_EQ(combo->Text(), u"a");
}

// The combo box tells of its list and edit windows as they are made, the
// list first (a style hook learns them so).
class TChildWatchingComboBox : public TComboBox {
 public:
  using TComboBox::TComboBox;
  std::vector<HWND> Children;
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_PARENTNOTIFY && LoWord(message.WParam) == WM_CREATE) Children.push_back(HWND(message.LParam));
    TComboBox::WndProc(message);
  }
};

TEST_F(StdListsTest, TheComboBoxTellsOfItsListAndEditWindows) {
  auto* combo = new TChildWatchingComboBox(Form);
  combo->SetParent(Form);
  combo->HandleNeeded();
  ASSERT_EQ(combo->Children.size(), 2u);
  EXPECT_EQ(combo->Children[0], combo->ListHandle());
  EXPECT_EQ(combo->Children[1], combo->EditHandle());
  EXPECT_FALSE(IsWindowVisible(combo->ListHandle()));
  combo->Children.clear();
  combo->SetStyle(csDropDownList);
  EXPECT_EQ(combo->Children, std::vector<HWND>{combo->ListHandle()});
}

TEST_F(StdListsTest, OwnerDrawnComboAndListPaintThroughDrawItem) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  rtl::FreeObject(Form);
  Form = new TForm;
  Form->SetBounds(0, 0, 400, 300);
  Form->Show();
  struct TDrawLog {
    std::vector<std::string> Lines;
    void Draw(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state) {
      Lines.push_back(U8(control->Name()) + " " + std::to_string(index) + (state.Contains(odSelected) ? " sel" : "") +
                      (state.Contains(odComboBoxEdit) ? " edit" : ""));
      TCanvas* c = control->Name() == u"List" ? static_cast<TListBox*>(control)->Canvas()
                                               : static_cast<TComboBox*>(control)->Canvas();
      c->Brush()->SetColor(index == 1 ? clRed : clWindow);
      c->FillRect(rect);
    }
    void Measure(TWinControl*, Integer index, Integer& height) { height = index == 0 ? 30 : 15; }
  } log;
  auto* list = Add<TListBox>(u"List", 10, 80);
  list->SetStyle(lbOwnerDrawVariable);
  list->OnDrawItem = rtl::MethodOf<&TDrawLog::Draw>(&log);
  list->OnMeasureItem = rtl::MethodOf<&TDrawLog::Measure>(&log);
  for (const char16_t* s : {u"a", u"b", u"c"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  auto* combo = Add<TComboBox>(u"Combo", 120);
  combo->SetStyle(csOwnerDrawFixed);
  combo->OnDrawItem = rtl::MethodOf<&TDrawLog::Draw>(&log);
  for (const char16_t* s : {u"x", u"y"}) combo->Items()->Add(s);
  combo->SetItemIndex(1);
  Form->Repaint();
  Pump();
  std::vector<std::string> expected = {"Combo 1 edit", "List 0", "List 1 sel", "List 2"};
  std::sort(log.Lines.begin(), log.Lines.end());
  EXPECT_EQ(log.Lines, expected);
  EXPECT_EQ(list->ItemRect(1), TRect(0, 30, list->ClientWidth(), 45));
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 31), true), 1);
  // The dropped list draws its items through the combo box.
  log.Lines.clear();
  combo->SetFocus();
  combo->SetDroppedDown(true);
  UpdateWindow(combo->ListHandle());
  Pump();
  EXPECT_NE(std::find(log.Lines.begin(), log.Lines.end(), "Combo 1 sel"), log.Lines.end());
  combo->SetDroppedDown(false);
}

TEST_F(StdListsTest, ListBoxSelectsByMouseAndKeys) {
  auto* list = Add<TListBox>(u"List", 10, 60);
  for (Integer i = 0; i < 20; ++i) list->Items()->AddObject(rtl::Format(u"item %d", {i}), reinterpret_cast<TObject*>(NativeUInt(i + 1)));
  TRecorder events;
  list->OnClick = rtl::MethodOf<&TRecorder::Click>(&events);
  const Integer h = list->ItemHeight();
  // ItemAtPos: items, below the last one, outside.
  EXPECT_EQ(list->ItemAtPos(TPoint(5, h + 1), true), 1);
  EXPECT_EQ(list->ItemAtPos(TPoint(5, -1), true), -1);
  MouseClick(ScreenCenterOfItem(list, 2));
  Pump();
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_TRUE(list->Focused());
  Key(VK_DOWN);
  Key(VK_END);
  EXPECT_EQ(list->ItemIndex(), 19);
  EXPECT_GT(list->TopIndex(), 0) << "scrolled to the current item";
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 10 * h), false), list->Items()->Count()) << "below the last item";
  Key(VK_HOME);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_EQ(events.Log.size(), 4u);
  list->SetItemIndex(5);  // the program's choice fires nothing
  EXPECT_EQ(events.Log.size(), 4u);
  EXPECT_EQ(SendMessage(list->Handle(), LB_GETCURSEL), 5);
  EXPECT_EQ(list->Items()->Objects(5), reinterpret_cast<TObject*>(NativeUInt(6)));
  // Deleting items keeps the current one where it was.
  list->Items()->Delete(0);
  EXPECT_EQ(list->ItemIndex(), 4);
  list->Items()->Delete(4);
  EXPECT_EQ(list->ItemIndex(), -1);
}

// A list box of a million items walked with the arrow keys: each key
// copied and compared the whole selection to learn whether it changed
// (half a millisecond a key at this size). Ten thousand presses, their
// repaint coalesced, take a small part of that in processor time, and
// each one moves the current item and tells of it.
TEST_F(StdListsTest, AListBoxOfAMillionItemsMovesAtOnceWithTheArrowKeys) {
  auto* list = Add<TListBox>(u"List", 10, 60);
  constexpr Integer kItems = 1000000;
  list->Items()->BeginUpdate();
  for (Integer i = 0; i < kItems; ++i) list->Items()->Add(u"Položka " + rtl::IntToStr(i));
  list->Items()->EndUpdate();
  TRecorder events;
  list->OnClick = rtl::MethodOf<&TRecorder::Click>(&events);
  list->SetFocus();
  list->SetItemIndex(kItems / 2);
  Pump();
  ASSERT_TRUE(list->Focused());
  constexpr Integer kKeys = 10000;
  const std::clock_t start = std::clock();
  for (Integer i = 0; i < kKeys; ++i) TypeKey(VK_DOWN, {});
  Pump();
  Key(VK_UP);
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_EQ(list->ItemIndex(), kItems / 2 + kKeys - 1);
  EXPECT_EQ(SendMessage(list->Handle(), LB_GETCURSEL), kItems / 2 + kKeys - 1);
  EXPECT_TRUE(list->Selected(kItems / 2 + kKeys - 1));
  EXPECT_FALSE(list->Selected(kItems / 2 + kKeys));
  EXPECT_EQ(events.Log.size(), size_t(kKeys + 1));
  // Under the sanitizers the walk takes about four times as long.
  EXPECT_LT(seconds, kSanitized ? 4.0 : 1.0) << kKeys << " keys in a list of " << kItems << " items";
}

TEST_F(StdListsTest, ListBoxMultiSelect) {
  struct TStep {
    const char* What;
    std::function<void(TListBox*)> Do;
    std::vector<Integer> Selected;
    Integer Current;
  };
  const auto click = [](Integer i, TShiftState shift) {
    return [i, shift](TListBox* l) {
      for (auto k : {ssShift, ssCtrl})
        if (shift.Contains(k)) InputKey({k == ssShift ? VK_SHIFT : VK_CONTROL, 0, true, false, {}});
      MouseClick(ScreenCenterOfItem(l, i));
      for (auto k : {ssShift, ssCtrl})
        if (shift.Contains(k)) InputKey({k == ssShift ? VK_SHIFT : VK_CONTROL, 0, false, false, {}});
      Pump();
    };
  };
  const TStep extended[] = {
      {"click", click(1, {}), {1}, 1},
      {"shift click", click(3, {ssShift}), {1, 2, 3}, 3},
      {"ctrl click adds", click(5, {ssCtrl}), {1, 2, 3, 5}, 5},
      {"ctrl click removes", click(2, {ssCtrl}), {1, 3, 5}, 2},
      {"click replaces", click(4, {}), {4}, 4},
      {"shift down", [](TListBox*) { Key(VK_DOWN, {ssShift}); }, {4, 5}, 5},
      {"down", [](TListBox*) { Key(VK_DOWN); }, {6}, 6},
      {"select all", [](TListBox* l) { l->SelectAll(); }, {0, 1, 2, 3, 4, 5, 6, 7}, 6},
      {"clear", [](TListBox* l) { l->ClearSelection(); }, {}, 6},
  };
  auto* list = Add<TListBox>(u"List", 10, 150);
  for (Integer i = 0; i < 8; ++i) list->Items()->Add(rtl::Format(u"item %d", {i}));
  list->SetMultiSelect(true);
  for (const TStep& s : extended) {
    s.Do(list);
    std::vector<Integer> selected;
    for (Integer i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) selected.push_back(i);
    EXPECT_EQ(selected, s.Selected) << s.What;
    EXPECT_EQ(list->ItemIndex(), s.Current) << s.What;
    EXPECT_EQ(list->SelCount(), Integer(s.Selected.size())) << s.What;
  }
  // Without ExtendedSelect every click toggles.
  list->SetExtendedSelect(false);
  list->ClearSelection();
  MouseClick(ScreenCenterOfItem(list, 1));
  MouseClick(ScreenCenterOfItem(list, 3));
  Pump();
  EXPECT_TRUE(list->Selected(1));
  EXPECT_TRUE(list->Selected(3));
  Key(VK_SPACE);
  EXPECT_FALSE(list->Selected(3));
  EXPECT_THROW(list->Selected(8), rtl::EListError);
  EXPECT_EQ(SendMessage(list->Handle(), LB_GETSEL, 1), 1);
}

TEST_F(StdListsTest, MemoLinesWrapAndCaret) {
  auto* memo = Add<TMemo>(u"Memo", 10, 80);
  memo->SetWidth(120);
  memo->Lines()->Add(u"first");
  memo->Lines()->Add(u"second");
  EXPECT_EQ(memo->Text(), u"first\r\nsecond\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  memo->Lines()->Insert(1, u"middle");
  memo->Lines()->Put(0, u"1st");
  memo->Lines()->Delete(2);
  EXPECT_EQ(memo->Lines()->Text(), u"1st\r\nmiddle\r\n");
  EXPECT_THROW(memo->Lines()->Get(5), rtl::EListError);
  memo->Clear();
  memo->SetFocus();
  Pump();
  // Enter starts a line, Backspace joins them again.
  Type(u"ab\rcd");
  EXPECT_EQ(memo->Text(), u"ab\r\ncd");
  EXPECT_EQ(memo->CaretPosition(), TPoint(2, 1));
  Key(VK_UP);
  EXPECT_EQ(memo->CaretPosition(), TPoint(2, 0));
  Key(VK_DOWN);
  EXPECT_EQ(memo->CaretPosition(), TPoint(2, 1));
  Key(VK_HOME);
  EXPECT_EQ(memo->CaretPosition(), TPoint(0, 1));
  Key(VK_BACK);
  EXPECT_EQ(memo->Text(), u"abcd");
  Key(VK_LEFT);
  Type(u"\r");
  Key(VK_LEFT);
  EXPECT_EQ(memo->CaretPos(), 1) << "left steps over a line break at once";
  Key(VK_DELETE);  // the whole line break
  EXPECT_EQ(memo->Text(), u"abcd");
  // Word wrap breaks long lines at blanks within the width.
  memo->SetText(u"one two three four five six seven eight nine ten");
  const auto wrapped = memo->ShownLines();
  EXPECT_GT(wrapped.size(), 2u);
  for (const auto& l : wrapped) EXPECT_LE(memo->Canvas()->TextWidth(memo->Text().substr(size_t(l.Start), size_t(l.Length))), 120);
  memo->SetWordWrap(false);
  EXPECT_EQ(memo->ShownLines().size(), 1u);
  // Without WantReturns Enter goes to the form (its default button).
  auto* ok = Add<TButton>(u"OK", 200);
  ok->SetDefault(true);
  TRecorder events;
  ok->OnClick = rtl::MethodOf<&TRecorder::Click>(&events);
  memo->SetFocus();
  memo->SetWantReturns(false);
  Key(VK_RETURN);
  EXPECT_EQ(events.Log, std::vector<std::string>{"click:OK"});
  EXPECT_EQ(memo->Lines()->Count(), 1);
}

TEST_F(StdListsTest, MemoScrollsToTheCaretAndByItsBar) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  rtl::FreeObject(Form);
  Form = new TForm;
  Form->SetBounds(0, 0, 400, 300);
  Form->Show();
  auto* memo = Add<TMemo>(u"Memo", 10, 60);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  String text;
  for (Integer i = 0; i < 30; ++i) text += rtl::Format(u"line %d\r\n", {i});
  memo->SetText(text);
  memo->SetFocus();
  Key(VK_END, {ssCtrl});
  Form->Repaint();
  EXPECT_GT(memo->TopLine(), 20);
  Key(VK_HOME, {ssCtrl});
  Form->Repaint();
  EXPECT_EQ(memo->TopLine(), 0);
  // A click on the bar's lower arrow scrolls one line.
  MouseClick(memo->ClientToScreen(TPoint(memo->ClientWidth() - 5, memo->ClientHeight() - 5)));
  Pump();
  Form->Repaint();
  EXPECT_EQ(memo->TopLine(), 1);
  EXPECT_EQ(memo->CaretPos(), 0) << "the bar does not move the caret";
}

// A memo of 100,000 lines: filled through its lines inside an update (each
// line joined and split the whole text again: 10,000 lines took 8 s), then
// paged and clicked as a person does (each key wrapped the whole text again,
// measuring every prefix of every line: a page took 0.35 s at 100,000
// lines).
TEST_F(StdListsTest, AMemoOfAHundredThousandLinesFillsPagesAndTakesClicksAtOnce) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  rtl::FreeObject(Form);
  Form = new TForm;
  Form->SetBounds(0, 0, 400, 300);
  Form->Show();
  auto* memo = Add<TMemo>(u"Memo", 10, 150);
  memo->SetWidth(300);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  constexpr Integer kLines = 100000;
  const auto line = [](Integer i) { return u"Riadok " + rtl::IntToStr(i) + u" s niekoľkými slovami, ktoré sa zalomia"; };
  const std::clock_t start = std::clock();
  memo->SetText(u"Prvý riadok");
  rtl::TStrings* lines = memo->Lines();
  lines->BeginUpdate();
  for (Integer i = 0; i < kLines; ++i) ASSERT_EQ(lines->Add(line(i)), i + 1);
  // Waiting lines read as the lines they will be.
  EXPECT_EQ(lines->Count(), kLines + 1);
  EXPECT_EQ(lines->Strings(kLines), line(kLines - 1));
  EXPECT_EQ(lines->Strings(0), u"Prvý riadok");
  lines->EndUpdate();
  EXPECT_EQ(lines->Count(), kLines + 1);
  EXPECT_EQ(memo->Text().substr(0, 22), u"Prvý riadok\r\nRiadok 0 ");
  EXPECT_EQ(lines->Strings(kLines), line(kLines - 1));

  memo->SetFocus();
  Key(VK_HOME, {ssCtrl});
  const Integer shownLines = Integer(memo->Perform(EM_GETLINECOUNT, 0, 0));
  EXPECT_GT(shownLines, kLines + 1) << "long lines wrap";
  const Integer page = memo->VisibleLineCount() - 1;
  for (int i = 0; i < 20; ++i) Key(VK_NEXT);
  Form->Repaint();
  EXPECT_EQ(memo->Perform(EM_LINEFROMCHAR, WPARAM(-1), 0), 20 * page);
  // A click at the left edge of the first shown line puts the caret at its
  // start.
  MouseClick(memo->ClientToScreen(TPoint(3, 3)));
  Pump();
  EXPECT_EQ(memo->CaretPos(), memo->Perform(EM_LINEINDEX, WPARAM(memo->TopLine()), 0));
  EXPECT_EQ(memo->SelLength(), 0);
  // At the end the last shown line is at the bottom.
  Key(VK_END, {ssCtrl});
  Form->Repaint();
  EXPECT_EQ(memo->TopLine() + memo->VisibleLineCount(), shownLines);
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 60.0) << "filling, paging and clicking " << kLines << " lines";
}

// A program adding lines one at a time, without BeginUpdate, pays for the
// line, not for the text before it: 20,000 lines took about 17 s when every
// line split the whole text into lines and joined it again. Each line
// still lands as setting the whole text would (OnChange, the caret at the
// start, nothing to undo), and the window's own copy of the text follows.
TEST_F(StdListsTest, AMemoFilledLineByLineWithoutAnUpdateCostsTheLine) {
  auto* memo = Add<TMemo>(u"Memo", 10, 150);
  TRecorder events;
  memo->OnChange = rtl::MethodOf<&TRecorder::Change>(&events);
  constexpr Integer kLines = 20000;
  rtl::TStrings* lines = memo->Lines();
  const std::clock_t start = std::clock();
  for (Integer i = 0; i < kLines; ++i) ASSERT_EQ(lines->Add(u"Riadok " + rtl::IntToStr(i)), i);
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 4.0) << kLines << " lines added one by one";
  EXPECT_EQ(events.Log.size(), size_t(kLines));
  EXPECT_EQ(lines->Count(), kLines);
  EXPECT_EQ(lines->Strings(kLines - 1), u"Riadok 19999");
  EXPECT_EQ(memo->CaretPos(), 0);
  EXPECT_FALSE(memo->Modified());
  EXPECT_FALSE(memo->CanUndo());
  const String text = memo->Text();
  EXPECT_EQ(text.substr(text.size() - 14), u"Riadok 19999\r\n");
  EXPECT_EQ(DefWindowProc(memo->Handle(), WM_GETTEXTLENGTH, 0, 0), LRESULT(text.size()));

  // What a line added so leaves behind is what adding it inside an update
  // leaves, whatever the text held before: the lines joined anew, each
  // ended by CR LF (a line's own breaks stay as they are).
  struct TCase {
    const char16_t* before;
    const char16_t* line;
    const char16_t* after;
  };
  const TCase cases[] = {{u"", u"x", u"x\r\n"},
                         {u"a", u"x", u"a\r\nx\r\n"},
                         {u"a\r\n", u"x", u"a\r\nx\r\n"},
                         {u"a\r\nb", u"x", u"a\r\nb\r\nx\r\n"},
                         {u"\r\n", u"x", u"\r\nx\r\n"},
                         {u"a\r\n\r\n", u"", u"a\r\n\r\n\r\n"},
                         {u"a\nb", u"x", u"a\r\nb\r\nx\r\n"},
                         {u"a\r", u"x", u"a\r\nx\r\n"},
                         {u"a\rb\n", u"x", u"a\r\nb\r\nx\r\n"},
                         {u"a\r\n", u"p\r\nq", u"a\r\np\r\nq\r\n"},
                         {u"a\r\n", u"p\nq", u"a\r\np\nq\r\n"}};
  auto* other = Add<TMemo>(u"Other", 170, 50);
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(String(u"[") + c.before + u"] + [" + c.line + u"]"));
    memo->SetText(c.before);
    other->SetText(c.before);
    const Integer countBefore = lines->Count();
    EXPECT_EQ(lines->Add(c.line), countBefore);
    other->Lines()->BeginUpdate();
    other->Lines()->Add(c.line);
    other->Lines()->EndUpdate();
    EXPECT_EQ(other->Text(), c.after);
    EXPECT_EQ(memo->Text(), c.after);
    EXPECT_EQ(lines->Count(), other->Lines()->Count());
    // A second line after the first; the count kept is the count of the
    // text read afresh, each of its lines can be read and none beyond.
    lines->Add(u"y");
    other->Lines()->BeginUpdate();
    other->Lines()->Add(u"y");
    other->Lines()->EndUpdate();
    EXPECT_EQ(memo->Text(), other->Text());
    const Integer kept = lines->Count();
    const String copy = memo->Text();
    memo->Perform(WM_SETTEXT, 0, LPARAM(copy.c_str()));
    EXPECT_EQ(lines->Count(), kept);
    EXPECT_EQ(lines->Strings(kept - 1), u"y");
    EXPECT_THROW(lines->Strings(kept), rtl::EListError);
  }

  // A program whose OnChange puts a text of its own when a line comes
  // (a log that starts again, say): the lines are those of that text.
  struct TRestart {
    TMemo* Memo;
    void Changed(TObject*) {
      const String text = Memo->Text();
      if (text.size() >= 3 && text.substr(text.size() - 3) == u"x\r\n") Memo->SetText(u"znova");
    }
  } restart{memo};
  memo->SetText(u"a\r\nb\r\n");
  memo->OnChange = rtl::MethodOf<&TRestart::Changed>(&restart);
  lines->Add(u"x");
  EXPECT_EQ(memo->Text(), u"znova");
  EXPECT_EQ(lines->Count(), 1);
  EXPECT_EQ(lines->Strings(0), u"znova");
  memo->OnChange = nullptr;
}

TEST_F(StdListsTest, RadioButtonsOfOneParentAreOneGroup) {
  auto* a = Add<TRadioButton>(u"A", 10);
  auto* b = Add<TRadioButton>(u"B", 30);
  auto* c = Add<TRadioButton>(u"C", 50);
  a->SetCaption(u"&Alfa");
  b->SetCaption(u"&Beta");
  c->SetCaption(u"&Gama");
  TRecorder events;
  for (auto* r : {a, b, c}) r->OnClick = rtl::MethodOf<&TRecorder::Click>(&events);
  a->SetChecked(true);
  EXPECT_TRUE(a->TabStop());
  MouseClick(WindowCenter(b->Handle()));
  Pump();
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->TabStop());
  Key(VK_DOWN);  // the next button of the group, checked
  EXPECT_TRUE(c->Checked());
  EXPECT_TRUE(c->Focused());
  Key(VK_DOWN);  // wraps
  EXPECT_TRUE(a->Checked());
  Key('B', {ssAlt});
  EXPECT_TRUE(b->Checked());
  SendMessage(c->Handle(), BM_CLICK);
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(SendMessage(b->Handle(), BM_GETCHECK), 0);
  EXPECT_EQ(events.Log,
            (std::vector<std::string>{"click:A", "click:B", "click:C", "click:A", "click:B", "click:C"}));
}

TEST_F(StdListsTest, ControlsFreedWhileFocusedDroppedDownOrCapturing) {
  // Focused.
  auto* edit = Add<TEdit>(u"Edit", 10);
  edit->SetFocus();
  Pump();
  rtl::FreeObject(edit);
  Pump();
  // Dropped down, holding the capture.
  auto* combo = Add<TComboBox>(u"Combo", 40);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add(u"one");
  combo->SetFocus();
  combo->SetDroppedDown(true);
  const HWND list = combo->ListHandle();
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_EQ(GetCapture(), list);
  rtl::FreeObject(combo);
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_FALSE(IsWindow(list));
  MouseClick(TPoint(20, 60));
  Pump();
  // A drop-down combo box with its inner edit, freed while focused.
  combo = Add<TComboBox>(u"Combo2", 40);
  combo->SetFocus();
  Type(u"abc");
  const HWND innerEdit = combo->EditHandle();
  rtl::FreeObject(combo);
  EXPECT_FALSE(IsWindow(innerEdit));
  // Capturing the mouse: a list box with the button held down.
  auto* listBox = Add<TListBox>(u"List", 80, 60);
  listBox->Items()->Add(u"x");
  MouseDown(ScreenCenterOfItem(listBox, 0));
  Pump();
  EXPECT_EQ(GetCapture(), listBox->Handle());
  rtl::FreeObject(listBox);
  EXPECT_EQ(GetCapture(), 0u);
  MouseUp(TPoint(20, 90));
  Pump();
  // The form goes while a list is down.
  combo = Add<TComboBox>(u"Combo3", 40);
  combo->Items()->Add(u"one");
  combo->SetFocus();
  combo->SetDroppedDown(true);
  rtl::FreeObject(Form);
  Form = nullptr;
  Pump();
}

TEST_F(StdListsTest, LabelWrapsFitsAndFocusesItsControl) {
  auto* edit = Add<TEdit>(u"Edit", 100);
  auto* label = Add<TLabel>(u"Label", 10);
  label->SetCaption(u"&Meno a priezvisko");
  label->SetFocusControl(edit);
  const Integer oneLine = label->Height();
  EXPECT_GT(label->Width(), 50) << "AutoSize fits the text";
  label->SetWidth(40);
  label->SetWordWrap(true);
  EXPECT_GT(label->Height(), oneLine) << "wrapped into lines";
  EXPECT_EQ(label->Width(), 40);
  Key('M', {ssAlt});
  EXPECT_TRUE(edit->Focused());
  // The focus control going away leaves the label without one.
  rtl::FreeObject(edit);
  EXPECT_EQ(label->FocusControl(), nullptr);
  Key('M', {ssAlt});
}

// A label painted onto a recording canvas: the texts it draws.
class TRecordedLabel : public TLabel {
 public:
  using TLabel::TLabel;
  std::vector<String> Drawn() {
    TRecordingDevice recorder({400, 100});
    TDeviceContext dc(&recorder);
    Canvas()->SetHandle(&dc);
    Paint();
    Canvas()->SetHandle(nullptr);
    std::vector<String> texts;
    for (const TDrawRecord& r : recorder.RecordsOf(u"TextOut")) texts.push_back(r.Text);
    return texts;
  }
};

TEST_F(StdListsTest, ALabelTooNarrowForItsTextShowsTheDotsWhereItsEllipsisPositionSays) {
  TTestFontScope font;
  auto* label = new TRecordedLabel(Form);
  label->SetParent(Form);
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 40, 20);
  EXPECT_EQ(label->EllipsisPosition(), epNone);
  struct Row {
    TEllipsisPosition position;
    const char16_t* caption;
    const char16_t* drawn;
  };
  const Row rows[] = {
      {epNone, u"Hello world again", u"Hello world again"},  // clipped, no dots
      {epEndEllipsis, u"Hello world again", u"Hello ..."},
      {epWordEllipsis, u"Hello world again", u"Hello..."},
      {epPathEllipsis, u"c:\\dir\\file.txt", u"...\\file.txt"},
      {epEndEllipsis, u"Hello", u"Hello"},  // fits
  };
  for (const Row& r : rows) {
    label->SetEllipsisPosition(r.position);
    label->SetCaption(r.caption);
    label->SetWidth(r.position == epPathEllipsis ? 60 : 40);
    EXPECT_EQ(label->Drawn(), std::vector<String>{r.drawn}) << int(r.position);
  }
  // AutoSize measures the whole text: the dots never show there.
  label->SetAutoSize(true);
  label->SetCaption(u"Hello world again");
  EXPECT_GT(label->Width(), 60) << "wider than \"Hello world\"";
  EXPECT_EQ(label->Drawn(), std::vector<String>{u"Hello world again"});
}

// A form of 40,000 labels read from its stream through the filer and
// freed: reading 32,000 took 23 s while every component read searched its
// siblings for its name and told each of them of its arrival.
TEST(LabelStream, AFormOfFortyThousandLabelsIsReadAndFreedAtOnce) {
  UseHeadlessBackend();
  constexpr Integer kLabels = 40000;
  rtl::TMemoryStream stream;
  {
    auto* form = new TForm;
    form->SetName(u"Many");
    // Laid out once at the end, as a program making many controls does.
    form->DisableAlign();
    for (Integer i = 0; i < kLabels; ++i) {
      auto* label = new TLabel(form);
      label->SetName(u"Label" + rtl::IntToStr(i));
      label->SetCaption(u"Položka " + rtl::IntToStr(i));
      label->SetTop(i % 500);
      label->SetParent(form);
    }
    form->EnableAlign();
    WriteComponentToStream(&stream, form);
    rtl::FreeObject(form);
  }
  // Processor time, which a busy machine does not stretch as it does the
  // clock on the wall.
  const std::clock_t start = std::clock();
  stream.SetPosition(0);
  auto* read = dynamic_cast<TForm*>(ReadComponentFromStream(&stream, nullptr));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ComponentCount(), kLabels);
  auto* last = dynamic_cast<TLabel*>(read->FindComponent(u"label39999"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Caption(), u"Položka 39999");
  EXPECT_EQ(last->Parent(), read);
  EXPECT_EQ(last->ComponentIndex(), kLabels - 1);
  rtl::FreeObject(read);
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  // The sanitizers slow the walk several times over: the bound that tells a
  // linear walk from the quadratic one holds for the plain build.
  const double kBound = kSanitized ? 120.0 : 10.0;
  EXPECT_LT(seconds, kBound) << "reading and freeing " << kLabels << " labels";
}

// A form of labels read from its stream holds at most 20 times the stream's
// bytes (about 68 bytes a label): each label held a canvas of its own, with
// a font, a pen and a brush, that it needs only when it is painted - 23
// times the stream in all, 18 times without them.
TEST(LabelStream, AFormOfLabelsHoldsAtMostTwentyTimesItsStream) {
  if (kSanitized) GTEST_SKIP() << "the heap is not measured under a sanitizer";
  UseHeadlessBackend();
  constexpr int kLabels = 20000;
  std::string text = "object Many: TForm\n";
  for (int i = 0; i < kLabels; ++i) {
    const std::string n = std::to_string(i);
    text += "  object L" + n + ": TLabel\n    Left = " + std::to_string(i % 500) + "\n    Top = " +
            std::to_string(i % 300) + "\n    Width = 48\n    Height = 15\n    Caption = 'Label " + n + "'\n  end\n";
  }
  text += "end\n";
  rtl::TMemoryStream stream;
  {
    rtl::TMemoryStream input;
    input.WriteBuffer(text.data(), Integer(text.size()));
    input.SetPosition(0);
    ComponentTextToStream(&input, &stream);
  }
  const auto heap = [] {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  stream.SetPosition(0);
  const size_t before = heap();
  auto* read = dynamic_cast<TForm*>(ReadComponentFromStream(&stream, nullptr));
  const size_t held = heap() - before;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ComponentCount(), kLabels);
  rtl::FreeObject(read);
  const double perByte = double(held) / double(stream.Size());
  EXPECT_LE(perByte, 20.0) << held << " bytes held for a stream of " << stream.Size();
  std::printf("%d labels: %.1f bytes held a byte of the stream (%lld bytes)\n", kLabels, perByte,
              static_cast<long long>(stream.Size()));
}

}  // namespace
