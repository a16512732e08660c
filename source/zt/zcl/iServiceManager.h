// The run environments of the framework's applications and the services
// they run. Declared for those environments; nothing in the module calls
// them.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zcl/iAppWindow.h"

namespace rtl {
class TStrings;
}

namespace zt {

class TZtParameters;

// The values run from 0 (reDebugger) to 7 (reToolExe) by position, so an insertion in the middle
// renumbers all that follow it.
enum TZtRunEnvironmentType : rtl::Byte {
  reDebugger, reRuntimeExe, reIDE, reShell, reOLEAutomation, reWebServices, reAutoServer, reToolExe
};
enum TZtServiceType : rtl::Byte { stStandard, stResident, stUnloadAfterExecute };
enum TZtServiceUnloadingReason : rtl::Byte { urRunEnvironmentClosingDown, urIsIdle, urCloseQuery };

// Declared ahead because the two interfaces refer to each other: GetService hands out an
// IZtService, whose Init takes an IZtRunEnvironment.
struct IZtService;

struct IZtRunEnvironment : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{42202821-B4E1-11D1-BFD4-0020AFF92537}");
  virtual TZtRunEnvironmentType GetEnvironmentType() = 0;
  virtual rtl::Word GetVersion() = 0;
  virtual IPtr<IZtAppWindow> GetAppWindow(const String& name) = 0;
  // With no return value, the names can only come back through `strings`, an object the caller
  // supplies; InstalledServices works the same way.
  virtual void EnumAppWindows(const String& namePrefix, rtl::TStrings* strings) = 0;
  virtual IPtr<IZtService> GetService(const String& name) = 0;
  virtual bool IsServiceRunning(const String& name) = 0;
  virtual bool IsServiceInstalled(const String& name) = 0;
  virtual void InstalledServices(rtl::TStrings* services) = 0;
  virtual void Run(const String& command) = 0;
  virtual String GetServiceXMLInfo(const String& name) = 0;
};

struct IZtService : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{42202822-B4E1-11D1-BFD4-0020AFF92537}");
  virtual bool Init(IZtRunEnvironment* runEnvironment) = 0;
  // `version` is wider than the Word of GetVersion, so that value passes unchanged.
  virtual bool IsRunEnvironmentSupported(TZtRunEnvironmentType type, rtl::Integer version) = 0;
  // The answer comes back through `allowUnload`; set it before the call, as an implementation may
  // leave it untouched.
  virtual void AboutToUnload(TZtServiceUnloadingReason reason, bool& allowUnload) = 0;
  // All three overloads are pure, so a concrete service has to define each of them.
  virtual void Execute() = 0;
  virtual void Execute(TZtParameters* params) = 0;
  virtual void Execute(TZtParameters* params, IInterface* context) = 0;
  virtual String GetName() = 0;
  virtual IPtr<IZtRunEnvironment> GetRunEnvironment() = 0;
};

}  // namespace zt
