// Code page 895 over the page's table in the code-page tables.
#include "zt/zrl/uEncodingCP895.h"

#include "platform/winapi/WinCodePageTables.h"

namespace zt {

std::unique_ptr<TEncoding> TZtEncodingCP895::Clone() const {
  return std::make_unique<TZtEncodingCP895>();
}

const TZtCustomEncoding::TCharTable& TZtEncodingCP895::GetCharTable() const {
  static const TCharTable table = [] {
    TCharTable t{};
    for (size_t i = 0; i < 128; ++i) t[i] = rtl::codepages::kCodePage895[128 + i];
    return t;
  }();
  return table;
}

}  // namespace zt
