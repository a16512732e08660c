// The code editor on an X11 display, driven as a person would with
// xdotool: typing with highlighting, Enter with indentation, selecting with
// Shift+arrows, copying and pasting, undo, and a click that moves the caret;
// word wrap at words with tab-indented lines and a host's own keys;
// dragging the selection with the mouse. Drawn as PNG in the system look
// and under a custom style.
#include "platform/codeedit/CodeEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbLookSupport.h"

namespace {

class CodeEditXcb : public vcltest::X11LookTest {
 protected:
  void TearDown() override {
    Form.reset();
    vcltest::X11LookTest::TearDown();
  }
  // In the look: a form of `width` x `height` at (60, 60) named `name` and
  // "System" or "Styled", filled by an editor with the script highlighter.
  vcl::TSynEdit* MakeEditor(bool styled, const std::string& name, rtl::Integer width, rtl::Integer height) {
    Form.reset();
    UseLook(styled);
    Form.reset(new vcl::TForm);
    Form->SetBounds(60, 60, width, height);
    fName = name + (styled ? "Styled" : "System");
    Form->SetCaption(rtl::Utf8ToString(fName));
    auto* edit = new vcl::TSynEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetAlign(vcl::alClient);
    edit->SetHighlighter(new vcl::TSynScriptSyn(Form.get()));
    return edit;
  }
  // Shows the form and gives it the keyboard.
  bool ShowForm() {
    Form->Show();
    return FocusWindow(fName) && ShowsOnScreen(Form->Handle());
  }
  void SavePng(bool styled, const std::string& name) {
    Form->Repaint();
    EXPECT_TRUE(vcl::SaveWindowToPng(Form->Handle(), rtl::Utf8ToString(Png(name + (styled ? "-styled.png" : ".png")))));
  }

  std::unique_ptr<vcl::TForm> Form;

 private:
  std::string fName;
};

TEST_F(CodeEditXcb, TypeSelectCopyPasteAndUndo) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TSynEdit* edit = MakeEditor(styled, "CodeEdit", 460, 260);
    edit->Gutter()->SetShowLineNumbers(true);
    edit->SetText(u"{ a comment }\r\nprocedure Run;");
    ASSERT_TRUE(ShowForm());
    vcltest::TQuitWatchdog watchdog(90);

    // A click behind the last line puts the caret at that line's end.
    const vcl::TPoint below = edit->ClientToScreen(vcl::TPoint(edit->ClientWidth() - 20, edit->LineHeight() * 5));
    ASSERT_TRUE(ClickAt(below));
    ASSERT_TRUE(Until([&] { return edit->Focused() && edit->CaretY() == 2; }));
    ASSERT_TRUE(Keys({"End", "Return"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "begin x := 'text'; end;"}));
    ASSERT_TRUE(Until([&] { return edit->LineText(3) == u"begin x := 'text'; end;"; }))
        << rtl::StringToUtf8(edit->Text());
    // Shift+Ctrl+Left selects "end;" back to its word start, Ctrl+C copies,
    // End and Enter open a line, Ctrl+V pastes.
    ASSERT_TRUE(Keys({"shift+ctrl+Left", "shift+ctrl+Left", "ctrl+c", "End", "Return", "ctrl+v"}));
    ASSERT_TRUE(Until([&] { return edit->LineText(4) == u"end;"; })) << rtl::StringToUtf8(edit->Text());
    // Undo takes the paste out again.
    ASSERT_TRUE(Keys({"ctrl+z"}));
    ASSERT_TRUE(Until([&] { return edit->LineText(4).empty(); })) << rtl::StringToUtf8(edit->Text());
    ASSERT_TRUE(Keys({"BackSpace", "Home", "shift+End"}));
    ASSERT_TRUE(Until([&] { return edit->SelText() == u"begin x := 'text'; end;"; }));
    EXPECT_EQ(edit->Lines()->Count(), 3);
    SavePng(styled, "codeedit");
    watchdog.Stop();
  }
}

// A host's command the custom keys run.
struct TCodeEditXcbHost : rtl::TObject {
  std::vector<vcl::TSynEditorCommand> Run;
  void Process(rtl::TObject*, vcl::TSynEditorCommand& command, rtl::Char&, const rtl::String*) { Run.push_back(command); }
};

// The screen point in the middle of a character's cell.
vcl::TPoint CodeEditXcbCell(vcl::TSynEdit* edit, vcl::TBufferCoord pos) {
  const vcl::TPoint p = edit->RowColumnToPixels(edit->BufferToDisplayPos(pos));
  return edit->ClientToScreen(vcl::TPoint(p.X + edit->CharWidth() / 2, p.Y + edit->LineHeight() / 2));
}

// The screen point just right of a character's left edge: a click there
// puts the caret before the character.
vcl::TPoint CodeEditXcbEdge(vcl::TSynEdit* edit, vcl::TBufferCoord pos) {
  return CodeEditXcbCell(edit, pos) - vcl::TPoint(edit->CharWidth() / 2 - 1, 0);
}

