// The platform's Variant: storage, copies, conversions, comparison and the
// custom variant type registry.
#include "platform/rtl/RtlVariant.h"

#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

// Immutable shared contents: a variant never changes them in place, so
// sharing them between copies is invisible.
struct Variant::StringBox {
  // Starts at 1 for the variant that makes the box. CopyFrom adds one per copy, Clear takes one
  // off, and the release that finds 1 deletes the box.
  std::atomic<Integer> Refs{1};
  const String Value;
  explicit StringBox(String value) : Value(std::move(value)) {}
};

struct Variant::BytesBox {
  std::atomic<Integer> Refs{1};
  const TBytes Value;
  explicit BytesBox(TBytes value) : Value(std::move(value)) {}
};

// Shared elements of an array of variants; changed in place only while one
// variant holds the box (see VarArrayPut).
struct Variant::ArrayBox {
  // Counted like the other boxes, but a count of 1 is also what allows a write in place: OwnArray
  // copies the elements first when it finds another holder.
  std::atomic<Integer> Refs{1};
  // Index of Items[0]. With LowBound 5 and three items the valid indices are 5 to 7.
  Integer LowBound = 0;
  std::vector<Variant> Items;
  ArrayBox(std::vector<Variant> items, Integer lowBound)
      : LowBound(lowBound), Items(std::move(items)) {}
};

namespace {

// Whole type codes of the two array kinds that own a box. Copy, release and comparison test for
// these exact values, not for the varArray bit alone.
constexpr Word kByteArray = varArray | varByte;
constexpr Word kVariantArray = varArray | varVariant;

// ---------------------------------------------------------------- registry

std::array<std::atomic<TCustomVariantType*>, size_t(CMaxUserType) + 1> gCustomTypes{};
// Held while a type registers or leaves, so that finding a free code and filling its slot is one
// step. Lookups go without it and rely on the atomic slots.
std::mutex gCustomTypesLock;

// The range test must come before the table access, since the code is used directly as an index.
// The acquire load pairs with the release store of the registration, so whoever sees the pointer
// also sees the code stored in the type before it. Null means no such type is registered.
TCustomVariantType* LookupCustom(Word varType) {
  if (varType < CFirstUserType || varType > CMaxUserType) return nullptr;
  return gCustomTypes[varType].load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- messages

// Fills the "%s" places of a platform message in order.
String FillMessage(StringView pattern, std::initializer_list<StringView> args) {
  String out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "%s" with no argument left is copied as it stands, and an inserted argument is not
    // searched for places of its own.
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' &&
        arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

String HexCode(Word code) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  String s = u"$";
  // Four digits, highest first, leading zeros kept: 0x010F becomes "$010F".
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(code >> shift) & 0xF];
  return s;
}

[[noreturn]] void CastError(Word from, Word to) {
  throw EVariantTypeCastError(
      FillMessage(SVarTypeCouldNotConvert, {VarTypeAsText(from), VarTypeAsText(to)}));
}

// For values whose kind converts but whose size does not fit the target; CastError is for a kind
// or text that cannot be converted at all.
[[noreturn]] void OverflowError(Word from, Word to) {
  throw EVariantOverflowError(
      FillMessage(SVarTypeRangeCheck2, {VarTypeAsText(from), VarTypeAsText(to)}));
}

[[noreturn]] void BadTypeError() { throw EVariantError(SVarBadType); }

// ---------------------------------------------------------------- numbers

bool IsSignedCode(Word t) {
  // These codes keep their value in fInt, widened with its sign to 64 bits by the constructors, so
  // one read of fInt serves them all. Currency sits in fInt as well but is scaled, so it must not
  // be listed here.
  return t == varSmallint || t == varInteger || t == varShortInt || t == varInt64;
}
bool IsUnsignedCode(Word t) {
  // The same for fUInt, widened with zeros.
  return t == varByte || t == varWord || t == varLongWord || t == varUInt64;
}

// A number on its way between two variant types.
struct Num {
  // Tells which field below holds the value. Signed and unsigned are kept apart so that the full
  // ranges of both Int64 and UInt64 pass through without loss.
  enum Kind { Int, UInt, Dbl, Curr } kind = Int;
  Int64 i = 0;    // Int; Curr: the raw ten-thousandths
  UInt64 u = 0;   // UInt
  double d = 0;   // Dbl

  static Num OfInt(Int64 v) { Num n; n.kind = Int; n.i = v; return n; }
  static Num OfUInt(UInt64 v) { Num n; n.kind = UInt; n.u = v; return n; }
  static Num OfDouble(double v) { Num n; n.kind = Dbl; n.d = v; return n; }
  static Num OfCurr(Currency v) { Num n; n.kind = Curr; n.i = v.Value; return n; }

