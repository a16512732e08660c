// The platform's process-wide pseudo-random generator (`Random`,
// `Randomize`). Not for secrets: use the operating system's random source
// for keys and GUIDs.
//
// The generator is seeded from the operating system on first use, so two
// processes do not repeat each other; `SetRandSeed` makes a sequence
// repeatable (tests). All calls may run on any thread.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// Reseeds from the operating system.
void Randomize();
// A fixed seed: the same seed gives the same sequence.
void SetRandSeed(Cardinal seed);
// An integer in 0 .. range - 1, each equally likely; 0 for a range <= 0.
Integer Random(Integer range);
// A number in [0, 1).
double Random();

}  // namespace rtl
