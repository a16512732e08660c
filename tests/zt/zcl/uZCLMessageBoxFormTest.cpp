/*
 * Exercises the message box form and the calls that show it on a headless back-end, with a test
 * font and a clipboard store that is reset around each fixture test. Layout tests build a form
 * without showing it and compare its bounds in pixels. Behaviour tests first queue the expected
 * boxes and their answers with the scripted responder, then call ZCLMessageBox, which returns when
 * the box is answered. The script has to be queued before that call, because the test itself is
 * blocked while the box is up. Checks on an open box therefore run inside the script's steps.
 */
#include "zt/zcl/uZCLMessageBoxForm.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uZRLMessageBox.h"
#include "zt/zrl/uInteractiveACe.h"

namespace {

using namespace zt;
using namespace zcltest;

// Checks the helpers that need no form, which is why it does without the fixture. Help is not part
// of a set: the mdpHelp parameter adds it behind the set's own buttons, while mdpSystemModal adds
// no button.
TEST(MessageBoxFormParts, ButtonSetsCaptionsResultsAndLineBreaks) {
  const struct {
    TMsgDlgButtons Set;
    TMsgDlgParams Params;
    std::vector<TMsgDlgBtn> Buttons;
  } sets[] = {
      {mdbOk, {}, {mbOK}},
      {mdbOkCancel, {}, {mbOK, mbCancel}},
      {mdbRetryCancel, {}, {mbRetry, mbCancel}},
      {mdbYesNo, {}, {mbYes, mbNo}},
      {mdbYesNoCancel, {}, {mbYes, mbNo, mbCancel}},
      {mdbAbortRetryIgnore, {}, {mbAbort, mbRetry, mbIgnore}},
      {mdbYesYesAllCancel, {mdpHelp}, {mbYes, mbYesToAll, mbCancel, mbHelp}},
      {mdbOk, {mdpSystemModal}, {mbOK}},
  };
  for (const auto& s : sets) EXPECT_EQ(ButtonsForSet(s.Set, s.Params), s.Buttons) << int(s.Set);
  // A value outside the known sets fails an assertion instead of giving a box without buttons.
  EXPECT_THROW(ButtonsForSet(TMsgDlgButtons(7), {}), rtl::EAssertionFailed);

  // The results are the numbers a box returns to its caller. Help has 0, which does not end a
  // modal loop, so the box stays open when it is pressed.
  const struct {
    TMsgDlgBtn Button;
    const char* Caption;
    vcl::TModalResult Result;
  } buttons[] = {
      {mbYes, "&Áno", 6},       {mbNo, "&Nie", 7},           {mbOK, "OK", 1},
      {mbCancel, "&Storno", 2}, {mbAbort, "&Prerušiť", 3},   {mbRetry, "&Opakovať", 4},
      {mbIgnore, "&Ignorovať", 5}, {mbAll, "&Všetko", 12},   {mbNoToAll, "Ne &všetko", 13},
      {mbYesToAll, "Áno &všetko", 14}, {mbHelp, "Nápoveda", 0}, {mbClose, "&Zavrieť", 8},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(U8(MsgDlgBtnCaption(b.Button)), b.Caption);
    EXPECT_EQ(MsgDlgBtnModalResult(b.Button), b.Result) << b.Caption;
  }

  // At most one line break is taken off the end, and CR LF counts as one. "A\r\n\r\n" keeps its
  // first pair, and "A\n\r" loses just the CR, because LF followed by CR is not a pair.
  const struct {
    const char16_t* In;
    const char16_t* Out;
  } breaks[] = {{u"A\r\n", u"A"}, {u"A\r\n\r\n", u"A\r\n"}, {u"A\r", u"A"},  {u"A\n", u"A"},
                {u"A\n\n", u"A\n"}, {u"A\n\r", u"A\n"},     {u"A", u"A"},   {u"", u""}};
  for (const auto& b : breaks) EXPECT_EQ(TrimTrailingLineBreak(b.In), String(b.Out)) << U8(b.In);
}

// Gives each test one monitor, an interactive session and empty stores, and undoes the global
// hooks afterwards.
class MessageBoxForms : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend(OneMonitor());
    // Boxes are refused in a session that is not interactive, so the answer is fixed here instead
    // of depending on where the tests run.
    vcl::SetInteractiveCheck([] { return true; });
    // The log and the clipboard store outlive a single test, so entries left by an earlier one
    // would spoil the comparisons.
    vcl::ClearMessageBoxLog();
    vcl::ResetClipboardStore();
  }
  void TearDown() override {
    Responder.Uninstall();
    // The handler set by the help test captures a local variable of that test, so it must not stay
    // registered.
    ZtSetMessageBoxHelpHandler(nullptr);
    vcl::ResetClipboardStore();
    vcl::SetInteractiveCheck(OldCheck);
  }
  // Builds a form without showing it. The additional text comes last here, though the constructor
  // takes it third, so that most tests can leave it out. A def of 0 names no default button.
  static TOwned<TZCLMessageBoxForm> Form(StringView caption, StringView text, TMsgDlgType type,
                                         TMsgDlgButtons buttons, Integer def = 0, TMsgDlgParams params = {},
                                         StringView advanced = u"") {
    return Make<TZCLMessageBoxForm>(caption, text, advanced, type, buttons, def, params, 0);
  }
  static TRect Bounds(vcl::TControl* c) { return c->BoundsRect(); }
  // The text on the clipboard as stored (UTF-16 with its terminating zero).
  static rtl::TBytes ClipboardBytes() { return vcl::Clipboard()->GetBuffer(vcl::CF_UNICODETEXT); }
  static rtl::TBytes Utf16WithZero(StringView text) {
    // The buffer is filled with zeros and is one character longer than the text, so the terminator
    // is already there: "ab" gives 6 bytes.
    rtl::TBytes bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
  }

  // Initialised when the fixture is constructed, before SetUp replaces the check, so it holds the
  // one to put back.
  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  vcl::TScriptedResponder Responder;
  vcl::TTestFontScope TestFont;
};

