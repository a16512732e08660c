// The text that a roll really searched for while the user typed, when it
// differs from what was typed (the suggestion popup then highlights it).
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtWhispererActuallySearched : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{619FDE8F-8557-40ED-9558-11C814B99E79}");
  virtual String GetActuallySearched() = 0;
  virtual bool GetUseActuallySearched() = 0;
  virtual void SetActuallySearched(const String& value) = 0;
  virtual void SetUseActuallySearched(bool value) = 0;
};

}  // namespace zt
