// Entity persistence commands through the runner and the host stand-in,
// across the wire: load, exists, count, insert, update and delete from the
// stored SQL with the connection's extra fields, the optimistic-lock
// answer, unset ids, cached loads, and values that never become SQL.
#include "EntityTestSupport.h"
#include "base/lib/Core/Backend.Repos.h"
#include "host/HostFixture.h"

namespace zt::entitytest {
namespace {

// Offers two ways in: Do runs an operation and hands back its decoded result, Send returns the raw
// answer message for tests that care which kind of message came. Both take an optional connection
// so that one test can act as several sessions.
class BackendEntities : public ::testing::Test {
 protected:
  void SetUp() override { Run::ClearThreadState(); }
  void TearDown() override { Run::ClearThreadState(); }
  template <class T>
  T Do(const TOp<T>& op) {
    return Do(op, fConnection);
  }
  template <class T>
  T Do(const TOp<T>& op, const TMaybe<TSessionConnectionItem>& connection) {
    return Run::Op<T>(h.f.Context().get(), connection, op);
  }
  // Not a template, so overload resolution prefers it to the one above when the operation has no
  // result.
  void Do(const TOp<TVoid>& op) { Do(op, fConnection); }
  void Do(const TOp<TVoid>& op, const TMaybe<TSessionConnectionItem>& connection) {
    Run::Op(h.f.Context().get(), connection, op);
  }
  MsgPtr Send(ICmd* cmd) { return Send(cmd, fConnection); }
  MsgPtr Send(ICmd* cmd, const TMaybe<TSessionConnectionItem>& connection) {
    return Run::Cmd(h.f.Context().get(), connection, cmd);
  }
  // Returns a procedure that fills the input row later, when the command is built; it captures by
  // value because the arguments are gone by then. ADDRESS is always null. A version of 0 leaves
  // VERSION out, as inserts need no old version.
  static TProcRef<TZtInputRowBuffer*> Firm(String id, String name, String note, Integer version = 0) {
    return [=](TZtInputRowBuffer* p) {
      p->NewStrData(u"OBJID", id);
      p->NewStrData(u"NAME", name);
      p->NewStrDataN(u"ADDRESS", Maybe::Nothing<String>());
      p->NewStrData(u"NOTE", note);
      if (version) p->NewIntData(u"VERSION", version);
    };
  }
  // Finds the column by name and reads it as text whatever its type, so VERSION compares as "1" or
  // "2".
  static String Text(const IPtr<IEntityValues>& v, const char16_t* column) {
    TZtRowBuffer* row = v->GetBuffer()->Get();
    return row->GetDataAsString(row->Structure()->FindField(column));
  }

