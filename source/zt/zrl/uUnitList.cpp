// The ordered unit list. A unit with start-up work adds its entry here, at
// the place its dependencies require.
#include "zt/zrl/uUnitList.h"

#include "zt/zrl/iAnsiStrings.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uScriptingContext.h"
#include "zt/zrl/uThreadPrinter.h"
#include "zt/zrl/uThreadVars.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/iFormatSettings.h"
#include "base/lib/Core/aConsts.h"

namespace zt {

namespace {
const rtl::TUnitEntry kUnits[] = {
    {"iAnsiStrings", InitializeAnsiStrings, nullptr},
    {"uThreadVars", InitializeThreadVars, FinalizeThreadVarsUnit},
    {"iZRLEncodings", InitializeZRLEncodings, FinalizeZRLEncodings},
    {"iZRLSystem", InitializeZRLSystem, FinalizeZRLSystem},
    {"iFormatSettings", InitializeFormatSettings, FinalizeFormatSettings},
    {"iDateTime", InitializeDateTime, FinalizeDateTime},
    {"iAppContext", ZtSetUpTopContext, ZtTearDownTopContext},
    {"aConsts", InitializeConsts, FinalizeConsts},
    {"uThreadPrinter", InitializeThreadPrinter, FinalizeThreadPrinter},
    {"uScriptingContext", InitializeScriptingContext, FinalizeScriptingContext},
};
}  // namespace

std::span<const rtl::TUnitEntry> ZtUnitList() { return kUnits; }

void ZtInitializeUnits() { rtl::InitializeUnits(ZtUnitList()); }

void ZtFinalizeUnits() { rtl::FinalizeUnits(); }

}  // namespace zt