// xdotool's steps: a press at `from` and a move past the drag threshold.
std::vector<std::string> CodeEditXcbPress(vcl::TPoint from) {
  return {"mousemove", std::to_string(from.X), std::to_string(from.Y),      "mousedown", "1",
          "mousemove", std::to_string(from.X), std::to_string(from.Y + 12), "sleep",     "0.2"};
}

// A whole drag: pressed at `from`, released at `to`, with Ctrl held at the
// release when `ctrl`.
std::vector<std::string> CodeEditXcbDrag(vcl::TPoint from, vcl::TPoint to, bool ctrl) {
  std::vector<std::string> args = CodeEditXcbPress(from);
  args.insert(args.end(), {"mousemove", std::to_string(to.X), std::to_string(to.Y), "sleep", "0.2"});
  if (ctrl) args.insert(args.end(), {"keydown", "ctrl", "sleep", "0.2"});
  args.insert(args.end(), {"mouseup", "1"});
  if (ctrl) args.insert(args.end(), {"keyup", "ctrl"});
  return args;
}

TEST_F(CodeEditXcb, WordWrapAtWordsWithTabsAndTheHostsOwnKeys) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TSynEdit* edit = MakeEditor(styled, "CodeWrap", 380, 300);
    edit->Gutter()->SetShowLineNumbers(true);
    edit->SetTabWidth(4);
    edit->SetWordWrap(true);
    edit->SetText(
        u"procedure Report;\r\nbegin\r\n"
        u"\tWriteLn('a long line of words that wraps at the blanks between its words, never inside one');\r\n"
        u"\tif Total > 0 then\r\n\t\tWriteLn('positive');\r\n// to be deleted\r\nend;");
    TCodeEditXcbHost host;
    edit->OnProcessUserCommand = rtl::MethodOf<&TCodeEditXcbHost::Process>(&host);
    constexpr vcl::TSynEditorCommand ecRunReport = vcl::ecUserFirst + 1;
    edit->Keystrokes()->Add(u'D', {vcl::ssCtrl}, vcl::ecDeleteLine);
    edit->Keystrokes()->Add(vcl::VK_F5, {}, ecRunReport);
    edit->Keystrokes()->Add(u'Z', {vcl::ssCtrl}, vcl::ecNone);
    ASSERT_TRUE(ShowForm());
    vcltest::TQuitWatchdog watchdog(90);

    // Line 3 takes several rows, each cut after a blank.
    const vcl::TDisplayCoord lineEnd = edit->BufferToDisplayPos(vcl::BufferCoord(rtl::Integer(edit->LineText(3).size()) + 1, 3));
    const vcl::TDisplayCoord lineStart = edit->BufferToDisplayPos(vcl::BufferCoord(1, 3));
    ASSERT_GE(lineEnd.Row - lineStart.Row, 2);
    for (rtl::Integer row = lineStart.Row + 1; row <= lineEnd.Row; ++row) {
      const vcl::TBufferCoord start = edit->DisplayToBufferPos({1, row});
      EXPECT_EQ(edit->LineText(3)[size_t(start.Char - 2)], u' ') << "row " << row;
    }
    // A click on the second row of the tab-indented line 5 (after its two
    // tabs: column 9) puts the caret after the tabs.
    const vcl::TDisplayCoord tabbed = edit->BufferToDisplayPos(vcl::BufferCoord(3, 5));
    EXPECT_EQ(tabbed.Column, 9);
    ASSERT_TRUE(ClickAt(CodeEditXcbEdge(edit, vcl::BufferCoord(3, 5))));
    ASSERT_TRUE(Until([&] { return edit->Focused() && edit->CaretXY() == vcl::BufferCoord(3, 5); }));
    // The host's keys: Ctrl+D deletes the line below, F5 runs the host's
    // command, Ctrl+Z is taken away.
    ASSERT_TRUE(Keys({"Down", "ctrl+d"}));
    ASSERT_TRUE(Until([&] { return edit->Lines()->Count() == 6; })) << rtl::StringToUtf8(edit->Text());
    EXPECT_EQ(edit->LineText(6), u"end;");
    ASSERT_TRUE(Keys({"F5"}));
    ASSERT_TRUE(Until([&] { return host.Run.size() == 1; }));
    EXPECT_EQ(host.Run[0], ecRunReport);
    ASSERT_TRUE(Keys({"ctrl+z", "Up", "End"}));
    ASSERT_TRUE(Until([&] { return edit->CaretXY() == vcl::BufferCoord(rtl::Integer(edit->LineText(5).size()) + 1, 5); }));
    EXPECT_EQ(edit->Lines()->Count(), 6);
    EXPECT_TRUE(edit->CanUndo());
    // Shift+Home selects the line back over its tabs, which the picture
    // shows highlighted over their columns.
    ASSERT_TRUE(Keys({"shift+Home"}));
    ASSERT_TRUE(Until([&] { return edit->SelText() == u"\t\tWriteLn('positive');"; }));
    SavePng(styled, "codeedit-wrap");
    watchdog.Stop();
  }
}