  TEntityHost h;
  // The default session; a test that needs a second one asks for another Connection().
  const TMaybe<TSessionConnectionItem> fConnection = Connection();
};

TEST_F(BackendEntities, AnEntityLoadsSavesCountsAndGoes) {
  const IPtr<IEntityValues> alfa = Do(Op::LoadEntity(kFirmPersist, u"F000000001", false));
  EXPECT_EQ(alfa->GetObjId(), u"F000000001");
  EXPECT_EQ(Text(alfa, u"NAME"), u"Alfa");
  EXPECT_EQ(Text(alfa, u"NOTE"), u"first") << "the extra field joins the column list";
  // The host starts with two firms, and the counts further down build on that number.
  EXPECT_EQ(Do(Op::EntityCount(kFirmPersist)), 2);

  Do(Op::InsertEntity(kFirmPersist, Firm(u"F000000003", u"Gama", u"new")));
  EXPECT_TRUE(Do(Op::EntityExists(kFirmPersist, u"F000000003")));
  EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, u"F000000003", false)), u"NOTE"), u"new");

  // The 1 is the version the insert stored. The update finds its row by it and raises it, which
  // the "2" below shows.
  Do(Op::UpdateEntity(kFirmPersist, Firm(u"F000000003", u"Gama 2", u"changed", 1)));
  const IPtr<IEntityValues> gama = Do(Op::LoadEntity(kFirmPersist, u"F000000003", false));
  EXPECT_EQ(Text(gama, u"NAME"), u"Gama 2");
  EXPECT_EQ(Text(gama, u"NOTE"), u"changed");
  EXPECT_EQ(Text(gama, u"VERSION"), u"2");

  // The parameter-list form appends the object id.
  std::unique_ptr<TZtParameters> params(NewObject<TZtParameters>());
  params->NewFromDataType(dtString, u"NAME")->SetAsString(u"Delta");
  params->NewFromDataType(dtString, u"ADDRESS")->SetAsString(u"A000000001");
  params->NewFromDataType(dtString, u"NOTE")->SetAsString(u"d");
  // These parameters hold no OBJID; the id is passed beside them.
  Do(Op::InsertEntity(kFirmPersist, u"F000000004", params.get()));
  EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, u"F000000004", false)), u"ADDRESS"), u"A000000001");
  // Two firms from the start and two inserted.
  EXPECT_EQ(Do(Op::EntityCount(kFirmPersist)), 4);

  // The delete needs the current version, 2 after the update above; the old 1 would get the
  // optimistic-lock answer.
  Do(Op::DeleteEntity(kFirmPersist, u"F000000003", 2));
  EXPECT_FALSE(Do(Op::EntityExists(kFirmPersist, u"F000000003")));
  String message;
  // A missing object is an error on load, whereas EntityExists just answers false.
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::LoadEntity(kFirmPersist, u"F000000003", false)); }, &message), 1107);
  EXPECT_EQ(message, u"Objekt sa nenašiel. PersistCLSID: " + ZRLGuid::Pack(kFirmPersist) + u", OID: F000000003");
}

TEST_F(BackendEntities, AConcurrentChangeGetsTheOptimisticLockAnswer) {
  // Both load version 1 before either writes, so each holds a row that looked current when it was
  // read.
  const auto a = fConnection, b = Connection();
  ASSERT_NE(a.fValue.SessionID, b.fValue.SessionID) << "two sessions of one connection";
  const IPtr<IEntityValues> seenByA = Do(Op::LoadEntity(kFirmPersist, u"F000000001", false), a);
  const IPtr<IEntityValues> seenByB = Do(Op::LoadEntity(kFirmPersist, u"F000000001", false), b);
  EXPECT_EQ(Text(seenByB, u"VERSION"), u"1");

  // A is first: version 1 matches and the row moves on to 2.
  Do(Op::UpdateEntity(kFirmPersist, Firm(u"F000000001", u"A's name", u"a", 1)), a);
  String message;
  // B still sends version 1. The UPDATE finds no such row and changes nothing, and that zero is
  // turned into error 18 instead of a silent success.
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::UpdateEntity(kFirmPersist, Firm(u"F000000001", u"B's name", u"b", 1)), b); },
                          &message),
            18)
      << "the statement is an UPDATE, in lower case";
  EXPECT_EQ(message, u"Záznam bol zmenený iným užívateľom");
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::DeleteEntity(kFirmPersist, u"F000000001", 1), b); }), 18);
  // A's name with version 2 shows one successful write and none from B.
  EXPECT_EQ(h.Query(u"SELECT NAME || '/' || VERSION FROM FIRMS WHERE ID = 'F000000001'"), u"A's name/2");
  EXPECT_FALSE(h.f.Host().Session(b)->DBConnection().InTransaction()) << "its own transaction is gone";

  // Statements that are no plain UPDATE or DELETE may change nothing.
  Do(Op::UpdateEntity(kQuietFirmPersist, [](TZtInputRowBuffer* p) {
    p->NewStrData(u"OBJID", u"F000000001");
    p->NewStrData(u"NAME", u"stale");
    // Stale on purpose, since the row is at version 2 by now. For this class a write that changes
    // nothing raises no error, so the name read below must still be A's.
    p->NewIntData(u"VERSION", 1);
  }));
  Do(Op::DeleteEntity(kQuietFirmPersist, u"F000000001", 1));
  EXPECT_EQ(h.Query(u"SELECT NAME FROM FIRMS WHERE ID = 'F000000001'"), u"A's name");
}

