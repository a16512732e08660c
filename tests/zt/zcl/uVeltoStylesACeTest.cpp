#include "zt/zcl/uVeltoStylesACe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "platform/winapi/WinEnvironment.h"
#include "platform/styles/StyleSettings.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"

namespace {

using namespace zt;

// A service reading its style files from a folder of the test's own.
class TFolderStyleManager : public TZtVeltoStyleManagerACe {
 public:
  std::string Folder;
  bool Developer = false;
  String GetStylesFolder() override { return Utf8ToString(Folder + "/"); }

 protected:
  bool IsDeveloper() override { return Developer; }
};

class VeltoStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plavex-velto-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fFolder = pattern;
    std::filesystem::copy_file(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf", fFolder + "/Kestrix.vsf");
    fService = NewObject<TFolderStyleManager>();
    fService->Folder = fFolder;
  }
  void TearDown() override {
    if (fService->GetInitialized()) fService->Dispose();
    fService = nullptr;
    vcl::TStyleManager::Reset();
    std::filesystem::remove_all(fFolder);
  }
  void Write(const char* name, const std::string& text) { std::ofstream(fFolder + "/" + name) << text; }
  void Start() { ASSERT_TRUE(fService->Init(nullptr)); }

  std::string fFolder;
  IPtr<TFolderStyleManager> fService;
};

TEST_F(VeltoStylesTest, StyleFileWinsOverDefaultsAndNamesIgnoreCase) {
  Write("default.qcl",
        "[colors]\n"
        "qcl_GridLineColor = 255, 0, 0\n"
        "qcl_EditBackEnabled = 0,0,255 // blue\n"
        "qcl_PanelColorDefault = #102030\n");
  Write("Kestrix.qcl",
        "[Colors]\n"
        "qcl_PanelColorDefault = #FF0000\n"
        "qcl_EditBackFocused = @qcl_EditBackEnabled and more\n"
        "1|qcl_SignalColor_Red = #00FF00\n");
  Start();
  fService->SetVeltoStyle();
  EXPECT_EQ(fService->GetSelectedStyle(), ssVelto);
  EXPECT_TRUE(vcl::TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(fService->GetVELTOColor(u"QCL_GRIDLINECOLOR"), 0x0000FFu);
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_PanelColorDefault"), 0x0000FFu);
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_EditBackFocused"), 0xFF0000u);
  // Variant lines count only for their variant; a name missing once a style
  // is applied is an error.
  EXPECT_THROW(fService->GetVELTOColor(u"qcl_SignalColor_Red"), EZtVELTOColorNotDefined);
  fService->ReloadColorForVeltoStyle(1);
  EXPECT_EQ(fService->ColorForQCL(), 1);
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_SignalColor_Red"), 0x00FF00u);
  try {
    fService->GetVELTOColor(u"qcl_Nothing");
    FAIL();
  } catch (const EZtVELTOColorNotDefined& e) {
    EXPECT_EQ(Msg(e),
              "Nebola nájdená žiadna definícia farby qcl_Nothing v štýlovom QCL súbore ani v súbore východiskových "
              "farieb (default.qcl).");
  }
}

TEST_F(VeltoStylesTest, MissingNamesAreWhiteUntilAStyleIsApplied) {
  Write("default.qcl", "qcl_GridLineColor = 1,2,3\n");  // no [colors]: nothing defined
  Write("Kestrix.qcl", "[colors]\nqcl_A = @qcl_Undefined\n");
  Start();
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_Nothing"), 0xFFFFFFu);
  fService->SetVeltoStyle();
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_A"), 0xFFFFFFu);  // referenced before any style was applied
  EXPECT_THROW(fService->GetVELTOColor(u"qcl_GridLineColor"), EZtVELTOColorNotDefined);
  // A later reload refers to the missing name once more: now an error.
  EXPECT_THROW(fService->ReloadColorAndBitmapsForVeltoStyle(2), EZtVELTOColorNotDefined);
}

TEST_F(VeltoStylesTest, MissingFilesRaiseTheServiceErrors) {
  Start();
  try {
    fService->SetVeltoStyle();
    FAIL();
  } catch (const ECannotLoadQCL& e) {
    EXPECT_EQ(Msg(e), "Nemôžem nahrať QCL súbor " + fFolder + "/default.qcl");
  }
  Write("default.qcl", "[colors]\n");
  EXPECT_THROW(fService->SetVeltoStyle(), ECannotLoadQCL);
  std::filesystem::remove(fFolder + "/Kestrix.vsf");
  try {
    fService->SetVeltoStyle();
    FAIL();
  } catch (const ECannotLoadVSF& e) {
    EXPECT_EQ(Msg(e), "Nemôžem nahrať VSF súbor " + fFolder + "/Kestrix.vsf");
  }
}

// A colour file has the style file's bound: one of 8 MB of line breaks took
// 18 s and 683 MB to read; it is refused before a byte of it is read. One of
// exactly 1 MiB still loads.
TEST_F(VeltoStylesTest, ColourFilesLargerThanOneMebibyteAreRefused) {
  Start();
  Write("default.qcl", "[colors]\nqcl_BlankColor = #FFFFFF\n");
  Write("Kestrix.qcl", std::string(size_t(8) << 20, '\n'));
  const std::clock_t start = std::clock();
  try {
    fService->SetVeltoStyle();
    FAIL();
  } catch (const ECannotLoadQCL& e) {
    EXPECT_EQ(Msg(e), "Nemôžem nahrať QCL súbor " + fFolder + "/Kestrix.qcl: súbor je väčší ako 1 MiB");
  }
  const auto seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 3.0);
  std::string largest = "[colors]\nqcl_PanelColorDefault = #102030\n";
  largest.resize(size_t(1) << 20, '\n');
  Write("Kestrix.qcl", largest);
  fService->SetVeltoStyle();
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_PanelColorDefault"), 0x302010u);
  Write("Kestrix.qcl", largest + "\n");
  EXPECT_THROW(fService->SetVeltoStyle(), ECannotLoadQCL);
}

