// The script editor on an X11 display, bound to a memo field of a memory
// data set and driven as a person would with xdotool: typing with
// highlighting, completion after a dot from the interpreter's
// registrations and of the parsed script's own class and variable (a click on
// the list leaves the keyboard in the editor, Escape closes the list,
// Enter inserts), a parameter hint inside a call, bracket marks, and
// leaving the editor to write the script into the field. Drawn as PNG in
// the system look and under a custom style.
#include "base/lib/paspar/uZtSynEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adopted/zal/rx/RxMemDS.h"
#include "platform/codeedit/CodeEditHighlighter.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/script/ScriptEvents.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbLookSupport.h"
#include "zt/zcl/uZCLListBox.h"

namespace {

using namespace zt;

// The interpreter's program: a registered class and a global function.
class TZtSynXcbProgram : public script::TfsScript {
 public:
  TZtSynXcbProgram() {
    script::TfsItem button;
    button.Kind = script::TfsItemKind::Class;
    button.Name = u"Button";
    button.TypeName = u"TButton";
    button.AncestorName = u"TControl";
    script::TfsItem caption;
    caption.Kind = script::TfsItemKind::Property;
    caption.Name = u"Caption";
    caption.TypeName = u"String";
    script::TfsItem click;
    click.Kind = script::TfsItemKind::Method;
    click.Name = u"Click";
    click.Syntax = u"procedure Click";
    button.Members = {caption, click};
    AddItem(button);
    script::TfsItem object;
    object.Kind = script::TfsItemKind::Variable;
    object.Name = u"Button";
    object.TypeName = u"TButton";
    AddItem(object);
    script::TfsItem max;
    max.Kind = script::TfsItemKind::Method;
    max.Name = u"Max";
    max.Syntax = u"function Max(a, b: Integer): Integer";
    AddItem(max);
  }
  bool IsProcedure(const String&) const override { return false; }
  void CallProcedure(const String&, rtl::TObject*) override {}
};

class ZtSynEditXcb : public vcltest::X11LookTest {
 public:
  // The host's fill: the editor's script, the program's registrations and
  // the reserved words.
  void Fill(TZtCodeComplForm* form) {
    rtl::TStringList lines;
    lines.SetText(fEdit->Text());
    form->ParseSS(&lines, false, u"", true, false);
    form->ReadFromScript(&fProgram);
    form->AddReserved();
  }

 protected:
  TZtSynXcbProgram fProgram;
  TZtSynEdit* fEdit = nullptr;
};

TEST_F(ZtSynEditXcb, CompleteHintMarkBracketsAndSaveTheScript) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    auto data = std::make_unique<TRxMemoryData>();
    data->FieldDefs()->Add(u"ID", vcl::ftInteger);
    data->FieldDefs()->Add(u"SCRIPT", vcl::ftWideMemo);
    data->Open();
    data->AppendRecord({Variant(1), Variant(String(u"type\r\n  TPair = class\r\n    Left, Right: Integer;\r\n  end;\r\n"
                                                   u"var\r\n  Total: Integer;\r\n  Pair: TPair;\r\nbegin\r\n  \r\nend.\r\n"))});
    auto source = std::make_unique<vcl::TDataSource>(nullptr);
    source->SetDataSet(data.get());

