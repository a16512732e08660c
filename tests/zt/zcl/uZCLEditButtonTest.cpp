// The buttoned edit: where its button sits and how much text room it
// takes, which image it shows in which state, and what clicks, Alt+Down and
// the read-only state do; the product edit's character validation.
#include <gtest/gtest.h>

#include "base/lib/Core/iDataSet.h"
#include "platform/db/DbTestSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclCustomHint.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "TestSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZtEdit.h"

namespace {

using namespace zt;
using namespace zcltest;

class TButtonDateEdit : public TZCLEdit {
 public:
  using TZCLEdit::TZCLEdit;
  TZCLPopupWindow* CreatePopup() override { return ZCLPopupCalendarFactory(this); }
};

struct TClickLog : rtl::TObject {
  std::vector<rtl::TObject*> Senders;
  void Clicked(rtl::TObject* sender) { Senders.push_back(sender); }
};

class ZCLButtonedEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    Form = Make<vcl::TForm>(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Edit = rtl::NewObject<TButtonDateEdit>(Form.get());
    Edit->SetName(u"edtDate");
    Edit->SetText(u"");
    Edit->SetBounds(10, 10, 150, 23);
    Edit->SetParent(Form.get());
    Form->Show();
    Edit->SetFocus();
    Pump();
  }
  void TearDown() override { Form.reset(); }
  static void Pump() { vcl::Application->ProcessMessages(); }
  TOwned<vcl::TForm> Form;
  TButtonDateEdit* Edit = nullptr;
};

TEST_F(ZCLButtonedEdit, TheButtonSitsAtTheRightEdgeAndKeepsItsWidthFreeOfText) {
  TZCLEditButton* button = Edit->Button();
  EXPECT_FALSE(button->Visible());
  EXPECT_EQ(Edit->GetButton()->GetWidth(), 0);
  EXPECT_EQ(Edit->RightMargin(), 0);
  struct TCase {
    Integer ImageWidth;
    vcl::TBorderStyle Border;
    vcl::TRect Bounds;  // of the glyph in the edit
    Integer Margin;
  };
  const TCase cases[] = {
      {16, vcl::bsSingle, rtl::Bounds(130, 0, 16, 19), 17},
      {20, vcl::bsSingle, rtl::Bounds(126, 0, 20, 19), 21},
      {16, vcl::bsNone, rtl::Bounds(131, 0, 16, 21), 17},
  };
  button->SetVisible(true);
  for (const TCase& c : cases) {
    Edit->SetBorderStyle(c.Border);
    button->SetImageWidth(c.ImageWidth);
    Edit->UpdateEditMargins();
    EXPECT_EQ(button->Glyph()->BoundsRect(), c.Bounds) << c.ImageWidth;
    EXPECT_EQ(Edit->GetButton()->GetWidth(), c.ImageWidth);
    EXPECT_EQ(Edit->RightMargin(), c.Margin);
  }
  Edit->SetBorderStyle(vcl::bsSingle);
  Edit->SetBounds(10, 10, 200, 30);  // resizing moves the glyph
  EXPECT_EQ(button->Glyph()->BoundsRect(), rtl::Bounds(200 - 16 - 4, 0, 16, 26));
  button->SetVisible(false);
  EXPECT_EQ(Edit->RightMargin(), 0);
  EXPECT_EQ(Edit->GetButton()->GetWidth(), 0);
}

TEST_F(ZCLButtonedEdit, ABevelNarrowsTheTextAreaAndMovesTheButtonInsideIt) {
  TZCLEditButton* button = Edit->Button();
  button->SetVisible(true);
  Pump();
  const Integer plainWidth = Edit->ClientWidth(), plainHeight = Edit->ClientHeight();
  struct TCase {
    TBevelKind Kind;
    vcl::TBevelCut Inner, Outer;
    Integer Width;
    TBevelEdges Edges;
    vcl::TRect Glyph;        // in the edit (150 x 23, single border)
    Integer Narrower, Lower;  // client area against no bevel
  };
  const TBevelEdges all{beLeft, beTop, beRight, beBottom};
  const TCase cases[] = {
      {bkFlat, vcl::bvRaised, vcl::bvLowered, 1, all, rtl::Bounds(128, 0, 16, 15), 4, 4},
      {bkSoft, vcl::bvNone, vcl::bvRaised, 3, TBevelEdges{beRight, beBottom}, rtl::Bounds(127, 0, 16, 16), 3, 3},
      {bkTile, vcl::bvLowered, vcl::bvLowered, 2, TBevelEdges{beLeft, beTop}, rtl::Bounds(130, 0, 16, 15), 4, 4},
      // No kind, no bevel, whatever its cuts and width.
      {bkNone, vcl::bvRaised, vcl::bvRaised, 5, all, rtl::Bounds(130, 0, 16, 19), 0, 0},
  };
  for (const TCase& c : cases) {
    Edit->SetBevelKind(c.Kind);
    Edit->SetBevelInner(c.Inner);
    Edit->SetBevelOuter(c.Outer);
    Edit->SetBevelWidth(c.Width);
    Edit->SetBevelEdges(c.Edges);
    Pump();
    EXPECT_EQ(button->Glyph()->BoundsRect(), c.Glyph) << int(c.Kind) << " " << c.Width;
    EXPECT_EQ(Edit->ClientWidth(), plainWidth - c.Narrower) << int(c.Kind) << " " << c.Width;
    EXPECT_EQ(Edit->ClientHeight(), plainHeight - c.Lower) << int(c.Kind) << " " << c.Width;
    EXPECT_TRUE(Edit->HandleAllocated());
  }
  // The bevel is published with the edit.
  rtl::SetPropValue(Edit, u"BevelKind", rtl::Variant(u"bkFlat"));
  rtl::SetPropValue(Edit, u"BevelWidth", rtl::Variant(2));
  EXPECT_EQ(Edit->BevelKind(), bkFlat);
  EXPECT_EQ(Edit->BevelWidth(), 2);
  EXPECT_EQ(rtl::GetPropValue(Edit, u"BevelOuter").AsString(), u"bvRaised");
}

