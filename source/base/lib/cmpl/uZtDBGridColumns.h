// The framework DB grid's columns. A `TZtColumn` is a DB grid column that
// owns a column extender: while the extender is inactive the column shows
// its field; an active extender makes it a user-defined column (a linked,
// counted or expression column) whose value the extender computes. The
// column collection `TZtDBGridColumns` finds columns by their identificator,
// a key that names a column independently of its position.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/uEvalObjResultTypes.h"
#include "base/lib/cmpl/iZtGridComponents.h"
#include "base/lib/cmpl/uZtQREvResultCache.h"
#include "zt/zcl/uZCLDBGrid.h"

namespace zt {

class TZtColumn;
class TZtFieldList;

inline constexpr char16_t SZtColumnCannotEvaluate[] = u"Výraz nie je možné vyhodnotiť";
// The cell text of a value whose evaluation failed.
inline constexpr char16_t SZtColumnEvaluationError[] = u"Chyba (%s)";
inline constexpr char16_t SZtColumnYes[] = u"Áno";
inline constexpr char16_t SZtColumnNo[] = u"Nie";
// A linked column's value before (or without) a reading.
inline constexpr char16_t SZtColumnUnknownValue[] = u"?????";
// A counted column's number that its value list does not hold.
inline constexpr char16_t SZtColumnItemNotFound[] = u"Položka vyúčtovania (%s) nebola nájdená";

// The host's definition of a user field (the definition object of its field
// description): the numbered value list a counted column shows.
struct IZtFieldDefinition : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C5A5C76D-1EF2-11D6-BFB7-0020AFF92537}");
  // 1, 2 or 3 for a numbered value list.
  virtual Integer GetValueListKind() = 0;
  // One value per line.
  virtual String GetValueListText() = 0;
  // The number the first line stands for.
  virtual Integer GetFirstValue() = 0;
};

// The application's look-up of classes whose X_ and Y_ fields another class
// describes: an answer object for such a class, else nil.
struct IZtClassObjectLookup : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{85E8A93C-648F-42E2-834B-18721DBBAC5A}");
  virtual IPtr<IInterface> LookupClass(const TGUID& classId) = 0;
};
// The class that describes the X_ and Y_ fields of the classes the look-up
// answers for.
inline constexpr TGUID CLSID_ZtClassObjectLookupFields = TGUID::Parse("{E22CC88F-B402-4C0B-801C-B8B45BE13BB0}");

// The system event a script can change a user-defined cell's canvas in.
inline constexpr char16_t SZtCanvasForUserDefColumnHook[] = u"CanvasForUserDefColumn_Hook";

// The settings of a user-defined column and its values. Every setting is 0,
// False or empty until assigned. The extender reaches its column, and
// through it the grid, only by their connectors; it is not reference
// counted (the column frees it).
class TZtColExtender : public vcl::TPersistent, public virtual IZtColExtender, public virtual IZtColExtenderExt {
  VCL_CLASS(TZtColExtender, vcl::TPersistent)
  explicit TZtColExtender(IZtColumnToColExtenderConnector* column = nullptr);
  ~TZtColExtender() override;

  rtl::HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }

  // Copies every setting of another extender; any other source raises the
  // assignment error.
  void Assign(vcl::TPersistent* source) override;

  // --- the column --------------------------------------------------------------------
  IPtr<IZtColumnToColExtenderConnector> GetColumn() override { return IPtr<IZtColumnToColExtenderConnector>(fColumn); }
  void SetColumn(IZtColumnToColExtenderConnector* value) override { fColumn = value; }
  // The grid of the column; nil without one.
  IZtGridToColumnConnector* GridConnector() const { return fColumn ? fColumn->GetGrid() : nullptr; }
  vcl::TPersistent* GetInstance() override { return this; }

  // --- the settings ----------------------------------------------------------------------
#define ZT_COL_EXTENDER_GETTER(Name, Type) \
  Type Get##Name() override { return f##Name; }
  ZT_COL_EXTENDER_SETTINGS(ZT_COL_EXTENDER_GETTER)
