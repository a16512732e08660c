// ICU's function tables, and freeing ICU's caches when ICU goes with the
// module.
#include "platform/rtl/RtlIcu.h"

#include <dlfcn.h>
#include <link.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlThreadLocal.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

TLazyLibrary gIcuUcLibrary("libicuuc.so." U_ICU_VERSION_SHORT, "PLAVEX_ICUUC_LIBRARY");
TLazyApi<TIcuUcApi> gIcuUc(gIcuUcLibrary);
TLazyLibrary gIcuI18nLibrary("libicui18n.so." U_ICU_VERSION_SHORT, "PLAVEX_ICUI18N_LIBRARY");
TLazyApi<TIcuI18nApi> gIcuI18n(gIcuI18nLibrary);

// A loaded object: where it lies, its name and what it needs.
struct TLoadedObject {
  std::string Name;     // as the loader knows it ("" for the program)
  std::string SoName;   // its DT_SONAME, or the base name of Name
  std::vector<std::string> Needed;
  std::vector<std::pair<ElfW(Addr), ElfW(Addr)>> Segments;  // loaded ranges
};

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsIcuLibrary(std::string_view soname) { return soname.rfind("libicu", 0) == 0; }

int CollectObject(dl_phdr_info* info, size_t, void* data) {
  auto& objects = *static_cast<std::vector<TLoadedObject>*>(data);
  TLoadedObject object;
  object.Name = info->dlpi_name ? info->dlpi_name : "";
  const ElfW(Dyn)* dynamic = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD)
      object.Segments.emplace_back(info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    if (ph.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr);
  }
  if (dynamic) {
    ElfW(Addr) strtab = 0;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_STRTAB) strtab = d->d_un.d_ptr;
    // The loader relocates the table's address in place; an object it did
    // not relocate (the vDSO) holds the offset.
    if (strtab != 0 && strtab < info->dlpi_addr) strtab += info->dlpi_addr;
    if (strtab != 0) {
      const char* strings = reinterpret_cast<const char*>(strtab);
      for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_NEEDED) object.Needed.emplace_back(strings + d->d_un.d_val);
        if (d->d_tag == DT_SONAME) object.SoName = strings + d->d_un.d_val;
      }
    }
  }
  if (object.SoName.empty()) object.SoName = BaseName(object.Name);
  objects.push_back(std::move(object));
  return 0;
}

bool Contains(const TLoadedObject& object, const void* address) {
  const auto a = reinterpret_cast<ElfW(Addr)>(address);
  for (const auto& [from, to] : object.Segments)
    if (a >= from && a < to) return true;
  return false;
}

}  // namespace

TIcuUcApi::TIcuUcApi(TLazyLibrary& lib) { RTL_ICU_UC_FUNCTIONS(RTL_LIBRARY_RESOLVE) }

TIcuI18nApi::TIcuI18nApi(TLazyLibrary& lib) { RTL_ICU_I18N_FUNCTIONS(RTL_LIBRARY_RESOLVE) }

const TIcuUcApi& IcuUc() { return gIcuUc.Get(); }

const TIcuI18nApi& IcuI18n() { return gIcuI18n.Get(); }

TLazyLibrary& IcuI18nLibrary() { return gIcuI18nLibrary; }

bool IcuBelongsToThisModule() {
  std::vector<TLoadedObject> objects;
  dl_iterate_phdr(CollectObject, &objects);
  const void* self = reinterpret_cast<const void*>(&IcuBelongsToThisModule);
  size_t own = objects.size();
  for (size_t i = 0; i < objects.size() && own == objects.size(); ++i)
    if (Contains(objects[i], self)) own = i;
  if (own == objects.size()) return false;

  // ICU must be loaded, and have come in after this object (the link map is
  // in load order).
  bool loaded = false;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!IsIcuLibrary(objects[i].SoName)) continue;
    if (i < own) return false;
    loaded = true;
  }
  if (!loaded) return false;

  // This object, the libraries it opened itself, and everything they need,
  // transitively, by name.
  std::set<std::string> ours{objects[own].SoName};
  const std::vector<std::string> opened = OpenedLibraryFiles();
  for (const TLoadedObject& o : objects)
    if (std::find(opened.begin(), opened.end(), o.Name) != opened.end()) ours.insert(o.SoName);
  for (bool grew = true; grew;) {
    grew = false;
    for (const TLoadedObject& o : objects) {
      if (!ours.count(o.SoName)) continue;
      for (const std::string& n : o.Needed) grew = ours.insert(n).second || grew;
    }
  }
  // Nobody else needs ICU (ICU's libraries need each other).
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i == own || ours.count(objects[i].SoName) || IsIcuLibrary(objects[i].SoName)) continue;
    for (const std::string& n : objects[i].Needed)
      if (IsIcuLibrary(n)) return false;
  }
  return true;
}

void FinalizeIcu() {
  // Every ICU object goes before ICU's caches: the per-thread collators of
  // the threads still running (the unloading one among them) and the
  // invariant ones. Nothing runs after this unit but the freeing of the
  // per-thread objects, which then finds none.
  FreeAllThreadObjects();
  CloseInvariantCollators();
  if (IcuBelongsToThisModule()) {
    IcuUc().u_cleanup();
  } else if (gIcuI18nLibrary.Loaded()) {
    // The collation library registers its clean-up with the common library,
    // which stays: unloaded now, it would leave that registration pointing
    // nowhere for whoever calls u_cleanup next. It stays in the process.
    const String file = gIcuI18nLibrary.FileName();
    if (void* pin = ::dlopen(StringToUtf8(file).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(pin);
  }
}

}  // namespace rtl
