// The registered area helpers: codes, names and colours of all 28, the
// class captions by descriptor (BO, ROL, DT), the display names the
// statistics build with them, a code nobody registered, and the detail
// forms the helpers make.
#include "base/lib/profilerw/iProfilerAreas.h"

#include <gtest/gtest.h>

#include <vector>

#include "ProfilerAreasTestSupport.h"
#include "base/lib/profilerw/rProfilerArea.h"
#include "base/lib/profilerw/rProfilerPSAWrapper.h"
#include "base/lib/profilerw/rProfilerSGWrapper.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"

namespace {

using namespace zt;
using ProfilerAreas = profareastest::AreasFixture;

const TGUID kRegisteredClass = TGUID::Parse("{3E0B5C2A-6D1F-4A77-9B25-0C8E41D2F7A1}");
const TGUID kUnknownClass = TGUID::Parse("{7A6C51E0-2B4D-4E1F-8C3A-9D0B12F4E5C6}");

TEST_F(ProfilerAreas, EveryAreaIsRegisteredWithItsNameAndColours) {
  const struct {
    const char16_t* Code;
    const char16_t* Name;
    Byte R, G, B;
  } table[] = {
      {u"BO", u"BusinessObject", 152, 255, 126},     {u"PA", u"PersistAction", 255, 255, 255},
      {u"SCR", u"Skripting", 216, 216, 255},         {u"TCP", u"TCP/IP", 255, 200, 200},
      {u"ROL", u"Rolls", 255, 255, 140},             {u"PCH", u"PersistChannel", 255, 255, 193},
      {u"SRV", u"ApplicationServer", 255, 193, 125}, {u"ALA", u"ActionListAction", 240, 240, 240},
      {u"SITE", u"Site", 148, 201, 201},             {u"SG", u"ShowGrid", 211, 186, 149},
      {u"UF", u"UserForm", 227, 220, 232},           {u"E", u"Exception", 218, 213, 174},
      {u"RC", u"RestoreConnection", 255, 255, 215},  {u"UC", u"UpdateConnection", 197, 255, 183},
      {u"FR", u"Frame", 121, 255, 242},              {u"SH", u"Shell", 255, 150, 150},
      {u"CRP", u"CRPlanning", 149, 240, 255},        {u"SCM", u"SCM", 125, 221, 255},
      {u"UI", u"UserInteraction", 194, 176, 205},    {u"AST", u"AutoServerTask", 215, 215, 215},
      {u"SM", u"ServiceManager", 126, 255, 171},     {u"CPNT", u"Component", 211, 186, 149},
      {u"DT", u"DataSet", 211, 186, 149},            {u"DP", u"DataProtection", 211, 186, 149},
      {u"DSQL", u"Dynamic SQL", 191, 169, 136},      {u"CH", u"Cache", 137, 166, 192},
      {u"WA", u"WebAPI", 194, 176, 205},             {u"BND", u"Backend", 255, 214, 198}};
  for (const auto& row : table) {
    SCOPED_TRACE(rtl::StringToUtf8(row.Code));
    IPtr<IZtProfilerArea> area = Area(row.Code);
    EXPECT_EQ(area->GetAreaCode(), row.Code);
    EXPECT_EQ(area->GetFullAreaName(), row.Name);
    EXPECT_EQ(area->GetColor(), Integer(row.R | (row.G << 8) | (row.B << 16)));
    EXPECT_EQ(area->GetFontColor(), TZtProfilerArea::SystemWindowTextColor);
    IPtr<IZtProfilerAreaFrame> frame;
    EXPECT_TRUE(Supports(area, frame));
  }
  // Every code is held once: registering again is refused.
  EXPECT_ANY_THROW(ZtRegisterProfilerAreas(fService.get()));
  EXPECT_ANY_THROW(ZtRegisterProfilerAreas(nullptr));
}

// No area's caption of a long method text (a run of question marks and
// digits around the marks the decoders look for) is the expression
// engine's error: every pattern costs a text its length. Such a text shows
// by its parts, as recorded, or (scripting) as a text of another form.
TEST_F(ProfilerAreas, NoCaptionOfALongTextIsTheExpressionEnginesError) {
  const String marks(200000, u'?');
  const std::vector<String> methods = {marks, u"TFoo" + marks + u"x?1?" + marks, u"Load" + marks + u"O12",
                                       u"a?" + marks + u"?C7x=1", String(100000, u'1') + u"?" + marks};
  for (const char16_t* code : {u"BO", u"PA", u"SCR", u"TCP", u"ROL", u"SRV", u"SG", u"DT", u"E"}) {
    for (const String& method : methods) {
      SCOPED_TRACE(rtl::StringToUtf8(String(code) + u" " + method.substr(0, 12)));
      const String shown = Display(code, u"C", method);
      EXPECT_EQ(shown.find(u"Chyba pri uskutočňovaní regulárneho výrazu"), String::npos)
          << rtl::StringToUtf8(shown.substr(0, 200));
      EXPECT_TRUE(shown.starts_with(String(code) + u".C.") || shown.find(u"doesnt match") != String::npos)
          << rtl::StringToUtf8(shown.substr(0, 200));
    }
  }
}

// A method text whose parts lie tens of millions of characters apart (a
// persistence action with a huge parameter, a script call with huge data)
// is past the expression engine's match limit for the persistence, server
// and scripting patterns, whose greedy start walks back over all of it:
// such a text shows as recorded (or by its parts, where an engine takes
// it), never as the engine's error in place of the method; the persistence
// detail then has no parameters.
TEST_F(ProfilerAreas, AMethodTextTheEngineGivesUpOnShowsAsRecorded) {
  const size_t length = 30000000;
  const struct {
    const char16_t* Code;
    String Method;
    String Decoded;
  } cases[] = {
      {u"PA", u"Load?O1" + String(length, u'x'), u"Load"},
      {u"SRV", u"Load?O1" + String(length, u'x'), u"Load"},
      {u"SCR", u"TFoo?Run?1" + String(length, u'y'), u"TFoo.Run.businessObject"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Code));
    const String shown = Display(c.Code, u"C", c.Method);
    const String prefix = String(c.Code) + u".C.";
    EXPECT_TRUE(shown == prefix + c.Method || shown == prefix + c.Decoded) << rtl::StringToUtf8(shown.substr(0, 200));
  }
  IPtr<psawrapper::IZtMethodDecoder> psa = NewObject<psawrapper::TZtMethodDecoder>();
  bool decoded = true;
  ASSERT_NO_THROW(decoded = psa->Decode(cases[0].Method));
  if (!decoded) {
    EXPECT_EQ(psa->GetParams(), u"");
  }
  // A short text after it decodes.
  ASSERT_TRUE(psa->Decode(u"Load?O12x=1"));
  EXPECT_EQ(psa->GetMethodName(), u"Load");
  EXPECT_EQ(psa->GetActionCode(), 12);
}

