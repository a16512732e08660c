#include "base/lib/Core/uEventDispatcher.h"

#include "platform/rtl/RtlException.h"

namespace zt {

void TZtEventDispatcher::AddListener(TObject* listener) {
  if (listener != nullptr && fListeners.IndexOf(listener) < 0) fListeners.Add(listener);
}

void TZtEventDispatcher::AddListener(IInterface* listener) {
  if (listener == nullptr) return;
  auto* object = dynamic_cast<TObject*>(listener);
  if (object == nullptr)
    throw EArgumentException(u"The listener's interface is not implemented by an object");
  AddListener(object);
}

void TZtEventDispatcher::RemoveListener(TObject* listener) { fListeners.Remove(listener); }

void TZtEventDispatcher::DispatchEvent(const vcl::TMessage& event) {
  vcl::TMessage shared = event;
  // A listener may add or remove listeners while it runs: walk by index over
  // the list as it stands at each step.
  for (Integer i = 0; i < fListeners.Count(); ++i) vcl::Dispatch(fListeners.Get(i), shared);
}

}  // namespace zt
