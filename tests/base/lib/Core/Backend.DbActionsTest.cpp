// Entity actions through the runner and the host stand-in, across the wire:
// paging under a data-size limit with held statements, batches per row,
// the rows-affected check with its rollback, macros filled in one pass, and
// object ids resolved through the nested environment.
#include "EntityTestSupport.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt::entitytest {
namespace {

// Keeps what the session reports so that a test can compare it whole. The text overload of
// EnterProc stores class and method joined by a blank; the Integer overloads store nothing, so a
// caller that switched to them would leave Calls empty and Exits at 0.
class TXSessionProfiler : public TInterfacedObject, public virtual IZtProfiler {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfiler)
  void EnterProc(StringView c, StringView m, IZtMethodData*) override { Calls.push_back(String(c) + u" " + String(m)); }
  void EnterProc(StringView, Integer, IZtMethodData*) override {}
  void ExitProc(StringView, StringView, IZtMethodData*) override { ++Exits; }
  void ExitProc(StringView, Integer, IZtMethodData*) override {}
  // Answers true so that callers which ask first do report.
  bool GetEnabled() override { return true; }
  String GetArea() override { return u"BND"; }
  IPtr<IZtMethodData> NewMethodData(const std::vector<String>&, const TVarRecs&) override { return nullptr; }
  IPtr<IZtProfilerOwner> GetOwner() override { return nullptr; }
  std::vector<String> Calls;
  Integer Exits = 0;
};

enum : Integer {
  kAllNumbers = 1,
  kFirst200 = 2,
  kSetText = 3,
  kDeleteOneAndTwo = 4,
  kDeleteNone = 5,
  kMacro = 6,
  kBlankWord = 7,
  kTagged = 8,
  // Numbered in a list of its own, the second argument of DefineActions, so it may share the value
  // 1 with kAllNumbers. Action(1) builds the same item for both; setting ObjId is what makes it
  // the object action.
  kTextOfObject = 1,
};

class BackendActions : public ::testing::Test {
 protected:
  // The thread's state is cleared before and after a test, so neither an earlier suite nor this
  // one can leave anything behind for the next.
  void SetUp() override {
    Run::ClearThreadState();
    h.DefineActions({{kAllNumbers, u"SELECT ID, TXT FROM NUMBERS ORDER BY ID"},
                     {kFirst200, u"SELECT ID, TXT FROM NUMBERS WHERE ID <= 200 ORDER BY ID"},
                     {kSetText, u"UPDATE NUMBERS SET TXT = :TXT WHERE ID = :ID"},
                     {kDeleteOneAndTwo, u"DELETE FROM NUMBERS WHERE ID IN (1, 2)"},
                     {kDeleteNone, u"DELETE FROM NUMBERS WHERE ID = 0"},
                     {kMacro, u"SELECT {SQL} AS T, COUNT(*) AS N FROM {TableName} WHERE ID < 10"},
                     {kBlankWord, u"SELECT COUNT(*)TABLE AS N FROM NUMBERS"},
                     {kTagged, u"SELECT '{Tag}' AS T FROM NUMBERS WHERE ID = 1"}},
                    {{kTextOfObject, u"SELECT TXT FROM NUMBERS WHERE ID = :OBJID"}});
  }
  void TearDown() override { Run::ClearThreadState(); }
  template <class T>
  T Do(const TOp<T>& op) {
    return Run::Op<T>(h.f.Context().get(), fConnection, op);
  }
  void Do(const TOp<TVoid>& op) { Run::Op(h.f.Context().get(), fConnection, op); }
  // All these actions belong to kNumbersPersist, the class whose packed id shows up in the
  // profiler test.
  static TActionItem Action(Integer code) { return TActionItem::Create(kNumbersPersist, code, true); }
  // Dereferences the host's session, so fConnection must already have one there; the tests call it
  // after a first Do.
  host::THostSession& Session() { return *h.f.Host().Session(fConnection); }
  Integer Count() { return StrToInt(h.Query(u"SELECT COUNT(*) FROM NUMBERS")); }