// A stored statement may begin with blanks, line breaks or comments: a
// stale update or delete through it still gets the optimistic-lock answer
// instead of changing nothing and reporting success.
TEST_F(BackendEntities, TheOptimisticLockAnswerLooksPastLeadingBlanksAndComments) {
  // The leads cover a blank, line breaks with a tab, both comment forms, and a mix in which
  // skipping just once would not reach the verb.
  const struct {
    const char* Class;  // one class each: the sessions keep their commands
    const char16_t* Lead;
  } leads[] = {{"{E0000000-0000-0000-0000-0000000000F1}", u" "},
               {"{E0000000-0000-0000-0000-0000000000F2}", u"\r\n\t"},
               {"{E0000000-0000-0000-0000-0000000000F3}", u"/* stored by hand */ "},
               {"{E0000000-0000-0000-0000-0000000000F4}", u"-- the firm\n"},
               {"{E0000000-0000-0000-0000-0000000000F5}", u"/* a */\n -- b\n  "}};
  for (const auto& lead : leads) {
    const TGUID padded = TGUID::Parse(lead.Class);
    // Every class works on the same FIRMS table; just the text before the verb differs. The verbs
    // are written "update" and "Delete", so recognising them must not depend on case either.
    h.Define(padded, u"FIRMS", u"SELECT ID, NAME FROM FIRMS WHERE ID = :ID", u"",
             String(lead.Lead) + u"update FIRMS SET NAME = :NAME WHERE ID = :OBJID AND VERSION = :VERSION",
             String(lead.Lead) + u"Delete FROM FIRMS WHERE ID = :ID AND VERSION = :VERSION", u"SELECT ID FROM FIRMS");
    const auto stale = [](TZtInputRowBuffer* p) {
      p->NewStrData(u"OBJID", u"F000000001");
      p->NewStrData(u"NAME", u"stale");
      // The stored version is 1 and stays so, hence 7 matches no row in any round.
      p->NewIntData(u"VERSION", 7);
    };
    EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::UpdateEntity(padded, stale)); }), 18) << U8(lead.Lead);
    EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::DeleteEntity(padded, u"F000000001", 7)); }), 18) << U8(lead.Lead);
  }
  // Ten refused writes later the row is as it was at the start.
  EXPECT_EQ(h.Query(u"SELECT NAME || '/' || VERSION FROM FIRMS WHERE ID = 'F000000001'"), u"Alfa/1");
}

// Ten zeros, ten blanks, a text that is too short and an empty one all count as no id.
TEST_F(BackendEntities, UnsetIdsAskForNoCommand) {
  h.f.Host().SetRecording(true);
  for (const String& id : {String(u"0000000000"), String(u"          "), String(u"F00001"), String()}) {
    // Cleared per id, so the count of zero below is about this id alone.
    h.f.Host().ClearCalls();
    const MsgPtr load = Send(CmdPtr(TLoadEntityCmd::New(kFirmPersist, id, false)).get());
    // The load answers with an empty message rather than the "not found" error that a well-formed
    // but missing id gets.
    EXPECT_TRUE(Supports(static_cast<IInterface*>(load.get()), IEmptyMsg::IID)) << U8(id);
    EXPECT_FALSE(Do(Op::EntityExists(kFirmPersist, id)));
    // Counted after both the load and the exists check, so neither of them asked the session for a
    // command.
    EXPECT_EQ(h.f.Host().CountCalls(u"Session.GetCommand"), 0) << U8(id);
  }
  h.f.Host().SetRecording(false);
}

