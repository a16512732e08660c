// The multi grid: a data grid drawn from scratch that shows each record of
// its data set as one row of one or more lines of cells. Every column names
// a layout, a line and an order; records choose their layout
// (DefaultLayout, OnLayoutIndexNeeded), so records of one data set may look
// different. Each visible row is rendered into a bitmap of its own
// (TZtActiveRows) and only rows marked dirty (and the current row) are
// rendered again; painting copies the bitmaps to the window.
//
// Besides the grid, the unit holds its columns (text, Boolean, date,
// numeric time, lookup), the row cache, the colour service, the grid's
// data link and layout listeners, the bookmark list of the selected rows
// and the settings string of the column widths.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/uZtAutoConfirmation.h"
#include "base/lib/cmpl/uZtGridCommon.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/cmpl/uZtPopupMenu.h"
#include "platform/classes/ClassesReadState.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbFields.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlGenerics.h"
#include "platform/vcl/VclControls.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uZtDataLinks.h"
#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/iBOHostInterfaces.h"
#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uDataCol.h"
#include "base/lib/Core/uParams.h"

namespace rtl {
class TList;
class TStrings;
class TStringList;
}

namespace zt {
class TZCLPopupWindow;
}

namespace zt::mg {

using rtl::Byte;
using rtl::Integer;
using rtl::String;
using rtl::StringView;
using rtl::Word;
using vcl::TColor;
using vcl::TDataSet;
using vcl::TField;
using vcl::TRect;
using vcl::TShiftState;

class TZtMultiGrid;
class TZtInplaceEdit;
class TZtExchangeWaitWinBoard;
class TZtMultiGridCustomColumn;

// --- errors --------------------------------------------------------------------------------

class EMultiGrid : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};
class EMultiGridNilColumn : public EMultiGrid {
 public:
  using EMultiGrid::EMultiGrid;
};

inline constexpr char16_t SZtMultiGridNilColumn[] = u"Column must not be nil!";
inline constexpr char16_t SZtMultiGridNotGrid[] = u"Grid is not TZtMultiGrid";
inline constexpr char16_t SZtMultiGridCellError[] = u"Chyba!";
inline constexpr char16_t SZtMultiGridValueNotAllowed[] = u"Táto hodnota nie je povolená: %s";
inline constexpr char16_t SZtMultiGridNotADate[] = u"Hodnota \"%s\" nie je platný dátum";
// A pick-list item longer than the column's field holds.
inline constexpr char16_t SZtMultiGridPickItemTooLong[] = u"Položka „%s“ je dlhšia, ako pole pojme.";
inline constexpr char16_t SZtMultiGridLinePart[] = u"%d. časť riadku";
inline constexpr char16_t SZtMultiGridWholeRow[] = u"Celý riadok";
inline constexpr char16_t SZtMultiGridProtected[] = u"*****";
inline constexpr char16_t SZtMultiGridToggleHint[] = u"Prepne zobrazenie riadku (%s)";
inline constexpr char16_t SZtMultiGridMenuHint[] = u"Otvorí ponuku (%s)";
inline constexpr char16_t SZtMultiGridNoContext[] =
    u"Zoznam nie je možné kopírovať: nie je známy používateľ, ktorého oprávnenie by sa overilo.";
// The security point and operation that guard copying a list (the DB
// grid's as well).
inline constexpr rtl::TGUID SZtMultiGridCopyPoint = SZtGridCopyPoint;
inline constexpr rtl::TGUID SZtMultiGridCopyOperation = SZtGridCopyOperation;

// --- options and events ----------------------------------------------------------------------

enum TZtMultiGridOption : Byte {
  goHeaders,
  goGap,
  goFixRowLines,
  goFixColLines,
  goRowLines,
  goColLines,
  goAllowDelete,
  goAllowInsert,
  goAllowAppend,
  goAllowEdit,
  goAlwaysShowEditor,
  goAlwaysShowSelection,
  goCancelOnExit,
  goMultiSelect,
  goRepaintAllLines,
  goClearHighlightRowOnLostFocus
};
using TZtMultiGridOptions = rtl::TSet<TZtMultiGridOption>;
// A new grid's options: goHeaders to goAllowEdit.
TZtMultiGridOptions ZtMultiGridDefaultOptions();

enum TZtGridState : Byte { gsNormal, gsColSizing };
enum TZtHowToSelectCommonDataSet : Byte { hsAll, hsInverse };
enum TZtGridColumtKind : Byte { ckText, ckLookup, ckCombo, ckUser };
enum TZtColumnButtonStyle : Byte { cbsAuto, cbsEllipsis, cbsNone };

using TZtGetLayoutIndexEvent = rtl::TMethod<void(rtl::TObject*, Integer&)>;
using TZtSelectFirstColumnEvent = rtl::TMethod<void(rtl::TObject*, TZtMultiGridCustomColumn*&)>;
using TZtGetCellFontPropsEvent = rtl::TMethod<void(rtl::TObject*, TZtMultiGridCustomColumn*&, vcl::TFont*&)>;
using TZtGetCellAlignmentEvent =
    rtl::TMethod<void(rtl::TObject*, TZtMultiGridCustomColumn*&, vcl::TAlignment&, bool&)>;
using TZtGetCellDecimalPlacesEvent = rtl::TMethod<void(rtl::TObject*, TZtMultiGridCustomColumn*&, Byte&)>;
using TZtGetBoundaryValuesEvent = rtl::TMethod<void(rtl::TObject*, TZtMultiGridCustomColumn*&, double&, double&)>;
using TZtGetBackgroundColorEvent =
    rtl::TMethod<void(rtl::TObject*, TZtMultiGridCustomColumn*, Integer, bool, bool, TColor&)>;
using TZtOnCellChangeEvent = rtl::TMethod<void(TZtMultiGridCustomColumn*, TZtMultiGridCustomColumn*)>;
using TZtOnGetColumnReadOnlyEvent = rtl::TMethod<void(TZtMultiGridCustomColumn*, bool&)>;

// The highest layout, line and order a column takes: more than a person
// lays out, and few enough that the grid's layout work stays small.
inline constexpr Integer ZtMultiGridMaxPlace = 255;
// The widest and tallest cell, and the tallest row, in pixels (more than a
// screen shows): the row bitmaps and the sums of the layout stay bounded.
inline constexpr Integer ZtMultiGridMaxExtent = 4096;

using TZtColumnTextEvent = rtl::TMethod<void(TZtMultiGridCustomColumn*, String&)>;
using TZtColumnEvent = rtl::TMethod<void(TZtMultiGridCustomColumn*)>;
using TZtIsValidCharEvent = rtl::TMethod<bool(TZtMultiGridCustomColumn*, rtl::Char)>;
using TZtOnCompletionEvent = rtl::TMethod<void(TZtMultiGridCustomColumn*, String&)>;
using TZtOnAllowUserActionEvent = rtl::TMethod<void(TZtMultiGridCustomColumn*, bool&)>;

// --- columns -----------------------------------------------------------------------------------

// The base of the grid's columns: one field of the grid's data source, a
// place in a layout (Layout, Line, Order), a size and a caption, the
// conversions between the field's value and the cell text.
class TZtMultiGridCustomColumn : public vcl::TComponent {
  VCL_CLASS(TZtMultiGridCustomColumn, vcl::TComponent)
  explicit TZtMultiGridCustomColumn(vcl::TComponent* owner = nullptr);
  ~TZtMultiGridCustomColumn() override;

  TZtMultiGrid* Grid() const { return fGrid; }
  // The grid that set the column aside while it shows another line (the
  // column is then in no grid's shown columns); nil otherwise.
  TZtMultiGrid* AsideGrid() const { return fAsideGrid; }
  // Joins a grid (nil leaves it, also the grid that set it aside); anything
  // but a multi grid raises ZtError 5400 "Grid is not TZtMultiGrid". The
  // grid that set the column aside keeps it so.
  void SetParentComponent(vcl::TComponent* value) override;
  // The grid it is in, or the one that set it aside.
  vcl::TComponent* GetParentComponent() const override;
  bool HasParent() const override { return fGrid || fAsideGrid; }
  void Loaded() override;

