/*
 * Checks the dynamic-SQL descriptors at four levels: the small text and lookup helpers, editing in
 * memory, the binary stream, and storage in a repository. Stream tests either save a filled
 * descriptor or write a stream by hand, value by value, then load the bytes into a new descriptor
 * and compare its parts. The hand-written streams thus fix the order of values the loader expects,
 * for older versions and for damaged input. Repository tests store descriptors through iterators
 * and Flush, then read them back through other iterators, through Open, or through the static
 * CFxDynSql functions. Those functions share a cache of program points that outlives a test, so
 * the fixture frees it before and after each one.
 */
#include "base/lib/Core/uDynamicSQLDescriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "HostTesting.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;
using zt::host::testing::THostFixtureBase;

using TDynKinds = CFxLocalization::TKindSet;

// Turns a list of kinds into a bit set, using the enum value as the bit position. Order and
// repeats in the list therefore make no difference, and an empty list gives the empty set, which
// the tests keep apart from the set of all three kinds.
TDynKinds DynKinds(std::initializer_list<CFxLocalization::TKind> kinds) {
  TDynKinds set;
  for (auto k : kinds) set.set(size_t(k));
  return set;
}

// Creates a descriptor owned by the returned pointer. With no context given it uses the top
// context, which is enough for tests that work in memory or on bytes; the repository tests pass
// the fixture's context so that Open and Flush reach its storage.
template <class D>
std::unique_ptr<D> MakeDyn(IZtApplicationContext* context = nullptr) {
  return std::unique_ptr<D>(NewObject<D>(context ? context : ZtTopContext().get()));
}

// A persistent stream written value by value: the class ID, then `body`.
TBytes DynStream(Integer classID, const std::function<void(TZtWriter&)>& body) {
  TZRLMemoryStream s;
  {
    // The inner block destroys the writer before ToBytes runs, so the bytes are taken only once it
    // has had the chance to hand over anything it still buffers. Taking them inside the block
    // could give a shortened stream.
    TZtWriter w(&s, 4096);
    w.WriteInteger(classID);
    body(w);
  }
  return s.ToBytes();
}

void DynGuid16(TZtWriter& w, const TGUID& g) {
  // Writes the 16 bytes raw, in the order ToBytes gives them, with no length in front. Using
  // WriteString here would shift what the loader reads next.
  const auto b = g.ToBytes();
  w.Write(b.data(), 16);
}

const TGUID kDynController = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");

// ---------------------------------------------------------------------------
// Localisation codes and master fields

TEST(DynamicSQLPartsTest, LegislativesOfText) {
  using CFxLocalization::lkCzech, CFxLocalization::lkSlovak, CFxLocalization::lkSwitzer;
  // Reading ignores case and the spaces around a code. Only a truly empty text stands for all
  // three kinds: a single space is trimmed to an empty first part, reading stops there, and the
  // result is the empty set. The same stop explains "CZ,,SK", where SK is never reached.
  struct Case {
    const char16_t* Text;
    TDynKinds Expected;
  } cases[] = {
      {u"", DynKinds({lkCzech, lkSlovak, lkSwitzer})},
      {u"cz, sk", DynKinds({lkCzech, lkSlovak})},
      {u"CZ,,SK", DynKinds({lkCzech})},  // reading stops at the empty part
      {u" ", DynKinds({})},
      {u"CH", DynKinds({lkSwitzer})},
      {u" sk ,ch", DynKinds({lkSlovak, lkSwitzer})},
  };
  for (const auto& c : cases) EXPECT_EQ(ZtLegislativesOfText(c.Text), c.Expected) << StringToUtf8(c.Text);
  // An unknown code raises an assertion rather than being skipped, even when a valid code comes
  // before it.
  EXPECT_THROW(ZtLegislativesOfText(u"DE"), EAssertionFailed);
  EXPECT_THROW(ZtLegislativesOfText(u"SK,DE"), EAssertionFailed);

  // A set has no order, so the order of codes in the text comes from the function: CZ stands
  // before SK whichever way the list was written.
  EXPECT_EQ(ZtTextOfLegislatives(DynKinds({lkSlovak, lkCzech})), u"CZ, SK");
  EXPECT_EQ(ZtTextOfLegislatives(DynKinds({lkSwitzer})), u"CH");
  EXPECT_EQ(ZtTextOfLegislatives(DynKinds({lkCzech, lkSlovak, lkSwitzer})), u"");
  EXPECT_EQ(ZtTextOfLegislatives(DynKinds({})), u"");  // which reads back as all three

  // The key keeps the restriction in its text form, so the setter and getter go through the two
  // conversions above. An empty set becomes the empty text and is read back as all three kinds;
  // this setter cannot make a key that applies nowhere.
  TZtDynamicSQLKeyDesc key;
  key.SetLegislatives(DynKinds({lkSlovak, lkCzech}));
  EXPECT_EQ(key.NationalLocalization(), u"CZ, SK");
  EXPECT_EQ(key.Legislatives(), DynKinds({lkCzech, lkSlovak}));
  key.SetLegislatives(DynKinds({}));
  EXPECT_EQ(key.Legislatives(), DynKinds({lkCzech, lkSlovak, lkSwitzer}));
}

