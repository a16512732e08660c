// The roll combo edit: the framework's record picker. It stands for one
// reference to a business object of a class (in multi-choice mode a list of
// them, IDs joined by ";") and shows one field of the record (`TextField`,
// "Code"). The records come from the class's roll (`IZtRoll`), which the
// context's roll provider gives: the edit validates what the user typed
// against the roll, looks records up by ID, finds the first record matching
// a typed text, suggests matches while the user types and opens the roll's
// list for choosing (the button, Alt+Down).
//
// The chosen record's ID is `DataText`; a data-aware edit writes it into
// its field. Every request to the roll is a parameter list: "_ID", "_Text"
// (in and out), "_ForcedField", "_MultiChoice", "_Rect" (the edit on the
// screen), "_TextField", one member per `Parameters` line and, on a site
// form, "_AsyncRequestObject" (the edit, which then receives the roll's
// later answer as message 1690).
//
// Typing (single choice): every change restarts the change timer (the
// client setting DelayToShowWhisperer, 600 ms by default); when it fires,
// the roll's suggestions for the text fill the suggestion popup under the
// edit. Suggestions asked for a text the user has typed on from meanwhile
// are dropped and asked again. Enter, leaving the edit or a click takes the
// highlighted suggestion (before the timer fired: the roll's first
// suggestion) and looks its ID up; Escape closes the popup. Enter without a
// popup and leaving the edit commit the text by an exact search; a text
// that finds nothing clears the value.
//
// Multi choice: no popup; the token being typed is completed inline with
// the first matching record; Right takes one more character of the
// completion, Ctrl+Right or a comma the whole of it.
//
// Failures: the roll's data protection never reaches the user (the text
// shows "*****"); any other error of the roll leaves the edit with the
// value it had and is shown (typing) or passed on (code).
#pragma once

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/cmpl/iDBComboDialog.h"
#include "base/lib/cmpl/uZtCustComboEdit.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "platform/vcl/VclExtCtrls.h"

namespace rtl {
class TStringList;
}

namespace zt {

inline constexpr char16_t SZtRollNullOID[] = u"0000000000";
inline constexpr char16_t SZtRollProtectedText[] = u"*****";

inline constexpr char16_t SZtRollErrorCaption[] = u"Chyba";
inline constexpr char16_t SZtRollClassError[] = u"Nesprávna trieda číselníka (%s)";
inline constexpr char16_t SZtRollAsyncError[] = u"Validate is in async request";
inline constexpr char16_t SZtRollNoCaption[] =
    u"Prvok %s nie je možné použiť, pretože nemá zverejnenú vlastnosť caption";
inline constexpr char16_t SZtRollMissingCaption[] = u"Nevyplnený údaj";
inline constexpr char16_t SZtRollMissingText[] = u"Je nutné vyplniť údaj %s.";
inline constexpr char16_t SZtRollTooManyCaption[] = u"Príliš mnoho odkazov";
inline constexpr char16_t SZtRollTooManyText[] =
    u"Do danej položky nie je možné vybrať také množstvo odkazov z číselníka.\r\nPrebytočné odkazy budú "
    u"odstránené.";
inline constexpr char16_t SZtRollMenuCopy[] = u"Kopírovať do schránky";
inline constexpr char16_t SZtRollMenuSelectAll[] = u"Vybrať všetko";
inline constexpr char16_t SZtRollMenuDisplay[] = u"Nastaviť zobrazenie";
inline constexpr char16_t SZtRollMenuDefaultDisplay[] = u"Východiskové nastavenie zobrazenia";
inline constexpr char16_t SZtRollMenuDetail[] = u"Otvoriť agendu na vyhľadanie detailov";
inline constexpr char16_t SZtRollMenuClear[] = u"Vyčistiť";
// A stored display setting that the edit could not take (the log's line).
inline constexpr char16_t SZtRollSettingDropped[] =
    u"The roll combo edit %s cannot take its stored display setting \"%s\"; the setting is dropped: %s";
inline constexpr char16_t SZtRollButtonHint[] =
    u"Pomocou pravého tlačidla myši môžete nastaviť vlastnosti číselníkovej položky.\r\nAktuálny zadávaný údaj "
    u"je %s.";

// A data text that is not a chosen object: empty, not 10 characters long,
// or the unset ID.
bool ZtRollOIDIsUnset(StringView oid);

class TZtCustRollComboEdit;

using TEventValidate = rtl::TMethod<void(rtl::TObject*, bool, TZtParameters*, TZtValidate)>;
using TEventRoll = rtl::TMethod<void(rtl::TObject*, IZtRoll*)>;
using TZtAdmitEvent = rtl::TMethod<void(rtl::TObject*, bool)>;
using TZtGetDataTextEvent = rtl::TMethod<String(rtl::TObject*, const String&)>;
using TZtGetControlForSizingEvent = rtl::TMethod<vcl::TControl*()>;

class TZtCustRollComboEdit : public TZtCustComboEdit {
  VCL_CLASS(TZtCustRollComboEdit, TZtCustComboEdit)
  explicit TZtCustRollComboEdit(vcl::TComponent* owner = nullptr);
  ~TZtCustRollComboEdit() override;

