// The business-intelligence server service: section [VeltoBI] of
// ZANTOR.CFG.
//
// The protocol read is trimmed of spaces and lower-cased; anything but
// "http" and "https" reads as "http". The path read is trimmed of spaces,
// loses one leading "/" and gains a trailing "/" (a blank path stays as it
// is). Without a configured server name, GetServerName asks the client
// settings (IZtZantorClientACe) of the context the service was initialised
// in and keeps the answer until the next load; it asks holding no lock of
// this service (the context may make the client service then) and keeps
// the answer under the lock. The log shows the server name as found.
#pragma once

#include "zt/zrl/iZantorBIACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

inline constexpr char16_t ZtVeltoBISection[] = u"VeltoBI";
inline constexpr char16_t ZtVeltoBIDefaultJREPath[] = u"jre.win\\";

class TZtZantorBIACE : public TZtZantorConfigSectionACe, public virtual IZtZantorBIACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorBIACe)

  String GetJREPath() override { return LockedValue(fJREPath); }
  bool GetEnabled() override { return LockedValue(fEnabled); }
  Integer GetPort() override { return LockedValue(fPort); }
  String GetServerName() override;
  String GetProtocol() override { return LockedValue(fProtocol); }
  String GetServerPath() override { return LockedValue(fServerPath); }
  String GetServer() override;
  void LogConfiguration() override;
  String GetAdditionalJavaParam() override { return LockedValue(fAdditionJavaParam); }
  bool GetAutoStart() override { return LockedValue(fAutoStart); }
  bool GetAutoClean() override { return LockedValue(fAutoClean); }

  static String NormalizeProtocol(StringView protocol);
  static String NormalizePath(StringView path);

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtVeltoBISection); }
  void SetDefaults() override;
  void ReadValues(IZtSectionReader* reader) override;
  void WriteValuesToLog(IZtCfgSectionLog* log) override;

 private:
  String fJREPath;
  bool fEnabled = true;
  Integer fPort = 8081;
  String fServerName;
  String fProtocol;
  String fServerPath;
  String fAdditionJavaParam;
  bool fAutoStart = true;
  bool fAutoClean = true;
};

}  // namespace zt
