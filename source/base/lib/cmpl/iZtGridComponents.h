// What the framework DB grid and a column-layout manager know of each
// other. A layout manager keeps named column layouts of a grid (the user's,
// global ones, the factory and close layouts) and lets the user switch and
// edit them; real managers are services of the host, made by the object
// factory. The grid itself only asks through these interfaces.
#pragma once

#include <type_traits>

#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uEvalObjResultTypes.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace zt {

class TDBGridColumns;
class TZtParameters;
class TZtQREvaluator;
struct IZtObjectSpace;

// The kind of a user-defined column.
enum TZtUserDefColType : rtl::Byte { udtLinked, udtCounted, udtExpression };
// How a user-defined column shows its value; uddtRol shows a field of a
// linked object (field name, ".", linked field).
enum TZtUserDefColDisplayType : rtl::Byte {
  uddtDefault, uddtCheck, uddtPercent, uddtRol, uddtDateTime, uddtDifferenceInQuantity
};

// What a layout manager needs of its grid.
struct IZtGrid : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{F775D3DD-A0A6-433B-AD2C-613C7B7A8957}");
  virtual TDBGridColumns* GetColumns() = 0;
  virtual TGUID GetGridID() = 0;
  virtual bool GetColDefsAreSiteIndependent() = 0;
};

// One column entry of a layout; only managers look inside.
struct IZtGridLayoutItem : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BD1BC82E-1FC4-462A-9EE8-72B3E13C4651}");
};

struct IZtGridLayout : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AA5931D3-C625-4275-B463-D66282751F51}");
  virtual String GetName() = 0;
  virtual void SetName(StringView value) = 0;
  virtual bool GetGlobal() = 0;
  virtual void SetGlobal(bool value) = 0;
  virtual Integer GetCount() = 0;
  virtual IPtr<IZtGridLayoutItem> GetItem(Integer index) = 0;
  virtual bool GetIsDefault() = 0;
  virtual void SetIsDefault(bool value) = 0;
  virtual String GetTag() = 0;
  virtual void SetTag(StringView value) = 0;
  virtual IPtr<IZtGridLayoutItem> New() = 0;
  virtual Integer Add(IZtGridLayoutItem* item) = 0;
  virtual void Delete(Integer index) = 0;
  virtual void Clear() = 0;
  virtual void Assign(IZtGridLayout* source) = 0;
  virtual void AssignColumns(IZtGridLayout* source) = 0;
  // Makes this the grid's layout.
  virtual void Use() = 0;
  virtual void LoadFromPackedColumns(StringView value) = 0;
  virtual String SaveToPackedColumns() = 0;
  virtual Integer IndexOf(StringView colID) = 0;
};

struct IZtGridLayouts : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{759899A6-9BBF-45B1-ADDA-54C8501B35DC}");
  virtual Integer GetCount() = 0;
  virtual IPtr<IZtGridLayout> GetItem(Integer index) = 0;
  // A new layout, not yet in the list.
  virtual IPtr<IZtGridLayout> New() = 0;
  virtual Integer Add(IZtGridLayout* layout) = 0;
  virtual void Delete(Integer index) = 0;
  // -1 when no layout of that name and scope is listed.
  virtual Integer IndexOf(StringView name, bool global) = 0;
  virtual void UnsetDefault() = 0;
  virtual IPtr<IZtGridLayout> GetDefaultLayout() = 0;
  virtual void Clear() = 0;
};

struct IZtGridLayoutsStorage : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{1A0CA7F9-B285-43AA-B8C7-68B3EA7F1712}");
  virtual void Prepare(IZtContext* context, const TGUID& siteCLSID, const TGUID& gridID) = 0;
  virtual void Prepare(IZtContext* context, const TGUID& siteCLSID, const TGUID& gridID, StringView userID) = 0;
  virtual void Save(IZtGridLayout* layout) = 0;
  virtual void Delete(IZtGridLayout* layout) = 0;
  virtual void SaveDefault(IZtGridLayout* layout) = 0;
  virtual void DeleteDefault() = 0;
  virtual void Load(IZtGridLayouts* layouts) = 0;
  virtual void LoadDefault(IZtGridLayouts* layouts) = 0;
};

