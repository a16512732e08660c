// The script editor on the headless back-end: the completion list after a
// dot and on Ctrl+Space, its keys, a digit that closes it; the parameter
// hint inside a call; the incremental search; the bracket marks; and the
// texts the completion reads back from a line.
#include "base/lib/paspar/uZtSynEdit.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/codeedit/CodeEditTestSupport.h"
#include "platform/codeedit/CodeEditHighlighter.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZtDataLinks.h"
#include "zt/zvcl/uZtListBox.h"

namespace {

using namespace zt;
using namespace vcl;

bool ZtSynTestIdent(rtl::Char c) {
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

TEST(ZtSynEditTexts, QualifierBeforeTheWord) {
  struct Case {
    const char16_t* line;
    Integer wordStart;
    const char* qualifier;
  } cases[] = {
      {u"obj.Items[i].Na", 14, "obj.Items"},
      {u"a.Run(x, (y)).b", 15, "a.Run"},
      {u"Self.F", 6, "Self"},
      {u"x := y", 6, ""},
      {u".x", 2, ""},         // a dot in the first column
      {u"x).y", 4, ""},       // an opening bracket that is not there
      {u"a.b.c", 5, "a.b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtl::StringToUtf8(TZtCustomSynEdit::CollectQualifier(c.line, c.wordStart, &ZtSynTestIdent)),
              c.qualifier)
        << rtl::StringToUtf8(c.line);
  }
}

// A line of 400,000 qualifiers before the word: the path is joined once,
// not copied for each name put before it (seconds a key).
TEST(ZtSynEditTexts, AQualifierOfManyPartsIsCollectedInLinearTime) {
  String line;
  for (int i = 0; i < 400000; ++i) line += u"ab.";
  line += u"x";
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const double start = cpu();
  const String qualifier = TZtCustomSynEdit::CollectQualifier(line, Integer(line.size()), &ZtSynTestIdent);
  const double seconds = cpu() - start;
  EXPECT_EQ(qualifier, line.substr(0, line.size() - 2));
  EXPECT_LT(seconds, 2.0) << "one qualifier took " << seconds << " s of processor time";
}

// With a reach, the path is read back no further: one that goes on beyond
// it is cut (no qualifier rather than a part of one).
TEST(ZtSynEditTexts, AQualifierIsReadBackAtMostItsReach) {
  struct Case {
    const char* what;
    String line;
    Integer reach;
    const char16_t* qualifier;
    bool cut;
  } cases[] = {
      {"a path within the reach", u"x := obj.Items[i].Na", 20, u"obj.Items", false},
      {"a path from the line's start", u"obj.Items[i].Na", 13, u"obj.Items", false},
      {"a name going on beyond the reach", u"xobj.Items[i].Na", 12, u"", true},
      {"a dot beyond the reach", u"a.obj.Items[i].Na", 13, u"", true},
      {"a group opened beyond the reach", u"obj.Items[i + 1].Na", 6, u"", true},
      {"no reach", u"a.obj.Items[i].Na", -1, u"a.obj.Items", false},
  };
  for (const Case& c : cases) {
    bool cut = !c.cut;
    const Integer wordStart = Integer(c.line.size()) - 1;
    EXPECT_EQ(TZtCustomSynEdit::CollectQualifier(c.line, wordStart, &ZtSynTestIdent, c.reach, &cut), c.qualifier)
        << c.what;
    EXPECT_EQ(cut, c.cut) << c.what;
  }
}

// A call's arguments and an index on the path are skipped whole, whatever
// their length up to the groups' reach, and their strings' and comments'
// brackets are text: Get(<5,000 characters>).Va and Get(')').Va complete
// as Get('k').Va does.
TEST(ZtSynEditTexts, AQualifierSkipsItsGroupsWithTheirStrings) {
  const String k5000(5000, u'k'), k70000(70000, u'k');
  // The strings ('...') and comments ({...}) of a line, as the highlighter
  // tells them.
  const auto spans = [](StringView line) {
    TZtCustomSynEdit::TTextSpans out;
    for (size_t i = 0; i < line.size(); ++i) {
      const rtl::Char close = line[i] == u'\'' ? u'\'' : line[i] == u'{' ? u'}' : 0;
      if (!close) continue;
      const size_t end = std::min(line.find(close, i + 1), line.size() - 1);
      out.emplace_back(Integer(i), Integer(end + 1));
      i = end;
    }
    return out;
  };
  struct Case {
    const char* what;
    String line;
    const char16_t* qualifier;
    bool cut;
  } cases[] = {
      {"a short argument", u"x := Get('kkk').Va", u"Get", false},
      {"an argument longer than the path's reach", u"x := Get('" + k5000 + u"').Va", u"Get", false},
      {"an argument longer than the groups' reach", u"x := Get('" + k70000 + u"').Va", u"", true},
      {"a closing bracket in a string", u"x := Get(')').Va", u"Get", false},
      {"an opening bracket in a string", u"x := Get('(').Va", u"Get", false},
      {"brackets in a string", u"x := a.Get('a)b(', (1)).Va", u"a.Get", false},
      {"a bracket in a comment", u"x := Get({ ) } 1).Va", u"Get", false},
      {"a bracket in a string of an index", u"x := m[')'].Items[1].Va", u"m.Items", false},
      {"a path longer than its reach", u"x := " + k5000 + u".Va", u"", true},
  };
  for (const Case& c : cases) {
    bool cut = !c.cut;
    const Integer wordStart = Integer(c.line.size()) - 1;
    Integer asked = 0;
    const String qualifier = TZtCustomSynEdit::CollectQualifier(
        c.line, wordStart, &ZtSynTestIdent, TZtCustomSynEdit::kCompletionReach, &cut, TZtCustomSynEdit::kCalledNameReach,
        [&](Integer from, Integer to) {
          ++asked;
          TZtCustomSynEdit::TTextSpans out;
          for (const auto& span : spans(c.line))
            if (span.second > from && span.first < to) out.push_back(span);
          return out;
        });
    EXPECT_EQ(rtl::StringToUtf8(qualifier), rtl::StringToUtf8(c.qualifier)) << c.what;
    EXPECT_EQ(cut, c.cut) << c.what;
    EXPECT_LE(asked, 1) << c.what;
  }
}

TEST(ZtSynEditTexts, CalledRoutineAndItsCommas) {
  struct Case {
    const char16_t* line;
    Integer caretX;
    const char* name;
    Integer commas;
    std::vector<std::pair<Integer, Integer>> text = {};
  } cases[] = {
      {u"Foo(a, b", 9, "FOO", 1},
      {u"x := Max(Min(1, 2), 3", 22, "MAX", 1},
      {u"obj.Run(", 9, "OBJ.RUN", 0},
      {u"a := List[2] (", 15, "LIST[2]", 0},
      {u"Foo(a, b", 30, "FOO", 1},  // a caret beyond the line reads from its end
      {u"no call, here", 14, "", 1},
      // Only blanks stand between a routine and its bracket; a bracket after
      // an operator opens an expression, whatever name stands before it.
      {u"x := Foo + (1, ", 16, "", 1},
      {u"x := Foo (1, ", 14, "FOO", 1},
      {u"Bar(Foo)(1", 11, "", 0},
      {u"(1, ", 5, "", 1},
      // Brackets and commas in a string or a comment (the spans given) are text.
      {u"Bar('see Foo(' + ", 18, "BAR", 0, {{4, 14}}},
      {u"Bar(1, 'a)b', ", 15, "BAR", 2, {{7, 12}}},
      {u"Bar({ Foo(1, } 2, ", 19, "BAR", 1, {{4, 14}}},
      {u"x := 1; { Foo(1, ", 18, "", 0, {{8, 17}}},
      // A set, an array or an index before the caret holds its own commas;
      // inside an open one the caret is still in the call's argument.
      {u"Foo([1, 2], ", 13, "FOO", 1},
      {u"Foo(a[1, 2], ", 14, "FOO", 1},
      {u"Baz(1, [a, b], [[1], 2], ", 26, "BAZ", 3},
      {u"Foo(1, [a, ", 12, "FOO", 1},
      {u"Foo(1, x[a, b(2, 3), ", 22, "FOO", 1},
      {u"Foo(']', [1, '[', 2], ", 23, "FOO", 2, {{4, 7}, {13, 16}}},
      // A call right after an open [ or a comparison without blanks: the
      // [, < and > before its name are no part of it; those of a path or a
      // type's parameters are.
      {u"Foo(a[Bar('x', ", 16, "BAR", 1, {{10, 13}}},
      {u"x := a[Bar('x', ", 17, "BAR", 1, {{11, 14}}},
      {u"x := [Bar(1, ", 14, "BAR", 1},
      {u"Items[IndexOf('x', ", 20, "INDEXOF", 1, {{14, 17}}},
      {u"if i<Bar('x', ", 15, "BAR", 1, {{9, 12}}},
      {u"if n>Count(a, ", 15, "COUNT", 1},
      {u"if n<>Count(a, ", 16, "COUNT", 1},
      {u"x := TList<Integer>.Create(a, ", 31, "TLIST<INTEGER>.CREATE", 1},
      {u"a.Items[0].Bar(1, ", 19, "A.ITEMS[0].BAR", 1},
      {u"a[i].Items[Bar(1, ", 19, "BAR", 1},
  };
  for (const Case& c : cases) {
    Integer commas = -1;
    EXPECT_EQ(rtl::StringToUtf8(TZtCustomSynEdit::CalledName(c.line, c.caretX, commas, c.text)), c.name)
        << rtl::StringToUtf8(c.line);
    EXPECT_EQ(commas, c.commas) << rtl::StringToUtf8(c.line);
  }
}

// The called routine is read back from the caret at most a reach of
// characters: a call opened, a bracket closed or a name begun further back
// gives no name rather than a part of one; up to the reach it is found.
TEST(ZtSynEditTexts, TheCalledRoutineIsReadBackAtMostAReach) {
  const size_t reach = size_t(TZtCustomSynEdit::kCalledNameReach);
  const String filler(reach - 4, u'a');
  struct Case {
    const char* what;
    String line;
    const char* name;
  } cases[] = {
      {"the call's start the first character read", u"Foo(" + filler, "FOO"},
      {"a blank before the name", u"x Foo(" + filler, "FOO"},
      {"the name going on before the reach", u"xFoo(" + filler, ""},
      {"the call opened before the reach", u"Foo(" + filler + u"a", ""},
      {"a bracket closed after the reach opened before it", u"Foo(g(" + filler.substr(2) + u")", ""},
      {"a bracket closed within the reach", u"Foo(" + filler.substr(3) + u"g()", "FOO"},
  };
  for (const Case& c : cases) {
    Integer commas = -1;
    EXPECT_EQ(rtl::StringToUtf8(TZtCustomSynEdit::CalledName(c.line, Integer(c.line.size()) + 1, commas)), c.name)
        << c.what;
  }
}

// A script with a class, a variable of it and a routine with parameters.
constexpr char16_t kZtSynTestScript[] =
    u"type\r\n"
    u"  TItem = class\r\n"
    u"    procedure Run(a: Integer; b: String);\r\n"
    u"    procedure Stop;\r\n"
    u"  end;\r\n"
    u"var\r\n"
    u"  obj: TItem;\r\n"
    u"procedure Foo(x: Integer; y: String);\r\n"
    u"begin\r\n"
    u"end;\r\n"
    u"begin\r\n"
    u"  \r\n"
    u"end.\r\n";

class ZtSynEditTest : public codeedittest::THeadlessFormTest {
 protected:
  void SetUp() override {
    MakeForm(520, 360);
    Highlighter = new TSynScriptSyn(Form);
    MakeEditor();
  }
  // The editor with the script, focused on the shown form.
  void MakeEditor() {
    Edit = new TZtSynEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 0, 520, 300);
    Edit->SetHighlighter(Highlighter);
    Edit->SetCompletionEnabled(true);
    Edit->SetCodeCompletion(true);
    Edit->SetParamCompletion(true);
    Edit->SetISenceDelay(400);
    Edit->OnFilliSense = rtl::MethodOf<&ZtSynEditTest::Fill>(this);
    Edit->SetText(kZtSynTestScript);
    Form->Show();
    Edit->SetFocus();
    Application->ProcessMessages();
  }
  // The host's fill: the editor's script and the reserved words.
  void Fill(TZtCodeComplForm* form) {
    ++Fills;
    form->Parser()->SetMaxEntities(MaxEntities);
    if (ParseText) {
      rtl::TStringList lines;
      lines.SetText(Edit->Text());
      form->ParseSS(&lines, false, u"", true, false);
    }
    form->AddReserved();
  }
  bool ListShows() const { return Edit->CodeCompletionForm()->Visible(); }
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    TZtCodeComplForm* form = Edit->CodeCompletionForm();
    for (Integer i = 0; i < form->ListBox()->Items()->Count(); ++i)
      out.push_back(rtl::StringToUtf8(form->EntityAt(i)->NameEnt()));
    return out;
  }
  std::string Line(Integer line) const { return rtl::StringToUtf8(Edit->LineText(line)); }
  // Pixels of `color` in the editor as its window shows it.
  Integer PixelsOf(TColor color) {
    Edit->Invalidate();
    Application->ProcessMessages();
    TSize size;
    Integer stride = 0;
    const std::uint32_t* pixels = WindowPixels(Form->Handle(), size, stride);
    const TColor rgb = ColorToRGB(color);
    const std::uint32_t want = (std::uint32_t(rgb & 0xFF) << 16) | (std::uint32_t(rgb) & 0xFF00u) |
                               ((std::uint32_t(rgb) >> 16) & 0xFFu);
    const TRect surface = GetSurfaceRect(Form->Handle());
    const TPoint origin = Edit->ClientToScreen(TPoint(0, 0));
    Integer count = 0;
    for (Integer y = 0; pixels && y < Edit->ClientHeight(); ++y)
      for (Integer x = 0; x < Edit->ClientWidth(); ++x) {
        const Integer sx = origin.X - surface.Left + x, sy = origin.Y - surface.Top + y;
        if (sx < 0 || sy < 0 || sx >= size.cx || sy >= size.cy) continue;
        if ((pixels[size_t(sy) * size_t(stride) + size_t(sx)] & 0xFFFFFFu) == want) ++count;
      }
    return count;
  }

