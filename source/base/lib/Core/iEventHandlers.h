// Event handlers that a listener creates for one event type and adds to an
// object's handler list: the object invokes every active handler of the
// type, beside its own single event property. Generic over the event type;
// one identifier per interface for every type.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

template <class T>
struct IZtEventHandler : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B4D58520-300F-4E56-9569-A827F7E21A63}");
  virtual T EventType() = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(bool value) = 0;
};

template <class T>
struct IZtEventHandlers : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{EF6B43EC-4472-4A40-898B-1AC75C897E0F}");
  // Appends the handler unless it is listed already.
  virtual void Add(IZtEventHandler<T>* event) = 0;
  // A handler that is not listed changes nothing.
  virtual void Remove(IZtEventHandler<T>* event) = 0;
};

}  // namespace zt
