// The compact data set over a dynamic SQL (sorting by business key or by the
// dynamic SQL's order links) and the dynamic-SQL data-set factory.
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/BusinessObjectFakes.h"
#include "base/lib/Core/uData.h"
#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "base/lib/cmpl/iOrderByDialog.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uAppContext.h"

namespace {

using namespace zt;
using botest::TFakeBusinessObject;
using botest::TFakeField;
using botest::TFakeObjectSpace;

const TGUID kDynSqlFirmClass = TGUID::Parse("{5B1C3E2A-7D4F-4A6B-8C9D-0E1F2A3B4C5D}");

// An unused link has the kind okNone and the order -1. The tests compare against exactly this
// state to see whether a link was reset.
struct TFakeOrderLink : TInterfacedObject, virtual IZtOrderLink {
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtOrderLink)
  String Id;
  TZtOrderKind Kind = okNone;
  Integer Order = -1;
  String TempName;
  explicit TFakeOrderLink(const String& id) : Id(id) {}
  TZtOrderKind GetUsedKind() override { return Kind; }
  void SetUsedKind(TZtOrderKind value) override { Kind = value; }
  String GetID() override { return Id; }
  void SetOrder(Integer value) override { Order = value; }
  String GetTemporarySortFieldName() override { return TempName; }
  void SetTemporarySortFieldName(StringView value) override { TempName = String(value); }
};

struct TFakeDynamicSQL : TInterfacedObject, virtual IZtDynamicSQL {
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDynamicSQL)
  bool SortedByKey = false;
  bool Prefer = false;
  bool Supports = true;
  // The start value differs from any key name used here, so a test can tell that a name was really
  // handed over.
  String KeyName = u"(none)";
  TZtDynamicSQLDatasetDesc Main;
  std::vector<IPtr<TFakeOrderLink>> Links;
  std::vector<TZtCustomDataSet*> DataSets;
  std::vector<IPtr<IZtPersistAction>> Actions;

  bool GetSortedByObjectKey() override { return SortedByKey; }
  void SetSortedbyObjectKey(bool value) override { SortedByKey = value; }
  void SetSortObjectKeyName(StringView value) override { KeyName = String(value); }
  bool SupportsObjectKeySorting() override { return Supports; }
  bool GetPreferSortedByObjectKey() override { return Prefer; }
  // Only the exact name MAIN is answered; another spelling gets null.
  TZtDynamicSQLDatasetDesc* DataSetByName(StringView name) override { return name == u"MAIN" ? &Main : nullptr; }
  Integer GetOrderCount() override { return Integer(Links.size()); }
  IPtr<IZtOrderLink> GetOrders(Integer index) override { return IPtr<IZtOrderLink>(Links.at(size_t(index)).get()); }
  // The position found here is also the index into Actions, so a test must fill both vectors in
  // the same order. A data set that is not listed gives -1.
  Integer IndexOfDataSet(TZtCustomDataSet* dataSet) override {
    for (size_t i = 0; i < DataSets.size(); ++i)
      if (DataSets[i] == dataSet) return Integer(i);
    return -1;
  }
  IPtr<IZtPersistAction> GetSQLAction(Integer index) override { return Actions.at(size_t(index)); }
  // The order the order-by dialog chose: "field" ascending, "-field"
  // descending.
  std::vector<String> Chosen;
  // A leading minus is cut off and turned into the direction: "-Name" adds Name descending, while
  // "Name" adds it ascending.
  void FillSortCrate(IZRLFieldsSortCrate* crate) override {
    for (const String& f : Chosen)
      crate->Add(f[0] == u'-' ? f.substr(1) : f, f[0] == u'-' ? dssDescending : dssAscending, u"");
  }

  // Writes each link as id:kind/order in link order. "Code:2/0 " means Code is sorted descending
  // as the first criterion, and "Name:0/-1 " means Name is not used. The trailing blank belongs to
  // the expected text.
  std::string LinkState() const {
    std::string out;
    for (const auto& l : Links)
      out += U8(l->Id) + ":" + std::to_string(int(l->Kind)) + "/" + std::to_string(l->Order) + " ";
    return out;
  }
};

// The owner of a factory: the dynamic SQL it answers may be swapped.
struct TDynSqlOwner : TObject {
  IPtr<IZtDynamicSQL> Current;
  // Counts how often the handler is asked, which shows that the factory does not keep an earlier
  // answer.
  Integer Calls = 0;
  IPtr<IZtDynamicSQL> Get(TObject*) {
    ++Calls;
    return Current;
  }
};