  TZtSynEdit* Edit = nullptr;
  TSynScriptSyn* Highlighter = nullptr;
  Integer Fills = 0;
  Integer MaxEntities = QDMaxCollectedEntities;
  bool ParseText = true;  // the host's fill collects the script's declarations

 public:
  // The errors the application reports (its error box).
  void Reported(TObject*, const rtl::Exception& e) { Errors.push_back(rtl::StringToUtf8(e.Message())); }
  std::vector<std::string> Errors;
};

// A script past the collector's cap of declarations: the first completion
// says so (once), the words typed after it say nothing and list nothing;
// a change that brings the text below the cap (here: the cap raised, as
// if declarations were deleted, and a key typed) lists again, and a text
// past the cap once more is said once more.
TEST_F(ZtSynEditTest, PastTheCollectorsCapItIsSaidOnceAndCompletionWaitsForAChange) {
  Application->OnException = rtl::MethodOf<&ZtSynEditTest::Reported>(this);
  struct TRestore {
    ~TRestore() { Application->OnException = {}; }
  } restore;
  MaxEntities = 3;
  Edit->SetCaretXY(BufferCoord(3, 12));
  const auto typeAndWait = [&](StringView text) {
    Type(text);
    Application->ProcessMessagesUntil([] { return false; }, 3 * Edit->ISenceDelay());
  };
  typeAndWait(u"o");
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("3"), std::string::npos) << Errors[0];
  for (StringView word : {u"b", u"j.", u"R"}) typeAndWait(word);
  EXPECT_EQ(Errors.size(), 1u) << "said again for the same cap";
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  obj.R");
  // Below the cap: completion again.
  MaxEntities = QDMaxCollectedEntities;
  typeAndWait(u"u");
  EXPECT_TRUE(ListShows());
  EXPECT_EQ(Listed(), std::vector<std::string>{"Run"});
  EXPECT_EQ(Errors.size(), 1u);
  // Past it again: said once more.
  Key(VK_ESCAPE);
  MaxEntities = 3;
  typeAndWait(u"n");
  typeAndWait(u" ");
  EXPECT_EQ(Errors.size(), 2u);
  EXPECT_FALSE(ListShows());
}

TEST_F(ZtSynEditTest, ADotListsTheMembersAfterTheDelayAndEnterInsertsTheChoice) {
  Edit->SetCaretXY(BufferCoord(3, 12));
  Type(u"obj.");
  EXPECT_FALSE(ListShows());
  EXPECT_TRUE(Edit->InsightTimerRunning());
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return ListShows(); }, 3000));
  EXPECT_GE(Fills, 1);
  EXPECT_EQ(rtl::StringToUtf8(Edit->CompletionParent()), "obj");
  const std::vector<std::string> members = Listed();
  ASSERT_EQ(members, (std::vector<std::string>{"Run", "Stop"}));
  EXPECT_TRUE(Edit->Focused());
  // Typing narrows the list at once; Enter puts the choice in place of the word.
  Type(u"R");
  EXPECT_EQ(Listed(), std::vector<std::string>{"Run"});
  Key(VK_RETURN);
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  obj.Run");
  // Up on the first item closes the list.
  Edit->SetCaretXY(BufferCoord(7, 12));
  Key(VK_SPACE, {ssCtrl});
  ASSERT_TRUE(ListShows());
  Key(VK_DOWN);
  EXPECT_EQ(Edit->CodeCompletionForm()->ListBox()->ItemIndex(), 1);
  Key(VK_UP);
  EXPECT_TRUE(ListShows());
  Key(VK_UP);
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  obj.Run");
}

