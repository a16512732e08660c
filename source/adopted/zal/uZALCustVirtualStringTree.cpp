/*
 * Gives a virtual string tree its look under a custom style and leaves it to the platform tree
 * otherwise. The colours, the button images and VclStyleEnabled share one test,
 * ZALTreeCustomStyle, which is asked afresh on each call, so no stored flag can go stale after a
 * style switch. The two message handlers reset the button images on a style change and force
 * painting after navigation keys; they take effect once RegisterMessages has run.
 */
#include "adopted/zal/uZALCustVirtualStringTree.h"

#include "platform/classes/ClassesMessages.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZCLTreeView.h"

namespace zt {

using namespace vcl;

namespace {

// A colour of an element of the active style; `fallback` when it has none.
TColor ZALTreeElementColor(TThemedElementDetails details, TElementColor kind, TColor fallback) {
  TColor color;
  // A reported colour of clNone counts as having none, so the fallback is used then too.
  if (StyleServices()->GetElementColor(details, kind, color) && color != clNone) return color;
  return fallback;
}

}  // namespace

bool ZALTreeCustomStyle() { return TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive(); }

TColor TZALVTColors::GetColor(Integer index) {
  // Fetched first because it is the whole answer under the system style, the fallback for style
  // elements without a colour, and the result for indexes not listed below.
  const TColor own = TVTColors::GetColor(index);
  if (!ZALTreeCustomStyle()) return own;
  TBaseVirtualTree* tree = Owner();
  TCustomStyleServices* style = StyleServices();
  switch (index) {
    case DisabledColorIndex: return ZALTreeElementColor(style->GetElementDetails(ttItemDisabled), ecTextColor, own);
    case DropMarkColorIndex:
    case DropTargetColorIndex:
    case FocusedSelectionColorIndex:
    case FocusedSelectionBorderColorIndex:
    case SelectionRectangleBlendColorIndex:
    case SelectionRectangleBorderColorIndex:
      return ZtNamedColor(u"qcl_ActiveRecordHavingFocusBack", own);
    case GridLineColorIndex:
    case BorderColorIndex:
    case DropTargetBorderColorIndex:
      return style->GetSystemColor(clBtnFace);
    case TreeLineColorIndex: return ZALTreeElementColor(style->GetElementDetails(ttBranch), ecBorderColor, own);
    case UnfocusedSelectionColorIndex:
    case UnfocusedSelectionBorderColorIndex:
      return ZtNamedColor(u"qcl_ActiveSelectedRecordWithoutFocusBack", own);
    case HotColorIndex: {
      TColor hot;
      if (style->GetElementColor(style->GetElementDetails(ttItemHot), ecTextColor, hot) && hot == clWindowText)
        return hot;
      // Reached when the style has no hot text colour or gives one other than clWindowText; the
      // platform colour stands in when there is no owning tree.
      return tree ? tree->Font()->Color() : own;
    }
    case HeaderHotColorIndex:
      return ZALTreeElementColor(style->GetElementDetails(thHeaderItemNormal), ecTextColor, own);
    case SelectionTextColorIndex: return ZtNamedColor(u"qcl_ActiveRecordHavingFocusFont", own);
    case UnfocusedColorIndex: return ZtNamedColor(u"qcl_ActiveRecordWithoutFocusFont", own);
    default: return own;
  }
}

bool TZALCustVirtualStringTree::VclStyleEnabled() { return ZALTreeCustomStyle(); }

void TZALCustVirtualStringTree::PrepareBitmaps(TBitmap* collapsed, TBitmap* expanded, TBitmap* hotCollapsed,
                                               TBitmap* hotExpanded) {
  // The inherited call must come first: run later, it would replace the painted buttons with the
  // platform's.
  TCustomVirtualStringTree::PrepareBitmaps(collapsed, expanded, hotCollapsed, hotExpanded);
  // The system look keeps the platform's buttons.
  if (!ZALTreeCustomStyle()) return;
  ZtTreeViewPaintButton(collapsed, false, false);
  ZtTreeViewPaintButton(expanded, true, false);
  // The hot pair gets the same arguments as the normal pair.
  ZtTreeViewPaintButton(hotCollapsed, false, false);
  ZtTreeViewPaintButton(hotExpanded, true, false);
}

TVTColors* TZALCustVirtualStringTree::CreateColors() { return new TZALVTColors(this); }

void TZALCustVirtualStringTree::WMStyleChanged(TMessage& m) {
  // The buttons are painted in the reloaded colours too.
  ResetButtonImages();
  Invalidate();
  DefaultHandler(m);
}

void TZALCustVirtualStringTree::WMKeyDown(TMessage& m) {
  // Read before the inherited handler runs, so the switch does not depend on what that leaves in
  // the message.
  const Word key = Word(m.WParam);
  InheritedMessage<TZALCustVirtualStringTree>(this, m);
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      // Update paints the pending area now instead of when the message queue runs dry, which
      // matters while a held key keeps repeating. The inherited handling may have cost the tree
      // its window, hence the handle check.
      if (HandleAllocated()) Update();
      break;
    default: break;
  }
}

void TZALCustVirtualStringTree::RegisterMessages() {
  RegisterMessageHandlers<TZALCustVirtualStringTree, TBaseVirtualTree>()
      .Handler(ZtWinMsgStyleChanged, &TZALCustVirtualStringTree::WMStyleChanged)
      .Handler(WM_KEYDOWN, &TZALCustVirtualStringTree::WMKeyDown);
}

void InitializeZALCustVirtualStringTree() { TZALCustVirtualStringTree::RegisterMessages(); }

void FinalizeZALCustVirtualStringTree() { UnregisterMessageHandlers(typeid(TZALCustVirtualStringTree)); }

}  // namespace zt
