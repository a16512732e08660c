/*
 * Checks a label that can show a data set field, together with the data links and helper functions
 * it works with. Data flows from a data set through a data source to the label's link, which
 * refreshes the caption when the record changes. A link can be muted: it goes on following the
 * data set without telling its owner and tells it once when switched on again. The label tests
 * share a fixture that makes a form with one label, and the small panel, form and data set classes
 * exist to offer an interface that the label or the helpers look for.
 */
#include "zt/zcl/uZCLLabel.h"

#include <gtest/gtest.h>

#include "base/lib/Core/iDataSet.h"
#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxFonts.h"
#include "platform/vcl/VclDBActns.h"
#include "platform/vcl/VclExtCtrls.h"
#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iZCLControlOverrideDisableAlign.h"
#include "zt/zcl/iZtLabelOnPanel.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZtDataLinks.h"

namespace {

using namespace zt;
using namespace zcltest;
using vcltest::MakeNumbered;
using vcltest::TRefDataSet;

// A data set that hides the field AMOUNT.
class TProtectingDataSet : public TRefDataSet, public virtual IZtDatasetDataProtection {
 public:
  ZT_INTERFACE_TABLE(TRefDataSet, IZtDatasetDataProtection)
  bool Accessible(StringView fieldName, StringView) override { return fieldName != u"AMOUNT"; }
  // Asking by field goes through the question by name, so the two answers cannot differ.
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }
};

// A field link's owner that counts what it hears.
struct TLinkListener : rtl::TObject {
  // The counters only go up. A test either sets them back after binding or compares with a value
  // noted before.
  Integer DataChanges = 0, EditingChanges = 0, Scrolls = 0, SetChanges = 0;
  void DataChange(rtl::TObject*) { ++DataChanges; }
  void EditingChange(rtl::TObject*) { ++EditingChanges; }
  void Scrolled(Integer) { ++Scrolls; }
  void SetChanged(rtl::TObject*) { ++SetChanges; }
};

TEST(ZtDataLinks, AMutedFieldLinkKeepsItsBookkeepingAndRefreshesOnceWhenSwitchedOn) {
  auto ds = MakeNumbered(3);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  TZtFieldDataLink link;
  TLinkListener listener;
  link.OnDataChange = rtl::MethodOf<&TLinkListener::DataChange>(&listener);
  link.OnEditingChange = rtl::MethodOf<&TLinkListener::EditingChange>(&listener);
  link.SetDataSource(&source);
  link.SetFieldName(u"NAME");
  // Binding the link can already raise these events, so counting starts here.
  listener.DataChanges = listener.EditingChanges = 0;

  link.SetEnabled(false);
  EXPECT_FALSE(link.GetEnabled());
  // The modified flag is set on purpose, so that the move to the next record has something to
  // clear while the link is muted.
  link.Modified();
  ds->Next();
  EXPECT_EQ(listener.DataChanges, 0) << "muted";
  EXPECT_FALSE(link.IsModified()) << "the record change still clears the flag";
  link.SetEnabled(false);
  EXPECT_EQ(listener.DataChanges + listener.EditingChanges, 0) << "the same value does nothing";

  link.SetEnabled(true);
  // The listener missed the record move, and switching on makes up for it with a single notice.
  EXPECT_EQ(listener.DataChanges, 1);
  EXPECT_EQ(listener.EditingChanges, 0) << "the editing state did not change, so nothing is told";

  // The interface: not counted, the link lives on.
  {
    IPtr<IZtDataSetDataLink> intf;
    ASSERT_TRUE(Supports(static_cast<rtl::TObject*>(&link), intf));
    // The link is a local variable. A counting release at the end of this block would free it, so
    // both calls answer -1 and leave its lifetime alone.
    EXPECT_EQ(intf->_AddRef(), -1);
    EXPECT_EQ(intf->_Release(), -1);
    intf->SetEnabled(false);
  }
  // The change made through the interface outlasts the pointer.
  EXPECT_FALSE(link.GetEnabled());
}

