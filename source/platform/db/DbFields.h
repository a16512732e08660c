// Fields: the typed view of one column of a data set's current record.
//
// A field reads and writes its value through its data set in the value's
// native form (`GetData`/`SetData` with a buffer of `DataSize` bytes; the
// data set decides where the bytes live):
//
//   type                          bytes          content
//   ftString, ftFixedChar         Size + 1       8-bit text (code page 1250), zero-terminated
//   ftGuid                        39             "{...}" as 8-bit text, zero-terminated
//   ftWideString, ftFixedWideChar (Size + 1) * 2 UTF-16 text, zero-terminated
//   ftSmallint, ftWord            2              16-bit integer
//   ftInteger, ftAutoInc          4              32-bit signed integer
//   ftLargeint                    8              64-bit signed integer
//   ftBoolean                     2              zero = False
//   ftFloat, ftCurrency           8              64-bit float
//   ftBCD                         34             TBcd (DbBcd.h)
//   ftDate                        4              day number, 1 January 0001 = 1
//   ftTime                        4              milliseconds since midnight
//   ftDateTime                    8              64-bit float: milliseconds since 1 January 0001
//   ftBytes                       Size           raw bytes
//   ftVarBytes                    Size + 2       16-bit length, then the bytes
//   blobs, ADT, array, ...        0              (values live in blob streams / child fields)
//
// `GetData` answers False for a null value. Typed access (`AsString`,
// `AsInteger`, ... `AsVariant`) converts; a conversion the field's class
// does not offer raises EDatabaseError "Cannot access field '%s' as type
// %s"; text that does not convert raises the field's "'%s' is not a valid
// ... value for field '%s'". Writing goes through the data set, which
// refuses it outside its editing states ("Dataset not in edit or insert
// mode") and for read-only fields.
//
// Texts: `DisplayText` and `Text` (the edit text) come from `OnGetText` when
// it is assigned, else from `GetText`; `SetText` goes to `OnSetText` when
// assigned, else to `DoSetText` (by default `SetAsString`).
//
// Lifetime: a field belongs to one data set's field list; destroying a field
// closes its data set first and takes it out of the list; the data set
// destroys the fields left in its list when it is destroyed.
#pragma once

#include <bitset>
#include <memory>
#include <vector>

#include "platform/db/DbBcd.h"
#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/classes/ClassesComponent.h"

namespace vcl {

using rtl::TDateTime;
using rtl::Variant;

class TDataSet;
class TField;
class TFields;
class TObjectField;

using TFieldNotifyEvent = rtl::TMethod<void(TField*)>;
using TFieldGetTextEvent = rtl::TMethod<void(TField*, String&, bool)>;
using TFieldSetTextEvent = rtl::TMethod<void(TField*, const String&)>;

// The characters (codes 0..255) a field accepts from the keyboard.
using TFieldChars = std::bitset<256>;

// A class reference of field classes (field definitions create their
// fields through it).
using TFieldClass = TClassOf<TField>;

// Field names compare ignoring case (in the user's locale).
bool SameFieldName(StringView a, StringView b);

class TField : public TComponent {
  VCL_CLASS(TField, TComponent)
  explicit TField(TComponent* owner = nullptr);
  ~TField() override;

