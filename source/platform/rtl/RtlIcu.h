// ICU's process-wide state at the end of the framework. ICU keeps caches
// (converters, normalisers, collation and resource data) for as long as the
// library stays loaded, and frees them only in u_cleanup. When ICU came into
// the process with this framework's module and nothing else in the process
// uses it, those caches would be lost with every unload of the module; they
// are freed at finalisation instead. When anything else uses ICU (the host
// itself, or a library the host loaded), ICU's state is not the framework's
// to free and is left alone.
//
// Limit: a library that reaches ICU only through dlopen, or only through one
// of the framework's own dependencies, is not seen.
#pragma once

namespace rtl {

// True when ICU was loaded after this framework's own object (so as its
// dependency) and no loaded object outside this object and its dependencies
// needs an ICU library.
bool IcuBelongsToThisModule();

// Frees the per-thread objects of every thread (FreeAllThreadObjects: the
// per-thread collators among them) and closes the ICU objects the framework
// keeps for the process, then frees ICU's caches when
// IcuBelongsToThisModule(). Called by the units' finalisation, after every
// unit that uses ICU; ICU is usable again afterwards (it reinitialises on
// demand).
void FinalizeIcu();

}  // namespace rtl