TEST(DynamicSQLPartsTest, MasterFields) {
  // Names after a colon are gathered in order of first use, without repeats and with case kept, so
  // :id and :ID are two names. In "::int" the first colon starts a name that the second ends at
  // once; the second is passed over as the ending character, so int is not taken for a parameter.
  // A colon at the very end likewise yields no name.
  struct Case {
    const char* SQL;
    const char* Expected;
  } cases[] = {
      {"SELECT * FROM T WHERE A = :ID AND B = :Code OR C = :ID", "ID,Code"},
      {"WHERE X = :A:B", "A"},  // the character ending a name is passed over
      {"CAST(x AS int)::int", ""},
      {"a = :id AND b = :ID", "id,ID"},
      {"a = ':quoted' -- :comment", "quoted,comment"},  // quotes and comments are not looked at
      {"x = :$a_1 + :", "$a_1"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TZtDynamicSQLDatasetDesc d;
    d.SQL = S(c.SQL);
    EXPECT_EQ(d.MasterFields(), S(c.Expected)) << c.SQL;
  }
}

// The empty result has two meanings. For blank text it is final, while for text that could not be
// analysed it is provisional, and the returned value does not tell them apart. JoinSQL should
// therefore have its real text before the first call, since a later change may go unnoticed.
TEST(DynamicSQLPartsTest, AliasBindingIsMadeOnceItSucceeds) {
  TZtDynamicSQLAliasDesc blank;
  blank.JoinSQL = u"  ";
  EXPECT_EQ(blank.SQLJoinBinding(), TZtSQLJoinBindingResult{});
  blank.JoinSQL = u"JOIN T ON T.ID = A.X";  // too late: the blank text settled it
  EXPECT_EQ(blank.SQLJoinBinding(), TZtSQLJoinBindingResult{});

  TZtDynamicSQLAliasDesc failed;
  failed.JoinSQL = u"JOIN T ON T.ID ? A.X";
  EXPECT_EQ(failed.SQLJoinBinding(), TZtSQLJoinBindingResult{});
  failed.JoinSQL = u"JOIN T ON T.ID = A.X";  // a failed analysis is tried again
  // The binding names the side of the equation that does not belong to the joined table: for T.ID
  // = A.X it is alias A and field X.
  EXPECT_EQ(failed.SQLJoinBinding(), (TZtSQLJoinBindingResult{u"A", u"X"}));
  failed.JoinSQL = u"JOIN T ON T.ID = B.Y";  // a made binding is kept
  EXPECT_EQ(failed.SQLJoinBinding(), (TZtSQLJoinBindingResult{u"A", u"X"}));
}

TEST(DynamicSQLPartsTest, DatasetFieldsAliasesAndMarks) {
  TZtDynamicSQLDatasetDesc d;
  auto* f1 = d.NewField();
  auto* f2 = d.NewField();
  // A new field starts with a generated eight-character expression, different for the two fields
  // here, so fields not yet filled in can be told apart.
  EXPECT_EQ(f1->Expression.size(), 8u);
  EXPECT_NE(f1->Expression, f2->Expression);
  f1->FieldName = u"Code";
  EXPECT_EQ(d.FieldByName(u"CODE"), f1);
  EXPECT_EQ(d.FieldByName(u"Name"), nullptr);
  // Deleting closes the gap: f2 moves from index 1 to index 0, and index 1 is then out of range
  // and raises. Indexes held across a deletion must be looked up again.
  d.DeleteField(f1);
  EXPECT_EQ(d.FieldCount(), 1);
  EXPECT_EQ(d.GetFields(0), f2);
  EXPECT_THROW(d.GetFields(1), EListError);
  auto* a = d.NewAlias();
  // Unlike a field's expression, a new alias gets no generated text and stays blank until the
  // caller sets it.
  EXPECT_EQ(a->Alias, u"");
  EXPECT_EQ(d.AliasCount(), 1);
  d.DeleteAlias(a);
  EXPECT_EQ(d.AliasCount(), 0);

  d.SQL = u"SELECT {FIELDS} FROM T A {JOIN} {WHERE}";
  // The marks match when the text has both {JOIN} and {WHERE}; with {WHERE} alone they do not.
  EXPECT_TRUE(d.MatchingJoinWhereMarks());
  d.SQL = u"SELECT * FROM T {WHERE}";
  EXPECT_FALSE(d.MatchingJoinWhereMarks());
}

TEST(DynamicSQLPartsTest, ConditionKinds) {
  TZtDynamicSQLConditionDesc c;
  // GetKindParams only looks up and gives null for a kind that has no entry. NewKindParams creates
  // the entry or returns the one already there, so calling it again loses no SQL and adds no
  // duplicate.
  EXPECT_EQ(c.GetKindParams(ckList), nullptr);
  auto* list = c.NewKindParams(ckList);
  EXPECT_EQ(list->Kind(), ckList);
  EXPECT_EQ(list->SQL()->Count(), 0);
  EXPECT_EQ(c.NewKindParams(ckList), list);  // one entry per kind
  EXPECT_EQ(c.GetKindParams(ckList), list);
  EXPECT_EQ(c.KindParamsCount(), 1);
}

// ---------------------------------------------------------------------------
// The dynamic-SQL descriptor in memory and in its stream

TEST(DynamicSQLDescriptorTest, LookupsAndEditing) {
  auto d = MakeDyn<TZtDynamicSQLDescriptor>();
  auto* c = d->NewCondition();
  c->ID = u"Code";
  auto* k = d->NewKey();
  k->ID = u"Code";
  k->DataSet = 1;
  auto* ds = d->NewDataSet();
  ds->Name = u"MAIN";
  // A dataset that is not named by the caller gets a generated name of eight characters.
  EXPECT_EQ(d->NewDataSet()->Name.size(), 8u);

  // Conditions and datasets are found without regard to case, but keys are not. A key lookup also
  // needs the dataset index, so the same ID can be told apart between datasets.
  EXPECT_EQ(d->GetCondition(u"code"), c);
  EXPECT_EQ(d->GetCondition(u"other"), nullptr);
  EXPECT_EQ(d->GetKey(u"code", 1), nullptr);  // keys: exact name
  EXPECT_EQ(d->GetKey(u"Code", 0), nullptr);  // ... and the right dataset
  EXPECT_EQ(d->GetKey(u"Code", 1), k);
  EXPECT_EQ(d->DataSetByName(u"main"), ds);

  d->DeleteCondition(c);
  d->DeleteKey(k);
  EXPECT_EQ(d->ConditionCount(), 0);
  EXPECT_EQ(d->KeyCount(), 0);
  EXPECT_THROW(d->GetConditions(0), EListError);

  auto other = MakeDyn<TZtDynamicSQLDescriptor>();
  // A dataset can be deleted only through the descriptor that holds it; one from another
  // descriptor raises an assertion.
  EXPECT_THROW(d->DeleteDataSet(other->NewDataSet()), EAssertionFailed);
}

TEST(DynamicSQLDescriptorTest, DeletingADatasetRenumbersConditionsAndKeys) {
  auto d = MakeDyn<TZtDynamicSQLDescriptor>();
  for (int i = 0; i < 3; ++i) d->NewDataSet();
  // Conditions and keys refer to datasets by index, so removing a dataset has to adjust them. With
  // indexes 0, 1, 2, 1 and dataset 1 deleted, 0 stays, 2 drops to 1 to follow its dataset, and the
  // two that pointed at the deleted one end at 0. No condition or key is removed, so the result is
  // 0, 0, 1, 0.
  for (Integer i : {0, 1, 2, 1}) {
    d->NewCondition()->DataSet = i;
    d->NewKey()->DataSet = i;
  }
  d->DeleteDataSet(d->GetDataSets(1));
  EXPECT_EQ(d->DataSetCount(), 2);
  std::vector<Integer> conditions, keys;
  for (Integer i = 0; i < d->ConditionCount(); ++i) conditions.push_back(d->GetConditions(i)->DataSet);
  for (Integer i = 0; i < d->KeyCount(); ++i) keys.push_back(d->GetKeys(i)->DataSet);
  EXPECT_EQ(conditions, (std::vector<Integer>{0, 0, 1, 0}));
  EXPECT_EQ(keys, (std::vector<Integer>{0, 0, 1, 0}));
}

// A descriptor with every streamed field set.
void FillDynSQL(TZtDynamicSQLDescriptor& d) {
  // The texts include accented letters and line breaks, so the round trip also shows that strings
  // pass through the stream unchanged.
  d.System = true;
  d.SetNationalLocalization(u"SK");
  d.Name = u"Zoznam faktúr";
  d.ControllerCLSID = kDynController;
  d.SingleKeys = true;
  auto* ds = d.NewDataSet();
  ds->Name = u"MAIN";
  ds->SQL = u"SELECT {FIELDS} FROM Invoices A\r\n{JOIN}\r\n{WHERE}";
  ds->Master = u"M";
  ds->DisplayLabel = u"Faktúry";
  ds->SetNationalLocalization(u"CZ, SK");
  // Limit is set although the stream does not carry it. The same goes for Clearable,
  // PrefixedField, OriginalFieldName and the condition's Description below: the round trip expects
  // their default values back, which proves something only if the source held other values.
  ds->Limit = 50;
  auto* a = ds->NewAlias();
  a->Alias = u"F";
  a->CLSID = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  a->Prefix = u"Firm";
  a->Description = u"Firma";
  a->JoinSQL = u"LEFT JOIN Firms F ON F.ID = A.Firm_ID";
  a->Clearable = true;
  auto* f = ds->NewField();
  f->Expression = u"A.Code";
  f->FieldName = u"Code";
  f->DisplayLabel = u"Kód";
  f->PackedCLSID = u"P";
  f->FieldSize = 20;
  f->DataType = dtString;
  f->SetNationalLocalization(u"CH");
  f->PrefixedField = true;
  f->OriginalFieldName = u"orig";
  auto* c = d.NewCondition();
  c->ID = u"Firm";
  c->DataSet = 0;
  c->ParentID = u"P";
  c->DataType = ctDynUserSQL;
  c->SpecialSubtype = 7;
  c->Caption = u"Firma";
  c->Params()->Add(u"Hidden=True");
  c->Params()->Add(u"X=1");
  c->Description()->Add(u"not streamed");
  c->Template = u"T";
  c->Alias = u"F";
  c->SetNationalLocalization(u"SK");
  // The list kind is added before the single kind on purpose. The loaded descriptor must show them
  // the other way round, so the order seen there cannot simply be the order of adding.
  c->NewKindParams(ckList)->SQL()->Add(u"{ALIAS}.ID IN ({:VALUE})");
  c->NewKindParams(ckSingle)->SQL()->Add(u"{ALIAS}.ID = {:VALUE}");
  auto* k = d.NewKey();
  k->ID = u"Code";
  k->SQL = u"A.Code";
  k->DataSet = 0;
  k->DisplayLabel = u"Kód";
  k->SetNationalLocalization(u"CZ");
  k->Hidden = true;
}

TEST(DynamicSQLDescriptorTest, StreamRoundTrip) {
  auto d = MakeDyn<TZtDynamicSQLDescriptor>();
  FillDynSQL(*d);
  auto r = MakeDyn<TZtDynamicSQLDescriptor>();
  r->NewCondition();  // replaced by the read
  r->LoadFromBytes(d->SaveToBytes());
  // ReadVersion gives the version found in the stream that was just loaded; saving writes version
  // 6.
  EXPECT_EQ(r->ReadVersion(), 6);
  EXPECT_TRUE(r->System);
  EXPECT_EQ(r->NationalLocalization(), u"SK");
  EXPECT_EQ(r->Name, u"Zoznam faktúr");
  EXPECT_EQ(r->ControllerCLSID, kDynController);
  EXPECT_TRUE(r->SingleKeys);
  ASSERT_EQ(r->DataSetCount(), 1);
  const auto* ds = r->GetDataSets(0);
  EXPECT_EQ(ds->Name, u"MAIN");
  EXPECT_EQ(ds->SQL, u"SELECT {FIELDS} FROM Invoices A\r\n{JOIN}\r\n{WHERE}");
  EXPECT_EQ(ds->Master, u"M");
  EXPECT_EQ(ds->DisplayLabel, u"Faktúry");
  EXPECT_EQ(ds->NationalLocalization(), u"CZ, SK");
  EXPECT_EQ(ds->Limit, 0);  // memory only
  ASSERT_EQ(ds->AliasCount(), 1);
  const auto* a = ds->GetAliases(0);
  EXPECT_EQ(a->Alias, u"F");
  EXPECT_EQ(a->CLSID, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(a->Prefix, u"Firm");
  EXPECT_EQ(a->Description, u"Firma");
  EXPECT_EQ(a->JoinSQL, u"LEFT JOIN Firms F ON F.ID = A.Firm_ID");
  EXPECT_FALSE(a->Clearable);
  ASSERT_EQ(ds->FieldCount(), 1);
  const auto* f = ds->GetFields(0);
  EXPECT_EQ(f->Expression, u"A.Code");
  EXPECT_EQ(f->FieldName, u"Code");
  EXPECT_EQ(f->DisplayLabel, u"Kód");
  EXPECT_EQ(f->PackedCLSID, u"P");
  EXPECT_EQ(f->FieldSize, 20);
  EXPECT_EQ(f->DataType, dtString);
  EXPECT_EQ(f->NationalLocalization(), u"CH");
  EXPECT_FALSE(f->PrefixedField);
  EXPECT_EQ(f->OriginalFieldName, u"");
  ASSERT_EQ(r->ConditionCount(), 1);
  auto* c = r->GetConditions(0);
  EXPECT_EQ(c->ID, u"Firm");
  EXPECT_EQ(c->ParentID, u"P");
  EXPECT_EQ(c->DataType, ctDynUserSQL);
  EXPECT_EQ(c->SpecialSubtype, 7);
  EXPECT_EQ(c->Caption, u"Firma");
  // Parameters are kept as lines, each ended by a line break in the text form, and can also be
  // looked up by the name before the equals sign.
  EXPECT_EQ(c->Params()->Text(), u"Hidden=True\r\nX=1\r\n");
  EXPECT_EQ(c->Params()->Values(u"Hidden"), u"True");
  EXPECT_EQ(c->Description()->Count(), 0);
  EXPECT_EQ(c->Template, u"T");
  EXPECT_EQ(c->Alias, u"F");
  EXPECT_EQ(c->NationalLocalization(), u"SK");
  // Kind entries come out in kind order, whatever the order in memory.
  ASSERT_EQ(c->KindParamsCount(), 2);
  EXPECT_EQ(c->GetKindParamsAt(0)->Kind(), ckSingle);
  EXPECT_EQ(c->GetKindParamsAt(1)->Kind(), ckList);
  EXPECT_EQ(c->GetKindParams(ckList)->SQL()->Text(), u"{ALIAS}.ID IN ({:VALUE})\r\n");
  ASSERT_EQ(r->KeyCount(), 1);
  const auto* k = r->GetKeys(0);
  EXPECT_EQ(k->ID, u"Code");
  EXPECT_EQ(k->SQL, u"A.Code");
  EXPECT_EQ(k->DisplayLabel, u"Kód");
  EXPECT_EQ(k->NationalLocalization(), u"CZ");
  EXPECT_TRUE(k->Hidden);

  // Reading twice leaves one copy of each part.
  r->LoadFromBytes(d->SaveToBytes());
  EXPECT_EQ(r->DataSetCount(), 1);
  EXPECT_EQ(r->ConditionCount(), 1);
  EXPECT_EQ(r->KeyCount(), 1);
}

// The base part of an old stream: version, System, (localisation).
void DynOldHead(TZtWriter& w, Integer version) {
  w.WriteInteger(version);
  w.WriteBoolean(false);
  // Version 1 has no localisation text. Writing one there would make the loader take it for the
  // next value, the Name, and put every later value one place out.
  if (version >= 2) w.WriteString(u"");
}

TEST(DynamicSQLDescriptorTest, VersionOneStream) {
  // The order of these writes is the stream format: base part, name, controller, conditions,
  // datasets, keys. It differs from the order FillDynSQL works in, and the loader depends on it.
  // Parts added in later versions are left out, and the checks below expect defaults for them.
  const TBytes v1 = DynStream(72, [](TZtWriter& w) {
    DynOldHead(w, 1);
    w.WriteString(u"Old");
    DynGuid16(w, kDynController);
    // no SingleKeys flag
    w.WriteInteger(1);  // one condition
    w.WriteString(u"C1");
    w.WriteInteger(0);
    w.WriteString(u"");
    w.WriteInteger(Integer(ctInteger));
    // Version 1 has a text between the data type and the subtype. The version 6 streams written
    // further down go straight from one to the other, so the loader has to read past this text for
    // the old version only.
    w.WriteString(u"obsolete");
    w.WriteInteger(0);
    w.WriteString(u"Caption");
    w.WriteString(u"A=1\r\n");
    w.WriteString(u"");
    w.WriteString(u"A");
    // Kind entries stand between a begin and an end marker with no count in front, unlike
    // conditions, datasets, fields and keys, which are preceded by their number. Each entry is the
    // kind's ordinal followed by its SQL as one text.
    w.WriteListBegin();
    w.WriteInteger(Integer(ckSingle));
    w.WriteString(u"first\r\n");
    w.WriteInteger(Integer(ckSingle));  // a repeated kind: the last text stays
    w.WriteString(u"second\r\n");
    w.WriteListEnd();
    w.WriteInteger(1);  // one dataset
    w.WriteString(u"MAIN");
    w.WriteString(u"SELECT 1");
    w.WriteString(u"");
    w.WriteString(u"Main");
    w.WriteInteger(1);  // one alias, no JoinSQL
    for (auto s : {u"A", u"CLS", u"", u"Desc"}) w.WriteString(s);
    w.WriteInteger(1);  // one field
    for (auto s : {u"A.X", u"X", u"X label", u""}) w.WriteString(s);
    w.WriteInteger(10);
    w.WriteInteger(Integer(dtInteger));
    w.WriteInteger(1);  // one key, no Hidden
    w.WriteString(u"K");
    w.WriteString(u"A.X");
    w.WriteInteger(0);
    w.WriteString(u"Key");
  });
  auto d = MakeDyn<TZtDynamicSQLDescriptor>();
  d->LoadFromBytes(v1);
  EXPECT_EQ(d->ReadVersion(), 1);
  EXPECT_EQ(d->Name, u"Old");
  EXPECT_EQ(d->ControllerCLSID, kDynController);
  EXPECT_FALSE(d->SingleKeys);
  ASSERT_EQ(d->ConditionCount(), 1);
  EXPECT_EQ(d->GetConditions(0)->DataType, ctInteger);
  EXPECT_EQ(d->GetConditions(0)->Caption, u"Caption");
  EXPECT_EQ(d->GetConditions(0)->KindParamsCount(), 1);
  EXPECT_EQ(d->GetConditions(0)->GetKindParams(ckSingle)->SQL()->Text(), u"second\r\n");
  // With no localisation in the stream the text stays empty, and that reads as all three kinds.
  // Old conditions and keys therefore go on applying everywhere.
  EXPECT_EQ(d->GetConditions(0)->Legislatives().count(), 3u);
  ASSERT_EQ(d->DataSetCount(), 1);
  EXPECT_EQ(d->GetDataSets(0)->GetAliases(0)->JoinSQL, u"");
  EXPECT_EQ(d->GetDataSets(0)->GetFields(0)->DataType, dtInteger);
  ASSERT_EQ(d->KeyCount(), 1);
  EXPECT_FALSE(d->GetKeys(0)->Hidden);
  EXPECT_EQ(d->GetKeys(0)->Legislatives().count(), 3u);

  // Written again it is a version-6 stream that reads back the same.
  auto again = MakeDyn<TZtDynamicSQLDescriptor>();
  again->LoadFromBytes(d->SaveToBytes());
  EXPECT_EQ(again->ReadVersion(), 6);
  EXPECT_EQ(again->GetConditions(0)->GetKindParams(ckSingle)->SQL()->Text(), u"second\r\n");
  EXPECT_EQ(again->GetKeys(0)->DisplayLabel, u"Key");
}

TEST(DynamicSQLDescriptorTest, StreamWithoutTheSingleKeysFlag) {
  // This stream says version 6, as do the ones in BadStreams, yet here an integer follows the
  // class ID where those have a Boolean. The version cannot tell the two layouts apart, so the
  // loader has to go by the kind of value it finds.
  const TBytes bytes = DynStream(72, [](TZtWriter& w) {
    DynOldHead(w, 6);
    w.WriteString(u"N");
    DynGuid16(w, TGUID{});
    w.WriteInteger(0);  // conditions right after the class id
    w.WriteInteger(0);
    // Two keys are written so that a value misread in the first would also upset the second.
    w.WriteInteger(2);
    for (auto id : {u"K1", u"K2"}) {
      w.WriteString(id);
      w.WriteString(u"");
      w.WriteInteger(0);
      w.WriteString(u"");
      w.WriteString(u"");
      w.WriteBoolean(true);
    }
  });
  auto d = MakeDyn<TZtDynamicSQLDescriptor>();
  // Set to true beforehand, so the false checked below must come from loading and not from the
  // initial state.
  d->SingleKeys = true;
  d->LoadFromBytes(bytes);
  EXPECT_FALSE(d->SingleKeys);
  EXPECT_EQ(d->ConditionCount(), 0);
  EXPECT_EQ(d->KeyCount(), 2);
}

TEST(DynamicSQLDescriptorTest, BadStreams) {
  auto d = MakeDyn<TZtDynamicSQLDescriptor>();
  FillDynSQL(*d);
  const TBytes good = d->SaveToBytes();

  // Ends early: the error passes on, the parts read before it stay.
  auto r = MakeDyn<TZtDynamicSQLDescriptor>();
  // Keys are the last part of the stream, so the three missing bytes belong to the key, and the
  // condition and dataset before it are already in place. A failed load is not rolled back: a
  // caller that catches the error holds a partly filled descriptor.
  EXPECT_THROW(r->LoadFromBytes(TBytes(good.begin(), good.end() - 3)), EReadError);
  EXPECT_EQ(r->ConditionCount(), 1);
  EXPECT_EQ(r->DataSetCount(), 1);

  // Another class.
  const TBytes programPoint = DynStream(60, [](TZtWriter& w) {
    DynOldHead(w, 6);
    w.WriteString(u"P");
  });
  // The error code is checked as well as the type, which EXPECT_THROW alone cannot do. FAIL covers
  // the case where the load raises nothing.
  try {
    r->LoadFromBytes(programPoint);
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 1751);
  }

  // An ordinal out of range.
  const TBytes badKind = DynStream(72, [](TZtWriter& w) {
    DynOldHead(w, 6);
    w.WriteString(u"N");
    DynGuid16(w, TGUID{});
    w.WriteBoolean(false);
    w.WriteInteger(1);
    w.WriteString(u"C");
    w.WriteInteger(0);
    w.WriteString(u"");
    w.WriteInteger(99);  // no such condition data type
  });
  EXPECT_THROW(r->LoadFromBytes(badKind), EReadError);

  // A missing list marker.
  const TBytes noList = DynStream(72, [](TZtWriter& w) {
    DynOldHead(w, 6);
    w.WriteString(u"N");
    DynGuid16(w, TGUID{});
    w.WriteBoolean(false);
    w.WriteInteger(1);
    w.WriteString(u"C");
    w.WriteInteger(0);
    w.WriteString(u"");
    w.WriteInteger(0);
    w.WriteInteger(0);
    // Five texts follow the subtype, where the version 1 condition above has four. The extra one
    // is the localisation.
    for (int i = 0; i < 5; ++i) w.WriteString(u"");
    w.WriteInteger(0);  // where the list should begin
  });
  EXPECT_THROW(r->LoadFromBytes(noList), EReadError);
}

// ---------------------------------------------------------------------------
// Templates, reporting groups and field settings in their streams

TEST(DynamicSQLOtherDescriptorsTest, TemplateRoundTrip) {
  auto t = MakeDyn<TZtTemplateDescriptor>();
  t->Name = u"Firm";
  // In a template the data type is a plain integer, whereas a condition's is an enum value.
  t->DataType = 3;
  t->SpecialSubType = 4;
  t->Caption = u"Firma";
  t->DefaultAlias = u"F";
  t->Params()->Add(u"Hidden=True");
  // A template's description is streamed, unlike that of a condition, which comes back empty.
  t->Description()->Add(u"line");
  // A template keeps its SQL texts as parameters named after the kind, so they are read back by
  // the name "ckSingle" and not by an enum value.
  t->ConditionKinds()->NewFromDataType(dtString, u"ckSingle")->SetAsString(u"{ALIAS}.ID = {:VALUE}");
  auto r = MakeDyn<TZtTemplateDescriptor>();
  r->LoadFromBytes(t->SaveToBytes());
  EXPECT_EQ(r->Name, u"Firm");
  EXPECT_EQ(r->DataType, 3);
  EXPECT_EQ(r->SpecialSubType, 4);
  EXPECT_EQ(r->Caption, u"Firma");
  EXPECT_EQ(r->DefaultAlias, u"F");
  EXPECT_EQ(r->Params()->Text(), u"Hidden=True\r\n");
  EXPECT_EQ(r->Description()->Text(), u"line\r\n");
  EXPECT_EQ(r->ConditionKinds()->ParamAsString(u"ckSingle", u""), u"{ALIAS}.ID = {:VALUE}");
  r->ClearData();
  EXPECT_EQ(r->Name, u"");
  EXPECT_EQ(r->ConditionKinds()->Count(), 0);
}

TEST(DynamicSQLOtherDescriptorsTest, ReportingGroupSiteFromVersionFour) {
  const TGUID site = TGUID::Parse("{ABCDEF01-2345-6789-ABCD-EF0123456789}");
  // A version 3 stream ends after the name. The loader must not look for a site in it, and leaves
  // SiteID null.
  const TBytes v3 = DynStream(74, [](TZtWriter& w) {
    DynOldHead(w, 3);
    w.WriteString(u"Group");
  });
  auto g = MakeDyn<TZtRepGroupDescriptor>();
  g->LoadFromBytes(v3);
  EXPECT_EQ(g->Name, u"Group");
  EXPECT_TRUE(g->SiteID.IsNull());
  // The descriptor was read from version 3 but is saved as version 6, so the site set here is
  // written. The version read does not limit what is saved.
  g->SiteID = site;
  auto r = MakeDyn<TZtRepGroupDescriptor>();
  r->LoadFromBytes(g->SaveToBytes());
  EXPECT_EQ(r->ReadVersion(), 6);
  EXPECT_EQ(r->SiteID, site);
}

TEST(DynamicSQLOtherDescriptorsTest, FieldInfos) {
  auto d = MakeDyn<TZtBOFieldInfoDescriptor>();
  d->NewFieldInfo(10, 1, false);
  d->NewFieldInfo(20, 2, true);
  // Adding a code that is already present removes the old entry and appends the new one instead of
  // changing it in place. The codes 10, 20 therefore become 20, 10, and the count stays at two.
  auto* again = d->NewFieldInfo(10, 3, true);
  ASSERT_EQ(d->BOFieldInfoCount(), 2);
  EXPECT_EQ(d->GetFieldInfo(0)->FieldCode(), 20);
  EXPECT_EQ(d->GetFieldInfo(1), again);
  EXPECT_EQ(again->SecurityMask(), 3);

  // A stream may hold a field code twice; both load.
  const TBytes twice = DynStream(89, [](TZtWriter& w) {
    w.WriteInteger(1);
    w.WriteInteger(2);
    for (Integer mask : {5, 6}) {
      w.WriteInteger(10);
      w.WriteInteger(mask);
      w.WriteBoolean(false);
    }
  });
  d->LoadFromBytes(twice);  // replaces what it held
  ASSERT_EQ(d->BOFieldInfoCount(), 2);
  // The first match, with mask 5, is removed and mask 7 is appended, which leaves 6 and 7. A
  // duplicate that came from a stream thus outlives an edit of its code.
  d->NewFieldInfo(10, 7, true);  // replaces only the first
  ASSERT_EQ(d->BOFieldInfoCount(), 2);
  EXPECT_EQ(d->GetFieldInfo(0)->SecurityMask(), 6);
  EXPECT_EQ(d->GetFieldInfo(1)->SecurityMask(), 7);
  d->DeleteFieldInfo(d->GetFieldInfo(0));
  EXPECT_EQ(d->BOFieldInfoCount(), 1);

  auto empty = MakeDyn<TZtBOFieldInfoDescriptor>();
  // Compared byte by byte, which fixes the exact form of an empty descriptor: the count is written
  // even when it is zero.
  EXPECT_EQ(empty->SaveToBytes(), DynStream(89, [](TZtWriter& w) {
              w.WriteInteger(1);
              w.WriteInteger(0);
            }));
  d->LoadFromBytes(empty->SaveToBytes());
  EXPECT_EQ(d->BOFieldInfoCount(), 0);
}

// ---------------------------------------------------------------------------
// In the repository

const TGUID kDynSql1 = TGUID::Parse("{A0000000-0000-4000-8000-000000000001}");
const TGUID kDynSql2 = TGUID::Parse("{A0000000-0000-4000-8000-000000000002}");
const TGUID kDynPoint = TGUID::Parse("{B0000000-0000-4000-8000-000000000001}");
const TGUID kDynPoint2 = TGUID::Parse("{B0000000-0000-4000-8000-000000000002}");

// Every test gets its own host, but the program-point cache belongs to CFxDynSql and would carry
// entries from one test to the next. TearDown runs before fHost is destroyed, so the cache is
// freed while the host still exists.
class DynamicSQLRepositoryTest : public ::testing::Test {
 protected:
  DynamicSQLRepositoryTest() : fHost({}, true) {}
  void SetUp() override { CFxDynSql::FreeProgPoints(); }
  void TearDown() override { CFxDynSql::FreeProgPoints(); }
  IZtApplicationContext* Context() { return fHost.Context().get(); }

  // Stores one SQL with a single condition. It is meant for an ID not yet stored: NewSQL loads
  // existing content, so a second call for the same ID would add another condition. The descriptor
  // is used only while its iterator lives. A failed ASSERT leaves just this helper, and the
  // calling test carries on.
  void StoreSQL(const TGUID& id, const String& name, const String& condition = u"Code") {
    std::unique_ptr<TZtDynamicSQLIterator> it(NewObject<TZtDynamicSQLIterator>(Context()));
    auto* d = it->NewSQL(id);
    ASSERT_NE(d, nullptr);
    d->Name = name;
    d->NewCondition()->ID = condition;
    d->Flush();
  }
  // Stores the program point, then one relation for each SQL under the point's ID. It leaves the
  // cache alone, so a test that has already looked up a program point must call FreeProgPoints to
  // see the new one.
  void StoreProgPoint(const TGUID& id, const String& name, std::initializer_list<TGUID> sqls) {
    std::unique_ptr<TZtProgPointIterator> points(NewObject<TZtProgPointIterator>(Context()));
    auto* p = points->NewProgPoint(id);
    ASSERT_NE(p, nullptr);
    p->Name = name;
    p->Flush();
    std::unique_ptr<TZtProgPointRelationsIterator> relations(NewObject<TZtProgPointRelationsIterator>(Context(), id));
    for (const TGUID& sql : sqls) {
      auto* r = relations->NewRelation(sql);
      ASSERT_NE(r, nullptr);
      r->Flush();
    }
  }

  THostFixtureBase fHost;
};

TEST_F(DynamicSQLRepositoryTest, NewSQLLoadsWhatIsStored) {
  StoreSQL(kDynSql1, u"First");
  std::unique_ptr<TZtDynamicSQLIterator> it(NewObject<TZtDynamicSQLIterator>(Context()));
  EXPECT_EQ(it->Count(), 1);
  auto* d = it->NewSQL(kDynSql1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, u"First");
  EXPECT_EQ(d->ConditionCount(), 1);
  EXPECT_EQ(d->SQLID(), kDynSql1);
  d->Name = u"Changed";
  d->Flush();

  // Items are stored under the packed form of the GUID. ItemByName returns a descriptor the caller
  // does not own, while GetUncachedItem hands over a separate one that the caller must delete,
  // hence the unique_ptr below.
  auto* loaded = static_cast<TZtDynamicSQLDescriptor*>(it->ItemByName(ZRLGuid::Pack(kDynSql1)));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Name, u"Changed");
  std::unique_ptr<TZtCustomDescriptor> own(it->GetUncachedItem(ZRLGuid::Pack(kDynSql1)));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(static_cast<TZtDynamicSQLDescriptor*>(own.get())->Name, u"Changed");
  // An ID with nothing stored gives null here and an empty name from GetDynSourceName; neither
  // raises.
  EXPECT_EQ(it->GetUncachedItem(ZRLGuid::Pack(kDynSql2)), nullptr);
  EXPECT_EQ(CFxDynSql::GetDynSourceName(Context(), kDynSql1), u"Changed");
  EXPECT_EQ(CFxDynSql::GetDynSourceName(Context(), kDynSql2), u"");
}

