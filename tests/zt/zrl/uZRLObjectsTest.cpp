#include "zt/zrl/uZRLObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <thread>

namespace {

using namespace zt;

std::atomic<int> gZRLObjectsDestroyed{0};

// Takes and drops a reference to itself while it is destroyed, as objects do
// that hand themselves to a notification on the way out.
class TZRLSelfReferencing : public TZRLInterfacedObject {
 public:
  ~TZRLSelfReferencing() override {
    IPtr<IInterface> self(static_cast<IInterface*>(this));
    self.Reset();
    ++gZRLObjectsDestroyed;
  }
};

class TZRLSelfReferencingCOM : public TZRLCOMObject {
 public:
  ~TZRLSelfReferencingCOM() override {
    IPtr<IInterface> self(static_cast<IInterface*>(this));
    self.Reset();
    ++gZRLObjectsDestroyed;
  }
};

// Two threads each hold one of the last two references and drop them at the
// same moment, round after round: exactly one of them destroys the object,
// once (a second destruction is a use after free under the sanitizers and
// a crash without them).
template <class C>
void ReleaseTheLastTwoReferencesTogether(int rounds) {
  gZRLObjectsDestroyed = 0;
  std::array<IPtr<IInterface>, 2> held;
  std::barrier sync(3);
  auto drop = [&](size_t which) {
    for (int r = 0; r < rounds; ++r) {
      sync.arrive_and_wait();  // both references handed out
      held[which].Reset();
      sync.arrive_and_wait();  // both dropped
    }
  };
  std::thread first(drop, 0);
  std::thread second(drop, 1);
  int destroyedInTime = 0;
  for (int r = 0; r < rounds; ++r) {
    IPtr<IInterface> obj(static_cast<IInterface*>(NewObject<C>()));
    held[0] = obj;
    held[1] = std::move(obj);
    sync.arrive_and_wait();
    sync.arrive_and_wait();
    if (gZRLObjectsDestroyed.load() == r + 1) ++destroyedInTime;
  }
  first.join();
  second.join();
  EXPECT_EQ(gZRLObjectsDestroyed.load(), rounds);
  EXPECT_EQ(destroyedInTime, rounds);
}

TEST(ZRLObjects, TheLastTwoReferencesReleasedOnTwoThreadsDestroyOnce) {
  ReleaseTheLastTwoReferencesTogether<TZRLSelfReferencing>(20000);
}

TEST(ZRLObjects, TheLastTwoReferencesOfACOMObjectReleasedOnTwoThreadsDestroyOnce) {
  ReleaseTheLastTwoReferencesTogether<TZRLSelfReferencingCOM>(20000);
}

}  // namespace
