// Length-prefixed texts on any stream (the profiler's files use them):
//   wide text:  signed 32-bit count N of UTF-16 code units, then 2 x N bytes
//               of UTF-16LE (nothing more when N is 0);
//   UTF-8 text: signed 32-bit byte length L, then L bytes of UTF-8 (nothing
//               more when L is 0); no terminator, no byte-order mark.
// Numbers are little-endian.
//
// `TStreamHelper` works on a stream it does not own; make one where needed:
//   TStreamHelper(stream).PutWideText(u"abc");
// Reading a record cut short raises EReadError "Stream read error"; the
// stream's write errors pass on. A record longer than what the stream holds
// after it (where the stream tells its size and position: files, memory)
// is refused so before anything is read; a device has size 0, so a length
// read from one is always refused, however much it would deliver. Reading
// never reserves more memory than the stream has delivered so far,
// whatever length a record claims.
#pragma once

#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlClasses.h"

namespace zt {

class TStreamHelper {
 public:
  explicit TStreamHelper(TStream& stream) : fStream(stream) {}
  TStreamHelper(const TStreamHelper&) = delete;
  TStreamHelper& operator=(const TStreamHelper&) = delete;

  // Writes the wide-text record. A text of more than 2147483647 code units
  // cannot be recorded: EWriteError, nothing written.
  void PutWideText(StringView text);
  // Reads a wide-text record; a count of 0 or less gives the empty text and
  // reads nothing more.
  String GetWideText();

  // Writes the UTF-8 record of `text`: text tagged with code page 65001 as
  // its bytes stand, text of another code page converted to UTF-8 first.
  void PutRawUTF8Text(const RawByteString& text);
  // The text as UTF-8, through PutRawUTF8Text.
  void PutUTF8Text(StringView text);
  // Reads a UTF-8 record into 8-bit text tagged with code page 65001; a
  // length of 0 or less gives the empty text and reads nothing more.
  RawByteString GetRawUTF8Text();
  // GetRawUTF8Text decoded to UTF-16 (ill-formed bytes become U+FFFD).
  String GetUTF8Text();

 private:
  TStream& fStream;
};

}  // namespace zt
