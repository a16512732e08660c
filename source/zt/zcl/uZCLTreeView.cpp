/*
 * Gives the tree view its look under a custom style and answers hit tests over its scroll bars.
 * CreateParams drops the lines, and IsCustomDrawn asks for custom drawing, which leads to
 * CustomDrawItem; that one paints the expand button once the item is drawn and sets the selection
 * colours before it hands on to the platform. Without an active custom style these three leave the
 * platform's behaviour as it is. InitializeZCLTreeView must run before the class is used, since it
 * registers the message handler and the style hook.
 */
#include "zt/zcl/uZCLTreeView.h"

#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"

namespace zt {

using namespace vcl;

namespace {

bool TreeCustomStyle() { return TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive(); }

}  // namespace

void ZtTreeViewPaintButton(TBitmap* bitmap, bool expanded, bool highlighted) {
  const TColor pen = highlighted ? ZtNamedColor(u"qcl_ActiveRecordHavingFocusFont", clHighlightText)
                                 : ZtNamedColor(u"qcl_GlyphFaceEnabled", clWindowText);
  const TColor brush = highlighted ? ZtNamedColor(u"qcl_ActiveRecordHavingFocusBack", clHighlight)
                                   : ZtNamedColor(u"qcl_BlankColor", clWindow);
  TCanvas* c = bitmap->Canvas();
  c->Pen()->SetColor(pen);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(brush);
  // The glyph's background is the transparent colour, so the pen colour has to differ from it for
  // the triangle to show.
  bitmap->SetTransparentColor(brush);
  c->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
  // Centres a 9 by 9 box: a 16 by 16 bitmap gives x0 = 3 and y0 = 3.
  Integer x0 = (bitmap->Width() - 9) / 2;
  Integer y0 = (bitmap->Height() - 9) / 2;
  if (expanded) {
    y0 += 1;
    // Row k gets k pixels ending at column x0 + 8, because LineTo leaves out its end point; row 0
    // stays empty. The right angle is at the bottom right.
    for (Integer k = 0; k <= 6; ++k) {
      c->MoveTo(x0 + 9 - k, y0 + k);
      c->LineTo(x0 + 9, y0 + k);
    }
  } else {
    x0 -= 1;
    // Column by column from the tip leftwards, 1 + 2 * i pixels high: 1 at the tip, 9 at the base.
    for (Integer i = 0; i <= 4; ++i) {
      c->MoveTo(x0 + 9 - i, y0 + 4 - i);
      c->LineTo(x0 + 9 - i, y0 + 5 + i);
    }
  }
}

void TZCLCustTreeView::CreateParams(TCreateParams& params) {
  TTreeView::CreateParams(params);
  // The inherited call fills in Style, so the bit can be cleared only after it.
  if (TreeCustomStyle()) params.Style &= ~TVS_HASLINES;
}

bool TZCLCustTreeView::IsCustomDrawn(TCustomDrawTarget target, TCustomDrawStage stage) {
  // Says yes for every target and stage under a custom style; otherwise the post-paint call that
  // draws the buttons could be left out.
  return TTreeView::IsCustomDrawn(target, stage) || TreeCustomStyle();
}

void TZCLCustTreeView::PaintNodeButton(TTreeNode* node) {
  if (!node || (!ShowRoot() && node->Level() == 0) || !node->IsVisible()) return;
  if (!node->HasChildren()) return;
  TRect r = node->DisplayRect(false);
  // Without root buttons the columns start one level later. With an indent of 19, a level 2 node
  // has its button at 38 when roots are shown and at 19 when not. The early return for level 0
  // keeps the factor from becoming -1.
  r.Left += (node->Level() - (ShowRoot() ? 0 : 1)) * Indent();
  r.Right = r.Left + Indent();
  TBitmap bitmap;
  bitmap.SetSize(Indent(), r.Height());
  const TColor back = TStyleManager::Enabled() ? StyleServices()->GetStyleColor(scTreeView) : Color();
  bitmap.Canvas()->Brush()->SetColor(back);
  bitmap.Canvas()->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
  ZtTreeViewPaintButton(&bitmap, node->Expanded(), false);
  // Drawn whole, over the button the platform's view drew in its place.
  Canvas()->Draw(r.Left - HorzScrollPos(), r.Top, &bitmap);
}

bool TZCLCustTreeView::CustomDrawItem(TTreeNode* node, TCustomDrawState state, TCustomDrawStage stage,
                                      bool& paintImages) {
  if (TreeCustomStyle()) {
    if (stage == cdPostPaint) PaintNodeButton(node);
    if (node && node->Selected()) {
      const bool focused = Focused();
      Canvas()->Brush()->SetColor(focused ? ZtNamedColor(u"qcl_ActiveRecordHavingFocusBack", clHighlight)
                                          : ZtNamedColor(u"qcl_ActiveSelectedRecordWithoutFocusBack",
                                                         clBtnFace));
      Canvas()->Font()->SetColor(focused ? ZtNamedColor(u"qcl_ActiveRecordHavingFocusFont", clHighlightText)
                                         : ZtNamedColor(u"qcl_InactiveSelectedRecordHavingFocusFont",
                                                        clWindowText));
    }
  }
  // Called last, so colours set on the canvas by the inherited drawing win over the ones chosen
  // above.
  return TTreeView::CustomDrawItem(node, state, stage, paintImages);
}

void TZCLCustTreeView::WMNCHitTest(TMessage& m) {
  InheritedMessage<TZCLCustTreeView>(this, m);
  if (!HandleAllocated()) return;
  // A point answered as client inside one of the window's own bars is the
  // bar's; a bar the window does not show is skipped.
  const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
  // The vertical bar is tried first; once a bar has claimed the point, the result is no longer
  // HTCLIENT and the loop ends.
  const struct {
    Integer Object;
    LRESULT Code;
  } bars[] = {{OBJID_VSCROLL, HTVSCROLL}, {OBJID_HSCROLL, HTHSCROLL}};
  for (const auto& bar : bars) {
    if (m.Result != HTCLIENT) return;
    TScrollBarInfo info;
    // The first state entry describes the bar as a whole, the others its parts. The message's
    // point and rcScrollBar are both in screen coordinates, so they compare directly.
    if (!GetScrollBarInfo(Handle(), bar.Object, info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) continue;
    if (info.rcScrollBar.Contains(p)) m.Result = bar.Code;
  }
}

void TZCLCustTreeView::RegisterMessages() {
  RegisterMessageHandlers<TZCLCustTreeView, TCustomTreeView>().Handler(WM_NCHITTEST, &TZCLCustTreeView::WMNCHitTest);
}

void InitializeZCLTreeView() {
  TZCLCustTreeView::RegisterMessages();
  const TStyleHookClass hook = StyleHookClass<TTreeViewStyleHook>(u"TTreeViewStyleHook");
  // Both classes get the hook, the base class as well as the one that forms stream.
  TStyleManager::RegisterStyleHook(TZCLCustTreeView::StaticClass(), hook);
  TStyleManager::RegisterStyleHook(TZCLTreeView::StaticClass(), hook);
  rtl::RegisterPublishedClass<TZCLTreeView, TCustomControl>()
      .Property(u"UseDragImages", &TZCLCustTreeView::UseDragImages, &TZCLCustTreeView::SetUseDragImages)
      .Default(false)
      .Property(u"ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly);
  RegisterClass(TZCLTreeView::StaticClass());
}

void FinalizeZCLTreeView() {
  UnRegisterClass(TZCLTreeView::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLTreeView));
  // Looked up by the same name as at start-up, so that the pair being removed is the pair that was
  // registered.
  const TStyleHookClass hook = StyleHookClass<TTreeViewStyleHook>(u"TTreeViewStyleHook");
  TStyleManager::UnRegisterStyleHook(TZCLTreeView::StaticClass(), hook);
  TStyleManager::UnRegisterStyleHook(TZCLCustTreeView::StaticClass(), hook);
}

}  // namespace zt