  // Integers beyond 2^53 are rounded to the nearest double here, which is why CompareNums calls
  // this only when one side is a double already.
  double AsDouble() const {
    switch (kind) {
      case Int: return double(i);
      case UInt: return double(u);
      case Dbl: return d;
      case Curr: return Currency::FromRaw(i).ToDouble();
    }
    return 0;
  }
  bool IsZero() const {
    switch (kind) {
      case Int: case Curr: return i == 0;
      case UInt: return u == 0;
      case Dbl: return d == 0;
    }
    return true;
  }
};

// Works from the floor, so negatives need no case of their own: 2.5 has the even floor 2 and stays
// 2, 3.5 has the odd floor 3 and becomes 4, -2.5 has the odd floor -3 and becomes -2. NaN and the
// infinities come back as they are, for the caller's range test to refuse.
double RoundHalfEven(double x) {
  double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return f;
}

// Currency ten-thousandths to whole units, half to even.
Int64 RoundCurrency(Int64 raw) {
  // Division cuts toward zero and the remainder takes the sign of `raw`, hence one test for each
  // sign. 25000 gives 2 remainder 5000 and stays 2; 35000 gives 3 and goes to 4; -15000 gives -1
  // remainder -5000 and goes to -2.
  Int64 q = raw / 10000;
  const Int64 r = raw % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

// Integer text (with hexadecimal prefixes), then floating text in the
// process settings.
bool TextToNum(StringView text, Num& out, bool currencyFirst) {
  // The order keeps digits exact: integer text goes to Int64, or to UInt64 when it is too large
  // for that, before a double could round it. 9223372036854775808 is one above Int64 and is taken
  // as UInt. `out` is left alone when nothing matches.
  Int64 i;
  if (TryStrToInt64(text, i)) {
    out = Num::OfInt(i);
    return true;
  }
  UInt64 u;
  if (TryStrToUInt64(text, u)) {
    out = Num::OfUInt(u);
    return true;
  }
  Currency c;
  // Asked for by AsCurrency, so that decimal text such as 0.1 becomes exact ten-thousandths
  // without passing through a binary double.
  if (currencyFirst && TryStrToCurr(text, c, FormatSettings)) {
    out = Num::OfCurr(c);
    return true;
  }
  double d;
  if (TryStrToFloat(text, d, FormatSettings)) {
    out = Num::OfDouble(d);
    return true;
  }
  return false;
}

Int64 NumToSigned(const Num& n, Int64 lo, Int64 hi, Word from, Word to) {
  switch (n.kind) {
    case Num::Int:
      if (n.i < lo || n.i > hi) OverflowError(from, to);
      return n.i;
    case Num::UInt:
      // `hi` is positive for every target that calls this, so the cast keeps its value; an
      // unsigned number cannot lie below `lo`, which is negative.
      if (n.u > UInt64(hi)) OverflowError(from, to);
      return Int64(n.u);
    case Num::Dbl: {
      // Rounding comes before the range test because it can carry a value over the edge. For
      // ShortInt, 127.4 becomes 127 and fits, while 127.5 becomes 128 and raises.
      const double r = RoundHalfEven(n.d);
      // hi + 1 is a power of two, exact in a double (NaN fails both tests).
      if (!(r >= double(lo) && r < double(hi) + 1.0)) OverflowError(from, to);
      return Int64(r);
    }
    case Num::Curr: {
      const Int64 q = RoundCurrency(n.i);
      if (q < lo || q > hi) OverflowError(from, to);
      return q;
    }
  }
  return 0;
}

UInt64 NumToUnsigned(const Num& n, UInt64 hi, Word from, Word to) {
  switch (n.kind) {
    case Num::Int:
      // The sign has to be tested before the cast: -1 cast to UInt64 is the largest UInt64 and
      // would pass as a valid value when that is `hi`.
      if (n.i < 0 || UInt64(n.i) > hi) OverflowError(from, to);
      return UInt64(n.i);
    case Num::UInt:
      if (n.u > hi) OverflowError(from, to);
      return n.u;
    case Num::Dbl: {
      const double r = RoundHalfEven(n.d);
      // The test sees the rounded value, so -0.5 becomes 0 and is accepted, while -0.6 becomes -1
      // and raises. NaN fails the comparison and raises too.
      if (!(r >= 0 && r < double(hi) + 1.0)) OverflowError(from, to);
      return UInt64(r);
    }
    case Num::Curr: {
      const Int64 q = RoundCurrency(n.i);
      if (q < 0 || UInt64(q) > hi) OverflowError(from, to);
      return UInt64(q);
    }
  }
  return 0;
}

constexpr Int64 kMaxCurrencyUnits = 922337203685477;  // whole units of Int64 / 10000

Currency NumToCurrency(const Num& n, Word from, Word to) {
  switch (n.kind) {
    case Num::Int:
      // The bound is in whole units, so that scaling by 10000 stays within Int64: 922337203685477
      // gives 9223372036854770000, which fits, and one unit more would not.
      if (n.i > kMaxCurrencyUnits || n.i < -kMaxCurrencyUnits) OverflowError(from, to);
      return Currency::FromInt(n.i);
    case Num::UInt:
      if (n.u > UInt64(kMaxCurrencyUnits)) OverflowError(from, to);
      return Currency::FromInt(Int64(n.u));
    case Num::Dbl:
      // Written as a negated "inside the range" so that NaN, which fails every comparison, raises
      // as well.
      if (!(n.d > -922337203685477.5807 && n.d < 922337203685477.5807)) OverflowError(from, to);
      return Currency::FromDouble(n.d);
    case Num::Curr:
      return Currency::FromRaw(n.i);
  }
  return {};
}

float NumToSingle(const Num& n, Word from, Word to) {
  const double d = n.AsDouble();
  // A finite double too large for a float raises instead of turning into infinity. Infinities and
  // NaN pass through, and digits beyond a float's precision are rounded off silently.
  if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) OverflowError(from, to);
  return float(d);
}

}  // namespace

// ---------------------------------------------------------------- access

