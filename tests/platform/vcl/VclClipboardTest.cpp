// The in-process clipboard: one window at a time holds it open, the window
// that empties it owns the content, and the clipboard object's writes
// inside one bracket add formats while a lone write replaces the content.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/vcl/VclClipboard.h"

namespace {

using namespace vcl;

struct VclClipboard : ::testing::Test {
  void SetUp() override { ResetClipboardStore(); }
  void TearDown() override { ResetClipboardStore(); }
};

TEST_F(VclClipboard, OneWindowHoldsItOpenAndTheEmptierOwnsIt) {
  const HWND a = ClipboardNewWindow(u"A", u"/bin/a"), b = ClipboardNewWindow(u"B", u"/bin/b");
  int error = 0;
  ASSERT_TRUE(OpenClipboard(a, error));
  EXPECT_TRUE(OpenClipboard(a, error));  // the same window again
  EXPECT_FALSE(OpenClipboard(b, error));
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(EmptyClipboard(b, error));  // not held by b
  EXPECT_EQ(GetOpenClipboardWindow(error), a);
  EXPECT_EQ(GetClipboardOwner(error), HWND(0));
  ASSERT_TRUE(EmptyClipboard(a, error));
  EXPECT_EQ(GetClipboardOwner(error), a);
  ASSERT_TRUE(CloseClipboard(a, error));
  EXPECT_FALSE(CloseClipboard(a, error));
  EXPECT_EQ(GetOpenClipboardWindow(error), HWND(0));

  SetClipboardQueryErrors(EIO, EPERM);
  EXPECT_EQ(GetOpenClipboardWindow(error), HWND(0));
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(GetClipboardOwner(error), HWND(0));
  EXPECT_EQ(error, EPERM);
  SetClipboardQueryErrors(0, 0);

  // A window that goes away lets go of the clipboard and its ownership.
  ASSERT_TRUE(OpenClipboard(b, error));
  ASSERT_TRUE(EmptyClipboard(b, error));
  ClipboardFreeWindow(b);
  EXPECT_EQ(GetOpenClipboardWindow(error), HWND(0));
  EXPECT_EQ(GetClipboardOwner(error), HWND(0));
  TClipboardWindowInfo info;
  EXPECT_FALSE(GetClipboardWindowInfo(b, info));
  ASSERT_TRUE(GetClipboardWindowInfo(a, info));
  EXPECT_EQ(info.ClassName, u"A");
  EXPECT_EQ(info.ModuleFileName, u"/bin/a");
  ClipboardFreeWindow(a);
}

TEST_F(VclClipboard, TheClipboardObject) {
  TClipboard clipboard;
  clipboard.SetAsText(u"Účet 1");
  EXPECT_EQ(clipboard.AsText(), u"Účet 1");
  int error = 0;
  EXPECT_EQ(GetClipboardOwner(error), clipboard.Handle());

  const TClipboardFormat custom = RegisterClipboardFormat(u"Plavex.Rows");
  EXPECT_EQ(RegisterClipboardFormat(u"PLAVEX.ROWS"), custom);
  EXPECT_GE(custom, 0xC000);
  // Inside one bracket the writes add up; a lone write replaces.
  clipboard.Open();
  clipboard.SetBuffer(custom, {1, 2});
  clipboard.SetBuffer(CF_UNICODETEXT, {u'x', 0});
  clipboard.Close();
  EXPECT_TRUE(clipboard.HasFormat(custom));
  EXPECT_EQ(clipboard.AsText(), u"x");
  clipboard.SetBuffer(custom, {3});
  EXPECT_FALSE(clipboard.HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(clipboard.GetBuffer(custom), (rtl::TBytes{3}));

  // Held open by another window: opening fails and the nesting stays.
  const HWND other = ClipboardNewWindow(u"Other", u"/bin/other");
  ASSERT_TRUE(OpenClipboard(other, error));
  EXPECT_THROW(clipboard.SetAsText(u"y"), EClipboardException);
  EXPECT_THROW(clipboard.Open(), EClipboardException);
  CloseClipboard(other, error);
  clipboard.Open();
  clipboard.Close();
  clipboard.Close();  // more closes than opens: nothing
  EXPECT_EQ(GetOpenClipboardWindow(error), HWND(0));
  ClipboardFreeWindow(other);
}

}  // namespace
