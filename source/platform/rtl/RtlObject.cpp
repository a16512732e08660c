// TObject and class-name extraction from C++ type information.
#include "platform/rtl/RtlObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/rtl/RtlUnicode.h"

namespace rtl {

String ClassNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string_view name = (status == 0 && demangled) ? demangled.get() : type.name();
  // Cut template arguments, then the namespace or enclosing class prefix.
  if (auto lt = name.find('<'); lt != std::string_view::npos) name = name.substr(0, lt);
  if (auto colon = name.rfind("::"); colon != std::string_view::npos) name = name.substr(colon + 2);
  return Utf8ToString(name);
}

TObject::~TObject() = default;

String TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

}  // namespace rtl