    std::unique_ptr<vcl::TForm> form(new vcl::TForm);
    form->SetBounds(40, 40, 560, 300);
    form->SetCaption(styled ? u"ScriptEditStyled" : u"ScriptEditSystem");
    auto* other = new vcl::TEdit(form.get());
    other->SetParent(form.get());
    other->SetAlign(vcl::alBottom);
    fEdit = new TZtSynEdit(form.get());
    fEdit->SetParent(form.get());
    fEdit->SetAlign(vcl::alClient);
    fEdit->SetHighlighter(new vcl::TSynScriptSyn(form.get()));
    fEdit->Gutter()->SetShowLineNumbers(true);
    fEdit->SetCompletionEnabled(true);
    fEdit->SetCodeCompletion(true);
    fEdit->SetParamCompletion(true);
    fEdit->SetISenceDelay(200);
    fEdit->OnFilliSense = rtl::MethodOf<&ZtSynEditXcb::Fill>(this);
    fEdit->SetDataSource(source.get());
    fEdit->SetDataField(u"SCRIPT");
    ASSERT_EQ(fEdit->Lines()->Count(), 10);
    form->Show();
    ASSERT_TRUE(FocusWindow(styled ? "ScriptEditStyled" : "ScriptEditSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);

    // A click on line 9, End, and typing a registered object and a dot.
    const vcl::TPoint line9 =
        fEdit->ClientToScreen(vcl::TPoint(fEdit->Gutter()->Width() + 4, fEdit->LineHeight() * 8 + 3));
    ASSERT_TRUE(ClickAt(line9));
    ASSERT_TRUE(Until([&] { return fEdit->Focused() && fEdit->CaretY() == 9; }));
    ASSERT_TRUE(Keys({"End"}));
    ASSERT_TRUE(Until([&] { return fEdit->CaretX() == 3; }));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Button."}));
    TZtCodeComplForm* list = fEdit->CodeCompletionForm();
    TZtSynCompletionProposal* hint = fEdit->ParamProposal();
    // Once the insight delay has passed, Escape closes what came up while
    // typing (the list, the hint); with nothing up it would bring the
    // field's stored text back.
    auto closePopups = [&] {
      vcl::Application->ProcessMessagesUntil([] { return false; }, 3 * fEdit->ISenceDelay());
      for (int i = 0; i < 2 && (list->Visible() || hint->Active()); ++i) {
        ASSERT_TRUE(Keys({"Escape"}));
        vcl::Application->ProcessMessagesUntil([&] { return !list->Visible() && !hint->Active(); }, 20000);
      }
      ASSERT_FALSE(list->Visible() || hint->Active());
    };
    ASSERT_TRUE(Until([&] { return list->Visible() && list->ListBox()->Items()->Count() == 2; }));
    EXPECT_TRUE(fEdit->Focused());
    list->ListBox()->Invalidate();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(list->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "script-list-styled.png" : "script-list.png"))));
    // The list is the popup's focused control, yet a click on a row selects
    // it and leaves the keyboard in the editor; Escape closes the list.
    EXPECT_EQ(list->ActiveControl(), list->ListBox());
    ASSERT_TRUE(ClickAt(list->ListBox()->ClientToScreen(
        vcl::TPoint(30, ZtCodeComplRowHeight + ZtCodeComplRowHeight / 2))));
    ASSERT_TRUE(Until([&] { return list->ListBox()->ItemIndex() == 1; }));
    EXPECT_TRUE(fEdit->Focused());
    EXPECT_TRUE(list->Visible());
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !list->Visible(); }));
    EXPECT_TRUE(fEdit->Focused());
    EXPECT_EQ(fEdit->LineText(9), u"  Button.");
    // Ctrl+Space lists again at once; Down to "Click", Enter puts it in.
    ASSERT_TRUE(Keys({"ctrl+space"}));
    ASSERT_TRUE(Until([&] { return list->Visible() && list->ListBox()->ItemIndex() == 0; }));
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(Until([&] { return fEdit->LineText(9) == u"  Button.Click"; })) << rtl::StringToUtf8(fEdit->Text());
    EXPECT_FALSE(list->Visible());

    // The members of the script's own class after a dot: Down to "Right",
    // Enter puts it in.
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Pair."}));
    ASSERT_TRUE(Until([&] {
      return list->Visible() && list->ListBox()->Items()->Count() == 2 && list->EntityAt(0)->NameEnt() == u"Left" &&
             list->EntityAt(1)->NameEnt() == u"Right";
    }));
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(Until([&] { return !list->Visible() && fEdit->LineText(10) == u"  Pair.Right"; }))
        << rtl::StringToUtf8(fEdit->Text());
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", " := 0;"}));
    ASSERT_TRUE(Until([&] { return fEdit->LineText(10) == u"  Pair.Right := 0;"; })) << rtl::StringToUtf8(fEdit->Text());

    // The script's own variable: "Tot" and Ctrl+Space list it, Enter puts it in.
    ASSERT_NO_FATAL_FAILURE(closePopups());
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Tot"}));
    ASSERT_TRUE(Keys({"ctrl+space"}));
    ASSERT_TRUE(Until([&] {
      return list->Visible() && list->ListBox()->Items()->Count() == 1 && list->EntityAt(0)->NameEnt() == u"Total";
    }));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Until([&] { return !list->Visible() && fEdit->LineText(11) == u"  Total"; }))
        << rtl::StringToUtf8(fEdit->Text());
    // A call of the registered function: the hint marks the second parameter.
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", " := Max(1, "}));
    ASSERT_NO_FATAL_FAILURE(closePopups());
    ASSERT_TRUE(Keys({"ctrl+shift+space"}));
    ASSERT_TRUE(Until([&] { return hint->Active() && hint->Form()->CurrentIndex() == 1; }));
    EXPECT_EQ(rtl::StringToUtf8(hint->ItemList()->Get(0)), "a, b:Integer");
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "2);"}));
    ASSERT_TRUE(Until([&] { return !hint->Active(); }));
    ASSERT_NO_FATAL_FAILURE(closePopups());
    ASSERT_TRUE(Keys({"Left"}));  // the caret after ")": its "(" and it are marked
    ASSERT_TRUE(Until([&] { return !list->Visible() && fEdit->CaretX() == 21; }));
    EXPECT_EQ(fEdit->GetMatchingBracketEx(vcl::BufferCoord(20, 11)), vcl::BufferCoord(15, 11));
    fEdit->Invalidate();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "script-edit-styled.png" : "script-edit.png"))));

    // Leaving the editor writes the script into the memo field.
    ASSERT_TRUE(ClickAt(other->ClientToScreen(vcl::TPoint(10, 5))));
    ASSERT_TRUE(Until([&] { return other->Focused(); }));
    EXPECT_EQ(data->State(), vcl::dsEdit);
    data->Post();
    EXPECT_EQ(rtl::StringToUtf8(data->FieldByName(u"SCRIPT")->AsString()),
              "type\r\n  TPair = class\r\n    Left, Right: Integer;\r\n  end;\r\nvar\r\n  Total: Integer;\r\n"
              "  Pair: TPair;\r\nbegin\r\n  Button.Click\r\n  Pair.Right := 0;\r\n  Total := Max(1, 2);\r\nend.\r\n");
    watchdog.Stop();
    fEdit = nullptr;
    form.reset();
  }
}

