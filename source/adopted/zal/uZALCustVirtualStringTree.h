// The framework's virtual string tree: the platform's string tree in the
// framework's look. Under a custom style (styles on and the active style
// not the system one) it paints in the framework's named style colours
// (`TZALVTColors`), draws its expand buttons with the framework's tree
// button painter, and repaints at once when the style colours are reloaded
// and on the keys that page or move the focus (PgUp, PgDn, End, Home, Up,
// Down). Under the system style it paints as the platform's tree does.
#pragma once

#include "platform/vcl/VclVirtualTrees.h"

namespace zt {

// The tree's colours: under a custom style taken from the framework's named
// style colours and the style's tree and header elements; otherwise the
// platform tree's own.
class TZALVTColors : public vcl::TVTColors {
 public:
  explicit TZALVTColors(vcl::TBaseVirtualTree* owner) : vcl::TVTColors(owner) {}
  vcl::TColor GetColor(Integer index) override;
};

class TZALCustVirtualStringTree : public vcl::TCustomVirtualStringTree {
  VCL_CLASS(TZALCustVirtualStringTree, vcl::TCustomVirtualStringTree)
  explicit TZALCustVirtualStringTree(vcl::TComponent* owner = nullptr) : vcl::TCustomVirtualStringTree(owner) {}

  static void RegisterMessages();

 protected:
  // True exactly under a custom style.
  bool VclStyleEnabled() override;
  // Under a custom style the four images are repainted by the framework's
  // tree button painter.
  void PrepareBitmaps(vcl::TBitmap* collapsed, vcl::TBitmap* expanded, vcl::TBitmap* hotCollapsed,
                      vcl::TBitmap* hotExpanded) override;
  vcl::TVTColors* CreateColors() override;

 private:
  void WMStyleChanged(vcl::TMessage& m);
  void WMKeyDown(vcl::TMessage& m);
};

// Under a custom style: styles are on and the active style is not the
// system style.
bool ZALTreeCustomStyle();

void InitializeZALCustVirtualStringTree();
void FinalizeZALCustVirtualStringTree();

}  // namespace zt
