// `TZtCustomDataDecoder`, the base of the profiler's data decoders: one
// regular expression, made on the first `Decode` (when the subclass sets its
// pattern in `InitRegEx`) and compiled on the first match. `Group` reads a
// capture group of the last successful match; a group that did not take
// part reads as empty.
//
// A decoder keeps its last match: it is used by one owner on one thread.
#pragma once

#include <memory>

#include "base/lib/profilerw/iProfilerDataDecoder.h"
#include "zt/zrl/uRegex.h"

namespace zt {

class TZtCustomDataDecoder : public TInterfacedObject, public virtual IZtProfilerDataDecoder {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerDataDecoder)
  TZtCustomDataDecoder();
  ~TZtCustomDataDecoder() override;

  // Matches the pattern anywhere in `aText`. A text the engine gives up on
  // (past its match limit) decodes as none: the areas show it as recorded
  // rather than the engine's error.
  bool Decode(StringView aText) override;

 protected:
  // Sets the pattern (and options) of a new expression; nothing here.
  virtual void InitRegEx(TZtRegEx& /*aRegEx*/) {}
  TZtRegEx& GetRegExObject();
  String Group(Integer aIndex);

 private:
  std::unique_ptr<TZtRegEx> fRegex;
};

// `aText` as a decimal 32-bit integer; -1 when it is none (too large
// included).
Integer ZtDecoderCode(StringView aText);

// The last "?" of `aText` that is followed by O or C and a decimal digit:
// the name before it, the kind letter, all the digits that follow and the
// rest, as [offset, length] pairs; false when there is none. Found by one
// pass from the end, so that a text of any size costs its length (as
// "(?s)(.*)\?(O|C)(\d+)(.*)$" matches, without going back one character
// at a time from the end to the frame).
bool ZtFindActionFrame(StringView aText, size_t aParts[4][2]);

}  // namespace zt
