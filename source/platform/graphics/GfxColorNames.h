// The platform's colour constants by name ("clBtnFace", case ignored) and
// back, and the type description of `TColor` for published properties: a
// colour property of this type is written to a component stream by name
// when its value has one (the names are registered with the filer by
// GfxStreaming).
#pragma once

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlTypInfo.h"

namespace vcl {

// False for a name (a value) that has no colour (no name). A value with
// two names (clSilver and clLtGray) gives the first of the table.
bool IdentToColor(rtl::StringView ident, TColor& color);
bool ColorToIdent(TColor color, String& ident);
// Also takes a number (decimal, "$" or "0x" hex) and raises EConvertError
// for anything else.
TColor StringToColor(rtl::StringView text);

// `TColor`: an Integer kind of its own, named "TColor".
rtl::PTypeInfo TypeInfoTColor();

}  // namespace vcl