// A column as a layout manager sees it: the column's own values, then its
// extender's, each read straight from the extender.
struct IZtGridColumn : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5CD8BB0A-20EF-4BF8-83D5-93843CFAD391}");
  // The extender's field name while it is active, else the column's.
  virtual String CookFieldName() = 0;
  virtual String GetIdentificator() = 0;
  virtual bool GetVisible() = 0;
  virtual Integer GetRealWidth() = 0;
  virtual String GetTitleCaption() = 0;
  virtual bool GetIsFixed() = 0;
  virtual bool GetActive() = 0;
  virtual bool GetActiveOnSystem() = 0;
  virtual bool GetIsSystem() = 0;
  virtual bool GetIsDesign() = 0;
  virtual TZtUserDefColType GetColumnType() = 0;
  virtual TZtUserDefColDisplayType GetDisplayType() = 0;
  virtual String GetFieldName() = 0;
  virtual String GetExpression() = 0;
  virtual String GetDisplayLinkedField() = 0;
  virtual bool GetConditionalFormat() = 0;
  virtual String GetCondition() = 0;
  virtual bool GetIsCondForeColor() = 0;
  virtual Integer GetCondForeColor() = 0;
  virtual bool GetIsCondBackColor() = 0;
  virtual Integer GetCondBackColor() = 0;
  virtual String GetExpressionBackColor() = 0;
  virtual bool GetBackFillRectangle() = 0;
  virtual bool GetCondBold() = 0;
  virtual bool GetCondItalic() = 0;
  virtual bool GetIsForeColor() = 0;
  virtual Integer GetForeColor() = 0;
  virtual bool GetIsBackColor() = 0;
  virtual Integer GetBackColor() = 0;
  virtual bool GetBold() = 0;
  virtual bool GetItalic() = 0;
  virtual String GetDisplayMask() = 0;
  virtual bool GetDisplayPercent() = 0;
  virtual bool GetIsOver100Color() = 0;
  virtual Integer GetOver100Color() = 0;
  virtual String GetBusinessObjectCLSID() = 0;
};

// What columns and their extenders ask of the grid they belong to.
struct IZtGridToColumnConnector : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{40459338-D64C-4B58-A6DD-2C57E05C35F5}");
  // The grid's own drawing of a column cell.
  virtual void DefaultDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) = 0;
  // The current row is a selected row.
  virtual bool ActiveRowSelected() = 0;
  virtual bool Focused() = 0;
  virtual bool GetIsColumnFixed(Integer columnIndex) = 0;
  // Gives the grid's evaluator a report channel of the object space (the
  // one before is dropped); nothing without an object space.
  virtual void CreateChannel() = 0;
  virtual TGridDataLink* GetDataLink() = 0;
  // Nil when the grid has none.
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
  // Made on first use: a field-list evaluator over a memory data set, an
  // object evaluator otherwise.
  virtual TZtQREvaluator* GetEvaluator() = 0;
  virtual vcl::TColor GetColor() = 0;
  virtual vcl::TCanvas* GetCanvas() = 0;
  virtual vcl::TComponentState GetComponentState() = 0;
  virtual Integer GetRow() = 0;
  virtual vcl::TComponent* GetInstance() = 0;
  // During drawing, the record being drawn.
  virtual Integer GetActiveRecord() = 0;
  virtual TDataSet* GetDataSet() = 0;
};

// What a column extender needs of its column.
struct IZtColumnToColExtenderConnector : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{433F2F92-A198-4998-B23B-04901495FCE7}");
  virtual IZtGridToColumnConnector* GetGrid() = 0;
  virtual String GetFieldName() = 0;
  virtual void SetFieldName(StringView value) = 0;
  virtual vcl::TAlignment GetAlignment() = 0;
  virtual void SetAlignment(vcl::TAlignment value) = 0;
  virtual Integer GetIndex() = 0;
  virtual void SetIndex(Integer value) = 0;
  virtual TColumn* GetInstance() = 0;
};

// The value type a setter of the extender takes: texts as views.
template <class T>
using TZtColExtenderArg = std::conditional_t<std::is_same_v<T, String>, StringView, T>;

