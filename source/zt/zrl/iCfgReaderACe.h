// The interfaces of the configuration-section services: services that each
// serve one or more sections of an INI configuration file (see
// uCfgReaderACe.h for the common machinery and the reading rules).
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

// What every section service offers besides its own getters.
struct IZtCfgSectionACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{C00999F2-5CEA-4AAB-8649-DE643E9346A4}");
  // Forgets the values and loads them again (defaults, then the file).
  virtual void Reload() = 0;
  // Makes `configFileName` the file of this and every later load (empty:
  // the service's default file again), then Reload.
  virtual void Reload(StringView configFileName) = 0;
  // Writes the file name, the sections and every logged value to the log.
  virtual void LogConfiguration() = 0;
};

// Handed to a service's WriteValuesToLog: one line per value, written at
// llSeriousText as "<name>: <value>".
struct IZtCfgSectionLog : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BCCBC6C9-0753-4DC3-8617-F68F8B4E771E}");
  // Secrets in the value are masked (see ZtMaskSecrets in uCfgReaderACe.h).
  virtual void LogString(StringView name, StringView value) = 0;
  virtual void LogInteger(StringView name, Integer value) = 0;
  // The value as "Áno" / "Nie".
  virtual void LogBoolean(StringView name, bool value) = 0;
};

// Reads the one section a reader has open. A missing key gives the default;
// integers are decimal or hexadecimal after "$" or "0x"; Booleans are
// integers (0 False, any other True); text that is no integer gives the
// default.
struct IZtSectionReader : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{662A3101-E875-4BEC-B36E-1033ED7BA077}");
  virtual String ReadString(StringView name, StringView def) = 0;
  virtual Integer ReadInteger(StringView name, Integer def) = 0;
  // The value read with `def`, raised to `min`, then lowered to `max` (so
  // `max` wins when it lies below `min`).
  virtual Integer ReadInteger(StringView name, Integer min, Integer max, Integer def) = 0;
  virtual bool ReadBool(StringView name, bool def) = 0;
  // Clears `values` and fills it with the section's key names.
  virtual void ReadSection(TStrings* values) = 0;
  virtual String GetSection() = 0;
};

struct IZtSectionReaderInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5D750985-192C-4E1E-95BA-32C021EF97F6}");
  // Loads the whole file and opens `section` (an open reader is an
  // assertion failure; a file that exists but cannot be read raises the
  // platform's file-open error).
  virtual void Open(StringView fileName, StringView section) = 0;
  virtual void Close() = 0;
  // An existing entry that is not a folder.
  virtual bool Exists(StringView fileName) = 0;
};

}  // namespace zt