  TEntityHost h;
  // Fixed for the life of a test. Held statements and open transactions live in the session, so
  // the Do calls of a test have to share it.
  const TMaybe<TSessionConnectionItem> fConnection = Connection();
};

// A part is closed by the row that takes it past the limit. With rows of 100 bytes and a limit of
// 20000, 200 rows are exactly 20000 and still fit, so row 201 (20100 bytes) ends the part and the
// statement is held for the rest.
TEST_F(BackendActions, AResultCrossesInPartsUnderItsDataSizeLimit) {
  TActionItem item = Action(kAllNumbers);
  item.DataSizeLimit = 20000;
  TActionResult part = Do(Op::ExecuteAction(item));
  ASSERT_GT(part.Rows->Get()->RowCount(), 0);
  // An ASSERT, because the part sizes expected further down follow from this row size.
  ASSERT_EQ(part.Rows->Get()->GetDataSize(), 100) << "the example's rows of 100 bytes";
  std::vector<Integer> sizes{part.Rows->Get()->RowCount()};
  EXPECT_FALSE(part.HoldSQLCommandID.empty());
  EXPECT_EQ(Session().HeldCommandCount(), 1);
  // Runs on across the parts, so a row lost or sent twice at a seam shows up. After a mismatch the
  // && in check no longer reaches next++, and the final 1001 is missed as well.
  Integer next = 1;
  bool inOrder = true;
  auto check = [&](const TActionResult& r) {
    // Values are read at the row cursor, so it goes to the start of the part before the walk.
    r.Rows->Get()->FirstRow();
    for (Integer i = 0; i < r.Rows->Get()->RowCount(); ++i, r.Rows->Get()->NextRow())
      inOrder = inOrder && r.Rows->Get()->GetIntData(0) == next++;
  };
  check(part);
  while (!part.HoldSQLCommandID.empty()) {
    // The previous answer is the request for the next one: it carries the hold id and the limit.
    // Each answer replaces part, so the loop ends with the first one that has no hold id.
    part = Do(Op::ExecuteActionNextData(part));
    sizes.push_back(part.Rows->Get()->RowCount());
    check(part);
  }
  // Four parts of 201 rows make 804; the 196 left stay under the limit and end the result.
  EXPECT_EQ(sizes, (std::vector<Integer>{201, 201, 201, 201, 196}));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(next, 1001);
  EXPECT_EQ(Session().HeldCommandCount(), 0) << "the last part released the statement";

  // No limit: everything at once; ending exactly on the limit: no hold.
  item.DataSizeLimit = 0;
  EXPECT_EQ(Do(Op::ExecuteAction(item)).Rows->Get()->RowCount(), 1000);
  TActionItem first200 = Action(kFirst200);
  first200.DataSizeLimit = 20000;
  const TActionResult exact = Do(Op::ExecuteAction(first200));
  // 200 rows of 100 bytes reach 20000 without passing it, so no row is left over and nothing may
  // stay held.
  EXPECT_EQ(exact.Rows->Get()->RowCount(), 200);
  EXPECT_TRUE(exact.HoldSQLCommandID.empty());
  EXPECT_EQ(Session().HeldCommandCount(), 0);

  // A next-data read with a negative limit fetches nothing and releases.
  item.DataSizeLimit = 20000;
  TActionResult held = Do(Op::ExecuteAction(item));
  ASSERT_FALSE(held.HoldSQLCommandID.empty());
  // The limit is changed on the held answer, not on the action item, since that answer is what the
  // next read sends.
  held.DataSizeLimit = -1;
  const TActionResult released = Do(Op::ExecuteActionNextData(held));
  EXPECT_EQ(released.Rows->Get()->RowCount(), 0);
  EXPECT_TRUE(released.HoldSQLCommandID.empty());
  EXPECT_EQ(Session().HeldCommandCount(), 0);
  // held still has the id that the call before released; using it again has to raise rather than
  // answer an empty part.
  EXPECT_THROW(Do(Op::ExecuteActionNextData(held)), Exception) << "an unknown hold id";
}

