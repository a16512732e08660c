// Interfaces around the framework's edits: the embedded button of an edit
// and an edit that has one, and the re-application of read-only state after
// a field's data protection changed.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

using rtl::Integer;

struct IZCLEditButton : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{6A32390A-14DA-4997-8AEC-3D328AFB03C7}");
  // 0 while the button is hidden.
  virtual Integer GetWidth() = 0;
};

struct IZCLButtonInCustomEdit : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{767D3FFA-49BB-45D1-8649-800CE0F8A5B5}");
  virtual IZCLEditButton* GetButton() = 0;
};

// Implemented by data-aware controls: ReadOnly is written again with the
// value last asked for, so a changed data protection of the field applies.
struct IZtCorrectDataProtectionAccessible : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{72D66ED3-EFF3-4E83-A8B2-2F203E70AC36}");
  virtual void ReapplyReadOnly() = 0;
};

}  // namespace zt
