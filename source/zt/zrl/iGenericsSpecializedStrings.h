// The interfaces of the string lists with a fixed data type (part of the
// unit iGenericsSpecializedCollections, included from
// iGenericsSpecializedCollections.h): strings with an Integer each, which
// can be ordered by those integers, and strings with an interface each.
#pragma once

#include "zt/zrl/iGenericsCollections.h"

namespace zt {

struct IZtIntegerStrings : virtual IZtStrings<Integer> {
  static constexpr TGUID IID = TGUID::Parse("{A4410F6A-01EC-4C3D-A7ED-E9815F1BD514}");

  // Orders the strings by their integers, ascending and signed; strings with
  // equal integers end in no set order. Sorted is neither read nor changed.
  virtual void SortDataValues() = 0;
};

// Each string holds a counted reference to an interface (nil by default);
// two values are equal only as the same interface pointer.
struct IZtInterfaceStrings : virtual IZtStrings<IPtr<IInterface>> {
  static constexpr TGUID IID = TGUID::Parse("{6F90C4C6-926A-418F-B0E0-DE61E6D1E8B3}");
};

}  // namespace zt