TEST_F(BackendActions, ABatchRunsPerRowAndAFailedRowUndoesTheBatch) {
  // Builds an update item with one batch row per pair. The parameters are added as ID, TXT while
  // the statement names :TXT first, so the rows come out right only if binding goes by name.
  auto batch = [&](std::vector<std::pair<Integer, String>> rows) {
    TActionItem item = Action(kSetText);
    item.CheckOneRowAffected = true;
    for (const auto& [id, text] : rows) {
      std::unique_ptr<TZtParameters> p(NewObject<TZtParameters>());
      p->NewFromDataType(dtInteger, u"ID")->SetAsInteger(id);
      p->NewFromDataType(dtString, u"TXT")->SetAsString(text);
      item.AppendBatchRow(p.get());
    }
    return item;
  };
  // Recording covers just this batch; it is switched off before h.Query runs statements of its
  // own.
  h.f.Host().SetRecording(true);
  Do(Op::ExecuteVoidAction(batch({{1, u"one"}, {2, u"'); DROP TABLE NUMBERS; --"}, {3, u"three"}})));
  EXPECT_EQ(h.f.Host().CountCalls(u"SQL.Execute"), 3) << "one execution per row";
  h.f.Host().SetRecording(false);
  // The text with quote and semicolon is stored as it was given, and the table is still there to
  // be read.
  EXPECT_EQ(h.Query(u"SELECT TXT FROM NUMBERS WHERE ID = 2"), u"'); DROP TABLE NUMBERS; --");
  EXPECT_EQ(h.Query(u"SELECT TXT FROM NUMBERS WHERE ID = 3"), u"three");

  String message;
  // IDs run from 1 to 1000, so the row for 5000 changes nothing and fails the one-row check. By
  // then row 4 has been updated, which gives the rollback something to undo.
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::ExecuteVoidAction(batch({{4, u"four"}, {5000, u"none"}, {6, u"six"}}))); },
                          &message),
            1110);
  EXPECT_EQ(message, u"Príkaz v dávke sa nevykonal, záznam bol zmenený iným užívateľom.");
  EXPECT_EQ(h.Query(u"SELECT TXT FROM NUMBERS WHERE ID = 4"), u"000000000000000000000000000000000000000000004")
      << "the batch's own transaction was rolled back";
  // After the error the session must be free of the batch's transaction, or later writes would
  // silently join it.
  EXPECT_FALSE(Session().DBConnection().InTransaction());
}

TEST_F(BackendActions, AFailingRowsAffectedCheckLeavesTheTableUnchanged) {
  TActionItem item = Action(kDeleteOneAndTwo);
  item.CheckOneRowAffected = true;
  // The DELETE has no :OBJID marker, so this value takes no part in the statement. It is the field
  // from which CheckRowsAffected names the object in its error.
  item.Params->Get()->NewStrData(u"OBJID", u"N000000001");
  try {
    Do(Op::ExecuteAction(item));
    ADD_FAILURE() << "no error";
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 1110);
    // Two rows went, so the text is the one for more than one row; zero rows give another text
    // under the same code.
    EXPECT_EQ(e.Message(), u"Príkaz v dávke sa vykonal viackrát ako raz.");
  }
  EXPECT_EQ(Count(), 1000) << "both deletions were rolled back";
  TActionItem none = Action(kDeleteNone);
  none.CheckOneRowAffected = true;
  // The check is no matter of batches: a single statement that touches zero rows raises the same
  // code.
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::ExecuteAction(none)); }), 1110);

  // Inside a client transaction the client decides.
  Do(Op::StartTransaction(taReadCommited));
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::ExecuteAction(item)); }), 1110);
  // The failed check leaves a transaction it did not open alone. The client has to end it, and the
  // count is back at 1000 after that rollback.
  EXPECT_TRUE(Session().DBConnection().InTransaction());
  Do(Op::RollbackTransaction());
  EXPECT_EQ(Count(), 1000);
  item.CheckOneRowAffected = false;
  // The same item with the check off is a plain delete: it reports its 2 rows and they stay
  // deleted, 1000 - 2 = 998.
  EXPECT_EQ(Do(Op::ExecuteAction(item)).RowsAffected, 2);
  EXPECT_EQ(Count(), 998);
}