#undef ZT_COL_EXTENDER_GETTER
  String GetBusinessObjectCLSID() override { return fBusinessObjectCLSID; }

  bool Active() const { return fActive; }
  // On: the column's field name is emptied and the extender becomes a
  // design-time one (with a new ColumnID when the grid is being designed).
  void SetActive(bool value) override;
  bool ActiveOnSystem() const { return fActiveOnSystem; }
  // Changes only while the extender is inactive.
  void SetActiveOnSystem(bool value) {
    if (!fActive) fActiveOnSystem = value;
  }
  bool IsSystem() const { return fIsSystem; }
  void SetIsSystem(bool value) override { fIsSystem = value; }
  bool IsDesign() const { return fIsDesign; }
  void SetIsDesign(bool value) override { fIsDesign = value; }
  const String& ColumnID() const { return fColumnID; }
  void SetColumnID(StringView value) override { fColumnID = String(value); }
  TZtUserDefColType ColumnType() const { return fColumnType; }
  void SetColumnType(TZtUserDefColType value) override { fColumnType = value; }
  TZtUserDefColDisplayType DisplayType() const { return fDisplayType; }
  void SetDisplayType(TZtUserDefColDisplayType value) override { fDisplayType = value; }
  const String& FieldName() const { return fFieldName; }
  void SetFieldName(StringView value) override { fFieldName = String(value); }
  const String& Expression() const { return fExpression; }
  // A new expression loads a counted column's value list again.
  void SetExpression(StringView value) override;
  const String& DisplayLinkedField() const { return fDisplayLinkedField; }
  void SetDisplayLinkedField(StringView value) override { fDisplayLinkedField = String(value); }
  bool ConditionalFormat() const { return fConditionalFormat; }
  void SetConditionalFormat(bool value) override { fConditionalFormat = value; }
  const String& Condition() const { return fCondition; }
  void SetCondition(StringView value) override { fCondition = String(value); }
  bool IsCondForeColor() const { return fIsCondForeColor; }
  void SetIsCondForeColor(bool value) override { fIsCondForeColor = value; }
  vcl::TColor CondForeColor() const { return fCondForeColor; }
  void SetCondForeColor(vcl::TColor value) override { fCondForeColor = value; }
  bool IsCondBackColor() const { return fIsCondBackColor; }
  void SetIsCondBackColor(bool value) override { fIsCondBackColor = value; }
  vcl::TColor CondBackColor() const { return fCondBackColor; }
  void SetCondBackColor(vcl::TColor value) override { fCondBackColor = value; }
  const String& ExpressionBackColor() const { return fExpressionBackColor; }
  void SetExpressionBackColor(StringView value) override { fExpressionBackColor = String(value); }
  bool BackFillRectangle() const { return fBackFillRectangle; }
  void SetBackFillRectangle(bool value) override { fBackFillRectangle = value; }
  bool CondBold() const { return fCondBold; }
  void SetCondBold(bool value) override { fCondBold = value; }
  bool CondItalic() const { return fCondItalic; }
  void SetCondItalic(bool value) override { fCondItalic = value; }
  bool IsForeColor() const { return fIsForeColor; }
  void SetIsForeColor(bool value) override { fIsForeColor = value; }
  vcl::TColor ForeColor() const { return fForeColor; }
  void SetForeColor(vcl::TColor value) override { fForeColor = value; }
  bool IsBackColor() const { return fIsBackColor; }
  void SetIsBackColor(bool value) override { fIsBackColor = value; }
  vcl::TColor BackColor() const { return fBackColor; }
  void SetBackColor(vcl::TColor value) override { fBackColor = value; }
  bool Bold() const { return fBold; }
  void SetBold(bool value) override { fBold = value; }
  bool Italic() const { return fItalic; }
  void SetItalic(bool value) override { fItalic = value; }
  const String& DisplayMask() const { return fDisplayMask; }
  void SetDisplayMask(StringView value) override { fDisplayMask = String(value); }
  bool DisplayPercent() const { return fDisplayPercent; }
  void SetDisplayPercent(bool value) override { fDisplayPercent = value; }
  bool IsOver100Color() const { return fIsOver100Color; }
  void SetIsOver100Color(bool value) override { fIsOver100Color = value; }
  vcl::TColor Over100Color() const { return fOver100Color; }
  void SetOver100Color(vcl::TColor value) override { fOver100Color = value; }
  const String& BusinessObjectCLSID() const { return fBusinessObjectCLSID; }
  void SetBusinessObjectCLSID(StringView value) override { fBusinessObjectCLSID = String(value); }

  // --- values ------------------------------------------------------------------------------
  // The name or expression the column evaluates.
  String GetProperDBMeaning() override;
  // The cell value of the current record of `dataSet` (the grid's data set
  // when nil): a linked column's field read directly, anything else
  // evaluated (Evaluate). Starts as "?????".
  TZtEvalDisplayResult GetDisplayValue(TDataSet* dataSet = nullptr) override;
  String GetDisplayValueAsString(TDataSet* dataSet = nullptr) override { return GetDisplayValue(dataSet).Data; }
  // `expression` for the current record. Over a memory data set the
  // grid's field-list evaluator reads the record's fields; otherwise the
  // object evaluator reads the record's business object (linked and
  // counted columns) or, for an expression column, the record's fields and
  // the object its link field (FieldName) names, loaded through the object
  // space. Values of an object are kept per OID, version and `subKey` (0
  // cell value, 1 condition, 2 background colour). A failure becomes the
  // text "Chyba (message)"; a lost connection passes.
  TZtEvalDisplayResult Evaluate(StringView expression, Integer subKey, TDataSet* dataSet) override;
  // The condition for the current record of the grid's data set; False on
  // any error.
  bool EvalCondition();
  // The colour ExpressionBackColor computes; white when the evaluator
  // refuses or fails.
  Integer EvalExpressionBackColor();
  // The values kept per business object and version (made on the first
  // value of an object when the configured size is above 0): a repaint
  // takes them instead of evaluating again. Edited records are evaluated
  // afresh while they are drawn selected. Nil until then.
  TZtQREvResultCache* Cache() const { return fCache.get(); }
  void ClearCache() override;
  // The current record's values are evaluated again on next use; without a
  // current object the whole cache is emptied. Over a data set that is not
  // an object data set it raises "Výraz nie je možné vyhodnotiť".
  void ClearCacheOnCurrentRow() override;
  // Paints the cell of the current record: text with the fixed or the
  // conditional colours and font styles, or a check box.
  void Draw(const TRect& rect, TGridDrawState state) override;
  TGridDrawState LastDrawState() const { return fGridDrawState; }
  // How often the fields of a record were copied for an evaluation: once
  // per drawn cell at most, and not while its values are kept.
  Integer ContextFills() const { return fContextFills; }

 private:
  IZtColumnToColExtenderConnector* fColumn;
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
  // A counted column's value list: 0 not loaded yet, 1 none found, 2
  // loaded; the number its first line stands for.
  std::vector<String> fHiddenList;
  Integer fHiddenState = 0;
  Integer fHiddenStartValue = 1;

  // What the evaluations of one record read: the evaluator, the object
  // the values are kept for, and the record's fields (copied only when a
  // value is not kept).
  struct TZtColEvalContext;
  // While a cell is drawn, its value, condition and colour share one
  // context, built on first use; nil outside drawing.
  struct TZtColCellContext;
  TZtColCellContext* fCellContext = nullptr;
  // How often a record's fields were copied for an evaluation.
  Integer fContextFills = 0;

  // Sets the evaluator and the object of the record of `dataSet` (the
  // grid's when nil). False when there is nothing to evaluate (an
  // expression column whose link field holds no valid object id).
  bool PrepareContext(TDataSet* dataSet, TZtColEvalContext& context);
  // Copies the record's fields into the context, once.
  void FillContext(TZtColEvalContext& context);
  // The context for `dataSet`: the drawn cell's when it is for the same
  // data set, else `local`, prepared. Nil when there is nothing to
  // evaluate.
  TZtColEvalContext* ContextFor(TDataSet* dataSet, TZtColEvalContext& local);
  // The evaluator's display value, finished by the display type.
  TZtEvalDisplayResult EvaluateIn(TZtColEvalContext& context, StringView expression);
  // The cache, made on first use; nil when the configured size is 0 or less.
  TZtQREvResultCache* NeededCache();
  // Where a value is kept: the cache (nil without the context's object, or
  // when nothing is kept), the key, the object's version and whether the
  // look-up found it.
  struct TZtColKeptAt {
    TZtQREvResultCache* Cache = nullptr;
    String Key;
    Integer Version = 0;
    TQREvResultCacheFoundState Found = cfsNotFound;
  };
  // ContextFor, and where its object's values are kept. While the record
  // is edited and drawn selected, its entry of `editedSubKey` is stale.
  TZtColEvalContext* KeptContext(TDataSet* dataSet, TZtColEvalContext& local, Integer editedSubKey, TZtColKeptAt& at);
  // A counted column's number as the line of its value list (loaded on
  // first use); other texts unchanged.
  String CountedText(const String& text);
  // The value list of the field the expression names, from its class's
  // field description; state 1 when there is none.
  void LoadHiddenList();
  // A linked column's field of `dataSet`, read directly.
  void ReadLinkedField(TField* field, TZtEvalDisplayResult& result);

  // The script hook that may change the canvas before a cell is painted
  // (with a context of the grid's object space only).
  void RaiseCanvasHook();
  // The value as text with the fixed or conditional colours and styles,
  // on a rounded rectangle with BackFillRectangle.
  void DrawText(const TRect& rect, StringView text);
  void DrawCheck(const TRect& rect, bool checked, bool enabled);
  // A bar over `part` of the cell (1 the whole), marked past 100 %.
  void DrawPercent(const TRect& rect, double part, StringView text);
  // The text without its minus, and the sign at the cell's left edge.
  void DrawDifference(const TRect& rect, StringView text);
  // The texts of the two fields of a "$first$second" name.
  void DrawTwoFields(const TRect& rect, StringView name);
};

