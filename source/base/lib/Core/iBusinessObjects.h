// The host's business objects, as far as the framework calls them so far:
// the business-object contract and the key-structure provider of a class's
// dummy object. The host implements both; the framework only asks for them.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace rtl {
class TStrings;
}

namespace zt {

struct IZtKeysStructure;

struct IZtBusinessObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CA2D6CE2-A9E3-11D1-950D-0000E8D78F59}");
};

// Answered by the object space's dummy object of a business class.
struct IZtBusinessObjectKeys : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A5F0BD80-262C-11D2-950D-0000E8D78F59}");
  // The class's keys named in `keyNames`, in that order (nil: all keys).
  virtual IPtr<IZtKeysStructure> GetKeysStructure(rtl::TStrings* keyNames) = 0;
};

}  // namespace zt
