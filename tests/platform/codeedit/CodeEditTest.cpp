// The code editor on the headless back-end: editing by keys with undo and
// the clipboard, words and matching brackets, word wrap, and the cost of a
// keystroke in a long text.
#include "platform/codeedit/CodeEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/codeedit/CodeEditTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDragDrop.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

class CodeEditTest : public codeedittest::THeadlessFormTest {
 protected:
  void SetUp() override {
    MakeForm(420, 300);
    Form->SetCaption(u"Code editor");
    Edit = new TSynEdit(Form);
    Edit->SetParent(Form);
    Edit->SetAlign(alClient);
    Highlighter = new TSynScriptSyn(Form);
    Edit->SetHighlighter(Highlighter);
    Edit->OnChange = rtl::MethodOf<&CodeEditTest::Changed>(this);
    Form->Show();
    Edit->SetFocus();
    Application->ProcessMessages();
  }
  void Changed(TObject*) { ++Changes; }
  std::string Text() const { return rtl::StringToUtf8(Edit->Text()); }
  std::string Sel() const { return rtl::StringToUtf8(Edit->SelText()); }

  TSynEdit* Edit = nullptr;
  TSynScriptSyn* Highlighter = nullptr;
  Integer Changes = 0;
};

TEST_F(CodeEditTest, TypingEnterAndBackspaceEditTheLinesWithAutoIndent) {
  Type(u"begin");
  Key(VK_RETURN);
  Type(u"  x := 1;");
  Key(VK_RETURN);
  // The new line is indented like the one before.
  Type(u"y");
  EXPECT_EQ(Text(), "begin\r\n  x := 1;\r\n  y");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(4, 3));
  // Backspace at a line's start joins it to the line above.
  Key(VK_HOME);
  Key(VK_BACK);
  EXPECT_EQ(Text(), "begin\r\n  x := 1;  y");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(10, 2));
  // Delete at the end of a line joins the next one; Ctrl+Backspace takes a word.
  Key(VK_END);
  Key(VK_BACK, {ssCtrl});
  EXPECT_EQ(Text(), "begin\r\n  x := 1;  ");
  Key(VK_UP);
  Key(VK_END);
  Key(VK_DELETE);
  EXPECT_EQ(Text(), "begin  x := 1;  ");
  EXPECT_GT(Changes, 0);
  EXPECT_TRUE(Edit->Modified());
}

// Enter over a selection made downwards breaks the line where the deleted
// selection began, however short the line the caret was on.
TEST_F(CodeEditTest, EnterOverASelectionBreaksWhereItBegan) {
  Edit->SetText(u"abcdef\r\nmiddle\r\nx");
  Edit->SetCaretAndSelection(BufferCoord(2, 3), BufferCoord(5, 1), BufferCoord(2, 3));
  ASSERT_EQ(Sel(), "ef\r\nmiddle\r\nx");
  Key(VK_RETURN);
  EXPECT_EQ(Text(), "abcd\r\n");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(1, 2));
  Edit->SetText(u"  abcdef\r\nx\r\nyz");
  Edit->SetCaretAndSelection(BufferCoord(2, 2), BufferCoord(7, 1), BufferCoord(2, 2));
  Key(VK_RETURN);
  // The new line takes the indent of the one broken.
  EXPECT_EQ(Text(), "  abcd\r\n  \r\nyz");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(3, 2));
}

TEST_F(CodeEditTest, UndoAndRedoRestoreTextCaretAndSelection) {
  Edit->SetText(u"alpha beta");
  EXPECT_FALSE(Edit->CanUndo());  // a text set as a whole starts a new history
  Key(VK_END);
  Type(u" gamma");
  Key(VK_LEFT, {ssShift, ssCtrl});
  EXPECT_EQ(Sel(), "gamma");
  Type(u"X");  // replaces the selection
  EXPECT_EQ(Text(), "alpha beta X");
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "alpha beta gamma");
  EXPECT_EQ(Sel(), "gamma");
  // Typed characters in a row are one step.
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "alpha beta");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(11, 1));
  EXPECT_FALSE(Edit->CanUndo());
  Key(u'Y', {ssCtrl});
  EXPECT_EQ(Text(), "alpha beta gamma");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(17, 1));  // where the typing ended
  Key(u'Z', {ssCtrl, ssShift});
  EXPECT_EQ(Text(), "alpha beta X");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(13, 1));
  EXPECT_FALSE(Edit->CanRedo());
  // Undo through a line break and a multi-line deletion.
  Key(VK_RETURN);
  Type(u"next");
  Key(u'A', {ssCtrl});
  Key(VK_DELETE);
  EXPECT_EQ(Text(), "");
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "alpha beta X\r\nnext");
  Key(u'Z', {ssCtrl});
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "alpha beta X");
}

TEST_F(CodeEditTest, ClipboardCutCopyAndPasteTheSelection) {
  Edit->SetText(u"one two\r\nthree");
  Key(VK_RIGHT, {ssCtrl});
  Key(VK_DOWN, {ssShift});
  EXPECT_EQ(Sel(), "two\r\nthre");
  Key(u'C', {ssCtrl});
  EXPECT_EQ(rtl::StringToUtf8(Clipboard()->AsText()), "two\r\nthre");
  Key(u'X', {ssCtrl});
  EXPECT_EQ(Text(), "one e");
  Key(VK_END);
  Key(VK_INSERT, {ssShift});
  EXPECT_EQ(Text(), "one etwo\r\nthre");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(5, 2));
  // Read-only: moving and copying work, editing does nothing.
  Edit->SetReadOnly(true);
  Key(u'V', {ssCtrl});
  Type(u"zz");
  Key(VK_BACK);
  EXPECT_EQ(Text(), "one etwo\r\nthre");
}

TEST_F(CodeEditTest, CaretBeyondTheLineEndAndOverwriteMode) {
  Edit->SetText(u"ab\r\nabcdef");
  Edit->SetCaretXY(BufferCoord(7, 2));
  Key(VK_UP);  // keeps its column beyond the end of the shorter line
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(7, 1));
  Type(u"x");  // the gap fills with blanks
  EXPECT_EQ(Text(), "ab    x\r\nabcdef");
  Key(VK_DOWN);
  Key(VK_HOME);
  Key(VK_INSERT);
  EXPECT_FALSE(Edit->InsertMode());
  Type(u"XY");
  EXPECT_EQ(Text(), "ab    x\r\nXYcdef");
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "ab    x\r\nabcdef");
}