class TTestDynSqlFactory : public TZtDynamicSQLDataSetFactory {
 public:
  using TZtDynamicSQLDataSetFactory::TZtDynamicSQLDataSetFactory;
  // No data set is made, because the tests use the factory only for its dynamic SQL and its
  // actions.
  TZtCustomDataSet* CreateDataset() override { return nullptr; }
};

TZtBusinessKeyDescRecord DynSqlKey(const char16_t* name, TZtKeyDataType type, TZtBusinessKeyFlags flags) {
  TZtBusinessKeyDescRecord r;
  r.SetName(name);
  r.SetExpression(name);
  r.DataType = type;
  r.Flags = flags;
  return r;
}

// Firms (Name, Code) in a compact data set keyed by Name and Code; Name is
// searchable and a field of MAIN, Code is searchable but not in MAIN, Kind
// is in MAIN but not searchable. Order links Name, Firm_ID, Code.
struct TDynSqlCompactFixture {
  IPtr<TFakeObjectSpace> space{NewObject<TFakeObjectSpace>()};
  IPtr<TFakeDynamicSQL> dynSql{NewObject<TFakeDynamicSQL>()};
  TDynSqlOwner owner;
  std::unique_ptr<TTestDynSqlFactory> factory;
  std::unique_ptr<TZtDynSQLCompactDataSet> ds;
  std::vector<std::string> afterSort;

  void GetSpace(TObject*, IPtr<IZtObjectSpace>& result) { result = space; }
  // Records who sent the event, since the sender may be the sorter rather than the data set
  // itself.
  void AfterSort(TObject* sender) { afterSort.push_back(sender == ds.get() ? "data set" : "sorter"); }

  TDynSqlCompactFixture() {
    space->Classes[kDynSqlFirmClass] = {TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0),
                                        TFakeField(u"Kind")};
    auto dummy = IPtr<TFakeBusinessObject>(
        dynamic_cast<TFakeBusinessObject*>(space->GetDummyObject(kDynSqlFirmClass).get()));
    // Only keys flagged kfForSearch can be sorted in memory, so Kind is left without the flag on
    // purpose.
    dummy->Keys = {DynSqlKey(u"Name", ktString, {kfForSearch}), DynSqlKey(u"Code", ktInteger, {kfForSearch}),
                   DynSqlKey(u"Kind", ktString, {})};
    // The upper-case spelling differs from the key "Name"; the sort by key still finds it, so the
    // comparison with MAIN has to ignore case.
    dynSql->Main.NewField()->FieldName = u"NAME";
    dynSql->Main.NewField()->FieldName = u"Kind";
    for (const char16_t* id : {u"Name", u"Firm_ID", u"Code"}) dynSql->Links.push_back(NewObject<TFakeOrderLink>(id));
    owner.Current = IPtr<IZtDynamicSQL>(dynSql.get());
    factory = std::make_unique<TTestDynSqlFactory>(MethodOf<&TDynSqlOwner::Get>(&owner));
    // The data set gets a plain pointer to the factory, and its handlers point back into this
    // fixture, so both must outlive it.
    ds = std::make_unique<TZtDynSQLCompactDataSet>(nullptr, factory.get());
    ds->SetBusinessObjectCLSID(ZRLGuid::Pack(kDynSqlFirmClass));
    ds->KeyNames()->Add(u"Name");
    ds->KeyNames()->Add(u"Code");
    ds->SetOnGetObjectSpace(MethodOf<&TDynSqlCompactFixture::GetSpace>(this));
    // Each row is the object ID followed by the values in the order of KeyNames: Name, then Code.
    // By Name descending the rows come as Gama, Beta, Alfa, which Oids reports as "312"; unsorted
    // they give "123".
    ds->Package()->Add({u"0000000001", u"Beta", u"30"}, 0);
    ds->Package()->Add({u"0000000002", u"Alfa", u"4"}, 0);
    ds->Package()->Add({u"0000000003", u"Gama", u"10"}, 0);
    ds->SetAutoFill(true);
    ds->SetOnAfterSort(MethodOf<&TDynSqlCompactFixture::AfterSort>(this));
    ds->Open();
  }
  // The data set goes first, while the factory, the owner and afterSort that it can still reach
  // are alive. Plain member destruction would take afterSort before it.
  ~TDynSqlCompactFixture() { ds.reset(); }

  // Takes the tenth character of each ten-digit ID, so 0000000003 becomes "3". The walk moves the
  // cursor and leaves it at the end of the data.
  std::string Oids() {
    std::string out;
    ds->First();
    while (!ds->Eof()) {
      out += U8(ds->CurrentObjectOID()).substr(9);
      ds->Next();
    }
    return out;
  }
  // Lists the sort in force, which can differ from the state of the links after a refused request.
  // "Name- " stands for Name descending.
  std::string Items() {
    std::string out;
    for (Integer i = 0; i < ds->GetSortingItemsCount(); ++i) {
      IPtr<IZRLFldSortProps> item = ds->GetSortingItems(i);
      out += U8(item->GetName()) + (item->GetSortingType() == dssDescending ? "-" : "+") + " ";
    }
    return out;
  }
};

