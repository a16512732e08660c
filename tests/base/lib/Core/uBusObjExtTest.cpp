/*
 * Checks the business-object extensions: stamped dates, users and hashes, field infos, and the
 * validation of indivisible quantities. TExtObject plays the host. An extension gets it at
 * construction, reads state, time, data and field values from it, and reports back through
 * SetUpdated and AddFieldError, which the tests then inspect. The object space behind the host
 * supplies the user id and the switch for the quantity check. The user extensions need Initialize
 * before use, because it creates their moniker. The rounding tests call plain functions and need
 * no host.
 */
#include "base/lib/Core/uBusObjExt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "BusinessObjectFakes.h"
#include "TestSupport.h"
#include "base/lib/Core/iStructureManagerACe.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uIndivisibleQuantity.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;

// An object space that may also be a company cache.
class TExtObjectSpace : public botest::TStubObjectSpace, public virtual IZtCompanyCache {
 public:
  ZT_INTERFACE_TABLE(botest::TStubObjectSpace, IZtCompanyCache)
  IPtr<IZtContext> CreateContext() override { return nullptr; }
  String GetLoginID() override { return u"login"; }
  String GetUserID() override { return u"USER000042"; }
  // Answers CheckOff for any parameter id. The default 0 leaves the indivisible-quantity check on,
  // and the last test sets 1 to turn it off.
  Variant GetParameterValue(const TGUID&) override { return Variant(int(CheckOff)); }
  void LoadProperties(const String&, TZtParameters*) override {}
  void SaveProperties(const String&, TZtParameters*) override {}
  void LoadPropertiesForCompany(const String&, TZtParameters*) override {}
  void SavePropertiesForCompany(const String&, TZtParameters*) override {}
  Integer CheckOff = 0;
};

// Lacks IZtCompanyCache, so a user extension on this space finds no login user and has to fall
// back to SUPER00000.
class TPlainObjectSpace : public botest::TStubObjectSpace {};

// A moniker the extension owns; it only keeps an object id.
class TExtMoniker : public botest::TStubMoniker, public virtual IZtBusinessMonikerSetup {
 public:
  ZT_INTERFACE_TABLE(botest::TStubMoniker, IZtBusinessMonikerSetup)
  String OID = u"0000000000";
  String GetOID() override { return OID; }
  // Ten zero digits stand for the null id, which is also what a fresh moniker holds until SetOID
  // or AssignMoniker runs.
  bool GetIsNull() override { return OID == u"0000000000"; }
  String GetDisplayName() override { return u"Card " + OID; }
  IPtr<IZtBusinessObject> GetBusinessObject() override { return Object; }
  void ConnectToObjectSpace(IInterface*) override { ++Connects; }
  void Bind(IZtBusinessObject*, IInterface*) override {}
  void SetOID(StringView oid) override { OID = String(oid); }
  // Copies the id alone. Object stays as it was, so an assigned moniker does not lead to the
  // source's business object.
  void AssignMoniker(IZtBusinessMoniker* source) override { OID = source->GetOID(); }
  IPtr<IZtBusinessObject> Object;
  Integer Connects = 0;
};

// A store card with one indivisible quantity per unit.
class TExtStoreCard : public botest::TStubBusinessObject, public virtual IZtStoreCard {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtStoreCard)
  std::map<String, double> Quantities;
  // Counts the questions for a quantity, which lets a test prove that the validation remembers the
  // answer.
  Integer Reads = 0;
  // A unit that was not set up reads as 0, since the map's index operator inserts a zero, and a
  // zero step means there is nothing to check.
  double GetIndivisibleQuantity(StringView unit) override {
    ++Reads;
    return Quantities[String(unit)];
  }
};

