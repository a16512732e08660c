// `TZtFileStream`: a stream over an operating-system file handle that it
// opens (or creates) by name and closes when freed. A failure to create or
// open the file raises the platform's file-creation error "Cannot create
// file "%s". %s" or file-open error "Cannot open file "%s". %s", filled
// with the fully expanded file name and the system's text for the error;
// no stream object remains then.
//
// Names may use "\" as the path delimiter. The sharing flags of the mode
// are accepted and ignored (POSIX has no mandatory sharing). One thread at
// a time.
#pragma once

#include "platform/rtl/RtlClasses.h"

namespace zt {

class TZtFileStream : public THandleStream {
 public:
  // As the next with rights 0.
  TZtFileStream(StringView fileName, Word mode);
  // fmCreate (exactly 0xFF00) creates or truncates the file with `rights`
  // (permission bits; 0 = 0666 less the umask); other modes open an
  // existing file for reading, writing or both (fmOpenRead, fmOpenWrite,
  // fmOpenReadWrite).
  TZtFileStream(StringView fileName, Word mode, Cardinal rights);
  // Closes the handle when it is valid.
  ~TZtFileStream() override;
};

}  // namespace zt
