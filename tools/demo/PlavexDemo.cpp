// A small demonstration of the framework as it stands: a list created through
// its factory, sorted and searched, and a framework error wrapping a platform
// exception. It exists until the driver's host tool can run the main job.
#include <cstdio>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uUnitList.h"

int main() {
  using namespace zt;
  ZtInitializeUnits();
  auto list = CFxCollectionsFactory<String>::NewList();
  for (const char16_t* s : {u"Žilina", u"Bratislava", u"Košice", u"Nitra"}) list->Add(s);
  list->Sort();
  std::printf("sorted (ordinal):");
  for (const auto& s : list->ToArray()) std::printf(" %s", StringToUtf8(s).c_str());
  Integer index = -1;
  const bool found = list->BinarySearch(u"Košice", index);
  std::printf("\nbinary search for Košice: %s at %d\n", found ? "found" : "not found", index);
  try {
    list->GetItem(10);
  } catch (const Exception& e) {
    const ZtError wrapped = ZtError::Convert(e);
    std::printf("wrapped error %d: %s\n", wrapped.ErrorCode(), StringToUtf8(wrapped.Message()).c_str());
  }
  ZtFinalizeUnits();
  return 0;
}