TEST_F(CodeEditTest, WordsAndCommandsForWords) {
  Edit->SetText(u"  obj.Items[i].Name := x1;");
  struct Case {
    Integer ch;
    const char* word;
  } cases[] = {{1, ""}, {3, "obj"}, {6, "obj"}, {7, "Items"}, {12, "Items"}, {20, "Name"}, {27, ""}, {26, "x1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    EXPECT_EQ(rtl::StringToUtf8(Edit->GetWordAtRowCol(BufferCoord(c.ch, 1))), c.word);
  }
  EXPECT_EQ(Edit->WordStartEx(BufferCoord(18, 1)), BufferCoord(16, 1));
  EXPECT_EQ(Edit->WordEndEx(BufferCoord(18, 1)), BufferCoord(20, 1));
  // ecDeleteWord takes the word from the caret; ecImeStr inserts a text.
  Edit->SetCaretXY(BufferCoord(16, 1));
  Edit->CommandProcessor(ecDeleteWord);
  const String name = u"Caption";
  Edit->CommandProcessor(ecImeStr, 0, &name);
  EXPECT_EQ(Text(), "  obj.Items[i].Caption := x1;");
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(23, 1));
}

TEST_F(CodeEditTest, MatchingBracketsSkipStringsAndComments) {
  Edit->SetText(u"f(a, '(', { ) } g(b[1]),\r\n  c)\r\n(x");
  struct Case {
    TBufferCoord at;
    TBufferCoord match;
  } cases[] = {
      {{2, 1}, {4, 2}},    // the call's "(" pairs across a line, past a string and a comment
      {{4, 2}, {2, 1}},    // and back
      {{18, 1}, {23, 1}},  // g( ... )
      {{20, 1}, {22, 1}},  // [ ]
      {{7, 1}, {0, 0}},    // a "(" in a string is no bracket
      {{13, 1}, {0, 0}},   // nor one in a comment
      {{1, 3}, {0, 0}},    // an unclosed one has no partner
      {{3, 1}, {0, 0}},    // not a bracket at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.Char) + "," + std::to_string(c.at.Line));
    EXPECT_EQ(Edit->GetMatchingBracketEx(c.at), c.match);
  }
  String token;
  TSynHighlighterAttributes* attri = nullptr;
  ASSERT_TRUE(Edit->GetHighlighterAttriAtRowCol(BufferCoord(7, 1), token, attri));
  EXPECT_EQ(attri, Highlighter->StringAttribute());
  EXPECT_EQ(rtl::StringToUtf8(token), "'('");
}

// An edit that splits or joins lines scans the highlighter's ranges again
// from the edited line: a comment its end now opens reaches the lines
// below, though they were coloured before the edit.
TEST_F(CodeEditTest, SplittingOrJoiningLinesCarriesACommentOpenedAtTheEditedLine) {
  const struct {
    const char* Name;
    const char16_t* Text;
    Word Key;
    TBufferCoord Below;
    const char* Token;
  } cases[] = {
      {"Enter after an opened comment", u"x := 1; {\r\ny := 2;", VK_RETURN, {1, 3}, "y"},
      {"Delete joining ( and *", u"a (\r\n* b\r\nc", VK_DELETE, {1, 2}, "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetText(c.Text);
    // The lines below are coloured once before the edit, as a paint does.
    String token;
    TSynHighlighterAttributes* attri = nullptr;
    ASSERT_TRUE(Edit->GetHighlighterAttriAtRowCol(BufferCoord(1, Edit->Lines()->Count()), token, attri));
    Key(VK_HOME, {ssCtrl});
    Key(VK_END);
    Key(c.Key);
    ASSERT_TRUE(Edit->GetHighlighterAttriAtRowCol(c.Below, token, attri));
    EXPECT_EQ(rtl::StringToUtf8(token).substr(0, 1), c.Token);
    EXPECT_EQ(attri, Highlighter->CommentAttribute());
  }
}

TEST_F(CodeEditTest, WordWrapCutsLongLinesIntoRows) {
  const Integer cols = Edit->CharsInWindow();
  ASSERT_GT(cols, 10);
  Edit->SetText(String(size_t(cols * 2 + 3), u'a') + u"\r\nshort");
  Edit->SetWordWrap(true);
  EXPECT_EQ(Edit->DisplayLineCount(), 4);
  struct Case {
    TBufferCoord buffer;
    TDisplayCoord display;
  } cases[] = {
      {{1, 1}, {1, 1}}, {{cols, 1}, {cols, 1}}, {{cols + 1, 1}, {1, 2}}, {{cols * 2 + 4, 1}, {4, 3}}, {{3, 2}, {3, 4}},
  };
  for (const Case& c : cases) {
    const TDisplayCoord d = Edit->BufferToDisplayPos(c.buffer);
    EXPECT_EQ(d.Column, c.display.Column) << c.buffer.Char;
    EXPECT_EQ(d.Row, c.display.Row) << c.buffer.Char;
    EXPECT_EQ(Edit->DisplayToBufferPos(d), c.buffer);
  }
  // Down walks the rows of the wrapped line.
  Edit->SetCaretXY(BufferCoord(2, 1));
  Key(VK_DOWN);
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(cols + 2, 1));
  Edit->SetWordWrap(false);
  EXPECT_EQ(Edit->DisplayLineCount(), 2);
}

// Each bar shows while its range needs it and its style allows it; word
// wrap needs no horizontal one.
TEST_F(CodeEditTest, ScrollBarsFollowTheirStyleAndWordWrap) {
  String text;
  for (int i = 0; i < 200; ++i) text += String(size_t(Edit->CharsInWindow() * 2), u'a') + u"\r\n";
  Edit->SetText(text);
  struct Case {
    TScrollStyle Style;
    bool Wrap;
    bool Horizontal, Vertical;
  } cases[] = {
      {TScrollStyle::ssBoth, false, true, true},       {TScrollStyle::ssBoth, true, false, true},
      {TScrollStyle::ssVertical, false, false, true},  {TScrollStyle::ssHorizontal, false, true, false},
      {TScrollStyle::ssNone, false, false, false},     {TScrollStyle::ssBoth, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style) * 2 + int(c.Wrap));
    Edit->SetScrollBars(c.Style);
    Edit->SetWordWrap(c.Wrap);
    const NativeInt style = GetWindowLong(Edit->Handle(), GWL_STYLE);
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.Horizontal);
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.Vertical);
  }
}

