// Property access by name: every kind reads and writes the published
// property, a name the class does not publish reads as the neutral value
// and is not written, and HasProperty insists on an object with published
// type information.
#include <gtest/gtest.h>

#include "zt/zrl/iZRLProperties.h"

namespace proptest {

using namespace zt;

// The values run from 0 without gaps, and the type information below lists the names in the same
// order, so alRight is value 2 in both.
enum TAlign : Byte { alNone, alLeft, alRight };
RTL_ENUM_TYPEINFO(TAlign, u"alNone", u"alLeft", u"alRight")

class TPanel : public TObject {
 public:
  Integer Width() const { return fWidth; }
  void SetWidth(Integer v) { fWidth = v; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool v) { fVisible = v; }
  String Caption() const { return fCaption; }
  void SetCaption(String v) { fCaption = std::move(v); }
  TAlign Align() const { return fAlign; }
  void SetAlign(TAlign v) { fAlign = v; }
  double Ratio() const { return fRatio; }
  void SetRatio(double v) { fRatio = v; }
  TPanel* Buddy() const { return fBuddy; }
  void SetBuddy(TPanel* v) { fBuddy = v; }
  TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(TNotifyEvent v) { fOnClick = v; }
  // A public counter that is not registered as a property; the event test reads it to see which
  // object a handler ran on.
  Integer Clicks = 0;
  void Clicked(TObject*) { ++Clicks; }

