// The stored version number of one record, read through the host's
// dynamic-SQL business class, so that data code can tell whether an object
// it holds is out of date.
#pragma once

#include "base/lib/Core/iObjectSpaces.h"

namespace zt {

// The host's business class that runs stored dynamic SQL.
inline constexpr TGUID CLSID_ZtDynamicSQLClass = TGUID::Parse("{C5819FA0-EE61-11D1-950D-0000E8D78F59}");
// Its stored command that reads a record's version: the table through the
// macro "@{TableName}", the record through the parameter "ID".
inline constexpr Integer ZtObjectVersionCommand = 13;

inline constexpr char16_t SZtInvalidTableName[] = u"Neplatný názov tabuľky \"%s\"";

// A business class as the host's persistence sees it.
struct IZtPersistBusinessClass : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2C47E1D8-5B93-4F06-A1E2-7D8C9B0A6F35}");
  // The persist action of one of the class's stored commands.
  virtual IPtr<IZtPersistAction> GetPersistAction(Integer command, bool flag) = 0;
};

// The object space's internal services.
struct IZtObjectSpaceInternal : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{72FC3661-AC39-11D1-950D-0000E8D78F59}");
  virtual IPtr<IZtPersistBusinessClass> GetPersistBusinessClass(const TGUID& clsid) = 0;
};

struct CFxDynammicSqlClass {
  CFxDynammicSqlClass() = delete;
  // True and the version of record `id` in table `tableName`; False (the
  // version untouched) when there is no such row or no table name. A name
  // that is no plain SQL identifier raises EArgumentException before any
  // SQL; an object space without the internal services raises
  // EIntfCastError; errors of the host pass on.
  static bool GetObjectVersion(IZtObjectSpace* objectSpace, StringView tableName, StringView id,
                               Integer& objVersion);
  // The same for the table of a persistent class, found among the
  // repository's persistence definitions of the object space's context (an
  // unknown class gives no table name: False).
  static bool GetObjectVersion(IZtObjectSpace* objectSpace, const TGUID& persistClsid, StringView id,
                               Integer& objVersion);
};

}  // namespace zt