TEST_F(BackendEntities, ACachedLoadSendsAnEntityOncePerContext) {
  const CmdPtr cached(TLoadEntityCmd::New(kFirmPersist, u"F000000001", true));
  const MsgPtr first = Send(cached.get());
  const IPtr<ILoadEntityMsg> row = IntfCast<ILoadEntityMsg>(first);
  // The key is the packed class id followed by the object id, so equal ids of two classes do not
  // meet in the cache.
  EXPECT_EQ(row->Key(), ZRLGuid::Pack(kFirmPersist) + u"F000000001");
  // The same command again gets a message with the key in place of the row; the receiver is
  // expected to have the row from the first answer.
  const IPtr<ICachedMsg> second = IntfCast<ICachedMsg>(Send(cached.get()));
  EXPECT_EQ(second->Key(), row->Key());
  // The result is dropped because the cast is the check: a load without the cache flag gets the
  // full row even after a cached one.
  IntfCast<ILoadEntityMsg>(Send(CmdPtr(TLoadEntityCmd::New(kFirmPersist, u"F000000001", false)).get()));
  // A plain load that gets the reference has nothing to resolve it with.
  EXPECT_THROW(Do(Op::LoadEntity(kFirmPersist, u"F000000001", true)), TError);
  // Another session has sent nothing yet.
  IntfCast<ILoadEntityMsg>(Send(cached.get(), Connection(TGUID())));
}

TEST_F(BackendEntities, WithoutExtraFieldsTheMarkersDisappear) {
  // Switched on before the first statement of the new session, because the prepared texts are what
  // is compared.
  h.f.Host().SetRecording(true);
  // A connection made with an empty TGUID has no extra fields, unlike the default one, whose firms
  // have NOTE.
  const TMaybe<TSessionConnectionItem> plain = Connection(TGUID());
  EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, u"F000000001", false), plain), u"NAME"), u"Alfa");
  Do(Op::InsertEntity(kFirmPersist, [](TZtInputRowBuffer* p) {
    p->NewStrData(u"OBJID", u"F000000009");
    p->NewStrData(u"NAME", u"Plain");
    p->NewStrData(u"ADDRESS", u"");
  }), plain);
  // Copied before recording stops and before h.Query runs its own statement.
  const std::vector<String> calls = h.f.Host().Calls();
  h.f.Host().SetRecording(false);
  // Compares the whole statement text, so a marker left behind or a stray comma where one stood
  // would fail.
  const auto prepared = [&](const String& sql) { return std::find(calls.begin(), calls.end(), u"SQL.Prepare " + sql) != calls.end(); };
  EXPECT_TRUE(prepared(u"SELECT ID, NAME, ADDRESS, VERSION FROM FIRMS WHERE ID = :ID"));
  EXPECT_TRUE(prepared(u"INSERT INTO FIRMS (ID, NAME, ADDRESS, VERSION) VALUES (:OBJID, :NAME, :ADDRESS, 1)"));
  // The insert did not name NOTE, so the column is null and COALESCE answers 'none'.
  EXPECT_EQ(h.Query(u"SELECT COALESCE(NOTE, 'none') FROM FIRMS WHERE ID = 'F000000009'"), u"none");
}

TEST_F(BackendEntities, ValuesAreBoundNeverSpliced) {
  // Quotes, a statement end, the markers of stored SQL, parameter names and a macro name: text
  // that would change a statement if it were pasted in or filled a second time.
  const String hostile[] = {
      u"'; DROP TABLE FIRMS; --",
      u"O'Neil",
      u"{FieldNames}{FieldValues}",
      u":ID, :NAME",
      u"\") OR 1=1 --",
      u"@{SQL}",
  };
  // Starts at 10 so that the number has two digits and the id comes to ten characters, as in
  // F000000010.
  Integer n = 10;
  for (const String& value : hostile) {
    const String id = u"F0000000" + IntToStr(n++);
    Do(Op::InsertEntity(kFirmPersist, Firm(id, value, value)));
    const IPtr<IEntityValues> back = Do(Op::LoadEntity(kFirmPersist, id, false));
    EXPECT_EQ(Text(back, u"NAME"), value);
    EXPECT_EQ(Text(back, u"NOTE"), value);
    // Version 1 is right because each firm has just been inserted.
    Do(Op::UpdateEntity(kFirmPersist, Firm(id, value + u"!", value, 1)));
    EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, id, false)), u"NAME"), value + u"!");
    // As an object id it names nothing (and is no id at all).
    EXPECT_FALSE(Do(Op::EntityExists(kFirmPersist, value)));
  }
  // The table survived, with the two firms from the start and one more per value: 2 + 6 = 8.
  EXPECT_EQ(Do(Op::EntityCount(kFirmPersist)), 2 + Integer(std::size(hostile)));
}

