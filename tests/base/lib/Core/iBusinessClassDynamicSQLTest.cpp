/*
 * Tests reading an object's version through the stored command of the dynamic SQL class, without a
 * database. GetObjectVersion asks the object space for a business class, takes an action from it,
 * fills in the table name and id, executes it and reads one row. The fakes follow that chain and
 * keep what each step received. The table is given either by name or by a persistent class, whose
 * definition in the repository supplies it.
 */
#include "base/lib/Core/iBusinessClassDynamicSQL.h"

#include <gtest/gtest.h>

#include <memory>

#include "BusinessObjectStubs.h"
#include "HostTesting.h"
#include "base/lib/Core/uData.h"
#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// Answers the version stored for one id; records what it was given.
class TVersionAction : public TInterfacedObject, public virtual IZtPersistAction {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtPersistAction, IZtCustomPersistAction)
  TVersionAction() {
    // Row exists already, because member initialisers run before the constructor body. VERSION is
    // its only field and so has index 0, which ReadLine relies on when it stores the value.
    Row->NewIntData(u"VERSION", 0);
  }
  TZtInputRowBuffer* GetInputParams() override { return Params.get(); }
  void ReleaseAction() override {}
  bool ReadLine(TZtParameters*) override { botest::Unexpected(u"ReadLine(params)"); }
  bool ReadLine() override {
    // Gives one row at most, and only for the known id. The id is looked at when reading, not in
    // Execute, so the parameters must be filled by then.
    if (Params->GetStrData(u"ID") != KnownId || Read) return false;
    Read = true;
    Row->SetIntData(0, 7);
    return true;
  }
  TZtCustomRowBuffer* GetReadBuffer() override { return Row.get(); }
  Integer GetRowsAffected() override { return 0; }
  void Execute(bool canCache) override {
    ++Executions;
    CanCache = canCache;
  }
  // The version read has no need for free SQL text or for Prepare, so a call to either is reported
  // as unexpected.
  void ExecuteSQL(StringView, bool) override { botest::Unexpected(u"ExecuteSQL"); }
  void Prepare(TZtRowBufferStructure*) override { botest::Unexpected(u"Prepare"); }
  void Close() override {}

  // The action owns both buffers, and the getters lend out plain pointers that end with it.
  std::unique_ptr<TZtInputRowBuffer> Params{NewObject<TZtInputRowBuffer>()};
  std::unique_ptr<TZtInputRowBuffer> Row{NewObject<TZtInputRowBuffer>()};
  String KnownId = u"0000000101";
  Integer Executions = 0;
  bool CanCache = false;
  bool Read = false;
};

class TDynamicSQLClass : public TInterfacedObject, public virtual IZtPersistBusinessClass {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtPersistBusinessClass)
  IPtr<IZtPersistAction> GetPersistAction(Integer command, bool flag) override {
    Command = command;
    Flag = flag;
    // Every request gets a fresh action with Read still false. The reference kept in Action lets a
    // test inspect the parameters after the tested code has let go of its own.
    Action = NewObject<TVersionAction>();
    return IPtr<IZtPersistAction>(Action.get());
  }
  Integer Command = 0;
  bool Flag = false;
  IPtr<TVersionAction> Action;
};

// Adds the internal interface through which the version read reaches the persistent class. The
// plain stub space lacks it, which one test below uses.
class TDynSQLSpace : public botest::TStubObjectSpace, public virtual IZtObjectSpaceInternal {
 public:
  ZT_INTERFACE_TABLE(botest::TStubObjectSpace, IZtObjectSpaceInternal)
  IPtr<IZtPersistBusinessClass> GetPersistBusinessClass(const TGUID& clsid) override {
    AskedClass = clsid;
    return IPtr<IZtPersistBusinessClass>(Class.get());
  }
  IPtr<TDynamicSQLClass> Class = NewObject<TDynamicSQLClass>();
  TGUID AskedClass;
};