// Calls CheckRowsAffected directly, without host or session, so that counts a real statement would
// hardly give can be tried.
TEST(BackendActionCheck, TheRowsAffectedCheckNamesTheObject) {
  TZtInputRowBuffer withId, without;
  withId.NewStrData(u"OBJID", u"N000000001");
  // One line per outcome. With the check on, 1 passes, 0 gives the "not executed" text and other
  // counts the "more than once" text; -1 therefore lands with 2. Parameters without OBJID give an
  // empty extended text instead of an error about the field.
  const struct {
    bool Check;
    Integer Rows;
    TZtInputRowBuffer* Params;
    const char16_t* Message;  // nullptr: no error
    const char16_t* Extended;
  } cases[] = {
      {false, 0, &withId, nullptr, u""},
      {true, 1, &withId, nullptr, u""},
      {true, 0, &withId, u"Príkaz v dávke sa nevykonal, záznam bol zmenený iným užívateľom.", u"N000000001"},
      {true, 2, &withId, u"Príkaz v dávke sa vykonal viackrát ako raz.", u"N000000001"},
      {true, -1, &without, u"Príkaz v dávke sa vykonal viackrát ako raz.", u""},
  };
  for (const auto& c : cases) {
    try {
      CheckRowsAffected(c.Check, c.Rows, c.Params);
      // Reached when nothing was raised, which is right just for the lines with a null Message.
      EXPECT_EQ(c.Message, nullptr) << c.Rows;
    } catch (const ZtError& e) {
      // An ASSERT, since the comparison with e.Message() below must not be given a null pointer.
      ASSERT_NE(c.Message, nullptr) << c.Rows;
      EXPECT_EQ(e.ErrorCode(), 1110);
      EXPECT_EQ(e.Severity(), esSerious);
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_EQ(e.ExtendedText(), c.Extended);
    }
  }
}

TEST_F(BackendActions, MacrosAreFilledOnceAndTableNamesMustBeIdentifiers) {
  // Fills the two markers by their two routes: the table name as a parameter called "@" plus the
  // marker, the {SQL} text through item.SQL. Both result columns come back joined, so one
  // comparison covers the text and the count.
  auto run = [&](const String& table, const String& sql) {
    TActionItem item = Action(kMacro);
    item.Params->Get()->NewStrData(u"@{TableName}", table);
    item.SQL = sql;
    const TActionResult r = Do(Op::ExecuteAction(item));
    r.Rows->Get()->FirstRow();
    return r.Rows->Get()->GetDataAsString(0) + u"/" + r.Rows->Get()->GetDataAsString(1);
  };
  // The statement becomes SELECT 'x' AS T, COUNT(*) AS N FROM NUMBERS WHERE ID < 10, which counts
  // IDs 1 to 9.
  EXPECT_EQ(run(u"NUMBERS", u"'x'"), u"x/9");
  // A value that brings a marker in is not filled again.
  EXPECT_EQ(run(u"NUMBERS", u"'{TableName}{SQL}'"), u"{TableName}{SQL}/9");
  // A table name has to be one identifier, so a second statement, a comment, an empty text, a
  // subquery and an alias are all refused. The {SQL} macro is different: it takes an expression
  // such as a quoted literal.
  const String badTables[] = {u"NUMBERS; DELETE FROM NUMBERS", u"NUMBERS --", u"", u"(SELECT 1)", u"NUMBERS N"};
  for (const String& table : badTables) {
    String message;
    try {
      run(table, u"1");
      // If nothing is raised, message stays empty and the check after the catch fails too.
      ADD_FAILURE() << "accepted " << U8(table);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(u"Neplatný názov"), String::npos) << U8(message);
  }
  // The DELETE hidden in the first name never ran.
  EXPECT_EQ(Count(), 1000);

  // An empty macro value becomes one blank: "COUNT(*)TABLE" turns into "COUNT(*) ".
  TActionItem blank = Action(kBlankWord);
  // The name after "@" has no braces here, so it is the bare word TABLE in the statement that gets
  // replaced.
  blank.Params->Get()->NewStrData(u"@TABLE", u"");
  const TActionResult r = Do(Op::ExecuteAction(blank));
  EXPECT_EQ(r.Rows->Get()->GetIntData(0), 1000);
}

