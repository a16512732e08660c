#include "platform/vcl/VclClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vcl;

std::vector<std::string> gLog;

// A component that records its destruction and the notifications it hears.
class TProbe : public TComponent {
 public:
  TProbe(const char* name, TComponent* owner = nullptr) : TComponent(owner), fName(name) {}
  ~TProbe() override { gLog.push_back(std::string("destroy ") + fName); }
  // Only what a named probe hears about another named probe.
  // The name is kept now: by the time a removal is heard, the other probe's
  // own part is already destroyed.
  void Expect(TProbe* other) {
    fWatched = other;
    fWatchedName = other->fName;
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (component == fWatched)
      gLog.push_back(fName + std::string(operation == opRemove ? " hears remove of " : " hears insert of ") +
                     fWatchedName);
    TComponent::Notification(component, operation);
  }

 private:
  const char* fName;
  TProbe* fWatched = nullptr;
  const char* fWatchedName = "";
};

// A receiver that forgets to pass the notification on.
class TForgetful : public TComponent {
 protected:
  void Notification(TComponent*, TOperation) override { ++Heard; }

 public:
  int Heard = 0;
};

class VclClasses : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
};

TEST_F(VclClasses, OwnerDestroysOwnedComponentsAndTellsTheOthers) {
  auto* owner = new TProbe("owner");
  auto* a = new TProbe("a", owner);
  auto* b = new TProbe("b", owner);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  // b hears a's removal through the common owner.
  b->Expect(a);
  rtl::FreeObject(a);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy a", "b hears remove of a"}));
  gLog.clear();
  rtl::FreeObject(owner);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy owner", "destroy b"}));
}

TEST_F(VclClasses, FreeNotificationTellsTheWatcherOnceAndUnlinks) {
  auto* watched = new TProbe("watched");
  auto* watcher = new TProbe("watcher");
  watcher->Expect(watched);
  watched->FreeNotification(watcher);
  watched->FreeNotification(watcher);  // asked twice: heard once
  rtl::FreeObject(watched);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy watched", "watcher hears remove of watched"}));
  gLog.clear();
  rtl::FreeObject(watcher);  // nothing left to tell
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy watcher"}));

  // A receiver that does not pass the call on is unlinked all the same.
  auto* forgetful = new TForgetful;
  auto* other = new TProbe("other");
  other->FreeNotification(forgetful);
  rtl::FreeObject(other);
  EXPECT_EQ(forgetful->Heard, 1);
  rtl::FreeObject(forgetful);

  // Removing the link before the destruction silences it.
  auto* quiet = new TProbe("quiet");
  auto* listener = new TProbe("listener");
  listener->Expect(quiet);
  quiet->FreeNotification(listener);
  quiet->RemoveFreeNotification(listener);
  gLog.clear();
  rtl::FreeObject(quiet);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy quiet"}));
  rtl::FreeObject(listener);
}

// A component that joins the owned components of the one being destroyed
// goes with it (the way a watcher can tie its life to what it watches).
class TJoiner : public TComponent {
 public:
  ~TJoiner() override { gLog.push_back("joiner destroyed"); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && !Owner()) component->InsertComponent(this);
  }
};

TEST_F(VclClasses, ReceiverJoiningTheDestroyedComponentIsDestroyedWithIt) {
  auto* watched = new TProbe("watched");
  auto* joiner = new TJoiner;
  watched->FreeNotification(joiner);
  rtl::FreeObject(watched);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy watched", "joiner destroyed"}));
}

TEST_F(VclClasses, InsertComponentMovesOwnershipAndRemoveComponentReleases) {
  TComponent first, second;
  auto* child = new TProbe("child", &first);
  second.InsertComponent(child);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 1);
  EXPECT_EQ(child->Owner(), &second);
  second.RemoveComponent(child);
  EXPECT_EQ(child->Owner(), nullptr);
  EXPECT_EQ(second.ComponentCount(), 0);
  first.RemoveComponent(child);  // not its owner: nothing
  rtl::FreeObject(child);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy child"}));
}

TEST_F(VclClasses, ParentControlDestroysItsChildren) {
  auto* parent = new TWinControl;
  auto* child = new TControl;
  child->SetParent(parent);
  EXPECT_EQ(child->Parent(), parent);
  EXPECT_EQ(parent->ControlCount(), 1);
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

class TItem : public TCollectionItem {
 public:
  TItem(TCollection* c, const char* name) : TCollectionItem(c), fName(name) {}
  ~TItem() override { gLog.push_back(std::string("item ") + fName); }

 private:
  const char* fName;
};

TEST_F(VclClasses, CollectionOwnsItsItems) {
  auto* c = new TCollection;
  TItem* a = c->Add<TItem>("a");
  TItem* b = c->Add<TItem>("b");
  EXPECT_EQ(c->Count(), 2);
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(a->Collection(), c);
  rtl::FreeObject(a);  // leaves the collection
  EXPECT_EQ(c->Count(), 1);
  EXPECT_EQ(b->Index(), 0);
  TItem* taken = c->Add<TItem>("taken");
  taken->SetCollection(nullptr);
  EXPECT_EQ(taken->Index(), -1);
  rtl::FreeObject(c);
  EXPECT_EQ(gLog, (std::vector<std::string>{"item a", "item b"}));
  rtl::FreeObject(taken);
}

}  // namespace
