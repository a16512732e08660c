/*
 * Runs one SQL statement on a shared SQLite connection and moves values between it and the
 * framework's row buffers. The statement is prepared on first use and kept until the text changes
 * or the command goes. Execute binds, runs and stops on the first row; Fetch then copies the
 * current row and Next moves on, until GetEOF is True. Load, Test, Delete, Insert and Save do
 * their work in one call and reset the statement. Calls that touch the statement hold the
 * connection's lock, and the private helpers rely on their caller having taken it.
 */
#include "host/HostSQLCommand.h"

#include <limits>

#include "host/HostStandIn.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt::host {

namespace {

inline constexpr char16_t SHostUnnamedParameter[] =
    u"The statement has an unnamed parameter (%d); the host binds parameters by name only.";
inline constexpr char16_t SHostParameterMissing[] = u"The parameter %s has no value.";
inline constexpr char16_t SHostParameterType[] = u"The parameter %s is of type %s, which has no SQL value.";
inline constexpr char16_t SHostColumnValue[] = u"The value of column %s (%s) cannot be read as %s.";
inline constexpr char16_t SHostColumnsDiffer[] = u"The rows buffer has %d columns, the statement %d.";
inline constexpr char16_t SHostNoRow[] = u"The statement stands on no row.";
inline constexpr char16_t SHostNoTargetRow[] = u"The rows buffer has no row to fetch into.";

// Room is the length in characters of a dtString column and 0 for the other types.
struct TColumnType {
  TZtDataType Type;
  Integer Room;
};

const char16_t* ValueClassName(THostValueClass c) {
  switch (c) {
    case THostValueClass::Null: return u"NULL";
    case THostValueClass::Integer: return u"integer";
    case THostValueClass::Float: return u"float";
    case THostValueClass::Text: return u"text";
    case THostValueClass::Blob: return u"blob";
  }
  return u"?";
}

String DataTypeName(TZtDataType type) {
  const Integer i = Integer(type);
  return i >= 0 && i < ZtDataTypeCount ? ZtDataTypeNames[i] : String(u"?");
}

bool Has(StringView text, StringView part) { return text.find(part) != StringView::npos; }

// The column type for a declared type (upper-cased), or by the value of the
// first row for an expression.
TColumnType ColumnTypeOf(StringView declared, THostValueClass first) {
  // The names are searched as substrings, so the order of the tests matters: BIGINT has to come
  // before INT, and DATETIME and TIMESTAMP before DATE and TIME.
  const String t = UpperCase(Trim(declared));
  if (t.empty()) {
    // An expression has no declared type. Text and NULL both end as dtMemo, which sets no length
    // limit.
    switch (first) {
      case THostValueClass::Integer: return {dtInt64, 0};
      case THostValueClass::Float: return {dtFloat, 0};
      case THostValueClass::Blob: return {dtVarBytes, 0};
      default: return {dtMemo, 0};
    }
  }
  // A logical value is kept as a text of one character.
  if (Has(t, u"BOOL")) return {dtString, 1};
  if (Has(t, u"BIGINT") || Has(t, u"INT64")) return {dtInt64, 0};
  if (Has(t, u"INT")) return {dtInteger, 0};
  // "VARCHAR(40)" gives dtString with room 40; "VARCHAR" without a length, or with one of 0 or
  // above 1000000, gives dtMemo. The digit loop stops once n passes 1000000, so a long number
  // cannot overflow it.
  if (Has(t, u"CHAR") || Has(t, u"STRING")) {
    const size_t open = t.find(u'(');
    if (open != String::npos) {
      Int64 n = 0;
      size_t i = open + 1;
      while (i < t.size() && t[i] == u' ') ++i;
      const size_t start = i;
      while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && n <= 1000000) n = n * 10 + (t[i++] - u'0');
      if (i > start && n > 0 && n <= 1000000) return {dtString, Integer(n)};
    }
    return {dtMemo, 0};
  }
  if (Has(t, u"TEXT") || Has(t, u"CLOB") || Has(t, u"MEMO")) return {dtMemo, 0};
  if (Has(t, u"BLOB") || Has(t, u"BINARY")) return {dtVarBytes, 0};
  if (Has(t, u"DATETIME") || Has(t, u"TIMESTAMP")) return {dtDateTime, 0};
  if (Has(t, u"DATE")) return {dtDate, 0};
  if (Has(t, u"TIME")) return {dtTime, 0};
  if (Has(t, u"REAL") || Has(t, u"DOUB") || Has(t, u"FLOA") || Has(t, u"NUMERIC") || Has(t, u"DECIMAL") ||
      Has(t, u"MONEY") || Has(t, u"CURRENCY"))
    return {dtFloat, 0};
  return {dtMemo, 0};
}

}  // namespace

