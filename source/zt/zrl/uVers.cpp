// The module's version.
#include "zt/zrl/uVers.h"

#include "platform/rtl/RtlFormat.h"

namespace zt {

namespace {
// The getters and the text share these constants; the build number shows only in the text.
constexpr Integer kMajor = 24;
constexpr Integer kMinor = 0;
constexpr Integer kBuild = 11;
constexpr char16_t kSuffix[] = u"";
// Indexes the two-entry ZtVersionTypeNames, so only 0 and 1 are valid.
constexpr Integer kBuildKind = 0;  // development
}  // namespace

String ZtVersionText() { return Format(u"%d.%d.%d%s", {kMajor, kMinor, kBuild, StringView(kSuffix)}); }

Integer ZtVersionMajor() { return kMajor; }

Integer ZtVersionMinor() { return kMinor; }

Integer ZtBuildKind() { return kBuildKind; }

}  // namespace zt