TEST(ZtDataLinks, AMutedGeneralLinkFollowsTheDataSetSilently) {
  auto ds = MakeNumbered(5);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  TZtDataLink link;
  TLinkListener listener;
  link.fOnDataSetScrolled = rtl::MethodOf<&TLinkListener::Scrolled>(&listener);
  link.fOnDataSetChanged = rtl::MethodOf<&TLinkListener::SetChanged>(&listener);
  link.fOnEditingChanged = rtl::MethodOf<&TLinkListener::EditingChange>(&listener);
  // The link sees two of the five records at a time, which is what makes the window's position
  // worth checking further down.
  link.SetBufferCount(2);
  link.SetDataSource(&source);
  ds->Next();
  EXPECT_EQ(listener.Scrolls, 1);
  const Integer changes = listener.SetChanges;

  link.SetEnabled(false);
  ds->Next();
  ds->Next();
  EXPECT_EQ(listener.Scrolls, 1);
  EXPECT_EQ(listener.SetChanges, changes);
  // The first move took the active row from 0 to 1. The two muted moves lead to record 4, so the
  // window now covers records 3 and 4 and the active row is again 1.
  EXPECT_EQ(link.ActiveRecord(), 1) << "the window still follows the records";
  EXPECT_EQ(link.RecordCount(), 2);

  link.SetEnabled(true);
  EXPECT_EQ(listener.SetChanges, changes + 1);
  // The counter was never set back, so this is the only editing notice since the start of the
  // test. The data set was not edited here, yet this link tells its owner, unlike the field link
  // above.
  EXPECT_EQ(listener.EditingChanges, 1);
}

TEST(ZtDataLinks, AFocusRequestForTheLinksFieldFocusesItsControl) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* other = rtl::NewObject<vcl::TEdit>(form.get());
  other->SetParent(form.get());
  auto* edit = rtl::NewObject<vcl::TEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetTop(40);
  form->Show();
  // The focus starts on the other control, so that a move to the linked one can be seen.
  other->SetFocus();

  auto ds = MakeNumbered(1);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  TZtFieldDataLink link;
  link.SetControl(edit);
  link.SetDataSource(&source);
  link.SetFieldName(u"NAME");
  // Both fields belong to the same data set, so the link must compare the field with its own
  // before it moves the focus.
  ds->FieldByName(u"ID")->FocusControl();
  EXPECT_TRUE(other->Focused()) << "another field";
  ds->FieldByName(u"NAME")->FocusControl();
  EXPECT_TRUE(edit->Focused());
}

TEST(ZtDataLinks, BookmarksSortByTheGivenComparison) {
  TZtBookmarks bookmarks;
  bookmarks.push_back(TBytes{3});
  bookmarks.push_back(TBytes{1, 1});
  bookmarks.push_back(TBytes{2});
  // The last byte is the key: 3, 1 and 2 here, so the two-byte bookmark comes first. A negative
  // result puts the first argument in front, and the comparison needs bookmarks that are not
  // empty.
  bookmarks.Sort([](const TBytes& a, const TBytes& b) { return Integer(a.back()) - Integer(b.back()); });
  EXPECT_EQ(std::vector<TBytes>(bookmarks), (std::vector<TBytes>{TBytes{1, 1}, TBytes{2}, TBytes{3}}));
}

// The form owns the label, so the plain pointer is never deleted here and is no longer valid after
// TearDown. The form is freed there while the data source, a member, still exists.
class ZCLLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Label = rtl::NewObject<TZCLLabel>(Form.get());
    Label->SetName(u"lblName");
    Label->SetParent(Form.get());
  }
  void TearDown() override { Form.reset(); }
  // The source gets its data set before the label is bound. The data set remains the caller's and,
  // being local to a test, usually goes before the label does.
  void Bind(vcl::TDataSet* ds, StringView field) {
    Source.SetDataSet(ds);
    Label->SetDataSource(&Source);
    Label->SetDataField(field);
  }
  vcl::TDataSource Source;
  TOwned<vcl::TForm> Form;
  TZCLLabel* Label = nullptr;
};

