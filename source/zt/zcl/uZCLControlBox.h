// The control box: a framework panel that lines its child controls up one
// after the other - top down, left to right, bottom up or right to left -
// `LayoutDistance` apart, and sizes or places each across the line
// (`LayoutType`: at the start, centred, at the far side, or stretched).
// Controls with an Align of their own, or anchored other than left and
// top, are left to the platform alignment, which runs first; a side that
// such controls took gets the distance as well.
//
// With `MoreButtonShow`, controls that do not fit are moved, from the end
// of the line, into a drop-down box: a borderless form holding a second
// control box, opened by a small button placed after the last control
// that stays. Every layout first brings the moved controls back, so they
// leave again only while they still do not fit. The drop-down closes on
// Escape, when it or the application loses activation, and when the action
// of one of its controls runs.
//
// `TopOffset` keeps room free at the top, painted in `TopOffsetColor`
// under a custom style (clWindow otherwise). Main thread only.
#pragma once

#include <vector>

#include "platform/vcl/VclAppEvnts.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"

namespace zt {

class TZCLCustControlBox : public TZCLPanel {
  VCL_CLASS(TZCLCustControlBox, TZCLPanel)
 public:
  enum TLayoutType : Byte { ltFront, ltCenter, ltOpposite, ltAutosize };
  enum TLayoutDirection : Byte { ldVertical, ldHorizontal, ldVerticalBottom, ldHorizontalRight };

  explicit TZCLCustControlBox(vcl::TComponent* owner = nullptr);
  ~TZCLCustControlBox() override;

  TLayoutType LayoutType() const { return fLayoutType; }
  void SetLayoutType(TLayoutType value);
  TLayoutDirection LayoutDirection() const { return fLayoutDirection; }
  void SetLayoutDirection(TLayoutDirection value);
  Integer LayoutDistance() const { return fLayoutDistance; }
  void SetLayoutDistance(Integer value);
  bool MoreButtonShow() const { return fMoreButtonShow; }
  void SetMoreButtonShow(bool value);
  Integer MoreButtonSize() const { return fMoreButtonSize; }
  void SetMoreButtonSize(Integer value);
  Integer MoreButtonOffset() const { return fMoreButtonOffset; }
  void SetMoreButtonOffset(Integer value);
  const String& MoreButtonCaption() const { return fMoreButtonCaption; }
  void SetMoreButtonCaption(StringView value);
  const String& MoreButtonShortCaption() const { return fMoreButtonShortCaption; }
  void SetMoreButtonShortCaption(StringView value);
  Integer TopOffset() const { return fTopOffset; }
  // Takes effect at the next layout.
  void SetTopOffset(Integer value) { fTopOffset = value; }
  vcl::TColor TopOffsetColor() const { return fTopOffsetColor; }
  void SetTopOffsetColor(vcl::TColor value);

  // The drop-down parts (nil until the more button is first needed).
  vcl::TForm* MoreForm() const { return fMoreFrm; }
  TZCLButton* MoreButton() const { return fMoreBtn; }
  TZCLCustControlBox* MoreBox() const { return fMoreCB; }
  // Opens the drop-down next to the more button (nothing when it is empty).
  void ShowMoreForm(rtl::TObject* sender);

  void Loaded() override;
  static void RegisterMessages();

 protected:
  void AlignControls(vcl::TControl* control, TRect& rect) override;
  // Auto size follows the children only across the side the box is not
  // aligned to: an aligned box keeps the extent its alignment gives it
  // (else a box stretching its children to its own width would shrink).
  bool CanAutoSize(Integer& newWidth, Integer& newHeight) override;
  void Paint() override;
  // Orders the controls before the layout: by position along the line,
  // aligned controls last, windowed controls in tab order with the
  // graphic controls that followed them.
  virtual void SortControls(std::vector<vcl::TControl*>& list);

 private:
  void CreateMoreControls();
  bool FitOrMoveToMoreBox(vcl::TControl* control, const TRect& rect);
  void PlaceMoreButton(const std::vector<vcl::TControl*>& list, vcl::TControl* moved, const TRect& movedRect,
                       const TRect& rect, Integer baseLeft, Integer baseTop);
  void BringBackMovedControls();
  bool Vertical() const { return fLayoutDirection == ldVertical || fLayoutDirection == ldVerticalBottom; }
  void Relayout();
  void ZtStyleColorsChanged(vcl::TMessage& m);
  // Drop-down events.
  void MoreFormDeactivate(rtl::TObject* sender);
  void MoreFormKeyDown(rtl::TObject* sender, Word& key, vcl::TShiftState shift);
  void MoreBoxResize(rtl::TObject* sender);
  void AppActionExecute(vcl::TBasicAction* action, bool& handled);
  void AppDeactivate(rtl::TObject* sender);
  void CloseMoreForm();

  TLayoutType fLayoutType = ltAutosize;
  TLayoutDirection fLayoutDirection = ldVertical;
  Integer fLayoutDistance = 8;
  vcl::TForm* fMoreFrm = nullptr;
  TZCLButton* fMoreBtn = nullptr;
  TZCLCustControlBox* fMoreCB = nullptr;
  vcl::TApplicationEvents* fAppEvents = nullptr;
  bool fMoreButtonShow = false;
  Integer fMoreButtonSize = 18;
  Integer fMoreButtonOffset = 5;
  String fMoreButtonCaption = u">";
  String fMoreButtonShortCaption = u">";
  Integer fTopOffset = 0;
  vcl::TColor fTopOffsetColor = vcl::clWindow;
};

class TZCLControlBox : public TZCLCustControlBox {
  VCL_CLASS(TZCLControlBox, TZCLCustControlBox)
 public:
  explicit TZCLControlBox(vcl::TComponent* owner = nullptr) : TZCLCustControlBox(owner) {}
};

RTL_ENUM_TYPEINFO(TZCLCustControlBox::TLayoutType, u"ltFront", u"ltCenter", u"ltOpposite", u"ltAutosize")
RTL_ENUM_TYPEINFO(TZCLCustControlBox::TLayoutDirection, u"ldVertical", u"ldHorizontal", u"ldVerticalBottom",
                  u"ldHorizontalRight")

void InitializeZCLControlBox();
void FinalizeZCLControlBox();

}  // namespace zt