// A column's two interfaces both have a GetFieldName: the layout view
// answers the extender's field name, the extender's connector the column's
// own. Each base gives its reading a name of its own.
class TZtGridColumnView : public virtual IZtGridColumn {
 public:
  String GetFieldName() final { return GetExtenderFieldName(); }

 protected:
  virtual String GetExtenderFieldName() = 0;
};
class TZtColumnConnectorView : public virtual IZtColumnToColExtenderConnector {
 public:
  String GetFieldName() final { return GetColumnFieldName(); }

 protected:
  virtual String GetColumnFieldName() = 0;
};

// A DB grid column with an extender. Not reference counted: the collection
// owns it.
class TZtColumn : public TColumn, public TZtColumnConnectorView, public TZtGridColumnView {
  VCL_CLASS(TZtColumn, TColumn)
  explicit TZtColumn(vcl::TCollection* collection = nullptr);
  ~TZtColumn() override;

  rtl::HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }

  // The base properties; another framework column's extender settings too.
  void Assign(vcl::TPersistent* source) override;

  TZtColExtender* ColExtender() const { return fColExtender.get(); }
  // Copies the settings; the column keeps its own extender.
  void SetColExtender(TZtColExtender* value) { fColExtender->Assign(value); }
  const String& Hint() const { return fHint; }
  void SetHint(StringView value) { fHint = String(value); }

  // The extender's ColumnID while it is active; else the field name; else
  // "^" and the title caption with every "=" made "^".
  String GetIdentificator() override;
  // The extender's proper meaning while it is active; else the field name.
  String CookFieldName() override;
  // The column lies among the grid's fixed columns.
  bool IsFixed() const;
  // The grid as its columns see it; nil without one.
  IZtGridToColumnConnector* GridConnector() const { return dynamic_cast<IZtGridToColumnConnector*>(Grid()); }
  // True while the extender is inactive, else the extender's flag.
  bool IsSystem() const { return fColExtender->Active() ? fColExtender->IsSystem() : true; }

  // --- what the extender asks of its column -----------------------------------------
  IZtGridToColumnConnector* GetGrid() override { return GridConnector(); }
  void SetFieldName(StringView value) override { TColumn::SetFieldName(value); }
  vcl::TAlignment GetAlignment() override { return Alignment(); }
  void SetAlignment(vcl::TAlignment value) override { TColumn::SetAlignment(value); }
  Integer GetIndex() override { return Index(); }
  void SetIndex(Integer value) override { TColumn::SetIndex(value); }
  TColumn* GetInstance() override { return this; }

  // --- the column as a layout manager sees it ---------------------------------------
  bool GetVisible() override { return Visible(); }
  // The assigned width, else the default one, whether the column shows or
  // not.
  Integer GetRealWidth() override { return RealWidth(); }
  String GetTitleCaption() override { return Title()->Caption(); }
  bool GetIsFixed() override { return IsFixed(); }
