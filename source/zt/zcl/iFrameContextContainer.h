// The bag of context objects a frame hands to its form: asked for an
// interface it does not have itself, it asks the objects added to it.
#pragma once

#include <span>

#include "platform/rtl/RtlInterface.h"

namespace zt {

using rtl::IInterface;
using rtl::IPtr;
using rtl::TGUID;

struct IZtFrameContextContainer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AF4FA502-10AB-48C6-90ED-B4D00F53FE03}");
  // Appends the objects in order (nil entries are kept and never answer).
  virtual void Add(std::span<const IPtr<IInterface>> items) = 0;
};

}  // namespace zt