// Answers the length limit of a declared text type, 0 meaning none: "CHAR(10)" gives 10, "BOOLEAN"
// 1, "TEXT" and "INTEGER" 0.
Integer HostDeclaredTextRoom(StringView declaredType) {
  if (Trim(declaredType).empty()) return 0;
  const TColumnType type = ColumnTypeOf(declaredType, THostValueClass::Null);
  return type.Type == dtString ? type.Room : 0;
}

namespace {

// Takes off one leading SQLite parameter mark, so ":FIRM", "@FIRM" and "$FIRM" all name the field
// FIRM.
String ParamBaseName(const String& name) {
  return !name.empty() && (name[0] == u':' || name[0] == u'@' || name[0] == u'$') ? name.substr(1) : name;
}

}  // namespace

THostSQLCommand::THostSQLCommand(THost* host, std::shared_ptr<THostSQLiteConnection> connection, String sql)
    : fHost(host), fConnection(std::move(connection)), fSQL(std::move(sql)), fId(ZRLGuid::CreateNewPacked()) {}

THostSQLCommand::~THostSQLCommand() {
  // The connection may be in use by other commands, so the statement is released under the lock,
  // while fConnection still keeps the connection alive.
  THostSQLiteGuard guard(fConnection->Lock());
  fStatement.reset();
}

void THostSQLCommand::Record(StringView call) {
  // Asking first saves building the text when nothing is being recorded.
  if (fHost->Recording()) fHost->Record(u"SQL." + String(call));
}

// Prepares the text at the first need, so "Prepare" is recorded once per text and not per
// execution. When preparing raises, fStatement stays empty and the next call tries again.
THostSQLiteStatement& THostSQLCommand::Statement() {
  if (!fStatement) {
    Record(u"Prepare " + fSQL);
    fStatement = fConnection->Prepare(fSQL);
  }
  return *fStatement;
}

bool THostSQLCommand::GetEOF() { return !fHasRow; }

bool THostSQLCommand::GetOpened() { return fOpened; }

String THostSQLCommand::GetSQL() { return fSQL; }

// The old statement belongs to the old text and is dropped together with its result; the new text
// is prepared only when next needed.
void THostSQLCommand::SetSQL(const String& value) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"SetSQL");
  fStatement.reset();
  fSQL = value;
  fOpened = false;
  fHasRow = false;
  fRowsAffected = 0;
}

void THostSQLCommand::Close() {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Close");
  // The prepared statement is kept for another execution, only its position and its bound values
  // go.
  if (fStatement) {
    fStatement->Reset();
    fStatement->ClearBindings();
  }
  fOpened = false;
  fHasRow = false;
}

