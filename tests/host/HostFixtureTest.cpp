// Fixtures of the host stand-in: schema, rows and repository keys from a
// small text, loaded whole or not at all.
#include <gtest/gtest.h>

#include <fstream>

#include "HostTesting.h"
#include "host/HostStorage.h"

namespace zt::host {
namespace {

// After C++ unescaping the rows hold the loader's own escapes: `\|` is a bar inside a value, `\N`
// is NULL, `\x0102` is a blob of two bytes, `\x` is an empty blob, `\t` is a tab and `\\` is a
// backslash. Quotes, semicolons and `--` inside a row are plain text. One key section names its
// root and the other does not.
constexpr char16_t kFixture[] =
    u"# a comment before the first section\n"
    u"[sql]\n"
    u"CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(60), SEATS INTEGER, LOGO BLOB);\n"
    u"INSERT INTO HOST_META (NAME, VALUE) VALUES ('DBVersion', '5.2');\n"
    u"[rows FIRMS]\n"
    u"ID|NAME|SEATS|LOGO\n"
    u"# a comment between rows\n"
    u"0000000101|Alfa \\| Beta|12|\\x0102\n"
    u"0000000201|O'Neil; -- not a comment|\\N|\\N\n"
    u"0000000301|tab\\there\\\\|0|\\x\n"
    u"[key \\PERSISTENCE\\CLASSES\\X]\n"
    u"Name=string:Firms\n"
    u"Size=integer:3\n"
    u"[key CLASSES_ROOT \\BOLinkManagers\\L1]\n"
    u"SourceCLSID=string:ABC\n";

class HostFixture : public ::testing::Test {
 protected:
  // Reads the table back as text for comparison. SQLite's quote() writes a blob as X'0102' and a
  // missing one as NULL, which keeps an empty blob, X'', apart from NULL. SEATS is checked by its
  // value class for the same reason. The ORDER BY makes the row order fixed.
  std::vector<std::vector<String>> Rows() {
    auto c = f.Host().Database().OwnConnection();
    THostSQLiteGuard guard(c->Lock());
    auto q = c->Prepare(u"SELECT ID, NAME, SEATS, quote(LOGO) FROM FIRMS ORDER BY ID");
    std::vector<std::vector<String>> out;
    while (q->Step())
      out.push_back({q->ColumnText(0), q->ColumnText(1),
                     q->ColumnClass(2) == THostValueClass::Null ? String(u"NULL") : q->ColumnText(2),
                     q->ColumnText(3)});
    return out;
  }
  testing::THostFixtureBase f;
};

TEST_F(HostFixture, LoadsSchemaRowsAndKeys) {
  THostFixture::LoadText(f.Host(), kFixture);
  const std::vector<std::vector<String>> expected = {
      {u"0000000101", u"Alfa | Beta", u"12", u"X'0102'"},
      {u"0000000201", u"O'Neil; -- not a comment", u"NULL", u"NULL"},
      {u"0000000301", u"tab\there\\", u"0", u"X''"},
  };
  EXPECT_EQ(Rows(), expected);
  const IPtr<IZtComStorage> s = f.Host().NewStorage(false);
  s->Open(u"m", u"u");
  ASSERT_TRUE(s->OpenKey(u"\\PERSISTENCE\\CLASSES\\X", false));
  EXPECT_EQ(s->ReadData(u"Name").AsString(), u"Firms");
  EXPECT_EQ(s->ReadData(u"Size").AsInteger(), 3);
  // The first key was found under the root a new storage starts with. The second was loaded under
  // CLASSES_ROOT, so the root must be switched before it can be opened.
  s->Set_RootKey(CLASSES_ROOT);
  ASSERT_TRUE(s->OpenKey(u"\\BOLinkManagers\\L1", false));
  EXPECT_EQ(s->ReadData(u"SourceCLSID").AsString(), u"ABC");
  // The version comes from the INSERT in the [sql] section, which writes to a table the fixture
  // text does not create itself.
  EXPECT_EQ(f.Host().Session(Maybe::Nothing<TSessionConnectionItem>())->GetConnection()->GetDBVersion(), u"5.2");
}

TEST_F(HostFixture, LoadsFromAFile) {
  testing::TTempFolder folder;
  const std::string path = folder.Path() + "/fixture.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFile reads it.
  std::ofstream(path) << StringToUtf8(kFixture);
  THostFixture::LoadFile(f.Host(), Utf8ToString(path));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_THROW(THostFixture::LoadFile(f.Host(), folder.File("missing.txt")), EHost);
}

TEST_F(HostFixture, AFaultyFixtureLoadsNothingAndNamesItsLine) {
  const struct {
    const char16_t* Text;
    const char16_t* Where;
  } cases[] = {
      {u"[sql]\nCREATE TABLE FIRMS (ID TEXT);\n[rows FIRMS]\nID|NAME\n", u"f, line 4"},
      {u"[sql]\nCREATE TABLE FIRMS (ID TEXT);\n[rows FIRMS]\nID\na|b\n", u"f, line 5"},
      {u"[sql]\nCREATE TABLE FIRMS (ID TEXT);\n[rows FIRMS]\nID\n\\q\n", u"f, line 5"},
      {u"[sql]\nCREATE TABLE FIRMS (ID TEXT);\n[key \\A]\nX=integer:1\nY=integer:z\n", u"f, line 5"},
      {u"stray text\n", u"f, line 1"},
      {u"[sql]\nCREATE TABLE FIRMS (ID TEXT);\nNOT SQL;\n", u"f, line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    try {
      THostFixture::LoadText(f.Host(), c.Text, u"f");
      ADD_FAILURE() << "loaded";
    } catch (const EHost& e) {
      // Position 0 means that the message starts with the given name and line, not merely that it
      // contains them.
      EXPECT_EQ(e.Message().find(c.Where), 0u) << StringToUtf8(e.Message());
    }
    // Nothing of it stayed.
    auto conn = f.Host().Database().OwnConnection();
    THostSQLiteGuard guard(conn->Lock());
    // The CREATE TABLE in most of these texts is valid by itself, so a count of 0 shows that the
    // schema change was undone together with the rest.
    auto q = conn->Prepare(u"SELECT count(*) FROM sqlite_master WHERE name = 'FIRMS'");
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(q->ColumnInt64(0), 0);
    auto k = conn->Prepare(u"SELECT count(*) FROM HOST_KEYS");
    ASSERT_TRUE(k->Step());
    EXPECT_EQ(k->ColumnInt64(0), 0);
  }
}

}  // namespace
}  // namespace zt::host