// At 96 pixels per inch with the test font (11-pixel em: line 14 high,
// space 3, "a" 6, "A" 8, "i l ." 3, "m" 10, other letters 7).
TEST_F(MessageBoxForms, ALayoutSizedToAShortText) {
  // "Uložené." = U8 l3 o6 ž7 e6 n6 é7 .3 = 46 wide.
  auto form = Form(u"Informácia", u"Uložené.", mdInformation, mdbOkCancel, 2);
  // The row: copy-button panel 25 + 6, two buttons (75 + 6) each, 42.
  EXPECT_EQ(form->BottomRowOptimalWidth(), 31 + 81 + 81 + 42);
  // Widest of 140, the row 235, 25 + 32 + 10 + 46 + 40 = 153 and the caption.
  const Integer caption = 8 + 6 + 6 + 6 + 6 + 10 + 7 + 6 + 3 + 6 + vcl::GetSystemMetrics(vcl::SM_CXSIZE) +
                          2 * vcl::GetSystemMetrics(vcl::SM_CXBORDER);
  // The row of buttons, 235, beats both the 140 and the 153 needed for the text. Only the caption
  // can be wider, and its width depends on the system metrics, hence the maximum instead of a
  // fixed number.
  EXPECT_EQ(form->ClientWidth(), std::max<Integer>(235, caption));
  // 82 + 33 beats 25 + 14 + 25 + 33.
  EXPECT_EQ(form->ClientHeight(), 115);
  // A button 25 high with 4 pixels above and below it.
  EXPECT_EQ(form->BottomPanelHeight(), 33);
  EXPECT_EQ(Bounds(form->Image()), TRect(25, 25, 57, 57));
  // Left 25 + 32 + 10; top (115 - 33 - 14) / 2.
  EXPECT_EQ(Bounds(form->MessageLabel()), TRect(67, 34, 67 + 46, 34 + 14));
  // The buttons are named btn0, btn1 and so on in the order of their set, so OK is btn0 and Cancel
  // is btn1 here.
  auto* ok = dynamic_cast<vcl::TButton*>(FindControlByPath(form.get(), u"btn0"));
  auto* cancel = dynamic_cast<vcl::TButton*>(FindControlByPath(form.get(), u"btn1"));
  ASSERT_TRUE(ok && cancel);
  const Integer w = form->ClientWidth();
  // The buttons are placed from the right edge, 6 pixels in and 81 apart. In a form 235 wide
  // Cancel covers 154 to 229 and OK covers 73 to 148.
  EXPECT_EQ(Bounds(cancel), TRect(w - 81, 4, w - 6, 29));
  EXPECT_EQ(Bounds(ok), TRect(w - 162, 4, w - 87, 29));
  // The default is counted from one: the 2 passed above means the second button, Cancel.
  EXPECT_TRUE(cancel->Default());
  EXPECT_FALSE(ok->Default());
  EXPECT_EQ(Bounds(form->ButtonsLeftPanel()), TRect(0, 0, 31, 33));
  EXPECT_EQ(Bounds(form->CopyButton()), TRect(6, 4, 31, 29));
  EXPECT_EQ(U8(form->CopyButton()->Hint()), "Skopírovať do schránky Ctrl+C");
  EXPECT_EQ(form->Position(), vcl::poScreenCenter);
  EXPECT_EQ(form->BorderStyle(), vcl::bsDialog);
  // The window handle in the name keeps boxes that are open at the same time apart.
  EXPECT_EQ(U8(form->Name()), "MessageForm_" + std::to_string(form->Handle()));
}