// Gives every parameter of the statement a value from the buffer's field of the same name. A
// parameter without a field raises EHost, so a nil buffer suits only a statement without
// parameters.
void THostSQLCommand::Bind(TZtCustomRowBuffer* params) {
  THostSQLiteStatement& stmt = Statement();
  // SQLite refuses to bind to a statement that is under way, so it is reset first. Clearing drops
  // the values of the execution before.
  stmt.Reset();
  stmt.ClearBindings();
  const Integer count = stmt.ParamCount();
  for (Integer p = 1; p <= count; ++p) {
    const String name = stmt.ParamName(p);
    // SQLite gives a plain "?" no name and reports "?1" under that very text; neither can be
    // matched to a field.
    if (name.empty() || name[0] == u'?') throw EHost(Format(SHostUnnamedParameter, {p}));
    const Integer col = params ? params->Structure()->FindField(ParamBaseName(name)) : -1;
    if (col < 0) throw EHost(Format(SHostParameterMissing, {name}));
    if (params->IsNull(col)) {
      stmt.BindNull(p);
      continue;
    }
    const TZtRowBufferField& field = params->Structure()->Field(col);
    switch (field.fDataType) {
      case dtString:
      case dtMemo:
        try {
          stmt.BindText(p, params->GetStrDataN(col).fValue);
        } catch (const EHost& e) {
          // The buffer's own message does not say which parameter was meant, so its name is put in
          // front.
          throw EHost(name + u": " + e.Message());
        }
        break;
      case dtInteger: stmt.BindInt64(p, params->GetIntData(col)); break;
      case dtInt64: stmt.BindInt64(p, params->GetInt64Data(col)); break;
      case dtFloat:
      case dtDate:
      case dtTime:
      // Dates and times are bound as the plain floating-point number the buffer holds, the same
      // form CopyRow reads back.
      case dtDateTime: stmt.BindDouble(p, params->GetFloatData(col)); break;
      case dtVarBytes: {
        const void* data = nullptr;
        const Integer size = params->GetBlobData(col, data);
        stmt.BindBlob(p, data, size);
        break;
      }
      default:
        throw EHost(Format(SHostParameterType, {name, DataTypeName(field.fDataType)}));
    }
  }
}

// For statements about one object: whatever its name, a parameter gets the object's id, unless a
// version was passed and the name is one of the three version names. In "ID = :ID AND OBJVERSION =
// :ObjVersion" with version 7, the first gets the id and the second 7.
void THostSQLCommand::BindId(const String& oid, const Integer* version) {
  THostSQLiteStatement& stmt = Statement();
  stmt.Reset();
  stmt.ClearBindings();
  const Integer count = stmt.ParamCount();
  for (Integer p = 1; p <= count; ++p) {
    const String name = UpperCase(ParamBaseName(stmt.ParamName(p)));
    if (version && (name == u"VERSION" || name == u"OBJVER" || name == u"OBJVERSION"))
      stmt.BindInt64(p, *version);
    else
      stmt.BindText(p, oid);
  }
}

void THostSQLCommand::Run() {
  THostSQLiteStatement& stmt = Statement();
  // SQLite's Changes keeps the count of the last row change even after a statement that changes
  // none. After an update of 5 rows a CREATE TABLE would still see 5; the unmoved total shows that
  // the answer is 0.
  const Int64 before = fConnection->TotalChanges();
  fOpened = true;
  fRowsAffected = 0;
  fHasRow = stmt.Step();
  if (stmt.ColumnCount() == 0) {
    // A statement without a result changes rows (or nothing).
    fRowsAffected = fConnection->TotalChanges() == before ? 0 : fConnection->Changes();
    fHasRow = false;
    stmt.Reset();
  }
}

// Replaces the structure with one field per result column. The update is closed on the error path
// too, so BeginUpdate and EndUpdate stay paired.
void THostSQLCommand::FillStructure(TZtRowBufferStructure* structure) {
  THostSQLiteStatement& stmt = Statement();
  const Integer count = stmt.ColumnCount();
  structure->BeginUpdate();
  try {
    structure->Clear();
    for (Integer i = 0; i < count; ++i) {
      // A column's value class can be read only while the statement stands on a row; without one,
      // expressions become dtMemo.
      const TColumnType type = ColumnTypeOf(stmt.ColumnDeclaredType(i),
                                            fHasRow ? stmt.ColumnClass(i) : THostValueClass::Null);
      structure->AddNewField()->Init(stmt.ColumnName(i), type.Type, type.Room);
    }
    structure->CalculateRecordSize();
  } catch (...) {
    structure->EndUpdate();
    throw;
  }
  structure->EndUpdate();
}

