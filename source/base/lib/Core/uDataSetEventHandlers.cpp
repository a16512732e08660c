// Notify-event handlers of data sets.
#include "base/lib/Core/uDataSetEventHandlers.h"

namespace zt {

void TZtDataSetNotifyEventHandler::Dispose() {
  inherited::Dispose();
  // Invoke tests the method first, so a call after this does nothing.
  fEvent = nullptr;
}

void TZtDataSetNotifyEventHandler::Invoke(vcl::TDataSet* dataSet) {
  if (fEvent) fEvent(dataSet);
}

void TZtDataSetNotifyEventHandlers::Invoke(TZtDataSetNotifyEventType type, vcl::TDataSet* dataSet) {
  if (Disposed()) return;
  for (const auto& handler : Snapshot()) {
    // Tested at the handler's own turn, so a handler switched off by one called earlier in the
    // same walk is skipped.
    if (!handler->GetActive() || handler->EventType() != type) continue;
    IPtr<IZtDataSetNotifyEventHandler> notify;
    if (Supports<IZtDataSetNotifyEventHandler>(static_cast<IInterface*>(handler.get()), notify))
      notify->Invoke(dataSet);
  }
}

}  // namespace zt
