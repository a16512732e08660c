// The framework DB grid's small companions: its data link, which keeps the
// selection in step with the data set; the typed string list it sorts
// record identifiers with; and the sort-arrow images of the framework.
//
// The data link: a data-set change (outside editing) refreshes the grid's
// selection, dropping rows that are gone, unless the data set keeps the
// selection itself (`IZtDataSetKeepsGridSelection`); the grid's
// AfterSelectionChanged stays silent meanwhile. A request to focus a
// field's column is passed on only while the current cell holds text not
// yet written to the field.
//
// The sort-arrow images: the module's strip "THEME_SORTARROWS" of nine
// 16 x 16 arrows, its white, silver and grey taken as the window, button
// face and button shadow colours of the moment, cut into a 16 x 16 image
// list with the strip's top-left pixel transparent. Made at the unit's
// start, loaded again when the system colours change, freed at its end;
// loading runs under a lock.
#pragma once

#include <memory>

#include "base/lib/Core/iBusinessKeys.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zrl/uHelperTObject.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace zt {

// A data set that keeps the grid's selection valid across its own changes:
// the grid does not refresh the selection after them.
struct IZtDataSetKeepsGridSelection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9669380A-9FEE-4F91-BBCA-FA16D9287982}");
};

class TZtDBGridDataLink : public TGridDataLink {
  VCL_CLASS(TZtDBGridDataLink, TGridDataLink)
  explicit TZtDBGridDataLink(TZVclCustomDBGrid* grid = nullptr) : TGridDataLink(grid) {}

 protected:
  void DataSetChanged() override;
  // Once the record is written or its changes dropped, the columns
  // evaluate its values again.
  void EditingChanged() override;
  void FocusControl(TField** field) override;
};

// Lines sorted by a business key's type: text by the locale (ktString),
// ASCII text ignoring case (ktASCIIString), numbers (ktInteger, ktFloat,
// ktCurrency, ktDateTime); the lines' objects move with them.
class TZtDBGridTypedStringList : public rtl::TStringList {
 public:
  TZtKeyDataType DataType() const { return fDataType; }
  void SetDataType(TZtKeyDataType value) { fDataType = value; }
  void Sort() override;
  // The index of a line equal to `key` by the list's comparison, -1 when
  // none is; the list must be sorted.
  Integer IndexOfKey(StringView key);

 private:
  TZtKeyDataType fDataType = ktString;
};

class CFxUtilityImages {
 public:
  CFxUtilityImages() = delete;
  // The image list and its lock, then the images; an assertion fails when
  // the module lacks the strip.
  static void InitImages();
  // The images again in the system colours of the moment.
  static void LoadImages();
  // The system colours changed: the images are loaded again on their next
  // use, once however many grids were told.
  static void MarkImagesStale();
  static void DoneImages();
  // Nil outside InitImages .. DoneImages; loaded again first when stale.
  static TZCLImageList* Images();

  // Scripting access to an object, as TObjectHelper gives it.
  static NativeInt ToScriptingInstance(const TObject* object) { return TObjectHelper::ToScriptingInstance(object); }
  static NativeInt ZtToNativeInt(const TObject* object) { return TObjectHelper::ZtToNativeInt(object); }
  static void* ToPointer(TObject* object) { return TObjectHelper::ToPointer(object); }
  static Variant ToARCScriptingInstance(TObject* object) { return TObjectHelper::ToARCScriptingInstance(object); }
  static Variant ToARCScriptingInstance(TObject* object, TARCFreeProc freeProc) {
    return TObjectHelper::ToARCScriptingInstance(object, std::move(freeProc));
  }
};

inline constexpr char16_t kZtSortArrowsResource[] = u"THEME_SORTARROWS";

}  // namespace zt
