// The one-letter Boolean text.
#include "zt/zrl/iZRLBools.h"

namespace zt {

String ZRLBool::ToStr(bool value) { return value ? u"A" : u"N"; }

bool ZRLBool::ToBool(StringView text) { return text == u"A" || text == u"a"; }

}  // namespace zt