TEST_F(ZCLLabel, ABoundLabelShowsTheDisplayTextAndFollowsScrolling) {
  auto ds = MakeNumbered(3);
  EXPECT_TRUE(Label->ShowAccelChar());
  Bind(ds.get(), u"NAME");
  // Binding turns accelerators off, so an ampersand in the data is shown as it is and not taken
  // for a shortcut mark.
  EXPECT_FALSE(Label->ShowAccelChar());
  EXPECT_EQ(Label->Caption(), u"Name 1");
  EXPECT_EQ(Label->Field(), ds->FieldByName(u"NAME"));
  EXPECT_TRUE(Label->IsDataLinkUsable());
  ds->Next();
  EXPECT_EQ(Label->Caption(), u"Name 2");
  ds->Last();
  EXPECT_EQ(Label->Caption(), u"Name 3");
  EXPECT_FALSE(Label->IsCaptionStored()) << "a caption from a usable link is not stored";
  // The message returns the link itself as a number, which lets others reach it without knowing
  // the label's class.
  EXPECT_EQ(Label->Perform(vcl::CM_GETDATALINK), vcl::LRESULT(Label->DataLink()));

  // Muted through the control's interface, the caption stays; switched on
  // it catches up.
  Label->SetDataLinkEnabled(false);
  EXPECT_FALSE(Label->GetDataLinkEnabled());
  ds->First();
  EXPECT_EQ(Label->Caption(), u"Name 3");
  Label->SetDataLinkEnabled(true);
  EXPECT_EQ(Label->Caption(), u"Name 1");

  // The data source goes: the label lets it go.
  Label->SetDataSource(nullptr);
  EXPECT_EQ(Label->Field(), nullptr);
  auto source = std::make_unique<vcl::TDataSource>();
  source->SetDataSet(ds.get());
  Label->SetDataSource(source.get());
  source.reset();
  // The source was freed while still bound. The label must have been told, or it would hold a
  // pointer to a freed object.
  EXPECT_EQ(Label->DataSource(), nullptr);
}

TEST_F(ZCLLabel, TheStandardDataSetActionsActThroughABoundLabel) {
  auto ds = MakeNumbered(3);
  // The action has no data source of its own, so it works on the one of the control it is offered
  // to.
  auto* next = new vcl::TDataSetNext(Form.get());
  // Unbound, the label has nothing to offer.
  EXPECT_FALSE(Label->ExecuteAction(next));
  Bind(ds.get(), u"NAME");
  EXPECT_TRUE(Label->ExecuteAction(next));
  EXPECT_EQ(Label->Caption(), u"Name 2");
  EXPECT_TRUE(Label->UpdateAction(next));
  EXPECT_TRUE(next->Enabled());
  ds->Last();
  // The result says that the label handled the action, not that the action is enabled. At the last
  // record it is handled and disabled.
  EXPECT_TRUE(Label->UpdateAction(next));
  EXPECT_FALSE(next->Enabled());
}

TEST_F(ZCLLabel, AClosedOrFreedDataSetShowsNothingAndRaisesNothing) {
  auto ds = MakeNumbered(3);
  Bind(ds.get(), u"NAME");
  ASSERT_EQ(Label->Caption(), u"Name 1");
  EXPECT_NO_THROW(ds->Close());
  // Closing empties the caption, so the text of the last record does not linger.
  EXPECT_EQ(Label->Caption(), u"");
  auto* next = new vcl::TDataSetNext(Form.get());
  EXPECT_NO_THROW(Label->UpdateAction(next));
  EXPECT_FALSE(next->Enabled());
  ds->Open();
  ds->AppendRecord({Variant(9), Variant(u"Name 9"), Variant(1.0)});
  // Appending moves to the new record, and the label follows. This also shows that the binding
  // survived closing and opening.
  EXPECT_EQ(Label->Caption(), u"Name 9");
  EXPECT_NO_THROW(ds.reset());
  // The data set is freed while the label is bound to it. Both the action and the repaint after
  // this must cope with a link that has no data set.
  EXPECT_EQ(Label->Caption(), u"");
  EXPECT_FALSE(Label->ExecuteAction(next));
  EXPECT_NO_THROW(Label->Repaint());
}