TEST_F(MessageBoxForms, ALongTextWrapsAtTheMaximumWidthAndAHugeOneScrolls) {
  // 60 words "aaaaa" (30 wide, 33 with the space): 11 fit in the
  // 482 - 25 - 10 - 40 - 32 = 375 pixels (11 x 33 - 3 = 360).
  String text;
  // The space goes in front of every word but the first, so the text ends without one and the
  // widths above hold.
  for (int i = 0; i < 60; ++i) text += i ? u" aaaaa" : u"aaaaa";
  auto form = Form(u"Správa", text, mdWarning, mdbOk);
  // 6 lines (11, 11, 11, 11, 11, 5 words), each 14 high.
  EXPECT_EQ(Bounds(form->MessageLabel()), TRect(67, 25, 67 + 360, 25 + 84));
  EXPECT_EQ(form->ClientWidth(), 25 + 32 + 10 + 360 + 40);
  EXPECT_EQ(form->ClientHeight(), 25 + 84 + 25 + 33);
  // A text that fits has its label directly on the form's panel; the scroll box is made only when
  // the height runs out.
  EXPECT_EQ(form->ScrollBox(), nullptr);

  // 1000 lines do not fit the screen (1080): the form is fitted into the
  // work area of its monitor (1040 high above the task bar), though no
  // form is active, and the label scrolls inside the client panel.
  String huge;
  for (int i = 0; i < 1000; ++i) huge += u"riadok\r\n";
  ASSERT_EQ(vcl::Screen->ActiveCustomForm(), nullptr);
  auto tall = Form(u"Správa", huge, mdWarning, mdbOk);
  EXPECT_EQ(tall->Height(), 1040);
  EXPECT_EQ(tall->Top(), 0);
  // The position is no longer screen centre, because centring would move the form away from the
  // place it was fitted to.
  EXPECT_EQ(tall->Position(), vcl::poDesigned);
  ASSERT_NE(tall->ScrollBox(), nullptr);
  EXPECT_EQ(tall->MessageLabel()->Parent(), tall->ScrollBox());
  // The label keeps its full height inside the scroll box. The last line break was trimmed, so it
  // counts 1000 lines and not 1001.
  EXPECT_EQ(Bounds(tall->MessageLabel()), TRect(0, 0, 33, 1000 * 14));
  // The scroll box starts where the label would have been and runs to the right edge and down to
  // the 33 pixels of the button row.
  EXPECT_EQ(Bounds(tall->ScrollBox()), TRect(67, 25, tall->ClientWidth(), tall->ClientHeight() - 33));
}

