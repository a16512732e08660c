// The persistent class id of a business class.
#include "base/lib/Core/iObjectSpaces.h"

namespace zt {

TGUID ZtResolvePersistClassId(IZtObjectSpace* objectSpace, const TGUID& clsid) {
  ZT_ASSERT(objectSpace);
  const IPtr<IZtBusinessObject> dummy = objectSpace->GetDummyObject(clsid);
  return IntfCast<IZtPersistClassInfo>(dummy)->GetPersistClassId();
}

}  // namespace zt
