// The framework's data controls over a record whose fields the data set's
// protection hides, on a real X11 display (Xvfb of the test's own), driven
// with xdotool as a person would, in the system look and the framework's
// style: on the hidden record the edit, the combo box, the check box and
// the radio group show the field hidden and take none of the clicks and
// keys given them; the next record, reached with a button, shows the
// fields and takes what is typed and clicked. Both records are
// drawn as PNG. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/ZclProtectionTestSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZCLComboBox.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtRadioGroup.h"

namespace {

using namespace zt;

// Moves the data set to its next record when its button is clicked.
struct TNextRecord {
  vcl::TDataSet* Data;
  void Click(rtl::TObject*) { Data->Next(); }
};

class ZclDataProtectionXcb : public zcltest::StyledX11Test {
 protected:
  static vcl::TPoint Middle(vcl::TControl* c) { return c->ClientToScreen(vcl::TPoint(c->Width() / 2, c->Height() / 2)); }
};

TEST_F(ZclDataProtectionXcb, AHiddenRecordTakesNothingAndTheNextOneTakesWhatIsTyped) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    const std::string suffix = Look(styled);
    // Record 1 hides the name, the type and the flag.
    zcltest::TRecordProtectingDataSet data(3, {u"NAME", u"TYP", u"FLAG"}, {1});
    vcl::TDataSource source;
    source.SetDataSet(&data);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "ChraneneStyled" : "Chranene";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 440, 300);
    auto* edit = new TZtEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(12, 12, 200, 23);
    edit->SetDataSource(&source);
    edit->SetDataField(u"NAME");
    auto* combo = new TZtComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(12, 44, 200, 23);
    combo->SetStyle(vcl::csDropDownList);
    rtl::TStringList values;
    for (const char16_t* item : {u"Tuzemská", u"Zahraničná", u"Interná"}) combo->Items()->Add(item);
    for (const char16_t* value : {u"0", u"1", u"2"}) values.Add(value);
    combo->SetValues(&values);
    combo->SetDataSource(&source);
    combo->SetDataField(u"TYP");
    auto* check = new TZtCheckBox(form.get());
    check->SetParent(form.get());
    check->SetBounds(12, 76, 200, 21);
    check->SetCaption(u"Aktívny");
    check->SetDataSource(&source);
    check->SetDataField(u"FLAG");
    auto* group = new TZtRadioGroup(form.get());
    group->SetParent(form.get());
    group->SetBounds(224, 12, 200, 110);
    group->SetCaption(u"Typ");
    for (const char16_t* item : {u"Tuzemská", u"Zahraničná", u"Interná"}) group->Items()->Add(item);
    group->SetValues(&values);
    group->SetDataSource(&source);
    group->SetDataField(u"TYP");
    auto* other = new vcl::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(12, 110, 200, 23);
    TNextRecord next{&data};
    auto* nextButton = new vcl::TButton(form.get());
    nextButton->SetParent(form.get());
    nextButton->SetBounds(12, 230, 90, 25);
    nextButton->SetCaption(u"Ďalší");
    nextButton->SetTabStop(false);
    nextButton->OnClick = rtl::MethodOf<&TNextRecord::Click>(&next);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));

    // Record 1: every control shows its field hidden and is locked.
    EXPECT_EQ(edit->Text(), u"*****");
    EXPECT_EQ(combo->Text(), u"*****");
    EXPECT_EQ(check->State(), vcl::cbGrayed);
    EXPECT_EQ(group->ItemIndex(), -1);
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(edit), static_cast<vcl::TControl*>(combo),
                             static_cast<vcl::TControl*>(check), static_cast<vcl::TControl*>(group)})
      EXPECT_FALSE(c->Enabled()) << rtl::StringToUtf8(c->ClassName());
    // What a person does there reaches nothing.
    ASSERT_TRUE(ClickAt(Middle(edit)));
    ASSERT_TRUE(Keys({"End", "x", "Tab"}));
    ASSERT_TRUE(ClickAt(Middle(combo)));
    ASSERT_TRUE(Keys({"t"}));
    ASSERT_TRUE(ClickAt(Middle(check)));
    ASSERT_TRUE(ClickAt(Middle(group->Buttons(2))));
    ASSERT_TRUE(ClickAt(Middle(other)));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(data.State(), vcl::dsBrowse);
    EXPECT_EQ(data.FieldByName(u"NAME")->AsString(), u"Name 1");
    EXPECT_EQ(data.FieldByName(u"TYP")->AsInteger(), 1);
    EXPECT_TRUE(data.FieldByName(u"FLAG")->AsBoolean());
    EXPECT_EQ(edit->Text(), u"*****");
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-protected-hidden" + suffix))));

    // Next: record 2 shows its fields, and takes what is typed and clicked.
    ASSERT_TRUE(ClickAt(Middle(nextButton)));
    ASSERT_TRUE(Until([&] { return data.FieldByName(u"ID")->AsInteger() == 2; }));
    EXPECT_EQ(edit->Text(), u"Name 2");
    EXPECT_TRUE(edit->Enabled());
    EXPECT_TRUE(combo->Enabled());
    EXPECT_TRUE(check->Enabled());
    EXPECT_TRUE(group->Enabled());
    ASSERT_TRUE(ClickAt(Middle(edit)));
    ASSERT_TRUE(Keys({"End", "x", "Tab"}));
    ASSERT_TRUE(Until([&] { return data.FieldByName(u"NAME")->AsString() == u"Name 2x"; }));
    ASSERT_TRUE(ClickAt(Middle(check)));
    ASSERT_TRUE(Until([&] { return data.FieldByName(u"FLAG")->AsBoolean(); }));
    ASSERT_TRUE(ClickAt(Middle(group->Buttons(0))));
    ASSERT_TRUE(Until([&] { return data.FieldByName(u"TYP")->AsInteger() == 0; }));
    EXPECT_EQ(combo->Text(), u"Tuzemská") << "the combo box follows the field";
    form->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("zcl-protected-shown" + suffix))));
    form.reset();
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
