// The business-intelligence server service.
#include "zt/zrl/uZantorBIACe.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/iZantorClientACe.h"

namespace zt {

namespace {

// Turns a configuration section into the start options and the address of a server. The defaults
// must be set before the values are read, because each read passes the field's current value as
// its fallback. Protocol and path are normalised while they are read, which lets GetServer join
// the parts without further checks. The server name can be filled in later from the client
// settings, so callers find it before they take this service's lock.
String TrimSpaces(StringView text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return String(text.substr(first, last - first));
}

bool IsBlank(StringView text) {
  // Tabs, line breaks and other characters below the space count as blank here, while TrimSpaces
  // removes only the space itself. An empty text is blank.
  for (Char c : text)
    if (c > u' ') return false;
  return true;
}

}  // namespace

String TZtZantorBIACE::NormalizeProtocol(StringView protocol) {
  const String text = AnsiLowerCase(TrimSpaces(protocol));
  // The comparison is exact after trimming and lower-casing: " HTTPS " gives "https", while "ftp"
  // and an empty text give "http".
  return text == u"http" || text == u"https" ? text : String(u"http");
}

String TZtZantorBIACE::NormalizePath(StringView path) {
  String text = TrimSpaces(path);
  // Must come before front(), which needs a non-empty string.
  if (IsBlank(text)) return text;
  if (text.front() == u'/') text.erase(0, 1);
  // Tested again because the erase may have left nothing: "/" becomes "" and gets no slash back,
  // while "/bi/app" becomes "bi/app/".
  if (!IsBlank(text) && text.back() != u'/') text.push_back(u'/');
  return text;
}

void TZtZantorBIACE::SetDefaults() {
  fJREPath = ZtVeltoBIDefaultJREPath;
  fEnabled = true;
  fPort = 8081;
  // An empty name means "not configured" and makes GetServerName ask the client settings; clearing
  // it also drops an answer kept from before.
  fServerName.clear();
  fProtocol = u"http";
  fServerPath.clear();
  fAdditionJavaParam.clear();
  fAutoStart = true;
  fAutoClean = true;
}

void TZtZantorBIACE::ReadValues(IZtSectionReader* reader) {
  fJREPath = reader->ReadString(u"JREPath", fJREPath);
  fEnabled = reader->ReadBool(u"Enabled", fEnabled);
  fPort = reader->ReadInteger(u"Port", fPort);
  fServerName = reader->ReadString(u"ServerName", fServerName);
  fProtocol = NormalizeProtocol(reader->ReadString(u"Protocol", fProtocol));
  fServerPath = NormalizePath(reader->ReadString(u"Path", fServerPath));
  fAdditionJavaParam = reader->ReadString(u"AdditionalJavaParam", fAdditionJavaParam);
  fAutoStart = reader->ReadBool(u"AutoStart", fAutoStart);
  fAutoClean = reader->ReadBool(u"AutoClean", fAutoClean);
}

String TZtZantorBIACE::GetServerName() {
  {
    TLoadedScope scope(*this);
    if (!fServerName.empty()) return fServerName;
  }
  // Asked holding no lock of this service: asking the context may make and
  // initialise the client settings, under the context's lock.
  String name;
  if (const IPtr<IZtZantorClientACe> client = ContextQuery<IZtZantorClientACe>(GetOwnerContext().get()))
    name = client->GetServerName();
  TLoadedScope scope(*this);
  // Another thread may have filled the name while no lock was held; the stored one then wins, so
  // callers agree. If the client settings gave nothing, the field stays empty and the next call
  // asks again.
  if (fServerName.empty()) fServerName = std::move(name);
  return fServerName;
}

String TZtZantorBIACE::GetServer() {
  const String serverName = GetServerName();
  TLoadedScope scope(*this);
  return fProtocol + u"://" + serverName + u":" + IntToStr(fPort) + u"/" + fServerPath;
}

void TZtZantorBIACE::LogConfiguration() {
  // The log holds this service's lock while it writes the values: the
  // server name is found before.
  GetServerName();
  inherited::LogConfiguration();
}

void TZtZantorBIACE::WriteValuesToLog(IZtCfgSectionLog* log) {
  log->LogString(u"JREPath", GetJREPath());
  log->LogBoolean(u"Enabled", GetEnabled());
  log->LogInteger(u"Port", GetPort());
  // Reads the field directly: GetServerName could query the context here, while the log holds the
  // lock.
  log->LogString(u"ServerName", LockedValue(fServerName));
  log->LogString(u"Protocol", GetProtocol());
  log->LogString(u"Path", GetServerPath());
  log->LogString(u"AdditionalJavaParam", GetAdditionalJavaParam());
  log->LogBoolean(u"AutoStart", GetAutoStart());
  log->LogBoolean(u"AutoClean", GetAutoClean());
}

}  // namespace zt
