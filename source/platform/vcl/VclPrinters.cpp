// The headless printer object.
#include "platform/vcl/VclPrinters.h"

#include <atomic>
#include <mutex>

namespace vcl {

namespace {
// Keeps a process-wide list of names that each printer object copies when constructed, so later
// changes to the list miss existing objects. The mutex guards that list; the current-printer
// pointer is atomic and needs no lock.
std::mutex gPrintersMutex;
std::vector<String> gInstalled;
std::atomic<TPrinter*> gCurrent{nullptr};
}  // namespace

TPrinter::TPrinter() {
  std::lock_guard lk(gPrintersMutex);
  fPrinters = gInstalled;
}

void TPrinter::SetPrinterIndex(Integer value) {
  // With three names, -1 to 2 pass and 3 raises.
  if (value < -1 || value >= Integer(fPrinters.size()))
    throw EPrinter(String(u"Printer selected is not valid"));
  fPrinterIndex = value;
}

void TPrinter::SetInstalledPrinters(std::vector<String> names) {
  std::lock_guard lk(gPrintersMutex);
  gInstalled = std::move(names);
}

TPrinter* Printer() { return gCurrent.load(); }

TPrinter* SetPrinter(TPrinter* printer) { return gCurrent.exchange(printer); }

}  // namespace vcl
