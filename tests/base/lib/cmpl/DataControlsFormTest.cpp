// The data form over 100,000 records, shown modally on the headless
// back-end and driven by the scripted responder as a person would: a date
// and an amount typed into their edits, the navigator's buttons and the
// action buttons clicked, the buttons and actions enabled and disabled as
// the data set moves. The form is drawn in both looks into the test output
// folder.
#include <gtest/gtest.h>

#include "base/lib/cmpl/DataControlsFormSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uVeltoStylesACe.h"

namespace {

using namespace dataform;

// A click on a navigator button through the input path.
void ClickNav(TDataControlsForm* form, TZtNavigateBtn button) {
  TZtNavButton* b = form->Navigator->GetButton(button);
  vcl::MouseClick(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2)));
}

// The style service reading the framework's style files from the sources.
class TFormStyleManager : public TZtVeltoStyleManagerACe {
 public:
  String GetStylesFolder() override { return rtl::Utf8ToString(std::string(PLAVEX_STYLE_FILES) + "/"); }
};

String FieldText(vcl::TDataSet* ds, const char16_t* field) { return ds->FieldByName(field)->AsString(); }

void RunForm(const std::string& suffix) {
  auto data = MakePayments(100000);
  auto* form = new TDataControlsForm(data.get());
  const std::string dir = testing::TempDir();
  const auto states = [&](const char* nav, const char* actions) {
    vcl::Application->DoActionIdle();
    EXPECT_EQ(NavigatorStates(form->Navigator), nav);
    EXPECT_EQ(ActionStates(form), actions);
  };
  vcl::TScriptedResponder r;
  r.Expect(u"frmPlatby")
      .Do(u"first record", [&](vcl::TCustomForm*) { states("0011010111", "0011"); })
      .Png(rtl::Utf8ToString(dir + "data_controls" + suffix + ".png"))
      .Click(u"grpZaznam/edtDatum")
      .Key(u"Ctrl+A")
      .Type(u"24.12.2026")
      .Click(u"grpZaznam/edtSuma")
      .Key(u"Ctrl+A")
      .Type(u"1234,5")
      .Do(u"next", [&](vcl::TCustomForm*) { ClickNav(form, ztnbNext); })
      .Do(u"second record",
          [&](vcl::TCustomForm*) {
            EXPECT_EQ(FieldText(data.get(), u"CISLO"), u"2");
            EXPECT_EQ(form->Number->Text(), u"2");
            EXPECT_EQ(form->Title->Caption(), u"Platba 2");
            states("1111110111", "1111");
          })
      .Do(u"last", [&](vcl::TCustomForm*) { ClickNav(form, ztnbLast); })
      .Do(u"last record",
          [&](vcl::TCustomForm*) {
            EXPECT_EQ(FieldText(data.get(), u"CISLO"), u"100000");
            states("1100100111", "1100");
          })
      .Click(u"btnSpat")
      .Do(u"prior by the action", [&](vcl::TCustomForm*) {
        EXPECT_EQ(FieldText(data.get(), u"CISLO"), u"99999");
        states("1111110111", "1111");
      })
      .Click(u"btnPrvy")
      .Do(u"back at the first", [&](vcl::TCustomForm*) {
        EXPECT_EQ(FieldText(data.get(), u"CISLO"), u"1");
        EXPECT_EQ(data->FieldByName(u"DATUM")->AsDateTime(), rtl::EncodeDate(2026, 12, 24));
        EXPECT_DOUBLE_EQ(data->FieldByName(u"SUMA")->AsFloat(), 1234.5);
        EXPECT_EQ(form->Date->Text(), data->FieldByName(u"DATUM")->DisplayText());
        states("0011010111", "0011");
      })
      .Do(u"read only", [&](vcl::TCustomForm*) {
        form->Navigator->SetReadOnly(true);
        states("0011000000", "0011");
        form->Navigator->SetReadOnly(false);
      })
      .Png(rtl::Utf8ToString(dir + "data_controls_edited" + suffix + ".png"))
      .Key(u"Esc");
  r.Install();
  EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
  r.Uninstall();
  EXPECT_TRUE(r.Failure().empty()) << rtl::StringToUtf8(r.Failure());
  EXPECT_TRUE(r.Finished());
  rtl::FreeObject(form);
}

TEST(DataControlsForm, TypingAndNavigatingOverManyRecordsInBothLooks) {
  const auto oldCheck = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  // The navigator's buttons take their images from the image lists.
  IPtr<TZtImageListACe> images(NewObject<TZtImageListACe>());
  images->Init(nullptr);
  zcltest::TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(images.get()));
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  vcl::TStyleManager::Reset();
  {
    IPtr<TFormStyleManager> manager(NewObject<TFormStyleManager>());
    zcltest::TTopService styleService(IZtVeltoStyleManagerACe::IID,
                                      static_cast<IZtVeltoStyleManagerACe*>(manager.get()));
    IPtr<IZtVeltoStyleManagerACe> styles = ContextGet<IZtVeltoStyleManagerACe>(ZtTopContext().get());
    styles->SetSystemStyle(false);
    RunForm("");
    styles->SetVeltoStyle();
    RunForm("_styled");
  }
  vcl::TStyleManager::Reset();
  vcl::UseHeadlessBackend();
  vcl::SetInteractiveCheck(oldCheck);
}

}  // namespace