// Copies the current row by position, not by name, into the target's current row. A value that
// does not fit the field's type raises EHost naming the column rather than being bent to fit.
void THostSQLCommand::CopyRow(TZtCustomRowBuffer* target) {
  THostSQLiteStatement& stmt = Statement();
  if (!fHasRow) throw EHost(String(SHostNoRow));
  const Integer count = stmt.ColumnCount();
  if (target->Structure()->FieldCount() != count)
    throw EHost(Format(SHostColumnsDiffer, {target->Structure()->FieldCount(), count}));
  for (Integer i = 0; i < count; ++i) {
    const TZtRowBufferField& field = target->Structure()->Field(i);
    const THostValueClass vc = stmt.ColumnClass(i);
    auto refuse = [&]() -> EHost {
      return EHost(Format(SHostColumnValue,
                          {stmt.ColumnName(i), String(ValueClassName(vc)), DataTypeName(field.fDataType)}));
    };
    const bool isNull = vc == THostValueClass::Null;
    const bool isNumber = vc == THostValueClass::Integer || vc == THostValueClass::Float;
    switch (field.fDataType) {
      case dtString:
        // Numbers are let through here, as SQLite writes them out as text: the integer 1 arrives
        // as "1".
        if (vc == THostValueClass::Blob) throw refuse();
        target->SetStrDataN(i, TMaybe<String>(isNull, isNull ? String() : stmt.ColumnText(i)));
        break;
      case dtMemo:
        if (vc == THostValueClass::Blob) throw refuse();
        target->SetMemoDataN(i, TMaybe<String>(isNull, isNull ? String() : stmt.ColumnText(i)));
        break;
      case dtInteger:
      case dtInt64: {
        Int64 n = 0;
        if (vc == THostValueClass::Integer) {
          n = stmt.ColumnInt64(i);
        } else if (vc == THostValueClass::Float) {
          const double d = stmt.ColumnDouble(i);
          // A float is taken only when it is whole: 3.0 becomes 3, while 3.5 is refused. The
          // bounds lie just inside the Int64 range, so the cast is defined, and the negated test
          // also catches NaN.
          if (!(d >= -9.2e18 && d <= 9.2e18) || double(Int64(d)) != d) throw refuse();
          n = Int64(d);
        } else if (!isNull) {
          throw refuse();
        }
        if (field.fDataType == dtInteger) {
          // 3000000000 fits a dtInt64 field but is refused for a 32-bit one. A NULL passes with n
          // still 0.
          if (n < std::numeric_limits<Integer>::min() || n > std::numeric_limits<Integer>::max()) throw refuse();
          target->SetIntDataN(i, TMaybe<Integer>(isNull, Integer(n)));
        } else {
          target->SetIntDataN(i, TMaybe<Int64>(isNull, n));
        }
        break;
      }
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime:
        if (!isNull && !isNumber) throw refuse();
        target->SetFloatDataN(i, TMaybe<double>(isNull, isNull ? 0.0 : stmt.ColumnDouble(i)));
        break;
      case dtVarBytes: {
        if (!isNull && vc != THostValueClass::Blob) throw refuse();
        const TBytes bytes = isNull ? TBytes() : stmt.ColumnBlob(i);
        target->SetBlobDataN(i, TMaybe<const void*>(isNull, bytes.data()), Integer(bytes.size()));
        break;
      }
      default: throw refuse();
    }
  }
}

bool THostSQLCommand::Load(const String& oid, TZtRowBuffer* row) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Load");
  BindId(oid, nullptr);
  Run();
  // Only the first row counts. When there is none, the caller's row and its structure stay
  // untouched.
  const bool found = fHasRow;
  if (found) {
    THostSQLiteStatement& stmt = Statement();
    // A structure whose field names already match the columns, case ignored, is kept with the
    // types it has; otherwise it is rebuilt from the statement.
    bool same = row->Structure()->FieldCount() == stmt.ColumnCount();
    for (Integer i = 0; same && i < stmt.ColumnCount(); ++i)
      same = SameText(row->Structure()->Field(i).fFieldName, stmt.ColumnName(i));
    if (!same) FillStructure(row->Structure());
    CopyRow(row);
  }
  // An unreset SELECT would keep its read of the database open.
  Statement().Reset();
  fHasRow = false;
  fOpened = false;
  return found;
}

