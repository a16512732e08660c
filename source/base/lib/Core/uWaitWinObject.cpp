#include "base/lib/Core/uWaitWinObject.h"

namespace zt {

namespace {

TZtWaitWinObjectMaker& Maker() {
  static TZtWaitWinObjectMaker maker;
  return maker;
}

}  // namespace

IPtr<IZtWaitWinObject> CFxWaitWinObjectFactory::New() {
  if (const TZtWaitWinObjectMaker& maker = Maker()) {
    if (IPtr<IZtWaitWinObject> object = maker()) return object;
  }
  return IPtr<IZtWaitWinObject>(NewObject<TZtQuietWaitWinObject>());
}

TZtWaitWinObjectMaker CFxWaitWinObjectFactory::SetMaker(TZtWaitWinObjectMaker maker) {
  TZtWaitWinObjectMaker previous = std::move(Maker());
  Maker() = std::move(maker);
  return previous;
}

}  // namespace zt
