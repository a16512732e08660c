/*
 * Tests the marshaller that stores objects and data sets in a data tree and creates them again
 * from it. An object is saved as a node with its class identifier as an attribute; on loading, the
 * registered factories are asked in turn to create an object for that identifier, which then reads
 * its own values from the node. The marshaller is one global object, so the fixture adds its
 * factory before each test and takes it away afterwards. The data set tests need no factory: they
 * store field definitions and rows, and rebuild the structure before the records.
 */
#include "base/lib/Core/uMarshal.h"

#include <gtest/gtest.h>

#include "base/lib/Core/uContainers.h"
#include "platform/db/RefDataSet.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// A storable class of the tests: a name and a number.
class TZtProbeObject : public TZtSerializableObject {
  // The identifier comes from the class name without its "TZt" prefix, so this class is stored as
  // "ProbeObject".
  ZT_SERIALIZABLE_CLASS(TZtProbeObject, TZtSerializableObject)
  TZtProbeObject() = default;
  String Name;
  Integer Number = 0;
  // Counts the calls of DoClear, which shows that loading clears the object first.
  Integer Clears = 0;
  // Keeps the loading flag as it was during DoLoad, since it is down again by the time a test can
  // look at it.
  bool SawLoading = false;
  bool FailLoad = false;

 protected:
  // The flag is recorded before the possible throw, so it is kept for failing loads too. The
  // defaults given here have to match those in DoSave.
  void DoLoad(IZtDataTreeNode* data) override {
    SawLoading = fLoading;
    if (FailLoad) throw EZtMarshal(u"load failed");
    Name = data->ReadString(u"Name", u"");
    Number = data->ReadInteger(u"Number", 0);
  }
  void DoSave(IZtDataTreeNode* data) override {
    data->WriteString(u"Name", Name, u"");
    data->WriteInteger(u"Number", Number, 0);
  }
  void DoClear() override {
    Name.clear();
    Number = 0;
    ++Clears;
  }
  // The cast gives null for a null object and for one of another class, and both count as
  // different. Clears and the flags are left out because they are not stored.
  bool DoSameAs(IZtSerializable* object) override {
    auto* other = dynamic_cast<TZtProbeObject*>(object);
    return other && other->Name == Name && other->Number == Number;
  }
};

// The same identifier from another class, with its own display name.
class TZtOtherProbeObject : public TZtProbeObject {
  // The static methods below replace the ones derived from the class name, so two classes claim
  // the identifier "ProbeObject".
  ZT_SERIALIZABLE_CLASS(TZtOtherProbeObject, TZtProbeObject)
  static String DoGetClassID(TZtSerializableObjectClass) { return u"ProbeObject"; }
  static String DoGetClassDisplayName(TZtSerializableObjectClass) { return u"Iná sonda"; }
};

// A class whose identifier is empty.
class TZt : public TZtProbeObject {
  // The name is nothing but the prefix, so no characters are left for the identifier.
  ZT_SERIALIZABLE_CLASS(TZt, TZtProbeObject)
};

// Registers the probe factory for one test and removes it again.
class MarshalTest : public ::testing::Test {
 protected:
  // The class goes into the factory and the factory into the marshaller. The test keeps its own
  // reference, because TearDown needs the same pointer to remove it.
  void SetUp() override {
    ASSERT_NE(ZtMarshal, nullptr);
    fFactory = IPtr<TZtSerializableObjectFactory>(NewObject<TZtSerializableObjectFactory>());
    fFactory->RegisterClass(TZtProbeObject::StaticClass());
    ZtMarshal->RegisterFactory(fFactory.get());
  }
  // The marshaller outlives the test. A factory left behind would be asked before those of later
  // tests and answer for their identifiers.
  void TearDown() override { ZtMarshal->UnregisterFactory(fFactory.get()); }

