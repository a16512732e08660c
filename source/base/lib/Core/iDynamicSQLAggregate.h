// The aggregate functions that dynamic SQL knows, with their SQL names and
// identifier texts. Nothing in this module evaluates them.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

enum TZtAggregateFunction : Byte { afAvg, afCount, afMax, afMin, afSum, afRowNumber };
inline constexpr Integer ZtAggregateFunctionCount = Integer(afRowNumber) + 1;

inline constexpr const char16_t* ZtAggregateFunctionSQL[ZtAggregateFunctionCount] = {
    u"AVG", u"COUNT", u"MAX", u"MIN", u"SUM", u"ROWNUMBER"};
inline constexpr const char16_t* ZtAggregateFunctionNames[ZtAggregateFunctionCount] = {
    u"afAvg", u"afCount", u"afMax", u"afMin", u"afSum", u"afRowNumber"};

}  // namespace zt
