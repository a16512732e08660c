// Descriptor iterators: the one-entry cache, uncached lookups, making and
// deleting descriptor keys, and iterators without a descriptor class.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/uDescriptorIterators.h"
#include "base/lib/Core/uDescriptors.h"

namespace zt {
namespace {

// Living TCountedDescriptor objects: the constructor adds one and the destructor takes one away,
// so the tests can see when the iterator frees a descriptor. SetUp puts it back to 0 for each
// test.
Integer gAlive = 0;

// Counts its living objects.
class TCountedDescriptor : public TZtCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TCountedDescriptor, TZtCustomDescriptor)

  explicit TCountedDescriptor(IZtApplicationContext* c) : TZtCustomDescriptor(c) { ++gAlive; }
  ~TCountedDescriptor() override { --gAlive; }
};

// Lists the sub-keys of its key.
class TListingIterator : public TZtCustomDescriptorIterator {
 public:
  TListingIterator(IZtApplicationContext* c, TZtDescriptorClass classOf) {
    CreateFrom(c, classOf, nullptr, u"\\DEFS");
  }
  // Supplies the names that the iterator counts and indexes. OpenKey with false does not create
  // the key, so when it is missing no names are added.
  void LoadNames() override {
    TZtRepository* r = Repository();
    if (r->OpenKey(u"\\DEFS", false)) r->GetKeyNames(fNames.get());
  }
};

class Iterators : public ::testing::Test {
 protected:
  void SetUp() override {
    gAlive = 0;
    IPtr<IZtComStorage> s = f.Host().NewStorage(false);
    s->Open(u"m", u"u");
    for (const char16_t* k : {u"\\DEFS\\One", u"\\DEFS\\Two"}) ASSERT_TRUE(s->CreateKey(k));
  }
  host::testing::THostFixtureBase f;
};

TEST_F(Iterators, TheCacheHoldsOneDescriptor) {
  {
    TListingIterator it(f.Context().get(), TCountedDescriptor::DescriptorClass());
    ASSERT_EQ(it.Count(), 2);
    TZtCustomDescriptor* one = it.ItemByName(u"One");
    ASSERT_TRUE(one);
    // The same address, by name or by index, means that the cached object was given back and no
    // second one was made.
    EXPECT_EQ(it.ItemByName(u"One"), one);
    EXPECT_EQ(it.GetItems(0), one);
    EXPECT_EQ(gAlive, 1);
    // Asking for another name frees the cached descriptor, so `one` must not be used from here on.
    TZtCustomDescriptor* two = it.GetItems(1);
    ASSERT_TRUE(two);
    EXPECT_EQ(gAlive, 1) << "the first one was freed";
    // The cache compares exactly; the repository does not.
    TZtCustomDescriptor* upper = it.ItemByName(u"TWO");
    ASSERT_TRUE(upper);
    EXPECT_EQ(gAlive, 1);
    EXPECT_FALSE(it.ItemByName(u"Three"));
    // An uncached descriptor belongs to the caller and leaves the cache alone: one cached and one
    // owned make 2, and Refresh drops only the first.
    std::unique_ptr<TZtCustomDescriptor> own(it.GetUncachedItem(u"One"));
    ASSERT_TRUE(own);
    EXPECT_EQ(gAlive, 2);
    EXPECT_FALSE(it.GetUncachedItem(u"Three"));
    it.Refresh();
    EXPECT_EQ(gAlive, 1) << "refresh drops the cache";
    EXPECT_EQ(it.Count(), 2);
  }
  EXPECT_EQ(gAlive, 0);
}

TEST_F(Iterators, MakingAndDeletingKeys) {
  TListingIterator it(f.Context().get(), TCountedDescriptor::DescriptorClass());
  EXPECT_TRUE(it.NewItem(u"Three"));
  EXPECT_EQ(it.Count(), 3);
  EXPECT_TRUE(it.NewItem(u"Three")) << "an existing key: the descriptor again";
  EXPECT_EQ(it.Count(), 3) << "not added twice";
  EXPECT_FALSE(it.DeleteItem(u"Four"));
  EXPECT_TRUE(it.DeleteItem(u"three")) << "names are found ignoring case";
  EXPECT_EQ(it.Count(), 2);
  EXPECT_FALSE(it.Repository()->KeyExists(u"Three"));
  EXPECT_TRUE(it.DeleteAllKey());
  EXPECT_EQ(it.Count(), 0);
  // A fresh storage shows that the keys are gone from the host and not only from the iterator's
  // list.
  IPtr<IZtComStorage> s = f.Host().NewStorage(false);
  EXPECT_FALSE(s->KeyExists(u"\\DEFS\\One"));
}

TEST_F(Iterators, WithoutADescriptorClassLookupsGiveNil) {
  TListingIterator it(f.Context().get(), nullptr);
  EXPECT_FALSE(it.ItemByName(u"One"));
  EXPECT_FALSE(it.GetUncachedItem(u"One"));
  EXPECT_EQ(gAlive, 0);
}

TEST_F(Iterators, ASecondRepositoryIsRefused) {
  TListingIterator it(f.Context().get(), nullptr);
  // The iterator got its repository when it was constructed, so it refuses this one.
  std::unique_ptr<TZtRepository> held = std::make_unique<TZtRepository>(f.Context().get(), true);
  EXPECT_THROW(it.CreateRepository(held), ERepositoryAlreadyAssigned);
}

}  // namespace
}  // namespace zt