  static IPtr<TZtProbeObject> Probe(StringView name, Integer number) {
    IPtr<TZtProbeObject> p(NewObject<TZtProbeObject>());
    p->Name = String(name);
    p->Number = number;
    return p;
  }

  IPtr<TZtSerializableObjectFactory> fFactory;
};

// Only EZtMarshal is turned into text; any other exception passes through and fails the test.
// "(none)" stands for a call that did not throw, so it cannot be mistaken for an empty message.
String MarshalError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZtMarshal& e) {
    return e.Message();
  }
  return u"(none)";
}

// Nested serializable maps, `depth` of them, as their stored tree form.
IPtr<IZtDataTreeNode> NestedMaps(Integer depth) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  IPtr<IZtDataTreeNode> n = tree;
  for (Integer i = 0; i < depth; ++i) {
    n->WriteStringAttribute(u"ClassID", u"SerializableMap", u"");
    // The innermost map gets its identifier but no entry, so the tree has exactly as many objects
    // as asked for. With a depth of 1 there is a single empty map.
    if (i + 1 == depth) break;
    n->AddChild(u"Key")->SetAsString(u"k");
    // A map entry keeps its value as an object node below "Value", so the next map starts there.
    n = n->AddChild(u"Value")->AddChild(u"Object");
  }
  return tree;
}

// Each nested object is one level of the marshaller's recursion: a tree
// deeper than its limit is refused with its error, not a stack overflow.
TEST(Marshal, NestingIsBoundedByAnError) {
  ASSERT_NE(ZtMarshal, nullptr);
  // The limit itself is still allowed; the first depth refused is one more, 129 by the number in
  // the message.
  EXPECT_TRUE(ZtMarshal->Load(NestedMaps(ZtMarshalMaxLoadDepth).get()));
  const String tooDeep = S("Objekty sú vnorené hlbšie ako 128 úrovní.");
  EXPECT_EQ(MarshalError([] { ZtMarshal->Load(NestedMaps(ZtMarshalMaxLoadDepth + 1).get()); }), tooDeep);
  // 1.8 MB of stream, 25 000 levels: read by the (iterative) tree reader,
  // refused by the marshaller.
  IPtr<IZtDataTreeNode> deep = NestedMaps(25000);
  TBytesStream bytes;
  deep->SaveToStream(&bytes);
  IPtr<IZtDataTreeNode> loaded = ZtNewBinaryDataTree();
  // Writing left the position at the end, so reading has to start again from 0.
  bytes.SetPosition(0);
  loaded->LoadFromStream(&bytes);
  EXPECT_EQ(MarshalError([&] { ZtMarshal->Load(loaded.get()); }), tooDeep);
  // The depth count is back at 0 after the failure.
  EXPECT_TRUE(ZtMarshal->Load(NestedMaps(ZtMarshalMaxLoadDepth).get()));
}

TEST_F(MarshalTest, ObjectsComeBackEqualThroughTreesAndStreams) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  IPtr<TZtProbeObject> p = Probe(u"Ťava", 42);
  EXPECT_EQ(p->ClassID(), u"ProbeObject");
  EXPECT_EQ(p->DisplayName(), u"ProbeObject");
  ZtMarshal->Save(tree.get(), u"X", p.get());
  // The identifier is an attribute of the object's node and not a child, so it cannot clash with a
  // value the object writes under the same name.
  EXPECT_EQ(tree->GetChild(u"X")->ReadStringAttribute(u"ClassID", u""), u"ProbeObject");

  // Through the stream form too.
  TBytesStream stream;
  tree->SaveToStream(&stream);
  stream.SetPosition(0);
  IPtr<IZtDataTreeNode> back = ZtNewBinaryDataTree();
  back->LoadFromStream(&stream);

  // Saved as "X" and found as "x": child names are looked up without regard to case.
  const IPtr<IZtSerializable> loaded = ZtMarshal->Load(back.get(), u"x");
  ASSERT_TRUE(loaded);
  auto* probe = dynamic_cast<TZtProbeObject*>(loaded.get());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->Name, u"Ťava");
  EXPECT_EQ(probe->Number, 42);
  // The flag is up while DoLoad runs and down again once the load has finished.
  EXPECT_TRUE(probe->SawLoading);
  EXPECT_FALSE(probe->Loading());
  EXPECT_TRUE(p->SameAs(loaded.get()));
  EXPECT_FALSE(p->SameAs(nullptr));

  const IPtr<IZtSerializable> clone = ZtMarshal->CloneObject(p.get());
  // The clone must be another object with equal content, not a second reference to the same one.
  EXPECT_NE(clone.get(), static_cast<IZtSerializable*>(p.get()));
  EXPECT_TRUE(p->SameAs(clone.get()));
  EXPECT_FALSE(ZtMarshal->CloneObject(nullptr));
}