// Letting go of a modifier after a word opens no list: Shift, Ctrl and Alt
// come from the X11 layer as their left and right key codes, which are no
// letters. Escape closes a list that shows and does nothing more; with no
// list it brings the field's stored text back.
TEST_F(ZtSynEditXcb, ModifiersOpenNoListAndEscapeClosesItOrBringsTheFieldBack) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const String stored = u"var\r\n  Total: Integer;\r\nbegin\r\n  \r\nend.\r\n";
    auto data = std::make_unique<TRxMemoryData>();
    data->FieldDefs()->Add(u"ID", vcl::ftInteger);
    data->FieldDefs()->Add(u"SCRIPT", vcl::ftWideMemo);
    data->Open();
    data->AppendRecord({Variant(1), Variant(stored)});
    auto source = std::make_unique<vcl::TDataSource>(nullptr);
    source->SetDataSet(data.get());

    std::unique_ptr<vcl::TForm> form(new vcl::TForm);
    form->SetBounds(40, 40, 560, 300);
    form->SetCaption(styled ? u"ScriptKeysStyled" : u"ScriptKeysSystem");
    fEdit = new TZtSynEdit(form.get());
    fEdit->SetParent(form.get());
    fEdit->SetAlign(vcl::alClient);
    fEdit->SetHighlighter(new vcl::TSynScriptSyn(form.get()));
    fEdit->SetCompletionEnabled(true);
    fEdit->SetCodeCompletion(true);
    fEdit->SetISenceDelay(200);
    fEdit->OnFilliSense = rtl::MethodOf<&ZtSynEditXcb::Fill>(this);
    fEdit->SetDataSource(source.get());
    fEdit->SetDataField(u"SCRIPT");
    form->Show();
    ASSERT_TRUE(FocusWindow(styled ? "ScriptKeysStyled" : "ScriptKeysSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    TZtCodeComplForm* list = fEdit->CodeCompletionForm();

    // A word typed on line 4 opens the list; Escape closes it and keeps
    // the word.
    const vcl::TPoint line4 =
        fEdit->ClientToScreen(vcl::TPoint(fEdit->Gutter()->Width() + 4, fEdit->LineHeight() * 3 + 3));
    ASSERT_TRUE(ClickAt(line4));
    ASSERT_TRUE(Until([&] { return fEdit->Focused() && fEdit->CaretY() == 4; }));
    ASSERT_TRUE(Keys({"End"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Tot"}));
    ASSERT_TRUE(Until([&] { return list->Visible(); }));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !list->Visible(); }));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(fEdit->LineText(4), u"  Tot");

    // Shift and Ctrl let go, alone and after Shift+End (End let go first,
    // as a person does): no list, well past the delay.
    const std::vector<std::string> presses[] = {
        {"key", "Shift_L"},   {"key", "Control_L"}, {"key", "Shift_R"}, {"key", "Control_R"},
        {"keydown", "Shift_L", "key", "End", "keyup", "Shift_L"}};
    for (const auto& press : presses) {
      SCOPED_TRACE(press[1]);
      ASSERT_TRUE(Xdotool(press));
      EXPECT_FALSE(vcl::Application->ProcessMessagesUntil([&] { return list->Visible(); }, 800))
          << "a modifier opened the list";
      if (list->Visible()) {
        ASSERT_TRUE(Keys({"Escape"}));
      }
    }
    EXPECT_EQ(fEdit->LineText(4), u"  Tot");
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "script-keys-styled.png" : "script-keys.png"))));

    // With no list, Escape brings the stored text back.
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return fEdit->Text() == stored; })) << rtl::StringToUtf8(fEdit->Text());
    EXPECT_FALSE(list->Visible());
    watchdog.Stop();
    fEdit = nullptr;
    form.reset();
  }
}

}  // namespace

