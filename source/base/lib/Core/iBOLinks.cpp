// Link managers: the configuration cache and the creation through the
// host's object factory.
#include "base/lib/Core/iBOLinks.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/repos/iZtStorage.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr Char kLinkManagersKey[] = u"\\BOLinkManagers";

// The configured link managers, by packed source id followed by packed
// target id, sorted (a pair configured twice keeps both entries; the first
// is found).
using TLinkManagerEntry = std::pair<String, TZtBOLinkManagerRecord>;
std::mutex gLinkManagersLock;
std::unique_ptr<std::vector<TLinkManagerEntry>> gCache;

bool KeyLess(const TLinkManagerEntry& entry, const String& key) { return CompareText(entry.first, key) < 0; }

// A local storage of the host for one reading, as the repository takes it:
// from the local-storage provider, else made by the object factory; opened
// for this machine and user, closed and handed back at the end.
class TLocalStorage {
 public:
  explicit TLocalStorage(IZtApplicationContext* context) {
    ZT_ASSERT(context);
    IPtr<IZtLocalStorageACe> extension = IntfCast<IZtLocalStorageACe>(context);
    fProvider = extension->GetProvider();
    if (fProvider) fStorage = fProvider->GetStorage();
    if (!fStorage) {
      fProvider = nullptr;
      IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(context);
      fStorage = IntfCast<IZtComStorage>(factory->CreateObject(CLSID_ZtLocalStorage));
    }
    fStorage->Open(ZRLSystem::GetMachineName(), ZRLSystem::GetUserName());
  }
  ~TLocalStorage() {
    try {
      fStorage->Close();
    } catch (...) {
    }
    if (fProvider) {
      try {
        fProvider->ReleaseStorage(fStorage.get());
      } catch (...) {
      }
    }
  }
  TLocalStorage(const TLocalStorage&) = delete;
  TLocalStorage& operator=(const TLocalStorage&) = delete;
  IZtComStorage* operator->() const { return fStorage.get(); }

 private:
  IPtr<IZtLocalStorageProvider> fProvider;
  IPtr<IZtComStorage> fStorage;
};

String ReadString(TLocalStorage& storage, const String& name) {
  const Variant value = storage->ReadData(name);
  return VarIsEmpty(value) || VarIsNull(value) ? String() : VarToStr(value);
}

// Reads the configuration into a new list; nothing is kept when it fails.
std::unique_ptr<std::vector<TLinkManagerEntry>> ReadConfiguration() {
  auto entries = std::make_unique<std::vector<TLinkManagerEntry>>();
  TLocalStorage storage(ZtTopContext().get());
  storage->Set_RootKey(CLASSES_ROOT);
  TStringList names;
  if (storage->OpenKey(kLinkManagersKey, false)) {
    storage->GetKeyNames(&names);
    storage->CloseKey();
  }
  for (Integer i = 0; i < names.Count(); ++i) {
    const String name = names.Strings(i);
    if (!storage->OpenKey(String(kLinkManagersKey) + u"\\" + name, false))
      AssertFailed({}, kZtBOLinksSource, kZtBOLinksOpenKeyLine);
    const TGUID clsid = ZRLGuid::Unpack(name);
    const TGUID source = ZRLGuid::Unpack(ReadString(storage, u"SourceCLSID"));
    const TGUID target = ZRLGuid::Unpack(ReadString(storage, u"TargetCLSID"));
    entries->emplace_back(ZRLGuid::Pack(source) + ZRLGuid::Pack(target),
                          TZtBOLinkManagerRecord::Create(clsid, source, target));
    storage->CloseKey();
  }
  std::stable_sort(entries->begin(), entries->end(),
                   [](const TLinkManagerEntry& a, const TLinkManagerEntry& b) { return CompareText(a.first, b.first) < 0; });
  return entries;
}

}  // namespace

TGUID CZtBOLinkManager::FindLinkManagerClass(const TGUID& sourceClsid, const TGUID& targetClsid) {
  const String source = ZRLGuid::Pack(sourceClsid);
  const String target = ZRLGuid::Pack(targetClsid);
  const String key = source + target;
  {
    std::lock_guard<std::mutex> guard(gLinkManagersLock);
    if (!gCache) gCache = ReadConfiguration();
    auto it = std::lower_bound(gCache->begin(), gCache->end(), key, KeyLess);
    if (it != gCache->end() && CompareText(it->first, key) == 0) return it->second.fCLSID;
  }
  throw ZtError::CreateFmt(ZtLinkManagerNotFoundCode, SZtLinkManagerNotFound, esSerious,
                           {source, target});
}

IPtr<IZtBOLinkManager> CZtBOLinkManager::New(const TGUID& sourceClsid, const TGUID& targetClsid) {
  IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(ZtTopContext());
  const TGUID linkManagerClass = FindLinkManagerClass(sourceClsid, targetClsid);
  return IntfCast<IZtBOLinkManager>(factory->CreateObject(linkManagerClass));
}

void CZtBOLinkManager::FreeCache() {
  std::lock_guard<std::mutex> guard(gLinkManagersLock);
  gCache.reset();
}

void FinalizeBOLinks() { CZtBOLinkManager::FreeCache(); }

}  // namespace zt