TEST_F(BackendEntities, ExtraFieldNamesMustBePlainIdentifiers) {
  // A list of two names, a text that closes the column list, a leading digit, a blank inside and
  // an empty name. Names are part of the statement text and cannot be bound, so they are checked
  // instead.
  const String bad[] = {u"NOTE, NAME", u"NOTE) VALUES ('x', 'y', 'z', 1, 'w'); --", u"1NOTE", u"NO TE", u""};
  for (const String& name : bad) {
    // Changed while the session is in use; the next statement has to see the new name and not keep
    // one made for the name before.
    h.SetExtraFields(u"FIRMS", {name});
    String message;
    try {
      Do(Op::InsertEntity(kFirmPersist, Firm(u"F000000077", u"x", u"y")));
      ADD_FAILURE() << "accepted " << U8(name);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(u"Neplatný názov"), String::npos) << U8(message);
    // The count statement takes no extra fields, so it still works and shows that nothing was
    // inserted.
    EXPECT_EQ(Do(Op::EntityCount(kFirmPersist)), 2);
    // Loading fails too, since the extra field goes into its column list as well.
    EXPECT_THROW(Do(Op::LoadEntity(kFirmPersist, u"F000000001", false)), Exception) << U8(name);
  }
}

TEST_F(BackendEntities, WritesJoinAClientTransactionOrRunInTheirOwn) {
  Do(Op::StartTransaction(taReadCommited));
  Do(Op::InsertEntity(kFirmPersist, Firm(u"F000000031", u"in", u"t")));
  // The count runs in the same session as the open transaction, so it includes the row not yet
  // committed: 2 + 1.
  EXPECT_EQ(Do(Op::EntityCount(kFirmPersist)), 3) << "the count sees the open transaction";
  Do(Op::RollbackTransaction());
  EXPECT_EQ(Do(Op::EntityCount(kFirmPersist)), 2);
  EXPECT_FALSE(h.f.Host().Session(fConnection)->DBConnection().InTransaction());

  // A failing insert of its own leaves no transaction behind.
  EXPECT_ANY_THROW(Do(Op::InsertEntity(kFirmPersist, Firm(u"F000000001", u"dup", u"x"))));
  EXPECT_FALSE(h.f.Host().Session(fConnection)->DBConnection().InTransaction());
  // The id was taken, so the insert failed and the firm that had it is untouched.
  EXPECT_EQ(h.Query(u"SELECT NAME FROM FIRMS WHERE ID = 'F000000001'"), u"Alfa");
}

