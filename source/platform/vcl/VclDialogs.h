// The platform's message box and common dialogs, as forms of this system.
//
// Every one of them is a modal form (VclForms.h): shown as a real window on
// a display, answered by the modal responder (VclResponder.h) without one,
// and refused at once, with the refusal of ShowModal, when the process may
// not show windows or nothing can show them.
//
// Message box: `MessageBox` (the platform's MessageBoxW) takes the MB_
// flags: the buttons (MB_OK .. MB_CANCELTRYCONTINUE, with MB_HELP a Help
// button that only sends WM_HELP to the owner), the icon, the default
// button (MB_DEFBUTTON1 .. 4; one beyond the buttons leaves the first),
// MB_TOPMOST / MB_SYSTEMMODAL (the box stays on top) and MB_RTLREADING. It
// returns the pressed button's id (IDOK .. IDCONTINUE). Esc and the close
// box answer IDCANCEL when the box has a Cancel button, IDOK for a box with
// OK alone, and do nothing otherwise. The buttons are dialog items with
// their ids (GetDlgItem), so a WH_CBT hook can rename them when the box is
// activated (HCBT_ACTIVATE). Every box is recorded (owner, caption, text,
// flags, result) in a log that tests read.
//
// File dialogs (`TOpenDialog`, `TSaveDialog`) and the folder browser
// (`SelectDirectory`): a host may answer them itself (`SetFileDialogHandler`)
// before any window is made; otherwise a form of ours asks for the name.
// The file dialog resolves what was typed against the initial folder, adds
// the default extension to a name without one, and checks what the options
// ask (ofPathMustExist, ofFileMustExist, ofOverwritePrompt with a Yes/No
// box); the folder browser checks a typed folder with sdValidateDir. A
// check that fails shows a message box and keeps the dialog open.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTreeView.h"

namespace vcl {

// --- message box ------------------------------------------------------------------

// The results: the pressed button.
inline constexpr Integer IDOK = 1;
inline constexpr Integer IDCANCEL = 2;
inline constexpr Integer IDABORT = 3;
inline constexpr Integer IDRETRY = 4;
inline constexpr Integer IDIGNORE = 5;
inline constexpr Integer IDYES = 6;
inline constexpr Integer IDNO = 7;
inline constexpr Integer IDCLOSE = 8;
inline constexpr Integer IDHELP = 9;
inline constexpr Integer IDTRYAGAIN = 10;
inline constexpr Integer IDCONTINUE = 11;

inline constexpr Cardinal MB_OK = 0x0;
inline constexpr Cardinal MB_OKCANCEL = 0x1;
inline constexpr Cardinal MB_ABORTRETRYIGNORE = 0x2;
inline constexpr Cardinal MB_YESNOCANCEL = 0x3;
inline constexpr Cardinal MB_YESNO = 0x4;
inline constexpr Cardinal MB_RETRYCANCEL = 0x5;
inline constexpr Cardinal MB_CANCELTRYCONTINUE = 0x6;
inline constexpr Cardinal MB_TYPEMASK = 0xF;
inline constexpr Cardinal MB_ICONHAND = 0x10;
inline constexpr Cardinal MB_ICONERROR = MB_ICONHAND;
inline constexpr Cardinal MB_ICONSTOP = MB_ICONHAND;
inline constexpr Cardinal MB_ICONQUESTION = 0x20;
inline constexpr Cardinal MB_ICONEXCLAMATION = 0x30;
inline constexpr Cardinal MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr Cardinal MB_ICONASTERISK = 0x40;
inline constexpr Cardinal MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr Cardinal MB_ICONMASK = 0xF0;
inline constexpr Cardinal MB_DEFBUTTON1 = 0x0;
inline constexpr Cardinal MB_DEFBUTTON2 = 0x100;
inline constexpr Cardinal MB_DEFBUTTON3 = 0x200;
inline constexpr Cardinal MB_DEFBUTTON4 = 0x300;
inline constexpr Cardinal MB_DEFMASK = 0xF00;
inline constexpr Cardinal MB_APPLMODAL = 0x0;
inline constexpr Cardinal MB_SYSTEMMODAL = 0x1000;
inline constexpr Cardinal MB_TASKMODAL = 0x2000;
inline constexpr Cardinal MB_HELP = 0x4000;
inline constexpr Cardinal MB_SETFOREGROUND = 0x10000;
inline constexpr Cardinal MB_TOPMOST = 0x40000;
inline constexpr Cardinal MB_RIGHT = 0x80000;
inline constexpr Cardinal MB_RTLREADING = 0x100000;

// The box's captions of the buttons.
inline constexpr char16_t SMsgBtnOK[] = u"OK";
inline constexpr char16_t SMsgBtnCancel[] = u"Zrušiť";
inline constexpr char16_t SMsgBtnAbort[] = u"&Prerušiť";
inline constexpr char16_t SMsgBtnRetry[] = u"&Opakovať";
inline constexpr char16_t SMsgBtnIgnore[] = u"&Ignorovať";
inline constexpr char16_t SMsgBtnYes[] = u"&Áno";
inline constexpr char16_t SMsgBtnNo[] = u"&Nie";
inline constexpr char16_t SMsgBtnHelp[] = u"Pomocník";
inline constexpr char16_t SMsgBtnTryAgain[] = u"&Skúsiť znova";
inline constexpr char16_t SMsgBtnContinue[] = u"&Pokračovať";

struct TMessageBoxRecord {
  HWND Owner = 0;
  String Caption;
  String Text;
  Cardinal Flags = 0;
  Integer Result = 0;  // 0 when the box failed
};

// The platform's MessageBoxW (see the top). An empty caption is "Chyba".
// Raises the refusal of ShowModal when the box cannot be shown.
Integer MessageBox(HWND owner, StringView text, StringView caption, Cardinal flags);
// The boxes shown since the last clear, oldest first.
std::vector<TMessageBoxRecord> MessageBoxLog();
void ClearMessageBoxLog();

// A dialog form owned by a window outside the control tree (the owner of
// a message box or a common dialog), centred on it or on the screen.
class TDialogForm : public TForm {
  VCL_CLASS(TDialogForm, TForm)
  explicit TDialogForm(TComponent* owner = nullptr);
  HWND OwnerWindow() const { return fOwnerWnd; }
  void SetOwnerWindow(HWND value);

