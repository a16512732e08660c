// One printer object per thread. Changing a printer's index goes through the
// platform's one global current printer, so it happens under a class-wide
// print lock.
#pragma once

#include <functional>

#include "platform/vcl/VclPrinters.h"

namespace zt {

class TThreadPrinter : public vcl::TPrinter {
 public:
  TThreadPrinter() = default;
  // Runs `proc` while holding the print lock (released also when it raises).
  static void LockPrint(const std::function<void()>& proc);
  // Inside the print lock: makes this printer current, sets the index, and
  // makes the previous printer current again (also when setting raises).
  void SetPrinterIndex(Integer value) override;
};

// The calling thread's printer, created on its first call in that thread.
TThreadPrinter* ZtThreadPrinter();

void InitializeThreadPrinter();
void FinalizeThreadPrinter();

}  // namespace zt
