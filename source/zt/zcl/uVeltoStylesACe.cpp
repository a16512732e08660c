#include "zt/zcl/uVeltoStylesACe.h"

#include <filesystem>

#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleSettings.h"
#include "zt/zrl/iZRLZantorEnv.h"
#include "zt/zrl/iZantorEnvACe.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

constexpr char16_t SVeltoStyleName[] = u"Kestrix";
constexpr char16_t SCannotLoadVsf[] = u"Nemôžem nahrať VSF súbor %s";
constexpr char16_t SStyleLoadError[] = u"Pri načítaní štýlu %s došlo k chybe.";
constexpr char16_t SStyleApplyError[] = u"Pri nastavovaní vizuálneho štýlu došlo k chybe.";
constexpr char16_t SColorNotDefinedInStyle[] =
    u"Nebola nájdená žiadna definícia farby %0:s v štýlovom QCL súbore ani v súbore východiskových farieb "
    u"(default.qcl).";

bool StyleFileExists(const String& fileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(StringToUtf8(fileName)), ec);
}

const char16_t* StyleBoolText(bool value) { return value ? u"True" : u"False"; }

}  // namespace

// The colour table of the service: a missing name raises the service's own
// error once a style is loaded.
class TZtVeltoStyleManagerACe::TColorTable : public vcl::TQclColorTable {
 protected:
  vcl::TColor MissingColor(StringView name) override {
    if (!StyleLoaded) return vcl::TColor(0xFFFFFF);
    throw EZtVELTOColorNotDefined(Format(SColorNotDefinedInStyle, {String(name)}));
  }
};

class TZtVeltoStyleManagerACe::TZtStyleManager : public TInterfacedObject, public virtual IZtStyleManager {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtStyleManager)
  void SetStyle(vcl::TCustomStyleServices* style) override {
    vcl::TStyleManager::SetStyle(style);
    vcl::TStyleManager::SetSystemHooks({});
  }
  void UnRegisterStyle(vcl::TCustomStyleServices* style) override {
    if (!vcl::TStyleManager::ActiveStyle()->IsSystemStyle()) vcl::TStyleManager::UnRegisterStyle(style);
  }
  vcl::TStyleEngineClass GetEngineClass() override { return vcl::TStyleManager::EngineClass(); }
  void SetEngineClass(vcl::TStyleEngineClass engineClass) override { vcl::TStyleManager::SetEngineClass(engineClass); }
  vcl::TCustomStyleServices* GetSystemStyle() override { return vcl::TStyleManager::SystemStyle(); }
  void CallInitStyleAPI() override { TZtFriendlyCustomStyle::CallInitStyleAPI(); }
  void CallFinalizeStyleAPI() override { TZtFriendlyCustomStyle::CallFinalizeStyleAPI(); }
  void RegisterStyleHook(vcl::TPersistentClass controlClass, vcl::TStyleHookClass hookClass) override {
    vcl::TStyleManager::RegisterStyleHook(controlClass, hookClass);
  }
  void UnRegisterStyleHook(vcl::TPersistentClass controlClass, vcl::TStyleHookClass hookClass) override {
    vcl::TStyleManager::UnRegisterStyleHook(controlClass, hookClass);
  }
};

IPtr<IZtStyleManager> ZtNewStyleManager() {
  return IPtr<IZtStyleManager>(NewObject<TZtVeltoStyleManagerACe::TZtStyleManager>());
}

TZtVeltoStyleManagerACe::TZtVeltoStyleManagerACe() = default;

TZtVeltoStyleManagerACe::~TZtVeltoStyleManagerACe() {
  if (fVeltoStyle && !fVeltoStyleRegistered) delete fVeltoStyle;
}

TZtCustomLog* TZtVeltoStyleManagerACe::GetLog() { return LogStyles; }

String TZtVeltoStyleManagerACe::GetStylesFolder() { return ZRLZantorEnv::GetFilePath(u"Styles\\"); }

String TZtVeltoStyleManagerACe::GetDefaultColorFileName() { return GetStylesFolder() + u"default.qcl"; }

bool TZtVeltoStyleManagerACe::StyleLoaded() const { return fColorNames && fColorNames->StyleLoaded; }

bool TZtVeltoStyleManagerACe::IsDeveloper() {
  const IPtr<IZtApplicationContext> context = GetOwnerContext();
  if (!context) return false;
  const IPtr<IZtZantorEnvACe> env = ContextQuery<IZtZantorEnvACe>(context.get());
  return env && env->GetIsDeveloper();
}

void TZtVeltoStyleManagerACe::DoInitialize() {
  inherited::DoInitialize();
  fStyleManager = ZtNewStyleManager();
  fStyleManager->SetEngineClass(vcl::TStyleEngine::StaticClass());
  fStyleManager->CallInitStyleAPI();
  fVeltoStyle = new TZtFriendlyCustomStyle();
  fVeltoStyleRegistered = false;
  fColorNames = std::make_unique<TColorTable>();
  fSelectedStyle = ssVelto;
  fColorNames->StyleLoaded = false;
}

void TZtVeltoStyleManagerACe::DoFinalize() {
  if (fVeltoStyle) {
    if (fVeltoStyleRegistered) {
      // The style manager owns a style it has been given; unregistering it
      // frees it (the system style takes over when it is the active one).
      vcl::TStyleManager::UnRegisterStyle(fVeltoStyle);
    } else {
      delete fVeltoStyle;
    }
    fVeltoStyle = nullptr;
    fVeltoStyleRegistered = false;
    fStyleManager->CallFinalizeStyleAPI();
    fStyleManager->SetEngineClass(nullptr);
  }
  fColorNames.reset();
  fStyleManager = nullptr;
  inherited::DoFinalize();
}