// The session keeps statements by key: a run without macros must not make
// the statement of the runs with macros (or with other values) stale.
TEST_F(BackendActions, AStatementIsKeptPerSetOfMacroValues) {
  auto run = [&](const char16_t* tag) {
    TActionItem item = Action(kTagged);
    // Without a tag no parameter is added at all, and the marker stays in the statement as part of
    // the quoted literal.
    if (tag) item.Params->Get()->NewStrData(u"@{Tag}", tag);
    const TActionResult r = Do(Op::ExecuteAction(item));
    r.Rows->Get()->FirstRow();
    return U8(r.Rows->Get()->GetDataAsString(0));
  };
  // The order matters: each form is asked for after another one has run, and two of them come back
  // a second time. A statement kept under the action code alone would answer with the tag of an
  // earlier run.
  EXPECT_EQ(run(nullptr), "{Tag}");
  EXPECT_EQ(run(u"a"), "a");
  EXPECT_EQ(run(u"b"), "b");
  EXPECT_EQ(run(nullptr), "{Tag}");
  EXPECT_EQ(run(u"a"), "a");
}

TEST_F(BackendActions, AnObjectActionTakesItsIdFromTheNestedEnvironment) {
  // The parent's current (first) result row publishes ID = 1 under "P".
  TActionItem parent = Action(kAllNumbers);
  // 0 lifts the limit, so the parent's rows arrive in one part and no statement stays held behind
  // the nested call.
  parent.DataSizeLimit = 0;
  TActionItem child = Action(kTextOfObject);
  // The part before the dot is the name given to Op::Nested, the part after it a column of the
  // parent's row. Here it yields 1, which is bound to :OBJID.
  child.ObjId = Maybe::Just(String(u"P.ID"));
  const auto nested = Op::Nested(u"P", Op::ExecuteAction(parent), Op::ExecuteAction(child));
  const TNestedResult<TActionResult, TActionResult> r = Do(nested);
  // The child result is optional; it is asserted before fValue is read.
  ASSERT_TRUE(r.fChild.GetIsJust());
  EXPECT_EQ(r.fChild.fValue.Rows->Get()->GetStrData(0), u"000000000000000000000000000000000000000000001");

  // A plain object id is used as it stands; the caller's parameters stay its own.
  child.ObjId = Maybe::Just(String(u"7"));
  EXPECT_EQ(Do(Op::ExecuteAction(child)).Rows->Get()->GetStrData(0), u"000000000000000000000000000000000000000000007");
  // The id was bound for the run without being added to the caller's parameters. That is why the
  // same item can run again below with 8 and not meet a leftover 7.
  EXPECT_EQ(child.Params->Get()->Structure()->FieldCount(), 0);
  child.ObjId = Maybe::Just(String(u"8"));
  EXPECT_EQ(Do(Op::ExecuteAction(child)).Rows->Get()->GetStrData(0), u"000000000000000000000000000000000000000000008");
}