// The conversion code reaches the variant's storage through this class.
class VariantAccess {
 public:
  // None of these readers checks the type. The payload fields share one storage, so the caller
  // must have tested the type code first; otherwise it reads another type's bits.
  static const String& Str(const Variant& v) { return v.fStr->Value; }
  static const TBytes& Bytes(const Variant& v) { return v.fBytes->Value; }
  static const Variant::ArrayBox& Array(const Variant& v) { return *v.fArray; }
  // The box of `v`, its own (unshared) from now on.
  static Variant::ArrayBox& OwnArray(Variant& v) {
    // A count of 1 means `v` is the sole holder and may be written in place. Otherwise `v` gets a
    // box with copies of the elements, and the other holders keep the old one unchanged.
    if (v.fArray->Refs.load(std::memory_order_acquire) != 1) {
      auto* own = new Variant::ArrayBox(v.fArray->Items, v.fArray->LowBound);
      // The reference is dropped only after the copy exists, so a copy that raises leaves `v` as
      // it was. The other holder may have let go since the load above; this drop is then the last
      // one and has to delete the box.
      if (v.fArray->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete v.fArray;
      v.fArray = own;
    }
    return *v.fArray;
  }
  // A borrowed pointer: no reference is added for the caller.
  static IInterface* Intf(const Variant& v) { return v.fIntf; }
  static Int64 Int(const Variant& v) { return v.fInt; }
  static UInt64 UInt(const Variant& v) { return v.fUInt; }
  static double Dbl(const Variant& v) { return v.fDouble; }
  static float Sgl(const Variant& v) { return v.fSingle; }
  static bool Bool(const Variant& v) { return v.fBool; }
  static bool IsString(const Variant& v) { return v.HoldsString(); }
  static bool IsCustom(const Variant& v) { return v.HoldsCustom(); }
};

namespace {

using VA = VariantAccess;

// A custom value converted to a basic type by its own type; a result of a
// custom type again cannot be read.
Variant CustomCast(const Variant& v, Word to) {
  // Null when the type was unregistered after the value was made; the payload then cannot be
  // interpreted.
  const TCustomVariantType* type = LookupCustom(v.VarType());
  if (!type) BadTypeError();
  Variant r = type->CastTo(v, to);
  // ToNum, ToBool, ToDate and ToText call themselves on the result, so letting a custom result
  // through could make them recurse without end.
  if (VA::IsCustom(r)) CastError(v.VarType(), to);
  return r;
}

// The variant as a number for target `to`.
Num ToNum(const Variant& v, Word to, bool currencyFirst = false) {
  // Null, byte arrays, arrays of variants and interfaces match none of the tests and end in the
  // cast error. `to` serves as the target of a custom type's cast and in the error text; the range
  // check is left to the caller.
  const Word t = v.VarType();
  if (t == varEmpty) return Num::OfInt(0);
  // True counts as -1, all bits set. It therefore converts to Integer as -1, but to an unsigned
  // type such as Byte it raises an overflow.
  if (t == varBoolean) return Num::OfInt(VA::Bool(v) ? -1 : 0);
  if (IsSignedCode(t)) return Num::OfInt(VA::Int(v));
  if (t == varCurrency) return Num::OfCurr(Currency::FromRaw(VA::Int(v)));
  if (IsUnsignedCode(t)) return Num::OfUInt(VA::UInt(v));
  if (t == varSingle) return Num::OfDouble(VA::Sgl(v));
  if (t == varDouble || t == varDate) return Num::OfDouble(VA::Dbl(v));
  if (VA::IsString(v)) {
    Num n;
    if (!TextToNum(VA::Str(v), n, currencyFirst)) CastError(t, to);
    return n;
  }
  if (VA::IsCustom(v)) return ToNum(CustomCast(v, to), to, currencyFirst);
  CastError(t, to);
}

bool ToBool(const Variant& v) {
  if (VA::IsString(v)) {
    const String& s = VA::Str(v);
    // The two words are tried first, in any ASCII case. Other text must be a number, of which zero
    // is False and the rest True; text that is neither raises a cast error.
    if (SameText(s, u"True")) return true;
    if (SameText(s, u"False")) return false;
    Num n;
    if (!TextToNum(s, n, false)) CastError(v.VarType(), varBoolean);
    return !n.IsZero();
  }
  if (VA::IsCustom(v)) return ToBool(CustomCast(v, varBoolean));
  return !ToNum(v, varBoolean).IsZero();
}

TDateTime ToDate(const Variant& v) {
  if (VA::IsString(v)) {
    TDateTime d;
    // Text is read as a date in the process settings or not at all; there is no second try as a
    // plain number of days.
    if (!TryStrToDateTime(VA::Str(v), d, FormatSettings)) CastError(v.VarType(), varDate);
    return d;
  }
  if (VA::IsCustom(v)) return ToDate(CustomCast(v, varDate));
  // Other values count as days from 30 December 1899, so Integer 2 becomes 1 January 1900.
  return ToNum(v, varDate).AsDouble();
}

String ToText(const Variant& v) {
  // Null has no case and ends in the cast error. VarToStr and VarToStrDef test for it beforehand.
  const Word t = v.VarType();
  switch (t) {
    case varEmpty: return String();
    case varSmallint: case varInteger: case varShortInt: case varInt64:
      return IntToStr(VA::Int(v));
    case varByte: case varWord: case varLongWord: case varUInt64:
      return UIntToStr(VA::UInt(v));
    // Limited to 7 significant digits, about what a float holds. Without the limit, widening to
    // double would show digits that are only rounding noise.
    case varSingle: return FloatToStrF(VA::Sgl(v), TFloatFormat::ffGeneral, 7, 0);
    case varDouble: return FloatToStr(VA::Dbl(v));
    case varCurrency: return CurrToStr(Currency::FromRaw(VA::Int(v)));
    case varDate: return DateTimeToStr(VA::Dbl(v));
    case varBoolean: return VA::Bool(v) ? u"True" : u"False";
    case varUString: case varOleStr: return VA::Str(v);
    default: break;
  }
  if (VA::IsCustom(v)) return ToText(CustomCast(v, varUString));
  CastError(t, varUString);
}

}  // namespace

// ---------------------------------------------------------------- Variant

bool Variant::HoldsCustom() const noexcept { return fType >= CFirstUserType && fType <= CMaxUserType; }

Variant::Variant(const Variant& other) { CopyFrom(other); }

// Copying fUInt carries the whole payload over, whichever field is in use. The source must become
// Empty, or both destructors would release the same reference.
Variant::Variant(Variant&& other) noexcept : fType(other.fType) {
  fUInt = other.fUInt;
  other.fType = varEmpty;
  other.fInt = 0;
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is made before the old value is released. If it raises, this variant keeps its
    // value; and `other` may be an element of the array held here, which the release could
    // destroy.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    // Releases the old value before its payload is overwritten; afterwards nothing would point to
    // it. The self test above keeps a move onto itself from clearing the value.
    Clear();
    fType = other.fType;
    fUInt = other.fUInt;
    other.fType = varEmpty;
    other.fInt = 0;
  }
  return *this;
}