TEST_F(CodeEditTest, TextGoesOutAsItCameIn) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
    Integer lines;
  } cases[] = {
      {u"", u"", 0},
      {u"a", u"a", 1},
      {u"a\r\nb\r\n", u"a\r\nb\r\n", 2},
      {u"a\nb\rc", u"a\r\nb\r\nc", 3},  // lone LF and CR break lines too
      {u"\r\n", u"\r\n", 1},
      {u"a\r\n\r\n", u"a\r\n\r\n", 2},
  };
  for (const Case& c : cases) {
    Edit->SetText(c.in);
    EXPECT_EQ(Text(), rtl::StringToUtf8(c.out)) << rtl::StringToUtf8(c.in);
    EXPECT_EQ(Edit->Lines()->Count(), c.lines) << rtl::StringToUtf8(c.in);
  }
}

TEST_F(CodeEditTest, LinesChangedFromOutsideRepaintAndForgetTheHistory) {
  Type(u"abc");
  ASSERT_TRUE(Edit->CanUndo());
  Changes = 0;
  Edit->Lines()->Add(u"added");
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(Edit->CanUndo());
  Edit->SetCaretXY(BufferCoord(3, 2));
  Edit->Lines()->Clear();
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(3, 1));
  Key(VK_BACK);  // beyond the end of an empty text: only the caret moves
  Type(u"z");
  EXPECT_EQ(Text(), " z");
}

// A keystroke repaints in the same time in a text of a thousand lines and
// of a hundred thousand: only the rows in view are painted, and the
// highlighter reads only the lines between the change and the view.
TEST_F(CodeEditTest, TypingInALongTextTouchesOnlyTheRowsInView) {
  Int64 scanned[2], painted[2];
  int i = 0;
  for (const Integer lines : {1000, 100000}) {
    String text;
    for (Integer l = 0; l < lines; ++l) text += u"begin x := (y + 1); { note } end;\r\n";
    Edit->SetText(text);
    Edit->SetCaretXY(BufferCoord(1, lines - 5));
    Application->ProcessMessages();
    const Int64 scannedBefore = Edit->ScannedLines(), paintedBefore = Edit->PaintedRows();
    Type(u"q");  // typed and painted
    scanned[i] = Edit->ScannedLines() - scannedBefore;
    painted[i] = Edit->PaintedRows() - paintedBefore;
    ++i;
  }
  EXPECT_EQ(scanned[0], scanned[1]);
  EXPECT_EQ(painted[0], painted[1]);
  EXPECT_LE(painted[1], 2 * (Edit->LinesInWindow() + 1));
}

// A wrapped row ends after its last blank that fits, so a word moves whole
// to the next row; a word longer than a row is cut; the caret walks the
// rows as they are cut.
TEST_F(CodeEditTest, WordWrapMovesWholeWordsToTheNextRow) {
  const Integer cols = Edit->CharsInWindow();
  ASSERT_GT(cols, 12);
  const String first(size_t(cols - 4), u'a');
  Edit->SetText(first + u" bbbbbb ccc\r\n" + String(size_t(cols * 2), u'x') + u"\r\n" + first + u"  ddddd");
  Edit->SetWordWrap(true);
  ASSERT_EQ(Edit->CharsInWindow(), cols);
  EXPECT_EQ(Edit->DisplayLineCount(), 2 + 2 + 2);
  struct Case {
    TBufferCoord buffer;
    TDisplayCoord display;
  } cases[] = {
      // "bbbbbb" would not fit after the a's: it starts the second row.
      {{1, 1}, {1, 1}},
      {{cols - 3, 1}, {cols - 3, 1}},     // after the blank: the end of row 1
      {{cols - 2, 1}, {1, 2}},            // the first b
      {{cols + 8, 1}, {11, 2}},           // the end of the line
      // No blank: cut at the width.
      {{cols, 2}, {cols, 3}},
      {{cols + 1, 2}, {1, 4}},
      // Two blanks: the row ends after the second.
      {{cols - 2, 3}, {cols - 2, 5}},
      {{cols - 1, 3}, {1, 6}},
      {{cols + 4, 3}, {6, 6}},
  };
  for (const Case& c : cases) {
    const TDisplayCoord d = Edit->BufferToDisplayPos(c.buffer);
    EXPECT_EQ(d.Column, c.display.Column) << c.buffer.Char << "," << c.buffer.Line;
    EXPECT_EQ(d.Row, c.display.Row) << c.buffer.Char << "," << c.buffer.Line;
    EXPECT_EQ(Edit->DisplayToBufferPos(d), c.buffer) << c.buffer.Char << "," << c.buffer.Line;
  }
  // A column past a short row's end stays in that row.
  EXPECT_EQ(Edit->DisplayToBufferPos({cols, 1}), BufferCoord(cols - 3, 1));
  // Down from the first a goes to the first b; End on row 2 to the line end.
  Edit->SetCaretXY(BufferCoord(1, 1));
  Key(VK_DOWN);
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(cols - 2, 1));
  // Typing a blank into the long word lets its tail move on.
  Edit->SetCaretXY(BufferCoord(3, 2));
  Type(u" ");
  EXPECT_EQ(Edit->BufferToDisplayPos(BufferCoord(4, 2)).Column, 1);
  EXPECT_EQ(Edit->DisplayLineCount(), 2 + 3 + 2);
}

