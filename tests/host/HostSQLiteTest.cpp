// The host stand-in's layer over SQLite: statements freed go back to their
// connection and come out again for the same text, reset and unbound; a
// kept statement follows a changed table; writes to the repository's key
// tree are watched and never kept.
#include <gtest/gtest.h>

#include "host/HostDatabase.h"
#include "host/HostSQLite.h"

namespace zt::host {
namespace {

class HostSQLiteKept : public ::testing::Test {
 protected:
  THostDatabase fDb{u"", 200};
  std::shared_ptr<THostSQLiteConnection> fC = fDb.NewConnection();
};

TEST_F(HostSQLiteKept, AFreedStatementComesBackResetAndUnbound) {
  fC->Exec(u"CREATE TABLE KEPT_T (N INTEGER); INSERT INTO KEPT_T VALUES (1), (2), (3)");
  const size_t idle = fC->IdleStatementCount();
  {
    auto s = fC->Prepare(u"SELECT N + ?1 FROM KEPT_T ORDER BY N");
    s->BindInt64(1, 10);
    ASSERT_TRUE(s->Step());
    EXPECT_EQ(s->ColumnInt64(0), 11);
    // Freed in the middle of its rows.
  }
  EXPECT_EQ(fC->IdleStatementCount(), idle + 1);
  EXPECT_FALSE(fC->InTransaction());
  {
    auto s = fC->Prepare(u"SELECT N + ?1 FROM KEPT_T ORDER BY N");
    EXPECT_EQ(fC->IdleStatementCount(), idle) << "the kept one was taken";
    ASSERT_TRUE(s->Step()) << "from the first row again";
    EXPECT_EQ(s->ColumnClass(0), THostValueClass::Null) << "no binding left over";
    // Two at once of one text: the second is compiled anew.
    auto t = fC->Prepare(u"SELECT N + ?1 FROM KEPT_T ORDER BY N");
    t->BindInt64(1, 100);
    ASSERT_TRUE(t->Step());
    EXPECT_EQ(t->ColumnInt64(0), 101);
  }
  EXPECT_EQ(fC->IdleStatementCount(), idle + 2);
  // A kept statement holds no lock on its table.
  fC->Exec(u"DROP TABLE KEPT_T");
}

TEST_F(HostSQLiteKept, AKeptStatementFollowsAChangedTable) {
  fC->Exec(u"CREATE TABLE KEPT_U (A INTEGER); INSERT INTO KEPT_U VALUES (7)");
  { auto s = fC->Prepare(u"SELECT * FROM KEPT_U"); EXPECT_EQ(s->ColumnCount(), 1); }
  // Another connection of the database changes the table.
  fDb.OwnConnection()->Exec(u"ALTER TABLE KEPT_U ADD COLUMN B VARCHAR(5) DEFAULT 'x'");
  auto s = fC->Prepare(u"SELECT * FROM KEPT_U");
  ASSERT_TRUE(s->Step());
  ASSERT_EQ(s->ColumnCount(), 2);
  EXPECT_EQ(s->ColumnText(1), u"x");
}

TEST_F(HostSQLiteKept, StatementsThatChangeDefinitionsOrTheRepositoryAreNotKept) {
  // A table made again by the same text gets its length checks again.
  for (int round = 0; round < 2; ++round) {
    { auto s = fC->Prepare(u"CREATE TABLE KEPT_W (S VARCHAR(2))"); s->Step(); }
    EXPECT_THROW(fC->Exec(u"INSERT INTO KEPT_W VALUES ('abc')"), EHostSQLite) << round;
    fC->Exec(u"DROP TABLE KEPT_W");
  }
  fC->Exec(u"CREATE TABLE KEPT_V (A INTEGER)");
  const size_t idle = fC->IdleStatementCount();

  // Each write to the key tree counts once when it runs and once when it
  // is committed (here at once: no transaction is open).
  UInt64 before = fDb.RepositoryVersion();
  { auto s = fC->Prepare(u"INSERT INTO host_keys (PARENT, NAME) VALUES (NULL, 'KEPT_ROOT')"); s->Step(); }
  EXPECT_EQ(fC->IdleStatementCount(), idle);
  EXPECT_GT(fDb.RepositoryVersion(), before);

  // Inside a transaction: counted at the write and again at the end.
  fC->Exec(u"BEGIN");
  before = fDb.RepositoryVersion();
  fC->Exec(u"INSERT INTO KEPT_V VALUES (1)");
  EXPECT_EQ(fDb.RepositoryVersion(), before) << "other tables do not count";
  fC->Exec(u"UPDATE HOST_KEYS SET NAME = 'KEPT_ROOT2' WHERE NAME = 'KEPT_ROOT'");
  EXPECT_GT(fDb.RepositoryVersion(), before);
  before = fDb.RepositoryVersion();
  const UInt64 ended = fC->TransactionsEnded();
  fC->Exec(u"ROLLBACK");
  EXPECT_GT(fDb.RepositoryVersion(), before);
  EXPECT_EQ(fC->TransactionsEnded(), ended + 1);
  before = fDb.RepositoryVersion();
  fC->Exec(u"INSERT INTO KEPT_V VALUES (2)");
  EXPECT_EQ(fDb.RepositoryVersion(), before) << "nothing pending after the end";
  EXPECT_EQ(fC->TransactionsEnded(), ended + 1) << "a statement of its own is no transaction begun";

  // Reading the key tree counts nothing.
  { auto s = fC->Prepare(u"SELECT count(*) FROM HOST_VALUES"); s->Step(); }
  EXPECT_EQ(fDb.RepositoryVersion(), before);
}

}  // namespace
}  // namespace zt::host