// The host's business object as the extensions see it.
class TExtObject : public botest::TStubBusinessObjectOn<TZtCOMObject>,
                   public botest::TStubBusinessData,
                   public virtual IZtBusinessObjectExtensionInternals,
                   public virtual IZtObtainObjectSpace,
                   public virtual IZtBOExtensionRegistry,
                   public virtual IZtBOExtensionQuery,
                   public virtual IZtBOTimeSource,
                   public virtual IZtBODataStream,
                   public virtual IZtBOFieldAccess,
                   public virtual IZtBusinessObjectPersistence,
                   public virtual IZtBOValidationErrors {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObjectOn<TZtCOMObject>, IZtBusinessData, IZtBusinessObjectExtensionInternals,
                     IZtObtainObjectSpace, IZtBOExtensionRegistry, IZtBOExtensionQuery, IZtBOTimeSource,
                     IZtBODataStream, IZtBOFieldAccess, IZtBusinessObjectPersistence, IZtBOValidationErrors)
  using botest::TStubBusinessObjectOn<TZtCOMObject>::GetState;

  // --- what the tests set and read
  TZtBusinessObjectStates States;
  // Goes up by one with each SetUpdated, so the tests can tell an unchanged value from a changed
  // one.
  Integer Updates = 0;
  IPtr<IZtObjectSpace> Space;
  std::vector<IPtr<IInterface>> Extensions;
  // The time that GetStampTime hands out. It is fixed, so stamps can be compared exactly.
  TDateTime Now = 45000.5;
  TZRLMemoryStream Data;
  bool FieldValid = true;
  std::map<String, double> Floats;
  std::map<String, String> Texts;
  std::map<String, Integer> Ints;
  IPtr<TExtMoniker> StoreCard;
  std::vector<std::pair<Integer, std::vector<String>>> Errors;

  TZtBusinessObjectStates GetState() override { return States; }
  // Each call gives a new moniker with the null id. The expectations pin the kind and flags with
  // which the extensions ask for it.
  IPtr<IZtBusinessMoniker> CreateOwnedCachedMoniker(Integer kind, const TGUID&, Integer flags) override {
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(flags, 0);
    return IPtr<IZtBusinessMoniker>(NewObject<TExtMoniker>());
  }
  void SetUpdated() override { ++Updates; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return Space; }
  // Keeps a reference to the extension, so it lives as long as the host holds it.
  void AddExtension(IInterface* extension) override { Extensions.emplace_back(extension); }
  // The first extension in order of adding that supports the interface wins. On a miss the output
  // argument is left as the caller passed it.
  bool FindExtension(const TGUID& iid, IPtr<IInterface>& extension) override {
    for (auto& e : Extensions) {
      if (Supports(e.get(), iid)) {
        extension = e;
        return true;
      }
    }
    return false;
  }
  TDateTime GetStampTime() override { return Now; }
  rtl::TStream* GetDataStream() override { return &Data; }
  // Code 0 means that the host has no such field. UnitRate and QUnit have no code here and are
  // read by name.
  Integer GetFieldCode(StringView name) override {
    if (name == u"Quantity") return 10;
    if (name == u"RowType") return 11;
    if (name == u"StoreCard_ID") return 12;
    return 0;
  }
  void GetReferencedFieldText(String&, Integer, StringView) override {}
  bool GetFieldRollInfo(Integer, TGUID&, Integer&) override { return false; }
  bool IsForcedField(Integer) override { return false; }
  bool PrepareRollParams(Integer, TZtBOFieldRollParams&) override { return false; }
  void RollParamsPrepared(Integer, const TZtBOFieldRollParams&, TZtValidate) override {}
  void RollValidated(Integer, TZtValidate, const TZtBOFieldRollParams&, bool) override {}
  void ObjectForField(IPtr<IZtBusinessObject>& object, StringView) override { object = nullptr; }
  void DummyObjectForField(IPtr<IZtBusinessObject>& object, StringView) override { object = nullptr; }
  // One switch answers for every code. The expectation checks that the extensions pass true as the
  // flag.
  bool IsFieldValid(Integer, bool flag) override {
    EXPECT_TRUE(flag);
    return FieldValid;
  }
  TGUID GetPersistClassId() override { return TGUID(); }
  // Keeps the code and the arguments but drops the format text, so the tests check what is
  // reported and not its wording.
  void AddFieldError(Integer code, StringView, const std::vector<String>& args) override {
    Errors.emplace_back(code, args);
  }
  // A name that was not set reads as 0, and as an empty text or 0 in the two getters below,
  // because the map's index operator creates the entry.
  double GetFieldValueAsFloat(StringView name) override { return Floats[String(name)]; }
  String GetFieldValueAsString(StringView name) override { return Texts[String(name)]; }
  Integer GetFieldValueAsInteger(StringView name) override { return Ints[String(name)]; }
  // Quantity gets 3 decimals and other names 4, which gives the field-info test a base precision
  // that is easy to recognise.
  TZtBusinessFieldDescRecord GetFieldDesc(StringView name) override {
    TZtBusinessFieldDescRecord d;
    d.Name = String(name);
    d.Code = GetFieldCode(name);
    d.Size = 15;
    d.Precision = name == u"Quantity" ? 3 : 4;
    d.SetDisplayLabel(u"Label " + String(name));
    return d;
  }
  // Ignores the code and returns the one store card, which is null until a test sets it.
  IPtr<IZtBusinessMoniker> ResolveReference(Integer) override { return StoreCard; }
};

