// The host's dialog of a roll combo edit's display settings: the class
// factory of the top application context makes it under
// CLSID_ZtComboDisplaySettings, and `ZtShowComboDisplaySettings` shows it
// for one edit. The dialog itself belongs to the host; it gives the edit
// what the person chose (`SetExtraProperties`).
//
// The interface has an identifier of our own, {77F9B4AC-E9A1-4977-8653-
// 41AD8A48F5C4}: the identifier the framework once gave it is the one of
// the grids' find dialog (IZtGridFindDialog), and a host object serving
// both would then answer one query with either table. A host makes the
// display-settings object answer this identifier, and the find dialog its
// own. A host built before, whose display-settings object answers only
// the old identifier, is still served: the object the factory made under
// CLSID_ZtComboDisplaySettings is asked for the new identifier first and
// then for the old one (IZtComboDisplaySettingsOld), which under that class
// ID can only mean the display-settings dialog.
#pragma once

#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

class TZtCustRollComboEdit;

inline constexpr TGUID CLSID_ZtComboDisplaySettings = TGUID::Parse("{AD9E9D2C-95BB-44B7-A272-FB1529A6EB20}");

struct IZtComboDisplaySettings : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{77F9B4AC-E9A1-4977-8653-41AD8A48F5C4}");
  virtual void Show(IZtContext* context, TZtCustRollComboEdit* edit) = 0;
};

// The display-settings dialog as hosts built to the old identifier serve
// it: the same method in the same place.
struct IZtComboDisplaySettingsOld : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E574ED1F-A4A4-41B8-808A-EFC8D70B8997}");
  virtual void Show(IZtContext* context, TZtCustRollComboEdit* edit) = 0;
};

// Has the top context's class factory make the dialog and shows it for
// `edit`. Nothing without a class factory; an object that answers neither
// identifier raises the interface-cast error, and the
// dialog's own errors pass on.
void ZtShowComboDisplaySettings(IZtContext* context, TZtCustRollComboEdit* edit);

}  // namespace zt
