#include "base/lib/Core/uMarshal.h"

#include <gtest/gtest.h>

#include "base/lib/Core/uContainers.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// A storable class of the tests: a name and a number.
class TZtProbeObject : public TZtSerializableObject {
  ZT_SERIALIZABLE_CLASS(TZtProbeObject, TZtSerializableObject)
  TZtProbeObject() = default;
  String Name;
  Integer Number = 0;
  Integer Clears = 0;
  bool SawLoading = false;
  bool FailLoad = false;

 protected:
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
  bool DoSameAs(IZtSerializable* object) override {
    auto* other = dynamic_cast<TZtProbeObject*>(object);
    return other && other->Name == Name && other->Number == Number;
  }
};

// The same identifier from another class, with its own display name.
class TZtOtherProbeObject : public TZtProbeObject {
  ZT_SERIALIZABLE_CLASS(TZtOtherProbeObject, TZtProbeObject)
  static String DoGetClassID(TZtSerializableObjectClass) { return u"ProbeObject"; }
  static String DoGetClassDisplayName(TZtSerializableObjectClass) { return u"Iná sonda"; }
};

// A class whose identifier is empty.
class TZt : public TZtProbeObject {
  ZT_SERIALIZABLE_CLASS(TZt, TZtProbeObject)
};

// Registers the probe factory for one test and removes it again.
class MarshalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ZtMarshal, nullptr);
    fFactory = IPtr<TZtSerializableObjectFactory>(NewObject<TZtSerializableObjectFactory>());
    fFactory->RegisterClass(TZtProbeObject::StaticClass());
    ZtMarshal->RegisterFactory(fFactory.get());
  }
  void TearDown() override { ZtMarshal->UnregisterFactory(fFactory.get()); }

  static IPtr<TZtProbeObject> Probe(StringView name, Integer number) {
    IPtr<TZtProbeObject> p(NewObject<TZtProbeObject>());
    p->Name = String(name);
    p->Number = number;
    return p;
  }

  IPtr<TZtSerializableObjectFactory> fFactory;
};

String MarshalError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZtMarshal& e) {
    return e.Message();
  }
  return u"(none)";
}

TEST_F(MarshalTest, ObjectsComeBackEqualThroughTreesAndStreams) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  IPtr<TZtProbeObject> p = Probe(u"Ťava", 42);
  EXPECT_EQ(p->ClassID(), u"ProbeObject");
  EXPECT_EQ(p->DisplayName(), u"ProbeObject");
  ZtMarshal->Save(tree.get(), u"X", p.get());
  EXPECT_EQ(tree->GetChild(u"X")->ReadStringAttribute(u"ClassID", u""), u"ProbeObject");

  // Through the stream form too.
  TBytesStream stream;
  tree->SaveToStream(&stream);
  stream.SetPosition(0);
  IPtr<IZtDataTreeNode> back = ZtNewBinaryDataTree();
  back->LoadFromStream(&stream);

  const IPtr<IZtSerializable> loaded = ZtMarshal->Load(back.get(), u"x");
  ASSERT_TRUE(loaded);
  auto* probe = dynamic_cast<TZtProbeObject*>(loaded.get());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->Name, u"Ťava");
  EXPECT_EQ(probe->Number, 42);
  EXPECT_TRUE(probe->SawLoading);
  EXPECT_FALSE(probe->Loading());
  EXPECT_TRUE(p->SameAs(loaded.get()));
  EXPECT_FALSE(p->SameAs(nullptr));

  const IPtr<IZtSerializable> clone = ZtMarshal->CloneObject(p.get());
  EXPECT_NE(clone.get(), static_cast<IZtSerializable*>(p.get()));
  EXPECT_TRUE(p->SameAs(clone.get()));
  EXPECT_FALSE(ZtMarshal->CloneObject(nullptr));
}

TEST_F(MarshalTest, SavingUnderANameAppendsAndLoadingTakesTheFirst) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  ZtMarshal->Save(tree.get(), u"X", nullptr);
  EXPECT_FALSE(tree->FirstChild());
  EXPECT_FALSE(ZtMarshal->Load(tree.get(), u"X"));
  EXPECT_FALSE(ZtMarshal->Load(nullptr));

  ZtMarshal->Save(tree.get(), u"X", Probe(u"first", 1).get());
  ZtMarshal->Save(tree.get(), u"X", Probe(u"second", 2).get());
  EXPECT_EQ(tree->FirstChild()->Next()->Name(), u"X");
  auto loaded = ZtMarshal->Load(tree.get(), u"X");
  EXPECT_EQ(dynamic_cast<TZtProbeObject*>(loaded.get())->Name, u"first");
}

TEST_F(MarshalTest, LoadClearsFirstAndResetsLoadingOnFailure) {
  IPtr<TZtProbeObject> p = Probe(u"n", 3);
  const Integer clears = p->Clears;
  p->Load(nullptr);  // a missing node leaves the object cleared
  EXPECT_EQ(p->Clears, clears + 1);
  EXPECT_EQ(p->Name, u"");

  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  p->FailLoad = true;
  EXPECT_THROW(p->Load(tree.get()), EZtMarshal);
  EXPECT_FALSE(p->Loading());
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
  EXPECT_FALSE(t2->GetChild(u"E")->GetAttribute(u"ClassID"));
  EXPECT_EQ(MarshalError([&] { ZtMarshal->Load(t2.get(), u"E"); }),
            u"Nepodarilo sa vytvoriť objekt triedy \"\".");
}

TEST_F(MarshalTest, FactoriesAreAskedInRegistrationOrder) {
  IPtr<TZtSerializableObjectFactory> later(NewObject<TZtSerializableObjectFactory>());
  later->RegisterClass(TZtOtherProbeObject::StaticClass());
  ZtMarshal->RegisterFactory(later.get());
  const IPtr<IZtSerializable> made = ZtMarshal->CreateObject(u"probeobject");
  EXPECT_NE(dynamic_cast<TZtProbeObject*>(made.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TZtOtherProbeObject*>(made.get()), nullptr);
  EXPECT_EQ(ZtMarshal->GetClassDisplayName(u"ProbeObject"), u"ProbeObject");
  EXPECT_EQ(later->GetClassDisplayName(u"ProbeObject"), u"Iná sonda");
  EXPECT_EQ(ZtMarshal->GetClassDisplayName(u"Unknown"), u"");
  ZtMarshal->UnregisterFactory(later.get());
  ZtMarshal->UnregisterFactory(later.get());  // absent: nothing

  // A second registration of an identifier is an internal error.
  EXPECT_THROW(fFactory->RegisterClass(TZtOtherProbeObject::StaticClass()), EAssertionFailed);
  EXPECT_THROW(fFactory->RegisterClass(nullptr), EAssertionFailed);
  fFactory->UnregisterClass(TZtProbeObject::StaticClass());
  EXPECT_FALSE(fFactory->CreateObject(u"ProbeObject"));
  fFactory->UnregisterClass(TZtProbeObject::StaticClass());  // absent: nothing
}

TEST_F(MarshalTest, TheBaseSameAsIsFalseEvenForTheObjectItself) {
  IPtr<IZtString> s = TZtString::New(u"x");
  EXPECT_FALSE(s->SameAs(s.get()));
  IPtr<TZtProbeObject> p = Probe(u"a", 1);
  EXPECT_TRUE(p->SameAs(p.get()));
}

}  // namespace