  Integer Left() const { return fLeft; }
  void SetLeft(Integer value) { fLeft = value; }
  Integer Top() const { return fTop; }
  void SetTop(Integer value) { fTop = value; }
  Integer Width() const { return fWidth; }
  // The width stored: a hidden column's is the one it shows with again.
  Integer StoredWidth() const { return fVisible ? fWidth : fSaveWidth; }
  void SetWidth(Integer value);
  // Stored width without telling the grid (the elastic pass).
  void StoreWidth(Integer value) { fWidth = value; }
  // The stored height; 19 stands for the grid's default row height; never
  // lower than the grid's font row height while the grid has a window.
  Integer Height() const;
  Integer StoredHeight() const { return fHeight; }
  void SetHeight(Integer value);
  // Layout, line and order lie in 0 .. ZtMultiGridMaxPlace, width and
  // height in 0 .. ZtMultiGridMaxExtent; other values raise EPropertyError
  // "Invalid property value".
  Integer Layout() const { return fLayout; }
  void SetLayout(Integer value);
  Integer Line() const { return fLine; }
  void SetLine(Integer value);
  Integer Order() const { return fOrder; }
  void SetOrder(Integer value);
  bool Elastic() const { return fElastic; }
  void SetElastic(bool value);
  // Takes the flag off without telling the grid (the layout pass, which
  // leaves one elastic column to a line).
  void DropElastic() { fElastic = false; }
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool value);
  Integer MaxTextWidth() const { return fMaxTextWidth; }
  void SetMaxTextWidth(Integer value) { fMaxTextWidth = value; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  Integer SaveWidth() const { return fSaveWidth; }
  // The caption (with AutoSize its padded width is measured).
  String Caption();
  void SetCaption(StringView value);
  const String& Hint() const { return fHint; }
  void SetHint(StringView value);
  const String& FieldName() const { return fFieldName; }
  virtual void SetFieldName(StringView value);
  TZtGridColumtKind Kind() const { return fKind; }
  void SetKind(TZtGridColumtKind value);
  // The own switch, or the bound field is read-only.
  bool ReadOnly() const;
  void SetReadOnly(bool value) { fReadOnly = value; }
  Integer DropDownRows() const { return fDropDownRows; }
  void SetDropDownRows(Integer value) { fDropDownRows = value; }
  TZtColumnButtonStyle ButtonStyle() const { return fButtonStyle; }
  void SetButtonStyle(TZtColumnButtonStyle value) { fButtonStyle = value; }
  bool Complete() const { return fComplete; }
  void SetComplete(bool value) { fComplete = value; }
  // Made on first read.
  rtl::TStrings* PickList();
  void SetPickList(rtl::TStrings* value);
  bool HasPickList() const { return bool(fPickList); }
  TField* Field() const;
  TZtFieldDataLink* ColumnLink() const { return fColumnLink.get(); }
  bool ReadOnlyBackup() const { return fReadOnlyBackup; }
  void SetReadOnlyBackup() { fReadOnlyBackup = true; }
  void SetNoReadOnlyBackup() { fReadOnlyBackup = false; }

  String Text() { return GetText(); }
  void SetText(String value) { DoSetText(std::move(value)); }
  String DisplayText() { return GetDisplayText(); }
  vcl::TAlignment Alignment() { return GetAlignment(); }
  TRect GetBoundsRect() const;
  // Caption and width from the bound field.
  void LoadFieldDefaults();
  Integer DefaultWidthForField(TField* field);
  void UpdateReadOnly();

  rtl::TNotifyEvent OnRefreshColumnText;
  TZtOnAllowUserActionEvent OnAllowUserAction;
  TZtColumnTextEvent OnGetTextEvent;
  TZtColumnTextEvent OnSetTextEvent;
  TZtColumnEvent OnUserActionEvent;
  TZtColumnEvent OnHeaderClick;
  TZtIsValidCharEvent IsValidCharEvent;
  TZtColumnEvent OnChangeEvent;
  TZtColumnEvent OnDataChangeEvent;
  TZtOnCompletionEvent OnCompletionEvent;

  // --- the operations descendants override ---
  virtual vcl::TAlignment GetAlignment() { return vcl::taLeftJustify; }
  virtual void BindDataLink();
  // While the column is read: whether the grid's data set (when open) has
  // its field; raises EComponentReadError naming FieldName if not.
  void CheckReadField();
  virtual void RefreshText();
  virtual void LinkActiveChanged();
  virtual void LinkUpdateData() {}
  virtual void LinkDataChanged();
  virtual void EditorTextChanged(rtl::TObject* sender);
  virtual String GetText();
  virtual String GetDisplayText() { return GetText(); }
  virtual bool IsValidChar(rtl::Char c);
  // Pick-list prefix completion for lookup kinds, then OnCompletionEvent;
  // true when the text changed.
  virtual bool CompleteText(String& text);
  virtual void DoSetText(String value);
  virtual void CloseEditorPopup() {}
  // The current business object decides whether the column is read-only;
  // the answer is the effective ReadOnly.
  virtual bool ReadOnlyFromObject(rtl::TObject*) { return false; }
  virtual void UserAction();
  virtual void AfterSetInplaceEdit();
  virtual String GetEditMask();
  virtual Integer GetEditLimit();
  // The column's own key handling in the editor (Space of Boolean
  // columns, plus and minus of date columns); true when consumed.
  virtual bool EditorKeyDown(Word& key, TShiftState shift);

 protected:
  void Changed();
  // The editor's button images (normal, disabled, hot and pressed) and
  // colours (transparent or the look's).
  void SetEditorButton(Integer normal, Integer disabled, Integer hot, bool transparent);
  // Shows a conversion failure over the grid's form and aborts silently.
  [[noreturn]] void ValueRefused(TField* field, StringView format, StringView text);
  // A name typed into a lookup field's cell: the key of the lookup data
  // set's record whose result shows that name (ignoring case) goes into
  // the record's key fields; an empty text clears them; a name no record
  // shows is refused ("Táto hodnota nie je povolená: %s").
  void SetLookupText(TField* field, const String& text);
  // The column's own settings, made from the current ones when first asked
  // for: a column that never asks reads the current ones and keeps no copy
  // (a form of many columns holds one set, not one a column).
  rtl::TFormatSettings& ColumnFormatSettings();
  const rtl::TFormatSettings& FormatSettingsInUse() const;
  // The business object that owns the column's field in `object`: the
  // object itself or one it references; nil without one.
  IPtr<IZtBusinessObject> FieldOwner(const IPtr<IZtBusinessObject>& object);

 private:
  // Refuses the read: "Error reading <name>.FieldName: <why>".
  [[noreturn]] void RefuseReadField(const String& why);
  void LinkActive(rtl::TObject*) { LinkActiveChanged(); }
  void LinkData(rtl::TObject*) { LinkDataChanged(); }
  void LinkUpdate(rtl::TObject*) { LinkUpdateData(); }
  void MeasureText(const String& text);
  // With an object data set: the current object (or the object that owns
  // the field path) may close the field for editing.
  void ReadOnlyFromCurrentObject();

  friend class TZtMultiGrid;
  TZtMultiGrid* fGrid = nullptr;
  TZtMultiGrid* fAsideGrid = nullptr;
  Integer fTop = 0;
  Integer fLeft = 0;
  bool fVisible = true;
  String fCaption;
  std::unique_ptr<rtl::TStrings> fPickList;
  Integer fSaveWidth = 0;
  Integer fWidth = 100;
  Integer fHeight = 19;
  Integer fLayout = 0;
  Integer fLine = 0;
  Integer fOrder = 0;
  bool fReadOnly = false;
  bool fElastic = false;
  String fFieldName;
  TZtGridColumtKind fKind = ckText;
  std::unique_ptr<TZtFieldDataLink> fColumnLink;
  Integer fDropDownRows = 7;
  TZtColumnButtonStyle fButtonStyle = cbsAuto;
  bool fComplete = false;
  bool fReadOnlyBackup = false;
  bool fAutoSize = false;
  Integer fMaxTextWidth = 0;
  String fHint;
  std::unique_ptr<rtl::TFormatSettings> fFS;
};