IPtr<TZRLFieldsSortCrate> DynSqlCrate(std::initializer_list<std::pair<const char16_t*, TZRLDatasetSorting>> items) {
  IPtr<TZRLFieldsSortCrate> crate = NewObject<TZRLFieldsSortCrate>();
  for (const auto& [name, sorting] : items) crate->Add(name, sorting, String());
  return crate;
}

TEST(DynSQLCompactDataSet, OneSearchableKeyFieldSortsInMemoryWhenTheDynamicSqlPrefersIt) {
  TDynSqlCompactFixture f;
  f.dynSql->Prefer = true;
  f.dynSql->Links[0]->Kind = okAscending;  // an earlier link sort is reset
  EXPECT_TRUE(f.ds->SortByField(u"Name", dssDescending));
  EXPECT_TRUE(f.dynSql->SortedByKey);
  EXPECT_EQ(f.Oids(), "312");
  // The link preset to ascending is back at 0/-1: sorting by key and sorting by links exclude each
  // other, so choosing one clears the other.
  EXPECT_EQ(f.dynSql->LinkState(), "Name:0/-1 Firm_ID:0/-1 Code:0/-1 ");
  EXPECT_EQ(U8(f.dynSql->KeyName), "Name");
  EXPECT_EQ(f.afterSort, std::vector<std::string>{"sorter"});
  EXPECT_EQ(f.Items(), "Name- ");
  // Code is searchable but not a field of MAIN, Kind is not searchable:
  // both go to the order links (Kind has none).
  EXPECT_TRUE(f.ds->CanSortField(u"Code"));
  EXPECT_TRUE(f.ds->SortByField(u"Code", dssAscending));
  EXPECT_FALSE(f.dynSql->SortedByKey);
  EXPECT_EQ(f.dynSql->LinkState(), "Name:0/-1 Firm_ID:0/-1 Code:1/0 ");
  // Kind fails both ways: its key is not searchable and no link bears its name.
  EXPECT_FALSE(f.ds->CanSortField(u"Kind"));
}

// The host's order-by dialog: records what it was given, answers `Answer`.
struct TDynSqlOrderBy : TInterfacedObject, virtual IZtOrderByDialog {
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtOrderByDialog)
  bool Answer = true;
  std::vector<std::string> Asked;
  bool Execute(IZtDynamicSQL* dynSQL, vcl::TForm* form, vcl::TWinControl* control, rtl::TStrings* params,
               StringView source) override {
    // Writes down only the arguments that are not null, followed by the source, so a missing
    // "params" in the expected text means that null was passed.
    Asked.push_back(std::string(dynSQL ? "sql " : "none ") + (form ? "form " : "") + (control ? "control " : "") +
                    (params ? "params " : "") + U8(source));
    return Answer;
  }
  bool Execute(IZtDatasetProvider*, IZtObjectSpace*, vcl::TForm*, vcl::TWinControl*, rtl::TStrings*,
               StringView) override {
    return false;
  }
  bool ExecuteMemoryDialog(IZtContext*, String&, bool&, rtl::TStrings*, vcl::TWinControl*) override { return false; }
};
struct TDynSqlOrderByFactory : TZtApplicationContextExtension, virtual IZtObjectFactoryACe {
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtObjectFactoryACe)
  IPtr<TDynSqlOrderBy> Dialog{NewObject<TDynSqlOrderBy>()};
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    // Only the order-by dialog is made here; null for other class IDs says that this factory has
    // nothing to offer for them.
    if (classId != CLSID_ZtOrderByDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtOrderByDialog*>(Dialog.get()));
  }
};