TEST_F(MessageBoxForms, AWordWiderThanTheTextIsBrokenAndTheFormStaysOnItsMonitor) {
  // 5,000 letters "a" (6 pixels each) in one word, after a short one: the
  // word goes in lines of 62 letters (372 of the 375 pixels), the last 40.
  const String word(5000, u'a');
  ASSERT_EQ(vcl::Screen->ActiveCustomForm(), nullptr);
  auto form = Form(u"Správa", u"Súbor " + word + u" & koniec", mdError, mdbOk);
  EXPECT_LE(form->ClientWidth(), 482);
  EXPECT_GE(form->Left(), 0);
  EXPECT_GE(form->Top(), 0);
  EXPECT_LE(form->Left() + form->Width(), 1920);
  EXPECT_LE(form->Top() + form->Height(), 1040);
  const String caption = form->MessageLabel()->Caption();
  // Counts the line breaks put into the caption and the longest run of "a", which is the longest
  // piece of the broken word.
  size_t lines = 1, longest = 0, run = 0;
  for (char16_t c : caption) {
    if (c == u'\n') ++lines;
    run = c == u'a' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 62u);
  // 80 pieces of 62 letters and the last one of 40 make 81, with 80 breaks between them. The space
  // after "Súbor" gets no break of its own in the caption, so the short word adds no line to this
  // count.
  EXPECT_EQ(lines, (5000 + 61) / 62u) << "the word's pieces, each on a line";
  // The last 12 characters: the text behind the long word follows its last piece on the same line,
  // with the ampersand doubled for the label.
  EXPECT_EQ(caption.substr(caption.size() - 12), u"aa && koniec");
  // The clipboard has the message as it was given.
  EXPECT_NE(form->ClipboardText().find(u"Súbor " + word + u" & koniec\r\n"), String::npos);

  // The form's window belongs to the back-end that is replaced next, so the form has to go before
  // it.
  form.reset();

  // On the second of two monitors, a box is fitted into that monitor.
  vcl::UseHeadlessBackend(TwoMonitors());
  // An active form at 2200 lies on the second monitor, and the box takes its monitor from there.
  auto owner = Make<vcl::TForm>(nullptr);
  owner->SetBounds(2200, 100, 400, 300);
  owner->Show();
  vcl::Application->ProcessMessages();
  ASSERT_EQ(vcl::Screen->ActiveCustomForm(), owner.get());
  String huge;
  for (int i = 0; i < 1000; ++i) huge += u"riadok\r\n";
  auto there = Form(u"Správa", huge, mdWarning, mdbOk);
  // Centred across a work area that starts at 1980 and is 1220 wide; the height is limited to that
  // monitor's 1024.
  EXPECT_EQ(there->BoundsRect().Left, 1980 + (1220 - there->Width()) / 2);
  EXPECT_EQ(there->Height(), 1024);
}

TEST_F(MessageBoxForms, TheCopyButtonShowsTwoSheets) {
  auto form = Form(u"Správa", u"Text", mdInformation, mdbOk);
  vcl::TBitmap* glyph = form->CopyButton()->Glyph();
  ASSERT_EQ(glyph->Width(), 20);
  ASSERT_EQ(glyph->Height(), 20);
  EXPECT_EQ(form->CopyButton()->NumGlyphs(), 1);
  vcl::TCanvas* c = glyph->Canvas();
  // The bottom left pixel of a glyph decides which colour is left out when it is drawn, so it has
  // to be the background.
  EXPECT_EQ(c->Pixels(0, 19), vcl::clFuchsia) << "the transparent colour";
  // The back sheet's edge, the front sheet's inside and edge, a text line.
  EXPECT_EQ(c->Pixels(3, 4), vcl::TColor(0x505050));
  EXPECT_EQ(c->Pixels(9, 9), vcl::clWhite);
  EXPECT_EQ(c->Pixels(8, 16), vcl::TColor(0x505050));
  // TColor keeps blue in the high byte, so this is red 0x30, green 0x60 and blue 0xA0.
  EXPECT_EQ(c->Pixels(12, 10), vcl::TColor(0xA06030));
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) EXPECT_NE(c->Pixels(x, y), vcl::clRed) << x << "," << y;
}

TEST_F(MessageBoxForms, CaptionTextAndAmpersands) {
  auto form = Form(u"Otázka\r\n", u"Firma A & B\r\n\r\n", mdConfirm, mdbYesNo);
  // The caption had one line break and loses it; the message had two and keeps one.
  EXPECT_EQ(U8(form->Caption()), "Otázka");
  // A label reads a single "&" as the mark of an accelerator, so the form doubles it to have one
  // shown.
  EXPECT_EQ(U8(form->MessageLabel()->Caption()), "Firma A && B\r\n");
  // The label measures and shows one ampersand.
  EXPECT_EQ(form->MessageLabel()->Width(), 8 + 3 + 6 + 10 + 6 + 3 + 8 + 3 + 7 + 3 + 8);
  // Yes is the default when none is named.
  EXPECT_EQ(form->DefaultButton(), mbYes);
  EXPECT_TRUE(dynamic_cast<vcl::TButton*>(FindControlByPath(form.get(), u"btn0"))->Default());
  // An OK box without a default has none.
  auto ok = Form(u"Správa", u"Text", mdInformation, mdbOk);
  EXPECT_FALSE(dynamic_cast<vcl::TButton*>(FindControlByPath(ok.get(), u"btn0"))->Default());
  // An unknown message type fails an assertion while the form is being constructed, as an unknown
  // button set does.
  EXPECT_THROW(Form(u"Správa", u"Text", TMsgDlgType(6), mdbOk), rtl::EAssertionFailed);
}

