// The build's national localisation.
#include "zt/zrl/iLocalization.h"

#include "platform/rtl/RtlFormat.h"

namespace zt {

String CFxLocalization::CurrentCode() { return KindCodes[Current()]; }

String CFxLocalization::UnknownLocalizationText() {
  return Format(SZtUnknownLocalization, {CurrentCode()});
}

}  // namespace zt