TEST_F(ProfilerAreas, CodesAreCaseSensitiveAndUnknownCodesGetANullArea) {
  IPtr<IZtProfilerArea> lower = Area(u"bo");
  EXPECT_EQ(lower->GetAreaCode(), u"bo");
  EXPECT_EQ(lower->GetFullAreaName(), u"bo");
  EXPECT_EQ(lower->GetColor(), TZtProfilerArea::SystemWindowColor);
  IPtr<IZtProfilerAreaFrame> frame;
  EXPECT_FALSE(Supports(lower, frame));
  EXPECT_NE(Area(u"BO").get(), lower.get());
  // The store-closing area has no helper of its own either.
  EXPECT_EQ(Area(u"STCL")->GetFullAreaName(), u"STCL");
  EXPECT_EQ(Display(u"STCL", u"Store", u"Close"), u"STCL.Store.Close");
}

TEST_F(ProfilerAreas, ClassCaptionsComeFromClassDescriptors) {
  StoreClass(kRegisteredClass, u"TFirm");
  const String known = ZRLGuid::Pack(kRegisteredClass);
  const String unknown = ZRLGuid::Pack(kUnknownClass);
  const struct {
    const char16_t* Area;
    String Class;
    const char16_t* Expected;
  } cases[] = {
      {u"BO", u"TPlainName", u"BO.TPlainName.Load"},
      {u"BO", known, u"BO.TFirm.Load"},
      {u"BO", unknown, nullptr},
      {u"ROL", known, u"ROL.TFirm.Load"},
      {u"ROL", unknown, nullptr},
      {u"ROL", u"lowercase", u"ROL.lowercase.Load"},
      {u"DT", known, u"DT.TFirm.Load"},
      {u"DT", u"TData", u"DT.TData.Load"},
      // An area with default captions shows the packed text as it stands.
      {u"SG", known, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(String(c.Area) + u" " + c.Class));
    const String expected = c.Expected ? String(c.Expected) : String(c.Area) + u"." + c.Class + u".Load";
    EXPECT_EQ(Display(c.Area, c.Class, u"Load"), expected);
  }
  // A registered class with an empty name: ROL and DT show the empty name.
  StoreClass(kUnknownClass, u"");
  EXPECT_EQ(Display(u"ROL", unknown, u"Load"), u"ROL..Load");
  EXPECT_EQ(Display(u"BO", unknown, u"Load"), u"BO..Load");
}

TEST_F(ProfilerAreas, GroupingsUseTheFullNames) {
  EXPECT_EQ(Stats(u"UI", u"TForm", u"Click", ogbAreaMethod)->GetDisplayMethod(), u"UI.UserInteraction.Click");
  EXPECT_EQ(Stats(u"DSQL", u"TForm", u"Click", ogbArea)->GetDisplayMethod(), u"DSQL.Dynamic SQL");
}

TEST_F(ProfilerAreas, DetailFormsOfPlainAreasShowNoDetail) {
  IPtr<IZtProfilerAreaFrame> frame = IntfCast<IZtProfilerAreaFrame>(Area(u"SG"));
  std::unique_ptr<vcl::TComponent> owner(new vcl::TComponent(nullptr));
  TZtProfilerAreaForm* form = frame->CreateFrameForm(owner.get());
  ASSERT_TRUE(form);
  EXPECT_TRUE(dynamic_cast<TZtProfilerSGWrapperForm*>(form));
  EXPECT_EQ(form->Owner(), owner.get());
  EXPECT_EQ(form->ProfilerArea().get(), frame.get());
  EXPECT_EQ(form->lblDescription->Caption(), u"No detail available.");
  EXPECT_EQ(form->GetFocusControl(), nullptr);
  // Docked into another control, shown and hidden there.
  std::unique_ptr<vcl::TForm> host(new vcl::TForm(nullptr));
  form->SetDockTo(host.get());
  EXPECT_EQ(form->DockTo(), host.get());
  form->DeactivateFrameForm();
  EXPECT_FALSE(form->pnFrame->Visible());
  form->ActivateFrameForm();
  EXPECT_TRUE(form->pnFrame->Visible());
  form->UpdateData(Stats(u"SG", u"TGrid", u"Paint").get());
  EXPECT_ANY_THROW(form->UpdateData(nullptr));
  form->SetDockTo(form);
}

}  // namespace