TEST_F(MarshalTest, SavingUnderANameAppendsAndLoadingTakesTheFirst) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ZtMarshal->Save(tree.get(), u"X", nullptr);
  // Saving null adds no node at all, so loading that name afterwards gives null and no error.
  EXPECT_FALSE(tree->FirstChild());
  EXPECT_FALSE(ZtMarshal->Load(tree.get(), u"X"));
  EXPECT_FALSE(ZtMarshal->Load(nullptr));

  ZtMarshal->Save(tree.get(), u"X", Probe(u"first", 1).get());
  ZtMarshal->Save(tree.get(), u"X", Probe(u"second", 2).get());
  // Saving under a used name does not replace the older node. Both stay side by side, and a lookup
  // by name stops at the first.
  EXPECT_EQ(tree->FirstChild()->Next()->Name(), u"X");
  auto loaded = ZtMarshal->Load(tree.get(), u"X");
  EXPECT_EQ(dynamic_cast<TZtProbeObject*>(loaded.get())->Name, u"first");
}

TEST_F(MarshalTest, LoadClearsFirstAndResetsLoadingOnFailure) {
  IPtr<TZtProbeObject> p = Probe(u"n", 3);
  // The starting value is kept so that only the clearing done by Load is measured.
  const Integer clears = p->Clears;
  p->Load(nullptr);  // a missing node leaves the object cleared
  EXPECT_EQ(p->Clears, clears + 1);
  EXPECT_EQ(p->Name, u"");

  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  p->FailLoad = true;
  EXPECT_THROW(p->Load(tree.get()), EZtMarshal);
  // The flag is reset even though DoLoad threw; otherwise the object would seem to be loading for
  // good.
  EXPECT_FALSE(p->Loading());
  // Loading from null is allowed and just clears the object, but saving needs a node to write to.
  EXPECT_THROW(p->Save(nullptr), EAssertionFailed);
}

TEST_F(MarshalTest, UnknownOrEmptyClassIdentifiersCannotBeLoaded) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  tree->WriteStringAttribute(u"ClassID", u"NoSuchClass", u"");
  EXPECT_EQ(MarshalError([&] { ZtMarshal->Load(tree.get()); }),
            u"Nepodarilo sa vytvoriť objekt triedy \"NoSuchClass\".");

  // An object with an empty identifier is stored without the attribute.
  IPtr<TZt> empty(NewObject<TZt>());
  EXPECT_EQ(empty->ClassID(), u"");
  IPtr<IZtDataTreeNode> t2 = ZtNewBinaryDataTree();
  ZtMarshal->Save(t2.get(), u"E", empty.get());
  // Without the attribute the loader reads an empty identifier. Such an object can therefore be
  // saved but not loaded, as the error below shows.
  EXPECT_FALSE(t2->GetChild(u"E")->GetAttribute(u"ClassID"));
  EXPECT_EQ(MarshalError([&] { ZtMarshal->Load(t2.get(), u"E"); }),
            u"Nepodarilo sa vytvoriť objekt triedy \"\".");
}

