// Components: owners freeing what they own, components freed first leaving
// their owner, free notifications in both directions (also to a receiver
// that frees itself or forgets to pass the call on), names checked and kept
// unique, state, interfaces without counting, and published properties by
// name.
#include "platform/classes/ClassesComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLProperties.h"

namespace classestest {

using namespace vcl;
using rtl::FreeObject;
using rtl::NewObject;

// Global, because most entries are written by objects that no longer exist when the log is
// compared.
std::vector<std::string> gLog;

// Records its destruction and what it hears about other probes. The name
// of a probe is kept by the probes that watch it, because by the time a
// removal is heard the removed probe's own part is gone.
class TProbe : public TComponent {
  VCL_CLASS(TProbe, TComponent)

  explicit TProbe(TComponent* owner = nullptr) : TComponent(owner) {}
  // The label is separate from the component's Name, so probes stay unnamed and the rules for
  // unique names play no part in these tests.
  TProbe(const char* label, TComponent* owner) : TComponent(owner), fLabel(label) {}
  // This body runs before the TComponent destructor, so a probe's "destroy" entry comes ahead of
  // the notifications and the frees of owned components that its destruction sets off.
  ~TProbe() override { gLog.push_back("destroy " + fLabel); }

  // Only selects what gets logged. It asks for no notification: the probe must also be linked by
  // FreeNotification or be the owner to hear anything.
  void Expect(TProbe* other) {
    fWatched.push_back(other);
    fWatchedLabels.push_back(other->fLabel);
  }
  const std::string& Label() const { return fLabel; }

 protected:
  // Compares addresses and never looks into the component, which may be half destroyed by now. The
  // call is passed on last, so the entry is written before the inherited handling runs.
  void Notification(TComponent* component, TOperation operation) override {
    for (size_t i = 0; i < fWatched.size(); ++i)
      if (component == fWatched[i])
        gLog.push_back(fLabel + (operation == opRemove ? " hears remove of " : " hears insert of ") +
                       fWatchedLabels[i]);
    TComponent::Notification(component, operation);
  }

 private:
  std::string fLabel = "probe";
  std::vector<TComponent*> fWatched;
  std::vector<std::string> fWatchedLabels;
};

// Hears notifications without passing them on.
class TForgetful : public TComponent {
 public:
  int Heard = 0;

 protected:
  // The inherited method is left out on purpose of the test: dropping the link must not depend on
  // the receiver's cooperation.
  void Notification(TComponent*, TOperation) override { ++Heard; }
};

// Frees itself when what it watches goes.
class TSelfFreeing : public TComponent {
 public:
  explicit TSelfFreeing(bool passOnFirst) : fPassOnFirst(passOnFirst) {}
  ~TSelfFreeing() override { gLog.push_back("self-freeing destroyed"); }

 protected:
  // The flag is read before the object frees itself, and no member is touched after
  // FreeObject(this). With passOnFirst false the inherited handling is skipped altogether.
  void Notification(TComponent* component, TOperation operation) override {
    if (fPassOnFirst) TComponent::Notification(component, operation);
    if (operation == opRemove) FreeObject(this);
  }

 private:
  bool fPassOnFirst;
};

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  using Log = std::vector<std::string>;
};

// ---------------------------------------------------------------------------
// Ownership

TEST_F(ComponentTest, OwnerFreesWhatItOwnsLastFirstAndSilently) {
  auto* owner = new TProbe("owner", nullptr);
  auto* a = new TProbe("a", owner);
  auto* b = new TProbe("b", owner);
  auto* c = new TProbe("c", b);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(c->Owner(), b);
  EXPECT_EQ(a->ComponentIndex(), 0);
  a->Expect(b);  // owned components hear nothing of each other at the owner's end
  // The owner logs first, then its list a, b goes from the end. Freeing b takes c along before a
  // has its turn, which gives owner, b, c, a.
  FreeObject(owner);
  EXPECT_EQ(gLog, (Log{"destroy owner", "destroy b", "destroy c", "destroy a"}));
}

