// Per-thread printers and the print lock.
#include "zt/zrl/uThreadPrinter.h"

#include <memory>
#include <mutex>

#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {
std::recursive_mutex gPrintLock;
thread_local TThreadPrinter* tPrinter = nullptr;

// Frees the calling thread's printer, unless it is the current printer.
void FreeThreadPrinter() {
  if (tPrinter && tPrinter != vcl::Printer()) delete tPrinter;
  tPrinter = nullptr;
}
}  // namespace

void TThreadPrinter::LockPrint(const std::function<void()>& proc) {
  std::lock_guard lk(gPrintLock);
  proc();
}

void TThreadPrinter::SetPrinterIndex(Integer value) {
  LockPrint([&] {
    vcl::TPrinter* previous = vcl::SetPrinter(this);
    try {
      vcl::TPrinter::SetPrinterIndex(value);
    } catch (...) {
      vcl::SetPrinter(previous);
      throw;
    }
    vcl::SetPrinter(previous);
  });
}

TThreadPrinter* ZtThreadPrinter() {
  if (!tPrinter) tPrinter = new TThreadPrinter();
  return tPrinter;
}

void InitializeThreadPrinter() {
  vcl::SetPrinter(ZtThreadPrinter());
  RegisterThreadVarFinalizer(FreeThreadPrinter);
}

void FinalizeThreadPrinter() {
  // The clean-up keeps the current printer; the unit frees it last.
  UnregisterThreadVarFinalizer(FreeThreadPrinter);
  vcl::TPrinter* current = vcl::SetPrinter(nullptr);
  delete dynamic_cast<TThreadPrinter*>(current);
}

}  // namespace zt
