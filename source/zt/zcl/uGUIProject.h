// The GUI project extension: puts the user-interface services into the
// application contexts (image-list registry, task-bar service and thread
// pool in the top context, GUI services in the project context), makes the
// project context the style context, registers the style service in the
// top context, gives the GUI services their dialog services, and shuts the
// thread pool down at dispose. At run preparation the attaching thread's
// wait-window manager gets the task-bar service and processes the wait
// form's messages, and the stored style is applied: a style that cannot be
// applied (a missing or damaged style file or colour table) ends the
// attach. At dispose the wait windows let go of the task bar.
//
// The services are made when they are registered but start only when first
// asked for; the style service asks for the image-list registry when it
// applies a style, and the registry draws a list's pictures only when the
// list is first asked for.
//
// The framework's modal forms go through ZCLDialog (iZCLDialogs.h) and its
// messages through the plain message box (uZRLMessageBox.h), both on the
// main thread. At start-up the unit makes the application's report of an
// error no handler took (TApplication::ShowException) a line in the project
// log (the system log outside a project) and a stop box with the error's
// message, captioned with the application's title, where a window can be
// shown (standard error where none can); it makes the window kernel the
// default display of ZtRunModalForm and the framework's message boxes, and the
// runner of ZtShowOnGuiThread (uFunc.h): on the main thread the work runs
// at once; from another thread it is refused at once when nothing could
// show the window (not interactive; no display and no responder), runs on
// the main thread while that thread runs a message loop (the application's
// Run or a modal loop), and is refused with SZtWindowNeedsGuiThread when
// none runs or the last one ends before it took the work. The window kernel
// keeps every window on the main thread, so a worker never gets a modal
// loop of its own. Once the display went away every window is refused with
// SZtWindowDisplayLost, which gives the display's reason and says that no
// window shows until the program runs again.
//
// A responder script named by the environment variable
// PLAVEX_RESPONDER_SCRIPT answers the modal windows (VclResponder.h) only
// once the host allowed it (`ZtAllowResponderScript`; the module does so
// for the extra property "UseResponderScript" = "A"). It is loaded on the
// main thread at the first modal window when no responder is set, and the
// project log says so; a script the host did not allow is left alone and
// logged once. Taking the permission back drops the loaded script at the
// next modal window.
//
// At start-up the unit tells the window kernel how to learn whether the
// process may show windows to a user: the interaction service of the top
// context says so; without it nothing is interactive.
#pragma once

#include <span>

#include "zt/zrl/uProjectExtension.h"

namespace zt {

class TZtCustomGUIProject : public TZtProjectExtension {
 public:
  using inherited = TZtProjectExtension;

 protected:
  void DoDispose() override;
  void DoRegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
  void DoRunPreparation(IZtProject* project) override;
};

class TZtCustomGUIProjectWithStyle : public TZtCustomGUIProject {
 public:
  using inherited = TZtCustomGUIProject;

 protected:
  void DoRegisterAplicationContextExtensions(IZtProject* project, IZtApplicationContext* topContext) override;
  void DoRunPreparation(IZtProject* project) override;
  virtual void ApplyStoredStyle(IZtProject* project) = 0;
};

class TZtGUIProject : public TZtCustomGUIProjectWithStyle {
 public:
  using inherited = TZtCustomGUIProjectWithStyle;

 protected:
  void ApplyStoredStyle(IZtProject* project) override;
};

// The registry keys of the services the extension makes.
inline constexpr char16_t ZtWinTaskBarACeKey[] = u"{52719A0B-7109-4FDD-9474-89EDF908B154}";
inline constexpr char16_t ZtGUIServicesACeKey[] = u"{6D7D84B3-E50C-4DBD-A03F-CA1889DA3EF1}";
inline constexpr char16_t ZtVeltoStyleManagerACeKey[] = u"{3EB87FFB-443F-4303-8F2C-EFC737A12F41}";

// The class-grid table (one row per grid class, its position first) is
// checked at run preparation: every row's first field must be the row's
// position counted from 0, else EAssertionFailed "Invalid order in
// aClassesGridGuids" stops the attach. The unit that lists the grid
// classes hands the first fields of its rows over with
// `ZtSetClassesGridGuidsOrder` (the span must outlive the project); none
// handed over: nothing to check.
void ZtCheckClassesGridGuidsOrder(std::span<const Integer> firstFields);
void ZtSetClassesGridGuidsOrder(std::span<const Integer> firstFields);

// Whether the responder script of the environment may answer modal windows
// (see the top); false at start-up. Any thread.
void ZtAllowResponderScript(bool allow);
bool ZtResponderScriptAllowed();

void InitializeGUIProject();
void FinalizeGUIProject();

}  // namespace zt