TEST_F(DynamicSQLRepositoryTest, DeleteSQL) {
  StoreSQL(kDynSql1, u"First");
  StoreSQL(kDynSql2, u"Second");
  std::unique_ptr<TZtDynamicSQLIterator> it(NewObject<TZtDynamicSQLIterator>(Context()));
  EXPECT_EQ(it->Count(), 2);
  EXPECT_FALSE(it->DeleteSQL(TGUID::Parse("{C0000000-0000-4000-8000-000000000009}")));
  EXPECT_EQ(it->Count(), 2);
  EXPECT_TRUE(it->DeleteSQL(kDynSql1));
  EXPECT_EQ(it->Count(), 1);
  // A second iterator has no state from the first, so its count shows that the deletion reached
  // the repository and not just the list in memory.
  std::unique_ptr<TZtDynamicSQLIterator> fresh(NewObject<TZtDynamicSQLIterator>(Context()));
  EXPECT_EQ(fresh->Count(), 1);
  EXPECT_EQ(CFxDynSql::GetDynSourceName(Context(), kDynSql1), u"");
}

TEST_F(DynamicSQLRepositoryTest, ProgramPointsAndTheirCache) {
  StoreSQL(kDynSql1, u"First");
  StoreProgPoint(kDynPoint, u"Faktúry", {kDynSql1});
  EXPECT_EQ(CFxDynSql::GetProgPointName(Context(), kDynPoint), u"Faktúry");
  EXPECT_EQ(CFxDynSql::GetProgPointForDynSource(Context(), kDynSql1), ZRLGuid::Pack(kDynPoint));
  // An SQL without a program point gives a 26-character text, not an empty one, so a caller cannot
  // detect this case by testing for emptiness.
  EXPECT_EQ(CFxDynSql::GetProgPointForDynSource(Context(), kDynSql2), String(26, u'0'));
  EXPECT_EQ(CFxDynSql::GetProgPointName(Context(), kDynPoint2), u"");

  // The cache does not see a new program point until it is freed.
  StoreProgPoint(kDynPoint2, u"Dodacie listy", {kDynSql2});
  EXPECT_EQ(CFxDynSql::GetProgPointName(Context(), kDynPoint2), u"");
  CFxDynSql::FreeProgPoints();
  EXPECT_EQ(CFxDynSql::GetProgPointName(Context(), kDynPoint2), u"Dodacie listy");
  // This form takes the packed ID. No SQL was stored under kDynSql2 in this test: the relation
  // alone is enough for the lookup.
  EXPECT_EQ(CFxDynSql::GetProgPointForDynSource(Context(), ZRLGuid::Pack(kDynSql2)), ZRLGuid::Pack(kDynPoint2));

  auto guids = CFxCollectionsFactory<String>::NewStrings();
  // The list is cleared before it is filled, so this entry must be gone from the result.
  guids->Add(u"stale");
  CFxDynSql::FillProgPointGuids(Context(), guids.get());
  EXPECT_EQ(guids->ToStringArray(), (std::vector<String>{ZRLGuid::Pack(kDynPoint), ZRLGuid::Pack(kDynPoint2)}));

  std::unique_ptr<TZtProgPointRelationsIterator> relations(NewObject<TZtProgPointRelationsIterator>(Context(), kDynPoint));
  EXPECT_EQ(relations->Count(), 1);
  // The iterator covers the relations of one program point. kDynSql2 is related to the other
  // point, so deleting it here finds nothing and returns false.
  EXPECT_FALSE(relations->DeleteRelation(kDynSql2));
  EXPECT_TRUE(relations->DeleteRelation(kDynSql1));
  EXPECT_EQ(relations->Count(), 0);

  std::unique_ptr<TZtProgPointIterator> points(NewObject<TZtProgPointIterator>(Context()));
  EXPECT_FALSE(points->DeleteProgPoint(kDynSql1));
  EXPECT_TRUE(points->DeleteProgPoint(kDynPoint2));
  // Freed again so that the empty name checked next reflects the repository and not an entry
  // cached before the deletion.
  CFxDynSql::FreeProgPoints();
  EXPECT_EQ(CFxDynSql::GetProgPointName(Context(), kDynPoint2), u"");
}

