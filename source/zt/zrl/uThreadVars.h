// The per-thread clean-up registry. A unit that keeps data per thread
// registers one clean-up procedure at initialisation and unregisters it at
// finalisation; every thread the framework starts calls FinalizeThreadVars
// as its last action, so each unit frees that thread's data.
//
// The registry is changed only while units initialise or finalise; a run of
// FinalizeThreadVars works on a snapshot and is not disturbed by a change.
#pragma once

namespace zt {

using TFinalizeProc = void (*)();

// Puts `proc` at the front of the registry (no duplicate check).
void RegisterThreadVarFinalizer(TFinalizeProc proc);
// Removes the first entry equal to `proc` and then runs it once on the
// calling thread; nothing when it is not registered.
void UnregisterThreadVarFinalizer(TFinalizeProc proc);
// Runs every registered procedure on the calling thread, newest first; an
// exception of one procedure is swallowed and the next one runs.
void FinalizeThreadVars();

// Unit entries (finalisation runs FinalizeThreadVars, then empties the registry).
void InitializeThreadVars();
void FinalizeThreadVarsUnit();

}  // namespace zt
