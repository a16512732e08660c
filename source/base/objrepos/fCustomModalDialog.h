// `TZtCustomModalDialog`: the form every modal dialog of the framework
// derives from. It gives the dialog a context (a clone made for a modal
// form) and its object space, a root frame controller for the frames placed
// on it, message boxes owned by the right form, and its own stored settings:
// its size ("FH", "FW": only for a sizeable dialog, applied only when they
// fit the screen and are not below the form's minimum, which is at least
// what the dialog needs to show its content and buttons), the settings of its roll combo edits ("RollComboEdits",
// always written, empty when there are none) and of its frames ("Frames",
// written by the frame controller only when there are frames).
//
// Stored settings live in the host's company cache under
// "CustModalDlg\<Name>\": loaded once per dialog object before it shows
// (`DialogLoadProperties`, asked by the modal-dialog entry and again by
// FormShow), written when it closes unless unchanged since loading. Reading
// failures keep the defaults silently; applying or writing failures show
// an error box ("Chyba") and the dialog goes on; the wire layer's errors
// pass. A dialog without a context stores nothing. A caller may instead
// fill and read the dialog itself with `LoadingProperties` and
// `SavingProperties` on a list of its own (the home-banking driver does).
//
// The frame controller is disposed when the dialog goes; a frame that fails
// to go is logged (debugger output), never raised from the destructor.
//
// Forms are built in code by constructors; OnCreate runs after every
// constructor (forms are made with NewObject). GUI thread only.
#pragma once

#include "platform/vcl/VclForms.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uFunc.h"
#include "base/lib/Core/iContextualObject.h"