// The selection dragged with the mouse: moved to another line, copied with
// Ctrl held at the drop, and dropped on another control (nothing changes).
TEST_F(CodeEditXcb, DraggingTheSelectionMovesItCopiesItWithCtrlAndCancelsOutside) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TSynEdit* edit = MakeEditor(styled, "CodeDrag", 420, 220);
    auto* other = new vcl::TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetAlign(vcl::alBottom);
    other->SetText(u"elsewhere");
    edit->SetText(u"alpha beta gamma\r\nsecond line");
    ASSERT_TRUE(ShowForm());
    vcltest::TQuitWatchdog watchdog(90);

    ASSERT_TRUE(ClickAt(CodeEditXcbEdge(edit, vcl::BufferCoord(1, 1))));
    ASSERT_TRUE(Until([&] { return edit->Focused(); }));
    // "beta " selected by keys, dragged to the start of line 2.
    ASSERT_TRUE(Keys({"ctrl+Home", "ctrl+Right", "shift+ctrl+Right"}));
    ASSERT_TRUE(Until([&] { return edit->SelText() == u"beta "; }));
    const vcl::TPoint press = CodeEditXcbCell(edit, vcl::BufferCoord(8, 1));
    const vcl::TPoint drop = CodeEditXcbEdge(edit, vcl::BufferCoord(1, 2));
    ASSERT_TRUE(Xdotool(CodeEditXcbPress(press)));
    ASSERT_TRUE(Until([&] { return edit->Dragging(); }));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(drop.X), std::to_string(drop.Y)}));
    ASSERT_TRUE(Until([&] { return edit->Dragging() && vcl::DragControl() == edit; }));
    SavePng(styled, "codeedit-drag");
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(Until([&] { return edit->Text() == u"alpha gamma\r\nbeta second line"; }))
        << rtl::StringToUtf8(edit->Text());
    EXPECT_EQ(edit->SelText(), u"beta ");

    // "gamma" copied with Ctrl to the end of line 2.
    ASSERT_TRUE(Keys({"ctrl+Home", "ctrl+Right", "shift+End"}));
    ASSERT_TRUE(Until([&] { return edit->SelText() == u"gamma"; }));
    const vcl::TPoint gamma = CodeEditXcbCell(edit, vcl::BufferCoord(9, 1));
    const vcl::TPoint end2 = CodeEditXcbEdge(edit, vcl::BufferCoord(17, 2));
    ASSERT_TRUE(Xdotool(CodeEditXcbDrag(gamma, end2, true)));
    ASSERT_TRUE(Until([&] { return edit->Text() == u"alpha gamma\r\nbeta second linegamma"; }))
        << rtl::StringToUtf8(edit->Text());

    // Dropped on the other control: nothing changes anywhere.
    ASSERT_TRUE(Keys({"ctrl+Home", "shift+ctrl+Right"}));
    ASSERT_TRUE(Until([&] { return edit->SelText() == u"alpha "; }));
    const vcl::TPoint alpha = CodeEditXcbCell(edit, vcl::BufferCoord(2, 1));
    ASSERT_TRUE(Xdotool(CodeEditXcbDrag(alpha, other->ClientToScreen(vcl::TPoint(20, 8)), false)));
    ASSERT_TRUE(Until([&] { return !edit->Dragging(); }));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(edit->Text(), u"alpha gamma\r\nbeta second linegamma");
    EXPECT_EQ(edit->SelText(), u"alpha ");
    EXPECT_EQ(other->Text(), u"elsewhere");
    watchdog.Stop();
  }
}

// On a Slovak keyboard the characters of AltGr's level reach the script:
// AltGr+A selects nothing, AltGr+X and AltGr+C cut and copy nothing,
// whatever Ctrl and Alt they hold.
TEST_F(CodeEditXcb, AltGrTypesTheThirdLevelOfTheKeyboard) {
  if (!CanChangeLayout()) GTEST_SKIP() << "setxkbmap or xkbcomp is not installed";
  ASSERT_TRUE(UseSlovakLayout());
  vcl::TSynEdit* edit = MakeEditor(false, "CodeAltGr", 460, 200);
  edit->SetText(u"x := ");
  ASSERT_TRUE(ShowForm());
  vcl::Clipboard()->SetAsText(u"schránka");
  edit->SetFocus();
  ASSERT_TRUE(Until([&] { return edit->Focused(); }));
  ASSERT_TRUE(Keys({"ctrl+End", "ISO_Level3_Shift+v", "ISO_Level3_Shift+e", "ISO_Level3_Shift+f",
                    "ISO_Level3_Shift+g", "ISO_Level3_Shift+k", "ISO_Level3_Shift+a", "ISO_Level3_Shift+x",
                    "ISO_Level3_Shift+c", "ISO_Level3_Shift", "z"}));
  ASSERT_TRUE(Until([&] { return edit->LineText(1).size() >= 14; })) << rtl::StringToUtf8(edit->Text());
  EXPECT_EQ(rtl::StringToUtf8(edit->LineText(1)), "x := @€[]ł~#&z");
  EXPECT_EQ(rtl::StringToUtf8(vcl::Clipboard()->AsText()), "schránka") << "nothing was cut or copied";
}

}  // namespace