TEST_F(ComponentTest, ComponentFreedFirstLeavesItsOwnerAndThoseThatAskedHear) {
  auto* owner = new TProbe("owner", nullptr);
  auto* a = new TProbe("a", owner);
  auto* b = new TProbe("b", owner);
  auto* c = new TProbe("c", owner);
  owner->Expect(a);
  b->Expect(a);
  // Only b asks. The owner hears without asking because the component leaves its list, and in the
  // log below b is told before the owner.
  a->FreeNotification(b);
  c->Expect(a);  // did not ask: hears nothing
  FreeObject(a);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), b);
  EXPECT_EQ(owner->Components(1), c);
  EXPECT_EQ(gLog, (Log{"destroy a", "b hears remove of a", "owner hears remove of a"}));
  gLog.clear();
  FreeObject(owner);
  EXPECT_EQ(gLog, (Log{"destroy owner", "destroy c", "destroy b"}));
}

TEST_F(ComponentTest, InsertAndRemoveComponentMoveOwnership) {
  auto* first = new TProbe("first", nullptr);
  auto* second = new TProbe("second", nullptr);
  auto* child = new TProbe("child", first);
  first->Expect(child);
  second->Expect(child);
  // The child is taken from its present owner before it joins the new one, so first hears a
  // removal ahead of second hearing the insertion, and the child never has two owners.
  second->InsertComponent(child);
  EXPECT_EQ(gLog, (Log{"first hears remove of child", "second hears insert of child"}));
  EXPECT_EQ(first->ComponentCount(), 0);
  EXPECT_EQ(child->Owner(), second);
  second->RemoveComponent(child);
  EXPECT_EQ(child->Owner(), nullptr);
  EXPECT_EQ(child->ComponentIndex(), -1);
  first->RemoveComponent(child);  // not its owner: nothing
  gLog.clear();
  FreeObject(second);
  FreeObject(first);
  EXPECT_EQ(gLog, (Log{"destroy second", "destroy first"}));
  // Without an owner, no one else frees the child. It goes after the log was compared, so its own
  // entry does not disturb the check.
  FreeObject(child);
}

TEST_F(ComponentTest, ComponentsIndexIsCheckedAndComponentIndexMoves) {
  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  auto* c = new TComponent(&owner);
  EXPECT_THROW(owner.Components(3), rtl::EListError);
  EXPECT_THROW(owner.Components(-1), rtl::EListError);
  // Traced: a, b, c becomes c, a, b. Moving a to 99 then gives c, b, a, which leaves b at index 1.
  c->SetComponentIndex(0);
  EXPECT_EQ(owner.Components(0), c);
  EXPECT_EQ(owner.Components(1), a);
  a->SetComponentIndex(99);  // clamped to the end
  EXPECT_EQ(owner.Components(2), a);
  EXPECT_EQ(b->ComponentIndex(), 1);
}

// ---------------------------------------------------------------------------
// Free notifications

TEST_F(ComponentTest, FreeNotificationIsHeardOnceEitherWay) {
  auto* watched = new TProbe("watched", nullptr);
  auto* watcher = new TProbe("watcher", nullptr);
  watcher->Expect(watched);
  watched->FreeNotification(watcher);
  watched->FreeNotification(watcher);  // asked twice: heard once
  EXPECT_TRUE(watched->ComponentState().Contains(csFreeNotification));
  FreeObject(watched);
  EXPECT_EQ(gLog, (Log{"destroy watched", "watcher hears remove of watched"}));
  gLog.clear();
  // A link left behind would make this call notify the watched component, which no longer exists.
  FreeObject(watcher);  // the link is gone
  EXPECT_EQ(gLog, (Log{"destroy watcher"}));

  // The link works both ways: the watcher freed first is heard by the other.
  auto* x = new TProbe("x", nullptr);
  auto* y = new TProbe("y", nullptr);
  x->Expect(y);
  // Here y is the one that asked to hear of x, yet y is freed first, and x must hear of it so that
  // it keeps no pointer to y.
  x->FreeNotification(y);
  gLog.clear();
  FreeObject(y);
  EXPECT_EQ(gLog, (Log{"destroy y", "x hears remove of y"}));
  FreeObject(x);

  // Removed before the destruction: silent.
  auto* quiet = new TProbe("quiet", nullptr);
  auto* listener = new TProbe("listener", nullptr);
  listener->Expect(quiet);
  quiet->FreeNotification(listener);
  quiet->RemoveFreeNotification(listener);
  // Clears the log after unlinking, so that whatever follows comes from the destruction alone.
  gLog.clear();
  FreeObject(quiet);
  EXPECT_EQ(gLog, (Log{"destroy quiet"}));
  FreeObject(listener);
}

