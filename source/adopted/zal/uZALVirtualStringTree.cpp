/*
 * Gives the tree typed access to its options and tells the run-time registries about it. Start-up
 * registers the class, its scrolling style hook and its published properties, through which a
 * stream sets the tree up; shutdown takes all three back. The published list also sets the limits
 * on what a stream may ask for, while direct calls to the setters are not bound by them.
 */
#include "adopted/zal/uZALVirtualStringTree.h"

#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleServices.h"

namespace zt {

using namespace vcl;

// The cast gives null for an options object of another class, and SetTreeOptions uses the result
// unchecked. The tree must therefore go on creating string-tree options.
TStringTreeOptions* TZALVirtualStringTree::TreeOptions() {
  return dynamic_cast<TStringTreeOptions*>(TZALCustVirtualStringTree::TreeOptions());
}

void TZALVirtualStringTree::SetTreeOptions(const TStringTreeOptions* value) { TreeOptions()->AssignOptions(value); }

// With three columns, positions 0 to 2 are accepted and 3 fails the assertion. The option set is
// changed as a copy and handed back through SetOptions, so the column learns of the change and its
// other options stay.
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
  RegisterClass(TZALVirtualStringTree::StaticClass());
  TStyleManager::RegisterStyleHook(TZALVirtualStringTree::StaticClass(),
                                   StyleHookClass<TScrollingStyleHook>(u"TScrollingStyleHook"));
  using T = TZALVirtualStringTree;
  // What a stream may make: every node costs its record and its data, so
  // a stream holds no more than 100,000 nodes of at most 256 bytes of
  // data each (the API takes more).
  static const rtl::TTypeInfo nodeCount = [] {
    // The type information is copied before its maximum is lowered, so the limit holds for this
    // property and not for every Cardinal. It is static because its address is passed to the
    // registration below.
    rtl::TTypeInfo t = *rtl::TypeInfo<Cardinal>();
    t.MaxValue = 100000;
    return t;
  }();
  static const rtl::TTypeInfo nodeDataSize = [] {
    rtl::TTypeInfo t = *rtl::TypeInfo<Integer>();
    // Together with the node limit this bounds the node data at 100,000 times 256, or 25,600,000
    // bytes, besides the nodes' own records.
    t.MaxValue = 256;
    return t;
  }();
  // The events are fields of the tree: read and written through lambdas.
#define ZAL_TREE_EVENT(Name) \
  Property(u"" #Name, [](T* t) { return t->Name; }, [](T* t, decltype(T::Name) value) { t->Name = value; })
  // Each default should match what a new tree holds: under the VCL's streaming rules a property at
  // its default is left out of the stream. The event macro makes the published name and the field
  // access from one word, so renaming an event field also changes the name that streams must use.
  rtl::RegisterPublishedClass<TZALVirtualStringTree, TCustomControl>()
      .Property(u"Indent", &TBaseVirtualTree::Indent, &TBaseVirtualTree::SetIndent)
      .Default(18)
      .Property(u"NodeDataSize", &TBaseVirtualTree::NodeDataSize, &TBaseVirtualTree::SetNodeDataSize, &nodeDataSize)
      .Default(0)
      .Property(u"DefaultNodeHeight", &T::DefaultNodeHeight, &T::SetDefaultNodeHeight)
      .Default(18)
      .Property(u"RootNodeCount", &T::RootNodeCount, &T::SetRootNodeCount, &nodeCount)
      .Default(Cardinal(0))
      .Property(u"CheckImageKind", &TBaseVirtualTree::CheckImageKind, &TBaseVirtualTree::SetCheckImageKind)
      .Default(ckSystemDefault)
      .Property(u"Images", &T::Images, &T::SetImages)
      .Property(u"StateImages", &T::StateImages, &T::SetStateImages)
      // The option sets, written in place ("TreeOptions.PaintOptions").
      .Property(
          u"TreeOptions", [](T* t) { return t->TreeOptions(); },
          [](T* t, TStringTreeOptions* value) { t->SetTreeOptions(value); })
      .ZAL_TREE_EVENT(OnChange)
      .ZAL_TREE_EVENT(OnCollapsed)
      .ZAL_TREE_EVENT(OnCollapsing)
      .ZAL_TREE_EVENT(OnColumnResize)
      .ZAL_TREE_EVENT(OnDragAllowed)
      .ZAL_TREE_EVENT(OnDragDrop)
      .ZAL_TREE_EVENT(OnDragOver)
      .ZAL_TREE_EVENT(OnExpanded)
      .ZAL_TREE_EVENT(OnExpanding)
      .ZAL_TREE_EVENT(OnFocusChanged)
      .ZAL_TREE_EVENT(OnFreeNode)
      .ZAL_TREE_EVENT(OnGetImageIndex)
      .ZAL_TREE_EVENT(OnGetText)
      .ZAL_TREE_EVENT(OnHeaderClick)
      .ZAL_TREE_EVENT(OnInitChildren)
      .ZAL_TREE_EVENT(OnInitNode)
      .ZAL_TREE_EVENT(OnNodeMoved)
      .ZAL_TREE_EVENT(OnNodeMoving);
#undef ZAL_TREE_EVENT
}

// Undoes each registration made at start-up; the hook must be named by the same class that
// registered it.
void FinalizeZALVirtualStringTree() {
  UnRegisterClass(TZALVirtualStringTree::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZALVirtualStringTree));
  TStyleManager::UnRegisterStyleHook(TZALVirtualStringTree::StaticClass(),
                                     StyleHookClass<TScrollingStyleHook>(u"TScrollingStyleHook"));
}

}  // namespace zt