// Over a dynamic-SQL data set the DB grid's title menu offers "Nastaviť
// triedenie": the host's order-by dialog gets the dynamic SQL, the grid's
// form and parent and the sort-key source MAIN; confirmed, the data set is
// sorted by what the dynamic SQL was given, cancelled nothing changes.
TEST(DynSQLCompactDataSet, TheGridsTitleMenuSortsThroughTheHostsOrderByDialog) {
  TDynSqlCompactFixture f;
  f.dynSql->Prefer = true;
  f.dynSql->Chosen = {u"-Name"};
  IPtr<TDynSqlOrderByFactory> factory(NewObject<TDynSqlOrderByFactory>());
  const auto internals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  // The registration goes into the top application context, which outlives the test. It has to be
  // removed at the end, or later tests would find this factory.
  internals->RegisterExtension(IZtObjectFactoryACe::IID, static_cast<IZtObjectFactoryACe*>(factory.get()));
  vcl::UseHeadlessBackend();
  // The source is a local declared before the form, so it is still alive when the form and its
  // grid are freed.
  vcl::TDataSource source;
  source.SetDataSet(f.ds.get());
  auto* form = NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtDBGrid(form);
  grid->SetParent(form);
  grid->SetDataSource(&source);
  TZtDBGrid::TZtTitleMenu* menu = grid->GetTitleMenu();
  // The menu is built for a current column, so the column is set before RebuildMenus. The item is
  // then found by its caption, because its position is not fixed here.
  menu->SetCurrentCol(static_cast<TZtColumn*>(grid->GetColumnByFieldName(u"Name")));
  menu->RebuildMenus(false);
  vcl::TMenuItem* dialogItem = nullptr;
  for (Integer i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Caption() == SZtTitleMenuSortDialog) dialogItem = menu->Items()->Items(i);
  ASSERT_NE(dialogItem, nullptr);

  // The refused run comes first, while the rows are still unsorted; after a confirmed sort, "123"
  // could no longer show that cancelling changes nothing.
  factory->Dialog->Answer = false;
  dialogItem->Click();
  EXPECT_EQ(f.Oids(), "123") << "cancelled: unsorted";
  factory->Dialog->Answer = true;
  dialogItem->Click();
  EXPECT_EQ(f.Oids(), "312");
  EXPECT_EQ(f.Items(), "Name- ");
  // Two entries for two clicks: the dialog is asked on the cancelled run as well, with the same
  // arguments.
  EXPECT_EQ(factory->Dialog->Asked, (std::vector<std::string>{"sql form control MAIN", "sql form control MAIN"}));
  // Frees the grid along with the form that owns it, before the data source and the fixture go out
  // of scope.
  FreeObject(form);
  internals->UnregisterExtension(IZtObjectFactoryACe::IID, false);
}

TEST(DynSQLCompactDataSet, OrderLinksTakeMultiFieldAndUnkeyedRequests) {
  TDynSqlCompactFixture f;
  f.dynSql->Prefer = true;
  auto two = DynSqlCrate({{u"Code", dssDescending}, {u"Name", dssAscending}});
  EXPECT_TRUE(f.ds->SortData(two.get()));
  EXPECT_FALSE(f.dynSql->SortedByKey) << "two fields never sort by key";
  // The order number is the position in the request and not in the link list: Code was asked for
  // first and gets 0, Name second and gets 1.
  EXPECT_EQ(f.dynSql->LinkState(), "Name:1/1 Firm_ID:0/-1 Code:2/0 ");
  EXPECT_EQ(f.Oids(), "123") << "the data are not read again";
  // The sort in force lists the used links in link order.
  f.ds->Close();
  // Reopening makes the data set derive its sort from the links. The result follows their list, so
  // Name stands before Code although Code has the lower order number.
  f.ds->Open();
  EXPECT_EQ(f.Items(), "Name+ Code- ");
  // A field without a link: False, the links before it stay set.
  auto missing = DynSqlCrate({{u"Name", dssDescending}, {u"Kind", dssAscending}});
  EXPECT_FALSE(f.ds->SortData(missing.get()));
  // The links are reset before the request is walked: Code loses its earlier 2/0, Name takes 2/0,
  // and then Kind finds no link and ends the request.
  EXPECT_EQ(f.dynSql->LinkState(), "Name:2/0 Firm_ID:0/-1 Code:0/-1 ");
  EXPECT_EQ(f.Items(), "Name+ Code- ") << "the previous sort stays in force";
  EXPECT_EQ(U8(f.dynSql->Links[0]->TempName), "Name");
}

