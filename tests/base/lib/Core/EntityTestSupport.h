// A host over SQLite with the persistence definitions of three entity
// classes (firms with an extra field, their addresses, orders linking firms)
// and an action class over a table of numbers, for the entity and action
// tests. Commands go across the in-memory wire.
#pragma once

#include <gtest/gtest.h>

#include "HostTesting.h"
#include "TestSupport.h"
#include "base/lib/Core/Backend.Db.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt::entitytest {

inline constexpr TGUID kFirmPersist = TGUID::Parse("{E0000000-0000-0000-0000-000000000001}");
inline constexpr TGUID kAddressPersist = TGUID::Parse("{E0000000-0000-0000-0000-000000000002}");
inline constexpr TGUID kOrderPersist = TGUID::Parse("{E0000000-0000-0000-0000-000000000003}");
inline constexpr TGUID kNumbersPersist = TGUID::Parse("{E0000000-0000-0000-0000-000000000004}");
inline constexpr TGUID kQuietFirmPersist = TGUID::Parse("{E0000000-0000-0000-0000-000000000005}");
inline constexpr TGUID kExtraConnection = TGUID::Parse("{C0000000-0000-0000-0000-0000000000E1}");

inline host::THostOptions OverTheWire() {
  host::THostOptions options;
  options.WireRoundTrip = true;
  options.BusyTimeout = 200;
  return options;
}