  // --- properties ---
  String DataText() const;
  void SetDataText(const String& value);
  const String& TextField() const { return fTextField; }
  void SetTextField(const String& value);
  vcl::TControl* ConnectedControl() const { return fConnectedControl; }
  void SetConnectedControl(vcl::TControl* value);
  const String& ConnectedControlField() const { return fConnectedControlField; }
  void SetConnectedControlField(const String& value) { fConnectedControlField = value; }
  rtl::TStrings* Parameters() const;
  void SetParameters(rtl::TStrings* value);
  IPtr<IZtRoll> Roll();
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  TZtPrefillingMethod Prefilling() { return GetPrefilling(); }
  void SetPrefilling(TZtPrefillingMethod value) { fPrefilling = value; }
  bool Whisperer() const { return fWhisperer; }
  void SetWhisperer(bool value);
  Integer SecurityMask() const { return fSecurityMask; }
  void SetSecurityMask(Integer mask);
  const TGUID& ClassID() const { return fClassID; }
  bool InAsyncRequest() const { return fInAsyncRequest; }
  TZtRollComboEditPopup* SuggestionPopup() { return dynamic_cast<TZtRollComboEditPopup*>(GetPopup()); }

  TZtAdmitEvent OnAdmit;
  TEventValidate OnAfterValidate;
  TEventValidate OnBeforeValidate;
  TEventRoll OnAfterLoadRoll;
  TZtGetDataTextEvent OnGetDataText;
  TZtGetControlForSizingEvent OnGetControlForSizing;

  // --- public operations ---
  bool RollValidate(TZtValidate type);
  bool ValidateWithAlert(const String& fieldDescription, const String& wholeText);
  void Prefill();
  void DropRoll() { fRoll.Reset(); }
  bool IsEmpty() { return ZtRollOIDIsUnset(DataText()); }
  // The value of one field of the current record ("*****" when protected).
  String GetFieldText(const String& fieldName);
  bool CorrectDataText();
  void UpdateRecordAndAdmit(bool validationResult);
  void DoClear();
  void OpenRollDetailed();
  bool ValidateByButton();
  bool IsOnSiteForm();
  void UpdateConnectedControl(bool clear);
  // The suggestion timer is running (a request waits for the pause).
  bool ChangeTimerActive() const { return fChangeTimer && fChangeTimer->Enabled(); }
  // The delay before suggestions are asked for (ms).
  Integer GetWhispererDelay();

  // --- display settings ---
  vcl::TControl* GetControlForSizing();
  void GetExtraProperties(String& textField, String& connectedControlField, Integer& width,
                          Integer& connectedControlLeft, Integer& connectedControlWidth);
  void SetExtraProperties(const String& textField, const String& connectedControlField, Integer width,
                          Integer connectedControlLeft, Integer connectedControlWidth);
  void GetDefaultExtraProperties(String& textField, String& connectedControlField, Integer& width,
                                 Integer& connectedControlLeft, Integer& connectedControlWidth);
  void RevertToDefaultExtraProperties();
  bool IsExtraPropertiesSet();
  String GetPackedExtraProperties();
  void SetPackedExtraProperties(const String& properties);

  // IZtCorrectDataProtectionAccessible
  void ReapplyReadOnly() override { SetReadOnly(fBaseReadOnly); }

  // --- overrides of the edit bases ---
  void DataFieldChanged() override;
  void UpdateData() override;
  void DataChange() override;
  TZCLPopupWindow* CreatePopup() override;
  bool AcceptsTypedText() override { return true; }
  void DoApplyTypedText() override;
  bool AcceptOnLeave() override { return true; }
  bool IsChangePending() override;
  void BeforeExitUpdateRecord() override;
  void ButtonClick() override;
  void DoButtonClick() override {}
  void CommitTypedText() override;
  bool FindFirstMatch(const String& text) override;
  String GetTypedPart(const String& text, Integer caretPos, Integer& start, Integer& length, bool& found) override;
  bool UsesWhisperer() override { return !GetMultiChoice(); }
  void StartWhisperer() override;
  bool LookUpID(const String& id, bool force) override;
  void SetDisplayText(const String& text) override;
  bool ChangeDataText(const String& value, bool force) override;
  void ClearValue() override;
  void WndProc(vcl::TMessage& message) override;