// With word wrap each edit measures the lines it touched and moves the rows
// after them; the rows always agree with the lines' lengths.
// One long wrapped line, seen at its end: a repaint tokenises about the
// rows in view, not the line from its start for each row, whether the line
// is one long word or words and blanks; a key typed there and its repaint
// likewise (the word the key goes on is read on from the key, not again
// from its start).
TEST_F(CodeEditTest, ARepaintAtTheEndOfALongWrappedLineTokenisesTheRowsInView) {
  const Integer length = 200000;
  String words;
  while (words.size() < size_t(length)) words += u"total := total + Compute(i, 'item') * 2; ";
  words.resize(size_t(length));
  for (const String& text : {String(size_t(length), u'x'), words}) {
    SCOPED_TRACE(text[1] == u'x' ? "one word" : "words");
    Edit->SetText(text);
    Edit->SetWordWrap(true);
    Edit->SetCaretXY(BufferCoord(length + 1, 1));
    Edit->Update();
    const Int64 rows = Edit->ClientHeight() / Edit->LineHeight() + 1;
    // The characters of the rows in view, and of the points kept on the way.
    const Int64 most = rows * Edit->CharsInWindow() + 8 * 512;
    Int64 before = Highlighter->TokenisedChars();
    Edit->Invalidate();
    Edit->Update();
    EXPECT_LE(Highlighter->TokenisedChars() - before, most);
    before = Highlighter->TokenisedChars();
    Type(u"q");
    Edit->Update();
    EXPECT_LE(Highlighter->TokenisedChars() - before, most);
    EXPECT_EQ(Edit->LineText(1).back(), u'q');
    Edit->SetWordWrap(false);
  }
}

// Where a long line's tokens are found from the points kept along it, they
// are the tokens a reading from the line's start finds: comments, strings
// and numbers that cross the points, also after edits before, inside and
// after them (a comment opened near the start changes all that follows).
TEST_F(CodeEditTest, TokensFoundFromKeptPointsAreThoseOfTheWholeLine) {
  String line;
  for (int i = 0; line.size() < 60000; ++i)
    line += i % 7 == 0   ? String(u"{ a comment over ") + String(size_t(700 + i % 300), u'c') + u" } "
            : i % 5 == 0 ? String(u"'a string with '' in it ") + String(size_t(600), u's') + u"' "
            : i % 3 == 0 ? String(u"$1F2E 3.25e+4 ") + String(size_t(550), u'9') + u" "
                         : String(u"begin x := y; end ");
  TSynScriptSyn fresh;
  // What a reading from the start says at each sampled character: the
  // token's start and attribute.
  const auto expectSameTokens = [&](const char* step) {
    const String text = Edit->LineText(1);
    fresh.SetLine(text);
    Integer checked = 0;
    for (Integer pos = 0; pos < Integer(text.size()); pos += 37) {
      while (fresh.GetTokenPos() + fresh.GetTokenLength() <= pos) fresh.Next();
      String token;
      TSynHighlighterAttributes* attri = nullptr;
      ASSERT_TRUE(Edit->GetHighlighterAttriAtRowCol(BufferCoord(pos + 1, 1), token, attri)) << step << " " << pos;
      ASSERT_EQ(attri->Name(), fresh.GetTokenAttribute()->Name()) << step << " at " << pos;
      ASSERT_EQ(token, fresh.GetToken()) << step << " at " << pos;
      ++checked;
    }
    EXPECT_GT(checked, 1000) << step;
  };
  Edit->SetText(line);
  Edit->SetWordWrap(true);
  expectSameTokens("set");
  Edit->SetCaretXY(BufferCoord(30001, 1));
  Type(u"'");  // a string opened in the middle
  expectSameTokens("a quote in the middle");
  Edit->SetCaretXY(BufferCoord(59990, 1));
  Type(u"x");
  expectSameTokens("a letter near the end");
  Edit->SetCaretXY(BufferCoord(5, 1));
  Type(u"{");  // a comment opened at the start
  expectSameTokens("a brace at the start");
  Key(VK_BACK);
  expectSameTokens("the brace taken back");
  Edit->Undo();
  expectSameTokens("undone");
  // One word of 40,000 letters: keys at its end, a blank that cuts it, the
  // blank taken back, a word that ends a keyword.
  Edit->SetText(String(40000, u'x'));
  expectSameTokens("one word");
  Edit->SetCaretXY(BufferCoord(40001, 1));
  Type(u"yz");
  expectSameTokens("letters at the end");
  Edit->SetCaretXY(BufferCoord(20000, 1));
  Type(u" ");
  expectSameTokens("a blank in the middle");
  Key(VK_BACK);
  expectSameTokens("the blank taken back");
  Edit->SetCaretXY(BufferCoord(30000, 1));
  Type(u" begin ");
  Key(VK_BACK);
  expectSameTokens("a keyword");
  Edit->SetCaretXY(BufferCoord(1, 1));
  Type(u"1");
  expectSameTokens("a digit at the start");
}

// A quoted name of SQL is one token whatever it holds: a blank or a quote
// typed inside a long one, after a point kept along the line, is read as
// a reading from the line's start reads it, not as the end of a word.
TEST_F(CodeEditTest, EditsInsideALongQuotedNameReadItWhole) {
  auto* sql = new TSynSQLSyn(Form);
  Edit->SetHighlighter(sql);
  Edit->SetText(String(u"select \"") + String(40000, u'n') + u"\" from t where x = 1");
  Edit->SetWordWrap(true);
  TSynSQLSyn fresh;
  const auto expectSameTokens = [&](const char* step) {
    const String text = Edit->LineText(1);
    fresh.SetLine(text);
    for (Integer pos = 0; pos < Integer(text.size()); pos += 37) {
      while (fresh.GetTokenPos() + fresh.GetTokenLength() <= pos) fresh.Next();
      String token;
      TSynHighlighterAttributes* attri = nullptr;
      ASSERT_TRUE(Edit->GetHighlighterAttriAtRowCol(BufferCoord(pos + 1, 1), token, attri)) << step << " " << pos;
      ASSERT_EQ(attri->Name(), fresh.GetTokenAttribute()->Name()) << step << " at " << pos;
      ASSERT_EQ(token, fresh.GetToken()) << step << " at " << pos;
    }
  };
  expectSameTokens("set");
  for (const char16_t* typed : {u" ", u"-", u"\"", u"x"}) {
    Edit->SetCaretXY(BufferCoord(30001, 1));
    Type(typed);
    expectSameTokens(rtl::StringToUtf8(typed).c_str());
  }
}

