/*
 * Registers the completion proposal's class once at start-up, for lookup by name.
 */
#include "adopted/zal/uZALSynCompletionProposal.h"

namespace zt {

void InitializeZALSynCompletionProposal() { vcl::RegisterClasses({TZALSynCompletionProposal::StaticClass()}); }

}  // namespace zt
