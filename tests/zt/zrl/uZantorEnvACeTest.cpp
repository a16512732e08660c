/*
 * Exercises the environment service, which derives its folders from LOCALDIR and its user flags
 * from environment variables and registry values. The fixture points the registry store at a file
 * in a scratch folder and clears the variables, so a test starts with nothing set. Tests then
 * override single variables with guards of their own and read the effect through one service
 * object, which also shows what that object remembers and what it reads anew.
 */
#include "zt/zrl/uZantorEnvACe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "ContextServiceTestSupport.h"
#include "platform/winapi/WinRegistry.h"
#include "zt/zrl/iZRLSystem.h"

namespace {

using namespace zt;
using cstest::ScopedContext;
using cstest::U8;
using zrltest::ScopedEnv;

// A registry store of its own and no environment flags for one test.
class ZantorEnv : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so fDir exists by the time fStore
  // takes its path from it. A null value means that the variable is not set.
  ZantorEnv()
      : fStore(u"PLAVEX_REGISTRY_FILE", fDir.U("registry.ini").c_str()),
        fLocal(u"LOCALDIR", nullptr),
        fDeveloper(u"ZANTOR_IS_DEVELOPER", nullptr),
        fSystemUser(u"ZANTOR_IS_SYSTEM_USER", nullptr) {}

  IPtr<IZtZantorEnvACe> Serve() { return fContext.Serve<TZtZantorEnvACe, IZtZantorEnvACe>(); }
  static void Put(const char16_t* name, const char16_t* value) {
    // A fatal assertion returns only from Put, so the calling test would go on. The result of the
    // delete is ignored, since the value may well be absent already.
    if (value)
      ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, ZtZantorRegistryKey, name, value));
    else
      RegDeleteValue(HKEY_CURRENT_USER, ZtZantorRegistryKey, name);
  }
  static String Stored(const char16_t* name) {
    // The read leaves the variable as it was when no value exists, so this text tells a missing
    // value from one that is stored but empty.
    String value = u"(none)";
    RegReadString(HKEY_CURRENT_USER, ZtZantorRegistryKey, name, value);
    return value;
  }

  zrltest::ScratchDir fDir;
  ScopedEnv fStore;
  ScopedEnv fLocal;
  ScopedEnv fDeveloper;
  ScopedEnv fSystemUser;
  // Declared last and so destroyed first: the context goes while the variables and the scratch
  // folder are still in place.
  ScopedContext fContext;
};

TEST_F(ZantorEnv, WithoutALocalFolderTheDatabaseIsBesideTheModule) {
  const IPtr<IZtZantorEnvACe> e = Serve();
  const String exe = e->GetExePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), u'/');
  const String module = ZRLSystem::GetDLLName(ZRLSystem::HInstance());
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test:
  // the module's path must begin with the folder.
  EXPECT_EQ(module.rfind(exe, 0), 0u) << U8(module);
  EXPECT_EQ(e->GetLocalDir(), u"");
  EXPECT_EQ(e->GetDatabaseDir(), exe);
  for (const String& dir : {e->GetDevtoolsDir(), e->GetDefsDir_Export(), e->GetDefsDir_Report(),
                            e->GetDefsDir_B2BExport(), e->GetDefsDir_UserForms()})
    EXPECT_EQ(dir, u"");
  // With no local folder every name counts as local.
  EXPECT_TRUE(e->IsFromLocalDir(u"/etc/passwd"));
}

TEST_F(ZantorEnv, FoldersUnderTheLocalFolder) {
  // The variable is given without a final slash, yet every folder below ends in one: /srv/zantor
  // becomes /srv/zantor/, and the subfolders are appended to that.
  ScopedEnv local(u"LOCALDIR", u"/srv/zantor");
  const IPtr<IZtZantorEnvACe> e = Serve();
  EXPECT_EQ(e->GetLocalDir(), u"/srv/zantor/");
  EXPECT_EQ(e->GetDevtoolsDir(), u"/srv/zantor/devtools/");
  EXPECT_EQ(e->GetDefsDir_Export(), u"/srv/zantor/defs/exports/");
  EXPECT_EQ(e->GetDefsDir_Report(), u"/srv/zantor/defs/reports/");
  EXPECT_EQ(e->GetDefsDir_B2BExport(), u"/srv/zantor/defs/b2bexports/");
  EXPECT_EQ(e->GetDefsDir_UserForms(), u"/srv/zantor/defs/userforms/");
  EXPECT_EQ(e->GetDatabaseDir(), u"/srv/zantor/db/");
}

