// System events offered to the service script, and the script handles.
#include "base/lib/Core/iSystemEventScript.h"

#include <mutex>
#include <random>
#include <unordered_map>

#include "base/lib/Core/iScriptEngine.h"
#include "base/lib/Core/uParams.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZtObjects.h"

namespace zt {

namespace {

// The handle table: handle -> object with its registration count, and the
// reverse. Handles count up from a random start, so a number says nothing
// about where an object lives.
struct THandleTable {
  // Guards `Next` and both maps, which must change together: each entry in one has its counterpart
  // in the other.
  std::mutex Lock;
  // 0 means that no start has been drawn yet.
  Int64 Next = 0;
  struct TEntry {
    TObject* Object;
    Integer Count;
  };
  std::unordered_map<Int64, TEntry> ByHandle;
  std::unordered_map<TObject*, Int64> ByObject;
};

THandleTable& Handles() {
  static THandleTable table;
  return table;
}

}  // namespace

Int64 ZtObjectToScriptInt(TObject* object) {
  if (!object) return 0;
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.Lock);
  if (auto it = t.ByObject.find(object); it != t.ByObject.end()) {
    // An object registered twice keeps one handle with Count 2, so it takes two releases to forget
    // it.
    ++t.ByHandle[it->second].Count;
    return it->second;
  }
  // The masked draw has 30 bits, so the start lies between 1 and just under 2^42: a draw of 5
  // gives 20481. The added 1 keeps 0 free for nil, and Int64 leaves ample room to count up.
  if (t.Next == 0) t.Next = Int64(std::random_device{}() & 0x3FFFFFFF) * 4096 + 1;
  const Int64 handle = t.Next++;
  t.ByHandle[handle] = {object, 1};
  t.ByObject[object] = handle;
  return handle;
}

TObject* ZtScriptIntToObject(Int64 handle) {
  if (handle == 0) return nullptr;
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.ByHandle.find(handle);
  // The table holds a plain pointer and does not keep the object alive; that is up to whoever
  // registered it.
  return it == t.ByHandle.end() ? nullptr : it->second.Object;
}

void ZtReleaseScriptInt(Int64 handle) {
  if (handle == 0) return;
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.ByHandle.find(handle);
  if (it == t.ByHandle.end()) return;
  if (--it->second.Count > 0) return;
  // The reverse entry goes first, because its key is read from the entry that the next line
  // destroys.
  t.ByObject.erase(it->second.Object);
  t.ByHandle.erase(it);
}

void ZtCallSystemEventScript(IZtContext* context, StringView hookName, Variant& params) {
  ZT_ASSERT(context);
  if (!CFxScripting::IsEnabled()) return;
  IPtr<IZtCentralCache> central = context->GetCentralCache();
  ZT_ASSERT_MSG(central, u"The context has no central cache");
  IPtr<IZtScriptingEngine> engine = central->GetScriptEngine();
  // Registered until this function exits, also by an exception, so the script can resolve the
  // number while it runs.
  TZtScriptHandle handle(IntfCast<IZtInstance>(context)->GetInstance());
  // The script works on `args`; `params` is assigned only at the end, so an exception before that
  // leaves it unchanged.
  Variant args = CFxVariant::InsertIntoArray(params, Variant(handle.Value()));
  const String scriptId = ZRLGuid::Pack(ZtSystemEventScriptId);
  if (engine && engine->IsAvailableScript(skService, scriptId))
    engine->Run1(skService, scriptId, hookName, args);
  params = CFxVariant::DeleteFirstFromArray(args);
}

}  // namespace zt