TEST_F(MessageBoxForms, CtrlCCopiesTheBoxInItsTextFormat) {
  Integer answer = 0;
  // The beep counter is not reset between tests, so beeps are compared as a difference.
  const Cardinal beeps = vcl::MessageBeepCount();
  Responder.Expect(u"Chyba exportu").Key(u"Ctrl+C").Answer(vcl::IDCANCEL);
  Responder.Install();
  answer = ZCLMessageBox::Show(u"Chyba exportu", u"Súbor sa nedá & zapísať.", mdInformation, mdbOkCancel, 0, {},
                               false, nullptr);
  EXPECT_EQ(answer, 2);
  const String d = u"---------------------------\r\n";
  // The message as given: its "&" is not doubled as the label's is.
  EXPECT_EQ(ClipboardBytes(), Utf16WithZero(d + u"Chyba exportu\r\n" + d + u"Súbor sa nedá & zapísať.\r\n" + d +
                                            u"OK   Storno   \r\n" + d));
  // The box's beep and the copy's.
  EXPECT_EQ(vcl::MessageBeepCount() - beeps, 2u);

  // Every button is listed without "&", Help among them.
  Responder.Expect(u"Prepísať").Do(u"copy", [](vcl::TCustomForm* f) {
    // Uses the button instead of the shortcut; both ways give the same text format.
    dynamic_cast<TZCLMessageBoxForm*>(f)->CopyButton()->Click();
  }).Answer(vcl::IDYES);
  ZCLMessageBox::Show(u"Prepísať", u"Prepísať?", mdConfirm, mdbYesYesAllCancel, 0, {mdpHelp}, false, nullptr);
  EXPECT_EQ(vcl::Clipboard()->AsText(), d + u"Prepísať\r\n" + d + u"Prepísať?\r\n" + d +
                                            u"Áno   Áno všetko   Storno   Nápoveda   \r\n" + d);
  EXPECT_TRUE(Responder.Finished());
}

TEST_F(MessageBoxForms, AClipboardHeldElsewhereGivesAnErrorBoxAndTheFormStays) {
  const vcl::HWND other = vcl::ClipboardNewWindow(u"Other", u"/usr/bin/other");
  int error = 0;
  // Another window keeps the clipboard open during the whole box, so the copy made by Ctrl+C
  // cannot succeed.
  ASSERT_TRUE(vcl::OpenClipboard(other, error));
  // The error box has the same caption as the form, so the script names it three times: the form,
  // the error box answered with OK, and the form again, still open and closed by Esc.
  Responder.Expect(u"Správa").Key(u"Ctrl+C").Expect(u"Správa").Answer(vcl::IDOK).Expect(u"Správa").Key(u"Esc");
  Responder.Install();
  EXPECT_EQ(ZCLMessageBox::Show(u"Správa", u"Text", mdWarning, mdbOk, 0, {}, false, nullptr), 1);
  EXPECT_TRUE(Responder.Finished());
  const auto log = vcl::MessageBoxLog();
  // The error is a system message box and is logged as one. The form itself leaves no entry, so
  // the log holds exactly one.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(U8(log[0].Caption), "Správa");
  EXPECT_EQ(U8(log[0].Text), "Nepodarilo sa uložiť text do schránky.\r\n\r\n" + U8(SZRLMessageBoxCopyTip));
  // Released by hand, because the clipboard is shared with the tests that follow.
  EXPECT_TRUE(vcl::CloseClipboard(other, error));
  vcl::ClipboardFreeWindow(other);
}

