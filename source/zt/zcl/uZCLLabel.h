// The framework's label: the platform's label with an optional field data
// link (it then shows the display text of a data-set field, or "*****"
// when the data set protects the field), a link look (underlined, hand
// cursor, the style's link colour), vertical text, the font colour of the
// panel it sits on, and the framework's caption-storing rules.
//
// `TZCLCustLabel` holds the behaviour, `TZCLLabel` publishes it.
// Descendants may replace the data link (`AssignDataLink`) and re-evaluate
// their content in `DoRefresh`.
#pragma once

#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uZtDataLinks.h"

namespace zt {

inline constexpr char16_t SZCLProtectedFieldText[] = u"*****";
inline constexpr char16_t SZCLLabelLinkColor[] = u"qcl_LabelLink";
inline constexpr char16_t SZCLNotAllowedInDBCtrlGrid[] = u"Operation not allowed in a DBCtrlGrid";

class TZCLCustLabel : public vcl::TCustomLabel, public virtual IZtDataLinkControl {
  VCL_CLASS(TZCLCustLabel, vcl::TCustomLabel)
  enum TZCLCustLabelStyle : Byte { lsDefault, lsLink };

  explicit TZCLCustLabel(vcl::TComponent* owner = nullptr);
  ~TZCLCustLabel() override;
  ZT_INTERFACE_TABLE(vcl::TCustomLabel, IZtDataLinkControl)

  // The link's data source (nil without a link). Setting it makes the
  // link; a data source set turns ShowAccelChar off.
  vcl::TDataSource* DataSource() const;
  void SetDataSource(vcl::TDataSource* value);
  // The field name of a field link (empty otherwise).
  String DataField() const;
  // Makes the link; a field name set turns ShowAccelChar off. The link
  // must be a field link (else EInvalidCast).
  virtual void SetDataField(StringView value);
  // The bound field of a usable field link, else nil.
  vcl::TField* Field() const;
  vcl::TDataLink* DataLink() const { return fDataLink; }

  // Replaces the link without freeing the one before (the caller decides).
  void AssignDataLink(vcl::TDataLink* link) { fDataLink = link; }
  void FreeDataLink();
  bool IsFieldLink() const;
  // The text the label shows for its field (see the algorithms above).
  String GetFieldDisplayText();

  TZCLCustLabelStyle Style() const { return fStyle; }
  // lsLink outside design: the link look. Back to lsDefault keeps it.
  void SetStyle(TZCLCustLabelStyle value);
  bool VerticalUp() const { return fVerticalUp; }
  void SetVerticalUp(bool value);
  bool VerticalDown() const { return fVerticalDown; }
  void SetVerticalDown(bool value);

  // Auto-sized vertical labels are as wide as the caption is high and as
  // high as it is wide.
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  // Turning it on in a replicating data grid: EDatabaseError.
  void SetAutoSize(bool value) override;
  void SetParent(vcl::TWinControl* parent) override;
  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

  // The label's own answer, and while its link is usable the link's (the
  // standard data-set actions act on the bound data source): either one
  // handling the action is enough.
  bool ExecuteAction(vcl::TBasicAction* action) override;
  bool UpdateAction(vcl::TBasicAction* action) override;

  // IZtDataLinkControl
  bool IsDataLinkUsable() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool value) override;

  // Whether Caption goes to form files.
  bool IsCaptionStored();

 protected:
  // Creates a field link bound to the label when there is none.
  virtual void CreateDataLink();
  // Reloads the caption from the field.
  virtual void DataChange(rtl::TObject* sender);
  virtual void DoRefresh() {}

  String GetLabelText() override;
  void Paint() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void ChangeName(StringView newName) override;
  void ChangeScale(Integer m, Integer d, bool isDpiChange) override;

 private:
  void ApplyLinkLook();
  void ApplyPanelColor();
  bool UsableFieldLink() const;
  vcl::TSize CaptionExtent();

  vcl::TDataLink* fDataLink = nullptr;
  TZCLCustLabelStyle fStyle = lsDefault;
  bool fVerticalDown = false;
  bool fVerticalUp = false;
};

class TZCLLabel : public TZCLCustLabel {
  VCL_CLASS(TZCLLabel, TZCLCustLabel)
  explicit TZCLLabel(vcl::TComponent* owner = nullptr) : TZCLCustLabel(owner) {}
};

RTL_ENUM_TYPEINFO(TZCLCustLabel::TZCLCustLabelStyle, u"lsDefault", u"lsLink")

// Unit start-up: the published properties of TZCLLabel.
void InitializeZCLLabel();
void FinalizeZCLLabel();

}  // namespace zt
