// The framework's tree view. Under a custom style it draws no lines, its
// own expand buttons (`ZtTreeViewPaintButton`: a right-pointing triangle
// for a collapsed node, a corner triangle for an expanded one) and the
// selection in the style's named colours (with and without the focus).
// The platform view's drag image (its node) shows only with
// `UseDragImages`.
//
// A hit test on the view answers HTVSCROLL / HTHSCROLL for a point over
// one of its own visible scroll bars that the kernel counted as client.
#pragma once

#include "platform/graphics/GfxBitmap.h"
#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclTreeView.h"

namespace zt {

// Paints the expand button glyph of a tree node into the whole bitmap (see
// the top); the brush colour becomes the bitmap's transparent colour.
void ZtTreeViewPaintButton(vcl::TBitmap* bitmap, bool expanded, bool highlighted);

class TZCLCustTreeView : public vcl::TTreeView {
  VCL_CLASS(TZCLCustTreeView, vcl::TTreeView)
  explicit TZCLCustTreeView(vcl::TComponent* owner = nullptr) : vcl::TTreeView(owner) {}

  bool UseDragImages() const { return fUseDragImages; }
  void SetUseDragImages(bool value) { fUseDragImages = value; }
  // The platform view's drag images, only with UseDragImages.
  vcl::TDragImageList* GetDragImages() override {
    return fUseDragImages ? vcl::TTreeView::GetDragImages() : nullptr;
  }
  // Paints the node's expand button (custom styles only; nothing for nodes
  // without children or without a button).
  void PaintNodeButton(vcl::TTreeNode* node);

  static void RegisterMessages();

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  bool IsCustomDrawn(vcl::TCustomDrawTarget target, vcl::TCustomDrawStage stage) override;
  bool CustomDrawItem(vcl::TTreeNode* node, vcl::TCustomDrawState state, vcl::TCustomDrawStage stage,
                      bool& paintImages) override;

 private:
  void WMNCHitTest(vcl::TMessage& m);
  bool fUseDragImages = false;
};

class TZCLTreeView : public TZCLCustTreeView {
  VCL_CLASS(TZCLTreeView, TZCLCustTreeView)
  explicit TZCLTreeView(vcl::TComponent* owner = nullptr) : TZCLCustTreeView(owner) {}
};

void InitializeZCLTreeView();
void FinalizeZCLTreeView();

}  // namespace zt