TEST_F(MessageBoxForms, EscAndTheCloseBoxFollowTheButtons) {
  // OK/Cancel: Esc cancels; OK alone: Esc is OK; the close box cancels.
  Responder.Expect(u"A").Key(u"Esc").Expect(u"B").Key(u"Esc").Expect(u"C").Close();
  // Yes/No: Esc, Alt+F4 and the close box do nothing; a button answers.
  Responder.Expect(u"D").Key(u"Esc").Key(u"Alt+F4").Close().Do(u"state", [](vcl::TCustomForm* f) {
    EXPECT_TRUE(dynamic_cast<TZCLMessageBoxForm*>(f)->DisableExitButton());
    EXPECT_EQ(f->ModalResult(), 0);
    // Sends the close command straight to the window, past the keyboard and the script's own close
    // step. A result still at 0 means the modal loop goes on.
    vcl::SendMessage(f->Handle(), vcl::WM_SYSCOMMAND, vcl::SC_CLOSE, 0);
    EXPECT_EQ(f->ModalResult(), 0);
    EXPECT_TRUE(f->Visible());
  }).Answer(vcl::IDNO);
  // Enter presses the default button.
  Responder.Expect(u"E").Key(u"Enter").Expect(u"F").Key(u"Enter");
  Responder.Install();
  EXPECT_EQ(ZCLMessageBox::Show(u"A", u"a", mdWarning, mdbOkCancel, 0, {}, false, nullptr), 2);
  EXPECT_EQ(ZCLMessageBox::Show(u"B", u"b", mdWarning, mdbOk, 0, {}, false, nullptr), 1);
  // The close box gives 2, the result of Cancel, even though this box has just an OK button; Esc
  // on the same set gives 1.
  EXPECT_EQ(ZCLMessageBox::Show(u"C", u"c", mdWarning, mdbOk, 0, {}, false, nullptr), 2);
  EXPECT_EQ(ZCLMessageBox::Show(u"D", u"d", mdConfirm, mdbYesNo, 0, {}, false, nullptr), 7);
  EXPECT_EQ(ZCLMessageBox::Show(u"E", u"e", mdConfirm, mdbYesNo, 0, {}, false, nullptr), 6);
  // Default 3 is the third button of Abort, Retry and Ignore, so Enter answers with Ignore, 5.
  EXPECT_EQ(ZCLMessageBox::Show(u"F", u"f", mdConfirm, mdbAbortRetryIgnore, 3, {}, false, nullptr), 5);
  EXPECT_TRUE(Responder.Finished()) << U8(Responder.Failure());
}

TEST_F(MessageBoxForms, ASystemModalBoxIsATopMostSingleBorderWindow) {
  // Set at the end of the script step, so the test also fails if the step with its checks was
  // never run.
  bool checked = false;
  Responder.Expect(u"Systém").Do(u"look", [&](vcl::TCustomForm* f) {
    EXPECT_EQ(f->BorderStyle(), vcl::bsSingle);
    EXPECT_EQ(f->BorderIcons(), vcl::TBorderIcons{vcl::biSystemMenu});
    EXPECT_NE(vcl::GetWindowLong(f->Handle(), vcl::GWL_EXSTYLE) & vcl::WS_EX_TOPMOST, 0);
    checked = true;
  }).Answer(vcl::IDOK);
  Responder.Install();
  EXPECT_EQ(ZCLMessageBox::Show(u"Systém", u"Text", mdStop, mdbOk, 0, {mdpSystemModal}, false, nullptr), 1);
  EXPECT_TRUE(checked);
  // A caption longer than the text widens the form up to 482 pixels.
  auto form = Form(String(100, u'a'), u"Text", mdInformation, mdbOk);
  EXPECT_EQ(form->ClientWidth(), 482);
}

// A parent that shows dialogs itself and counts them.
class TCountingParent : public TInterfacedObject, public virtual IZtParentForm {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtParentForm)
  Integer ShowModalOnMe(TObject* dialog) override {
    ++Shown;
    // Shows the dialog without an owner. The null pointer is given its type so that the call names
    // the TObject* parameter.
    return ZCLDialog::ShowModal(dynamic_cast<vcl::TCustomForm*>(dialog), static_cast<TObject*>(nullptr));
  }
  TObject* GetParentForm() override { return nullptr; }
  Integer Shown = 0;
};

