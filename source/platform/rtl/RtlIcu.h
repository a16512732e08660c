// ICU, loaded on its first use: collation, case mapping, character
// categories, normalisation and code-page conversion are reached only by
// some paths, so a host that never gets there never maps the libraries.
// The only header that sees ICU's declarations of functions; included only
// by the units that call ICU (RtlLocale, RtlCharacter and the XML
// serialiser's code pages).
//
// Two libraries, each opened on the first call of its table: `IcuUc()`
// (the common library: characters, normalisation, conversion; file
// "libicuuc.so.N", the environment variable PLAVEX_ICUUC_LIBRARY names
// another) and `IcuI18n()` (collation; "libicui18n.so.N",
// PLAVEX_ICUI18N_LIBRARY), N being the ICU version the framework is built
// against. A missing library or function raises rtl::ELibraryError.
//
// ICU's functions carry its version in their names (ucol_open is
// ucol_open_72); the tables' members are named as ICU's headers name the
// functions, so `IcuI18n().ucol_open(...)` calls the right one.
//
// ICU's process-wide state at the end of the framework: ICU keeps caches
// (converters, normalisers, collation and resource data) for as long as the
// library stays loaded, and frees them only in u_cleanup. When ICU came into
// the process with this framework (opened by it, or brought in by a library
// it opened) and nothing else in the process uses it, those caches would be
// lost with every unload of the module; they are freed at finalisation
// instead. When anything else uses ICU (the host itself, or a library the
// host loaded), ICU's state is not the framework's to free and is left
// alone. Limit: a library that reaches ICU only through dlopen of its own
// is not seen.
#pragma once

#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/utypes.h>

#include "platform/rtl/RtlLibrary.h"

namespace rtl {

#define RTL_ICU_UC_FUNCTIONS(X)                                                                    \
  X(u_charType) X(u_cleanup) X(u_errorName) X(u_hasBinaryProperty) X(u_tolower) X(u_toupper)           \
  X(unorm2_getNFCInstance)                                                                         \
  X(unorm2_getNFDInstance) X(unorm2_getNFKCInstance) X(unorm2_getNFKDInstance) X(unorm2_normalize) \
  X(ucnv_close) X(ucnv_fromUChars) X(ucnv_open) X(ucnv_resetFromUnicode) X(ucnv_setFromUCallBack)  \
  X(UCNV_FROM_U_CALLBACK_ESCAPE) X(UCNV_FROM_U_CALLBACK_STOP)

#define RTL_ICU_I18N_FUNCTIONS(X) \
  X(ucol_close) X(ucol_getSortKey) X(ucol_open) X(ucol_setStrength) X(ucol_strcoll)

struct TIcuUcApi {
  RTL_ICU_UC_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TIcuUcApi(TLazyLibrary& lib);
};

struct TIcuI18nApi {
  RTL_ICU_I18N_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TIcuI18nApi(TLazyLibrary& lib);
};

// The common library's functions; opens it on the first call.
const TIcuUcApi& IcuUc();
// The collation library's functions; opens it on the first call.
const TIcuI18nApi& IcuI18n();
// The collation library, for a unit that keeps collators and must close
// them before the library goes (TLazyLibrary::SetBeforeUnload).
TLazyLibrary& IcuI18nLibrary();

// True when ICU is loaded, came into the process after this framework's own
// object, and no loaded object needs an ICU library but ICU's own, this
// object with its dependencies, and the libraries the framework opened
// itself (which go with it) with theirs.
bool IcuBelongsToThisModule();

// Frees the per-thread objects of every thread (FreeAllThreadObjects: the
// per-thread collators among them) and closes the ICU objects the framework
// keeps for the process, then frees ICU's caches when
// IcuBelongsToThisModule(); else
// an open collation library is kept in the process for good (unloaded, it
// would leave its clean-up registered with the common library, which
// stays). Called by the units' finalisation, after every
// unit that uses ICU and before the libraries are closed; ICU is usable
// again afterwards (it reinitialises on demand).
void FinalizeIcu();

}  // namespace rtl