// The rows of a long wrapped line follow each edit from the rows it had:
// they are the rows a fresh reading of the edited line makes (words that
// move to the row before or after, a row that goes or comes at the end),
// and a tab typed into the line measures it anew.
TEST_F(CodeEditTest, TheRowsOfALongWrappedLineFollowItsEdits) {
  String line;
  for (int i = 0; line.size() < 20000; ++i) line += String(size_t(1 + i * 7 % 13), u'w') + u" ";
  Edit->SetText(line);
  Edit->SetWordWrap(true);
  Edit->Update();
  auto* fresh = new TSynEdit(Form);
  fresh->SetParent(Form);
  fresh->SetBoundsRect(Edit->BoundsRect());
  fresh->SetVisible(false);
  const auto expectRowsOfAFreshReading = [&](const char* step) {
    Edit->Update();
    fresh->SetText(Edit->Text());
    fresh->SetWordWrap(true);
    ASSERT_EQ(fresh->CharsInWindow(), Edit->CharsInWindow()) << step;
    ASSERT_EQ(Edit->DisplayLineCount(), fresh->DisplayLineCount()) << step;
    const Integer length = Integer(Edit->LineText(1).size());
    for (Integer c = 1; c <= length + 1; c += 7) {
      const TDisplayCoord a = Edit->BufferToDisplayPos(BufferCoord(c, 1));
      const TDisplayCoord b = fresh->BufferToDisplayPos(BufferCoord(c, 1));
      ASSERT_TRUE(a.Row == b.Row && a.Column == b.Column) << step << " at " << c;
    }
    fresh->SetWordWrap(false);
  };
  expectRowsOfAFreshReading("set");
  const Integer cols = Edit->CharsInWindow();
  const struct {
    const char* Step;
    std::function<void()> Edit;
  } steps[] = {
      {"a word in the middle", [&] { Edit->SetCaretXY(BufferCoord(10000, 1)), Type(u"inserted words "); }},
      {"a blank taken out", [&] { Edit->SetCaretXY(BufferCoord(5002, 1)), Key(VK_BACK), Key(VK_BACK); }},
      {"a long word at a row's end", [&] { Edit->SetCaretXY(BufferCoord(cols * 20, 1)), Type(String(size_t(cols / 2), u'q')); }},
      {"a row's worth deleted",
       [&] { Edit->SetCaretAndSelection(BufferCoord(300, 1), BufferCoord(300, 1), BufferCoord(300 + cols, 1)), Key(VK_DELETE); }},
      {"at the start", [&] { Edit->SetCaretXY(BufferCoord(1, 1)), Type(u"x "); }},
      {"at the end", [&] { Edit->SetCaretXY(BufferCoord(Integer(Edit->LineText(1).size()) + 1, 1)), Type(u" tail"); }},
      {"a tab", [&] { Edit->SetCaretXY(BufferCoord(700, 1)), Edit->SetSelText(u"\t"); }},
      {"after the tab", [&] { Edit->SetCaretXY(BufferCoord(900, 1)), Type(u"zz "); }},
      {"undone", [&] { Edit->Undo(), Edit->Undo(); }},
  };
  for (const auto& step : steps) {
    step.Edit();
    expectRowsOfAFreshReading(step.Step);
  }
}

TEST_F(CodeEditTest, WrappedRowsFollowEachEditMeasuringOnlyItsLines) {
  Integer cols = Edit->CharsInWindow();
  const auto rowsOf = [&](Integer line) {
    return std::max<Integer>(1, (Integer(Edit->LineText(line).size()) + cols - 1) / cols);
  };
  const auto expectRowsAgree = [&](const std::string& step) {
    cols = Edit->CharsInWindow();  // narrower once the scroll bar shows
    Integer row = 1;
    for (Integer l = 1; l <= Edit->Lines()->Count(); ++l) {
      ASSERT_EQ(Edit->BufferToDisplayPos(BufferCoord(1, l)).Row, row) << step << ", line " << l;
      row += rowsOf(l);
    }
    EXPECT_EQ(Edit->DisplayLineCount(), row - 1) << step;
  };
  String text;
  for (Integer l = 0; l < 20000; ++l)
    text += (l % 3 == 0 ? String(size_t(cols + 5), u'w') : String(u"short line")) + u"\r\n";
  Edit->SetText(text);
  Edit->SetWordWrap(true);
  Application->ProcessMessages();
  expectRowsAgree("set");
  const String wide(size_t(cols * 2), u'z');
  const struct {
    const char* Step;
    std::function<void()> Edit;
    Int64 MostMeasured;
  } steps[] = {
      {"a character", [&] { Edit->SetCaretXY(BufferCoord(3, 10)), Type(u"q"); }, 1},
      {"a line grown past the width", [&] { Edit->SetCaretXY(BufferCoord(1, 11)), Edit->SetSelText(wide); }, 1},
      {"Enter", [&] { Edit->SetCaretXY(BufferCoord(cols, 11)), Key(VK_RETURN); }, 2},
      {"Backspace joining lines", [&] { Key(VK_BACK); }, 1},
      {"three lines pasted", [&] { Edit->SetSelText(u"a\r\n" + wide + u"\r\nb"); }, 3},
      {"a block over lines deleted",
       [&] { Edit->SetCaretAndSelection(BufferCoord(2, 40), BufferCoord(2, 30), BufferCoord(2, 40)), Key(VK_DELETE); },
       1},
      {"undone", [&] { Edit->Undo(); }, 11},
      {"redone", [&] { Edit->Redo(); }, 11},
      {"the last line", [&] { Edit->SetCaretXY(BufferCoord(1, Edit->Lines()->Count())), Type(u"end"); }, 3},
  };
  for (const auto& step : steps) {
    Edit->DisplayLineCount();  // the table is up to date
    const Int64 before = Edit->MeasuredLines();
    step.Edit();
    Application->ProcessMessages();
    EXPECT_LE(Edit->MeasuredLines() - before, step.MostMeasured) << step.Step;
    expectRowsAgree(step.Step);
  }
  // A line replaced inside an update of the lines is told at its end.
  Edit->Lines()->BeginUpdate();
  Edit->Lines()->Insert(0, wide);
  Edit->Lines()->Put(5, wide);
  Edit->Lines()->EndUpdate();
  expectRowsAgree("update");
}