TEST_F(MessageBoxForms, FormattedSimpleAndParentShownBoxes) {
  String text;
  // The label has to be read while the box is up, because the form is out of the test's reach once
  // the call returns.
  const auto read = [&](vcl::TCustomForm* f) {
    text = dynamic_cast<TZCLMessageBoxForm*>(f)->MessageLabel()->Caption();
  };
  Responder.Expect(u"Export").Do(u"read", read).Answer(vcl::IDYES);
  // A simple message is given no caption by the caller, so the box is found under the
  // application's title.
  Responder.Expect(ZtApplicationTitle()).Key(u"Enter");
  Responder.Expect(u"Rodič").Key(u"Esc");
  Responder.Install();
  EXPECT_EQ(ZCLMessageBox::ShowFmt(u"Export", u"Zapísať %d riadkov do %s?", {Integer(12), String(u"T.CDF")},
                                   mdConfirm, mdbYesNo, 0, {}, false, nullptr),
            6);
  EXPECT_EQ(U8(text), "Zapísať 12 riadkov do T.CDF?");
  ZCLMessageBox::ShowSimpleMessage(u"Hotovo", nullptr);
  IPtr<TCountingParent> parent(NewObject<TCountingParent>());
  ZCLMessageBox::ShowMessage(u"Rodič", u"Text", mdInformation, parent.get(), false);
  // The box reached the screen through the parent's ShowModalOnMe exactly once and was not shown
  // by the message box code on its own.
  EXPECT_EQ(parent->Shown, 1);
  EXPECT_TRUE(Responder.Finished()) << U8(Responder.Failure());
}

TEST_F(MessageBoxForms, HelpAndMoreButtons) {
  std::vector<Integer> helped;
  // The handler gets the help context passed to Show, 77 below, and keeps it for the check after
  // the box has closed.
  ZtSetMessageBoxHelpHandler([&](Integer context) { helped.push_back(context); });
  // Answering with the help result calls the handler but must not end the box: the next step finds
  // the result back at 0, and OK then closes it.
  Responder.Expect(u"Pomoc").Answer(vcl::mrHelp).Do(u"still up", [](vcl::TCustomForm* f) {
    EXPECT_EQ(f->ModalResult(), 0);
  }).Answer(vcl::IDOK);
  Responder.Install();
  EXPECT_EQ(ZCLMessageBox::Show(u"Pomoc", u"Text", mdInformation, mdbOk, 0, {mdpHelp}, false, nullptr, 77), 1);
  EXPECT_EQ(helped, std::vector<Integer>{77});

  auto form = Form(u"Chyba", u"Export zlyhal.", mdError, mdbOk, 0, {}, u"Kód & 42");
  auto* more = dynamic_cast<vcl::TButton*>(FindControlByPath(form.get(), u"btn2"));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(U8(more->Caption()), "Viac");
  // With a result of 0, the click unfolds the additional text without closing the box.
  EXPECT_EQ(more->ModalResult(), 0);
  const Integer before = form->ClientHeight();
  more->Click();
  EXPECT_FALSE(more->Visible());
  // The unfolded text shows its "&" as well: none becomes an accelerator.
  EXPECT_EQ(U8(form->MessageLabel()->Caption()), "Export zlyhal.\r\n\r\nDoplňujúce informácie:\r\nKód && 42");
  // Four lines: the message, an empty line, the heading and the additional text.
  EXPECT_EQ(form->MessageLabel()->Height(), 4 * 14);
  EXPECT_GT(form->ClientHeight(), before);
  // Once unfolded, the additional text is part of what gets copied, with its single "&" as it was
  // given.
  EXPECT_NE(form->ClipboardText().find(u"\r\nExport zlyhal.\r\n\r\nDoplňujúce informácie:\r\nKód & 42\r\n"),
            String::npos)
      << U8(form->ClipboardText());
}

TEST_F(MessageBoxForms, NonInteractiveBoxesAreRefusedWithoutBeepOrForm) {
  IPtr<IZtInteractiveACe> service(rtl::NewObject<TZtInteractiveACe>());
  TTopService registered(IZtInteractiveACe::IID, service.get());
  // The refusal comes from this service, since the fixture's own check still answers that the
  // session is interactive.
  service->SetToNonInteractive();
  const Cardinal beeps = vcl::MessageBeepCount();
  const Integer forms = vcl::Screen->CustomFormCount();
  EXPECT_THROW(ZCLMessageBox::Show(u"Chyba", u"Text", mdError, mdbOk, 0, {}, true, nullptr), ECannotShowWindow);
  // An error box would normally beep, so an unchanged counter shows that the refusal comes before
  // the beep; the form count shows that it comes before the form is made.
  EXPECT_EQ(vcl::MessageBeepCount(), beeps);
  EXPECT_EQ(vcl::Screen->CustomFormCount(), forms);
}

