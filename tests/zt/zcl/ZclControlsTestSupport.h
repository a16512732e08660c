// Shared helpers of the framework control tests: a style service whose
// named colours the test chooses, a form with the style manager put back
// afterwards, and painting a control onto a recorded canvas.
#pragma once

#include <map>

#include "platform/graphics/GfxFonts.h"
#include "platform/graphics/GfxRasterDevice.h"
#include "platform/graphics/GfxRecordingDevice.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zrl/uAppContext.h"

namespace zcltest {

// Named colours of a fixed table; a missing name is an error.
class TNamedColorStyles : public TZtApplicationContextExtension, public virtual IZtVeltoStyleManagerACe {
 public:
  ZT_INTERFACE_TABLE(TZtApplicationContextExtension, IZtVeltoStyleManagerACe)
  std::map<String, vcl::TColor> Colors{
      {u"qcl_ControlSecondaryColorFull", 0x6E5C0F},  {u"qcl_ControlSecondaryColorLight", 0xD3C47F},
      {u"qcl_BlankColor", 0xFDFEFF},                 {u"qcl_PanelColorDefault", 0xF1EDE9},
      {u"qcl_PanelBottomInModalDialog", 0xEBE5DF},   {u"qcl_PanelColorWizardWhite", 0xFEFEFE},
      {u"qcl_PanelTabSheetGrayColor", 0xF7F5F3},     {u"qcl_Signal", 0x00FF00},
  };
  TSelectedStyle Selected = ssSystem;
  // How often each name was asked for.
  std::map<String, Integer> Asked;
  void SetSystemStyle(bool) override {}
  void SetVeltoStyle() override {}
  vcl::TColor GetVELTOColor(StringView name) override {
    ++Asked[String(name)];
    auto it = Colors.find(String(name));
    if (it == Colors.end()) throw EZtVELTOColorNotDefined(u"no colour " + String(name));
    return it->second;
  }
  TSelectedStyle GetSelectedStyle() override { return Selected; }
  void SetSelectedStyle(Integer, TSelectedStyle) override {}
  void SaveSelectedStyleToRegistry() override {}
  void SaveStyleToRegistry(TSelectedStyle) override {}
  void SetStyleFromRegistry(TSelectedStyle) override {}
  void ReloadColorForVeltoStyle(Integer) override {}
  void ReloadColorAndBitmapsForVeltoStyle(Integer) override {}
};

// Headless at `ppi`, the style manager reset with the framework hooks
// registered, the test font on; everything put back afterwards.
class TControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend(OneMonitor(Ppi()));
    vcl::TStyleManager::Reset();
    zt::RegisterZCLButtonStyleHook();
    Styles = IPtr<TNamedColorStyles>(rtl::NewObject<TNamedColorStyles>());
    Service = std::make_unique<TTopService>(IZtVeltoStyleManagerACe::IID,
                                            static_cast<IZtVeltoStyleManagerACe*>(Styles.get()));
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    Form.reset();
    Service.reset();
    Styles = nullptr;
    vcl::TStyleManager::Reset();
    vcl::UseHeadlessBackend();
  }
  virtual Integer Ppi() const { return 96; }
  // Makes Kestrix the active style.
  void UseCustomStyle() {
    vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
  }
  template <class C>
  C* Add(vcl::TWinControl* parent, Integer x, Integer y, Integer w, Integer h) {
    auto* c = new C(Form.get());
    c->SetBounds(x, y, w, h);
    c->SetParent(parent);
    return c;
  }

  vcl::TTestFontScope Font;
  IPtr<TNamedColorStyles> Styles;
  std::unique_ptr<TTopService> Service;
  TOwned<vcl::TForm> Form;
};

// The records of painting `control` (and its children) onto a recorded
// raster of its size.
class TPaintRecord {
 public:
  explicit TPaintRecord(vcl::TWinControl* control)
      : fRaster(control->Width(), control->Height()),
        fRecorder({control->Width(), control->Height()}, &fRaster),
        fDC(&fRecorder) {
    control->PaintTo(&fDC, 0, 0);
  }
  vcl::TRecordingDevice& Recorder() { return fRecorder; }
  vcl::TColorRef Pixel(Integer x, Integer y) { return vcl::GetPixel(&fDC, x, y); }
  std::vector<vcl::TDrawRecord> Of(StringView op) const { return fRecorder.RecordsOf(op); }
  std::string Text() const { return rtl::StringToUtf8(fRecorder.Text()); }

 private:
  vcl::TRasterDevice fRaster;
  vcl::TRecordingDevice fRecorder;
  vcl::TDeviceContext fDC;
};

}  // namespace zcltest
