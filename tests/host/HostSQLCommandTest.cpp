// The host stand-in's prepared SQL commands: parameters are bound, never
// spliced into the SQL text; rows come back in row buffers typed after the
// columns; the results of Save, Delete and the row counts.
#include <gtest/gtest.h>

#include <functional>

#include "HostTesting.h"
#include "host/HostSQLCommand.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/uError.h"

namespace zt::host {
namespace {

// Runs prepared SQL commands against one table whose columns cover the types a row buffer tells
// apart, and checks what goes in, what comes out and what is refused. Each test gets a new host in
// memory, loaded with this schema, and one session that makes its commands. Parameters travel in
// an input row buffer whose field names match the placeholders. Rows come back through Load, which
// answers whether one was found, or through a cursor: Execute, then NewRow, Fetch and Next until
// GetEOF, then Close.
constexpr char16_t kSchema[] =
    u"[sql]\n"
    u"CREATE TABLE ITEMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(80), NOTE TEXT, QTY INTEGER,\n"
    u"  PRICE DOUBLE PRECISION, BIG BIGINT, AT DATETIME, DATA BLOB, FLAG BOOLEAN, VERSION INTEGER);\n";

class HostSQLCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    THostOptions options;
    options.Record = true;
    fHost = std::make_unique<testing::THostFixtureBase>(options);
    THostFixture::LoadText(Host(), kSchema);
    fSession = Host().Session(Maybe::Nothing<TSessionConnectionItem>());
  }
  void TearDown() override {
    // The session came from the host, so it is let go before the host is destroyed.
    fSession.Reset();
    fHost.reset();
  }
  THost& Host() { return fHost->Host(); }
  // The SQL text is both the cache key and what the builder returns, so the same text asks the
  // session for the same command again. The false marks the command as not volatile, which lets
  // the session keep it.
  IPtr<IZtSQLCommand> Command(const String& sql) {
    return fSession->GetCommand(sql, [sql]() { return TPair<String, bool>(sql, false); }).fSecond;
  }
  // Puts the same text into NAME and NOTE, so one value is tested both as string data and as memo
  // data.
  void Insert(const String& id, const String& name, Integer version = 1) {
    TZtInputRowBuffer p;
    p.NewStrData(u"ID", id);
    p.NewStrData(u"NAME", name);
    p.NewMemoData(u"NOTE", name);
    p.NewIntData(u"VERSION", version);
    Command(u"INSERT INTO ITEMS (ID, NAME, NOTE, VERSION) VALUES (:ID, :NAME, :NOTE, :VERSION)")->Insert(&p);
  }

  std::unique_ptr<testing::THostFixtureBase> fHost;
  IPtr<THostSession> fSession;
};

TEST_F(HostSQLCommand, ValuesNeverBecomeSQLText) {
  const String values[] = {
      u"O'Brien",
      u"it''s",
      u"a;b;",
      u"-- the rest is a comment",
      u"/* a comment */ x",
      u"'); DROP TABLE ITEMS; --",
      u"\" OR \"1\"=\"1",
      u":NAME and ?1 and @X and $Y",
      u"back\\slash",
      u"",
      u"line\nbreak\r\n",
      S("Žltý kôň ÚPĚL"),
      u"%s %d %%",
  };
  Integer n = 0;
  // The 13 values get the keys ID0 to ID12; the loop below counts n up again in the same order to
  // find them.
  for (const String& v : values) Insert(u"ID" + IntToStr(n++), v);

  const IPtr<IZtSQLCommand> load = Command(u"SELECT ID, NAME, NOTE FROM ITEMS WHERE ID = :ID");
  const IPtr<IZtSQLCommand> find = Command(u"SELECT ID FROM ITEMS WHERE NAME = :NAME AND NOTE = :NOTE");
  n = 0;
  for (const String& v : values) {
    SCOPED_TRACE(StringToUtf8(v));
    TZtRowBuffer row;
    ASSERT_TRUE(load->Load(u"ID" + IntToStr(n), &row));
    EXPECT_EQ(row.GetStrData(1), v);
    EXPECT_EQ(row.GetMemoData(2), v);
    // The value finds its row again when it is a parameter of a query.
    TZtInputRowBuffer p;
    p.NewStrData(u"NAME", v);
    p.NewMemoData(u"NOTE", v);
    TZtMultiRowsBuffer rows;
    // Execute already stands on the first match, so GetEOF is asked before anything is fetched;
    // Fetch then fills the row that NewRow added.
    find->Execute(&p, &rows);
    ASSERT_FALSE(find->GetEOF());
    rows.NewRow();
    find->Fetch(&rows);
    EXPECT_EQ(rows.GetStrData(0), u"ID" + IntToStr(n));
    // A second match would mean the value had widened the condition. Close ends this run before
    // the command is executed with the next value.
    EXPECT_FALSE(find->Next());
    find->Close();
    ++n;
  }
  EXPECT_EQ(Command(u"SELECT ID FROM ITEMS")->GetObjectCount(), n);
  // No SQL text the host prepared holds a value.
  for (const String& call : Host().Calls()) {
    if (call.rfind(u"SQL.Prepare ", 0) != 0) continue;
    for (const String& v : values) {
      if (v.size() > 2) {
        EXPECT_EQ(call.find(v), String::npos) << StringToUtf8(call);
      }
    }
  }
}