TEST_F(ZantorEnv, TheLocalFolderIsKeptOnceFoundButReadAgainWhileEmpty) {
  const IPtr<IZtZantorEnvACe> e = Serve();
  EXPECT_EQ(e->GetLocalDir(), u"");
  {
    // The empty answer above was not kept, so the same object now finds the folder. A value that
    // already ends in a slash does not get a second one.
    ScopedEnv local(u"LOCALDIR", u"/srv/a/");
    EXPECT_EQ(e->GetLocalDir(), u"/srv/a/");
  }
  // The first guard has ended and the variable names another folder, but the object stays with
  // /srv/a/.
  ScopedEnv other(u"LOCALDIR", u"/srv/b");
  EXPECT_EQ(e->GetLocalDir(), u"/srv/a/");
}

TEST_F(ZantorEnv, IsFromLocalDirComparesTheNormalisedPath) {
  ScopedEnv local(u"LOCALDIR", u"/srv/zantor");
  const IPtr<IZtZantorEnvACe> e = Serve();
  EXPECT_TRUE(e->IsFromLocalDir(u"/srv/zantor/defs/a.xml"));
  // Resolves to /srv/zantor/db/x, which is inside the folder although the text begins elsewhere.
  EXPECT_TRUE(e->IsFromLocalDir(u"/srv/other/../zantor/db/x"));
  // The reverse case: the text begins with the folder, but the path resolves to /srv/other/x. A
  // plain comparison of prefixes would accept it.
  EXPECT_FALSE(e->IsFromLocalDir(u"/srv/zantor/../other/x"));
  EXPECT_FALSE(e->IsFromLocalDir(u"/srv/zantorX/a"));  // not a prefix of the folder
  EXPECT_FALSE(e->IsFromLocalDir(u"/etc/passwd"));
}

TEST_F(ZantorEnv, ExistsFollowsLinks) {
  fDir.MakeFile("a.txt", "x");
  ASSERT_EQ(::symlink(fDir.Join("a.txt").c_str(), fDir.Join("link").c_str()), 0);
  // The link itself exists, but its target is never created, so the False expected below shows
  // that the target decides.
  ASSERT_EQ(::symlink(fDir.Join("gone").c_str(), fDir.Join("dangling").c_str()), 0);
  const IPtr<IZtZantorEnvACe> e = Serve();
  EXPECT_TRUE(e->Exists(fDir.U("a.txt")));
  EXPECT_TRUE(e->Exists(fDir.U("link")));
  EXPECT_FALSE(e->Exists(fDir.U("dangling")));
  EXPECT_FALSE(e->Exists(fDir.U("none")));
}