 protected:
  void CreateParams(TCreateParams& params) override;
  // Centres the form on the owner window, else on the screen's work area.
  void PlaceOverOwner();
  // Focuses the control chosen to start with.
  void DoShow() override;
  HWND fOwnerWnd = 0;
  TWinControl* fFirstControl = nullptr;
};

// The form behind a message box (for responders and tests).
class TMessageBoxForm : public TDialogForm {
  VCL_CLASS(TMessageBoxForm, TDialogForm)
  explicit TMessageBoxForm(TComponent* owner = nullptr);
  // Builds the box for `flags` (see the top).
  void Prepare(HWND owner, StringView text, StringView caption, Cardinal flags);
  const String& MessageText() const { return fText; }
  Cardinal Flags() const { return fFlags; }
  // The button of a result id; nil when the box has none.
  TButton* ButtonOf(Integer id) const;

 protected:
  void Paint() override;
  // The close box answers what Esc answers (nothing for some boxes).
  void WndProc(TMessage& message) override;

 private:
  void HelpClick(TObject* sender);
  String fText;
  Cardinal fFlags = 0;
  std::vector<TButton*> fButtons;
  TRect fTextRect;
  Integer fEscapeId = 0;  // what Esc and the close box answer (0: nothing)
};

// --- file dialogs ----------------------------------------------------------------------

enum TOpenOption : Byte {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
  ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = rtl::TSet<TOpenOption>;

enum TSelectDirExtOpt : Byte { sdNewFolder, sdShowEdit, sdShowShares, sdNewUI, sdShowFiles, sdValidateDir };
using TSelectDirExtOpts = rtl::TSet<TSelectDirExtOpt>;
// The options of the older folder selection (kept by components that store
// them; the folder browser does not read them).
enum TSelectDirOpt : Byte { sdAllowCreate, sdPerformCreate, sdPrompt };
RTL_ENUM_TYPEINFO(TSelectDirOpt, u"sdAllowCreate", u"sdPerformCreate", u"sdPrompt")
using TSelectDirOpts = rtl::TSet<TSelectDirOpt>;

inline constexpr char16_t SOpenDialogTitle[] = u"Otvoriť";
inline constexpr char16_t SSaveDialogTitle[] = u"Uložiť ako";
inline constexpr char16_t SFolderDialogTitle[] = u"Vyhľadať priečinok";
inline constexpr char16_t SFileNameLabel[] = u"&Názov súboru:";
inline constexpr char16_t SFileTypeLabel[] = u"&Typ súboru:";
inline constexpr char16_t SFolderLabel[] = u"&Priečinok:";
inline constexpr char16_t SPathNotFound[] = u"Cesta %s neexistuje.\r\nSkontrolujte, či je zadaná správne.";
inline constexpr char16_t SFileNotFound[] = u"Súbor %s sa nenašiel.\r\nSkontrolujte, či je názov zadaný správne.";
inline constexpr char16_t SFileExistsReplace[] = u"Súbor %s už existuje.\r\nChcete ho nahradiť?";
inline constexpr char16_t SFolderNotFound[] = u"Priečinok %s neexistuje.";
inline constexpr char16_t SFileListName[] = u"Názov";
inline constexpr char16_t SFileListSize[] = u"Veľkosť";
inline constexpr char16_t SFileListModified[] = u"Zmenený";
inline constexpr char16_t SFileListFolder[] = u"Priečinok";

enum class TFileDialogKind : Byte { Open, Save, Folder };

// What a host is asked to answer.
struct TFileDialogRequest {
  TFileDialogKind Kind = TFileDialogKind::Open;
  HWND Owner = 0;
  String Title;
  String Filter;  // "Text|*.txt|All|*.*"
  Integer FilterIndex = 1;
  String DefaultExt;
  String InitialDir;
  TOpenOptions Options;
  TSelectDirExtOpts FolderOptions;
  String FileName;  // the start name, and the answer (a folder for Folder)
};
// Answers a dialog: true (confirmed, with FileName and FilterIndex set),
// false (cancelled), or nothing: the dialog shows itself.
using TFileDialogHandler = std::function<std::optional<bool>(TFileDialogRequest&)>;
// The host's handler (nil: none); the previous one.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);

class TCommonDialog : public TComponent {
  VCL_CLASS(TCommonDialog, TComponent)
  explicit TCommonDialog(TComponent* owner = nullptr) : TComponent(owner) {}
  const String& Title() const { return fTitle; }
  void SetTitle(StringView value) { fTitle = String(value); }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value) { fHelpContext = value; }
  // True when confirmed. `parentWnd` owns the dialog (0: the active window).
  virtual bool Execute(HWND parentWnd) = 0;
  virtual bool Execute();
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 private:
  String fTitle;
  Integer fHelpContext = 0;
};

class TOpenDialog : public TCommonDialog {
  VCL_CLASS(TOpenDialog, TCommonDialog)
  explicit TOpenDialog(TComponent* owner = nullptr);
  using TCommonDialog::Execute;
  bool Execute(HWND parentWnd) override;

