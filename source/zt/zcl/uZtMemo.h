// The product memo placed on forms: the framework memo that can paste a
// text over its selection.
#pragma once

#include "zt/zcl/uZCLMemo.h"

namespace zt {

class TZtMemo : public TZCLMemo {
  VCL_CLASS(TZtMemo, TZCLMemo)
  explicit TZtMemo(vcl::TComponent* owner = nullptr) : TZCLMemo(owner) {}

  // Replaces the selection by `text` (a bound memo's link goes into edit
  // mode first); the caret ends after it with nothing selected.
  void PasteText(StringView text);
};

// Unit start-up: the framework memo's style hook for TZtMemo.
void InitializeZtMemo();
void FinalizeZtMemo();

}  // namespace zt
