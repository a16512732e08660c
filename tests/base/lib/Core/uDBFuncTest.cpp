/*
 * Checks how SQL scripts written once for several engines are turned into the text for Firebird,
 * Oracle or MS SQL. A conversion keeps the sections meant for the requested kind, normalizes line
 * breaks, rewrites some constructs for Oracle and fills in placeholders for national types and
 * collations. Two inputs steer it: the kind passed in and the process-wide ZtDatabaseDialect. The
 * Convert helper sets both to the same value, while the later tests set them apart to show which
 * one decides what.
 */
#include "base/lib/Core/uDBFunc.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "base/lib/Core/iDBTypes.h"

namespace {

using namespace zt;

// Returns the message of the assertion that f raises, or a fixed text if it returns normally.
// Other exceptions pass through and fail the test.
template <class F>
String AssertionText(F&& f) {
  try {
    f();
  } catch (const rtl::EAssertionFailed& e) {
    return e.Message();
  }
  return u"(no assertion)";
}

// Runs each case with the process-wide dialect it needs and puts the
// build's dialect back afterwards.
class SqlDialect : public ::testing::Test {
 protected:
  void TearDown() override { ZtDatabaseDialect = fSaved; }
  // Sets the dialect as well as the kind, since type and collation placeholders follow the
  // dialect. It stays set until the next call or TearDown.
  String Convert(Byte kind, StringView script, bool block = false) {
    ZtDatabaseDialect = kind;
    return ZtSQLScriptForDatabaseKind(kind, script, block);
  }
  // Read when the fixture is constructed, before the test body can change the dialect. Each test
  // gets its own fixture and so its own saved value.
  Byte fSaved = ZtDatabaseDialect;
};

TEST_F(SqlDialect, PlainTextLosesEmptyLinesForEveryKind) {
  for (Byte kind : {ZtDatabaseFirebird, ZtDatabaseOracle, ZtDatabaseMSSQL}) {
    // Every kind of break becomes CR LF, and the break at the end is dropped along with the empty
    // lines.
    EXPECT_EQ(Convert(kind, u"a\r\n\r\nb\nc\r\rd\n"), u"a\r\nb\r\nc\r\nd") << int(kind);
    EXPECT_EQ(Convert(kind, u"a\n  \nb"), u"a\r\n  \r\nb") << int(kind);  // blanks are a line
    EXPECT_EQ(Convert(kind, u""), u"") << int(kind);
    EXPECT_EQ(Convert(kind, u"\r\n"), u"") << int(kind);
  }
}

TEST_F(SqlDialect, MarkerLinesChooseSections) {
  struct Case {
    const char16_t* script;
    const char16_t* firebird;
    const char16_t* oracle;
    const char16_t* mssql;
  };
  // A marker holds until the next one, and text before the first marker goes to every kind.
  // Markers are case-sensitive, so "#all" in the last row is plain text inside the "#MS" section
  // and reaches MS SQL only.
  const Case cases[] = {
      {u"#IB\na\n#ORAMS\nb\n#ALL\nc", u"a\r\nc", u"b\r\nc", u"b\r\nc"},
      {u"first\n#ORA\no\n#MS\nm\n#IB\ni", u"first\r\ni", u"first\r\no", u"first\r\nm"},
      {u"  #ORA  \no", u"", u"o", u""},            // blanks around a marker
      {u"#ORA\t\no", u"#ORA\t\r\no", u"#ORA\t\r\no", u"#ORA\t\r\no"},  // a tab: no marker
      {u"#MS\n#all\n#FB", u"", u"", u"#all\r\n#FB"},                    // other case, no engine
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(ZtDatabaseFirebird, c.script), c.firebird) << StringToUtf8(c.script);
    EXPECT_EQ(Convert(ZtDatabaseOracle, c.script), c.oracle) << StringToUtf8(c.script);
    EXPECT_EQ(Convert(ZtDatabaseMSSQL, c.script), c.mssql) << StringToUtf8(c.script);
  }
}

