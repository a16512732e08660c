// The platform's `Variant`: a value that carries its type code.
//
// Type codes are the platform's (varEmpty 0, varNull 1, ..., varUString
// 0x102, varArray 0x2000). A variant holds Empty, Null, the integer types
// (Smallint, Integer, ShortInt, Byte, Word, LongWord, Int64, UInt64), Single,
// Double, Currency, Date, a string (varUString, or varOleStr when built so),
// Boolean, an interface (varUnknown), a byte array (varArray | varByte,
// zero-based, one-dimensional), an array of variants (varArray | varVariant,
// one-dimensional, with any low bound; elements may be arrays again) or a
// value of a custom variant type registered through `TCustomVariantType`
// (codes 0x010F..0x0FFF). Arrays of more than one dimension and arrays of
// other element types are not supported.
//
// Strings and arrays are shared between copies; strings and byte arrays are
// never changed in place, and writing an element of a shared array of
// variants first gives the written variant its own copy, so copies behave
// as independent values. Interfaces are counted; custom values are copied
// and released by their type.
//
// Conversions (the As* readers, VarAsType) follow the platform:
// - Empty gives 0, "", False, date 0, no bytes and no interface; Null gives
//   nothing: every conversion of Null (other than to Null) raises
//   EVariantTypeCastError "Could not convert variant of type (Null) into
//   type (Integer)" (VarToStr is the one that turns Null into "").
// - Boolean to number: True is -1. Number to Boolean: non-zero is True.
// - Floating values, dates and currency become integers by rounding half to
//   even; dates and doubles are the same number.
// - A string becomes a number as integer text (with "$"/"0x" hexadecimal)
//   and otherwise as floating text with the decimal separator of
//   `FormatSettings`; currency targets take currency text before floating
//   text. A string becomes a Boolean as "True"/"False" (any letter case) or a
//   number, a date as date-and-time text. Text that does not convert raises
//   EVariantTypeCastError.
// - To text: integers in decimal, Double with FloatToStr, Single with 7
//   significant digits, Currency with CurrToStr, Date with DateTimeToStr,
//   Boolean as "True"/"False".
// - A value outside the target's range (including NaN and infinities going to
//   an integer or currency) raises EVariantOverflowError "Range check error
//   converting variant of type (Double) into type (Integer)".
// - Anything else (arrays, interfaces, custom values without a conversion)
//   raises EVariantTypeCastError.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

enum : Word {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
  varAny = 0x0101,
  varUString = 0x0102,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

// The first type code a custom variant type may take, and the last.
inline constexpr Word CFirstUserType = 0x010F;
inline constexpr Word CMaxUserType = varTypeMask;

class TCustomVariantType;

class Variant {
 public:
  Variant() noexcept { fInt = 0; }
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  // From the C++ types: each integer type gives its own code (int varInteger,
  // long and long long varInt64, unsigned char varByte, ...).
  Variant(bool value) noexcept;
  Variant(signed char value) noexcept;
  Variant(unsigned char value) noexcept;
  Variant(short value) noexcept;
  Variant(unsigned short value) noexcept;
  Variant(int value) noexcept;
  Variant(unsigned int value) noexcept;
  Variant(long value) noexcept;
  Variant(unsigned long value) noexcept;
  Variant(long long value) noexcept;
  Variant(unsigned long long value) noexcept;
  Variant(float value) noexcept;
  Variant(double value) noexcept;
  Variant(Currency value) noexcept;
  Variant(const String& value);
  Variant(String&& value);
  Variant(StringView value);
  Variant(const Char* value);
  Variant(Char value);  // a one-character string
  Variant(IInterface* value);
  template <class I>
  Variant(const IPtr<I>& value) : Variant(static_cast<IInterface*>(value.get())) {}
  // 8-bit text, characters and stray pointers would silently become numbers
  // or Booleans: they are not variants.
  Variant(char) = delete;
  Variant(const char*) = delete;
  Variant(const void*) = delete;

