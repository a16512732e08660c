// The configuration-section services: context services that each serve one
// or more sections of an INI configuration file, loaded lazily and cached.
//
// `TZtConfigSectionACe` is the common base. A concrete service names its
// sections (AddSectionNames), its defaults (SetDefaults), how it reads one
// section (ReadValues) and which values it logs (WriteValuesToLog). Nothing
// is read when the service is made, registered or initialised; the first
// getter after initialisation (or Reload) sets the defaults and reads the
// file, and the values stay cached until the next Reload. Every getter runs
// under the service's own re-entrant lock.
//
// `TZtSettingsReader` reads one section of one file through the platform's
// in-memory INI file (platform/rtl/RtlIniFiles.h): names ignoring case, a
// key written twice keeps its first value, and only the first block of a
// section that appears twice counts (the reader drops the later blocks
// before the text reaches the INI object). A missing file, section or key
// gives the default of the read; so does an integer or Boolean value that
// is no integer.
//
// `TZtZantorConfigSectionACe` serves the framework's file "ZANTOR.CFG" in
// the module's package folder. Tests point all such services at another
// file with ZtSetZantorConfigFileName, or one service with SetConfigFileName
// or Reload(file); no test needs the user's real file.
//
// Failure: a failing load raises ECfgReaderACe and leaves the service not
// loaded, so the next getter tries the whole load again. A missing file is
// no failure.
//
// Secrets: string values are written to the log through ZtMaskSecrets, so
// a password in a URL or under a password-like key never reaches the log.
#pragma once

#include <memory>

#include "platform/rtl/RtlIniFiles.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iCfgReaderACe.h"
#include "zt/zrl/uAppContextExt.h"

namespace zt {

struct IZtSimpleIOC;

RTL_DECLARE_EXCEPTION(ECfgReaderACe, Exception)

inline constexpr char16_t SZtCfgCannotSetDefaults[] = u"Nie je možné nastaviť východiskové hodnoty.\r\n%s";
inline constexpr char16_t SZtCfgCannotLoad[] = u"Nie je možné načítať konfiguráciu.\r\n%s";
inline constexpr char16_t SZtCfgLogConfiguration[] = u"LogConfiguration()";
inline constexpr char16_t SZtCfgLogFileName[] = u"FileName: %s";
inline constexpr char16_t SZtCfgLogSection[] = u"Section: %s";
inline constexpr char16_t SZtCfgLogSeparator[] = u"-----";
inline constexpr char16_t SZtCfgLogString[] = u"%s: %s";
inline constexpr char16_t SZtCfgLogInteger[] = u"%s: %d";
// The key of the reader factory in the reader registry.
inline constexpr char16_t ZtCfgSectionReaderKey[] = u"{E90047BC-1560-4962-8850-955DDFD97353}";
inline constexpr char16_t ZtZantorConfigFile[] = u"ZANTOR.CFG";
// The host name of the local machine by the standard loopback name.
inline constexpr char16_t ZtLoopbackHostName[] = u"localhost";
// What a masked secret reads as in the log.
inline constexpr char16_t ZtMaskedSecret[] = u"*****";

// --- the reader ---------------------------------------------------------------

class TZtSettingsReader : public TInterfacedObject,
                          public virtual IZtSectionReaderInternals,
                          public virtual IZtSectionReader {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSectionReaderInternals, IZtSectionReader)
  TZtSettingsReader();
  ~TZtSettingsReader() override;

  // IZtSectionReaderInternals
  void Open(StringView fileName, StringView section) override;
  void Close() override;
  bool Exists(StringView fileName) override;
  // IZtSectionReader (a closed reader reads every key as missing)
  String ReadString(StringView name, StringView def) override;
  Integer ReadInteger(StringView name, Integer def) override;
  Integer ReadInteger(StringView name, Integer min, Integer max, Integer def) override;
  bool ReadBool(StringView name, bool def) override;
  void ReadSection(TStrings* values) override;
  String GetSection() override { return fSection; }

 private:
  String fSection;
  std::unique_ptr<TMemIniFile> fIniFile;
};

// --- the section-service base ---------------------------------------------------

