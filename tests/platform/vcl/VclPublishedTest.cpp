// The published properties of the controls: every control class is walked
// through the same table, writing each property by name and reading the
// control's own state back, so a routine that sets a property by name on
// any control reaches it (and finds no property a class does not show).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclFrames.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclTreeView.h"

namespace {

using namespace vcl;
using rtl::Variant;

// Which of the properties that only some classes show a class has.
enum : unsigned { kCaption = 1, kText = 2, kReadOnly = 4, kChecked = 8 };

// One row of the table: the name labels failures, make builds the control for a given owner, and
// shows is a sum of the flags above. The flags are checked both ways, so a property whose flag is
// missing must not be found on the class: TEdit with kText | kReadOnly must have Text and ReadOnly
// and must lack Caption and Checked.
struct TControlCase {
  const char* name;
  std::function<TControl*(TComponent*)> make;
  unsigned shows;
};

// Each instance is a plain function with the signature that TControlCase::make holds, so a class
// enters the table by its type alone. The owner passed in frees the control.
template <class C>
TControl* MakeControl(TComponent* owner) {
  return new C(owner);
}

// Tries the bases that have a ReadOnly of their own, one after the other. A control of none of
// them records a failure and counts as not read-only, and the test goes on to its next check. A
// new class with the kReadOnly flag needs a branch here unless it derives from one of these.
bool ReadOnlyOf(TControl* c) {
  if (auto* e = dynamic_cast<TCustomEdit*>(c)) return e->ReadOnly();
  if (auto* l = dynamic_cast<TCustomListView*>(c)) return l->ReadOnly();
  if (auto* t = dynamic_cast<TCustomTreeView*>(c)) return t->ReadOnly();
  ADD_FAILURE() << "no read-only state";
  return false;
}

// Works as ReadOnlyOf does, for the two kinds of control with a checked state.
bool CheckedOf(TControl* c) {
  if (auto* b = dynamic_cast<TCustomCheckBox*>(c)) return b->Checked();
  if (auto* r = dynamic_cast<TRadioButton*>(c)) return r->Checked();
  ADD_FAILURE() << "no checked state";
  return false;
}

class PublishedPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is chosen before the form is made, so that no real window system is needed.
    UseHeadlessBackend();
    Holder = new TForm;
  }
  // The tests make their controls with Holder as owner, so freeing it frees them too.
  void TearDown() override { rtl::FreeObject(Holder); }
  TForm* Holder = nullptr;
};