TEST_F(ComponentTest, SiblingsAreLinkedLikeAnyOthersAndHearOnce) {
  auto* owner = new TComponent;
  auto* a = new TProbe("a", owner);
  auto* b = new TProbe("b", owner);
  b->Expect(a);
  a->FreeNotification(b);
  a->FreeNotification(b);
  FreeObject(a);
  EXPECT_EQ(gLog, (Log{"destroy a", "b hears remove of a"}));
  // The link went with a: the owner frees b alone.
  gLog.clear();
  // The owner is a plain TComponent and logs nothing itself; one entry for b shows that a had
  // already left its list.
  FreeObject(owner);
  EXPECT_EQ(gLog, (Log{"destroy b"}));

  // A sibling that asked hears when the owner frees them all, unless it
  // went first.
  auto* form = new TComponent;
  auto* menu = new TProbe("menu", form);
  auto* button = new TProbe("button", form);
  auto* edit = new TProbe("edit", form);
  edit->Expect(menu);
  menu->FreeNotification(edit);
  button->Expect(edit);
  edit->FreeNotification(button);
  gLog.clear();
  // The list menu, button, edit is freed from the end. Button is still alive when edit goes and
  // hears of it. Edit had asked about menu but is gone before menu's turn, so that request yields
  // no entry.
  FreeObject(form);
  EXPECT_EQ(gLog, (Log{"destroy edit", "button hears remove of edit", "destroy button", "destroy menu"}));
}

TEST_F(ComponentTest, ReceiverThatForgetsToPassOnIsUnlinkedAnyway) {
  auto* forgetful = new TForgetful;
  auto* other = new TProbe("other", nullptr);
  other->FreeNotification(forgetful);
  FreeObject(other);
  EXPECT_EQ(forgetful->Heard, 1);
  // Freeing the receiver after the other component would reach a dead object if the link had
  // survived the forgotten call.
  FreeObject(forgetful);
}

TEST_F(ComponentTest, ReceiverMayFreeItselfFromItsNotification) {
  // Runs the receiver both with the inherited handling done before it frees itself and with that
  // handling skipped; the log must be the same.
  for (bool passOnFirst : {true, false}) {
    SCOPED_TRACE(passOnFirst);
    gLog.clear();
    auto* watched = new TProbe("watched", nullptr);
    auto* keeper = new TProbe("keeper", nullptr);
    auto* selfFreeing = new TSelfFreeing(passOnFirst);
    watched->FreeNotification(keeper);
    // Linked after keeper, yet told first in the log below. The walk over the receivers must
    // therefore survive one of them vanishing during its own notification and still reach keeper.
    watched->FreeNotification(selfFreeing);
    keeper->Expect(watched);
    FreeObject(watched);
    EXPECT_EQ(gLog, (Log{"destroy watched", "self-freeing destroyed", "keeper hears remove of watched"}));
    // The other receiver has freed itself already, so keeper is the last object left to free.
    FreeObject(keeper);
  }
}

TEST_F(ComponentTest, OwnedComponentWithWatchersIsHeardAsItsOwnerGoes) {
  auto* owner = new TProbe("owner", nullptr);
  auto* child = new TProbe("child", owner);
  auto* outsider = new TProbe("outsider", nullptr);
  outsider->Expect(child);
  child->FreeNotification(outsider);
  // The child is freed by its owner and not directly, and a watcher outside that owner must still
  // be told.
  FreeObject(owner);
  EXPECT_EQ(gLog, (Log{"destroy owner", "destroy child", "outsider hears remove of child"}));
  FreeObject(outsider);
}

// A watcher that joins the destroyed component's owned components goes
// with it (how a guard ties its life to what it guards).
class TJoiner : public TComponent {
 public:
  ~TJoiner() override { gLog.push_back("joiner destroyed"); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Inserts itself into the component being destroyed, which works only if receivers are told
    // before the owned components are freed. The Owner() test keeps a joiner that already belongs
    // somewhere from moving.
    if (operation == opRemove && !Owner()) component->InsertComponent(this);
  }
};

