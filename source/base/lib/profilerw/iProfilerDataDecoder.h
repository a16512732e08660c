// `IZtProfilerDataDecoder`: splits a recorded text (say, a method text that
// packs a name, an action code and parameters) with a pattern of its own.
// `Decode` answers whether the pattern matched; a decoder's further methods
// then describe that match, so they are read right after `Decode` by the
// same user.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtProfilerDataDecoder : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BDF0E30D-EEEA-4DEA-BA38-6D88BED01E3B}");
  virtual bool Decode(StringView aText) = 0;
};

}  // namespace zt
