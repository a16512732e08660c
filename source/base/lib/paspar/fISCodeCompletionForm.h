// The code-completion form: a borderless popup that lists the completion
// candidates under the caret of a script editor. Each editor owns one. The
// form owns the entity collector and is the editor's only way to it: the
// host fills the entity tree through the form (parsed script text, the
// interpreter's registrations, reserved words), the editor asks it for
// candidates, and the form draws them (kind, owner class, name with the
// typed filter in red, parameters, module) and reports the chosen entity.
//
// The popup never takes the activation: it shows without activating and
// answers a mouse click with "do not activate", and the list, which is
// its focused control, does not activate it when it is clicked; so the
// keyboard stays in the editor, which steers the list with its keys
// (Up, Down, PgUp, PgDn, Enter, Escape).
//
// Completion requests are guarded by one process-wide busy flag: a request
// that arrives while another runs answers false and leaves the list as it
// is. Prefix matching is the default; the user setting "FilterEx" (read
// through the site context's company cache) chooses substring matching.
#pragma once

#include <memory>

#include "base/lib/Core/iZantor.h"
#include "base/lib/paspar/uISParser.h"
#include "platform/codeedit/CodeEditProposal.h"
#include "platform/script/ScriptEvents.h"
#include "platform/vcl/VclForms.h"

namespace zt {

class TZtListBox;
class TZtMemo;

// A candidate was chosen (AIndex: its row).
using TCompletionEvent = rtl::TMethod<void(rtl::TObject* Sender, TQDParEntity* AParEntity, Integer AIndex)>;

// The fixed height of a row of the list (the editor pages by it).
inline constexpr Integer ZtCodeComplRowHeight = 16;

class TZtCodeComplForm : public vcl::TForm {
  VCL_CLASS(TZtCodeComplForm, vcl::TForm)
 public:
  explicit TZtCodeComplForm(vcl::TComponent* AOwner = nullptr);
  ~TZtCodeComplForm() override;

  TZtListBox* lbCompletion = nullptr;
  TZtMemo* mmReserved = nullptr;

  TZtListBox* ListBox() const { return lbCompletion; }
  TQDPasPar* Parser() const { return fQDPasPar.get(); }
  const String& Filter() const { return fFilter; }
  bool FindFromBegin() const { return fFindFromBegin; }
  void SetFindFromBegin(bool value) { fFindFromBegin = value; }
  rtl::TStringList* DataTree() const { return fDataTree.get(); }
  const IPtr<IZtContext>& SiteContext() const { return fSiteContext; }
  void SetSiteContext(IPtr<IZtContext> value) { fSiteContext = std::move(value); }
  Integer RequiredWidth() const { return fRequiredWidth; }
  void SetRequiredWidth(Integer value) { fRequiredWidth = value; }
  TCompletionEvent OnCompletion;
  const TQDGetUsesStreamEvent& OnGetUsesStreamEvent() const { return fQDPasPar->OnGetUsesStreamEvent(); }
  void SetOnGetUsesStreamEvent(TQDGetUsesStreamEvent value) { fQDPasPar->SetOnGetUsesStreamEvent(std::move(value)); }

  // Shows the window at Left, Top on top without activating or sizing it;
  // then the form counts as visible.
  void Show();
  // Hides the window without activating, moving, sizing or re-ordering.
  // Should the popup hold the keyboard, its editor takes it back.
  void Hide();
  // Focusing the popup or its list never activates it (see the top).
  void SetFocus() override;
  // Places the form below `Sender`, moved by `Value` (the caret's pixel
  // position in the editor), kept on the screen.
  void SetPosition(vcl::TWinControl* Sender, vcl::TPoint Value);

  // --- the entity tree ------------------------------------------------------------
  // Parses a script (an empty name is "-loc-"): without AAppend the whole
  // tree is cleared first; with AAppend the module's entities (and with
  // AWithUses its units' too).
  void ParseSS(rtl::TStrings* ASS, bool AAppend, String ANameStream, bool AWithImplementation, bool AWithUses);
  // The items the interpreter's program registered, then its parent's, up
  // the chain.
  void ReadFromScript(script::TfsScript* AfsScript);
  // One entity per reserved word (twice when called twice).
  void AddReserved();
  void ClearEntities(const String& AModuleName);
  void ClearEntitiesWithoutBasic();
  TQDParEntity* FindEntityByName(TQDParEntity* AParent, const String& AName);
  // The arguments of a function or procedure of that name, else "".
  String FindProcOrFunc(TQDParEntity* AParent, const String& ANameEnt);
  String LocParamForNameEnt(TQDParEntity* AEnt);

  // --- completion --------------------------------------------------------------------
  // Fills the list with the candidates for the filter after the qualifier;
  // false while another request runs. A failure clears the busy flag and
  // propagates.
  bool CorrrectCompletion(const String& AFilter, const String& AParentClass, const String& ANameStream, Integer ALine);
  // Hides the form and reports the selected candidate (OnCompletion).
  void DoCompletion();
  // The entity of a row (nil outside the list).
  TQDParEntity* EntityAt(Integer index) const;

  // The text of one of the interpreter's value-name lists in EnumPar.
  static String EnumValuesText(const std::vector<String>& names);

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void WndProc(vcl::TMessage& message) override;

 private:
  void FormShow(rtl::TObject* Sender);
  void lbCompletionKeyDown(rtl::TObject* Sender, Word& Key, vcl::TShiftState Shift);
  void lbCompletionDblClick(rtl::TObject* Sender);
  void lbCompletionDrawItem(vcl::TWinControl* Control, Integer Index, vcl::TRect Rect, vcl::TOwnerDrawState State);
  rtl::Variant ReadSiteParameter(const String& AName, const rtl::Variant& ADefault);
  void AddScriptItem(const script::TfsItem& AItem, TQDParEntity* AOwner);

  std::unique_ptr<TQDPasPar> fQDPasPar;
  String fFilter;
  bool fFindFromBegin = true;
  std::unique_ptr<rtl::TStringList> fDataTree;
  IPtr<IZtContext> fSiteContext;
  Integer fRequiredWidth = 100;
};

// Marks the entry `AIndex` of a parameter hint as the current one.
void QDSetCurrentIndexOfSynPropForm(vcl::TSynCompletionProposal* AProposal, Integer AIndex);

}  // namespace zt
