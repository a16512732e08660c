/*
 * Tests a list of key descriptions that is filled by asking a business object class which keys it
 * offers. The factory or SetKeys passes a class ID and the wanted names to the object space, which
 * returns a dummy object; that object's key interface supplies the descriptions. Stubs stand in
 * for the space and the objects and record what they were asked. Errors on the way must leave an
 * existing definition unchanged.
 */
#include "base/lib/Core/uKeysDefinition.h"

#include <gtest/gtest.h>

#include <vector>

#include "BusinessObjectStubs.h"
#include "base/lib/Core/iKeysDefinitionFactory.h"
#include "base/lib/Core/iKeysDefinitionFunc.h"
#include "base/lib/Core/uStructures.h"
#include "platform/rtl/RtlStringList.h"

namespace {

using namespace zt;
using botest::TStubBusinessObject;
using botest::TStubObjectSpace;

// The one class for which the stub space returns an object that offers keys.
constexpr TGUID kKeyedFirm = TGUID::Parse("{5D2C9A61-7E3B-4F10-A8C4-9B0E1D2F3A4B}");

TZtBusinessKeyDescRecord NamedKey(const char16_t* name) {
  TZtBusinessKeyDescRecord k;
  k.SetName(name);
  k.SetExpression(name);
  k.DataType = ktString;
  return k;
}

// The dummy object of a class: answers the named keys of its class.
class TDummyFirm : public TStubBusinessObject, public virtual IZtBusinessObjectKeys {
 public:
  ZT_INTERFACE_TABLE(TStubBusinessObject, IZtBusinessObjectKeys)
  std::vector<String> Asked;
  // Makes the next requests throw, to imitate a class whose keys cannot be determined.
  bool Fail = false;

  // Builds a structure with all three known keys, then copies only the wanted ones into a second
  // structure, in the order of the request. Asked is emptied on each successful call, so it shows
  // the last request only; a call that fails leaves it alone.
  IPtr<IZtKeysStructure> GetKeysStructure(rtl::TStrings* keyNames) override {
    if (Fail) throw EZtStructure(u"no keys");
    IPtr<TZtStructure> all = NewObject<TZtStructure>();
    for (const char16_t* name : {u"ID", u"Code", u"Name"}) all->RegisterKey(NamedKey(name));
    IPtr<TZtStructure> result = NewObject<TZtStructure>();
    Asked.clear();
    for (Integer i = 0; i < keyNames->Count(); ++i) {
      Asked.push_back(keyNames->Get(i));
      result->AddKeyOf(all.get(), keyNames->Get(i));
    }
    return IPtr<IZtKeysStructure>(static_cast<IZtKeysStructure*>(result.get()));
  }
};

// A business object without the key provider.
class TPlainObject : public TStubBusinessObject {};

class TObjectSpace : public TStubObjectSpace {
 public:
  IPtr<TDummyFirm> Firm = NewObject<TDummyFirm>();
  TGUID AskedClass;

  // Hands out the same Firm every time, so that a test can set Fail on it beforehand and read
  // Asked afterwards. Any other class gets a new object without the key interface.
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override {
    AskedClass = clsid;
    if (clsid == kKeyedFirm) return IPtr<IZtBusinessObject>(static_cast<IZtBusinessObject*>(Firm.get()));
    return IPtr<IZtBusinessObject>(static_cast<IZtBusinessObject*>(NewObject<TPlainObject>()));
  }
  IPtr<IZtBusinessObject> GetDummyObject(StringView) override { return nullptr; }
};

std::vector<String> NamesOf(IZtKeysDefinition* def) {
  TStringList names;
  // The entry put in beforehand would show up in the result if FillKeyNames appended to the list
  // instead of replacing it.
  names.Add(u"stale");
  def->FillKeyNames(&names);
  std::vector<String> result;
  for (Integer i = 0; i < names.Count(); ++i) result.push_back(names.Get(i));
  return result;
}

using V = std::vector<String>;

TEST(KeysDefinition, NewIsEmptyAndFillKeyNamesClearsTheTarget) {
  auto def = CfxKeysDefinitionFactory::New();
  EXPECT_EQ(NamesOf(def.get()), V{});
  def->GetKeyDescriptions()->Add(NamedKey(u"Code"));
  EXPECT_EQ(NamesOf(def.get()), V{u"Code"});
}

TEST(KeysDefinition, FilledFromTheClassDummyObject) {
  IPtr<TObjectSpace> space = NewObject<TObjectSpace>();
  auto def = CfxKeysDefinitionFactory::New(kKeyedFirm, u"Code;;Name", space.get());
  EXPECT_EQ(space->AskedClass, kKeyedFirm);
  EXPECT_EQ(space->Firm->Asked, (V{u"Code", u"Name"}));  // blank items skipped
  EXPECT_EQ(NamesOf(def.get()), (V{u"Code", u"Name"}));

  // The cast picks the overload that takes a list of names. A null list counts as no names: the
  // object is still asked, but for nothing.
  auto none = CfxKeysDefinitionFactory::New(kKeyedFirm, static_cast<rtl::TStrings*>(nullptr), space.get());
  EXPECT_EQ(space->Firm->Asked, V{});
  EXPECT_EQ(NamesOf(none.get()), V{});
}

TEST(KeysDefinition, FailuresLeaveTheDefinitionAsItWas) {
  IPtr<TObjectSpace> space = NewObject<TObjectSpace>();
  auto def = CfxKeysDefinitionFactory::New(kKeyedFirm, u"ID", space.get());
  TStringList names;
  names.Add(u"Code");
  space->Firm->Fail = true;
  // The exception arises while the new keys are being fetched, and "ID" is still there afterwards,
  // so the old content is not dropped before the new one is at hand.
  EXPECT_THROW(CfxKeysDefinitionFunc::SetKeys(def.get(), kKeyedFirm, &names, space.get()), EZtStructure);
  EXPECT_EQ(NamesOf(def.get()), V{u"ID"});
  // A class whose dummy object offers no keys: the cast fails.
  const TGUID other = TGUID::Parse("{00000000-0000-0000-0000-0000000000AB}");
  EXPECT_THROW(CfxKeysDefinitionFunc::SetKeys(def.get(), other, &names, space.get()),
               EIntfCastError);
  EXPECT_EQ(NamesOf(def.get()), V{u"ID"});
  // A class ID can be resolved only through an object space, so null is a programming error here.
  EXPECT_THROW(CfxKeysDefinitionFactory::New(kKeyedFirm, u"Code", nullptr), EAssertionFailed);
}

TEST(KeysDefinition, AssignCopies) {
  auto source = CfxKeysDefinitionFactory::New();
  for (const char16_t* name : {u"ID", u"Code", u"Name"})
    source->GetKeyDescriptions()->Add(NamedKey(name));
  auto copy = CfxKeysDefinitionFactory::New();
  // Present beforehand to show that Assign replaces the content and does not add to it.
  copy->GetKeyDescriptions()->Add(NamedKey(u"Old"));
  copy->Assign(source.get());
  EXPECT_EQ(NamesOf(copy.get()), (V{u"ID", u"Code", u"Name"}));
  source->GetKeyDescriptions()->Clear();
  EXPECT_EQ(copy->GetKeyDescriptions()->Count(), 3);  // a copy, not a share
  // Assigning a definition to itself must not empty it, which would happen if the target were
  // cleared before the source was read.
  copy->Assign(copy.get());
  EXPECT_EQ(copy->GetKeyDescriptions()->Count(), 3);
  // Null is a valid source and means an empty definition.
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetKeyDescriptions()->Count(), 0);
}

}  // namespace
