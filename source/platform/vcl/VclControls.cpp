// The platform's controls: parents and child controls.
#include "platform/vcl/VclControls.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"

namespace vcl {

namespace {
constexpr char16_t SControlParentSetToSelf[] = u"Control cannot be a parent of itself";
}  // namespace

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == fParent) return;
  for (TControl* p = parent; p; p = p->fParent)
    if (p == this) throw rtl::EInvalidOperation(String(SControlParentSetToSelf));
  if (fParent) {
    auto& list = fParent->fControls;
    const auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend()) list.erase(std::next(it).base());
  }
  fParent = parent;
  if (fParent) fParent->fControls.push_back(this);
}

TWinControl::~TWinControl() {
  while (!fControls.empty()) {
    TControl* instance = fControls.back();
    instance->SetParent(nullptr);
    rtl::FreeObject(instance);
  }
}

TControl* TWinControl::Controls(Integer index) const {
  if (index < 0 || index >= ControlCount())
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, {index}));
  return fControls[size_t(index)];
}

}  // namespace vcl
