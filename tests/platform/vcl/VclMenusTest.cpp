// Shortcut texts both ways.
#include "platform/vcl/VclMenus.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace vcl;

TEST(VclMenus, ShortCutTextsBothWays) {
  struct TCase {
    Word Key;
    TShiftState Shift;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {VK_RETURN, {}, u"Enter"},         {'1', {ssCtrl}, u"Ctrl+1"},
      {VK_F5, {ssShift}, u"Shift+F5"},   {VK_F12, {ssShift, ssCtrl, ssAlt}, u"Shift+Ctrl+Alt+F12"},
      {'A', {ssAlt}, u"Alt+A"},          {VK_DELETE, {ssCtrl}, u"Ctrl+Del"},
      {VK_ESCAPE, {}, u"Esc"},           {VK_NEXT, {}, u"PgDn"},
      {Word(VK_NUMPAD0 + 3), {}, u"Num 3"},        {VK_OEM_PLUS, {ssCtrl}, u"Ctrl+="},
  };
  for (const TCase& c : cases) {
    const TShortCut s = ShortCut(c.Key, c.Shift);
    EXPECT_EQ(ShortCutToText(s), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), s) << rtl::StringToUtf8(c.Text);
    Word key;
    TShiftState shift;
    ShortCutToKey(s, key, shift);
    EXPECT_EQ(key, c.Key);
    EXPECT_TRUE(shift == c.Shift);
  }
}

TEST(VclMenus, TextsAreReadLeniently) {
  EXPECT_EQ(TextToShortCut(u"ctrl + shift+f5"), ShortCut(VK_F5, {ssShift, ssCtrl}));
  EXPECT_EQ(TextToShortCut(u" enter "), ShortCut(VK_RETURN, {}));
  EXPECT_EQ(TextToShortCut(u"Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut(u"Hyper+X"), scNone);
  EXPECT_EQ(TextToShortCut(u""), scNone);
  EXPECT_EQ(ShortCutToText(ShortCut(0xFF, {ssCtrl})), u"") << "a key without a name";
  EXPECT_EQ(ShortCut(0x1FF, {}), scNone);
}

}  // namespace