TEST_F(ComponentTest, WatcherJoiningTheDestroyedComponentGoesWithIt) {
  auto* watched = new TProbe("watched", nullptr);
  auto* joiner = new TJoiner;
  watched->FreeNotification(joiner);
  // The joiner is not freed by the test: by the end of this call it has become an owned component
  // and gone with the watched one.
  FreeObject(watched);
  EXPECT_EQ(gLog, (Log{"destroy watched", "joiner destroyed"}));
}

TEST_F(ComponentTest, NoLinkWhileEitherIsBeingDestroyed) {
  auto* owner = new TComponent;
  auto* child = new TComponent(owner);
  // Marks the owner and, through it, the child, without freeing either; both still exist for the
  // checks below.
  owner->Destroying();
  EXPECT_TRUE(child->ComponentState().Contains(csDestroying));
  TComponent other;
  // The request is ignored because the child is already marked. The missing flag on the other side
  // shows that no half of a link was made either.
  child->FreeNotification(&other);
  EXPECT_FALSE(other.ComponentState().Contains(csFreeNotification));
  FreeObject(owner);
}

// ---------------------------------------------------------------------------
// Names

TEST_F(ComponentTest, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
  struct Case {
    const char16_t* name;
    bool valid;
  };
  // Valid names consist of letters, digits and underscores without a leading digit, or are empty.
  // The refused ones have a leading digit, a space, a dot and a hyphen.
  const Case cases[] = {
      {u"Button1", true}, {u"_x", true},     {u"Položka", true},  // letters beyond ASCII
      {u"", true},                                                 // no name
      {u"1Button", false}, {u"a b", false}, {u"a.b", false},  {u"ä-", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    TComponent component;
    // Starting from a known name shows that a refused one leaves the old name in place, and that
    // the empty name really clears it.
    component.SetName(u"Before");
    if (c.valid) {
      component.SetName(c.name);
      EXPECT_EQ(component.Name(), c.name);
    } else {
      EXPECT_THROW(component.SetName(c.name), rtl::EComponentError);
      EXPECT_EQ(component.Name(), u"Before");
    }
  }

  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName(u"Edit");
  try {
    // Clashes with "Edit" because names are compared without regard to letter case. The message
    // quotes the name that was asked for, not the one already there.
    b->SetName(u"EDIT");
    FAIL() << "no exception";
  } catch (const rtl::EComponentError& e) {
    EXPECT_EQ(e.Message(), u"A component named EDIT already exists");
  }
  EXPECT_EQ(b->Name(), u"");
  a->SetName(u"EDIT");  // itself in other letter case
  EXPECT_EQ(a->Name(), u"EDIT");
  EXPECT_EQ(owner.FindComponent(u"edit"), a);
  // Component b has no name at this point, yet looking up the empty text must not find it.
  EXPECT_EQ(owner.FindComponent(u""), nullptr);
  b->SetName(u"Edit2");
  b->SetName(u"");  // unnamed components may repeat
  auto* c = new TComponent(&owner);
  EXPECT_EQ(c->Name(), u"");
  EXPECT_EQ(a->GetNamePath(), u"EDIT");
}

TEST_F(ComponentTest, InsertingUnderATakenNameIsRefusedAndNothingMoves) {
  auto* first = new TComponent;
  auto* second = new TComponent;
  auto* here = new TComponent(first);
  here->SetName(u"Grid");
  auto* there = new TComponent(second);
  there->SetName(u"grid");
  // "Grid" and "grid" clash. The check has to come before the component leaves its first owner, or
  // the refusal would leave it with no owner at all.
  EXPECT_THROW(second->InsertComponent(here), rtl::EComponentError);
  EXPECT_EQ(here->Owner(), first);
  EXPECT_EQ(first->ComponentCount(), 1);
  EXPECT_EQ(second->ComponentCount(), 1);
  FreeObject(first);
  FreeObject(second);
}

// The owner's list and its name index follow every insertion, rename,
// move, hand-over and freeing: after each step of a random run they agree
// with a plain list of the same components.
TEST_F(ComponentTest, TheOwnersListAndNameIndexFollowEveryChange) {
  // The fixed seed repeats the same run each time, so a failing step number can be reproduced.
  std::mt19937 random(4);
  // Yields 0 to n - 1. A zero n would divide by zero, which is why an empty model is handled
  // before picking from it.
  auto pick = [&](size_t n) { return size_t(random() % n); };
  TComponent owner, other;
  std::vector<TComponent*> model;
  // Shared by the "C" and "R" names, so a new name never repeats one in use and no step raises a
  // clash.
  int serial = 0;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    // Values 0 and 1 both add, so adding is twice as likely as freeing and the list tends to grow.
    // An empty model leaves adding as the one possible step.
    const size_t what = model.empty() ? 0 : pick(6);
    TComponent* some = model.empty() ? nullptr : model[pick(model.size())];
    if (what <= 1) {
      auto* c = new TComponent(&owner);
      // Three in four get a name; the rest stay unnamed, so the index has to cope with components
      // it cannot look up.
      if (pick(4)) c->SetName(u"C" + rtl::IntToStr(++serial));
      model.push_back(c);
    } else if (what == 2) {
      model.erase(std::find(model.begin(), model.end(), some));
      FreeObject(some);
    } else if (what == 3) {
      // Renamed, sometimes to a name in other letter case or to none.
      const String name = some->Name();
      // About a third of the renames clear the name, a third upper-case the present one and a
      // third take a fresh serial. The name was copied beforehand because SetName replaces it.
      some->SetName(pick(3) == 0 ? String() : pick(2) ? rtl::UpperCase(name) : u"R" + rtl::IntToStr(++serial));
    } else if (what == 4) {
      const size_t to = pick(model.size());
      some->SetComponentIndex(Integer(to));
      // Erase comes before insert, so the target counts positions in the list without the item.
      // Moving a in a, b, c to 2 gives b, c, then b, c, a.
      model.erase(std::find(model.begin(), model.end(), some));
      model.insert(model.begin() + std::ptrdiff_t(to), some);
    } else {
      // Handed over and back: it comes back at the end.
      other.InsertComponent(some);
      // Must hold for unnamed components too, since the empty text finds nothing. It shows that
      // the old owner's index forgot the name on hand-over.
      EXPECT_EQ(owner.FindComponent(some->Name()), nullptr);
      owner.InsertComponent(some);
      model.erase(std::find(model.begin(), model.end(), some));
      model.push_back(some);
    }
    ASSERT_EQ(owner.ComponentCount(), Integer(model.size()));
    // The full comparison walks the whole list, so it runs at every fiftieth step and after every
    // move, where indexes shift most. The count above is checked at each step.
    if (step % 50 != 0 && what != 4) continue;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(owner.Components(Integer(i)), model[i]) << i;
      ASSERT_EQ(model[i]->ComponentIndex(), Integer(i));
      if (!model[i]->Name().empty()) {
        ASSERT_EQ(owner.FindComponent(model[i]->Name()), model[i]);
        ASSERT_EQ(owner.FindComponent(rtl::LowerCase(model[i]->Name())), model[i]);
      }
    }
  }
  EXPECT_EQ(owner.FindComponent(u"NoSuchName"), nullptr);
}

