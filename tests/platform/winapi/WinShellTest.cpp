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

}  // namespace
