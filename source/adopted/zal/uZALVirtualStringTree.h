// The framework's virtual string tree as placed on forms: the behaviour of
// `TZALCustVirtualStringTree` with its options typed as string-tree options
// and a switch for the visibility of a header column. Published besides the
// tree's own properties: `TreeOptions` (its option sets streamed in place)
// and `CheckImageKind`. The unit registers
// the scrolling style hook for the tree (the style engine paints its scroll
// bars under a custom style).
#pragma once

#include "adopted/zal/uZALCustVirtualStringTree.h"

namespace zt {

class TZALVirtualStringTree : public TZALCustVirtualStringTree {
  VCL_CLASS(TZALVirtualStringTree, TZALCustVirtualStringTree)
  explicit TZALVirtualStringTree(vcl::TComponent* owner = nullptr) : TZALCustVirtualStringTree(owner) {}

  // The tree's options object (its class hook makes string-tree options).
  vcl::TStringTreeOptions* TreeOptions();
  // Copies `value` into the tree's options.
  void SetTreeOptions(const vcl::TStringTreeOptions* value);

  // Shows or hides the header column at `position` (0 .. column count - 1;
  // otherwise an internal error); its other options and width stay.
  void SetColumnVisible(Integer position, bool visible);
};

void InitializeZALVirtualStringTree();
void FinalizeZALVirtualStringTree();

}  // namespace zt
