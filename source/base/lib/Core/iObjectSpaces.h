// The host's object space, as far as the framework calls it so far: the
// dummy object it keeps for every business class. The host implements it.
#pragma once

#include "base/lib/Core/iBusinessObjects.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct IZtObjectSpace : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{72FC3660-AC39-11D1-950D-0000E8D78F59}");
  // The object space's dummy object of the class.
  virtual IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) = 0;
  virtual IPtr<IZtBusinessObject> GetDummyObject(StringView packedClsid) = 0;
};

}  // namespace zt
