// Typed parameters: the framework's general container of named, typed
// values. Every node (`TZtParameter`) has a name (optionally "name=caption"),
// a kind, a data type with a value and any number of member nodes; a
// parameter list (`TZtParameters`, data type dtList) is the usual root. The
// module's settings blob, stored dialog settings and command arguments are
// such trees in their stream form.
//
// The value classes convert between the property types (AsString,
// AsInteger, ...) as each type allows; a conversion a type does not offer
// raises ZtError 9 "Funkcia nie je podporovaná". An Int64 that does not fit
// an integer parameter, or an Int64 parameter read as Integer, raises ZtError
// 12200; text a strict converter cannot read raises that converter's error;
// a float that does not fit the integer it is converted to raises
// ERangeError "Range check error" (EInvalidOp for NaN and the infinities).
// A failed conversion leaves the value unchanged.
//
// Stream form (see also uPersistent.h): each object is its class ID, name,
// kind byte, member count, members and its value. The rows form stores a
// list of same-shaped rows as runs of field headers and values; the super
// stream is a leading byte (1 rows, 0 plain) and that form; it picks the
// rows form only where that form keeps everything (see SaveToSuperStream).
// Reading checks every count and length against the bytes left (EReadError
// "Stream read error"), refuses kind bytes above 4, negative counts,
// unknown leading bytes, members that are not parameters (EInvalidCast,
// before anything of theirs is made) and rows whose objects the bytes
// present cannot pay for (EReadError "Invalid property value"), and objects
// nested deeper than 64 levels, which the writer refuses to write as well
// (EWriteError "Invalid property value").
//
// Texts for SQL (`GetAsSQLString`) double the apostrophes inside a quoted
// value, so a value cannot end the literal.
//
// Not thread-safe: a tree is used by one thread at a time. The unit's
// initialisation registers the persistent class IDs.
#pragma once

#include <functional>

#include "base/lib/Core/uHierarchicalPersistent.h"
#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/uHelperTObject.h"

namespace rtl {
class TStrings;
}

namespace zt {

enum TZtDataType : Byte {
  dtUnknown = 0,
  dtString,
  dtSmallint,
  dtInteger,
  dtWord,
  dtBoolean,
  dtFloat,
  dtCurrency,
  dtBCD,
  dtDate,
  dtTime,
  dtDateTime,
  dtBytes,
  dtVarBytes,
  dtAutoInc,
  dtBlob,
  dtMemo,
  dtGraphic,
  dtFmtMemo,
  dtTypedBinary,
  dtCursor,
  dtGuid,
  dtList,
  dtObject,
  dtInterface,
  dtInt64,
};
inline constexpr Integer ZtDataTypeCount = 26;

// A set of data types.
class TZtDataTypes {
 public:
  constexpr TZtDataTypes() = default;
  constexpr TZtDataTypes(std::initializer_list<TZtDataType> types) {
    for (auto t : types) Include(t);
  }
  constexpr bool Contains(TZtDataType t) const { return (fBits >> t) & 1u; }
  constexpr void Include(TZtDataType t) { fBits |= Cardinal(1) << t; }
  constexpr void Exclude(TZtDataType t) { fBits &= ~(Cardinal(1) << t); }
  friend constexpr bool operator==(TZtDataTypes a, TZtDataTypes b) = default;