  static Variant Unassigned() noexcept { return Variant(); }
  static Variant Null() noexcept;
  static Variant FromDate(TDateTime value) noexcept;
  static Variant FromOleStr(String value);
  // A zero-based one-dimensional array of bytes (varArray | varByte).
  static Variant FromBytes(const TBytes& bytes);
  static Variant FromBytes(const Byte* data, size_t count);
  // A one-dimensional array of variants (varArray | varVariant) holding
  // `items`, the first at index `lowBound`.
  static Variant FromArray(std::vector<Variant> items, Integer lowBound = 0);
  // A value of a registered custom type; the variant takes over one hold on
  // `payload` (released with the type's Clear). Raises EVariantError
  // "Invalid variant type" when no type is registered under `varType`.
  static Variant FromCustom(Word varType, void* payload);

  Word VarType() const noexcept { return fType; }
  bool IsEmpty() const noexcept { return fType == varEmpty; }
  bool IsNull() const noexcept { return fType == varNull; }
  bool IsArray() const noexcept { return (fType & varArray) != 0; }
  // Makes the variant Empty.
  void Clear() noexcept;

  // The platform's conversions (see the top of this file).
  Integer AsInteger() const;
  Int64 AsInt64() const;
  UInt64 AsUInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDate() const;
  String AsString() const;
  bool AsBoolean() const;
  // A byte array's bytes; Empty gives none.
  TBytes AsBytes() const;
  // An interface variant's interface; Empty gives nil.
  IPtr<IInterface> AsInterface() const;

  // The bytes of a byte array without copying, valid while the variant is
  // unchanged; Empty gives none, anything else raises EVariantTypeCastError.
  std::span<const Byte> BytesView() const;
  // The payload of a custom value; nullptr for other kinds.
  void* CustomPayload() const noexcept;
  // The elements of an array of variants without copying, valid while the
  // variant is unchanged; anything else raises EVariantInvalidArgError
  // "Variant is not an array" (a byte array included: see VarArrayGet).
  std::span<const Variant> ArrayView() const;

  // VarSameValue.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct StringBox;
  struct BytesBox;
  struct ArrayBox;

  void CopyFrom(const Variant& other);
  bool HoldsString() const noexcept { return fType == varUString || fType == varOleStr; }
  bool HoldsCustom() const noexcept;
  friend class VariantAccess;

  Word fType = varEmpty;
  union {
    Int64 fInt;
    UInt64 fUInt;
    double fDouble;
    float fSingle;
    bool fBool;
    StringBox* fStr;
    BytesBox* fBytes;
    ArrayBox* fArray;
    IInterface* fIntf;
    void* fPayload;
  };
};

// A variant type added by a later unit ("scripting instance" variants and the
// like): an object that registers itself under a free type code when it is
// created and takes itself out when destroyed. A variant of the type holds an
// opaque payload that the type copies and releases, so a payload can be a
// counted object that goes with its last copy.
//
// Destroy the type only when no variant of it is left: releasing a variant
// whose type is gone frees nothing, and copying one raises EVariantError.
class TCustomVariantType : public TObject {
 public:
  // Registers under `requestedVarType`, or under the first free code from
  // CFirstUserType when it is 0. Raises EVariantError "Custom variant type
  // ($0101) is out of range" for a code outside CFirstUserType..CMaxUserType,
  // "Custom variant type ($010F) already used by <class>" for a taken one and
  // "Too many custom variant types have been registered" when none is free.
  explicit TCustomVariantType(Word requestedVarType = 0);
  ~TCustomVariantType() override;

  Word VarType() const noexcept { return fVarType; }

  // The name VarTypeAsText prints for the type: the class name by default.
  virtual String TypeName() const;
  // Drops the hold that one variant has on `payload`.
  virtual void Clear(void* payload) const noexcept = 0;
  // The payload for a new copy of a variant: typically `payload` with one
  // more hold, or a fresh copy of it.
  virtual void* Copy(void* payload) const = 0;
  // `source` (of this type) converted to the basic type `varType`; the
  // readers and VarAsType convert the result further when needed. Default:
  // EVariantTypeCastError.
  virtual Variant CastTo(const Variant& source, Word varType) const;
  // A variant of another type converted into this type (VarAsType to this
  // type). Default: EVariantTypeCastError.
  virtual Variant CastFrom(const Variant& source) const;
  // Equality when either operand is of this type (the left one's type is
  // asked first). Default: both of this type with the same payload.
  virtual bool Equals(const Variant& left, const Variant& right) const;
  // Whether VarIsClear counts the value as clear. Default: False.
  virtual bool IsClear(const Variant& value) const;