Variant::~Variant() { Clear(); }

void Variant::CopyFrom(const Variant& other) {
  // Leaves this Empty when the copy raises.
  fType = varEmpty;
  fInt = 0;
  if (other.HoldsString()) {
    // Adding a reference needs no ordering, because `other` already holds one and so keeps the box
    // alive meanwhile.
    other.fStr->Refs.fetch_add(1, std::memory_order_relaxed);
  } else if (other.fType == kByteArray) {
    other.fBytes->Refs.fetch_add(1, std::memory_order_relaxed);
  } else if (other.fType == kVariantArray) {
    other.fArray->Refs.fetch_add(1, std::memory_order_relaxed);
  } else if (other.fType == varUnknown) {
    if (other.fIntf) other.fIntf->_AddRef();
  } else if (other.HoldsCustom()) {
    const TCustomVariantType* type = LookupCustom(other.fType);
    if (!type) BadTypeError();
    // The type makes its own copy of the payload, and that may raise. fType is set only
    // afterwards, so a failed copy leaves an Empty variant with nothing to free. The early return
    // keeps the source's pointer from overwriting the new one.
    fPayload = type->Copy(other.fPayload);
    fType = other.fType;
    return;
  }
  // For boxes and interfaces this shares the pointer counted above; for Empty, Null and plain
  // values the bits are the whole value.
  fUInt = other.fUInt;
  fType = other.fType;
}

