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
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"
#include "base/lib/Core/aConsts.h"
#include "base/lib/Core/uHBDBanks.h"
#include "base/lib/Core/uHBDConsts.h"
#include "base/lib/Core/uParams.h"
#include "zt/zrl/uPersistent.h"
#include "zt/zrl/uVariantARC.h"

namespace zt {

namespace {
const rtl::TUnitEntry kUnits[] = {
    {"iAnsiStrings", InitializeAnsiStrings, nullptr},
    {"uThreadVars", InitializeThreadVars, FinalizeThreadVarsUnit},
    {"iZRLEncodings", InitializeZRLEncodings, FinalizeZRLEncodings},
    {"iZRLSystem", InitializeZRLSystem, FinalizeZRLSystem},
    {"iFormatSettings", InitializeFormatSettings, FinalizeFormatSettings},
    {"iDateTime", InitializeDateTime, FinalizeDateTime},
    // Every named log is created before the top application context.
    {"iZRLMonitor", InitializeZRLMonitor, FinalizeZRLMonitor},
    {"uZRLLogs", InitializeZRLLogs, FinalizeZRLLogs},
    {"uZRLSpecialLogs", InitializeZRLSpecialLogs, FinalizeZRLSpecialLogs},
    {"iAppContext", ZtSetUpTopContext, ZtTearDownTopContext},
    {"aConsts", InitializeConsts, FinalizeConsts},
    {"uPersistent", nullptr, FinalizePersistent},
    {"uParams", InitializeParams, nullptr},
    {"uVariantARC", InitializeVariantARC, FinalizeVariantARC},
    {"uThreadPrinter", InitializeThreadPrinter, FinalizeThreadPrinter},
    {"uScriptingContext", InitializeScriptingContext, FinalizeScriptingContext},
    {"uHBDConsts", InitializeHBDConsts, FinalizeHBDConsts},
    {"uHBDBanks", InitializeHBDBanks, FinalizeHBDBanks},
};
}  // namespace

std::span<const rtl::TUnitEntry> ZtUnitList() { return kUnits; }

void ZtInitializeUnits() { rtl::InitializeUnits(ZtUnitList()); }

void ZtFinalizeUnits() { rtl::FinalizeUnits(); }

}  // namespace zt
