// What a data-aware control is doing for its data link right now: while it
// copies a field's value into itself (desDataChange), its own change
// handlers know that the change does not come from the user.
//
// The control brackets the work: Add(desDataChange), the refresh, and
// Remove(desDataChange) in a finally step; its handlers ask State().
// Main thread only, like the control.
#pragma once

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlSet.h"

namespace zt {

class TZtDataLinkEventStates : public rtl::TObject {
 public:
  enum TZtDataEvent : Byte { desDataChange };
  // Held in one byte.
  using TZtStateSet = rtl::TSet<TZtDataEvent, Byte>;

  TZtDataLinkEventStates() = default;

  void Add(TZtDataEvent state) { fState.Include(state); }
  void Remove(TZtDataEvent state) { fState.Exclude(state); }
  TZtStateSet State() const { return fState; }

 private:
  TZtStateSet fState;
};

}  // namespace zt
