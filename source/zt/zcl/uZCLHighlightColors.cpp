/*
 * Maps each highlight role to a named style colour, looked up through the style manager found in
 * the top application context. Validation is the exception, as it prefers a system colour of the
 * active style.
 */
#include "zt/zcl/uZCLHighlightColors.h"

#include "platform/styles/StyleServices.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

namespace {

// The context is asked on each call rather than once, so a getter follows whichever context is on
// top at that moment.
vcl::TColor HighlightNamedColor(StringView name) {
  return ContextGet<IZtVeltoStyleManagerACe>(ZtTopContext().get())->GetVELTOColor(name);
}

}  // namespace

vcl::TColor CFxHighlightColors::GridDynamicGroupingColor() {
  return HighlightNamedColor(u"qcl_GridDynamicGroupingColor");
}

vcl::TColor CFxHighlightColors::GroupingColor() { return HighlightNamedColor(u"qcl_GridGroupingColor"); }

vcl::TColor CFxHighlightColors::Highlight() {
  return HighlightNamedColor(u"qcl_ActiveEditedComponentBackgroundColor");
}

vcl::TColor CFxHighlightColors::SCMSuppliersColors(rtl::Integer colorType) {
  switch (colorType) {
    case 0: return HighlightNamedColor(u"qcl_SignalColor_Green");
    case 1: return HighlightNamedColor(u"qcl_SignalColor_Yellow");
    case 2: return HighlightNamedColor(u"qcl_SignalColor_Red");
    default: return vcl::TColor(0xFFFFFF);
  }
}

vcl::TColor CFxHighlightColors::Validation() {
  // Both the style manager and the current style have to be enabled; if either is off, the named
  // colour is used.
  if (vcl::TStyleManager::Enabled() && vcl::StyleServices()->Enabled())
    return vcl::StyleServices()->GetSystemColor(vcl::clHighlight);
  return HighlightNamedColor(u"qcl_ActiveRecordHavingFocusBack");
}

}  // namespace zt
