/*
 * Tests the SQLite layer and the dump of SQLite tables into data trees, using databases in memory.
 * SaveSQLite3Table turns a table into a tree, and LoadSQLite3Table creates and fills a table from
 * one; Rows then writes query results as strings for comparison. One test also sends the tree
 * through its stream form, while others build the tree by hand with TableTree to choose exactly
 * what the load meets. The last tests cover type classes, collations and the choice of the library
 * name.
 */
#include "base/lib/Core/uSQLite3.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/lib/Core/uMarshal.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLZLib.h"
#include "zt/zrl/iZRLZLibFunc.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;

// Each call opens a database of its own, which is gone when the object is freed, so tests share no
// tables.
std::unique_ptr<TZtSQLite3Database> Memory() { return std::make_unique<TZtSQLite3Database>(u":memory:"); }

// Every row of the statement's result, each column as its value class and
// its value, so that storage classes count as well as values.
std::vector<std::string> Rows(TZtSQLite3Database& db, StringView sql) {
  std::vector<std::string> rows;
  auto st = db.Prepare(sql);
  while (st->Step()) {
    std::string row;
    for (Integer k = 0; k < st->ColumnCount(); ++k) {
      if (k) row += " | ";
      // The class is that of the value in this row, so a NULL in an INTEGER column reads NULL. A
      // row of 1 and x becomes "int 1 | text x"; an empty blob becomes "blob", distinct from NULL.
      switch (st->ColumnValueClass(k)) {
        case svcNull: row += "NULL"; break;
        case svcInteger: row += "int " + std::to_string(st->ColumnInt(k)); break;
        case svcInt64: row += "int64 " + std::to_string(st->ColumnInt64(k)); break;
        case svcFloat: row += "float " + std::to_string(st->ColumnDouble(k)); break;
        case svcText: row += "text " + StringToUtf8(st->ColumnText(k)); break;
        case svcClob: row += "clob " + StringToUtf8(st->ColumnClob(k)); break;
        case svcBlob: {
          row += "blob";
          for (Byte b : st->ColumnBlob(k)) row += " " + std::to_string(b);
          break;
        }
      }
    }
    rows.push_back(row);
  }
  return rows;
}

TBytes Deflated(const TBytes& plain) {
  TZRLMemoryStream in(plain), out;
  ZRLZLibFunc::Compress(&in, &out, 0, ZRLZLib::zcDefault);
  return out.ToBytes();
}

// Sends the tree through its stream form.
IPtr<IZtDataTreeNode> ThroughStream(IZtDataTreeNode* tree) {
  TBytesStream stream;
  tree->SaveToStream(&stream);
  // Saving leaves the position at the end; without going back to 0 the load would find no data.
  stream.SetPosition(0);
  IPtr<IZtDataTreeNode> back = ZtNewBinaryDataTree();
  back->LoadFromStream(&stream);
  return back;
}

