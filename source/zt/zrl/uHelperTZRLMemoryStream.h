// Loading text into a framework memory stream as UTF-16LE (the script parser
// loads unit sources with it).
//
// `TZRLMemoryStreamHelper` works on a stream it does not own; make one where
// needed: TZRLMemoryStreamHelper(stream).LoadFromFileAsUnicode(name, enc).
// The bytes are converted as they stand: a byte-order mark in the source is
// converted like any other character (a UTF-8 mark EF BB BF becomes FF FE)
// and none is added. Conversion never fails on the data (see
// iZRLEncodings.h).
#pragma once

#include "platform/rtl/RtlEncoding.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace zt {

class TZRLMemoryStreamHelper {
 public:
  explicit TZRLMemoryStreamHelper(TZRLMemoryStream& stream) : fStream(stream) {}
  TZRLMemoryStreamHelper(const TZRLMemoryStreamHelper&) = delete;
  TZRLMemoryStreamHelper& operator=(const TZRLMemoryStreamHelper&) = delete;

  // Reads everything from AStream's position to its end, converts it from
  // ASourceEncoding to UTF-16LE and writes it into this stream at its
  // position. A null stream or encoding is an assertion failure; the
  // streams' read and write errors pass on.
  void LoadFromStreamAsUnicode(TStream* AStream, const TEncoding* ASourceEncoding);
  // Opens the file for reading (other writers denied) and loads it as
  // above; the file is closed also on failure. A file that cannot be opened
  // raises EFOpenError and leaves the stream as it was.
  void LoadFromFileAsUnicode(StringView AFileName, const TEncoding* AEncoding);

 private:
  TZRLMemoryStream& fStream;
};

}  // namespace zt
