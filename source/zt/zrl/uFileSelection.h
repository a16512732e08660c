// Picking one file of a folder: `ZtSelectFileInDirectory` lists the files of
// a folder whose names match a mask, each with a description, and lets the
// user choose one in a modal selection dialog.
//
// The dialog here is the headless part of the real one: an object holding
// the caption, the folder, the sorted file list and the chosen row. It is
// shown through the framework's modal-form routine (ZtRunModalForm,
// uFunc.h), so the interaction service decides first whether a window may
// be shown at all, and whatever the component library registered as the
// modal display (a real form, or a scripted responder in tests) shows it and
// sets `ItemIndex`. Without a registered display nothing can be picked and
// the routine raises EZtCannotShowWindow.
//
// Only plain files directly in the folder are listed (no sub-folders, no
// symbolic links to folders); a folder that cannot be read lists nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

class TZtParameters;

// Modal results of the platform's forms.
inline constexpr Integer mrNone = 0;
inline constexpr Integer mrOk = 1;
inline constexpr Integer mrCancel = 2;
inline constexpr Integer mrYes = 6;
inline constexpr Integer mrNo = 7;

// What the file iterator knows of a file: its size, its modification time
// as a packed DOS date and time (local time), and its attributes (0 for a
// plain file).
struct TZCLFileInfo {
  Int64 Size = 0;
  Integer Time = 0;
  Integer Attr = 0;
};

// The "Description" of a file from its full path and its search record.
using TZtGetFileDescriptionRoutine =
    std::function<String(StringView fileName, const TZCLFileInfo& fileInfo)>;

// The packed DOS date and time of a moment (local time); 0 before 1980.
Integer ZtDateTimeToFileDate(TDateTime value);
// The moment of a packed DOS date and time; 0 for an impossible one.
TDateTime ZtFileDateToDateTime(Integer fileDate);

// The selection dialog as the modal display sees it.
class TZtFileSelectionDialog : public TObject {
 public:
  struct TItem {
    String FileName;  // without folder
    String Description;
  };

  TZtFileSelectionDialog() = default;

  const String& Caption() const { return fCaption; }
  void SetCaption(StringView value) { fCaption = String(value); }
  const String& Folder() const { return fFolder; }
  const String& Mask() const { return fMask; }
  // False when no description routine was given (the column is hidden).
  bool ShowsDescription() const { return fShowsDescription; }
  const std::vector<TItem>& Items() const { return fItems; }
  // The chosen row; -1 for none. Starts at the default file, else row 0.
  Integer ItemIndex() const { return fItemIndex; }
  void SetItemIndex(Integer value) { fItemIndex = value; }
  // The settings list the layout is kept in (may be null; not owned).
  TZtParameters* Params() const { return fParams; }

  // Lists the folder: every plain file whose upper-cased name (with "."
  // appended when it has none) matches one of the ";"-separated masks,
  // sorted by name ignoring case; the description routine fills the
  // descriptions. The row of `defaultFile` (exact match) is chosen, else the
  // first row.
  void Fill(StringView caption, StringView folder, StringView mask,
            const TZtGetFileDescriptionRoutine& description, StringView defaultFile,
            TZtParameters* params);

 private:
  String fCaption;
  String fFolder;
  String fMask;
  bool fShowsDescription = false;
  std::vector<TItem> fItems;
  Integer fItemIndex = -1;
  TZtParameters* fParams = nullptr;
};

// The chosen file as ZtTidyDirPath(folder) followed by its name; "" when
// the dialog was not closed with OK, when the list was empty or no row was
// chosen. The owner may be null. The dialog is made and shown on the GUI
// thread (ZtShowOnGuiThread, uFunc.h), so any thread may pick. Raises what
// ZtRunModalForm raises (the interaction service's refusal, the same class
// without a display) and the refusal of a window asked for on another
// thread while the GUI thread runs no message loop.
String ZtSelectFileInDirectory(TObject* owner, StringView caption, StringView folder,
                               StringView mask, const TZtGetFileDescriptionRoutine& description,
                               StringView defaultFile, TZtParameters* params);

}  // namespace zt