TEST_F(ZCLLabel, ProtectedFieldsShowStarsAndEmptyDatesNothing) {
  TProtectingDataSet ds;
  ds.FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
  ds.FieldDefs()->Add(u"DAY", vcl::ftDate);
  ds.Open();
  ds.AppendRecord({Variant(12.5), Variant()});
  ds.Edit();
  // The record was appended with a null day. Setting it to 0 gives the field a real value, so the
  // test covers a zero date and not a missing one.
  ds.FieldByName(u"DAY")->SetAsDateTime(0);
  ds.Post();
  Bind(&ds, u"AMOUNT");
  EXPECT_EQ(Label->Caption(), u"*****");
  // Protection replaces only the text with stars; the field itself can still be reached through
  // the label.
  EXPECT_EQ(Label->Field(), ds.FieldByName(u"AMOUNT"));
  Label->SetDataField(u"DAY");
  EXPECT_EQ(Label->Caption(), u"") << "a date of 0 shows nothing";
  ds.Edit();
  ds.FieldByName(u"DAY")->SetAsDateTime(45000);
  ds.Post();
  EXPECT_EQ(Label->Caption(), ds.FieldByName(u"DAY")->DisplayText());
  EXPECT_FALSE(Label->Caption().empty());
}

TEST_F(ZCLLabel, AnEmptyDataFieldShowsNothingAtRunTimeAndTheNameWhileDesigned) {
  auto ds = MakeNumbered(1);
  Label->SetCaption(u"before");
  Source.SetDataSet(ds.get());
  Label->SetDataSource(&Source);
  // A data source alone is enough to turn accelerators off, though the link is not usable without
  // a field name.
  EXPECT_FALSE(Label->ShowAccelChar());
  EXPECT_FALSE(Label->IsDataLinkUsable());
  EXPECT_EQ(Label->GetFieldDisplayText(), u"");
  EXPECT_EQ(Label->Field(), nullptr);
  EXPECT_TRUE(Label->IsCaptionStored()) << "no usable link: the own caption is stored";
  Label->SetCaption(u"LBLNAME");
  EXPECT_FALSE(Label->IsCaptionStored()) << "the name in another case";
  Label->SetCaption(u"");
  // An empty caption is not stored either, even without a usable link.
  EXPECT_FALSE(Label->IsCaptionStored());

  // A usable link whose data set is closed binds no field: the name while
  // designed, nothing at run time.
  ds->Close();
  Label->SetDataField(u"NAME");
  EXPECT_EQ(Label->GetFieldDisplayText(), u"");
  // The designing state is switched on by hand, since the same call must give two different
  // answers for the same binding.
  TComponentHelper::CallSetDesigning(Label, true);
  EXPECT_EQ(Label->GetFieldDisplayText(), u"lblName");
}

TEST_F(ZCLLabel, VerticalTextTurnsTheFontAndSwapsTheAutoSize) {
  vcl::TTestFontScope testFont;
  Label->SetCaption(u"Vertical");
  const Integer w = Label->Width(), h = Label->Height();
  // Width and height have to differ, or the swap checked below would prove nothing.
  ASSERT_GT(w, h);
  Label->SetVerticalUp(true);
  // The orientation counts tenths of a degree: 900 is a quarter turn upwards, 2700 a quarter turn
  // downwards.
  EXPECT_EQ(Label->Font()->Orientation(), 900);
  EXPECT_EQ(Label->Width(), h);
  EXPECT_EQ(Label->Height(), w);
  Label->SetVerticalDown(true);
  // The two directions exclude each other, so setting one clears the other.
  EXPECT_FALSE(Label->VerticalUp());
  EXPECT_EQ(Label->Font()->Orientation(), 2700);
  EXPECT_EQ(Label->Width(), h);
  Label->SetVerticalDown(false);
  // Switching down off leads to level text, not back to the upward direction set before it.
  EXPECT_EQ(Label->Font()->Orientation(), 0);
  EXPECT_EQ(Label->Width(), w);
  EXPECT_EQ(Label->Height(), h);
}