TEST_F(ZantorEnv, DeveloperAndSystemUserFlags) {
  struct Case {
    const char* Name;
    const char16_t* EnvDeveloper;   // null: not set
    const char16_t* RegDevelopment;  // null: no value
    const char16_t* EnvSystemUser;
    const char16_t* RegSystemUser;
    bool Developer;
    bool SystemUser;
  };
  // The environment is asked first: the text 0 means False and any other text, even an empty one,
  // means True. Without the variable, only the registry text 1 counts as True. A developer is also
  // a system user, so "registry 1" expects True twice although nothing is set for the system user.
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, nullptr, false, false},
      {"registry 1", nullptr, u"1", nullptr, nullptr, true, true},
      {"registry other than 1", nullptr, u"yes", nullptr, u"2", false, false},
      {"environment 0 wins over the registry", u"0", u"1", nullptr, nullptr, false, false},
      {"any other environment text is True", u"no", nullptr, nullptr, nullptr, true, true},
      {"an empty environment value is True", u"", nullptr, nullptr, nullptr, true, true},
      {"a developer is a system user whatever the rest says", u"1", nullptr, u"0", nullptr, true, true},
      {"system user from the registry", nullptr, nullptr, nullptr, u"1", false, true},
      {"system user environment 0 wins", nullptr, nullptr, u"0", u"1", false, false},
      {"system user environment set", nullptr, nullptr, u"x", nullptr, false, true},
  };
  // One object serves all the rows, so the flags must be evaluated on each call; an answer kept
  // from an earlier row would fail a later one.
  const IPtr<IZtZantorEnvACe> e = Serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScopedEnv dev(u"ZANTOR_IS_DEVELOPER", c.EnvDeveloper);
    ScopedEnv sys(u"ZANTOR_IS_SYSTEM_USER", c.EnvSystemUser);
    // A null here deletes what the previous row stored, so no registry value carries over between
    // rows.
    Put(ZtZantorRegDevelopment, c.RegDevelopment);
    Put(ZtZantorRegSystemUser, c.RegSystemUser);
    EXPECT_EQ(e->GetIsDeveloper(), c.Developer);
    EXPECT_EQ(e->GetIsSystemUser(), c.SystemUser);
  }
}

TEST_F(ZantorEnv, RegistryOnlyFlagsAndSetters) {
  const IPtr<IZtZantorEnvACe> e = Serve();
  // Removing what does not exist is no error.
  e->SetIsDeveloper(false);
  e->SetIsSecretOle(false);
  EXPECT_FALSE(e->GetIsWageDeveloper());
  EXPECT_FALSE(e->GetIsSecretOle());

  e->SetIsDeveloper(true);
  e->SetIsSystemUser(true);
  e->SetIsSecretOle(true);
  EXPECT_EQ(Stored(ZtZantorRegDevelopment), u"1");
  EXPECT_EQ(Stored(ZtZantorRegSystemUser), u"1");
  EXPECT_EQ(Stored(ZtZantorRegSecretOLE), u"1");
  EXPECT_TRUE(e->GetIsDeveloper());
  EXPECT_TRUE(e->GetIsSecretOle());
  // Written straight to the registry, since this flag is only read through the service here.
  Put(ZtZantorRegWageDevelopment, u"1");
  EXPECT_TRUE(e->GetIsWageDeveloper());

  e->SetIsDeveloper(false);
  e->SetIsSecretOle(false);
  // Switching a flag off removes its value instead of storing 0.
  EXPECT_EQ(Stored(ZtZantorRegDevelopment), u"(none)");
  EXPECT_EQ(Stored(ZtZantorRegSecretOLE), u"(none)");
  EXPECT_FALSE(e->GetIsDeveloper());
  // While the developer flag was on, it alone would have made this True; now the answer rests on
  // the stored system user value.
  EXPECT_TRUE(e->GetIsSystemUser());  // its own value stays
}

TEST_F(ZantorEnv, AValueThatCannotBeStoredRaisesWithThePlace) {
  // A regular file stands where a folder is needed, so the path blocker/registry.ini can never be
  // created.
  fDir.MakeFile("blocker", "a file where the store's folder should be");
  ScopedEnv store(u"PLAVEX_REGISTRY_FILE", fDir.U("blocker/registry.ini").c_str());
  const IPtr<IZtZantorEnvACe> e = Serve();
  try {
    e->SetIsDeveloper(true);
    FAIL() << "stored";
  } catch (const EZtZantorEnvACe& x) {
    // The message is built from three parts: the general text, the place as root, key and value
    // name in brackets, and the reason reported by the registry layer.
    EXPECT_EQ(x.Message(),
              u"Nepodarilo sa uložiť hodnotu do registrov windows "
              u"(HKEY_CURRENT_USER/\\Software\\Velto Software\\Zantor/Development) "
              u"Cannot write the registry file \"" + fDir.U("blocker/registry.ini") + u"\": its folder cannot be made");
  }
  EXPECT_NO_THROW(e->SetIsSecretOle(false));  // removing never raises
  // Reading from the store that cannot be made gives the default of False and does not raise.
  EXPECT_FALSE(e->GetIsDeveloper());
}

}  // namespace
