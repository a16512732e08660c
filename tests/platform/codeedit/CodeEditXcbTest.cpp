// The code editor on an X11 display, driven as a person would with
// xdotool: typing with highlighting, Enter with indentation, selecting with
// Shift+arrows, copying and pasting, undo, and a click that moves the caret.
// Drawn as PNG in the system look and under a custom style.
#include "platform/codeedit/CodeEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclXvfbLookSupport.h"

namespace {

using CodeEditXcb = vcltest::X11LookTest;

TEST_F(CodeEditXcb, TypeSelectCopyPasteAndUndo) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    std::unique_ptr<vcl::TForm> form(new vcl::TForm);
    form->SetBounds(60, 60, 460, 260);
    form->SetCaption(styled ? u"CodeEditStyled" : u"CodeEditSystem");
    auto* edit = new vcl::TSynEdit(form.get());
    edit->SetParent(form.get());
    edit->SetAlign(vcl::alClient);
    auto* highlighter = new vcl::TSynScriptSyn(form.get());
    edit->SetHighlighter(highlighter);
    edit->Gutter()->SetShowLineNumbers(true);
    edit->SetText(u"{ a comment }\r\nprocedure Run;");
    form->Show();
    ASSERT_TRUE(FocusWindow(styled ? "CodeEditStyled" : "CodeEditSystem"));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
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
    form->Repaint();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "codeedit-styled.png" : "codeedit.png"))));
    watchdog.Stop();
  }
}

}  // namespace