// The name a link takes along may end up in the host's SQL: only a field
// of the data set is passed; a name that merely matches a link stands as
// the link's identifier.
TEST(DynSQLCompactDataSet, OnlyFieldNamesReachTheOrderLinks) {
  TDynSqlCompactFixture f;
  f.dynSql->Links.push_back(NewObject<TFakeOrderLink>(u"Firm_Name"));
  // The last two names both end in ".Firm.Name", which matches the link Firm_Name once the dot is
  // read as an underscore. What stands before that ending must not be passed on.
  const struct {
    const char16_t* Requested;
    const char* Passed;
  } cases[] = {
      {u"Name", "Name"},                                      // a field of the data set
      {u"x'); DELETE FROM FIRMS; --.Firm.Name", "Firm_Name"},  // matches the link Firm_Name
      {u"Rows.Firm.Name", "Firm_Name"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(f.ds->SortByField(c.Requested, dssAscending)) << U8(c.Requested);
    std::string passed;
    // Joins the names of the used links only. If a second link were switched on by mistake, its
    // name would lengthen the text and fail the comparison.
    for (const auto& link : f.dynSql->Links)
      if (link->Kind != okNone) passed += U8(link->TempName);
    EXPECT_EQ(passed, c.Passed);
    // The sort in force still names what was asked for.
    EXPECT_EQ(f.Items(), U8(c.Requested) + "+ ");
  }
}

TEST(DynSQLCompactDataSet, OrderIdsMatchByLegacyRuleOrByTheFieldMap) {
  TDynSqlCompactFixture f;
  EXPECT_TRUE(f.ds->SortByField(u"Firm_ID.Name", dssAscending));
  // There is no link for the whole path, so Firm_ID.Name falls to the link named like its first
  // part.
  EXPECT_EQ(f.dynSql->LinkState(), "Name:0/-1 Firm_ID:1/0 Code:0/-1 ");
  // Not a field of this data set: the link keeps its own identifier.
  EXPECT_EQ(U8(f.dynSql->Links[1]->TempName), "Firm_ID");
  EXPECT_EQ(f.Items(), "Firm_ID.Name+ ");
  f.dynSql->Links.push_back(NewObject<TFakeOrderLink>(u"FirmLink"));
  rtl::TStringList map;
  // The map entry wins over the rule that chose Firm_ID before, and its lower-case "firmlink"
  // still finds the link FirmLink.
  map.Add(u"Firm_ID.Name=firmlink");
  f.ds->SetMappings(&map);
  EXPECT_TRUE(f.ds->SortByField(u"Firm_ID.Name", dssDescending));
  EXPECT_EQ(f.dynSql->LinkState(), "Name:0/-1 Firm_ID:0/-1 Code:0/-1 FirmLink:2/0 ");
  // Without a dynamic SQL nothing can be sorted.
  f.owner.Current = nullptr;
  EXPECT_FALSE(f.ds->CanSortField(u"Name"));
  EXPECT_FALSE(f.ds->SortByField(u"Name", dssAscending));
}

// The factory test compares only the identity of these actions, so the methods do nothing and
// report no rows.
struct TFakePersistAction : TInterfacedObject, virtual IZtPersistAction {
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtPersistAction, IZtCustomPersistAction)
  TZtInputRowBuffer* GetInputParams() override { return nullptr; }
  void ReleaseAction() override {}
  bool ReadLine(TZtParameters*) override { return false; }
  bool ReadLine() override { return false; }
  TZtCustomRowBuffer* GetReadBuffer() override { return nullptr; }
  Integer GetRowsAffected() override { return 0; }
  void Execute(bool) override {}
  void ExecuteSQL(StringView, bool) override {}
  void Prepare(TZtRowBufferStructure*) override {}
  void Close() override {}
};