// The members of what a call returns are listed after the call whatever
// its argument: one longer than a path may be, and one whose string holds a
// bracket.
TEST_F(ZtSynEditTest, AfterACallTheListIsOfWhatItReturnsWhateverItsArgument) {
  const String k5000(5000, u'k');
  std::vector<std::string> shortList;
  const String arguments[] = {u"'kkk'", u"'" + k5000 + u"'", u"')'", u"'('", u"'a)b'", u"{ ( } 'x'", u"'[', x[')']"};
  for (const String& argument : arguments) {
    SCOPED_TRACE(rtl::StringToUtf8(argument.substr(0, 20)));
    Edit->SetText(u"type\r\n"
                  u"  TItem = class\r\n"
                  u"    procedure Run(a: Integer; b: String);\r\n"
                  u"    procedure Stop;\r\n"
                  u"  end;\r\n"
                  u"function Get(aKey: String): TItem;\r\n"
                  u"begin\r\n"
                  u"end;\r\n"
                  u"begin\r\n"
                  u"  x := Get(" + argument + u")\r\n"
                  u"end.\r\n");
    Edit->SetCaretXY(BufferCoord(Integer(Edit->LineText(10).size()) + 1, 10));
    Type(u".");
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return ListShows(); }, 3000));
    EXPECT_EQ(rtl::StringToUtf8(Edit->CompletionParent()), "Get");
    const std::vector<std::string> listed = Listed();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Run"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Stop"), listed.end());
    if (shortList.empty()) shortList = listed;
    EXPECT_EQ(listed, shortList) << "not the list after Get('kkk')";
    Key(VK_ESCAPE);
    EXPECT_FALSE(ListShows());
  }
}

TEST_F(ZtSynEditTest, CtrlSpaceListsAtOnceWithoutABlankAndADigitCloses) {
  Edit->SetCaretXY(BufferCoord(3, 12));
  Type(u"ob");
  Key(VK_SPACE, {ssCtrl});
  ASSERT_TRUE(ListShows());
  EXPECT_EQ(Line(12), "  ob");
  EXPECT_EQ(Listed(), std::vector<std::string>{"obj"});
  Type(u"1");
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  ob1");
  // Escape closes the list and types nothing.
  Key(VK_BACK);
  Key(VK_SPACE, {ssCtrl});
  ASSERT_TRUE(ListShows());
  Key(VK_ESCAPE);
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  ob");
  // Ctrl let go before Space still lists.
  InputKey({VK_CONTROL, 0x1D, true, false, {}});
  InputKey({VK_SPACE, 0x39, true, false, CharsForKey(VK_SPACE, {ssCtrl})});
  InputKey({VK_CONTROL, 0x1D, false, false, {}});
  InputKey({VK_SPACE, 0x39, false, false, {}});
  Pump();
  EXPECT_TRUE(ListShows());
  EXPECT_EQ(Line(12), "  ob");
}

// Only a character typed without Ctrl or Alt opens the list: a shortcut
// pressed after a word (Ctrl+S, Alt+X, Ctrl+Backspace) starts no delay,
// whichever key comes up first, so nothing lists after it; a letter typed
// alone does.
TEST_F(ZtSynEditTest, AShortcutAfterAWordOpensNoListWhicheverKeyComesUpFirst) {
  // A word typed, its delay ended by Escape.
  const auto word = [&] {
    Edit->SetText(kZtSynTestScript);
    Edit->SetCaretXY(BufferCoord(3, 12));
    Type(u"ob");
    Key(VK_ESCAPE);
    ASSERT_FALSE(Edit->InsightTimerRunning());
  };
  const struct {
    const char* Name;
    Word Modifier, ModifierScan, Key, KeyScan;
    const char16_t* Chars;
    bool ModifierUpFirst;
  } cases[] = {
      {"Ctrl+S, Ctrl up first", VK_CONTROL, 0x1D, u'S', 0x1F, u"\x13", true},
      {"Ctrl+S, S up first", VK_CONTROL, 0x1D, u'S', 0x1F, u"\x13", false},
      {"Alt+X, Alt up first", VK_MENU, 0x38, u'X', 0x2D, u"", true},
      {"Ctrl+Backspace, Ctrl up first", VK_CONTROL, 0x1D, VK_BACK, 0x0E, u"\x7F", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    word();
    InputKey({c.Modifier, c.ModifierScan, true, false, {}});
    InputKey({c.Key, c.KeyScan, true, false, c.Chars});
    if (c.ModifierUpFirst) InputKey({c.Modifier, c.ModifierScan, false, false, {}});
    InputKey({c.Key, c.KeyScan, false, false, {}});
    if (!c.ModifierUpFirst) InputKey({c.Modifier, c.ModifierScan, false, false, {}});
    Pump();
    EXPECT_FALSE(Edit->InsightTimerRunning());
    EXPECT_FALSE(ListShows());
  }
  // A letter typed alone lists after the delay, also when it comes up
  // after a key that went down with Ctrl.
  word();
  InputKey({VK_CONTROL, 0x1D, true, false, {}});
  InputKey({VK_CONTROL, 0x1D, false, false, {}});
  InputKey({u'J', 0x24, true, false, u"j"});
  InputKey({u'J', 0x24, false, false, {}});
  Pump();
  EXPECT_TRUE(Edit->InsightTimerRunning());
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return ListShows(); }, 3000));
  EXPECT_EQ(Line(12), "  obj");
  EXPECT_EQ(Listed(), std::vector<std::string>{"obj"});
}

// The list is the popup's focused control, yet the keyboard stays in the
// editor: a click on a row selects it without taking the keys, Enter then
// inserts it, a double click inserts at once; should the popup hold the
// keyboard all the same, Escape there hands it back to the editor.
TEST_F(ZtSynEditTest, TheListTakesThePopupsFocusAndTheKeysStayWithTheEditor) {
  TZtCodeComplForm* form = Edit->CodeCompletionForm();
  TZtListBox* list = form->ListBox();
  Edit->SetCaretXY(BufferCoord(3, 12));
  Type(u"obj.");
  Key(VK_SPACE, {ssCtrl});
  ASSERT_TRUE(ListShows());
  EXPECT_EQ(form->ActiveControl(), list);
  EXPECT_FALSE(form->Active());
  EXPECT_TRUE(Edit->Focused());
  const TPoint second = list->ClientToScreen(TPoint(40, ZtCodeComplRowHeight + ZtCodeComplRowHeight / 2));
  MouseClick(second);
  Pump();
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(ListShows());
  EXPECT_TRUE(Edit->Focused());
  EXPECT_FALSE(form->Active());
  Key(VK_RETURN);
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  obj.Stop");

  // A double click on a row inserts it in place of the word.
  Key(VK_BACK, {ssCtrl});
  Key(VK_SPACE, {ssCtrl});
  ASSERT_TRUE(ListShows());
  const TPoint first = list->ClientToScreen(TPoint(40, ZtCodeComplRowHeight / 2));
  MouseClick(first);
  MouseClick(first);
  Pump();
  EXPECT_FALSE(ListShows());
  EXPECT_EQ(Line(12), "  obj.Run");
  EXPECT_TRUE(Edit->Focused());

  // The popup made to hold the keyboard: the list's keys; Escape hides it
  // and the editor has the keys again.
  Key(VK_BACK, {ssCtrl});
  Key(VK_SPACE, {ssCtrl});
  ASSERT_TRUE(ListShows());
  vcl::SetFocus(list->Handle());
  Pump();
  ASSERT_TRUE(list->Focused());
  Key(VK_DOWN);
  EXPECT_EQ(list->ItemIndex(), 1);
  Key(VK_ESCAPE);
  EXPECT_FALSE(ListShows());
  EXPECT_TRUE(Edit->Focused());
  Type(u"x");
  EXPECT_EQ(Line(12), "  obj.x");
}

TEST_F(ZtSynEditTest, TheParameterHintMarksTheParameterAtTheCaret) {
  // The second round in a new editor, as after the script's window was
  // closed and opened again: the same call on the same line still shows
  // its parameters, which the new editor has to fill in for itself.
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "a new editor" : "the first editor");
    if (again) {
      rtl::FreeObject(Edit);
      MakeEditor();
    }
    Edit->SetCodeCompletion(false);
    Edit->SetCaretXY(BufferCoord(3, 12));
    Type(u"Foo(a, b");
    Key(VK_SPACE, {ssCtrl, ssShift});
    TZtSynCompletionProposal* hint = Edit->ParamProposal();
    ASSERT_TRUE(hint->Active());
    ASSERT_EQ(hint->ItemList()->Count(), 1);
    EXPECT_EQ(rtl::StringToUtf8(hint->ItemList()->Get(0)), "(x:Integer; y:String)");
    EXPECT_EQ(hint->Form()->CurrentIndex(), 1);
    EXPECT_EQ(rtl::StringToUtf8(ZtSynEditLastHintName()), "FOO");
    EXPECT_EQ(ZtSynEditLastHintLine(), 12);
    // Back before the comma the first parameter is current.
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(hint->Form()->CurrentIndex(), 0);
    Key(VK_ESCAPE);
    EXPECT_FALSE(hint->Active());
  }
}

