// The framework's ordered list of unit initialisers and finalisers.
#pragma once

#include <span>

#include "platform/rtl/RtlUnits.h"

namespace zt {

// Every unit with start-up work, in the order its initialisation must run.
std::span<const rtl::TUnitEntry> ZtUnitList();

// Initialises the whole list (once) / finalises it in reverse.
void ZtInitializeUnits();
void ZtFinalizeUnits();

}  // namespace zt
