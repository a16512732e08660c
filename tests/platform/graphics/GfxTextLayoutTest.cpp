// DrawText under the fixed test font: rectangles, line breaks, prefixes,
// ellipses, alignment and reading order, checked exactly.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/graphics/GfxTextLayout.h"
#include "platform/rtl/RtlUnicode.h"

#include "GfxTestSupport.h"

namespace {

using namespace vcl;

// Test font at 11 pixels: height 14 (ascent 11), "Hello" 26, "world" 31,
// "Hello world" 60, "..." 9, tab stops every 48.
struct GfxTextLayout : ::testing::Test {
  TTestFontScope TestFont;
  TMeasureDevice Device;
  TDeviceContext DC{&Device};
};

TEST_F(GfxTextLayout, CalcRectPerFlag) {
  struct TCase {
    const char16_t* Text;
    Integer Width;
    Cardinal Flags;
    TRect Expected;
  };
  const TCase cases[] = {
      {u"Hello world", 100, DT_SINGLELINE, {0, 0, 60, 14}},
      {u"Hello\r\nworld", 100, 0, {0, 0, 31, 28}},
      {u"Hello\rworld\nagain", 100, 0, {0, 0, 31, 42}},
      {u"Hello\r\nworld", 100, DT_SINGLELINE, {0, 0, 57, 14}},  // line breaks are not breaks, and show nothing
      {u"Hello world", 40, DT_WORDBREAK, {0, 0, 31, 28}},
      {u"Hello world", 60, DT_WORDBREAK, {0, 0, 60, 14}},       // exactly fits
      {u"Hello world", 59, DT_WORDBREAK, {0, 0, 31, 28}},
      {u"The quick brown fox", 50, DT_WORDBREAK, {0, 0, 50, 42}},
      {u"Unbreakable", 20, DT_WORDBREAK, {0, 0, 65, 14}},      // a long word stays whole
      {u"Hello world", 40, DT_WORDBREAK | DT_SINGLELINE, {0, 0, 60, 14}},
      {u"a\tb", 100, DT_EXPANDTABS, {0, 0, 54, 14}},
      {u"a\tb", 100, 0, {0, 0, 12, 14}},
      {u"abcdefgh\tb", 100, DT_EXPANDTABS, {0, 0, 102, 14}},   // the stop after 48 is 96
      {u"Hello world", 40, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 38, 14}},  // "Hello ..."
      {u"Hello", 40, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 26, 14}},        // fits: unchanged
      {u"c:\\dir\\file.txt", 60, DT_SINGLELINE | DT_PATH_ELLIPSIS, {0, 0, 55, 14}},  // "...\file.txt"
      {u"c:\\dir\\file.txt", 70, DT_SINGLELINE | DT_PATH_ELLIPSIS, {0, 0, 64, 14}},  // "c:...\file.txt"
      {u"&File", 100, DT_SINGLELINE, {0, 0, 20, 14}},
      {u"&File", 100, DT_SINGLELINE | DT_NOPREFIX, {0, 0, 27, 14}},
      {u"a&&b", 100, DT_SINGLELINE, {0, 0, 19, 14}},
      {u"ab&", 100, DT_SINGLELINE, {0, 0, 12, 14}},             // a lone "&" at the end shows nothing
      {u"", 100, DT_SINGLELINE, {0, 0, 0, 14}},
      {u"", 100, 0, {0, 0, 0, 0}},
      {u"Hello", 100, DT_SINGLELINE | DT_EXTERNALLEADING, {0, 0, 26, 14}},
  };
  for (const TCase& c : cases) {
    TRect r(0, 0, c.Width, 100);
    const Integer height = DrawText(&DC, c.Text, r, c.Flags | DT_CALCRECT);
    EXPECT_EQ(r, c.Expected) << rtl::StringToUtf8(c.Text) << " flags " << std::hex << c.Flags;
    EXPECT_EQ(height, c.Expected.Height()) << rtl::StringToUtf8(c.Text);
  }
  // The rectangle keeps its place.
  TRect r(5, 7, 100, 8);
  DrawText(&DC, u"Hello", r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r, TRect(5, 7, 31, 21));
}

