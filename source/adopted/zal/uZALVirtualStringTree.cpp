#include "adopted/zal/uZALVirtualStringTree.h"

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleServices.h"

namespace zt {

using namespace vcl;

TStringTreeOptions* TZALVirtualStringTree::TreeOptions() {
  return dynamic_cast<TStringTreeOptions*>(TZALCustVirtualStringTree::TreeOptions());
}

void TZALVirtualStringTree::SetTreeOptions(const TStringTreeOptions* value) { TreeOptions()->Assign(value); }

void TZALVirtualStringTree::SetColumnVisible(Integer position, bool visible) {
  TVirtualTreeColumns* columns = Header()->Columns();
  ZT_ASSERT(position >= 0 && position < columns->Count());
  TVirtualTreeColumn* column = columns->Items(position);
  TVTColumnOptions options = column->Options();
  if (visible) options.Include(coVisible);
  else options.Exclude(coVisible);
  column->SetOptions(options);
}

void InitializeZALVirtualStringTree() {
  TStyleManager::RegisterStyleHook(TZALVirtualStringTree::StaticClass(),
                                   StyleHookClass<TScrollingStyleHook>(u"TScrollingStyleHook"));
  rtl::RegisterPublishedClass<TZALVirtualStringTree, TCustomControl>()
      .Property(u"Indent", &TBaseVirtualTree::Indent, &TBaseVirtualTree::SetIndent)
      .Default(18)
      .Property(u"NodeDataSize", &TBaseVirtualTree::NodeDataSize, &TBaseVirtualTree::SetNodeDataSize)
      .Default(0);
}

void FinalizeZALVirtualStringTree() {
  rtl::UnregisterPublishedClass(typeid(TZALVirtualStringTree));
  TStyleManager::UnRegisterStyleHook(TZALVirtualStringTree::StaticClass(),
                                     StyleHookClass<TScrollingStyleHook>(u"TScrollingStyleHook"));
}

}  // namespace zt