// A host already joined to a space with a company cache. A test that needs another space replaces
// object->Space afterwards.
struct TExtFixture {
  IPtr<TExtObject> object{NewObject<TExtObject>()};
  IPtr<TExtObjectSpace> space{NewObject<TExtObjectSpace>()};
  TExtFixture() { object->Space = space; }
};

// An extension answers for its own field code alone. For a foreign code it returns false or null
// and must leave the output arguments as they were, so that the host can ask the next extension.
TEST(FieldExtension, OtherCodesAreNotTouched) {
  TExtFixture f;
  IPtr<TZtCreatedAtExtension> at(NewObject<TZtCreatedAtExtension>(f.object.get(), 5));
  IPtr<TZtCreatedByExtension> by(NewObject<TZtCreatedByExtension>(f.object.get(), 6));
  by->Initialize();
  TZtStringParameter p;
  p.SetAsString(u"kept");
  EXPECT_FALSE(at->GetFieldValue(9, &p));
  EXPECT_FALSE(at->SetFieldValue(9, &p));
  EXPECT_FALSE(by->GetFieldValue(9, &p));
  EXPECT_EQ(p.AsString(), u"kept");
  EXPECT_EQ(by->ResolveReference(9), nullptr);
  // The class id and the mask start with values that the extension would not give, so both the
  // untouched miss and the overwritten hit show.
  TGUID roll = TGUID::Parse("{11111111-1111-1111-1111-111111111111}");
  Integer mask = 77;
  EXPECT_FALSE(by->GetFieldRollInfo(9, roll, mask));
  EXPECT_EQ(mask, 77);
  EXPECT_TRUE(by->GetFieldRollInfo(6, roll, mask));
  EXPECT_EQ(roll, ZtUserRollClassID);
  EXPECT_EQ(mask, 0);
  // The return value says whether the code belongs to the extension, and the argument carries the
  // answer. It starts as true so that the refusal is visible.
  bool allow = true;
  EXPECT_TRUE(at->AllowDateValidate(5, allow));
  EXPECT_FALSE(allow);
  EXPECT_TRUE(at->HasField(5));
  EXPECT_FALSE(at->HasField(6));
}

TEST(FieldExtension, OnlyADifferentValueMarksTheObjectUpdated) {
  TExtFixture f;
  IPtr<TZtDateTimeExtension> when(NewObject<TZtDateTimeExtension>(f.object.get(), 5));
  when->SetValue(1.5);
  when->SetValue(1.5);
  // The first call changes the initial value and the second brings the same one, so the host hears
  // of one update.
  EXPECT_EQ(f.object->Updates, 1);
  // NaN differs from every value, itself included, so both calls count as changes and the total
  // goes from 1 to 3.
  when->SetValue(std::nan(""));
  when->SetValue(std::nan(""));
  EXPECT_EQ(f.object->Updates, 3);
  IPtr<TZtStringExtension> text(NewObject<TZtStringExtension>(f.object.get(), 6));
  // Initialising a new identity does not report an update, so the count must still be 3.
  text->InitNewIdentity();
  EXPECT_EQ(f.object->Updates, 3);
  text->SetValue(u"a");
  text->SetValue(u"a");
  EXPECT_EQ(f.object->Updates, 4);
  IPtr<TZtCreatedByExtension> by(NewObject<TZtCreatedByExtension>(f.object.get(), 7));
  by->Initialize();
  // The same user is set twice and counts once, which takes the total from 4 to 5.
  IPtr<TExtMoniker> user(NewObject<TExtMoniker>());
  user->OID = u"0000000042";
  by->SetValue_ID(user.get());
  by->SetValue_ID(user.get());
  EXPECT_EQ(f.object->Updates, 5);
  EXPECT_EQ(by->Value_ID()->GetOID(), u"0000000042");
}

