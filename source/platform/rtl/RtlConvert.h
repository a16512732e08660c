// The platform's integer text conversions.
//
// Text to integer: leading blanks and a sign are allowed, trailing characters
// are not; "$", "0x" or "x" prefixes mean hexadecimal; failures raise
// EConvertError "'%s' is not a valid integer value" (the Try* forms return
// false instead). Only spaces count as leading blanks. A decimal text must
// fit the target type; a hexadecimal one may use every bit of it, so
// StrToInt("$FFFFFFFF") is -1.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

String IntToStr(Int64 value);
String UIntToStr(UInt64 value);
// Upper-case hexadecimal, zero-padded to at least `digits`. A negative value
// is written as the two's complement of its own width: an `Integer` -1 is
// "FFFFFFFF", an `Int64` -1 "FFFFFFFFFFFFFFFF".
String IntToHex(Integer value, int digits);
String IntToHex(Cardinal value, int digits);
String IntToHex(Int64 value, int digits);
String IntToHex(UInt64 value, int digits);

Integer StrToInt(StringView text);
Int64 StrToInt64(StringView text);
Integer StrToIntDef(StringView text, Integer def);
Int64 StrToInt64Def(StringView text, Int64 def);
bool TryStrToInt(StringView text, Integer& value);
bool TryStrToInt64(StringView text, Int64& value);
bool TryStrToUInt64(StringView text, UInt64& value);

// "True"/"False" texts of the platform (BoolToStr with UseBoolStrs), and the
// reverse, which also accepts numbers (0 is False).
String BoolToStr(bool value, bool useBoolStrs = false);
bool StrToBool(StringView text);
bool TryStrToBool(StringView text, bool& value);

}  // namespace rtl