#define ZT_GRID_COLUMN_FORWARD(Name, Type) \
  Type Get##Name() override { return fColExtender->Get##Name(); }
  ZT_GRID_COLUMN_FORWARD(Active, bool)
  bool GetActiveOnSystem() override { return fColExtender->ActiveOnSystem(); }
  ZT_GRID_COLUMN_FORWARD(IsSystem, bool)
  ZT_GRID_COLUMN_FORWARD(IsDesign, bool)
  ZT_GRID_COLUMN_FORWARD(ColumnType, TZtUserDefColType)
  ZT_GRID_COLUMN_FORWARD(DisplayType, TZtUserDefColDisplayType)
  ZT_GRID_COLUMN_FORWARD(Expression, String)
  ZT_GRID_COLUMN_FORWARD(DisplayLinkedField, String)
  ZT_GRID_COLUMN_FORWARD(ConditionalFormat, bool)
  ZT_GRID_COLUMN_FORWARD(Condition, String)
  ZT_GRID_COLUMN_FORWARD(IsCondForeColor, bool)
  ZT_GRID_COLUMN_FORWARD(CondForeColor, Integer)
  ZT_GRID_COLUMN_FORWARD(IsCondBackColor, bool)
  ZT_GRID_COLUMN_FORWARD(CondBackColor, Integer)
  ZT_GRID_COLUMN_FORWARD(ExpressionBackColor, String)
  ZT_GRID_COLUMN_FORWARD(BackFillRectangle, bool)
  ZT_GRID_COLUMN_FORWARD(CondBold, bool)
  ZT_GRID_COLUMN_FORWARD(CondItalic, bool)
  ZT_GRID_COLUMN_FORWARD(IsForeColor, bool)
  ZT_GRID_COLUMN_FORWARD(ForeColor, Integer)
  ZT_GRID_COLUMN_FORWARD(IsBackColor, bool)
  ZT_GRID_COLUMN_FORWARD(BackColor, Integer)
  ZT_GRID_COLUMN_FORWARD(Bold, bool)
  ZT_GRID_COLUMN_FORWARD(Italic, bool)
  ZT_GRID_COLUMN_FORWARD(DisplayMask, String)
  ZT_GRID_COLUMN_FORWARD(DisplayPercent, bool)
  ZT_GRID_COLUMN_FORWARD(IsOver100Color, bool)
  ZT_GRID_COLUMN_FORWARD(Over100Color, Integer)
  ZT_GRID_COLUMN_FORWARD(BusinessObjectCLSID, String)
#undef ZT_GRID_COLUMN_FORWARD

 protected:
  String GetExtenderFieldName() override { return fColExtender->GetFieldName(); }
  String GetColumnFieldName() override { return FieldName(); }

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