void TZtVeltoStyleManagerACe::LoadStyleFile(const String& fileName) {
  if (!StyleFileExists(fileName)) throw ECannotLoadVSF(Format(SCannotLoadVsf, {fileName}));
  LogFmt(llDebug, u"Loading the file %s.", {fileName});
  try {
    fVeltoStyle->LoadFromFile(fileName);
  } catch (const Exception& e) {
    ZtNotifyPlainMessage(Format(SStyleLoadError, {fileName}) + u"\r\n" + e.Message(), nullptr);
    Abort();
  }
}

void TZtVeltoStyleManagerACe::ApplyStyle() {
  try {
    fVeltoStyleRegistered = true;
    fStyleManager->SetStyle(fVeltoStyle);
  } catch (const Exception& e) {
    ZtNotifyPlainMessage(String(SStyleApplyError) + u"\r\n" + e.Message(), nullptr);
    Abort();
  }
}

void TZtVeltoStyleManagerACe::ApplyVeltoStyleSteps() {
  LogFmt(llDebug, u"Setting the %s style.", {String(SVeltoStyleName)});
  LoadStyleFile(GetStylesFolder() + SVeltoStyleName + u".vsf");
  ApplyStyle();
  LoadStyleColors(GetStylesFolder() + SVeltoStyleName + u".qcl", 0);
}

void TZtVeltoStyleManagerACe::SetVeltoStyle() {
  Log(llDebug, u"Setting the VELTO style.");
  fSelectedStyle = ssVelto;
  ApplyVeltoStyleSteps();
  fColorNames->StyleLoaded = true;
}

void TZtVeltoStyleManagerACe::SetSystemStyle(bool forceVelto) {
  LogFmt(llDebug, u"Setting System Style, Forcing Velto style: %s.", {String(StyleBoolText(forceVelto))});
  const bool enabled = fStyleManager->GetSystemStyle()->Enabled();
  if (forceVelto)
    fSelectedStyle = ssSystemForcedVelto;
  else
    fSelectedStyle = enabled ? ssSystem : ssSystemForcedVelto;
  fColorNames->Clear();
  LogFmt(llDebug, u"Styles are enabled: %s.", {String(StyleBoolText(enabled))});
  if (fSelectedStyle != ssSystem) {
    Log(llDebug, u"Setting style Velto.");
    ApplyVeltoStyleSteps();
  } else {
    Log(llDebug, u"Setting style using graphics from API Windows.");
    fStyleManager->SetStyle(fStyleManager->GetSystemStyle());
    ReloadColors();
  }
  fColorNames->StyleLoaded = true;
}

void TZtVeltoStyleManagerACe::SetSelectedStyle(Integer style, TSelectedStyle defaultStyle) {
  switch (style) {
    case ssSystem:
      SetSystemStyle(false);
      break;
    case ssSystemForcedVelto:
      SetSystemStyle(IsDeveloper());
      break;
    case ssVelto:
      SetVeltoStyle();
      break;
    default:
      SetSelectedStyle(defaultStyle, ssVelto);
  }
}

void TZtVeltoStyleManagerACe::SetStyleFromRegistry(TSelectedStyle) { SetSelectedStyle(ssVelto, ssVelto); }

void TZtVeltoStyleManagerACe::SaveSelectedStyleToRegistry() { SaveStyleToRegistry(GetSelectedStyle()); }

void TZtVeltoStyleManagerACe::SaveStyleToRegistry(TSelectedStyle style) { vcl::WriteSelectedStyleIndex(Integer(style)); }

void TZtVeltoStyleManagerACe::ReloadColorForVeltoStyle(Integer colorVariant) {
  if (fSelectedStyle != ssVelto || colorVariant == fColorForQCL) return;
  Log(llDebug, u"Reloading colors for current VELTO style.");
  fColorForQCL = colorVariant;
  LoadStyleColors(GetStylesFolder() + SVeltoStyleName + u".qcl", 0);
}

void TZtVeltoStyleManagerACe::ReloadColorAndBitmapsForVeltoStyle(Integer colorVariant) {
  if (fSelectedStyle != ssVelto || colorVariant == fColorForQCL) return;
  Log(llDebug, u"Reloading colors and bitmaps for current VELTO style.");
  fColorForQCL = colorVariant;
  LoadStyleColors(GetStylesFolder() + SVeltoStyleName + u".qcl", 0);
}

vcl::TColor TZtVeltoStyleManagerACe::GetVELTOColor(StringView name) {
  if (!fColorNames) return vcl::TColor(0xFFFFFF);
  return fColorNames->GetColor(name);
}

void TZtVeltoStyleManagerACe::LoadStyleColors(const String& fileName, Integer) {
  fColorNames->Clear();
  ReloadColors();
  LoadColorFile(fileName);
}

void TZtVeltoStyleManagerACe::ReloadColors() { LoadColorFile(GetDefaultColorFileName()); }

void TZtVeltoStyleManagerACe::LoadColorFile(const String& fileName) {
  vcl::TQclColorSource source;
  try {
    fColorNames->LoadFromFile(fileName, fColorForQCL, source);
  } catch (const vcl::EQclFileNotFound& e) {
    throw ECannotLoadQCL(e.Message());
  } catch (const vcl::EQclColorNotDefined& e) {
    throw EZtVELTOColorNotDefined(e.Message());
  }
}

}  // namespace zt
