// The framework DB grid's columns. A `TZtColumn` is a DB grid column that
// owns a column extender: while the extender is inactive the column shows
// its field; an active extender makes it a user-defined column (a linked,
// counted or expression column) whose value the extender computes. The
// column collection `TZtDBGridColumns` finds columns by their identificator,
// a key that names a column independently of its position.
#pragma once

#include <memory>

#include "base/lib/Core/uEvalObjResultTypes.h"
#include "base/lib/cmpl/uZtQREvResultCache.h"
#include "zt/zcl/uZCLDBGrid.h"

namespace zt {

class TZtColumn;
class TZtObjectEvaluator;

// What columns and their extenders ask of the grid they belong to.
class IZtGridToColumnConnector {
 public:
  virtual void DefaultDrawColumnCell(const TRect& rect, Integer dataCol, TColumn* column, TGridDrawState state) = 0;
  // The current row is a selected row.
  virtual bool ActiveRowSelected() = 0;
  virtual bool Focused() = 0;
  virtual bool GetIsColumnFixed(Integer index) const = 0;
  virtual TGridDataLink* GetDataLink() const = 0;
  // Made on first use.
  virtual TZtObjectEvaluator* GetEvaluator() = 0;
  virtual vcl::TColor GetColor() const = 0;
  virtual vcl::TCanvas* GetCanvas() = 0;
  virtual vcl::TComponentState GetComponentState() const = 0;
  virtual Integer GetRow() const = 0;
  // During drawing, the record being drawn.
  virtual Integer GetActiveRecord() const = 0;
  virtual TDataSet* GetDataSet() const = 0;

 protected:
  ~IZtGridToColumnConnector() = default;
};

inline constexpr char16_t SZtColumnCannotEvaluate[] = u"Výraz nie je možné vyhodnotiť";

enum TZtUserDefColType : rtl::Byte { udtLinked, udtCounted, udtExpression };
enum TZtUserDefColDisplayType : rtl::Byte {
  uddtDefault, uddtCheck, uddtPercent, uddtRol, uddtDateTime, uddtDifferenceInQuantity
};

// The settings of a user-defined column. Every setting is 0, False or empty
// until assigned.
class TZtColExtender : public vcl::TPersistent {
  VCL_CLASS(TZtColExtender, vcl::TPersistent)
  explicit TZtColExtender(TZtColumn* column = nullptr);
  ~TZtColExtender() override;

  // Copies every setting of another extender; any other source raises the
  // assignment error.
  void Assign(vcl::TPersistent* source) override;
  TZtColumn* Column() const { return fColumn; }

