// The ordered unit list. A unit with start-up work adds its entry here, at
// the place its dependencies require.
#include "zt/zrl/uUnitList.h"

namespace zt {

namespace {
const rtl::TUnitEntry kUnits[] = {
    {"placeholder", nullptr, nullptr},
};
}  // namespace

std::span<const rtl::TUnitEntry> ZtUnitList() { return kUnits; }

void ZtInitializeUnits() { rtl::InitializeUnits(ZtUnitList()); }

void ZtFinalizeUnits() { rtl::FinalizeUnits(); }

}  // namespace zt