TEST(FieldExtension, CreatedAtStampsNewObjectsAndCorrectedAtTheOthers) {
  TExtFixture f;
  IPtr<TZtCreatedAtExtension> created(NewObject<TZtCreatedAtExtension>(f.object.get(), 1));
  IPtr<TZtCorrectedAtExtension> corrected(NewObject<TZtCorrectedAtExtension>(f.object.get(), 2));
  // While the object is new, the created stamp takes the time and the corrected stamp stays at 0.
  f.object->States = {osNew};
  created->BeforeSaveBlock();
  corrected->BeforeSaveBlock();
  EXPECT_EQ(created->GetValue(), f.object->Now);
  EXPECT_EQ(corrected->GetValue(), 0.0);
  // Without osNew the object counts as already saved. The clock moves on as well, so a created
  // stamp wrongly renewed would show 46000 instead of 45000.5.
  f.object->States = {};
  f.object->Now = 46000;
  created->BeforeSaveBlock();
  corrected->BeforeSaveBlock();
  EXPECT_EQ(created->GetValue(), 45000.5);
  EXPECT_EQ(corrected->GetValue(), 46000.0);
  // Stamping happens inside the save, so it must not mark the object as updated again.
  EXPECT_EQ(f.object->Updates, 0);
}

TEST(FieldExtension, TheHashIsTheBase64OfTheDataDigest) {
  TExtFixture f;
  // The 11 bytes are the text without its terminating zero.
  f.object->Data.Write("object data", 11);
  IPtr<TZtHashSHA1Extension> hash(NewObject<TZtHashSHA1Extension>(f.object.get(), 3));
  hash->BeforeSaveBlock();
  // A SHA-1 digest has 20 bytes. Base64 turns 18 of them into 24 characters and the last 2 into
  // three characters and one padding sign, 28 in total.
  EXPECT_EQ(hash->Value().size(), 28u);
  EXPECT_EQ(hash->Value().back(), u'=');
  // The digest is computed a second time from the same stream, so both passes have to cover the
  // same bytes.
  EXPECT_EQ(hash->Value(), ZRLBase64::EncodeBase64(ZALShaHash::HashOfStream(&f.object->Data, aSHA1)));
}

TEST(FieldExtension, TheUserComesFromTheCompanyCacheOrIsTheSuperUser) {
  TExtFixture f;
  IPtr<TZtCreatedByExtension> by(NewObject<TZtCreatedByExtension>(f.object.get(), 7));
  by->Initialize();
  by->InitNewIdentity();
  EXPECT_EQ(by->Value_ID()->GetOID(), u"USER000042");
  // The space is swapped before the next extension is created, so its whole life runs without a
  // company cache.
  f.object->Space = IPtr<IZtObjectSpace>(NewObject<TPlainObjectSpace>());
  IPtr<TZtCorrectedByExtension> corrected(NewObject<TZtCorrectedByExtension>(f.object.get(), 8));
  corrected->Initialize();
  corrected->InitNewIdentity();
  // Initialising a new identity leaves the correcting user null, as nobody has corrected a new
  // object yet. The save below fills it in, because the host's states do not contain osNew.
  EXPECT_EQ(corrected->Value_ID()->GetOID(), u"0000000000");
  corrected->BeforeSaveBlock();
  EXPECT_EQ(corrected->Value_ID()->GetOID(), u"SUPER00000");
  // The host now declares its fields invalid. The extension passes this on for its own code 8,
  // while the foreign code 9 is still accepted.
  f.object->FieldValid = false;
  EXPECT_FALSE(corrected->FieldValidate(8));
  EXPECT_TRUE(corrected->FieldValidate(9));
}

