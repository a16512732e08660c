// The framework's list box: under a custom style its rows are painted in
// the framework's named style colours, the row under the mouse can be
// highlighted (HighLightRow), and the item height is stored only where it
// matters (an owner-drawn list whose height is not 16).
//
// Row colours (`SetItemColors`), the first rule that applies wins:
// - the hover row: "qcl_InactiveSelectedRecordHavingFocusBack" on
//   "qcl_InactiveSelectedRecordHavingFocusFont" (without the style service
//   the highlight colours, under a custom style the style's);
// - without a custom style every other row keeps the platform's colours;
// - under a custom style, with the style service: a selected row of a
//   focused list (or when forced) "qcl_ActiveRecordHavingFocusBack" /
//   "qcl_ActiveRecordHavingFocusFont", of an unfocused list
//   "qcl_ActiveSelectedRecordWithoutFocusBack" /
//   "qcl_InactiveSelectedRecordHavingFocusFont";
// - every other row the style's list colours.
// Named colours are read from the style service at every use.
#pragma once

#include "platform/vcl/VclStdCtrls.h"

namespace zt {

class TZCLCustListBox : public vcl::TListBox {
  VCL_CLASS(TZCLCustListBox, vcl::TListBox)
  explicit TZCLCustListBox(vcl::TComponent* owner = nullptr);

  bool HighLightRow() const { return fHighLightRow; }
  void SetHighLightRow(bool value) { fHighLightRow = value; }
  // The row under the mouse (-1: none).
  Integer HighLightIndex() const { return fHighLightIndex; }
  // The item height is stored for owner-drawn lists whose height is not 16.
  bool IsItemHeightStored() const;

  // Prepares the canvas's brush and font colours for the row (see the
  // top); `force` paints a selected row as focused.
  void SetItemColors(Integer index, vcl::TOwnerDrawState state, bool force);

  void WndProc(vcl::TMessage& message) override;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void DrawItem(Integer index, vcl::TRect rect, vcl::TOwnerDrawState state) override;
  void MouseMove(vcl::TShiftState shift, Integer x, Integer y) override;

 private:
  bool fHighLightRow = false;
  Integer fHighLightIndex = -1;
};

class TZCLListBox : public TZCLCustListBox {
  VCL_CLASS(TZCLListBox, TZCLCustListBox)
  explicit TZCLListBox(vcl::TComponent* owner = nullptr) : TZCLCustListBox(owner) {}
};

// Unit start-up: the platform's list-box style hook for TZCLListBox and the
// item height's storing rule.
void InitializeZCLListBox();
void FinalizeZCLListBox();

}  // namespace zt