 private:
  Word fVarType;
};

// The type registered under `varType`, or nullptr.
TCustomVariantType* FindCustomVariantType(Word varType);

// "Integer", "UnicodeString", "Array Byte", the custom type's name, or "$"
// and four hexadecimal digits for an unknown code; "Ref " marks varByRef.
String VarTypeAsText(Word varType);

// The variant converted to the type code (basic types, varArray | varByte,
// varEmpty, varNull, or a custom type), as the readers convert.
Variant VarAsType(const Variant& value, Word varType);

inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
// Empty, a nil interface, or a custom value its type counts as clear.
bool VarIsClear(const Variant& v);

// The text of a variant; Null gives "" (unlike AsString).
String VarToStr(const Variant& v);
// The text of a variant; Null gives `def`.
String VarToStrDef(const Variant& v, StringView def);

inline Variant VarArrayOfBytes(const TBytes& bytes) { return Variant::FromBytes(bytes); }

// --- arrays ------------------------------------------------------------------
// Indexes are those of the array (from its low bound). An index outside the
// bounds raises EVariantBadIndexError "Variant or safe array index out of
// bounds"; a variant that is no array raises EVariantInvalidArgError
// "Variant is not an array". Byte arrays answer the bound and element
// readers (elements as Byte variants) but cannot be written.

// A new array of variants from `low` to `high` holding Empty values
// (`elementType` varVariant), or a zero-filled byte array (varByte, `low`
// 0). Another element type, another low bound for bytes, or `high` below
// `low` - 1 raises EVariantArrayCreateError "Error creating variant or safe
// array".
Variant VarArrayCreate(Integer low, Integer high, Word elementType);
// An array of variants from 0 holding the values in order.
Variant VarArrayOf(std::initializer_list<Variant> values);
// 1 for an array, 0 for anything else.
Integer VarArrayDimCount(const Variant& v);
// The bounds of dimension `dim` (1; another dimension is a bad index).
Integer VarArrayLowBound(const Variant& v, Integer dim);
Integer VarArrayHighBound(const Variant& v, Integer dim);
// A copy of the element at `index`.
Variant VarArrayGet(const Variant& v, Integer index);
// Stores `value` at `index` of the array held by `v` (v alone changes).
// A byte array raises EVariantTypeCastError.
void VarArrayPut(Variant& v, const Variant& value, Integer index);
// The bytes of a byte array; Empty and Null give none; anything else raises
// EVariantTypeCastError.
TBytes VarToBytes(const Variant& v);

// The platform's VarSameValue: Empty equals only Empty and Null only Null;
// numbers (Booleans as -1/0, dates as day numbers) compare by value, exactly
// between integer and currency values; strings compare ordinally; a string
// and a number compare as numbers when the text is a number, and a string and
// a Boolean as Booleans; byte arrays by content; arrays of variants by their
// bounds and element by element (VarSameValue); interfaces by identity;
// custom values by their type's Equals. Values that cannot be compared are
// different (no exception).
bool VarSameValue(const Variant& a, const Variant& b);

// What the platform's Format needs for a variant argument:
// - the text "%s" prints: VarToStr (Null and Empty print as ""); other
//   failures as in AsString (EVariantTypeCastError for arrays, interfaces);
String VarToFormatText(const Variant& v);
// - the number the numeric specifiers take: the variant's value as the
//   argument record Format gets for such a number (integers as Int64 or
//   UInt64, Single/Double/Date as Extended, Currency as Currency); nothing
//   for Empty, Null, Booleans, strings and every non-number, which Format
//   reports as an argument that does not fit its specifier.
std::optional<TVarRec> VarToFormatNumber(const Variant& v);

}  // namespace rtl