TEST(SQLite3Table, EveryColumnTypeSurvivesDumpAndRecreation) {
  auto db = Memory();
  db->Exec(
      u"CREATE TABLE src (i INTEGER, l BIGINT, w INT64, f DOUBLE, t TEXT, v VARCHAR(20),"
      u" b BLOB, c CLOB, n)");
  auto ins = db->Prepare(u"INSERT INTO src VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // SQLite keeps bindings across a reset, so ClearBindings is what makes unbound parameters NULL
  // in the next row. The last row below binds just columns 1 and 7 and relies on it.
  auto row = [&](auto bind) {
    bind(*ins);
    ins->Step();
    ins->Reset();
    ins->ClearBindings();
  };
  const TBytes zlibLooking = Deflated(TBytes(50, 'z'));  // would be inflated if stored as is
  row([&](TZtSQLite3Statement& s) {
    s.BindInt(1, -5);
    s.BindInt64(2, Int64(1) << 40);
    s.BindInt64(3, -(Int64(1) << 35));
    s.BindDouble(4, 12.5);
    s.BindText(5, u"Ťava");
    s.BindText(6, u"");
    s.BindBlob(7, TBytes{0, 1, 2, 255});
    s.BindClob(8, u"dlhý text");
    s.BindText(9, u"bez typu");
  });
  row([&](TZtSQLite3Statement& s) {  // every column NULL
    for (Integer k = 1; k <= 9; ++k) s.BindNull(k);
  });
  row([&](TZtSQLite3Statement& s) {
    s.BindInt(1, 2147483647);
    s.BindInt64(2, 3);
    s.BindInt64(3, 4);
    s.BindDouble(4, -0.25);
    s.BindText(5, u"a'b\"c");
    s.BindText(6, u"x");
    // The column's own bytes are compressed data here. They must come back as the same bytes, not
    // as the fifty letters inside.
    s.BindBlob(7, zlibLooking);
    s.BindClob(8, u"");
    s.BindNull(9);
  });
  row([&](TZtSQLite3Statement& s) {  // an empty blob is not NULL; a big integer in an INTEGER column
    // 2 to the power 33 is 8589934592, which must not be cut to 32 bits although the column is
    // declared INTEGER.
    s.BindInt64(1, Int64(1) << 33);
    s.BindBlob(7, TBytes());
  });
  const std::vector<std::string> before = Rows(*db, u"SELECT * FROM src ORDER BY ROWID");
  // Without this check two empty lists would compare equal below.
  ASSERT_EQ(before.size(), 4u);

  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ZtMarshal->SaveSQLite3Table(tree.get(), u"T", db.get(), u"src");
  const IPtr<IZtDataTreeNode> back = ThroughStream(tree.get());
  ZtMarshal->LoadSQLite3Table(back.get(), u"T", db.get(), u"copy");
  EXPECT_EQ(Rows(*db, u"SELECT * FROM copy ORDER BY ROWID"), before);

  // The tree's form: FieldDefs with DataType then Name, Rows of R and F.
  const IPtr<IZtDataTreeNode> t = tree->GetChild(u"T");
  std::string kinds;
  for (auto d = t->GetChild(u"FieldDefs")->FirstChild(); d; d = d->Next()) {
    EXPECT_EQ(d->Name(), u"FieldDef");
    EXPECT_EQ(d->FirstChild()->Name(), u"DataType");
    kinds += std::to_string(d->ReadInteger(u"DataType", 0)) + " ";
  }
  // One kind per column, in order: INTEGER gives 3, BIGINT and INT64 25, DOUBLE 6, TEXT and
  // VARCHAR 1, BLOB 15, CLOB 16, and the column without a declared type 1, as for text.
  EXPECT_EQ(kinds, "3 25 25 6 1 1 15 16 1 ");
  EXPECT_EQ(t->GetChild(u"Rows")->FirstChild()->Name(), u"R");
  EXPECT_EQ(t->GetChild(u"Rows")->FirstChild()->FirstChild()->Name(), u"F");
  // A NULL is the zero value of its column, marked so that it comes back.
  const IPtr<IZtDataTreeNode> nullInt = t->GetChild(u"Rows")->FirstChild()->Next()->FirstChild();
  EXPECT_EQ(nullInt->AsInteger(), 0);
  EXPECT_TRUE(nullInt->ReadBooleanAttribute(u"Null", false));
}

TEST(SQLite3Table, EmptyTablesAndMissingNodesDoNothing) {
  auto db = Memory();
  db->Exec(u"CREATE TABLE e (a INTEGER)");
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ZtMarshal->SaveSQLite3Table(tree.get(), u"T", db.get(), u"e");
  // An empty table adds no node, not even its column definitions, so the load that follows finds
  // no T and creates nothing.
  EXPECT_FALSE(tree->FirstChild());
  ZtMarshal->LoadSQLite3Table(tree.get(), u"T", db.get(), u"made");
  EXPECT_TRUE(Rows(*db, u"SELECT name FROM sqlite_master WHERE name = 'made'").empty());

  // FieldDefs without Rows: the table is created empty.
  IPtr<IZtDataTreeNode> defsOnly = ZtNewBinaryDataTree();
  IPtr<IZtDataTreeNode> def = defsOnly->AddChild(u"T")->AddChild(u"FieldDefs")->AddChild(u"FieldDef");
  def->WriteInteger(u"DataType", 3, 0);
  def->WriteString(u"Name", u"a", u"");
  ZtMarshal->LoadSQLite3Table(defsOnly.get(), u"T", db.get(), u"made");
  // The count also proves that the table exists, since a query on a missing table throws.
  EXPECT_EQ(Rows(*db, u"SELECT count(*) FROM made"), std::vector<std::string>{"int 0"});
  EXPECT_THROW(ZtMarshal->SaveSQLite3Table(nullptr, u"T", db.get(), u"e"), EAssertionFailed);
  EXPECT_THROW(ZtMarshal->LoadSQLite3Table(tree.get(), u"T", nullptr, u"e"), EAssertionFailed);
}

// Builds a table tree: the kinds and names of the columns, then rows of
// values set by the callers.
IPtr<IZtDataTreeNode> TableTree(std::vector<std::pair<Integer, String>> columns,
                               const std::function<void(IZtDataTreeNode* rows)>& fill) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  IPtr<IZtDataTreeNode> t = tree->AddChild(u"T");
  IPtr<IZtDataTreeNode> defs = t->AddChild(u"FieldDefs");
  for (auto& [kind, name] : columns) {
    IPtr<IZtDataTreeNode> d = defs->AddChild(u"FieldDef");
    d->WriteInteger(u"DataType", kind, 0);
    d->WriteString(u"Name", name, u"");
  }
  // Rows is added even when fill leaves it empty. An F carries no column name, so fill must add
  // the values of each R in column order.
  fill(t->AddChild(u"Rows").get());
  return tree;
}

