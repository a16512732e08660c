// The project-extension contract: a project hands every phase of its life
// to an ordered list of extensions.
#pragma once

#include <vector>

#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iProject.h"

namespace zt {

// The phases; an extension and the list of extensions share them.
struct IZtProjectExtensionPhases : virtual IInterface {
  // The exception arrives by reference, so an extension that needs its details after the call must
  // copy them.
  virtual void OnError(IZtProject* project, const Exception& e, const String& message) = 0;
  virtual void OnAbort(IZtProject* project) = 0;
  virtual void OnUnhandledException(IZtProject* project, const Exception& e, const String& message) = 0;
  // Registration is a phase of its own so that a caller can finish it for the whole list before
  // initialisation starts; an extension can then look up services that others registered.
  virtual void RegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) = 0;
  virtual void InitializeAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) = 0;
  // `handled` is passed by reference and carries the answer back, so the caller must give it a
  // value before the call.
  virtual void DisconnectedFromServer(IZtProject* project, bool& handled) = 0;
  // The two life notification phases receive no project, so an extension that needs one here must
  // have kept it from elsewhere.
  virtual void InitializeLifeNotification() = 0;
  virtual void FinalizeLifeNotification() = 0;
  virtual void RunPreparation(IZtProject* project) = 0;
  virtual void AfterLogin(IZtProject* project, bool loggedIn) = 0;
  virtual void CheckActiveCodePage(IZtProject* project) = 0;
  virtual void CheckLCIDCodePage(IZtProject* project) = 0;
  virtual void CheckSingleVersion(IZtProject* project) = 0;
  virtual void UpdateConfiguration(IZtProject* project) = 0;
  // The flag can ask for either direction, but IZtInteractiveACe offers only the switch to
  // non-interactive, so false cannot undo it through that service.
  virtual void SetNonInteractiveMode(IZtProject* project, bool value) = 0;
  virtual void AboutConsoleApplication(IZtProject* project) = 0;
  virtual void AboutFinishConsoleApplication(IZtProject* project) = 0;
  virtual void Stop(IZtProject* project) = 0;
};

// Adds nothing but its own identifier, which lets a query tell a single extension from the list.
struct IZtProjectExtension : virtual IZtProjectExtensionPhases {
  static constexpr TGUID IID = TGUID::Parse("{60E70518-4000-4C95-940D-CBF59CB331D3}");
};

// The list has the same phases as one extension, so a project calls each phase once, on the list.
struct IZtProjectExtensions : virtual IZtProjectExtensionPhases {
  static constexpr TGUID IID = TGUID::Parse("{290AD589-18AA-45A6-AE9A-B0E68A743B57}");
};

// Registration is kept out of IZtProjectExtensions, so code that holds the list must query for
// this interface to add to it.
struct IZtProjectExtensionsInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A9519B8D-6C20-464B-A8F4-810C4D4F241F}");
  // Connects the extension to the list's context, then appends it.
  virtual void RegisterExtension(IZtProjectExtension* extension) = 0;
  virtual void RegisterExtensions(const std::vector<IPtr<IZtProjectExtension>>& extensions) = 0;
};

// EProjectException and EProjectExtensions are separate families: a handler for the first does not
// catch ECannotRegisterNil.
RTL_DECLARE_EXCEPTION(EProjectException, Exception)
RTL_DECLARE_EXCEPTION(EProjectExceptionNilTopAppContext, EProjectException)
RTL_DECLARE_EXCEPTION(EProjectExtensions, Exception)
RTL_DECLARE_EXCEPTION(ECannotRegisterNil, EProjectExtensions)

}  // namespace zt