namespace zt {

class TZtParameters;
struct IZtContext;
struct IZtObjectSpace;
struct IZtFrameController;

inline constexpr char16_t SZtModalDialogNoAppContext[] = u"Aplikačný kontext nie je k dispozícii!";
inline constexpr Integer ZtModalDialogNoAppContextCode = 1553;
inline constexpr char16_t SZtModalDialogErrorCaption[] = u"Chyba";
inline constexpr char16_t SZtModalDialogLoadFailed[] = u"Nepodarilo sa načítať parametre nastavenia.";
inline constexpr char16_t SZtModalDialogSaveFailed[] = u"Nepodarilo sa uložiť parametre nastavenia.";

// A form's minimum outer size for a stored size: its constraints (a
// dialog raises them to what it needs to show its content and buttons
// before it takes a stored size, see KeepContentShown).
Integer ZtMinStoredWidth(vcl::TControl* form);
Integer ZtMinStoredHeight(vcl::TControl* form);

// How much `control` can lose of its width (cx) and height (cy), as it is
// laid out now, before a shown child is cut or loses its content: a child
// aligned to an edge keeps its thickness, an aligned child that fills can
// lose what its own children leave (a control without shown children
// keeps its constraints' minimum, else up to 60 x 40 pixels of its size),
// a child without alignment keeps its place (anchored to the left and top
// it limits the loss to the room to its right and below it, anchored
// otherwise to nothing; it keeps after it the margin it has before it, up
// to 8 pixels). Never below zero.
vcl::TSize ZtSpareSize(vcl::TControl* control);

class TZtCustomModalDialog : public vcl::TForm,
                             public virtual IZtModalDialogLook,
                             public virtual IZtCutomModalDialog,
                             public virtual IZtContextualObject2,
                             public virtual IZtAppContext2,
                             public virtual IZtAppContext,
                             public virtual IZtContextualObject {
  VCL_CLASS(TZtCustomModalDialog, vcl::TForm)
  explicit TZtCustomModalDialog(vcl::TComponent* owner = nullptr);
  ~TZtCustomModalDialog() override;
  ZT_INTERFACE_TABLE(vcl::TForm, IZtModalDialogLook, IZtCutomModalDialog, IZtContextualObject2, IZtAppContext2,
                     IZtAppContext, IZtContextualObject)

  IPtr<IZtContext> Context() const;
  // The context's object space; without a context an assertion failure.
  IPtr<IZtObjectSpace> ObjectSpace() const;
  vcl::TCustomForm* ParentForm() const { return fParentForm; }
  void SetParentForm(vcl::TCustomForm* value) { fParentForm = value; }
  IPtr<IZtFrameController> FrameController() const;

  // IZtCutomModalDialog: the stored settings, once per dialog object.
  void DialogLoadProperties() override;
  // IZtContextualObject2: keeps a clone of the context made for a modal
  // form (nil clears it), makes the snapshot list, hands the context (as
  // given) to the frame controller, connects its application context, then
  // ContextInitialized.
  void InitContext(IZtContext* context) override;
  // IZtAppContext2
  void ConnectToAppContext(IZtApplicationContext* context) override;
  // IZtContextualObject
  IPtr<IZtContext> GetContext() override;

  // The framework's message dialog owned by GetMessageParentForm; the
  // pressed button's result (6 = Yes).
  Integer ShowMessageBox(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                         Integer defaultButton, TMsgDlgParams params, bool withBeep);
  // The framework's notice box owned by GetMessageParentForm.
  void ShowMessage(StringView caption, StringView text, TMsgDlgType type, bool withBeep);
  // The dialog while visible; else ParentForm; else the form the owner's
  // IZtParentFormProvider gives; else nil.
  vcl::TCustomForm* GetMessageParentForm();

  // --- the operations descendants override, in their fixed order ---
  // "CustModalDlg\" + GetPropertiesKeyName + "\".
  virtual String GetPropertiesKey();
  // The component's Name.
  virtual String GetPropertiesKeyName();
  // A sizeable border (bsSizeable, bsSizeToolWin).
  virtual bool StoresSize();
  // True: the dialog loads its stored settings and saves them on closing.
  virtual bool StoresProperties() { return true; }
  virtual void LoadStoredProperties();
  virtual void SaveStoredProperties();
  virtual void ContextInitialized() {}
  // The connected application context, else the context's; ZtError 1553
  // (fatal) when there is none.
  IPtr<IZtApplicationContext> GetAppContext() override;
  virtual void AfterCreate() {}
  // After LoadingProperties, on the store path only.
  virtual void PropertiesLoaded() {}
  // Size, roll combo edit and frame settings from the list; a sizeable
  // dialog first keeps its content shown (KeepContentShown).
  virtual void LoadingProperties(TZtParameters* params);
  // The smallest client size that shows the dialog's content and buttons:
  // by default the client size less what ZtSpareSize finds spare.
  virtual vcl::TSize NeededClientSize();
  // The form's size constraints raised to the outer size NeededClientSize
  // asks for, so that neither a stored size nor the person's resizing
  // makes the dialog smaller (none is lowered).
  void KeepContentShown();
  // Size, roll combo edit and frame settings appended to the list.
  virtual void SavingProperties(TZtParameters* params);

  void WndProc(vcl::TMessage& message) override;
  // AfterCreate, then OnCreate.
  void AfterConstruction() override;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  // OnShow, OnCloseQuery and OnDestroy handlers (descendants call them
  // from their own).
  virtual void FormShow(rtl::TObject* sender);
  virtual void FormCloseQuery(rtl::TObject* sender, bool& canClose);
  virtual void FormDestroy(rtl::TObject* sender);

 private:
  void DoFormShow(rtl::TObject* sender) { FormShow(sender); }
  void DoFormCloseQuery(rtl::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); }
  void DoFormDestroy(rtl::TObject* sender) { FormDestroy(sender); }

  IPtr<IZtApplicationContext> fAppContext;
  IPtr<IZtContext> fContext;
  bool fPropertyLoaded = false;
  TZtParameters* fLoadPars = nullptr;
  vcl::TCustomForm* fParentForm = nullptr;
  IPtr<IZtFrameController> fFrameController;
};

// Unit start-up: the registry of the dialogs' collaborators
// ("FrameController").
void InitializeCustomModalDialog();
void FinalizeCustomModalDialog();

}  // namespace zt