TEST(FieldExtension, TheFactoryAttachesInitialisedExtensionsAndRegistersItsField) {
  TExtFixture f;
  // The factory carries the field code 801. InitObject creates the extension for one object, runs
  // Initialize and attaches it to the host.
  IPtr<IZtBOFactoryExtension> factory = CFxBOExt::CreatedBy(801);
  factory->InitObject(f.object.get());
  ASSERT_EQ(f.object->Extensions.size(), 1u);
  IPtr<IZtBOStructureExtension> extension = IntfCast<IZtBOStructureExtension>(f.object->Extensions[0]);
  TZtStringParameter p;
  EXPECT_TRUE(extension->GetFieldValue(801, &p));  // the moniker exists: Initialize ran
  // The field description is read through the concrete class, so the cast has to succeed before
  // the checks that follow.
  auto* concrete = dynamic_cast<TZtFieldFactoryExtension*>(factory.get());
  ASSERT_NE(concrete, nullptr);
  EXPECT_EQ(concrete->Field().Name, u"CreatedBy_ID");
  EXPECT_TRUE(concrete->Field().Kind.Contains(fkObjectLink));
  EXPECT_EQ(concrete->Field().CLSID, ZtUserClassID);
  EXPECT_EQ(concrete->Field().DisplayLabel(), u"Vytvoril");

  const TGUID cls = TGUID::Parse("{3C2B1A09-8F7E-4D6C-5B4A-392817160504}");
  // Registering needs no object: the factory adds its field 900 to the structure of the class.
  CFxBOExt::HashSHA1(900)->RegisterStructure(cls);
  bool has = false;
  StructureManager::Read([&](IZtStructureManager* m) {
    has = m->GetStructureAs<IZtBOFieldsStructure>(cls)->HasField(900);
    // Removes the test's class again, since the structure manager is shared and would keep it for
    // later tests. The result is copied to a local variable first.
    IntfCast<IZtStructureManagerService>(m)->RemoveStructure(cls);
  });
  EXPECT_TRUE(has);
}

TEST(IndivisibleQuantity, RoundingAndTestingAgainstSteps) {
  struct TCase {
    // The step is indivisible times rate. For 2, 0.5 the step is 1, so 2.5 rounds to 3 and 2.4 to
    // 2.
    double quantity, indivisible, rate;
    TZtRoundTypes type;
    double expected;
  };
  // With step 3, 7 is 2.33 steps: arithmetic and down give 6, up gives 9. 7.5 is exactly 2.5 steps
  // and goes up to 9. Negative quantities, a zero step or rate, and ctNone return the quantity
  // unchanged, which is why -7 stays -7.
  const TCase cases[] = {
      {7, 3, 1, ctArithmetic, 6}, {7, 3, 1, ctUp, 9},      {7, 3, 1, ctDown, 6},  {8, 3, 1, ctArithmetic, 9},
      {7.5, 3, 1, ctArithmetic, 9}, {6, 3, 1, ctUp, 6},    {-7, 3, 1, ctUp, -7},  {2.5, 2, 0.5, ctArithmetic, 3},
      {2.4, 2, 0.5, ctArithmetic, 2}, {7, 0, 1, ctUp, 7},  {7, 3, 0, ctUp, 7},    {7, 3, 1, ctNone, 7},
      {7, 0.0011, 0.0001, ctUp, 7},  // a step that rounds to nothing
  };
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(CFxIndivisibleQuantity::RoundForIndivisibleQuantity(c.quantity, c.indivisible, c.rate, c.type),
                     c.expected)
        << c.quantity << " " << c.indivisible << " " << c.rate << " " << int(c.type);
  // This rounding type is not supported here and must end in an assertion instead of a silently
  // unrounded result.
  EXPECT_NE(AssertionText([] { CFxIndivisibleQuantity::RoundForIndivisibleQuantity(7, 3, 1, ctArithmeticSK); }),
            u"(no assertion)");
  EXPECT_TRUE(CFxIndivisibleQuantity::TestForIndivisibleQuantity(6, 3, 1));
  // Unlike rounding, the test does apply to negative quantities: -6 is two whole steps of 3. A
  // zero step below accepts every quantity.
  EXPECT_TRUE(CFxIndivisibleQuantity::TestForIndivisibleQuantity(-6, 3, 1));
  EXPECT_FALSE(CFxIndivisibleQuantity::TestForIndivisibleQuantity(7, 3, 1));
  EXPECT_TRUE(CFxIndivisibleQuantity::TestForIndivisibleQuantity(7, 0, 1));
}