TEST_F(ZCLButtonedEdit, ACustomHintShowsTheButtonsHintInPlaceOfTheApplications) {
  TZCLEditButton* button = Edit->Button();
  button->SetVisible(true);
  button->SetHint(u"Kalendár|Vyberie dátum z kalendára");
  auto* hint = rtl::NewObject<vcl::TCustomHint>(Form.get());
  button->SetCustomHint(hint);
  EXPECT_EQ(button->CustomHint(), hint);
  Pump();
  vcl::THintInfo info;
  info.HintControl = button->Glyph();
  info.HintStr = u"Kalendár";
  // Answered by the custom hint: the application shows nothing.
  EXPECT_NE(button->Glyph()->Perform(vcl::CM_HINTSHOW, 0, vcl::LPARAM(&info)), 0);
  EXPECT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Title(), u"Kalendár");
  EXPECT_EQ(hint->Description(), u"Vyberie dátum z kalendára");
  EXPECT_EQ(hint->Window()->Text(), u"Kalendár\r\nVyberie dátum z kalendára");
  // Under the button's bottom edge.
  vcl::TRect shown;
  vcl::GetWindowRect(hint->Window()->Handle(), shown);
  EXPECT_EQ(shown.Top, button->Glyph()->ClientToScreen(vcl::TPoint(0, button->Glyph()->Height())).Y);
  button->Glyph()->Perform(vcl::CM_MOUSELEAVE);
  EXPECT_FALSE(hint->Showing());
  // A hint with one part has no description; a freed hint is forgotten.
  button->SetHint(u"Kalendár");
  button->Glyph()->Perform(vcl::CM_HINTSHOW, 0, vcl::LPARAM(&info));
  EXPECT_EQ(hint->Window()->Text(), u"Kalendár");
  rtl::FreeObject(hint);
  EXPECT_EQ(button->CustomHint(), nullptr);
  EXPECT_EQ(button->Glyph()->Perform(vcl::CM_HINTSHOW, 0, vcl::LPARAM(&info)), 0);
}

TEST_F(ZCLButtonedEdit, ClicksAndAltDownDropTheCalendarAndCloseItAccepting) {
  TZCLEditButton* button = Edit->Button();
  // Hidden: Alt+Down reaches the edit and opens nothing.
  vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());

  button->SetVisible(true);
  Pump();
  vcl::MouseClick(vcl::WindowCenter(button->Glyph()->Handle()));
  Pump();
  ASSERT_TRUE(Edit->IsPopupShown());
  EXPECT_TRUE(Edit->Focused());
  // The popup opened with the edit disabled: the button is disabled too
  // while it is open; Alt+Down still clicks it and closes the popup.
  EXPECT_FALSE(button->Enabled());
  vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());
  EXPECT_FALSE(Edit->ReadOnly());
  EXPECT_TRUE(button->Enabled());

  vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
  Pump();
  EXPECT_TRUE(Edit->IsPopupShown());
  vcl::TypeKey(vcl::VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Edit->IsPopupShown());

  // OnButtonClick replaces the drop-down and gets the edit as sender.
  TClickLog log;
  Edit->OnButtonClick = rtl::MethodOf<&TClickLog::Clicked>(&log);
  button->Click();
  EXPECT_EQ(log.Senders, std::vector<rtl::TObject*>{Edit});
  EXPECT_FALSE(Edit->IsPopupShown());
}