TEST_F(MarshalTest, FactoriesAreAskedInRegistrationOrder) {
  // A second factory answers to the same identifier. The fixture's factory was registered first,
  // so it wins for creation and for the display name alike.
  IPtr<TZtSerializableObjectFactory> later(NewObject<TZtSerializableObjectFactory>());
  later->RegisterClass(TZtOtherProbeObject::StaticClass());
  ZtMarshal->RegisterFactory(later.get());
  // Given in lower case, so identifiers are matched without regard to case as well.
  const IPtr<IZtSerializable> made = ZtMarshal->CreateObject(u"probeobject");
  EXPECT_NE(dynamic_cast<TZtProbeObject*>(made.get()), nullptr);
  // This check decides which factory was used. The other class derives from the probe, so the cast
  // above would succeed for either.
  EXPECT_EQ(dynamic_cast<TZtOtherProbeObject*>(made.get()), nullptr);
  EXPECT_EQ(ZtMarshal->GetClassDisplayName(u"ProbeObject"), u"ProbeObject");
  // Asked directly, the later factory does give its own name, so the marshaller's answer above
  // comes from the order and not from a failed registration.
  EXPECT_EQ(later->GetClassDisplayName(u"ProbeObject"), u"Iná sonda");
  EXPECT_EQ(ZtMarshal->GetClassDisplayName(u"Unknown"), u"");
  ZtMarshal->UnregisterFactory(later.get());
  ZtMarshal->UnregisterFactory(later.get());  // absent: nothing

  // A second registration of an identifier is an internal error.
  EXPECT_THROW(fFactory->RegisterClass(TZtOtherProbeObject::StaticClass()), EAssertionFailed);
  EXPECT_THROW(fFactory->RegisterClass(nullptr), EAssertionFailed);
  fFactory->UnregisterClass(TZtProbeObject::StaticClass());
  // A factory returns null for an unknown identifier; it is the marshaller's Load that turns this
  // into an error.
  EXPECT_FALSE(fFactory->CreateObject(u"ProbeObject"));
  fFactory->UnregisterClass(TZtProbeObject::StaticClass());  // absent: nothing
}

TEST_F(MarshalTest, TheBaseSameAsIsFalseEvenForTheObjectItself) {
  // TZtString does not supply a comparison of its own, so it is not even the same as itself. The
  // probe's DoSameAs is what makes the second half of the test true.
  IPtr<IZtString> s = TZtString::New(u"x");
  EXPECT_FALSE(s->SameAs(s.get()));
  IPtr<TZtProbeObject> p = Probe(u"a", 1);
  EXPECT_TRUE(p->SameAs(p.get()));
}

// --- data sets ----------------------------------------------------------------

using vcltest::TRefDataSet;

// A data set with a column of every kind the dumps hold; `Open` it and add
// records with `AppendRecord`.
void DefineColumns(TRefDataSet& ds) {
  // Thirteen columns. Records and stored rows give their values by position, so a change of order
  // here also changes the AppendRecord calls and the steps through a row's fields below.
  vcl::TFieldDefs* defs = ds.FieldDefs();
  defs->Add(u"NAME", vcl::ftWideString, 20);
  defs->Add(u"CODE", vcl::ftString, 5);
  defs->Add(u"N", vcl::ftInteger);
  defs->Add(u"SI", vcl::ftSmallint);
  defs->Add(u"B", vcl::ftBoolean);
  defs->Add(u"F", vcl::ftFloat);
  defs->Add(u"D", vcl::ftDate);
  defs->Add(u"DT", vcl::ftDateTime);
  defs->Add(u"BY", vcl::ftVarBytes, 8);
  defs->Add(u"BL", vcl::ftBlob);
  defs->Add(u"L", vcl::ftLargeint);
  defs->Add(u"M", vcl::ftMemo);
  defs->Add(u"WM", vcl::ftWideMemo);
}