// A host's own keys come before the fixed table: a command moved to another
// key, a key taken away, a key with a command of the host's.
TEST_F(CodeEditTest, CustomKeysComeBeforeTheFixedOnes) {
  constexpr TSynEditorCommand ecRunScript = ecUserFirst + 7;
  std::vector<TSynEditorCommand> run;
  struct THost : TObject {
    std::vector<TSynEditorCommand>* Run = nullptr;
    void Process(TObject*, TSynEditorCommand& command, rtl::Char&, const String*) { Run->push_back(command); }
  } host;
  host.Run = &run;
  Edit->OnProcessUserCommand = rtl::MethodOf<&THost::Process>(&host);
  TSynEditKeyStrokes* keys = Edit->Keystrokes();
  keys->Add(u'D', {ssCtrl}, ecDeleteLine);
  keys->Add(u'Z', {ssCtrl}, ecNone);
  keys->Add(VK_F5, {}, ecRunScript);
  keys->Add(u'L', {ssAlt, ssShift}, ecLineEnd);
  keys->Add(VK_F5, {}, ecRunScript);  // set again: one entry
  EXPECT_EQ(keys->Count(), 4);
  EXPECT_EQ(keys->FindKeycode(u'L', {ssShift, ssAlt}), 3);
  EXPECT_EQ(keys->FindKeycode(u'L', {ssAlt}), -1);

  Edit->SetText(u"first\r\nsecond\r\nthird");
  Edit->SetCaretXY(BufferCoord(3, 2));
  Key(u'D', {ssCtrl});
  EXPECT_EQ(Text(), "first\r\nthird");
  // Ctrl+Z no longer undoes; the undo is still there for Undo.
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "first\r\nthird");
  EXPECT_TRUE(Edit->CanUndo());
  Key(VK_F5);
  EXPECT_EQ(run, (std::vector<TSynEditorCommand>{ecRunScript}));
  EXPECT_EQ(Text(), "first\r\nthird");
  Key(u'L', {ssAlt, ssShift});
  EXPECT_EQ(Edit->CaretX(), 6);
  // Without the table the fixed keys are back.
  keys->Clear();
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "first\r\nsecond\r\nthird");
}

// A tab reaches the next tab stop: the columns of the characters after it,
// the character a column maps back to (inside a tab: its nearer edge),
// where a click puts the caret, Up and Down keeping the column, where the
// glyphs and the selection are drawn, and where word wrap cuts.
TEST_F(CodeEditTest, TabsExpandToTabStopsForCaretClicksSelectionAndWrap) {
  Edit->SetTabWidth(4);
  Edit->SetText(u"\tx\r\nab\tc\r\nabcd\te\r\na\t\tb");
  struct Column {
    Integer line, ch, column;
  } columns[] = {
      {1, 1, 1}, {1, 2, 5}, {1, 3, 6},              // "\tx"
      {2, 3, 3}, {2, 4, 5}, {2, 5, 6},              // "ab\tc": the tab fills columns 3 and 4
      {3, 5, 5}, {3, 6, 9},                         // "abcd\te": a tab on a stop takes a whole stop
      {4, 2, 2}, {4, 3, 5}, {4, 4, 9}, {4, 5, 10},  // "a\t\tb"
      {4, 7, 12},                                   // beyond the end one column a position
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " char " << c.ch);
    EXPECT_EQ(Edit->BufferToDisplayPos(BufferCoord(c.ch, c.line)).Column, c.column);
    EXPECT_EQ(Edit->DisplayToBufferPos({c.column, c.line}), BufferCoord(c.ch, c.line));
  }
  struct Back {
    Integer line, column, ch;
  } backs[] = {{1, 2, 1}, {1, 3, 1}, {1, 4, 2}, {4, 6, 3}, {4, 7, 3}, {4, 8, 4}};
  for (const Back& b : backs) {
    SCOPED_TRACE(testing::Message() << "line " << b.line << " column " << b.column);
    EXPECT_EQ(Edit->DisplayToBufferPos({b.column, b.line}), BufferCoord(b.ch, b.line));
    // A click at the column's left edge puts the caret where the column maps.
    const TPoint p = Edit->RowColumnToPixels({b.column, b.line});
    MouseClick(Edit->ClientToScreen(TPoint(p.X + 1, p.Y + 2)));
    Application->ProcessMessages();
    EXPECT_EQ(Edit->CaretXY(), BufferCoord(b.ch, b.line));
  }
  // Up and Down keep the column across the tabs.
  Edit->SetCaretXY(BufferCoord(2, 1));
  const TBufferCoord down[] = {BufferCoord(4, 2), BufferCoord(5, 3), BufferCoord(3, 4)};
  for (const TBufferCoord& want : down) {
    Key(VK_DOWN);
    EXPECT_EQ(Edit->CaretXY(), want);
  }
  // Tab with blanks for tabs fills up to the next stop after a tab.
  Edit->SetCaretXY(BufferCoord(3, 1));
  Key(VK_TAB);
  EXPECT_EQ(Edit->LineText(1), u"\tx   ");

  // Drawn: "x" in the cells of column 5; the selected tab of line 3 is
  // highlighted over its four columns.
  Edit->SetCaretAndSelection(BufferCoord(6, 3), BufferCoord(5, 3), BufferCoord(6, 3));
  Form->Repaint();
  Application->ProcessMessages();
  const codeedittest::TClientPixels pixels(Edit, Form->Handle());
  const Integer cw = Edit->CharWidth(), lh = Edit->LineHeight();
  const auto inkSpan = [&](Integer row, const std::function<bool(TColor)>& ink) {
    std::pair<Integer, Integer> span{-1, -1};
    for (Integer x = Edit->Gutter()->Width(); x < Edit->ClientWidth(); ++x)
      for (Integer y = (row - 1) * lh; y < row * lh; ++y)
        if (ink(pixels.At(x, y))) {
          if (span.first < 0) span.first = x;
          span.second = x;
        }
    return span;
  };
  const TColor back = ColorToRGB(clWindow), highlight = ColorToRGB(clHighlight);
  const auto x = inkSpan(1, [&](TColor c) { return c != back && c != clNone; });
  EXPECT_GE(x.first, Edit->RowColumnToPixels({5, 1}).X);
  EXPECT_LT(x.second, Edit->RowColumnToPixels({6, 1}).X);
  const auto selected = inkSpan(3, [&](TColor c) { return c == highlight; });
  EXPECT_EQ(selected.first, Edit->RowColumnToPixels({5, 3}).X);
  EXPECT_EQ(selected.second, Edit->RowColumnToPixels({9, 3}).X - 1);
  EXPECT_EQ(selected.second - selected.first + 1, 4 * cw);

  // Wrapped, a row holds as many columns as the window: with tab stops of
  // half a row, three tabs take a row and a half.
  const Integer cols = Edit->CharsInWindow();
  ASSERT_GE(cols, 8);
  Edit->SetTabWidth(cols / 2);
  Edit->SetText(u"\t\t\tx\r\nnext");
  Edit->SetWordWrap(true);
  EXPECT_EQ(Edit->DisplayLineCount(), 3);
  const TDisplayCoord d = Edit->BufferToDisplayPos(BufferCoord(4, 1));
  EXPECT_EQ(d.Row, 2);
  EXPECT_EQ(d.Column, cols / 2 + 1);
  EXPECT_EQ(Edit->DisplayToBufferPos({1, 2}), BufferCoord(3, 1));
  EXPECT_EQ(Edit->DisplayToBufferPos(d), BufferCoord(4, 1));
  Edit->SetCaretXY(BufferCoord(1, 2));
  Form->Repaint();
  Application->ProcessMessages();
  const codeedittest::TClientPixels wrapped(Edit, Form->Handle());
  Integer inkX = -1;
  for (Integer px = Edit->Gutter()->Width(); px < Edit->ClientWidth() && inkX < 0; ++px)
    for (Integer y = lh; y < 2 * lh; ++y)
      if (const TColor c = wrapped.At(px, y); c != back && c != clNone) {
        inkX = px;
        break;
      }
  EXPECT_GE(inkX, Edit->RowColumnToPixels({cols / 2 + 1, 2}).X);
  EXPECT_LT(inkX, Edit->RowColumnToPixels({cols / 2 + 2, 2}).X);
}