// The settings of a user-defined column, each a getter and a setter, in
// this order.
#define ZT_COL_EXTENDER_SETTINGS(X)                                                                           \
  X(ColumnType, TZtUserDefColType) X(DisplayType, TZtUserDefColDisplayType) X(FieldName, String)              \
  X(Expression, String) X(DisplayLinkedField, String) X(Active, bool) X(DisplayMask, String) X(ColumnID, String) \
  X(IsSystem, bool) X(IsDesign, bool) X(ConditionalFormat, bool) X(Condition, String) X(IsCondForeColor, bool) \
  X(CondForeColor, Integer) X(IsCondBackColor, bool) X(CondBackColor, Integer) X(ExpressionBackColor, String)  \
  X(BackFillRectangle, bool) X(CondBold, bool) X(CondItalic, bool) X(IsForeColor, bool) X(ForeColor, Integer)  \
  X(IsBackColor, bool) X(BackColor, Integer) X(Bold, bool) X(Italic, bool) X(DisplayPercent, bool)             \
  X(IsOver100Color, bool) X(Over100Color, Integer)

#define ZT_COL_EXTENDER_ACCESSORS(Name, Type) \
  virtual Type Get##Name() = 0;               \
  virtual void Set##Name(TZtColExtenderArg<Type> value) = 0;

// A user-defined column's definition and behaviour.
struct IZtColExtender : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5C883AB4-AD47-4665-A85E-759537D014DA}");
  virtual String GetProperDBMeaning() = 0;
  virtual TZtEvalDisplayResult GetDisplayValue(TDataSet* dataSet) = 0;
  virtual TZtEvalDisplayResult Evaluate(StringView expression, Integer subKey, TDataSet* dataSet) = 0;
  virtual void Draw(const TRect& rect, TGridDrawState state) = 0;
  virtual String GetDisplayValueAsString(TDataSet* dataSet) = 0;
  virtual void ClearCache() = 0;
  virtual void ClearCacheOnCurrentRow() = 0;
  ZT_COL_EXTENDER_SETTINGS(ZT_COL_EXTENDER_ACCESSORS)
  virtual vcl::TPersistent* GetInstance() = 0;
  virtual String GetBusinessObjectCLSID() = 0;
  virtual void SetBusinessObjectCLSID(StringView value) = 0;
};

#undef ZT_COL_EXTENDER_ACCESSORS

// The column an extender belongs to.
struct IZtColExtenderExt : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8544715E-9B6E-415D-8AAC-BFE7D2939580}");
  virtual IPtr<IZtColumnToColExtenderConnector> GetColumn() = 0;
  virtual void SetColumn(IZtColumnToColExtenderConnector* value) = 0;
};

struct IZtGridManager : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{DE03856D-670B-4B62-B21C-55557262369C}");
  virtual void Init(IZtGrid* grid) = 0;
  // The manager's own column editor.
  virtual void EditDialog() = 0;
  virtual bool GetSupportsEdit() = 0;
  virtual TGUID GetGridID() = 0;
  virtual TGUID GetSiteCLSID() = 0;
  virtual void SetSiteCLSID(const TGUID& clsid) = 0;
  virtual IPtr<IZtGridLayoutsStorage> GetLayoutStorage() = 0;
  virtual IPtr<IZtGridLayouts> GetLayouts() = 0;
  virtual IPtr<IZtGridLayouts> GetVolatileLayouts() = 0;
  virtual void RefillFromGrid(IZtGridLayout* layout) = 0;
  virtual void RecreateFactoryLayout() = 0;
  virtual IPtr<IZtGridLayout> GetFactoryLayout() = 0;
  virtual IPtr<IZtGridLayout> GetCloseLayout() = 0;
  virtual IPtr<IZtGridLayout> GetUnsavedColumnsLayout() = 0;
  virtual IPtr<IZtGridLayout> GetActiveLayout() = 0;
  virtual IPtr<IZtGridLayout> GetProcessingLayout() = 0;
  virtual void LoadAgendaInitialLayout(StringView paramName, TZtParameters* params) = 0;
  virtual void SaveAgendaFinalLayout(StringView paramName, TZtParameters* params) = 0;
  virtual void ColumnsChanged() = 0;
  virtual void Reset() = 0;
  // True for the no-op manager, which the grid replaces by a real one as
  // soon as it can have one.
  virtual bool IsDummy() = 0;
  virtual void SetDisableActiveLayoutChange(bool value) = 0;
  virtual bool GetDisableActiveLayoutChange() = 0;
  virtual IPtr<IZtGridColumn> GetColumn(Integer index) = 0;
  virtual Integer GetColumnCount() = 0;
  virtual void DeleteColumn(Integer index) = 0;
  virtual Integer IndexOfColumn(StringView identificator) = 0;
};

}  // namespace zt