// ---------------------------------------------------------------------------
// State

class TLoadedProbe : public TComponent {
 public:
  bool LoadingSeenInLoaded = false;
  void Loaded() override {
    // Has to be read before the inherited Loaded, which removes csLoading.
    LoadingSeenInLoaded = ComponentState().Contains(csLoading);
    TComponent::Loaded();
  }
};

TEST_F(ComponentTest, StateFollowsLoadingUpdatingDesigning) {
  TLoadedProbe c;
  // Loading sets two flags that end separately: EndReading removes csReading, and Loaded removes
  // csLoading.
  c.BeginLoading();
  EXPECT_EQ(c.ComponentState(), (TComponentState{csLoading, csReading}));
  c.EndReading();
  EXPECT_EQ(c.ComponentState(), TComponentState{csLoading});
  c.Loaded();
  EXPECT_TRUE(c.LoadingSeenInLoaded);
  EXPECT_TRUE(c.ComponentState().Empty());
  c.Updating();
  EXPECT_TRUE(c.ComponentState().Contains(csUpdating));
  c.Updated();
  EXPECT_FALSE(c.ComponentState().Contains(csUpdating));

  TComponent owner;
  auto* child = new TComponent(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  auto* late = new TComponent(&owner);  // joins a designing owner
  EXPECT_TRUE(late->ComponentState().Contains(csDesigning));
  // The second argument keeps the change to the owner itself. The first call, without it, also
  // reached the child, which therefore stays in design state here.
  owner.SetDesigning(false, false);
  EXPECT_FALSE(owner.ComponentState().Contains(csDesigning));
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
}

class TDestroyWatcher : public TComponent {
 public:
  explicit TDestroyWatcher(bool* seen) : fSeen(seen) {}
  // Writes through a pointer to the test's variable, because the watcher itself cannot be asked
  // once it is destroyed.
  ~TDestroyWatcher() override { *fSeen = ComponentState().Contains(csDestroying); }

 private:
  bool* fSeen;
};

TEST_F(ComponentTest, DestroyingIsSetBeforeTheDerivedDestructorsRun) {
  bool seen = false;
  FreeObject(new TDestroyWatcher(&seen));
  EXPECT_TRUE(seen);
  seen = false;
  auto* owner = new TComponent;
  owner->InsertComponent(new TDestroyWatcher(&seen));
  // The watcher is destroyed as an owned component of a plainly deleted owner, and must find its
  // flag set just as with FreeObject.
  delete owner;  // also without FreeObject
  EXPECT_TRUE(seen);
}

// ---------------------------------------------------------------------------
// Interfaces

struct ISizable : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{4C7E0A15-8B33-4E8D-9A0C-6F21D3B7E0A2}");
  virtual Integer Size() = 0;
};