 private:
  Cardinal fBits = 0;
};

enum TZtParamKind : Byte { pkUnknown = 0, pkInput, pkOutput, pkInputOutput, pkResult };
inline constexpr Integer ZtParamKindCount = 5;

enum TZtCompareKind : Byte { ckBasic, ckAnsi, ckNormalized, ckStructure };

// Captions for user interfaces, the identifiers as texts, the kinds' names.
extern const String ZtDataTypeCaptions[ZtDataTypeCount];
extern const String ZtDataTypeNames[ZtDataTypeCount];
extern const String ZtParamKindNames[ZtParamKindCount];

// The two 12200 texts (writing an Int64 into an integer parameter; reading
// an Int64 parameter as Integer), filled with method, name and value.
inline constexpr char16_t SZtParamInt64Write[] =
    u"Metóda %0:s:\r\nDo parametra \"%1:s\" nie je možné zapísať hodnotu typu \"Int64\", ktorá "
    u"obsahuje väčšiu hodnotu, ako sa vojde do typu Integer (%2:d).";
inline constexpr char16_t SZtParamInt64Read[] =
    u"Metóda %0:s:\r\nDáta v parametri \"%1:s\" nie je možné čítať ako typ \"Integer\", dáta sú "
    u"typu \"Int64\" a obsahujú väčšiu hodnotu, ako sa vojde do typu Integer (%2:d).";
// What AsString gives when its formatting routine fails.
inline constexpr char16_t SZtNotValidParameter[] = u"NotValidParameter";

class TZtParameter;
class TZtParameters;
using TZtParameterClass = TZtPersistentClass;

// The snapshot look-up of `TZtParameter::FastFind`.
struct IZtFastFind : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A5257650-05E8-4DD0-AFF1-DADB1F0C47B4}");
  // True and the member when the name (case-insensitive) was present.
  virtual bool TryGetParam(const String& name, TZtParameter*& param) = 0;
};

// Over the direct members: index from -1; the caller frees it.
class TZtParametersEnumerator : public TObject {
 public:
  explicit TZtParametersEnumerator(TZtParameter* list) : fList(list) {}
  bool MoveNext();
  TZtParameter* Current() const;
  ZT_SCRIPTING_MEMBERS

 private:
  TZtParameter* fList;
  Integer fIndex = -1;
};

class TZtParameter : public TZtHierarchicalPersistent {
  ZT_PERSISTENT_CLASS(TZtParameter, TZtHierarchicalPersistent)

  TZtParameter() = default;

  // --- creation --------------------------------------------------------
  // The virtual constructor: a new object of `cls` (a parameter class) named
  // `name`, kind pkUnknown, value the type's zero.
  static TZtParameter* CreateParam(TZtParameterClass cls, StringView name);
  template <class C>
  static C* CreateParam(StringView name) {
    return static_cast<C*>(CreateParam(C::StaticClass(), name));
  }
  // The class of a data type (nil for dtUnknown, dtBCD and dtAutoInc).
  static TZtParameterClass ClassOfDataType(TZtDataType dataType);
  // ZtError 1300 "Nepodporovaný typ dát parametra" for dtUnknown, dtBCD and
  // dtAutoInc.
  static TZtParameter* CreateFromDataType(TZtDataType dataType, StringView name);

  // --- name and kind ---------------------------------------------------
  const String& Name() const { return FName; }
  void SetName(StringView value) { FName = String(value); }
  TZtParamKind Kind() const { return FKind; }
  void SetKind(TZtParamKind value) { FKind = value; }
  // The part after the first "=", or the whole name.
  String Caption() const;
  void SetCaption(StringView value);
  // The part before the first "=", or the whole name.
  String ParamNameCap() const;
  void SetParamNameCap(StringView value);

  // --- value -------------------------------------------------------------
  virtual Integer DataSize() const { return 0; }
  virtual TZtDataType DataType() const { return dtUnknown; }

  virtual bool AsBoolean() const;
  virtual Currency AsCurrency() const;
  virtual TDateTime AsDateTime() const;
  virtual double AsFloat() const;
  virtual TGUID AsGuid() const;
  virtual Integer AsInteger() const;
  virtual Int64 AsInt64() const;
  virtual String AsString() const;
  virtual Variant AsVariant() const;
  virtual String AsHex() const;
  virtual TObject* AsObject() const;
  virtual IPtr<IInterface> AsInterface() const;

