// The style service's interfaces and errors: the look of the user interface
// (the system look or the framework's own style) and the table of named
// colours every framework control asks for.
#pragma once

#include <map>
#include <optional>

#include "platform/rtl/RtlException.h"
#include "platform/styles/StyleServices.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EVeltoStyles, Exception)
RTL_DECLARE_EXCEPTION(ECannotLoadQCL, EVeltoStyles)
RTL_DECLARE_EXCEPTION(ECannotLoadVSF, EVeltoStyles)
RTL_DECLARE_EXCEPTION(EZtVELTOColorNotDefined, Exception)

// ssSystem: the system look; ssSystemForcedVelto: the system look asked
// for, the own style forced; ssVelto: the own style.
enum TSelectedStyle : Byte { ssSystem, ssSystemForcedVelto, ssVelto };

// Adapter over the style manager.
struct IZtStyleManager : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{18772B82-9E20-4A83-9421-30A6D40CE9A8}");
  // Makes `style` the active style and switches the system hooks off.
  virtual void SetStyle(vcl::TCustomStyleServices* style) = 0;
  // Unregisters (and frees) `style` unless the system style is active.
  virtual void UnRegisterStyle(vcl::TCustomStyleServices* style) = 0;
  virtual vcl::TStyleEngineClass GetEngineClass() = 0;
  virtual void SetEngineClass(vcl::TStyleEngineClass engineClass) = 0;
  virtual vcl::TCustomStyleServices* GetSystemStyle() = 0;
  virtual void CallInitStyleAPI() = 0;
  virtual void CallFinalizeStyleAPI() = 0;
  virtual void RegisterStyleHook(vcl::TPersistentClass controlClass, vcl::TStyleHookClass hookClass) = 0;
  virtual void UnRegisterStyleHook(vcl::TPersistentClass controlClass, vcl::TStyleHookClass hookClass) = 0;
};

struct IZtVeltoStyleManagerACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{06A727BA-1E2D-4BE2-B96D-32BEC2E31098}");
  virtual void SetSystemStyle(bool forceVelto) = 0;
  virtual void SetVeltoStyle() = 0;
  // The colour of a name (case ignored): white while no style has been
  // applied, EZtVELTOColorNotDefined afterwards when there is none.
  virtual vcl::TColor GetVELTOColor(StringView name) = 0;
  virtual TSelectedStyle GetSelectedStyle() = 0;
  virtual void SetSelectedStyle(Integer style, TSelectedStyle defaultStyle) = 0;
  virtual void SaveSelectedStyleToRegistry() = 0;
  virtual void SaveStyleToRegistry(TSelectedStyle style) = 0;
  virtual void SetStyleFromRegistry(TSelectedStyle defaultStyle) = 0;
  virtual void ReloadColorForVeltoStyle(Integer colorVariant) = 0;
  virtual void ReloadColorAndBitmapsForVeltoStyle(Integer colorVariant) = 0;
};

struct IZtVeltoStyleManagerACeInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{40F000A4-7E35-40AD-81AD-B2385A11030A}");
  virtual void LoadStyleColors(const String& fileName, Integer unused) = 0;
};

// The style service, through the style context when a GUI project set one,
// else the top context; nil without one.
IPtr<IZtVeltoStyleManagerACe> ZtStyleService();
// The style's colour of `name` (case ignored); `fallback` without a style
// service or when the style has no colour of that name.
vcl::TColor ZtNamedColor(StringView name, vcl::TColor fallback);

// The named colours of one paint, each asked of the style service once: a
// control makes one when its paint starts and drops it when the paint
// ends, so that the next paint follows a change of style or colours.
class TZtPaintNamedColors {
 public:
  vcl::TColor Get(StringView name, vcl::TColor fallback);

 private:
  IPtr<IZtVeltoStyleManagerACe> fStyles = ZtStyleService();
  // Nothing for a name the style has no colour of.
  std::map<String, std::optional<vcl::TColor>, std::less<>> fKnown;
};

// Unit start-up: new fonts start as "Tahoma" with the height -11 scaled
// for the screen's density (CFxDPIScaling::ScaleByFont) once a display
// back-end is chosen; -11 before (the start-up chooses none itself).
void InitializeVeltoStylesIntf();

}  // namespace zt