class TSizable : public TComponent, public virtual ISizable {
 public:
  // Adds ISizable to the interfaces the class answers for; a plain TComponent still answers for
  // IInterface but not for this one.
  ZT_INTERFACE_TABLE(TComponent, ISizable)
  Integer Size() override { return 7; }
};

TEST_F(ComponentTest, InterfacesAreAnsweredButNotCounted) {
  auto* c = new TSizable;
  // The result -1 stands for no counting, so a balanced or unbalanced pair of calls has no effect
  // on the lifetime.
  EXPECT_EQ(c->_AddRef(), -1);
  EXPECT_EQ(c->_Release(), -1);
  {
    // Both references end with this block. With a counted object the last one would destroy the
    // component, and the Size call after the block would touch freed memory.
    rtl::IPtr<ISizable> sizable;
    ASSERT_TRUE(rtl::Supports<ISizable>(static_cast<TObject*>(c), sizable));
    EXPECT_EQ(sizable->Size(), 7);
    EXPECT_TRUE(rtl::Supports(static_cast<TObject*>(c), rtl::IInterface::IID));
    rtl::IPtr<rtl::IInterface> extra(sizable.get());
  }  // references dropped: the component lives on
  EXPECT_EQ(c->Size(), 7);
  TComponent plain;
  EXPECT_FALSE(rtl::Supports(static_cast<TObject*>(&plain), ISizable::IID));
  EXPECT_TRUE(rtl::Supports(static_cast<TObject*>(&plain), rtl::IInterface::IID));
  // As references do not keep count, the component needs an explicit free like one without
  // interfaces.
  FreeObject(c);
}

// ---------------------------------------------------------------------------
// Published properties of components

enum TTone : rtl::Byte { toLow, toMid, toHigh };
// The names are listed in the order of the enumerators, so text such as "toHigh" converts to the
// matching value.
RTL_ENUM_TYPEINFO(TTone, u"toLow", u"toMid", u"toHigh")
using TTones = rtl::TSet<TTone>;

class TWidget : public TComponent {
  VCL_CLASS(TWidget, TComponent)
  using TComponent::TComponent;

  String Caption() const { return fCaption; }
  void SetCaption(String v) { fCaption = std::move(v); }
  Integer Width() const { return fWidth; }
  void SetWidth(Integer v) { fWidth = v; }
  double Ratio() const { return fRatio; }
  void SetRatio(double v) { fRatio = v; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool v) { fEnabled = v; }
  TTone Tone() const { return fTone; }
  void SetTone(TTone v) { fTone = v; }
  // The set travels as its bits in an Int64, which alone would look like a number. The type
  // information given at registration makes the property read and write as a set.
  Int64 Tones() const { return Int64(fTones.Bits()); }
  void SetTones(Int64 v) { fTones = TTones::FromBits(rtl::UInt64(v)); }
  TWidget* Buddy() const { return fBuddy; }
  void SetBuddy(TWidget* v) { fBuddy = v; }
  rtl::TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(rtl::TNotifyEvent v) { fOnClick = v; }
  // Not stored when empty or equal to the component's name: with both "Label1" it says false, with
  // caption "Suma" it says true.
  bool CaptionStored() const { return !fCaption.empty() && fCaption != Name(); }

