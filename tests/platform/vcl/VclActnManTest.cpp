// Action managers: the style list, a bar's controls by its style and its
// OnGetControlClass, bar items naming bars, clients letting go of freed
// actions.
#include "platform/vcl/VclActnMan.h"

#include <gtest/gtest.h>

#include "platform/vcl/VclActnList.h"

namespace {

using namespace vcl;

// It adds no behaviour. Being a distinct type is enough for a dynamic_cast to tell which class the
// bar created.
class TAmTestRow : public TCustomActionControl {
  VCL_CLASS(TAmTestRow, TCustomActionControl)
  explicit TAmTestRow(TComponent* owner = nullptr) : TCustomActionControl(owner) {}
};

class TAmGreenStyle : public TPlatformDefaultStyleActionBars {
 public:
  String StyleName() const override { return u"Zelený"; }
};

struct TAmSwap {
  Integer Asked = 0;
  // The class arrives already chosen and is replaced only for the caption "Iný". Other clients
  // keep what came in, while Asked counts every call.
  void ControlClass(TCustomActionBar*, TActionClient* client, TCustomActionControlClass& cls) {
    ++Asked;
    if (client->Caption() == u"Iný") cls = TCustomActionControlClass::Of<TAmTestRow>();
  }
};

TEST(VclActnMan, TheStyleListKnowsThePlatformsDefaultAndRegisteredStylesByName) {
  TActionBarStyleList* styles = ActionBarStyles();
  ASSERT_NE(styles, nullptr);
  TActionBarStyle* standard = styles->DefaultStyle();
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->StyleName(), DefaultActnBarStyle);
  // The list is shared by the whole program, so the test compares against the count it found and
  // unregisters its style at the end.
  const Integer count = styles->Count();
  auto* green = new TAmGreenStyle();
  RegisterActnBarStyle(green);
  EXPECT_EQ(styles->Count(), count + 1);
  // The lookup ignores case: "ZELENý" finds "Zelený".
  EXPECT_EQ(styles->StyleNamed(u"ZELENý"), green);
  // Registering another style does not change which one is the default.
  EXPECT_EQ(styles->DefaultStyle(), standard);
  EXPECT_EQ(styles->StyleNamed(u"Neznámy"), nullptr);
  UnRegisterActnBarStyle(green);
  EXPECT_EQ(styles->StyleNamed(u"Zelený"), nullptr);
  EXPECT_EQ(styles->Count(), count);
}

TEST(VclActnMan, ABarShowsItsClientsWithTheControlsItsStyleAndItsEventChoose) {
  TActionManager manager;
  TCustomActionBar bar;
  EXPECT_EQ(bar.ActionClient(), nullptr);
  EXPECT_EQ(bar.ActionManager(), nullptr);
  TActionBarItem* item = manager.ActionBars()->Add();
  // One call links both directions. The bar then reaches its manager through the item, without
  // being told about it.
  item->SetActionBar(&bar);
  EXPECT_EQ(bar.ActionClient(), item);
  EXPECT_EQ(bar.ActionManager(), &manager);

  TActionClient* plain = item->Items()->Add();
  plain->SetCaption(u"Kopírovať");
  TActionClient* other = item->Items()->Add();
  other->SetCaption(u"Iný");
  // Without a style and without a handler nothing shows a client.
  EXPECT_EQ(bar.ControlFor(plain), nullptr);

  manager.SetStyle(ActionBarStyles()->DefaultStyle());
  TAmSwap swap;
  bar.OnGetControlClass = rtl::MethodOf<&TAmSwap::ControlClass>(&swap);
  TCustomActionControl* plainRow = bar.ControlFor(plain);
  TCustomActionControl* otherRow = bar.ControlFor(other);
  ASSERT_TRUE(plainRow && otherRow);
  EXPECT_NE(dynamic_cast<TXPStyleMenuItem*>(plainRow), nullptr);
  EXPECT_NE(dynamic_cast<TAmTestRow*>(otherRow), nullptr);
  EXPECT_EQ(otherRow->ActionClient(), other);
  EXPECT_EQ(otherRow->ActionBar(), &bar);
  EXPECT_EQ(bar.ControlFor(plain), plainRow) << "made once per client";
  // Three calls of ControlFor led to two questions, one per client, because the repeated call for
  // plain returned the stored control.
  EXPECT_EQ(swap.Asked, 2);
  bar.ClearControls();
  EXPECT_NE(bar.ControlFor(plain), nullptr);
  // Clearing dropped the stored controls, so plain is built anew and the handler is asked a third
  // time.
  EXPECT_EQ(swap.Asked, 3);

  // A freed action leaves its clients; a freed bar leaves its item.
  auto* action = new TAction(nullptr);
  plain->SetAction(action);
  EXPECT_EQ(plain->CustomAction(), action);
  rtl::FreeObject(action);
  EXPECT_EQ(plain->Action(), nullptr);
  {
    TCustomActionBar second;
    // Giving the item another bar releases the first one at once. The end of the block then
    // destroys the second bar, which must clear the item's pointer.
    item->SetActionBar(&second);
    EXPECT_EQ(bar.ActionClient(), nullptr);
  }
  EXPECT_EQ(item->ActionBar(), nullptr);
  item->SetActionBar(&bar);
  // Clearing the collection destroys the item, and the bar on the stack must let go of it.
  manager.ActionBars()->Clear();
  EXPECT_EQ(bar.ActionClient(), nullptr);
}

}  // namespace