TEST(SQLite3Table, NamesAreQuotedAndValuesBoundNeverSpliced) {
  auto db = Memory();
  db->Exec(u"CREATE TABLE keep (x INTEGER)");
  // Both names contain a double quote followed by further SQL. Quoting doubles that character, so
  // the rest stays part of the name; the table keep must still be there after the load.
  const String hostileTable = u"t\"; DROP TABLE keep; --";
  const String hostileColumn = u"a\") VALUES (1); DROP TABLE keep; --";
  IPtr<IZtDataTreeNode> tree = TableTree({{3, hostileColumn}, {1, u"b"}}, [](IZtDataTreeNode* rows) {
    IPtr<IZtDataTreeNode> r = rows->AddChild(u"R");
    r->AddChild(u"F")->SetAsInteger(1);
    r->AddChild(u"F")->SetAsString(u"'); DROP TABLE keep; --");
  });
  ZtMarshal->LoadSQLite3Table(tree.get(), u"T", db.get(), hostileTable);
  EXPECT_EQ(Rows(*db, u"SELECT count(*) FROM keep"), std::vector<std::string>{"int 0"});
  EXPECT_EQ(Rows(*db, u"SELECT * FROM \"t\"\"; DROP TABLE keep; --\""),
            std::vector<std::string>{"int 1 | text '); DROP TABLE keep; --"});
  // SQLite keeps the text of the CREATE statement, which shows the doubled quotes and the declared
  // types: kind 3 becomes INTEGER, kind 1 TEXT COLLATE ANSI.
  EXPECT_EQ(Rows(*db, u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name LIKE 't%'"),
            std::vector<std::string>{"text CREATE TABLE \"t\"\"; DROP TABLE keep; --\" (\r\n"
                                     "\"a\"\") VALUES (1); DROP TABLE keep; --\" INTEGER,\r\n"
                                     "\"b\" TEXT COLLATE ANSI\r\n)"});

  // Saving the hostile table reads it back by its quoted name.
  IPtr<IZtDataTreeNode> out = ZtNewBinaryDataTree();
  ZtMarshal->SaveSQLite3Table(out.get(), u"T", db.get(), hostileTable);
  EXPECT_EQ(out->GetChild(u"T")->GetChild(u"FieldDefs")->FirstChild()->ReadString(u"Name", u""),
            hostileColumn);
  // The length 3 makes String keep the zero character in the middle. Quoting refuses such a name
  // instead of shortening it to a.
  EXPECT_THROW(ZtSQLite3QuoteIdentifier(String(u"a\0b", 3)), ESQLite3);
}

TEST(SQLite3Table, StoredBlobsInflateWhenTheyAreZlibData) {
  auto db = Memory();
  const TBytes plain{'h', 'e', 'l', 'l', 'o'};
  IPtr<IZtDataTreeNode> tree = TableTree({{15, u"b"}, {12, u"c"}}, [&](IZtDataTreeNode* rows) {
    IPtr<IZtDataTreeNode> r = rows->AddChild(u"R");
    // The tree holds the compressed form and the load inflates it, so the table gets the five
    // bytes of hello. The value after it cannot be inflated and goes in unchanged as 120 156 1.
    r->AddChild(u"F")->SetAsData(Deflated(plain));
    r->AddChild(u"F")->SetAsData(TBytes{0x78, 0x9C, 0x01});  // a broken zlib stream: as stored
  });
  ZtMarshal->LoadSQLite3Table(tree.get(), u"T", db.get(), u"blobs");
  EXPECT_EQ(Rows(*db, u"SELECT * FROM blobs"),
            std::vector<std::string>{"blob 104 101 108 108 111 | blob 120 156 1"});
}

TEST(SQLite3Table, RowsOfOtherLengthsAndUnknownKinds) {
  auto db = Memory();
  IPtr<IZtDataTreeNode> tree = TableTree({{3, u"a"}, {6, u"b"}}, [](IZtDataTreeNode* rows) {
    IPtr<IZtDataTreeNode> r1 = rows->AddChild(u"R");
    r1->AddChild(u"F")->SetAsInteger(1);
    r1->AddChild(u"F")->SetAsFloat(1.5);
    r1->AddChild(u"F")->SetAsInteger(99);  // beyond the last column: ignored
    rows->AddChild(u"R")->AddChild(u"F")->SetAsInteger(2);  // the missing value is NULL
  });
  ZtMarshal->LoadSQLite3Table(tree.get(), u"T", db.get(), u"r");
  EXPECT_EQ(Rows(*db, u"SELECT * FROM r ORDER BY ROWID"),
            (std::vector<std::string>{"int 1 | float 1.500000", "int 2 | NULL"}));

  // Kind 8 is refused because of the column definition alone, as Rows is empty here.
  IPtr<IZtDataTreeNode> bad = TableTree({{8, u"a"}}, [](IZtDataTreeNode*) {});
  EXPECT_THROW(ZtMarshal->LoadSQLite3Table(bad.get(), u"T", db.get(), u"bcd"), EAssertionFailed);

  // The row is needed: an empty table would save nothing, as an earlier test shows, and the type
  // NUMERIC might go unnoticed.
  db->Exec(u"CREATE TABLE odd (a NUMERIC); INSERT INTO odd VALUES (1)");
  IPtr<IZtDataTreeNode> out = ZtNewBinaryDataTree();
  EXPECT_THROW(ZtMarshal->SaveSQLite3Table(out.get(), u"T", db.get(), u"odd"), ESQLite3);
  // SQLite's own errors pass: a table that exists already.
  EXPECT_THROW(ZtMarshal->LoadSQLite3Table(tree.get(), u"T", db.get(), u"r"), ESQLite3);
}

TEST(SQLite3Layer, TypeClassesAndCollations) {
  struct Row {
    const char16_t* declared;
    TZtSQLite3TypeClass cls;
  };
  // Case is ignored, and so is a length in parentheses: NVARCHAR(10) counts as text.
  for (const Row& r : {Row{u"", stcNone}, Row{u"null", stcNone}, Row{u"int", stcInteger},
                       Row{u"INTEGER", stcInteger}, Row{u"int64", stcInt64}, Row{u"BIGINT", stcInt64},
                       Row{u"double precision", stcFloat}, Row{u"FLOAT", stcFloat}, Row{u"text", stcText},
                       Row{u"NVARCHAR(10)", stcText}, Row{u"blob", stcBlob}, Row{u"Clob", stcClob}}) {
    SCOPED_TRACE(StringToUtf8(r.declared));
    EXPECT_EQ(ZtSQLite3TypeClassOf(r.declared), r.cls);
  }
  EXPECT_THROW(ZtSQLite3TypeClassOf(u"DECIMAL(10,2)"), ESQLite3);

  auto db = Memory();
  // Column s compares by ANSI, column i by ANSI_IC, whose name is accepted in lower case. Among b,
  // A and a, the value B matches b in i and nothing in s.
  db->Exec(u"CREATE TABLE c (s TEXT COLLATE ANSI, i TEXT COLLATE ansi_ic)");
  db->Exec(u"INSERT INTO c VALUES ('b', 'b'), ('A', 'A'), ('a', 'a')");
  EXPECT_EQ(Rows(*db, u"SELECT count(*) FROM c WHERE i = 'B'"), std::vector<std::string>{"int 1"});
  EXPECT_EQ(Rows(*db, u"SELECT count(*) FROM c WHERE s = 'B'"), std::vector<std::string>{"int 0"});
  // Prepare refuses a second statement, whereas Exec runs several, as the creation of the table
  // odd relies on.
  EXPECT_THROW(db->Prepare(u"SELECT 1; SELECT 2"), ESQLite3);
  EXPECT_THROW(db->Exec(u"SELECT * FROM missing"), ESQLite3);
}

TEST(SQLite3Layer, LibraryNameComesFromTheSetterTheEnvironmentOrTheDefault) {
  unsetenv("PLAVEX_SQLITE_LIBRARY");
  EXPECT_EQ(ZtSQLite3LibraryName(), u"libsqlite3.so.0");
  setenv("PLAVEX_SQLITE_LIBRARY", "from-env.so", 1);
  EXPECT_EQ(ZtSQLite3LibraryName(), u"from-env.so");
  // The environment variable is still set at this point, which shows that the setter's name goes
  // first.
  ZtSetSQLite3LibraryName(u"from-setter.so");
  EXPECT_EQ(ZtSQLite3LibraryName(), u"from-setter.so");
  // Both settings last as long as the process, so they are withdrawn before the test ends and the
  // default applies again.
  ZtSetSQLite3LibraryName(u"");
  unsetenv("PLAVEX_SQLITE_LIBRARY");
  EXPECT_EQ(ZtSQLite3LibraryName(), u"libsqlite3.so.0");
}

}  // namespace
