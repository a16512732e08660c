/*
 * Checks how localisation and database engine select character sets, collations, COLLATE clauses
 * and the prefix of national string literals. Lookup tables answer by localisation, and
 * ZtCollateClause picks one of them by collation and database number. A client setting registered
 * in the top context can switch the result to Czech whatever localisation was asked for. That
 * registration and the edition's database kind are process-wide, so the tests undo their changes.
 */
#include "base/lib/Core/iDBTypes.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uAppContext.h"

namespace {

using namespace zt;

constexpr auto CZ = CFxLocalization::lkCzech;
constexpr auto SK = CFxLocalization::lkSlovak;
constexpr auto CH = CFxLocalization::lkSwitzer;

// Supplies the client service with a chosen answer to the Czech collation question.
class TClientSettings : public TZtZantorClientACE {
 public:
  explicit TClientSettings(bool czech) : fCzech(czech) {}
  bool GetUseCzechCollate() override { return fCzech; }
  bool GetScriptingARCELogCallstackWhenCreated() override { return false; }

 private:
  bool fCzech;
};

// The client settings registered in the top context for one test.
class ScopedClientSettings {
 public:
  // Registers the service under its interface id for the lifetime of this object. Tests open a
  // block around it, so that the code after the block runs without the service again.
  explicit ScopedClientSettings(bool czech) {
    fInternals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
    // The cast names the interface whose pointer is registered, and the smart pointer keeps the
    // new object alive during the call.
    IPtr<IInterface> service = static_cast<IZtZantorClientACe*>(NewObject<TClientSettings>(czech));
    fInternals->RegisterExtension(IZtZantorClientACe::IID, service.get());
  }
  ~ScopedClientSettings() { fInternals->UnregisterExtension(IZtZantorClientACe::IID, true); }