  const String& FileName() const { return fFileName; }
  void SetFileName(StringView value) { fFileName = String(value); }
  const String& Filter() const { return fFilter; }
  void SetFilter(StringView value) { fFilter = String(value); }
  // 1-based.
  Integer FilterIndex() const { return fFilterIndex; }
  void SetFilterIndex(Integer value) { fFilterIndex = value; }
  const String& DefaultExt() const { return fDefaultExt; }
  void SetDefaultExt(StringView value) { fDefaultExt = String(value); }
  const String& InitialDir() const { return fInitialDir; }
  void SetInitialDir(StringView value) { fInitialDir = String(value); }
  TOpenOptions Options() const { return fOptions; }
  void SetOptions(TOpenOptions value) { fOptions = value; }

 protected:
  virtual TFileDialogKind Kind() const { return TFileDialogKind::Open; }
  // Runs the dialog for `request` (its Owner is the window given to
  // Execute): the host's handler, else the form. True when confirmed, with
  // FileName and FilterIndex of the request set.
  virtual bool TaskModalDialog(TFileDialogRequest& request);

 private:
  String fFileName, fFilter, fDefaultExt, fInitialDir;
  Integer fFilterIndex = 1;
  TOpenOptions fOptions{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
  VCL_CLASS(TSaveDialog, TOpenDialog)
  explicit TSaveDialog(TComponent* owner = nullptr) : TOpenDialog(owner) {}

 protected:
  TFileDialogKind Kind() const override { return TFileDialogKind::Save; }
};

// The folder browser: true with the chosen folder in `directory`; false
// (cancelled) leaves it. A start folder that does not exist starts empty.
bool SelectDirectory(StringView caption, StringView root, String& directory,
                     TSelectDirExtOpts options = {sdNewUI}, TWinControl* parent = nullptr);

// The forms of the dialogs (for responders and tests).
//
// The file dialog shows the folder it is in ("Folder", an edit: Enter goes
// to the folder typed there), the folder's entries ("Files": ".." first,
// then the sub-folders, then the files that match the chosen file type,
// each group by name ignoring case), the name to take ("FileName") and the
// file types ("FileType", one per alternative of the filter). Selecting a
// file puts its name into "FileName"; Enter or a double click on a folder
// goes into it, on a file confirms it; a folder typed as the name is gone
// into as well. Hidden entries (names beginning with ".") show only with
// ofForceShowHidden. Entries whose names are not UTF-8 cannot be named
// again and are left out, as are links that lead nowhere; a link to a
// folder counts as a folder. A folder that cannot be read shows no entries.
class TFileDialogForm : public TDialogForm {
  VCL_CLASS(TFileDialogForm, TDialogForm)
  explicit TFileDialogForm(TComponent* owner = nullptr);
  void Prepare(const TFileDialogRequest& request);
  // The answer after OK: the resolved file name and the filter index.
  const TFileDialogRequest& Request() const { return fRequest; }
  // The folder shown.
  const String& Folder() const { return fRequest.InitialDir; }
  // Shows `folder` (false, with nothing changed, when it is no folder).
  bool OpenFolder(const String& folder);
  TEdit* FolderEdit() const { return fFolderEdit; }
  TListView* FileList() const { return fList; }
  TEdit* FileNameEdit() const { return fFileName; }
  TComboBox* FileTypeCombo() const { return fFileType; }
  TButton* OkButton() const { return fOk; }
  TButton* CancelButton() const { return fCancel; }
  bool CloseQuery() override;