// The hint names the routine whose arguments the caret is in: a bracket or
// a comma in a string or a comment is text, a set, an array or an index
// holds its own commas, and a bracket after an operator is no call of the
// name before it (no hint there).
TEST_F(ZtSynEditTest, TheParameterHintIsForTheCallTheCaretIsIn) {
  const struct {
    const char16_t* typed;
    const char* shown;  // "": no hint
    Integer current;
  } cases[] = {
      {u"obj.Run('see Foo(' + ", "(a:Integer; b:String)", 0},
      {u"obj.Run({ Foo( } 1, ", "(a:Integer; b:String)", 1},
      {u"obj.Run((* Foo(1, *) 1", "(a:Integer; b:String)", 0},
      {u"Foo(1, 'x)' + ", "(x:Integer; y:String)", 1},
      {u"obj.Run(1, (2 + 3) * ", "(a:Integer; b:String)", 1},
      {u"obj.Run('a, b', Foo (1, ", "(x:Integer; y:String)", 1},
      {u"x := Foo + (1, ", "", 0},
      {u"obj.Run(1); // Foo(1, ", "", 0},
      // A set, an array or an index holds its own commas.
      {u"Foo([1, 2], ", "(x:Integer; y:String)", 1},
      {u"Foo(a[1, 2], ", "(x:Integer; y:String)", 1},
      {u"Foo(1, [a, ", "(x:Integer; y:String)", 1},
      {u"obj.Run(['x]', 2], ", "(a:Integer; b:String)", 1},
  };
  Edit->SetCodeCompletion(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.typed));
    Edit->SetText(kZtSynTestScript);
    Edit->SetCaretXY(BufferCoord(3, 12));
    Type(c.typed);
    Key(VK_ESCAPE);
    Key(VK_SPACE, {ssCtrl, ssShift});
    TZtSynCompletionProposal* hint = Edit->ParamProposal();
    if (*c.shown == 0) {
      EXPECT_FALSE(hint->Active()) << (hint->ItemList()->Count() ? rtl::StringToUtf8(hint->ItemList()->Get(0)) : "");
      continue;
    }
    ASSERT_TRUE(hint->Active());
    ASSERT_EQ(hint->ItemList()->Count(), 1);
    EXPECT_EQ(rtl::StringToUtf8(hint->ItemList()->Get(0)), c.shown);
    EXPECT_EQ(hint->Form()->CurrentIndex(), c.current);
    Key(VK_ESCAPE);
  }
}

TEST_F(ZtSynEditTest, IncrementalSearchSelectsFindsNextDropsUnfoundAndEnds) {
  Edit->SetCaretXY(BufferCoord(1, 3));
  Key(u'E', {ssCtrl});
  EXPECT_TRUE(Edit->IncrementalSearching());
  EXPECT_EQ(Edit->SearchPanel()->Height(), 27);
  EXPECT_EQ(Edit->SearchPanel()->Parent(), Form);
  Type(u"beg");
  EXPECT_EQ(rtl::StringToUtf8(Edit->SelText()), "beg");
  EXPECT_EQ(Edit->BlockBegin(), BufferCoord(1, 9));
  Key(VK_F3);
  EXPECT_EQ(Edit->BlockBegin(), BufferCoord(1, 11));
  Type(u"q");  // "begq" is nowhere: the q is dropped
  EXPECT_EQ(rtl::StringToUtf8(Edit->SearchText()), "beg");
  EXPECT_EQ(Edit->BlockBegin(), BufferCoord(1, 11));
  Type(u"IN");  // letter case aside
  EXPECT_EQ(rtl::StringToUtf8(Edit->SelText()), "begin");
  EXPECT_EQ(rtl::StringToUtf8(Edit->Text()), rtl::StringToUtf8(kZtSynTestScript));  // nothing was typed
  Key(VK_ESCAPE);
  EXPECT_FALSE(Edit->IncrementalSearching());
  EXPECT_EQ(Edit->SearchPanel()->Height(), 0);
  EXPECT_EQ(Edit->SearchPanel()->Parent(), nullptr);
  EXPECT_EQ(rtl::StringToUtf8(Edit->Text()), rtl::StringToUtf8(kZtSynTestScript));
  // Ctrl+F3 goes on with the remembered text from the caret.
  Edit->SetCaretXY(BufferCoord(1, 1));
  Key(VK_F3, {ssCtrl});
  EXPECT_TRUE(Edit->IncrementalSearching());
  EXPECT_EQ(Edit->BlockBegin(), BufferCoord(1, 9));
}

// The incremental search finds what a search of the whole text found: a
// match past a long run of other characters, one that straddles any place
// of a long line, letter case aside on letters beyond ASCII, one after a
// character beyond the basic plane, the next one (F3) after a match that
// starts with such a character, and one on a later line only.
TEST_F(ZtSynEditTest, IncrementalSearchFindsWhereverTheMatchLies) {
  Edit->SetCompletionEnabled(false);
  const String run(70000, u'a');
  struct Case {
    std::string what;
    String text;
    const char16_t* typed;
    int nexts;  // F3 after the typed text
    TBufferCoord begin;  // of the selection; (0, 0): not found
  };
  std::vector<Case> cases = {
      {"past a long run", run + u"xyz", u"xYz", 0, BufferCoord(70001, 1)},
      {"beyond ASCII", run + u"\u017Eaba \u017DABA", u"\u017Daba", 1, BufferCoord(70006, 1)},
      {"after a pair", u"\U0001F600q \U0001F600q", u"\U0001F600Q", 1, BufferCoord(5, 1)},
      {"on a later line", u"ab\r\n" + run + u"\r\ncd ab", u"ab", 1, BufferCoord(4, 3)},
      {"nowhere after the caret", run + u"\r\nz", u"q", 0, BufferCoord(0, 0)},
  };
  // The next match at each place around 64 Ki characters after the first.
  for (Integer at = 65530; at <= 65550; ++at)
    cases.push_back({"the next at " + std::to_string(at), u"needle" + String(size_t(at - 6), u'b') + u"needle",
                     u"needle", 1, BufferCoord(at + 1, 1)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Edit->SetText(c.text);
    Edit->SetCaretXY(BufferCoord(1, 1));
    Key(u'E', {ssCtrl});
    Type(c.typed);
    for (int i = 0; i < c.nexts; ++i) Key(VK_F3);
    if (c.begin == BufferCoord(0, 0)) {
      EXPECT_FALSE(Edit->SelAvail());
    } else {
      EXPECT_EQ(Edit->BlockBegin(), c.begin);
      EXPECT_EQ(Edit->BlockEnd(), BufferCoord(c.begin.Char + Integer(std::u16string_view(c.typed).size()), c.begin.Line));
    }
    Key(VK_ESCAPE);
  }
}

// Ctrl+E and the search typed on one line of 5 and of 50 million
// characters and in lines of 19 characters holding as much: each
// character, Backspace and F3 goes on from the match shown and costs the
// same at both sizes, where an upper-cased copy of the whole text a key
// made it cost seconds at 50 MB.
TEST_F(ZtSynEditTest, IncrementalSearchKeysCostTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const char* const kShapes[] = {"one line", "short lines"};
  double perKey[2][2] = {};
  for (int shape = 0; shape < 2; ++shape)
    for (int large = 0; large < 2; ++large) {
      const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
      String text = u"x := f(a) + ";
      text.reserve(length + length / 25);
      while (text.size() < length) text += shape ? u"  y := bb + done;\r\n" : u"bb + done + ";
      text.resize(length);
      Edit->SetText(text);
      text = String();
      Edit->SetCaretXY(BufferCoord(1, 1));
      Key(u'E', {ssCtrl});
      constexpr int kRounds = 5;
      const double start = cpu();
      for (int round = 0; round < kRounds; ++round) {
        Type(u"b");
        Type(u"b");
        Key(VK_BACK);
        Key(VK_F3);
        Type(u" + DO");
        for (int back = 0; back < 6; ++back) Key(VK_BACK);  // the last one empties the search
      }
      perKey[shape][large] = (cpu() - start) / double(kRounds * 14);
      EXPECT_EQ(rtl::StringToUtf8(Edit->SearchText()), "");
      EXPECT_EQ(rtl::StringToUtf8(Edit->SelText()), "b");
      Key(VK_ESCAPE);
      Edit->SetText(u"");
    }
  for (int shape = 0; shape < 2; ++shape) {
    std::printf("a search key, %s: %.5f s at 5 MB, %.5f s at 50 MB\n", kShapes[shape], perKey[shape][0],
                perKey[shape][1]);
    // Ten times the text, the same cost a key within what a busy machine
    // adds; a reading of the text a key is ten times more.
    EXPECT_LT(perKey[shape][1], 3 * perKey[shape][0] + 0.001) << kShapes[shape];
  }
}

// With completion on, a letter and Backspace typed at the end of one line
// of 5 and of 50 million characters, each followed by the completion its
// delay brings (a host that lists the reserved words alone, so that the
// editor's own part shows), cost the same at both sizes: the line is read
// where it stands, where two copies of it a key made a key cost a second
// at 50 MB.
TEST_F(ZtSynEditTest, CompletionKeysAtTheEndOfAHugeLineCostTheSameAtAnySize) {
  ParseText = false;
  Edit->SetISenceDelay(1);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  double perKey[2] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"x := f(a) + ";
    text.reserve(length);
    while (text.size() < length) text += u"bb + ";
    text.resize(length - 2);
    text += u" b";
    Edit->SetText(text);
    text = String();
    Edit->SetCaretXY(BufferCoord(Integer(length) + 1, 1));
    const Integer fillsBefore = Fills;
    const auto key = [&](const std::function<void()>& press) {
      press();
      ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return !Edit->InsightTimerRunning(); }, 10000));
      Application->ProcessMessages();
    };
    key([] { Type(u"e"); });  // once untimed: the line's memory grows once
    key([] { Key(VK_BACK); });
    constexpr int kRounds = 5;
    const double start = cpu();
    for (int round = 0; round < kRounds; ++round) {
      key([] { Type(u"e"); });
      key([] { Key(VK_BACK); });
    }
    perKey[large] = (cpu() - start) / double(kRounds * 2);
    EXPECT_GT(Fills, fillsBefore) << "the completion came";
    EXPECT_EQ(Edit->LineView(1).size(), length);
    Key(VK_ESCAPE);
    Edit->SetText(u"");
  }
  std::printf("a key with completion: %.5f s at 5 MB, %.5f s at 50 MB\n", perKey[0], perKey[1]);
  // Ten times the line, the same cost a key within what a busy machine
  // adds; a copy of the line a key is ten times more.
  EXPECT_LT(perKey[1], 3 * perKey[0] + 0.002);
}

