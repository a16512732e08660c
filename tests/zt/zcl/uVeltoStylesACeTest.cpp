#include "zt/zcl/uVeltoStylesACe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/winapi/WinEnvironment.h"
#include "platform/styles/StyleSettings.h"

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

}  // namespace
