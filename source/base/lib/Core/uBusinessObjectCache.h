// The business objects a data set has loaded through the host's object
// space, kept by class and object identifier so that a second request for
// the same object returns the instance already loaded. At most 10000
// objects are kept; the least recently used goes first. An entry whose
// object now carries another identifier is stale: it is dropped and the
// object loaded again.
//
// A plain object owned by its load cache (uBusinessObjectLoadCache.h); no
// lock: a cache belongs to one data set and is used on its thread.
#pragma once

#include "base/lib/Core/iObjectSpaces.h"
#include "zt/zrl/iManagedCache.h"

namespace zt {

inline constexpr Integer ZtBusinessObjectCacheMaxItems = 10000;

class TZtBusinessObjectCache : public TObject {
 public:
  using TCache = IZtManagedCache<String, IPtr<IZtBusinessObject>>;

  TZtBusinessObjectCache();

  // Replaces the object space (an empty one is accepted).
  void ConnectToObjectSpace(IZtObjectSpace* objectSpace);
  const IPtr<IZtObjectSpace>& ObjectSpace() const { return fObjectSpace; }

  // The cached object of the class with the identifier (compared exactly),
  // else the object space's, which is then cached; nil when the object
  // space has none (nothing is cached then). Without an object space an
  // object that is not cached is an assertion failure. Errors of the
  // object space pass on.
  IPtr<IZtBusinessObject> LoadBusinessObject(const TGUID& clsid, StringView oid, bool test);
  void ClearLoadedBusinessObjects();
  // Takes over the source's entries in its use order (oldest first), after
  // dropping its own; the object space stays.
  void Assign(TZtBusinessObjectCache* source);

  Integer Count() const;
  // The key of an object: the packed class id followed by the object id.
  static String KeyOf(const TGUID& clsid, StringView oid);

 private:
  IPtr<TCache> fCache;
  IPtr<IZtObjectSpace> fObjectSpace;
};

}  // namespace zt