  bool Active() const { return fActive; }
  // On: the column's field name is emptied and the extender becomes a
  // design-time one.
  void SetActive(bool value);
  bool ActiveOnSystem() const { return fActiveOnSystem; }
  // Changes only while the extender is inactive.
  void SetActiveOnSystem(bool value) {
    if (!fActive) fActiveOnSystem = value;
  }
  bool IsSystem() const { return fIsSystem; }
  void SetIsSystem(bool value) { fIsSystem = value; }
  bool IsDesign() const { return fIsDesign; }
  void SetIsDesign(bool value) { fIsDesign = value; }
  const String& ColumnID() const { return fColumnID; }
  void SetColumnID(StringView value) { fColumnID = String(value); }
  TZtUserDefColType ColumnType() const { return fColumnType; }
  void SetColumnType(TZtUserDefColType value) { fColumnType = value; }
  TZtUserDefColDisplayType DisplayType() const { return fDisplayType; }
  void SetDisplayType(TZtUserDefColDisplayType value) { fDisplayType = value; }
  const String& FieldName() const { return fFieldName; }
  void SetFieldName(StringView value) { fFieldName = String(value); }
  const String& Expression() const { return fExpression; }
  void SetExpression(StringView value);
  const String& DisplayLinkedField() const { return fDisplayLinkedField; }
  void SetDisplayLinkedField(StringView value) { fDisplayLinkedField = String(value); }
  bool ConditionalFormat() const { return fConditionalFormat; }
  void SetConditionalFormat(bool value) { fConditionalFormat = value; }
  const String& Condition() const { return fCondition; }
  void SetCondition(StringView value) { fCondition = String(value); }
  bool IsCondForeColor() const { return fIsCondForeColor; }
  void SetIsCondForeColor(bool value) { fIsCondForeColor = value; }
  vcl::TColor CondForeColor() const { return fCondForeColor; }
  void SetCondForeColor(vcl::TColor value) { fCondForeColor = value; }
  bool IsCondBackColor() const { return fIsCondBackColor; }
  void SetIsCondBackColor(bool value) { fIsCondBackColor = value; }
  vcl::TColor CondBackColor() const { return fCondBackColor; }
  void SetCondBackColor(vcl::TColor value) { fCondBackColor = value; }
  const String& ExpressionBackColor() const { return fExpressionBackColor; }
  void SetExpressionBackColor(StringView value) { fExpressionBackColor = String(value); }
  bool BackFillRectangle() const { return fBackFillRectangle; }
  void SetBackFillRectangle(bool value) { fBackFillRectangle = value; }
  bool CondBold() const { return fCondBold; }
  void SetCondBold(bool value) { fCondBold = value; }
  bool CondItalic() const { return fCondItalic; }
  void SetCondItalic(bool value) { fCondItalic = value; }
  bool IsForeColor() const { return fIsForeColor; }
  void SetIsForeColor(bool value) { fIsForeColor = value; }
  vcl::TColor ForeColor() const { return fForeColor; }
  void SetForeColor(vcl::TColor value) { fForeColor = value; }
  bool IsBackColor() const { return fIsBackColor; }
  void SetIsBackColor(bool value) { fIsBackColor = value; }
  vcl::TColor BackColor() const { return fBackColor; }
  void SetBackColor(vcl::TColor value) { fBackColor = value; }
  bool Bold() const { return fBold; }
  void SetBold(bool value) { fBold = value; }
  bool Italic() const { return fItalic; }
  void SetItalic(bool value) { fItalic = value; }
  const String& DisplayMask() const { return fDisplayMask; }
  void SetDisplayMask(StringView value) { fDisplayMask = String(value); }
  bool DisplayPercent() const { return fDisplayPercent; }
  void SetDisplayPercent(bool value) { fDisplayPercent = value; }
  bool IsOver100Color() const { return fIsOver100Color; }
  void SetIsOver100Color(bool value) { fIsOver100Color = value; }
  vcl::TColor Over100Color() const { return fOver100Color; }
  void SetOver100Color(vcl::TColor value) { fOver100Color = value; }
  const String& BusinessObjectCLSID() const { return fBusinessObjectCLSID; }
  void SetBusinessObjectCLSID(StringView value) { fBusinessObjectCLSID = String(value); }

  // The name or expression the column evaluates.
  String GetProperDBMeaning() const;
  // The cell value of the current record of `dataSet` (the grid's data set
  // when nil). Data sets that hand their fields to the evaluator are
  // evaluated; for others the value stays empty.
  TZtEvalDisplayResult GetDisplayValue(TDataSet* dataSet = nullptr);
  String GetDisplayValueAsString(TDataSet* dataSet = nullptr) { return GetDisplayValue(dataSet).Data; }
  // The condition for the current record; False on any error.
  bool EvalCondition();
  // The values kept per business object and version (over an object data
  // set with a current object; the cache is made on the first value when
  // the configured size is above 0): a repaint takes them instead of
  // evaluating again. Edited records are evaluated afresh while they are
  // drawn selected. Nil until then.
  TZtQREvResultCache* Cache() const { return fCache.get(); }
  void ClearCache();
  // The current record's values are evaluated again on next use; without a
  // current object the whole cache is emptied. Over a data set that is not
  // an object data set it raises "Výraz nie je možné vyhodnotiť".
  void ClearCacheOnCurrentRow();
  // Paints the cell of the current record: text with the fixed or the
  // conditional colours and font styles, or a check box.
  void Draw(const TRect& rect, TGridDrawState state);
  TGridDrawState LastDrawState() const { return fGridDrawState; }
  IZtGridToColumnConnector* GridConnector() const;