std::vector<String> Column(TRefDataSet& ds, const char16_t* name) {
  std::vector<String> values;
  // The loop leaves the data set at its end, so a caller that wants a record afterwards has to
  // move to it first.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    vcl::TField* f = ds.FieldByName(name);
    // Null is written out as a word of its own, because AsString alone could not tell it from an
    // empty text.
    values.push_back(f->IsNull() ? u"<null>" : f->AsString());
  }
  return values;
}

TEST(MarshalDataSet, RecordsComeBackWithTheirStructureAndNulls) {
  TRefDataSet ds;
  DefineColumns(ds);
  ds.Open();
  const TDateTime day = EncodeDate(2024, 2, 29);
  const TDateTime moment = EncodeDateTime(2024, 2, 29, 13, 45, 30, 125);
  ds.AppendRecord({Variant(S("Žltý")), Variant(u"AB"), Variant(-7), Variant(short(300)), Variant(true),
                   Variant(2.5), Variant::FromDate(day), Variant::FromDate(moment),
                   Variant::FromBytes(TBytes{1, 2, 3}), Variant::FromBytes(TBytes{0, 255}),
                   Variant(static_cast<long long>(1) << 40), Variant(S("Dobrý deň")), Variant(S("Ďakujem"))});
  // Only five of the thirteen values are given, and the rest stay null. The empty name, the 0 and
  // the false are real values that must not come back as null.
  ds.AppendRecord({Variant(u""), Variant::Null(), Variant::Null(), Variant(short(0)), Variant(false)});
  ds.Next();  // the second record is current

  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  // Saving has to visit every record, so the checks that follow make sure the position is
  // restored.
  ZtMarshal->SaveDataSet(tree.get(), u"T", &ds);
  // N is null in the second record and reads as 0, while the first would give -7.
  EXPECT_EQ(ds.FieldByName(u"N")->AsInteger(), 0) << "the current record is current again";
  EXPECT_TRUE(ds.FieldByName(u"N")->IsNull());

  const IPtr<IZtDataTreeNode> node = tree->GetChild(u"T");
  ASSERT_TRUE(node);
  const IPtr<IZtDataTreeNode> def = node->GetChild(u"FieldDefs")->FirstChild();
  EXPECT_EQ(def->Name(), u"FieldDef");
  EXPECT_EQ(def->ReadString(u"Name", u""), u"NAME");
  // The number under which the tree keeps the kind ftWideString of the NAME column.
  EXPECT_EQ(def->ReadInteger(u"DataType", 0), 24);
  EXPECT_EQ(def->ReadInteger(u"Size", 0), 20);
  // Two steps on from NAME is the third definition, N, which was added without a size.
  const IPtr<IZtDataTreeNode> intDef = def->Next()->Next();
  EXPECT_FALSE(intDef->GetChild(u"Size")) << "a default size is left out";
  const IPtr<IZtDataTreeNode> row = node->GetChild(u"Rows")->FirstChild();
  EXPECT_EQ(row->Name(), u"Row");
  // Eight steps from the first field lead to the ninth, BY. Its bytes 1, 2, 3 become the four
  // Base64 characters "AQID".
  const IPtr<IZtDataTreeNode> bytes = row->FirstChild()->Next()->Next()->Next()->Next()->Next()->Next()->Next()->Next();
  EXPECT_EQ(bytes->AsString(), u"AQID") << "bytes as Base64";
  // Six steps lead to the seventh field, D.
  const IPtr<IZtDataTreeNode> date = row->FirstChild()->Next()->Next()->Next()->Next()->Next()->Next();
  EXPECT_EQ(date->AsFloat(), day) << "dates as their day number";
  // A null is stored as the default value of its kind plus a "Null" attribute. Without the
  // attribute this field could not be told from a real 0.
  const IPtr<IZtDataTreeNode> nullInt = row->Next()->FirstChild()->Next()->Next();
  EXPECT_EQ(nullInt->AsInteger(), 0);
  EXPECT_TRUE(nullInt->ReadBooleanAttribute(u"Null", false));

  // Through the stream form, into a data set that held something else.
  TBytesStream stream;
  tree->SaveToStream(&stream);
  stream.SetPosition(0);
  IPtr<IZtDataTreeNode> back = ZtNewBinaryDataTree();
  back->LoadFromStream(&stream);
  TRefDataSet copy;
  // The target starts open, with another column and a record, to show that loading replaces
  // structure and content instead of merging them.
  copy.FieldDefs()->Add(u"OLD", vcl::ftInteger);
  copy.Open();
  copy.AppendRecord({Variant(1)});
  ZtMarshal->LoadDataSet(back.get(), u"T", &copy);
  ASSERT_TRUE(copy.Active());
  EXPECT_EQ(copy.FindField(u"OLD"), nullptr);
  EXPECT_EQ(copy.FieldDefs()->Count(), 13);
  EXPECT_EQ(copy.RecordCount(), 2);
  EXPECT_EQ(copy.FieldByName(u"CODE")->AsString(), u"AB") << "the first record is current";
  EXPECT_EQ(Column(copy, u"NAME"), (std::vector<String>{S("Žltý"), u""}));
  EXPECT_EQ(Column(copy, u"N"), (std::vector<String>{u"-7", u"<null>"}));
  // The 0 of the second record comes back as "0", while N above, null in the same record, stays
  // null.
  EXPECT_EQ(Column(copy, u"SI"), (std::vector<String>{u"300", u"0"}));
  EXPECT_EQ(Column(copy, u"B"), (std::vector<String>{u"True", u"False"}));
  EXPECT_EQ(Column(copy, u"M"), (std::vector<String>{S("Dobrý deň"), u"<null>"}));
  EXPECT_EQ(Column(copy, u"WM"), (std::vector<String>{S("Ďakujem"), u"<null>"}));
  // Column has run to the end of the data set, so the first record must be made current again.
  copy.First();
  EXPECT_EQ(copy.FieldByName(u"DT")->AsDateTime(), moment);
  EXPECT_EQ(copy.FieldByName(u"D")->AsDateTime(), day);
  EXPECT_EQ(copy.FieldByName(u"F")->AsFloat(), 2.5);
  // This value does not fit into 32 bits, so a column cut down to Integer on the way would show
  // here.
  EXPECT_EQ(copy.FieldByName(u"L")->AsLargeInt(), Int64(1) << 40);
  EXPECT_EQ(copy.FieldByName(u"BY")->AsBytes(), (TBytes{1, 2, 3}));
  EXPECT_EQ(copy.FieldByName(u"BL")->AsBytes(), (TBytes{0, 255}));
  copy.Next();
  EXPECT_TRUE(copy.FieldByName(u"BL")->IsNull());
  EXPECT_TRUE(copy.FieldByName(u"BY")->IsNull());
}

