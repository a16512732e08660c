/*
 * Enters the completion proposal's class in the framework's registry of classes.
 */
#include "base/lib/paspar/uZtSynCompletionProposal.h"

namespace zt {

void InitializeZtSynCompletionProposal() { vcl::RegisterClasses({TZtSynCompletionProposal::StaticClass()}); }

}  // namespace zt
