// The framework's 8-bit text: the process-wide 8-bit code page and the 8-bit
// string `TZtAnsiString`, which is always code page 1250.
//
// The unit's initialisation sets the platform's default code page for 8-bit
// strings (`DefaultSystemCodePage`) to 1250, whatever the machine uses.
#pragma once

#include "platform/rtl/RtlAnsiString.h"

namespace zt {

inline constexpr Word ZtAnsiStringCodePage = 1250;

// An `AnsiString` pinned to code page 1250: every conversion to and from
// UTF-16 goes through 1250, never through the default code page.
class TZtAnsiString : public AnsiString {
 public:
  TZtAnsiString() : AnsiString(std::string(), ZtAnsiStringCodePage) {}
  // Takes the bytes as 1250 text.
  explicit TZtAnsiString(std::string bytes) : AnsiString(std::move(bytes), ZtAnsiStringCodePage) {}
  explicit TZtAnsiString(const char* bytes) : TZtAnsiString(std::string(bytes ? bytes : "")) {}
  // Text converted to 1250; characters 1250 cannot hold become "?".
  explicit TZtAnsiString(StringView text)
      : AnsiString(AnsiString::FromString(text, ZtAnsiStringCodePage)) {}
  // Any 8-bit string, converted to 1250 when it carries another page.
  explicit TZtAnsiString(const AnsiString& other)
      : AnsiString(other.ConvertTo(ZtAnsiStringCodePage)) {}

  static TZtAnsiString FromBytes(const TBytes& bytes) {
    return TZtAnsiString(std::string(bytes.begin(), bytes.end()));
  }
};

// Unit initialisation: sets `DefaultSystemCodePage` to 1250.
void InitializeAnsiStrings();

}  // namespace zt
