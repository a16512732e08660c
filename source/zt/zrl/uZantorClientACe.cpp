// The client-settings service: defaults, reading and logging of [Client].
#include "zt/zrl/uZantorClientACe.h"

#include <unistd.h>

namespace zt {

namespace {

// Expands one settings table into the defaults, the reads and the log lines of a section, so a new
// row reaches all three. Overloads choose the reader or log call from the type of the field, and a
// row of another type needs its own pair. SetDefaults must run before ReadValues, as each read
// falls back to the field's current value.
void ReadSetting(IZtSectionReader* reader, StringView key, bool& field) {
  field = reader->ReadBool(key, field);
}
void ReadSetting(IZtSectionReader* reader, StringView key, Integer& field) {
  field = reader->ReadInteger(key, field);
}
void ReadSetting(IZtSectionReader* reader, StringView key, String& field) {
  field = reader->ReadString(key, field);
}

void LogSetting(IZtCfgSectionLog* log, StringView key, bool value) { log->LogBoolean(key, value); }
void LogSetting(IZtCfgSectionLog* log, StringView key, Integer value) { log->LogInteger(key, value); }
void LogSetting(IZtCfgSectionLog* log, StringView key, const String& value) {
  log->LogString(key, value);
}

}  // namespace

Integer ZtLogicalProcessorCount() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which becomes 1 here.
  return n > 0 ? Integer(n) : 1;
}

void TZtZantorClientACE::AddSectionNames(TStrings* list) { list->Add(ZtClientSection); }

void TZtZantorClientACE::SetDefaults() {
#define ZT_CLIENT_DEFAULT(getter, key, type, def, logged) f##key = def;
  ZT_ZANTOR_CLIENT_SETTINGS(ZT_CLIENT_DEFAULT)
#undef ZT_CLIENT_DEFAULT
}

void TZtZantorClientACE::ReadValues(IZtSectionReader* reader) {
// One token gives both names: the row Local reads the key "Local" into fLocal, so renaming it also
// changes the key looked up in the file.
#define ZT_CLIENT_READ(getter, key, type, def, logged) ReadSetting(reader, u"" #key, f##key);
  ZT_ZANTOR_CLIENT_SETTINGS(ZT_CLIENT_READ)
#undef ZT_CLIENT_READ
}

void TZtZantorClientACE::WriteValuesToLog(IZtCfgSectionLog* log) {
#define ZT_CLIENT_LOG(getter, key, type, def, logged) \
  if (logged) LogSetting(log, u"" #key, getter());
  ZT_ZANTOR_CLIENT_SETTINGS(ZT_CLIENT_LOG)
#undef ZT_CLIENT_LOG
}

}  // namespace zt