TEST_F(VeltoStylesTest, SelectionAndTheStoredChoice) {
  Write("default.qcl", "[colors]\nqcl_BlankColor = #FFFFFF\n");
  Write("Kestrix.qcl", "[colors]\n");
  const std::string registry = fFolder + "/registry.ini";
  String old;
  const bool hadOld = rtl::GetEnvVar(u"PLAVEX_REGISTRY_FILE", old);
  rtl::SetEnvVar(u"PLAVEX_REGISTRY_FILE", Utf8ToString(registry));
  Start();
  fService->SetSelectedStyle(ssSystem, ssVelto);
  EXPECT_EQ(fService->GetSelectedStyle(), ssSystem);
  EXPECT_FALSE(vcl::TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_BlankColor"), 0xFFFFFFu);
  fService->SaveSelectedStyleToRegistry();
  Integer index = -1;
  EXPECT_TRUE(vcl::ReadSelectedStyleIndex(index));
  EXPECT_EQ(index, 0);
  // The stored choice is not consulted: the own style is applied.
  fService->SetStyleFromRegistry(ssSystem);
  EXPECT_EQ(fService->GetSelectedStyle(), ssVelto);
  EXPECT_TRUE(vcl::TStyleManager::IsCustomStyleActive());
  // The own style is forced only for developers.
  fService->SetSelectedStyle(ssSystemForcedVelto, ssVelto);
  EXPECT_EQ(fService->GetSelectedStyle(), ssSystem);
  fService->Developer = true;
  fService->SetSelectedStyle(ssSystemForcedVelto, ssVelto);
  EXPECT_EQ(fService->GetSelectedStyle(), ssSystemForcedVelto);
  EXPECT_TRUE(vcl::TStyleManager::IsCustomStyleActive());
  fService->SetSelectedStyle(7, ssSystem);
  EXPECT_EQ(fService->GetSelectedStyle(), ssSystem);
  fService->SaveStyleToRegistry(ssVelto);
  EXPECT_TRUE(vcl::ReadSelectedStyleIndex(index));
  EXPECT_EQ(index, 2);
  if (hadOld)
    rtl::SetEnvVar(u"PLAVEX_REGISTRY_FILE", old);
  else
    rtl::UnsetEnvVar(u"PLAVEX_REGISTRY_FILE");
}

TEST_F(VeltoStylesTest, EditButtonColoursComeFromTheStyleUnlessAColourFileSetsThem) {
  Write("default.qcl", "[colors]\nqcl_BlankColor = #FFFFFF\n");
  Write("Kestrix.qcl", "[colors]\n");
  Start();
  fService->SetVeltoStyle();
  // The drop-down button's fill in its normal, disabled and hot states.
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_EditButtonNormal"), 0xF7F5F3u);
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_EditButtonDisabled"), 0xF4F1EEu);
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_EditButtonHot"), 0xF5F0E6u);
  // The system look samples its own drop-down button.
  fService->SetSelectedStyle(ssSystem, ssVelto);
  EXPECT_NE(fService->GetVELTOColor(u"qcl_EditButtonNormal"), 0xF7F5F3u);
  Write("Kestrix.qcl", "[colors]\nqcl_EditButtonHot = #010203\n");
  fService->SetVeltoStyle();
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_EditButtonHot"), 0x030201u);
  EXPECT_EQ(fService->GetVELTOColor(u"qcl_EditButtonNormal"), 0xF7F5F3u);
}

TEST_F(VeltoStylesTest, TheServiceRegistersTheFormAndRadioButtonHooksWhileItLives) {
  const auto hookName = [](vcl::TPersistentClass c) {
    const vcl::TStyleHookClass hook = vcl::TStyleManager::HookClassFor(c);
    return hook ? U8(hook->Name) : std::string();
  };
  Start();
  EXPECT_EQ(hookName(vcl::TCustomForm::StaticClass()), "TZCLFormStyleHook");
  EXPECT_EQ(hookName(vcl::TForm::StaticClass()), "TZCLFormStyleHook");
  EXPECT_EQ(hookName(vcl::TRadioButton::StaticClass()), "TZCLCustRadioButtonStyleHook");
  // The item buttons of radio groups are radio buttons too.
  EXPECT_EQ(hookName(vcl::TGroupButton::StaticClass()), "TZCLCustRadioButtonStyleHook");
  fService->Dispose();
  EXPECT_NE(hookName(vcl::TForm::StaticClass()), "TZCLFormStyleHook");
  EXPECT_NE(hookName(vcl::TRadioButton::StaticClass()), "TZCLCustRadioButtonStyleHook");
  EXPECT_NE(hookName(vcl::TGroupButton::StaticClass()), "TZCLCustRadioButtonStyleHook");
}

// Reading a style file again parses it again only when its bytes changed,
// also when its size did not.
TEST_F(VeltoStylesTest, TheStyleFileReadAgainFollowsItsBytes) {
  std::ifstream in(fFolder + "/Kestrix.vsf");
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = original.find("\nEdit=#FFFFFF\n");
  ASSERT_NE(at, std::string::npos);
  std::string edited = original;
  edited.replace(at, 14, "\nEdit=#123456\n");
  const String path = Utf8ToString(fFolder + "/Kestrix.vsf");
  TZtVeltoStyle style;
  const struct {
    const std::string* Text;
    vcl::TColor Edit;
  } steps[] = {{&original, 0xFFFFFF}, {&original, 0xFFFFFF}, {&edited, 0x563412}, {&original, 0xFFFFFF}};
  for (const auto& step : steps) {
    Write("Kestrix.vsf", *step.Text);
    style.LoadFromFile(path);
    EXPECT_EQ(style.GetStyleColor(vcl::scEdit), step.Edit);
  }
  // A damaged file raises each time it is read.
  Write("Kestrix.vsf", "[Colors]\nEdit=#000000\n");
  EXPECT_THROW(style.LoadFromFile(path), Exception);
  EXPECT_THROW(style.LoadFromFile(path), Exception);
}

// The own style read from the framework's style file, drawing on bitmaps.
class VeltoStylePainting : public ::testing::Test {
 protected:
  void SetUp() override {
    Style.LoadFromFile(Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/Kestrix.vsf"));
    Bitmap.SetSize(40, 30);
    Canvas()->Brush()->SetColor(vcl::clWhite);
    Canvas()->FillRect(TRect(0, 0, 40, 30));
  }
  vcl::TCanvas* Canvas() { return Bitmap.Canvas(); }
  // The bitmap's device context with the canvas's font selected.
  vcl::HDC DC() {
    Canvas()->Pixels(0, 0);
    return Canvas()->Handle();
  }
  // How many pixels have exactly this colour.
  Integer Count(vcl::TColor color) {
    Integer n = 0;
    for (Integer y = 0; y < Bitmap.Height(); ++y)
      for (Integer x = 0; x < Bitmap.Width(); ++x)
        n += vcl::ColorToRGB(Canvas()->Pixels(x, y)) == vcl::ColorToRGB(color);
    return n;
  }
  vcl::TColorRef Pixel(Integer x, Integer y) { return vcl::ColorToRGB(Canvas()->Pixels(x, y)); }

  TZtVeltoStyle Style;
  vcl::TBitmap Bitmap;
  vcl::TTestFontScope TestFont;
};

TEST_F(VeltoStylePainting, DetailsMapDefaultButtonsToPressedAndBarsToButtonsAndPanels) {
  using vcl::TThemedElementDetails;
  EXPECT_EQ(Style.GetElementDetails(vcl::tbPushButtonDefaulted), (TThemedElementDetails{vcl::teButton, 1, 2}));
  EXPECT_EQ(Style.GetElementDetails(vcl::tbPushButtonHot), (TThemedElementDetails{vcl::teButton, 1, 1}));
  EXPECT_EQ(Style.GetElementDetails(vcl::tbCheckBoxCheckedNormal),
            vcl::GetElementDetails(vcl::tbCheckBoxCheckedNormal));
  EXPECT_EQ(Style.GetElementDetails(vcl::tebNormalGroupHead), (TThemedElementDetails{vcl::teButton, 1, 0}));
  EXPECT_EQ(Style.GetElementDetails(vcl::tspUserPane), (TThemedElementDetails{vcl::tePanel, 0, 0}));
  // A default button is painted as a pressed one: the pressed fill inside.
  vcl::TCustomStyleServices& services = Style;
  services.DrawElement(DC(), services.GetElementDetails(vcl::tbPushButtonDefaulted), TRect(0, 0, 40, 30));
  EXPECT_EQ(Pixel(4, 15), 0xE6DCC9u);
}

TEST_F(VeltoStylePainting, AnEmptyContentRectangleIsTheWholeElement) {
  const vcl::TThemedElementDetails push = vcl::GetElementDetails(vcl::tbPushButtonNormal);
  TRect content;
  // The push button's content margins are 4, 3, 4, 3.
  EXPECT_TRUE(Style.GetElementContentRect(DC(), push, TRect(0, 0, 40, 30), content));
  EXPECT_EQ(content, TRect(4, 3, 36, 27));
  // Nothing left inside: the bounds themselves.
  EXPECT_TRUE(Style.GetElementContentRect(DC(), push, TRect(0, 0, 8, 6), content));
  EXPECT_EQ(content, TRect(0, 0, 8, 6));
}

TEST_F(VeltoStylePainting, SortArrowsAreFilledTrianglesInTheHeaderTextColour) {
  const vcl::TColor text = vcl::ColorToRGB(Style.GetStyleFontColor(vcl::sfHeaderSectionTextNormal));
  ASSERT_EQ(text, 0x4B3F32u);
  EXPECT_TRUE(Style.DrawElement(DC(), vcl::GetElementDetails(vcl::thHeaderSortArrowSortedUp), TRect(0, 0, 16, 16)));
  // Apex at (8, 7), base from (4, 11) to (12, 11), filled.
  EXPECT_EQ(Pixel(8, 7), text);
  EXPECT_EQ(Pixel(8, 9), text);
  EXPECT_EQ(Pixel(4, 11), text);
  EXPECT_EQ(Pixel(12, 11), text);
  EXPECT_EQ(Pixel(8, 6), 0xFFFFFFu);
  EXPECT_EQ(Pixel(4, 10), 0xFFFFFFu);
  EXPECT_EQ(Count(text), 9 + 7 + 5 + 3 + 1);
  Canvas()->FillRect(TRect(0, 0, 40, 30));
  EXPECT_TRUE(Style.DrawElement(DC(), vcl::GetElementDetails(vcl::thHeaderSortArrowSortedDown), TRect(20, 10, 36, 26)));
  EXPECT_EQ(Pixel(28, 21), text);
  EXPECT_EQ(Pixel(24, 17), text);
  EXPECT_EQ(Pixel(28, 22), 0xFFFFFFu);
  EXPECT_EQ(Count(text), 25);
  // Other states draw nothing.
  Canvas()->FillRect(TRect(0, 0, 40, 30));
  EXPECT_TRUE(Style.DrawElement(DC(), {vcl::teHeader, vcl::HP_HEADERSORTARROW_PART, 2}, TRect(0, 0, 16, 16)));
  EXPECT_EQ(Count(text), 0);
}

TEST_F(VeltoStylePainting, TextColoursOfLabelsAndToolbarAccelerators) {
  Canvas()->Font()->SetHeight(-20);
  Canvas()->Font()->SetStyle({vcl::fsBold});
  const auto draw = [&](vcl::TThemedElementDetails details, vcl::TColor color, StringView text) {
    TRect r(0, 0, 40, 30);
    vcl::TStyleTextOptions options;
    if (color != vcl::clNone) {
      options.Flags.Include(vcl::stfTextColor);
      options.TextColor = color;
    }
    return Style.DrawText(DC(), details, text, r, vcl::DT_LEFT | vcl::DT_TOP | vcl::DT_SINGLELINE, options);
  };
  // A red label is plain red.
  EXPECT_TRUE(draw(vcl::GetElementDetails(vcl::ttlTextLabelNormal), vcl::clRed, u"HI"));
  EXPECT_GT(Count(0x0000FFu), 10);
  // A window-text label goes through the engine: the style's label colour.
  Canvas()->FillRect(TRect(0, 0, 40, 30));
  EXPECT_TRUE(draw(vcl::GetElementDetails(vcl::ttlTextLabelNormal), vcl::clWindowText, u"HI"));
  EXPECT_EQ(Count(0x0000FFu), 0);
  // Toolbar text with an accelerator: a dark background gives the normal
  // tool-item colour, a light one the selected colour.
  const vcl::TColor normal = vcl::ColorToRGB(Style.GetStyleFontColor(vcl::sfToolItemTextNormal));
  const vcl::TColor selected = vcl::ColorToRGB(Style.GetStyleFontColor(vcl::sfToolItemTextSelected));
  for (const auto& [gray, expected, other] : {std::tuple{100, normal, selected}, std::tuple{200, selected, normal}}) {
    Canvas()->Brush()->SetColor(vcl::RGB(Byte(gray), Byte(gray), Byte(gray)));
    Canvas()->FillRect(TRect(0, 0, 40, 30));
    EXPECT_TRUE(draw(vcl::GetElementDetails(vcl::ttbButtonNormal), vcl::clNone, u"&HI"));
    EXPECT_GT(Count(expected), 10) << gray;
    EXPECT_EQ(Count(other), 0) << gray;
  }
}

TEST_F(VeltoStylePainting, WrappedButtonCaptionsFollowTheButtonObjectsAlignment) {
  // The file centres button text: a short caption lands in the middle of
  // the rectangle both ways, whatever the flags ask vertically.
  Canvas()->Font()->SetStyle({vcl::fsBold});
  TRect r(0, 0, 40, 30);
  vcl::TStyleTextOptions options;
  options.Flags.Include(vcl::stfTextColor);
  options.TextColor = vcl::clRed;
  EXPECT_TRUE(Style.DrawText(DC(), vcl::GetElementDetails(vcl::tbPushButtonNormal), u"HH", r,
                             vcl::DT_CENTER | vcl::DT_WORDBREAK, options));
  Integer top = 30, bottom = -1;
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x)
      if (Pixel(x, y) == 0x0000FFu) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_LE(top, bottom);
  // One 14-pixel line centred in 30 starts at row 8 (the glyphs below
  // their line's top), 12 wide centred in 40 at column 14.
  EXPECT_GE(top, 8);
  EXPECT_LE(bottom, 8 + 14);
  Integer left = 40;
  for (Integer x = 0; x < 40 && left == 40; ++x)
    for (Integer y = 0; y < 30; ++y)
      if (Pixel(x, y) == 0x0000FFu) left = x;
  EXPECT_GE(left, 14);
  // Without style data nothing is drawn.
  TZtVeltoStyle empty;
  EXPECT_FALSE(empty.DrawText(DC(), vcl::GetElementDetails(vcl::tbPushButtonNormal), u"II", r,
                              vcl::DT_CENTER | vcl::DT_WORDBREAK, options));
}

}  // namespace
