// The start of a fuzz target that needs the framework's units and nothing
// more: included once, by the target's own source.
#pragma once

#include "FuzzUnits.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zt::StartFuzzUnits();
  return 0;
}