TEST_F(ZCLLabel, TheLinkLookStaysWhenTheStyleGoesBack) {
  Label->SetStyle(TZCLCustLabel::lsLink);
  EXPECT_EQ(Label->Cursor(), vcl::crHandPoint);
  EXPECT_TRUE(Label->Font()->Style().Contains(vcl::fsUnderline));
  Label->SetStyle(TZCLCustLabel::lsDefault);
  // Going back to the default style does not restore the cursor or the underline, so code that
  // switches styles must reset them itself.
  EXPECT_EQ(Label->Cursor(), vcl::crHandPoint);
  EXPECT_TRUE(Label->Font()->Style().Contains(vcl::fsUnderline));
  // The font is taken out of the style's elements, so the label's own font settings apply under a
  // style.
  EXPECT_FALSE(Label->StyleElements().Contains(vcl::seFont));
}

// A panel that gives its labels a font colour, and one that suspends the
// scaling of its children.
class TColouringPanel : public vcl::TPanel, public virtual IZtLabelOnPanel {
 public:
  ZT_INTERFACE_TABLE(vcl::TPanel, IZtLabelOnPanel)
  using vcl::TPanel::TPanel;
  // Returning true tells the label to use the colour. The form further down returns false and
  // leaves it alone.
  bool GetLabelFontColor(vcl::TColor& color) override {
    color = vcl::clMaroon;
    return true;
  }
};

class TOverridingPanel : public vcl::TPanel, public virtual IZCLControlOverrideAlign {
 public:
  ZT_INTERFACE_TABLE(vcl::TPanel, IZCLControlOverrideAlign)
  using vcl::TPanel::TPanel;
  // Both methods do nothing: for this test it is enough that the interface can be found on the
  // panel.
  void BeforeDisableAlign() override {}
  void AfterEnableAlign() override {}
};

TEST_F(ZCLLabel, ALabelTakesItsPanelsColourAndKeepsItsSizeUnderAnOverridingParent) {
  auto* panel = rtl::NewObject<TColouringPanel>(Form.get());
  panel->SetParent(Form.get());
  Label->SetParent(panel);
  // The colour is taken when the label gets its parent, with no further call.
  EXPECT_EQ(Label->Font()->Color(), vcl::clMaroon);

  auto* overriding = rtl::NewObject<TOverridingPanel>(Form.get());
  overriding->SetParent(Form.get());
  auto* inner = rtl::NewObject<vcl::TPanel>(Form.get());
  // The plain panel lies between the label and the overriding one, so the interface must be found
  // further up the chain of parents.
  inner->SetParent(overriding);
  auto* kept = rtl::NewObject<TZCLLabel>(Form.get());
  kept->SetAutoSize(false);
  kept->SetParent(inner);
  kept->SetBounds(0, 0, 50, 20);
  auto* scaled = rtl::NewObject<TZCLLabel>(Form.get());
  // With AutoSize on, the text would decide the width and hide the effect of the scaling.
  scaled->SetAutoSize(false);
  scaled->SetParent(Form.get());
  scaled->SetBounds(0, 0, 50, 20);
  Form->ScaleBy(2, 1);
  EXPECT_EQ(kept->Width(), 50);
  // Scaling by 2 to 1 turns 50 into 100. The label under the overriding panel keeps its 50 in the
  // same pass.
  EXPECT_EQ(scaled->Width(), 100);
}

TEST_F(ZCLLabel, AutoSizeIsRefusedInsideAReplicatingGrid) {
  auto ds = MakeNumbered(1);
  Bind(ds.get(), u"NAME");
  // AutoSize goes off first, so that switching it on below is a real change and not a repeated
  // value.
  Label->SetAutoSize(false);
  Label->DataLink()->SetDataSourceFixed(true);
  try {
    Label->SetAutoSize(true);
    FAIL();
  } catch (const vcl::EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Operation not allowed in a DBCtrlGrid");
  }
  // The fixed mark must go before the data source does, because the platform refuses to change the
  // source of a fixed link.
  Label->DataLink()->SetDataSourceFixed(false);
  Label->SetDataSource(nullptr);
}

