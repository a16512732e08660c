// The launcher seam: which targets may reach the desktop's default
// application, and that the installed launcher gets them unchanged.
#include "platform/winapi/WinShell.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace {

using rtl::String;

// Installs a launcher that records its targets, and puts the one before it
// back afterwards.
class TRecordingLauncher {
 public:
  explicit TRecordingLauncher(bool answer = true)
      : fOld(rtl::SetDocumentLauncher([this, answer](const String& target) {
          Targets.push_back(target);
          return answer;
        })) {}
  ~TRecordingLauncher() { rtl::SetDocumentLauncher(std::move(fOld)); }
  TRecordingLauncher(const TRecordingLauncher&) = delete;
  TRecordingLauncher& operator=(const TRecordingLauncher&) = delete;
  std::vector<String> Targets;

 private:
  rtl::TDocumentLauncher fOld;
};

TEST(ShellOpenDocument, OnlyPathsAndWebOrFileAddressesReachTheLauncher) {
  struct TCase {
    const char16_t* target;
    bool opens;
  };
  const TCase cases[] = {
      {u"/opt/plavex/help/index.html", true},
      {u"help/Plavex.pdf", true},
      {u"C:\\Plavex\\help.chm", true},          // a drive letter is no scheme
      {u"https://help.example.sk/plavex?topic=12", true},
      {u"HTTP://help.example.sk/", true},
      {u"file:///opt/plavex/help.html", true},
      {u"a file with blanks; and $(shell) `chars`.html", true},  // one argument, never a shell
      {u"", false},
      {u"--help", false},                       // would be an option of xdg-open
      {u"-x.html", false},
      {u"mailto:podpora@example.sk", false},    // starts whatever claims the scheme
      {u"javascript:alert(1)", false},
      {u"vnd.custom-handler:run", false},
      {u"/tmp/line\nbreak.html", false},        // control characters
      {u"/tmp/tab\t.html", false},
  };
  TRecordingLauncher launcher;
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.target));
    launcher.Targets.clear();
    EXPECT_EQ(rtl::IsOpenableDocument(c.target), c.opens);
    EXPECT_EQ(rtl::ShellOpenDocument(c.target), c.opens);
    if (c.opens) {
      ASSERT_EQ(launcher.Targets.size(), 1u);
      EXPECT_EQ(launcher.Targets[0], c.target);
    } else {
      EXPECT_TRUE(launcher.Targets.empty());
    }
  }
}

TEST(ShellOpenDocument, TheLaunchersAnswerIsTheAnswer) {
  {
    TRecordingLauncher refusing(false);
    EXPECT_FALSE(rtl::ShellOpenDocument(u"/opt/help.html"));
    EXPECT_EQ(refusing.Targets.size(), 1u);
  }
  // No launcher at all: nothing opens.
  rtl::TDocumentLauncher old = rtl::SetDocumentLauncher(nullptr);
  EXPECT_FALSE(rtl::ShellOpenDocument(u"/opt/help.html"));
  rtl::SetDocumentLauncher(std::move(old));
}

// An opener says at once whether it started and tells later how the
// opening ended; a plain launcher that opened tells at once; the launcher
// handed back while an opener is installed puts the opener back.
TEST(ShellOpenDocument, AnOpenerTellsLaterHowTheOpeningEnded) {
  std::vector<String> targets;
  std::vector<rtl::TDocumentOpened> pending;
  rtl::TDocumentOpener before = rtl::SetDocumentOpener([&](const String& target, rtl::TDocumentOpened opened) {
    targets.push_back(target);
    pending.push_back(std::move(opened));
    return true;
  });
  std::vector<bool> told;
  const auto tell = [&](bool opened) { told.push_back(opened); };
  EXPECT_TRUE(rtl::ShellOpenDocument(u"/tmp/a.xlsx", tell));
  EXPECT_TRUE(told.empty()) << "nothing known yet";
  ASSERT_EQ(pending.size(), 1u);
  pending[0](false);
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_FALSE(rtl::ShellOpenDocument(u"--x", tell)) << "refused before the opener";
  EXPECT_EQ(targets.size(), 1u);
  {
    TRecordingLauncher plain;
    told.clear();
    EXPECT_TRUE(rtl::ShellOpenDocument(u"/tmp/b.xlsx", tell));
    EXPECT_EQ(told, std::vector<bool>{true}) << "a plain launcher that opened tells at once";
    EXPECT_EQ(plain.Targets.size(), 1u);
    TRecordingLauncher refusing(false);
    told.clear();
    EXPECT_FALSE(rtl::ShellOpenDocument(u"/tmp/c.xlsx", tell));
    EXPECT_TRUE(told.empty()) << "nothing opened, nothing told later";
  }
  // The recording launchers put the opener back.
  EXPECT_TRUE(rtl::ShellOpenDocument(u"/tmp/d.xlsx", tell));
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[1], u"/tmp/d.xlsx");
  rtl::SetDocumentOpener(std::move(before));
}

}  // namespace
