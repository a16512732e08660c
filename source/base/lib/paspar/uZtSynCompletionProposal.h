// The framework's name of the code editor's completion proposal.
#pragma once

#include "adopted/zal/uZALSynCompletionProposal.h"

namespace zt {

class TZtSynCompletionProposal : public TZALSynCompletionProposal {
  VCL_CLASS(TZtSynCompletionProposal, TZALSynCompletionProposal)
  explicit TZtSynCompletionProposal(vcl::TComponent* owner = nullptr) : TZALSynCompletionProposal(owner) {}
};

// Unit start-up: the class is found by name.
void InitializeZtSynCompletionProposal();

}  // namespace zt
