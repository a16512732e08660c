/*
 * Reads style files from disk, from strings and from a byte stream, and checks both what is stored
 * and how damaged input is refused. The parser turns text into a data object holding optional
 * colours and fonts plus the drawing states of each element, and a style exposes that object
 * through Source(). Lookups on the style answer with colours, while lookups on the data return
 * pointers that have to be tested before use.
 */
#include "platform/styles/StyleFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleTestSupport.h"

namespace {

using namespace vcl;

TEST(StyleFile, TheFrameworkStyleReadsCompletely) {
  TCustomStyle style;
  style.LoadFromFile(styletest::StyleFile("Kestrix.vsf"));
  ASSERT_TRUE(style.Source());
  EXPECT_EQ(style.Name(), u"Kestrix");
  // Every style colour and font colour is given by the file itself.
  for (Integer i = 0; i < StyleColorCount; ++i)
    EXPECT_TRUE(style.Source()->Colors[i].has_value()) << U8(StyleColorName(TStyleColor(i)));
  for (Integer i = 0; i < StyleFontCount; ++i)
    EXPECT_TRUE(style.Source()->Fonts[i].has_value()) << U8(StyleFontName(TStyleFont(i)));
  EXPECT_EQ(style.GetStyleColor(scEdit), TColor(0xFFFFFF));
  EXPECT_EQ(style.GetSystemColor(clBtnFace), RGB(0xE9, 0xED, 0xF1));
  // clRed is a fixed colour and not a system colour, so the style hands it back unchanged.
  EXPECT_EQ(style.GetSystemColor(clRed), clRed);
  EXPECT_EQ(style.Source()->ObjectProperty(u"Button", u"TextAlign"), u"taCenter");
  // Class and state are looked up by name, and the result is a pointer, so the test stops at a
  // null before reading the border.
  const TElementStateStyle* hot = style.Source()->FindState(u"Button.Push", u"Hot");
  ASSERT_TRUE(hot);
  EXPECT_EQ(hot->Border, RGB(0x2A, 0x8F, 0xA6));
  // A state the file does not give falls back to the class's normal state.
  EXPECT_EQ(style.Source()->FindState(u"Button.Push", u"Nonsense")->Text, RGB(0x1F, 0x29, 0x33));
}

TEST(StyleFile, DamagedFilesAreRefusedWithTheLine) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {"", "no \"Format=1\""},
      {"[Colors]\nEdit=#FFFFFF\n", "line 1: not a style file"},
      {"Name=x\n", "line 1: not a style file"},
      {"[Style]\nFormat=2\nName=x\n", "line 2: unsupported format"},
      {"[Style]\nFormat=1\n", "the style has no name"},
      {"[Style]\nFormat=1\nName=x\n[Colors]\nEdit=#FFFFF\n", "line 5: bad colour"},
      {"[Style]\nFormat=1\nName=x\n[Colors]\nEdge=#FFFFFF\n", "line 5: unknown style colour"},
      {"[Style]\nFormat=1\nName=x\n[Fonts]\nEditText=#FFFFFF\n", "line 5: unknown font colour"},
      {"[Style]\nFormat=1\nName=x\n[SysColors]\nclRed=#FFFFFF\n", "line 5: unknown system colour"},
      {"[Style]\nFormat=1\nName=x\n[Other]\n", "line 4: unknown section"},
      {"[Style]\nFormat=1\nName=x\n[Element Button.Push]\nNormal=fill #FFFFFF; shine\n", "line 5: unknown drawing item"},
      {"[Style]\nFormat=1\nName=x\n[Element Button.Push]\nNormal=radius 999\n", "line 5: bad number"},
      {"[Style]\nFormat=1\nName=x\n[Element Button.Push]\nContent=1,2,3\n", "line 5: content takes"},
      {"[Style]\nFormat=1\nName=x\njust text\n", "line 4: expected name=value"},
      {"[Style]\nFormat=1\nName=x\n[Colors\n", "line 4: section without"},
      {"[Style]\nFormat=1\nName=x\n[Style]\n", "line 4: second [Style]"},
  };
  for (const TCase& c : cases) {
    // The exception is caught by hand because its text is compared; reaching the line after Parse
    // means that the damaged text was accepted.
    try {
      TStyleData::Parse(rtl::S(c.Text));
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EStyleFileError& e) {
      EXPECT_NE(Msg(e).find(c.Message), std::string::npos) << Msg(e) << " for " << c.Text;
    }
  }
}

TEST(StyleFile, ByteOrderMarkCommentsAndCaseAreAccepted) {
  // The first three bytes are the UTF-8 byte order mark. Both comment signs occur, ; and #, the
  // first of them before [style], so comments may come ahead of the section that must open the
  // file.
  rtl::TBytesStream stream(Bytes("\xEF\xBB\xBF; comment\n[style]\nformat=1\nname=Mini\n# other comment\n"
                                 "[colors]\nedit=#102030\n[element button.push]\nnormal=fill #000000 #FFFFFF\n"));
  const TStyleData data = TStyleData::LoadFromStream(&stream);
  EXPECT_EQ(data.Name, u"Mini");
  EXPECT_EQ(*data.Colors[scEdit], RGB(0x10, 0x20, 0x30));
  // The text spells the class in lower case and the lookup uses capitals, so element names match
  // without regard to case.
  const TElementStateStyle* st = data.FindState(u"Button.Push", u"normal");
  ASSERT_TRUE(st);
  // With two colours after "fill", the first goes to Fill and the second to Fill2.
  EXPECT_EQ(st->Fill, 0);
  EXPECT_EQ(st->Fill2, 0xFFFFFF);
}

TEST(StyleFile, AMissingFileCannotBeOpened) {
  TCustomStyle style;
  EXPECT_THROW(style.LoadFromFile(u"/nonexistent/Kestrix.vsf"), rtl::Exception);
  // The same missing path that makes LoadFromFile throw gives a plain false here.
  EXPECT_FALSE(TStyleManager::IsValidStyle(u"/nonexistent/Kestrix.vsf"));
  EXPECT_TRUE(TStyleManager::IsValidStyle(styletest::StyleFile("Kestrix.vsf")));
  // This file holds colour definitions in another format, so the answer depends on the content and
  // not just on whether the file can be opened.
  EXPECT_FALSE(TStyleManager::IsValidStyle(styletest::StyleFile("default.qcl")));
}

}  // namespace