TEST(ObjectVersion, ReadThroughTheStoredCommand) {
  IPtr<TDynSQLSpace> space = NewObject<TDynSQLSpace>();
  Integer version = -1;
  EXPECT_TRUE(CFxDynammicSqlClass::GetObjectVersion(space.get(), u"FIRMS", u"0000000101", version));
  EXPECT_EQ(version, 7);
  EXPECT_EQ(space->AskedClass, CLSID_ZtDynamicSQLClass);
  EXPECT_EQ(space->Class->Command, 13);
  EXPECT_TRUE(space->Class->Flag);
  // Belongs to the first call only. The next GetObjectVersion replaces Action and may free this
  // object, so the pointer must not be used after that.
  TVersionAction* action = space->Class->Action.get();
  EXPECT_EQ(action->Executions, 1);
  EXPECT_TRUE(action->CanCache);
  EXPECT_EQ(rtl::StringToUtf8(action->Params->GetStrData(u"@{TableName}")), "FIRMS");
  // Exactly two parameters: the ID and the table name.
  EXPECT_EQ(action->Params->Structure()->FieldCount(), 2);

  version = -1;
  EXPECT_FALSE(CFxDynammicSqlClass::GetObjectVersion(space.get(), u"FIRMS", u"0000000999", version));
  EXPECT_EQ(version, -1);  // no row: untouched
}

TEST(ObjectVersion, TableNamesMustBePlainIdentifiers) {
  IPtr<TDynSQLSpace> space = NewObject<TDynSQLSpace>();
  Integer version = -1;
  // An empty table name is no error: it means there is nothing to read, and the answer is false.
  EXPECT_FALSE(CFxDynammicSqlClass::GetObjectVersion(space.get(), u"", u"1", version));
  // The name goes into the SQL text itself, so anything but an identifier must be refused: a
  // statement separator, a comment start, a quote, a leading digit and a space are tried.
  for (const char16_t* hostile : {u"FIRMS; DROP TABLE FIRMS", u"F--", u"F'", u"1F", u"F IRMS"})
    EXPECT_THROW(CFxDynammicSqlClass::GetObjectVersion(space.get(), hostile, u"1", version),
                 EArgumentException)
        << rtl::StringToUtf8(hostile);
  EXPECT_FALSE(space->Class->Action);  // no SQL was asked for
  EXPECT_EQ(version, -1);

  IPtr<botest::TStubObjectSpace> plain = NewObject<botest::TStubObjectSpace>();
  // The table name is valid here, so the exception comes from the missing interface and not from
  // the name check.
  EXPECT_THROW(CFxDynammicSqlClass::GetObjectVersion(plain.get(), u"FIRMS", u"1", version), EIntfCastError);
}

// A space in a context with a repository.
class TDynSQLSpaceInContext : public TDynSQLSpace {
 public:
  explicit TDynSQLSpaceInContext(IPtr<IZtApplicationContext> context) : Context(std::move(context)) {}
  IPtr<IZtApplicationContext> GetAppContext() override { return Context; }
  IPtr<IZtApplicationContext> Context;
};

TEST(ObjectVersion, APersistentClassIsReadFromTheTableOfItsPersistenceDefinition) {
  host::testing::THostFixtureBase host;
  const TGUID persistClass = TGUID::Parse("{5D4C3B2A-1908-4F6E-8D7C-6B5A49382716}");
  const TGUID unknownClass = TGUID::Parse("{5D4C3B2A-1908-4F6E-8D7C-6B5A49382717}");
  {
    // Writes the persistence definition that the lookup reads later. The inner block destroys the
    // descriptor before the read starts.
    std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(host.Context().get()));
    ASSERT_TRUE(d->Open(persistClass, toWriteOnly));
    d->TableName = u"FIRMS";
    d->Flush();
  }
  IPtr<TDynSQLSpaceInContext> space = NewObject<TDynSQLSpaceInContext>(host.Context());
  Integer version = -1;
  EXPECT_TRUE(CFxDynammicSqlClass::GetObjectVersion(space.get(), persistClass, u"0000000101", version));
  EXPECT_EQ(version, 7);
  EXPECT_EQ(rtl::StringToUtf8(space->Class->Action->Params->GetStrData(u"@{TableName}")), "FIRMS");

  version = -1;
  // Clears the action left by the successful call, so that a null afterwards proves that no new
  // one was requested.
  space->Class->Action = nullptr;
  EXPECT_FALSE(CFxDynammicSqlClass::GetObjectVersion(space.get(), unknownClass, u"0000000101", version));
  EXPECT_FALSE(space->Class->Action);  // no table: no SQL
  EXPECT_EQ(version, -1);
}

}  // namespace
