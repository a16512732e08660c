// The framework's display settings that its grids follow: the row-size
// mode (0 the normal heights, 1 the smaller ones) and whether grids draw
// vertical lines. The module never changes them, so they read 0 and false;
// a program (or a test) that wants the other look sets them before it
// makes its grids.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct TZCLGridDisplayOptions {
  rtl::Byte GridRowSize = 0;
  bool VerticalGridLines = false;
};

// The process's settings (GUI thread).
inline TZCLGridDisplayOptions& ZCLGridDisplayOptions() {
  static TZCLGridDisplayOptions options;
  return options;
}

inline rtl::Byte GridRowSizeOption() { return ZCLGridDisplayOptions().GridRowSize; }
inline bool VerticalGridLinesOption() { return ZCLGridDisplayOptions().VerticalGridLines; }

}  // namespace zt