// With completion on, a letter and Backspace typed at the end of one name
// of 5 and of 50 million characters, and at the end of a dotted path a.a.a
// of that length, cost the same at both sizes: the word and its path are
// read back a bounded distance (a name or a path longer than that gets no
// list), where they were read and copied whole, seconds a key at 50 MB.
TEST_F(ZtSynEditTest, CompletionKeysAtTheEndOfAHugeNameOrPathCostTheSameAtAnySize) {
  ParseText = false;
  Edit->SetISenceDelay(1);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  for (const char16_t* part : {u"a", u"a."}) {
    SCOPED_TRACE(rtl::StringToUtf8(part));
    double perKey[2] = {};
    for (int large = 0; large < 2; ++large) {
      const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
      String text;
      text.reserve(length);
      while (text.size() < length) text += part;
      text.resize(length);
      Edit->SetText(text);
      text = String();
      Edit->SetCaretXY(BufferCoord(Integer(length) + 1, 1));
      const auto key = [&](const std::function<void()>& press) {
        press();
        ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return !Edit->InsightTimerRunning(); }, 10000));
        Application->ProcessMessages();
      };
      key([] { Type(u"b"); });  // once untimed: the line's memory grows once
      key([] { Key(VK_BACK); });
      constexpr int kRounds = 3;
      const double start = cpu();
      for (int round = 0; round < kRounds; ++round) {
        key([] { Type(u"b"); });
        key([] { Key(VK_BACK); });
      }
      perKey[large] = (cpu() - start) / double(kRounds * 2);
      EXPECT_FALSE(ListShows());
      EXPECT_EQ(Edit->LineView(1).size(), length);
      Key(VK_ESCAPE);
      Edit->SetText(u"");
    }
    std::printf("a key with completion after %s: %.5f s at 5 MB, %.5f s at 50 MB\n", rtl::StringToUtf8(part).c_str(),
                perKey[0], perKey[1]);
    EXPECT_LT(perKey[1], 3 * perKey[0] + 0.002);
  }
}

// The parameter hint asked for (Ctrl+Shift+Space) at the end of one line of
// 5 and of 50 million characters that opens no call costs the same at both
// sizes: the called routine is looked for back from the caret a bounded
// distance, where it was looked for back to the line's start.
TEST_F(ZtSynEditTest, TheParameterHintOnAHugeLineCostsTheSameAtAnySize) {
  ParseText = false;
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  constexpr int kTries = 3;
  double perKey[2] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"x := f(a) + ";
    text.reserve(length);
    while (text.size() < length) text += u"bb + ";
    text.resize(length);
    Edit->SetText(text);
    text = String();
    Edit->SetCaretXY(BufferCoord(Integer(length) + 1, 1));
    Application->ProcessMessages();
    perKey[large] = 1e9;
    for (int t = 0; t < kTries; ++t) {
      const double start = cpu();
      Key(VK_SPACE, {ssCtrl, ssShift});
      Application->ProcessMessages();
      perKey[large] = std::min(perKey[large], cpu() - start);
      EXPECT_FALSE(Edit->ParamProposal()->Active()) << "no call is open";
      Key(VK_ESCAPE);
    }
    EXPECT_EQ(Edit->LineView(1).size(), length);
    Edit->SetText(u"");
  }
  std::printf("the parameter hint: %.5f s at 5 MB, %.5f s at 50 MB\n", perKey[0], perKey[1]);
  // Ten times the line, the same cost within what a busy machine adds; a
  // reading of the line is ten times more.
  EXPECT_LT(perKey[1], 3 * perKey[0] + 0.002);
}

// The partner of the bracket at the caret is searched once for each key,
// the repaint after it included; a repaint alone searches nothing.
TEST_F(ZtSynEditTest, TheBracketPartnerIsSearchedOncePerKey) {
  Edit->SetText(u"x := f(a + (b * c));");
  Edit->SetCaretXY(BufferCoord(7, 1));  // before "(a"
  Application->ProcessMessages();
  const struct {
    const char* Step;
    std::function<void()> Do;
    Int64 Searches;
  } steps[] = {
      {"Right to after the first (", [&] { Key(VK_RIGHT); }, 1},
      {"a bracket typed", [&] { Type(u"["); }, 1},
      {"Backspace", [&] { Key(VK_BACK); }, 1},
      {"End, after the ;", [&] { Key(VK_END); }, 0},
      {"Left, after the last )", [&] { Key(VK_LEFT); }, 1},
      {"a repaint", [&] { Form->Repaint(); }, 0},
  };
  for (const auto& step : steps) {
    const Int64 before = Edit->BracketSearches();
    step.Do();
    Form->Repaint();
    Application->ProcessMessages();
    EXPECT_EQ(Edit->BracketSearches() - before, step.Searches) << step.Step;
  }
  // The pair is still marked after those repaints.
  EXPECT_GT(PixelsOf(Edit->BracketBG()), 0);
}

// A script of one line of 5 and of 50 million characters (words and
// signs), the caret beside a bracket pair near its start: moving the caret
// off the pair and back, each move with its repaint and the pair marked,
// costs the same processor time at both sizes - the characters at the caret
// are read where they stand and the partner is looked for from the
// highlighter's nearest kept point, where a copy and a reading of the whole
// line for each move made a key cost seconds at 50 MB. A character typed
// and taken back costs what moving the line's tail in memory costs.
TEST_F(ZtSynEditTest, KeysBesideABracketOnAHugeLineCostTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  double perMove[2] = {}, perType[2] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"x := f(a) + ";
    text.reserve(length);
    while (text.size() < length) text += u"bb + ";
    text.resize(length);
    Edit->SetText(text);
    text = String();
    Edit->SetCaretXY(BufferCoord(10, 1));  // after "f(a)"
    Form->Repaint();
    Application->ProcessMessages();
    ASSERT_GT(PixelsOf(Edit->BracketBG()), 0) << length;
    const auto timed = [&](const std::vector<std::function<void()>>& keys) {
      constexpr int kRounds = 5;
      const double start = cpu();
      for (int round = 0; round < kRounds; ++round)
        for (const std::function<void()>& key : keys) {
          key();
          Form->Repaint();
          Application->ProcessMessages();
        }
      return (cpu() - start) / double(kRounds * keys.size());
    };
    perMove[large] = timed({[&] { Key(VK_RIGHT); }, [&] { Key(VK_LEFT); }, [&] { Key(VK_LEFT); },
                            [&] { Key(VK_RIGHT); }});
    perType[large] = timed({[&] { Type(u"q"); }, [&] { Key(VK_BACK); }});
    EXPECT_EQ(Edit->CaretXY(), BufferCoord(10, 1));
    EXPECT_EQ(Line(1).substr(0, 17), "x := f(a) + bb + ");
    EXPECT_GT(PixelsOf(Edit->BracketBG()), 0) << length;
  }
  // Ten times the line: the same cost a move, within what a busy machine
  // adds; a reading of the line a move is ten times more.
  EXPECT_LT(perMove[1], 3 * perMove[0] + 0.01) << "a move: " << perMove[0] << " s at 5 MB, " << perMove[1]
                                               << " s at 50 MB";
  std::printf("a move: %.4f s at 5 MB, %.4f s at 50 MB; a typed key: %.4f s, %.4f s\n", perMove[0], perMove[1],
              perType[0], perType[1]);
  // A typed key moves the line's tail once. The sanitizers' build runs
  // several times slower than the one a person runs; the bound is for the
  // latter.
  EXPECT_LT(perType[1], kSanitized ? 4.0 : 0.5) << "a typed key at 50 MB: " << perType[1] << " s";
}

