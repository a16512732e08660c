// Small tables in memory data sets for the memory data-set tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adopted/zal/rx/RxMemDS.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"

namespace memtest {

using rtl::String;
using rtl::Variant;

// An open table SEQ (Integer), NAME (String 20) with one record per name:
// SEQ 1, 2, ... and the name (an empty name is null).
template <class T = zt::TRxMemoryData>
std::unique_ptr<T> MakeMemTable(const std::vector<String>& names) {
  auto ds = std::make_unique<T>();
  ds->FieldDefs()->Add(u"SEQ", vcl::ftInteger);
  ds->FieldDefs()->Add(u"NAME", vcl::ftString, 20);
  ds->Open();
  rtl::Integer seq = 0;
  for (const String& name : names)
    ds->AppendRecord({Variant(++seq), name.empty() ? Variant::Null() : Variant(name)});
  ds->First();
  return ds;
}

// The field's texts of all records in the data set's order, joined by ",".
inline std::string MemNames(vcl::TDataSet& ds, rtl::StringView field = u"NAME") {
  std::string out;
  ds.First();
  while (!ds.Eof()) {
    if (!out.empty()) out += ",";
    out += rtl::StringToUtf8(ds.FieldByName(field)->AsString());
    ds.Next();
  }
  return out;
}

}  // namespace memtest