TEST_F(PublishedPropertiesTest, EveryControlClassShowsItsPropertiesByName) {
  const TControlCase cases[] = {
      {"TButton", MakeControl<TButton>, kCaption},
      {"TCheckBox", MakeControl<TCheckBox>, kCaption | kChecked},
      {"TRadioButton", MakeControl<TRadioButton>, kCaption | kChecked},
      {"TLabel", MakeControl<TLabel>, kCaption},
      {"TEdit", MakeControl<TEdit>, kText | kReadOnly},
      {"TMaskEdit", MakeControl<TMaskEdit>, kText | kReadOnly},
      {"TMemo", MakeControl<TMemo>, kText | kReadOnly},
      {"TListBox", MakeControl<TListBox>, 0},
      {"TComboBox", MakeControl<TComboBox>, kText},
      {"TPanel", MakeControl<TPanel>, kCaption},
      {"TGroupBox", MakeControl<TGroupBox>, kCaption},
      {"TRadioGroup", MakeControl<TRadioGroup>, kCaption},
      {"TBevel", MakeControl<TBevel>, 0},
      {"TImage", MakeControl<TImage>, 0},
      {"TSplitter", MakeControl<TSplitter>, 0},
      {"TScrollBar", MakeControl<TScrollBar>, 0},
      {"TTabControl", MakeControl<TTabControl>, 0},
      {"TPageControl", MakeControl<TPageControl>, 0},
      {"TTabSheet", MakeControl<TTabSheet>, kCaption},
      {"TProgressBar", MakeControl<TProgressBar>, 0},
      {"TMonthCalendar", MakeControl<TMonthCalendar>, 0},
      {"TListView", MakeControl<TListView>, kReadOnly},
      {"TTreeView", MakeControl<TTreeView>, kReadOnly},
      {"TSpeedButton", MakeControl<TSpeedButton>, kCaption},
      {"TToolBar", MakeControl<TToolBar>, 0},
      {"TToolButton", MakeControl<TToolButton>, kCaption},
      {"TScrollBox", MakeControl<TScrollBox>, 0},
      {"TFrame", MakeControl<TFrame>, 0},
      {"TForm", MakeControl<TForm>, kCaption},
  };
  // One font serves all rows; its size is what each control's own font is checked for.
  TFont font;
  font.SetSize(14);
  for (const TControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    TControl* control = c.make(Holder);
    // Null for controls without a window, such as the label; the tab stop check below rests on it.
    auto* win = dynamic_cast<TWinControl*>(control);
    auto has = [&](const char16_t* name) { return rtl::GetPropInfo(control, name) != nullptr; };

    // What every control shows.
    rtl::SetPropValue(control, u"Enabled", Variant(false));
    EXPECT_FALSE(control->Enabled());
    rtl::SetPropValue(control, u"Visible", Variant(false));
    EXPECT_FALSE(control->Visible());
    rtl::SetPropValue(control, u"Hint", Variant(u"Nápoveda|Dlhá"));
    EXPECT_EQ(control->Hint(), u"Nápoveda|Dlhá");
    rtl::SetPropValue(control, u"Color", Variant(clRed));
    EXPECT_EQ(control->Color(), clRed);
    // Writing a colour must also end the taking over of the parent's colour; the font below
    // follows the same rule.
    EXPECT_FALSE(control->ParentColor());
    rtl::SetObjectProp(control, rtl::GetPropInfo(control, u"Font"), &font);
    EXPECT_EQ(control->Font()->Size(), 14);
    EXPECT_FALSE(control->ParentFont());

    // A tab stop exactly on window controls.
    EXPECT_EQ(has(u"TabStop"), win != nullptr);
    if (win) {
      // Writes the opposite of the present value, so the check cannot pass on the default alone,
      // whichever way the class sets it.
      const bool was = win->TabStop();
      rtl::SetPropValue(control, u"TabStop", Variant(!was));
      EXPECT_EQ(win->TabStop(), !was);
    }

    // Compares presence with the flag in both directions: a missing property fails, and so does
    // one the row does not name.
    EXPECT_EQ(has(u"Caption"), (c.shows & kCaption) != 0);
    EXPECT_EQ(has(u"Text"), (c.shows & kText) != 0);
    for (const char16_t* name : {u"Caption", u"Text"}) {
      if (!has(name)) continue;
      rtl::SetPropValue(control, name, Variant(u"Účet"));
      // Caption and Text are two names for the same text, so Text() reads back either one.
      EXPECT_EQ(control->Text(), u"Účet");
    }
    EXPECT_EQ(has(u"ReadOnly"), (c.shows & kReadOnly) != 0);
    // Guarded by the flag and not by has(), so ReadOnlyOf is called just for the classes that are
    // meant to have the state.
    if (c.shows & kReadOnly) {
      rtl::SetPropValue(control, u"ReadOnly", Variant(true));
      EXPECT_TRUE(ReadOnlyOf(control));
    }
    EXPECT_EQ(has(u"Checked"), (c.shows & kChecked) != 0);
    if (c.shows & kChecked) {
      rtl::SetPropValue(control, u"Checked", Variant(true));
      EXPECT_TRUE(CheckedOf(control));
    }
  }
}

