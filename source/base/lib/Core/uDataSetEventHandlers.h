// Notify-event handlers of data sets: a handler calls one method with the
// data set; a list invokes its active handlers of one event type in the
// order they were added. A disposed handler forgets its method and is
// skipped.
#pragma once

#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/uEventHandlers.h"
#include "platform/db/DbDataSet.h"

namespace zt {

class TZtDataSetNotifyEventHandler : public TZtEventHandler<TZtDataSetNotifyEventType>,
                                     public virtual IZtDataSetNotifyEventHandler {
 public:
  using inherited = TZtEventHandler<TZtDataSetNotifyEventType>;
  ZT_INTERFACE_TABLE(inherited, IZtDataSetNotifyEventHandler)
  TZtDataSetNotifyEventHandler(TZtDataSetNotifyEventType type, bool active, const vcl::TDataSetNotifyEvent& event)
      : inherited(type, active), fEvent(event) {}

  // Switches the handler off and forgets the method.
  void Dispose() override;
  // Calls the method when it is assigned (Active is the list's business).
  void Invoke(vcl::TDataSet* dataSet) override;

 private:
  vcl::TDataSetNotifyEvent fEvent;
};

class TZtDataSetNotifyEventHandlers : public TZtEventHandlers<TZtDataSetNotifyEventType>,
                                      public virtual IZtDataSetNotifyEventHandlers {
 public:
  using inherited = TZtEventHandlers<TZtDataSetNotifyEventType>;
  ZT_INTERFACE_TABLE(inherited, IZtDataSetNotifyEventHandlers)

  void Add(IZtEventHandler<TZtDataSetNotifyEventType>* event) override { inherited::Add(event); }
  void Remove(IZtEventHandler<TZtDataSetNotifyEventType>* event) override { inherited::Remove(event); }
  // An exception of a handler ends the walk and passes on.
  void Invoke(TZtDataSetNotifyEventType type, vcl::TDataSet* dataSet) override;
};

}  // namespace zt