TEST_F(GfxTextLayout, LinesOfWordBreaking) {
  struct TCase {
    const char16_t* Text;
    Integer Width;
    Cardinal Flags;
    std::vector<String> Lines;
  };
  const TCase cases[] = {
      {u"The quick brown fox", 50, DT_WORDBREAK, {u"The quick", u"brown", u"fox"}},
      {u"The  quick", 20, DT_WORDBREAK, {u"The", u"quick"}},  // the blanks at a break are dropped
      {u"  indented text", 1000, DT_WORDBREAK, {u"  indented text"}},
      {u"one\r\n\r\ntwo", 1000, DT_WORDBREAK, {u"one", u"", u"two"}},
      {u"trailing   ", 20, DT_WORDBREAK, {u"trailing   "}},
      {u"a\tb c", 50, DT_WORDBREAK | DT_EXPANDTABS, {u"a", u"b c"}},  // a tab is a blank
      {u"Hello world again", 45, DT_WORDBREAK | DT_END_ELLIPSIS, {u"Hello", u"world", u"again"}},
      {u"Unbreakable word", 30, DT_WORDBREAK | DT_END_ELLIPSIS, {u"Unb...", u"word"}},
      {u"abcdefghij", 40, DT_SINGLELINE | DT_PATH_ELLIPSIS, {u"abc...hij"}},  // no separator: the middle goes
      // Word ellipsis: whole words before the dots; the characters when
      // not even the first word fits.
      {u"Hello world again", 70, DT_SINGLELINE | DT_WORD_ELLIPSIS, {u"Hello world..."}},
      {u"Hello world again", 40, DT_SINGLELINE | DT_WORD_ELLIPSIS, {u"Hello..."}},
      {u"Hello world again", 40, DT_SINGLELINE | DT_END_ELLIPSIS, {u"Hello ..."}},
      {u"Hello world", 60, DT_SINGLELINE | DT_WORD_ELLIPSIS, {u"Hello world"}},  // fits: unchanged
      {u"Unbreakable word", 30, DT_SINGLELINE | DT_WORD_ELLIPSIS, {u"Unb..."}},
      {u"Unbreakable word", 30, DT_WORDBREAK | DT_WORD_ELLIPSIS, {u"Unb...", u"word"}},
  };
  for (const TCase& c : cases) {
    const TTextLayout layout = LayoutText(*DC.FontInstance(), c.Text, c.Width, c.Flags);
    std::vector<String> lines;
    for (const TTextLine& l : layout.Lines) lines.push_back(l.Text);
    EXPECT_EQ(lines, c.Lines) << rtl::StringToUtf8(c.Text);
  }
}

TEST_F(GfxTextLayout, AnEditControlBreaksLongWordsAndShowsOnlyWholeLines) {
  // A word too wide for the line goes on in the next one, cut where it
  // reaches the edge; without the flag it stays whole.
  for (const Integer width : {30, 12, 1}) {
    const TTextLayout layout =
        LayoutText(*DC.FontInstance(), u"Unbreakable word", width, DT_WORDBREAK | DT_EDITCONTROL);
    String joined;
    for (const TTextLine& l : layout.Lines) {
      EXPECT_TRUE(l.Width <= width || l.Text.size() == 1) << rtl::StringToUtf8(l.Text) << " at " << width;
      joined += l.Text;
    }
    EXPECT_EQ(joined, u"Unbreakableword") << width;
    EXPECT_GT(layout.Lines.size(), 2u) << width;
  }
  EXPECT_EQ(LayoutText(*DC.FontInstance(), u"Hello world", 40, DT_WORDBREAK | DT_EDITCONTROL).Lines.size(), 2u)
      << "words that fit break at blanks as before";

  // Only whole lines are drawn, the first always.
  struct TCase {
    Integer Height;
    Cardinal Flags;
    size_t Runs;
  };
  const TCase cases[] = {{35, DT_EDITCONTROL, 2}, {42, DT_EDITCONTROL, 3}, {5, DT_EDITCONTROL, 1}, {35, 0, 3}};
  for (const TCase& c : cases) {
    TRecordingDevice recorder({200, 200});
    TDeviceContext dc(&recorder);
    TRect r(0, 0, 100, c.Height);
    EXPECT_EQ(DrawText(&dc, u"Hello\nworld\nagain", r, c.Flags), c.Flags ? Integer(c.Runs) * 14 : 42) << c.Height;
    EXPECT_EQ(recorder.RecordsOf(u"TextOut").size(), c.Runs) << c.Height << " " << c.Flags;
  }
}

