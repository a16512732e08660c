// The host's business class: what the framework asks of a class as a whole.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace rtl {
class TStrings;
}

namespace zt {

struct IZtBusinessClass : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CA2D6CE3-A9E3-11D1-950D-0000E8D78F59}");
  virtual Integer ObjectCount() = 0;
  virtual String GetObjectDisplayName(StringView oid) = 0;
  virtual TGUID GetSecurityID() = 0;
  virtual void AllOIDs(rtl::TStrings* list) = 0;
  virtual String GetDisplayTypeName() = 0;
};

}  // namespace zt