 private:
  enum class TEntryKind : Byte { Parent, Folder, File };
  struct TEntry {
    String Name;
    TEntryKind Kind = TEntryKind::File;
    Int64 Size = 0;
    String Modified;  // "dd.mm.yyyy hh:nn"
  };
  // The typed name made whole; false (with a box shown) when it fails a check.
  bool Resolve(String& fileName);
  void FillList();
  // The masks of the chosen file type ("" : every file).
  String CurrentMasks() const;
  // The entry of a list item (nil for none).
  const TEntry* EntryOf(TListItem* item) const;
  // Goes into the folder of the entry; false for a file.
  bool EnterEntry(const TEntry* entry);
  void ListSelect(TObject* sender, TListItem* item, bool selected);
  void ListDblClick(TObject* sender);
  void TypeChange(TObject* sender);
  TFileDialogRequest fRequest;
  std::vector<TEntry> fEntries;
  std::vector<String> fMasks;  // per file type
  TEdit* fFolderEdit;
  TListView* fList;
  TEdit* fFileName;
  TComboBox* fFileType;
  TButton* fOk;
  TButton* fCancel;
};

// The folder browser shows its caption above a tree of the file system's
// folders ("Folders", filled as the branches open; the start folder is
// opened and selected) and an edit for typing a folder ("Folder"; it
// follows the selected folder). OK takes the typed folder (else the
// selected one). Folders whose names are not UTF-8 and hidden
// folders are not shown; a folder that cannot be read has no branches.
class TFolderDialogForm : public TDialogForm {
  VCL_CLASS(TFolderDialogForm, TDialogForm)
  explicit TFolderDialogForm(TComponent* owner = nullptr);
  void Prepare(const TFileDialogRequest& request);
  const String& Folder() const { return fFolder; }
  TEdit* FolderEdit() const { return fEdit; }
  TTreeView* FolderTree() const { return fTree; }
  TButton* OkButton() const { return fOk; }
  TButton* CancelButton() const { return fCancel; }
  // The folder of a node of the tree.
  static String PathOf(const TTreeNode* node);
  // Opens the tree down to `folder` and selects it; false (nothing
  // selected) when it is not a folder.
  bool SelectFolder(const String& folder);
  bool CloseQuery() override;

 protected:
  // The selected folder scrolled into view once the tree has its size.
  void DoShow() override;

 private:
  void TreeExpanding(TObject* sender, TTreeNode* node, bool& allow);
  void TreeChange(TObject* sender, TTreeNode* node);
  void FillNode(TTreeNode* node);
  TFileDialogRequest fRequest;
  String fFolder;
  TLabel* fCaption;
  TTreeView* fTree;
  TEdit* fEdit;
  TButton* fOk;
  TButton* fCancel;
};

}  // namespace vcl