TEST_F(HostSQLCommand, SaveDeleteAndTestTellWhetherARowWasThere) {
  Insert(u"A", u"first", 3);
  // The version in the condition keeps a caller with an outdated row from overwriting it. The row
  // is at version 3, so a save with 2 touches no row and returns false. With 3 it touches one row
  // and raises the stored version to 4.
  const IPtr<IZtSQLCommand> save =
      Command(u"UPDATE ITEMS SET NAME = :NAME, VERSION = VERSION + 1 WHERE ID = :ID AND VERSION = :VERSION");
  TZtInputRowBuffer p;
  p.NewStrData(u"ID", u"A");
  p.NewStrData(u"NAME", u"second");
  p.NewIntData(u"VERSION", 2);
  EXPECT_FALSE(save->Save(&p)) << "another version";
  EXPECT_EQ(save->RowsAffected(), 0);
  TZtInputRowBuffer q;
  q.NewStrData(u"ID", u"A");
  q.NewStrData(u"NAME", u"second");
  q.NewIntData(u"VERSION", 3);
  EXPECT_TRUE(save->Save(&q));
  EXPECT_EQ(save->RowsAffected(), 1);

  const IPtr<IZtSQLCommand> test = Command(u"SELECT ID FROM ITEMS WHERE ID = :ID");
  EXPECT_TRUE(test->Test(u"A"));
  EXPECT_FALSE(test->Test(u"B"));

  const IPtr<IZtSQLCommand> del = Command(u"DELETE FROM ITEMS WHERE ID = :ID AND VERSION = :VERSION");
  // The save above moved the row to version 4, so 3 is out of date here. Once the row is gone,
  // even the right version finds nothing, and Delete returns false instead of raising.
  EXPECT_FALSE(del->Delete(u"A", 3));
  EXPECT_TRUE(del->Delete(u"A", 4));
  EXPECT_FALSE(del->Delete(u"A", 4));
  EXPECT_FALSE(test->Test(u"A"));
  TZtRowBuffer row;
  EXPECT_FALSE(test->Load(u"A", &row));
}

