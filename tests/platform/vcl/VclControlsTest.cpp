// Controls: a parent frees its child controls, a freed child leaves its
// parent, and a control cannot become a parent of itself.
#include "platform/vcl/VclControls.h"

#include <gtest/gtest.h>

namespace {

using namespace vcl;

// Counts what it hears without passing it on.
class TForgetful : public TComponent {
 public:
  int Heard = 0;

 protected:
  void Notification(TComponent*, TOperation) override { ++Heard; }
};

TEST(VclControls, ParentFreesItsChildren) {
  auto* parent = new TWinControl;
  auto* child = new TControl;
  child->SetParent(parent);
  EXPECT_EQ(child->Parent(), parent);
  EXPECT_EQ(parent->ControlCount(), 1);
  EXPECT_EQ(parent->Controls(0), child);
  EXPECT_THROW(parent->Controls(1), rtl::EListError);
  auto* leaving = new TControl;
  leaving->SetParent(parent);
  rtl::FreeObject(leaving);  // leaves its parent
  EXPECT_EQ(parent->ControlCount(), 1);
  auto* watcher = new TForgetful;
  child->FreeNotification(watcher);
  rtl::FreeObject(parent);
  EXPECT_EQ(watcher->Heard, 1);  // the child went with its parent
  rtl::FreeObject(watcher);
}

TEST(VclControls, ChildOwnedByAnotherComponentLeavesThatOwnerToo) {
  TComponent form;
  auto* panel = new TWinControl(&form);
  auto* button = new TControl(&form);
  button->SetParent(panel);
  rtl::FreeObject(panel);
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(VclControls, NoControlIsAParentOfItself) {
  auto* outer = new TWinControl;
  auto* inner = new TWinControl;
  inner->SetParent(outer);
  EXPECT_THROW(outer->SetParent(inner), rtl::EInvalidOperation);
  EXPECT_THROW(outer->SetParent(outer), rtl::EInvalidOperation);
  EXPECT_EQ(outer->Parent(), nullptr);
  EXPECT_EQ(inner->Parent(), outer);
  rtl::FreeObject(outer);
}

}  // namespace