class TEntityHost {
 public:
  // inTop: the host serves the top context (where the profiler's viewer
  // looks the classes up) instead of a context of its own.
  explicit TEntityHost(bool inTop = false) : f(OverTheWire(), inTop) {
    host::THostFixture::LoadText(f.Host(), uR"(
[sql]
CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(80), ADDRESS VARCHAR(10), VERSION INTEGER,
  NOTE VARCHAR(80));
CREATE TABLE ADDRESSES (ID VARCHAR(10) PRIMARY KEY, CITY VARCHAR(40), VERSION INTEGER);
CREATE TABLE ORDERS (ID VARCHAR(10) PRIMARY KEY, NUMBER INTEGER, FIRM VARCHAR(10), VERSION INTEGER);
CREATE TABLE NUMBERS (ID INTEGER PRIMARY KEY, TXT VARCHAR(45));
WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 1000)
  INSERT INTO NUMBERS (ID, TXT) SELECT N, printf('%045d', N) FROM C;
[rows ADDRESSES]
ID|CITY|VERSION
A000000001|Nitra|1
[rows FIRMS]
ID|NAME|ADDRESS|VERSION|NOTE
F000000001|Alfa|A000000001|1|first
F000000002|Beta|\N|1|\N
[rows ORDERS]
ID|NUMBER|FIRM|VERSION
O000000001|1|F000000001|1
O000000002|2|F000000001|1
O000000003|3|F000000002|1
O000000004|4|\N|1
)");
    Define(kFirmPersist, u"FIRMS", u"SELECT ID, NAME, ADDRESS, VERSION{FieldNames} FROM FIRMS WHERE ID = :ID",
           u"INSERT INTO FIRMS (ID, NAME, ADDRESS, VERSION{FieldNames}) VALUES (:OBJID, :NAME, :ADDRESS, 1{FieldValues})",
           u"update FIRMS SET NAME = :NAME, VERSION = VERSION + 1{FieldsAssignment} WHERE ID = :OBJID AND VERSION = :VERSION",
           u"DELETE FROM FIRMS WHERE ID = :ID AND VERSION = :VERSION", u"SELECT ID FROM FIRMS");
    // The same table through statements that are no plain UPDATE / DELETE.
    Define(kQuietFirmPersist, u"FIRMS", u"SELECT ID, NAME FROM FIRMS WHERE ID = :ID", u"",
           u"WITH X AS (SELECT 1) UPDATE FIRMS SET NAME = :NAME WHERE ID = :OBJID AND VERSION = :VERSION",
           u"WITH X AS (SELECT 1) DELETE FROM FIRMS WHERE ID = :ID AND VERSION = :VERSION", u"SELECT ID FROM FIRMS");
    Define(kAddressPersist, u"ADDRESSES", u"SELECT ID, CITY, VERSION FROM ADDRESSES WHERE ID = :ID", u"", u"", u"",
           u"SELECT ID FROM ADDRESSES");
    Define(kOrderPersist, u"ORDERS", u"SELECT ID, NUMBER, FIRM, VERSION FROM ORDERS WHERE ID = :ID", u"", u"", u"",
           u"SELECT ID FROM ORDERS");
    Define(kNumbersPersist, u"NUMBERS", u"", u"", u"", u"", u"SELECT ID FROM NUMBERS");
    SetExtraFields(u"FIRMS", {u"NOTE"});
  }

  void Define(const TGUID& id, const String& table, const String& select, const String& insert,
              const String& update, const String& del, const String& all, const String& name = String()) {
    std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(f.Context().get()));
    ASSERT_TRUE(d->Open(id, toWriteOnly));
    d->Name = name;
    d->TableName = table;
    d->CmdSelect = select;
    d->CmdInsert = insert;
    d->CmdUpdate = update;
    d->CmdDelete = del;
    d->CmdAllIDs = all;
    for (const auto& [code, sql] : fClassActions) d->SetCmdClassAction(code, sql);
    for (const auto& [code, sql] : fObjectActions) d->SetCmdObjectAction(code, sql);
    d->Flush();
  }

  // The extra fields of a table for the connection kExtraConnection.
  void SetExtraFields(const String& table, std::initializer_list<String> names) {
    std::unique_ptr<TZtBOExtraFieldsDescriptor> x(NewObject<TZtBOExtraFieldsDescriptor>(f.Context().get()));
    ASSERT_TRUE(x->Open(kExtraConnection, table, toWriteOnly));
    x->BOExtraFields()->Clear();
    for (const String& name : names) x->BOExtraFields()->NewFromDataType(dtString, name);
    x->Flush();
  }

  // The action statements of the numbers class.
  void DefineActions(std::vector<std::pair<Integer, String>> classActions,
                     std::vector<std::pair<Integer, String>> objectActions) {
    fClassActions = std::move(classActions);
    fObjectActions = std::move(objectActions);
    Define(kNumbersPersist, u"NUMBERS", u"", u"", u"", u"", u"SELECT ID FROM NUMBERS");
  }

  // One SQL text through a session of its own, its single value as text.
  String Query(const String& sql) {
    const IPtr<host::THostSession> session = f.Host().Session(Maybe::Nothing<TSessionConnectionItem>());
    const TZtCachedSQLCommand command =
        session->GetCommand(u"q", [sql] { return TPair<String, bool>(sql, true); });
    TZtInputRowBuffer params;
    TZtMultiRowsBuffer rows;
    command.fSecond->Execute(&params, &rows);
    rows.NewRow();
    command.fSecond->Fetch(&rows);
    const String value = rows.GetDataAsString(0);
    command.fSecond->Close();
    return value;
  }

  host::testing::THostFixtureBase f;
  std::vector<std::pair<Integer, String>> fClassActions, fObjectActions;
};

// A session connection of its own (with kExtraConnection: the extra fields).
inline TMaybe<TSessionConnectionItem> Connection(const TGUID& id = kExtraConnection) {
  return Maybe::Just(TSessionConnectionItem::Create(id, false, u"", u"", false));
}

// The error's code, or -1 when `f` raises none or something else.
template <class F>
Integer ZtErrorCodeOf(F f, String* message = nullptr) {
  try {
    f();
  } catch (const ZtError& e) {
    if (message) *message = e.Message();
    return e.ErrorCode();
  }
  return -1;
}

}  // namespace zt::entitytest