// Editing one line of 5 and of 50 million characters (words and signs)
// under the script and the SQL highlighter: a typed key, Backspace and
// Delete, each with its repaint, near the line's start, in its middle and
// before its last character, each taken back by the keys that undo it
// (Backspace after a typed key, the character typed again after a
// deletion). Before the last character ten times the line costs the same
// a key; elsewhere a key costs what moving the line's tail in memory costs
// (measured beside it on a string of that size) and nothing more: the
// characters are changed where they stand and the highlighter's points and
// the tabs before the edit are kept, where a rescan of the line for its
// tabs and a copy of its tail made a key cost ten times more at 50 MB.
// The line reads as it was.
TEST_F(ZtSynEditTest, EditingAHugeLineCostsTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  auto* sql = new TSynSQLSyn(Form);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  struct Keys {
    const char* name;
    std::function<void(rtl::Char before, rtl::Char at)> keys;
    int count;
  };
  const Keys kinds[] = {
      {"a typed key", [](rtl::Char, rtl::Char) { Type(u"q"), Key(VK_BACK); }, 2},
      {"Backspace", [](rtl::Char before, rtl::Char) { Key(VK_BACK), Type(String(1, before)); }, 2},
      {"Delete", [](rtl::Char, rtl::Char at) { Key(VK_DELETE), Type(String(1, at)), Key(VK_LEFT); }, 3},
  };
  constexpr int kKinds = 3, kRounds = 4;
  const char* const kPlaces[] = {"near the start", "in the middle", "before the last character"};
  TSynCustomHighlighter* const highlighters[] = {Highlighter, sql};
  // [highlighter][place][kind][size]: processor seconds a key.
  double perKey[2][3][kKinds][2] = {};
  // [place]: a character put into the 50 MB line and taken out again, by
  // the string alone.
  double tailMove[3] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"x := f(a) + ";
    text.reserve(length);
    while (text.size() < length) text += u"bb + ";
    text.resize(length);
    const Integer places[] = {14, Integer(length / 2), Integer(length)};
    if (large) {
      String moved = text;
      moved.reserve(length + 16);
      for (int p = 0; p < 3; ++p) {
        const double start = cpu();
        for (int round = 0; round < kRounds; ++round) {
          moved.insert(size_t(places[p] - 1), 1, u'q');
          moved.erase(size_t(places[p] - 1), 1);
        }
        tailMove[p] = (cpu() - start) / kRounds;
      }
    }
    for (int h = 0; h < 2; ++h) {
      Edit->SetHighlighter(highlighters[h]);
      Edit->SetText(text);
      for (int p = 0; p < 3; ++p) {
        Edit->SetCaretXY(BufferCoord(places[p], 1));
        Form->Repaint();
        Application->ProcessMessages();
        const rtl::Char before = text[size_t(places[p] - 2)], at = text[size_t(places[p] - 1)];
        for (int k = 0; k < kKinds; ++k) {
          // Once untimed: the line's memory grows once, as for any text.
          kinds[k].keys(before, at);
          const double start = cpu();
          for (int round = 0; round < kRounds; ++round) {
            kinds[k].keys(before, at);
            Form->Repaint();
            Application->ProcessMessages();
          }
          perKey[h][p][k][large] = (cpu() - start) / double(kRounds * kinds[k].count);
          ASSERT_EQ(Edit->CaretXY(), BufferCoord(places[p], 1)) << kinds[k].name << " " << kPlaces[p];
        }
      }
      ASSERT_EQ(Edit->Lines()->Count(), 1);
      EXPECT_TRUE(Edit->LineView(1) == text) << "the line after the keys under highlighter " << h;
    }
  }
  for (int p = 0; p < 3; ++p)
    std::printf("moving the tail of 50 MB %s: %.4f s\n", kPlaces[p], tailMove[p]);
  for (int h = 0; h < 2; ++h)
    for (int p = 0; p < 3; ++p)
      for (int k = 0; k < kKinds; ++k) {
        const double small = perKey[h][p][k][0], big = perKey[h][p][k][1];
        std::printf("%s, %s %s: %.4f s at 5 MB, %.4f s at 50 MB\n", h ? "SQL" : "script", kinds[k].name,
                    kPlaces[p], small, big);
        // Ten times the line, the same cost a key within what a busy
        // machine adds, besides the move of the tail; a reading or a copy
        // of the line a key is ten times more.
        EXPECT_LT(big, 3 * small + tailMove[p] + 0.001)
            << (h ? "SQL" : "script") << ", " << kinds[k].name << " " << kPlaces[p];
        EXPECT_LT(big, kSanitized ? 0.5 : 0.05) << (h ? "SQL" : "script") << ", " << kinds[k].name << " "
                                                 << kPlaces[p];
      }
}

// A key typed near the start of one line of 5 and of 50 million characters
// with lines below it, each with its repaint, costs the same at both sizes
// beside the move of the line's tail: the range at the line's end is found
// where the highlighter meets again what it found there before the edit,
// where the whole rest of the line was read again at each key to colour
// the next line. A key that opens a comment does change the lines below,
// and taking it back brings them back.
TEST_F(ZtSynEditTest, KeysOnAHugeLineWithLinesBelowCostTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const auto belowIsComment = [&] {
    String token;
    TSynHighlighterAttributes* attri = nullptr;
    EXPECT_TRUE(Edit->GetHighlighterAttriAtRowCol(BufferCoord(3, 2), token, attri));
    return attri == Highlighter->CommentAttribute();
  };
  constexpr int kRounds = 5;
  double perKey[2] = {}, tailMove = 0;
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"x := f(a) + ";
    text.reserve(length + 1000);
    while (text.size() < length) text += u"bb + ";
    text.resize(length);
    if (large) {
      String moved = text;
      moved.reserve(length + 16);
      const double start = cpu();
      for (int round = 0; round < kRounds; ++round) {
        moved.insert(13, 1, u'q');
        moved.erase(13, 1);
      }
      tailMove = (cpu() - start) / kRounds;
    }
    for (int i = 0; i < 30; ++i) text += u"\r\n  y := " + rtl::IntToStr(i) + u"; // line";
    Edit->SetText(text);
    Edit->SetCaretXY(BufferCoord(14, 1));
    Form->Repaint();
    Application->ProcessMessages();
    ASSERT_FALSE(belowIsComment());
    const auto keys = [&] {
      Type(u"q");
      Form->Repaint();
      Application->ProcessMessages();
      Key(VK_BACK);
      Form->Repaint();
      Application->ProcessMessages();
      Type(u" ");
      Form->Repaint();
      Application->ProcessMessages();
      Key(VK_BACK);
      Form->Repaint();
      Application->ProcessMessages();
    };
    keys();  // once untimed: the line's memory grows once
    const double start = cpu();
    for (int round = 0; round < kRounds; ++round) keys();
    perKey[large] = (cpu() - start) / double(kRounds * 4);
    EXPECT_FALSE(belowIsComment());
    Type(u"{");
    EXPECT_TRUE(belowIsComment()) << "a comment opened on the long line goes on below it";
    Key(VK_BACK);
    EXPECT_FALSE(belowIsComment());
    EXPECT_TRUE(Edit->LineView(1) == std::u16string_view(text).substr(0, length));
    Edit->SetText(u"");
  }
  std::printf("a key on a long line with lines below: %.5f s at 5 MB, %.5f s at 50 MB (tail move %.5f s)\n",
              perKey[0], perKey[1], tailMove);
  // Ten times the line, the same cost a key within what a busy machine
  // adds, besides the move of the tail; a reading of the line a key is ten
  // times more.
  EXPECT_LT(perKey[1], 3 * perKey[0] + tailMove + 0.001);
}

// Keys on a short line above a line of 5 and of 50 million characters
// with lines below it on the screen: letters, Backspace, and Enter with the
// Backspace that joins again, each with its repaint. A key that leaves how
// the long line starts as it was reads none of it (its kept points move
// with it), so ten times the line costs a key the same; a comment opened
// above it goes on over it and below it, and closed again ends.
TEST_F(ZtSynEditTest, KeysAboveAHugeLineWithLinesBelowCostTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const auto isComment = [&](Integer line) {
    String token;
    TSynHighlighterAttributes* attri = nullptr;
    EXPECT_TRUE(Edit->GetHighlighterAttriAtRowCol(BufferCoord(3, line), token, attri));
    return attri == Highlighter->CommentAttribute();
  };
  constexpr int kRounds = 5;
  double perKey[2] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"first\r\nx := f(a) + ";
    text.reserve(length + 1000);
    while (text.size() < length) text += u"bb + ";
    text.resize(length);
    for (int i = 0; i < 30; ++i) text += u"\r\n  y := " + rtl::IntToStr(i) + u"; // line";
    Edit->SetText(text);
    Edit->SetCaretXY(BufferCoord(6, 1));
    Form->Repaint();
    Application->ProcessMessages();
    ASSERT_FALSE(isComment(3));
    const auto key = [&](auto press) {
      press();
      Form->Repaint();
      Application->ProcessMessages();
    };
    const auto keys = [&] {
      key([&] { Type(u"a"); });
      key([&] { Type(u"b"); });
      key([&] { Key(VK_BACK); });
      key([&] { Key(VK_BACK); });
      key([&] { Key(VK_RETURN); });
      key([&] { Key(VK_BACK); });
    };
    keys();  // once untimed
    const double start = cpu();
    for (int round = 0; round < kRounds; ++round) keys();
    perKey[large] = (cpu() - start) / double(kRounds * 6);
    EXPECT_EQ(Line(1), "first");
    EXPECT_FALSE(isComment(3));
    Type(u"{");
    EXPECT_TRUE(isComment(2)) << "a comment opened above the long line goes on over it";
    EXPECT_TRUE(isComment(3)) << "and below it";
    Key(VK_BACK);
    EXPECT_FALSE(isComment(2));
    EXPECT_FALSE(isComment(3));
    Edit->SetText(u"");
  }
  std::printf("a key above a long line with lines below: %.5f s at 5 MB, %.5f s at 50 MB\n", perKey[0], perKey[1]);
  // A reading of the long line a key is ten times more at ten times the line.
  EXPECT_LT(perKey[1], 3 * perKey[0] + 0.001);
}

