// The project interfaces of the library host: the project that drives the
// module's life, its application object and the DLL project's attach.
#pragma once

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

// Declares the contracts through which a library's project, its application object and its attach
// step are driven, together with the exceptions they raise. The project is the entry point: it
// takes log text, holds the exit code and hands out the application, which carries the main form,
// message handling and the run loop. The attach step is a separate interface, so it can be queried
// for on its own.
struct IZtApplication : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E6E57671-5793-4E63-A1E0-DD83DCEA2ADF}");
  virtual String GetTitle() = 0;
  virtual void SetTitle(const String& value) = 0;
  virtual NativeUInt GetHandle() = 0;
  virtual void Initialize() = 0;
  virtual bool GetMainFormOnTaskBar() = 0;
  virtual void SetMainFormOnTaskBar(bool value) = 0;
  virtual bool GetTerminated() = 0;
  virtual void CreateForm() = 0;
  virtual void ProcessMessages() = 0;
  virtual void Terminate() = 0;
  virtual void Run() = 0;
  virtual bool GetShowMainForm() = 0;
  virtual void SetShowMainForm(bool value) = 0;
  virtual String GetExeName() = 0;
  virtual void ShowException(const Exception& e) = 0;
  virtual TObject* GetMainForm() = 0;
  virtual void CreateHandle() = 0;
  virtual TNotifyEvent GetOnException() = 0;
  virtual void SetOnException(TNotifyEvent value) = 0;
  virtual TNotifyEvent GetOnMessage() = 0;
  virtual void SetOnMessage(TNotifyEvent value) = 0;
};

// SetErrorExitCode takes no number, so the implementation chooses the value that GetExitCode then
// reports.
struct IZtProject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{02288C3A-5FC9-46B1-A877-55F4EF877981}");
  virtual void SetErrorExitCode() = 0;
  // Raise ELogInstanceIsNil while the project has no log.
  virtual void Log(TZtFineLogLevel level, StringView text) = 0;
  virtual void LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs args) = 0;
  virtual String ApplicationTitle() = 0;
  virtual Integer GetExitCode() = 0;
  virtual IPtr<IZtApplication> GetApplication() = 0;
};

struct IZtDLLProject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5F7D6E8E-9569-4BCB-B603-ABC1FAFFBA7A}");
  virtual void ProcessAttach() = 0;
};

// EDLLProject and EDLLApplication share no base below Exception, so a handler for one does not
// catch the other's errors.
RTL_DECLARE_EXCEPTION(EDLLProject, Exception)
// The DLL project's "not implemented" error.
namespace dllproject {
RTL_DECLARE_EXCEPTION(ENotImplemented, EDLLProject)
}
// ENotImplmented below is a different type from dllproject::ENotImplemented and descends from this
// class. A handler for EToolApp catches both the missing log and the missing context.
RTL_DECLARE_EXCEPTION(EDLLApplication, Exception)
RTL_DECLARE_EXCEPTION(ENotImplmented, EDLLApplication)
RTL_DECLARE_EXCEPTION(EToolApp, Exception)
RTL_DECLARE_EXCEPTION(ELogInstanceIsNil, EToolApp)
RTL_DECLARE_EXCEPTION(EAppContextIsNil, EToolApp)

}  // namespace zt
