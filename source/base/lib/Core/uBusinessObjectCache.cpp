// The business objects a data set has loaded.
#include "base/lib/Core/uBusinessObjectCache.h"

#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uManagedCache.h"

namespace zt {

TZtBusinessObjectCache::TZtBusinessObjectCache()
    : fCache(NewObject<TZtManagedCache<String, IPtr<IZtBusinessObject>>>(0, ZtBusinessObjectCacheMaxItems)) {}

void TZtBusinessObjectCache::ConnectToObjectSpace(IZtObjectSpace* objectSpace) { fObjectSpace = objectSpace; }

// The class is part of the key because one cache holds objects of several classes: the same object
// id under two classes makes two entries.
String TZtBusinessObjectCache::KeyOf(const TGUID& clsid, StringView oid) {
  return ZRLGuid::Pack(clsid) + String(oid);
}

IPtr<IZtBusinessObject> TZtBusinessObjectCache::LoadBusinessObject(const TGUID& clsid, StringView oid,
                                                                    bool test) {
  const String key = KeyOf(clsid, oid);
  IPtr<IZtBusinessObject> object;
  // The key was formed from the identifier asked for at load time, whereas GetOID() gives the
  // present one, so a hit counts only after both are compared.
  if (fCache->Find(key, object)) {
    if (object && object->GetOID() == oid) return object;
    // The object no longer stands for the identifier asked for.
    fCache->Remove(key);
  }
  // Tested after the lookup, so cached objects are still handed out while no object space is
  // connected.
  ZT_ASSERT_MSG(fObjectSpace, u"The load cache has no object space");
  object = fObjectSpace->Load(clsid, oid, test, sbocEnable);
  if (object) fCache->Add(key, object);
  return object;
}

void TZtBusinessObjectCache::ClearLoadedBusinessObjects() { fCache->Clear(); }

void TZtBusinessObjectCache::Assign(TZtBusinessObjectCache* source) {
  // A nil source leaves the present entries untouched instead of emptying the cache.
  if (!source || source == this) return;
  fCache->Assign(source->fCache.get());
}

Integer TZtBusinessObjectCache::Count() const { return fCache->GetCount(); }

}  // namespace zt
