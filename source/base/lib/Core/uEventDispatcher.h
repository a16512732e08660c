// Hands one message to a list of listener objects through the message
// dispatch of each listener (its handler for the message number, or its
// default handler). The dynamic SQL of the host gives one out as its event
// dispatcher; the message numbers and what listeners do with them are the
// host's.
//
// The dispatcher never owns its listeners and holds no lock: listeners are
// added, removed and called on one thread.
#pragma once

#include "platform/classes/ClassesMessages.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlLists.h"

namespace zt {

class TZtEventDispatcher : public TObject {
 public:
  TZtEventDispatcher() : fListeners(false) {}
  TZtEventDispatcher(const TZtEventDispatcher&) = delete;
  TZtEventDispatcher& operator=(const TZtEventDispatcher&) = delete;

  // Appends the listener unless it is in the list already; nil is ignored.
  void AddListener(TObject* listener);
  // The object that implements the interface, added the same way; an
  // interface whose implementation is no framework object is refused with
  // EArgumentException.
  void AddListener(IInterface* listener);
  // Removes the listener's first occurrence; an unknown one is ignored.
  void RemoveListener(TObject* listener);
  // Gives each listener, in the order they were added, the same copy of
  // `event`: a result one listener sets is seen by the next, the caller's
  // message stays as it was.
  void DispatchEvent(const vcl::TMessage& event);

  Integer ListenerCount() const { return fListeners.Count(); }

 private:
  TObjectList fListeners;
};

}  // namespace zt