TEST(MarshalDataSet, EmptyAndMissingTrees) {
  TRefDataSet ds;
  // Defined but not opened: SaveDataSet has to open it itself.
  DefineColumns(ds);
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ZtMarshal->SaveDataSet(tree.get(), u"E", &ds);
  EXPECT_TRUE(ds.Active()) << "a closed data set is opened and stays open";
  EXPECT_FALSE(tree->GetChild(u"E")->GetChild(u"Rows")->FirstChild());
  // A null data set is skipped without leaving a node, as with null objects.
  ZtMarshal->SaveDataSet(tree.get(), u"none", nullptr);
  EXPECT_FALSE(tree->GetChild(u"none"));

  TRefDataSet copy;
  ZtMarshal->LoadDataSet(tree.get(), u"E", &copy);
  EXPECT_TRUE(copy.Active());
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(copy.FieldCount(), 13);

  // A node that does not exist counts as a data set without structure: the target is closed and
  // loses its definitions, even though it was open with 13 fields.
  ZtMarshal->LoadDataSet(tree.get(), u"missing", &copy);
  EXPECT_FALSE(copy.Active());
  EXPECT_EQ(copy.FieldDefs()->Count(), 0);

  // A kind-0 definition keeps only its name; rows with too many or too few
  // values fill what there is.
  IPtr<IZtDataTreeNode> handmade = ZtNewBinaryDataTree();
  const IPtr<IZtDataTreeNode> t = handmade->AddChild(u"H");
  const IPtr<IZtDataTreeNode> defs = t->AddChild(u"FieldDefs");
  const IPtr<IZtDataTreeNode> d1 = defs->AddChild(u"FieldDef");
  d1->WriteString(u"Name", u"A", u"");
  d1->WriteInteger(u"DataType", 3, 0);
  // No kind is written here, so it reads as 0. The definition still counts among the three, but no
  // field is made for it.
  defs->AddChild(u"FieldDef")->WriteString(u"Name", u"U", u"");
  const IPtr<IZtDataTreeNode> d3 = defs->AddChild(u"FieldDef");
  d3->WriteString(u"Name", u"B", u"");
  d3->WriteInteger(u"DataType", 1, 0);
  d3->WriteInteger(u"Size", 4, 0);
  const IPtr<IZtDataTreeNode> rows = t->AddChild(u"Rows");
  const IPtr<IZtDataTreeNode> r1 = rows->AddChild(u"Row");
  // Values go to the fields that exist, not to the definitions: "x" is the second value and lands
  // in B, because U has no field. "extra" finds no field left and is dropped.
  r1->AddChild(u"Field")->SetAsInteger(5);
  r1->AddChild(u"Field")->SetAsString(u"x");
  r1->AddChild(u"Field")->SetAsString(u"extra");
  // One value for two fields, so B stays null in this record.
  rows->AddChild(u"Row")->AddChild(u"Field")->SetAsInteger(6);
  ZtMarshal->LoadDataSet(handmade.get(), u"H", &copy);
  EXPECT_EQ(copy.FieldDefs()->Count(), 3);
  EXPECT_EQ(copy.FieldCount(), 2) << "no field for the unknown kind";
  EXPECT_EQ(Column(copy, u"A"), (std::vector<String>{u"5", u"6"}));
  EXPECT_EQ(Column(copy, u"B"), (std::vector<String>{u"x", u"<null>"}));
}