// Ellipses and breaks of a line of 100,000 characters: the same cuts as
// short lines get, found in one pass over the line (each of them measured
// every prefix, or the rest of a long word for every line, and took
// minutes).
TEST_F(GfxTextLayout, VeryLongLinesAreCutAndBrokenInOnePass) {
  const TFontInstance& font = *DC.FontInstance();
  const Integer a = font.TextWidth(u"a"), dots = font.TextWidth(u"...");
  constexpr size_t kLength = 100000;
  const String word(kLength, u'a');
  String words, path;
  while (words.size() < kLength) words += u"aaa ";
  while (path.size() < kLength) path += u"dir/";
  path += u"file.txt";
  const std::clock_t start = std::clock();
  auto text = [&](const TTextLayout& layout) { return layout.Lines.empty() ? String() : layout.Lines[0].Text; };

  // The leading characters that fit with the dots.
  const String end = text(LayoutText(font, word, 1000, DT_SINGLELINE | DT_END_ELLIPSIS));
  EXPECT_EQ(end, String(size_t((1000 - dots) / a), u'a') + u"...");
  // Whole words only.
  const String wordCut = text(LayoutText(font, words, 1000, DT_SINGLELINE | DT_WORD_ELLIPSIS));
  ASSERT_GT(wordCut.size(), 4u);
  EXPECT_EQ(wordCut.substr(wordCut.size() - 6), u"aaa...");
  EXPECT_LE(font.TextWidth(wordCut), 1000);
  EXPECT_GT(font.TextWidth(wordCut) + font.TextWidth(u" aaa"), 1000);
  // The file name stays, the folders before it are cut from their end.
  const String pathCut = text(LayoutText(font, path, 1000, DT_SINGLELINE | DT_PATH_ELLIPSIS));
  EXPECT_EQ(pathCut.substr(pathCut.size() - 12), u".../file.txt");
  EXPECT_LE(font.TextWidth(pathCut), 1000);
  const size_t kept = pathCut.size() - 12;
  EXPECT_EQ(pathCut.substr(0, kept), path.substr(0, kept));
  EXPECT_GT(font.TextWidth(path.substr(0, kept + 1) + u".../file.txt"), 1000);
  // A long word cut where it reaches the edge, line after line.
  const TTextLayout broken = LayoutText(font, word, 100, DT_WORDBREAK | DT_EDITCONTROL);
  const size_t perLine = size_t(100 / a);
  EXPECT_EQ(broken.Lines.size(), (kLength + perLine - 1) / perLine);
  EXPECT_EQ(broken.Lines.front().Text.size(), perLine);
  // Words broken at blanks, every line within the width.
  const TTextLayout wrapped = LayoutText(font, words, 100, DT_WORDBREAK);
  size_t shown = 0;
  for (const TTextLine& line : wrapped.Lines) {
    EXPECT_LE(line.Width, 100);
    shown += line.Text.size();
  }
  EXPECT_EQ(shown + wrapped.Lines.size() - 1, words.size()) << "one blank dropped at each break";
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 10.0);
}

TEST_F(GfxTextLayout, WhereEachFlagPutsTheText) {
  struct TCase {
    const char16_t* Text;
    TRect Rect;
    Cardinal Flags;
    std::vector<TPoint> Origins;  // the baseline origin of each line drawn
    Integer Result;
  };
  const TCase cases[] = {
      {u"Hello", {10, 20, 110, 50}, DT_SINGLELINE, {{10, 31}}, 14},
      {u"Hello", {10, 20, 110, 50}, DT_SINGLELINE | DT_CENTER, {{47, 31}}, 14},
      {u"Hello", {10, 20, 110, 50}, DT_SINGLELINE | DT_RIGHT, {{84, 31}}, 14},
      {u"Hello", {10, 20, 110, 50}, DT_SINGLELINE | DT_VCENTER, {{10, 39}}, 22},
      {u"Hello", {10, 20, 110, 50}, DT_SINGLELINE | DT_BOTTOM, {{10, 47}}, 30},
      {u"Hello", {10, 20, 110, 50}, DT_VCENTER, {{10, 31}}, 14},  // only single lines are centred
      {u"Hello world", {0, 0, 40, 100}, DT_WORDBREAK | DT_CENTER, {{7, 11}, {4, 25}}, 28},
      {u"Hello\nworld", {0, 0, 100, 100}, DT_RIGHT, {{74, 11}, {69, 25}}, 28},
  };
  for (const TCase& c : cases) {
    TRecordingDevice recorder({200, 200});
    TDeviceContext dc(&recorder);
    TRect r = c.Rect;
    EXPECT_EQ(DrawText(&dc, c.Text, r, c.Flags), c.Result) << rtl::StringToUtf8(c.Text) << " " << c.Flags;
    EXPECT_EQ(r, c.Rect);  // drawing leaves the rectangle alone
    const auto runs = recorder.RecordsOf(u"TextOut");
    ASSERT_EQ(runs.size(), c.Origins.size()) << rtl::StringToUtf8(recorder.Text());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].Points[0], c.Origins[i]) << rtl::StringToUtf8(recorder.Text());
      EXPECT_EQ(runs[i].Depth, 1);
    }
  }
}

