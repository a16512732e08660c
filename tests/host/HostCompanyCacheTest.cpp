// The host's company cache: users' settings and the company's stored
// properties under keys, kept in the database file across hosts, damaged
// values refused.
#include "host/HostCompanyCache.h"

#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/uParams.h"
#include "host/HostDatabase.h"
#include "base/objrepos/fModalDialog.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"

#include <functional>

namespace zt::host {
namespace {

// GetOrCreateParam reuses a parameter that already has the name, so filling one list twice
// overwrites the values and leaves it at three parameters. The first test relies on this when it
// saves `p` again with 480.
void FillSettings(TZtParameters& p, Integer height, StringView layout) {
  p.GetOrCreateParam(dtInteger, u"FH")->SetAsInteger(height);
  p.GetOrCreateParam(dtString, u"Layout")->SetAsString(layout);
  p.GetOrCreateParam(dtList, u"Frames");
}

TEST(HostCompanyCache, SettingsOutliveTheHostOnAFile) {
  testing::TTempFolder folder;
  THostOptions options;
  options.DatabaseFile = folder.File("host.db");
  {
    // The host lives only inside this block. It must be gone before the second one opens the same
    // file, so that what is read later can come only from the file.
    testing::THostFixtureBase f(options);
    IPtr<IZtContext> context = f.Host().UserContext();
    IPtr<IZtCompanyCache> cache = context->GetCompanyCache();
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->GetLoginID(), u"HOST");
    TZtParameters p;
    FillSettings(p, 420, u"a;b");
    cache->SaveProperties(u"CustModalDlg\\Nastavenia\\", &p);
    // A second key whose name has a non-ASCII letter. It is saved between the two saves of the
    // first key, so its 300 at the end shows that replacing one key leaves the others alone.
    TZtParameters q;
    FillSettings(q, 300, u"other");
    cache->SaveProperties(u"CustModalDlg\\Iné\\", &q);
    FillSettings(p, 480, u"a;b;c");  // saving again replaces
    cache->SaveProperties(u"CustModalDlg\\Nastavenia\\", &p);
  }
  testing::THostFixtureBase f(options);
  IPtr<IZtCompanyCache> cache = f.Host().CompanyCache();
  TZtParameters loaded;
  // Put in before loading to show that loading does not clear the list: one kept parameter plus
  // the three saved ones gives the count of 4, with the kept one still first.
  loaded.GetOrCreateParam(dtString, u"Kept")->SetAsString(u"x");
  cache->LoadProperties(u"CustModalDlg\\Nastavenia\\", &loaded);
  ASSERT_EQ(loaded.Count(), 4);  // appended after what the list held
  EXPECT_EQ(loaded.GetParam(0)->Name(), u"Kept");
  EXPECT_EQ(loaded.ParamAsInteger(u"FH", 0), 480);
  EXPECT_EQ(loaded.ParamAsString(u"Layout", u""), u"a;b;c");
  EXPECT_TRUE(loaded.ParamExist(u"Frames"));
  TZtParameters none;
  // The quote and the SQL text are part of a key that was never saved. An unknown key raises
  // nothing and leaves the list empty, and the load after it still finds its settings.
  cache->LoadProperties(u"CustModalDlg\\Nothing'; DROP TABLE HOST_META; --", &none);
  EXPECT_EQ(none.Count(), 0);
  TZtParameters other;
  cache->LoadProperties(u"CustModalDlg\\Iné\\", &other);
  EXPECT_EQ(other.ParamAsInteger(u"FH", 0), 300);
}

// The company's stored properties and a user's settings of the same name
// are kept apart.
TEST(HostCompanyCache, TheCompanysPropertiesAreNotTheUsersSettings) {
  testing::THostFixtureBase f;
  IPtr<IZtCompanyCache> cache = f.Host().CompanyCache();
  const String name = u"USER000001/ShowFirstDisplayName";
  TZtParameters company, user;
  FillSettings(company, 100, u"company");
  FillSettings(user, 200, u"user");
  // Both saves use one name with different contents. If they shared a place, the later one would
  // replace the first and the company's layout would read back as "user".
  cache->SavePropertiesForCompany(name, &company);
  cache->SaveProperties(name, &user);
  TZtParameters fromCompany, fromUser;
  cache->LoadPropertiesForCompany(name, &fromCompany);
  cache->LoadProperties(name, &fromUser);
  EXPECT_EQ(fromCompany.ParamAsString(u"Layout", u""), u"company");
  EXPECT_EQ(fromUser.ParamAsString(u"Layout", u""), u"user");
  TZtParameters none;
  cache->LoadPropertiesForCompany(u"USER000002/ShowFirstDisplayName", &none);
  EXPECT_EQ(none.Count(), 0);
}

// Loading must be all or nothing: a value that cannot be read raises, and the caller's list stays
// as it was.
TEST(HostCompanyCache, ADamagedValueRaisesAndAppendsNothing) {
  testing::THostFixtureBase f;
  IPtr<IZtCompanyCache> cache = f.Host().CompanyCache();
  TZtParameters p;
  FillSettings(p, 1, u"x");
  cache->SaveProperties(u"K", &p);
  {
    // The stored bytes are overwritten behind the cache's back, under the connection's lock. The
    // block ends before the load so that the guard has let go of the lock by then.
    const auto connection = f.Host().Database().OwnConnection();
    THostSQLiteGuard guard(connection->Lock());
    // There is no WHERE, so every stored setting is hit; this test saved just the one under `K`.
    connection->Exec(u"UPDATE HOST_USER_SETTINGS SET DATA = X'00FFFFFF7F'");
  }
  TZtParameters loaded;
  EXPECT_THROW(cache->LoadProperties(u"K", &loaded), rtl::Exception);
  EXPECT_EQ(loaded.Count(), 0);
}

}  // namespace
}  // namespace zt::host

