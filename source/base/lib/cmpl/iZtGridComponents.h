// What the framework DB grid and a column-layout manager know of each
// other. A layout manager keeps named column layouts of a grid (the user's,
// global ones, the factory and close layouts) and lets the user switch and
// edit them; real managers are services of the host, made by the object
// factory. The grid itself only asks through these interfaces.
#pragma once

#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

class TDBGridColumns;
class TZtParameters;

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

// A column as a layout manager sees it.
struct IZtGridColumn : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5CD8BB0A-20EF-4BF8-83D5-93843CFAD391}");
  virtual String CookFieldName() = 0;
  virtual String GetIdentificator() = 0;
  virtual bool GetVisible() = 0;
  virtual Integer GetRealWidth() = 0;
  virtual String GetTitleCaption() = 0;
  virtual bool GetIsFixed() = 0;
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
