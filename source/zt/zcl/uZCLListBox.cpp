/*
 * Picks the brush and font colours of a list row just before it is painted, and tracks the row
 * under the mouse so that it can be highlighted. Under a custom style CreateParams makes a
 * standard list owner-drawn, so that its rows reach DrawItem, which calls SetItemColors ahead of
 * the inherited painting. MouseMove and WndProc maintain fHighLightIndex, which SetItemColors
 * reads, and repaint the list when it changes.
 */
#include "zt/zcl/uZCLListBox.h"

#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

using namespace vcl;

namespace {

// A height equal to this is not stored, so a loaded list relies on starting out with it.
constexpr Integer kListBoxDefaultItemHeight = 16;

// The style service's named colour; false when the service cannot be
// reached or does not know the name.
bool ListBoxNamedColor(const char16_t* name, TColor& color) {
  auto styles = ContextQuery<IZtVeltoStyleManagerACe>(ZtTopContext().get());
  if (!styles) return false;
  try {
    color = styles->GetVELTOColor(name);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

bool ListBoxStyleServiceReachable() { return bool(ContextQuery<IZtVeltoStyleManagerACe>(ZtTopContext().get())); }

}  // namespace

TZCLCustListBox::TZCLCustListBox(TComponent* owner) : TListBox(owner) {}

bool TZCLCustListBox::IsItemHeightStored() const {
  return Style() != lbStandard && ItemHeight() != kListBoxDefaultItemHeight;
}

void TZCLCustListBox::CreateParams(TCreateParams& params) {
  TListBox::CreateParams(params);
  // Only the window gets the owner-draw bit; Style() still answers lbStandard, so
  // IsItemHeightStored goes on treating the list as a standard one.
  if (TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive() && Style() == lbStandard)
    params.Style |= LBS_OWNERDRAWFIXED;
}

void TZCLCustListBox::SetItemColors(Integer index, TOwnerDrawState state, bool force) {
  TCanvas* c = Canvas();
  const bool styled = TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive();
  TColor color;
  // The index is -1 while no row is hovered; the first test keeps a call with index -1 from
  // matching that.
  if (fHighLightIndex >= 0 && fHighLightIndex == index) {
    c->Brush()->SetColor(ListBoxNamedColor(u"qcl_InactiveSelectedRecordHavingFocusBack", color) ? color
                         : styled ? StyleServices()->GetSystemColor(clHighlight)
                                  : clHighlight);
    c->Font()->SetColor(ListBoxNamedColor(u"qcl_InactiveSelectedRecordHavingFocusFont", color) ? color
                        : styled ? StyleServices()->GetStyleFontColor(sfListItemTextHot)
                                 : clHighlightText);
    return;
  }
  if (!styled) return;
  // Without the style service a selected row falls through to the plain list colours at the end.
  if (index >= 0 && state.Contains(odSelected) && ListBoxStyleServiceReachable()) {
    const bool focused = Focused() || force;
    // The list colours go in first and each lookup replaces its own colour only if the name is
    // known.
    TColor back = StyleServices()->GetStyleColor(scListBox);
    TColor font = StyleServices()->GetStyleFontColor(sfListItemTextNormal);
    ListBoxNamedColor(focused ? u"qcl_ActiveRecordHavingFocusBack" : u"qcl_ActiveSelectedRecordWithoutFocusBack", back);
    ListBoxNamedColor(focused ? u"qcl_ActiveRecordHavingFocusFont" : u"qcl_InactiveSelectedRecordHavingFocusFont", font);
    c->Brush()->SetColor(back);
    c->Font()->SetColor(font);
    return;
  }
  c->Brush()->SetColor(StyleServices()->GetStyleColor(scListBox));
  c->Font()->SetColor(StyleServices()->GetStyleFontColor(sfListItemTextNormal));
}

void TZCLCustListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  SetItemColors(index, state, false);
  TListBox::DrawItem(index, rect, state);
}

void TZCLCustListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TListBox::MouseMove(shift, x, y);
  if (!fHighLightRow) return;
  // With `true`, a point below the last item gives -1, so moving into the empty area ends the
  // highlight.
  const Integer row = ItemAtPos(TPoint(x, y), true);
  // Movement within one row must not repaint the whole list each time.
  if (row == fHighLightIndex) return;
  fHighLightIndex = row;
  Invalidate();
}

void TZCLCustListBox::WndProc(TMessage& message) {
  TListBox::WndProc(message);
  // Once the mouse has left, no MouseMove arrives to clear the index, so the last row would stay
  // highlighted.
  if (message.Msg == CM_MOUSELEAVE && fHighLightRow && fHighLightIndex >= 0) {
    fHighLightIndex = -1;
    Invalidate();
  }
}

void InitializeZCLListBox() {
  TStyleManager::RegisterStyleHook(TZCLListBox::StaticClass(),
                                   StyleHookClass<TListBoxStyleHook>(u"TListBoxStyleHook"));
  rtl::RegisterPublishedClass<TZCLCustListBox, TCustomListBox>()
      .Property(u"ItemHeight", &TZCLCustListBox::ItemHeight, &TZCLCustListBox::SetItemHeight)
      .Stored(&TZCLCustListBox::IsItemHeightStored);
  RegisterClass(TZCLListBox::StaticClass());
}

void FinalizeZCLListBox() {
  UnRegisterClass(TZCLListBox::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLCustListBox));
  // The count is checked first, so finalizing without a registered hook skips the call.
  if (TStyleManager::StyleHookRegistrations(TZCLListBox::StaticClass(),
                                            StyleHookClass<TListBoxStyleHook>(u"TListBoxStyleHook")) > 0)
    TStyleManager::UnRegisterStyleHook(TZCLListBox::StaticClass(),
                                       StyleHookClass<TListBoxStyleHook>(u"TListBoxStyleHook"));
}

}  // namespace zt
