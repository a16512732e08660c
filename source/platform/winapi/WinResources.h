// The module's resources by type and name, as the platform's resource
// routines find them. Bitmaps (RT_BITMAP) are the framework's bitmaps drawn
// at build time (platform/styles/StyleImageAssets.h); resources of other
// types (RT_RCDATA: PNG pictures and other raw data) are the blocks that
// code of the module registers at start-up. Names and types ignore the case
// of A-Z. Callers ask only for resources of the module itself.
#pragma once

#include <span>

#include "platform/rtl/RtlTypes.h"

namespace winapi {

using rtl::Byte;
using rtl::String;
using rtl::StringView;

inline constexpr char16_t RT_BITMAP[] = u"BITMAP";
inline constexpr char16_t RT_RCDATA[] = u"RCDATA";

// The bytes of a resource; empty when the module has none of that type and
// name.
std::span<const Byte> FindResource(StringView type, StringView name);

// Adds a block of the module (the bytes are not copied: they must live as
// long as the registration); a later registration of a type and name wins.
void RegisterResource(StringView type, StringView name, std::span<const Byte> data);
void UnregisterResource(StringView type, StringView name);

}  // namespace winapi