TEST(DynamicSQLDataSetFactory, AsksItsHandlerOnEveryUse) {
  TTestDynSqlFactory plain;
  // Without a handler DynSQL simply answers null; the error comes only when an action is
  // requested.
  EXPECT_EQ(plain.DynSQL().get(), nullptr);

  TDynSqlOwner owner;
  TTestDynSqlFactory factory(MethodOf<&TDynSqlOwner::Get>(&owner));
  TZtCompactDataSet a, b;
  IPtr<TFakeDynamicSQL> first = NewObject<TFakeDynamicSQL>();
  IPtr<TFakeDynamicSQL> second = NewObject<TFakeDynamicSQL>();
  IPtr<IZtPersistAction> actionA = NewObject<TFakePersistAction>();
  IPtr<IZtPersistAction> actionB = NewObject<TFakePersistAction>();
  first->DataSets = {&a, &b};
  first->Actions = {actionA, actionB};
  // The two data sets trade places while the actions keep theirs, so b moves from index 1 to index
  // 0 and its action changes from actionB to actionA.
  second->DataSets = {&b, &a};
  second->Actions = {actionA, actionB};
  owner.Current = IPtr<IZtDynamicSQL>(first.get());
  EXPECT_EQ(factory.DynSQL().get(), static_cast<IZtDynamicSQL*>(first.get()));
  // The check above already asked the handler, so the count restarts here. One GetAction then asks
  // twice, and the handler must be ready to answer repeatedly.
  owner.Calls = 0;
  EXPECT_EQ(factory.GetAction(&b).get(), actionB.get());
  EXPECT_EQ(owner.Calls, 2);
  // Swapping the dynamic SQL behind the handler changes the next answers.
  owner.Current = IPtr<IZtDynamicSQL>(second.get());
  EXPECT_EQ(factory.DynSQL().get(), static_cast<IZtDynamicSQL*>(second.get()));
  EXPECT_EQ(factory.GetAction(&b).get(), actionA.get());

  // Without a dynamic SQL the action cannot be found: the database error
  // says what is missing.
  const struct {
    TTestDynSqlFactory* Factory;
    const char* Message;
  } missing[] = {
      {&plain, "The data-set factory has no handler that gives its dynamic SQL"},
      {&factory, "The data-set factory's handler answered no dynamic SQL"},
  };
  owner.Current = nullptr;
  for (const auto& m : missing) {
    try {
      m.Factory->GetAction(&a);
      ADD_FAILURE() << m.Message;
    } catch (const vcl::EDatabaseError& e) {
      EXPECT_EQ(Msg(e), m.Message);
    }
  }
}

TEST(DynamicSQLDataSetFactory, FieldValuesBecomeTypedInputParameters) {
  TZtMemoryDataset ds;
  ds.FieldDefs()->Add(u"S", vcl::ftString, 10);
  ds.FieldDefs()->Add(u"I", vcl::ftInteger);
  ds.FieldDefs()->Add(u"D", vcl::ftDate);
  ds.FieldDefs()->Add(u"L", vcl::ftLargeint);
  ds.FieldDefs()->Add(u"B", vcl::ftBoolean);
  ds.Open();
  const TDateTime day = EncodeDate(2024, 5, 6);
  // The value 1 << 33 does not fit into 32 bits, so a conversion through a plain integer would
  // lose it and be noticed.
  ds.AppendRecord({Variant(u"text"), Variant(7), Variant(day), Variant(Int64(1) << 33), Variant(true)});
  TZtInputRowBuffer params;
  for (const char16_t* name : {u"S", u"I", u"D", u"L"})
    TZtDynamicSQLDataSetFactory::FieldDataToPsaInputParams(ds.FieldByName(name), String(u"P") + name, &params);
  ASSERT_EQ(params.Structure()->FieldCount(), 4);
  // A date travels as a floating-point number, the numeric value of TDateTime, so it is read back
  // with GetFloatData.
  EXPECT_EQ(params.Structure()->GetField(2)->fDataType, dtFloat);
  EXPECT_EQ(U8(params.Structure()->GetField(2)->fFieldName), "PD");
  EXPECT_DOUBLE_EQ(params.GetFloatData(2), double(day));
  EXPECT_EQ(U8(params.GetStrData(0)), "text");
  EXPECT_EQ(params.GetIntData(1), 7);
  EXPECT_EQ(params.GetInt64Data(3), Int64(1) << 33);
  // A Boolean field has no parameter type to go to and must raise an assertion. The compared text
  // is what AssertionText gives when nothing was raised.
  EXPECT_NE(U8(AssertionText([&] {
              TZtDynamicSQLDataSetFactory::FieldDataToPsaInputParams(ds.FieldByName(u"B"), u"PB", &params);
            })),
            "(no assertion)");
}

}  // namespace
