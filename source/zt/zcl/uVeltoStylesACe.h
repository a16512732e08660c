// The style service: applies the system look or the framework's own style
// ("Kestrix.vsf" in the styles folder) and keeps the table of named colours
// read from "default.qcl" and "Kestrix.qcl" (the latter's definitions win).
// The user's choice is stored per user ("SelectedStyle"/"SelectedStyleIndex").
// Applying a style reloads the standard lists of the image-list registry of
// the service's context; a new colour variant goes to the registry as well
// (its pictures follow at once only with ReloadColorAndBitmapsForVeltoStyle).
#pragma once

#include <memory>
#include <string>

#include "platform/styles/StyleColorFile.h"
#include "platform/styles/StyleHooks.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uZCLFormStyleHook.h"
#include "zt/zrl/uAppContextExt.h"

namespace zt {

// A style whose engine start-up and clean-up the service calls.
class TZtFriendlyCustomStyle : public vcl::TCustomStyle {
 public:
  using vcl::TCustomStyle::TCustomStyle;
  static void CallInitStyleAPI() { InitStyleAPI(); }
  static void CallFinalizeStyleAPI() { FinalizeStyleAPI(); }
};

// The framework's own style: the style file's drawing with a few changes. A
// default push button looks pressed; explorer-bar details draw as a push
// button and start-panel details as a panel; an empty content rectangle is
// the whole element; header sort arrows are filled triangles in the header
// text colour; window elements that fail to draw are left undrawn. Text:
// labels with a colour of their own are drawn plain in it; centred,
// word-wrapped push-button captions take the alignment of the style's
// "Button" object; popup-menu items are drawn in the style's colour;
// caption text above the window's top is moved into it; toolbar text with
// an accelerator is light on dark backgrounds and dark on light ones.
class TZtVeltoStyle : public TZtFriendlyCustomStyle {
 public:
  using TZtFriendlyCustomStyle::TZtFriendlyCustomStyle;
  using vcl::TCustomStyleServices::GetElementDetails;

  // Reads the style data from the file (read shared); errors pass on. The
  // same bytes as the last ones read are not parsed again (the attach
  // applies the style twice).
  void LoadFromFile(const String& fileName);

  vcl::TThemedElementDetails GetElementDetails(vcl::TThemedButton detail) override;
  vcl::TThemedElementDetails GetElementDetails(vcl::TThemedExplorerBar detail) override;
  vcl::TThemedElementDetails GetElementDetails(vcl::TThemedStartPanel detail) override;

 protected:
  bool DoDrawElement(vcl::HDC dc, const vcl::TThemedElementDetails& details, const TRect& rect, const TRect* clip,
                     Integer dpi) override;
  bool DoDrawText(vcl::HDC dc, const vcl::TThemedElementDetails& details, StringView text, TRect& rect,
                  Cardinal flags, const vcl::TStyleTextOptions& options, Integer dpi) override;
  bool DoGetElementContentRect(vcl::HDC dc, const vcl::TThemedElementDetails& details, const TRect& bounds,
                               TRect& content, Integer dpi) override;

 private:
  // The text in the requested colour through the style (push buttons at
  // the "Button" object's alignment); false without style data.
  bool DrawOwnText(vcl::HDC dc, const vcl::TThemedElementDetails& details, StringView text, TRect& rect,
                   Cardinal flags, const vcl::TStyleTextOptions& options);

  // The bytes the style data was parsed from (valid when fParsed).
  std::string fParsedBytes;
  bool fParsed = false;
};

// Radio buttons under a custom style (the platform's radio buttons and the
// item buttons of radio groups): a 13 by 14 circle left (or right:
// right-to-left reading, BS_LEFTTEXT) in the state the button answers to
// BM_GETCHECK, the caption in the named font colour of the state
// ("qcl_StyleFontColor", "qcl_GlyphFaceEnabled" when disabled; condensed
// with its accelerator underline when focused, checked or hot) and a focus
// rectangle around it.
class TZCLCustRadioButtonStyleHook : public vcl::TRadioButtonStyleHook {
 public:
  explicit TZCLCustRadioButtonStyleHook(vcl::TWinControl* control);

 protected:
  void Paint(vcl::TCanvas* canvas) override;
  Integer CheckState() override;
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
  // The image-list registry of the service's context (nil without one).
  IPtr<IZtImageListACe> ImageLists();

 private:
  class TColorTable;
  std::unique_ptr<TColorTable> fColorNames;
  TZtVeltoStyle* fVeltoStyle = nullptr;
  bool fVeltoStyleRegistered = false;
  TSelectedStyle fSelectedStyle = ssVelto;
  IPtr<IZtStyleManager> fStyleManager;
  Integer fColorForQCL = 0;

  void LoadStyleFile(const String& fileName);
  void ApplyStyle();
  void ApplyVeltoStyleSteps();
  void ReloadColors();
  // The edit-button colours as the active style draws the combo box's
  // drop-down button.
  void SampleEditButtonColors();
  void RegisterStyleHooks(bool on);
  // The registry's standard lists in the current colour variant.
  void ReloadImageLists();
  void LoadColorFile(const String& fileName);
};

// The adapter the service works through (made anew on each call).
IPtr<IZtStyleManager> ZtNewStyleManager();

}  // namespace zt