// The parameter hint asked for with Ctrl+Shift+Space names the call the
// caret is in: a bracket in a string is text, and a bracket after an
// operator opens an expression, no call of the name before it (no hint).
TEST_F(ZtSynEditXcb, TheHintNamesTheCallTheCaretIsIn) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    std::unique_ptr<vcl::TForm> form(new vcl::TForm);
    form->SetBounds(40, 40, 560, 300);
    form->SetCaption(styled ? u"ScriptHintStyled" : u"ScriptHintSystem");
    fEdit = new TZtSynEdit(form.get());
    fEdit->SetParent(form.get());
    fEdit->SetAlign(vcl::alClient);
    fEdit->SetHighlighter(new vcl::TSynScriptSyn(form.get()));
    fEdit->SetCompletionEnabled(true);
    fEdit->SetParamCompletion(true);
    fEdit->SetISenceDelay(200);
    fEdit->OnFilliSense = rtl::MethodOf<&ZtSynEditXcb::Fill>(this);
    fEdit->SetText(u"procedure Foo(aFirst: Integer; aSecond: String);\r\nbegin\r\nend;\r\n"
                   u"var\r\n  Total: Integer;\r\nbegin\r\n  \r\nend.\r\n");
    form->Show();
    ASSERT_TRUE(FocusWindow(styled ? "ScriptHintStyled" : "ScriptHintSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    vcltest::TQuitWatchdog watchdog(120);
    TZtSynCompletionProposal* hint = fEdit->ParamProposal();
    const vcl::TPoint line7 =
        fEdit->ClientToScreen(vcl::TPoint(fEdit->Gutter()->Width() + 4, fEdit->LineHeight() * 6 + 3));
    ASSERT_TRUE(ClickAt(line7));
    ASSERT_TRUE(Until([&] { return fEdit->Focused() && fEdit->CaretY() == 7; }));
    ASSERT_TRUE(Keys({"End"}));
    // Typed as a person does; what the typing brought up is closed, then
    // the hint is asked for.
    const auto typeAndAsk = [&](const std::string& text) {
      ASSERT_TRUE(Xdotool({"type", "--delay", "40", text}));
      vcl::Application->ProcessMessagesUntil([] { return false; }, 3 * fEdit->ISenceDelay());
      if (hint->Active()) {
        ASSERT_TRUE(Keys({"Escape"}));
      }
      ASSERT_TRUE(Until([&] { return !hint->Active(); }));
      ASSERT_TRUE(Keys({"ctrl+shift+space"}));
      vcl::Application->ProcessMessagesUntil([] { return false; }, 3 * fEdit->ISenceDelay());
    };
    ASSERT_NO_FATAL_FAILURE(typeAndAsk("Total := Max(Length('see Foo('), "));
    ASSERT_TRUE(Until([&] { return hint->Active(); }));
    EXPECT_EQ(rtl::StringToUtf8(hint->ItemList()->Get(0)), "a, b:Integer");
    EXPECT_EQ(hint->Form()->CurrentIndex(), 1);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "script-hint-string-styled.png"
                                                                  : "script-hint-string.png"))));
    EXPECT_TRUE(vcl::SaveWindowToPng(hint->Form()->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "script-hint-string-hint-styled.png"
                                                                  : "script-hint-string-hint.png"))));
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !hint->Active(); }));
    ASSERT_TRUE(Keys({"Home", "shift+End", "BackSpace"}));
    ASSERT_TRUE(Until([&] { return fEdit->LineText(7).empty(); })) << rtl::StringToUtf8(fEdit->LineText(7));
    // Foo's bracket directly after its name is its call; a bracket after
    // "Foo +" is none.
    ASSERT_NO_FATAL_FAILURE(typeAndAsk("Foo(1, "));
    ASSERT_TRUE(Until([&] { return hint->Active(); }));
    EXPECT_EQ(rtl::StringToUtf8(hint->ItemList()->Get(0)), "(aFirst:Integer; aSecond:String)");
    EXPECT_EQ(hint->Form()->CurrentIndex(), 1);
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Until([&] { return !hint->Active(); }));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_NO_FATAL_FAILURE(typeAndAsk("Total := Foo + (1, "));
    EXPECT_FALSE(hint->Active());
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "script-hint-expression-styled.png"
                                                                  : "script-hint-expression.png"))));
    watchdog.Stop();
    fEdit = nullptr;
    form.reset();
  }
}
