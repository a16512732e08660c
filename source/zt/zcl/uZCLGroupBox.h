// The framework's group box and its style hook.
//
// The hook paints the frame as the style's group-box element (normal or
// disabled), leaving a gap of 5 pixels either side of the caption, which
// sits 10 pixels from the left (from the right for right-to-left controls);
// without a caption the frame starts half a caption height lower. The
// caption is drawn in the named style colours "qcl_StyleFontColor"
// (enabled) and "qcl_GlyphFaceEnabled" (disabled). It paints only under a
// custom style.
//
// The caption follows the designer's rule: an empty caption takes the new
// name, and the caption is stored only when it is the control's own.
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclExtCtrls.h"

namespace zt {

class TZCLCustGroupBox : public vcl::TCustomGroupBox {
  VCL_CLASS(TZCLCustGroupBox, vcl::TCustomGroupBox)
  explicit TZCLCustGroupBox(vcl::TComponent* owner = nullptr) : vcl::TCustomGroupBox(owner) {}
  bool IsCaptionStored();

 protected:
  void ChangeName(StringView newName) override;
};

class TZCLGroupBox : public TZCLCustGroupBox {
  VCL_CLASS(TZCLGroupBox, TZCLCustGroupBox)
  explicit TZCLGroupBox(vcl::TComponent* owner = nullptr) : TZCLCustGroupBox(owner) {}
};

class TZCLGroupBoxStyleHook : public vcl::TGroupBoxStyleHook {
 public:
  explicit TZCLGroupBoxStyleHook(vcl::TWinControl* control) : vcl::TGroupBoxStyleHook(control) {}
  // The caption's rectangle and the frame's (public for tests).
  TRect CaptionRect(vcl::TCanvas* canvas) { return GetCaptionRect(canvas); }
  TRect BoxRect(vcl::TCanvas* canvas);

 protected:
  void Paint(vcl::TCanvas* canvas) override;
  void PaintBackground(vcl::TCanvas* canvas) override;
  TRect GetCaptionRect(vcl::TCanvas* canvas) override;
};

void InitializeZCLGroupBox();
void FinalizeZCLGroupBox();

}  // namespace zt