  virtual void SetAsBoolean(bool value);
  virtual void SetAsCurrency(Currency value);
  virtual void SetAsDateTime(TDateTime value);
  virtual void SetAsFloat(double value);
  virtual void SetAsGuid(const TGUID& value);
  virtual void SetAsInteger(Integer value);
  virtual void SetAsInt64(Int64 value);
  virtual void SetAsString(StringView value);
  virtual void SetAsVariant(const Variant& value);
  virtual void SetAsHex(StringView value);
  virtual void SetAsObject(TObject* value);
  virtual void SetAsInterface(const IPtr<IInterface>& value);

  virtual String AsNormalizedString() const;
  virtual void SetAsNormalizedString(StringView value);

  virtual TBytes GetAsBytes() const;
  virtual void SetAsBytes(const TBytes& value);

  // The value's raw bytes: the first min(DataSize, size) / the value made
  // from `size` bytes (each class takes what its size allows).
  virtual void GetData(void* buffer, Integer size) const {}
  virtual void SetData(const void* buffer, Integer size) {}
  // The value alone in the stream form.
  virtual void ReadDataOnly(TZtReader* reader) {}
  virtual void WriteDataOnly(TZtWriter* writer) {}

  // --- members -----------------------------------------------------------
  Integer Add(TZtParameter* param) { return AddMember(param); }
  virtual TZtParameter* New(TZtParameterClass cls, StringView name);
  template <class C>
  C* New(StringView name) {
    return static_cast<C*>(New(C::StaticClass(), name));
  }
  // The first member of that name (ASCII case-insensitive) and data type,
  // else a new one.
  virtual TZtParameter* GetOrCreateParam(TZtDataType dataType, StringView name);
  virtual TZtParameter* NewFromDataType(TZtDataType dataType, StringView name);
  // The member at 0..Count-1; nil without members.
  TZtParameter* GetParam(Integer index) const;
  virtual TZtParameter* ParamByName(StringView name) const;
  virtual TZtParameter* ParamByNameCap(StringView name) const;
  virtual Integer IndexOf(const TZtParameter* param) const;
  virtual Integer IndexOfName(StringView name) const;

  virtual bool ParamAsBoolean(StringView name, bool def) const;
  virtual Currency ParamAsCurrency(StringView name, Currency def) const;
  virtual TDateTime ParamAsDateTime(StringView name, TDateTime def) const;
  virtual double ParamAsFloat(StringView name, double def) const;
  virtual TGUID ParamAsGUID(StringView name, const TGUID& def) const;
  virtual Integer ParamAsInteger(StringView name, Integer def) const;
  virtual Int64 ParamAsInt64(StringView name, Int64 def) const;
  virtual String ParamAsString(StringView name, StringView def) const;
  virtual Variant ParamAsVariant(StringView name, const Variant& def) const;
  virtual TObject* ParamAsObject(StringView name, TObject* def) const;
  virtual IPtr<IInterface> ParamAsInterface(StringView name, const IPtr<IInterface>& def) const;
  virtual bool ParamExist(StringView name) const;

  // Depth-first by exact name; see the notes at its definition.
  TZtParameter* FindParamRecursive(StringView name, Integer order) const;
  // A hashed snapshot of the direct members by name ("Duplicates not
  // allowed" when two names are equal without regard to case).
  IPtr<IZtFastFind> FastFind() const;
  std::unique_ptr<TZtParametersEnumerator> GetEnumerator();

  // --- editing -----------------------------------------------------------
  bool DeleteByName(StringView name);
  // Assigns each member of `values` to this list's member of that name when
  // both have the same data type; adds nothing.
  void ChangeValues(TZtParameters* values);
  // A deep copy (value, members, kind and name): ZtError 1301 for a source
  // that is no parameter; nil clears the value only.
  void Assign(TZtPersistent* source) override;
  // A new deep copy of the same class; the caller owns it.
  TZtParameter* Clone() const;

  // --- comparison and hashing ---------------------------------------------
  bool IsSame(const TZtParameter* param, TZtCompareKind kind) const;
  virtual bool SameValue(const TZtParameter* param, TZtCompareKind kind) const;
  // Feeds name, kind, members and value into a running lookup3 hash.
  virtual void UpdateHash(Integer& hash) const;

