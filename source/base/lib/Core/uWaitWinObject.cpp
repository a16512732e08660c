/*
 * Makes wait-window objects. New() asks the one process-wide maker first and falls back to the
 * quiet object when the maker is empty or answers null, while the overload taking a manager
 * bypasses the maker. The forwarding object passes each call on after a null check and does not
 * own its manager, which must outlive it.
 */
#include "base/lib/Core/uWaitWinObject.h"

#include "zt/zcl/uWaitWin.h"

namespace zt {

namespace {

// Built on first use, so a call made during static initialisation still finds a constructed maker.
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
  // The moved-from maker is unspecified until the next line assigns it.
  TZtWaitWinObjectMaker previous = std::move(Maker());
  Maker() = std::move(maker);
  return previous;
}

IPtr<IZtWaitWinObject> CFxWaitWinObjectFactory::New(TZtWaitWinManager* waitWinManager) {
  return IPtr<IZtWaitWinObject>(NewObject<TZtWaitWinObject>(waitWinManager));
}

void TZtWaitWinObject::Start(StringView caption, StringView text, Integer max, Integer timeOut) {
  if (fWaitWinManager) fWaitWinManager->Start(caption, text, max, timeOut);
}
void TZtWaitWinObject::Stop(Integer timeOut) {
  if (fWaitWinManager) fWaitWinManager->Stop(timeOut);
}
void TZtWaitWinObject::StopAll() {
  if (fWaitWinManager) fWaitWinManager->StopAll();
}
void TZtWaitWinObject::Break() {
  if (fWaitWinManager) fWaitWinManager->Break();
}
void TZtWaitWinObject::UnBreak() {
  if (fWaitWinManager) fWaitWinManager->UnBreak();
}
void TZtWaitWinObject::SetText(StringView text) {
  if (fWaitWinManager) fWaitWinManager->SetText(text);
}
void TZtWaitWinObject::SetMax(Integer max) {
  if (fWaitWinManager) fWaitWinManager->SetMax(max);
}
void TZtWaitWinObject::Reset() {
  if (fWaitWinManager) fWaitWinManager->Reset();
}
bool TZtWaitWinObject::StepIt() { return fWaitWinManager && fWaitWinManager->StepIt(); }

}  // namespace zt