// The program may ask ReadOnly while the calendar is open (a data set that
// turns read-only under the form): closing the calendar, by Escape or by
// accepting, keeps what was asked, not the editable state of before.
TEST_F(ZCLButtonedEdit, AReadOnlyAskedWhileTheCalendarIsOpenHoldsWhenItCloses) {
  TZCLEditButton* button = Edit->Button();
  button->SetVisible(true);
  Pump();
  for (const Word closing : {vcl::VK_ESCAPE, vcl::VK_RETURN}) {
    SCOPED_TRACE(closing == vcl::VK_ESCAPE ? "Escape" : "Enter");
    Edit->SetReadOnly(false);
    vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
    Pump();
    ASSERT_TRUE(Edit->IsPopupShown());
    Edit->SetReadOnly(true);
    vcl::TypeKey(closing);
    Pump();
    ASSERT_FALSE(Edit->IsPopupShown());
    EXPECT_TRUE(Edit->ReadOnly());
    EXPECT_FALSE(button->Enabled());
    vcl::TypeText(u"5");
    Pump();
    EXPECT_EQ(Edit->Text(), u"");
    // Nor does the button open it again.
    vcl::TypeKey(vcl::VK_DOWN, {vcl::ssAlt});
    Pump();
    EXPECT_FALSE(Edit->IsPopupShown());
  }
  Edit->SetReadOnly(false);
  vcl::TypeText(u"5");
  Pump();
  EXPECT_EQ(Edit->Text(), u"5");
}

TEST_F(ZCLButtonedEdit, ReadOnlyDisablesTheButtonAndTheStateChoosesTheImage) {
  TZCLEditButton* button = Edit->Button();
  button->SetVisible(true);
  Pump();
  Edit->SetReadOnly(true);
  EXPECT_FALSE(button->Enabled());
  Edit->SetReadOnly(false);
  EXPECT_TRUE(button->Enabled());

  auto* images = rtl::NewObject<vcl::TImageList>(Form.get());
  images->SetWidth(16);
  images->SetHeight(16);
  auto* bitmap = rtl::NewObject<vcl::TBitmap>();
  bitmap->SetSize(16, 16);
  for (Integer i = 0; i < 6; ++i) images->AddMasked(bitmap, vcl::clFuchsia);
  rtl::FreeObject(bitmap);
  Edit->SetImages(images);
  Edit->InitButtonImages();
  TZCLEditButtonGlyph* glyph = button->Glyph();
  EXPECT_EQ(glyph->CurrentImageIndex(), 3);
  glyph->Perform(vcl::CM_MOUSEENTER);
  EXPECT_EQ(glyph->State(), TZCLEditButtonGlyph::bsHot);
  EXPECT_EQ(glyph->CurrentImageIndex(), 5);
  glyph->Perform(vcl::CM_MOUSELEAVE);
  EXPECT_EQ(glyph->CurrentImageIndex(), 3);
  Edit->SetReadOnly(true);
  EXPECT_EQ(glyph->CurrentImageIndex(), 0);
  Edit->SetReadOnly(false);
  button->SetImageIndex(40);  // beyond the list: painted red, no failure
  glyph->PrepareBitmap(glyph->CurrentImageIndex());
  glyph->Invalidate();
  Pump();
  button->SetVisible(false);
  EXPECT_EQ(glyph->CurrentImageIndex(), -1);
}

// Refuses digits in NAME.
class TNoDigitsDataSet : public vcltest::TRefDataSet, public virtual IZtValidationCharObject {
 public:
  ZT_INTERFACE_TABLE(vcltest::TRefDataSet, IZtValidationCharObject)
  bool IsValidChar(StringView fieldName, Char key) override { return fieldName != u"NAME" || key < u'0' || key > u'9'; }
};

TEST(ZtEdit, TheDataSetMayRefuseTypedCharacters) {
  vcl::UseHeadlessBackend();
  auto form = Make<vcl::TForm>(nullptr);
  auto* edit = rtl::NewObject<TZtEdit>(form.get());
  edit->SetParent(form.get());
  TNoDigitsDataSet ds;
  ds.FieldDefs()->Add(u"NAME", vcl::ftWideString, 20);
  ds.FieldDefs()->Add(u"ID", vcl::ftInteger);
  ds.Open();
  ds.AppendRecord({rtl::Variant(u"A"), rtl::Variant(1)});
  vcl::TDataSource source;
  source.SetDataSet(&ds);
  edit->SetDataSource(&source);
  edit->SetDataField(u"NAME");
  struct TCase {
    const char16_t* Field;
    Char Key;
    bool Valid;
  };
  const TCase cases[] = {{u"NAME", u'a', true}, {u"NAME", u'7', false}, {u"ID", u'7', true}, {u"ID", u'a', false}};
  for (const TCase& c : cases) {
    edit->SetDataField(c.Field);
    EXPECT_EQ(edit->IsKeyValid(c.Key), c.Valid) << rtl::StringToUtf8(c.Field) << char(c.Key);
  }
  edit->SetDataSource(nullptr);
}

TEST(ZCLEditStyleHook, IsRegisteredForThePublishedAndTheProductEdit) {
  // Hook registrations are counted: the units' start-up adds one each (other
  // tests reset the style manager), and the test takes back only its own;
  // the classes and their published tables stay registered.
  InitializeZCLEdit();
  InitializeZtEdit();
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZCLEdit::StaticClass())->Name, u"TZCLCustEditStyleHook");
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZtEdit::StaticClass())->Name, u"TZCLCustEditStyleHook");
  for (vcl::TPersistentClass edit : {TZtEdit::StaticClass(), TZCLEdit::StaticClass()})
    vcl::TStyleManager::UnRegisterStyleHook(edit,
                                            vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
}

}  // namespace
