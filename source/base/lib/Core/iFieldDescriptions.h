// Field descriptions of business classes: the record that says what one
// field is (code, name, kinds, data type, size, how it is shown and typed,
// the class a link points to, value limits), its reset, the default display
// formats of the numeric and date types, and small helpers on field codes and
// alignment. Structures (uStructures.h) store these records and complete what
// a class left open.
//
// Field codes below 800000 are the class's own (fixed) fields; codes from
// 800000 up are user-defined fields.
//
// Display formats are float-format strings: "0" a mandatory digit, "#" an
// optional one, "." the decimal point, "," before the point switches the
// thousands separators on.
#pragma once

#include <vector>

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

enum TZtBusinessFieldKind : Byte {
  fkPersistent = 0,
  fkObjectLink,
  fkObjectCollection,
  fkReplicatable,
  fkOwned,
  fkObjectValidate,
  fkAutoRO,
  fkDoNotIterateDA,
  fkNotUserEdit,
  fkUseInDynSQL,
  fkHistory = 10,
  fkForcedField,
  fkOwner,
  fkImportable,
  fkNotForBevel,
  fkCurrency,
  fkInCurrency,
  fkInLocalCurrency,
  fkCurrRate,
  fkRefCurrRate,
  fkMultiChangeable = 20,
  fkUDFCaseSensitive,
  fkDurationInS,
  fkAnsiCaseSensitive,
  fkEnumeration = 24,
  fkDataProtectionUnable,
  fkAutoWO,
  fkAPIAdminOnlyAccess,
  fkAPINoAccess,
  fkSharedPicture,
  fkAPIPersistent = 30,
};
// Stored in 4 bytes, bit n for kind n.
using TZtBusinessFieldKinds = TSet<TZtBusinessFieldKind, std::uint32_t>;
static_assert(sizeof(TZtBusinessFieldKinds) == 4);

enum TZtFieldAlignment : Byte { faDefault = 0, faLeftJustify, faRightJustify, faCenter };
enum TZtFieldsSource : Byte { fsFixed = 0, fsUser, fsBoth };

// The first code of the user-defined fields.
inline constexpr Integer ZtFirstUserFieldCode = 800000;
// The display format that asks for the data type's default.
inline constexpr char16_t ZtDefaultDisplayFormat[] = u"<Default>";

struct TZtBusinessFieldDescRecord {
  // Cleared (see Clear).
  TZtBusinessFieldDescRecord() { Clear(); }

  // Name empty, Code 0, no kinds, dtUnknown, Size -1 (not given), Precision
  // 0, empty label and hint, DisplayWidth 1, empty ValidChars, null CLSID,
  // DisplayFormat "<Default>", faDefault, the limits 0, PosIndex 0, ShowTime
  // false, no user-field definition.
  void Clear();

  // Sets DisplayFormat by data type: integers "0" for an enumeration, else
  // ZtMakeNumberFormat(Size, 0); floats, currency and BCD
  // ZtMakeNumberFormat(Size, Precision); dates and times the short date
  // format of `settings`; any other type the empty text.
  void InitDefaultDisplayFormat(const TFormatSettings& settings);

  // The three display texts keep their first 100 characters.
  const String& DisplayLabel() const { return fDisplayLabel; }
  void SetDisplayLabel(StringView value);
  const String& DisplayHint() const { return fDisplayHint; }
  void SetDisplayHint(StringView value);
  const String& DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(StringView value);

  String Name;
  Integer Code = 0;
  TZtBusinessFieldKinds Kind;
  TZtDataType DataType = dtUnknown;
  Integer Size = -1;  // length or total digits; -1 = not given
  Integer Precision = 0;
  Integer DisplayWidth = 1;
  String ValidChars;  // a regular-expression character class
  TGUID CLSID;        // the class of a link or collection field
  TZtFieldAlignment Alignment = faDefault;
  double MinValueFloat = 0;
  double MaxValueFloat = 0;
  double MinValueInteger = 0;
  double MaxValueInteger = 0;
  Integer PosIndex = 0;
  bool ShowTime = false;
  IPtr<IInterface> UserFieldDef2;  // the definition object of a user field

 private:
  String fDisplayLabel;
  String fDisplayHint;
  String fDisplayFormat;
};

using PZtBusinessFieldDescRecord = const TZtBusinessFieldDescRecord*;
using TZtBusinessFieldDescArray = std::vector<TZtBusinessFieldDescRecord>;

// The text's first `maxLength` characters; a surrogate pair at the cut is
// dropped whole rather than split.
String ZtCutText(StringView text, Integer maxLength);

// True for the codes of fixed fields (below 800000).
bool ZtIsPredefinedFieldCode(Integer code);

// ZtMakeNumberFormatEx(size, precision, precision, false).
String ZtMakeNumberFormat(Integer size, Integer precision);
// (size - decimals - 1) optional digits, then ZtMakeDecimalsFormat.
String ZtMakeNumberFormatEx(Integer size, Integer decimals, Integer minDecimals,
                            bool optionalDecimals);
// "0," followed, when `decimals` > 0, by "." and `minDecimals` zeros and
// then (decimals - minDecimals) optional digits, or, with
// `optionalDecimals`, (max(decimals, 9) - minDecimals). `decimals` below
// `minDecimals` is an assertion failure.
String ZtMakeDecimalsFormat(Integer decimals, Integer minDecimals, bool optionalDecimals);

// faRightJustify and faCenter map to their own; faDefault and faLeftJustify
// to taLeftJustify.
rtl::TAlignment ZtFieldAlignmentToAlignment(TZtFieldAlignment value);

}  // namespace zt
