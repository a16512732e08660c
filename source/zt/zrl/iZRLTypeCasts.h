// Named conversions that the framework uses instead of raw casts: between the
// string types, and bit-for-bit views between objects, pointers and native
// integers (an object slot of a string list holding a number, for example).
//
// String conversions never fail: a character the target code page cannot
// hold becomes "?", malformed UTF-8 becomes U+FFFD. The "default 8-bit code
// page" is the process one (DefaultSystemCodePage, 1250). The bit casts check
// nothing.
//
// Not here: the bit copy of a variant into its raw record (this system's
// Variant is a C++ class with no raw record form; copying its bits without
// reference handling would corrupt it), and the window-message views, which
// have no message records to view on this platform.
#pragma once

#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlShortString.h"
#include "zt/zrl/iAnsiStrings.h"

namespace zt {

struct ZRLTypeCast {
  ZRLTypeCast() = delete;

  // --- Strings ------------------------------------------------------------
  // One byte of the default 8-bit code page.
  static String AnsiCharToString(char input);
  // By the code page the 8-bit string carries.
  static String AnsiStringToString(const AnsiString& input);
  static String AnsiStringToString(const TZtAnsiString& input);
  // Zero-terminated text of the default 8-bit code page; null gives "".
  static String PAnsiCharToString(const char* input);
  static String ShortStringToString(const ShortString& input);
  // In the default 8-bit code page, cut to 255 characters.
  static ShortString StringToShortString(StringView input);
  static AnsiString StringToAnsiString(StringView input);
  static TZtAnsiString StringToZtAnsiString(StringView input);
  // Zero-terminated UTF-16 text; null gives the empty string.
  static AnsiString PWideCharToAnsiString(const Char* input);
  static TZtAnsiString PWideCharToZtAnsiString(const Char* input);
  static AnsiString WideCharToAnsiString(Char input);
  static TZtAnsiString WideCharToZtAnsiString(Char input);
  // An 8-bit string tagged with code page 65001.
  static AnsiString StringToUTF8String(StringView input);
  // The bytes read as UTF-8, whatever code page the string is tagged with.
  static String UTF8StringToString(const AnsiString& input);

  // --- Bit casts ------------------------------------------------------------
  static TObject* NativeIntToTObject(NativeInt input) { return reinterpret_cast<TObject*>(input); }
  static NativeInt TObjectToNativeInt(const TObject* input) {
    return reinterpret_cast<NativeInt>(input);
  }
  static TObject* PointerToTObject(void* input) { return static_cast<TObject*>(input); }
  static void* TObjectToPointer(TObject* input) { return input; }
  static TObject* PWideCharToTObject(const Char* input) {
    return reinterpret_cast<TObject*>(const_cast<Char*>(input));
  }
  static Char* TObjectToPWideChar(TObject* input) { return reinterpret_cast<Char*>(input); }
  // x in the low 16 bits, y in the high 16 bits.
  static Integer SmallPointToInteger(TSmallPoint input) {
    return Integer(Cardinal(Word(input.x)) | (Cardinal(Word(input.y)) << 16));
  }
};

}  // namespace zt