 private:
  IPtr<IZtApplicationContextInternals> fInternals;
};

TEST(DatabaseLocalization, TablesByLocalisation) {
  using L = CFxDatabaseLocalization;
  // A row pairs a lookup function with its expected text for the Czech, Slovak and Swiss
  // localisation, so a new table needs just one more row.
  struct Row {
    String (*Get)(CFxLocalization::TKind);
    const char16_t* Czech;
    const char16_t* Slovak;
    const char16_t* Swiss;
  };
  const Row rows[] = {
      {L::FB_Ansi_Charset, u"WIN1250", u"WIN1250", u"WIN1252"},
      {L::FB_Ansi_Collation, u"PXW_CSY", u"PXW_CSY", u"PXW_INTL850"},
      {L::FB_Unicode_Charset, u"UTF8", u"UTF8", u"UTF8"},
      {L::FB_Unicode_Collation_Case_Insensitive, u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CI"},
      {L::FB_Unicode_Collation_Case_Sensitive, u"UNICODE_LOCALE_CS", u"UNICODE_LOCALE_CS", u"UNICODE_LOCALE_CS"},
      {L::FB_Unicode_Collation_Locale, u"cs_CZ", u"sk_SK", u"de_CH"},
      {L::MSSQL_Ansi_Collation, u"Czech_CS_AS", u"Slovak_CS_AS", u"Latin1_General_CS_AS"},
      {L::MSSQL_Unicode_Collation_Case_Insensitive, u"Czech_CI_AS", u"Slovak_CI_AS", u"Latin1_General_CI_AS"},
      {L::MSSQL_Unicode_Collation_Case_Sensitive, u"Czech_CS_AS", u"Slovak_CS_AS", u"Latin1_General_CS_AS"},
      {L::ORA_NLS_SORT_SessionParameter, u"CZECH", u"SLOVAK", u"SWISS"},
      {L::ORA_Unicode_Collation_Case_Insensitive, u"XCZECH_CI", u"XSLOVAK_CI", u"XGERMAN_CI"},
      {L::ORA_Unicode_Collation_Case_Sensitive, u"XCZECH", u"XSLOVAK", u"XGERMAN"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.Get(CZ), r.Czech);
    EXPECT_EQ(r.Get(SK), r.Slovak);
    EXPECT_EQ(r.Get(CH), r.Swiss);
  }
  // A kind outside the three localisations must raise an assertion rather than yield some default
  // name.
  EXPECT_THROW(L::FB_Ansi_Charset(CFxLocalization::TKind(3)), EAssertionFailed);
}

TEST(DatabaseLocalization, CollateClausePerEngine) {
  // Collation 0 is the case-insensitive one, 1 the case-sensitive one and 2 the ANSI one. Database
  // 0 takes the FB names, 1 the ORA names and 2 the MSSQL names. For example, collation 1 on
  // database 1 for the Swiss localisation gives XGERMAN.
  struct Case {
    Byte Collation, Database;
    CFxLocalization::TKind Kind;
    const char16_t* Clause;
  };
  const Case cases[] = {
      {0, 0, SK, u"COLLATE UNICODE_LOCALE_CI"},
      {1, 0, SK, u"COLLATE UNICODE_LOCALE_CS"},
      {2, 0, SK, u"COLLATE PXW_CSY"},
      {2, 0, CH, u"COLLATE PXW_INTL850"},
      {0, 1, SK, u"COLLATE XSLOVAK_CI"},
      {1, 1, CH, u"COLLATE XGERMAN"},
      {2, 1, SK, u""},  // no ANSI collation clause on Oracle
      {2, 1, CZ, u""},
      {0, 2, SK, u"COLLATE Slovak_CI_AS"},
      {1, 2, CZ, u"COLLATE Czech_CS_AS"},
      {2, 2, CH, u"COLLATE Latin1_General_CS_AS"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZtCollateClause(c.Collation, c.Database, c.Kind), c.Clause) << int(c.Collation) << "/" << int(c.Database);
  // Either number being out of range is enough to raise. The pair 3 and 1 matters because the
  // valid ANSI case on database 1 returns an empty clause, which must not swallow a wrong
  // collation number.
  for (const auto& [collation, database] : {std::pair<Byte, Byte>{3, 0}, {3, 1}, {3, 2}, {0, 3}, {255, 255}})
    EXPECT_THROW(ZtCollateClause(collation, database, SK), EAssertionFailed) << int(collation) << "/" << int(database);
}

TEST(DatabaseLocalization, ClientSettingsCanAskForTheCzechCollation) {
  // Without the service the setting counts as off.
  EXPECT_EQ(ZtCollateClause(0, 2, SK), u"COLLATE Slovak_CI_AS");
  {
    ScopedClientSettings settings(false);
    EXPECT_EQ(ZtCollateClause(0, 2, SK), u"COLLATE Slovak_CI_AS");
  }
  {
    // With the setting on, a Slovak and a Swiss request both get Czech names, and so does the
    // plain locale lookup.
    ScopedClientSettings settings(true);
    EXPECT_EQ(ZtCollateClause(0, 2, SK), u"COLLATE Czech_CI_AS");
    EXPECT_EQ(ZtCollateClause(0, 1, CH), u"COLLATE XCZECH_CI");
    EXPECT_EQ(CFxDatabaseLocalization::FB_Unicode_Collation_Locale(CH), u"cs_CZ");
  }
  // The block above has ended and taken the service with it, so the Swiss locale is back.
  EXPECT_EQ(CFxDatabaseLocalization::FB_Unicode_Collation_Locale(CH), u"de_CH");
}

// Codes 0 to 10 never get a prefix. Codes 11 to 13 get N on databases 1 and 2 and nothing on
// database 0, and code 14 is refused.
TEST(DatabaseLocalization, NationalLiteralPrefix) {
  EXPECT_EQ(ZtDatabaseKindOfEdition, ZtDatabaseKindOfRunningEdition());
  // The test overwrites a global, so its value is kept here and put back at the end; later tests
  // would otherwise run with database kind 3.
  const Byte saved = ZtDatabaseKindOfEdition;
  struct Case {
    Byte Database;
    const char16_t* ForNational;
  };
  for (const Case c : {Case{0, u""}, Case{1, u"N"}, Case{2, u"N"}}) {
    ZtDatabaseKindOfEdition = c.Database;
    for (Byte code = 0; code <= 10; ++code) EXPECT_EQ(ZtNationalLiteralPrefix(code), u"") << int(code);
    for (Byte code = 11; code <= 13; ++code) EXPECT_EQ(ZtNationalLiteralPrefix(code), c.ForNational) << int(code);
    EXPECT_THROW(ZtNationalLiteralPrefix(14), EAssertionFailed);
  }
  // Database kind 3 is unknown. It raises for code 11, whose prefix depends on the database, but
  // not for code 5, whose prefix is empty on any of them.
  ZtDatabaseKindOfEdition = 3;
  EXPECT_THROW(ZtNationalLiteralPrefix(11), EAssertionFailed);
  EXPECT_EQ(ZtNationalLiteralPrefix(5), u"");
  ZtDatabaseKindOfEdition = saved;
}

}  // namespace
