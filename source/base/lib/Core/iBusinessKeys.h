// Business keys: the description of one key of a business class (a named
// order and search path: its title, the expression that yields the key
// value, its SQL fragment, the data type of its values, flags and action
// map), the comparison of two key values by key data type, the list of key
// descriptions that a keys definition holds, and the keys-definition
// interface itself (implemented in uKeysDefinition.h).
//
// Key values travel as texts. `CfxBusinessKey::Compare` orders two of them
// by the key's data type and never raises: a text that does not convert to
// the type's number counts as 0.
#pragma once

#include <vector>

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TStrings;
}

namespace zt {

struct IZtKeysStructure;

enum TZtKeyDataType : Byte {
  ktUnknown = 0,
  ktString,
  ktASCIIString,
  ktInteger,
  ktFloat,
  ktCurrency,
  ktDateTime = 6,
};

enum TZtBusinessKeyFlag : Byte {
  kfDefault = 0,
  kfInternal,
  kfIndexed,
  kfUnique,
  kfImmutable,
  kfDefaultTextKey,
  kfForSearch,
  kfNotForCombo,
  kfNoSQLFragment,
  kfWhisperer,
  kfDoNotCreateCrossTableIndex = 10,
};
// Stored in 2 bytes, bit n for flag n.
using TZtBusinessKeyFlags = TSet<TZtBusinessKeyFlag, std::uint16_t>;
static_assert(sizeof(TZtBusinessKeyFlags) == 2);

// The action numbers 0..7; the map is stored in one byte.
using TZtBusinessKeyActionRange = Byte;
using TZtBusinessKeyActionMap = TSet<TZtBusinessKeyActionRange, std::uint8_t>;
static_assert(sizeof(TZtBusinessKeyActionMap) == 1);

inline constexpr char16_t SZtIDKeyDisplayName[] = u"Interný identifikátor";

struct TZtBusinessKeyDescRecord {
  // Cleared (see Clear).
  TZtBusinessKeyDescRecord() { Clear(); }

  // Every text empty, expression field code 0, ktUnknown, no flags, empty
  // map.
  void Clear();
  // The identity key: "ID", ktString, "Interný identifikátor", expression
  // "ID", SQL "A.ID" (for the current dialect), flags [kfInternal].
  void InitializeIDKey();
  void InitializeExpressionFieldCode(Integer value) { fExpressionFieldCode = value; }

  // Name and DisplayName keep their first 30 characters.
  const String& Name() const { return fName; }
  void SetName(StringView value);
  const String& DisplayName() const { return fDisplayName; }
  void SetDisplayName(StringView value);
  Integer ExpressionFieldCode() const { return fExpressionFieldCode; }
  const String& Expression() const { return fExpression; }
  void SetExpression(StringView value) { fExpression = value; }
  // Stored as converted for the current database dialect.
  const String& SQL() const { return fSQL; }
  void SetSQL(StringView value);
  const String& JoinSQL() const { return fJoinSQL; }
  void SetJoinSQL(StringView value) { fJoinSQL = value; }
  const String& SimpleFilterCondition() const { return fSimpleFilterCondition; }
  void SetSimpleFilterCondition(StringView value) { fSimpleFilterCondition = value; }
  const String& OrderLinkID() const { return fOrderLinkID; }
  void SetOrderLinkID(StringView value) { fOrderLinkID = value; }
  // MaxInt after Clear.
  Integer CheckClearKeyStructure() const { return fCheckClearKeyStructure; }

  TZtKeyDataType DataType = ktUnknown;
  TZtBusinessKeyFlags Flags;
  TZtBusinessKeyActionMap Map;

 private:
  String fName;
  String fDisplayName;
  Integer fExpressionFieldCode = 0;
  String fExpression;
  String fSQL;
  String fJoinSQL;
  String fSimpleFilterCondition;
  String fOrderLinkID;
  Integer fCheckClearKeyStructure = MaxInt;
};

using PZtBusinessKeyDescRecord = const TZtBusinessKeyDescRecord*;

struct CfxBusinessKey {
  CfxBusinessKey() = delete;

  // Three-way comparison of two key values of `dataType`; 0 for equal keys:
  // - ktString: Slovak collation ignoring case, -1/0/1;
  // - ktASCIIString: ordinal with only a-z folded, negative/0/positive;
  // - ktInteger: as integers, -1/0/1;
  // - ktFloat, ktDateTime: as floating-point numbers (thread format
  //   settings), -1/0/1 (0 also when a value is not a number);
  // - ktCurrency: as currency amounts (four decimals), -1/0/1;
  // - ktUnknown: as ktString.
  // An empty or unconvertible number text counts as 0.
  static Integer Compare(TZtKeyDataType dataType, StringView key1, StringView key2);
  // ktUnknown compares as text. For ktInteger, ktFloat and ktDateTime empty
  // texts sort after every other value (both empty: 0). Otherwise Compare.
  static Integer CompareTakeIntoAccountKeyType(StringView string1, StringView string2,
                                               TZtKeyDataType keyType);
};

// An owned list of key description records (copies of what is added).
class TZtKeyDescriptions : public TObject {
 public:
  TZtKeyDescriptions() = default;

  // Appends a copy; returns its index.
  Integer Add(const TZtBusinessKeyDescRecord& item);
  // The list becomes a copy of `source` (nil: empty). Assigning a list to
  // itself changes nothing.
  void Assign(const TZtKeyDescriptions* source);
  // The list becomes a copy of the structure's keys in their order (nil:
  // empty).
  void Assign(IZtKeysStructure* source);
  void Clear() { fKeysList.clear(); }
  Integer Count() const { return Integer(fKeysList.size()); }
  // A copy of the record; an index outside 0..Count-1 raises EListError.
  TZtBusinessKeyDescRecord GetItem(Integer index) const;
  // The first record whose Name / Expression equals the text ignoring case
  // (Slovak rules); -1 when none.
  Integer IndexOfName(StringView keyName) const;
  Integer IndexOfExpression(StringView keyExpression) const;

 private:
  std::vector<TZtBusinessKeyDescRecord> fKeysList;
};

struct IZtKeysDefinition : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{00898F00-BA9A-11D1-950D-0000E8D78F59}");
  // The definition's own list; it stays owned by the definition.
  virtual TZtKeyDescriptions* GetKeyDescriptions() = 0;
  // Clears `names`, then appends every key's name in order.
  virtual void FillKeyNames(rtl::TStrings* names) = 0;
  // The own list becomes a copy of `keyDef`'s list.
  virtual void Assign(IZtKeysDefinition* keyDef) = 0;
};

}  // namespace zt