 private:
  TZtColumn* fColumn;
  bool fActive = false;
  bool fActiveOnSystem = false;
  bool fIsSystem = false;
  bool fIsDesign = false;
  String fColumnID;
  TZtUserDefColType fColumnType = udtLinked;
  TZtUserDefColDisplayType fDisplayType = uddtDefault;
  String fFieldName, fExpression, fDisplayLinkedField;
  bool fConditionalFormat = false;
  String fCondition;
  bool fIsCondForeColor = false;
  vcl::TColor fCondForeColor = 0;
  bool fIsCondBackColor = false;
  vcl::TColor fCondBackColor = 0;
  String fExpressionBackColor;
  bool fBackFillRectangle = false, fCondBold = false, fCondItalic = false;
  bool fIsForeColor = false;
  vcl::TColor fForeColor = 0;
  bool fIsBackColor = false;
  vcl::TColor fBackColor = 0;
  bool fBold = false, fItalic = false;
  String fDisplayMask;
  bool fDisplayPercent = false, fIsOver100Color = false;
  vcl::TColor fOver100Color = 0;
  String fBusinessObjectCLSID;
  TGridDrawState fGridDrawState;
  std::unique_ptr<TZtQREvResultCache> fCache;

  // The cache key of the record of `dataSet` being evaluated: its business
  // object's OID and version; false without one (nothing is cached).
  bool CacheKey(TDataSet* dataSet, String& oid, Integer& version);
  // The cache, made on first use; nil when the configured size is 0 or less.
  TZtQREvResultCache* NeededCache();
  // While the record is edited and drawn selected, its cell value is
  // stale.
  void InvalidateEdited(TDataSet* dataSet, const String& oid, Integer version, Integer subKey);
  TZtEvalDisplayResult Evaluated(TDataSet* dataSet);

  void DrawText(const TRect& rect, StringView text);
  void DrawCheck(const TRect& rect, bool checked, bool enabled);
};

class TZtColumn : public TColumn {
  VCL_CLASS(TZtColumn, TColumn)
  explicit TZtColumn(vcl::TCollection* collection = nullptr);
  ~TZtColumn() override;

  // The base properties; another framework column's extender settings too.
  void Assign(vcl::TPersistent* source) override;

  TZtColExtender* ColExtender() const { return fColExtender.get(); }
  // Copies the settings; the column keeps its own extender.
  void SetColExtender(TZtColExtender* value) { fColExtender->Assign(value); }
  const String& Hint() const { return fHint; }
  void SetHint(StringView value) { fHint = String(value); }

  // The extender's ColumnID while it is active; else the field name; else
  // "^" and the title caption with every "=" made "^".
  String GetIdentificator();
  // The extender's proper meaning while it is active; else the field name.
  String CookFieldName() const;
  // The column lies among the grid's fixed columns.
  bool IsFixed() const;
  // The grid as its columns see it; nil without one.
  IZtGridToColumnConnector* GridConnector() const { return dynamic_cast<IZtGridToColumnConnector*>(Grid()); }
  // True while the extender is inactive, else the extender's flag.
  bool IsSystem() const { return fColExtender->Active() ? fColExtender->IsSystem() : true; }

 private:
  std::unique_ptr<TZtColExtender> fColExtender;
  String fHint;
};

class TZtDBGridColumns : public TZCLDBGridColumns {
  VCL_CLASS(TZtDBGridColumns, TZCLDBGridColumns)
  explicit TZtDBGridColumns(TZVclCustomDBGrid* grid = nullptr, TColumnClass columnClass = nullptr)
      : TZCLDBGridColumns(grid, columnClass ? columnClass : TColumnClass::Of<TZtColumn>()) {}

  TZtColumn* GetColumn(Integer index) const { return static_cast<TZtColumn*>(TZCLDBGridColumns::GetColumn(index)); }
  TZtColumn* operator[](Integer index) const { return GetColumn(index); }
  // Copies `value` into the item at `index`.
  void SetColumn(Integer index, TZtColumn* value) { GetColumn(index)->Assign(value); }
  // The first column (by index) whose identificator is exactly `id`.
  TZtColumn* GetColumnByIdentificator(StringView id) const;
  // Every column's extender drops its kept values.
  void ClearCacheOnColumns();
  // Every column's extender drops the values it keeps for the current
  // record of `dataSet`; over a data set without objects (nothing is kept
  // per object there), every kept value.
  void ClearCacheOnCurrentRow(TDataSet* dataSet);
};

}  // namespace zt