TEST_F(HostSQLCommand, RowsComeTypedAfterTheirColumns) {
  // The first line of a rows section names the columns, \N stands for NULL and \x starts the hex
  // digits of a blob. The bare \x in row 3 is a blob of no bytes, which must stay distinct from
  // NULL. 9000000000 is above 2147483647, so BIG would not fit 32 bits.
  THostFixture::LoadText(Host(),
                         u"[rows ITEMS]\n"
                         u"ID|NAME|NOTE|QTY|PRICE|BIG|AT|DATA|FLAG|VERSION\n"
                         u"1|one|a note|5|2.5|9000000000|45000.5|\\x00FF10|A|1\n"
                         u"2|\\N|\\N|\\N|\\N|\\N|\\N|\\N|\\N|1\n"
                         u"3|three|x|-7|0|1|1|\\x|N|1\n");
  // The window count has no declared column type behind it; it comes back as a 64-bit integer
  // holding 3, the number of rows.
  const IPtr<IZtSQLCommand> q =
      Command(u"SELECT ID, NAME, NOTE, QTY, PRICE, BIG, AT, DATA, FLAG, COUNT(*) OVER () AS N FROM ITEMS ORDER BY ID");
  EXPECT_TRUE(q->GetIsSelectSQL());
  TZtMultiRowsBuffer rows;
  q->Execute(nullptr, &rows);
  while (!q->GetEOF()) {
    rows.NewRow();
    q->Fetch(&rows);
    q->Next();
  }
  q->Close();
  // Lists the expected types in the order of the SELECT. The length is compared for string columns
  // only. FLAG, declared BOOLEAN, arrives as a string of one character, and GetBoolData reads A as
  // true and N as false.
  const struct {
    TZtDataType Type;
    Integer Chars;
  } expected[] = {{dtString, 10}, {dtString, 80}, {dtMemo, 0},     {dtInteger, 0}, {dtFloat, 0},
                  {dtInt64, 0},   {dtDateTime, 0}, {dtVarBytes, 0}, {dtString, 1},  {dtInt64, 0}};
  ASSERT_EQ(rows.Structure()->FieldCount(), 10);
  for (Integer i = 0; i < 10; ++i) {
    EXPECT_EQ(rows.Structure()->Field(i).fDataType, expected[i].Type) << i;
    if (expected[i].Type == dtString) {
      EXPECT_EQ(rows.Structure()->Field(i).CharLength(), expected[i].Chars) << i;
    }
  }
  ASSERT_EQ(rows.RowCount(), 3);
  rows.FirstRow();
  EXPECT_EQ(rows.GetStrData(1), u"one");
  EXPECT_EQ(rows.GetMemoData(2), u"a note");
  EXPECT_EQ(rows.GetIntData(3), 5);
  EXPECT_EQ(rows.GetFloatData(4), 2.5);
  EXPECT_EQ(rows.GetInt64Data(5), 9000000000LL);
  EXPECT_EQ(rows.GetFloatData(6), 45000.5);
  EXPECT_EQ(rows.GetBlobData(7), (TBytes{0x00, 0xFF, 0x10}));
  EXPECT_TRUE(rows.GetBoolData(8));
  EXPECT_EQ(rows.GetInt64Data(9), 3);
  rows.NextRow();
  for (Integer i = 1; i < 9; ++i) EXPECT_TRUE(rows.IsNull(i)) << i;
  rows.NextRow();
  EXPECT_EQ(rows.GetIntData(3), -7);
  EXPECT_FALSE(rows.IsNull(7));
  EXPECT_TRUE(rows.GetBlobData(7).empty());
  EXPECT_FALSE(rows.GetBoolData(8));

  // The structure alone, without rows.
  TZtRowBufferStructure structure(nullptr);
  q->PrepareStructure(&structure, nullptr);
  ASSERT_EQ(structure.FieldCount(), 10);
  EXPECT_EQ(structure.Field(2).fDataType, dtMemo);
  EXPECT_EQ(structure.Field(9).fFieldName, u"N");
}

TEST_F(HostSQLCommand, RefusesWhatItCannotBind) {
  TZtInputRowBuffer p;
  p.NewStrData(u"ID", u"A");
  try {
    Command(u"INSERT INTO ITEMS (ID, NAME) VALUES (:ID, :NAME)")->Insert(&p);
    FAIL();
  } catch (const EHost& e) {
    EXPECT_NE(e.Message().find(u":NAME"), String::npos) << StringToUtf8(e.Message());
  }
  // A bare question mark has no name to look up in the buffer, so it is refused though a value is
  // at hand.
  EXPECT_THROW(Command(u"INSERT INTO ITEMS (ID) VALUES (?)")->Insert(&p), EHost);
  // The statement is prepared when the command is first used.
  const IPtr<IZtSQLCommand> missing = Command(u"SELECT * FROM NO_SUCH_TABLE");
  EXPECT_THROW(missing->GetObjectCount(), EHostSQLite);
}

TEST_F(HostSQLCommand, RefusesValuesThatDoNotFitTheirColumn) {
  // SQLite keeps text that is no number in an INTEGER column as it is, so loading the row succeeds
  // and the refusal comes when QTY is read.
  THostFixture::LoadText(Host(), u"[rows ITEMS]\nID|QTY\nX|not a number\n");
  TZtRowBuffer row;
  try {
    Command(u"SELECT QTY FROM ITEMS WHERE ID = :ID")->Load(u"X", &row);
    FAIL();
  } catch (const EHost& e) {
    EXPECT_NE(e.Message().find(u"QTY"), String::npos);
  }
  // A rows buffer whose text column is shorter than the value.
  TZtRowBuffer shortName;
  shortName.Structure()->AddNewField()->Init(u"ID", dtString, 1);
  shortName.Structure()->CalculateRecordSize();
  try {
    // The field holds one character: X fits, while X joined with Y makes two and raises error
    // 12200.
    Command(u"SELECT ID FROM ITEMS WHERE ID = :ID")->Load(u"X", &shortName);
    Command(u"SELECT ID || 'Y' AS ID FROM ITEMS WHERE ID = :ID")->Load(u"X", &shortName);
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 12200) << "longer than its column";
  }
}

