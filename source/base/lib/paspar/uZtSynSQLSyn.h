// The framework's name of the code editor's SQL highlighter.
#pragma once

#include "adopted/zal/uZALSynSQLSyn.h"

namespace zt {

class TZtSynSQLSyn : public TZALSynSQLSyn {
  VCL_CLASS(TZtSynSQLSyn, TZALSynSQLSyn)
  explicit TZtSynSQLSyn(vcl::TComponent* owner = nullptr) : TZALSynSQLSyn(owner) {}
};

// Unit start-up: the class is found by name.
void InitializeZtSynSQLSyn();

}  // namespace zt
