// Message dispatch by class tables.
#include "platform/classes/ClassesMessages.h"

#include <cxxabi.h>

#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlException.h"

namespace vcl {

namespace detail {

struct TMessageTable {
  const std::type_info* Type = nullptr;
  // The table of the nearest registered C++ ancestor (kept up to date on
  // every registration change).
  const TMessageTable* Parent = nullptr;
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

// Bounds the walks up the class hierarchy.
constexpr int kMaxDepth = 1000;

// The direct C++ bases of `cls`, as the compiler's type information
// records them (none for a class without bases).
void AddDirectBases(const std::type_info& cls, std::vector<const std::type_info*>& out) {
  if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&cls)) {
    out.push_back(single->__base_type);
  } else if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&cls)) {
    for (unsigned i = 0; i < multiple->__base_count; ++i) out.push_back(multiple->__base_info[i].__base_type);
  }
}

// Callers hold the lock: the table of the nearest registered class above
// `cls` in C++ (its direct bases first, then theirs); nil when none.
const TMessageTable* NearestBaseTable(TRegistry& r, const std::type_info& cls) {
  std::vector<const std::type_info*> level{&cls}, next;
  for (int depth = 0; !level.empty() && depth < kMaxDepth; ++depth) {
    next.clear();
    for (const std::type_info* t : level) AddDirectBases(*t, next);
    for (const std::type_info* t : next)
      if (const TMessageTable* table = FindTable(r, *t)) return table;
    level.swap(next);
  }
  return nullptr;
}

// Under the exclusive lock, after any registration change.
void RelinkParents(TRegistry& r) {
  for (auto& [type, table] : r.Tables) table->Parent = NearestBaseTable(r, *table->Type);
  r.Resolved.clear();
}

// Under the exclusive lock: the merged handlers of an object's class.
std::shared_ptr<const THandlerMap> Resolve(TRegistry& r, const rtl::TObject* object) {
  const TMessageTable* best = FindTable(r, typeid(*object));
  if (!best) best = NearestBaseTable(r, typeid(*object));
  if (!best) return nullptr;
  auto merged = std::make_shared<THandlerMap>();
  int guard = 0;
  for (const TMessageTable* t = best; t && guard < kMaxDepth; t = t->Parent, ++guard)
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

TMessageTable* RegisterMessageTable(const std::type_info& cls) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  auto& slot = r.Tables[std::type_index(cls)];
  slot = std::make_unique<TMessageTable>();
  slot->Type = &cls;
  TMessageTable* table = slot.get();
  RelinkParents(r);
  return table;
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
  for (const TMessageTable* t = table->Parent; t && guard < kMaxDepth; t = t->Parent, ++guard) {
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
  RelinkParents(r);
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