TEST(MarshalDataSet, KindsOutsideTheTablesAreInternalErrors) {
  TRefDataSet ds;
  // An auto-increment column is a kind the marshaller has no entry for, so saving it asserts.
  ds.FieldDefs()->Add(u"ID", vcl::ftAutoInc);
  ds.Open();
  ds.AppendRecord({});
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  EXPECT_THROW(ZtMarshal->SaveDataSet(tree.get(), u"A", &ds), EAssertionFailed);
  // The node was added before the unknown kind was met and is not taken back, so a caller has to
  // discard the tree after such an error.
  EXPECT_TRUE(tree->GetChild(u"A")) << "what was written stays";
  EXPECT_FALSE(ds.IsEmpty());

  IPtr<IZtDataTreeNode> bad = ZtNewBinaryDataTree();
  // 99 is a kind number that the loader does not know.
  bad->AddChild(u"X")->AddChild(u"FieldDefs")->AddChild(u"FieldDef")->WriteInteger(u"DataType", 99, 0);
  EXPECT_THROW(ZtMarshal->LoadDataSet(bad.get(), u"X", &ds), EAssertionFailed);
  // A tree to write to and a data set to load into are required. This differs from saving a null
  // data set, which is simply skipped.
  EXPECT_THROW(ZtMarshal->SaveDataSet(nullptr, u"A", &ds), EAssertionFailed);
  EXPECT_THROW(ZtMarshal->LoadDataSet(tree.get(), u"A", nullptr), EAssertionFailed);
}

}  // namespace
