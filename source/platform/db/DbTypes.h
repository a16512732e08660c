// The shared vocabulary of the data-access layer: field types and kinds,
// data-set states and events, the record-fetch modes and results, bookmark
// flags, locate options, bookmarks as byte arrays, and the database error
// with its raising helpers.
//
// The enumerations keep the platform's order: other layers store and compare
// their ordinals (a field type's ordinal is the column kind of stored
// tables, the edit states are ordinals 2 to 4).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Byte;
using rtl::Cardinal;
using rtl::Char;
using rtl::Exception;
using rtl::Int64;
using rtl::Integer;
using rtl::NativeInt;
using rtl::SmallInt;
using rtl::String;
using rtl::StringView;
using rtl::TBytes;
using rtl::Word;

class TComponent;

// Field types, in the platform's order (52 of them).
enum TFieldType : Byte {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
  ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
  ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};
inline constexpr Integer FieldTypeCount = Integer(ftSingle) + 1;
// The type's name as messages print it ("String", "Integer", "WideString").
String FieldTypeName(TFieldType type);
// The types whose values live outside the record buffer (blob streams).
bool IsBlobFieldType(TFieldType type);
// ADT, array, reference and data-set fields, which carry child fields or a
// nested data set.
bool IsObjectFieldType(TFieldType type);

enum TFieldKind : Byte { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
using TFieldKinds = rtl::TSet<TFieldKind>;

enum TDataSetState : Byte {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};
using TDataSetStates = rtl::TSet<TDataSetState>;
// The states in which a record is being changed.
inline constexpr TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};
// The states in which field values may be written.
inline constexpr TDataSetStates dsWriteModes{dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
                                             dsNewValue, dsInternalCalc};

enum TDataEvent : Byte {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
  deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange
};

enum TGetMode : Byte { gmCurrent, gmNext, gmPrior };
enum TGetResult : Byte { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : Byte { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TResyncModeItem : Byte { rmExact, rmCenter };
using TResyncMode = rtl::TSet<TResyncModeItem>;
enum TLocateOption : Byte { loCaseInsensitive, loPartialKey };
using TLocateOptions = rtl::TSet<TLocateOption>;
enum TBlobStreamMode : Byte { bmRead, bmWrite, bmReadWrite };
enum TFieldAttribute : Byte { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = rtl::TSet<TFieldAttribute>;
enum TFieldLifeCycle : Byte { lcAutomatic, lcPersistent };
using TFieldLifeCycles = rtl::TSet<TFieldLifeCycle>;
enum TDataAction : Byte { daFail, daAbort, daRetry };
using rtl::TAlignment;
using rtl::taCenter;
using rtl::taLeftJustify;
using rtl::taRightJustify;

// A record buffer of a data set (its layout is the data set's own).
using TRecordBuffer = Byte*;
// A bookmark: the bytes a data set gives to name one of its records; empty
// for none.
using TBookmark = TBytes;

// The error of the data-access layer.
RTL_DECLARE_EXCEPTION(EDatabaseError, Exception)

// Raises EDatabaseError with `message`, prefixed by "<name>: " when a named
// component is given.
[[noreturn]] void DatabaseError(StringView message, const TComponent* component = nullptr);
// The same with the message formatted from `format` and `args`.
[[noreturn]] void DatabaseErrorFmt(StringView format, std::initializer_list<rtl::TVarRec> args,
                                   const TComponent* component = nullptr);

}  // namespace vcl