// The plain published column: the field's alignment and character test.
class TZtMultiGridColumn : public TZtMultiGridCustomColumn {
  VCL_CLASS(TZtMultiGridColumn, TZtMultiGridCustomColumn)
  explicit TZtMultiGridColumn(vcl::TComponent* owner = nullptr) : TZtMultiGridCustomColumn(owner) {}
  vcl::TAlignment GetAlignment() override;
  bool IsValidChar(rtl::Char c) override;
};

// A Boolean field shown as one of the two words of its pick list ("Nie"
// for false, "Áno" for true); Space in the editor flips it.
class TZtMultiGridBooleanColumn : public TZtMultiGridColumn {
  VCL_CLASS(TZtMultiGridBooleanColumn, TZtMultiGridColumn)
  explicit TZtMultiGridBooleanColumn(vcl::TComponent* owner = nullptr);
  String GetText() override;
  void DoSetText(String value) override;
  bool EditorKeyDown(Word& key, TShiftState shift) override;
  // Flips the field's value (through the grid's editing road).
  void Toggle();
};

inline constexpr char16_t SZtMultiGridEmptyDate[] = u"  .  .    ";
inline constexpr char16_t SZtMultiGridWrongDate[] = u"Chybne zadaný dátum.";

// A date field, typed in the default date format; plus and minus move it a
// day (Shift a month, Shift+Ctrl a year); the editor's button drops a
// calendar down. With ShowTime the time of day is shown and kept.
class TZtMultiGridDateColumn : public TZtMultiGridColumn {
  VCL_CLASS(TZtMultiGridDateColumn, TZtMultiGridColumn)
  explicit TZtMultiGridDateColumn(vcl::TComponent* owner = nullptr);
  ~TZtMultiGridDateColumn() override;
  bool ShowTime() const { return fShowTime; }
  void SetShowTime(bool value) { fShowTime = value; }
  String GetText() override;
  void DoSetText(String value) override;
  bool IsValidChar(rtl::Char c) override;
  bool EditorKeyDown(Word& key, TShiftState shift) override;
  // Closes the calendar without taking its date.
  void CloseEditorPopup() override;
  // The editor's button shows the calendar's glyphs.
  void AfterSetInplaceEdit() override;
  // The editor's button: the calendar opens, or closes taking its date.
  void UserAction() override;
  // Stores the date into the field (whole days; with ShowTime the field's
  // time of day stays) and shows it in the editor.
  void ApplyDate(double date);
  // The column's calendar: a popup window owned by the grid, made on first
  // read (nil without a grid).
  TZCLPopupWindow* PopupWindow();
  bool PopupVisible() const { return fPopupVisible; }
  // Opens the calendar by the editor on the cell's date (today written
  // first into an empty cell); nothing for a read-only column.
  void ShowPopup();
  // The calendar's close-up: hides it, taking its date when `accept`.
  void ClosePopup(bool accept);

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  bool fShowTime = false;
  bool fPopupVisible = false;
  TZCLPopupWindow* fPopup = nullptr;
};

// A duration in seconds shown as hours, minutes, seconds and hundredths
// ("01:02:03,50").
class TZtMultiGridNumericTimeColumn : public TZtMultiGridColumn {
  VCL_CLASS(TZtMultiGridNumericTimeColumn, TZtMultiGridColumn)
  explicit TZtMultiGridNumericTimeColumn(vcl::TComponent* owner = nullptr) : TZtMultiGridColumn(owner) {}
  const String& EditMask() const { return fMask; }
  void SetEditMask(StringView value) { fMask = String(value); }
  String GetEditMask() override;
  String GetText() override;
  void DoSetText(String value) override;

 private:
  String fMask;
};

class TZtMultiGridLookupColumn;
// The lookup column's events (its values asked for).
using TZtMultiGridLookupColumnEvent = rtl::TMethod<void(TZtMultiGridLookupColumn*)>;

// Stored values shown by name: Values holds name=value lines.
class TZtMultiGridLookupColumn : public TZtMultiGridColumn {
  VCL_CLASS(TZtMultiGridLookupColumn, TZtMultiGridColumn)
  explicit TZtMultiGridLookupColumn(vcl::TComponent* owner = nullptr);
  ~TZtMultiGridLookupColumn() override;
  rtl::TStrings* Values();
  void SetValues(rtl::TStrings* value);
  bool TextFromField() const { return fTextFromField; }
  void SetTextFromField(bool value) { fTextFromField = value; }
  bool RefreshValuesInGetText() const { return fRefreshValuesInGetText; }
  void SetRefreshValuesInGetText(bool value) { fRefreshValuesInGetText = value; }
  TZtMultiGridLookupColumnEvent OnGetValues;
  String GetText() override;
  void DoSetText(String value) override;
  bool IsValidChar(rtl::Char c) override;
  void AfterSetInplaceEdit() override;
  void Loaded() override;
  // The names of Values become the pick list (at most 7 rows drop down).
  void UpdatePickList();

 private:
  void ValuesChanged(rtl::TObject*) { UpdatePickList(); }
  std::unique_ptr<rtl::TStringList> fValues;
  bool fTextFromField = false;
  bool fRefreshValuesInGetText = false;
};

// --- roll columns ---------------------------------------------------------------------------

// Asked of a business object whether the user may edit a field path: the
// host's data-protection interface of the object (one interface ID, one
// table of methods; its first method answers for the path).
using IZtFieldEditCheck = IZtBusinessObjectDataProtection;
// Asked of a business object for its reference fields' rolls: the host's
// reference-field interface (one interface ID, one table of methods).
using IZtBusinessFieldSupport = IZtBOFieldAccess;

using TZtEventRoll = rtl::TMethod<void(TZtMultiGridCustomColumn*, IZtRoll*)>;
using TZtEventValidate = rtl::TMethod<void(TZtMultiGridCustomColumn*, bool, TZtParameters*, TZtValidate)>;

inline constexpr char16_t SZtMultiGridValidateAsync[] = u"Validate is in async request";

// A reference to a business object: the field holds the object's ID, the
// cell shows a text field of the object (by default its Code), looked up
// through the roll of the object's class; typed text is validated against
// the roll and the button opens the roll's list.
class TZtMultiGridCustomRollColumn : public TZtMultiGridCustomColumn {
  VCL_CLASS(TZtMultiGridCustomRollColumn, TZtMultiGridCustomColumn)
  explicit TZtMultiGridCustomRollColumn(vcl::TComponent* owner = nullptr);
  ~TZtMultiGridCustomRollColumn() override;

  // Packed (26 characters).
  String ClassID() const;
  void SetClassID(StringView packed);
  const rtl::TGUID& ClassGuid() const { return fClassID; }
  void SetClassGuid(const rtl::TGUID& value);
  Integer SecurityMask() const { return fSecurityMask; }
  void SetSecurityMask(Integer value);
  virtual bool ForcedField() { return fForcedField; }
  void SetForcedField(bool value) { fForcedField = value; }
  // Extra roll parameters, one name=value line each.
  rtl::TStrings* Parameters() const;
  void SetParameters(rtl::TStrings* value);
  // The shown field of the referenced object; empty reads the roll's
  // default text key, then "Code".
  String TextField();
  void SetTextField(StringView value) { fTextField = String(value); }
  // The column's own text field, as set (what a form stream keeps).
  const String& OwnTextField() const { return fTextField; }
  bool CallGetTextEvent() const { return fCallGetTextEvent; }
  void SetCallGetTextEvent(bool value) { fCallGetTextEvent = value; }
  virtual String DataText() { return fDataText; }
  virtual void SetDataText(StringView value);
  // The roll of the class, loaded through the context's roll provider on
  // first use; nil without a class or a context.
  IPtr<IZtRoll> Roll();
  // True: the text or ID is valid (or was chosen from the list).
  bool Validate(TZtValidate type);
  bool CorrectDataText();
  void WriteDataText(bool correctFirst);
  void LoadText();
  bool InAsyncRequest() const { return fInAsyncRequest; }
  // Message 1690: the answer of a validation that a docked roll finished
  // later (the first parameter is the request, an IZtValidateRequest).
  void WMAsyncValidate(vcl::TMessage& message);

