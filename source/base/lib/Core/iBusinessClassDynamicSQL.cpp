// The stored version number of one record.
#include "base/lib/Core/iBusinessClassDynamicSQL.h"

#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/uData.h"
#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlFormat.h"


namespace zt {

bool CFxDynammicSqlClass::GetObjectVersion(IZtObjectSpace* objectSpace, StringView tableName, StringView id,
                                           Integer& objVersion) {
  // The table name becomes part of the SQL text: only a plain identifier
  // may go there.
  if (tableName.empty()) return false;
  // Runs before the object space is touched, so a bad name raises without any call to the host.
  if (!CFxStructure::ValidateNameForSQL(tableName))
    throw EArgumentException(Format(SZtInvalidTableName, {String(tableName)}));
  IPtr<IZtObjectSpaceInternal> internal = IntfCast<IZtObjectSpaceInternal>(objectSpace);
  IPtr<IZtPersistBusinessClass> businessClass = internal->GetPersistBusinessClass(CLSID_ZtDynamicSQLClass);
  // A missing business class or action is reported with the same exception as an interface the
  // host does not support.
  if (!businessClass) ThrowIntfCastError();
  IPtr<IZtPersistAction> action = businessClass->GetPersistAction(ZtObjectVersionCommand, true);
  if (!action) ThrowIntfCastError();
  // A plain pointer obtained from the action; `action` has to stay referenced while it is used.
  TZtInputRowBuffer* params = action->GetInputParams();
  // The table name is substituted as a macro, while the id travels as a parameter and therefore
  // needs no identifier check.
  params->NewStrData(u"@{TableName}", tableName);
  params->NewStrData(u"ID", id);
  action->Execute(true);
  // No row means no such record; objVersion is assigned only after this test.
  if (!action->ReadLine()) return false;
  objVersion = action->GetReadBuffer()->GetIntData(0);
  return true;
}

bool CFxDynammicSqlClass::GetObjectVersion(IZtObjectSpace* objectSpace, const TGUID& persistClsid, StringView id,
                                           Integer& objVersion) {
  const IPtr<IZtApplicationContext> context = objectSpace->GetAppContext();
  // Without a context the name stays empty, and the overload called below answers False before it
  // uses the object space.
  const String table =
      context ? TZtPersistSQLClassIterator::GetTableNameForPersistCLSID(context.get(), persistClsid) : String();
  return GetObjectVersion(objectSpace, table, id, objVersion);
}

}  // namespace zt