  // --- new operations, in this order ---
  virtual void CheckClassID();
  virtual void FillValidateParams(TZtParameters* params, TZtValidate type);
  virtual void AdjustWhispererParams(TZtParameters*, TZtValidate) {}
  virtual void FillParams(TZtParameters* params, const String& id, const String& text, TZtValidate type);
  virtual void ApplyValidateResult(TZtParameters* params);
  virtual void DoAfterValidate(bool result, TZtParameters* params, TZtValidate type);
  virtual void DoBeforeValidate(bool result, TZtParameters* params, TZtValidate type);
  virtual bool GetReservedFlag() { return false; }
  virtual TZtPrefillingMethod GetPrefilling() { return fPrefilling; }
  virtual bool GetMultiChoice() { return fMultiChoice; }
  virtual bool GetForcedField() { return fForcedField; }
  virtual bool AdmitsValidatedChange() { return false; }
  virtual bool ExecuteRoll(TZtParameters* params);

  // Message 1690: the roll's later answer (WParam: the IZtValidateRequest).
  void WMValidateRequestDone(vcl::TMessage& message);

 protected:
  void Change() override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

  void SetClassID(const TGUID& value) { fClassID = value; }
  void SetMultiChoice(bool value) { fMultiChoice = value; }
  void SetForcedField(bool value) { fForcedField = value; }
  void SetDisableRollPopupMenu(bool value) { fDisableRollPopupMenu = value; }

 private:
  void LoadRoll(const TGUID& classID, Integer securityMask);
  bool RollHasEditableFields();
  void CreateRollPopupMenu();
  void RollPopupMenuPopup(rtl::TObject* sender);
  void MenuCopy(rtl::TObject*);
  void MenuSelectAll(rtl::TObject*);
  void MenuDisplay(rtl::TObject*);
  void MenuDefaultDisplay(rtl::TObject*);
  void MenuDetail(rtl::TObject*);
  void MenuClear(rtl::TObject*);
  void UpdateButtonHint();
  void AfterValidate(TZtValidate type, TZtParameters* params, bool result);
  void WriteDataTextToField();
  String GetNullDataText();
  void ClearConnectedCaption();
  void RefreshDataText();
  // A bound edit whose link was not modified before a refresh leaves it so.
  void KeepLinkUnmodified(bool wasModified);
  bool FindFirstSingle(const String& text);
  // The exact search finds a record for the text (nothing is changed).
  bool TextFindsRecord(const String& text);
  // Shows the text the edit had before the user typed (the value stays).
  void RestoreValue();
  // The text shown now is the one Escape puts back.
  void KeepShownText();
  bool FindFirstMultiChoice(const String& text);
  void StartChangeTimer();
  void StopChangeTimer();
  void ProcessChangeTimer(rtl::TObject* sender);
  void UpdateSuggestions();
  void ConfigureWhisperer();
  IPtr<IZtBusinessObject> CurrentDataObject();
  IPtr<IZtRoll> RollForPopup() { return Roll(); }
  void SetTextFromPopup(rtl::TObject* sender, const String& text);
  vcl::TCustomForm* ParentFormOf();
  void ShowRollError(const rtl::Exception& e);
  IPtr<IZtProfiler> Profiler();

  IPtr<IZtRoll> fRoll;
  Integer fSecurityMask = 0;
  String fTextField = u"Code";
  rtl::TStringList* fParameters = nullptr;
  vcl::TControl* fConnectedControl = nullptr;
  String fConnectedControlField;
  bool fChangeAdmited = false;
  bool fDisableAdmiting = false;
  String fDataText;
  bool fMultiChoice = false;
  TZtPrefillingMethod fPrefilling = pmNone;
  bool fForcedField = false;
  TGUID fClassID{};
  bool fInAsyncRequest = false;
  String fDataTextForActualConnectedControlText;
  String fActualConnectedControlText;
  bool fCorrectingDataText = false;
  bool fDisableRollPopupMenu = false;
  bool fIsDefaultsFilled = false;
  String fDefaultTextField;
  String fDefaultConnectedControlField;
  Integer fDefaultWidth = 0;
  Integer fDefaultConnectedControlLeft = 0;
  Integer fDefaultConnectedControlWidth = 0;
  String fTempText;
  bool fTextChanging = false;
  bool fBaseReadOnly = false;
  bool fDataTextChanged = false;
  // The shown text is being looked up again: nothing goes to the field.
  bool fRefreshingDataText = false;
  bool fWhisperer = true;
  vcl::TTimer* fChangeTimer = nullptr;
  IPtr<IZtProfiler> fProfiler;
};

// The display settings of every roll combo edit under `control` (the form,
// with an empty path) into / out of the list, under the path of its
// windowed containers ("\Form\pnClient\Edit").
void ZtCollectRollComboEditSettings(TZtParameter* list, vcl::TControl* control, const String& path);
void ZtApplyRollComboEditSettings(TZtParameter* list, vcl::TControl* control, const String& path);

void InitializeZtCustRollComboEdit();
void FinalizeZtCustRollComboEdit();

}  // namespace zt
