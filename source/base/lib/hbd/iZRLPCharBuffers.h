// `ZRLPCharStringBuff`: strings handed to and taken from the host through
// its own buffers of 16-bit characters. The host passes a pointer and a
// capacity; nothing here keeps the pointer after the call.
//
// A buffer that cannot be written (a null pointer with a capacity, or a
// negative capacity) and a buffer too small for the string are refused with
// an exception before anything is written, so the exports' guard turns them
// into the result 0.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZRLTooSmallBuffer, Exception)
RTL_DECLARE_EXCEPTION(EZRLInvalidBuffer, Exception)

inline constexpr char16_t SZRLTooSmallBuffer[] =
    u"Buffer pre zápis reťazca je príliš malý. Veľkosť buffera je %d znakov. Pokus o zápis %d "
    u"znakov";
inline constexpr char16_t SZRLInvalidBuffer[] =
    u"Buffer pre zápis reťazca nie je platný. Veľkosť buffera je %d znakov.";

struct ZRLPCharStringBuff {
  ZRLPCharStringBuff() = delete;

  // A zero-filled buffer for `charSize` characters and a terminating zero
  // (2 x charSize + 2 bytes), freed with FreeBuffer. A negative size raises
  // EZRLInvalidBuffer; no memory raises EOutOfMemory.
  [[nodiscard]] static Char* MakeBuffer(Integer charSize);
  // Frees a buffer of MakeBuffer (null: nothing) and sets `buffer` to null.
  static void FreeBuffer(Char*& buffer);

  // Copies the string's characters, without a terminating zero, into
  // `bufferDest` of `bufferCharSize` characters and returns their count. A
  // string longer than the buffer raises EZRLTooSmallBuffer "Buffer pre
  // zápis reťazca je príliš malý. Veľkosť buffera je %d znakov. Pokus o
  // zápis %d znakov" (capacity, length); a negative capacity, or a null
  // buffer with a capacity above 0, raises EZRLInvalidBuffer. Nothing is
  // written when it raises.
  static Integer CopyStringToBuffer(StringView stringSrc, Char* bufferDest, Integer bufferCharSize);

  // The characters up to the terminating zero; a null pointer gives "".
  static String GetStringFormBuffer(const Char* bufferDest);
};

}  // namespace zt
