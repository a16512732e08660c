// The configuration-section services: the reader, the lazy load and the
// configuration log.
#include "zt/zrl/uCfgReaderACe.h"

#include <mutex>

#include "base/lib/Core/uSimpleIOC.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLZantorEnv.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

std::mutex gStateLock;
String gZantorConfigFileOverride;
IPtr<IZtSimpleIOC> gReaderRegistry;

// The message of any exception, for the wrapping texts.
String CurrentExceptionMessage() {
  try {
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return Utf8ToString(e.what());
  } catch (...) {
    return String(u"?");
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtSettingsReader

TZtSettingsReader::TZtSettingsReader() = default;
TZtSettingsReader::~TZtSettingsReader() = default;

void TZtSettingsReader::Open(StringView fileName, StringView section) {
  ZT_ASSERT_MSG(!fIniFile, u"TZtSettingsReader.Open: the reader is already open");
  // The platform's INI file reads regular files only and keeps the first
  // block of a repeated section, as the loader of the framework settings
  // and the logs do.
  auto ini = std::make_unique<TMemIniFile>(ZRLFile::ToSystemPath(fileName));
  fSection = String(section);
  fIniFile = std::move(ini);
}

void TZtSettingsReader::Close() { fIniFile.reset(); }

bool TZtSettingsReader::Exists(StringView fileName) { return ZRLFile::IsRegularFile(fileName); }

String TZtSettingsReader::ReadString(StringView name, StringView def) {
  return fIniFile ? fIniFile->ReadString(fSection, name, def) : String(def);
}

Integer TZtSettingsReader::ReadInteger(StringView name, Integer def) {
  return fIniFile ? fIniFile->ReadInteger(fSection, name, def) : def;
}

Integer TZtSettingsReader::ReadInteger(StringView name, Integer min, Integer max, Integer def) {
  Integer value = ReadInteger(name, def);
  if (value < min) value = min;
  if (value > max) value = max;
  return value;
}

bool TZtSettingsReader::ReadBool(StringView name, bool def) {
  return fIniFile ? fIniFile->ReadBool(fSection, name, def) : def;
}

void TZtSettingsReader::ReadSection(TStrings* values) {
  if (fIniFile) {
    fIniFile->ReadSection(fSection, values);
  } else {
    values->Clear();
  }
}

// ---------------------------------------------------------------------------
// TZtConfigSectionACe

TZtConfigSectionACe::TZtConfigSectionACe() = default;
TZtConfigSectionACe::~TZtConfigSectionACe() = default;

void TZtConfigSectionACe::AfterConstruction() {
  // The defaults first: the count is still held at 1, so the object is
  // simply deleted when they fail.
  DefaultsStep();
  inherited::AfterConstruction();
}

void TZtConfigSectionACe::DefaultsStep() {
  try {
    SetDefaults();
  } catch (...) {
    throw ECfgReaderACe(Format(SZtCfgCannotSetDefaults, {CurrentExceptionMessage()}));
  }
}

void TZtConfigSectionACe::DoInitialize() {
  inherited::DoInitialize();
  TZtACeGuard lk(*this);
  fLoaded = false;
  fConfigSections = std::make_unique<TStringList>();
  AddSectionNames(fConfigSections.get());
}

void TZtConfigSectionACe::DoFinalize() {
  {
    TZtACeGuard lk(*this);
    fConfigSections.reset();
  }
  inherited::DoFinalize();
}

std::vector<String> TZtConfigSectionACe::SectionNames() {
  std::vector<String> names;
  TStringList own;
  TStrings* list = fConfigSections.get();
  if (!list) {
    AddSectionNames(&own);
    list = &own;
  }
  for (Integer i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
  return names;
}

String TZtConfigSectionACe::ConfigFileName() {
  TZtACeGuard lk(*this);
  return fConfigFileName.empty() ? DefaultConfigFileName() : fConfigFileName;
}

void TZtConfigSectionACe::SetConfigFileName(StringView fileName) {
  TZtACeGuard lk(*this);
  fConfigFileName = String(fileName);
  fLoaded = false;
}

bool TZtConfigSectionACe::Loaded() {
  TZtACeGuard lk(*this);
  return fLoaded;
}

void TZtConfigSectionACe::EnsureLoaded() {
  if (fLoaded) return;
  try {
    DefaultsStep();
    const String fileName = ConfigFileName();
    IZtSimpleIOC* registry = ZtCfgReaderRegistry();
    ZT_ASSERT_MSG(registry != nullptr, u"TZtConfigSectionACe: no reader registry");
    const IPtr<IZtSectionReaderInternals> reader =
        registry->NewAs<IZtSectionReaderInternals>(String(ZtCfgSectionReaderKey));
    if (reader->Exists(fileName)) {
      const IPtr<IZtSectionReader> sectionReader = IntfCast<IZtSectionReader>(reader);
      for (const String& section : SectionNames()) {
        reader->Open(fileName, section);
        try {
          ReadValues(sectionReader.get());
        } catch (...) {
          reader->Close();
          throw;
        }
        reader->Close();
      }
    }
    fLoaded = true;
  } catch (...) {
    fLoaded = false;
    throw ECfgReaderACe(Format(SZtCfgCannotLoad, {CurrentExceptionMessage()}));
  }
}

TZtConfigSectionACe::TLoadedScope::TLoadedScope(TZtConfigSectionACe& owner) : fOwner(owner) {
  fOwner.Lock();
  try {
    fOwner.EnsureLoaded();
  } catch (...) {
    fOwner.Unlock();
    throw;
  }
}

void TZtConfigSectionACe::Reload() {
  TZtACeGuard lk(*this);
  fLoaded = false;
  EnsureLoaded();
}

void TZtConfigSectionACe::Reload(StringView configFileName) {
  {
    TZtACeGuard lk(*this);
    fConfigFileName = String(configFileName);
  }
  Reload();
}

void TZtConfigSectionACe::LogConfiguration() {
  TZtACeGuard lk(*this);
  Log(llEnter, SZtCfgLogConfiguration);
  try {
    LogFmt(llSeriousText, SZtCfgLogFileName, {ConfigFileName()});
    for (const String& section : SectionNames()) LogFmt(llSeriousText, SZtCfgLogSection, {section});
    Log(llSeriousText, SZtCfgLogSeparator);
    WriteValuesToLog(this);
    Log(llSeriousText, SZtCfgLogSeparator);
  } catch (...) {
    Log(llLeave, u"");
    throw;
  }
  Log(llLeave, u"");
}

void TZtConfigSectionACe::LogString(StringView name, StringView value) {
  LogFmt(llSeriousText, SZtCfgLogString, {name, ZtMaskSecrets(name, value)});
}

void TZtConfigSectionACe::LogInteger(StringView name, Integer value) {
  LogFmt(llSeriousText, SZtCfgLogInteger, {name, value});
}

void TZtConfigSectionACe::LogBoolean(StringView name, bool value) {
  LogFmt(llSeriousText, SZtCfgLogString, {name, ZtBoolToYesNoWord(value)});
}

// ---------------------------------------------------------------------------

String TZtZantorConfigSectionACe::DefaultConfigFileName() { return ZtZantorConfigFileName(); }

String ZtZantorConfigFileName() {
  {
    std::lock_guard lk(gStateLock);
    if (!gZantorConfigFileOverride.empty()) return gZantorConfigFileOverride;
  }
  return ZRLZantorEnv::ZRLPackagePath() + ZtZantorConfigFile;
}

void ZtSetZantorConfigFileName(StringView fileName) {
  std::lock_guard lk(gStateLock);
  gZantorConfigFileOverride = String(fileName);
}

IZtSimpleIOC* ZtCfgReaderRegistry() {
  std::lock_guard lk(gStateLock);
  return gReaderRegistry.get();
}

// ---------------------------------------------------------------------------
// Secrets in logged values

namespace {

bool IsSecretName(StringView name) {
  const String upper = UpperCase(name);
  for (const char16_t* word : {u"PASSWORD", u"PASSWD", u"PWD", u"SECRET", u"TOKEN", u"APIKEY", u"API_KEY"})
    if (upper.find(word) != String::npos) return true;
  return false;
}

bool IsNameChar(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'-' || c == u'.';
}

// "scheme://user:password@host": the password part masked.
String MaskUrlPasswords(StringView text) {
  String out(text);
  size_t from = 0;
  for (;;) {
    const size_t scheme = out.find(u"://", from);
    if (scheme == String::npos) break;
    const size_t start = scheme + 3;
    const size_t authorityEnd = out.find_first_of(u"/?# \t\"'", start);
    const size_t limit = authorityEnd == String::npos ? out.size() : authorityEnd;
    const size_t at = out.rfind(u'@', limit == 0 ? 0 : limit - 1);
    if (at != String::npos && at >= start && at < limit) {
      const size_t colon = out.find(u':', start);
      if (colon != String::npos && colon < at && at > colon + 1)
        out.replace(colon + 1, at - colon - 1, ZtMaskedSecret);
    }
    from = start;
  }
  return out;
}

// "password=value" (and the other secret words): the value masked.
String MaskSecretParameters(StringView text) {
  String out(text);
  size_t pos = 0;
  while (pos < out.size()) {
    const size_t eq = out.find(u'=', pos);
    if (eq == String::npos) break;
    size_t nameStart = eq;
    while (nameStart > 0 && IsNameChar(out[nameStart - 1])) --nameStart;
    const StringView name = StringView(out).substr(nameStart, eq - nameStart);
    size_t valueEnd = out.find_first_of(u"&;, \t\"'", eq + 1);
    if (valueEnd == String::npos) valueEnd = out.size();
    if (!name.empty() && IsSecretName(name) && valueEnd > eq + 1) {
      out.replace(eq + 1, valueEnd - eq - 1, ZtMaskedSecret);
      valueEnd = eq + 1 + std::char_traits<char16_t>::length(ZtMaskedSecret);
    }
    pos = valueEnd > eq ? valueEnd : eq + 1;
  }
  return out;
}

}  // namespace

String ZtMaskSecrets(StringView name, StringView value) {
  if (IsSecretName(name)) return value.empty() ? String() : String(ZtMaskedSecret);
  return MaskSecretParameters(MaskUrlPasswords(value));
}

// ---------------------------------------------------------------------------
// Unit

void InitializeCfgReaderACe() {
  IPtr<IZtSimpleIOC> registry = ZtNewSimpleIOC();
  registry->RegisterType(String(ZtCfgSectionReaderKey), []() -> IPtr<IInterface> {
    return static_cast<IZtSectionReaderInternals*>(NewObject<TZtSettingsReader>());
  });
  std::lock_guard lk(gStateLock);
  gReaderRegistry = std::move(registry);
}

void FinalizeCfgReaderACe() {
  IPtr<IZtSimpleIOC> registry;
  {
    std::lock_guard lk(gStateLock);
    registry = std::move(gReaderRegistry);
    gReaderRegistry = nullptr;
    gZantorConfigFileOverride.clear();
  }
}

}  // namespace zt