void THostSQLCommand::Execute(TZtInputRowBuffer* params, TZtMultiRowsBuffer* rows) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Execute");
  Bind(params);
  Run();
  // Comes after Run because expression columns take their type from the first row. A structure
  // that already has fields is left as the caller made it.
  if (rows && Statement().ColumnCount() > 0 && rows->Structure()->FieldCount() == 0)
    FillStructure(rows->Structure());
}

// Describes the result columns without leaving a result open; a result from an earlier Execute
// ends here as well. A query needs its parameters, since it is bound and stepped once.
void THostSQLCommand::PrepareStructure(TZtRowBufferStructure* structure, TZtInputRowBuffer* params) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"PrepareStructure");
  THostSQLiteStatement& stmt = Statement();
  fHasRow = false;
  // Expressions take the type of their first value: a query looks at its
  // first row; anything else is not run.
  if (stmt.ColumnCount() > 0 && stmt.ReadOnly()) {
    Bind(params);
    fHasRow = stmt.Step();
  }
  try {
    FillStructure(structure);
  } catch (...) {
    stmt.Reset();
    fHasRow = false;
    throw;
  }
  stmt.Reset();
  fHasRow = false;
  fOpened = false;
}

bool THostSQLCommand::GetIsSelectSQL() {
  THostSQLiteGuard guard(fConnection->Lock());
  THostSQLiteStatement& stmt = Statement();
  // Both tests are needed: BEGIN counts as read-only but has no columns, while INSERT with
  // RETURNING has columns but writes.
  return stmt.ColumnCount() > 0 && stmt.ReadOnly();
}

// Copies without moving on, so the usual round is to add a row to the buffer, Fetch, then Next.
// Calling it past the last row raises EHost.
void THostSQLCommand::Fetch(TZtMultiRowsBuffer* rows) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Fetch");
  if (rows->RowCount() == 0) throw EHost(String(SHostNoTargetRow));
  CopyRow(rows);
}

bool THostSQLCommand::Next() {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Next");
  // Stepping a finished SQLite statement would start it over, so the end is remembered and Next
  // goes on answering False.
  if (!fHasRow) return false;
  fHasRow = Statement().Step();
  return fHasRow;
}

// Execute clears the bindings and binds from its own buffer, so values set here do not carry over
// into it.
void THostSQLCommand::BindServerInputParams(TZtInputRowBuffer* params) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"BindServerInputParams");
  Bind(params);
}

// True when the statement yields a row, whatever is in it; a SELECT COUNT(*) would therefore
// answer True even for a count of 0.
bool THostSQLCommand::Test(const String& oid) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Test");
  BindId(oid, nullptr);
  THostSQLiteStatement& stmt = Statement();
  const bool found = stmt.Step();
  stmt.Reset();
  return found;
}

// With a version parameter in the statement, False means that the record is gone or carries
// another version.
bool THostSQLCommand::Delete(const String& oid, Integer version) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Delete");
  BindId(oid, &version);
  Run();
  Statement().Reset();
  fOpened = false;
  return fRowsAffected > 0;
}

void THostSQLCommand::Insert(TZtInputRowBuffer* params) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Insert");
  Bind(params);
  Run();
  Statement().Reset();
  fOpened = false;
}

// False when the statement changed no row, for example because its WHERE matched none. SQLite
// counts a matched row as changed even if its values stay the same.
bool THostSQLCommand::Save(TZtInputRowBuffer* params) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"Save");
  Bind(params);
  Run();
  Statement().Reset();
  fOpened = false;
  return fRowsAffected > 0;
}

// Steps through the whole result and counts its rows; it does not read a number from them, so
// three ids give 3 and a SELECT COUNT(*) gives 1. The statement must have no parameters, as it is
// bound without a buffer.
Integer THostSQLCommand::GetObjectCount() {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetObjectCount");
  THostSQLiteStatement& stmt = Statement();
  Bind(nullptr);
  Integer count = 0;
  try {
    while (stmt.Step()) ++count;
  } catch (...) {
    stmt.Reset();
    throw;
  }
  stmt.Reset();
  return count;
}

void THostSQLCommand::ClearInputParametersIndexCache() {
  // Parameters are looked up by name on every binding: there is no cache.
  Record(u"ClearInputParametersIndexCache");
}

}  // namespace zt::host