  TZtEventRoll OnAfterLoadRoll;
  TZtEventValidate OnBeforeValidate;
  TZtEventValidate OnAfterValidate;
  rtl::TNotifyEvent OnCheckClassID;

  virtual bool CheckClassID();
  virtual IPtr<IZtContext> GetContext();
  virtual void InitRollParams(TZtParameters* params, TZtValidate type);
  virtual void ReadRollResult(TZtParameters* params);
  virtual void DoBeforeValidate(bool result, TZtParameters* params, TZtValidate type);
  virtual void DoAfterValidate(bool result, TZtParameters* params, TZtValidate type);
  virtual void PostValue(bool valid);

  void RefreshText() override;
  void LinkUpdateData() override;
  String GetText() override { return fText; }
  String GetDisplayText() override;
  bool CompleteText(String& text) override;
  void DoSetText(String value) override;
  bool ReadOnlyFromObject(rtl::TObject* object) override;
  void UserAction() override;
  Integer GetEditLimit() override { return 0; }

 protected:
  bool AllowRollInitParams() const { return fAllowRollInitParams; }
  // Looks up the text of `id` with the wait window switched off.
  String LookUpText(const String& id);
  // A validation ended (its result read, the ID written, OnAfterValidate
  // raised).
  virtual void AfterFinishValidate(TZtValidate, TZtParameters*, bool) {}
  // The reference-field interface of the business object that owns the
  // field (the object data set's current object, or an object it
  // references) and the field's code there; false without one.
  bool FieldRollSupport(IPtr<IZtBusinessFieldSupport>& support, Integer& code);

 private:
  void FinishValidate(TZtValidate type, TZtParameters* params, bool result);
  rtl::TGUID fClassID{};
  IPtr<IZtRoll> fRoll;
  bool fInAsyncRequest = false;
  TZtValidate fAsyncType = vkFindExact;
  bool fForcedField = false;
  Integer fSecurityMask = 0;
  String fDataText;
  std::unique_ptr<rtl::TStringList> fParameters;
  String fTextField = u"Code";
  String fText;
  bool fCorrectingDataText = false;
  bool fIDSelectedFromRoll = false;
  std::unique_ptr<TZtExchangeWaitWinBoard> fExchangeWaitWinBoard;
  bool fAllowRollInitParams = false;
  bool fCallGetTextEvent = false;
};

// The roll column with its class given: the roll adds its own parameters
// while a validation fills them.
class TZtMultiGridRollColumn : public TZtMultiGridCustomRollColumn {
  VCL_CLASS(TZtMultiGridRollColumn, TZtMultiGridCustomRollColumn)
  explicit TZtMultiGridRollColumn(vcl::TComponent* owner = nullptr) : TZtMultiGridCustomRollColumn(owner) {}
  void InitRollParams(TZtParameters* params, TZtValidate type) override;
};

// The roll column of a business-object field: the class and security
// mask of the roll come from the bound field of the object data set's
// class, and the business object takes part in filling the roll's
// parameters and hears of every validation.
class TZtMultiGridObjectRollColumn : public TZtMultiGridCustomRollColumn {
  VCL_CLASS(TZtMultiGridObjectRollColumn, TZtMultiGridCustomRollColumn)
  explicit TZtMultiGridObjectRollColumn(vcl::TComponent* owner = nullptr) : TZtMultiGridCustomRollColumn(owner) {}
  // ClassID and SecurityMask from the roll information of the field in the
  // data set's class (its dummy object); the null class and 0 when the
  // data set is not an object data set or the field has no roll.
  void ResolveClassID();
  void SetFieldName(StringView value) override;
  void Loaded() override;
  void BindDataLink() override;
  bool CheckClassID() override;
  // Whether the owning object says the field must hold an existing object.
  bool ForcedField() override;
  void InitRollParams(TZtParameters* params, TZtValidate type) override;

 protected:
  void AfterFinishValidate(TZtValidate type, TZtParameters* params, bool result) override;
};

// --- the row cache -----------------------------------------------------------------------------

class TZtActiveRows;

// One visible row position: its bitmap, dirty state, cached layout and
// image index.
class TZtActiveRow {
 public:
  TZtActiveRow(TZtActiveRows* owner, Integer index);
  ~TZtActiveRow();
  bool Dirty() const { return fDirty || !fBitmap; }
  void SetDirty(bool value);
  vcl::TBitmap* Bitmap();
  bool HasBitmap() const { return bool(fBitmap); }
  void CreateBitmap(Integer height, Integer width);
  void DropBitmap() { fBitmap.reset(); }
  // Gives the bitmap up (for another row to reuse); the row is dirty.
  std::unique_ptr<vcl::TBitmap> TakeBitmap() { return std::move(fBitmap); }
  Integer Layout();
  Integer ImageIndex();
  Integer CachedLayout() const { return fLayout; }
  void ResetLayout() {
    DropBitmap();
    fLayout = -1;
  }
  void ResetImageIndex() { fImageIndex = -1; }

 private:
  Integer PositionInList() const;
  TZtActiveRows* fActiveRows;
  std::unique_ptr<vcl::TBitmap> fBitmap;
  bool fDirty = true;
  Integer fLayout = -1;
  Integer fImageIndex = -1;
};

// The bitmaps of the visible rows (index 0 = top row) and of the title.
class TZtActiveRows {
 public:
  // The rows in screen order; the cache frees them, not the list.
  using TZtActiveRowList = std::vector<TZtActiveRow*>;
  using IZtActiveRowList = TZtActiveRowList;
  explicit TZtActiveRows(TZtMultiGrid* grid);
  ~TZtActiveRows();
  TZtMultiGrid* Grid() const { return fGrid; }
  void Clear();
  // Every row dirty.
  void Refresh();
  // The records moved by `count` rows (positive: towards the end). The
  // rows that stay keep their bitmaps and state (they show the same
  // records); the rows that come in are dirty and reuse the bitmaps of the
  // rows that went.
  void Scroll(Integer count);
  bool GetExists(Integer index) const { return index >= 0 && index < Integer(fRows.size()); }
  TZtActiveRow* GetRows(Integer index);
  Integer Count() const { return fCount; }
  void SetCount(Integer value);
  Integer Width() const { return fWidth; }
  void SetWidth(Integer value);
  Integer Height() const { return fHeight; }
  void SetHeight(Integer value);
  Integer WorkBitmapIndex() const { return fWorkBitmapIndex; }
  // Selects the bitmap of a row (-1: the title) for drawing; at or beyond
  // Count raises ZtError 6.
  void SetWorkBitmapIndex(Integer value);
  vcl::TBitmap* WorkBitmap() const { return fWork; }
  vcl::TCanvas* Canvas() const;
  void ReleaseWorkDC();
  Integer RowListCount() const { return Integer(fRows.size()); }
  // Bitmaps made since the cache was created (a measure of the work).
  Integer BitmapsMade() const { return fBitmapsMade; }

 private:
  friend class TZtActiveRow;
  void EnsureRow(Integer index);
  void TrimRows();
  TZtMultiGrid* fGrid;
  TZtActiveRowList fRows;
  Integer fWorkBitmapIndex = -2;
  Integer fCount = 0;
  Integer fWidth = 0;
  Integer fHeight = 0;
  std::unique_ptr<vcl::TBitmap> fHeaderBitmap;
  // Bitmaps of rows a scroll freed, Width x Height, for the rows it adds.
  std::vector<std::unique_ptr<vcl::TBitmap>> fSpareBitmaps;
  vcl::TBitmap* fWork = nullptr;
  Integer fBitmapsMade = 0;
};

// --- the data link and the layout listeners ------------------------------------------------