TEST(ZCLHelpers, DataLinkTests) {
  auto ds = MakeNumbered(1);
  vcl::TDataSource source;
  source.SetDataSet(ds.get());
  TZtFieldDataLink field;
  vcl::TDataLink plain;
  EXPECT_FALSE(TComponentHelper::DataLinkUsable(&field));
  EXPECT_TRUE(TComponentHelper::DataLinkReadOnly(&field, true)) << "no data source: the default";
  field.SetDataSource(&source);
  plain.SetDataSource(&source);
  EXPECT_FALSE(TComponentHelper::DataLinkUsable(&field)) << "no field name";
  EXPECT_TRUE(TComponentHelper::DataLinkUsable(&plain));
  EXPECT_FALSE(TComponentHelper::DataLinkEnabled(&field)) << "not usable";
  EXPECT_FALSE(TComponentHelper::DataLinkEnabled(&plain)) << "no IZtDataSetDataLink";
  field.SetFieldName(u"ID");
  EXPECT_TRUE(TComponentHelper::DataLinkUsable(&field));
  EXPECT_TRUE(TComponentHelper::DataLinkEnabled(&field));
  TComponentHelper::SetDataLinkEnabled(&field, false);
  EXPECT_FALSE(field.GetEnabled());
  // Once there is a data source, the link's own value counts and the default of true passed here
  // is ignored.
  EXPECT_FALSE(TComponentHelper::DataLinkReadOnly(&field, true));
  TComponentHelper::SetDataLinkReadOnly(&field, true);
  EXPECT_TRUE(field.ReadOnly());
  // A plain link has no read-only property, so the helper raises an error and does not fall back
  // on the default.
  EXPECT_THROW(TComponentHelper::DataLinkReadOnly(&plain, false), rtl::EInvalidCast);
  EXPECT_TRUE(TComponentHelper::DataSetAccessible(ds.get(), u"ID", u""));
  // With neither a data set nor a field there is nothing to protect, which counts as accessible.
  EXPECT_TRUE(TComponentHelper::FieldAccessible(nullptr, nullptr));
  EXPECT_TRUE(TComponentHelper::DataLinkAccessible(&field));
}

// A form that answers an interface only it offers.
class TMarkedForm : public vcl::TForm, public virtual IZtLabelOnPanel {
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtLabelOnPanel)
  using vcl::TForm::TForm;
  bool GetLabelFontColor(vcl::TColor&) override { return false; }
};

TEST(ZCLHelpers, InterfacesAreFoundAlongOwnersAndParents) {
  vcl::UseHeadlessBackend();
  auto form = Make<TMarkedForm>(nullptr);
  auto* ownerPanel = rtl::NewObject<vcl::TPanel>(form.get());
  ownerPanel->SetParent(form.get());
  // Owned by a control that has no parent, placed on the form.
  auto lonely = Make<vcl::TPanel>(nullptr);
  // Owner and parent lead different ways: the owner chain ends at the lonely panel, while the
  // parent chain goes through the other panel to the form that offers the interface.
  auto* label = rtl::NewObject<TZCLLabel>(lonely.get());
  label->SetParent(ownerPanel);
  EXPECT_TRUE(TControlHelper::FindInterface<IZtLabelOnPanel>(label));
  EXPECT_FALSE(TControlHelper::FindInterface<IZtLabelOnPanel>(lonely.get()));
  EXPECT_TRUE(TControlHelper::CaptionNotLinked(label));
  EXPECT_FALSE(TControlHelper::OwnerIsLoading(label));
  // The label is taken off its parent before the lonely panel, its owner, frees it at the end of
  // the test.
  label->SetParent(nullptr);
}

TEST(ZCLHelpers, EnabledFollowsAnActionUnlessTheDefaultsAreChecked) {
  vcl::TAction action;
  vcl::TPanel panel;
  panel.SetEnabled(false);
  // The last argument asks to check the defaults. The action is enabled, which is its default, so
  // the panel keeps its own disabled state.
  TControlHelper::SyncEnabledFromAction(&panel, &action, true);
  EXPECT_FALSE(panel.Enabled());
  TControlHelper::SyncEnabledFromAction(&panel, &action, false);
  EXPECT_TRUE(panel.Enabled());
  action.SetEnabled(false);
  // Disabled is not the action's default, so it reaches the panel even with the check on.
  TControlHelper::SyncEnabledFromAction(&panel, &action, true);
  EXPECT_FALSE(panel.Enabled());
  TControlHelper::SyncEnabledFromAction(&panel, &panel, false);  // not an action
  EXPECT_FALSE(panel.Enabled());
}

}  // namespace
