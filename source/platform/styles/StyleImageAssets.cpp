#include "platform/styles/StyleImageAssets.h"

#include <iterator>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

constexpr TStandardImageList kStandardLists[] = {
    {u"ComponentImages", 1, 16, 16, 42, u"ComponentImages"},
    {u"ButtonImages", 2, 40, 20, 30, u"ButtonImages"},
    {u"ButtonImages2020", 4, 64, 16, 3, u"ButtonImages2020"},
    {u"Button18x18Images2020", 4, 72, 18, 5, u"Button18x18Images2020"},
    {u"ButtonStoreImages2020", 4, 96, 24, 17, u"ButtonStoreImages2020"},
    {u"SearchImages2020", 4, 96, 24, 3, u"SearchImages2020"},
    {u"ExclamationTriangle", 1, 24, 24, 1, u"ExclamationTriangle"},
    {u"ShellActuality2020", 4, 64, 16, 2, u"ShellActuality2020"},
    {u"RestrictionImages", 1, 14, 14, 8, u"RestrictionImages"},
    {u"RestrictionImages2020", 1, 16, 16, 24, u"RestrictionImages2020"},
    {u"EditorIcons", 2, 48, 24, 21, u"EditorIcons"},
    {u"ToolbarImages", 1, 16, 16, 45, u"ToolbarImages"},
    {u"ToolsToolbarImages", 1, 20, 20, 12, u"ToolsToolbarImages"},
    {u"ToolsToolbarDisableImages", 1, 20, 20, 12, u"ToolsToolbarDisableImages"},
    {u"RestrictionSharings", 1, 42, 42, 3, u"RestrictionSharings"},
    {u"RestrictionSharings2020", 4, 340, 58, 3, u"RestrictionSharings2020"},
    {u"WizardImages", 1, 32, 32, 5, u"WizardImages"},
    {u"MessageBoxTypeImages", 1, 32, 32, 6, u"MessageBoxTypeImages"},
    {u"MessageBoxTypeImagesSmall", 1, 24, 24, 6, u"MessageBoxTypeImagesSmall"},
    {u"DataBaseConnectionsImages", 1, 75, 75, 4, u"DataBaseConnectionsImages"},
    {u"AccessRightsImages", 1, 16, 16, 7, u"AccessRightsImages"},
    {u"ScriptingButtons", 2, 40, 20, 9, u"ScriptingButtons"},
    {u"ClassExplorerImages", 1, 16, 16, 12, u"ClassExplorerImages"},
    {u"ExportEditorImages", 1, 16, 16, 12, u"ExportEditorImages"},
    {u"CallCenterImages", 1, 16, 16, 8, u"CallCenterImages"},
    {u"EMailsImages", 1, 14, 16, 3, u"EMailsImages"},
    {u"RolSiteImages", 2, 32, 16, 11, u"RolSiteImages"},
    {u"ScriptDebuggerImages", 1, 16, 16, 12, u"ScriptDebuggerImages"},
    {u"DBNavigatorImages", 2, 28, 13, 11, u"DBNavigatorImages"},
    {u"DBNavigatorImages2020", 4, 64, 16, 12, u"DBNavigatorImages2020"},
    {u"TreeNodeIcons1", 1, 11, 11, 11, u"TreeNodeIcons1"},
    {u"TreeNodeIcons2", 1, 16, 16, 11, u"TreeNodeIcons2"},
    {u"TreeNodeShell", 1, 16, 16, 1, u"TreeNodeShell"},
    {u"DevDocHistoryImages", 1, 16, 16, 6, u"DevDocHistoryImages"},
    {u"FieldTypesImages", 1, 16, 16, 9, u"FieldTypesImages"},
    {u"DefsCompImages", 1, 16, 16, 4, u"DefsCompImages"},
    {u"XMLTreeImages", 1, 16, 16, 4, u"XMLTreeImages"},
    {u"CommDocImages", 1, 16, 16, 4, u"CommDocImages"},
    {u"CryptCertificateImages", 1, 16, 16, 4, u"CryptCertificateImages"},
    {u"POSPrintServerImages", 1, 32, 32, 3, u"POSPrintServerImages"},
    {u"ScriptDebuggerBookmarkImages", 1, 11, 14, 13, u"ScriptDebuggerBookmarkImages"},
    {u"GraphImages", 1, 25, 25, 4, u"GraphImages"},
    {u"DynSqlEditorImages", 1, 16, 16, 2, u"DynSqlEditorImages"},
    {u"StorageExplorerImages", 1, 16, 16, 4, u"StorageExplorerImages"},
    {u"MultigridInplaceEditorStyleImages", 3, 13, 14, 12, u"MultigridInPlaceEditorStyleImages"},
    {u"StateImages", 1, 16, 16, 16, u"StateImages"},
    {u"SiteTopImages", 4, 120, 30, 5, u"SiteTopImages"},
    {u"PopupMenuImages", 4, 25, 25, 12, u"PopupMenuImages"},
    {u"ConnectionColors", 1, 20, 18, 11, u"ConnectionColors"},
    {u"AgendaTileColors", 1, 20, 18, 11, u"AgendaTileColors"},
    {u"AgendaPopupColors", 1, 25, 25, 11, u"AgendaPopupColors"},
    {u"AgendaPopupSelColors", 1, 25, 25, 11, u"AgendaPopupSelColors"},
    {u"AgengaTileImages", 1, 18, 18, 2, u"AgengaTileImages"},
    {u"AgendaTileIndicatorImages", 1, 14, 14, 3, u"AgendaTileIndicatorImages"},
    {u"AgendaTileCloseImages", 1, 16, 16, 1, u"AgendaTileCloseImages"},
    {u"GridsImages2020", 1, 16, 16, 2, u"GridsImages2020"},
    {u"GridIndicators", 1, 9, 7, 14, u"GridIndicators"},
    {u"QueryUncompleteConditions", 1, 16, 16, 1, u"QueryUncompleteConditions"},
};
static_assert(std::size(kStandardLists) == 58);

}  // namespace

