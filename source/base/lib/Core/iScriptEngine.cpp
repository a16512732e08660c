// The scripting switch and the caption tables of the script declarations.
#include "base/lib/Core/iScriptEngine.h"

#include <atomic>

namespace zt {

namespace {
// Relaxed access keeps concurrent use free of data races but orders nothing else: a reader seeing
// true can't rely on the switching thread's earlier writes.
std::atomic<bool> gScriptingEnabled{false};
}  // namespace

bool CFxScripting::IsEnabled() { return gScriptingEnabled.load(std::memory_order_relaxed); }
void CFxScripting::SetOn() { gScriptingEnabled.store(true, std::memory_order_relaxed); }
void CFxScripting::Stop() { gScriptingEnabled.store(false, std::memory_order_relaxed); }

const Char* const ZtScriptKindCaptions[ZtScriptKindCount] = {
    u"Knižnica", u"Business objekt", u"Agenda",          u"Číselník",
    u"Importovací manager", u"Aplikačný modul", u"Okno agend"};

const Char* const ZtScriptUsageCaptions[3] = {u"Nepoužívať", u"Ladiť", u"Používať"};

const Char* const ZtScriptUsageCaptionsWithDefault[4] = {u"Rovnaký ako v produkcii", u"Nepoužívať",
                                                         u"Ladiť", u"Používať"};

// Parallel to the captions above, whose extra first entry shifts the rest by one: position 0 has
// code 3, position 2 ("Ladiť") code 1, its index in ZtScriptUsageCaptions.
const Char* const ZtScriptUsageCodesWithDefault[4] = {u"3", u"0", u"1", u"2"};

}  // namespace zt