TEST_F(GfxTextLayout, PrefixesClipAndBackground) {
  TRecordingDevice recorder({200, 200});
  TDeviceContext dc(&recorder);
  TRect r(0, 0, 100, 20);
  DrawText(&dc, u"&File", r, DT_SINGLELINE);
  SetBkMode(&dc, TRANSPARENT);
  DrawText(&dc, u"&File", r, DT_SINGLELINE | DT_HIDEPREFIX | DT_NOCLIP);
  DrawText(&dc, u"Sa&ve", r, DT_SINGLELINE | DT_PREFIXONLY);
  DrawText(&dc, u"&File", r, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(rtl::StringToUtf8(recorder.Text()),
            "DrawText (0, 0, 100, 20) flags=$20 \"&File\"\n"
            "  TextOut (0, 11) \"File\" font=Test/11 color=$000000 bk=$FFFFFF clip=(0, 0, 100, 20) underline=0..8\n"
            "DrawText (0, 0, 100, 20) flags=$100120 \"&File\"\n"
            "  TextOut (0, 11) \"File\" font=Test/11 color=$000000\n"
            "DrawText (0, 0, 100, 20) flags=$200020 \"Sa&ve\"\n"
            "  TextOut (0, 11) \"Save\" font=Test/11 color=$000000 clip=(0, 0, 100, 20) underline=14..20 prefixonly\n"
            "DrawText (0, 0, 100, 20) flags=$820 \"&File\"\n"
            "  TextOut (0, 11) \"&File\" font=Test/11 color=$000000 clip=(0, 0, 100, 20)\n");
}

TEST_F(GfxTextLayout, ReadingOrder) {
  struct TCase {
    const char16_t* Text;
    bool RightToLeft;
    const char16_t* Visual;
  };
  const TCase cases[] = {
      {u"abc", false, u"abc"},
      {u"abc!", true, u"!abc"},
      {u"ab \u05D0\u05D1", false, u"ab \u05D1\u05D0"},
      {u"\u05D0\u05D1 12", true, u"12 \u05D1\u05D0"},
      {u"\u05D0(\u05D1)", false, u"(\u05D1)\u05D0"},  // brackets in right-to-left text show mirrored
  };
  for (const TCase& c : cases) {
    TRecordingDevice recorder({200, 200});
    TDeviceContext dc(&recorder);
    TRect r(0, 0, 200, 20);
    DrawText(&dc, c.Text, r, DT_SINGLELINE | (c.RightToLeft ? DT_RTLREADING : 0));
    const auto runs = recorder.RecordsOf(u"TextOut");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Text, String(c.Visual)) << rtl::StringToUtf8(c.Text);
  }
}

TEST_F(GfxTextLayout, TextOutAlignmentAndExtents) {
  TSize size;
  ASSERT_TRUE(GetTextExtentPoint32(&DC, u"Hello world", size));
  EXPECT_EQ(size, TSize(60, 14));
  TTextMetric tm;
  ASSERT_TRUE(GetTextMetrics(&DC, tm));
  EXPECT_EQ(tm.tmHeight, 14);
  EXPECT_EQ(tm.tmAscent, 11);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmInternalLeading, 3);
  EXPECT_EQ(tm.tmAveCharWidth, 6);

  struct TCase {
    Cardinal Align;
    TPoint Origin;
  };
  const TCase cases[] = {
      {TA_LEFT | TA_TOP, {50, 61}},      {TA_RIGHT | TA_TOP, {24, 61}},    {TA_CENTER | TA_TOP, {37, 61}},
      {TA_LEFT | TA_BASELINE, {50, 50}}, {TA_LEFT | TA_BOTTOM, {50, 47}},
  };
  for (const TCase& c : cases) {
    TRecordingDevice recorder({200, 200});
    TDeviceContext dc(&recorder);
    SetTextAlign(&dc, c.Align);
    TextOut(&dc, 50, 50, u"Hello");
    ASSERT_EQ(recorder.Records().size(), 1u);
    EXPECT_EQ(recorder.Records()[0].Points[0], c.Origin) << c.Align;
  }
  // The current position moves on with TA_UPDATECP.
  TRecordingDevice recorder({200, 200});
  TDeviceContext dc(&recorder);
  SetTextAlign(&dc, TA_UPDATECP);
  MoveToEx(&dc, 5, 0);
  TextOut(&dc, 0, 0, u"Hello");
  TextOut(&dc, 0, 0, u"world");
  EXPECT_EQ(recorder.Records()[1].Points[0], TPoint(31, 11));
  TPoint pos;
  GetCurrentPositionEx(&dc, pos);
  EXPECT_EQ(pos, TPoint(62, 0));
  // A window origin moves everything drawn.
  SetTextAlign(&dc, TA_LEFT);
  SetWindowOrgEx(&dc, 10, 10);
  TextOut(&dc, 10, 10, u"x");
  EXPECT_EQ(recorder.Records()[2].Points[0], TPoint(0, 11));
}

}  // namespace
