#include "base/lib/cmpl/oDummyGridColumnsManager.h"

namespace zt {

IPtr<IZtGridLayout> TZtDummyGridColumnsManager::TZtDummyGridLayouts::New() {
  return IPtr<IZtGridLayout>(static_cast<IZtGridLayout*>(NewObject<TZtDummyGridLayout>()));
}

IPtr<IZtGridLayouts> TZtDummyGridColumnsManager::GetLayouts() {
  if (!fLayouts) fLayouts = IPtr<IZtGridLayouts>(static_cast<IZtGridLayouts*>(NewObject<TZtDummyGridLayouts>()));
  return fLayouts;
}

IPtr<IZtGridLayouts> TZtDummyGridColumnsManager::GetVolatileLayouts() {
  if (!fVolatileLayouts)
    fVolatileLayouts = IPtr<IZtGridLayouts>(static_cast<IZtGridLayouts*>(NewObject<TZtDummyGridLayouts>()));
  return fVolatileLayouts;
}

IPtr<IZtGridLayout> TZtDummyGridColumnsManager::Kept(IPtr<IZtGridLayout>& field) {
  if (!field) field = GetLayouts()->New();
  return field;
}

}  // namespace zt
