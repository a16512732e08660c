// The in-process clipboard: one window at a time holds it open, the window
// that empties it owns the content, and the clipboard object's writes
// inside one bracket add formats while a lone write replaces the content;
// the system's clipboard behind the store, which the back-end in use brings.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclHeadless.h"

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

// New text that cannot be given memory leaves the text held so far; text
// that fits the old text's memory, and the empty text, replace it.
TEST_F(VclClipboard, TheOldTextStaysUntilTheNewOneHasItsMemory) {
  TClipboard clipboard;
  clipboard.SetAsText(u"Účet 1234");
  // A text longer than any memory can hold (its characters are never read:
  // the memory is asked for first).
  const char16_t one = u'x';
  const rtl::StringView endless(&one, size_t(PTRDIFF_MAX) / sizeof(char16_t) + 1);
  EXPECT_ANY_THROW(clipboard.SetAsText(endless));
  EXPECT_EQ(clipboard.AsText(), u"Účet 1234");
  int error = 0;
  EXPECT_EQ(GetOpenClipboardWindow(error), HWND(0)) << "closed again";
  clipboard.SetAsText(u"Účet");
  EXPECT_EQ(clipboard.AsText(), u"Účet");
  clipboard.SetAsText(u"");
  EXPECT_EQ(clipboard.AsText(), u"");
}

// A system clipboard that records what the store tells it and answers as
// another program would.
struct TFakeSystemClipboard : TSystemClipboard {
  std::vector<std::string> Published;
  bool Other = false;  // another program owns it
  rtl::String OtherText;
  void Publish(bool hasText, std::string utf8) override {
    Published.push_back(hasText ? std::move(utf8) : "(none)");
    Other = false;
  }
  bool Foreign(bool& hasText, rtl::String& text) override {
    hasText = Other && !OtherText.empty();
    text = OtherText;
    return Other;
  }
  void PublishSelection(rtl::StringView text) override { Selection = rtl::String(text); }
  rtl::String SelectionText() override { return Selection; }
  rtl::String Selection;
};

TEST_F(VclClipboard, TheSystemsClipboardGetsEveryChangeAndGivesWhatOthersCopied) {
  TFakeSystemClipboard system;
  SetSystemClipboard(&system);
  TClipboard clipboard;
  // One change, told once, at the close; a format without text offers none.
  clipboard.Open();
  clipboard.SetAsText(u"Príkaz č. 17");
  clipboard.SetBuffer(RegisterClipboardFormat(u"Plavex Rows"), {1, 2});
  EXPECT_TRUE(system.Published.empty()) << "not before the close";
  clipboard.Close();
  clipboard.SetBuffer(RegisterClipboardFormat(u"Plavex Rows"), {3});
  EXPECT_EQ(system.Published, (std::vector<std::string>{"Príkaz č. 17", "(none)"}));
  // Another program copies: its text replaces everything, owned by no
  // window of ours; until then ours stands.
  clipboard.SetAsText(u"naše");
  EXPECT_EQ(clipboard.AsText(), u"naše");
  system.Other = true;
  system.OtherText = u"Ďakujeme";
  EXPECT_EQ(clipboard.AsText(), u"Ďakujeme");
  EXPECT_FALSE(clipboard.HasFormat(RegisterClipboardFormat(u"Plavex Rows")));
  int error = 0;
  EXPECT_EQ(GetClipboardOwner(error), HWND(0));
  // Another program that leaves nothing: no text.
  system.OtherText.clear();
  EXPECT_FALSE(clipboard.HasFormat(CF_UNICODETEXT));
  SetSystemClipboard(nullptr);
  // Without it the store is the clipboard again.
  clipboard.SetAsText(u"len tu");
  EXPECT_EQ(system.Published.size(), 3u);
  EXPECT_EQ(clipboard.AsText(), u"len tu");
}

// A display's back-end that offers a clipboard of its own through the
// back-end seam.
class TClipboardSeamBackend : public TWindowBackend {
 public:
  rtl::String Name() const override { return u"seam"; }
  TScreenInfo Screen() override { return DefaultHeadlessScreen(); }
  TSystemClipboard* Clipboard() override { return &System; }
  TFakeSystemClipboard System;
};

TEST_F(VclClipboard, TheBackEndInUseBringsTheSystemsClipboardAndTakesItAlong) {
  auto backend = std::make_unique<TClipboardSeamBackend>();
  TFakeSystemClipboard& system = backend->System;
  system.Other = true;
  system.OtherText = u"Zo systému";
  SetWindowBackend(std::move(backend));
  // Headless again however the test ends: the back-end's clipboard goes
  // with it.
  struct THeadlessAfterSeamTest {
    ~THeadlessAfterSeamTest() { UseHeadlessBackend(); }
  } headlessAfter;
  EXPECT_EQ(SystemClipboard(), &system);
  EXPECT_EQ(Clipboard()->AsText(), u"Zo systému");
  Clipboard()->SetAsText(u"Od nás");
  EXPECT_EQ(system.Published, std::vector<std::string>{"Od nás"});
  // The headless back-end has none: the store alone is the clipboard, and
  // the gone back-end's clipboard is asked nothing more.
  UseHeadlessBackend();
  EXPECT_EQ(SystemClipboard(), nullptr);
  Clipboard()->SetAsText(u"len v procese");
  EXPECT_EQ(Clipboard()->AsText(), u"len v procese");
}

}  // namespace
