/*
 * Looks up the bytes of a resource by type and name. Bitmaps come straight from the framework's
 * own table, without the lock; other types come from a process-wide list that registration appends
 * to and unregistration erases from, under one mutex. The returned span points at the registrant's
 * bytes and is read after the lock is released, so a block must outlive its readers too.
 */
#include "platform/winapi/WinResources.h"

#include <mutex>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleImageAssets.h"

namespace winapi {

namespace {

struct TResource {
  String Type;
  String Name;
  std::span<const Byte> Data;
};

std::mutex& ResourceLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TResource>& Registered() {
  static std::vector<TResource> list;
  return list;
}

}  // namespace

std::span<const Byte> FindResource(StringView type, StringView name) {
  if (rtl::SameText(type, RT_BITMAP)) {
    const vcl::TBitmapResource* r = vcl::FindBitmapResource(name);
    return r ? std::span<const Byte>(r->Data, r->Size) : std::span<const Byte>();
  }
  std::lock_guard<std::mutex> guard(ResourceLock());
  const std::vector<TResource>& list = Registered();
  // Searches from the newest entry back, so a later registration hides an earlier one.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (rtl::SameText(it->Type, type) && rtl::SameText(it->Name, name)) return it->Data;
  return {};
}

void RegisterResource(StringView type, StringView name, std::span<const Byte> data) {
  std::lock_guard<std::mutex> guard(ResourceLock());
  Registered().push_back({String(type), String(name), data});
}

void UnregisterResource(StringView type, StringView name) {
  std::lock_guard<std::mutex> guard(ResourceLock());
  std::vector<TResource>& list = Registered();
  // Erases every match, so a hidden earlier registration does not reappear.
  std::erase_if(list, [&](const TResource& r) { return rtl::SameText(r.Type, type) && rtl::SameText(r.Name, name); });
}

}  // namespace winapi