// Enter typed into one line of 5 and of 50 million characters, near its
// start, in its middle and before its last character, each with its
// repaint, and Backspace joining the two lines again. A line is kept in one
// piece, so a split copies one half out and a join copies one half in: ten
// times the line costs a key the same beside the same cut and join made on
// a string of that size alone with its shorter half copied (at 50 MB that
// half lands in memory the system hands out afresh), where a reading or a
// copy of the whole line is ten times more. The line reads as it was.
TEST_F(ZtSynEditTest, SplittingAHugeLineCostsTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  constexpr int kTries = 3;
  const char* const kPlaces[] = {"near the start", "in the middle", "before the last character"};
  // [key][place][size]: least processor seconds of Enter (0) and Backspace (1).
  double perKey[2][3][2] = {};
  // [key][place]: the 50 MB string alone cut in two and joined again.
  double byString[2][3] = {};
  for (int large = 0; large < 2; ++large) {
    const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
    String text = u"x := f(a) + ";
    text.reserve(length);
    while (text.size() < length) text += u"bb + ";
    text.resize(length);
    const Integer places[] = {14, Integer(length / 2), Integer(length)};
    // The string alone, cut and joined at a place, between the keys so
    // that both meet the same load.
    String line = text;
    const auto alone = [&](int p) {
      const size_t at = size_t(places[p] - 1);
      const bool headShorter = at < length - at;
      const double start = cpu();
      String half = headShorter ? line.substr(0, at) : line.substr(at);
      line.erase(headShorter ? 0 : at, headShorter ? at : String::npos);
      const double cut = cpu();
      if (headShorter) line.insert(0, half);
      else line.append(half);
      String().swap(half);  // the joined line's half is given back
      const double joined = cpu();
      byString[0][p] = std::min(byString[0][p], cut - start);
      byString[1][p] = std::min(byString[1][p], joined - cut);
    };
    Edit->SetText(text);
    for (int p = 0; p < 3; ++p) {
      Edit->SetCaretXY(BufferCoord(places[p], 1));
      Form->Repaint();
      Application->ProcessMessages();
      perKey[0][p][large] = perKey[1][p][large] = byString[0][p] = byString[1][p] = 1e9;
      for (int t = 0; t < kTries; ++t) {
        const double start = cpu();
        Key(VK_RETURN);
        Form->Repaint();
        Application->ProcessMessages();
        const double split = cpu();
        ASSERT_EQ(Edit->Lines()->Count(), 2) << kPlaces[p];
        ASSERT_EQ(Edit->CaretXY(), BufferCoord(1, 2)) << kPlaces[p];
        ASSERT_EQ(Edit->LineView(1).size(), size_t(places[p] - 1)) << kPlaces[p];
        Key(VK_BACK);
        Form->Repaint();
        Application->ProcessMessages();
        const double end = cpu();
        perKey[0][p][large] = std::min(perKey[0][p][large], split - start);
        perKey[1][p][large] = std::min(perKey[1][p][large], end - split);
        ASSERT_EQ(Edit->CaretXY(), BufferCoord(places[p], 1)) << kPlaces[p];
        if (large) alone(p);
      }
    }
    ASSERT_TRUE(line == text);
    ASSERT_EQ(Edit->Lines()->Count(), 1);
    EXPECT_TRUE(Edit->LineView(1) == text) << "the line after the keys";
    Edit->SetText(u"");
  }
  const char* const kKeys[] = {"Enter", "Backspace"};
  for (int k = 0; k < 2; ++k)
    for (int p = 0; p < 3; ++p) {
      const double small = perKey[k][p][0], big = perKey[k][p][1];
      std::printf("%s %s: %.4f s at 5 MB, %.4f s at 50 MB (the string alone %.4f s)\n", kKeys[k], kPlaces[p],
                  small, big, byString[k][p]);
      // Ten times the line, the same cost a key within what a busy machine
      // adds, besides what the string alone costs (memory handed out afresh
      // costs more or less with the load); a reading or copy of the whole
      // line is more.
      EXPECT_LT(big, 3 * small + 1.5 * byString[k][p] + 0.001) << kKeys[k] << " " << kPlaces[p];
    }
}

// The editor's published properties go into a component stream when they
// differ from their defaults and come back from it.
TEST_F(ZtSynEditTest, PublishedPropertiesTravelThroughAComponentStream) {
  for (const char16_t* name : {u"Lines", u"Gutter", u"Highlighter", u"Options", u"WordWrap", u"TabWidth",
                               u"DataField", u"CompletionEnabled", u"FastSearch", u"CodeCompletion",
                               u"ParamCompletion", u"ISenceDelay", u"OnFilliSense", u"OnLoadData", u"Align",
                               u"Keystrokes"})
    EXPECT_TRUE(rtl::IsPublishedProp(Edit, name)) << rtl::StringToUtf8(name);
  auto* plain = new TZtSynEdit(Form);
  plain->SetName(u"Plain");
  const std::string plainText = rtl::StringToUtf8(ComponentToText(plain));
  for (const char* name :
       {"WordWrap", "TabWidth", "Options", "ISenceDelay", "FastSearch", "Gutter.", "Lines", "Keystrokes"})
    EXPECT_EQ(plainText.find(name), std::string::npos) << name << " in\n" << plainText;

  // A form holding the editor goes into a stream and comes back.
  struct Free {
    void operator()(TComponent* c) const { rtl::FreeObject(c); }
  };
  const std::unique_ptr<TComponent, Free> holder(rtl::NewObject<TForm>(nullptr));
  auto* root = static_cast<TForm*>(holder.get());
  root->SetName(u"Formular");
  auto* source = new TZtSynEdit(root);
  source->SetName(u"Skript");
  source->SetParent(root);
  source->SetText(u"begin\r\n  x := 1;\r\nend;");
  source->SetWordWrap(true);
  source->SetTabWidth(4);
  source->SetInsertMode(false);
  source->SetOptions({eoScrollPastEol, eoGroupUndo});
  source->Gutter()->SetShowLineNumbers(true);
  source->Gutter()->SetColor(0x123456);
  source->SetDataField(u"POZNAMKA");
  source->SetCompletionEnabled(true);
  source->SetFastSearch(false);
  source->SetCodeCompletion(true);
  source->SetParamCompletion(true);
  source->SetISenceDelay(250);
  source->Keystrokes()->Add(u'D', {ssCtrl, ssShift}, ecDeleteLine);
  source->Keystrokes()->Add(VK_F5, {}, TSynEditorCommand(ecUserFirst + 2));
  source->Keystrokes()->Add(u'Z', {ssCtrl}, ecNone);
  const String text = ComponentToText(root);
  const std::string utf8 = rtl::StringToUtf8(text);
  rtl::TMemoryStream input, binary;
  input.WriteBuffer(utf8.data(), Integer(utf8.size()));
  input.SetPosition(0);
  ComponentTextToStream(&input, &binary);
  binary.SetPosition(0);
  const std::unique_ptr<TComponent, Free> read(rtl::NewObject<TForm>(nullptr));
  ReadComponentIntoRoot(&binary, read.get());
  auto* copy = dynamic_cast<TZtSynEdit*>(read->FindComponent(u"Skript"));
  ASSERT_NE(copy, nullptr) << rtl::StringToUtf8(text);
  EXPECT_EQ(copy->Text(), source->Text());
  EXPECT_TRUE(copy->WordWrap());
  EXPECT_EQ(copy->TabWidth(), 4);
  EXPECT_FALSE(copy->InsertMode());
  EXPECT_EQ(copy->Options(), (TSynEditorOptions{eoScrollPastEol, eoGroupUndo}));
  EXPECT_TRUE(copy->Gutter()->ShowLineNumbers());
  EXPECT_EQ(copy->Gutter()->Color(), TColor(0x123456));
  ASSERT_NE(copy->DataLink(), nullptr);
  EXPECT_EQ(copy->DataLink()->FieldName(), u"POZNAMKA");
  EXPECT_TRUE(copy->CompletionEnabled());
  EXPECT_FALSE(copy->FastSearch());
  EXPECT_TRUE(copy->CodeCompletion());
  EXPECT_TRUE(copy->ParamCompletion());
  EXPECT_EQ(copy->ISenceDelay(), 250);
  // The key table, key by key in its order, with a key taken away.
  TSynEditKeyStrokes* keys = copy->Keystrokes();
  ASSERT_EQ(keys->Count(), 3) << utf8;
  EXPECT_EQ(keys->FindKeycode(u'D', {ssCtrl, ssShift}), 0);
  EXPECT_EQ(keys->Items(0)->Command(), ecDeleteLine);
  EXPECT_EQ(keys->FindKeycode(VK_F5, {}), 1);
  EXPECT_EQ(keys->Items(1)->Command(), ecUserFirst + 2);
  EXPECT_EQ(keys->FindKeycode(u'Z', {ssCtrl}), 2);
  EXPECT_EQ(keys->Items(2)->Command(), ecNone);
  EXPECT_EQ(copy->KeyToCommand(u'Z', {ssCtrl}), ecNone);
}