// A long line with tabs (long enough for its tabs to be kept aside and
// read only as far as asked), edited where it has been read and where not
// yet: after each edit every place's column and the place at each column
// are those counted afresh from the line's text.
TEST_F(CodeEditTest, TheColumnsOfALongLineWithTabsFollowEachEdit) {
  Edit->SetTabWidth(4);
  Edit->SetOptions(Edit->Options() - TSynEditorOptions{eoTabsToSpaces, eoAutoIndent});
  String line;
  for (int i = 0; line.size() < 20000; ++i) line += i % 3 ? u"ab\tc" : u"word \t\t";
  Edit->SetText(line);
  struct Step {
    const char* name;
    Integer line, ch;        // where the caret goes first
    Integer showFrom;         // a place read before the edit (its column asked)
    std::function<void()> keys;
  } steps[] = {
      {"a character typed where the tabs were read", 1, 40, 30000, [&] { Edit->CommandProcessor(ecChar, u'x'); }},
      {"a tab deleted before the part read", 1, 6, 200, [&] { Edit->CommandProcessor(ecDeleteChar); }},
      {"a tab typed", 1, 100, 5000, [&] { Edit->CommandProcessor(ecChar, u'\t'); }},
      {"characters deleted across a tab", 1, 7000, 12000,
       [&] {
         Edit->SetCaretAndSelection(BufferCoord(7000, 1), BufferCoord(7000, 1), BufferCoord(7009, 1));
         Edit->CommandProcessor(ecDeleteChar);
       }},
      {"an edit past the part read", 1, 15000, 100, [&] { Edit->CommandProcessor(ecChar, u'y'); }},
      {"the line broken", 1, 9001, 19000, [&] { Edit->CommandProcessor(ecLineBreak); }},
      {"the lines joined again", 2, 1, 100, [&] { Edit->CommandProcessor(ecDeleteLastChar); }},
  };
  for (Step& step : steps) {
    // The text afresh (nothing of it read), a column asked for (the tabs
    // read that far), then the edit.
    const Integer count = Edit->Lines()->Count();
    Edit->SetText(Edit->Text());
    ASSERT_EQ(Edit->Lines()->Count(), count);
    Edit->BufferToDisplayPos(BufferCoord(step.showFrom, 1));
    Edit->SetCaretXY(BufferCoord(step.ch, step.line));
    step.keys();
    for (Integer l = 1; l <= Edit->Lines()->Count(); ++l) {
      const String text = Edit->LineText(l);
      std::vector<Integer> columns{0};  // the column where each character starts, and the end
      for (const rtl::Char c : text) columns.push_back(c == u'\t' ? (columns.back() / 4 + 1) * 4 : columns.back() + 1);
      std::vector<Integer> places;
      for (Integer i = 0; i < Integer(text.size()); i += 97) places.push_back(i);
      places.push_back(Integer(text.size()));
      for (const Integer i : places) {
        ASSERT_EQ(Edit->BufferToDisplayPos(BufferCoord(i + 1, l)).Column, columns[size_t(i)] + 1)
            << step.name << ": line " << l << ", character " << i + 1;
        if (i == Integer(text.size()) || text[size_t(i)] != u'\t') {
          ASSERT_EQ(Edit->DisplayToBufferPos({columns[size_t(i)] + 1, l}), BufferCoord(i + 1, l))
              << step.name << ": line " << l << ", column " << columns[size_t(i)] + 1;
        }
      }
    }
  }
  EXPECT_EQ(Edit->Lines()->Count(), 1);
}

