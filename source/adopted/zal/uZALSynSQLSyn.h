// The framework's name of the code editor's SQL highlighter.
#pragma once

#include "platform/codeedit/CodeEditHighlighter.h"

namespace zt {

class TZALSynSQLSyn : public vcl::TSynSQLSyn {
  VCL_CLASS(TZALSynSQLSyn, vcl::TSynSQLSyn)
  explicit TZALSynSQLSyn(vcl::TComponent* owner = nullptr) : vcl::TSynSQLSyn(owner) {}
};

// Unit start-up: the class is found by name.
void InitializeZALSynSQLSyn();

}  // namespace zt
