// `TZtFileSelectionDialog`: the selection dialog that lists the files of
// one folder (not its sub-folders) whose names match a mask, one row per
// file ("FileName", "Description"), and `ZtSelectFileInDirectory`, which
// lets the user pick one of them.
//
// Masks are separated by ";" and compared without regard to case with the
// file's name (not its folder); a name without a "." matches as if it ended
// with one, so "*." lists the files without an extension. An empty mask
// lists nothing; a folder that does not exist or cannot be read lists
// nothing. A description routine fills the "Description" column; without
// one the column is hidden.
//
// The last shown column always fills the grid's client width as shown (100
// pixels at least); what is stored for it is the width it was given (stored,
// or dragged by the person), never the room a size left it: the file name's
// width stays when a listing without descriptions stretched it, and a small
// window changes no column.
//
// The dialog keeps no settings of its own (StoresProperties is False): a
// caller that hands it a parameter list gets the dialog's normal place and
// size (what it comes back to from maximised), its window state and its
// column widths stored there under "FileSelDialogForm" when it closes
// (however it closes), and restored from there the next time: maximised
// when it closed so, or when the stored size does not fit the work area. GUI thread only; `ZtSelectFileInDirectory` may be called from any
// thread (ZtShowOnGuiThread, uFunc.h).
#pragma once

#include <vector>

#include "base/objrepos/fMemorySelectionDialog.h"
#include "zt/zrl/uFileSelection.h"

namespace vcl {
class TField;
}

namespace zt {

class TZtParameters;
class TZtFileIterator;
struct IZtContext;

// The "Description" of a file from its full path, its search record and the
// dialog's context.
using TZtGetFileDescriptionWithContextRoutine =
    std::function<String(StringView fileName, const TZCLFileInfo& fileInfo, IZtContext* context)>;

inline constexpr char16_t SZtFileSelectionLoadingCaption[] = u"Načítanie dát";
inline constexpr char16_t SZtFileSelectionLoadingText[] = u"Prebieha načítanie dát.";
// The member of the caller's parameter list that holds the layout.
inline constexpr char16_t SZtFileSelectionLayoutKey[] = u"FileSelDialogForm";

class TZtFileSelectionDialog : public TZtMemorySelectionDialog {
  VCL_CLASS(TZtFileSelectionDialog, TZtMemorySelectionDialog)
  explicit TZtFileSelectionDialog(vcl::TComponent* owner = nullptr);
  ~TZtFileSelectionDialog() override;

  vcl::TField* dtMainFileName = nullptr;
  vcl::TField* dtMainDescription = nullptr;
  TZtFileIterator* FileIterator = nullptr;

  const String& FileMask() const { return fFileMask; }
  void SetFileMask(StringView value) { fFileMask = String(value); }
  void SetGetDescriptionRoutine(TZtGetFileDescriptionRoutine value) { fGetDescriptionRoutine = std::move(value); }
  void SetGetDescriptionWithContextRoutine(TZtGetFileDescriptionWithContextRoutine value) {
    fGetDescriptionWithContextRoutine = std::move(value);
  }
  // The caller's list the layout lives in (not owned; nil: none).
  TZtParameters* ParamsEx() const { return fParamsEx; }
  void SetParamsEx(TZtParameters* value) { fParamsEx = value; }

  // Lists the files of FileIterator's root folder into dtMain (emptied
  // first), sorted by name without regard to case. The windows answer
  // while it lists; a display that goes away meanwhile ends it with
  // vcl::EDisplayLost.
  void ListFiles();

  bool StoresProperties() override { return false; }

  // Restores (0) or stores (1) the layout in ParamsEx.
  void ExchangeLayout(Integer direction);

 protected:
  void DoHide() override;
  void FormShow(rtl::TObject* sender) override;
  void FormDestroy(rtl::TObject* sender) override;
  void FormCreate(rtl::TObject* sender);
  void FileIteratorActivate(rtl::TObject* sender);
  void FileIteratorAddFileQuery(rtl::TObject* sender, const String& fileName, const TZCLFileInfo& fileInfo,
                                bool& canAdd);
  void FileIteratorAddFile(rtl::TObject* sender, const String& fileName, const TZCLFileInfo& fileInfo);

 private:
  // The grid's messages: its own handling, then the last column stretched
  // after a change of its size.
  void GridWindowProc(vcl::TMessage& message);
  // The last shown column takes the room the others leave (100 at least).
  void StretchLastColumn();
  // The width column `index` was given, as opposed to the one stretching
  // made it (0: none given).
  Integer OwnWidth(Integer index) const;

  vcl::TWndMethod fGridWindowProc;
  bool fStretching = false;
  // The widths the columns were given (stored, or dragged by the person),
  // by index; the column the last stretch sized and the width it gave.
  std::vector<Integer> fOwnWidths;
  Integer fStretchedIndex = -1;
  Integer fStretchedWidth = 0;
  // The display was there when the listing began: its loss ends the
  // listing.
  bool fListedWithDisplay = false;
  // The layout went into ParamsEx when the dialog was hidden.
  bool fLayoutStored = false;
  String fFileMask;
  TZtGetFileDescriptionRoutine fGetDescriptionRoutine;
  TZtGetFileDescriptionWithContextRoutine fGetDescriptionWithContextRoutine;
  TZtParameters* fParamsEx = nullptr;
};

// Lets the user pick one file of `folder` whose name matches `mask` in the
// dialog above, shown modally over `owner` (nil: none) with `caption`. The
// row of `defaultFile` (a bare name, matched exactly) is chosen first, else
// the first row. `params` (nil: none) keeps the dialog's layout.
//
// The chosen file as ZtTidyDirPath(folder) followed by its name; "" when
// the dialog was not closed with OK or the list was empty. Raises what
// ZtRunModalForm raises (a window that cannot be shown), what the
// description routine raises, and vcl::EDisplayLost when the display goes
// away while the files are listed (the listing stops at the next file);
// the dialog is freed first.
String ZtSelectFileInDirectory(vcl::TCustomForm* owner, StringView caption, StringView folder, StringView mask,
                               const TZtGetFileDescriptionRoutine& description, StringView defaultFile,
                               TZtParameters* params);

}  // namespace zt
