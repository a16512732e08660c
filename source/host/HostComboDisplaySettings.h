// The host's dialog of a roll combo edit's display settings, made by the
// host's object factory under the display-settings class ID: a small
// modal window over the edit with the roll field the edit shows, the field
// its connected control shows, the edit's width and the connected
// control's left edge and width (in pixels at 96 pixels per inch, as the
// edit reports them). OK gives the edit the settings (`SetExtraProperties`,
// at the screen's density); Storno, Escape and the close box change
// nothing. The fields offered are the roll's editable fields.
#pragma once

#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/vcl/VclForms.h"

namespace vcl {
class TComboBox;
class TEdit;
}  // namespace vcl

namespace zt::host {

inline constexpr char16_t SHostDisplayCaption[] = u"Nastavenie zobrazenia";
inline constexpr char16_t SHostDisplayTextField[] = u"&Zobrazovaný údaj:";
inline constexpr char16_t SHostDisplayConnectedField[] = u"Údaj &pripojeného prvku:";
inline constexpr char16_t SHostDisplayWidth[] = u"Šírka &poľa:";
inline constexpr char16_t SHostDisplayConnectedLeft[] = u"Pripojený prvok &vľavo:";
inline constexpr char16_t SHostDisplayConnectedWidth[] = u"Pripojený prvok š&írka:";

// The dialog's window, built in code for one edit.
class THostComboDisplayForm : public vcl::TForm {
  VCL_CLASS(THostComboDisplayForm, vcl::TForm)
  explicit THostComboDisplayForm(TZtCustRollComboEdit* edit);
  vcl::TComboBox* TextFieldBox() const { return fTextField; }
  vcl::TComboBox* ConnectedFieldBox() const { return fConnectedField; }
  vcl::TEdit* WidthEdit() const { return fWidth; }
  vcl::TEdit* ConnectedLeftEdit() const { return fConnectedLeft; }
  vcl::TEdit* ConnectedWidthEdit() const { return fConnectedWidth; }
  // Gives the edit what the window shows; a number that does not read, or
  // is not above 0, keeps the edit's own.
  void Apply();

 private:
  vcl::TComboBox* NewFieldBox(StringView name, StringView caption, Integer top, const String& current, bool blank);
  vcl::TEdit* NewNumberEdit(StringView name, StringView caption, Integer top, Integer value);

  TZtCustRollComboEdit* fEdit;
  vcl::TComboBox* fTextField = nullptr;
  vcl::TComboBox* fConnectedField = nullptr;
  vcl::TEdit* fWidth = nullptr;
  vcl::TEdit* fConnectedLeft = nullptr;
  vcl::TEdit* fConnectedWidth = nullptr;
};

class THostComboDisplaySettings : public rtl::TInterfacedObject, public virtual IZtComboDisplaySettings {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtComboDisplaySettings)
  // Shows the window modally under the edit; nothing without an edit.
  void Show(IZtContext* context, TZtCustRollComboEdit* edit) override;
};

}  // namespace zt::host
