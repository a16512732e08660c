// How a control asks a data set to move its current record one place up or
// down in the data set's order.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtMoveRecord : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C14638E8-E9B9-4F1B-963D-BBE0510D34F6}");
  virtual void MoveUp() = 0;
  virtual void MoveDown() = 0;
};

}  // namespace zt