  int Clicks = 0;
  void Clicked(TObject*) { ++Clicks; }

 private:
  String fCaption;
  // This and the other initial values must agree with the defaults given in RegisterWidget (64,
  // true, toMid), or a fresh widget would not count as having default values.
  Integer fWidth = 64;
  double fRatio = 0;
  bool fEnabled = true;
  TTone fTone = toMid;
  TTones fTones;
  TWidget* fBuddy = nullptr;
  rtl::TNotifyEvent fOnClick;
};

// The registration keeps using the information by its address, so it is a static that outlives the
// call.
rtl::PTypeInfo TonesType() {
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TTones", rtl::TypeInfo<TTone>());
  return &info;
}

void RegisterWidget() {
  static const bool done = [] {
    // Stored and Default apply to the property named just before them. Ratio, Tones, Buddy and
    // OnClick get neither. Name and Tag are not listed, as they come from TComponent.
    rtl::RegisterPublishedClass<TWidget, TComponent>()
        .Property(u"Caption", &TWidget::Caption, &TWidget::SetCaption)
        .Stored(&TWidget::CaptionStored)
        .Property(u"Width", &TWidget::Width, &TWidget::SetWidth)
        .Default(64)
        .Property(u"Ratio", &TWidget::Ratio, &TWidget::SetRatio)
        .Property(u"Enabled", &TWidget::Enabled, &TWidget::SetEnabled)
        .Default(true)
        .Property(u"Tone", &TWidget::Tone, &TWidget::SetTone)
        .Default(toMid)
        .Property(u"Tones", &TWidget::Tones, &TWidget::SetTones, TonesType())
        .Property(u"Buddy", &TWidget::Buddy, &TWidget::SetBuddy)
        .Property(u"OnClick", &TWidget::OnClick, &TWidget::SetOnClick);
    return true;
  }();
  (void)done;
}

TEST_F(ComponentTest, EveryKindOfPublishedPropertyRoundTripsByName) {
  RegisterWidget();
  TWidget owner;
  auto* w = new TWidget(&owner);
  auto* other = new TWidget(&owner);
  using rtl::GetPropValue;
  using rtl::SetPropValue;
  using rtl::Variant;

  SetPropValue(w, u"Name", Variant(u"Panel1"));
  EXPECT_EQ(w->Name(), u"Panel1");
  EXPECT_EQ(GetPropValue(w, u"name").AsString(), u"Panel1");
  // Writing by name goes through SetName, so the unique-name check applies here as well, again
  // without regard to letter case.
  EXPECT_THROW(SetPropValue(other, u"Name", Variant(u"PANEL1")), rtl::EComponentError);
  // One shifted by 40 does not fit in 32 bits, so the value would be lost if the tag were cut to
  // an Integer on the way.
  SetPropValue(w, u"Tag", Variant(static_cast<long long>(1) << 40));
  EXPECT_EQ(w->Tag(), NativeInt(1) << 40);
  SetPropValue(w, u"Caption", Variant(u"Účty"));
  EXPECT_EQ(GetPropValue(w, u"Caption").AsString(), u"Účty");
  SetPropValue(w, u"Width", Variant(Integer(120)));
  EXPECT_EQ(GetPropValue(w, u"Width").AsInteger(), 120);
  SetPropValue(w, u"Ratio", Variant(0.25));
  EXPECT_EQ(GetPropValue(w, u"Ratio").AsDouble(), 0.25);
  SetPropValue(w, u"Enabled", Variant(false));
  EXPECT_FALSE(GetPropValue(w, u"Enabled").AsBoolean());
  SetPropValue(w, u"Tone", Variant(u"toHigh"));
  EXPECT_EQ(GetPropValue(w, u"Tone").AsString(), u"toHigh");
  // Brackets are accepted when writing but do not appear when the value is read back.
  SetPropValue(w, u"Tones", Variant(u"[toLow,toHigh]"));
  EXPECT_EQ(GetPropValue(w, u"Tones").AsString(), u"toLow,toHigh");
  rtl::SetObjectProp(w, rtl::GetPropInfo(w, u"Buddy"), other);
  EXPECT_EQ(rtl::GetObjectProp(w, rtl::GetPropInfo(w, u"Buddy")), other);
  // The event belongs to w but its handler is bound to the other widget, so the click below is
  // counted there.
  zt::ZRLProperty::SetMethodProp<void(TObject*)>(w, u"OnClick", rtl::MethodOf<&TWidget::Clicked>(other));
  w->OnClick()(w);
  EXPECT_EQ(other->Clicks, 1);

  // Unknown names and wrong kinds are refused and change nothing.
  try {
    SetPropValue(w, u"Height", Variant(Integer(5)));
    FAIL() << "no exception";
  } catch (const rtl::EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Height does not exist");
  }
  EXPECT_THROW(GetPropValue(w, u"Height"), rtl::EPropertyError);
  EXPECT_THROW(SetPropValue(w, u"Tone", Variant(u"toLoud")), rtl::EPropertyConvertError);
  // Still the value written above: the unknown name was refused before the setter could run.
  EXPECT_EQ(w->Tone(), toHigh);

  // An object property is never written from a number, not even from the
  // address of a fitting object, nor through the ordinal routines.
  const long long address = static_cast<long long>(reinterpret_cast<NativeInt>(w));
  EXPECT_THROW(SetPropValue(w, u"Buddy", Variant(address)), rtl::EPropertyConvertError);
  EXPECT_THROW(rtl::SetOrdProp(w, rtl::GetPropInfo(w, u"Buddy"), address), rtl::EPropertyConvertError);
  EXPECT_THROW(zt::ZRLProperty::SetOrdProp(w, u"Buddy", 5), rtl::EPropertyConvertError);
  // Still the object set through SetObjectProp, after three refused attempts to write a number.
  EXPECT_EQ(w->Buddy(), other);
}