TEST_F(BackendActions, TheSessionProfilerAndTheSQLProfilingLogSeeEachStatement) {
  const IPtr<TXSessionProfiler> profiler(NewObject<TXSessionProfiler>());
  h.f.Host().SetSessionProfiler(IPtr<IZtProfiler>(profiler));
  // LogProfilingSQL is shared beyond this test, so its four settings are remembered here and put
  // back once the statements have run.
  const bool enabled = LogProfilingSQL->GetEnabled();
  const TZtLogLevel level = LogProfilingSQL->GetLevel();
  const TZtLogTargets targets = LogProfilingSQL->Targets();
  const Cardinal threshold = LogProfilingSQL->Threshold();
  LogProfilingSQL->SetEnabled(true);
  LogProfilingSQL->SetLevel(logDebug);
  LogProfilingSQL->SetTargets(ZtLogTarget(ltMemory));
  LogProfilingSQL->SetThreshold(0);
  // Emptied so that the summary taken below holds nothing from earlier tests.
  ZtMonitorList()->Get()->Clear();

  Do(Op::EntityCount(kNumbersPersist));
  TActionItem item = Action(kAllNumbers);
  item.DataSizeLimit = 20000;
  TActionResult part = Do(Op::ExecuteAction(item));
  // One further part is enough: it gives one ReadNext entry, where reading to the end would add
  // more.
  Do(Op::ExecuteActionNextData(part));
  TActionItem batch = Action(kSetText);
  std::unique_ptr<TZtParameters> p(NewObject<TZtParameters>());
  p->NewFromDataType(dtInteger, u"ID")->SetAsInteger(1);
  p->NewFromDataType(dtString, u"TXT")->SetAsString(u"x");
  batch.AppendBatchRow(p.get());
  Do(Op::ExecuteVoidAction(batch));
  // Taken for the current thread and before the log settings are put back; it is a String of its
  // own, so the checks can wait until everything is restored.
  const String logged = ZtMonitorList()->Summary(ZRLSystem::GetCurrentThreadId());

  LogProfilingSQL->SetEnabled(enabled);
  LogProfilingSQL->SetLevel(level);
  LogProfilingSQL->SetTargets(targets);
  LogProfilingSQL->SetThreshold(threshold);
  h.f.Host().SetSessionProfiler(nullptr);

  const String packed = ZRLGuid::Pack(kNumbersPersist);
  // An entry is the packed class id, a blank and the method; the action's code follows as ?C1 or
  // ?C3, while the entity count has none. The batch has one row and gives one entry.
  EXPECT_EQ(profiler->Calls, (std::vector<String>{packed + u" ObjectCount", packed + u" Execute?C1",
                                                  packed + u" ReadNext?C1", packed + u" BatchExecute?C3"}));
  // Four entries and four exits: what was entered was also left.
  EXPECT_EQ(profiler->Exits, 4);
  EXPECT_NE(logged.find(packed + u" C 1 SELECT ID, TXT FROM"), String::npos) << U8(logged);
  EXPECT_NE(logged.find(packed + u" C 3 UPDATE NUMBERS"), String::npos) << U8(logged);
}

TEST_F(BackendActions, APreparedActionAnswersItsColumnsOnly) {
  const TActionResult r = Do(Op::PrepareAction(Action(kAllNumbers)));
  EXPECT_EQ(r.Rows->Get()->RowCount(), 0);
  // The columns are known though no row was fetched.
  EXPECT_EQ(r.Rows->Get()->Structure()->Text(), u"ID;TXT");
  EXPECT_TRUE(r.IsSelect);
  EXPECT_EQ(Count(), 1000);

  // The one-row check is for an execution: preparing runs nothing, so it
  // neither raises nor changes a row, and the execution still checks.
  for (const Integer code : {kDeleteOneAndTwo, kDeleteNone, kAllNumbers}) {
    // These actions would touch two rows or none, or are a select, so a check made while preparing
    // would have a wrong count to trip over.
    TActionItem item = Action(code);
    item.CheckOneRowAffected = true;
    EXPECT_NO_THROW(Do(Op::PrepareAction(item))) << code;
  }
  EXPECT_EQ(Count(), 1000);
  TActionItem remove = Action(kDeleteOneAndTwo);
  remove.CheckOneRowAffected = true;
  // Prepared and then executed in one session, so an execution that finds the statement already
  // prepared is shown to keep its check.
  Do(Op::PrepareAction(remove));
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::ExecuteAction(remove)); }), 1110);
  EXPECT_EQ(Count(), 1000);
}

}  // namespace
}  // namespace zt::entitytest
