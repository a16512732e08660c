// The end of the process-wide application context at the module's detach.
#pragma once

namespace zt {

// Frees the hook libraries, then disposes the top application context when
// it exists. The global reference stays; the application-context unit's
// finalisation clears it later.
void ZtDisposeTopContext();

}  // namespace zt