TEST_F(SqlDialect, OracleLineRewrites) {
  struct Case {
    const char16_t* line;
    const char16_t* oracle;
  };
  // An existing ":old." or "gold." also keeps the plain "old." after it from getting its colon,
  // and "gnew." does the same for "new.". A procedure call becomes a block with exactly one
  // semicolon, whether or not the source had one.
  const Case cases[] = {
      {u"old.ID = new.ID", u":old.ID = :new.ID"},
      {u"OLD.Id <> New.Id", u":old.Id <> :new.Id"},        // any case; the replacement as written
      {u":old.ID = old.X", u":old.ID = old.X"},            // ":old." already there
      {u"gold.X = old.X", u"gold.X = old.X"},              // so is "gold."
      {u"bold.X", u"b:old.X"},                             // no word boundaries
      {u"x = gnew.A or new.B", u"x = gnew.A or new.B"},
      {u"when exception E do", u"when E do"},
      {u"x = 1 /*end if*/", u"x = 1 end if;"},
      {u"select a /*:*/b", u"select a :b"},
      {u"execute procedure P(1)", u"begin\r\n  P(1);\r\nend;"},
      {u"EXECUTE PROCEDURE P(new.A);   ", u"begin\r\n  P(:new.A);\r\nend;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(ZtDatabaseOracle, c.line), c.oracle) << StringToUtf8(c.line);

  // As a block, the statement is enclosed in a changed terminator, two backslashes once the
  // literal is unescaped, so that the semicolons inside do not end it early.
  EXPECT_EQ(Convert(ZtDatabaseOracle, u"execute procedure P(1)", true),
            u"#SET TERM \\\\\r\n\r\nbegin\r\n  P(1);\r\nend;\r\n\\\\\r\n\r\n#SET TERM ;");
}

TEST_F(SqlDialect, FirebirdAndMsSqlDropTheOracleComments) {
  for (Byte kind : {ZtDatabaseFirebird, ZtDatabaseMSSQL}) {
    // Only the comments themselves go, in any case; the blanks around them stay, hence the
    // trailing blank on each line.
    EXPECT_EQ(Convert(kind, u"x = 1 /*end if*/\nselect a /*:*/b /*END IF*/"), u"x = 1 \r\nselect a b ")
        << int(kind);
    EXPECT_EQ(Convert(kind, u"execute procedure P(old.A)"), u"execute procedure P(old.A)") << int(kind);
  }
}

// The placeholders match in any case, and the length behind them is left as it is.
TEST_F(SqlDialect, NationalTypesFollowTheDialect) {
  EXPECT_EQ(Convert(ZtDatabaseFirebird, u"#NVARCHAR(20) #nchar(1)"), u"VARCHAR(20) CHAR(1)");
  EXPECT_EQ(Convert(ZtDatabaseOracle, u"#NVARCHAR(20) #nchar(1)"), u"NVARCHAR2(20) NCHAR(1)");
  EXPECT_EQ(Convert(ZtDatabaseMSSQL, u"#NVARCHAR(20) #nchar(1)"), u"NVARCHAR(20) NCHAR(1)");
}

TEST_F(SqlDialect, CollationPlaceholdersPerKind) {
  // The longer placeholders all begin with "#COLLATION", so replacing the short one first would
  // leave tails such as "_CS" in the text. A placeholder that does not apply to a kind becomes
  // empty, and the blank before it stays.
  const StringView text = u"1 #COLLATION_ANSI_MS_ORA|2 #COLLATION_CS|3 #COLLATION_MS_ORA|4 #COLLATION_IB_MS|5 #collation";
  EXPECT_EQ(ZtSQLCollationForDatabaseKind(text, ZtDatabaseFirebird, CFxLocalization::lkSlovak),
            u"1 |2 COLLATE UNICODE_LOCALE_CS|3 |4 COLLATE UNICODE_LOCALE_CI|5 COLLATE UNICODE_LOCALE_CI");
  EXPECT_EQ(ZtSQLCollationForDatabaseKind(text, ZtDatabaseOracle, CFxLocalization::lkSlovak),
            u"1 COLLATE USING_NLS_COMP|2 COLLATE XSLOVAK|3 COLLATE XSLOVAK_CI|4 |5 COLLATE XSLOVAK_CI");
  EXPECT_EQ(ZtSQLCollationForDatabaseKind(text, ZtDatabaseMSSQL, CFxLocalization::lkSlovak),
            u"1 COLLATE Slovak_CS_AS|2 COLLATE Slovak_CS_AS|3 COLLATE Slovak_CI_AS|4 COLLATE Slovak_CI_AS|"
            u"5 COLLATE Slovak_CI_AS");
  // The language selects the collation name: the same placeholder gives Slovak_CI_AS for lkSlovak.
  EXPECT_EQ(ZtSQLCollationForDatabaseKind(u"#Collation_MS_ORA", ZtDatabaseMSSQL, CFxLocalization::lkSwitzer),
            u"COLLATE Latin1_General_CI_AS");
}

TEST_F(SqlDialect, SectionsFollowTheKindButCollationsTheDialect) {
  ZtDatabaseDialect = ZtDatabaseFirebird;
  // The Oracle section is chosen by the kind, yet VARCHAR and the collation are Firebird's,
  // because the dialect is still Firebird.
  EXPECT_EQ(ZtSQLScriptForDatabaseKind(ZtDatabaseOracle, u"#ORA\nx #NVARCHAR(5) #COLLATION\n#IB\ny", false),
            u"x VARCHAR(5) COLLATE UNICODE_LOCALE_CI");
  ZtDatabaseDialect = ZtDatabaseMSSQL;
  EXPECT_EQ(ZtSQLScriptForDialect(u"#IB\na\n#MS\nb #COLLATION", false), u"b COLLATE Slovak_CI_AS");
  EXPECT_EQ(ZtSQLCollationForDialect(u"#COLLATION_CS"), u"COLLATE Slovak_CS_AS");
}

TEST_F(SqlDialect, AnUnknownKindIsAnInternalError) {
  // The fallback text of AssertionText does not contain "uDBFunc", so this check also fails when
  // nothing is raised.
  EXPECT_NE(AssertionText([] { ZtSQLScriptForDatabaseKind(3, u"a", false); }).find(u"uDBFunc"), String::npos);
  EXPECT_NE(AssertionText([] { ZtSQLCollationForDatabaseKind(u"a", 3, CFxLocalization::lkSlovak); }),
            u"(no assertion)");
  // Here the bad value comes in through the dialect, which this function uses as its kind.
  // TearDown restores the old one.
  ZtDatabaseDialect = 7;
  EXPECT_NE(AssertionText([] { ZtSQLScriptForDialect(u"a", false); }), u"(no assertion)");
}

}  // namespace
