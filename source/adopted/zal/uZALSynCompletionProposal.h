// The framework's name of the code editor's completion proposal.
#pragma once

#include "platform/codeedit/CodeEditProposal.h"

namespace zt {

class TZALSynCompletionProposal : public vcl::TSynCompletionProposal {
  VCL_CLASS(TZALSynCompletionProposal, vcl::TSynCompletionProposal)
  explicit TZALSynCompletionProposal(vcl::TComponent* owner = nullptr) : vcl::TSynCompletionProposal(owner) {}
};

// Unit start-up: the class is found by name.
void InitializeZALSynCompletionProposal();

}  // namespace zt