  // --- texts -----------------------------------------------------------------
  String Text() const;
  String TotalText() const;
  String ShowValues() const;
  String GetAsSQLString() const;
  // This object as a list (nil for a plain TZtParameter).
  TZtParameters* AsList();

  // --- files -----------------------------------------------------------------
  // The plain form into a new file beside the target, renamed over it once
  // complete: a failure (EFCreateError, a write error) leaves the target
  // as it was.
  void SaveToFile(StringView fileName);
  void LoadFromFile(StringView fileName);

  // Name, kind byte, member list, value.
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;

 protected:
  // Feeds the name, kind and members (what every class hashes first).
  void UpdateHashBase(Integer& hash) const;
  // Copies the value (Assign's first step).
  virtual void AssignValue(const TZtParameter* source);
  [[noreturn]] static void NotSupported();

  String FName;
  TZtParamKind FKind = pkUnknown;
};

class TZtParameters : public TZtParameter {
  ZT_PERSISTENT_CLASS(TZtParameters, TZtParameter)

  TZtParameters() = default;
  TZtDataType DataType() const override { return dtList; }
  void UpdateHash(Integer& hash) const override;
  TZtParameters* Clone() const { return static_cast<TZtParameters*>(TZtParameter::Clone()); }

  // The rows form at the stream's position.
  void SaveRowsToStream(TStream* stream);
  // Clears the list, then reads the rows form (rows are parameter lists with
  // an empty name; no Loaded). Every object made costs at least one byte of
  // the stream (a field without a value as much as one with a value, a long
  // name more), so memory stays bounded by the bytes present. On failure the
  // list is left empty. Errors: see the top of this file.
  void LoadRowsFromStream(TStream* stream);
  // A leading byte, then that form: 1 and the rows form when that form
  // loses nothing and reads back within the rows reader's budget (at least
  // two rows, the first with members; this list with an empty name and kind
  // pkUnknown; every row a plain TZtParameters with an empty name and kind
  // pkUnknown; every field without members, carrying a value of its own and
  // named in fewer than 128 characters), else 0 and the plain form.
  void SaveToSuperStream(TStream* stream);
  // Nothing when no byte is left.
  void LoadFromSuperStream(TStream* stream);
};

// ---------------------------------------------------------------------------
// Value classes

class TZtStringParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtStringParameter, TZtParameters)

  TZtStringParameter() = default;
  TZtDataType DataType() const override { return dtString; }
  Integer DataSize() const override { return Integer(FValue.size() * 2); }
  void ClearData() override { FValue.clear(); }

  bool AsBoolean() const override;
  Currency AsCurrency() const override;
  TDateTime AsDateTime() const override;
  double AsFloat() const override;
  TGUID AsGuid() const override;
  Integer AsInteger() const override;
  Int64 AsInt64() const override;
  String AsString() const override { return FValue; }
  Variant AsVariant() const override { return Variant(FValue); }
  String AsNormalizedString() const override { return FValue; }

  void SetAsBoolean(bool value) override;
  void SetAsCurrency(Currency value) override;
  void SetAsDateTime(TDateTime value) override;
  void SetAsFloat(double value) override;
  void SetAsGuid(const TGUID& value) override;
  void SetAsInteger(Integer value) override;
  void SetAsString(StringView value) override { FValue = String(value); }
  void SetAsVariant(const Variant& value) override;
  void SetAsNormalizedString(StringView value) override { FValue = String(value); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  bool SameValue(const TZtParameter* param, TZtCompareKind kind) const override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  String FValue;
};

// The memo classes: text that can also be loaded from and saved to a stream
// or file as raw UTF-16.
class TZtCustomMemoParameter : public TZtStringParameter {
  ZT_PERSISTENT_CLASS(TZtCustomMemoParameter, TZtStringParameter)

