#include "zt/zrl/uZtObjects.h"

#include <gtest/gtest.h>

#include "zt/zrl/uAppContext.h"

namespace {

using namespace zt;

int gObjectsLive = 0;

struct IChild : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5F1E6F3A-1A11-4F6B-9C11-000000000001}");
};

// Holds a reference back to itself through a member that the destructor
// drops: that release must not destroy the object again.
class TSelfLinked : public TZtInterfacedObject, public virtual IChild {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IChild)
  TSelfLinked() { ++gObjectsLive; }
  ~TSelfLinked() override {
    fBackReference.Reset();
    --gObjectsLive;
  }
  void LinkBack() { fBackReference = static_cast<IChild*>(this); }

 private:
  IPtr<IChild> fBackReference;
};

TEST(ZtObjects, ABackReferenceReleasedDuringDestructionIsIgnored) {
  gObjectsLive = 0;
  {
    IPtr<IChild> obj = NewObject<TSelfLinked>();
    dynamic_cast<TSelfLinked*>(obj.get())->LinkBack();
    // Two references now; drop the outer one, then free the object directly
    // as an owner would: the back reference goes inside the destructor.
    TSelfLinked* raw = dynamic_cast<TSelfLinked*>(obj.get());
    obj.Detach();
    FreeObject(raw);  // count still 2: no error
  }
  EXPECT_EQ(gObjectsLive, 0);
}

TEST(ZtObjects, HoldKeepsTheObjectUntilUnhold) {
  gObjectsLive = 0;
  IPtr<IZtHeldObject> held = static_cast<IZtHeldObject*>(NewObject<TSelfLinked>());
  IZtHeldObject* raw = held.get();
  raw->Hold();
  raw->Hold();  // a second hold swaps the holder: still one self-reference
  held.Reset();
  EXPECT_EQ(gObjectsLive, 1);
  raw->Unhold();
  EXPECT_EQ(gObjectsLive, 0);

  IPtr<IZtHeldObject> plain = static_cast<IZtHeldObject*>(NewObject<TSelfLinked>());
  plain->Unhold();  // not held: nothing
  EXPECT_EQ(gObjectsLive, 1);
  IPtr<IZtInstance> instance;
  ASSERT_TRUE(Supports(plain, instance));
  EXPECT_EQ(instance->GetInstance()->ClassName(), u"TSelfLinked");
  plain.Reset();
  instance.Reset();
  EXPECT_EQ(gObjectsLive, 0);
}

class TBoard : public TZRLInterfacedObject2 {
 public:
  int disposed = 0;
  int* disposedAtDestruction = nullptr;
  ~TBoard() override {
    if (disposedAtDestruction) *disposedAtDestruction = disposed;
  }

 protected:
  void DisposeResources() override { ++disposed; }
};

TEST(ZtObjects, DisposeDropsTheContextAndRunsAgainOnDestruction) {
  auto ctx = ZtNewApplicationContext(nullptr);
  int atDestruction = 0;
  TBoard* board = NewObject<TBoard>();
  IPtr<IZtAppContext2> ref = board;
  board->disposedAtDestruction = &atDestruction;
  ref->ConnectToAppContext(ctx.get());
  EXPECT_EQ(board->GetAppContext().get(), ctx.get());
  board->Dispose();
  EXPECT_EQ(board->disposed, 1);
  EXPECT_FALSE(board->GetAppContext());
  ref.Reset();
  EXPECT_EQ(atDestruction, 2);
}

TEST(ZtObjects, NoRefCountObjectsNeverCount) {
  TZtNoRefCountObject obj;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(obj._AddRef(), -1);
    EXPECT_EQ(obj._Release(), -1);
  }
  EXPECT_TRUE(Supports(static_cast<IInterface*>(&obj), IInterface::IID));
  EXPECT_FALSE(Supports(static_cast<IInterface*>(&obj), IChild::IID));
}

TEST(ZtObjects, DescriptionAndFastClassName) {
  IPtr<IChild> obj = NewObject<TSelfLinked>();
  auto* raw = dynamic_cast<TSelfLinked*>(obj.get());
  const String d = raw->GetDescription();
  EXPECT_EQ(d.substr(0, 13), u"TSelfLinked (");
  EXPECT_EQ(d.size(), 13u + 16 + 1);

  winapi::TComObjectFactory factory(TGUID::Parse("{11112222-3333-4444-5555-666677778888}"), u"X");
  class TMyCom : public TZtCOMObject {
   public:
    using TZtCOMObject::TZtCOMObject;
  };
  IPtr<IZtCOMObject> com = static_cast<IZtCOMObject*>(NewObject<TMyCom>(&factory));
  EXPECT_EQ(com->GetCOMCLSID(), factory.ClassID());
  auto* comObj = dynamic_cast<TMyCom*>(com.get());
  const ShortString exact("TMyCom"), lower("tmycom"), ancestor("TZtCOMObject");
  EXPECT_TRUE(comObj->FastClassNameIs(&exact));
  EXPECT_FALSE(comObj->FastClassNameIs(&lower));
  EXPECT_FALSE(comObj->FastClassNameIs(&ancestor));
}

}  // namespace