TEST_F(DynamicSQLRepositoryTest, ConditionByNameIgnoresCase) {
  StoreSQL(kDynSql1, u"First", u"Code");
  // No context is passed, so this check depends on the fixture's host being the one that is found
  // without it. An SQL that is not stored gives false rather than an error.
  EXPECT_TRUE(CFxDynSql::ExistConditionByName(u"CODE", kDynSql1));
  EXPECT_FALSE(CFxDynSql::ExistConditionByName(u"Name", kDynSql1));
  EXPECT_FALSE(CFxDynSql::ExistConditionByName(u"Code", kDynSql2));
}

TEST_F(DynamicSQLRepositoryTest, DescriptorsReadOpenedFromTheirKeys) {
  StoreSQL(kDynSql1, u"First");
  auto d = MakeDyn<TZtDynamicSQLDescriptor>(Context());
  EXPECT_TRUE(d->Open(kDynSql1, toReadOnly));
  EXPECT_EQ(d->Name, u"First");
  // Refresh reads the stored content again into the same object. It has to drop the old parts
  // first, or the condition count would grow with every call.
  d->Refresh();
  d->Refresh();
  EXPECT_EQ(d->ConditionCount(), 1);  // one copy after refreshing twice
  EXPECT_FALSE(MakeDyn<TZtDynamicSQLDescriptor>(Context())->Open(kDynSql2, toReadOnly));

  auto f = MakeDyn<TZtBOFieldInfoDescriptor>(Context());
  // Opening for writing succeeds although nothing is stored yet, while the read-only open above
  // returns false for a missing entry. The Flush must come before g opens, because g reads only
  // what has been stored.
  ASSERT_TRUE(f->Open(kDynSql2, toWriteOnly));
  f->NewFieldInfo(1, 2, true);
  f->Flush();
  auto g = MakeDyn<TZtBOFieldInfoDescriptor>(Context());
  ASSERT_TRUE(g->Open(kDynSql2, toReadOnly));
  EXPECT_EQ(g->BOFieldInfoCount(), 1);

  auto rel = MakeDyn<TZtRepGroupRelationDescriptor>(Context());
  // The key is built from Master, so it must be set first; the comma operator does this within the
  // one expression.
  EXPECT_EQ((rel->Master = kDynPoint, rel->GetDescriptorKey()), u"\\DYNSQL\\REPORTING_GROUPS\\" + ZRLGuid::Pack(kDynPoint));
}

}  // namespace