class TZtGridLink : public TZtDataLink {
  VCL_CLASS(TZtGridLink, TZtDataLink)
  TZtGridLink();
  void SetGrid(TZtMultiGrid* grid) { fGrid = grid; }
  TZtMultiGrid* Grid() const { return fGrid; }
  // The editor changed the current record.
  void Modified() { fModified = true; }
  bool IsModified() const { return fModified; }
  // A modified record is drawn again; otherwise the data set cancels.
  void Reset();
  bool InUpdateData() const { return fInUpdateData; }
  // The data set is telling of a scroll (the platform's link reports a
  // scroll as a change of the data set too).
  bool InScroll() const { return fInScroll; }
  // The grid's current row when the scroll began.
  Integer RowIndexBeforeScroll() const { return fRowIndexBeforeScroll; }

 protected:
  void DataSetScrolled(Integer distance) override;

 private:
  void OnActive(rtl::TObject*);
  void OnDataSet(rtl::TObject*);
  void OnScrolled(Integer distance);
  void OnFocus(vcl::TField** field);
  void OnEditing(rtl::TObject*);
  void OnRecord(vcl::TField* field);
  void OnUpdate(rtl::TObject*);
  TZtMultiGrid* fGrid = nullptr;
  bool fModified = false;
  bool fInUpdateData = false;
  bool fInScroll = false;
  Integer fRowIndexBeforeScroll = -1;
};

// Hears of every rebuild of a grid's layouts.
class TZtGridEventCustomSink : public rtl::TObject {
 public:
  virtual void ColumnLayoutChanged() = 0;
};

// --- colours ----------------------------------------------------------------------------------

class TZtMultiGridColors {
 public:
  TZtMultiGridColors() = delete;
  // A custom style is active (the style services are on).
  static bool CustomStyle();
  static TColor GetBackgroundColor();
  static TColor GetColorForHorizontalLineRow(bool rowLine);
  static void GetColorsForRow(bool readOnly, bool focused, bool isActive, bool isSelect, bool forcedRO, bool isGap,
                              TColor& brush, TColor& pen, TColor& font);
  static TColor GetFocusedRowFrameColor(bool focused);
  static TColor GetHeaderFontColor(bool focused, bool hot);
};

// Puts another wait-window board in place of the calling thread's for a
// while (a board that shows nothing, so that looking texts up does not pop
// the wait window up) and puts the previous one back afterwards.
class TZtExchangeWaitWinBoard {
 public:
  enum TZtForModalStatus : Byte { fmsNone, fmsAny, fmsModal, fmsModeless };
  TZtExchangeWaitWinBoard() = default;
  void Init(IZtContext* context, TZtForModalStatus status) {
    fContext = context;
    fForModalStatus = status;
  }
  void SetContext(IZtContext* context) { fContext = context; }
  TZtForModalStatus ForModalStatus() const { return fForModalStatus; }
  void SetForModalStatus(TZtForModalStatus value) { fForModalStatus = value; }
  // Applies by the status: always (fmsAny), in a context without the site
  // container service (fmsModal) or with it (fmsModeless); a status other
  // than fmsNone needs a context.
  void OverrideBoard(IZtWaitWinBoard* board);
  void OverrideWithNullBoard();
  // The most recently replaced board back; nothing when none is.
  void RestoreBoard();
  Integer Depth() const { return Integer(fPreviousBoards.size()); }

 private:
  std::vector<IPtr<IZtWaitWinBoard>> fPreviousBoards;
  TZtForModalStatus fForModalStatus = fmsNone;
  IPtr<IZtContext> fContext;
};

// --- selection ------------------------------------------------------------------------------

// The selected rows as bookmarks, sorted by the data set's comparison.
class TZtBookmarkList {
 public:
  explicit TZtBookmarkList(TZtMultiGrid* grid) : fGrid(grid) {}
  virtual ~TZtBookmarkList() = default;
  virtual void Clear();
  bool Find(const vcl::TBookmark& item, Integer& index);
  Integer IndexOf(const vcl::TBookmark& item);
  void AddItem(const vcl::TBookmark& item);
  void DeleteItem(const vcl::TBookmark& item);
  void InvertItem(const vcl::TBookmark& item);
  // The same for many at once (sorted once and merged).
  void AddItems(std::vector<vcl::TBookmark> items);
  void DeleteItems(std::vector<vcl::TBookmark> items);
  void InvertItems(std::vector<vcl::TBookmark> items);
  // Takes out the marks whose bytes are those of `items` (records deleted,
  // whose bookmarks the data set may no longer compare), in one pass.
  void DropItems(const std::vector<vcl::TBookmark>& items);
  const vcl::TBookmark& GetItem(Integer index) const { return fList.at(size_t(index)); }
  Integer Count() const { return Integer(fList.size()); }
  const std::vector<vcl::TBookmark>& Items() const { return fList; }
  // The marks moved out: the list is empty after.
  std::vector<vcl::TBookmark> TakeItems();
  bool CurrentRowSelected();
  void SetCurrentRowSelected(bool value);
  // Drops bookmarks the data set no longer accepts; true when any went.
  bool Refresh();
  // Deletes every selected record, last first.
  void Delete();
  void SetLinkActive(bool value);
  bool LinkActive() const { return fLinkActive; }

 private:
  TDataSet* DataSet() const;
  // Sorted by the data set's comparison, without empty ones and repeats.
  void SortByDataSet(std::vector<vcl::TBookmark>& items);
  // The list and `items` (sorted first) merged by `merge`, one of the
  // sorted-range set operations, in the list's place.
  template <class TMerge>
  void MergeItems(std::vector<vcl::TBookmark> items, TMerge merge);
  vcl::TBookmark CurrentRowBookmark();
  void InsertBookmarkAt(Integer index, const vcl::TBookmark& item);
  void DeleteBookmarkAt(Integer index);
  // Keeps the marks whose flag in `gone` (one per mark, in order) is clear.
  void KeepUnflagged(const std::vector<char>& gone);
  TZtMultiGrid* fGrid;
  std::vector<vcl::TBookmark> fList;
  bool fLinkActive = false;
};

// --- the grid --------------------------------------------------------------------------------

class TZtMultiGrid : public vcl::TCustomControl, public virtual IZtDataLinkControl, public vcl::IReadStateKeeper {
  VCL_CLASS(TZtMultiGrid, vcl::TCustomControl)
  explicit TZtMultiGrid(vcl::TComponent* owner = nullptr);
  ~TZtMultiGrid() override;
  ZT_INTERFACE_TABLE(vcl::TCustomControl, IZtDataLinkControl)

  // A refused read puts back the current column (a column the stream hid,
  // moved or put before it moved the caret), the open editor and the marks
  // the read dropped as it turned multi-select off.
  std::function<void()> KeepReadState() override;

  // Columns handed over at once (an array of columns).
  using TColumnList = std::vector<TZtMultiGridCustomColumn*>;

  // The grid's columns, and those of one layout, in their order and
  // indexed by column: a column is found, added at the end and taken out
  // at a constant cost however many the list holds, so that a form of very
  // many columns is read and freed in time linear in their number. Taking
  // one out leaves a hole that the next read by position closes; holes
  // never outnumber the columns for long.
  class TZtColumnList {
   public:
    using value_type = TZtMultiGridCustomColumn*;
    using const_iterator = std::vector<TZtMultiGridCustomColumn*>::const_iterator;
    size_t size() const { return fItems.size() - fHoles; }
    bool empty() const { return size() == 0; }
    bool Contains(const TZtMultiGridCustomColumn* column) const { return fPositions.count(column) != 0; }
    // At the end; false (and nothing) when it is there already.
    bool Add(TZtMultiGridCustomColumn* column);
    void push_back(TZtMultiGridCustomColumn* column) { Add(column); }
    // False when it is not there.
    bool Remove(const TZtMultiGridCustomColumn* column);
    // -1 when it is not there.
    Integer IndexOf(const TZtMultiGridCustomColumn* column) const;
    // By position (raises EListError outside 0 .. size() - 1).
    TZtMultiGridCustomColumn* operator[](size_t index) const;
    TZtMultiGridCustomColumn* at(size_t index) const { return (*this)[index]; }
    // The last one (the list ends with a column, never with a hole).
    TZtMultiGridCustomColumn* back() const { return fItems.back(); }
    const_iterator begin() const;
    const_iterator end() const;
    void Clear();
    // In the order of TZtColumnComparer; columns of one place keep theirs.
    void Sort();
    std::vector<TZtMultiGridCustomColumn*> ToVector() const;