  TZtCustomMemoParameter() = default;
  // The whole stream from position 0 as UTF-16 code units (size div 2).
  void LoadDataFromStream(TStream* stream);
  // The UTF-16 bytes from position 0; the stream is truncated after them.
  void SaveDataToStream(TStream* stream);
  void LoadDataFromFile(StringView fileName);
  void SaveDataToFile(StringView fileName);
};

class TZtMemoParameter : public TZtCustomMemoParameter {
  ZT_PERSISTENT_CLASS(TZtMemoParameter, TZtCustomMemoParameter)
  TZtMemoParameter() = default;
  TZtDataType DataType() const override { return dtMemo; }
};

class TZtFmtMemoParameter : public TZtCustomMemoParameter {
  ZT_PERSISTENT_CLASS(TZtFmtMemoParameter, TZtCustomMemoParameter)
  TZtFmtMemoParameter() = default;
  TZtDataType DataType() const override { return dtFmtMemo; }
};

class TZtIntegerParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtIntegerParameter, TZtParameters)

  TZtIntegerParameter() = default;
  TZtDataType DataType() const override { return dtInteger; }
  Integer DataSize() const override { return 4; }
  void ClearData() override;

  Integer AsInteger() const override { return Integer(FInt); }
  Int64 AsInt64() const override { return Int64(Integer(FInt)); }
  double AsFloat() const override { return double(AsInteger()); }
  TDateTime AsDateTime() const override { return AsFloat(); }
  Currency AsCurrency() const override;
  String AsString() const override;
  String AsNormalizedString() const override { return AsString(); }
  Variant AsVariant() const override { return Variant(int(AsInteger())); }

  void SetAsInteger(Integer value) override;
  // ZtError 12200 outside the 32-bit range.
  void SetAsInt64(Int64 value) override;
  void SetAsFloat(double value) override;
  void SetAsDateTime(TDateTime value) override { SetAsFloat(value); }
  void SetAsCurrency(Currency value) override;
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override { SetAsString(value); }
  void SetAsVariant(const Variant& value) override;

  // The whole 64-bit value (only these two see it).
  Int64 AsFullInt64() const { return FInt; }
  void SetAsFullInt64(Int64 value);
  bool IsFullInt64() const { return FIsFullInt64; }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  // ZtError 12200 for a full 64-bit value outside the 32-bit range: the
  // stream has room for 32 bits only (use a dtInt64 parameter).
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  // The 32-bit value sign-extended, or the full value.
  Int64 FInt = 0;
  bool FIsFullInt64 = false;
};

class TZtSmallIntParameter : public TZtIntegerParameter {
  ZT_PERSISTENT_CLASS(TZtSmallIntParameter, TZtIntegerParameter)
  TZtSmallIntParameter() = default;
  TZtDataType DataType() const override { return dtSmallint; }
};

class TZtWordParameter : public TZtIntegerParameter {
  ZT_PERSISTENT_CLASS(TZtWordParameter, TZtIntegerParameter)
  TZtWordParameter() = default;
  TZtDataType DataType() const override { return dtWord; }
};

class TZtInt64Parameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtInt64Parameter, TZtParameters)

  TZtInt64Parameter() = default;
  TZtDataType DataType() const override { return dtInt64; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = 0; }

  Int64 AsInt64() const override { return FValue; }
  // ZtError 12200 outside the 32-bit range.
  Integer AsInteger() const override;
  double AsFloat() const override { return double(FValue); }
  TDateTime AsDateTime() const override { return AsFloat(); }
  String AsString() const override;
  String AsNormalizedString() const override { return AsString(); }
  Variant AsVariant() const override { return Variant(static_cast<long long>(FValue)); }

  void SetAsInt64(Int64 value) override { FValue = value; }
  void SetAsInteger(Integer value) override { FValue = value; }
  void SetAsFloat(double value) override;
  void SetAsDateTime(TDateTime value) override { SetAsFloat(value); }
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override { SetAsString(value); }
  void SetAsVariant(const Variant& value) override { FValue = value.AsInt64(); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  Int64 FValue = 0;
};

class TZtFloatParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtFloatParameter, TZtParameters)

  TZtFloatParameter() = default;
  TZtDataType DataType() const override { return dtFloat; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = 0; }

  double AsFloat() const override { return FValue; }
  TDateTime AsDateTime() const override { return FValue; }
  Currency AsCurrency() const override;
  Integer AsInteger() const override;
  String AsString() const override;
  String AsNormalizedString() const override;
  Variant AsVariant() const override { return Variant(FValue); }

  void SetAsFloat(double value) override { FValue = value; }
  void SetAsDateTime(TDateTime value) override { FValue = value; }
  void SetAsCurrency(Currency value) override { FValue = value.ToDouble(); }
  void SetAsInteger(Integer value) override { FValue = value; }
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override;
  void SetAsVariant(const Variant& value) override { FValue = value.AsDouble(); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  bool SameValue(const TZtParameter* param, TZtCompareKind kind) const override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  double FValue = 0;
};

class TZtDateTimeParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtDateTimeParameter, TZtParameters)

  TZtDateTimeParameter() = default;
  TZtDataType DataType() const override { return dtDateTime; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = 0; }

  TDateTime AsDateTime() const override { return FValue; }
  double AsFloat() const override { return FValue; }
  Integer AsInteger() const override;
  // Empty for exactly 0.
  String AsString() const override;
  String AsNormalizedString() const override;
  Variant AsVariant() const override { return Variant::FromDate(FValue); }

  void SetAsDateTime(TDateTime value) override { FValue = value; }
  void SetAsFloat(double value) override { FValue = value; }
  void SetAsInteger(Integer value) override { FValue = value; }
  // The platform's date-and-time text (its error for invalid or empty text).
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override;
  void SetAsVariant(const Variant& value) override { FValue = value.AsDate(); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  double FValue = 0;
};

class TZtDateParameter : public TZtDateTimeParameter {
  ZT_PERSISTENT_CLASS(TZtDateParameter, TZtDateTimeParameter)
  TZtDateParameter() = default;
  TZtDataType DataType() const override { return dtDate; }
};

class TZtTimeParameter : public TZtDateTimeParameter {
  ZT_PERSISTENT_CLASS(TZtTimeParameter, TZtDateTimeParameter)
  TZtTimeParameter() = default;
  TZtDataType DataType() const override { return dtTime; }
  // A time text, where a lone number is the hour ("12" is 12:00); else the
  // date-and-time text.
  void SetAsString(StringView value) override;
};

class TZtCurrencyParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtCurrencyParameter, TZtParameters)

  TZtCurrencyParameter() = default;
  TZtDataType DataType() const override { return dtCurrency; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = Currency{}; }

  Currency AsCurrency() const override { return FValue; }
  double AsFloat() const override { return FValue.ToDouble(); }
  Integer AsInteger() const override;
  String AsString() const override;
  String AsNormalizedString() const override;
  Variant AsVariant() const override { return Variant(FValue); }

  void SetAsCurrency(Currency value) override { FValue = value; }
  // value x 10000 rounded to the nearest integer, ties to even.
  void SetAsFloat(double value) override;
  void SetAsInteger(Integer value) override { FValue = Currency::FromInt(value); }
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override;
  void SetAsVariant(const Variant& value) override { FValue = value.AsCurrency(); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  Currency FValue;
};

class TZtBooleanParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtBooleanParameter, TZtParameters)

  TZtBooleanParameter() = default;
  TZtDataType DataType() const override { return dtBoolean; }
  Integer DataSize() const override { return 1; }
  void ClearData() override { FValue = false; }

  bool AsBoolean() const override { return FValue; }
  String AsString() const override;
  String AsNormalizedString() const override { return AsString(); }
  Variant AsVariant() const override { return Variant(FValue); }

  void SetAsBoolean(bool value) override { FValue = value; }
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override { SetAsString(value); }
  void SetAsVariant(const Variant& value) override { FValue = value.AsBoolean(); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  bool FValue = false;
};

class TZtGuidParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtGuidParameter, TZtParameters)

  TZtGuidParameter() = default;
  TZtDataType DataType() const override { return dtGuid; }
  Integer DataSize() const override { return 16; }
  void ClearData() override { FValue = TGUID{}; }

  TGUID AsGuid() const override { return FValue; }
  // The 26-character packed text.
  String AsString() const override;
  String AsNormalizedString() const override { return AsString(); }
  Variant AsVariant() const override { return Variant(AsString()); }

  void SetAsGuid(const TGUID& value) override { FValue = value; }
  // Another length than 26 gives the null GUID.
  void SetAsString(StringView value) override;
  void SetAsNormalizedString(StringView value) override { SetAsString(value); }
  void SetAsVariant(const Variant& value) override;

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

 protected:
  TGUID FValue;
};

// The byte-array base class (reports dtList).
class TZtRawParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtRawParameter, TZtParameters)

  TZtRawParameter() = default;
  Integer DataSize() const override { return Integer(FValue.size()); }
  void ClearData() override { FValue.clear(); }
  // Resizes the array; new bytes are zero.
  virtual void SetDataSize(Integer size);

  TBytes GetAsBytes() const override { return FValue; }
  void SetAsBytes(const TBytes& value) override { FValue = value; }
  // The bytes in the framework's 8-bit code page.
  String AsString() const override;
  void SetAsString(StringView value) override;
  String AsHex() const override;
  // Errors of the hex conversion leave the bytes unchanged.
  void SetAsHex(StringView value) override;
  String AsNormalizedString() const override { return AsHex(); }
  void SetAsNormalizedString(StringView value) override { SetAsHex(value); }
  Variant AsVariant() const override { return Variant::FromBytes(FValue); }
  // A byte array's bytes; anything else empties the array.
  void SetAsVariant(const Variant& value) override;

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void UpdateHash(Integer& hash) const override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;

  // The whole stream from position 0 / the bytes written from position 0,
  // the stream truncated after them.
  void LoadDataFromStream(TStream* stream);
  void SaveDataToStream(TStream* stream);
  void LoadDataFromFile(StringView fileName);
  void SaveDataToFile(StringView fileName);

 protected:
  TBytes FValue;
};

class TZtBytesParameter : public TZtRawParameter {
  ZT_PERSISTENT_CLASS(TZtBytesParameter, TZtRawParameter)
  TZtBytesParameter() = default;
  TZtDataType DataType() const override { return dtBytes; }
};

class TZtVarBytesParameter : public TZtRawParameter {
  ZT_PERSISTENT_CLASS(TZtVarBytesParameter, TZtRawParameter)
  TZtVarBytesParameter() = default;
  TZtDataType DataType() const override { return dtVarBytes; }
};

class TZtTypedBinaryParameter : public TZtBytesParameter {
  ZT_PERSISTENT_CLASS(TZtTypedBinaryParameter, TZtBytesParameter)
  TZtTypedBinaryParameter() = default;
  TZtDataType DataType() const override { return dtTypedBinary; }
};

class TZtGraphicParameter : public TZtVarBytesParameter {
  ZT_PERSISTENT_CLASS(TZtGraphicParameter, TZtVarBytesParameter)
  TZtGraphicParameter() = default;
  TZtDataType DataType() const override { return dtGraphic; }
};

class TZtCursorParameter : public TZtVarBytesParameter {
  ZT_PERSISTENT_CLASS(TZtCursorParameter, TZtVarBytesParameter)
  TZtCursorParameter() = default;
  TZtDataType DataType() const override { return dtCursor; }
};

