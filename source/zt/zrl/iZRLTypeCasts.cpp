// The string conversions of ZRLTypeCast.
#include "zt/zrl/iZRLTypeCasts.h"

#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinCodePages.h"

namespace zt {

String ZRLTypeCast::AnsiCharToString(char input) {
  return AnsiString(std::string(1, input)).ToString();
}

String ZRLTypeCast::AnsiStringToString(const AnsiString& input) { return input.ToString(); }

String ZRLTypeCast::AnsiStringToString(const TZtAnsiString& input) { return input.ToString(); }

String ZRLTypeCast::PAnsiCharToString(const char* input) {
  return input ? AnsiString(input).ToString() : String();
}

String ZRLTypeCast::ShortStringToString(const ShortString& input) {
  return AnsiString(input.View()).ToString();
}

ShortString ZRLTypeCast::StringToShortString(StringView input) {
  return ShortString(AnsiString::FromString(input.substr(0, ShortString::MaxLength)).View());
}

AnsiString ZRLTypeCast::StringToAnsiString(StringView input) { return AnsiString::FromString(input); }

TZtAnsiString ZRLTypeCast::StringToZtAnsiString(StringView input) { return TZtAnsiString(input); }

AnsiString ZRLTypeCast::PWideCharToAnsiString(const Char* input) {
  return AnsiString::FromString(input ? StringView(input) : StringView());
}

TZtAnsiString ZRLTypeCast::PWideCharToZtAnsiString(const Char* input) {
  return TZtAnsiString(input ? StringView(input) : StringView());
}

AnsiString ZRLTypeCast::WideCharToAnsiString(Char input) {
  return AnsiString::FromString(StringView(&input, 1));
}

TZtAnsiString ZRLTypeCast::WideCharToZtAnsiString(Char input) {
  return TZtAnsiString(StringView(&input, 1));
}

AnsiString ZRLTypeCast::StringToUTF8String(StringView input) {
  return AnsiString(StringToUtf8(input), CP_UTF8);
}

String ZRLTypeCast::UTF8StringToString(const AnsiString& input) { return Utf8ToString(input.View()); }

}  // namespace zt