   private:
    void Compact() const;
    mutable std::vector<TZtMultiGridCustomColumn*> fItems;  // nil where one was taken out
    mutable std::unordered_map<const TZtMultiGridCustomColumn*, size_t> fPositions;
    mutable size_t fHoles = 0;
  };
  // One column list per layout.
  using TZtLayoutList = std::vector<TZtColumnList>;
  // The layout listeners, not owned (AddSink, RemoveSink).
  using TZtSinkList = std::vector<TZtGridEventCustomSink*>;
  // The lists as callers name them where they take one.
  using IZtColumnList = TZtColumnList;
  using IZtLayoutList = TZtLayoutList;
  using IZtSinkList = TZtSinkList;

  // Compares columns by Layout, then Line, then Order.
  using IZtColumnComparer = rtl::IComparer<TZtMultiGridCustomColumn*>;
  class TZtColumnComparer : public rtl::TInterfacedObject, public virtual IZtColumnComparer {
   public:
    ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtColumnComparer)
    static IPtr<IZtColumnComparer> New();
    // Negative, 0 or positive as `left` comes before, with or after `right`.
    static Integer CompareColumns(const TZtMultiGridCustomColumn* left, const TZtMultiGridCustomColumn* right);
    Integer Compare(TZtMultiGridCustomColumn* const& left, TZtMultiGridCustomColumn* const& right) override {
      return CompareColumns(left, right);
    }
  };

  static constexpr Integer EdgeLeft = 10;
  static constexpr Integer EdgeRight = 10;

  // --- model ---
  void BeginLayout() { ++fLayoutSupressCount; }
  void EndLayout();
  void AddColumn(TZtMultiGridCustomColumn* column);
  void InsertColumn(TZtMultiGridCustomColumn* column);
  void IncrementOrders(Integer layout, Integer line, Integer from);
  void RemoveColumn(TZtMultiGridCustomColumn* column);
  void ClearColums();
  void RelocateColumns(const TColumnList& columns, Integer newLine, Integer newOrder, Integer newWidth,
                       bool newReadOnly, bool newElastic);
  TZtMultiGridCustomColumn* ColumnByName(StringView name) const;
  TZtMultiGridCustomColumn* GetColumn(Integer index) const { return fColumns.at(size_t(index)); }
  Integer ColumnCount() const { return Integer(fColumns.size()); }
  const TZtColumnList& Columns() const { return fColumns; }
  const TZtColumnList& HiddenColumns() const { return fHiddenColumns; }
  // nil outside 0 .. LayoutCount - 1.
  const TZtColumnList* GetLayouts(Integer index) const;
  Integer LayoutCount() const { return Integer(fLayouts.size()); }
  void AddSink(TZtGridEventCustomSink* sink);
  void RemoveSink(TZtGridEventCustomSink* sink);
  // Raises EMultiGridNilColumn for nil; else OnGetColumnReadOnly's answer.
  bool IsColumnReadOnly(TZtMultiGridCustomColumn* column);
  Integer MaxLine() const;
  Integer VisibleLine() const { return fVisibleLine; }
  void SetVisibleLine(Integer value);
  void PopupVisibleLineMenu(Integer x, Integer y);
  TZtPopupMenu* VisibleLinePopupMenu() const { return fVisibleLinePopupMenu; }

  // --- properties ---
  TZtMultiGridOptions Options() const { return fOptions; }
  void SetOptions(TZtMultiGridOptions value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  // 0 .. ZtMultiGridMaxExtent; reads 0 without goGap.
  Integer GapSize() const { return fOptions.Contains(goGap) ? fGapSize : 0; }
  void SetGapSize(Integer value);
  // 0 .. ZtMultiGridMaxPlace. Both refuse other values with EPropertyError
  // "Invalid property value".
  Integer DefaultLayout() const { return fDefaultLayout; }
  void SetDefaultLayout(Integer value);
  vcl::TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(vcl::TBorderStyle value);
  vcl::TDataSource* DataSource() const { return fGridLink->DataSource(); }
  void SetDataSource(vcl::TDataSource* value);
  TZtGridLink* DataLink() const { return fGridLink.get(); }
  vcl::TCustomImageList* Images() const { return fImages; }
  void SetImages(vcl::TCustomImageList* value);
  const String& ImageFieldName() const { return fImageFieldName; }
  void SetImageFieldName(StringView value);
  Integer RowCount() const { return fRowCount; }
  Integer DataRowCount() const { return fDataRowCount; }
  void SetDataRowCount(Integer value);
  Integer RowIndex() const { return fRowIndex; }
  Integer RowHeight() const { return fRowHeight; }
  void SetRowHeight(Integer value);
  Integer RowWidth();
  bool EditMode() const { return fEditMode; }
  void SetEditMode(bool value);
  TZtMultiGridCustomColumn* SelectedColumn();
  TZtMultiGridCustomColumn* ActualColumn() { return SelectedColumn(); }
  void SetSelectedColumn(TZtMultiGridCustomColumn* value);
  TZtInplaceEdit* InplaceEdit() const { return fInplaceEdit; }
  TZtInplaceEdit* GetInplaceEdit() const { return fInplaceEdit; }
  String InplaceEditText() const;
  void SetInplaceEditText(StringView value);
  Integer ActiveLayout();
  Integer InplaceCol() const { return fInplaceCol; }
  Integer InplaceRow() const { return fInplaceRow; }
  TZtBookmarkList* SelectedRows() const { return fBookmarks.get(); }
  bool MultiSelect() const { return fOptions.Contains(goMultiSelect); }
  bool LastFindingValueInGridSuccessful() const { return fLastFindingValueInGridSuccessful; }
  void SetLastFindingValueInGridSuccessful(bool value) { fLastFindingValueInGridSuccessful = value; }
  const String& DefaultSetting() const { return fDefaultSetting; }
  TZtActiveRows* ActiveRows() const { return fActiveRows.get(); }
  TZtGridState GridState() const { return fGridState; }
  bool EditTextModified() const { return fEditTextModified; }
  const String& EditText() const { return fEditText; }

  // Geometry: 22 pixels (the default row height), the font's "W" + 4.
  Integer DefaultTextHeight() const { return 22; }
  Integer FontRowHeight();
  TRect GetRowRect(Integer screenRow);
  TRect GetCellsRect(Integer screenRow);
  // The screen row of a data row.
  Integer ScreenRowOf(Integer dataRow) const { return fOptions.Contains(goHeaders) ? dataRow + 1 : dataRow; }
  bool ImagesShown() const { return fImages && !fImageFieldName.empty(); }
  void CalcLayoutGeometry();

  // --- painting ---
  void InvalidateRow(Integer screenRow);
  void InvalidateDataRow(Integer row);
  void RepaintCurrentRow() { InvalidateDataRow(fRowIndex); }
  void RepaintSelectedRows();
  void RepaintGrid();
  void Invalidate() override;
  void ReleaseRowBitmaps();
  void ClearMaxTextWidths();
  bool IsRowSelected(Integer row);
  // Rows rendered into their bitmaps, and rows copied to the window, since
  // the grid was made (a measure of the work of painting).
  Integer RowsRendered() const { return fRowsRendered; }
  Integer RowsCopied() const { return fRowsCopied; }

  // --- editing ---
  bool CanEdit();
  bool CanEditData();
  void EnterEditMode();
  void LeaveEditMode();
  void ShowEditor();
  void HideEditor();
  void UpdateText();
  virtual void SetEditText(TZtMultiGridCustomColumn* column, StringView value);
  String GetEditText();
  virtual bool CanEditModify();
  virtual bool CanEditAcceptKey(rtl::Char key);
  virtual void EditButtonClick();
  void ResetSelectedColumn(bool clearLast);
  void InvalidateEditor();
  void SetFirstColumn();
  bool IsGridFocused();
  bool AcquireFocus();
  void ExecuteGridCommand(Integer command);
  void MoveRecord(Integer distance, bool scroll);
  // Inserts (or appends) a record and edits its first column.
  void StartNewRecord(bool append);
  void MoveToNextColumn(bool forward);
  void MoveToRow(Integer row);
  void MoveSelection(bool toggle, Integer distance, Integer mode, bool range, Integer kind);
  void UpdateSelectionAnchor() { MoveSelection(false, 0, 0, false, 0); }
  Integer FindEditableColumn(bool forward, Integer from, Integer& wrap);
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  // A key pressed in the editor; true when the grid used it.
  bool ChildKey(Word key, vcl::TWinControl* child);
  void ResizeColumn(TZtMultiGridCustomColumn* column, Integer newWidth, bool ownLayoutOnly);
  TZtMultiGridCustomColumn* ColumnSizingHitTest(Integer x, Integer y);

  // --- data binding ---
  void UpdateRowCount();
  void UpdateBufferCount();
  void UpdateDataRowCount();
  void UpdateActive();
  void UpdateScrollBar();
  void UpdateData();
  void FinalizeColumns();
  // The host's find dialog for the grid; `onlyWhereOffered` (a key): where
  // the host makes none, nothing happens instead of the interface error.
  void FindValueInGrid(bool onlyWhereOffered = false);
  bool CanDelete();
  void ActiveChanged();
  void DataSetChanged();
  void DataSetScrolled(Integer distance);
  void EditingChanged();
  void FocusControl(vcl::TField** field);
  void RecordChanged(vcl::TField* field);
  // IZtDataLinkControl
  bool IsDataLinkUsable() override { return true; }
  bool GetDataLinkEnabled() override { return fGridLink->GetEnabled(); }
  void SetDataLinkEnabled(bool value) override { fGridLink->SetEnabled(value); }

  // --- selection ---
  void BeginSelectedRowsChange() { ++fBeginEndSelectedRowsChangeCounter; }
  void EndSelectedRowsChange();
  virtual void DoSelectedRowsChange() {}
  void SelectAll();
  void UnselectAll();
  void InvertSelectedRows();
  // Every record (nil) or the records whose IDs equal a member of the list
  // (compared by the member's data type); the count selected afterwards.
  // Data data sets only (0 for others, and for an empty list); one whose
  // filter is in force is walked record by record, so that only records
  // it shows are selected.
  Integer SelectRows(TZtParameters* ids);
  // IDs separated by ";" (a run of separators is one; a blank part ends
  // the list).
  Integer SelectRows(StringView rows);
  // The walk of any data set from its first record: every record selected
  // (hsAll; with a data data set and members, only those whose ID equals a
  // member's text) or each one's selection inverted (hsInverse); the count
  // selected afterwards.
  Integer SelectRowsInCommonDataSet(TZtHowToSelectCommonDataSet how, TZtParameters* ids);
  // Unselects the records whose IDs equal a member of the list, or all
  // (nil); the count selected afterwards. Data data sets only.
  Integer UnSelectRows(TZtParameters* ids);
  // The data item of the `index`-th selected bookmark; nil beyond them.
  TZtDataItem* GetSelectedDataItem(Integer index);
  // The record-count panel (not owned): told the record count, the current
  // record's number and the selected count whenever the grid is
  // invalidated and after every change of the selection.
  TZtInfoGridPanel* InfoGridPanel() const { return fInfoGridPanel; }
  void SetInfoGridPanel(TZtInfoGridPanel* value);
  void UpdateInfoGridPanel();
  // The selected records' IDs in selection order (the current record's
  // when none is selected).
  void FillStringsFromSelectedRows(rtl::TStrings* list);
  // The same in the data set's order.
  void FillSortedStringsFromSelectedRows(rtl::TStrings* list);
  // The selected bookmarks in selection order; the current record's when
  // none is and `useRowSelect`.
  void FillListFromSelectedRows(std::vector<vcl::TBookmark>& list, bool useRowSelect);
  // The selected items of a data data set in selection order; the current
  // one when none is selected and `useRowSelect`. The item list is left
  // alone for other data sets; the plain list is cleared whatever the data
  // set; the string list (which must not be nil) gets the items' IDs.
  void FillListFromSelectedRows(IZtDataItemList* list, bool useRowSelect);
  void FillListFromSelectedRows(rtl::TList* list, bool useRowSelect);
  void FillListFromSelectedRows(rtl::TStrings* list, bool useRowSelect);
  // The same in the collection's order, the current item when none is
  // selected; the plain list must not be nil.
  void FillSortedListFromSelectedRows(IZtDataItemList* list);
  void FillSortedListFromSelectedRows(rtl::TList* list);
  bool HasDataDataSet() const;
  bool IsCurrentRowSelected();

  // --- clipboard ---
  // Copies after asking whether the user may copy lists (a refusal is
  // told in a message box and copies nothing).
  void SaveSelectedRowsToClipboard();
  // Whether the user of the grid's context holds the right to copy lists;
  // without a context nobody's right can be asked and the copy is refused.
  // A refusal is told in a message box.
  bool CopyAllowed();
  // The selected rows (the current one when none is) as the text the copy
  // puts on the clipboard.
  String SelectedRowsText();
  String GetTitleForClipboard(TColumnList& columns);

  // --- delete ---
  void DoDelete();
  virtual void DoAfterDelete();

  // The grid's context: OnGetContext's answer, else the context of the
  // grid or its data source.
  IPtr<IZtContext> Context();
  TZtOnGetContextEvent OnGetContext;

  // --- events ---
  rtl::TNotifyEvent OnLayoutsChange;
  rtl::TNotifyEvent OnLayoutsChanged;
  TZtOnCellChangeEvent OnCellChange;
  TZtGetLayoutIndexEvent OnLayoutIndexNeeded;
  TZtGetCellFontPropsEvent OnGetCellFontProps;
  TZtGetCellAlignmentEvent OnGetCellAlignment;
  TZtGetCellDecimalPlacesEvent OnGetCellDecimalPlaces;
  TZtGetBoundaryValuesEvent OnGetBoundaryValues;
  rtl::TNotifyEvent OnAfterDelete;
  TZtSelectFirstColumnEvent OnSelectFirstColumn;
  TZtOnGetColumnReadOnlyEvent OnGetColumnReadOnly;
  TZtGetBackgroundColorEvent OnGetBackgroundCellColor;
  TZtGetBackgroundColorEvent OnGetBackgroundColor;

  // What the columns call.
  void AttachColumn(TZtMultiGridCustomColumn* column);
  void DetachColumn(TZtMultiGridCustomColumn* column);
  void ColumnChanged(TZtMultiGridCustomColumn* column);
  bool Loading() const { return ComponentState().Contains(vcl::csLoading); }
  bool IsDestroying() const { return ComponentState().Contains(vcl::csDestroying); }
  bool InPlaceEditUpdating() const { return fInPlaceEditUpdating; }
  void SetSuspendedEditMode(bool value) { fSuspendedEditMode = value; }
  bool SuspendedEditMode() const { return fSuspendedEditMode; }
  void SetEditTextModified(bool value) { fEditTextModified = value; }
  // The text the editor was loaded with (not a change of the user's).
  void SetLoadedEditText(StringView value) {
    fEditText = String(value);
    fEditTextColumn = fSelectedColumn;
  }

  void Loaded() override;
  // The component stream's children: the grid's columns the root owns, in
  // the grid's order, then those set aside while one line is shown.
  void GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) override;
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  void SetParent(vcl::TWinControl* parent) override;
  void WndProc(vcl::TMessage& message) override;
  void DblClick() override;
  void UpdateLayouts();
  // True while the data set edits or inserts the current record.
  bool RecordBeingEdited();
  // The column whose cell holds text typed and not yet written (nil when
  // none does); the editor keeps it when it is placed over that cell again.
  TZtMultiGridCustomColumn* TypedIntoColumn();
  // Puts the editor back over `column`'s cell with `text` typed into it,
  // after the rows were counted again (which leaves edit mode); nothing
  // when the record is no longer edited or the column is not shown.
  void RestoreTypedText(TZtMultiGridCustomColumn* column, const String& text);

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void CreateParams(vcl::TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  void MouseDown(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(vcl::TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  friend class TZtActiveRow;
  friend class TZtMultiGridCustomColumn;
  // The selected items of a data data set in selection order, or in the
  // collection's order when `sorted`; the current item when none is
  // selected and `useRowSelect`. Nothing for another data set.
  std::optional<std::vector<TZtDataItem*>> SelectedItems(bool useRowSelect, bool sorted);
  void ClearLayouts();
  // The hidden columns: set aside (the column knows its grid) and taken
  // back (it no longer does).
  void SetAside(TZtMultiGridCustomColumn* column);
  void TakeBack(TZtMultiGridCustomColumn* column);
  void RenderRow(Integer row, bool header, bool current);
  void GetRowColors(Integer row, bool header, bool forcedRO, bool isGap, TColor& brush, TColor& pen, TColor& font);
  void PaintDataCell(vcl::TCanvas* canvas, TZtMultiGridCustomColumn* column, Integer row, const TRect& rect,
                     bool selected, bool current);
  void PaintTitleCell(vcl::TCanvas* canvas, TZtMultiGridCustomColumn* column, bool first, const TRect& rect);
  // The indicator's registered image lists, looked up once per paint.
  struct TIndicatorImages;
  void PaintIndicator(vcl::TCanvas* canvas, Integer screenRow, Integer dataRow, const TIndicatorImages& images);
  // The styled indicator (or toggle) from the registered image lists;
  // false when a list is missing.
  bool PaintStyledIndicator(vcl::TCanvas* canvas, const TRect& rect, Integer dataRow, const TIndicatorImages& images);
  void PaintImageCell(vcl::TCanvas* canvas, Integer screenRow, Integer dataRow);
  // The separator lines of a row (at the top of `rect` for a data row, at
  // its bottom for every row) in the margins, in the row's background.
  void PaintEdgeLines(vcl::TCanvas* canvas, const TRect& rect, Integer row, bool header);
  void SetCurrentRow(Integer row);
  void WMChar(vcl::TMessage& m);
  void WMVScroll(vcl::TMessage& m);
  void LeftButtonDown(Integer x, Integer y);
  bool OnVisibleLineToggle(Integer x, Integer y);
  // The title row's hint for a mouse point (a column's hint or caption,
  // the visible-line toggle's keys); changes only with the column.
  void UpdateTitleHint(Integer x, Integer y);
  bool AtRowEdge(TShiftState shift);
  void ConfirmDeleteRecord(TDataSet* dataSet, StringView msg, bool& perform);
  void VisibleLineClick(rtl::TObject* sender);
  void ImageListChange(rtl::TObject*) { Invalidate(); }
  bool IsDataSetSequenced();
  // A change of the selection between BeginSelectedRowsChange and
  // EndSelectedRowsChange, the grid repainted after it (also on failure).
  void ChangeSelection(const std::function<void()>& change);
  String BuildClipboardRow(const TColumnList& columns, TDataSet* dataSet);

  TZtSinkList fSinks;
  Integer fDefaultLayout = 0;
  bool fReadOnly = false;
  TZtInplaceEdit* fInplaceEdit = nullptr;
  Integer fLayoutSupressCount = 0;
  std::unique_ptr<TZtGridLink> fGridLink;
  TZtMultiGridOptions fOptions;
  vcl::TBorderStyle fBorderStyle = vcl::bsNone;
  Integer fDataRowCount = 1;
  Integer fRowCount = 0;
  Integer fRowHeight = 22;
  Integer fRowIndex = 0;
  // Multi-select went off while a stream was read: the marks go at Loaded.
  bool fSelectionDropPending = false;
  // A read changed the data source: the source the marks were made in.
  bool fMarksSourcePending = false;
  vcl::TDataSource* fMarksSource = nullptr;
  std::vector<vcl::TBookmark> fMarksAside;
  // Where a read in progress keeps the marks dropped as it turned
  // multi-select off (KeepReadState): a refused read puts them back.
  std::weak_ptr<std::vector<vcl::TBookmark>> fDroppedMarks;
  Integer fGapSize = 12;
  TZtLayoutList fLayouts;
  std::unique_ptr<TZtActiveRows> fActiveRows;
  TRect fPaintRect;
  Integer fInplaceCol = -1;
  Integer fInplaceRow = -1;
  Integer fWrapFlag = 0;
  bool fEditTextModified = false;
  String fEditText;
  // The cell fEditText belongs to: its column, while the record is edited.
  TZtMultiGridCustomColumn* fEditTextColumn = nullptr;
  bool fCanEditModify = true;
  bool fClicking = false;
  bool fInserting = false;
  bool fSuspendedEditMode = false;
  bool fEditMode = false;
  bool fRecordChanged = false;
  TZtColumnList fColumns;
  TZtMultiGridCustomColumn* fLastSelectedColumn = nullptr;
  TZtMultiGridCustomColumn* fSelectedColumn = nullptr;
  Integer fOldRecordCount = 0;
  vcl::TCustomImageList* fImages = nullptr;
  std::unique_ptr<vcl::TChangeLink> fImageChangeLink;
  String fImageFieldName;
  std::unique_ptr<TZtBookmarkList> fBookmarks;
  Integer fAnchorRecNo = 0;
  vcl::TBookmark fAnchorBookmark;
  bool fLastSelection = false;
  Integer fLastShift = 0;
  Integer fBeginEndSelectedRowsChangeCounter = 0;
  Integer fSelectedRowsChangeCounter = 0;
  bool fCancelDeleteSelected = false;
  String fActualConfirmationObjectName;
  Integer fVisibleLine = -1;
  TZtColumnList fHiddenColumns;
  TZtPopupMenu* fVisibleLinePopupMenu = nullptr;
  Integer fHideLinesAfterEdit = -1;
  bool fEnableCalculateRowCount = true;
  bool fVisibleLineClick = false;
  bool fLastFindingValueInGridSuccessful = false;
  TZtGridState fGridState = gsNormal;
  TZtMultiGridCustomColumn* fSizingColumn = nullptr;
  Integer fSizingPos = 0;
  Integer fOriginalSize = 0;
  String fDefaultSetting;
  std::unique_ptr<TZtAutoConfirmationMaster> fDeleteAutoConfirmation;
  bool fInPlaceEditUpdating = false;
  rtl::TGUID fDeleteDlgIdent{};
  Integer fDefaultTextHeightByFont = 0;
  Integer fRowsRendered = 0;
  Integer fRowsCopied = 0;
  bool fScrolling = false;
  Integer fLaidOutClientWidth = -1;
  rtl::TObject* fHintColumn = nullptr;
  TZtInfoGridPanel* fInfoGridPanel = nullptr;
};

// --- the settings string -------------------------------------------------------------------

// "Name=Width;" for every named, non-elastic column (shown first, then
// those of hidden lines); widths in 96-pixel-per-inch units.
String ZtMultiGridSettingToText(TZtMultiGrid* grid);
// Applies the widths of such a text to the shown columns (names ignoring
// case); empty entries and entries without a name are skipped. A text that
// is not wholly well formed, or names a column the grid does not have, is
// refused whole with EMultiGrid and changes nothing.
void ZtApplyMultiGridSetting(TZtMultiGrid* grid, StringView text);
void RestoreFromDefaultSetting(TZtMultiGrid* grid);

// The text's width in the grid's font plus the larger of 10 and the width
// of "X".
Integer ZtPaddedTextWidth(TZtMultiGrid* grid, StringView text);
// Trimmed, thousand separators dropped, "." and "," made the decimal
// separator; "" gives "0" and "-" gives "-0".
String ZtNormalizeFloatText(StringView text);

// Registers the grid and its column classes for stored forms, and the roll
// columns' handler of asynchronous roll answers.
void InitializeZtMultiGrid();
void FinalizeZtMultiGrid();

}  // namespace zt::mg
