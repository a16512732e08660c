// Non-native clients: the per-thread client language, and seeding the
// repository's language branch from Storage.stf.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "HostTesting.h"
#include "base/lib/Core/uNonNativeClient.h"
#include "base/lib/repos/uRepos.h"
#include "zt/zrl/iZRLZantorEnv.h"

namespace zt {
namespace {

// Runs `body` on a thread of its own (the client list is per thread) and
// leaves no entry behind.
template <class F>
void OnThread(F body) {
  // The entry is deleted inside the new thread, because the same call on the calling thread would
  // look in a different list.
  std::thread t([&] {
    body();
    CFxNonNativeClient::DeleteClient();
  });
  // Joining before the return keeps the captured reference to body valid and lets callers check
  // results straight away.
  t.join();
}

class NonNativeClient : public ::testing::Test {
 protected:
  // The switch is not per thread: it is set here on the test's thread and takes effect in the
  // threads the tests start. TearDown turns it off so that other tests do not inherit it.
  void SetUp() override { SetNonNativeLanguageSwitch(true); }
  void TearDown() override { SetNonNativeLanguageSwitch(false); }
};

TEST_F(NonNativeClient, TheClientLanguageIsPerThread) {
  OnThread([] {
    EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient());
    EXPECT_EQ(CFxNonNativeClient::ClientLanguage(), u"cs");
    CFxNonNativeClient::SetClientLanguage(u"cs");
    EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient()) << "the user language makes no entry";
    // Once en is set, the later call with de changes nothing. A different language needs
    // DeleteClient first.
    CFxNonNativeClient::SetClientLanguage(u"en");
    CFxNonNativeClient::SetClientLanguage(u"de");
    EXPECT_TRUE(CFxNonNativeClient::IsNonNativeClient());
    EXPECT_EQ(CFxNonNativeClient::ClientLanguage(), u"en") << "the first language stays";
    OnThread([] { EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient()) << "another thread"; });
    // Switching off hides the entry rather than removing it, so the language falls back to cs
    // while en is still stored.
    SetNonNativeLanguageSwitch(false);
    EXPECT_EQ(CFxNonNativeClient::ClientLanguage(), u"cs") << "the switch is off";
    SetNonNativeLanguageSwitch(true);
    CFxNonNativeClient::DeleteClient();
    EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient());
    CFxNonNativeClient::DeleteClient();  // nothing to delete: nothing happens
  });
}

TEST_F(NonNativeClient, InstrumentsTheLanguageBranchOnce) {
  host::testing::THostFixtureBase f({}, true);
  const String file = ZRLZantorEnv::ZRLPackagePath() + u"Storage.stf";
  {
    std::ofstream out(StringToUtf8(file), std::ios::binary);
    // Keys in the file are relative to the language branch: \APP_MODULES\X must turn up as
    // \LANG\cs\APP_MODULES\X, and the root value Greeting directly under \LANG\cs.
    out << "[key \\]\nGreeting=string:Ahoj\n[key \\APP_MODULES\\X]\nCaption=string:Modul\n";
  }
  // Opens a new repository on each call, so the answer does not depend on what an earlier instance
  // has read.
  auto langKeyExists = [&] {
    TZtRepository r(f.Context().get(), true);
    return r.KeyExists(u"\\LANG\\cs\\APP_MODULES\\X");
  };
  // A native client does nothing.
  CFxNonNativeClient::TestInstrumentedStorage(f.Context().get());
  // The file is already in place, so the missing branch shows that nothing was loaded for a thread
  // without a client language.
  EXPECT_FALSE(langKeyExists());
  OnThread([&] {
    CFxNonNativeClient::SetClientLanguage(u"en");
    CFxNonNativeClient::TestInstrumentedStorage(f.Context().get());
  });
  ::unlink(StringToUtf8(file).c_str());
  ASSERT_TRUE(langKeyExists());
  TZtRepository r(f.Context().get(), true);
  ASSERT_TRUE(r.OpenKey(u"\\LANG\\cs", false));
  EXPECT_EQ(r.ReadString(u"Greeting"), u"Ahoj");
  EXPECT_FALSE(r.ReadString(u"InstrumentedAt").empty());
  EXPECT_FALSE(r.ReadString(u"InstrumentedBy").empty());
  // Present: not loaded again (the file is gone, nothing fails).
  r.WriteString(u"Greeting", u"changed");
  // OnThread removed the earlier entry, so the language is set again; without it the call would
  // return as a native client and prove nothing.
  OnThread([&] {
    CFxNonNativeClient::SetClientLanguage(u"en");
    CFxNonNativeClient::TestInstrumentedStorage(f.Context().get());
  });
  EXPECT_EQ(r.ReadString(u"Greeting"), u"changed");
}

}  // namespace
}  // namespace zt