// The flag matters for confirmations: without it they are silent, with it they beep once. An error
// or an information beeps even when the flag is off.
TEST_F(MessageBoxForms, ConfirmationsBeepOnlyWhenAsked) {
  const struct {
    TMsgDlgType Type;
    bool WithBeep;
    Cardinal Beeps;
  } cases[] = {{mdConfirm, false, 0}, {mdConfirm, true, 1}, {mdError, false, 1}, {mdInformation, false, 1}};
  for (const auto& c : cases) {
    const Cardinal before = vcl::MessageBeepCount();
    ZCLMessageBox::MessageBeepForType(c.Type, c.WithBeep);
    EXPECT_EQ(vcl::MessageBeepCount() - before, c.Beeps) << int(c.Type);
  }
}

TEST_F(MessageBoxForms, TheBoxShowsTheWaitItemsOfItsLoopInItsCaption) {
  String seen;
  Responder.Expect(u"Správa").Do(u"wait", [&](vcl::TCustomForm* f) {
    // Runs inside the box's modal loop, so the wait item belongs to a loop whose form is the box.
    // The manager is updated by hand, the caption is read while the item is open, and the item is
    // closed again before the answer.
    OpenWaitWindow(u"Export", u"Riadok 5", 0);
    ThreadWaitWinManager().Update();
    seen = f->Caption();
    CloseWaitWindow(0);
  }).Answer(vcl::IDOK);
  Responder.Install();
  ZCLMessageBox::Show(u"Správa", u"Text", mdInformation, mdbOk, 0, {}, false, nullptr);
  EXPECT_EQ(U8(seen), "Správa - Export - Riadok 5");
}

TEST_F(MessageBoxForms, TheOwnStyleChangesWhatTheFormPaints) {
  vcl::UseHeadlessBackend(OneMonitor(), true);
  struct TSeen {
    vcl::TColorRef Button;
    std::vector<vcl::TColorRef> Icon;
    vcl::TColorRef Client;
  };
  // Makes, shows and reads a new form on each call, so it is painted in the style that is active
  // at that moment. The colours are returned by value and outlive the form.
  const auto render = [] {
    auto form = Form(u"Otázka", u"Pokračovať v exporte?", mdConfirm, mdbYesNo);
    form->Show();
    vcl::Application->ProcessMessages();
    auto* yes = dynamic_cast<vcl::TButton*>(FindControlByPath(form.get(), u"btn0"));
    // Rows are stride pixels apart, which need not equal the width. Without pixels it returns
    // 0xFFFFFFFF, which matches none of the RGB colours expected below.
    const auto pixel = [&](Integer x, Integer y) {
      TSize size;
      Integer stride = 0;
      const std::uint32_t* px = vcl::WindowPixels(form->Handle(), size, stride);
      return px ? vcl::PixelToColorRef(px[size_t(y) * size_t(stride) + size_t(x)]) : 0xFFFFFFFFu;
    };
    // Inside the default button left of its caption, the icon's centre, and
    // the message area.
    std::vector<vcl::TColorRef> icon;
    // The 32 by 32 pixels of the icon, the same area the layout test checks. The whole picture is
    // compared, as a single pixel could agree by chance.
    for (Integer y = 25; y < 57; ++y)
      for (Integer x = 25; x < 57; ++x) icon.push_back(pixel(x, y));
    // The button's position is relative to the bottom panel, so the panel's top is added to reach
    // form coordinates.
    return TSeen{pixel(yes->Left() + 4, form->BottomPanel()->Top() + yes->Top() + 12), icon,
                 pixel(form->ClientWidth() - 5, 5)};
  };
  const TSeen system = render();
  auto* style = new TZtVeltoStyle();
  style->LoadFromFile(Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf"));
  vcl::TStyleManager::SetStyle(style);
  const TSeen own = render();
  // The style is global, so it is reset as soon as the second picture is taken and does not reach
  // later tests.
  vcl::TStyleManager::Reset();
  // The default button looks pressed in the own style.
  EXPECT_EQ(own.Button, vcl::RGB(0xC9, 0xDC, 0xE6));
  EXPECT_NE(system.Button, own.Button);
  // The icon comes from the style's pictures.
  EXPECT_NE(system.Icon, own.Icon);
  // The message area stays white.
  EXPECT_EQ(system.Client, vcl::RGB(255, 255, 255));
}

}  // namespace