class TZtConfigSectionACe : public TZtACeWithLogSupport,
                            public virtual IZtCfgSectionACe,
                            public virtual IZtCfgSectionLog {
 public:
  using inherited = TZtACeWithLogSupport;
  ZT_INTERFACE_TABLE(inherited, IZtCfgSectionACe, IZtCfgSectionLog)

  TZtConfigSectionACe();
  ~TZtConfigSectionACe() override;

  // Sets the defaults (a failure raises ECfgReaderACe with the defaults
  // text, and NewObject does not hand out the object), then the platform's
  // step. Make services with NewObject.
  void AfterConstruction() override;

  // IZtCfgSectionACe
  void Reload() override;
  void Reload(StringView configFileName) override;
  // Takes the lock; the enter line, "FileName: ...", one "Section: ..." per
  // section, "-----", the values, "-----" and the leave line (also when a
  // step raises). Loads only through the getters WriteValuesToLog calls.
  void LogConfiguration() override;
  // IZtCfgSectionLog
  void LogString(StringView name, StringView value) override;
  void LogInteger(StringView name, Integer value) override;
  void LogBoolean(StringView name, bool value) override;

  // The file the next load reads: the one given last, else the default.
  String ConfigFileName();
  // Names the file of later loads (empty: the default again) and forgets
  // the values; nothing is read until the next getter.
  void SetConfigFileName(StringView fileName);
  bool Loaded();

 protected:
  // Reads this service's keys from the reader's open section; called once
  // per section name, in order (a later section overrides an earlier one).
  virtual void ReadValues(IZtSectionReader* reader) {}
  virtual void SetDefaults() {}
  virtual void WriteValuesToLog(IZtCfgSectionLog* log) {}
  virtual String DefaultConfigFileName() = 0;
  virtual void AddSectionNames(TStrings* list) = 0;

  void DoInitialize() override;
  void DoFinalize() override;

  // With the lock held: defaults, then the file, once per Reload. Raises
  // ECfgReaderACe "Nie je možné načítať konfiguráciu.\r\n<cause>".
  void EnsureLoaded();

  // A getter's body: under the lock, after EnsureLoaded, a copy of `field`.
  template <class T>
  T LockedValue(const T& field) {
    TLoadedScope scope(*this);
    return field;
  }
  // Holds the lock and ensures the values are loaded (the lock is released
  // also when loading raises).
  class TLoadedScope {
   public:
    explicit TLoadedScope(TZtConfigSectionACe& owner);
    ~TLoadedScope() { fOwner.Unlock(); }
    TLoadedScope(const TLoadedScope&) = delete;
    TLoadedScope& operator=(const TLoadedScope&) = delete;

   private:
    TZtConfigSectionACe& fOwner;
  };

 private:
  void DefaultsStep();
  // The section names (those AddSectionNames gives when the service is used
  // before its initialisation).
  std::vector<String> SectionNames();

  bool fLoaded = false;
  std::unique_ptr<TStringList> fConfigSections;
  String fConfigFileName;
};

// The base of the services of "ZANTOR.CFG".
class TZtZantorConfigSectionACe : public TZtConfigSectionACe {
 public:
  using inherited = TZtConfigSectionACe;

 protected:
  // ZtZantorConfigFileName().
  String DefaultConfigFileName() override;
};

// The framework's configuration file: the module's package folder +
// "ZANTOR.CFG", unless a test named another file (empty restores it).
String ZtZantorConfigFileName();
void ZtSetZantorConfigFileName(StringView fileName);

// The reader registry (null outside the unit's lifetime): one factory under
// ZtCfgSectionReaderKey that makes a new TZtSettingsReader per request.
// Another reader may be exchanged in under the same key.
IZtSimpleIOC* ZtCfgReaderRegistry();

// The value as it may be logged: "*****" for a non-empty value of a key
// whose name speaks of a secret (password, passwd, pwd, secret, token,
// apikey, api_key, ignoring case); otherwise the value with the password of
// a URL's user part ("scheme://user:password@") and the values of
// secret-like parameters ("password=...", up to "&", ";", ",", a blank or a
// quote) replaced by "*****".
String ZtMaskSecrets(StringView name, StringView value);

// Unit initialisation / finalisation (the reader registry).
void InitializeCfgReaderACe();
void FinalizeCfgReaderACe();

}  // namespace zt
