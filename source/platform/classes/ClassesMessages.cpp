// Message dispatch by class tables.
#include "platform/classes/ClassesMessages.h"

#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlException.h"

namespace vcl {

namespace detail {

struct TMessageTable {
  const std::type_info* Type = nullptr;
  const std::type_info* Parent = nullptr;
  TIsMessageTarget IsInstance = nullptr;
  std::unordered_map<rtl::Cardinal, TMessageHandler> Handlers;
};

}  // namespace detail

namespace {

using detail::TMessageTable;

// The handlers that answer one dynamic class: its table's and its
// ancestors', the nearest winning.
using THandlerMap = std::unordered_map<rtl::Cardinal, TMessageHandler>;

struct TRegistry {
  std::shared_mutex Lock;
  std::unordered_map<std::type_index, std::unique_ptr<TMessageTable>> Tables;
  // Dynamic class -> its merged handlers (null: no table serves it);
  // emptied on every registration change.
  std::unordered_map<std::type_index, std::shared_ptr<const THandlerMap>> Resolved;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// Callers hold the lock.
const TMessageTable* FindTable(TRegistry& r, const std::type_info& cls) {
  auto it = r.Tables.find(std::type_index(cls));
  return it == r.Tables.end() ? nullptr : it->second.get();
}

const TMessageTable* ParentTable(TRegistry& r, const TMessageTable* table) {
  return table->Parent ? FindTable(r, *table->Parent) : nullptr;
}

// Bounds the walk up a parent chain that a registration error made cyclic.
constexpr int kMaxDepth = 1000;

int Depth(TRegistry& r, const TMessageTable* table) {
  int depth = 0;
  for (auto* p = ParentTable(r, table); p && depth < kMaxDepth; p = ParentTable(r, p)) ++depth;
  return depth;
}

// Under the exclusive lock: the merged handlers of an object's class.
std::shared_ptr<const THandlerMap> Resolve(TRegistry& r, const rtl::TObject* object) {
  const TMessageTable* best = FindTable(r, typeid(*object));
  if (!best) {
    int bestDepth = -1;
    for (auto& [type, table] : r.Tables) {
      if (!table->IsInstance(object)) continue;
      const int depth = Depth(r, table.get());
      if (depth > bestDepth) {
        best = table.get();
        bestDepth = depth;
      }
    }
  }
  if (!best) return nullptr;
  auto merged = std::make_shared<THandlerMap>();
  int guard = 0;
  for (const TMessageTable* t = best; t && guard < kMaxDepth; t = ParentTable(r, t), ++guard)
    for (const auto& [msg, handler] : t->Handlers) merged->emplace(msg, handler);  // nearest kept
  return merged;
}

std::shared_ptr<const THandlerMap> HandlersOf(const rtl::TObject* object) {
  TRegistry& r = Registry();
  const std::type_index type(typeid(*object));
  {
    std::shared_lock lock(r.Lock);
    auto it = r.Resolved.find(type);
    if (it != r.Resolved.end()) return it->second;
  }
  std::unique_lock lock(r.Lock);
  auto it = r.Resolved.find(type);
  if (it != r.Resolved.end()) return it->second;
  auto handlers = Resolve(r, object);
  r.Resolved.emplace(type, handlers);
  return handlers;
}

}  // namespace

namespace detail {

TMessageTable* RegisterMessageTable(const std::type_info& cls, const std::type_info* parent,
                                    TIsMessageTarget isInstance) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  auto& slot = r.Tables[std::type_index(cls)];
  slot = std::make_unique<TMessageTable>();
  slot->Type = &cls;
  slot->Parent = parent;
  slot->IsInstance = isInstance;
  r.Resolved.clear();
  return slot.get();
}

void AddMessageHandler(TMessageTable* table, rtl::Cardinal msg, TMessageHandler handler) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  table->Handlers[msg] = std::move(handler);
  r.Resolved.clear();
}

TMessageHandler FindInheritedHandler(const std::type_info& cls, rtl::Cardinal msg) {
  TRegistry& r = Registry();
  std::shared_lock lock(r.Lock);
  const TMessageTable* table = FindTable(r, cls);
  ZT_ASSERT_MSG(table != nullptr, u"InheritedMessage of a class without a message table");
  int guard = 0;
  for (const TMessageTable* t = ParentTable(r, table); t && guard < kMaxDepth; t = ParentTable(r, t), ++guard) {
    auto it = t->Handlers.find(msg);
    if (it != t->Handlers.end()) return it->second;
  }
  return {};
}

void CallDefaultHandler(rtl::TObject* object, TMessage& message) {
  if (auto* persistent = dynamic_cast<TPersistent*>(object)) persistent->DefaultHandler(message);
}

}  // namespace detail

void UnregisterMessageHandlers(const std::type_info& cls) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  r.Tables.erase(std::type_index(cls));
  r.Resolved.clear();
}

void Dispatch(rtl::TObject* object, TMessage& message) {
  if (!object) return;
  if (auto handlers = HandlersOf(object)) {
    auto it = handlers->find(message.Msg);
    if (it != handlers->end()) {
      it->second(object, message);
      return;
    }
  }
  detail::CallDefaultHandler(object, message);
}

}  // namespace vcl
