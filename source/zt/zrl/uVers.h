// The module's version numbers and version text.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

// The names of the build kinds, by ZtBuildKind.
inline constexpr const char16_t* ZtVersionTypeNames[2] = {u"development", u"production"};

// "24.0.11": major, minor and build number followed by the (empty) suffix.
String ZtVersionText();
Integer ZtVersionMajor();  // 24
Integer ZtVersionMinor();  // 0
// The index into ZtVersionTypeNames: 0, a development build.
Integer ZtBuildKind();

}  // namespace zt
