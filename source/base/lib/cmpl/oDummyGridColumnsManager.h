// The column-layout manager a grid uses while it cannot have a real one
// (no object space, or at design time): every operation does nothing and
// gives a neutral answer; it says it is a dummy, so that the grid replaces
// it when it can.
#pragma once

#include "base/lib/cmpl/iZtGridComponents.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

class TZtDummyGridColumnsManager : public TInterfacedObject,
                                   public virtual IZtDisposable,
                                   public virtual IZtGridManager {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDisposable, IZtGridManager)

  // A list that stays empty; each New gives a fresh no-op layout.
  class TZtDummyGridLayouts : public TInterfacedObject, public virtual IZtGridLayouts {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtGridLayouts)
    Integer GetCount() override { return 0; }
    IPtr<IZtGridLayout> GetItem(Integer) override { return nullptr; }
    IPtr<IZtGridLayout> New() override;
    Integer Add(IZtGridLayout*) override { return -1; }
    void Delete(Integer) override {}
    Integer IndexOf(StringView, bool) override { return -1; }
    void UnsetDefault() override {}
    IPtr<IZtGridLayout> GetDefaultLayout() override { return nullptr; }
    void Clear() override {}
  };

  // A nameless layout without columns that keeps nothing.
  class TZtDummyGridLayout : public TInterfacedObject, public virtual IZtGridLayout {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtGridLayout)
    String GetName() override { return {}; }
    void SetName(StringView) override {}
    bool GetGlobal() override { return false; }
    void SetGlobal(bool) override {}
    Integer GetCount() override { return 0; }
    IPtr<IZtGridLayoutItem> GetItem(Integer) override { return nullptr; }
    bool GetIsDefault() override { return false; }
    void SetIsDefault(bool) override {}
    String GetTag() override { return {}; }
    void SetTag(StringView) override {}
    IPtr<IZtGridLayoutItem> New() override { return nullptr; }
    Integer Add(IZtGridLayoutItem*) override { return -1; }
    void Delete(Integer) override {}
    void Clear() override {}
    void Assign(IZtGridLayout*) override {}
    void AssignColumns(IZtGridLayout*) override {}
    void Use() override {}
    void LoadFromPackedColumns(StringView) override {}
    String SaveToPackedColumns() override { return {}; }
    Integer IndexOf(StringView) override { return -1; }
  };

  void Dispose() override {}
  void Init(IZtGrid*) override {}
  void EditDialog() override {}
  bool GetSupportsEdit() override { return false; }
  TGUID GetGridID() override { return {}; }
  TGUID GetSiteCLSID() override { return {}; }
  void SetSiteCLSID(const TGUID&) override {}
  IPtr<IZtGridLayoutsStorage> GetLayoutStorage() override { return nullptr; }
  // Made on the first call and the same list afterwards.
  IPtr<IZtGridLayouts> GetLayouts() override;
  IPtr<IZtGridLayouts> GetVolatileLayouts() override;
  void RefillFromGrid(IZtGridLayout*) override {}
  void RecreateFactoryLayout() override {}
  // Each made on the first call (a New of the layout list) and the same
  // layout afterwards; never nil.
  IPtr<IZtGridLayout> GetFactoryLayout() override { return Kept(fFactoryLayout); }
  IPtr<IZtGridLayout> GetCloseLayout() override { return Kept(fCloseLayout); }
  IPtr<IZtGridLayout> GetUnsavedColumnsLayout() override { return Kept(fUnsavedColumnsLayout); }
  IPtr<IZtGridLayout> GetActiveLayout() override { return nullptr; }
  IPtr<IZtGridLayout> GetProcessingLayout() override { return nullptr; }
  void LoadAgendaInitialLayout(StringView, TZtParameters*) override {}
  void SaveAgendaFinalLayout(StringView, TZtParameters*) override {}
  void ColumnsChanged() override {}
  void Reset() override {}
  bool IsDummy() override { return true; }
  void SetDisableActiveLayoutChange(bool) override {}
  bool GetDisableActiveLayoutChange() override { return false; }
  IPtr<IZtGridColumn> GetColumn(Integer) override { return nullptr; }
  Integer GetColumnCount() override { return 0; }
  void DeleteColumn(Integer) override {}
  Integer IndexOfColumn(StringView) override { return -1; }

 private:
  IPtr<IZtGridLayout> Kept(IPtr<IZtGridLayout>& field);
  IPtr<IZtGridLayouts> fLayouts;
  IPtr<IZtGridLayouts> fVolatileLayouts;
  IPtr<IZtGridLayout> fFactoryLayout;
  IPtr<IZtGridLayout> fCloseLayout;
  IPtr<IZtGridLayout> fUnsavedColumnsLayout;
};

}  // namespace zt