 private:
  // The starting values differ from the neutral ones where that helps: a write to a missing name
  // that landed on Width, Visible or Caption would show against 100, true and "panel".
  Integer fWidth = 100;
  bool fVisible = true;
  String fCaption = u"panel";
  TAlign fAlign = alNone;
  double fRatio = 0.5;
  // A plain reference to another panel; nothing here frees it.
  TPanel* fBuddy = nullptr;
  TNotifyEvent fOnClick;
};

// Registered on first use (no static initialiser does the work).
void Registered() {
  // A local static is initialised once, on the first call, so each test can call Registered first,
  // in whatever order the tests run, without registering the class twice.
  static const bool done = [] {
    RegisterPublishedClass<TPanel>()
        .Property(u"Width", &TPanel::Width, &TPanel::SetWidth)
        .Property(u"Visible", &TPanel::Visible, &TPanel::SetVisible)
        .Property(u"Caption", &TPanel::Caption, &TPanel::SetCaption)
        .Property(u"Align", &TPanel::Align, &TPanel::SetAlign)
        .Property(u"Ratio", &TPanel::Ratio, &TPanel::SetRatio)
        .Property(u"Buddy", &TPanel::Buddy, &TPanel::SetBuddy)
        .Property(u"OnClick", &TPanel::OnClick, &TPanel::SetOnClick);
    return true;
  }();
  (void)done;
}

TEST(ZRLProperty, EveryKindByName) {
  Registered();
  TPanel panel, buddy;
  ZRLProperty::SetOrdProp(&panel, u"Width", 250);
  // The name is written in lower case here and found all the same: property names ignore case.
  EXPECT_EQ(ZRLProperty::GetOrdProp(&panel, u"width"), 250);
  ZRLProperty::SetBooleanProp(&panel, u"Visible", false);
  EXPECT_FALSE(ZRLProperty::GetBooleanProp(&panel, u"Visible"));
  // A Boolean property can also be read as an ordinal, where false is 0.
  EXPECT_EQ(ZRLProperty::GetOrdProp(&panel, u"Visible"), 0);
  ZRLProperty::SetStrProp(&panel, u"Caption", u"Účty");
  EXPECT_EQ(ZRLProperty::GetStrProp(&panel, u"Caption"), u"Účty");
  ZRLProperty::SetEnumProp(&panel, u"Align", u"alRight");
  EXPECT_EQ(panel.Align(), alRight);
  EXPECT_EQ(ZRLProperty::GetEnumProp(&panel, u"Align"), u"alRight");
  ZRLProperty::SetFloatProp(&panel, u"Ratio", 1.25);
  // 1.25 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(ZRLProperty::GetFloatProp(&panel, u"Ratio"), 1.25);
  ZRLProperty::SetObjectProp(&panel, u"Buddy", &buddy);
  EXPECT_EQ(ZRLProperty::GetObjectProp(&panel, u"Buddy"), &buddy);
  TObject stranger;
  ZRLProperty::SetObjectProp(&panel, u"Buddy", &stranger);  // not a panel: not written
  EXPECT_EQ(panel.Buddy(), &buddy);

  // The handler is bound to buddy while the property belongs to panel. The call below passes panel
  // as the sender, yet the count goes up on buddy.
  ZRLProperty::SetMethodProp<void(TObject*)>(&panel, u"OnClick",
                                             MethodOf<&TPanel::Clicked>(&buddy));
  TNotifyEvent handler = ZRLProperty::GetMethodProp<void(TObject*)>(&panel, u"OnClick");
  handler(&panel);
  EXPECT_EQ(buddy.Clicks, 1);
  // The signature asked for must be that of the property; one more parameter raises. The extra
  // parentheses keep the comma between the template arguments from splitting the macro's argument.
  EXPECT_THROW((ZRLProperty::GetMethodProp<void(TObject*, Integer)>(&panel, u"OnClick")),
               EPropertyConvertError);
}

TEST(ZRLProperty, AnUnpublishedNameIsNeutral) {
  Registered();
  TPanel panel;
  const char16_t* missing = u"Height";
  EXPECT_FALSE(ZRLProperty::HasProperty(&panel, missing));
  EXPECT_EQ(ZRLProperty::GetOrdProp(&panel, missing), 0);
  EXPECT_EQ(ZRLProperty::GetStrProp(&panel, missing), u"");
  EXPECT_FALSE(ZRLProperty::GetBooleanProp(&panel, missing));
  EXPECT_EQ(ZRLProperty::GetEnumProp(&panel, missing), u"");
  EXPECT_EQ(ZRLProperty::GetFloatProp(&panel, missing), 0.0);
  EXPECT_EQ(ZRLProperty::GetObjectProp(&panel, missing), nullptr);
  // For an event the neutral value is an empty handler, which must be tested before it is called.
  EXPECT_TRUE(ZRLProperty::GetMethodProp(&panel, missing).IsEmpty());
  // Writes do nothing (and nothing else changes).
  ZRLProperty::SetOrdProp(&panel, missing, 5);
  ZRLProperty::SetStrProp(&panel, missing, u"x");
  ZRLProperty::SetBooleanProp(&panel, missing, false);
  ZRLProperty::SetEnumProp(&panel, missing, u"alLeft");
  ZRLProperty::SetFloatProp(&panel, missing, 2.0);
  ZRLProperty::SetObjectProp(&panel, missing, &panel);
  // These are the values the panel was built with, so none of the writes above fell through to
  // another property of the same kind.
  EXPECT_EQ(panel.Width(), 100);
  EXPECT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Caption(), u"panel");
  EXPECT_EQ(panel.Align(), alNone);
}

TEST(ZRLProperty, KindMismatchesAndHasPropertyChecks) {
  Registered();
  TPanel panel;
  EXPECT_TRUE(ZRLProperty::HasProperty(&panel, u"CAPTION"));
  // Width is published but holds an integer. A wrong kind raises, unlike a missing name, which
  // reads as neutral.
  EXPECT_THROW(ZRLProperty::GetStrProp(&panel, u"Width"), EPropertyConvertError);
  // An enum name outside the registered three raises before anything is stored, as the check of
  // Align after it shows.
  EXPECT_THROW(ZRLProperty::SetEnumProp(&panel, u"Align", u"alTop"), EPropertyConvertError);
  EXPECT_EQ(panel.Align(), alNone);
  TObject unpublished;
  // A plain TObject has no registered properties, so the question itself is refused by an
  // assertion instead of being answered with false; a null object is treated alike.
  EXPECT_THROW(ZRLProperty::HasProperty(&unpublished, u"Width"), EAssertionFailed);
  EXPECT_THROW(ZRLProperty::HasProperty(nullptr, u"Width"), EAssertionFailed);
}

}  // namespace proptest