TEST_F(BackendEntities, EveryTextComesBackUnitForUnit) {
  // Texts whose UTF-16 a naive path changes: marks at the start (dropped or
  // taken as a byte order), a character beyond the basic plane, U+0000.
  const String texts[] = {
      u"\uFEFFbom first", u"\uFFFEswapped mark", u"\uFEFF", u"end mark\uFEFF", u"\U0001F600 smile \U0001D11E",
      String(u"nul\0inside", 11), u"Žltý kôň úpel ďábelské ódy",
  };
  // A second way to store the same texts, as repository values under the key Texts, with the
  // firm's id as the name.
  const auto repository = [this](const String& name, const Variant& value) {
    Send(CmdPtr(TWriteReposValueCmd::New(ROOT, {u"Texts"}, name, value)).get());
  };
  Integer n = 0;
  // The text with U+0000 is built with a length, because a plain literal would end at the first
  // zero. Its 11 units take in the zero that closes the literal, so one zero stands inside and one
  // at the end.
  for (const String& text : texts) {
    SCOPED_TRACE(n);
    // Nine characters and one digit give the ten an id needs, which holds for up to ten texts.
    const String id = u"T00000000" + IntToStr(n++);
    Do(Op::InsertEntity(kFirmPersist, Firm(id, text, text)));
    const IPtr<IEntityValues> back = Do(Op::LoadEntity(kFirmPersist, id, false));
    EXPECT_EQ(Text(back, u"NAME"), text);
    EXPECT_EQ(Text(back, u"NOTE"), text);
    repository(id, Variant(text));
    const Variant stored =
        IntfCast<IValueMsg>(Send(CmdPtr(TReadReposValueCmd::New(ROOT, {u"Texts"}, id)).get()))->Value();
    EXPECT_EQ(stored.AsString(), text);
  }
  // A fixture (UTF-8 text) says the same.
  String rows = u"[rows FIRMS]\nID|NAME|VERSION\n";
  // Takes the first five texts, those with the marks and the characters beyond the basic plane,
  // and gives them ids X000000000 to X000000004.
  for (size_t i = 0; i < 5; ++i) rows += u"X00000000" + IntToStr(Integer(i)) + u"|" + texts[i] + u"|1\n";
  host::THostFixture::LoadText(h.f.Host(), rows);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, u"X00000000" + IntToStr(Integer(i)), false)), u"NAME"), texts[i]);

  // An unpaired surrogate has no stored form: refused, saying where.
  const String broken = String(u"ab") + char16_t(0xD83D) + u"c";
  String message;
  // The code is left open as long as it is not -1; the message carries what matters.
  EXPECT_NE(ZtErrorCodeOf([&] { Do(Op::InsertEntity(kFirmPersist, Firm(u"T000000099", broken, u"x"))); }, &message),
            -1);
  // The surrogate follows "ab", so counted from one it is character 3.
  EXPECT_NE(message.find(u"unpaired surrogate (U+D83D at character 3)"), String::npos) << U8(message);
  // Refused before anything was stored, not cut short or replaced.
  EXPECT_FALSE(Do(Op::EntityExists(kFirmPersist, u"T000000099")));
  // The repository route refuses the same text.
  EXPECT_ANY_THROW(repository(u"Broken", Variant(broken)));
}

TEST_F(BackendEntities, ATextLongerThanItsColumnIsRefusedWhenWritten) {
  String message;
  // The NAME column holds 80 characters: one text fills it exactly, the other is one too long.
  const String eighty(80, u'x'), longer(81, u'x');
  Do(Op::InsertEntity(kFirmPersist, Firm(u"F000000010", eighty, u"fits")));
  EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, u"F000000010", false)), u"NAME"), eighty);
  EXPECT_NE(ZtErrorCodeOf([&] { Do(Op::InsertEntity(kFirmPersist, Firm(u"F000000011", longer, u"n"))); }, &message),
            -1);
  // Names table, column and both lengths, so the user can tell which value to shorten.
  EXPECT_NE(message.find(u"FIRMS.NAME has 81 characters; the column holds 80"), String::npos) << U8(message);
  EXPECT_FALSE(Do(Op::EntityExists(kFirmPersist, u"F000000011")));
  // An update is held to the same length as an insert; its version 1 is current, so the length is
  // what stops it.
  EXPECT_NE(ZtErrorCodeOf([&] { Do(Op::UpdateEntity(kFirmPersist, Firm(u"F000000010", longer, u"n", 1))); }), -1);
  EXPECT_EQ(Text(Do(Op::LoadEntity(kFirmPersist, u"F000000010", false)), u"NAME"), eighty) << "every load works";
}

}  // namespace
}  // namespace zt::entitytest