TEST_F(HostSQLCommand, ATextLongerThanItsColumnIsNeverStored) {
  // Turns a write into text, either the error's message or the word stored, so that refused and
  // accepted writes fit one table.
  const auto message = [](const std::function<void()>& fn) -> std::string {
    try {
      fn();
    } catch (const Exception& e) {
      return StringToUtf8(e.Message());
    }
    return "stored";
  };
  // The cases run in this order and lean on each other. B is stored with 80 characters, which the
  // update case doubles to 160; LATER is made in one case and renamed in another. Length counts
  // UTF-16 units: five characters beyond the basic plane make 10, and the letter a makes 11, one
  // too many for ID.
  const struct {
    const char* What;
    std::function<void()> Write;
    const char* Answer;
  } cases[] = {
      {"fixture row", [&] { THostFixture::LoadText(Host(), u"[rows ITEMS]\nID|NAME\nA|" + String(81, u'n') + u"\n"); },
       "The text for ITEMS.NAME has 81 characters; the column holds 80."},
      {"80 fit", [&] { THostFixture::LoadText(Host(), u"[rows ITEMS]\nID|NAME\nB|" + String(80, u'n') + u"\n"); },
       "stored"},
      {"bound insert", [&] { Insert(u"C", String(81, u'n')); }, "ITEMS.NAME has 81"},
      {"key of 11", [&] { Insert(u"DDDDDDDDDDD", u"d"); }, "ITEMS.ID has 11"},
      {"update", [&] { Command(u"UPDATE ITEMS SET NAME = NAME || NAME WHERE ID = 'B'")->GetObjectCount(); },
       "ITEMS.NAME has 160"},
      {"a number read as text", [&] { Command(u"UPDATE ITEMS SET FLAG = 10")->GetObjectCount(); },
       "ITEMS.FLAG has 2 characters; the column holds 1"},
      {"beyond the basic plane counts two", [&] { Insert(u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600a", u"e"); },
       "ITEMS.ID has 11"},
      {"table made by a statement",
       [&] {
         Command(u"CREATE TABLE LATER (CODE CHAR(3), MEMO TEXT)")->GetObjectCount();
         Command(u"INSERT INTO LATER (CODE, MEMO) VALUES ('ABCD', 'long enough')")->GetObjectCount();
       },
       "LATER.CODE has 4"},
      {"column added later",
       [&] {
         Command(u"ALTER TABLE ITEMS ADD COLUMN CODE VARCHAR(2)")->GetObjectCount();
         Command(u"UPDATE ITEMS SET CODE = 'XYZ'")->GetObjectCount();
       },
       "ITEMS.CODE has 3"},
      {"renamed table",
       [&] {
         Command(u"ALTER TABLE LATER RENAME TO RENAMED")->GetObjectCount();
         Command(u"INSERT INTO RENAMED (CODE) VALUES ('WXYZ')")->GetObjectCount();
       },
       "RENAMED.CODE has 4"},
  };
  for (const auto& c : cases) EXPECT_NE(message(c.Write).find(c.Answer), std::string::npos) << c.What << ": " << message(c.Write);
  TZtRowBuffer row;
  // B still has its 80 characters, so the refused update to 160 left the row as it was.
  ASSERT_TRUE(Command(u"SELECT NAME FROM ITEMS WHERE ID = :ID")->Load(u"B", &row));
  EXPECT_EQ(row.GetDataAsString(0), String(80, u'n'));
  EXPECT_FALSE(Command(u"SELECT NAME FROM ITEMS WHERE ID = :ID")->Load(u"A", &row)) << "the fixture loaded nothing";
}

TEST_F(HostSQLCommand, StatementsWithoutResultCountTheirRows) {
  Insert(u"A", u"a");
  Insert(u"B", u"b");
  const IPtr<IZtSQLCommand> all = Command(u"UPDATE ITEMS SET QTY = 1");
  EXPECT_FALSE(all->GetIsSelectSQL());
  TZtMultiRowsBuffer rows;
  all->Execute(nullptr, &rows);
  // The update has no condition and two rows exist, so it touches 2. With no result columns, the
  // cursor is at its end at once and the buffer's structure stays empty.
  EXPECT_EQ(all->RowsAffected(), 2);
  EXPECT_TRUE(all->GetEOF());
  EXPECT_EQ(rows.Structure()->FieldCount(), 0);
  const IPtr<IZtSQLCommand> none = Command(u"DELETE FROM ITEMS WHERE ID = 'none'");
  none->Execute(nullptr, &rows);
  EXPECT_EQ(none->RowsAffected(), 0);
}

}  // namespace
}  // namespace zt::host