// The selection dragged with the mouse: moved forward and back, across
// lines, copied with Ctrl; dropped on itself, outside the editor or
// cancelled with Escape it stays; a press on it without a move is a click.
TEST_F(CodeEditTest, DraggingTheSelectionMovesOrCopiesIt) {
  const String original = u"alpha beta gamma\r\nsecond line";
  const TBufferCoord outside{0, 0};
  struct Case {
    const char* name;
    TBufferCoord selBegin, selEnd, drop;  // drop (0, 0): outside the editor
    bool copy, escape;
    const char* text;
    TBufferCoord newBegin, newEnd;
  } cases[] = {
      {"down a line", {7, 1}, {12, 1}, {1, 2}, false, false, "alpha gamma\r\nbeta second line", {1, 2}, {6, 2}},
      {"forward on its line", {7, 1}, {11, 1}, {17, 1}, false, false, "alpha  gammabeta\r\nsecond line", {13, 1}, {17, 1}},
      {"back a line", {8, 2}, {12, 2}, {1, 1}, false, false, "linealpha beta gamma\r\nsecond ", {1, 1}, {5, 1}},
      {"across lines, forward", {12, 1}, {7, 2}, {12, 2}, false, false, "alpha beta  linegamma\r\nsecond", {17, 1},
       {7, 2}},
      {"copied with Ctrl", {12, 1}, {17, 1}, {1, 2}, true, false, "alpha beta gamma\r\ngammasecond line", {1, 2}, {6, 2}},
      {"onto itself", {7, 1}, {17, 1}, {9, 1}, false, false, "alpha beta gamma\r\nsecond line", {7, 1}, {17, 1}},
      {"outside the editor", {7, 1}, {11, 1}, outside, false, false, "alpha beta gamma\r\nsecond line", {7, 1}, {11, 1}},
      {"Escape", {7, 1}, {11, 1}, {1, 2}, false, true, "alpha beta gamma\r\nsecond line", {7, 1}, {11, 1}},
  };
  const Integer cw = Edit->CharWidth(), lh = Edit->LineHeight();
  const auto screenAt = [&](TBufferCoord p, Integer dx) {
    const TPoint c = Edit->RowColumnToPixels(Edit->BufferToDisplayPos(p));
    return Edit->ClientToScreen(TPoint(c.X + dx, c.Y + lh / 2));
  };
  Integer pressed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit->SetText(original);
    Edit->SetCaretAndSelection(c.selEnd, c.selBegin, c.selEnd);
    // On another selected character each time, so that no press makes a
    // double click with the one before.
    StartDrag(screenAt(BufferCoord(c.selBegin.Char + pressed++ % 3, c.selBegin.Line), cw / 2));
    ASSERT_TRUE(Edit->Dragging());
    Drop(c.drop == outside ? Form->ClientToScreen(TPoint(Form->Width() + 40, 10)) : screenAt(c.drop, 1), c.copy,
         c.escape);
    EXPECT_FALSE(Edit->Dragging());
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Edit->BlockBegin(), c.newBegin);
    EXPECT_EQ(Edit->BlockEnd(), c.newEnd);
    // A change is one step of the history.
    if (Edit->Text() != original) {
      Key(u'Z', {ssCtrl});
      EXPECT_EQ(Edit->Text(), original);
      EXPECT_EQ(Edit->BlockBegin(), c.selBegin);
      EXPECT_EQ(Edit->BlockEnd(), c.selEnd);
    }
  }
  // Pressed on the selection and released where it was: the caret goes there.
  Edit->SetText(original);
  Edit->SetCaretAndSelection(BufferCoord(11, 1), BufferCoord(7, 1), BufferCoord(11, 1));
  MouseClick(screenAt(BufferCoord(8, 1), 1));
  Pump();
  EXPECT_FALSE(Edit->SelAvail());
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(8, 1));
  // A read-only editor takes no drop.
  Edit->SetReadOnly(true);
  Edit->SetCaretAndSelection(BufferCoord(11, 1), BufferCoord(7, 1), BufferCoord(11, 1));
  StartDrag(screenAt(BufferCoord(7, 1), cw / 2));
  Drop(screenAt(BufferCoord(1, 2), 1));
  EXPECT_EQ(Edit->Text(), original);
}

// The partner is looked for up to 200,000 characters from the bracket,
// along its line and across lines alike, with and without a highlighter:
// one farther off is not marked.
TEST_F(CodeEditTest, ABracketPartnerIsLookedForWithinABoundOfCharacters) {
  const String near(199990, u'x'), far(200010, u'x'), half(99990, u'x');
  const struct {
    const char* Name;
    String Text;
    TBufferCoord At, Match;
  } cases[] = {
      {"along the line, within the bound", u"(" + near + u")", {1, 1}, {199992, 1}},
      {"and back", u"(" + near + u")", {199992, 1}, {1, 1}},
      {"along the line, past it", u"(" + far + u")", {1, 1}, {0, 0}},
      {"and back", u"(" + far + u")", {200012, 1}, {0, 0}},
      {"across lines, within it", u"(\r\n" + half + u"\r\n" + half + u"\r\n)", {1, 1}, {1, 4}},
      {"and back", u"(\r\n" + half + u"\r\n" + half + u"\r\n)", {1, 4}, {1, 1}},
      {"across lines, past it", u"(\r\n" + far + u"\r\n)", {1, 1}, {0, 0}},
      {"and back", u"(\r\n" + far + u"\r\n)", {1, 3}, {0, 0}},
  };
  TSynCustomHighlighter* const highlighter = Edit->Highlighter();
  for (int h = 0; h < 2; ++h) {
    Edit->SetHighlighter(h ? highlighter : nullptr);
    for (const auto& c : cases) {
      Edit->SetText(c.Text);
      EXPECT_EQ(Edit->GetMatchingBracketEx(c.At), c.Match) << c.Name << (h ? "" : ", without a highlighter");
    }
  }
}

TEST_F(CodeEditTest, AHundredThousandCharacterLineStaysEditable) {
  Edit->SetText(String(100000, u'x') + u"(");
  Key(VK_END);
  EXPECT_EQ(Edit->CaretX(), 100002);
  EXPECT_GT(Edit->LeftChar(), 99000);
  Type(u")");
  Form->Repaint();
  EXPECT_EQ(Edit->GetMatchingBracketEx(BufferCoord(100002, 1)), BufferCoord(100001, 1));
  Key(VK_HOME);
  EXPECT_EQ(Edit->LeftChar(), 1);
  Edit->SetWordWrap(true);
  Form->Repaint();
  EXPECT_GT(Edit->DisplayLineCount(), 100000 / Edit->CharsInWindow());
}

// The unit names its classes for streams at its start-up and forgets them
// at its end; the test ends with the unit started again, as it found it.
TEST(CodeEditUnit, ItsStreamedClassesAreKnownFromItsStartToItsEnd) {
  const char16_t* const names[] = {u"TSynEdit", u"TSynScriptSyn", u"TSynSQLSyn", u"TSynCompletionProposal"};
  for (const char16_t* name : names) EXPECT_NE(GetClass(name), nullptr) << rtl::StringToUtf8(name);
  FinalizeCodeEdit();
  for (const char16_t* name : names) EXPECT_EQ(GetClass(name), nullptr) << rtl::StringToUtf8(name);
  InitializeCodeEdit();
  for (const char16_t* name : names) EXPECT_NE(GetClass(name), nullptr) << rtl::StringToUtf8(name);
}

}  // namespace
