/*
 * Tests how CZtBOLinkManager finds the link-manager class for an ordered pair of source and target
 * classes and creates it. The configuration lies in the repository under BOLinkManagers and is
 * read into a cache shared by all callers, which stays until FreeCache. The fixture empties that
 * cache around each test and records the host's storage calls, so the tests can count the reads. A
 * test that loads keys must do so before its first lookup, or free the cache afterwards.
 */
#include "base/lib/Core/iBOLinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HostTesting.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;
using zt::host::THostOptions;
using zt::host::THostFixture;
using zt::host::testing::THostFixtureBase;

const TGUID kOrder = TGUID::Parse("{1A2B3C4D-0001-4000-8000-00000000000A}");
const TGUID kInvoice = TGUID::Parse("{1A2B3C4D-0002-4000-8000-00000000000B}");
const TGUID kLinker = TGUID::Parse("{1A2B3C4D-0003-4000-8000-00000000000C}");
const TGUID kNotALinker = TGUID::Parse("{1A2B3C4D-0004-4000-8000-00000000000D}");

class TLinker : public TInterfacedObject, public virtual IZtBOLinkManager {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtBOLinkManager)
};

// Builds repository text for one key, named after the packed manager class and holding the pair as
// two string values. Texts for several managers can simply be joined, since each one ends with a
// line break.
String LinkKey(const TGUID& manager, const TGUID& source, const TGUID& target) {
  return u"[key CLASSES_ROOT \\BOLinkManagers\\" + ZRLGuid::Pack(manager) + u"]\nSourceCLSID=string:" +
         ZRLGuid::Pack(source) + u"\nTargetCLSID=string:" + ZRLGuid::Pack(target) + u"\n";
}

// The host in the top context, with the link-manager classes registered;
// the cache is fresh for every test.
struct TLinksFixture : THostFixtureBase {
  TLinksFixture() : THostFixtureBase(Options(), true) {
    CZtBOLinkManager::FreeCache();
    Host().RegisterClass(kLinker, [] { return IPtr<IInterface>(static_cast<IZtBOLinkManager*>(NewObject<TLinker>())); });
    // A class that can be created but does not offer IZtBOLinkManager, for the case where the
    // configuration names a wrong class.
    Host().RegisterClass(kNotALinker, [] { return IPtr<IInterface>(NewObject<TInterfacedObject>()); });
  }
  // The cache outlives the host, so it is emptied here too; otherwise a later test could find this
  // test's pairs.
  ~TLinksFixture() { CZtBOLinkManager::FreeCache(); }
  static THostOptions Options() {
    THostOptions options;
    // Reads() depends on this, as it counts recorded calls.
    options.Record = true;
    return options;
  }
  // Counts the opening of the list key as well as of the keys below it, so n configured managers
  // cost 1 + n reads.
  Integer Reads() { return Host().CountCalls(u"Storage.OpenKey \\BOLinkManagers"); }
};

// Returns the text of the expected error. If New succeeds, the substitute text makes the caller's
// comparison fail; exceptions of other types pass through to the test.
std::string NotFoundMessage(const TGUID& source, const TGUID& target) {
  try {
    CZtBOLinkManager::New(source, target);
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 19402);
    return rtl::StringToUtf8(e.Message());
  }
  return "(no error)";
}

TEST(BOLinkManagers, WithoutConfigurationEveryPairIsRefusedAndTheRepositoryReadOnce) {
  TLinksFixture f;
  const std::string expected = "Nepodarilo sa nájsť manažéra väzieb pre zdrojové CLSID " +
                               rtl::StringToUtf8(ZRLGuid::Pack(kOrder)) + " a cieľové CLSID " +
                               rtl::StringToUtf8(ZRLGuid::Pack(kInvoice)) + ".";
  EXPECT_EQ(NotFoundMessage(kOrder, kInvoice), expected);
  // The pair is ordered: source first in the text as well.
  const std::string reverse = NotFoundMessage(kInvoice, kOrder);
  EXPECT_LT(reverse.find(rtl::StringToUtf8(ZRLGuid::Pack(kInvoice))),
            reverse.find(rtl::StringToUtf8(ZRLGuid::Pack(kOrder))));
  // Two refused lookups cost one read, so an empty configuration is cached just like a filled one.
  EXPECT_EQ(f.Reads(), 1);
}

TEST(BOLinkManagers, TheConfiguredClassIsMadeForTheOrderedPair) {
  TLinksFixture f;
  THostFixture::LoadText(f.Host(), LinkKey(kLinker, kOrder, kInvoice) + LinkKey(kNotALinker, kInvoice, kOrder));
  // Drops the calls recorded while loading, so that only the reads made by lookups are counted.
  f.Host().ClearCalls();
  IPtr<IZtBOLinkManager> manager = CZtBOLinkManager::New(kOrder, kInvoice);
  ASSERT_TRUE(manager);
  EXPECT_TRUE(dynamic_cast<TLinker*>(manager.get()));
  EXPECT_EQ(CZtBOLinkManager::FindLinkManagerClass(kOrder, kInvoice), kLinker);
  // The reverse pair names a class that is no link manager.
  EXPECT_THROW(CZtBOLinkManager::New(kInvoice, kOrder), EIntfCastError);
  // rfind with start position 0 can match only at the beginning, so this checks the start of the
  // message.
  EXPECT_EQ(NotFoundMessage(kOrder, kOrder).rfind("Nepodarilo sa nájsť", 0), 0u);
  EXPECT_EQ(f.Reads(), 1 + 2);  // the list once, then each of its two keys
}

TEST(BOLinkManagers, ChangesAreSeenAfterFreeCache) {
  TLinksFixture f;
  EXPECT_THROW(CZtBOLinkManager::New(kOrder, kInvoice), ZtError);
  THostFixture::LoadText(f.Host(), LinkKey(kLinker, kOrder, kInvoice));
  // Loading new keys does not refresh the cache: the earlier lookup stored an empty list, and that
  // still answers.
  EXPECT_THROW(CZtBOLinkManager::New(kOrder, kInvoice), ZtError);  // still the old cache
  CZtBOLinkManager::FreeCache();
  EXPECT_TRUE(CZtBOLinkManager::New(kOrder, kInvoice));
}

TEST(BOLinkManagers, ThreadsAskingAtOnceReadTheRepositoryOnce) {
  TLinksFixture f;
  THostFixture::LoadText(f.Host(), LinkKey(kLinker, kOrder, kInvoice));
  f.Host().ClearCalls();
  std::atomic<Integer> found{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      // The threads only raise an atomic counter; the expectations are checked on the main thread
      // after the joins.
      if (CZtBOLinkManager::FindLinkManagerClass(kOrder, kInvoice) == kLinker) ++found;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(found.load(), 4);
  // If each of the four threads filled the cache for itself, there would be 4 * 2 = 8 reads
  // instead of 2.
  EXPECT_EQ(f.Reads(), 1 + 1);  // the list and its one key
}

TEST(BOLinkManagers, AFailedReadLeavesNoCache) {
  // A cache left filled would answer without touching storage, and the expected exception would
  // not come.
  CZtBOLinkManager::FreeCache();
  // No host in the top context: no storage to read.
  EXPECT_THROW(CZtBOLinkManager::FindLinkManagerClass(kOrder, kInvoice), EIntfCastError);
  TLinksFixture f;
  THostFixture::LoadText(f.Host(), LinkKey(kLinker, kOrder, kInvoice));
  EXPECT_EQ(CZtBOLinkManager::FindLinkManagerClass(kOrder, kInvoice), kLinker);
}

}  // namespace
