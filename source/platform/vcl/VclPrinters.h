// The platform's printer object, headless: a list of printer names (empty
// unless set), the selected index, and the one process-wide current printer
// that `SetPrinter` swaps.
#pragma once

#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlObject.h"

namespace vcl {

using rtl::Exception;
using rtl::Integer;
using rtl::String;

class TPrinter : public rtl::TObject {
 public:
  // -1 selects the default printer (index 0 when there is one).
  virtual Integer GetPrinterIndex() const { return fPrinterIndex; }
  // An index outside the list raises EPrinter "Printer selected is not valid".
  virtual void SetPrinterIndex(Integer value);
  const std::vector<String>& Printers() const { return fPrinters; }

  // The printers the machine offers (process-wide; empty on a headless host).
  static void SetInstalledPrinters(std::vector<String> names);

 protected:
  TPrinter();

 private:
  std::vector<String> fPrinters;
  Integer fPrinterIndex = -1;
};

RTL_DECLARE_EXCEPTION(EPrinter, Exception)

// The current printer; SetPrinter makes `printer` current and returns the
// previous one (nullptr before any was set).
TPrinter* Printer();
TPrinter* SetPrinter(TPrinter* printer);

}  // namespace vcl
