// The counted load cache of a data set.
#include "base/lib/Core/uBusinessObjectLoadCache.h"

namespace zt {

IPtr<IZtBusinessObjectLoadCache> TZtBusinessObjectLoadCache::New() {
  return IPtr<IZtBusinessObjectLoadCache>(NewObject<TZtBusinessObjectLoadCache>());
}

void TZtBusinessObjectLoadCache::AssignBusinessObjectLoadCache(TZtBusinessObjectCache* source) {
  if (source) fBusinessObjectCache.Assign(source);
}

}  // namespace zt