  // --- binding -------------------------------------------------------------
  TDataSet* DataSet() const { return fDataSet; }
  // Moves the field into `dataSet`'s field list (out of its previous one).
  // Both data sets must be closed (EDatabaseError "Cannot perform this
  // operation on an open dataset"); a name that the new list already holds
  // raises "Duplicate field name '%s'".
  void SetDataSet(TDataSet* dataSet);
  const String& FieldName() const { return fFieldName; }
  // "Duplicate field name '%s'" when another field of the data set has the
  // name already; the name is unchanged then.
  void SetFieldName(StringView value);
  // The name with the names of the parent fields ("Address.Street",
  // "Items[2]").
  String FullName() const;
  TFieldType DataType() const { return fDataType; }
  TFieldKind FieldKind() const { return fFieldKind; }
  void SetFieldKind(TFieldKind value);
  bool Calculated() const { return fFieldKind == fkCalculated; }
  void SetCalculated(bool value) { SetFieldKind(value ? fkCalculated : fkData); }
  bool Lookup() const { return fFieldKind == fkLookup; }
  void SetLookup(bool value) { SetFieldKind(value ? fkLookup : fkData); }
  // Positive for a data field bound to a field definition (its number), -1
  // for calculated and lookup fields while bound, 0 while unbound.
  Integer FieldNo() const { return fFieldNo; }
  // Calculated and lookup fields: the offset of their presence byte in the
  // calculated-fields area; blob fields: their index among the blob fields.
  Integer Offset() const { return fOffset; }
  // Bytes of the native value (see the table at the top).
  virtual Integer DataSize() const { return 0; }
  Integer Size() const { return fSize; }
  // Checks the size for the field's type first (EDatabaseError "Invalid
  // field size"); the data set must be closed.
  void SetSize(Integer value);
  TObjectField* ParentField() const { return fParentField; }
  void SetParentField(TObjectField* value);
  TFieldLifeCycle LifeCycle() const { return fLifeCycle; }
  void SetLifeCycle(TFieldLifeCycle value) { fLifeCycle = value; }
  // Position in the data set's (or parent field's) field list; -1 without.
  Integer Index() const;
  void SetIndex(Integer value);
  virtual bool IsBlob() const { return false; }
  bool IsIndexField() const;

