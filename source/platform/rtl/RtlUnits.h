// Unit initialisation and finalisation in one explicit order.
//
// Each unit that needs start-up work exposes an entry (name, initialiser,
// finaliser). The framework lists them in one ordered table; `InitializeUnits`
// runs the initialisers once in table order and `FinalizeUnits` runs the
// finalisers of the units that were initialised, in reverse order. Nothing
// relies on C++ static initialisers, whose order across files is undefined.
#pragma once

#include <span>

namespace rtl {

struct TUnitEntry {
  const char* Name;
  void (*Initialize)();
  void (*Finalize)();
};

// Runs the initialisers of `units` in order. Idempotent while initialised.
// When an initialiser raises, the units already initialised are finalised in
// reverse order and the exception propagates.
void InitializeUnits(std::span<const TUnitEntry> units);
// Runs the finalisers in reverse order; a finaliser's exception is swallowed
// so the rest still run. Idempotent.
void FinalizeUnits();
bool UnitsInitialized();
// True on the thread that runs the initialisers or finalisers, while it runs
// them: what a registry learns then belongs to the units' start-up state.
bool RunningUnitEntries();

}  // namespace rtl
