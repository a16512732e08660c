// How a data control writes a person's choice (an item, a button, a check).
#pragma once

#include "zt/zcl/uZtDataLinks.h"

namespace zt {

// The choice reaches the field at once: the link is marked modified and
// updates the record. A choice the field refuses (its checks raise) shows
// the field's value again before the error goes on, so the control never
// shows what was not stored.
inline void ZtWriteChoice(TZtFieldDataLink* link) {
  link->Modified();
  try {
    link->UpdateRecord();
  } catch (...) {
    try {
      link->Reset();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace zt