// An object reference held in a variant: with the scripting switch on, a
// scripting instance variant, which frees the object with its last copy
// (unless the object was expropriated, see uVariantARC.h). Not streamable.
class TZtObjectParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtObjectParameter, TZtParameters)

  TZtObjectParameter() = default;
  TZtDataType DataType() const override { return dtObject; }
  Integer DataSize() const override { return 8; }
  void ClearData() override;

  TObject* AsObject() const override;
  void SetAsObject(TObject* value) override;
  // The class name of the object, or empty.
  String AsString() const override;
  String AsNormalizedString() const override { return AsString(); }
  Variant AsVariant() const override { return FValue; }
  void SetAsVariant(const Variant& value) override { FValue = value; }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;
  bool SameValue(const TZtParameter* param, TZtCompareKind kind) const override;
  void UpdateHash(Integer& hash) const override;
  // The variant, kind and name (no members); ZtError 1301 from another class.
  void Assign(TZtPersistent* source) override;

 protected:
  Variant FValue;
};

// A counted interface reference. Not streamable.
class TZtInterfaceParameter : public TZtParameters {
  ZT_PERSISTENT_CLASS(TZtInterfaceParameter, TZtParameters)

  TZtInterfaceParameter() = default;
  TZtDataType DataType() const override { return dtInterface; }
  Integer DataSize() const override { return 8; }
  void ClearData() override { FValue = nullptr; }

  IPtr<IInterface> AsInterface() const override { return FValue; }
  void SetAsInterface(const IPtr<IInterface>& value) override { FValue = value; }
  // Always empty.
  String AsString() const override { return String(); }
  String AsNormalizedString() const override { return String(); }

  void GetData(void* buffer, Integer size) const override;
  void SetData(const void* buffer, Integer size) override;
  void ReadDataOnly(TZtReader* reader) override;
  void WriteDataOnly(TZtWriter* writer) override;
  bool SameValue(const TZtParameter* param, TZtCompareKind kind) const override;
  void UpdateHash(Integer& hash) const override;
  // The reference, kind and name (no members); ZtError 1301 from another
  // class.
  void Assign(TZtPersistent* source) override;

 protected:
  IPtr<IInterface> FValue;
};

// ---------------------------------------------------------------------------
// Plain routines

// A is not nil and IsSame(B, ckBasic).
bool ZtParametersEqual(const TZtParameter* a, const TZtParameter* b);
// Equal counts; at each position a member of B with a name equal without
// regard to ASCII case (with `byName`, B's member of that name) and the
// same data type.
bool ZtSameParamStructure(const TZtParameter* a, const TZtParameter* b, bool byName);
// Clears the list and adds each member's AsString (assertion on nil).
void ZtParamValuesToList(TZtParameter* params, rtl::TStrings* list);
// A dtString member per "name=value" line (assertion on nil).
void ZtListToParamValues(rtl::TStrings* list, TZtParameter* params);
// Appends the diagnostic dump of `param` to `text`.
void ZtDumpParameterValues(const TZtParameter* param, String& text, StringView indent);

// `CFxVariant`: variant helpers of the typed parameters. The operations are
// static; an instance exists only to be handed to scripts, which reach the
// helpers through it.
class CFxVariant : public TObject {
 public:
  // Converts `value` to the variant kind of `dataType` (unless dtUnknown),
  // then the text by that kind into it; False when a conversion fails or
  // the kind takes no text.
  static bool StrToVar(StringView text, Variant& value, TZtDataType dataType);
  // "[a,b]" for an array of variants (each element by VarToStr, whose
  // conversion errors pass on), else VarToStr.
  static String VariantToString(const Variant& value);
  // A new array of variants from index 0: `value`, then the elements of
  // `params` in order when it is an array (byte arrays give Byte
  // elements); only `value` otherwise.
  static Variant InsertIntoArray(const Variant& params, const Variant& value);
  // A new array of variants from index 0 holding the elements of `params`
  // after its first (empty for an array of one or none); Null when `params`
  // is no array.
  static Variant DeleteFirstFromArray(const Variant& params);

  ZT_SCRIPTING_MEMBERS
};

// The unit's initialisation: registers the persistent class IDs.
void InitializeParams();

}  // namespace zt
