// The style service: applies the system look or the framework's own style
// ("Kestrix.vsf" in the styles folder) and keeps the table of named colours
// read from "default.qcl" and "Kestrix.qcl" (the latter's definitions win).
// The user's choice is stored per user ("SelectedStyle"/"SelectedStyleIndex").
#pragma once

#include <memory>

#include "platform/styles/StyleColorFile.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/uAppContextExt.h"

namespace zt {

// A style whose engine start-up and clean-up the service calls.
class TZtFriendlyCustomStyle : public vcl::TCustomStyle {
 public:
  using vcl::TCustomStyle::TCustomStyle;
  static void CallInitStyleAPI() { InitStyleAPI(); }
  static void CallFinalizeStyleAPI() { FinalizeStyleAPI(); }
};

class TZtVeltoStyleManagerACe : public TZtACeWithLogSupport,
                                public virtual IZtVeltoStyleManagerACe,
                                public virtual IZtVeltoStyleManagerACeInternals {
 public:
  using inherited = TZtACeWithLogSupport;
  ZT_INTERFACE_TABLE(inherited, IZtVeltoStyleManagerACe, IZtVeltoStyleManagerACeInternals)

  TZtVeltoStyleManagerACe();
  ~TZtVeltoStyleManagerACe() override;

  // The adapter forwarding to the style manager.
  class TZtStyleManager;

  void SetSystemStyle(bool forceVelto) override;
  void SetVeltoStyle() override;
  vcl::TColor GetVELTOColor(StringView name) override;
  TSelectedStyle GetSelectedStyle() override { return fSelectedStyle; }
  void SetSelectedStyle(Integer style, TSelectedStyle defaultStyle) override;
  void SaveSelectedStyleToRegistry() override;
  void SaveStyleToRegistry(TSelectedStyle style) override;
  void SetStyleFromRegistry(TSelectedStyle defaultStyle) override;
  void ReloadColorForVeltoStyle(Integer colorVariant) override;
  void ReloadColorAndBitmapsForVeltoStyle(Integer colorVariant) override;
  void LoadStyleColors(const String& fileName, Integer unused) override;

  TZtCustomLog* GetLog() override;
  // The styles folder plus "default.qcl".
  virtual String GetDefaultColorFileName();
  // The package folder plus "Styles/".
  virtual String GetStylesFolder();

  Integer ColorForQCL() const { return fColorForQCL; }
  bool StyleLoaded() const;

 protected:
  void DoInitialize() override;
  void DoFinalize() override;
  // Whether the developer flag of the environment service is set.
  virtual bool IsDeveloper();

 private:
  class TColorTable;
  std::unique_ptr<TColorTable> fColorNames;
  TZtFriendlyCustomStyle* fVeltoStyle = nullptr;
  bool fVeltoStyleRegistered = false;
  TSelectedStyle fSelectedStyle = ssVelto;
  IPtr<IZtStyleManager> fStyleManager;
  Integer fColorForQCL = 0;

  void LoadStyleFile(const String& fileName);
  void ApplyStyle();
  void ApplyVeltoStyleSteps();
  void ReloadColors();
  void LoadColorFile(const String& fileName);
};

// The adapter the service works through (made anew on each call).
IPtr<IZtStyleManager> ZtNewStyleManager();

}  // namespace zt