const TBitmapResource* FindBitmapResource(StringView name) {
  for (const TBitmapResource& r : detail::BitmapResources())
    if (rtl::SameText(r.Name, name)) return &r;
  return nullptr;
}

void LoadBitmapResource(TBitmap* bitmap, StringView name) {
  const TBitmapResource* r = FindBitmapResource(name);
  if (!r) throw EResNotFound(rtl::Format(u"Resource %s not found", {String(name)}));
  rtl::TBytesStream stream(rtl::TBytes(r->Data, r->Data + r->Size));
  bitmap->LoadFromStream(&stream);
}

std::span<const TStandardImageList> StandardImageLists() { return kStandardLists; }

const TStandardImageList* FindStandardImageList(StringView name) {
  for (const TStandardImageList& l : kStandardLists)
    if (rtl::SameText(l.Name, name)) return &l;
  return nullptr;
}

void LoadImageListFromResource(TCustomImageList* list, StringView resourceName, Integer colorVariant) {
  String name(resourceName);
  if (colorVariant > 0) {
    const String variant = name + u"_" + rtl::IntToStr(colorVariant);
    if (FindBitmapResource(variant)) name = variant;
  }
  TBitmap bitmap;
  LoadBitmapResource(&bitmap, name);
  bitmap.SetTransparentColor(clFuchsia);
  list->Clear();
  list->AddMasked(&bitmap, clFuchsia);
}

void DrawSortMarkerGlyph(TBitmap* bitmap, TSortMarkerGlyph marker, TColor color) {
  bitmap->SetSize(7, 7);
  bitmap->SetTransparentColor(clRed);
  bitmap->SetTransparent(true);
  TCanvas* c = bitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clRed);
  c->FillRect(TRect(0, 0, 7, 7));
  switch (marker) {
    case smgNone:
      for (Integer i = 0; i <= 6; ++i) {
        c->SetPixels(i, 0, color);
        c->SetPixels(i, 6, color);
        c->SetPixels(0, i, color);
        c->SetPixels(6, i, color);
      }
      break;
    case smgDown:
      for (Integer i = 0; i <= 3; ++i)
        for (Integer x = i; x <= 6 - i; ++x) c->SetPixels(x, i + 1, color);
      break;
    case smgUp:
      for (Integer i = 0; i <= 3; ++i)
        for (Integer x = i; x <= 6 - i; ++x) c->SetPixels(x, 4 - i, color);
      break;
    case smgNA: break;
  }
}

}  // namespace vcl