TEST(FieldInfo, RegistryAndUnitQuantityPrecision) {
  TExtFixture f;
  // Find returns null for an unknown name, while Get treats the same case as an error and asserts.
  EXPECT_EQ(CFxBOExt::FindFieldInfo(f.object.get(), u"Quantity"), nullptr);
  EXPECT_EQ(AssertionText([&] { CFxBOExt::GetFieldInfo(f.object.get(), u"Quantity"); }).substr(0, 30),
            u"Field info \"Quantity\" not foun");
  IPtr<IZtFieldInfo> info = CFxBOExt::UnitQuantityField(f.object.get(), u"Quantity", u"UnitRate", u"Quantity");
  CFxBOExt::AddFieldInfo(f.object.get(), info.get());
  ASSERT_EQ(f.object->Extensions.size(), 1u);
  // The rate is set after the info was created and registered, but before its precision is asked
  // for.
  f.object->Floats[u"UnitRate"] = 0.25;
  // The base precision of Quantity is 3, and the rate 0.25 brings it down to 1.
  EXPECT_EQ(info->GetPrecision(), 1);
  EXPECT_EQ(info->GetCode(), 10);
  EXPECT_EQ(info->GetDisplayLabel(), u"Label Quantity");
  IPtr<IZtFieldInfoExtension> registry = IntfCast<IZtFieldInfoExtension>(f.object->Extensions[0]);
  // The registry hands back the very object that was added, not a copy.
  EXPECT_EQ(registry->FindField(u"Quantity").get(), info.get());
  IPtr<IZtFieldInfo> second = CFxBOExt::UnitQuantityWithOutQuantityField(f.object.get(), u"Quantity", u"UnitRate");
  EXPECT_EQ(second->GetPrecision(), 4);
  // Names must be unique within one object. The second info is refused, and no further registry
  // extension may appear.
  EXPECT_EQ(AssertionText([&] { CFxBOExt::AddFieldInfo(f.object.get(), second.get()); }).substr(0, 35),
            u"Field info \"Quantity\" already regis");
  EXPECT_EQ(f.object->Extensions.size(), 1u);
}

TEST(IndivisibleQuantityValidation, ChecksOnlyGoodsRowsQuantitiesWhileEnabled) {
  TExtFixture f;
  f.object->StoreCard = IPtr<TExtMoniker>(NewObject<TExtMoniker>());
  f.object->StoreCard->OID = u"0000000077";
  IPtr<TExtStoreCard> card(NewObject<TExtStoreCard>());
  // The step is 3 pieces at rate 1, so the quantity 7 set below must fail and 6 must pass.
  card->Quantities[u"ks"] = 3;
  f.object->StoreCard->Object = card;
  f.object->Texts[u"StoreCard_ID"] = u"0000000077";
  f.object->Texts[u"QUnit"] = u"ks";
  f.object->Floats[u"UnitRate"] = 1;
  f.object->Floats[u"Quantity"] = 7;
  // Row type 3 is the one the validation checks. Type 1 is used further down to show a row that it
  // skips.
  f.object->Ints[u"RowType"] = 3;
  IPtr<IZtBOValidationExtension> validation = CFxBOExt::IndivisibleQuantityValidation(
      f.object.get(), u"Quantity", u"StoreCard_ID", u"QUnit", u"UnitRate", u"RowType", u"");
  // Code 11 is RowType, not the validated quantity, so it passes although the quantity is wrong.
  EXPECT_TRUE(validation->FieldValidate(11));
  EXPECT_FALSE(validation->FieldValidate(10));
  ASSERT_EQ(f.object->Errors.size(), 1u);
  EXPECT_EQ(f.object->Errors[0].first, 10);
  // The message takes three arguments, of which the second is the unit and the third the display
  // name of the store card.
  EXPECT_EQ(f.object->Errors[0].second.size(), 3u);
  EXPECT_EQ(f.object->Errors[0].second[1], u"ks");
  EXPECT_EQ(f.object->Errors[0].second[2], u"Card 0000000077");
  // The store card is asked once while nothing changes.
  EXPECT_FALSE(validation->FieldValidate(10));
  EXPECT_EQ(card->Reads, 1);
  f.object->Floats[u"Quantity"] = 6;
  EXPECT_TRUE(validation->FieldValidate(10));
  f.object->Floats[u"Quantity"] = 7;
  // The quantity is wrong again, so this pass can come from the row type alone.
  f.object->Ints[u"RowType"] = 1;
  EXPECT_TRUE(validation->FieldValidate(10));
  f.object->Ints[u"RowType"] = 3;
  // Row type and quantity would fail here, so the parameter of the object space is what lets the
  // row pass.
  f.space->CheckOff = 1;
  EXPECT_TRUE(validation->FieldValidate(10));
  EXPECT_TRUE(validation->Validate());
}

}  // namespace