  // --- presentation --------------------------------------------------------
  // The label, or the field name while no label is set.
  String DisplayLabel() const { return fDisplayLabel.empty() ? fFieldName : fDisplayLabel; }
  void SetDisplayLabel(StringView value);
  String DisplayName() const { return DisplayLabel(); }
  // The width set, or the class's default width (characters).
  Integer DisplayWidth() const { return fDisplayWidth > 0 ? fDisplayWidth : DefaultWidth(); }
  void SetDisplayWidth(Integer value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool Required() const { return fRequired; }
  void SetRequired(bool value) { fRequired = value; }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  const String& EditMask() const { return fEditMask; }
  void SetEditMask(StringView value) { fEditMask = String(value); }
  const TFieldChars& ValidChars() const { return fValidChars; }
  void SetValidChars(const TFieldChars& value) { fValidChars = value; }
  // Whether the field takes the character as typed input: characters
  // 0..255 by ValidChars; others are taken by text fields only.
  virtual bool IsValidChar(Char c) const;
  // Whether the value can be changed now: a data field that is not read
  // only on a data set that can be modified.
  virtual bool CanModify() const;

  // --- the value -----------------------------------------------------------
  // Copies the native value into `buffer` (nothing when null); False for a
  // null value. While OnValidate runs, the value being validated.
  // EDatabaseError "Field '%s' has no dataset" without a data set.
  bool GetData(void* buffer) const;
  // Writes the native value (nullptr: null) through the data set.
  void SetData(const void* buffer);
  virtual bool IsNull() const;
  // Makes the value null.
  virtual void Clear();

  virtual String AsString() const;
  virtual void SetAsString(StringView value);
  virtual Integer AsInteger() const;
  virtual void SetAsInteger(Integer value);
  virtual Int64 AsLargeInt() const;
  virtual void SetAsLargeInt(Int64 value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual rtl::Currency AsCurrency() const;
  virtual void SetAsCurrency(rtl::Currency value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual TBytes AsBytes() const;
  virtual void SetAsBytes(const TBytes& value);
  // Null for a null value; Null and Empty clear the field.
  Variant AsVariant() const;
  void SetAsVariant(const Variant& value);
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }

  // The edit text and the display text (through OnGetText when assigned).
  String Text() const;
  String DisplayText() const;
  // Through OnSetText when assigned, else DoSetText.
  void SetText(const String& value);
  // The class's text of the value: `displayText` for showing, else for
  // editing; empty for null.
  virtual void GetText(String& text, bool displayText) const;
  // The class's reading of an edited text: SetAsString.
  virtual void DoSetText(const String& value);

  // --- events --------------------------------------------------------------
  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  // OnChange, when assigned.
  void Change();
  // OnValidate with `buffer` as the field's value for its duration.
  void Validate(const void* buffer);
  // Asks the controls bound to the field to take the focus.
  void FocusControl();

  // --- lookup fields -------------------------------------------------------
  TDataSet* LookupDataSet() const { return fLookupDataSet; }
  void SetLookupDataSet(TDataSet* value);
  const String& KeyFields() const { return fKeyFields; }
  void SetKeyFields(StringView value);
  const String& LookupKeyFields() const { return fLookupKeyFields; }
  void SetLookupKeyFields(StringView value);
  const String& LookupResultField() const { return fLookupResultField; }
  void SetLookupResultField(StringView value);

 protected:
  // The value classes set their type; field definitions set it through
  // SetFieldType, which takes only the types the class handles.
  void SetDataType(TFieldType value) { fDataType = value; }
  virtual void SetFieldType(TFieldType value);
  virtual Integer DefaultWidth() const { return 10; }
  // Refuses a size the type cannot have: EDatabaseError "Invalid field size".
  virtual void CheckTypeSize(Integer value) const;
  // A variant value of the class's type (not Null or Empty).
  virtual Variant GetAsVariantValue() const;
  virtual void SetVarValue(const Variant& value);
  // Lookup fields check their lookup information when bound.
  virtual void Bind(bool binding);
  // Drops what the field keeps of the record being edited (after a post or
  // cancel).
  virtual void FreeBuffers() {}
  // Forgets a lookup data set that goes.
  void Notification(TComponent* component, TOperation operation) override;
  // The lookup value of the current record into the calculated area.
  void CalcLookupValue();
  [[noreturn]] void AccessError(StringView typeName) const;
  // Raises "Cannot perform this operation on an open dataset" when the data
  // set is open.
  void CheckInactive() const;
  void PropertyChanged(bool layoutAffected);

  Integer fSize = 0;

 private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;

  TDataSet* fDataSet = nullptr;
  TFields* fFields = nullptr;  // the list the field is in
  TObjectField* fParentField = nullptr;
  String fFieldName;
  String fDisplayLabel;
  String fEditMask;
  String fKeyFields;
  String fLookupKeyFields;
  String fLookupResultField;
  TDataSet* fLookupDataSet = nullptr;
  TFieldChars fValidChars;
  mutable const void* fValueBuffer = nullptr;
  Integer fFieldNo = 0;
  Integer fOffset = 0;
  Integer fDisplayWidth = 0;
  TFieldType fDataType = ftUnknown;
  TFieldKind fFieldKind = fkData;
  TFieldLifeCycle fLifeCycle = lcPersistent;
  TAlignment fAlignment = taLeftJustify;
  bool fVisible = true;
  bool fReadOnly = false;
  bool fRequired = false;
  mutable bool fValidating = false;
};

// ---------------------------------------------------------------------------
// Text fields

// 8-bit text (code page 1250) of at most Size characters; longer values are
// cut to Size (the platform's rule for fixed-size text columns).
class TStringField : public TField {
  VCL_CLASS(TStringField, TField)
  explicit TStringField(TComponent* owner = nullptr);
  Integer DataSize() const override { return Size() + 1; }
  // Fixed-length text: trailing blanks are cut when read.
  bool FixedChar() const { return DataType() == ftFixedChar || DataType() == ftFixedWideChar; }
  void SetFixedChar(bool value);
  bool GetValue(String& value) const;

  String AsString() const override;
  // In an 8-bit field (on every road: the text, a value, a copied record) a
  // character its code page does not hold as it is raises EDatabaseError
  // naming the field and the character, and the field keeps its value.
  void SetAsString(StringView value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  void GetText(String& text, bool displayText) const override;
  // An 8-bit field takes only the characters its code page holds as they
  // are (one it would store as another character or as "?" is no valid
  // character); a wide field takes every character.
  bool IsValidChar(Char c) const override;

 protected:
  void SetFieldType(TFieldType value) override;
  Integer DefaultWidth() const override { return Size(); }
  void CheckTypeSize(Integer value) const override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// UTF-16 text of at most Size characters.
class TWideStringField : public TStringField {
  VCL_CLASS(TWideStringField, TStringField)
  explicit TWideStringField(TComponent* owner = nullptr);
  Integer DataSize() const override { return (Size() + 1) * 2; }
  bool GetValue(String& value) const;
  String AsString() const override;
  void SetAsString(StringView value) override;

 protected:
  void SetFieldType(TFieldType value) override;
};

// A GUID in its 38-character text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
class TGuidField : public TStringField {
  VCL_CLASS(TGuidField, TStringField)
  explicit TGuidField(TComponent* owner = nullptr);
  rtl::TGUID AsGuid() const;
  void SetAsGuid(const rtl::TGUID& value);
  // A text that is not a GUID raises "'%s' is not a valid GUID value for
  // field '%s'"; an empty text clears the field.
  void SetAsString(StringView value) override;

 protected:
  void SetFieldType(TFieldType value) override;
  void CheckTypeSize(Integer value) const override;
};

// ---------------------------------------------------------------------------
// Numbers

class TNumericField : public TField {
  VCL_CLASS(TNumericField, TField)
  explicit TNumericField(TComponent* owner = nullptr);
  const String& DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(StringView value);
  const String& EditFormat() const { return fEditFormat; }
  void SetEditFormat(StringView value);
  // Characters 0..255 by ValidChars only.
  bool IsValidChar(Char c) const override;

 protected:
  // The display format, or for the edit text the edit format when set.
  const String& FormatFor(bool displayText) const;

 private:
  String fDisplayFormat;
  String fEditFormat;
};

// A 32-bit integer; TSmallintField and TWordField keep 16 bits, with the
// range of their type. Values outside [MinValue, MaxValue] (when either is
// not 0) or outside the type's range raise "%s is not a valid value for
// field '%s'. The allowed range is %s to %s".
class TIntegerField : public TNumericField {
  VCL_CLASS(TIntegerField, TNumericField)
  explicit TIntegerField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 4; }
  Integer MinValue() const { return fMinValue; }
  void SetMinValue(Integer value) { fMinValue = value; }
  Integer MaxValue() const { return fMaxValue; }
  void SetMaxValue(Integer value) { fMaxValue = value; }
  bool GetValue(Integer& value) const;

  String AsString() const override;
  void SetAsString(StringView value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  TIntegerField(TComponent* owner, TFieldType type, Int64 minRange, Int64 maxRange);
  Integer DefaultWidth() const override { return 11; }
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
  void CheckRange(Int64 value) const;
  Int64 fMinRange;
  Int64 fMaxRange;

 private:
  Integer fMinValue = 0;
  Integer fMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  VCL_CLASS(TSmallintField, TIntegerField)
  explicit TSmallintField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 2; }

 protected:
  Integer DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  VCL_CLASS(TWordField, TIntegerField)
  explicit TWordField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 2; }

 protected:
  Integer DefaultWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
  VCL_CLASS(TAutoIncField, TIntegerField)
  explicit TAutoIncField(TComponent* owner = nullptr);
};

class TLargeintField : public TNumericField {
  VCL_CLASS(TLargeintField, TNumericField)
  explicit TLargeintField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 8; }
  Int64 MinValue() const { return fMinValue; }
  void SetMinValue(Int64 value) { fMinValue = value; }
  Int64 MaxValue() const { return fMaxValue; }
  void SetMaxValue(Int64 value) { fMaxValue = value; }
  bool GetValue(Int64& value) const;

  String AsString() const override;
  void SetAsString(StringView value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  Integer DefaultWidth() const override { return 15; }
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;

 private:
  Int64 fMinValue = 0;
  Int64 fMaxValue = 0;
};

// A 64-bit float; `Currency` makes the display text a currency amount.
class TFloatField : public TNumericField {
  VCL_CLASS(TFloatField, TNumericField)
  explicit TFloatField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 8; }
  bool Currency() const { return fCurrency; }
  void SetCurrency(bool value);
  // Significant digits of the general format (2..15, default 15).
  Integer Precision() const { return fPrecision; }
  void SetPrecision(Integer value);
  double MinValue() const { return fMinValue; }
  void SetMinValue(double value) { fMinValue = value; }
  double MaxValue() const { return fMaxValue; }
  void SetMaxValue(double value) { fMaxValue = value; }
  bool GetValue(double& value) const;

  String AsString() const override;
  void SetAsString(StringView value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  rtl::Currency AsCurrency() const override;
  void SetAsCurrency(rtl::Currency value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  TFloatField(TComponent* owner, TFieldType type);
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;

 private:
  double fMinValue = 0;
  double fMaxValue = 0;
  Integer fPrecision = 15;
  bool fCurrency = false;
};

class TCurrencyField : public TFloatField {
  VCL_CLASS(TCurrencyField, TFloatField)
  explicit TCurrencyField(TComponent* owner = nullptr);
};

// A packed decimal (TBcd) read as Currency; Size is the number of decimals
// (0..4, default 4), Precision the number of digits (1..32, default 32).
class TBCDField : public TNumericField {
  VCL_CLASS(TBCDField, TNumericField)
  explicit TBCDField(TComponent* owner = nullptr);
  Integer DataSize() const override { return Integer(sizeof(TBcd)); }
  bool Currency() const { return fCurrency; }
  void SetCurrency(bool value);
  Integer Precision() const { return fPrecision; }
  void SetPrecision(Integer value);
  rtl::Currency MinValue() const { return fMinValue; }
  void SetMinValue(rtl::Currency value) { fMinValue = value; }
  rtl::Currency MaxValue() const { return fMaxValue; }
  void SetMaxValue(rtl::Currency value) { fMaxValue = value; }
  bool GetValue(rtl::Currency& value) const;

  String AsString() const override;
  void SetAsString(StringView value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  rtl::Currency AsCurrency() const override;
  void SetAsCurrency(rtl::Currency value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  Integer DefaultWidth() const override { return fPrecision + 2; }
  void CheckTypeSize(Integer value) const override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;

 private:
  rtl::Currency fMinValue;
  rtl::Currency fMaxValue;
  Integer fPrecision = 32;
  bool fCurrency = false;
};

// ---------------------------------------------------------------------------
// Booleans and dates

class TBooleanField : public TField {
  VCL_CLASS(TBooleanField, TField)
  explicit TBooleanField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 2; }
  // "true text;false text" (default "True;False").
  String DisplayValues() const { return fDisplayValues; }
  void SetDisplayValues(StringView value);
  bool GetValue(bool& value) const;

  String AsString() const override;
  // Either text (ignoring case, also a leading part of it); an empty text
  // gives the value whose text is empty, else clears the field.
  void SetAsString(StringView value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  Integer DefaultWidth() const override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;

 private:
  String fDisplayValues;
  String fTextTrue;
  String fTextFalse;
};

// Date and time (ftDateTime); TDateField and TTimeField keep a date or a
// time of day only. The display text follows DisplayFormat, or the short
// date format (dates), the long time format (times) or "c" (both).
class TDateTimeField : public TField {
  VCL_CLASS(TDateTimeField, TField)
  explicit TDateTimeField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 8; }
  const String& DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(StringView value);
  bool GetValue(TDateTime& value) const;

  String AsString() const override;
  void SetAsString(StringView value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  Integer DefaultWidth() const override { return 18; }
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;

 private:
  String fDisplayFormat;
};

class TDateField : public TDateTimeField {
  VCL_CLASS(TDateField, TDateTimeField)
  explicit TDateField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 4; }

 protected:
  Integer DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  VCL_CLASS(TTimeField, TDateTimeField)
  explicit TTimeField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 4; }

 protected:
  Integer DefaultWidth() const override { return 10; }
};

// The native form of a date, time or date-and-time value of `type` (ftDate,
// ftTime, ftDateTime) in `buffer`, and back. Reading a form that names no
// valid day or time raises EConvertError "'%d.%d' is not a valid timestamp".
void DateTimeToNative(TFieldType type, TDateTime value, void* buffer);
TDateTime NativeToDateTime(TFieldType type, const void* buffer);

// ---------------------------------------------------------------------------
// Bytes

class TBinaryField : public TField {
  VCL_CLASS(TBinaryField, TField)
  TBytes AsBytes() const override;
  void SetAsBytes(const TBytes& value) override;
  // The bytes as 8-bit text; a text with a character the code page lacks
  // raises EDatabaseError naming the field and the character.
  String AsString() const override;
  void SetAsString(StringView value) override;
  void GetText(String& text, bool displayText) const override;

 protected:
  TBinaryField(TComponent* owner, TFieldType type);
  void CheckTypeSize(Integer value) const override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
};

// Exactly Size bytes (shorter values are padded with zeros, longer ones
// refused with "Invalid value for field '%s'").
class TBytesField : public TBinaryField {
  VCL_CLASS(TBytesField, TBinaryField)
  explicit TBytesField(TComponent* owner = nullptr);
  Integer DataSize() const override { return Size(); }
};

// Up to Size bytes.
class TVarBytesField : public TBinaryField {
  VCL_CLASS(TVarBytesField, TBinaryField)
  explicit TVarBytesField(TComponent* owner = nullptr);
  Integer DataSize() const override { return Size() + 2; }
};

// ---------------------------------------------------------------------------
// Blobs: the value is read and written through the data set's blob streams.

class TBlobField : public TField {
  VCL_CLASS(TBlobField, TField)
  explicit TBlobField(TComponent* owner = nullptr);
  bool IsBlob() const override { return true; }
  TFieldType BlobType() const { return DataType(); }
  void SetBlobType(TFieldType value) { SetFieldType(value); }
  // Set when the value was written through a blob stream since the record
  // was last read.
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  Int64 BlobSize() const;

  void LoadFromStream(rtl::TStream* stream);
  void SaveToStream(rtl::TStream* stream) const;
  void LoadFromFile(StringView fileName);
  void SaveToFile(StringView fileName) const;

  bool IsNull() const override;
  void Clear() override;
  TBytes AsBytes() const override;
  void SetAsBytes(const TBytes& value) override;
  // Binary blobs and 8-bit memos: the bytes as 8-bit text (code page 1250);
  // a text with a character the code page lacks raises EDatabaseError naming
  // the field and the character, and the field keeps its value.
  String AsString() const override;
  void SetAsString(StringView value) override;
  // "(BLOB)", "(GRAPHIC)", ... (the type's name in upper case, lower case
  // when null) for showing; AsString for editing.
  void GetText(String& text, bool displayText) const override;

 protected:
  TBlobField(TComponent* owner, TFieldType type);
  void SetFieldType(TFieldType value) override;
  void CheckTypeSize(Integer value) const override;
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
  void FreeBuffers() override { fModified = false; }
  // A stream over the value; EDatabaseError "Cannot access field '%s' as
  // type Blob" when the data set offers none.
  std::unique_ptr<rtl::TStream> BlobStream(TBlobStreamMode mode) const;

 private:
  bool fModified = false;
};

// 8-bit text (code page 1250) in a blob.
class TMemoField : public TBlobField {
  VCL_CLASS(TMemoField, TBlobField)
  explicit TMemoField(TComponent* owner = nullptr);

 protected:
  TMemoField(TComponent* owner, TFieldType type) : TBlobField(owner, type) {}
  Variant GetAsVariantValue() const override;

 public:
  // A character the 8-bit memo's code page lacks is not typed (a wide memo
  // takes every character).
  bool IsValidChar(Char c) const override;
};

// UTF-16 text (little-endian) in a blob.
class TWideMemoField : public TMemoField {
  VCL_CLASS(TWideMemoField, TMemoField)
  explicit TWideMemoField(TComponent* owner = nullptr);
  String AsString() const override;
  void SetAsString(StringView value) override;

 protected:
  void SetFieldType(TFieldType value) override;
};

class TGraphicField : public TBlobField {
  VCL_CLASS(TGraphicField, TBlobField)
  explicit TGraphicField(TComponent* owner = nullptr);
};

// ---------------------------------------------------------------------------
// Object fields: ADT and array fields hold child fields (their own field
// list); a data-set field names a nested data set; a reference field holds
// a reference value as bytes.

class TObjectField : public TField {
  VCL_CLASS(TObjectField, TField)
  ~TObjectField() override;
  // The child fields (ADT members, array elements).
  TFields* Fields() const { return fFields.get(); }
  Integer FieldCount() const;
  const String& ObjectType() const { return fObjectType; }
  void SetObjectType(StringView value) { fObjectType = String(value); }
  // Null when every child is null.
  bool IsNull() const override;

 protected:
  TObjectField(TComponent* owner, TFieldType type);
  // An array of the children's values.
  Variant GetAsVariantValue() const override;
  void SetVarValue(const Variant& value) override;
  void GetText(String& text, bool displayText) const override;

 private:
  std::unique_ptr<TFields> fFields;
  String fObjectType;
};

class TADTField : public TObjectField {
  VCL_CLASS(TADTField, TObjectField)
  explicit TADTField(TComponent* owner = nullptr);
};

// Size is the number of elements.
class TArrayField : public TObjectField {
  VCL_CLASS(TArrayField, TObjectField)
  explicit TArrayField(TComponent* owner = nullptr);
};

class TDataSetField : public TObjectField {
  VCL_CLASS(TDataSetField, TObjectField)
  explicit TDataSetField(TComponent* owner = nullptr);
  // The data set that shows the nested records; not owned.
  TDataSet* NestedDataSet() const { return fNestedDataSet; }
  void SetNestedDataSet(TDataSet* value) { fNestedDataSet = value; }

 private:
  TDataSet* fNestedDataSet = nullptr;
};

class TReferenceField : public TDataSetField {
  VCL_CLASS(TReferenceField, TDataSetField)
  explicit TReferenceField(TComponent* owner = nullptr);
  const String& ReferenceTableName() const { return fReferenceTableName; }
  void SetReferenceTableName(StringView value) { fReferenceTableName = String(value); }
  Integer DataSize() const override { return Size() + 2; }
  TBytes AsBytes() const override;
  void SetAsBytes(const TBytes& value) override;

 private:
  String fReferenceTableName;
};

// Every field of a data set in one list: each top-level field followed by
// its child fields (depth first), found by full name.
class TFieldList : public rtl::TObject {
 public:
  Integer Count() const { return Integer(fList.size()); }
  // EDatabaseError "Field index out of range" outside 0 .. Count - 1.
  TField* Fields(Integer index) const;
  Integer IndexOf(const TField* field) const;
  // The field of that full name (ignoring case); nullptr when none.
  TField* FindField(StringView fullName) const;
  // EDatabaseError "Field '%s' not found" when there is none.
  TField* FieldByName(StringView fullName) const;

 private:
  friend class TDataSet;
  std::vector<TField*> fList;
};

// The field class a field definition of `type` creates by default; a nil
// reference for the types this layer has no field class for.
TFieldClass DefaultFieldClass(TFieldType type);

// Unit start-up: the field classes are registered by name, and the display
// and edit formats of numeric and date-time fields are published (the
// framework looks for them by name); the finaliser takes both back.
void InitializeDbFields();
void FinalizeDbFields();

// ---------------------------------------------------------------------------

// A data set's (or an object field's) ordered list of fields. The list does
// not own the fields while they live, but destroys those still in it when
// it is cleared or destroyed.
class TFields : public rtl::TObject {
 public:
  explicit TFields(TDataSet* dataSet, TObjectField* parent = nullptr);
  ~TFields() override;

  TDataSet* DataSet() const { return fDataSet; }
  TObjectField* ParentField() const { return fParent; }
  Integer Count() const { return Integer(fList.size()); }
  // EDatabaseError "Field index out of range" outside 0 .. Count - 1.
  TField* Fields(Integer index) const;
  TField* operator[](Integer index) const { return Fields(index); }
  Integer IndexOf(const TField* field) const;
  // The field of that name (ignoring case); nullptr when there is none.
  TField* FindField(StringView name) const;
  // EDatabaseError "Field '%s' not found" when there is none.
  TField* FieldByName(StringView name) const;
  // The data field bound to definition number `fieldNo`; nullptr when none.
  TField* FieldByNumber(Integer fieldNo) const;
  // lcAutomatic and/or lcPersistent as the fields in the list have them.
  TFieldLifeCycles LifeCycles() const;
  // Destroys every field in the list.
  void Clear();
  // Raises "Field '%s' not found" for the first name of the list (names
  // separated by ";") that is no field.
  void CheckFieldNames(StringView names) const;

  auto begin() const { return fList.begin(); }
  auto end() const { return fList.end(); }

 private:
  friend class TField;
  void Add(TField* field);
  void Remove(TField* field);
  void Move(TField* field, Integer index);
  void Changed();

  TDataSet* fDataSet;
  TObjectField* fParent;
  std::vector<TField*> fList;
};

}  // namespace vcl
