/*
 * Checks how an interface is turned back into the COM object behind it, without taking a
 * reference, and which inputs give null and which raise.
 */
#include "base/lib/Core/iZtObjectsFunc.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

class TPlain : public TInterfacedObject {};

class TNoObject : public TInterfacedObject, public virtual IZtInstance {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtInstance)
  TObject* GetInstance() override { return Instance; }
  TObject* Instance = nullptr;
};

TEST(COMObjects, Interface2Instance) {
  EXPECT_EQ(CFxCOMObjects::Interface2Instance(nullptr), nullptr);

  TZtCOMObject* com = NewObject<TZtCOMObject>();
  IPtr<IZtCOMObject> held(com);
  EXPECT_EQ(CFxCOMObjects::Interface2Instance(held.get()), com);
  EXPECT_EQ(com->RefCount(), 1);  // no count taken

  IPtr<IInterface> plain(NewObject<TPlain>());
  // EIntfCastError means the object does not offer the instance interface at all; the EInvalidCast
  // cases below offer it but name an object of the wrong class.
  EXPECT_THROW(CFxCOMObjects::Interface2Instance(plain.get()), EIntfCastError);

  // An instance that is no COM object, and one that names no object.
  TNoObject* raw = NewObject<TNoObject>();
  IPtr<IZtInstance> other(raw);
  EXPECT_EQ(CFxCOMObjects::Interface2Instance(other.get()), nullptr);
  // Points at itself: a live object, but no TZtCOMObject.
  raw->Instance = raw;
  EXPECT_THROW(CFxCOMObjects::Interface2Instance(other.get()), EInvalidCast);
  IPtr<IZtInstance> framework(NewObject<TZtInterfacedObject>());
  EXPECT_THROW(CFxCOMObjects::Interface2Instance(framework.get()), EInvalidCast);
}

}  // namespace