void Variant::Clear() noexcept {
  // The variant turns Empty before anything is released, so code run by the release that comes
  // back to this variant finds nothing to free a second time.
  const Word t = std::exchange(fType, Word(varEmpty));
  if (t == varUString || t == varOleStr) {
    // The ordering makes what other threads did with the box before letting go visible to the one
    // that deletes it.
    if (fStr->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete fStr;
  } else if (t == kByteArray) {
    if (fBytes->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete fBytes;
  } else if (t == kVariantArray) {
    // Elements release what they hold as the box goes.
    if (fArray->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete fArray;
  } else if (t == varUnknown) {
    if (fIntf) {
      try {
        fIntf->_Release();
      } catch (...) {
        // A destructor that raises while a variant lets go of its
        // interface has nowhere to report to.
      }
    }
  } else if (t >= CFirstUserType && t <= CMaxUserType) {
    // A type that is gone can free nothing (see TCustomVariantType).
    if (const TCustomVariantType* type = LookupCustom(t)) type->Clear(fPayload);
  }
  fInt = 0;
}

// Zeroes the full 64 bits first, since a bool fills only part of them and copies and moves carry
// them all. The float constructor does the same.
Variant::Variant(bool value) noexcept : fType(varBoolean) { fInt = 0; fBool = value; }
Variant::Variant(signed char value) noexcept : fType(varShortInt) { fInt = value; }
Variant::Variant(unsigned char value) noexcept : fType(varByte) { fUInt = value; }
Variant::Variant(short value) noexcept : fType(varSmallint) { fInt = value; }
Variant::Variant(unsigned short value) noexcept : fType(varWord) { fUInt = value; }
Variant::Variant(int value) noexcept : fType(varInteger) { fInt = value; }
Variant::Variant(unsigned int value) noexcept : fType(varLongWord) { fUInt = value; }
// `long` and `long long` both give Int64, so an `Int64` value picks the right code whichever of
// the two it is on the platform.
Variant::Variant(long value) noexcept : fType(varInt64) { fInt = value; }
Variant::Variant(unsigned long value) noexcept : fType(varUInt64) { fUInt = value; }
Variant::Variant(long long value) noexcept : fType(varInt64) { fInt = value; }
Variant::Variant(unsigned long long value) noexcept : fType(varUInt64) { fUInt = value; }
Variant::Variant(float value) noexcept : fType(varSingle) { fInt = 0; fSingle = value; }
Variant::Variant(double value) noexcept : fType(varDouble) { fDouble = value; }
Variant::Variant(Currency value) noexcept : fType(varCurrency) { fInt = value.Value; }
Variant::Variant(const String& value) : Variant(String(value)) {}
// The other text constructors end up here, so this is where a string box is made.
Variant::Variant(String&& value) : fType(varUString) { fStr = new StringBox(std::move(value)); }
Variant::Variant(StringView value) : Variant(String(value)) {}
// A null pointer gives an empty string, not an Empty or Null variant.
Variant::Variant(const Char* value) : Variant(value ? String(value) : String()) {}
Variant::Variant(Char value) : Variant(String(1, value)) {}

// Takes a reference of its own, dropped by Clear. A null pointer is allowed and still gives the
// type varUnknown, which VarIsClear reports as clear.
Variant::Variant(IInterface* value) : fType(varUnknown) {
  fIntf = value;
  if (value) value->_AddRef();
}

Variant Variant::Null() noexcept {
  Variant v;
  v.fType = varNull;
  return v;
}

Variant Variant::FromDate(TDateTime value) noexcept {
  Variant v(value);
  v.fType = varDate;
  return v;
}

// Uses the same box as an ordinary string; just the code differs. Clear therefore has to name both
// codes.
Variant Variant::FromOleStr(String value) {
  Variant v(std::move(value));
  v.fType = varOleStr;
  return v;
}

Variant Variant::FromBytes(const TBytes& bytes) {
  Variant v;
  // The box is stored before the type code is set. If the allocation raises, `v` is still Empty
  // and its destructor has nothing to free. The other factories keep this order.
  v.fBytes = new BytesBox(bytes);
  v.fType = kByteArray;
  return v;
}

Variant Variant::FromBytes(const Byte* data, size_t count) {
  Variant v;
  v.fBytes = new BytesBox(TBytes(data, data + count));
  v.fType = kByteArray;
  return v;
}

Variant Variant::FromArray(std::vector<Variant> items, Integer lowBound) {
  Variant v;
  v.fArray = new ArrayBox(std::move(items), lowBound);
  v.fType = kVariantArray;
  return v;
}

Variant Variant::FromCustom(Word varType, void* payload) {
  // On success the variant owns `payload`, and Clear hands it to the type for release. When this
  // raises, nothing has been taken over and the payload stays with the caller.
  if (!LookupCustom(varType)) BadTypeError();
  Variant v;
  v.fPayload = payload;
  v.fType = varType;
  return v;
}

Integer Variant::AsInteger() const {
  if (fType == varInteger) return Integer(fInt);
  // Empty gives 0, Null raises, and fractions round half to even: a Double of 2.5 gives 2, one of
  // 3.5 gives 4. The other integer readers follow the same path with their own bounds.
  return Integer(NumToSigned(ToNum(*this, varInteger), INT32_MIN, INT32_MAX, fType, varInteger));
}

Int64 Variant::AsInt64() const {
  if (fType == varInt64) return fInt;
  return NumToSigned(ToNum(*this, varInt64), INT64_MIN, INT64_MAX, fType, varInt64);
}

UInt64 Variant::AsUInt64() const {
  if (fType == varUInt64) return fUInt;
  return NumToUnsigned(ToNum(*this, varUInt64), UINT64_MAX, fType, varUInt64);
}

double Variant::AsDouble() const {
  if (fType == varDouble) return fDouble;
  return ToNum(*this, varDouble).AsDouble();
}

Currency Variant::AsCurrency() const {
  // The raw ten-thousandths are returned as they are, without a trip through a double.
  if (fType == varCurrency) return Currency::FromRaw(fInt);
  return NumToCurrency(ToNum(*this, varCurrency, true), fType, varCurrency);
}

TDateTime Variant::AsDate() const { return ToDate(*this); }

String Variant::AsString() const { return ToText(*this); }

bool Variant::AsBoolean() const {
  if (fType == varBoolean) return fBool;
  return ToBool(*this);
}

TBytes Variant::AsBytes() const {
  const auto view = BytesView();
  return TBytes(view.begin(), view.end());
}

std::span<const Byte> Variant::BytesView() const {
  // The view points into the shared box and adds no reference, so it is good only while some
  // variant still holds that box. Use AsBytes for a copy that outlives it.
  if (fType == kByteArray) return fBytes->Value;
  if (fType == varEmpty) return {};
  CastError(fType, kByteArray);
}

IPtr<IInterface> Variant::AsInterface() const {
  if (fType == varUnknown) return IPtr<IInterface>(fIntf);
  if (fType == varEmpty) return nullptr;
  if (HoldsCustom()) return CustomCast(*this, varUnknown).AsInterface();
  CastError(fType, varUnknown);
}

void* Variant::CustomPayload() const noexcept { return HoldsCustom() ? fPayload : nullptr; }

std::span<const Variant> Variant::ArrayView() const {
  // Unlike BytesView, Empty raises here as well. The returned span likewise points into the box
  // and does not keep it alive.
  if (fType != kVariantArray) throw EVariantInvalidArgError(SVarNotArray);
  return fArray->Items;
}

// ---------------------------------------------------------------- custom types

TCustomVariantType::TCustomVariantType(Word requestedVarType) : fVarType(0) {
  std::lock_guard lock(gCustomTypesLock);
  Word code = requestedVarType;
  // Code 0 asks for the lowest free code; another value asks for exactly that one and is refused
  // when out of range or taken. Relaxed loads are enough, as the lock already orders the writers.
  if (code == 0) {
    for (Word c = CFirstUserType; c <= CMaxUserType; ++c) {
      if (!gCustomTypes[c].load(std::memory_order_relaxed)) {
        code = c;
        break;
      }
    }
    if (code == 0) throw EVariantError(SVarTypeTooManyCustom);
  } else if (code < CFirstUserType || code > CMaxUserType) {
    throw EVariantError(FillMessage(SVarTypeOutOfRange, {HexCode(code)}));
  } else if (TCustomVariantType* used = gCustomTypes[code].load(std::memory_order_relaxed)) {
    throw EVariantError(FillMessage(SVarTypeAlreadyUsedBy, {HexCode(code), used->ClassName()}));
  }
  fVarType = code;
  // The last step, so a registration that raises above leaves the table unchanged.
  gCustomTypes[code].store(this, std::memory_order_release);
}

TCustomVariantType::~TCustomVariantType() {
  std::lock_guard lock(gCustomTypesLock);
  TCustomVariantType* self = this;
  // Empties the slot only if it still holds this object. From then on, copying a variant of this
  // code raises, and clearing one leaves its payload unreleased.
  gCustomTypes[fVarType].compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

String TCustomVariantType::TypeName() const { return ClassName(); }

// The defaults of both casts raise, so a type overrides the conversions it supports.
Variant TCustomVariantType::CastTo(const Variant& source, Word varType) const {
  CastError(source.VarType(), varType);
}

Variant TCustomVariantType::CastFrom(const Variant& source) const {
  CastError(source.VarType(), fVarType);
}

bool TCustomVariantType::Equals(const Variant& left, const Variant& right) const {
  // Compares payload pointers, not contents. A type whose Copy makes a new payload must override
  // this if copies are to count as equal.
  return left.VarType() == right.VarType() && left.CustomPayload() == right.CustomPayload();
}

bool TCustomVariantType::IsClear(const Variant&) const { return false; }

TCustomVariantType* FindCustomVariantType(Word varType) { return LookupCustom(varType); }

// ---------------------------------------------------------------- free functions

String VarTypeAsText(Word varType) {
  const Word base = varType & varTypeMask;
  String name;
  switch (base) {
    case varEmpty: name = u"Empty"; break;
    case varNull: name = u"Null"; break;
    case varSmallint: name = u"Smallint"; break;
    case varInteger: name = u"Integer"; break;
    case varSingle: name = u"Single"; break;
    case varDouble: name = u"Double"; break;
    case varCurrency: name = u"Currency"; break;
    case varDate: name = u"Date"; break;
    case varOleStr: name = u"OleStr"; break;
    case varDispatch: name = u"Dispatch"; break;
    case varError: name = u"Error"; break;
    case varBoolean: name = u"Boolean"; break;
    case varVariant: name = u"Variant"; break;
    case varUnknown: name = u"Unknown"; break;
    case varShortInt: name = u"ShortInt"; break;
    case varByte: name = u"Byte"; break;
    case varWord: name = u"Word"; break;
    case varLongWord: name = u"Cardinal"; break;
    case varInt64: name = u"Int64"; break;
    case varUInt64: name = u"UInt64"; break;
    case varString: name = u"String"; break;
    case varAny: name = u"Any"; break;
    case varUString: name = u"UnicodeString"; break;
    default:
      // A custom type names itself; a code without a registered type is shown in hexadecimal.
      if (const TCustomVariantType* type = LookupCustom(base))
        name = type->TypeName();
      else
        name = HexCode(base);
      break;
  }
  // The flags go in front of the base name, the reference last: a byte array reads "Array Byte", a
  // reference to one "Ref Array Byte".
  if (varType & varArray) name = u"Array " + name;
  if (varType & varByRef) name = u"Ref " + name;
  return name;
}

Variant VarAsType(const Variant& value, Word varType) {
  const Word from = value.VarType();
  if (from == varType) return value;
  if (varType == varEmpty) return Variant();
  if (varType == varNull) return Variant::Null();
  // Null converts to itself and to Empty, both handled above. Raising here also means that a
  // custom type's CastFrom is not called with Null.
  if (from == varNull) CastError(from, varType);
  if (varType >= CFirstUserType && varType <= CMaxUserType) {
    const TCustomVariantType* type = LookupCustom(varType);
    if (!type) CastError(from, varType);
    return type->CastFrom(value);
  }
  switch (varType) {
    case varSmallint:
      // Every narrowing cast in this switch follows a range check, so it loses no bits: 40000 to
      // Smallint raises instead of wrapping to a negative number.
      return Variant(short(NumToSigned(ToNum(value, varType), INT16_MIN, INT16_MAX, from, varType)));
    case varInteger:
      return Variant(int(NumToSigned(ToNum(value, varType), INT32_MIN, INT32_MAX, from, varType)));
    case varShortInt:
      return Variant(
          static_cast<signed char>(NumToSigned(ToNum(value, varType), INT8_MIN, INT8_MAX, from, varType)));
    case varInt64:
      return Variant(Int64(NumToSigned(ToNum(value, varType), INT64_MIN, INT64_MAX, from, varType)));
    case varByte:
      return Variant(static_cast<unsigned char>(NumToUnsigned(ToNum(value, varType), UINT8_MAX, from, varType)));
    case varWord:
      return Variant(static_cast<unsigned short>(NumToUnsigned(ToNum(value, varType), UINT16_MAX, from, varType)));
    case varLongWord:
      return Variant(static_cast<unsigned int>(NumToUnsigned(ToNum(value, varType), UINT32_MAX, from, varType)));
    case varUInt64:
      return Variant(UInt64(NumToUnsigned(ToNum(value, varType), UINT64_MAX, from, varType)));
    case varSingle:
      return Variant(NumToSingle(ToNum(value, varType), from, varType));
    case varDouble:
      return Variant(value.AsDouble());
    case varCurrency:
      return Variant(value.AsCurrency());
    case varDate:
      return Variant::FromDate(value.AsDate());
    case varBoolean:
      return Variant(value.AsBoolean());
    case varUString:
      return Variant(value.AsString());
    case varOleStr:
      return Variant::FromOleStr(value.AsString());
    case varUnknown:
      return Variant(value.AsInterface());
    case kByteArray:
      // A byte array as source has already returned at the top and AsBytes accepts nothing else
      // but Empty, so what succeeds here is Empty becoming an array of no bytes.
      return Variant::FromBytes(value.AsBytes());
    default:
      CastError(from, varType);
  }
}

bool VarIsClear(const Variant& v) {
  switch (v.VarType()) {
    case varEmpty: return true;
    // An interface variant counts as clear when its pointer is null. Null itself is not clear.
    case varUnknown: return !v.AsInterface();
    default: break;
  }
  if (const TCustomVariantType* type = LookupCustom(v.VarType())) return type->IsClear(v);
  return false;
}

String VarToStr(const Variant& v) { return v.IsNull() ? String() : v.AsString(); }

String VarToStrDef(const Variant& v, StringView def) {
  // The default replaces Null alone; an Empty variant gives an empty string.
  return v.IsNull() ? String(def) : v.AsString();
}

TBytes VarToBytes(const Variant& v) {
  if (v.IsNull()) return {};
  return v.AsBytes();
}

namespace {

// The codes ToNum reads directly, without parsing text or asking a custom type.
bool IsNumberCode(Word t) {
  return IsSignedCode(t) || IsUnsignedCode(t) || t == varSingle || t == varDouble ||
         t == varCurrency || t == varDate || t == varBoolean;
}

// -1, 0, 1, or 2 when unordered (NaN).
int CompareNums(const Num& a, const Num& b) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  // One double makes the whole comparison one of doubles, so large integers may lose digits: Int64
  // 9007199254740993 compares equal to the double 9007199254740992.
  if (a.kind == Num::Dbl || b.kind == Num::Dbl) {
    const double x = a.AsDouble(), y = b.AsDouble();
    if (std::isnan(x) || std::isnan(y)) return 2;
    return sign(x, y);
  }
  // Exact: integers and currency scaled to ten-thousandths in 128 bits.
  auto scaled = [](const Num& n, bool toCurrency) -> __int128 {
    // 128 bits hold both signed and unsigned 64-bit values, even times 10000. Integer 2 against a
    // currency of raw 20000 becomes 20000 against 20000, hence equal.
    const __int128 v = n.kind == Num::UInt ? __int128(n.u) : __int128(n.i);
    return (toCurrency && n.kind != Num::Curr) ? v * 10000 : v;
  };
  const bool currency = a.kind == Num::Curr || b.kind == Num::Curr;
  return sign(scaled(a, currency), scaled(b, currency));
}

// A number from a string for comparison; false when the text is no number.
bool TryTextNum(const Variant& v, Num& n) { return TextToNum(VA::Str(v), n, false); }

}  // namespace

bool VarSameValue(const Variant& a, const Variant& b) {
  const Word ta = a.VarType(), tb = b.VarType();
  // Empty equals only Empty, and Null only Null. Although Empty converts to 0 and to an empty
  // string, it equals neither.
  if (ta == varEmpty || tb == varEmpty) return ta == tb;
  if (ta == varNull || tb == varNull) return ta == tb;
  // The left side's type decides if it is custom, otherwise the right's. The operands keep their
  // order, so Equals must expect its own value on either side.
  if (const TCustomVariantType* type = LookupCustom(ta)) return type->Equals(a, b);
  if (const TCustomVariantType* type = LookupCustom(tb)) return type->Equals(a, b);
  const bool sa = VA::IsString(a), sb = VA::IsString(b);
  // Two strings compare by code units, not as numbers: "1" and "1.0" differ, though each equals
  // the Integer 1.
  if (sa && sb) return VA::Str(a) == VA::Str(b);
  if (ta == kByteArray || tb == kByteArray) {
    return ta == tb && VA::Bytes(a) == VA::Bytes(b);
  }
  if (ta == kVariantArray || tb == kVariantArray) {
    if (ta != tb) return false;
    const auto& x = VA::Array(a);
    const auto& y = VA::Array(b);
    // The low bound is part of the value: equal elements under different bounds are not the same
    // array.
    if (x.LowBound != y.LowBound || x.Items.size() != y.Items.size()) return false;
    for (size_t i = 0; i < x.Items.size(); ++i)
      if (!VarSameValue(x.Items[i], y.Items[i])) return false;
    return true;
  }
  if (ta == varUnknown || tb == varUnknown) {
    return ta == tb && VA::Intf(a) == VA::Intf(b);
  }
  if (!(sa || IsNumberCode(ta)) || !(sb || IsNumberCode(tb))) return false;
  // A string against a Boolean compares as Booleans.
  if ((sa && tb == varBoolean) || (sb && ta == varBoolean)) {
    try {
      // Here text counts as True for any nonzero number, so "1" equals True. The Integer 1 does
      // not: it takes the numeric path below, where True is -1. Text that is no Boolean is unequal
      // and does not raise.
      return a.AsBoolean() == b.AsBoolean();
    } catch (const EVariantError&) {
      return false;
    }
  }
  // A string against a date compares as dates when the text is one.
  if ((sa && tb == varDate) || (sb && ta == varDate)) {
    TDateTime d;
    // Text that is no date falls through and is tried as a number of days.
    if (TryStrToDateTime(VA::Str(sa ? a : b), d, FormatSettings)) return d == VA::Dbl(sa ? b : a);
  }
  Num na, nb;
  // The comma expression assigns the number and yields false, so a numeric operand goes on, while
  // text that is not a number ends the comparison as unequal.
  if (sa ? !TryTextNum(a, na) : (na = ToNum(a, varDouble), false)) return false;
  if (sb ? !TryTextNum(b, nb) : (nb = ToNum(b, varDouble), false)) return false;
  // The unordered result 2 is not 0 either, so NaN is unequal to everything, itself included.
  return CompareNums(na, nb) == 0;
}

bool operator==(const Variant& a, const Variant& b) { return VarSameValue(a, b); }

// ---------------------------------------------------------------- arrays

namespace {

[[noreturn]] void NotArray() { throw EVariantInvalidArgError(SVarNotArray); }
[[noreturn]] void BadIndex() { throw EVariantBadIndexError(SVarArrayBounds); }

// The bounds of an array variant (bytes from 0).
void Bounds(const Variant& v, Integer dim, Integer& low, Integer& high) {
  if (v.VarType() == kVariantArray) {
    const auto& box = VA::Array(v);
    low = box.LowBound;
    // Summed in 64 bits so that a large low bound cannot overflow on the way. An empty array gives
    // low - 1, which leaves no valid index.
    high = Integer(Int64(box.LowBound) + Int64(box.Items.size()) - 1);
  } else if (v.VarType() == kByteArray) {
    low = 0;
    high = Integer(VA::Bytes(v).size()) - 1;
  } else {
    NotArray();
  }
  // Arrays here have one dimension. A value that is no array has already raised its own error
  // above.
  if (dim != 1) BadIndex();
}

// The position of `index` in the array's storage.
size_t Slot(const Variant& v, Integer index) {
  Integer low, high;
  Bounds(v, 1, low, high);
  if (index < low || index > high) BadIndex();
  // The difference can exceed an Integer: index 2000000000 with low bound -2000000000 is position
  // 4000000000.
  return size_t(Int64(index) - low);
}

}  // namespace

Variant VarArrayCreate(Integer low, Integer high, Word elementType) {
  // A high bound of low - 1 makes an empty array; anything lower raises. 64 bits keep low - 1 from
  // overflowing at the smallest Integer.
  if (Int64(high) < Int64(low) - 1) throw EVariantArrayCreateError(SVarArrayCreate);
  const size_t count = size_t(Int64(high) - Int64(low) + 1);
  if (elementType == varVariant) return Variant::FromArray(std::vector<Variant>(count), low);
  // A byte box stores no low bound, so bytes can only start at 0. Another start, or another
  // element type, raises.
  if (elementType == varByte && low == 0) return Variant::FromBytes(TBytes(count, 0));
  throw EVariantArrayCreateError(SVarArrayCreate);
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  return Variant::FromArray(std::vector<Variant>(values), 0);
}

Integer VarArrayDimCount(const Variant& v) { return v.IsArray() ? 1 : 0; }

Integer VarArrayLowBound(const Variant& v, Integer dim) {
  Integer low, high;
  Bounds(v, dim, low, high);
  return low;
}

Integer VarArrayHighBound(const Variant& v, Integer dim) {
  Integer low, high;
  Bounds(v, dim, low, high);
  return high;
}

Variant VarArrayGet(const Variant& v, Integer index) {
  const size_t slot = Slot(v, index);
  if (v.VarType() == kByteArray) return Variant(static_cast<unsigned char>(VA::Bytes(v)[slot]));
  // Returns a copy of the element; a later VarArrayPut into the array does not change it.
  return VA::Array(v).Items[slot];
}

void VarArrayPut(Variant& v, const Variant& value, Integer index) {
  const size_t slot = Slot(v, index);
  // Bytes are immutable in their box, so single elements can be read but not put.
  if (v.VarType() == kByteArray) CastError(kByteArray, kVariantArray);
  // Copy the value first: it may be an element of this very array.
  Variant copy(value);
  // Unsharing first keeps other variants that hold this array unchanged. It also prevents a cycle
  // when an array is put into itself: `copy` raises the count to 2, so the element goes into a new
  // box that refers to the old one.
  VA::OwnArray(v).Items[slot] = std::move(copy);
}

String VarToFormatText(const Variant& v) { return VarToStr(v); }

std::optional<TVarRec> VarToFormatNumber(const Variant& v) {
  const Word t = v.VarType();
  // Numbers are widened to the largest type of their kind. Booleans, text, Null, Empty and the
  // rest give no number, and unlike ToNum nothing is parsed or raised.
  if (IsSignedCode(t)) return TVarRec(static_cast<long long>(VA::Int(v)));
  if (IsUnsignedCode(t)) return TVarRec(static_cast<unsigned long long>(VA::UInt(v)));
  if (t == varSingle) return TVarRec(double(VA::Sgl(v)));
  if (t == varDouble || t == varDate) return TVarRec(VA::Dbl(v));
  if (t == varCurrency) return TVarRec(Currency::FromRaw(VA::Int(v)));
  return std::nullopt;
}

}  // namespace rtl