TEST_F(ZtSynEditTest, BracketsAreMarkedInCodeButNotInStrings) {
  Edit->SetText(u"x := '(' + f(a);");
  Edit->SetCaretXY(BufferCoord(8, 1));  // after the "(" in the string
  EXPECT_EQ(PixelsOf(Edit->BracketBG()), 0);
  Edit->SetCaretXY(BufferCoord(14, 1));  // after the code "("
  EXPECT_GT(PixelsOf(Edit->BracketBG()), 0);
  const Integer both = PixelsOf(Edit->BracketBG());
  // Without its partner only the one bracket is marked.
  Edit->SetText(u"x := '(' + f(a;");
  Edit->SetCaretXY(BufferCoord(14, 1));
  const Integer one = PixelsOf(Edit->BracketBG());
  EXPECT_GT(one, 0);
  EXPECT_LT(one, both);
  Edit->SetBracketHighlight(false);
  EXPECT_EQ(PixelsOf(Edit->BracketBG()), 0);
}

}  // namespace

// A bracket without a partner beside the caret on one line of 5 and of 50
// million characters (an unclosed "(" at the start, an unopened ")" at the
// end), under the script and the SQL highlighter: a typed key and
// Backspace beside it, each with its repaint, cost the same at both sizes
// besides moving the line's tail in memory. The partner is looked for
// within a bound of characters, where a search to the line's end (or its
// start) for each key made a key cost half a second at 50 MB.
TEST_F(ZtSynEditTest, KeysBesideAnUnpairedBracketOnAHugeLineCostTheSameAtAnySize) {
  Edit->SetCompletionEnabled(false);
  auto* sql = new TSynSQLSyn(Form);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const struct {
    const char* Name;
    bool AtStart;  // "(" before the text, else ")" after it
  } cases[] = {{"an unclosed ( at the start", true}, {"an unopened ) at the end", false}};
  TSynCustomHighlighter* const highlighters[] = {Highlighter, sql};
  constexpr int kRounds = 4;
  for (const auto& c : cases)
    for (int h = 0; h < 2; ++h) {
      double perKey[2] = {}, tailMove = 0;
      for (int large = 0; large < 2; ++large) {
        const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
        String text = c.AtStart ? u"(" : u"";
        text.reserve(length + 16);
        while (text.size() < length) text += u"bb + ";
        text.resize(length);
        if (!c.AtStart) text += u")";
        // The caret after the "(", or before the ")".
        const Integer at = c.AtStart ? 2 : Integer(length);
        if (large) {
          const double start = cpu();
          for (int round = 0; round < kRounds; ++round) {
            text.insert(size_t(at - 1), 1, u'q');
            text.erase(size_t(at - 1), 1);
          }
          tailMove = (cpu() - start) / kRounds;
        }
        Edit->SetHighlighter(highlighters[h]);
        Edit->SetText(text);
        Edit->SetCaretXY(BufferCoord(at, 1));
        Form->Repaint();
        Application->ProcessMessages();
        // Once untimed: the line's memory grows once, as for any text.
        Type(u"q"), Key(VK_BACK);
        const double start = cpu();
        for (int round = 0; round < kRounds; ++round) {
          Type(u"q");
          Form->Repaint();
          Application->ProcessMessages();
          Key(VK_BACK);
          Form->Repaint();
          Application->ProcessMessages();
        }
        perKey[large] = (cpu() - start) / (2 * kRounds);
        ASSERT_EQ(Edit->CaretXY(), BufferCoord(at, 1)) << c.Name;
        EXPECT_TRUE(Edit->LineView(1) == text) << c.Name;
      }
      const char* const name = h ? "SQL" : "script";
      std::printf("%s, %s: %.4f s a key at 5 MB, %.4f s at 50 MB (the tail's move %.4f s)\n", name, c.Name,
                  perKey[0], perKey[1], tailMove);
      // Ten times the line, the same cost a key within what a busy machine
      // adds, besides the move of the tail; a search to the line's end or
      // start is ten times more.
      EXPECT_LT(perKey[1], 3 * perKey[0] + tailMove + 0.001) << name << ", " << c.Name;
      EXPECT_LT(perKey[1], kSanitized ? 0.5 : 0.05) << name << ", " << c.Name;
    }
}

// Enter at the end of one line of 50 million characters: End shows the
// line's end (the view went no farther than its 8,388,607th column, so
// the caret and the text typed there were out of sight), and the first
// Enter there costs what the later ones cost, with its repaint: the
// highlighter reads the line once to show its end, where the first Enter
// read it again for the new line's start.
// A short line joined onto the start of a line of 5 and of 50 MB as it was
// read (Enter at its start, a few letters typed on the new line, Delete at
// their end) costs the same at both sizes besides the move of the long
// line's characters: the line had no room to grow and was copied into new
// memory, 0.5 s at 50 MB. So does Backspace at the start of a long line
// that a paste of "p", a line break and the long text made out of "abc",
// and "p" typed at the start of the long text pasted alone into "abc".
TEST_F(ZtSynEditTest, JoiningAShortLineOntoAHugeOneCostsTheSameTheFirstTime) {
  const char* const kRoads[] = {"a long line read", "a long line pasted", "a long text pasted into a line"};
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(kRoads[road]);
    const bool pasted = road > 0;
    const auto cpu = [] {
      timespec t{};
      ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double join[2] = {}, tailMove = 0;
    for (int large = 0; large < 2; ++large) {
      const size_t length = size_t(large ? 50 : 5) * 1000 * 1000;
      String text = u"x := f(a) + ";
      text.reserve(length + 16);
      while (text.size() < length) text += u"bb + ";
      text.resize(length);
      if (large) {
        const double start = cpu();
        text.insert(0, u"abcdef");
        text.erase(0, 6);
        tailMove = (cpu() - start) / 2;
      }
      double start = 0;
      if (pasted) {
        Edit->SetText(u"abc");
        Edit->SetCaretXY(BufferCoord(1, 1));
        {
          // The pasted text is let go before the clock starts: its release
          // is the test's, not the key's.
          const String clip = road == 1 ? u"p\r\n" + text : text;
          Edit->SetSelText(clip);
        }
        Edit->SetCaretXY(BufferCoord(1, road == 1 ? 2 : 1));
        Form->Repaint();
        Application->ProcessMessages();
        start = cpu();
        if (road == 1)
          Key(VK_BACK);
        else
          Type(u"p");
      } else {
        Edit->SetText(text);
        Edit->SetCaretXY(BufferCoord(1, 1));
        Form->Repaint();
        Application->ProcessMessages();
        Key(VK_RETURN);
        Key(VK_UP);
        Type(u"abcdef");
        Form->Repaint();
        Application->ProcessMessages();
        start = cpu();
        Key(VK_DELETE);
      }
      Form->Repaint();
      Application->ProcessMessages();
      join[large] = cpu() - start;
      ASSERT_EQ(Edit->Lines()->Count(), 1);
      EXPECT_TRUE(Edit->LineView(1) == (pasted ? u"p" + text + u"abc" : u"abcdef" + text));
      Edit->SetText(u"");
    }
    std::printf("a join onto a long line: %.5f s at 5 MB, %.5f s at 50 MB (tail move %.5f s)\n", join[0], join[1],
                tailMove);
    // The pasted line's one move measured two to four reference moves in the
    // same process (no page faults); copying it into new memory costs many
    // more.
    EXPECT_LT(join[1], 3 * join[0] + (pasted ? 6 : 3) * tailMove + 0.002);
  }
}

TEST_F(ZtSynEditTest, EnterAtTheEndOfAHugeLineCostsTheSameTheFirstTime) {
  Edit->SetCompletionEnabled(false);
  const auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const size_t length = size_t(50) * 1000 * 1000;
  String text = u"x := f(a) + ";
  text.reserve(length);
  while (text.size() < length) text += u"bb + ";
  text.resize(length);
  Edit->SetText(text);
  Key(VK_END);
  Form->Repaint();
  Application->ProcessMessages();
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(Integer(length) + 1, 1));
  EXPECT_GT(Edit->LeftChar(), Integer(length) - Edit->CharsInWindow());
  const auto enter = [&] {
    const double start = cpu();
    Key(VK_RETURN);
    Form->Repaint();
    Application->ProcessMessages();
    return cpu() - start;
  };
  const double first = enter();
  constexpr int kRounds = 4;
  double later = 0;
  for (int round = 0; round < kRounds; ++round) {
    Key(VK_BACK);
    later += enter() / kRounds;
  }
  std::printf("Enter at the end of 50 MB: %.6f s the first time, %.6f s later\n", first, later);
  EXPECT_LT(first, 3 * later + 0.001);
  ASSERT_EQ(Edit->Lines()->Count(), 2);
  EXPECT_EQ(Edit->CaretXY(), BufferCoord(1, 2));
  EXPECT_TRUE(Edit->LineView(1) == text);
}
