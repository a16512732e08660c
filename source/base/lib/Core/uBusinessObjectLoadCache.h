// The counted load cache a data set keeps: it owns one business-object
// cache (uBusinessObjectCache.h) and offers it through four interfaces, in
// this order: IZtObtainObjectSpace, IZtObjectSpaceInjection, the internal
// services and IZtBusinessObjectLoadCache. The last two share one
// identifier, and a query by it answers the internal services (they stand
// first); the load cache itself is taken from the object by direct
// conversion when it is made (`New`).
#pragma once

#include "base/lib/Core/uBusinessObjectCache.h"

namespace zt {

struct IZtBusinessObjectLoadCacheInternalServices : virtual IInterface {
  static constexpr TGUID IID = IZtBusinessObjectLoadCache::SharedIID;
  // Takes over the source's entries; nil changes nothing.
  virtual void AssignBusinessObjectLoadCache(TZtBusinessObjectCache* source) = 0;
  // The owned cache (it stays owned).
  virtual TZtBusinessObjectCache* GetBusinessObjectCache() = 0;
};

class TZtBusinessObjectLoadCache : public TInterfacedObject,
                                   public virtual IZtObtainObjectSpace,
                                   public virtual IZtObjectSpaceInjection,
                                   public virtual IZtBusinessObjectLoadCacheInternalServices,
                                   public virtual IZtBusinessObjectLoadCache {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtObtainObjectSpace, IZtObjectSpaceInjection,
                     IZtBusinessObjectLoadCacheInternalServices)

  // A new, empty load cache without object space.
  static IPtr<IZtBusinessObjectLoadCache> New();

  IPtr<IZtObjectSpace> GetObjectSpace() override { return fBusinessObjectCache.ObjectSpace(); }
  void SetObjectSpace(IZtObjectSpace* value) override { fBusinessObjectCache.ConnectToObjectSpace(value); }
  void AssignBusinessObjectLoadCache(TZtBusinessObjectCache* source) override;
  TZtBusinessObjectCache* GetBusinessObjectCache() override { return &fBusinessObjectCache; }
  IPtr<IZtBusinessObject> LoadBusinessObject(const TGUID& clsid, StringView oid, bool test) override {
    return fBusinessObjectCache.LoadBusinessObject(clsid, oid, test);
  }
  void ClearLoadedBusinessObjects() override { fBusinessObjectCache.ClearLoadedBusinessObjects(); }

 private:
  TZtBusinessObjectCache fBusinessObjectCache;
};

}  // namespace zt