TEST_F(PublishedPropertiesTest, TheEditsAndTheMemoShowTheirOwnSettings) {
  auto* edit = new TMaskEdit(Holder);
  auto* memo = new TMemo(Holder);
  rtl::TStringList lines;
  lines.Add(u"prvý");
  lines.Add(u"druhý");
  // Writes value to the named property and asks took whether the control's own getter shows it.
  // Enumerated values are given by the name of the constant, as in ecUpperCase.
  struct TCase {
    TControl* control;
    const char16_t* name;
    Variant value;
    std::function<bool()> took;
  };
  const TCase cases[] = {
      {edit, u"MaxLength", Variant(5), [&] { return edit->MaxLength() == 5; }},
      {edit, u"AutoSelect", Variant(false), [&] { return !edit->AutoSelect(); }},
      {edit, u"CharCase", Variant(u"ecUpperCase"), [&] { return edit->CharCase() == ecUpperCase; }},
      {edit, u"HideSelection", Variant(false), [&] { return !edit->HideSelection(); }},
      {edit, u"Alignment", Variant(u"taRightJustify"), [&] { return edit->Alignment() == rtl::taRightJustify; }},
      {edit, u"TextHint", Variant(u"Zadajte IBAN"), [&] { return edit->TextHint() == u"Zadajte IBAN"; }},
      {edit, u"EditMask", Variant(u"000;1;_"), [&] { return edit->EditMask() == u"000;1;_"; }},
      {memo, u"WordWrap", Variant(false), [&] { return !memo->WordWrap(); }},
      {memo, u"ScrollBars", Variant(u"ssVertical"), [&] { return memo->ScrollBars() == TScrollStyle::ssVertical; }},
      {memo, u"WantReturns", Variant(false), [&] { return !memo->WantReturns(); }},
      {memo, u"WantTabs", Variant(true), [&] { return memo->WantTabs(); }},
  };
  // The rows share one edit and one memo, so settings pile up; the upper case set here is what the
  // refused name at the end must leave in place.
  for (const TCase& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.name));
    rtl::SetPropValue(c.control, c.name, c.value);
    EXPECT_TRUE(c.took());
  }
  // The character is written as its ordinal value, without a Variant.
  rtl::SetOrdProp(edit, rtl::GetPropInfo(edit, u"PasswordChar"), '*');
  EXPECT_EQ(edit->PasswordChar(), u'*');
  rtl::SetObjectProp(memo, rtl::GetPropInfo(memo, u"Lines"), &lines);
  // Ends the test if the count is wrong, since the next line reads the second string.
  ASSERT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), u"druhý");

  // A name the type lacks is refused and changes nothing.
  EXPECT_THROW(rtl::SetPropValue(edit, u"CharCase", Variant(u"ecTitleCase")), rtl::EPropertyConvertError);
  EXPECT_EQ(edit->CharCase(), ecUpperCase);
}

TEST_F(PublishedPropertiesTest, WhatComesFromTheParentIsNotStored) {
  auto* panel = new TPanel(Holder);
  panel->SetParent(Holder);
  auto* label = new TLabel(Holder);
  label->SetParent(panel);
  // The property infos are looked up once and used both before and after the changes; what differs
  // is the answer IsStoredProp gives for the label.
  rtl::PPropInfo color = rtl::GetPropInfo(label, u"Color");
  rtl::PPropInfo font = rtl::GetPropInfo(label, u"Font");
  // The rest of the test means something only if the label starts out with its parent's colour.
  ASSERT_TRUE(label->ParentColor());
  EXPECT_FALSE(rtl::IsStoredProp(label, color));
  EXPECT_FALSE(rtl::IsStoredProp(label, font));
  label->SetColor(clRed);
  // Changing the font in place, without assigning a new one, must also make it the label's own.
  label->Font()->SetSize(20);
  EXPECT_TRUE(rtl::IsStoredProp(label, color));
  EXPECT_TRUE(rtl::IsStoredProp(label, font));
  // Enabled and Visible at their defaults are not written either.
  EXPECT_TRUE(rtl::IsDefaultPropValue(label, rtl::GetPropInfo(label, u"Enabled")));
  EXPECT_TRUE(rtl::IsDefaultPropValue(label, rtl::GetPropInfo(label, u"Visible")));
}

}  // namespace
