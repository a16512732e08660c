// The platform's printf-like `Format`.
//
// Format specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, with
// type one of d u e f g n m p s x (either case); index, width and precision
// may be "*" (taken from the argument list); "%%" is a percent sign.
// Arguments are `TVarRec`s, built implicitly from integers, floats,
// `Currency`, strings, characters, Booleans, pointers and variants. A
// specifier that does not fit its argument raises EConvertError
// "Format '%s' invalid or incompatible with argument"; a missing argument
// "No argument for format '%s'" (both filled with the whole format string).
//
// Conversions: d (Integer, Int64), u (unsigned view of the same), x (upper-
// case hexadecimal of the value's own width), e f g n m (double, Currency),
// p (pointer, 16 hexadecimal digits), s (string, character). For d u x the
// precision is the least number of digits; for s the most characters. An
// index "%1:s" (zero-based) moves the argument position; later specifiers
// go on from there. Variant arguments are not converted yet (invalid).
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

class Variant;

// One argument of a format call. It refers to strings and variants without
// copying them: build argument lists for a call, do not keep them.
class TVarRec {
 public:
  enum class Kind : Byte { Integer, Int64, UInt64, Extended, Currency, String, Char, Boolean, Pointer, Variant };

  TVarRec(int v) : fKind(Kind::Integer) { fInt64 = v; }
  TVarRec(long v) : fKind(Kind::Int64) { fInt64 = v; }
  TVarRec(long long v) : fKind(Kind::Int64) { fInt64 = v; }
  TVarRec(unsigned v) : fKind(Kind::Int64) { fInt64 = v; }
  TVarRec(unsigned long v) : fKind(Kind::UInt64) { fInt64 = Int64(v); }
  TVarRec(unsigned long long v) : fKind(Kind::UInt64) { fInt64 = Int64(v); }
  TVarRec(short v) : fKind(Kind::Integer) { fInt64 = v; }
  TVarRec(unsigned short v) : fKind(Kind::Integer) { fInt64 = v; }
  TVarRec(signed char v) : fKind(Kind::Integer) { fInt64 = v; }
  TVarRec(unsigned char v) : fKind(Kind::Integer) { fInt64 = v; }
  TVarRec(double v) : fKind(Kind::Extended) { fDouble = v; }
  TVarRec(float v) : fKind(Kind::Extended) { fDouble = v; }
  TVarRec(long double v) : fKind(Kind::Extended) { fDouble = double(v); }
  TVarRec(rtl::Currency v) : fKind(Kind::Currency) { fInt64 = v.Value; }
  TVarRec(const String& v) : fKind(Kind::String), fString(v) {}
  TVarRec(StringView v) : fKind(Kind::String), fString(v) {}
  TVarRec(const Char* v) : fKind(Kind::String), fString(v ? StringView(v) : StringView()) {}
  TVarRec(Char v) : fKind(Kind::Char) { fInt64 = v; }
  TVarRec(bool v) : fKind(Kind::Boolean) { fInt64 = v; }
  TVarRec(const void* v) : fKind(Kind::Pointer) { fPointer = v; }
  TVarRec(std::nullptr_t) : fKind(Kind::Pointer) { fPointer = nullptr; }
  TVarRec(const rtl::Variant& v) : fKind(Kind::Variant) { fPointer = &v; }

  Kind GetKind() const { return fKind; }
  Int64 AsInt64() const { return fInt64; }
  double AsDouble() const { return fDouble; }
  StringView AsString() const { return fString; }
  const void* AsPointer() const { return fPointer; }
  const rtl::Variant& AsVariant() const { return *static_cast<const rtl::Variant*>(fPointer); }

 private:
  Kind fKind;
  union {
    Int64 fInt64;
    double fDouble;
    const void* fPointer;
  };
  StringView fString;
};

using TVarRecs = std::vector<TVarRec>;

String Format(StringView format, std::initializer_list<TVarRec> args);
String Format(StringView format, std::initializer_list<TVarRec> args, const TFormatSettings& fs);
String Format(StringView format, const TVarRecs& args);
String Format(StringView format, const TVarRecs& args, const TFormatSettings& fs);

}  // namespace rtl