TEST_F(ComponentTest, DefaultsAndStoredPredicates) {
  RegisterWidget();
  TWidget w;
  auto prop = [&](const char16_t* name) { return rtl::GetPropInfo(&w, name); };
  // Name is written by the stream itself; Tag has the default 0.
  EXPECT_FALSE(rtl::IsStoredProp(&w, prop(u"Name")));
  EXPECT_TRUE(rtl::IsDefaultPropValue(&w, prop(u"Tag")));
  w.SetTag(3);
  EXPECT_FALSE(rtl::IsDefaultPropValue(&w, prop(u"Tag")));

  struct Case {
    const char16_t* name;
    bool isDefault;
  };
  // Fresh values: registered defaults hold; without a default an ordinal
  // value is never the default, a float 0, empty text, nil and an empty
  // event are.
  for (const Case& c : {Case{u"Width", true}, Case{u"Enabled", true}, Case{u"Tone", true},
                        Case{u"Tones", false}, Case{u"Ratio", true}, Case{u"Caption", true},
                        Case{u"Buddy", true}, Case{u"OnClick", true}}) {
    SCOPED_TRACE(std::u16string_view(c.name).size());
    EXPECT_EQ(rtl::IsDefaultPropValue(&w, prop(c.name)), c.isDefault);
  }
  // The values differ from what counts as default: 65 against 64, false against true, toLow
  // against toMid, and 1.5 against the 0 that holds for a float without a registered default.
  w.SetWidth(65);
  w.SetEnabled(false);
  w.SetTone(toLow);
  w.SetRatio(1.5);
  for (const char16_t* name : {u"Width", u"Enabled", u"Tone", u"Ratio"})
    EXPECT_FALSE(rtl::IsDefaultPropValue(&w, prop(name)));

  w.SetName(u"Label1");
  // Same text as the name, which makes CaptionStored answer false although the caption is not
  // empty.
  w.SetCaption(u"Label1");
  EXPECT_FALSE(rtl::IsStoredProp(&w, prop(u"Caption")));  // the predicate
  w.SetCaption(u"Suma");
  EXPECT_TRUE(rtl::IsStoredProp(&w, prop(u"Caption")));
  EXPECT_TRUE(rtl::IsStoredProp(&w, prop(u"Width")));  // no predicate
}

}  // namespace classestest