namespace zt::host {
namespace {

// A sizeable dialog keeps the size a person gave it in the host's company
// cache: shown again over another host on the same database file, it
// comes up in that size.
TEST(HostCompanyCache, ADialogKeepsItsSizeAcrossRuns) {
  // The check is a setting shared by the whole process. The old one is kept and put back at the
  // end, so that later tests do not inherit this one.
  const auto oldCheck = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  vcl::UseHeadlessBackend();
  testing::TTempFolder folder;
  THostOptions options;
  options.DatabaseFile = folder.File("settings.db");
  // Each call is one complete run: a new host on the same file, a new dialog, one scripted step
  // while it is shown, then everything is torn down. Only the database file connects one run with
  // the next.
  const auto show = [&](const std::function<void(vcl::TCustomForm*)>& step) {
    testing::THostFixtureBase f(options);
    auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
    dialog->SetName(u"dlgNastavenia");
    dialog->SetBorderStyle(vcl::bsSizeable);
    // Every run asks for 400 by 300 again, so a width of 520 in the second run cannot come from
    // here and must have been stored by the first.
    dialog->SetBounds(100, 100, 400, 300);
    dialog->InitContext(f.Host().UserContext().get());
    vcl::TScriptedResponder r;
    // ShowModal would otherwise wait for a person. The script waits for the dialog of this name,
    // runs the step on it and closes it, so the responder has to be installed before the dialog is
    // shown.
    r.Expect(u"dlgNastavenia").Do(u"look", step).Close();
    r.Install();
    dialog->ShowModal();
    r.Uninstall();
    // The size checks sit inside the step and would silently not run if the dialog never appeared,
    // so the script's own failure is checked as well.
    EXPECT_TRUE(r.Failure().empty()) << rtl::StringToUtf8(r.Failure());
    // Freed by hand while the fixture is still alive, because the dialog was given that host's
    // context.
    rtl::FreeObject(dialog);
  };
  show([](vcl::TCustomForm* form) {
    EXPECT_EQ(form->Width(), 400);
    form->SetBounds(form->Left(), form->Top(), 520, 380);
  });
  show([](vcl::TCustomForm* form) {
    EXPECT_EQ(form->Width(), 520);
    EXPECT_EQ(form->Height(), 380);
  });
  vcl::SetInteractiveCheck(oldCheck);
}

}  // namespace
}  // namespace zt::host
